// The viewer's first page of "Consommations par Familles" over the whole history of a large
// company's database (GrandeBase.h): what the store keeper waits for once the reports window has
// built its work table. The reports window's record set is open on CA holding every movement line
// (the file's CA, filled once for the run by one statement); each repetition prepares the report
// in a fresh viewer window as the click does (the report file opened, the heading written, the
// tables bound, the pages laid out), shows the window and paints its first page.
//
// Beside it, in the same run: the floor, the same report and viewer on the rows of its first page
// alone (what one page costs when the rows are no more than a page; the rest is the cost of the
// rows' number), and for scale the report's rows read bare by SQLite in the report's order.
// The whole wait after the click, the reports window's build of its own work table included, is
// timed too (ClicConsommationsParFamille). Printing a month of the same report is timed beside
// its floor, the same pages' items drawn by the painter's own calls on the same kind of printer.
// Run with
// --benchmark_enable_random_interleaving and read the medians.

#include "bench/large/GrandeBase.h"
#include "harnix/commun/Global.h"
#include "harnix/reports/FenCompteRendu.h"
#include "harnix/reports/FenVeltrixRep.h"
#include "platform/ado/Recordset.h"
#include "platform/report/PageView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/vb/Convert.h"

#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using grande::Connexion;
using grande::Preparer;

constexpr const char* Colonnes =
    "NomMois, TypeMouvement, LaDate, Utilisateur, Nom, Prenom, Reference, Designation, Quantite, "
    "NomFamille, NomSite, NomService, Profile, CodeFournisseur, Societe, PrixAchatUnit";
constexpr const char* Mouvements =
    "SELECT Format([Ventes.LaDate],\"mmmm\"), Ventes.TypeMouvement, Ventes.LaDate, "
    "Ventes.Utilisateur, Ventes.Nom, Ventes.Prenom, DetailVente.Reference, "
    "DetailVente.Designation, DetailVente.Quantite, DetailVente.NomFamille, DetailVente.NomSite, "
    "DetailVente.NomService, DetailVente.Profile, DetailVente.CodeFournisseur, "
    "DetailVente.Societe, DetailVente.PrixAchatUnit FROM Ventes INNER JOIN DetailVente ON "
    "Ventes.NumVente = DetailVente.NumVente";
// The rows of the report's first page, in its order.
constexpr int LignesPage = 45;

long Compte(const std::string& sql)
{
    ado::Recordset rs;
    rs.Open(sql, Connexion());
    return vb::CLng(rs.Fields(0L).Value());
}

// The file's CA holding every movement line, once for the run (kept from an earlier run).
long LignesCA()
{
    static const long lignes = [] {
        const long mouvements =
            Compte("SELECT COUNT(*) FROM Ventes INNER JOIN DetailVente ON Ventes.NumVente = "
                   "DetailVente.NumVente");
        if (Compte("SELECT COUNT(*) FROM CA") != mouvements) {
            Connexion().BeginTrans();
            Connexion().Execute("DELETE FROM CA");
            Connexion().Execute(std::string("INSERT INTO CA (") + Colonnes + ") " + Mouvements);
            Connexion().CommitTrans();
        }
        return mouvements;
    }();
    return lignes;
}

// A record set on CA as the reports window keeps it for the viewer.
ado::Recordset Etat(const std::string& sql)
{
    ado::Recordset rs;
    rs.SetClientCursor(ado::adLockPessimistic);
    rs.Open(sql, Connexion());
    return rs;
}

