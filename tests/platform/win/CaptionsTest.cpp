/*
 * Checks the list of top-level window captions and the screen size on a virtual X display. Each
 * caption case starts a separate helper program, CAPTION_WINDOW_PROGRAM, with a mode and a
 * caption, waits for the caption to appear, ends the program, then waits for the caption to
 * disappear. A global environment holds one display connection for the whole run so that the
 * display does not reset between tests.
 */
#include "platform/win/Screen.h"
#include "platform/win/WindowCaptions.h"

#include "WaitFor.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the helper inherits DISPLAY and the rest of the test's environment.
extern char** environ;

namespace {

// The virtual display resets itself whenever its last client leaves, and a program that connects
// during the reset is refused. One connection held for the whole run keeps it from resetting.
class DisplayKeeper : public ::testing::Environment
{
public:
    // A null display name makes xcb use DISPLAY.
    void SetUp() override { connection_ = xcb_connect(nullptr, nullptr); }
    void TearDown() override { xcb_disconnect(connection_); }

private:
    xcb_connection_t* connection_ = nullptr;
};

// Google Test takes ownership of the environment; the variable only makes the registration happen
// during static initialisation.
const auto* const keeper = ::testing::AddGlobalTestEnvironment(new DisplayKeeper);

bool HasCaption(const std::string& caption)
{
    // The captions are queried anew on each call, so WaitFor can poll this until a window appears
    // or goes.
    const auto captions = win::TopLevelWindowCaptions();
    return std::find(captions.begin(), captions.end(), caption) != captions.end();
}

// Another program's window on the display, closed when the object goes.
class OtherProgramWindow
{
public:
    OtherProgramWindow(const std::string& mode, const std::string& caption)
    {
        std::string program = CAPTION_WINDOW_PROGRAM;
        // argv needs writable char pointers; the program path is copied into a string so its data
        // can be passed.
        char* argv[] = {program.data(), const_cast<char*>(mode.c_str()),
                        const_cast<char*>(caption.c_str()), nullptr};
        // On failure pid_ stays -1, so started() reports false and the destructor sends no signal.
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0)
            pid_ = -1;
    }
    ~OtherProgramWindow()
    {
        if (pid_ > 0) {
            // After SIGTERM, waitpid reaps the helper so it leaves no zombie and its window is
            // gone.
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

TEST(WindowCaptions, FindsTheWindowOfAnotherProgram)
{
    struct Case
    {
        const char* mode;
        const char* caption;
    };
    for (const Case& c :
         {Case{"net", "Loading ZAD – créé"}, Case{"latin1", "Chargé Loading ZAD"},
          Case{"framed", "Loading ZAD (cadre)"}, Case{"hidden", "Loading ZAD (cachée)"}}) {
        SCOPED_TRACE(c.mode);
        // The caption must be absent first, so that its appearance can only come from the window
        // this case starts.
        ASSERT_FALSE(HasCaption(c.caption));
        {
            // The inner block ends the helper before the check that the caption is no longer
            // listed.
            OtherProgramWindow window(c.mode, c.caption);
            ASSERT_TRUE(window.started());
            EXPECT_TRUE(WaitFor([&] { return HasCaption(c.caption); }));
        }
        EXPECT_TRUE(WaitFor([&] { return !HasCaption(c.caption); }))
            << "a closed window is no longer listed";
    }
}

TEST(WindowCaptions, PrefersTheUtf8Caption)
{
    OtherProgramWindow window("net", "Harnix été");
    ASSERT_TRUE(window.started());
    ASSERT_TRUE(WaitFor([] { return HasCaption("Harnix été"); }));
    // The helper's window is found by the UTF-8 caption; the text "fallback only" must not be
    // listed.
    EXPECT_FALSE(HasCaption("fallback only"));
}

TEST(WindowCaptions, EmptyWithoutADisplay)
{
    // DISPLAY may be unset, and getenv then gives null, so it is saved as a string.
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    EXPECT_TRUE(win::TopLevelWindowCaptions().empty());
    // A display number nothing serves gives an empty list rather than an error.
    setenv("DISPLAY", ":4242", 1);
    EXPECT_TRUE(win::TopLevelWindowCaptions().empty()) << "a display that is not there";
    setenv("DISPLAY", display.c_str(), 1);
}

TEST(Screen, SizeOfTheDisplay)
{
    // The display tests run on a virtual screen of 1280 x 1024.
    EXPECT_EQ(win::ScreenWidthPixels(), 1280);
    // 1280 x 1024 is the size of the virtual screen used for these tests.
    EXPECT_EQ(win::ScreenHeightPixels(), 1024);
}

} // namespace
