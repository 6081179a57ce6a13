/*
 * Ties a recordset to the controls that show its fields. Each BoundControl joins the bound_ list
 * of its source when bound and leaves it when rebound or destroyed. SetRecordset hooks the
 * recordset's events so that edits are written before a move or save, and rows are shown after a
 * move, save or cancelled edit. The navigation buttons call the move methods, which keep the
 * recordset on its rows at either end.
 */
#include "platform/forms/DataControl.h"

#include "platform/forms/Dialogs.h"
#include "platform/vb/Error.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace forms {

BoundControl::~BoundControl()
{
    // Leaves the source's list, so a data control that outlives this control never calls it again.
    SetDataSource(nullptr);
}

void BoundControl::SetDataSource(DataControl* source)
{
    // Binding to the same source again does nothing, so bound_ never holds a control twice.
    if (source_ == source)
        return;
    if (source_)
        std::erase(source_->bound_, this);
    source_ = source;
    if (source_) {
        source_->bound_.push_back(this);
        ShowField();
    }
}

void BoundControl::SetDataField(const QString& field)
{
    field_ = field;
    ShowField();
}

void BoundControl::Bind(DataControl* source, const QString& field)
{
    // The field is set first so that the row shown at binding is the new field's; with the same
    // source SetDataSource would return early, hence the direct ShowField.
    field_ = field;
    if (source_ == source)
        ShowField();
    else
        SetDataSource(source);
}

bool BoundControl::OnRow() const
{
    if (!source_ || field_.isEmpty() || !source_->HasRecordset())
        return false;
    const ado::Recordset rs = source_->Recordset();
    // A closed recordset, or one before its first or after its last row, has no current row to
    // read or write.
    return rs.State() != 0 && !rs.Eof() && !rs.Bof();
}

vb::Variant BoundControl::FieldValue() const
{
    if (!OnRow())
        return vb::Variant::Null();
    return source_->Recordset().Fields(field_.toStdString()).Value();
}

void BoundControl::SetFieldValue(const vb::Variant& value) const
{
    if (OnRow())
        source_->Recordset().Fields(field_.toStdString()).SetValue(value);
}

long BoundControl::FieldTextSize() const
{
    if (!source_ || field_.isEmpty() || !source_->HasRecordset())
        return 0;
    const ado::Recordset rs = source_->Recordset();
    // Unlike OnRow, the size needs only an open recordset, not a current row.
    if (rs.State() == 0)
        return 0;
    return TextSize(rs.Fields(field_.toStdString()));
}

long TextSize(const ado::Field& field)
{
    return field.Type() == ado::adVarWChar ? field.DefinedSize() : 0;
}

