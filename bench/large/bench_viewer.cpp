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
// Run with --benchmark_enable_random_interleaving and read the medians.

#include "bench/large/GrandeBase.h"
#include "harnix/reports/FenCompteRendu.h"
#include "harnix/reports/FenVeltrixRep.h"
#include "platform/ado/Recordset.h"
#include "platform/report/PageView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/vb/Convert.h"

#include <QPixmap>

#include <algorithm>
#include <string>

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

// Each repetition: a fresh viewer window prepares the report on the record set, shows it and
// paints the first page. Checks that every repetition laid out the same pages of the same rows.
void PremierePage(benchmark::State& state, const ado::Recordset& etat)
{
    FenCompteRendu& compteRendu = grande::Ouverte<FenCompteRendu>();
    compteRendu.TextDebut->setText("01/01/2005");
    compteRendu.TextFin->setText("31/12/2026");
    compteRendu.RecordsetEtat = etat;
    int pages = -1;
    for (auto _ : state) {
        FenVeltrixRep& vue = forms::form<FenVeltrixRep>();
        if (!vue.ImprimerEtat2("ConsParFamille.RPT", "", "Consommations par Familles", "CA")) {
            state.SkipWithError("the report could not be prepared");
            return;
        }
        vue.Show();
        const QPixmap premiere = vue.VXViewer1->View()->viewport()->grab();
        benchmark::DoNotOptimize(premiere);
        state.PauseTiming();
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
        vue.Unload();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["lignes"] = static_cast<double>(etat.RecordCount());
}

void VisionneusePremierePage(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    const long lignes = LignesCA();
    static const ado::Recordset etat = Etat("CA");
    if (etat.RecordCount() != lignes)
        state.SkipWithError("CA does not hold every movement line");
    PremierePage(state, etat);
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
    PremierePage(state, etat);
}
BENCHMARK(VisionneusePremierePagePlancher)->Unit(benchmark::kMillisecond)->Iterations(1);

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
