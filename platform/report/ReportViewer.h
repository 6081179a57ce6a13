#pragma once
// The viewer control: shows a report's pages, with page navigation, zoom and print. The display
// starts with ViewReport and goes on from the event loop; IsBusy says when it is done: the pages
// are laid out and the first one shows, the items of the others are made as they come into view.

#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;

namespace report {

class PageView;
class Report;

class ReportViewer : public QWidget
{
    Q_OBJECT

public:
    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    void SetReportSource(std::shared_ptr<Report> report);
    // Starts the display; the pages are made on the next pass of the event loop.
    void ViewReport();
    bool IsBusy() const { return busy_; }
    // The error of the last display, empty when none.
    QString LastError() const { return error_; }

    int PageCount() const;
    int CurrentPage() const; // from 1
    void ShowPage(int page);
    void Zoom(double factor);
    // Asks for a printer and the pages (all of the report's by default), then prints them. A
    // print that did not happen is told through printFailed.
    void PrintReport();

    PageView* View() const { return view_; }

signals:
    // The report was not printed, and why (in French).
    void printFailed(const QString& why);

private:
    void Render();
    void UpdatePageLabel();

    std::shared_ptr<Report> report_;
    PageView* view_;
    QLabel* pageLabel_;
    bool busy_ = false;
    QString error_;
};

} // namespace report
