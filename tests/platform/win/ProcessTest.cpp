/*
 * Checks starting other programs with small shell scripts written into temporary folders.
 * StartProcess must start a program that is not a child of the test, in the given working folder,
 * finding it by a case-insensitive, backslashed path or on the PATH, and report false when it
 * cannot start. StartWatchedProcess returns a watch whose descriptor becomes readable when the
 * program ends and whose Wait gives the exit code; the program must keep none of the test's
 * descriptors and leave no zombie. ShellOpen is checked against an xdg-open script that
 * FakePrograms puts first on the PATH.
 */
#include "platform/win/Process.h"

#include "tests/platform/win/FakePrograms.h"
#include "tests/platform/win/TempDir.h"
#include "tests/platform/win/WaitFor.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Script(const TempDir& dir, const std::string& name, const std::string& body)
{
    const std::string path = dir.Write(name, "#!/bin/sh\n" + body + "\n");
    // The owner needs execute permission for the script to run as a program.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

TEST(StartProcess, RunsTheProgramDetachedInTheWorkingFolder)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "work");
    const std::string program =
        Script(dir, "probe.sh",
               "pwd > out.tmp; echo \"$1|$2\" >> out.tmp; echo $PPID >> out.tmp;"
               " mv out.tmp out.txt");
    // An argument with a space and one with a non-ASCII letter must each arrive as a single
    // argument, unchanged.
    ASSERT_TRUE(win::StartProcess(program, {"two words", "é"}, dir / "work"));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir / "work/out.txt"); }));
    std::istringstream out(ReadFile(dir / "work/out.txt"));
    std::string folder, args, parent;
    std::getline(out, folder);
    std::getline(out, args);
    std::getline(out, parent);
    // Compared canonically, since the temporary folder's path may reach it through links.
    EXPECT_EQ(std::filesystem::canonical(folder), std::filesystem::canonical(dir / "work"));
    EXPECT_EQ(args, "two words|é");
    // $PPID must not be the test's pid: the program is started so that its parent is another
    // process.
    EXPECT_NE(parent, std::to_string(getpid())) << "the program must not be our child";
}

TEST(StartProcess, FindsTheProgramIgnoringCaseAndBackslashes)
{
    TempDir dir;
    Script(dir, "Updater.sh", "touch started");
    std::string path = dir / "UPDATER.SH";
    // The file is Updater.sh, but the path asks for UPDATER.SH with backslashes for separators.
    std::replace(path.begin(), path.end(), '/', '\\');
    ASSERT_TRUE(win::StartProcess(path, {}, dir.path()));
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(dir / "started"); }));
}

TEST(StartProcess, SearchesThePathForABareName)
{
    TempDir dir;
    // A bare name is looked up on the PATH, where touch is found.
    EXPECT_TRUE(win::StartProcess("touch", {"from-path"}, dir.path()));
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(dir / "from-path"); }));
}

TEST(StartProcess, ReportsWhatCannotStart)
{
    TempDir dir;
    const std::string plain = dir.Write("notes.txt", "not a program");
    const std::string good = Script(dir, "good.sh", "true");
    // The file is executable but names an interpreter that does not exist, so only the exec itself
    // can fail.
    const std::string badInterpreter = dir.Write("bad.sh", "#!/no/such/shell\n");
    std::filesystem::permissions(badInterpreter, std::filesystem::perms::owner_all);

    EXPECT_FALSE(win::StartProcess(dir / "slidora", {}, dir.path())) << "missing program";
    EXPECT_FALSE(win::StartProcess("no-such-program-anywhere", {}, dir.path()));
    EXPECT_FALSE(win::StartProcess(plain, {}, dir.path())) << "not executable";
    EXPECT_FALSE(win::StartProcess(dir.path(), {}, dir.path())) << "a folder";
    EXPECT_FALSE(win::StartProcess(badInterpreter, {}, dir.path())) << "exec fails";
    // The program exists, but the working folder does not.
    EXPECT_FALSE(win::StartProcess(good, {}, dir / "absent")) << "missing working folder";
    EXPECT_FALSE(win::StartProcess("", {}, dir.path()));
}

