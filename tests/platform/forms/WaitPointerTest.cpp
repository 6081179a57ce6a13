// The wait pointer while a write waits for another workstation's transaction: set when the wait
// begins, on the screen during it, back when the window's thread returns to the event loop.

#include "BoundFixture.h"

#include "platform/ado/Transaction.h"
#include "platform/forms/MousePointer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

TEST(WaitPointer, ShownWhileAWriteWaitsForAnotherWorkstation)
{
    forms::testing::BoundDatabase db;
    ado::Connection autre = db.Open();
    std::promise<void> pret;
    std::thread ecrivain([&] {
        ado::RunInTransaction(autre, [&] {
            autre.Execute("INSERT INTO Familles (NomFamille) VALUES ('LUNETTES')");
            pret.set_value();
            // Long enough that the write below begins while this transaction holds the lock,
            // also on a busy machine.
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        });
    });
    pret.get_future().wait();
    ASSERT_EQ(forms::MousePointer(), forms::MousePointer::Default);
    db.connection.Execute("UPDATE Familles SET NomFamille = 'GANTS CUIR' WHERE NoFamille = 1");
    ecrivain.join();
    // Set by the wait; the write is done and the thread not yet back in the event loop.
    EXPECT_EQ(forms::MousePointer(), forms::MousePointer::Hourglass);
    QCoreApplication::processEvents();
    EXPECT_EQ(forms::MousePointer(), forms::MousePointer::Default);
    EXPECT_EQ(db.Stored("SELECT COUNT(*) FROM Familles"), "4");
    // A write that does not wait leaves the pointer alone.
    db.connection.Execute("UPDATE Familles SET NomFamille = 'GANTS' WHERE NoFamille = 1");
    EXPECT_EQ(forms::MousePointer(), forms::MousePointer::Default);
}

} // namespace
