// The article window's stock receipt and the receipts window's opening on a large company's
// database (GrandeBase.h), each against its floor in the same run: what the action writes and
// the rows it shows, by bare SQLite statements. Run with --benchmark_enable_random_interleaving
// and read the medians.

#include "bench/large/GrandeBase.h"
#include "harnix/catalogue/FrmStock.h"
#include "harnix/catalogue/frmMouvtStock.h"
#include "platform/ado/Recordset.h"
#include "platform/forms/DialogService.h"
#include "platform/forms/Registry.h"
#include "platform/vb/Convert.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Format.h"

#include <QApplication>
#include <sqlite3.h>

#include <string>

namespace {

using grande::Connexion;
using grande::Nue;
using grande::Ouverte;
using grande::Preparer;

// Counts the message boxes, answering OK: an action that should show none can check it did.
class Boites : public forms::DialogService
{
public:
    int MessageBox(const forms::MessageBoxRequest&) override { return ++nombre, 1; }
    std::optional<QString> InputBox(const forms::InputBoxRequest&) override { return {}; }
    QString ChooseFile(const forms::FileRequest&) override { return {}; }
    int nombre = 0;
};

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
    Boites boites;
    forms::SetDialogService(&boites);
    long recues = 0;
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
    state.counters["articles"] = double(f.data1->Recordset().RecordCount());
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
    long lignes = 0;
    for (auto _ : state) {
        frmMouvtStock& f = forms::form<frmMouvtStock>();
        f.Show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        lignes = f.Data1->Recordset().RecordCount();
        f.Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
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
    long lignes = 0;
    for (auto _ : state)
        lignes = Nue("SELECT * FROM MouvementStock");
    state.counters["lignes"] = double(lignes);
}
BENCHMARK(FenetreEntreesPlancher)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace
