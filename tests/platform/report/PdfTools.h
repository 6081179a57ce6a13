#pragma once
// The text, page count and bar codes of a PDF file, read with poppler's and zbar's tools.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace report::testing {

inline QString Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of the pages, in reading order.
inline QString PdfText(const QString& pdf)
{
    return Run("pdftotext", {"-layout", pdf, "-"});
}

// A field of the document's information ("Pages", "Title"), empty when absent.
inline QString PdfInfo(const QString& pdf, const QString& field)
{
    for (const QString& line : Run("pdfinfo", {pdf}).split('\n'))
        if (line.startsWith(field + ":"))
            return line.mid(field.size() + 1).trimmed();
    return {};
}

inline int PdfPages(const QString& pdf)
{
    return PdfInfo(pdf, "Pages").toInt();
}

// The bar codes zbarimg decodes on the first page, one a line.
inline QString Barcodes(const QString& pdf, const QString& folder)
{
    Run("pdftoppm", {"-r", "300", "-f", "1", "-l", "1", "-png", pdf, folder + "/page"});
    return Run("zbarimg", {"--raw", "-q", folder + "/page-1.png"}).trimmed();
}

} // namespace report::testing