// Each repetition: a fresh viewer window prepares the report on the reports window's record set,
// shows it and paints the first page; `avant`, timed too, runs first (the click builds the work
// table there). Checks that every repetition laid out the same pages of the same rows. Reports
// the process's resident memory at its peak to the first page and once the page is shown (the
// viewer open), the highest of the repetitions.
void PremierePage(
    benchmark::State& state, FenCompteRendu& compteRendu,
    const std::function<bool()>& avant = [] { return true; })
{
    int pages = -1;
    double pic = 0, ouvert = 0;
    for (auto _ : state) {
        state.PauseTiming();
        grande::RemettrePic();
        state.ResumeTiming();
        if (!avant()) {
            state.SkipWithError("the work table could not be built");
            return;
        }
        const ado::Recordset& etat = compteRendu.RecordsetEtat;
        FenVeltrixRep& vue = forms::form<FenVeltrixRep>();
        if (!vue.ImprimerEtat2("ConsParFamille.RPT", "", "Consommations par Familles", "CA")) {
            state.SkipWithError("the report could not be prepared");
            return;
        }
        vue.Show();
        const QPixmap premiere = vue.VXViewer1->View()->viewport()->grab();
        benchmark::DoNotOptimize(premiere);
        state.PauseTiming();
        // The peak to the first page, and what stays while the viewer is open.
        pic = std::max(pic, grande::PicMo());
        ouvert = std::max(ouvert, grande::ResidentMo());
        const int compte = vue.VXViewer1->PageCount();
        if ((pages >= 0 && compte != pages) || vue.VXViewer1->CurrentPage() != 1) {
            state.SkipWithError("a repetition laid out other pages");
            return;
        }
        pages = compte;
        // The grand total counts every row of the record set.
        const report::Page derniere = vue.Rapport()->Pages().PageAt(compte - 1);
        const QString lignes = QString("(%1)").arg(etat.RecordCount());
        if (std::none_of(derniere.items.begin(), derniere.items.end(),
                         [&](const report::Item& i) { return i.text.endsWith(lignes); })) {
            state.SkipWithError("the report did not count every row");
            return;
        }
        state.counters["lignes"] = static_cast<double>(etat.RecordCount());
        grande::Fermer<FenVeltrixRep>();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["pic_Mo"] = pic;
    state.counters["ouvert_Mo"] = ouvert;
}

// The reports window on the whole history, its record set on `etat`.
FenCompteRendu& Fenetre(const ado::Recordset& etat)
{
    FenCompteRendu& compteRendu = grande::Ouverte<FenCompteRendu>();
    compteRendu.TextDebut->setText("01/01/2005");
    compteRendu.TextFin->setText("31/12/2026");
    compteRendu.RecordsetEtat = etat;
    return compteRendu;
}

// The reports window lets its record set go at the end of a benchmark, so that the next one of
// the run does not carry its millions of rows in the memory it measures.
void Liberer()
{
    FenCompteRendu& compteRendu = forms::form<FenCompteRendu>();
    if (compteRendu.RecordsetEtat.State() == ado::adStateOpen)
        compteRendu.RecordsetEtat.Close();
    compteRendu.RecordsetEtat = ado::Recordset();
}

void VisionneusePremierePage(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    const long lignes = LignesCA();
    const ado::Recordset etat = Etat("CA");
    if (etat.RecordCount() != lignes)
        state.SkipWithError("CA does not hold every movement line");
    PremierePage(state, Fenetre(etat));
    Liberer();
}
BENCHMARK(VisionneusePremierePage)->Unit(benchmark::kMillisecond)->Iterations(1);

void VisionneusePremierePagePlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    LignesCA();
    static const ado::Recordset etat =
        Etat("SELECT * FROM CA ORDER BY NomFamille, LaDate, Nom, Prenom LIMIT " +
             std::to_string(LignesPage));
    PremierePage(state, Fenetre(etat));
}
BENCHMARK(VisionneusePremierePagePlancher)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the store keeper waits for after the click on "Consommations par Familles" over the whole
// history: the reports window builds its work table (its own temporary CA) from every movement
// line, then the viewer shows the first page.
void ClicConsommationsParFamille(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    FenCompteRendu& compteRendu = Fenetre(ado::Recordset());
    compteRendu.PeriodeChoisie = true;
    PremierePage(state, compteRendu,
                 [&] { return compteRendu.CreerEtatCA() == FenCompteRendu::ResultatCA::Lignes; });
    Liberer();
}
BENCHMARK(ClicConsommationsParFamille)->Unit(benchmark::kMillisecond)->Iterations(1);

// Printing a month of "Consommations par Familles" from the viewer (the report laid out, as the
// viewer holds it): each page's items made and painted on a printer writing PDF.
constexpr const char* Mois =
    "SELECT * FROM CA WHERE LaDate >= #11/01/2026# AND LaDate < #12/01/2026#";

