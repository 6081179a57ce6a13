/*
 * Builds a toolbar above a PageView and drives the view. ViewReport only sets the busy flag and
 * clears the last error; Render runs later from the event loop, reads the report's records if they
 * have not been read yet, and hands its pages to the view. The buttons and the public page methods
 * count pages from 1 and convert to the view's count from 0. The page label follows every page
 * change the view signals. Printing reuses the laid-out pages and reports a failed job through
 * printFailed instead of raising.
 */
#include "platform/report/ReportViewer.h"

#include "platform/report/PageView.h"
#include "platform/report/Report.h"
#include "platform/vb/Error.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

ReportViewer::ReportViewer(QWidget* parent)
    : QWidget(parent), view_(new PageView(this)), pageLabel_(new QLabel(this))
{
    setObjectName("VXViewer");
    auto* bar = new QHBoxLayout;
    // Makes a named tool button that runs action when clicked and appends it to the bar, so the
    // bar's order is the order of these calls.
    auto button = [&](const char* name, const QString& text, auto action) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        connect(b, &QToolButton::clicked, this, action);
        bar->addWidget(b);
        return b;
    };
    button("Premiere", "|<", [this] { ShowPage(1); });
    button("Precedente", "<", [this] { ShowPage(CurrentPage() - 1); });
    bar->addWidget(pageLabel_);
    button("Suivante", ">", [this] { ShowPage(CurrentPage() + 1); });
    button("Derniere", ">|", [this] { ShowPage(PageCount()); });
    // Each click multiplies or divides the zoom by 1.25, and Zoom clamps the result to 0.1–8: from
    // 1.0, nine clicks of + reach about 7.45, and the tenth is held at 8 instead of 9.31.
    button("ZoomPlus", "+", [this] { Zoom(view_->ZoomFactor() * 1.25); });
    button("ZoomMoins", "-", [this] { Zoom(view_->ZoomFactor() / 1.25); });
    button("Imprimer", "Imprimer", [this] { PrintReport(); });
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);
    // Keeps the label right when the view changes page without going through ShowPage.
    connect(view_, &PageView::currentPageChanged, this, [this] { UpdatePageLabel(); });
    UpdatePageLabel();
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::SetReportSource(std::shared_ptr<Report> report)
{
    report_ = std::move(report);
}

void ReportViewer::ViewReport()
{
    busy_ = true;
    error_.clear();
    // Deferring Render to the next pass of the event loop lets ViewReport return at once; IsBusy
    // stays true until Render has finished.
    QTimer::singleShot(0, this, [this] { Render(); });
}

void ReportViewer::Render()
{
    try {
        if (report_) {
            // Records are read only once, so a report already read by an earlier display keeps its
            // layout.
            if (!report_->IsReady())
                report_->ReadRecords();
            view_->SetLayout(report_->Pages());
        }
    } catch (const vb::Error& e) {
        error_ = QString::fromStdString(e.Description());
    }
    UpdatePageLabel();
    busy_ = false;
}

int ReportViewer::PageCount() const
{
    return view_->PageCount();
}

int ReportViewer::CurrentPage() const
{
    // The view counts from 0 and the viewer from 1, so the view's page 0 shows as 1.
    return view_->CurrentPage() + 1;
}

void ReportViewer::ShowPage(int page)
{
    view_->ShowPage(page - 1);
    UpdatePageLabel();
}

void ReportViewer::Zoom(double factor)
{
    view_->SetZoomFactor(std::clamp(factor, 0.1, 8.0));
}

void ReportViewer::PrintReport()
{
    // Nothing can be printed until a display has laid the pages out.
    if (!report_ || !report_->IsReady())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report_->Title()); // also the file name the dialog offers
    QPrintDialog dialog(&printer, this);
    // A report with no pages still gives the dialog a range of 1 to 1.
    dialog.setMinMax(1, std::max(report_->PageCount(), 1));
    // Preselects every page, so the range is 1 to the last page unless the user narrows it.
    printer.setFromTo(1, dialog.maxPage());
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        report_->Print(printer);
    } catch (const vb::Error& e) {
        emit printFailed(QString::fromStdString(e.Description()));
    }
}

void ReportViewer::UpdatePageLabel()
{
    pageLabel_->setText(QString("%1 / %2").arg(CurrentPage()).arg(PageCount()));
}

} // namespace report