namespace {

QToolButton* NavigationButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    // The buttons never take the keyboard focus, so clicking one leaves it where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

DataControl::DataControl(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* first = NavigationButton("MoveFirst", "|<", this);
    auto* previous = NavigationButton("MovePrevious", "<", this);
    auto* next = NavigationButton("MoveNext", ">", this);
    auto* last = NavigationButton("MoveLast", ">|", this);
    caption_ = new QLabel(name, this);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setFrameShape(QFrame::Panel);
    caption_->setFrameShadow(QFrame::Sunken);
    layout->addWidget(first);
    layout->addWidget(previous);
    layout->addWidget(caption_, 1);
    layout->addWidget(next);
    layout->addWidget(last);
    // A move that the recordset refuses (a bound control's value it cannot take) is reported
    // and the row stays current.
    auto button = [this](QToolButton* b, void (DataControl::*move)()) {
        connect(b, &QToolButton::clicked, this, [this, move] {
            try {
                (this->*move)();
            } catch (const vb::Error& error) {
                // Only vb::Error is caught here; any other exception leaves the slot.
                MsgBox(QString::fromStdString(error.what()), vbExclamation);
            }
        });
    };
    button(first, &DataControl::MoveFirst);
    button(previous, &DataControl::MovePrevious);
    button(next, &DataControl::MoveNext);
    button(last, &DataControl::MoveLast);
}

DataControl::~DataControl()
{
    Detach();
    // Each control still bound forgets this source, so its own destruction does not erase itself
    // from a destroyed list.
    for (BoundControl* control : bound_)
        control->source_ = nullptr;
}

void DataControl::Detach()
{
    if (!attached_)
        return;
    for (int id : handlers_)
        recordset_.RemoveHandler(id);
    handlers_.clear();
    attached_ = false;
}

void DataControl::SetRecordset(const ado::Recordset& recordset)
{
    // Handlers on the previous recordset are removed first, so it no longer drives the bound
    // controls.
    Detach();
    recordset_ = recordset;
    attached_ = true;
    handlers_.push_back(recordset_.OnWillMove([this](ado::EventReason reason) {
        // Edits are written before the signal, so a WillMove handler reads the values the user
        // typed.
        WriteBound();
        emit WillMove(reason);
    }));
    handlers_.push_back(recordset_.OnWillUpdate([this](ado::EventReason) { WriteBound(); }));
    handlers_.push_back(recordset_.OnMoveComplete([this](ado::EventReason reason) {
        ShowBound();
        emit MoveComplete(reason);
    }));
    handlers_.push_back(recordset_.OnRecordChangeComplete([this](ado::EventReason reason) {
        // A saved row shows what it now holds (fields set in code included), a cancelled edit
        // its stored values again; a deleted row has none.
        if (reason == ado::adRsnUpdate || reason == ado::adRsnUndoUpdate)
            ShowBound();
        emit RecordChangeComplete(reason);
    }));
    ShowBound();
    emit RecordsetChanged();
}

QString DataControl::Caption() const
{
    return caption_->text();
}

void DataControl::SetCaption(const QString& caption)
{
    caption_->setText(caption);
}

bool DataControl::MoveAllowed() const
{
    return attached_ && recordset_.State() != 0 && recordset_.RecordCount() > 0;
}

void DataControl::MoveFirst()
{
    if (MoveAllowed())
        recordset_.MoveFirst();
}

void DataControl::MovePrevious()
{
    if (!MoveAllowed())
        return;
    // Example with 5 rows: at position 1 previous calls MoveFirst and stays there; after the last
    // row (EOF) it goes to row 5.
    const long position = recordset_.AbsolutePosition();
    if (position == ado::adPosEOF)
        recordset_.MoveLast();
    else if (position <= 1)
        recordset_.MoveFirst();
    else
        recordset_.MovePrevious();
}

void DataControl::MoveNext()
{
    if (!MoveAllowed())
        return;
    const long position = recordset_.AbsolutePosition();
    // Example with 5 rows: before the first row (BOF) next goes to row 1; at row 5 or after it,
    // MoveLast keeps it on row 5.
    if (position == ado::adPosBOF)
        recordset_.MoveFirst();
    else if (position == ado::adPosEOF || position >= recordset_.RecordCount())
        recordset_.MoveLast();
    else
        recordset_.MoveNext();
}

void DataControl::MoveLast()
{
    if (MoveAllowed())
        recordset_.MoveLast();
}

void DataControl::UpdateRecord()
{
    if (attached_ && recordset_.State() != 0)
        recordset_.Update(); // the bound controls write their edits first (OnWillUpdate)
}

void DataControl::Refresh()
{
    if (attached_ && recordset_.State() != 0)
        recordset_.Requery();
}

void DataControl::ShowBound()
{
    const auto controls = bound_; // a control may unbind itself while showing
    for (BoundControl* control : controls)
        control->ShowField();
}

void DataControl::WriteBound()
{
    // Iterates a copy so that a control unbinding itself while writing does not disturb the loop.
    const auto controls = bound_;
    for (BoundControl* control : controls)
        control->WriteField();
}

bool RequeryOrOpen(ado::Recordset& recordset, ado::Command& command, DataControl& data)
{
    // An open recordset is only read again: its handlers and its link to the data control stay as
    // they were.
    if (recordset.State() == ado::adStateOpen) {
        recordset.Requery();
        return false;
    }
    // The first use opens it and gives it to the data control, which hooks its events and shows
    // its current row.
    recordset.SetClientCursor(ado::adLockOptimistic);
    recordset.Open(command);
    data.SetRecordset(recordset);
    return true;
}

} // namespace forms
