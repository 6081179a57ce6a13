// Two connections on one file, as two workstations: a write that finds the other writing waits
// for it (and says so when the wait runs out); a transaction of temporary tables never stops
// the other's writes; the look-ups and text size guards see the temporary tables.

#include "AdoFixture.h"
#include "platform/ado/Command.h"
#include "platform/ado/Transaction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using ado::testing::Count;
using ado::testing::Raised;
using ado::testing::TempDatabase;
using namespace std::chrono_literals;

const int32_t ErrMultipleStep = static_cast<int32_t>(0x80040E21);

class TwoConnections : public ::testing::Test
{
protected:
    void SetUp() override
    {
        poste.Execute("CREATE TABLE Ventes (NumVente LONG PRIMARY KEY, Nom TEXT(10))");
        poste.Execute("INSERT INTO Ventes VALUES (1, 'MARTIN')");
        ado::SetBusyWaitHook([this] { ++attentes; });
    }
    void TearDown() override
    {
        ado::SetBusyWaitHook({});
        ado::SetWaitPump({});
        ado::SetBusyTimeout(ado::DefaultBusyTimeout);
    }

    // The other workstation holds the file's write lock, its row written, until `fin` is set;
    // then it commits.
    std::thread Ecrit(std::promise<void>& pret, std::shared_future<void> fin)
    {
        return std::thread([this, &pret, fin] {
            ado::RunInTransaction(autre, [&] {
                autre.Execute("INSERT INTO Ventes VALUES (2, 'DURAND')");
                pret.set_value();
                fin.wait();
            });
        });
    }

    TempDatabase db;
    ado::Connection poste = db.Open();
    ado::Connection autre = db.Open();
    std::atomic<int> attentes = 0;
};

