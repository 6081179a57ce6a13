#include "platform/report/DataTable.h"

#include "platform/ado/Recordset.h"

#include <bit>
#include <functional>
#include <string_view>

namespace report {

namespace {

// The stored value's bits: two values are the same when their types and bits are, so that a
// value read back from the column is the one that was added (-0 and 0 stay apart).
uint64_t Bits(const vb::Variant& v)
{
    switch (v.Type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
        return 0;
    case vb::VarType::Boolean:
        return v.BooleanValue() ? 1 : 0;
    case vb::VarType::Integer:
        return static_cast<uint64_t>(v.IntegerValue());
    case vb::VarType::Long:
        return static_cast<uint64_t>(v.LongValue());
    case vb::VarType::Single:
        return std::bit_cast<uint32_t>(v.SingleValue());
    case vb::VarType::Double:
        return std::bit_cast<uint64_t>(v.DoubleValue());
    case vb::VarType::Currency:
        return static_cast<uint64_t>(v.CurrencyValue().Scaled());
    case vb::VarType::Date:
        return std::bit_cast<uint64_t>(v.DateValue().serial);
    case vb::VarType::String:
        return std::hash<std::string_view>{}(v.StringValue());
    case vb::VarType::Bytes: {
        const std::vector<uint8_t>& bytes = v.BytesValue();
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    }
    return 0;
}

bool Same(const vb::Variant& a, const vb::Variant& b)
{
    if (a.Type() != b.Type())
        return false;
    switch (a.Type()) {
    case vb::VarType::String:
        return a.StringValue() == b.StringValue();
    case vb::VarType::Bytes:
        return a.BytesValue() == b.BytesValue();
    default:
        return Bits(a) == Bits(b);
    }
}

// The hash of a value, its bits mixed into every bit of the word (the table takes its low bits;
// a date's or an amount's low bits are mostly 0): the finaliser of splitmix64.
size_t Spread(const vb::Variant& v)
{
    uint64_t x = Bits(v) ^ (static_cast<uint64_t>(v.Type()) << 56);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return static_cast<size_t>(x ^ (x >> 31));
}

} // namespace

// The column's values' indices + 1 by their hash (0: an empty slot), open addressing: a column of
// a million distinct dates takes a few bytes a value, rather than an allocation each.
struct ColumnBuilder::Index
{
    std::vector<uint32_t> places = std::vector<uint32_t>(1024, 0);
    size_t held = 0;

    // The slot holding the same value as v, or the empty one where it would go.
    size_t Slot(const std::vector<vb::Variant>& values, const vb::Variant& v) const
    {
        const size_t mask = places.size() - 1;
        for (size_t i = Spread(v) & mask;; i = (i + 1) & mask) {
            if (places[i] == 0 || Same(values[places[i] - 1], v))
                return i;
        }
    }

    // Puts the value of that index into its empty slot; half full, twice the places.
    void Put(const std::vector<vb::Variant>& values, size_t slot, uint32_t index)
    {
        places[slot] = index + 1;
        if (++held * 2 <= places.size())
            return;
        std::vector<uint32_t> old(places.size() * 2, 0);
        old.swap(places);
        for (const uint32_t h : old) {
            if (h != 0)
                places[Slot(values, values[h - 1])] = h;
        }
    }
};

ColumnBuilder::ColumnBuilder(DataColumn& column)
    : column_(column), index_(std::make_unique<Index>())
{
    for (uint32_t i = 0; i < column_.values.size(); ++i) {
        const size_t slot = index_->Slot(column_.values, column_.values[i]);
        if (index_->places[slot] == 0)
            index_->Put(column_.values, slot, i);
    }
}

ColumnBuilder::~ColumnBuilder()
{
    // The values grew by doubling; a column of mostly distinct values (the dates of a journal)
    // would keep up to as much room again for the report's life.
    column_.values.shrink_to_fit();
}

void ColumnBuilder::Add(vb::Variant value)
{
    const size_t slot = index_->Slot(column_.values, value);
    if (index_->places[slot] != 0) {
        column_.ids.push_back(index_->places[slot] - 1);
        return;
    }
    const auto added = static_cast<uint32_t>(column_.values.size());
    column_.values.push_back(std::move(value));
    index_->Put(column_.values, slot, added);
    column_.ids.push_back(added);
}

namespace {

// Appends an index in that many bytes.
void Append(std::vector<uint8_t>& bytes, size_t width, uint32_t id)
{
    const size_t at = bytes.size();
    bytes.resize(at + width);
    if (width == 1) {
        bytes[at] = static_cast<uint8_t>(id);
    } else if (width == 2) {
        const auto narrow = static_cast<uint16_t>(id);
        std::memcpy(bytes.data() + at, &narrow, 2);
    } else {
        std::memcpy(bytes.data() + at, &id, 4);
    }
}

} // namespace

void ValueIds::push_back(uint32_t id)
{
    const size_t width = id > 0xFFFF ? 4 : id > 0xFF ? 2 : 1;
    if (width > width_) {
        // Every index so far widened, the room kept for as many rows.
        const size_t rows = size();
        std::vector<uint8_t> wider;
        wider.reserve(bytes_.capacity() / width_ * width);
        for (size_t row = 0; row < rows; ++row)
            Append(wider, width, (*this)[row]);
        bytes_.swap(wider);
        width_ = width;
    }
    Append(bytes_, width_, id);
}

int DataTable::Column(const QString& name) const
{
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void DataTable::AddColumn(const QString& name)
{
    columns_.push_back({name, {}, {}});
}

void DataTable::AddRow(const std::vector<vb::Variant>& values)
{
    for (size_t i = 0; i < columns_.size(); ++i) {
        DataColumn& column = columns_[i];
        column.ids.push_back(static_cast<uint32_t>(column.values.size()));
        column.values.push_back(values.at(i));
    }
    ++rows_;
}

DataTable DataTable::FromRecordset(const ado::Recordset& recordset, const QStringList& fields)
{
    DataTable table;
    const ado::Fields all = recordset.Fields();
    std::vector<long> read;
    for (long i = 0; i < all.Count(); ++i) {
        const QString name = QString::fromStdString(all.Item(i).Name());
        if (fields.isEmpty() || fields.contains(name, Qt::CaseInsensitive)) {
            table.AddColumn(name);
            read.push_back(i);
        }
    }
    const long rows = recordset.RecordCount();
    for (size_t c = 0; c < read.size(); ++c) {
        DataColumn& column = table.columns_[c];
        column.ids.reserve(static_cast<size_t>(rows));
        ColumnBuilder builder(column);
        for (long r = 1; r <= rows; ++r)
            builder.Add(recordset.ValueAt(r, read[c]));
    }
    table.rows_ = static_cast<size_t>(rows);
    return table;
}

} // namespace report
