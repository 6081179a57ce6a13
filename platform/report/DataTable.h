#pragma once
// The rows a report reads from one of its tables, copied from the recordset given as the table's
// data source, so that the report keeps them after the recordset or its connection closes. A
// column keeps each of its distinct values once and, per row, the number of its value: a
// consumption table repeats the same names, articles, families and prices over millions of rows.

#include "platform/vb/Variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace ado {
class Recordset;
}

namespace report {

// Per row, the index of its value, in one, two or four bytes as the number of values asks: over
// millions of rows a family or a quantity takes a byte a row, a name two, a date four.
class ValueIds
{
public:
    uint32_t operator[](size_t row) const
    {
        switch (width_) {
        case 1:
            return bytes_[row];
        case 2: {
            uint16_t id;
            std::memcpy(&id, bytes_.data() + 2 * row, 2);
            return id;
        }
        default: {
            uint32_t id;
            std::memcpy(&id, bytes_.data() + 4 * row, 4);
            return id;
        }
        }
    }
    size_t size() const { return bytes_.size() / width_; }
    void reserve(size_t rows) { bytes_.reserve(rows * width_); }
    void push_back(uint32_t id);

private:
    std::vector<uint8_t> bytes_;
    size_t width_ = 1;
};

struct DataColumn
{
    QString name;
    std::vector<vb::Variant> values; // the values the rows hold, each once when copied
    ValueIds ids;                    // per row, its value's index in `values`

    const vb::Variant& At(size_t row) const { return values[ids[row]]; }
};

class DataTable
{
public:
    // The column's index (name compared without regard to case); -1 when absent.
    int Column(const QString& name) const;
    const DataColumn& ColumnAt(int index) const { return columns_[static_cast<size_t>(index)]; }
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    size_t RowCount() const { return rows_; }
    const vb::Variant& Value(size_t row, int column) const { return ColumnAt(column).At(row); }

    // The columns first, then the rows, one value per column.
    void AddColumn(const QString& name);
    void AddRow(const std::vector<vb::Variant>& values);

    // Copies every row of an open recordset in its current order, without moving it: the
    // columns named in `fields` (compared without regard to case), or all of them when `fields`
    // is empty.
    static DataTable FromRecordset(const ado::Recordset& recordset, const QStringList& fields);

private:
    std::vector<DataColumn> columns_;
    size_t rows_ = 0;
};

// Adds rows to a column value by value, keeping each distinct value once (the same type and the
// same stored value).
class ColumnBuilder
{
public:
    explicit ColumnBuilder(DataColumn& column);
    ColumnBuilder(const ColumnBuilder&) = delete;
    ColumnBuilder& operator=(const ColumnBuilder&) = delete;
    ~ColumnBuilder();
    void Add(vb::Variant value);

private:
    struct Index;
    DataColumn& column_;
    std::unique_ptr<Index> index_;
};

} // namespace report
