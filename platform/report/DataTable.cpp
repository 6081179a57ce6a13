#include "platform/report/DataTable.h"

#include "platform/ado/Recordset.h"

#include <bit>
#include <functional>
#include <string_view>
#include <unordered_set>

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

} // namespace

// The indices of the column's values, hashed and compared by the values they stand for.
struct ColumnBuilder::Index
{
    struct Hash
    {
        const std::vector<vb::Variant>* values;
        size_t operator()(uint32_t i) const
        {
            const vb::Variant& v = (*values)[i];
            return std::hash<uint64_t>{}(Bits(v)) ^ static_cast<size_t>(v.Type());
        }
    };
    struct Equal
    {
        const std::vector<vb::Variant>* values;
        bool operator()(uint32_t a, uint32_t b) const { return Same((*values)[a], (*values)[b]); }
    };
    std::unordered_set<uint32_t, Hash, Equal> set;

    explicit Index(const std::vector<vb::Variant>& values) : set(0, Hash{&values}, Equal{&values})
    {
    }
};

ColumnBuilder::ColumnBuilder(DataColumn& column)
    : column_(column), index_(std::make_unique<Index>(column.values))
{
    for (uint32_t i = 0; i < column_.values.size(); ++i)
        index_->set.insert(i);
}

ColumnBuilder::~ColumnBuilder()
{
    // The values grew by doubling; a column of mostly distinct values (the dates of a journal)
    // would keep up to as much room again for the report's life.
    column_.values.shrink_to_fit();
}

void ColumnBuilder::Add(vb::Variant value)
{
    // The value goes at the end of the values; when it is already there, it leaves again.
    const auto added = static_cast<uint32_t>(column_.values.size());
    column_.values.push_back(std::move(value));
    const auto [it, inserted] = index_->set.insert(added);
    if (!inserted)
        column_.values.pop_back();
    column_.ids.push_back(*it);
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
