/*
 * Tests the life of forms reached through form<T>(): a form is created and loaded hidden on first
 * use, and every caller shares one instance per type. The tests also cover cancellable unloading,
 * modal and modeless Show, activation counting, and position and size in twips of the outer frame.
 * Window<N> gives each N its own form type and its own static Events record, so a test can still
 * read what a form did after unloading has deleted it. The records are static and persist from one
 * test to the next, which is why SetUp resets both of them. Centring, the available area and the
 * screen size are checked against Qt's primary screen.
 */
#include "platform/forms/Center.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Registry.h"
#include "platform/forms/testing/Dialogs.h"
#include "platform/forms/testing/Drive.h"
#include "platform/win/Screen.h"
#include "platform/win/Twips.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using forms::form;
using forms::IsLoaded;
using namespace forms::testing;

namespace {

// What the test windows did, kept outside them so that it outlives an unload.
struct Events
{
    // Form_Load count; a second load shows that a fresh instance was created.
    int loads = 0;
    int activations = 0;
    int unloads = 0;
    // UnloadMode last passed to Form_QueryUnload, -1 until one is asked.
    int lastUnloadMode = -1;
    // Written into cancel by Form_QueryUnload; nonzero cancels the unload.
    int cancelQuery = 0;
    // Written into cancel by Form_Unload; nonzero cancels the unload.
    int cancelUnload = 0;
    // The instance that form<Window<N>>() returned while Form_Load was running.
    forms::Form* seenInLoad = nullptr;
};

template <int N> class Window : public forms::Form
{
public:
    // A function-local static holds one record per N; it is created on the first call and is never
    // destroyed along with a form.
    static Events& events()
    {
        static Events e;
        return e;
    }
    // Setting the name in the constructor lets the test check that the registry keeps a name the
    // form gives itself.
    Window() { setObjectName(QString("Window%1").arg(N)); }
    void Form_Load() override
    {
        ++events().loads;
        // Code of the load that reaches the form through the registry gets this very instance.
        events().seenInLoad = &form<Window<N>>();
    }
    void Form_Activate() override { ++events().activations; }
    void Form_QueryUnload(int& cancel, int unloadMode) override
    {
        events().lastUnloadMode = unloadMode;
        cancel = events().cancelQuery;
    }
    void Form_Unload(int& cancel) override
    {
        ++events().unloads;
        cancel = events().cancelUnload;
    }
};

using First = Window<1>;

namespace screens {
// Has no name of its own; the registry is expected to name it "FrmStock", without the namespace.
class FrmStock : public forms::Form
{
};
} // namespace screens
using Second = Window<2>;

class LifecycleTest : public WindowTest
{
protected:
    // Resets the static records, which would otherwise carry counts over from earlier tests.
    void SetUp() override
    {
        First::events() = {};
        Second::events() = {};
    }
};

TEST_F(LifecycleTest, FirstUseLoadsHiddenAndEveryCallerGetsTheSameInstance)
{
    EXPECT_FALSE(IsLoaded<First>());
    EXPECT_EQ(First::events().loads, 0) << "IsLoaded must not create the form";

    First& a = form<First>();
    EXPECT_TRUE(IsLoaded<First>());
    EXPECT_EQ(First::events().loads, 1);
    EXPECT_EQ(First::events().seenInLoad, &a);
    EXPECT_FALSE(a.isVisible()) << "loading does not show";
    EXPECT_EQ(First::events().activations, 0);

    EXPECT_EQ(&form<First>(), &a);
    EXPECT_EQ(First::events().loads, 1);
    EXPECT_FALSE(IsLoaded<Second>());

    EXPECT_EQ(a.objectName(), "Window1") << "a name the form gives itself stays";
    EXPECT_EQ(form<screens::FrmStock>().objectName(), "FrmStock");
}

TEST_F(LifecycleTest, UseAfterUnloadCreatesANewFormAndLoadsItAgain)
{
    // A QPointer turns null once its QObject is deleted, which lets the test see the deletion
    // later.
    QPointer<First> old = &form<First>();
    old->Show();
    EXPECT_TRUE(old->Unload());
    EXPECT_EQ(First::events().unloads, 1);
    // FormCode is the mode passed when Unload is called from code.
    EXPECT_EQ(First::events().lastUnloadMode, forms::FormCode);
    EXPECT_FALSE(IsLoaded<First>());
    EXPECT_FALSE(old->isVisible());

    First& fresh = form<First>();
    EXPECT_EQ(First::events().loads, 2);
    // The unloaded form is still readable just above and is gone only after events are processed.
    ProcessEvents();
    EXPECT_TRUE(old.isNull()) << "the unloaded form is deleted";
    EXPECT_EQ(&form<First>(), &fresh);
}

TEST_F(LifecycleTest, QueryUnloadOrUnloadCanCancel)
{
    First& a = form<First>();
    a.Show();
    First::events().cancelQuery = 1;
    // A cancel from Form_QueryUnload makes Unload return false, and Form_Unload is never called.
    EXPECT_FALSE(a.Unload());
    EXPECT_EQ(First::events().unloads, 0) << "a cancelled QueryUnload skips Unload";
    First::events().cancelQuery = 0;
    First::events().cancelUnload = 1;
    EXPECT_FALSE(a.Unload());
    EXPECT_TRUE(IsLoaded<First>());
    EXPECT_TRUE(a.isVisible());

    // Closing from the frame asks the same way, with its own unload mode.
    a.close();
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(First::events().lastUnloadMode, forms::FormControlMenu);
    First::events().cancelUnload = 0;
    a.close();
    EXPECT_FALSE(IsLoaded<First>());
}

TEST_F(LifecycleTest, ModalShowReturnsWhenTheFormHidesOrUnloads)
{
    std::vector<std::string> order;
    First& a = form<First>();
    order.push_back("before");
    // The lambda runs while the modal Show is in progress; the order vector proves Show returns
    // only after the form hides.
    ShowModal(a, [&] {
        order.push_back("shown");
        EXPECT_TRUE(a.isVisible());
        EXPECT_EQ(forms::Form::ModalForm(), &a);
        a.Hide();
        order.push_back("hidden");
    });
    order.push_back("after");
    EXPECT_EQ(order, (std::vector<std::string>{"before", "shown", "hidden", "after"}));
    EXPECT_TRUE(IsLoaded<First>()) << "hiding keeps the form loaded";
    EXPECT_EQ(forms::Form::ModalForm(), nullptr);

    Second& b = form<Second>();
    bool returned = false;
    // a is passed as owner; the lambda unloads b, and returned is still false there because the
    // modal Show has not yet come back.
    ShowModal(
        b,
        [&] {
            EXPECT_FALSE(returned);
            b.Unload();
        },
        &a);
    returned = true;
    EXPECT_FALSE(IsLoaded<Second>());
}

TEST_F(LifecycleTest, AFormDeletedWhileShownModallyReturnsFromShow)
{
    First& a = form<First>();
    // UnloadAll deletes the form being shown modally; Show must still return and clear ModalForm.
    ShowModal(a, [] { forms::UnloadAll(); });
    EXPECT_FALSE(IsLoaded<First>());
    EXPECT_EQ(forms::Form::ModalForm(), nullptr);
}

TEST_F(LifecycleTest, ModelessShowReturnsAtOnce)
{
    First& a = form<First>();
    a.Show();
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(forms::Form::ModalForm(), nullptr);

    // The same form, already shown modeless, can then be shown modally (the article picker).
    ShowModal(a, [&] {
        EXPECT_EQ(a.windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(a.isVisible());
        a.Hide();
    });
    // Once the modal show is over, the form is modeless again.
    EXPECT_EQ(a.windowModality(), Qt::NonModal);
}

TEST_F(LifecycleTest, ActivateRunsWhenAnotherOfTheProgramsFormsWasActive)
{
    First& a = form<First>();
    a.Show();
    EXPECT_EQ(First::events().activations, 1);
    EXPECT_EQ(forms::Form::ActiveForm(), &a);

    // A message box, or coming back from another program, leaves the same form active.
    Script().ExpectMsgBox(forms::vbOK);
    forms::MsgBox("Enregistré");
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&a, &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&a, &activate);
    EXPECT_EQ(First::events().activations, 1);

    Second& b = form<Second>();
    b.Show();
    EXPECT_EQ(Second::events().activations, 1);
    // a counts again because b, another form of the program, had been made active in between.
    QCoreApplication::sendEvent(&a, &activate);
    EXPECT_EQ(First::events().activations, 2) << "back from another form of the program";

    // Closing a modal form makes its owner active again.
    Second& modal = form<Second>();
    // Hiding the modal form hands activation back to its owner a, so Second goes from 1 to 2 and
    // First from 2 to 3.
    ShowModal(
        modal, [&] { modal.Hide(); }, &a);
    EXPECT_EQ(Second::events().activations, 2);
    EXPECT_EQ(First::events().activations, 3);
    EXPECT_EQ(forms::Form::ActiveForm(), &a);

    // The handler stays callable directly.
    a.Form_Activate();
    EXPECT_EQ(First::events().activations, 4);
}

TEST_F(LifecycleTest, PositionAndSizeAreInTwipsOfTheOuterFrame)
{
    First& a = form<First>();
    a.SetCaption("Articles en stock");
    a.Show();
    // Left, top, width and height, all in twips of the outer frame.
    a.Move(1500, 750, 6000, 4500);
    EXPECT_EQ(a.windowTitle(), "Articles en stock");
    EXPECT_EQ(a.Caption(), "Articles en stock");
    EXPECT_EQ(a.Left(), 1500);
    EXPECT_EQ(a.Top(), 750);
    EXPECT_EQ(a.Width(), 6000);
    EXPECT_EQ(a.Height(), 4500);
    // ScaleWidth is the inner width in pixels turned into twips, so it never exceeds the outer
    // Width.
    EXPECT_EQ(a.ScaleWidth(), win::PixelsToTwips(a.width()));
    EXPECT_LE(a.ScaleWidth(), a.Width());
    EXPECT_LE(a.ScaleHeight(), a.Height());

    a.SetWidth(3000);
    EXPECT_EQ(a.Width(), 3000);
    EXPECT_EQ(a.Height(), 4500) << "changing the width keeps the height";
    EXPECT_EQ(a.Left(), 1500);
}

TEST_F(LifecycleTest, SizeSetBeforeTheFirstShowIsTheOuterSizeOnceShown)
{
    First& a = form<First>();
    a.Move(300, 450, 6000, 9210);
    a.SetWidth(6390);
    a.Show();
    EXPECT_EQ(a.Left(), 300);
    EXPECT_EQ(a.Top(), 450);
    // The width set last wins over the one given to Move; /15*15 rounds down to whole pixels, and
    // 6390 (426 px) and 9210 (614 px) come through unchanged.
    EXPECT_EQ(a.Width(), 6390 / 15 * 15);
    EXPECT_EQ(a.Height(), 9210 / 15 * 15);
}

// Windows are centred on Qt's available area, in the widgets' units, and kept inside it.
TEST_F(LifecycleTest, CentringUsesTheFormsInnerSizeAndThePanelsContainer)
{
    First& a = form<First>();
    a.Show();
    const QRect zone = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(forms::AvailableArea(&a), zone);
    // The area in twips is the pixel area with each value multiplied by 15.
    EXPECT_EQ(forms::AvailableAreaTwips(&a),
              QRect(zone.x() * 15, zone.y() * 15, zone.width() * 15, zone.height() * 15));
    a.Move(0, 0, 7500, 6000);
    forms::CenterForm(a);
    EXPECT_EQ(a.Width(), 7500) << "centring keeps the size";
    // CenterForm centres the inner size, so Left is about (area width in twips - ScaleWidth) / 2,
    // give or take 15 twips, which is one pixel.
    EXPECT_NEAR(a.Left(), (zone.width() * 15 - a.ScaleWidth()) / 2, 15);
    EXPECT_NEAR(a.Top(), (zone.height() * 15 - a.ScaleHeight()) / 2, 15);
    forms::CenterFormOuter(a);
    // CenterFormOuter centres the outer Width instead.
    EXPECT_NEAR(a.Left(), (zone.width() * 15 - a.Width()) / 2, 15);

    // Larger than the area: at its corner, never above or left of it.
    a.Move(0, 0, (zone.width() + 100) * 15, (zone.height() + 40) * 15);
    forms::CenterForm(a);
    EXPECT_EQ(a.frameGeometry().topLeft(), zone.topLeft());

    QWidget panel(&a);
    panel.resize(200, 100);
    // The panel keeps its size and is placed at (area width - 200) / 2, (area height - 100) / 2 in
    // pixels.
    forms::CenterPanel(panel);
    EXPECT_EQ(panel.size(), QSize(200, 100));
    EXPECT_EQ(panel.x(), (zone.width() - 200) / 2);
    EXPECT_EQ(panel.y(), (zone.height() - 100) / 2);
}

TEST_F(LifecycleTest, AFormCanTakeTheWholeAvailableArea)
{
    First& a = form<First>();
    // Called before Show; once shown, the outer frame covers exactly the available area.
    forms::FillAvailableArea(a);
    a.Show();
    EXPECT_EQ(a.frameGeometry(), QGuiApplication::primaryScreen()->availableGeometry());
}

TEST_F(LifecycleTest, TheTestScreenIsWideEnoughForTheProgram)
{
    // The program needs a screen at least 1024 pixels wide, and win's figures must match Qt's
    // primary screen.
    EXPECT_GE(win::ScreenWidthPixels(), 1024);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(screen.width(), win::ScreenWidthPixels());
    EXPECT_EQ(screen.height(), win::ScreenHeightPixels());
}

} // namespace
