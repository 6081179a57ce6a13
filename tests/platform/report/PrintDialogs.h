#pragma once
// Answers the print dialog that the code under test opens next: Qt's own dialog, driven through
// its widgets' names as a person would fill it.

#include <QApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>

namespace report::testing {

// What the dialog offered.
struct PrintDialogSeen
{
    bool shown = false;
    int minPage = 0, maxPage = 0; // the pages it lets the user choose from
    int from = 0, to = 0;         // its range as it opened
};

// On the next print dialog: notes what it offered, asks for the file (Qt's printer to a PDF
// file) and the pages from..to (all pages when from is 0), accepts, then runs `accepted` before
// the dialog's caller goes on.
inline void AnswerPrintDialog(PrintDialogSeen& seen, const QString& file, int from = 0, int to = 0,
                              const std::function<void()>& accepted = {})
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [=, &seen] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->deleteLater();
        poll->stop();
        seen = {true, dialog->minPage(), dialog->maxPage(), dialog->printer()->fromPage(),
                dialog->printer()->toPage()};
        dialog->findChild<QLineEdit*>("filename")->setText(file);
        if (from > 0) {
            dialog->findChild<QRadioButton*>("printRange")->setChecked(true);
            dialog->findChild<QSpinBox*>("from")->setValue(from);
            dialog->findChild<QSpinBox*>("to")->setValue(to);
        }
        dialog->accept();
        if (accepted)
            accepted();
    });
    poll->start(10);
}

} // namespace report::testing