TEST_F(TwoConnections, AWriteWaitsForTheOtherAndSucceedsWhenItEnds)
{
    std::promise<void> pret, fin;
    std::thread ecrivain = Ecrit(pret, fin.get_future().share());
    pret.get_future().wait();
    // The other ends its transaction once this write has begun to wait for it, so that a busy
    // machine cannot let the other end first.
    std::atomic<bool> terminee = false;
    std::thread fini([&] {
        const auto limite = std::chrono::steady_clock::now() + 30s;
        while (attentes == 0 && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(100ms);
        terminee = true;
        fin.set_value();
    });
    ado::RunInTransaction(poste, [&] { poste.Execute("INSERT INTO Ventes VALUES (3, 'PETIT')"); });
    EXPECT_TRUE(terminee); // the write went through only once the other had ended
    ecrivain.join();
    fini.join();
    EXPECT_EQ(attentes, 1); // told once, when the wait began
    EXPECT_EQ(Count(poste, "SELECT COUNT(*) FROM Ventes"), 3);
}

TEST_F(TwoConnections, AWaitThatRunsOutSaysSoAndWritesNothing)
{
    ado::SetBusyTimeout(200ms);
    std::promise<void> pret, fin;
    std::thread ecrivain = Ecrit(pret, fin.get_future().share());
    pret.get_future().wait();
    const std::string message = "Un autre poste est en train d'écrire dans la base de données : "
                                "rien n'a été enregistré. Recommencez dans un moment.";
    // Alone, in a transaction, and through a record set.
    EXPECT_EQ(Raised([&] { poste.Execute("UPDATE Ventes SET Nom = 'X'"); }),
              std::make_pair(vb::ErrUnspecified, message));
    EXPECT_EQ(Raised([&] {
                  ado::RunInTransaction(
                      poste, [&] { poste.Execute("INSERT INTO Ventes VALUES (3, 'PETIT')"); });
              }),
              std::make_pair(vb::ErrUnspecified, message));
    ado::Recordset ventes;
    ventes.SetClientCursor(ado::adLockOptimistic);
    ventes.Open("Ventes", poste);
    EXPECT_EQ(Raised([&] {
                  ventes.AddNew({"NumVente", "Nom"}, {vb::Variant(4), vb::Variant("X")});
              }),
              std::make_pair(vb::ErrUnspecified, message));
    ventes.CancelUpdate();
    fin.set_value();
    ecrivain.join();
    EXPECT_EQ(attentes, 3);
    // Only the other workstation's row was written, and the connection writes again.
    EXPECT_EQ(Count(poste, "SELECT COUNT(*) FROM Ventes"), 2);
    EXPECT_EQ(Count(poste, "SELECT COUNT(*) FROM Ventes WHERE Nom = 'X'"), 0);
    poste.Execute("UPDATE Ventes SET Nom = 'Y' WHERE NumVente = 1");
}

// A work table of the connection filled in a transaction of temporary tables: the other
// workstation writes the file meanwhile without waiting, and the work table is found by its name
// before the file's table of the same name, with its declared sizes kept.
TEST_F(TwoConnections, ATransactionOfTemporaryTablesLetsTheOtherWrite)
{
    ado::SetBusyTimeout(0ms);
    poste.Execute("CREATE TABLE CA (Nom TEXT(50))");
    poste.Execute("INSERT INTO CA VALUES ('du fichier')");
    poste.Execute("CREATE TEMP TABLE CA (Nom TEXT(5), Quantite LONG)");
    ado::Recordset lues;
    lues.SetClientCursor(ado::adLockReadOnly);
    lues.Open("Ventes", poste); // read before, as the reports read the movements
    int n = 10;
    ado::RunInTransaction(
        poste,
        [&] {
            poste.Execute("DELETE FROM CA");
            ado::Recordset ca;
            ca.SetClientCursor(ado::adLockPessimistic);
            ca.Open("CA WHERE 1 = 0", poste);
            for (const char* nom : {"A", "B"}) {
                ca.AddNew({"Nom", "Quantite"}, {vb::Variant(nom), vb::Variant(1)});
                // The other workstation's write, not kept waiting.
                autre.Execute("INSERT INTO Ventes VALUES (" + std::to_string(++n) + ", 'X')");
            }
            EXPECT_EQ(
                Raised([&] { poste.Execute("INSERT INTO CA VALUES ('TROP LONG', 1)"); }).first,
                ErrMultipleStep);
            EXPECT_EQ(Raised([&] { ca["Nom"] = vb::Variant("TROP LONG"); }).first, ErrMultipleStep);
            ca.CancelUpdate();
        },
        ado::TransactionScope::TemporaryTables);
    EXPECT_EQ(attentes, 0);
    EXPECT_EQ(Count(poste, "SELECT COUNT(*) FROM Ventes"), 3);
    ado::Recordset ca;
    ca.Open("CA", poste);
    EXPECT_EQ(ca.RecordCount(), 2);
    EXPECT_EQ(ca.Fields().Count(), 2);
    EXPECT_EQ(Count(autre, "SELECT COUNT(*) FROM CA"), 1); // the file's own
    // The file keeps its changed pages in memory again for its own transactions.
    EXPECT_EQ(Count(poste, "PRAGMA cache_spill"), 0);
    // A failure rolls the work table back.
    EXPECT_THROW(ado::RunInTransaction(
                     poste,
                     [&] {
                         poste.Execute("DELETE FROM CA");
                         poste.Execute("INSERT INTO CA VALUES ('TROP LONG', 1)");
                     },
                     ado::TransactionScope::TemporaryTables),
                 vb::Error);
    EXPECT_EQ(Count(poste, "SELECT COUNT(*) FROM CA"), 2);
    EXPECT_EQ(Count(poste, "PRAGMA cache_spill"), 0);
}

// The pump runs between the tries of a wait, several times a second; a statement tried from it,
// on the waiting connection or another, is refused; the wait then goes on and the write is made.
TEST_F(TwoConnections, TheWaitRunsThePumpFromWhichNoStatementRuns)
{
    std::atomic<int> pompes = 0;
    std::pair<int32_t, std::string> refus, refusAutre;
    ado::Connection troisieme = db.Open();
    ado::SetWaitPump([&] {
        if (pompes++ == 0) {
            refus = Raised([&] { poste.Execute("SELECT COUNT(*) FROM Ventes"); });
            refusAutre = Raised([&] { troisieme.Execute("SELECT COUNT(*) FROM Ventes"); });
        }
    });
    std::promise<void> pret, fin;
    std::thread ecrivain = Ecrit(pret, fin.get_future().share());
    pret.get_future().wait();
    std::thread fini([&] {
        std::this_thread::sleep_for(600ms);
        fin.set_value();
    });
    poste.Execute("INSERT INTO Ventes VALUES (3, 'PETIT')");
    ecrivain.join();
    fini.join();
    EXPECT_GE(pompes, 5);
    EXPECT_EQ(refus.first, 3219);
    EXPECT_EQ(refusAutre.first, 3219);
    EXPECT_EQ(Count(poste, "SELECT COUNT(*) FROM Ventes"), 3);
    // Outside a wait, nothing calls it and statements run.
    const int avant = pompes;
    EXPECT_EQ(Count(troisieme, "SELECT COUNT(*) FROM Ventes"), 3);
    EXPECT_EQ(pompes, avant);
}

// Under NoLockWait a statement that finds the other's lock fails at once, without telling the
// hook; the next statement waits again.
TEST_F(TwoConnections, UnderNoLockWaitAStatementFailsAtOnce)
{
    std::promise<void> pret, fin;
    std::thread ecrivain = Ecrit(pret, fin.get_future().share());
    pret.get_future().wait();
    const auto debut = std::chrono::steady_clock::now();
    {
        const ado::NoLockWait sansAttente;
        EXPECT_EQ(Raised([&] { poste.Execute("UPDATE Ventes SET Nom = 'X'"); }).second,
                  ado::OtherWorkstationWriting);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - debut, 1s);
    EXPECT_EQ(attentes, 0);
    std::thread fini([&] {
        std::this_thread::sleep_for(200ms);
        fin.set_value();
    });
    poste.Execute("UPDATE Ventes SET Nom = 'X' WHERE NumVente = 1");
    ecrivain.join();
    fini.join();
    EXPECT_EQ(attentes, 1);
    EXPECT_EQ(Count(poste, "SELECT COUNT(*) FROM Ventes WHERE Nom = 'X'"), 1);
}

// A long statement runs the pump as it goes inside a LongWork, and only there.
TEST_F(TwoConnections, ALongStatementRunsThePumpInsideALongWork)
{
    std::atomic<int> pompes = 0;
    ado::SetWaitPump([&] { ++pompes; });
    const std::string longue = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                               "WHERE x < 3000000) SELECT COUNT(*) FROM c";
    EXPECT_EQ(Count(poste, longue), 3000000);
    EXPECT_EQ(pompes, 0);
    const auto debut = std::chrono::steady_clock::now();
    {
        const ado::LongWork travail;
        EXPECT_EQ(Count(poste, longue), 3000000);
    }
    const auto duree = std::chrono::steady_clock::now() - debut;
    // Every 40 ms at most, from the statement's start.
    ASSERT_GT(duree, 100ms) << "the statement is too short to show the pump";
    EXPECT_GE(pompes, 1);
    EXPECT_LE(pompes, duree / 40ms + 1);
}

} // namespace
