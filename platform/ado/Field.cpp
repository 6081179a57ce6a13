/*
 * Field and Fields read a recordset's shared state through a column index. Each call first checks
 * that the record set is open, then looks the column up in the state's column list. Value and
 * SetValue leave the current-row checks and the reading and writing to the state. A Field holds
 * the state through a shared pointer, so it stays usable while any holder of that state remains.
 */
#include "platform/ado/Field.h"

#include "platform/ado/RecordsetState.h"
#include "platform/ado/Session.h"

namespace ado {

using detail::RecordsetState;

std::string Field::Name() const
{
    state_->RequireOpen();
    return state_->columns[static_cast<size_t>(index_)].name;
}

vb::Variant Field::Value() const
{
    return state_->Value(index_);
}

void Field::SetValue(const vb::Variant& value)
{
    state_->SetValue(index_, value);
}

DataType Field::Type() const
{
    state_->RequireOpen();
    return detail::DataTypeOf(state_->columns[static_cast<size_t>(index_)].kind);
}

long Field::DefinedSize() const
{
    state_->RequireOpen();
    const detail::ColumnInfo& c = state_->columns[static_cast<size_t>(index_)];
    return detail::DefinedSizeOf(c.kind, c.declared);
}

std::string Field::BaseTable() const
{
    state_->RequireOpen();
    return state_->columns[static_cast<size_t>(index_)].table;
}

bool Field::HoldsItsType(const vb::Variant& value) const
{
    state_->RequireOpen();
    return value.IsNull() ||
           detail::IsCoerced(state_->columns[static_cast<size_t>(index_)].kind, value.Type());
}

long Fields::Count() const
{
    state_->RequireOpen();
    return static_cast<long>(state_->columns.size());
}

Field Fields::Item(long index) const
{
    state_->RequireOpen();
    // Ordinals run from 0 to Count - 1. With three columns, for instance, 3 or -1 raises
    // ErrNotFoundInCollection.
    if (index < 0 || index >= static_cast<long>(state_->columns.size())) {
        detail::Raise(detail::ErrNotFoundInCollection,
                      "Item cannot be found in the collection corresponding to the requested "
                      "name or ordinal.");
    }
    return Field(state_, static_cast<int>(index));
}

Field Fields::Item(std::string_view name) const
{
    // The name lookup, and its failure on an unknown name, are left to the state's ColumnIndex.
    return Field(state_, state_->ColumnIndex(name));
}

} // namespace ado
