#pragma once
// The viewer's pages, one under the other as a continuous scroll, fitted to the width until a
// zoom is chosen. A page's items are made when the page comes into view and the last few pages
// made are kept, so that a report of any length shows at once and scrolls without waiting.

#include <QAbstractScrollArea>

#include <memory>

namespace report {

class Layout;

class PageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    void SetLayout(const Layout& layout);
    int PageCount() const;
    // The page at the top of the view, from 0; -1 without pages.
    int CurrentPage() const { return PageCount() == 0 ? -1 : current_; }
    // Brings the top of the page (from 0, within the pages) to the top of the view.
    void ShowPage(int page);
    // The shown size against the page's real size on the screen; FitToWidth follows the view.
    double ZoomFactor() const;
    void SetZoomFactor(double factor);

signals:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double Scale() const; // pixels per tenth of a millimetre
    int PageHeight() const;
    int PageWidth() const;
    int Pitch() const { return PageHeight() + Spacing; }
    void UpdateScrollBars();

    static constexpr int Margin = 6;
    static constexpr int Spacing = 3;

    struct Pages; // the layout shown and the pages made last
    std::unique_ptr<Pages> pages_;
    bool fitToWidth_ = true;
    double zoom_ = 1;
    int current_ = 0;
    bool jumping_ = false;
};

} // namespace report
