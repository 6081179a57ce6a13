// The waits of the window's thread: the wait pointer while a write waits for another
// workstation's transaction (set when the wait begins, back when the thread returns to the event
// loop), and the windows drawn during the wait with nothing else running.

#include "WaitFixture.h"

#include "platform/forms/KeepDrawn.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/WaitPointer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QExposeEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(WaitPointer, ShownWhileAWriteWaitsForAnotherWorkstation)
{
    forms::testing::BoundDatabase db;
    std::promise<void> pret, fin;
    std::thread ecrivain = forms::testing::HoldWriteLock(db.Open(), pret, fin.get_future().share());
    pret.get_future().wait();
    // The other ends once this write has waited a while, also on a busy machine.
    std::thread fini([&] {
        std::this_thread::sleep_for(1000ms);
        fin.set_value();
    });
    ASSERT_EQ(forms::MousePointer(), forms::MousePointer::Default);
    db.connection.Execute("UPDATE Familles SET NomFamille = 'GANTS CUIR' WHERE NoFamille = 1");
    ecrivain.join();
    fini.join();
    // Set by the wait, and kept through it; the write is done and the thread not yet back in the
    // event loop.
    EXPECT_EQ(forms::MousePointer(), forms::MousePointer::Hourglass);
    QCoreApplication::processEvents();
    EXPECT_EQ(forms::MousePointer(), forms::MousePointer::Default);
    EXPECT_EQ(db.Stored("SELECT COUNT(*) FROM Familles"), "4");
    // A write that does not wait leaves the pointer alone.
    db.connection.Execute("UPDATE Familles SET NomFamille = 'GANTS' WHERE NoFamille = 1");
    EXPECT_EQ(forms::MousePointer(), forms::MousePointer::Default);
}

// What reaches the window during the write's wait, and after it.
class Temoin : public QObject
{
public:
    Temoin(QWidget& fenetre, ado::Connection connexion)
        : fenetre_(fenetre), connexion_(std::move(connexion))
    {
    }

    bool eventFilter(QObject* objet, QEvent* event) override
    {
        Compte& c = attente ? pendant : apres;
        switch (event->type()) {
        case QEvent::Expose:
            ++c.exposes;
            if (attente && image.isNull()) {
                // The window as it is drawn now, from the rows its grid holds.
                dessin = true;
                image = fenetre_.grab().toImage();
                dessin = false;
            }
            break;
        case QEvent::Paint:
            if (dessin)
                break;
            ++c.peintures;
            if (attente && refus == 0) {
                // A paint that would read the file: the waiting connection is inside a statement.
                try {
                    connexion_.Execute("SELECT COUNT(*) FROM Articles");
                    refus = -1;
                } catch (const vb::Error& e) {
                    refus = e.Number();
                }
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::WindowActivate:
            ++c.saisies;
            return true;
        default:
            if (event->type() == QEvent::User && objet == this) {
                ++c.travaux;
                return true;
            }
            break;
        }
        return false;
    }

    bool event(QEvent* event) override { return eventFilter(this, event) || QObject::event(event); }

    struct Compte
    {
        int exposes = 0;
        int peintures = 0;
        int saisies = 0;
        int travaux = 0;
        int minuteries = 0;
    };
    Compte pendant;
    Compte apres;
    bool attente = false;
    int refus = 0;
    QImage image;

private:
    QWidget& fenetre_;
    ado::Connection connexion_;
    bool dessin = false;
};

// Another window is moved over the window and away while a write waits for another
// workstation: the window is drawn again during the wait, from the rows it holds, and answers the
// window system; the input, the window's activation, the timers and the posted work wait for the
// end of the write.
TEST(WaitPointer, TheWindowsAreDrawnWhileAWriteWaitsAndNothingElseRuns)
{
    forms::testing::BoundDatabase db;
    forms::testing::GridWindow fenetre(db, 600, 300);
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    const QImage avant = fenetre.grab().toImage();

    Temoin temoin(fenetre, db.connection);
    QWidget* cases = fenetre.grid->View()->viewport();
    fenetre.windowHandle()->installEventFilter(&temoin);
    cases->installEventFilter(&temoin);
    fenetre.installEventFilter(&temoin);
    QTimer minuterie;
    QObject::connect(&minuterie, &QTimer::timeout,
                     [&] { ++(temoin.attente ? temoin.pendant : temoin.apres).minuteries; });
    minuterie.start(5);

    std::promise<void> pret, fin;
    std::thread ecrivain = forms::testing::HoldWriteLock(db.Open(), pret, fin.get_future().share());
    pret.get_future().wait();
    // The window system and the person while the write waits: the window over this one moves
    // away (this one is uncovered), a click and a key on the grid, the window made active. The
    // events are made here: an input event made on another thread would make Qt's pointing device
    // there.
    auto* expose = new QExposeEvent(QRegion(0, 0, 600, 300));
    auto* clic = new QMouseEvent(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20),
                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    auto* touche = new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    auto* activation = new QEvent(QEvent::WindowActivate);
    std::thread systeme([&] {
        std::this_thread::sleep_for(300ms);
        QCoreApplication::postEvent(fenetre.windowHandle(), expose);
        QCoreApplication::postEvent(cases, clic);
        QCoreApplication::postEvent(cases, touche);
        QCoreApplication::postEvent(&fenetre, activation);
        std::this_thread::sleep_for(400ms);
        fin.set_value();
    });
    // Work posted before the write, and the grid to be drawn again (what was covered).
    QCoreApplication::postEvent(&temoin, new QEvent(QEvent::User));
    cases->update();
    temoin.attente = true;
    db.connection.Execute("UPDATE Articles SET Designation = 'GANTS CUIR' WHERE Reference = 1000");
    temoin.attente = false;
    systeme.join();
    ecrivain.join();

    EXPECT_GE(temoin.pendant.exposes, 1);
    EXPECT_GE(temoin.pendant.peintures, 1);
    EXPECT_TRUE(temoin.image == avant) << "the window drawn during the wait is the one before";
    EXPECT_EQ(temoin.refus, 3219);
    EXPECT_EQ(temoin.pendant.saisies, 0);
    EXPECT_EQ(temoin.pendant.minuteries, 0);
    EXPECT_EQ(temoin.pendant.travaux, 0);
    // All of it comes once the thread is back in the event loop.
    QTest::qWait(100);
    EXPECT_EQ(temoin.apres.saisies, 3);
    EXPECT_EQ(temoin.apres.travaux, 1);
    EXPECT_GE(temoin.apres.minuteries, 1);
    EXPECT_EQ(db.Stored("SELECT Designation FROM Articles WHERE Reference = 1000"), "GANTS CUIR");
    EXPECT_EQ(db.Stored("SELECT COUNT(*) FROM Familles"), "4");
}

// A message box opened while the windows are drawn during a wait (a failure while drawing)
// gets its events: what is held back is held only from the drawing itself.
TEST(WaitPointer, AnEventLoopStartedWhileDrawingGetsItsEvents)
{
    forms::testing::BoundDatabase db;
    QWidget fenetre;
    fenetre.resize(200, 100);
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    struct Boite : QObject
    {
        bool ouverte = false;
        bool parSonEvenement = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() != QEvent::Paint || ouverte)
                return false;
            ouverte = true;
            QEventLoop boucle;
            struct Fin : QObject
            {
                QEventLoop& boucle;
                bool& recu;
                Fin(QEventLoop& b, bool& r) : boucle(b), recu(r) {}
                bool event(QEvent* e) override
                {
                    if (e->type() != QEvent::User)
                        return QObject::event(e);
                    recu = true;
                    boucle.quit();
                    return true;
                }
            } fin(boucle, parSonEvenement);
            QCoreApplication::postEvent(&fin, new QEvent(QEvent::User));
            // Should the event never come, the box is closed by a queued call, which nothing holds
            // back.
            std::promise<void> fermee;
            std::thread garde([&boucle, f = fermee.get_future()] {
                if (f.wait_for(3s) == std::future_status::timeout)
                    QMetaObject::invokeMethod(&boucle, &QEventLoop::quit, Qt::QueuedConnection);
            });
            boucle.exec();
            fermee.set_value();
            garde.join();
            return false;
        }
    } boite;
    fenetre.installEventFilter(&boite);
    std::promise<void> pret, fin;
    std::thread ecrivain = forms::testing::HoldWriteLock(db.Open(), pret, fin.get_future().share());
    pret.get_future().wait();
    std::thread fini([&] {
        std::this_thread::sleep_for(300ms);
        fin.set_value();
    });
    fenetre.update();
    db.connection.Execute("UPDATE Articles SET Designation = 'GANTS CUIR' WHERE Reference = 1000");
    fini.join();
    ecrivain.join();
    EXPECT_TRUE(boite.ouverte);
    EXPECT_TRUE(boite.parSonEvenement);
}

// A long piece of work shows the wait pointer, draws the windows at its steps, and gives the
// pointer back as it was.
TEST(WaitPointer, ALongPieceOfWorkDrawsTheWindowsAtItsSteps)
{
    QWidget fenetre;
    fenetre.resize(200, 100);
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    int peintures = 0;
    struct Compteur : QObject
    {
        int& n;
        explicit Compteur(int& n) : n(n) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            n += e->type() == QEvent::Paint;
            return false;
        }
    } compteur(peintures);
    fenetre.installEventFilter(&compteur);
    forms::SetMousePointer(forms::MousePointer::Arrow);
    {
        const forms::LongWork travail;
        EXPECT_EQ(forms::MousePointer(), forms::MousePointer::Hourglass);
        fenetre.update();
        const auto fin = std::chrono::steady_clock::now() + 200ms;
        while (std::chrono::steady_clock::now() < fin) {
            forms::KeepWindowsDrawn();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_GE(peintures, 1);
    }
    EXPECT_EQ(forms::MousePointer(), forms::MousePointer::Arrow);
    forms::SetMousePointer(forms::MousePointer::Default);
}

} // namespace
