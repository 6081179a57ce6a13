#include "platform/report/Report.h"
#include "PdfTools.h"
#include "PrintDialogs.h"
#include "platform/ado/Recordset.h"
#include "platform/report/Ean13.h"
#include "platform/report/Errors.h"
#include "platform/report/Mail.h"
#include "platform/report/ReportViewer.h"
#include "platform/vb/Error.h"
#include "tests/platform/ado/AdoFixture.h"
#include "tests/platform/vb/ErrorOf.h"
#include "tests/platform/win/FakePrograms.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <optional>

namespace {

using report::testing::PdfInfo;
using report::testing::PdfPages;
using report::testing::PdfText;
using vb::testing::ErrorOf;

class ReportEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cn = db.Open();
        cn.Execute("CREATE TABLE Lignes (Groupe TEXT(20), Article TEXT(255), Qte LONG, "
                   "Prix CURRENCY, Badge TEXT(20))");
        cn.Execute("CREATE TABLE Entete (Titre TEXT(255), Periode TEXT(255))");
        cn.Execute("CREATE TABLE Societe (Nom TEXT(50), Ville TEXT(50))");
        cn.Execute("INSERT INTO Entete VALUES ('Essai de rapport', 'Période du 01/03/2006 au "
                   "31/03/2006')");
        cn.Execute("INSERT INTO Societe VALUES ('ACME PROTECTION', 'LYON')");
    }

    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }

    ado::Recordset Open(const std::string& table)
    {
        ado::Recordset rs;
        rs.Open(table, cn);
        return rs;
    }

    std::shared_ptr<report::Report> BoundList(int lines);

    ado::testing::TempDatabase db;
    ado::Connection cn;
    QTemporaryDir dir;
};

constexpr const char* Liste = R"({
  "tables": [{"position": 1, "role": "detail"}, {"position": 2, "role": "heading"},
             {"position": 3, "role": "company"}],
  "computed": [{"name": "Valeur", "product": ["Qte", "Prix"]}],
  "sort": ["Article"],
  "groups": [{"field": "Groupe", "label": "Groupe : ", "sums": ["Qte", "Valeur"]}],
  "columns": [{"field": "Article", "title": "Article", "width": 60},
              {"field": "Qte", "title": "Qté", "width": 20, "format": "quantity"},
              {"field": "Valeur", "title": "Valeur", "width": 30, "format": "money"}],
  "totals": {"label": "Total général", "sums": ["Qte", "Valeur"], "count": true},
  "chart": {"sum": "Qte", "title": "Quantités"}
})";

TEST_F(ReportEngine, ListWithGroupsTotalsHeadingAndPages)
{
    // 150 lines in two groups: several pages, sums computed here.
    long qteA = 0, qteB = 0;
    for (int i = 0; i < 150; ++i) {
        const bool a = i % 3 != 0;
        (a ? qteA : qteB) += i + 1;
        cn.Execute("INSERT INTO Lignes VALUES ('" + std::string(a ? "ALPHA" : "BETA") +
                   "', 'Article " + std::to_string(1000 + i) + "', " + std::to_string(i + 1) +
                   ", 2.5, NULL)");
    }
    auto rapport = report::Report::Open(
        Write("LISTE.rpt", Liste)
            .toStdString()
            .replace(dir.path().size() + 1, 5, "liste")); // found without regard to case
    ASSERT_EQ(rapport->TableCount(), 3);
    rapport->SetDataSource(1, Open("Lignes"));
    rapport->SetDataSource(2, Open("Entete"));
    rapport->SetDataSource(3, Open("Societe"));
    rapport->ReadRecords();
    const QString pdf = dir.filePath("liste.pdf");
    rapport->WritePdf(pdf);
    const QString text = PdfText(pdf).simplified();
    EXPECT_EQ(PdfPages(pdf), rapport->PageCount());
    EXPECT_GT(rapport->PageCount(), 2);
    for (const QString& part :
         {QString("ACME PROTECTION"), QString("Essai de rapport"),
          QString("Période du 01/03/2006 au 31/03/2006"), QString("Groupe : ALPHA"),
          QString("Total ALPHA %1").arg(qteA), QString("Total BETA %1").arg(qteB),
          QString("Page %1 / %1").arg(rapport->PageCount())})
        EXPECT_TRUE(text.contains(part)) << part.toStdString();
    // The printer gets the same pages (here a printer that writes PDF).
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("imprime.pdf"));
    rapport->Print(printer);
    EXPECT_EQ(PdfPages(dir.filePath("imprime.pdf")), rapport->PageCount());
    EXPECT_EQ(PdfText(dir.filePath("imprime.pdf")).simplified(), text);
    // The grand total of the values, with the settings' decimal separator.
    const QString valeur =
        report::FormatValue(vb::Variant((qteA + qteB) * 2.5), report::Format::Money).simplified();
    EXPECT_TRUE(text.contains(QString("Total général (150) %1 %2").arg(qteA + qteB).arg(valeur)))
        << valeur.toStdString();
}