// How many children of ours have ended and are not reaped.
int ZombieChildren()
{
    std::istringstream children(
        ReadFile("/proc/self/task/" + std::to_string(getpid()) + "/children"));
    // /proc/self/task/<pid>/children lists the pids of the main thread's children.
    int zombies = 0;
    for (std::string pid; children >> pid;) {
        const std::string stat = ReadFile("/proc/" + pid + "/stat");
        // The state is the field after the last ") ", since the program's name in parentheses may
        // itself hold spaces or parentheses.
        const auto state = stat.rfind(") ");
        // A bool adds 1 for each child in state Z.
        zombies += state != std::string::npos && stat.compare(state + 2, 1, "Z") == 0;
    }
    return zombies;
}

// A watched program outlives its watch, keeps none of our descriptors, and its end comes back;
// none stays a zombie of ours.
TEST(StartWatchedProcess, RunsDetachedAndTellsHowItEnded)
{
    FakePrograms bin;
    bin.Add("slow", "sleep 0.5; touch '" + (bin / "done") + "'; exit 3");
    // A pipe whose writing end only we hold: a program that kept it would hold the reading end's
    // end of file back, as it would hold the X connection or the single-instance lock.
    int ours[2];
    // O_CLOEXEC keeps the descriptor out of programs that inherit across exec; the started program
    // must not end up holding it.
    ASSERT_EQ(pipe2(ours, O_CLOEXEC), 0);
    auto watch = win::StartWatchedProcess("slow", {}, "");
    ASSERT_TRUE(watch);
    // With the writing end closed here, the reading end reaches end of file at once, unless
    // another process holds a copy; poll then reports it readable within 200 ms.
    close(ours[1]);
    pollfd end{ours[0], POLLIN, 0};
    EXPECT_EQ(poll(&end, 1, 200), 1) << "the program holds our descriptor";
    close(ours[0]);
    // A zero timeout returns at once with no code while the script is still sleeping.
    EXPECT_EQ(watch->Wait(std::chrono::milliseconds(0)), std::nullopt) << "still running";
    pollfd ended{watch->Descriptor(), POLLIN, 0};
    EXPECT_EQ(poll(&ended, 1, 10000), 1) << "no word of the end";
    // The script's exit code 3 comes back, and asking again gives the same code.
    EXPECT_EQ(watch->Wait(std::chrono::seconds(0)), 3);
    EXPECT_EQ(watch->Wait(std::chrono::seconds(0)), 3) << "the code stays";
    EXPECT_TRUE(std::filesystem::exists(bin / "done"));

    bin.Add("killed", "kill -TERM $$");
    // A program ended by SIGTERM (signal 15) is reported as 128 + 15 = 143, as a shell would.
    EXPECT_EQ(win::StartWatchedProcess("killed", {}, "")->Wait(std::chrono::seconds(10)), 128 + 15);

    // Dropping the watch leaves the program running to its end; it is reaped afterwards.
    bin.Add("later", "sleep 0.3; touch '" + (bin / "later-done") + "'");
    // The watch is dropped right after the start; the program must still run to its end.
    win::StartWatchedProcess("later", {}, "").reset();
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(bin / "later-done"); }));
    // The script creates the file before it exits, so the test waits a moment before checking that
    // it was reaped.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(win::StartWatchedProcess("true", {}, "")->Wait(std::chrono::seconds(10)), 0);
    EXPECT_EQ(ZombieChildren(), 0);

    // A program that cannot be found gives no watch.
    EXPECT_FALSE(win::StartWatchedProcess("no-such-program-anywhere", {}, ""));
}

