// The store keeper's repeated actions on a large company's database (GrandeBase.h), each
// against its floor in the same run: the same rows read by a bare SQLite statement. Run with
// --benchmark_enable_random_interleaving and read the medians.

#include "bench/large/GrandeBase.h"
#include "harnix/catalogue/FrmStock.h"
#include "harnix/commun/FonctionUtilitaires.h"
#include "harnix/commun/Global.h"
#include "harnix/database/Databases.h"
#include "harnix/distribution/FenComptoir.h"
#include "harnix/distribution/FrmConfigMachine.h"
#include "harnix/distribution/FrmVente.h"
#include "harnix/magasin/AlertesStock.h"
#include "harnix/reports/FenCompteRendu.h"
#include "harnix/reports/FenVeltrixRep.h"
#include "harnix/staff/FenQuota.h"
#include "harnix/staff/FrmUtilisateur.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/CurrentRow.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Text.h"
#include "platform/ado/Translate.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DialogService.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Registry.h"
#include "platform/vb/Convert.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using grande::Connexion;
using grande::Fermer;
using grande::MemeTravail;
using grande::Nue;
using grande::Ouverte;
using grande::PicMo;
using grande::Preparer;
using grande::ResidentMo;

// Sent to the grid's view, as the key reaches it when the grid has the focus.
void Bas(forms::DataGrid& grille)
{
    QKeyEvent appui(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(grille.View(), &appui);
    QKeyEvent relache(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(grille.View(), &relache);
}

// The profile lines of each profile number (text, "" for none), as a move reads them.
std::map<std::string, long> LignesParProfil(const char* profils)
{
    std::map<std::string, long> lignes;
    ado::Recordset rs;
    rs.Open(profils, Connexion());
    for (; !rs.Eof(); rs.MoveNext()) {
        const vb::Variant quota = rs.Fields(0L).Value();
        lignes[quota.IsNull() ? "" : vb::CStr(quota)] =
            Nue(RequeteLignesProfil(quota.IsNull() ? "IS NULL" : "=" + vb::CStr(quota)));
    }
    return lignes;
}

// A Down key in a grid whose recordset turns back to its first row at the end: each one moves
// to the next row and shows that row's profile lines (the field `profil` names its profile).
template <class Fenetre>
void ToucheBas(benchmark::State& state, Fenetre& f, forms::DataGrid& grille, ado::Recordset rs,
               const char* profil, const std::map<std::string, long>& lignes)
{
    for (auto _ : state) {
        if (rs.AbsolutePosition() >= rs.RecordCount()) {
            state.PauseTiming();
            rs.MoveFirst();
            state.ResumeTiming();
        }
        const long avant = rs.AbsolutePosition();
        Bas(grille);
        const vb::Variant quota = rs[profil].Value();
        if (!MemeTravail(state, rs.AbsolutePosition(), avant + 1, "row after the Down key") ||
            !MemeTravail(state, f.data2->Recordset().RecordCount(),
                         lignes.at(quota.IsNull() ? "" : vb::CStr(quota)), "profile lines shown"))
            break;
    }
    state.counters["lignes"] = double(f.data2->Recordset().RecordCount());
}

// The floor of the Down key: the next row's profile lines, row after row as the key walks them.
void ToucheBasPlancher(benchmark::State& state, const char* rangees,
                       const std::map<std::string, long>& lignes)
{
    std::vector<std::string> quotas;
    ado::Recordset rs;
    rs.Open(rangees, Connexion());
    for (; !rs.Eof(); rs.MoveNext()) {
        const vb::Variant quota = rs.Fields(0L).Value();
        quotas.push_back(quota.IsNull() ? "" : vb::CStr(quota));
    }
    size_t rang = 0;
    for (auto _ : state) {
        const std::string& quota = quotas[rang++ % quotas.size()];
        if (!MemeTravail(state, Nue(RequeteLignesProfil(quota.empty() ? "IS NULL" : "=" + quota)),
                         lignes.at(quota), "profile lines read"))
            break;
    }
}

void RegistreToucheBas(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    FrmUtilisateur& f = Ouverte<FrmUtilisateur>();
    ToucheBas(state, f, *f.DBGrid1, f.data1->Recordset(), "Quota",
              LignesParProfil("SELECT DISTINCT Quota FROM Utilisateurs"));
}
BENCHMARK(RegistreToucheBas)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Each employee's profile lines in turn, the rows a move of the register reads.
void RegistreToucheBasPlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    ToucheBasPlancher(state, "SELECT Quota FROM Utilisateurs ORDER BY NoBadge",
                      LignesParProfil("SELECT DISTINCT Quota FROM Utilisateurs"));
}
BENCHMARK(RegistreToucheBasPlancher)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void ProfilsToucheBas(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    FenQuota& f = Ouverte<FenQuota>();
    ToucheBas(state, f, *f.DataGrid1, f.data1->Recordset(), "NoQuota",
              LignesParProfil("SELECT NoQuota FROM ProfileQuota"));
}
BENCHMARK(ProfilsToucheBas)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Each profile's lines in turn.
void ProfilsToucheBasPlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    ToucheBasPlancher(state, "SELECT NoQuota FROM ProfileQuota",
                      LignesParProfil("SELECT NoQuota FROM ProfileQuota"));
}
BENCHMARK(ProfilsToucheBasPlancher)->Unit(benchmark::kMillisecond)->MinTime(0.5);