// A text a little wider than its column is written smaller and keeps its end; a much longer one
// is cut rather than written over the next column.
TEST_F(ReportEngine, LongTextsOfAColumn)
{
    const std::string longue(120, 'X');
    cn.Execute("INSERT INTO Lignes VALUES ('A', 'LUNETTES DE PROTECTION INCOLORES', 7, 1, NULL)");
    cn.Execute("INSERT INTO Lignes VALUES ('A', 'CHAUSSURES SECURITE S3 P40', 8, 1, NULL)");
    cn.Execute("INSERT INTO Lignes VALUES ('A', '" + longue + "', 9, 1, NULL)");
    auto rapport = report::Report::Open(
        Write("etroit.rpt", QByteArray(Liste).replace("60", "55")).toStdString());
    rapport->SetDataSource(1, Open("Lignes"));
    rapport->SetDataSource(2, Open("Entete"));
    rapport->SetDataSource(3, Open("Societe"));
    rapport->ReadRecords();
    const QString pdf = dir.filePath("etroit.pdf");
    rapport->WritePdf(pdf);
    const QString text = PdfText(pdf).simplified();
    EXPECT_TRUE(text.contains("LUNETTES DE PROTECTION INCOLORES 7")) << text.toStdString();
    EXPECT_TRUE(text.contains("CHAUSSURES SECURITE S3 P40 8")) << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromStdString(longue)));
    EXPECT_TRUE(text.contains(QString::fromUtf8("XXX… 9"))) << text.toStdString();
}

// A title wider than the page is written smaller or over more lines, never cut: each reads whole
// in the PDF, and the period and the lines still follow it.
TEST_F(ReportEngine, LongTitlesReadWhole)
{
    cn.Execute("INSERT INTO Lignes VALUES ('A', 'LUNETTES', 7, 1, NULL)");
    const QString moyen = "Consommations de la référence GANTS NITRILE T9 par site";
    const QString nom = "Consommations DE LA ROCHEFOUCAULD-LIANCOURT Marie-Bernadette";
    const QString longue = nom + " service MAINTENANCE ELECTRIQUE ET MECANIQUE site de "
                                 "SAINT-MARTIN-DE-BELLEVILLE";
    const QString tresLong = (longue + " ").repeated(3).trimmed().left(255);
    for (const QString& titre : {moyen, nom, longue, tresLong}) {
        SCOPED_TRACE(titre.toStdString());
        cn.Execute("UPDATE Entete SET Titre = '" + titre.toStdString() + "'");
        auto rapport = report::Report::Open(Write("titre.rpt", Liste).toStdString());
        rapport->SetDataSource(1, Open("Lignes"));
        rapport->SetDataSource(2, Open("Entete"));
        rapport->SetDataSource(3, Open("Societe"));
        rapport->ReadRecords();
        const QString pdf = dir.filePath("titre.pdf");
        rapport->WritePdf(pdf);
        const QString text = PdfText(pdf);
        // Lines may break at a space or after a hyphen; the letters are all there, in order.
        const auto bare = [](QString s) { return s.remove(QRegularExpression("\\s")); };
        const QString flat = bare(text);
        EXPECT_TRUE(flat.contains(bare(titre))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8("…"))) << text.toStdString();
        EXPECT_LT(flat.indexOf(bare(titre)), flat.indexOf(bare("Période du 01/03/2006")));
        EXPECT_LT(flat.indexOf(bare("Période du 01/03/2006")), flat.indexOf("LUNETTES7"));
    }
}

