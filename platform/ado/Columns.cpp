/*
 * In-memory column storage for the rows of a recordset. Each Column keeps its values in one array
 * chosen by its kind: 32-bit integers, doubles, scaled amounts, interned texts or Variants. Three
 * bitsets sit beside the array: rows that are Null, rows holding a value of another type (kept
 * whole in a map), and rows whose stored SQLite value would not bind back from the value read
 * (kept aside as stored). Append reads the common stored forms straight into the array and hands
 * the rest to AppendRead. Set and Get convert between Variants and the arrays, BindStored writes a
 * row back to a statement in its stored form, and Compare, Matches and FindIn serve sorting and
 * searching.
 */
#include "platform/ado/Columns.h"

#include "platform/ado/Session.h"
#include "platform/ado/Text.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"

#include <functional>
#include <limits>

namespace ado::detail {

// Bits are packed 64 to a word, so row 130 is bit 2 of word 2. Clearing a row past the words held
// returns without growing the vector. any_ is set on every set and never reset by clearing, so it
// serves as a quick maybe-test before Test.
void RowBits::Set(uint32_t row, bool on)
{
    const size_t word = row >> 6;
    if (word >= words_.size()) {
        if (!on) {
            return;
        }
        words_.resize(word + 1);
    }
    const uint64_t mask = uint64_t{1} << (row & 63);
    if (on) {
        words_[word] |= mask;
        any_ = true;
    } else {
        words_[word] &= ~mask;
    }
}

namespace {

// Boolean, Integer and Long share the 32-bit array; Single, Double and Date share the double
// array, a date as its serial. Currency uses the scaled integers, and Bytes and Dynamic fall
// through to Variants.
Column::Storage StorageOf(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Boolean:
    case ColumnKind::Integer:
    case ColumnKind::Long:
        return Column::Storage::Ints;
    case ColumnKind::Single:
    case ColumnKind::Double:
    case ColumnKind::Date:
        return Column::Storage::Reals;
    case ColumnKind::Currency:
        return Column::Storage::Scaled;
    case ColumnKind::Text:
        return Column::Storage::Text;
    case ColumnKind::Bytes:
    case ColumnKind::Dynamic:
        break;
    }
    return Column::Storage::Variants;
}

// The Variant type a column of that kind holds in its typed array.
vb::VarType NaturalType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Boolean:
        return vb::VarType::Boolean;
    case ColumnKind::Integer:
        return vb::VarType::Integer;
    case ColumnKind::Long:
        return vb::VarType::Long;
    case ColumnKind::Single:
        return vb::VarType::Single;
    case ColumnKind::Double:
        return vb::VarType::Double;
    case ColumnKind::Date:
        return vb::VarType::Date;
    case ColumnKind::Currency:
        return vb::VarType::Currency;
    case ColumnKind::Text:
        return vb::VarType::String;
    case ColumnKind::Bytes:
    case ColumnKind::Dynamic:
        break;
    }
    // Bytes and Dynamic have no natural type. Set stores them as Variants and returns before
    // asking.
    return vb::VarType::Empty;
}

int Sign(double a, double b)
{
    // A NaN is neither above nor below, so it compares equal with anything.
    return (a > b) - (a < b);
}

// Integers up to this size read as a double without rounding.
constexpr int64_t ExactInDouble = int64_t{1} << 53;

// Whether a number read as a double stands for the stored number exactly.
bool ExactDouble(int type, sqlite3_value* value, bool single)
{
    // Integers beyond plus or minus 2^53 may round as doubles. For a Single, the double must also
    // survive a float round trip: 0.5 does, but 16777217 and 0.1 do not.
    if (type == SQLITE_INTEGER) {
        const int64_t i = sqlite3_value_int64(value);
        if (i > ExactInDouble || i < -ExactInDouble) {
            return false;
        }
    }
    const double d = sqlite3_value_double(value);
    return !single || static_cast<double>(static_cast<float>(d)) == d;
}

// The amount's double, as a four-decimal text converts to a number.
double AmountDouble(int64_t scaled)
{
    return static_cast<double>(scaled) / vb::Currency::Scale;
}