constexpr long MachineChoisie = 150;

// The machine's line is chosen in the list, then clicked.
void MachineClic(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    FrmConfigMachine& f = Ouverte<FrmConfigMachine>();
    ado::Recordset rs = f.Adodc1->Recordset();
    rs.SetAbsolutePosition(MachineChoisie);
    const long lignes = Nue(RequeteLignesMachine(vb::CStr(rs["NoMachine"].Value())));
    for (auto _ : state) {
        f.DataGrid1_Click();
        if (!MemeTravail(state, f.MSFlexGrid1->Rows() - 1, lignes, "machine lines shown"))
            break;
    }
    state.counters["lignes"] = double(lignes);
}
BENCHMARK(MachineClic)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The machine's lines and the units on each, as the click reads them.
void MachineClicPlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    ado::Recordset rs = Ouverte<FrmConfigMachine>().Adodc1->Recordset();
    rs.SetAbsolutePosition(MachineChoisie);
    const std::string no = vb::CStr(rs["NoMachine"].Value());
    const std::string colonne =
        FonctionUtilitaires::ConvertNullStr(rs["Chargement"].Value()) == "ETAGE" ? "Etage"
                                                                                 : "Colonne";
    const long lignes = Nue(RequeteLignesMachine(no));
    for (auto _ : state) {
        if (!MemeTravail(state, Nue(RequeteLignesMachine(no)), lignes, "machine lines read"))
            break;
        Nue("SELECT " + colonne +
            ", COUNT(Reference) FROM EmplacementsMachine1 WHERE NoMachine = " + no + " GROUP BY " +
            colonne + " ORDER BY " + colonne);
    }
    state.counters["lignes"] = double(lignes);
}
BENCHMARK(MachineClicPlancher)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Two article numbers typed in turn in the counter's box: each change is one lookup.
constexpr const char* ArticlesCherches[] = {"10500", "17321"};

void ComptoirRechercheArticle(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    // Each lookup shows the article's picture from a folder of a large company's pictures.
    grande::RemplirImages();
    FenComptoir& f = Ouverte<FenComptoir>();
    size_t tour = 0;
    for (auto _ : state)
        f.TextReference->setText(ArticlesCherches[tour++ % 2]);
    if (f.ArticleTrouve != FenComptoir::Vrai)
        state.SkipWithError("the counter found no article");
}
BENCHMARK(ComptoirRechercheArticle)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The sought article's row of the stock view, and its picture read from its file.
void ComptoirRechercheArticlePlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    grande::RemplirImages();
    std::string images[2];
    for (size_t i = 0; i < 2; ++i) {
        ado::Recordset rs;
        rs.Open(std::string("SELECT Image FROM ArticleEnStock WHERE Reference = ") +
                    ArticlesCherches[i],
                Connexion());
        images[i] = Global::CheminImages + "/" + vb::CStr(rs["Image"].Value()) + ".jpg";
    }
    size_t tour = 0;
    for (auto _ : state) {
        Nue(std::string("SELECT * FROM Stock WHERE Reference = ") + ArticlesCherches[tour % 2]);
        QImage image(QString::fromStdString(images[tour++ % 2]));
        benchmark::DoNotOptimize(image.width());
    }
}
BENCHMARK(ComptoirRechercheArticlePlancher)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The issue history opened from the menu: loaded and shown (which activates it), then closed. It
// reads its first headers, whatever the size of the journal.
void HistoriqueOuverture(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    for (auto _ : state) {
        FrmVente& f = forms::form<FrmVente>();
        f.Show(); // and activated
        if (!MemeTravail(state, f.data1->Recordset().RecordCount(), FrmVente::Tranche,
                         "headers read"))
            break;
        state.PauseTiming();
        Fermer<FrmVente>();
        state.ResumeTiming();
    }
    state.counters["lignes"] = double(FrmVente::Tranche);
}
BENCHMARK(HistoriqueOuverture)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The newest headers, in the order the window shows them, and the lines of the first.
void HistoriqueOuverturePlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    for (auto _ : state) {
        if (!MemeTravail(state,
                         Nue("SELECT * FROM Ventes ORDER BY LaDate DESC, NumVente DESC LIMIT " +
                             std::to_string(FrmVente::Tranche)),
                         FrmVente::Tranche, "headers read"))
            break;
        Nue("SELECT DetailVente.NumVente, DetailVente.Reference, DetailVente.Designation, "
            "DetailVente.PrixAchatUnit, DetailVente.Quantite FROM DetailVente WHERE NumVente = "
            "(SELECT NumVente FROM Ventes ORDER BY LaDate DESC, NumVente DESC LIMIT 1)");
    }
    state.counters["lignes"] = double(FrmVente::Tranche);
}
BENCHMARK(HistoriqueOuverturePlancher)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The counter opened from the menu: loaded and shown (which activates it); closed again untimed.
// It is left open at the end, for the lookups.
void ComptoirOuverture(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    const long articles =
        Nue("SELECT RefFournisseur, Designation FROM Stock ORDER BY RefFournisseur");
    for (auto _ : state) {
        state.PauseTiming();
        if (forms::IsLoaded<FenComptoir>())
            Fermer<FenComptoir>();
        state.ResumeTiming();
        FenComptoir& f = forms::form<FenComptoir>();
        f.Show(); // and activated
        if (!MemeTravail(state, f.Combo1->ListCount(), articles, "articles listed"))
            break;
    }
    state.counters["articles"] = double(articles);
}
BENCHMARK(ComptoirOuverture)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The articles and employees in the counter's orders and the supplier references of its list,
// each read once.
void ComptoirOuverturePlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    const long articles =
        Nue("SELECT RefFournisseur, Designation FROM Stock ORDER BY RefFournisseur");
    const long employes = Nue("SELECT * FROM GrUtilisateur ORDER BY Nom");
    for (auto _ : state) {
        Nue("SELECT * FROM Stock ORDER BY Reference");
        if (!MemeTravail(state, Nue("SELECT * FROM GrUtilisateur ORDER BY Nom"), employes,
                         "employees read") ||
            !MemeTravail(state,
                         Nue("SELECT RefFournisseur, Designation FROM Stock ORDER BY "
                             "RefFournisseur"),
                         articles, "articles read"))
            break;
    }
}
BENCHMARK(ComptoirOuverturePlancher)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// A surname typed in the register's search box, one keystroke at a time: each one searches
// from the first employee in surname order and shows the one found.
constexpr const char* FrappesNom[] = {"V", "VI", "VIN", "VINC", "VINCE", "VINCEN"};

