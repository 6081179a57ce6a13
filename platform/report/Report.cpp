#include "platform/report/Report.h"

#include "platform/report/Errors.h"
#include "platform/report/Mail.h"
#include "platform/report/WaitCursor.h"
#include "platform/vb/Error.h"
#include "platform/win/FileSearch.h"

#include <QFile>
#include <QFileInfo>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <dlfcn.h>
#include <malloc.h>

#include <utility>

namespace report {

namespace {

[[noreturn]] void Raise(int32_t number, const QString& description)
{
    throw vb::Error(number, description.toStdString(), ErrorSource);
}

QPageLayout A4(bool landscape)
{
    return QPageLayout(QPageSize(QPageSize::A4),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// The columns the report reads from a table: those its role asks for of a table of rows (and the
// detail's columns named like a field the report adds, which they hide), every column of a
// heading or company table (one row). An empty list reads them all.
QStringList ColumnsRead(const Definition& d, const TableDef& table)
{
    if (table.role == TableRole::Heading || table.role == TableRole::Company)
        return {};
    QStringList fields = d.FieldsOf(table);
    if (table.role == TableRole::Detail) {
        for (const ComputedDef& c : d.computed)
            fields << c.name;
        for (const LookupDef& l : d.lookups)
            fields << l.fields;
    }
    return fields;
}

[[noreturn]] void NotPrinted(const QString& why)
{
    Raise(ErrExport, "Le rapport n'a pas été imprimé : " + why + ".");
}

// The print server's refusal of the last job this thread sent to the printer, empty when it took
// the job. The server's library is the one Qt's print support loaded: without it, no job went to
// a server.
QString ServerRefusal(const QString& printer)
{
    void* cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!cups)
        return {};
    const auto lastError = reinterpret_cast<int (*)()>(dlsym(cups, "cupsLastError"));
    const auto lastErrorText =
        reinterpret_cast<const char* (*)()>(dlsym(cups, "cupsLastErrorString"));
    QString refusal;
    // The statuses from 0x0400 on are errors of the request or of the server.
    constexpr int FirstError = 0x0400, NotAcceptingJobs = 0x0506;
    if (lastError && lastErrorText && lastError() >= FirstError) {
        refusal = lastError() == NotAcceptingJobs
                      ? "l'imprimante " + printer + " n'accepte pas de travaux"
                      : "le serveur d'impression n'a pas pris le travail pour " + printer;
        QString text = QString::fromUtf8(lastErrorText());
        if (text.endsWith('.'))
            text.chop(1);
        if (!text.isEmpty())
            refusal += " (" + text + ")";
    }
    dlclose(cups);
    return refusal;
}

} // namespace

std::shared_ptr<Report> Report::Open(const std::string& path)
{
    const auto found = win::ResolvePathIgnoringCase(path);
    if (!found)
        Raise(ErrReportNotFound,
              "Fichier de rapport introuvable : " + QString::fromStdString(path));
    QFile file(QString::fromStdString(*found));
    if (!file.open(QIODevice::ReadOnly))
        Raise(ErrReportNotFound, "Fichier de rapport illisible : " + file.fileName());
    std::shared_ptr<Report> report(new Report);
    report->fileName_ = QFileInfo(file.fileName()).fileName();
    try {
        report->definition_ = ParseDefinition(file.readAll());
    } catch (vb::Error& e) {
        Raise(e.Number(), QString::fromStdString(e.Description()) + " (" + report->fileName_ + ")");
    }
    return report;
}

int Report::TableCount() const
{
    int count = 0;
    for (const TableDef& t : definition_.tables)
        count = std::max(count, t.position);
    return count;
}

void Report::SetDataSource(int position, const ado::Recordset& recordset, int dataTag)
{
    if (position < 1 || position > TableCount())
        Raise(ErrTableMismatch,
              QString("Le rapport %1 n'a pas de table %2").arg(fileName_).arg(position));
    if (dataTag != 3)
        Raise(ErrTableMismatch, "Source de données non reconnue");
    WaitCursor wait;
    DataTable table; // a table the report does not declare is not read
    for (const TableDef& t : definition_.tables)
        if (t.position == position)
            table = DataTable::FromRecordset(recordset, ColumnsRead(definition_, t));
    if (tables_.use_count() > 1)
        tables_ = std::make_shared<Tables>(*tables_);
    (*tables_)[position] = std::move(table);
    ready_ = false;
}

void Report::ReadRecords()
{
    auto require = [&](int position, const QStringList& fields) {
        const auto it = tables_->find(position);
        if (it == tables_->end())
            Raise(ErrTableMismatch, QString("La table %1 du rapport %2 n'est pas fournie")
                                        .arg(position)
                                        .arg(fileName_));
        for (const QString& f : fields) {
            if (it->second.Column(f) < 0)
                Raise(ErrTableMismatch, QString("La table %1 du rapport %2 n'a pas de champ %3")
                                            .arg(position)
                                            .arg(fileName_, f));
        }
    };
    for (const TableDef& t : definition_.tables)
        require(t.position, definition_.FieldsOf(t));
    WaitCursor wait;
    layout_ = Layout(definition_, tables_, pictureFolder_);
    ready_ = true;
    // Copying and laying out millions of rows leaves the small blocks of their temporary indexes
    // free in the heap: they go back to the system rather than stay while the report is shown.
    malloc_trim(0);
}

QString Report::Title() const
{
    if (const int h = definition_.PositionOf(TableRole::Heading)) {
        const auto table = tables_->find(h);
        if (table != tables_->end() && table->second.RowCount() > 0) {
            const int column = table->second.Column("Titre");
            const QString title =
                column < 0 ? QString() : FormatValue(table->second.Value(0, column), Format::Text);
            if (!title.isEmpty())
                return title;
        }
    }
    return definition_.title.isEmpty() ? fileName_ : definition_.title;
}

void Report::Paint(QPagedPaintDevice& device, QPainter& painter, const QPageRanges& pages)
{
    WaitCursor wait;
    bool first = true;
    for (int p = 0; p < layout_.PageCount(); ++p) {
        if (!pages.isEmpty() && !pages.contains(p + 1))
            continue;
        if (!std::exchange(first, false))
            device.newPage();
        painter.setViewport(0, 0, device.width(), device.height());
        painter.setWindow(0, 0, static_cast<int>(layout_.Size().width()),
                          static_cast<int>(layout_.Size().height()));
        PaintPage(painter, layout_.PageAt(p));
    }
}

void Report::WritePdf(const QString& path)
{
    if (!ready_)
        ReadRecords();
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageLayout(A4(definition_.landscape));
    writer.setTitle(fileName_);
    writer.setCreator("Harnix");
    QPainter painter;
    if (!painter.begin(&writer))
        Raise(ErrExport, "Impossible d'écrire le fichier " + path);
    Paint(writer, painter, {});
    painter.end();
}

void Report::Print(QPrinter& printer)
{
    if (!ready_)
        ReadRecords();
    const QPageRanges pages =
        printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    if (!pages.isEmpty() && pages.firstPage() > PageCount())
        NotPrinted(QString("le rapport n'a que %1 page(s)").arg(PageCount()));
    printer.setDocName(Title());
    printer.setFullPage(true);
    printer.setPageLayout(A4(definition_.landscape));
    const bool toFile = !printer.outputFileName().isEmpty();
    QPainter painter;
    if (!painter.begin(&printer))
        NotPrinted(toFile ? "le fichier " + printer.outputFileName() + " ne peut pas être écrit"
                          : "l'imprimante " + printer.printerName() + " ne répond pas");
    Paint(printer, painter, pages);
    painter.end();
    // A job that failed or was refused shows only once it is sent, when the painter ends.
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        NotPrinted("l'imprimante " + printer.printerName() + " signale une erreur");
    if (printer.outputFormat() == QPrinter::NativeFormat && !toFile) {
        const QString refusal = ServerRefusal(printer.printerName());
        if (!refusal.isEmpty())
            NotPrinted(refusal);
    }
}

void Report::Export(const MailFailed& mailFailed)
{
    if (export_.format != ExportFormatPdf)
        Raise(ErrExport, "Format d'exportation non pris en charge");
    if (export_.diskFileName.isEmpty())
        Raise(ErrExport, "Aucun fichier d'exportation");
    if (export_.destination == ExportToMail)
        CheckAddresses(export_.mailToList); // before anything is written
    WritePdf(export_.diskFileName);
    if (export_.destination == ExportToMail)
        SendMail(export_.diskFileName, export_.mailSubject, export_.mailToList, mailFailed);
}

} // namespace report