// Whether a value read from a stored one of that type binds back to it (BindValue below).
bool BindsBack(int type, sqlite3_value* value, const vb::Variant& read)
{
    // Each case follows what BindValue would write. A Boolean binds back only from a stored -1 or
    // 0. A Date binds back only from its exact ISO text. A Currency binds back from an integer, or
    // from a float equal to the amount's double.
    switch (read.Type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
        return type == SQLITE_NULL;
    case vb::VarType::String:
        return type == SQLITE_TEXT;
    case vb::VarType::Bytes:
        return type == SQLITE_BLOB;
    case vb::VarType::Boolean:
        return type == SQLITE_INTEGER &&
               sqlite3_value_int64(value) == (read.BooleanValue() ? -1 : 0);
    case vb::VarType::Integer:
    case vb::VarType::Long:
        return type == SQLITE_INTEGER;
    case vb::VarType::Single:
    case vb::VarType::Double:
        return (type == SQLITE_INTEGER || type == SQLITE_FLOAT) &&
               ExactDouble(type, value, read.Type() == vb::VarType::Single);
    case vb::VarType::Currency:
        return type == SQLITE_INTEGER ||
               (type == SQLITE_FLOAT &&
                AmountDouble(read.CurrencyValue().Scaled()) == sqlite3_value_double(value));
    case vb::VarType::Date: {
        if (type != SQLITE_TEXT) {
            return false;
        }
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return read.DateValue().ToIsoText() ==
               std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(value)));
    }
    }
    return false;
}

// Whole amounts bind as integers and others as their double, so a whole price is stored as an
// integer rather than a float.
void BindAmount(sqlite3_stmt* stmt, int index, int64_t scaled)
{
    if (scaled % vb::Currency::Scale == 0) {
        sqlite3_bind_int64(stmt, index, scaled / vb::Currency::Scale);
    } else {
        sqlite3_bind_double(stmt, index, AmountDouble(scaled));
    }
}

void BindIsoText(sqlite3_stmt* stmt, int index, double serial)
{
    const std::string text = vb::Date{serial}.ToIsoText();
    // The text is local, so SQLITE_TRANSIENT makes SQLite copy it before the function returns.
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Binds a value read from the table in the form the table stored it.
void BindValue(sqlite3_stmt* stmt, int index, const vb::Variant& value)
{
    switch (value.Type()) {
    case vb::VarType::Currency:
        BindAmount(stmt, index, value.CurrencyValue().Scaled());
        return;
    case vb::VarType::Date:
        BindIsoText(stmt, index, value.DateValue().serial);
        return;
    default:
        Bind(stmt, index, ColumnKind::Dynamic, value);
        return;
    }
}

} // namespace

Column::Column(ColumnKind kind) : kind_(kind), storage_(StorageOf(kind)) {}

// Adds a zero placeholder row, or an empty interned text for Text. It does not touch the Null bit,
// which callers set or leave.
void Column::PushDefault()
{
    switch (storage_) {
    case Storage::Ints:
        ints_.push_back(0);
        break;
    case Storage::Reals:
        reals_.push_back(0);
        break;
    case Storage::Scaled:
        scaled_.push_back(0);
        break;
    case Storage::Text:
        texts_.push_back(Intern({}));
        break;
    case Storage::Variants:
        variants_.emplace_back();
        break;
    }
    ++size_;
}

// The row's Null bit is not set here, so the row reads as its text.
void Column::AppendText(std::string_view text)
{
    texts_.push_back(Intern(text));
    ++size_;
}

// Texts lie end to end in chars_, each piece being a start and a length within it. The 32-bit
// offsets cap both the characters and the number of pieces, and exceeding either raises Out of
// memory.
uint32_t Column::NewPiece(std::string_view text)
{
    if (chars_.size() + text.size() > std::numeric_limits<uint32_t>::max() ||
        pieces_.size() == std::numeric_limits<uint32_t>::max()) {
        Raise(vb::ErrOutOfMemory, "Out of memory");
    }
    pieces_.push_back({static_cast<uint32_t>(chars_.size()), static_cast<uint32_t>(text.size())});
    chars_.append(text.data(), text.size());
    return static_cast<uint32_t>(pieces_.size() - 1);
}

// Open addressing with linear probing over a power-of-two table. It returns the slot already
// holding the text, or the first empty one. Slots hold a piece number plus one, so zero marks
// empty. Intern keeps the table at most half full, so the probe always ends.
size_t Column::Slot(std::string_view text) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t i = std::hash<std::string_view>{}(text)&mask;; i = (i + 1) & mask) {
        const uint32_t held = slots_[i];
        if (held == 0) {
            return i;
        }
        const Piece piece = pieces_[held - 1];
        if (std::string_view(chars_.data() + piece.start, piece.length) == text) {
            return i;
        }
    }
}