void RegistreRechercheNom(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    FrmUtilisateur& f = Ouverte<FrmUtilisateur>();
    // The employee each keystroke must show: the first in surname order whose surname starts
    // with the letters typed.
    std::vector<std::string> trouves;
    for (const char* frappe : FrappesNom) {
        ado::Recordset rs;
        rs.Open(std::string("SELECT NoBadge FROM GrUtilisateur WHERE Nom LIKE '") + frappe +
                    "%' ORDER BY Nom, NoBadge",
                Connexion());
        trouves.push_back(rs.Eof() ? std::string() : vb::CStr(rs["NoBadge"].Value()));
    }
    f.SSOptionNom->SetValue(true);
    size_t frappe = 0;
    for (auto _ : state) {
        const size_t i = frappe++ % std::size(FrappesNom);
        f.TextCherche->setText(FrappesNom[i]);
        if (vb::CStr(f.data1->Recordset()["NoBadge"].Value()) != trouves[i]) {
            state.SkipWithError((std::string("the search for ") + FrappesNom[i] +
                                 " did not show badge " + trouves[i])
                                    .c_str());
            break;
        }
    }
    f.SSOptionBadge->SetValue(true);
}
BENCHMARK(RegistreRechercheNom)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The first employee whose surname starts with the typed letters, and its profile lines.
void RegistreRechercheNomPlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    ado::Recordset rs = Ouverte<FrmUtilisateur>().data1->Recordset();
    size_t frappe = 0;
    for (auto _ : state) {
        Nue(std::string("SELECT * FROM GrUtilisateur WHERE Nom LIKE '") +
            FrappesNom[frappe++ % std::size(FrappesNom)] + "%' ORDER BY Nom LIMIT 1");
        const vb::Variant quota = rs["Quota"].Value();
        Nue(RequeteLignesProfil(quota.IsNull() ? "IS NULL" : "=" + vb::CStr(quota)));
    }
}
BENCHMARK(RegistreRechercheNomPlancher)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The register's button pressed again while the window is loaded: it is activated again.
void RegistreActivation(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    FrmUtilisateur& f = Ouverte<FrmUtilisateur>();
    const long employes = Nue("SELECT NoBadge FROM Utilisateurs");
    for (auto _ : state) {
        f.Form_Activate();
        if (!MemeTravail(state, f.data1->Recordset().RecordCount(), employes, "employees read"))
            break;
    }
    state.counters["lignes"] = double(employes);
}
BENCHMARK(RegistreActivation)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Every employee in badge order, the rows an activation reads again.
void RegistreActivationPlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    const long employes = Nue("SELECT NoBadge FROM Utilisateurs");
    for (auto _ : state)
        if (!MemeTravail(state, Nue("SELECT * FROM GrUtilisateur ORDER BY NoBadge"), employes,
                         "employees read"))
            break;
    state.counters["lignes"] = double(employes);
}
BENCHMARK(RegistreActivationPlancher)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The number in the first column of a bare statement's first row.
double Valeur(const ado::Connection& connexion, const char* sql)
{
    sqlite3_stmt* requete = nullptr;
    sqlite3_prepare_v2(connexion.Handle(), sql, -1, &requete, nullptr);
    const double valeur =
        sqlite3_step(requete) == SQLITE_ROW ? sqlite3_column_double(requete, 0) : 0;
    sqlite3_finalize(requete);
    return valeur;
}

