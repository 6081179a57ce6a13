#pragma once
// The report engine: a report opened from its definition file, its tables given open
// recordsets by position, laid out, then exported to PDF, printed or shown in the viewer.

#include "platform/report/Definition.h"
#include "platform/report/Layout.h"
#include "platform/report/Mail.h"

#include <QString>

#include <memory>
#include <string>

class QPageRanges;
class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace ado {
class Recordset;
}

namespace report {

// Export formats and destinations of ExportOptions.
inline constexpr int ExportFormatPdf = 31;
inline constexpr int ExportToDisk = 1;
inline constexpr int ExportToMail = 2;

struct ExportOptions
{
    int format = ExportFormatPdf;
    int destination = ExportToDisk;
    QString diskFileName;
    QString mailSubject;
    QString mailToList;
};

class Report
{
public:
    // Opens the definition file (its name found without regard to case). Raises
    // ErrReportNotFound or ErrBadDefinition.
    static std::shared_ptr<Report> Open(const std::string& path);

    QString FileName() const { return fileName_; }
    // The title the report prints: its heading table's, else its definition's, else its file
    // name.
    QString Title() const;
    // The number of tables the report reads (its highest position).
    int TableCount() const;
    // The rows of the recordset become the table's data (data tag 3: a recordset): the columns
    // the report reads from a table of rows, every column of its heading and company tables.
    void SetDataSource(int position, const ado::Recordset& recordset, int dataTag = 3);
    // Where pictures named by a field are looked for.
    void SetPictureFolder(const QString& folder) { pictureFolder_ = folder; }

    // The call before display: checks the tables against the definition and lays the pages out
    // (their items are made when each page is painted). Raises ErrTableMismatch for a table not
    // given or lacking a column the report reads.
    void ReadRecords();
    bool IsReady() const { return ready_; }
    const Layout& Pages() const { return layout_; }
    int PageCount() const { return layout_.PageCount(); }

    ExportOptions& GetExportOptions() { return export_; }
    // Exports with the export options, without asking anything: the PDF file, then the mail
    // with the file attached when the destination is the mail. Raises ErrExport or ErrMail; a
    // mail client that fails after the call returned is told to mailFailed (SendMail).
    void Export(const MailFailed& mailFailed = {});
    // Writes the PDF file. Raises ErrExport when it cannot be written.
    void WritePdf(const QString& path);
    // Prints the pages of the printer's page range (every page when it has none) as a job named
    // with the report's title. Raises ErrExport, saying why, when the printer or its print
    // server did not take the job.
    void Print(QPrinter& printer);

private:
    Report() = default;
    // Paints the pages of the range, every page when it is empty.
    void Paint(QPagedPaintDevice& device, QPainter& painter, const QPageRanges& pages);

    QString fileName_;
    Definition definition_;
    // Shared with the layout made from them; binding a table after it gives the report tables of
    // its own.
    std::shared_ptr<Tables> tables_ = std::make_shared<Tables>();
    QString pictureFolder_;
    Layout layout_;
    bool ready_ = false;
    ExportOptions export_;
};

} // namespace report