// While interning lasts, equal texts share one piece, so a column of repeated values stores each
// text once and each row holds only its piece number.
uint32_t Column::Intern(std::string_view text)
{
    if (!interning_) {
        return NewPiece(text);
    }
    // A column of texts mostly distinct (codes, comments) is stored a text a row: the table of
    // numbers would cost more than it spares.
    constexpr size_t Trial = 4096;
    // Once there are 4096 pieces, interning stops for good if pieces outnumber half the rows. For
    // example, 5000 pieces for 8000 rows gives 10000 > 8000.
    if (pieces_.size() >= Trial && pieces_.size() * 2 > size_) {
        interning_ = false;
        slots_ = {};
        return NewPiece(text);
    }
    if (slots_.empty()) {
        slots_.assign(1024, 0);
    }
    const size_t slot = Slot(text);
    // A text already held returns its existing piece number.
    if (slots_[slot] != 0) {
        return slots_[slot] - 1;
    }
    const uint32_t number = NewPiece(text);
    slots_[slot] = number + 1;
    if (pieces_.size() * 2 > slots_.size()) {
        // Half full: twice the slots, each number placed again.
        std::vector<uint32_t> held;
        held.swap(slots_);
        slots_.assign(held.size() * 2, 0);
        for (const uint32_t h : held) {
            if (h != 0) {
                const Piece piece = pieces_[h - 1];
                slots_[Slot(std::string_view(chars_.data() + piece.start, piece.length))] = h;
            }
        }
    }
    return number;
}

void Column::SetOdd(uint32_t row, vb::Variant value)
{
    odd_.Set(row, true);
    oddValues_[row] = std::move(value);
}

// The stored value is copied by type into stored_ because a sqlite3_value lasts only until the
// statement moves on. A Null type keeps just the type, which BindStored binds as Null.
void Column::KeepStored(uint32_t row, sqlite3_value* value, int type)
{
    StoredValue& v = stored_[row];
    v.type = type;
    switch (v.type) {
    case SQLITE_INTEGER:
        v.integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        v.real = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto* p = v.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(value))
                                              : sqlite3_value_blob(value);
        v.bytes.assign(static_cast<const char*>(p),
                       static_cast<size_t>(sqlite3_value_bytes(value)));
        break;
    }
    default:
        break;
    }
    // The kept bit is what BindStored and ForgetStored test before looking in stored_.
    kept_.Set(row, true);
}

// Every change of a row calls this, so the row's new value binds as itself and not as the former
// stored one.
void Column::ForgetStored(uint32_t row)
{
    if (kept_.Any() && kept_.Test(row)) {
        kept_.Set(row, false);
        stored_.erase(row);
    }
}

void Column::SetRead(uint32_t row, sqlite3_stmt* stmt, int column)
{
    // The stored type is taken before the value is read: reading a blob as text turns it into
    // a text for every later look.
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    const int type = sqlite3_value_type(value);
    const vb::Variant read = ReadColumn(stmt, column, kind_);
    Set(row, read);
    // When the read value would bind back differently, for example a Boolean read from a stored 1,
    // the stored form is kept so a later update or search by it finds the row.
    if (!BindsBack(type, value, read)) {
        KeepStored(row, value, type);
    }
}