// What the issue history's searches type, taken from the journal once for the run: the badge and
// the surname of its oldest header, a surname found nowhere and the journal's first day.
struct Frappes
{
    std::string badge, nom, inconnu, jour;
};

const Frappes& TextesHistorique()
{
    static const Frappes textes = [] {
        ado::Recordset plusAncien;
        plusAncien.Open("SELECT TOP 1 Utilisateur, Nom, LaDate FROM Ventes WHERE LaDate IS NOT "
                        "NULL ORDER BY LaDate, NumVente",
                        Connexion());
        return Frappes{vb::CStr(plusAncien["Utilisateur"].Value()),
                       vb::CStr(plusAncien["Nom"].Value()), "QWXZYKJQWX",
                       vb::Format(plusAncien["LaDate"].Value(), "dd/mm/yyyy")};
    }();
    return textes;
}

// A text typed key by key in the issue history's search box in one mode: each key searches. Each
// repetition starts as the window's button leaves it (activated again, which reads its first
// headers) with the mode chosen, untimed; it must end on the same header with as many headers
// read. The slowest key and the growth of the resident memory over a repetition are reported;
// the window is closed at the end.
void HistoriqueRecherche(benchmark::State& state, int mode, const std::string& texte)
{
    if (!Preparer(state))
        return;
    FrmVente& f = Ouverte<FrmVente>();
    forms::OptionButton* option = mode == FrmVente::ModeDate      ? f.SSOptionDate
                                  : mode == FrmVente::ModeSalarie ? f.SSOptionClient
                                                                  : f.SSOptionNom;
    const QString frappe = QString::fromStdString(texte);
    vb::Variant numero;
    long lues = -1;
    double pire = 0, croissance = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.Form_Activate();
        option->SetValue(true);
        const double avant = ResidentMo();
        state.ResumeTiming();
        for (qsizetype n = 1; n <= frappe.size(); ++n) {
            const auto debut = std::chrono::steady_clock::now();
            f.TextCherche->setText(frappe.left(n));
            pire = std::max(pire, std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - debut)
                                      .count());
        }
        state.PauseTiming();
        croissance = std::max(croissance, ResidentMo() - avant);
        const ado::Recordset& rs = f.data1->Recordset();
        const vb::Variant fin = ado::OpenOnRow(rs) ? rs["NumVente"].Value() : vb::Variant();
        if (lues >= 0 && (rs.RecordCount() != lues || vb::CStr(fin) != vb::CStr(numero))) {
            state.SkipWithError("a repetition ended on another header");
            return;
        }
        lues = rs.RecordCount();
        numero = fin;
        state.ResumeTiming();
    }
    // The next benchmark of the window opens it as the menu does.
    Fermer<FrmVente>();
    state.counters["touches"] = double(frappe.size());
    state.counters["pire_touche_ms"] = pire;
    state.counters["croissance_Mo"] = croissance;
    state.counters["lues"] = double(lues);
}

// The floor of a search: for each key, the first header of the order whose key meets the typed
// text, found bare on the order's index, and its lines.
// A key whose text searches nothing (a date of fewer than eight characters) has an empty
// condition.
void HistoriqueRecherchePlancher(benchmark::State& state, const char* ordre,
                                 const std::function<std::string(const std::string&)>& condition,
                                 const std::string& texte)
{
    if (!Preparer(state))
        return;
    long trouves = -1;
    for (auto _ : state) {
        long n = 0;
        for (size_t k = 1; k <= texte.size(); ++k) {
            const std::string critere = condition(texte.substr(0, k));
            if (critere.empty())
                continue;
            const std::string premier = "(SELECT NumVente FROM Ventes WHERE " + critere +
                                        " ORDER BY " + ordre + " LIMIT 1)";
            n += Nue("SELECT * FROM Ventes WHERE NumVente = " + premier);
            Nue("SELECT NumVente, Reference, Designation, PrixAchatUnit, Quantite FROM "
                "DetailVente WHERE NumVente = " +
                premier);
        }
        if (trouves >= 0 && n != trouves)
            state.SkipWithError("a repetition found other headers");
        trouves = n;
    }
    state.counters["touches"] = double(texte.size());
    state.counters["trouves"] = double(trouves);
}

// The texts that start with the prefix, on the index of their column.
std::function<std::string(const std::string&)> Debut(const std::string& colonne)
{
    return [colonne](const std::string& prefixe) {
        const std::string p = vb::UCase(prefixe);
        const auto fin = ado::LikePrefixEnd(p);
        return colonne + " >= '" + ado::DoubledQuotes(p) + "'" +
               (fin ? " AND " + colonne + " < '" + ado::DoubledQuotes(*fin) + "'" : "") + " AND " +
               colonne + " LIKE '" + ado::DoubledQuotes(ado::LikeLiteral(p)) + "*'";
    };
}