TEST_F(ReportEngine, ViewerShowsThePagesAndMovesBetweenThem)
{
    for (int i = 0; i < 150; ++i)
        cn.Execute("INSERT INTO Lignes VALUES ('A', 'Article " + std::to_string(i) +
                   "', 1, 1, NULL)");
    auto rapport = report::Report::Open(Write("liste.rpt", Liste).toStdString());
    rapport->SetDataSource(1, Open("Lignes"));
    rapport->SetDataSource(2, Open("Entete"));
    rapport->SetDataSource(3, Open("Societe"));
    rapport->ReadRecords();
    report::ReportViewer viewer;
    viewer.resize(800, 600);
    viewer.show();
    viewer.SetReportSource(rapport);
    viewer.ViewReport();
    EXPECT_TRUE(viewer.IsBusy()); // the pages are made from the event loop
    while (viewer.IsBusy())
        QCoreApplication::processEvents();
    EXPECT_TRUE(viewer.LastError().isEmpty());
    ASSERT_EQ(viewer.PageCount(), rapport->PageCount());
    EXPECT_EQ(viewer.CurrentPage(), 1);
    viewer.findChild<QToolButton*>("Derniere")->click();
    EXPECT_EQ(viewer.CurrentPage(), rapport->PageCount());
    viewer.findChild<QToolButton*>("Precedente")->click();
    EXPECT_EQ(viewer.CurrentPage(), rapport->PageCount() - 1);
    viewer.ShowPage(99);
    EXPECT_EQ(viewer.CurrentPage(), rapport->PageCount());
    EXPECT_EQ(viewer.findChild<QLabel*>()->text(), QString("%1 / %1").arg(rapport->PageCount()));
}

// A page's items are made when it is asked for: made in any order, every page is the one made in
// order, and the PDF file holds each of them.
TEST_F(ReportEngine, PagesMadeInAnyOrder)
{
    for (int i = 0; i < 200; ++i)
        cn.Execute("INSERT INTO Lignes VALUES ('" + std::string(i % 3 ? "A" : "B") +
                   "', 'Article " + std::to_string(i) + "', " + std::to_string(i) + ", 1, NULL)");
    auto rapport = report::Report::Open(Write("liste.rpt", Liste).toStdString());
    rapport->SetDataSource(1, Open("Lignes"));
    rapport->SetDataSource(2, Open("Entete"));
    rapport->SetDataSource(3, Open("Societe"));
    rapport->ReadRecords();
    const int pages = rapport->PageCount();
    ASSERT_GT(pages, 3);
    const auto texts = [&](int page) {
        QStringList out;
        for (const report::Item& item : rapport->Pages().PageAt(page).items)
            out << QString("%1 %2 %3").arg(item.rect.y()).arg(item.size).arg(item.text);
        return out;
    };
    std::vector<QStringList> backwards(static_cast<size_t>(pages));
    for (int p = pages; p-- > 0;)
        backwards[static_cast<size_t>(p)] = texts(p);
    QStringList all;
    for (int p = 0; p < pages; ++p) {
        EXPECT_EQ(texts(p), backwards[static_cast<size_t>(p)]) << p;
        all << backwards[static_cast<size_t>(p)];
    }
    EXPECT_TRUE(all.join('|').contains("Article 199")) << "every row is on a page";
    const QString pdf = dir.filePath("ordre.pdf");
    rapport->WritePdf(pdf);
    EXPECT_EQ(PdfPages(pdf), pages);
    EXPECT_TRUE(PdfText(pdf).contains(QString("Page %1 / %1").arg(pages)));
}

// A report keeps each distinct value of a column once, and gives every row back its own: values
// that differ in letter case, in type or in sign stay apart.
TEST_F(ReportEngine, ColumnsKeepEachRowsValue)
{
    cn.Execute("CREATE TABLE Valeurs (V, N TEXT(10))");
    sqlite3_exec(cn.Handle(),
                 "INSERT INTO Valeurs VALUES ('gant', 'a'), ('GANT', 'b'), ('gant', 'c'), "
                 "(1, 'd'), (1.0, 'e'), ('1', 'f'), (NULL, 'g'), (X'00', 'h'), (-0.0, 'i'), "
                 "(0.0, 'j'), (1, 'k')",
                 nullptr, nullptr, nullptr);
    ado::Recordset valeurs = Open("Valeurs");
    const report::DataTable table = report::DataTable::FromRecordset(valeurs, {"v"});
    ASSERT_EQ(table.ColumnCount(), 1);
    ASSERT_EQ(table.RowCount(), 11u);
    for (long r = 1; r <= 11; ++r) {
        const vb::Variant expected = valeurs.ValueAt(r, 0);
        const vb::Variant& kept = table.Value(static_cast<size_t>(r - 1), 0);
        EXPECT_EQ(kept.Type(), expected.Type()) << r;
        if (!expected.IsNull()) {
            EXPECT_TRUE(vb::Compare(kept, expected) == 0) << r;
        }
    }
    // 'gant' and the integer 1 are kept once each.
    EXPECT_EQ(table.ColumnAt(0).values.size(), 9u);
}

