/*
 * Maps column values between SQLite and vb::Variant according to each column's declared type.
 * KindOfDeclaredType turns a declared type into a ColumnKind, and the other functions depend on
 * that kind: DataTypeOf and DefinedSizeOf describe the field, ReadColumn reads a stored value, and
 * Coerce and IsCoerced convert a value for assignment. Bind stores a coerced value in its SQLite
 * form. AffinityOf and ReadsBackAsWritten then decide whether a value that was written can be
 * trusted without reading it back. When a stored value does not fit its column's kind, ReadColumn
 * falls back to Dynamic, which reads the value as SQLite stored it.
 */
#include "platform/ado/Values.h"

#include "platform/ado/Session.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/TextParse.h"

#include <cmath>
#include <limits>

namespace ado::detail {
namespace {

// Plain substring test; every caller passes upper-cased text, so declared types match regardless
// of case.
bool Has(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

std::string_view TextOf(sqlite3_stmt* stmt, int column)
{
    // sqlite3_column_text is called before sqlite3_column_bytes so that the byte count describes
    // the text form of the value, which is the order SQLite requires.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // A null pointer gives an empty view, so callers never handle null themselves.
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
             : std::string_view();
}

// Reads a value by its stored SQLite type alone; ReadColumn uses it for untyped columns and for
// values that do not fit their column's kind.
vb::Variant Dynamic(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return vb::Variant::Null();
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_column_int64(stmt, column);
        // Integers within 32 bits become Long and larger ones become Double. For example, 70000 is
        // a Long and 3000000000 is a Double.
        if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()) {
            return vb::Variant(static_cast<int32_t>(i));
        }
        return vb::Variant(static_cast<double>(i));
    }
    case SQLITE_FLOAT:
        return vb::Variant(sqlite3_column_double(stmt, column));
    default: {
        // Computed dates (DateAdd, CDate ...) come as the ISO text of the stored dates.
        const std::string_view text = TextOf(stmt, column);
        // Only text shaped like "YYYY-MM-DD" (10 characters) or "YYYY-MM-DD HH:MM:SS" (19
        // characters) is tried as a date; other text stays a String.
        if ((text.size() == 19 || text.size() == 10) && text[4] == '-' && text[7] == '-') {
            if (auto date = vb::Date::FromIsoText(text)) {
                return vb::Variant(*date);
            }
        }
        return vb::Variant(std::string(text));
    }
    }
}

} // namespace

// The order of the tests decides which kind wins. "VARCHAR" and "LONGTEXT" become Text before
// "INT" or "LONG" is checked, "LONGBINARY" becomes Bytes, and "DATETIME" becomes Date.
ColumnKind KindOfDeclaredType(std::string_view declared)
{
    const std::string t = UpperAscii(declared);
    if (t.empty()) {
        return ColumnKind::Dynamic;
    }
    if (Has(t, "CHAR") || Has(t, "TEXT") || Has(t, "CLOB") || Has(t, "MEMO") || Has(t, "STRING")) {
        return ColumnKind::Text;
    }
    if (Has(t, "BINARY") || Has(t, "BLOB") || Has(t, "OLEOBJECT") || t == "IMAGE") {
        return ColumnKind::Bytes;
    }
    if (Has(t, "BOOL") || t == "BIT" || Has(t, "YESNO") || Has(t, "LOGICAL")) {
        return ColumnKind::Boolean;
    }
    if (Has(t, "DATE") || Has(t, "TIME")) {
        return ColumnKind::Date;
    }
    if (Has(t, "CURRENCY") || Has(t, "MONEY")) {
        return ColumnKind::Currency;
    }
    // Checked before the general "INT" test, so "SMALLINT" and "TINYINT" become Integer rather
    // than Long.
    if (Has(t, "SMALLINT") || Has(t, "SHORT") || Has(t, "TINYINT") || Has(t, "BYTE") ||
        Has(t, "INT2")) {
        return ColumnKind::Integer;
    }
    if (Has(t, "INT") || Has(t, "LONG") || Has(t, "COUNTER") || Has(t, "AUTOINCREMENT")) {
        return ColumnKind::Long;
    }
    // Checked before "FLOA" below, so "FLOAT4" becomes Single while "FLOAT" becomes Double.
    if (Has(t, "SINGLE") || Has(t, "FLOAT4")) {
        return ColumnKind::Single;
    }
    if (Has(t, "REAL") || Has(t, "DOUB") || Has(t, "FLOA") || Has(t, "NUMERIC") ||
        Has(t, "DECIMAL") || Has(t, "NUMBER")) {
        return ColumnKind::Double;
    }
    return ColumnKind::Dynamic;
}