void HistoriqueRechercheBadge(benchmark::State& state)
{
    HistoriqueRecherche(state, FrmVente::ModeSalarie, TextesHistorique().badge);
}
BENCHMARK(HistoriqueRechercheBadge)->Unit(benchmark::kMillisecond)->Iterations(1);

void HistoriqueRechercheBadgePlancher(benchmark::State& state)
{
    HistoriqueRecherchePlancher(state, "Utilisateur, NumVente DESC", Debut("Utilisateur"),
                                TextesHistorique().badge);
}
BENCHMARK(HistoriqueRechercheBadgePlancher)->Unit(benchmark::kMillisecond)->Iterations(1);

void HistoriqueRechercheNom(benchmark::State& state)
{
    HistoriqueRecherche(state, FrmVente::ModeNom, TextesHistorique().nom);
}
BENCHMARK(HistoriqueRechercheNom)->Unit(benchmark::kMillisecond)->Iterations(1);

void HistoriqueRechercheNomPlancher(benchmark::State& state)
{
    HistoriqueRecherchePlancher(state, "Nom, NumVente DESC", Debut("Nom"), TextesHistorique().nom);
}
BENCHMARK(HistoriqueRechercheNomPlancher)->Unit(benchmark::kMillisecond)->Iterations(1);

void HistoriqueRechercheNomInconnu(benchmark::State& state)
{
    HistoriqueRecherche(state, FrmVente::ModeNom, TextesHistorique().inconnu);
}
BENCHMARK(HistoriqueRechercheNomInconnu)->Unit(benchmark::kMillisecond)->Iterations(1);

void HistoriqueRechercheNomInconnuPlancher(benchmark::State& state)
{
    HistoriqueRecherchePlancher(state, "Nom, NumVente DESC", Debut("Nom"),
                                TextesHistorique().inconnu);
}
BENCHMARK(HistoriqueRechercheNomInconnuPlancher)->Unit(benchmark::kMillisecond)->Iterations(1);

// The journal's first day: the search starts at the eighth key.
void HistoriqueRecherchePremierJour(benchmark::State& state)
{
    HistoriqueRecherche(state, FrmVente::ModeDate, TextesHistorique().jour);
}
BENCHMARK(HistoriqueRecherchePremierJour)->Unit(benchmark::kMillisecond)->Iterations(1);

void HistoriqueRecherchePremierJourPlancher(benchmark::State& state)
{
    HistoriqueRecherchePlancher(
        state, "LaDate DESC, NumVente DESC",
        [](const std::string& texte) {
            if (texte.size() < 8)
                return std::string();
            const vb::Date lendemain = vb::DateAdd("d", 1, vb::CDate(texte));
            return "LaDate < #" + vb::Format(vb::Variant(lendemain), "mm/dd/yyyy") + "#";
        },
        TextesHistorique().jour);
}
BENCHMARK(HistoriqueRecherchePremierJourPlancher)->Unit(benchmark::kMillisecond)->Iterations(1);

// The consumption reports' work table filled for a period typed in the reports window: the
// period's movement lines copied into CA, a temporary table of the window's connection, and
// read back into RecordsetEtat for the viewer. The file is only read: its size is checked.
void RemplirCA(benchmark::State& state, const char* debut, const char* fin)
{
    if (!Preparer(state))
        return;
    FenCompteRendu& f = Ouverte<FenCompteRendu>();
    f.TextDebut->setText(debut);
    f.TextFin->setText(fin);
    f.PeriodeChoisie = true;
    const std::string fichier = Connexion().DataSource();
    const auto taille = std::filesystem::file_size(fichier);
    // Each build deletes the rows of the one before: the period's own build first, untimed, so
    // that a repetition does not pay for whichever period ran before it.
    if (f.RecordsetEtat.State() == ado::adStateOpen)
        f.RecordsetEtat.Close();
    const double avant = ResidentMo();
    f.CreerEtatCA();
    const long lignes = f.RecordsetEtat.RecordCount();
    // What the client cursor holds for a row, beside what the row's values take (texts in bytes,
    // numbers in their width).
    state.counters["octets_par_ligne"] = (ResidentMo() - avant) * 1024 * 1024 / double(lignes);
    state.counters["octets_des_valeurs"] = double(Valeur(
        *f.CommandeEtat.ActiveConnection(),
        "SELECT AVG(2 + 4 + 4 + 8 + 8 + length(CAST(NomMois AS BLOB)) + "
        "ifnull(length(CAST(Utilisateur AS BLOB)), 0) + ifnull(length(CAST(Nom AS BLOB)), 0) + "
        "ifnull(length(CAST(Prenom AS BLOB)), 0) + ifnull(length(CAST(Designation AS BLOB)), 0) "
        "+ ifnull(length(CAST(NomFamille AS BLOB)), 0) + ifnull(length(CAST(NomSite AS BLOB)), 0) "
        "+ ifnull(length(CAST(NomService AS BLOB)), 0) + ifnull(length(CAST(Profile AS BLOB)), 0) "
        "+ ifnull(length(CAST(CodeFournisseur AS BLOB)), 0) + "
        "ifnull(length(CAST(Societe AS BLOB)), 0)) FROM CA"));
    for (auto _ : state) {
        if (f.CreerEtatCA() != FenCompteRendu::ResultatCA::Lignes ||
            f.RecordsetEtat.RecordCount() != lignes)
            state.SkipWithError("not the same rows in each repetition");
    }
    if (std::filesystem::file_size(fichier) != taille)
        state.SkipWithError("the build wrote into zad.MDB");
    state.counters["lignes"] = double(lignes);
    state.counters["pic_Mo"] = PicMo();
}