// A group's caption and its total line take one spelling when its rows' keys differ only in
// letter case; a computed value that is no number (infinity times 0) is a group of its own, after
// the numbers, and does not join its neighbours' groups.
TEST_F(ReportEngine, GroupsOfOneSpellingAndOfNoNumber)
{
    cn.Execute("CREATE TABLE Mesures (Groupe TEXT(20), Article TEXT(20), Qte LONG, "
               "Facteur DOUBLE)");
    sqlite3_exec(cn.Handle(),
                 "INSERT INTO Mesures VALUES ('équipement', 'A', 1, 1), ('ÉQUIPEMENT', 'B', 2, 1), "
                 "('Équipement', 'C', 4, 1), ('gants', 'D', 0, 9e999), ('gants', 'E', 2, 1), "
                 "('gants', 'F', 1, 1)",
                 nullptr, nullptr, nullptr);
    const auto lines = [&](const char* group) {
        auto rapport = report::Report::Open(
            Write("mesures.rpt", QString(R"({"tables": [{"position": 1, "role": "detail"}],
                 "computed": [{"name": "Valeur", "product": ["Qte", "Facteur"]}],
                 "sort": ["Article"],
                 "groups": [{"field": "%1", "label": "G : ", "sums": ["Qte"], "count": true}],
                 "columns": [{"field": "Article", "title": "Article", "width": 60},
                             {"field": "Qte", "title": "Qté", "width": 20, "format": "quantity"}]})")
                                     .arg(group)
                                     .toUtf8())
                .toStdString());
        rapport->SetDataSource(1, Open("Mesures"));
        rapport->ReadRecords();
        QStringList out;
        for (int p = 0; p < rapport->PageCount(); ++p)
            for (const report::Item& item : rapport->Pages().PageAt(p).items)
                if (!item.text.startsWith("Page "))
                    out << item.text.simplified();
        // From the first group's caption on.
        const QString all = out.join('|');
        return all.mid(all.indexOf("G : ")).toStdString();
    };
    // The lines, each group's quantity under its column before its total's label.
    EXPECT_EQ(lines("Groupe"), "G : équipement|A|1|B|2|C|4|7|Total équipement (3)|"
                               "G : gants|D|0|E|2|F|1|3|Total gants (3)");
    // Valeur: A 1, B 2, C 4, D no number, E 2, F 1.
    const QString valeurs = QString::fromStdString(lines("Valeur"));
    EXPECT_TRUE(valeurs.startsWith("G : 1|A|1|F|1|2|Total 1 (2)|G : 2|B|2|E|2|4|Total 2 (2)|"
                                   "G : 4|C|4|4|Total 4 (1)|G : "))
        << valeurs.toStdString();
    EXPECT_TRUE(valeurs.contains(QRegularExpression(R"(\|G : ([^|]+)\|D\|0\|0\|Total \1 \(1\)$)")))
        << valeurs.toStdString();
}

// A column's rows hold their values' indices in as few bytes as the number of values asks, and
// keep them when the values outgrow one byte, then two.
TEST(ReportColumn, RowsKeepTheirValuesAsTheValuesGrow)
{
    report::DataColumn column;
    std::vector<int32_t> expected;
    {
        report::ColumnBuilder builder(column);
        for (int32_t i = 0; i < 70000; ++i) {
            // Ten values repeated, then a value of its own for each row.
            expected.push_back(i < 1000 ? i % 10 : i);
            builder.Add(vb::Variant(expected.back()));
        }
    }
    ASSERT_EQ(column.ids.size(), expected.size());
    EXPECT_EQ(column.values.size(), 10u + 69000u);
    for (size_t row = 0; row < expected.size(); ++row)
        ASSERT_EQ(column.At(row).LongValue(), expected[row]) << row;
}

