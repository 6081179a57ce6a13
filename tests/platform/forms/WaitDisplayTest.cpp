// On a real X server (xvfb): another program's window is put over the window and taken away while
// a write waits for another workstation; what the X server shows of the window once it is
// uncovered, still during the wait, is the window as it was drawn before, not what covered it.

#include "WaitFixture.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would rename what the headers above declare.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

using namespace std::chrono_literals;

// The pixels the X server shows of a window.
std::vector<unsigned long> Pixels(Display* display, ::Window window, int width, int height)
{
    XImage* image =
        XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    std::vector<unsigned long> pixels;
    if (image == nullptr)
        return pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

TEST(WaitDisplay, AWindowUncoveredDuringAWriteWaitIsDrawnAgain)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    forms::testing::BoundDatabase db;
    forms::testing::GridWindow fenetre(db, 500, 300);
    fenetre.move(100, 100);
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    QTest::qWait(200);

    Display* ecran = XOpenDisplay(nullptr);
    ASSERT_NE(ecran, nullptr);
    const auto id = static_cast<::Window>(fenetre.winId());
    const std::vector<unsigned long> avant = Pixels(ecran, id, 500, 300);
    ASSERT_FALSE(avant.empty());

    std::promise<void> pret, fin;
    std::thread ecrivain = forms::testing::HoldWriteLock(db.Open(), pret, fin.get_future().share());
    pret.get_future().wait();
    // Another program's window, all red, over this one for a moment; then what the X server shows
    // of this one, while the write still waits.
    std::vector<unsigned long> pendant;
    std::thread autreProgramme([&] {
        std::this_thread::sleep_for(200ms);
        const int ecranNo = DefaultScreen(ecran);
        XSetWindowAttributes attributs{};
        attributs.override_redirect = True;
        attributs.background_pixel = 0xff0000;
        const ::Window rouge = XCreateWindow(ecran, RootWindow(ecran, ecranNo), 100, 100, 500, 300,
                                             0, CopyFromParent, InputOutput, CopyFromParent,
                                             CWOverrideRedirect | CWBackPixel, &attributs);
        XMapRaised(ecran, rouge);
        XSync(ecran, False);
        std::this_thread::sleep_for(300ms);
        XDestroyWindow(ecran, rouge);
        XSync(ecran, False);
        std::this_thread::sleep_for(500ms);
        pendant = Pixels(ecran, id, 500, 300);
        fin.set_value();
    });
    db.connection.Execute("UPDATE Articles SET Designation = 'GANTS CUIR' WHERE Reference = 1000");
    autreProgramme.join();
    ecrivain.join();
    XCloseDisplay(ecran);
    ASSERT_EQ(pendant.size(), avant.size());
    size_t differents = 0;
    for (size_t i = 0; i < avant.size(); ++i)
        differents += pendant[i] != avant[i];
    EXPECT_EQ(differents, 0u) << "of " << avant.size() << " pixels";
}

} // namespace