// The same lines selected by a bare statement and copied row by row into a temporary table
// made by bare SQLite calls with CA's declared columns, in one transaction.
void RemplirCAPlancher(benchmark::State& state, const char* debut, const char* fin)
{
    if (!Preparer(state))
        return;
    sqlite3* db = Connexion().Handle();
    sqlite3_exec(db,
                 "CREATE TEMP TABLE IF NOT EXISTS CANue (NomMois TEXT(20), TypeMouvement SHORT, "
                 "LaDate DATETIME, Utilisateur TEXT(20), Nom TEXT(50), Prenom TEXT(50), "
                 "Reference LONG, Designation TEXT(100), Quantite LONG, NomFamille TEXT(50), "
                 "NomSite TEXT(50), NomService TEXT(50), Profile TEXT(50), CodeFournisseur "
                 "TEXT(20), Societe TEXT(100), PrixAchatUnit CURRENCY, Taille TEXT(20), "
                 "RefFournisseur TEXT(50))",
                 nullptr, nullptr, nullptr);
    const std::string selection =
        std::string("SELECT strftime('%m', v.LaDate), v.TypeMouvement, v.LaDate, v.Utilisateur, "
                    "v.Nom, v.Prenom, d.Reference, d.Designation, d.Quantite, d.NomFamille, "
                    "d.NomSite, d.NomService, d.Profile, d.CodeFournisseur, d.Societe, "
                    "d.PrixAchatUnit FROM Ventes v JOIN DetailVente d ON v.NumVente = d.NumVente "
                    "WHERE v.LaDate >= '") +
        debut + "' AND v.LaDate < date('" + fin + "', '+1 day')";
    const char* ajout = "INSERT INTO CANue (NomMois, TypeMouvement, LaDate, Utilisateur, Nom, "
                        "Prenom, Reference, Designation, Quantite, NomFamille, NomSite, "
                        "NomService, Profile, CodeFournisseur, Societe, PrixAchatUnit) VALUES "
                        "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    long lignes = 0;
    auto copier = [&] {
        sqlite3_exec(db, "PRAGMA cache_spill=ON; BEGIN; DELETE FROM CANue", nullptr, nullptr,
                     nullptr);
        sqlite3_stmt* lire = nullptr;
        sqlite3_stmt* ecrire = nullptr;
        sqlite3_prepare_v2(db, selection.c_str(), -1, &lire, nullptr);
        sqlite3_prepare_v2(db, ajout, -1, &ecrire, nullptr);
        lignes = 0;
        while (sqlite3_step(lire) == SQLITE_ROW) {
            for (int c = 0; c < 16; ++c)
                sqlite3_bind_value(ecrire, c + 1, sqlite3_column_value(lire, c));
            sqlite3_step(ecrire);
            sqlite3_reset(ecrire);
            ++lignes;
        }
        sqlite3_finalize(lire);
        sqlite3_finalize(ecrire);
        sqlite3_exec(db, "COMMIT; PRAGMA cache_spill=OFF", nullptr, nullptr, nullptr);
    };
    copier();
    const long attendues = lignes;
    for (auto _ : state) {
        copier();
        // The job reads the table back for the viewer, every row.
        if (!MemeTravail(state, lignes, attendues, "rows copied") ||
            !MemeTravail(state, Nue("SELECT * FROM CANue"), attendues, "rows read back"))
            break;
    }
    state.counters["lignes"] = double(lignes);
}

void ConsommationMois(benchmark::State& state)
{
    RemplirCA(state, "01/11/2026", "30/11/2026");
}
BENCHMARK(ConsommationMois)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void ConsommationMoisPlancher(benchmark::State& state)
{
    RemplirCAPlancher(state, "2026-11-01", "2026-11-30");
}
BENCHMARK(ConsommationMoisPlancher)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The window's own period, from 01/01/2005 to the last day of the file: the whole history.
void ConsommationHistoire(benchmark::State& state)
{
    RemplirCA(state, "01/01/2005", "10/12/2026");
}
BENCHMARK(ConsommationHistoire)->Unit(benchmark::kMillisecond)->Iterations(1);