// Checks run in this order: a kept stored value, then Variant or odd rows through BindValue, then
// the Null bit, then the typed array. From the Ints array, a Boolean binds as its -1 or 0. A Date
// from the Reals array binds as ISO text.
void Column::BindStored(sqlite3_stmt* stmt, int index, uint32_t row) const
{
    if (kept_.Any() && kept_.Test(row)) {
        const StoredValue& v = stored_.at(row);
        switch (v.type) {
        case SQLITE_INTEGER:
            sqlite3_bind_int64(stmt, index, v.integer);
            return;
        case SQLITE_FLOAT:
            sqlite3_bind_double(stmt, index, v.real);
            return;
        case SQLITE_TEXT:
            sqlite3_bind_text(stmt, index, v.bytes.data(), static_cast<int>(v.bytes.size()),
                              SQLITE_TRANSIENT);
            return;
        case SQLITE_BLOB:
            sqlite3_bind_blob(stmt, index, v.bytes.data(), static_cast<int>(v.bytes.size()),
                              SQLITE_TRANSIENT);
            return;
        default:
            sqlite3_bind_null(stmt, index);
            return;
        }
    }
    if (storage_ == Storage::Variants || (odd_.Any() && odd_.Test(row))) {
        BindValue(stmt, index, Get(row));
        return;
    }
    if (nulls_.Test(row)) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (storage_) {
    case Storage::Ints:
        sqlite3_bind_int(stmt, index, ints_[row]);
        return;
    case Storage::Reals:
        if (kind_ == ColumnKind::Date) {
            BindIsoText(stmt, index, reals_[row]);
        } else {
            sqlite3_bind_double(stmt, index, reals_[row]);
        }
        return;
    case Storage::Scaled:
        BindAmount(stmt, index, scaled_[row]);
        return;
    case Storage::Text: {
        // An empty text has no characters to point at: "" keeps it a text, not a Null.
        const std::string_view text = Text(row);
        sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(),
                          static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case Storage::Variants:
        break;
    }
}

// A Variant column holds Null as a value. A typed column sets the Null bit at the new row's index,
// which is size_ before PushDefault increments it.
void Column::AppendNull()
{
    if (storage_ == Storage::Variants) {
        variants_.push_back(vb::Variant::Null());
        ++size_;
        return;
    }
    nulls_.Set(size_, true);
    PushDefault();
}

// The general reading: ReadColumn gives the Variant, Set stores it in the array or as an odd
// value, and the stored form is kept when it would not bind back.
void Column::AppendRead(sqlite3_stmt* stmt, int column)
{
    const uint32_t row = size_;
    // The stored type first, as in SetRead.
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    const int type = sqlite3_value_type(value);
    vb::Variant read = ReadColumn(stmt, column, kind_);
    const bool bindsBack = BindsBack(type, value, read);
    if (storage_ == Storage::Variants) {
        variants_.push_back(std::move(read));
        ++size_;
    } else {
        PushDefault();
        Set(row, read);
    }
    if (!bindsBack) {
        KeepStored(row, value, type);
    }
}

// Each case pushes straight onto the array when the stored value fits the kind. When the stored
// form differs from what would bind back, it is first kept under index size_, the row about to be
// added.
void Column::Append(sqlite3_stmt* stmt, int column)
{
    if (storage_ == Storage::Variants) {
        AppendRead(stmt, column);
        return;
    }
    // The value read once, then its parts (each sqlite3_column_ call looks the column up
    // again under the connection's lock).
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) {
        AppendNull();
        return;
    }
    auto text = [value] {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(value)))
                 : std::string_view();
    };
    switch (kind_) {
    case ColumnKind::Text:
        // A number or blob in a Text column is stored as its text, and the original is kept so it
        // binds back as stored.
        if (type != SQLITE_TEXT) {
            KeepStored(size_, value, type);
        }
        AppendText(text());
        return;
    case ColumnKind::Long:
    case ColumnKind::Integer:
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 i = sqlite3_value_int64(value);
            // Integer is 16-bit, so 40000 in an Integer column fails the range check and goes to
            // the general reading, as does any non-integer.
            const bool fits = kind_ == ColumnKind::Long
                                  ? i >= std::numeric_limits<int32_t>::min() &&
                                        i <= std::numeric_limits<int32_t>::max()
                                  : i >= -32768 && i <= 32767;
            if (fits) {
                ints_.push_back(static_cast<int32_t>(i));
                ++size_;
                return;
            }
        }
        break;
    case ColumnKind::Boolean:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            // Any nonzero number counts as Yes and is stored as -1. Only an integer -1 or 0 needs
            // nothing kept; a stored 1 or 0.5 is kept.
            const bool yes = sqlite3_value_double(value) != 0;
            if (type != SQLITE_INTEGER || sqlite3_value_int64(value) != (yes ? -1 : 0)) {
                KeepStored(size_, value, type); // 1, or another number standing for Yes
            }
            ints_.push_back(yes ? -1 : 0);
            ++size_;
            return;
        }
        break;
    case ColumnKind::Double:
    case ColumnKind::Single:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(value);
            // An integer past 2^53, or a double a float cannot hold exactly in a Single column, is
            // kept as stored before the array takes its rounded value.
            if (!ExactDouble(type, value, kind_ == ColumnKind::Single)) {
                KeepStored(size_, value, type);
            }
            reals_.push_back(kind_ == ColumnKind::Single ? static_cast<float>(d) : d);
            ++size_;
            return;
        }
        break;
    case ColumnKind::Date:
        if (type == SQLITE_TEXT) {
            const std::string_view stored = text();
            if (auto date = vb::Date::FromIsoText(stored)) {
                // The usual stored form reads back as it is; another one ("2024-05-12",
                // "2024-05-12T10:00:00") is kept, so that the row is found by it again.
                if ((stored.size() != 19 || stored[10] != ' ') && date->ToIsoText() != stored) {
                    KeepStored(size_, value, type);
                }
                reals_.push_back(date->serial);
                ++size_;
                return;
            }
        }
        break;
    case ColumnKind::Currency:
        if (type == SQLITE_INTEGER) {
            // When ScaledWhole gives no value, the integer is left to the general reading.
            if (auto scaled = ScaledWhole(sqlite3_value_int64(value))) {
                scaled_.push_back(*scaled);
                ++size_;
                return;
            }
        } else if (type == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(value);
            // A double outside the Currency range is left to the general reading.
            if (auto amount = vb::Currency::TryFromDouble(d)) {
                const int64_t scaled = amount->Scaled();
                if (AmountDouble(scaled) != d) {
                    KeepStored(size_, value, type); // more than four decimals, from a computation
                }
                scaled_.push_back(scaled);
                ++size_;
                return;
            }
        }
        break;
    case ColumnKind::Bytes:
    case ColumnKind::Dynamic:
        break;
    }
    // The less common forms (a date stored as a number, a value outside its column's type)
    // take the general reading.
    AppendRead(stmt, column);
}

