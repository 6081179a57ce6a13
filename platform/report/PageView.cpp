/*
 * Stacks a layout's pages one under the other, with Margin around them and Spacing between them,
 * scaled either to the viewport's width or to a zoom against real size. The scroll bar ranges come
 * from the page pitch and the page count. ShowPage and scrolling by hand both keep current_ up to
 * date and emit currentPageChanged. Painting turns the scroll position into the first visible page
 * and asks Pages for each visible page's items, keeping the last eight pages made.
 */
#include "platform/report/PageView.h"

#include "platform/report/Layout.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace report {

struct PageView::Pages
{
    static constexpr size_t Kept = 8;

    Layout layout;
    std::vector<std::pair<int, Page>> made; // the latest first

    // A page already made is rotated to the front, leaving the others in order; otherwise the
    // oldest is dropped when full. The reference is good until the next call.
    const Page& At(int page)
    {
        const auto it =
            std::find_if(made.begin(), made.end(), [&](const auto& m) { return m.first == page; });
        if (it != made.end()) {
            std::rotate(made.begin(), it, it + 1);
        } else {
            if (made.size() == Kept)
                made.pop_back();
            made.emplace(made.begin(), page, layout.PageAt(page));
        }
        return made.front().second;
    }
};

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent), pages_(std::make_unique<Pages>())
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

PageView::~PageView() = default;

int PageView::PageCount() const
{
    return pages_->layout.PageCount();
}

void PageView::SetLayout(const Layout& layout)
{
    pages_->layout = layout;
    // The pages made belong to the old layout and would be shown in place of the new one.
    pages_->made.clear();
    current_ = 0;
    UpdateScrollBars();
    ShowPage(0);
}

// At 96 dpi and zoom 1, 96/254 ≈ 0.378 pixels per tenth, so an A4 width of 2100 tenths is about
// 794 pixels.
double PageView::Scale() const
{
    const QSizeF size = pages_->layout.Size();
    if (size.isEmpty())
        return 0;
    // With a 1000-pixel viewport, (1000 − 12) / 2100 ≈ 0.47 pixels per tenth.
    if (fitToWidth_)
        return std::max(1, viewport()->width() - 2 * Margin) / size.width();
    // At 1 the page has its real size: tenths of a millimetre in inches, in the screen's pixels.
    return zoom_ * logicalDpiX() / 254.0;
}

double PageView::ZoomFactor() const
{
    // In fit mode this inverts the real-size formula: 0.47 × 254 / 96 ≈ 1.24.
    return fitToWidth_ && Scale() > 0 ? Scale() * 254.0 / logicalDpiX() : zoom_;
}

void PageView::SetZoomFactor(double factor)
{
    // Nothing in the class turns fitting back on.
    fitToWidth_ = false;
    zoom_ = factor;
    UpdateScrollBars();
    ShowPage(current_);
}

int PageView::PageWidth() const
{
    return std::max(1, qRound(pages_->layout.Size().width() * Scale()));
}

int PageView::PageHeight() const
{
    return std::max(1, qRound(pages_->layout.Size().height() * Scale()));
}

void PageView::UpdateScrollBars()
{
    // 64-bit so that thousands of pages times the pitch cannot overflow; with 3 pages of pitch
    // 1123 the height is 12 + 3369 − 3 = 3378.
    const qint64 height =
        PageCount() == 0 ? 0 : 2 * Margin + qint64(PageCount()) * Pitch() - Spacing;
    verticalScrollBar()->setRange(
        0, static_cast<int>(std::clamp<qint64>(height - viewport()->height(), 0, INT_MAX)));
    verticalScrollBar()->setPageStep(viewport()->height());
    const int width = PageCount() == 0 ? 0 : PageWidth() + 2 * Margin;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void PageView::ShowPage(int page)
{
    if (PageCount() == 0)
        return;
    page = std::clamp(page, 0, PageCount() - 1);
    // The bar clamps the value at its maximum for the last pages, so working the page out from the
    // value would give an earlier page; jumping_ keeps scrollContentsBy from doing that.
    jumping_ = true;
    verticalScrollBar()->setValue(
        static_cast<int>(std::min<qint64>(qint64(page) * Pitch(), INT_MAX)));
    jumping_ = false;
    if (page != current_) {
        current_ = page;
        emit currentPageChanged(page);
    }
    viewport()->update();
}

void PageView::scrollContentsBy(int, int)
{
    // Scrolled by hand: the current page is the one at the top of the view (a page whose last
    // few pixels remain above counts as gone).
    if (!jumping_ && PageCount() > 0) {
        // With pitch 1123 at value 1117, (1117 + 6) / 1123 = 1, although the bottom 9 pixels of
        // page 0 are still showing.
        const int page = static_cast<int>(std::clamp<qint64>(
            (qint64(verticalScrollBar()->value()) + Margin) / Pitch(), 0, PageCount() - 1));
        if (page != current_) {
            current_ = page;
            emit currentPageChanged(page);
        }
    }
    viewport()->update();
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    // The scale followed the width, so jumping again keeps the current page at the top.
    if (fitToWidth_)
        ShowPage(current_);
}

void PageView::paintEvent(QPaintEvent* event)
{
    if (PageCount() == 0)
        return;
    QPainter painter(viewport());
    const qint64 top = verticalScrollBar()->value();
    // Centred when narrower than the view, otherwise at the margin, then shifted by the horizontal
    // scroll.
    const int x =
        std::max(Margin, (viewport()->width() - PageWidth()) / 2) - horizontalScrollBar()->value();
    const double scale = Scale();
    for (int p = static_cast<int>(std::max<qint64>(0, (top - Margin) / Pitch())); p < PageCount();
         ++p) {
        const qint64 y = Margin + qint64(p) * Pitch() - top;
        if (y >= viewport()->height())
            break;
        const QRect rect(x, static_cast<int>(y), PageWidth(), PageHeight());
        // Pages outside the repainted area are skipped without their items being made.
        if (!event->rect().intersects(rect))
            continue;
        painter.fillRect(rect, Qt::white);
        painter.save();
        painter.setClipRect(rect);
        painter.translate(rect.topLeft());
        // From here on the painter takes the layout's tenths of a millimetre, relative to the
        // page's corner.
        painter.scale(scale, scale);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        PaintPage(painter, pages_->At(p));
        painter.restore();
    }
}

} // namespace report
