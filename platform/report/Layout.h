#pragma once
// Laying a report out in pages of drawing items, in tenths of a millimetre from the page's
// top-left corner. The same pages are painted on a PDF writer, a printer or a widget.
//
// The rows are filtered, sorted, grouped and placed on their pages at once, so that the number
// of pages and where each page starts are known; the items of a page (its texts measured and
// fitted) are made when the page is asked for. The first page of a report of many thousand pages
// shows without the others being made.

#include "platform/report/DataTable.h"
#include "platform/report/Definition.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QPainter;

namespace report {

struct Item
{
    enum Kind { Text, Line, Bar, Picture, Barcode };
    Kind kind = Text;
    QRectF rect;
    QString text;     // the text, or the digits of a bar code
    double size = 32; // font height
    bool bold = false;
    int align = 0x0001 | 0x0080; // Qt::AlignLeft | Qt::AlignVCenter
    QImage image;
};

struct Page
{
    std::vector<Item> items;
};

// The report's tables by position.
using Tables = std::map<int, DataTable>;

class Layout
{
public:
    // No pages.
    Layout();
    // Lays the report out. The tables have been checked against the definition; the layout
    // keeps them to make its pages.
    Layout(const Definition& definition, std::shared_ptr<const Tables> tables,
           const QString& pictureFolder);

    QSizeF Size() const; // the page, in tenths of a millimetre
    int PageCount() const;
    // The items of a page, from 0.
    Page PageAt(int index) const;

private:
    struct Plan;
    std::shared_ptr<const Plan> plan_;
};

// Paints one page on a painter whose window is the page in tenths of a millimetre.
void PaintPage(QPainter& painter, const Page& page);

// The text of a value in a format: dates in the short date form, money with two decimals and the
// settings' decimal separator, quantities as whole numbers; Null is the empty text.
QString FormatValue(const vb::Variant& value, Format format);

} // namespace report