// Removes the last row with its Null, odd and kept state; does nothing on an empty column.
void Column::PopBack()
{
    if (size_ == 0) {
        return;
    }
    const uint32_t row = --size_;
    switch (storage_) {
    case Storage::Ints:
        ints_.pop_back();
        break;
    case Storage::Reals:
        reals_.pop_back();
        break;
    case Storage::Scaled:
        scaled_.pop_back();
        break;
    case Storage::Text:
        // Its text may be another row's: the text stays.
        texts_.pop_back();
        break;
    case Storage::Variants:
        variants_.pop_back();
        break;
    }
    // The freed index may be appended again by a path that never clears the bits (AppendText, a
    // pushed integer), which would otherwise read as Null or odd.
    nulls_.Set(row, false);
    if (odd_.Test(row)) {
        odd_.Set(row, false);
        oddValues_.erase(row);
    }
    ForgetStored(row);
}

// In a typed column, Null and Empty set only the Null bit, leaving whatever the array slot held. A
// Variant of the kind's natural type goes into the array. Any other type is kept whole in
// oddValues_.
void Column::Set(uint32_t row, const vb::Variant& value)
{
    ForgetStored(row);
    if (storage_ == Storage::Variants) {
        variants_[row] = value;
        return;
    }
    if (odd_.Test(row)) {
        odd_.Set(row, false);
        oddValues_.erase(row);
    }
    const bool null = value.IsNull() || value.IsEmpty();
    nulls_.Set(row, null);
    if (null) {
        return;
    }
    // For example, a Double 2.5 set in a Long column stays a Double, which Get, Compare and
    // BindStored take from oddValues_.
    if (value.Type() != NaturalType(kind_)) {
        SetOdd(row, value);
        return;
    }
    switch (kind_) {
    case ColumnKind::Boolean:
        ints_[row] = value.BooleanValue() ? -1 : 0;
        break;
    case ColumnKind::Integer:
        ints_[row] = value.IntegerValue();
        break;
    case ColumnKind::Long:
        ints_[row] = value.LongValue();
        break;
    case ColumnKind::Single:
        reals_[row] = value.SingleValue();
        break;
    case ColumnKind::Double:
        reals_[row] = value.DoubleValue();
        break;
    case ColumnKind::Date:
        reals_[row] = value.DateValue().serial;
        break;
    case ColumnKind::Currency:
        scaled_[row] = value.CurrencyValue().Scaled();
        break;
    case ColumnKind::Text: {
        // The old text may be other rows' too: the row takes a text of its own.
        texts_[row] = Intern(value.StringValue());
        break;
    }
    case ColumnKind::Bytes:
    case ColumnKind::Dynamic:
        break;
    }
}

