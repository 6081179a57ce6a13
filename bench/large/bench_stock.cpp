// The article window's stock receipt and the receipts window's opening on a large company's
// database (GrandeBase.h), each against its floor in the same run: what the action writes and
// the rows it shows, by bare SQLite statements. Run with --benchmark_enable_random_interleaving
// and read the medians.

#include "bench/large/GrandeBase.h"
#include "harnix/catalogue/FrmStock.h"
#include "harnix/catalogue/frmMouvtStock.h"
#include "platform/ado/Recordset.h"
#include "platform/forms/DialogService.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Registry.h"
#include "platform/vb/Convert.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Format.h"

#include <QApplication>
#include <sqlite3.h>

#include <string>

namespace {

using grande::Connexion;
using grande::Fermer;
using grande::Nue;
using grande::Ouverte;
using grande::Preparer;

long Compte(const std::string& sql)
{
    sqlite3_stmt* requete = nullptr;
    sqlite3_prepare_v2(Connexion().Handle(), sql.c_str(), -1, &requete, nullptr);
    const long n = sqlite3_step(requete) == SQLITE_ROW ? sqlite3_column_int64(requete, 0) : -1;
    sqlite3_finalize(requete);
    return n;
}

// The article the receipts are made on: the first one with a pack size.
long ArticleRecu()
{
    static const long reference = Compte(
        "SELECT MIN(Reference) FROM ArticleEnStock WHERE QteParPaket > 0 AND QteEnStock >= 0");
    return reference;
}

// The journal and the received article as they were before a run of receipts, put back after
// it: every repetition, and the receipts window's openings in the same run, then read the same
// rows.
class ReceptionsDefaites
{
public:
    ReceptionsDefaites()
        : dernier_(Compte("SELECT COALESCE(MAX(rowid), 0) FROM MouvementStock")),
          stock_(Valeur("QteEnStock")), date_(Valeur("DateDernierMouvement"))
    {
    }
    ReceptionsDefaites(const ReceptionsDefaites&) = delete;
    ReceptionsDefaites& operator=(const ReceptionsDefaites&) = delete;
    ~ReceptionsDefaites()
    {
        sqlite3* base = Connexion().Handle();
        sqlite3_exec(
            base, ("DELETE FROM MouvementStock WHERE rowid > " + std::to_string(dernier_)).c_str(),
            nullptr, nullptr, nullptr);
        sqlite3_stmt* remise = nullptr;
        sqlite3_prepare_v2(base,
                           "UPDATE ArticleEnStock SET QteEnStock = ?, DateDernierMouvement = ? "
                           "WHERE Reference = ?",
                           -1, &remise, nullptr);
        sqlite3_bind_value(remise, 1, stock_);
        sqlite3_bind_value(remise, 2, date_);
        sqlite3_bind_int64(remise, 3, ArticleRecu());
        sqlite3_step(remise);
        sqlite3_finalize(remise);
        sqlite3_value_free(stock_);
        sqlite3_value_free(date_);
    }

private:
    static sqlite3_value* Valeur(const std::string& colonne)
    {
        sqlite3_stmt* lecture = nullptr;
        sqlite3_prepare_v2(Connexion().Handle(),
                           ("SELECT " + colonne + " FROM ArticleEnStock WHERE Reference = " +
                            std::to_string(ArticleRecu()))
                               .c_str(),
                           -1, &lecture, nullptr);
        sqlite3_step(lecture);
        sqlite3_value* valeur = sqlite3_value_dup(sqlite3_column_value(lecture, 0));
        sqlite3_finalize(lecture);
        return valeur;
    }