std::shared_ptr<report::Report> RapportDuMois()
{
    static const std::shared_ptr<report::Report> rapport = [] {
        LignesCA();
        auto r = report::Report::Open(Global::CheminRapports + "ConsParFamille.RPT");
        r->SetDataSource(1, Etat(Mois));
        r->SetDataSource(2, Etat("InfoEtat"));
        r->SetDataSource(3, Etat("InfoSociete"));
        r->ReadRecords();
        return r;
    }();
    return rapport;
}

QString Sortie(const char* nom)
{
    return QString::fromStdString((std::filesystem::temp_directory_path() / nom).string());
}

// The printer as the viewer's print call sets it up, writing PDF to a file.
void Imprimante(QPrinter& printer, const QString& fichier)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fichier);
}

void ImprimerMois(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    const auto rapport = RapportDuMois();
    const QString fichier = Sortie("bench-impression.pdf");
    qint64 taille = -1;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        Imprimante(printer, fichier);
        rapport->Print(printer);
        state.PauseTiming();
        const qint64 ecrit = QFileInfo(fichier).size();
        if (taille >= 0 && ecrit != taille)
            state.SkipWithError("a repetition printed other pages");
        taille = ecrit;
        state.ResumeTiming();
    }
    state.counters["pages"] = rapport->PageCount();
    state.counters["par_page_ms"] = benchmark::Counter(
        rapport->PageCount(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ImprimerMois)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: the same pages' items, made beforehand, drawn by the painter's own calls on the same
// printer, each font made once.
void ImprimerMoisPlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    const auto rapport = RapportDuMois();
    const report::Layout& pages = rapport->Pages();
    std::vector<report::Page> faites;
    for (int p = 0; p < pages.PageCount(); ++p)
        faites.push_back(pages.PageAt(p));
    std::map<std::pair<int, bool>, QFont> polices;
    for (const report::Page& page : faites)
        for (const report::Item& item : page.items) {
            QFont police("DejaVu Sans");
            police.setPixelSize(std::max(1, static_cast<int>(std::lround(item.size))));
            police.setBold(item.bold);
            police.setHintingPreference(QFont::PreferNoHinting);
            police.setStyleStrategy(QFont::PreferNoShaping);
            polices.emplace(std::pair(police.pixelSize(), item.bold), police);
        }
    const QString fichier = Sortie("bench-impression-nue.pdf");
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        Imprimante(printer, fichier);
        printer.setFullPage(true);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
        QPainter painter(&printer);
        for (size_t p = 0; p < faites.size(); ++p) {
            if (p > 0)
                printer.newPage();
            painter.setViewport(0, 0, printer.width(), printer.height());
            painter.setWindow(0, 0, static_cast<int>(pages.Size().width()),
                              static_cast<int>(pages.Size().height()));
            // A consumption list holds texts and rules.
            for (const report::Item& item : faites[p].items) {
                if (item.kind == report::Item::Text) {
                    painter.setPen(Qt::black);
                    painter.setFont(polices.at(std::pair(
                        std::max(1, static_cast<int>(std::lround(item.size))), item.bold)));
                    painter.drawText(item.rect, item.align, item.text);
                } else {
                    painter.setPen(QPen(Qt::black, 3));
                    painter.drawLine(item.rect.topLeft(), item.rect.topRight());
                }
            }
        }
    }
    state.counters["pages"] = static_cast<double>(faites.size());
    state.counters["par_page_ms"] =
        benchmark::Counter(static_cast<double>(faites.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ImprimerMoisPlancher)->Unit(benchmark::kMillisecond)->Iterations(1);

// For scale: the columns the report reads, read bare in its order.
void LectureNueOrdonnee(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    const long attendues = LignesCA();
    for (auto _ : state) {
        const long lignes = grande::Nue("SELECT NomFamille, LaDate, Nom, Prenom, Designation, "
                                        "Quantite, PrixAchatUnit FROM CA ORDER BY NomFamille, "
                                        "LaDate, Nom, Prenom");
        if (lignes != attendues)
            state.SkipWithError("the statement read other rows");
    }
    state.counters["lignes"] = static_cast<double>(attendues);
}
BENCHMARK(LectureNueOrdonnee)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