TEST_F(ReportEngine, ErrorsOfFilesAndTables)
{
    EXPECT_EQ(ErrorOf([&] { report::Report::Open(dir.filePath("absent.rpt").toStdString()); }),
              report::ErrReportNotFound);
    for (const char* bad :
         {"{ pas du json", "[]", R"({"tables": [{"position": 1, "role": "detail"}]})",
          R"({"tables": [{"position": 1, "role": "x"}], "columns": []})"}) {
        const QString path = Write("bad.rpt", bad);
        EXPECT_EQ(ErrorOf([&] { report::Report::Open(path.toStdString()); }),
                  report::ErrBadDefinition)
            << bad;
    }
    auto rapport = report::Report::Open(Write("liste.rpt", Liste).toStdString());
    rapport->SetDataSource(1, Open("Lignes"));
    rapport->SetDataSource(2, Open("Entete"));
    // Table 3 not given, then a table without the fields the report reads.
    EXPECT_EQ(ErrorOf([&] { rapport->ReadRecords(); }), report::ErrTableMismatch);
    rapport->SetDataSource(3, Open("Societe"));
    rapport->SetDataSource(1, Open("Societe"));
    EXPECT_EQ(ErrorOf([&] { rapport->ReadRecords(); }), report::ErrTableMismatch);
    EXPECT_FALSE(rapport->IsReady());
    EXPECT_EQ(ErrorOf([&] { rapport->SetDataSource(4, Open("Societe")); }),
              report::ErrTableMismatch);
}

// Definitions that read a table or a field the tables cannot give them are refused before any
// row is laid out.
TEST_F(ReportEngine, DefinitionsReadingWhatNoTableGives)
{
    constexpr const char* Detail = R"("tables": [{"position": 1, "role": "detail"},
                                                 {"position": 2, "role": "heading"},
                                                 {"position": 3, "role": "lookup"}])";
    constexpr const char* Columns = R"("columns": [{"field": "Article"}])";
    constexpr const char* Labels = R"("labels": {"rows": 2, "columns": 2})";
    for (const std::string& bad : {
             // A lookup on an undeclared table, on a table of another role.
             std::string(Detail) + "," + Columns +
                 R"(, "lookups": [{"table": 4, "from": "Groupe", "to": "G", "fields": ["N"]}])",
             std::string(Detail) + "," + Columns +
                 R"(, "lookups": [{"table": 2, "from": "Groupe", "to": "G", "fields": ["N"]}])",
             // A placeholder without a field name.
             std::string(Detail) + "," + Labels + R"(, "label": {"lines": ["Nom {}"]})",
             std::string(Detail) + "," + Labels + R"(, "label": {"lines": ["{:date}"]})",
             // A field read before the report makes it.
             std::string(Detail) + "," + Columns +
                 R"(, "computed": [{"name": "A", "product": ["B"]}, {"name": "B", "product": []}])",
             std::string(Detail) + "," + Columns +
                 R"(, "computed": [{"name": "V", "product": ["Qte"]}],
                   "lookups": [{"table": 3, "from": "V", "to": "Article", "fields": ["P"]}])",
             // More labels on a sheet than a page can count.
             std::string(Detail) + R"(, "labels": {"rows": 100000, "columns": 100000},
                                        "label": {"lines": ["{Article}"]})",
         }) {
        const QString path = Write("bad.rpt", QByteArray::fromStdString("{" + bad + "}"));
        EXPECT_EQ(ErrorOf([&] { report::Report::Open(path.toStdString()); }),
                  report::ErrBadDefinition)
            << bad;
    }
    // The field a chart sums is read from the detail table even when nothing else reads it.
    const auto chart = [&](const char* sum) {
        return report::Report::Open(
            Write("graphe.rpt", QByteArray(R"({"tables": [{"position": 1, "role": "detail"}],
                "groups": [{"field": "Groupe"}], "columns": [{"field": "Article"}],
                "chart": {"sum": ")") +
                                    sum + "\"}}")
                .toStdString());
    };
    cn.Execute("INSERT INTO Lignes VALUES ('A', 'GANTS', 4, 2, NULL)");
    auto absent = chart("Poids");
    absent->SetDataSource(1, Open("Lignes"));
    EXPECT_EQ(ErrorOf([&] { absent->ReadRecords(); }), report::ErrTableMismatch);
    auto present = chart("Qte");
    present->SetDataSource(1, Open("Lignes"));
    present->ReadRecords();
    EXPECT_TRUE(present->IsReady());
}

// A binary field (a picture) shown, sorted or grouped on has no text.
TEST_F(ReportEngine, BinaryFieldsHaveNoText)
{
    cn.Execute("CREATE TABLE Fiches (Nom TEXT(20), Photo LONGBINARY)");
    sqlite3_exec(cn.Handle(), "INSERT INTO Fiches VALUES ('gant', X'FFD8'), ('botte', X'00')",
                 nullptr, nullptr, nullptr);
    auto rapport = report::Report::Open(Write("fiches.rpt", R"({
      "tables": [{"position": 1, "role": "detail"}],
      "sort": ["Photo"], "groups": [{"field": "Photo", "label": "Photo "}],
      "columns": [{"field": "Nom"}, {"field": "Photo"}]
    })")
                                            .toStdString());
    rapport->SetDataSource(1, Open("Fiches"));
    rapport->ReadRecords();
    QStringList texts;
    for (const report::Item& item : rapport->Pages().PageAt(0).items)
        texts << item.text;
    EXPECT_TRUE(texts.contains("gant") && texts.contains("botte")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Photo "));
}

TEST_F(ReportEngine, LabelSheetWithEan13DecodedFromThePage)
{
    cn.Execute("INSERT INTO Lignes VALUES ('A', 'DUPONT', 1, 0, '400638133393')");
    cn.Execute("INSERT INTO Lignes VALUES ('A', 'MARTIN', 1, 0, 'pas un code')");
    const QString path = Write("badges.rpt", R"({
      "labels": {"rows": 8, "columns": 2, "width": 95, "height": 34, "pitchX": 100, "top": 10,
                 "left": 5},
      "tables": [{"position": 1, "role": "detail"}],
      "label": {"lines": ["{Article}", "Badge {Badge}"], "barcode": "Badge"}
    })");
    auto rapport = report::Report::Open(path.toStdString());
    rapport->SetDataSource(1, Open("Lignes"));
    rapport->ReadRecords();
    const QString pdf = dir.filePath("badges.pdf");
    rapport->WritePdf(pdf);
    EXPECT_TRUE(PdfText(pdf).contains("MARTIN"));
    // The check digit is added to twelve digits; the text that is not a code draws no bars.
    EXPECT_EQ(report::testing::Barcodes(pdf, dir.path()), "4006381333931");
    EXPECT_EQ(report::Ean13Digits("4006381333930"), "4006381333931");
    // The text of a bar-code font gives its digits; a letter out of its half gives none.
    EXPECT_EQ(report::Ean13Digits("4AKGDSL*dddjdb+"), "4006381333931");
    EXPECT_EQ(report::Ean13Digits("0AAAAAA*aaaaaa+"), "0000000000000");
    EXPECT_FALSE(report::Ean13Digits("4AKGDSL*dddjDb+"));
}