// Checks run in this order: Variant storage, Null bit, odd value, then the array. An Integer row
// comes back as 16-bit, matching the range Append accepts.
vb::Variant Column::Get(uint32_t row) const
{
    if (storage_ == Storage::Variants) {
        return variants_[row];
    }
    if (nulls_.Test(row)) {
        return vb::Variant::Null();
    }
    if (odd_.Any() && odd_.Test(row)) {
        return oddValues_.at(row);
    }
    switch (kind_) {
    case ColumnKind::Boolean:
        return vb::Variant(ints_[row] != 0);
    case ColumnKind::Integer:
        return vb::Variant(static_cast<int16_t>(ints_[row]));
    case ColumnKind::Long:
        return vb::Variant(ints_[row]);
    case ColumnKind::Single:
        return vb::Variant(static_cast<float>(reals_[row]));
    case ColumnKind::Double:
        return vb::Variant(reals_[row]);
    case ColumnKind::Date:
        return vb::Variant(vb::Date{reals_[row]});
    case ColumnKind::Currency:
        return vb::Variant(vb::Currency::FromScaled(scaled_[row]));
    case ColumnKind::Text:
        return vb::Variant(std::string(Text(row)));
    case ColumnKind::Bytes:
    case ColumnKind::Dynamic:
        break;
    }
    return vb::Variant::Null();
}

// Nulls sort first and equal each other. When either row is odd, both go through CompareValues so
// that mixed types order consistently.
int Column::Compare(uint32_t a, uint32_t b) const
{
    if (storage_ == Storage::Variants || (odd_.Any() && (odd_.Test(a) || odd_.Test(b)))) {
        return CompareValues(Get(a), Get(b));
    }
    const bool an = nulls_.Test(a);
    const bool bn = nulls_.Test(b);
    if (an || bn) {
        return an == bn ? 0 : (an ? -1 : 1);
    }
    switch (storage_) {
    case Storage::Ints:
        return (ints_[a] > ints_[b]) - (ints_[a] < ints_[b]);
    case Storage::Reals:
        return Sign(reals_[a], reals_[b]);
    case Storage::Scaled:
        return (scaled_[a] > scaled_[b]) - (scaled_[a] < scaled_[b]);
    case Storage::Text:
        return CompareText(Text(a), Text(b));
    case Storage::Variants:
        break;
    }
    return 0;
}

// Like on a number, an amount or a date is tested on the Variant through Criterion::Matches. Other
// operators compare the raw number, an amount as its decimal value, or a date as its serial.
bool Column::Matches(const Criterion& c, uint32_t row) const
{
    if (storage_ == Storage::Variants || (odd_.Any() && odd_.Test(row))) {
        return c.Matches(Get(row));
    }
    if (nulls_.Test(row)) {
        return c.MatchesNull();
    }
    switch (storage_) {
    case Storage::Text:
        return c.MatchesText(Text(row));
    case Storage::Ints:
        return c.op == Criterion::Op::Like ? c.Matches(Get(row)) : c.MatchesNumber(ints_[row]);
    case Storage::Scaled:
        return c.op == Criterion::Op::Like
                   ? c.Matches(Get(row))
                   : c.MatchesNumber(static_cast<double>(scaled_[row]) / vb::Currency::Scale);
    case Storage::Reals:
        if (c.op == Criterion::Op::Like) {
            return c.Matches(Get(row));
        }
        return kind_ == ColumnKind::Date ? c.MatchesDate(reals_[row])
                                         : c.MatchesNumber(reals_[row]);
    case Storage::Variants:
        break;
    }
    return false;
}

namespace {

// Walks view from position i by step until end and returns the first matching position (not row),
// or -1.
template <class Match> long Scan(const uint32_t* view, long i, long end, long step, Match match)
{
    for (; i != end; i += step) {
        if (match(view[i])) {
            return i;
        }
    }
    return -1;
}

} // namespace