// Gives the field type for each kind; untyped columns report adVariant.
DataType DataTypeOf(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Boolean:
        return adBoolean;
    case ColumnKind::Integer:
        return adSmallInt;
    case ColumnKind::Long:
        return adInteger;
    case ColumnKind::Single:
        return adSingle;
    case ColumnKind::Double:
        return adDouble;
    case ColumnKind::Currency:
        return adCurrency;
    case ColumnKind::Date:
        return adDate;
    case ColumnKind::Text:
        return adVarWChar;
    case ColumnKind::Bytes:
        return adLongVarBinary;
    case ColumnKind::Dynamic:
        break;
    }
    return adVariant;
}

long DefinedSizeOf(ColumnKind kind, std::string_view declared)
{
    switch (kind) {
    case ColumnKind::Boolean:
        return 2;
    case ColumnKind::Integer:
        return 2;
    case ColumnKind::Long:
    case ColumnKind::Single:
        return 4;
    case ColumnKind::Double:
    case ColumnKind::Currency:
    case ColumnKind::Date:
        return 8;
    case ColumnKind::Text: {
        const size_t open = declared.find('(');
        if (open != std::string_view::npos) {
            // strtol stops at the closing parenthesis, so "TEXT(50)" gives 50.
            return std::strtol(std::string(declared.substr(open + 1)).c_str(), nullptr, 10);
        }
        const std::string t = UpperAscii(declared);
        // Without a size, MEMO or LONG text reports the large size that binary columns also use,
        // and other text reports 255.
        return Has(t, "MEMO") || Has(t, "LONG") ? 1073741823 : 255;
    }
    case ColumnKind::Bytes:
        return 1073741823;
    case ColumnKind::Dynamic:
        break;
    }
    // Untyped columns report 16.
    return 16;
}

std::optional<int64_t> ScaledWhole(int64_t whole)
{
    // Compares the bounds divided by the scale before multiplying, so the product can never
    // overflow int64_t.
    if (whole >= std::numeric_limits<int64_t>::min() / vb::Currency::Scale &&
        whole <= std::numeric_limits<int64_t>::max() / vb::Currency::Scale) {
        return whole * vb::Currency::Scale;
    }
    return std::nullopt;
}

// Reads a column by its kind. Each case returns only when the stored type fits that kind;
// otherwise control breaks out to Dynamic, so a mismatched value is read as what it is rather than
// rejected.
vb::Variant ReadColumn(sqlite3_stmt* stmt, int column, ColumnKind kind)
{
    const int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_NULL) {
        return vb::Variant::Null();
    }
    switch (kind) {
    case ColumnKind::Boolean:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            return vb::Variant(sqlite3_column_double(stmt, column) != 0);
        }
        break;
    case ColumnKind::Integer:
        if (type == SQLITE_INTEGER) {
            const auto i = sqlite3_column_int64(stmt, column);
            // A whole number outside 16 bits, such as 40000, falls through to Dynamic and is read
            // as a Long.
            if (i >= -32768 && i <= 32767) {
                return vb::Variant(static_cast<int16_t>(i));
            }
        }
        break;
    case ColumnKind::Long:
        // Dynamic already turns 32-bit integers into Long, and larger ones into Double.
        break; // Dynamic reads integers as Long
    case ColumnKind::Single:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            return vb::Variant(static_cast<float>(sqlite3_column_double(stmt, column)));
        }
        break;
    case ColumnKind::Double:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            return vb::Variant(sqlite3_column_double(stmt, column));
        }
        break;
    case ColumnKind::Currency:
        if (type == SQLITE_INTEGER) {
            // A whole number stored in a currency column is read as that many whole units of
            // currency.
            if (auto scaled = ScaledWhole(sqlite3_column_int64(stmt, column))) {
                return vb::Variant(vb::Currency::FromScaled(*scaled));
            }
            break;
        }
        if (type == SQLITE_FLOAT) {
            // A real beyond the currency's range (written by another tool) is read as the
            // number it is, so that its window still opens.
            if (auto amount = vb::Currency::TryFromDouble(sqlite3_column_double(stmt, column))) {
                return vb::Variant(*amount);
            }
        }
        break;
    case ColumnKind::Date:
        if (type == SQLITE_TEXT) {
            const std::string_view text = TextOf(stmt, column);
            if (auto date = vb::Date::FromIsoText(text)) {
                return vb::Variant(*date);
            }
            // Another tool's form of a date ("01/11/2026 08:00:00") reads as the program
            // reads a typed date.
            if (auto date = vb::text::ReadDate(text)) {
                return vb::Variant(*date);
            }
        } else {
            // A number outside the calendar is no date: it is read as the number it is.
            const double serial = sqlite3_column_double(stmt, column);
            // A numeric value counts as a date serial only inside the calendar's range.
            if (serial > vb::Date::FirstDay - 1 && serial < vb::Date::EndDay) {
                return vb::Variant(vb::Date{serial});
            }
        }
        break;
    case ColumnKind::Text:
        // A Text column returns every non-null stored value as its text, whatever its stored type.
        return vb::Variant(std::string(TextOf(stmt, column)));
    case ColumnKind::Bytes: {
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, column));
        return vb::Variant(
            std::vector<uint8_t>(p, p + static_cast<size_t>(sqlite3_column_bytes(stmt, column))));
    }
    case ColumnKind::Dynamic:
        break;
    }
    // Reached for untyped columns and for every value that did not fit its kind.
    return Dynamic(stmt, column);
}

