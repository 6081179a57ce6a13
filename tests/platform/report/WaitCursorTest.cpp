// The wait cursor reaches the screen while a report's rows are read and its pages laid out,
// though the window's thread does nothing else meanwhile: the X server (xvfb) is asked for the
// cursor it shows, from a connection of another thread, all through the work.

#include "platform/ado/Recordset.h"
#include "platform/report/Report.h"
#include "tests/platform/ado/AdoFixture.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would rename what the headers above declare.
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
// clang-format on

namespace {

// The cursor the X server shows, as a checksum of its image.
uint64_t CursorShown(Display* display)
{
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    uint64_t sum = 14695981039346656037ull;
    for (int i = 0; i < image->width * image->height; ++i)
        sum = (sum ^ image->pixels[i]) * 1099511628211ull;
    XFree(image);
    return sum;
}

TEST(WaitCursor, OnTheScreenWhileTheRowsAreReadAndThePagesLaidOut)
{
    int argc = 1;
    char name[] = "test_report_wait_cursor";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    ado::testing::TempDatabase db;
    ado::Connection cn = db.Open();
    cn.Execute("CREATE TABLE Lignes (Groupe TEXT(20), Article TEXT(50), Qte LONG)");
    sqlite3_exec(cn.Handle(),
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150000) "
                 "INSERT INTO Lignes SELECT 'G' || (i % 7), 'Article ' || (i % 997), i FROM n",
                 nullptr, nullptr, nullptr);
    QTemporaryDir dir;
    QFile definition(dir.filePath("liste.rpt"));
    ASSERT_TRUE(definition.open(QIODevice::WriteOnly));
    definition.write(R"({"tables": [{"position": 1, "role": "detail"}], "sort": ["Article"],
      "groups": [{"field": "Groupe", "sums": ["Qte"]}],
      "columns": [{"field": "Article"}, {"field": "Qte", "format": "quantity"}]})");
    definition.close();
    auto rapport = report::Report::Open(definition.fileName().toStdString());
    ado::Recordset lignes;
    lignes.Open("Lignes", cn);

    // The pointer over a window of the program, its own cursor the arrow.
    QWidget window;
    window.setCursor(Qt::ArrowCursor);
    window.setGeometry(0, 0, 400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 200, 150);
    XSync(display, False);
    QTest::qWait(100);
    const uint64_t arrow = CursorShown(display);

    std::atomic<bool> done = false;
    std::mutex lock;
    std::set<uint64_t> seen;
    int samples = 0;
    std::thread watcher([&] {
        Display* own = XOpenDisplay(nullptr);
        while (!done) {
            const uint64_t shown = CursorShown(own);
            const std::lock_guard guard(lock);
            seen.insert(shown);
            ++samples;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        XCloseDisplay(own);
    });
    rapport->SetDataSource(1, lignes);
    rapport->ReadRecords();
    done = true;
    watcher.join();

    ASSERT_GE(samples, 3) << "the work ended before the cursor could be seen";
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](uint64_t s) { return s != arrow; }))
        << "the screen showed the arrow throughout";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(CursorShown(display), arrow) << "the arrow is back when the work ends";
    XCloseDisplay(display);
}

} // namespace