void ConsommationHistoirePlancher(benchmark::State& state)
{
    RemplirCAPlancher(state, "2005-01-01", "2026-12-10");
}
BENCHMARK(ConsommationHistoirePlancher)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole history's movement lines read bare: how long the build holds the file's read lock,
// the longest wait it gives another workstation's commit.
void ConsommationHistoireLecture(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    for (auto _ : state)
        state.counters["lignes"] = double(
            Nue("SELECT Format(Ventes.LaDate, \"mmmm\"), Ventes.TypeMouvement, Ventes.LaDate, "
                "Ventes.Utilisateur, Ventes.Nom, Ventes.Prenom, DetailVente.Reference, "
                "DetailVente.Designation, DetailVente.Quantite, DetailVente.NomFamille, "
                "DetailVente.NomSite, DetailVente.NomService, DetailVente.Profile, "
                "DetailVente.CodeFournisseur, DetailVente.Societe, DetailVente.PrixAchatUnit FROM "
                "Ventes INNER JOIN DetailVente ON Ventes.NumVente = DetailVente.NumVente WHERE "
                "Ventes.LaDate >= #1/1/2005# AND Ventes.LaDate < #12/11/2026#"));
}
BENCHMARK(ConsommationHistoireLecture)->Unit(benchmark::kMillisecond)->Iterations(1);

// The stock alerts computed on the last 31 days of the file, as the article window's button
// does once it has made the period's view; this one writes the thresholds.
void VueAlertes()
{
    static const bool faite = [] {
        sqlite3_exec(Connexion().Handle(), "DROP VIEW IF EXISTS Consomations", nullptr, nullptr,
                     nullptr);
        ado::Command vue;
        vue.SetActiveConnection(Connexion());
        vue.SetCommandText(
            AlertesStock::TexteVue(vb::DateSerial(2026, 11, 10), vb::DateSerial(2026, 12, 10)));
        vue.Execute();
        return true;
    }();
    (void)faite;
}

void AlertesStock31Jours(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    VueAlertes();
    for (auto _ : state)
        AlertesStock::EcrireSeuils(Connexion(), 31);
}
BENCHMARK(AlertesStock31Jours)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The period's summary per article joined to the delivery times, each threshold computed and
// written by one prepared statement in one transaction; returns the thresholds written.
long SeuilsNus()
{
    sqlite3* base = Connexion().Handle();
    static const std::string resume = ado::TranslateSql(
        "SELECT c.Reference, c.GrTotal, a.DelaiLivraison FROM (SELECT Reference, SUM(Total) AS "
        "GrTotal FROM Consomations GROUP BY Reference) c JOIN ArticleEnStock a ON a.Reference = "
        "c.Reference");
    sqlite3_exec(base, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* lecture = nullptr;
    sqlite3_stmt* ecriture = nullptr;
    sqlite3_prepare_v2(base, resume.c_str(), -1, &lecture, nullptr);
    sqlite3_prepare_v2(base, "UPDATE ArticleEnStock SET StockAlert = ? WHERE Reference = ?", -1,
                       &ecriture, nullptr);
    long rangs = 0;
    while (sqlite3_step(lecture) == SQLITE_ROW) {
        const double parJour = sqlite3_column_double(lecture, 1) / 31;
        const bool delai = sqlite3_column_type(lecture, 2) != SQLITE_NULL;
        const double jours = delai ? sqlite3_column_double(lecture, 2) + 6 : 7;
        sqlite3_bind_int64(ecriture, 1, std::llrint(parJour * jours));
        sqlite3_bind_int64(ecriture, 2, sqlite3_column_int64(lecture, 0));
        sqlite3_step(ecriture);
        sqlite3_reset(ecriture);
        ++rangs;
    }
    sqlite3_finalize(lecture);
    sqlite3_finalize(ecriture);
    sqlite3_exec(base, "COMMIT", nullptr, nullptr, nullptr);
    return rangs;
}

void AlertesStock31JoursPlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    VueAlertes();
    long rangs = 0;
    for (auto _ : state)
        rangs = SeuilsNus();
    state.counters["lignes"] = double(rangs);
}
BENCHMARK(AlertesStock31JoursPlancher)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The period of the button's benchmarks: the last 31 days of the file.
const vb::Date DebutAlertes = vb::DateSerial(2026, 11, 10);
const vb::Date FinAlertes = vb::DateSerial(2026, 12, 10);