// Null and Empty both become Null; every other value goes through the conversion function for the
// column's kind.
vb::Variant Coerce(ColumnKind kind, const vb::Variant& value)
{
    if (value.IsNull() || value.IsEmpty()) {
        return vb::Variant::Null();
    }
    switch (kind) {
    case ColumnKind::Boolean:
        return vb::Variant(vb::CBool(value));
    case ColumnKind::Integer:
        return vb::Variant(vb::CInt(value));
    case ColumnKind::Long:
        return vb::Variant(vb::CLng(value));
    case ColumnKind::Single:
        return vb::Variant(vb::CSng(value));
    case ColumnKind::Double:
        return vb::Variant(vb::CDbl(value));
    case ColumnKind::Currency:
        return vb::Variant(vb::CCur(value));
    case ColumnKind::Date:
        return vb::Variant(vb::CDate(value));
    case ColumnKind::Text:
        // A String is returned as it is, without a call to CStr.
        return value.Type() == vb::VarType::String ? value : vb::Variant(vb::CStr(value));
    case ColumnKind::Bytes:
        if (value.Type() != vb::VarType::Bytes) {
            // Only a Bytes value can go into a Bytes column; vb::Raise reports a type mismatch for
            // any other type.
            vb::Raise(vb::ErrTypeMismatch);
        }
        return value;
    case ColumnKind::Dynamic:
        break;
    }
    return value;
}

// Must agree with Coerce: it returns true only for the exact type that Coerce produces for that
// kind.
bool IsCoerced(ColumnKind kind, vb::VarType type)
{
    switch (kind) {
    case ColumnKind::Boolean:
        return type == vb::VarType::Boolean;
    case ColumnKind::Integer:
        return type == vb::VarType::Integer;
    case ColumnKind::Long:
        return type == vb::VarType::Long;
    case ColumnKind::Single:
        return type == vb::VarType::Single;
    case ColumnKind::Double:
        return type == vb::VarType::Double;
    case ColumnKind::Currency:
        return type == vb::VarType::Currency;
    case ColumnKind::Date:
        return type == vb::VarType::Date;
    case ColumnKind::Text:
        return type == vb::VarType::String;
    case ColumnKind::Bytes:
        return type == vb::VarType::Bytes;
    case ColumnKind::Dynamic:
        break;
    }
    // An untyped column accepts any type except Empty, because Coerce turns Empty into Null.
    return type != vb::VarType::Empty; // Empty becomes Null
}

void Bind(sqlite3_stmt* stmt, int index, ColumnKind kind, const vb::Variant& value,
          std::string* held)
{
    // With `held`, SQLite keeps pointers to the caller's storage (SQLITE_STATIC); without it,
    // SQLite copies text and blobs (SQLITE_TRANSIENT).
    const auto keep = held ? SQLITE_STATIC : SQLITE_TRANSIENT;
    auto text = [&](const std::string& s) {
        sqlite3_bind_text(stmt, index, s.c_str(), static_cast<int>(s.size()), keep);
    };
    // A text made for the binding lives in `held` when the binding keeps it.
    auto madeText = [&](std::string s) {
        if (held) {
            *held = std::move(s);
            text(*held);
        } else {
            text(s);
        }
    };
    switch (value.Type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
        sqlite3_bind_null(stmt, index);
        return;
    case vb::VarType::Boolean:
        // True is stored as -1, matching the Boolean value of vb.
        sqlite3_bind_int(stmt, index, value.BooleanValue() ? -1 : 0);
        return;
    case vb::VarType::Integer:
        sqlite3_bind_int(stmt, index, value.IntegerValue());
        return;
    case vb::VarType::Long:
        sqlite3_bind_int(stmt, index, value.LongValue());
        return;
    case vb::VarType::Single:
        sqlite3_bind_double(stmt, index, value.SingleValue());
        return;
    case vb::VarType::Double:
        sqlite3_bind_double(stmt, index, value.DoubleValue());
        return;
    case vb::VarType::Currency:
        // A Currency amount goes into currency and text columns as its decimal text, keeping it
        // exact, and into any other column as a double.
        if (kind == ColumnKind::Currency || kind == ColumnKind::Text) {
            madeText(value.CurrencyValue().ToText());
        } else {
            sqlite3_bind_double(stmt, index, value.CurrencyValue().ToDouble());
        }
        return;
    case vb::VarType::Date:
        // A Date is always bound as ISO text, whatever the column's kind.
        madeText(value.DateValue().ToIsoText());
        return;
    case vb::VarType::String:
        text(value.StringValue());
        return;
    case vb::VarType::Bytes: {
        const std::vector<uint8_t>& b = value.BytesValue();
        // A null pointer would bind Null: empty bytes are a blob of no bytes.
        if (b.empty()) {
            sqlite3_bind_zeroblob(stmt, index, 0);
        } else {
            sqlite3_bind_blob(stmt, index, b.data(), static_cast<int>(b.size()), keep);
        }
        return;
    }
    }
}