    long dernier_;
    sqlite3_value* stock_;
    sqlite3_value* date_;
};

// One pack received on the card's article, as the store keeper types it and presses OK: the
// stock and the journal written, the grid read again to show it.
void EntreeDeStock(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    FrmStock& f = Ouverte<FrmStock>();
    f.data1->Recordset().Find("[Reference]=" + std::to_string(ArticleRecu()), 0,
                              ado::adSearchForward, ado::adBookmarkFirst);
    f.OptionFiche->SetValue(true);
    // The receipt should show no box at all.
    grande::BoitesComptees boites(forms::vbOK);
    forms::SetDialogService(&boites);
    long recues = 0;
    const long articles = f.data1->Recordset().RecordCount();
    const ReceptionsDefaites defaites;
    // The window read the article before its receipts are undone: closed first, it reads it
    // again at the next run.
    struct Fermee
    {
        FrmStock& f;
        ~Fermee()
        {
            f.Unload();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    } fermee{f};
    for (auto _ : state) {
        state.PauseTiming();
        f.CmdEntreStock_Click();
        f.Text2(3).SetText("1");
        const long avant = Compte("SELECT COUNT(*) FROM MouvementStock");
        state.ResumeTiming();
        f.CmdOkStock_Click();
        state.PauseTiming();
        // Each repetition made one receipt and said nothing.
        if (Compte("SELECT COUNT(*) FROM MouvementStock") != avant + 1 || boites.nombre != 0) {
            state.SkipWithError("the receipt was not recorded");
            break;
        }
        ++recues;
        state.ResumeTiming();
    }
    forms::SetDialogService(nullptr);
    state.counters["recues"] = double(recues);
    state.counters["articles"] = double(articles);
}
BENCHMARK(EntreeDeStock)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The same receipt by bare statements in one transaction, and the grid's rows read again.
void EntreeDeStockPlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    sqlite3* base = Connexion().Handle();
    const std::string reference = std::to_string(ArticleRecu());
    const std::string date = vb::Format(vb::Today(), "yyyy-mm-dd") + " 00:00:00";
    const ReceptionsDefaites defaites;
    long lignes = 0;
    for (auto _ : state) {
        sqlite3_exec(base, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(base,
                     ("UPDATE ArticleEnStock SET QteEnStock = QteEnStock + QteParPaket, "
                      "DateDernierMouvement = '" +
                      date + "' WHERE Reference = " + reference)
                         .c_str(),
                     nullptr, nullptr, nullptr);
        sqlite3_exec(base,
                     ("INSERT INTO MouvementStock (DateEntree, RefProduit, Designation, Qte, "
                      "Commentaire, NomFournisseur, RefFournisseur) SELECT '" +
                      date +
                      "', a.Reference, a.Designation, a.QteParPaket, '', f.Societe, "
                      "a.RefFournisseur FROM ArticleEnStock a LEFT JOIN Fournisseur f ON "
                      "f.[No] = a.NoFournisseur WHERE a.Reference = " +
                      reference)
                         .c_str(),
                     nullptr, nullptr, nullptr);
        sqlite3_exec(base, "COMMIT", nullptr, nullptr, nullptr);
        lignes = Nue("SELECT * FROM StockGlobal");
    }
    state.counters["articles"] = double(lignes);
}
BENCHMARK(EntreeDeStockPlancher)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The receipts window opened from the main window: built, loaded, shown (which activates it) and
// its posted events handled; closed again before the next opening.
void FenetreEntrees(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    // Each opening shows the whole journal.
    const long journal = Compte("SELECT COUNT(*) FROM MouvementStock");
    long lignes = 0;
    for (auto _ : state) {
        frmMouvtStock& f = forms::form<frmMouvtStock>();
        f.Show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        lignes = f.Data1->Recordset().RecordCount();
        if (lignes != journal) {
            state.SkipWithError("the window did not show the whole journal");
            break;
        }
        Fermer<frmMouvtStock>();
        state.ResumeTiming();
    }
    state.counters["lignes"] = double(lignes);
}
BENCHMARK(FenetreEntrees)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Every receipt of the journal read bare.
void FenetreEntreesPlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    const long journal = Compte("SELECT COUNT(*) FROM MouvementStock");
    long lignes = 0;
    for (auto _ : state) {
        lignes = Nue("SELECT * FROM MouvementStock");
        if (lignes != journal) {
            state.SkipWithError("the statement did not read the whole journal");
            break;
        }
    }
    state.counters["lignes"] = double(lignes);
}
BENCHMARK(FenetreEntreesPlancher)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace
