/*
 * Builds a grid on a table widget whose first fixedRows_ rows and fixedCols_ columns act as a
 * header: they get items styled like buttons, take no selection and are left-centred, while other
 * cells get an item only when written or formatted. row_ and col_ name the current cell for the
 * Cell* properties; a click on a non-fixed cell moves them. Sizes are given in twips and kept as
 * header sections in pixels, and out-of-range arguments throw vb::Error.
 */
#include "platform/forms/FlexGrid.h"

#include "platform/forms/Colors.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/win/Twips.h"

#include <QHeaderView>

namespace forms {

namespace {

constexpr int ErrInvalidIndex = 381;
constexpr int ErrInvalidRow = 30009;
constexpr int ErrInvalidCol = 30010;
constexpr int ErrLastNonFixedRow = 30015;
constexpr int DefaultColWidth = 64;  // pixels
constexpr int DefaultRowHeight = 16; // pixels, 240 twips

// Inside the range, alignment / 3 picks the horizontal and alignment % 3 the vertical part: 4
// gives centred both ways, 7 right and vertically centred. Any other value aligns numeric text
// right and other text left, centred vertically.
Qt::Alignment QtAlignment(int alignment, const QString& text)
{
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    if (alignment < flexAlignLeftTop || alignment > flexAlignRightBottom) {
        const bool number = !text.isEmpty() && vb::IsNumeric(vb::Variant(text.toStdString()));
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    return horizontal[alignment / 3] | vertical[alignment % 3];
}

} // namespace

FlexGrid::FlexGrid(const QString& name, QWidget* parent) : QTableWidget(2, 2, parent)
{
    setObjectName(name);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(DefaultColWidth);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    alignments_.assign(2, flexAlignGeneral);
    StyleFixed();
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
        // Only a non-fixed cell becomes current, so clicking the header leaves Row and Col as they
        // were.
        if (row >= fixedRows_ && col >= fixedCols_) {
            row_ = row;
            col_ = col;
        }
    });
    connect(this, &QTableWidget::cellClicked, this, &FlexGrid::Click);
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableWidget::mouseDoubleClickEvent(event);
    emit DblClick();
}

void FlexGrid::SetRows(int rows)
{
    if (rows < fixedRows_)
        throw vb::Error(ErrInvalidRow, "Valeur de ligne non valide");
    setRowCount(rows);
    // The current row stays within the new count: row_ 7 with 5 rows becomes 4, and 0 when no row
    // is left.
    row_ = std::min(row_, std::max(rows - 1, 0));
    // New rows get their fixed-column items styled as header.
    StyleFixed();
}

void FlexGrid::SetCols(int cols)
{
    if (cols < fixedCols_)
        throw vb::Error(ErrInvalidCol, "Valeur de colonne non valide");
    setColumnCount(cols);
    alignments_.resize(size_t(cols), flexAlignGeneral);
    col_ = std::min(col_, std::max(cols - 1, 0));
    StyleFixed();
}

void FlexGrid::SetFixedCols(int cols)
{
    if (cols < 0 || cols > columnCount())
        throw vb::Error(ErrInvalidCol, "Valeur de colonne non valide");
    fixedCols_ = cols;
    // The current column moves off the fixed ones when it can: with 4 columns, col_ 0 and
    // SetFixedCols(1), col_ becomes max(0, min(1, 3)) = 1.
    col_ = std::max(col_, std::min(cols, columnCount() - 1));
    StyleFixed();
}

void FlexGrid::RequireCell(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        throw vb::Error(ErrInvalidIndex, vb::ErrorDescription(vb::ErrSubscript));
}

const QTableWidgetItem* FlexGrid::CellAt(int row, int col) const
{
    RequireCell(row, col);
    return item(row, col);
}

QTableWidgetItem& FlexGrid::Cell(int row, int col)
{
    RequireCell(row, col);
    QTableWidgetItem* cell = item(row, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, col, cell);
        // A cell created on demand takes its fixed or non-fixed style at once.
        StyleCell(row, col, *cell);
    }
    return *cell;
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    const QTableWidgetItem* cell = CellAt(row, col);
    return cell ? cell->text() : QString();
}

void FlexGrid::SetTextMatrix(int row, int col, const QString& text)
{
    Cell(row, col).setText(text);
    // Realigned after the text changes, since the general alignment depends on whether the text is
    // numeric.
    Align(row, col);
}

int FlexGrid::ColWidth(int col) const
{
    RequireCell(0, col);
    return win::PixelsToTwips(horizontalHeader()->sectionSize(col));
}

void FlexGrid::SetColWidth(int col, int twips)
{
    RequireCell(0, col);
    horizontalHeader()->resizeSection(col, twips < 0 ? DefaultColWidth : win::TwipsToPixels(twips));
}

int FlexGrid::RowHeight(int row) const
{
    RequireCell(row, 0);
    return win::PixelsToTwips(verticalHeader()->sectionSize(row));
}

void FlexGrid::SetRowHeight(int row, int twips)
{
    RequireCell(row, 0);
    verticalHeader()->resizeSection(row, twips < 0 ? DefaultRowHeight : win::TwipsToPixels(twips));
}

int FlexGrid::ColAlignment(int col) const
{
    RequireCell(0, col);
    return alignments_[size_t(col)];
}

void FlexGrid::SetColAlignment(int col, int alignment)
{
    RequireCell(0, col);
    alignments_[size_t(col)] = alignment;
    // Fixed rows keep their left-centred alignment, so only the rows below them are realigned.
    for (int row = fixedRows_; row < rowCount(); ++row)
        Align(row, col);
}

void FlexGrid::Align(int row, int col)
{
    QTableWidgetItem* cell = item(row, col);
    if (!cell)
        return;
    const int alignment = row < fixedRows_ ? flexAlignLeftCenter : alignments_[size_t(col)];
    cell->setTextAlignment(QtAlignment(alignment, cell->text()));
}

void FlexGrid::AddItem(const QString& itemText, int index)
{
    if (index < -1 || index > rowCount())
        throw vb::Error(ErrInvalidIndex, vb::ErrorDescription(vb::ErrSubscript));
    // -1 appends; 0 to rowCount inserts before that row or at the end.
    const int row = index < 0 ? rowCount() : index;
    insertRow(row);
    const QStringList cells = itemText.split('\t');
    // Tab-separated parts fill the columns from the left; parts beyond the last column are
    // dropped, so three parts on two columns write only the first two.
    for (int col = 0; col < columnCount() && col < cells.size(); ++col)
        SetTextMatrix(row, col, cells[col]);
    if (row < fixedRows_) {
        StyleFixed(); // the rows below moved out of (or into) the fixed ones
        return;
    }
    // A new non-fixed row still needs items in the fixed columns to show them as header.
    for (int col = 0; col < fixedCols_ && col < columnCount(); ++col)
        Cell(row, col);
}

void FlexGrid::RemoveItem(int index)
{
    if (index < 0 || index >= rowCount())
        throw vb::Error(ErrInvalidIndex, vb::ErrorDescription(vb::ErrSubscript));
    // The grid keeps at least one non-fixed row: with one fixed row and two rows in all, removing
    // row 1 throws, while a fixed row can always be removed.
    if (index >= fixedRows_ && rowCount() - fixedRows_ <= 1)
        throw vb::Error(ErrLastNonFixedRow, "Impossible de supprimer la dernière ligne non fixe");
    removeRow(index);
    row_ = std::min(row_, rowCount() - 1);
}

void FlexGrid::Clear()
{
    // Deleting every item clears texts and cell formats while the counts, sizes and column
    // alignments stay; StyleFixed then recreates the header items.
    for (int row = 0; row < rowCount(); ++row)
        for (int col = 0; col < columnCount(); ++col)
            delete takeItem(row, col);
    StyleFixed();
}

void FlexGrid::SetRow(int row)
{
    if (row < 0 || row >= rowCount())
        throw vb::Error(ErrInvalidRow, "Valeur de ligne non valide");
    row_ = row;
}

void FlexGrid::SetCol(int col)
{
    if (col < 0 || col >= columnCount())
        throw vb::Error(ErrInvalidCol, "Valeur de colonne non valide");
    col_ = col;
}

bool FlexGrid::CellFontBold() const
{
    const QTableWidgetItem* cell = CellAt(row_, col_);
    return cell && cell->font().bold();
}

void FlexGrid::SetCellFontBold(bool bold)
{
    QTableWidgetItem& cell = Cell(row_, col_);
    QFont font = cell.font();
    font.setBold(bold);
    cell.setFont(font);
}

long FlexGrid::CellBackColor() const
{
    const QTableWidgetItem* cell = CellAt(row_, col_);
    // A cell without its own background reports the grid's base colour.
    if (cell && cell->data(Qt::BackgroundRole).isValid())
        return VbFromColor(cell->background().color());
    return VbFromColor(palette().color(QPalette::Base));
}

void FlexGrid::SetCellBackColor(long color)
{
    // A cell of a colour of its own takes a text that reads on it, whatever colour the
    // desktop's style gives texts.
    const QColor back = ColorFromVb(color);
    QTableWidgetItem& cell = Cell(row_, col_);
    cell.setBackground(back);
    // Example: a lightness of 128 or more, as light grey, gets black text; darker colours get
    // white.
    cell.setForeground(back.lightness() >= 128 ? Qt::black : Qt::white);
}

// The fixed rows and columns take no selection and are drawn as a header.
void FlexGrid::StyleCell(int row, int col, QTableWidgetItem& cell)
{
    const bool fixed = row < fixedRows_ || col < fixedCols_;
    cell.setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // An own background survives restyling, so SetCellBackColor on a fixed cell is kept.
    if (fixed && !cell.data(Qt::BackgroundRole).isValid())
        cell.setBackground(palette().button());
    Align(row, col);
}

void FlexGrid::StyleFixed()
{
    for (int row = 0; row < rowCount(); ++row) {
        for (int col = 0; col < columnCount(); ++col) {
            QTableWidgetItem* cell = item(row, col);
            if (!cell) {
                // Empty non-fixed cells stay without an item; every existing item is restyled, so
                // a cell that moved into or out of the fixed area changes style.
                if (row >= fixedRows_ && col >= fixedCols_)
                    continue;
                cell = new QTableWidgetItem;
                setItem(row, col, cell);
            }
            StyleCell(row, col, *cell);
        }
    }
}

} // namespace forms