TEST_F(ReportEngine, PicturesFromTheFolderAndFromBytes)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(dir.filePath("RPTgant.jpg"), "JPEG");
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    cn.Execute("CREATE TABLE Fiches (Nom TEXT(20), Image TEXT(50), Photo LONGBINARY)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(cn.Handle(), "INSERT INTO Fiches VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
    for (const char* nom : {"gant", "absent"}) {
        sqlite3_bind_text(insert, 1, nom, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, nom, -1, SQLITE_STATIC);
        if (std::string(nom) == "gant")
            sqlite3_bind_blob(insert, 3, jpeg.constData(), static_cast<int>(jpeg.size()),
                              SQLITE_STATIC);
        else
            sqlite3_bind_null(insert, 3);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // The file is the field's name with the prefix and ".jpg", found without regard to case.
    for (const char* source : {R"("source": "folder", "field": "IMAGE", "prefix": "rpt")",
                               R"("source": "bytes", "field": "Photo")"}) {
        const QString path = Write("fiches.rpt", QByteArray(R"({
          "labels": {"rows": 4, "columns": 1, "width": 190, "height": 60},
          "tables": [{"position": 1, "role": "detail"}],
          "label": {"lines": ["{Nom}"], "picture": {)") +
                                                     source + "}}}");
        auto rapport = report::Report::Open(path.toStdString());
        rapport->SetPictureFolder(dir.path());
        rapport->SetDataSource(1, Open("Fiches"));
        const QString pdf = dir.filePath("fiches.pdf");
        rapport->WritePdf(pdf);
        // One picture: the row without one shows its text alone.
        const QStringList images =
            report::testing::Run("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(images.size(), 3) << source; // two heading lines, then one image
        EXPECT_TRUE(PdfText(pdf).contains("absent"));
    }
    EXPECT_FALSE(report::Ean13Digits("40063813339"));
}

// On a label with a picture the lines run across the label, a long designation whole and clear
// of the picture below them.
TEST_F(ReportEngine, LabelLinesReadWholeBesideAPicture)
{
    QImage image(248, 160, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save(dir.filePath("RPTlunettes.jpg"), "JPEG");
    cn.Execute("CREATE TABLE Fiches (Code TEXT(5), Nom TEXT(100), Image TEXT(50))");
    cn.Execute("INSERT INTO Fiches VALUES ('12', 'LUNETTES DE PROTECTION INCOLORES', 'lunettes')");
    const QString path = Write("etiquettes.rpt", R"({
      "labels": {"rows": 6, "columns": 3, "width": 63.5, "height": 46.6, "pitchX": 66.0,
                 "pitchY": 46.6, "top": 8.8, "left": 7.2},
      "tables": [{"position": 1, "role": "detail"}],
      "label": {"lines": ["{Code}", "{Nom}"],
                "picture": {"source": "folder", "field": "Image", "prefix": "RPT"}}
    })");
    auto rapport = report::Report::Open(path.toStdString());
    rapport->SetPictureFolder(dir.path());
    rapport->SetDataSource(1, Open("Fiches"));
    rapport->ReadRecords();
    ASSERT_EQ(rapport->PageCount(), 1);
    const report::Page page = rapport->Pages().PageAt(0);
    const report::Item* nom = nullptr;
    const report::Item* photo = nullptr;
    for (const report::Item& item : page.items) {
        if (item.kind == report::Item::Text && item.text.startsWith("LUNETTES"))
            nom = &item;
        if (item.kind == report::Item::Picture)
            photo = &item;
    }
    ASSERT_TRUE(nom && photo);
    EXPECT_EQ(nom->text, "LUNETTES DE PROTECTION INCOLORES");
    QFont police("DejaVu Sans");
    police.setPixelSize(static_cast<int>(nom->size));
    police.setHintingPreference(QFont::PreferNoHinting);
    EXPECT_LE(QFontMetricsF(police).horizontalAdvance(nom->text), nom->rect.width());
    EXPECT_FALSE(nom->rect.intersects(photo->rect));
    EXPECT_GT(photo->rect.height(), 200); // two thirds of the label at least
    EXPECT_LE(photo->rect.bottom(), (8.8 + 46.6) * 10);
}

// The list report bound to `lines` lines of articles.
std::shared_ptr<report::Report> ReportEngine::BoundList(int lines)
{
    for (int i = 0; i < lines; ++i)
        cn.Execute("INSERT INTO Lignes VALUES ('A', 'Gants " + std::to_string(i) +
                   "', 2, 1, NULL)");
    auto rapport = report::Report::Open(Write("liste.rpt", Liste).toStdString());
    rapport->SetDataSource(1, Open("Lignes"));
    rapport->SetDataSource(2, Open("Entete"));
    rapport->SetDataSource(3, Open("Societe"));
    rapport->ReadRecords();
    return rapport;
}

// The mail program (a stand-in that takes its time, as one waiting for the message it opened to be
// sent) gets every address as a recipient, while the call returns at once; it outlives the report.
TEST_F(ReportEngine, MailThroughTheDesktopClient)
{
    FakePrograms bin;
    const std::string log = bin / "mail.log";
    bin.Add("xdg-email", "sleep 1; for a in \"$@\"; do echo \"$a\" >> '" + log + "'; done");
    auto rapport = BoundList(1);
    report::ExportOptions& options = rapport->GetExportOptions();
    options.destination = report::ExportToMail;
    options.diskFileName = dir.filePath("test.pdf");
    options.mailSubject = "Sujet : ";
    for (const char* refused :
         {"-x@exemple.fr", "sans-arobase", "a b@exemple.fr", "a@@b", "@b",
          "a@b\n--attach=/etc/passwd", "mailto:a@exemple.fr", "MAILTO:a@exemple.fr",
          "a@exemple.fr;-x@exemple.fr", "a@exemple.fr, b c@exemple.fr",
          "a@exemple.fr,\tb@exemple.fr", "a@exemple.fr;mailto:b@exemple.fr", " ; ,", ""}) {
        options.mailToList = refused;
        EXPECT_EQ(ErrorOf([&] { rapport->Export(); }), report::ErrMail) << refused;
    }
    options.mailToList = "achats@exemple.fr; qualite@exemple.fr ,magasin@exemple.fr;";
    bool failed = false;
    const auto start = std::chrono::steady_clock::now();
    rapport->Export([&](const vb::Error&) { failed = true; });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500))
        << "the call waited for the mail program";
    EXPECT_TRUE(PdfText(dir.filePath("test.pdf")).contains("Gants"));
    rapport.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(log)); }, 10000));
    QTest::qWait(200); // the mail program's end comes back, a success: nothing is said
    EXPECT_FALSE(failed);
    EXPECT_EQ(QString::fromStdString(ReadFile(log)).split('\n', Qt::SkipEmptyParts),
              QStringList({"--subject", "Sujet : ", "--attach", dir.filePath("test.pdf"),
                           "achats@exemple.fr", "qualite@exemple.fr", "magasin@exemple.fr"}));
}