// view maps positions to rows. from and end are positions, with end excluded, and step sets the
// direction.
long Column::FindIn(const Criterion& c, const uint32_t* view, long from, long end, long step) const
{
    using Op = Criterion::Op;
    if (from == end) {
        return -1;
    }
    // The common searches over a column without values kept aside run on its array directly.
    if (!odd_.Any() && !c.nullTest) {
        if (storage_ == Storage::Text && c.op == Op::Like) {
            const LikePattern& pattern = *c.pattern;
            const char* chars = chars_.data();
            const Piece* pieces = pieces_.data();
            const uint32_t* texts = texts_.data();
            return Scan(view, from, end, step, [&](uint32_t r) {
                const Piece piece = pieces[texts[r]];
                return pattern.Matches(std::string_view(chars + piece.start, piece.length)) &&
                       !nulls_.Test(r);
            });
        }
        if (storage_ == Storage::Ints && c.op != Op::Like && c.number) {
            const double n = *c.number;
            const int32_t* values = ints_.data();
            auto holds = [&](auto test) {
                return Scan(view, from, end, step,
                            [&](uint32_t r) { return test(values[r]) && !nulls_.Test(r); });
            };
            // An equality with a whole number in 32-bit range compares integers: searching 42.0
            // compares with 42. A value of 42.5 goes to the double comparisons and finds no row.
            if (c.op == Op::Equal && n >= std::numeric_limits<int32_t>::min() &&
                n <= std::numeric_limits<int32_t>::max() && n == static_cast<int32_t>(n)) {
                // The usual search of a key: compare the integers themselves.
                const auto wanted = static_cast<int32_t>(n);
                return holds([wanted](int32_t v) { return v == wanted; });
            }
            switch (c.op) {
            case Op::Equal:
                return holds([n](double v) { return v == n; });
            case Op::NotEqual:
                return holds([n](double v) { return v != n; });
            case Op::Less:
                return holds([n](double v) { return v < n; });
            case Op::Greater:
                return holds([n](double v) { return v > n; });
            case Op::LessEqual:
                return holds([n](double v) { return v <= n; });
            case Op::GreaterEqual:
                return holds([n](double v) { return v >= n; });
            case Op::Like:
                break;
            }
        }
    }
    return Scan(view, from, end, step, [&](uint32_t r) { return Matches(c, r); });
}

// Reserves only the array of the column's storage; textBytes sizes chars_ for Text.
void Column::Reserve(uint32_t rows, size_t textBytes)
{
    switch (storage_) {
    case Storage::Ints:
        ints_.reserve(rows);
        break;
    case Storage::Reals:
        reals_.reserve(rows);
        break;
    case Storage::Scaled:
        scaled_.reserve(rows);
        break;
    case Storage::Text:
        texts_.reserve(rows);
        chars_.reserve(textBytes);
        break;
    case Storage::Variants:
        variants_.reserve(rows);
        break;
    }
}

// Frees spare capacity in every array, including those the storage does not use.
void Column::ShrinkToFit()
{
    ints_.shrink_to_fit();
    reals_.shrink_to_fit();
    scaled_.shrink_to_fit();
    chars_.shrink_to_fit();
    pieces_.shrink_to_fit();
    texts_.shrink_to_fit();
    // The rows are read: texts set from now on are few, each taking a number of its own.
    slots_ = {};
    interning_ = false;
    variants_.shrink_to_fit();
    nulls_.ShrinkToFit();
    odd_.ShrinkToFit();
    kept_.ShrinkToFit();
}

// Null and Empty equal each other and sort first. Two texts compare with CompareText. Otherwise
// both become doubles, a date as its serial and anything else through CDbl.
int CompareValues(const vb::Variant& a, const vb::Variant& b)
{
    const bool an = a.IsNull() || a.IsEmpty();
    const bool bn = b.IsNull() || b.IsEmpty();
    if (an || bn) {
        return an == bn ? 0 : (an ? -1 : 1);
    }
    const bool as = a.Type() == vb::VarType::String;
    const bool bs = b.Type() == vb::VarType::String;
    if (as && bs) {
        return CompareText(a.StringValue(), b.StringValue());
    }
    if (as != bs) {
        return as ? 1 : -1; // numbers before texts
    }
    const double x = a.Type() == vb::VarType::Date ? a.DateValue().serial : vb::CDbl(a);
    const double y = b.Type() == vb::VarType::Date ? b.DateValue().serial : vb::CDbl(b);
    return Sign(x, y);
}

} // namespace ado::detail