// A watched program keeps running when the process that started it ends.
TEST(StartWatchedProcess, OutlivesTheProcessThatStartedIt)
{
    FakePrograms bin;
    bin.Add("composer", "sleep 0.5; touch '" + (bin / "sent") + "'");
    // The forked child starts the program and exits at once; _exit skips the test framework's exit
    // handlers in that child.
    const pid_t starter = fork();
    ASSERT_GE(starter, 0);
    if (starter == 0)
        _exit(win::StartWatchedProcess("composer", {}, "") ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(starter, &status, 0), starter);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The starter has already exited, yet the 0.5 s script has not finished: the start did not
    // wait for it.
    EXPECT_FALSE(std::filesystem::exists(bin / "sent")) << "the starter waited for it";
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(bin / "sent"); }));
}

// The desktop's opener is replaced by a script that notes what it was asked to open.
class ShellOpenTest : public ::testing::Test
{
protected:
    // The script writes the address or file it was given to a temporary file and renames it into
    // place, then runs the given shell text, which sets its exit code.
    void Opener(const std::string& then)
    {
        bin.Add("xdg-open", "printf '%s' \"$1\" > '" + (dir / "opened.tmp") + "'; mv '" +
                                (dir / "opened.tmp") + "' '" + (dir / "opened") + "'; " + then);
    }
    void SetUp() override { Opener("exit 0"); }

    std::string Opened()
    {
        // The placeholder text shows in the failure message when the opener was never run.
        if (!WaitFor([&] { return std::filesystem::exists(dir / "opened"); }))
            return "<nothing opened>";
        return ReadFile(dir / "opened");
    }

    FakePrograms bin;
    TempDir dir;
};

TEST_F(ShellOpenTest, OpensAnAddress)
{
    ASSERT_TRUE(win::ShellOpen("https://www.example.org/support"));
    EXPECT_EQ(Opened(), "https://www.example.org/support");
}

TEST_F(ShellOpenTest, OpensAFileByItsNameOnDisk)
{
    dir.Write("Rapport.pdf", "%PDF");
    std::string path = dir / "RAPPORT.PDF";
    std::replace(path.begin(), path.end(), '/', '\\');
    ASSERT_TRUE(win::ShellOpen(path));
    // The opener receives the name the file has on disk, with its real case and forward slashes.
    EXPECT_EQ(Opened(), dir / "Rapport.pdf");
}

TEST_F(ShellOpenTest, RefusesAMissingFile)
{
    EXPECT_FALSE(win::ShellOpen(dir / "absent.pdf"));
    EXPECT_FALSE(win::ShellOpen(""));
    // The delay gives a wrongly started opener time to write its file before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(dir / "opened"));
}

// xdg-open's "no method available" (3) or a failed action (4) is a failure.
TEST_F(ShellOpenTest, AnOpenerThatFindsNothingIsAFailure)
{
    const std::string workbook = dir.Write("Dotation.xlsx", "PK");
    for (const char* code : {"3", "4"}) {
        Opener(std::string("exit ") + code);
        EXPECT_FALSE(win::ShellOpen(workbook)) << code;
    }
}

// An opener that waits for the program it started answers true after a moment, and keeps
// running to its end.
TEST_F(ShellOpenTest, AnOpenerThatWaitsHoldsOnlyAMoment)
{
    Opener("sleep 3; touch '" + (dir / "closed") + "'; exit 4");
    const auto start = std::chrono::steady_clock::now();
    // The opener sleeps 3 s and then exits with 4, yet ShellOpen returns true in under 1.5 s, so
    // an exit code arriving after that moment does not count.
    EXPECT_TRUE(win::ShellOpen("https://www.example.org/"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(dir / "closed"); }));
}

TEST(ShellOpen, FailsWithoutAnOpener)
{
    // With alone set, the PATH holds only the empty folder, so no xdg-open can be found.
    FakePrograms nothing(true);
    EXPECT_FALSE(win::ShellOpen("https://www.example.org/"));
}

} // namespace