// The stock alerts button of the article window as the store keeper presses it on the last 31
// days and answers Yes: the view made again, the thresholds written, the card showing them.
void BoutonAlertes(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    Global::NomServeur = Global::ServeurParDefaut;
    Global::CheminIni = Global::ProgramFolder() + "/automat.ini";
    FrmStock& f = Ouverte<FrmStock>();
    f.DebutPeriodeAlerte = vb::CStr(DebutAlertes);
    f.FinPeriodeAlerte = vb::CStr(FinAlertes);
    // Yes to the button's question.
    grande::BoitesComptees oui(forms::vbYes);
    forms::SetDialogService(&oui);
    for (auto _ : state) {
        oui.nombre = 0;
        f.Command1_Click();
        // The question alone, no error report.
        if (oui.nombre != 1) {
            state.SkipWithError("the button reported an error");
            break;
        }
    }
    forms::SetDialogService(nullptr);
    state.counters["articles"] = double(f.data2->Recordset().RecordCount());
}
BENCHMARK(BoutonAlertes)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The view made again and the thresholds written by bare statements, and the card's rows read.
void BoutonAlertesPlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    sqlite3* base = Connexion().Handle();
    const std::string vue = ado::TranslateSql(AlertesStock::TexteVue(DebutAlertes, FinAlertes));
    long rangs = 0;
    for (auto _ : state) {
        sqlite3_exec(base, "DROP VIEW IF EXISTS Consomations", nullptr, nullptr, nullptr);
        sqlite3_exec(base, vue.c_str(), nullptr, nullptr, nullptr);
        SeuilsNus();
        rangs = Nue("SELECT * FROM ArticleEnStock");
    }
    state.counters["articles"] = double(rangs);
}
BENCHMARK(BoutonAlertesPlancher)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// A printed list of the reports window written to a PDF file, as the viewer prints it. The
// program folder must hold the reports' folder "RPT SQL".
void ImprimerListe(benchmark::State& state, const char* etat, const char* titre, const char* table)
{
    if (!Preparer(state))
        return;
    // The heading shows the reports window's period.
    FenCompteRendu& compteRendu = Ouverte<FenCompteRendu>();
    compteRendu.TextDebut->setText("01/01/2005");
    compteRendu.TextFin->setText("10/12/2026");
    FenVeltrixRep& visionneuse = forms::form<FenVeltrixRep>();
    const QString pdf = QString::fromStdString(
        (std::filesystem::temp_directory_path() / "bench-large-liste.pdf").string());
    for (auto _ : state) {
        if (!visionneuse.ImprimerEtat2(etat, "", titre, table)) {
            state.SkipWithError("the report could not be prepared");
            return;
        }
        visionneuse.Rapport()->WritePdf(pdf);
    }
    state.counters["pages"] = visionneuse.Rapport()->PageCount();
}

// The floor: the columns the list prints, read bare and their texts drawn straight on as many
// PDF pages.
void ImprimerListePlancher(benchmark::State& state, const char* sql, int pages)
{
    if (!Preparer(state))
        return;
    const QString pdf = QString::fromStdString(
        (std::filesystem::temp_directory_path() / "bench-large-nu.pdf").string());
    const std::string traduite = ado::TranslateSql(sql);
    for (auto _ : state) {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.setWindow(0, 0, 2100, 2970);
        sqlite3_stmt* requete = nullptr;
        sqlite3_prepare_v2(Connexion().Handle(), traduite.c_str(), -1, &requete, nullptr);
        const int colonnes = sqlite3_column_count(requete);
        int rang = 0, page = 0;
        long rangs = 0;
        while (sqlite3_step(requete) == SQLITE_ROW)
            ++rangs;
        sqlite3_reset(requete);
        const long parPage = std::max<long>(1, rangs / pages + 1);
        while (sqlite3_step(requete) == SQLITE_ROW) {
            if (rang == parPage) {
                writer.newPage();
                rang = 0;
                ++page;
            }
            for (int c = 0; c < colonnes; ++c) {
                const auto* texte = sqlite3_column_text(requete, c);
                painter.drawText(QRectF(100 + c * 190, 400 + rang * 50, 180, 50),
                                 texte ? QString::fromUtf8(reinterpret_cast<const char*>(texte))
                                       : QString());
            }
            ++rang;
        }
        sqlite3_finalize(requete);
        painter.drawText(QRectF(0, 2860, 2100, 40), Qt::AlignHCenter,
                         QString("Page %1").arg(page + 1));
    }
}

void ImprimerStockParRef(benchmark::State& state)
{
    ImprimerListe(state, "StockParRef.RPT", "Articles en stock", "StockGlobal");
}
BENCHMARK(ImprimerStockParRef)->Unit(benchmark::kMillisecond)->Iterations(3);

void ImprimerStockParRefPlancher(benchmark::State& state)
{
    ImprimerListePlancher(state,
                          "SELECT Reference, RefFournisseur, Designation, NomFamille, Taille, "
                          "QteEnStock, QteEnMachine, QteGlobal FROM StockGlobal ORDER BY "
                          "Reference",
                          455);
}
BENCHMARK(ImprimerStockParRefPlancher)->Unit(benchmark::kMillisecond)->Iterations(3);

void ImprimerSalarieNom(benchmark::State& state)
{
    ImprimerListe(state, "SalarieNom.RPT", "Salariés", "GrUtilisateur");
}
BENCHMARK(ImprimerSalarieNom)->Unit(benchmark::kMillisecond)->Iterations(3);

void ImprimerSalarieNomPlancher(benchmark::State& state)
{
    ImprimerListePlancher(state,
                          "SELECT NoBadge, MatriculeSalarie, Nom, Prenom, NomSite, NomService, "
                          "Profile, TailleCh, TailleM, MachineAutorise FROM GrUtilisateur "
                          "ORDER BY Nom, Prenom",
                          173);
}
BENCHMARK(ImprimerSalarieNomPlancher)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