// Follows SQLite's affinity rules in order, so a type containing "INT" is Integer even when it
// also contains "CHAR".
Affinity AffinityOf(std::string_view declared)
{
    const std::string t = UpperAscii(declared);
    if (Has(t, "INT")) {
        return Affinity::Integer;
    }
    if (Has(t, "CHAR") || Has(t, "CLOB") || Has(t, "TEXT")) {
        return Affinity::Text;
    }
    // An empty declared type gets no affinity, as a BLOB column does.
    if (t.empty() || Has(t, "BLOB")) {
        return Affinity::None;
    }
    if (Has(t, "REAL") || Has(t, "FLOA") || Has(t, "DOUB")) {
        return Affinity::Real;
    }
    // Anything unmatched, such as "DATETIME", "CURRENCY", "BOOLEAN" or "MEMO", gets numeric
    // affinity.
    return Affinity::Numeric;
}

bool ReadsBackAsWritten(ColumnKind kind, Affinity affinity, const vb::Variant& value)
{
    const vb::VarType type = value.Type();
    if (type == vb::VarType::Null || type == vb::VarType::Empty) {
        return true;
    }
    switch (kind) {
    case ColumnKind::Boolean:
        // Text affinity would store -1 or 0 as text.
        return type == vb::VarType::Boolean && affinity != Affinity::Text;
    case ColumnKind::Integer:
    case ColumnKind::Long:
        // A real affinity would store the number as a real, read back as a Double.
        return (type == vb::VarType::Integer || type == vb::VarType::Long) &&
               affinity != Affinity::Text && affinity != Affinity::Real;
    case ColumnKind::Single:
    case ColumnKind::Double:
        return (type == vb::VarType::Single || type == vb::VarType::Double) &&
               affinity != Affinity::Text && std::isfinite(vb::CDbl(value));
    case ColumnKind::Currency: {
        // Stored as its decimal text, which a numeric affinity turns into a number: exact up
        // to 15 digits.
        if (type != vb::VarType::Currency || affinity == Affinity::Text ||
            affinity == Affinity::None) {
            return false;
        }
        const int64_t scaled = value.CurrencyValue().Scaled();
        // The scaled amount must have at most 15 digits. Beyond that, the number that the numeric
        // affinity makes from the decimal text may no longer be exact.
        return scaled > -1'000'000'000'000'000 && scaled < 1'000'000'000'000'000;
    }
    case ColumnKind::Date: {
        // Stored as ISO text, to the second: it reads back unchanged when it falls on a whole
        // second of a year the text holds in four digits. Its parts put together again give
        // the date that text reads as, without making the text.
        if (type != vb::VarType::Date) {
            return false;
        }
        const vb::Date date = value.DateValue();
        const vb::DateParts p = date.ToParts();
        // A date with a fraction of a second gives different parts when rebuilt, so it fails this
        // comparison.
        return p.year >= 100 && p.year <= 9999 &&
               vb::Date::FromParts(p.year, p.month, p.day, p.hour, p.minute, p.second) == date;
    }
    case ColumnKind::Text:
        // Only text affinity keeps every string as written; under numeric affinity, a MEMO column
        // would turn "42" into a number.
        return type == vb::VarType::String && affinity == Affinity::Text;
    case ColumnKind::Bytes:
        return type == vb::VarType::Bytes;
    case ColumnKind::Dynamic:
        break;
    }
    // Untyped columns always need a read-back.
    return false;
}

} // namespace ado::detail