// A mail program that fails after the call returned is told when it fails; a missing one at
// once. Either names the PDF file, to be attached by hand.
TEST_F(ReportEngine, AFailingMailProgramIsToldWithTheFile)
{
    auto rapport = BoundList(1);
    report::ExportOptions& options = rapport->GetExportOptions();
    options.destination = report::ExportToMail;
    options.diskFileName = dir.filePath("test.pdf");
    options.mailToList = "achats@exemple.fr";
    {
        FakePrograms bin;
        bin.Add("xdg-email", "sleep 0.5; exit 3");
        std::optional<vb::Error> failure;
        rapport->Export([&](const vb::Error& e) { failure = e; });
        EXPECT_FALSE(failure) << "said before the mail program ended";
        ASSERT_TRUE(QTest::qWaitFor([&] { return failure.has_value(); }, 10000));
        EXPECT_EQ(failure->Number(), report::ErrMail);
        const QString text = QString::fromStdString(failure->Description());
        EXPECT_TRUE(text.contains("code 3") && text.contains(dir.filePath("test.pdf")))
            << text.toStdString();
    }
    FakePrograms none(true);
    try {
        rapport->Export([](const vb::Error&) { ADD_FAILURE() << "told later"; });
        ADD_FAILURE() << "no mail program, and nothing said";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), report::ErrMail);
        EXPECT_TRUE(QString::fromStdString(e.Description()).contains(dir.filePath("test.pdf")));
    }
}

// The print dialog offers the report's pages; a chosen range prints only those pages, as a job
// named with the report's title.
TEST_F(ReportEngine, PrintsTheChosenPagesAsAJobNamedWithItsTitle)
{
    auto rapport = BoundList(150);
    const int pages = rapport->PageCount();
    ASSERT_GT(pages, 3);
    report::ReportViewer viewer;
    viewer.SetReportSource(rapport);
    report::testing::PrintDialogSeen seen;
    const QString some = dir.filePath("pages.pdf"), all = dir.filePath("toutes.pdf");
    report::testing::AnswerPrintDialog(seen, some, 2, 3);
    viewer.PrintReport();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(std::make_pair(seen.minPage, seen.maxPage), std::make_pair(1, pages));
    EXPECT_EQ(std::make_pair(seen.from, seen.to), std::make_pair(1, pages));
    EXPECT_EQ(PdfPages(some), 2);
    const QString text = PdfText(some);
    EXPECT_TRUE(text.contains(QString("Page 2 / %1").arg(pages)) &&
                text.contains(QString("Page 3 / %1").arg(pages)) &&
                !text.contains(QString("Page 1 / %1").arg(pages)))
        << text.toStdString();
    EXPECT_EQ(PdfInfo(some, "Title"), "Essai de rapport");

    report::testing::AnswerPrintDialog(seen, all);
    viewer.PrintReport();
    EXPECT_EQ(PdfPages(all), pages);
}

// A print that cannot happen raises the reason in French; from the viewer, it is told through
// its signal (the program goes on).
TEST_F(ReportEngine, APrintThatDoesNotHappenIsSaid)
{
    auto rapport = BoundList(1);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = Write("dossier", "a file, not a folder") + "/imprime.pdf";
    printer.setOutputFileName(file);
    try {
        rapport->Print(printer);
        ADD_FAILURE() << "printed nowhere, and nothing said";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), report::ErrExport);
        EXPECT_EQ(QString::fromStdString(e.Description()),
                  "Le rapport n'a pas été imprimé : le fichier " + file +
                      " ne peut pas être écrit.");
    }

    // Through the viewer: the file's folder goes between the dialog and the print.
    report::ReportViewer viewer;
    viewer.SetReportSource(rapport);
    QStringList told;
    QObject::connect(&viewer, &report::ReportViewer::printFailed,
                     [&](const QString& why) { told << why; });
    report::testing::PrintDialogSeen seen;
    QDir(dir.path()).mkpath("parti");
    const QString gone = dir.filePath("parti/imprime.pdf");
    report::testing::AnswerPrintDialog(seen, gone, 0, 0, [&] {
        QDir(dir.filePath("parti")).removeRecursively();
        Write("parti", "a file, not a folder");
    });
    viewer.PrintReport();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(told, QStringList({"Le rapport n'a pas été imprimé : le fichier " + gone +
                                 " ne peut pas être écrit."}));
}

} // namespace
