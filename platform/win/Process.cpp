#include "platform/win/Process.h"

#include "platform/win/FileSearch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace win {
namespace {

bool IsExecutableFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// The file to run: a path as given or looked up ignoring case in its folder; a bare name along
// $PATH. Empty when there is none.
std::string ResolveProgram(const std::string& program)
{
    const std::string path = NormalizePath(program);
    if (path.empty())
        return {};
    if (path.find('/') != std::string::npos) {
        const auto found = ResolvePathIgnoringCase(path);
        return found && IsExecutableFile(*found) ? *found : std::string();
    }
    const char* searchPath = std::getenv("PATH");
    std::string_view rest = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        const std::string candidate =
            (folder.empty() ? std::string(".") : std::string(folder)) + "/" + path;
        if (IsExecutableFile(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    return write(fd, data, size) == static_cast<ssize_t>(size);
}

// A program to run, resolved, with its arguments and working folder.
struct Command
{
    std::string file;
    std::vector<std::string> args; // the program's path first
    std::string folder;
};

std::optional<Command> Prepare(const std::string& program, const std::vector<std::string>& args,
                               const std::string& workingDir)
{
    Command command{ResolveProgram(program), {}, {}};
    if (command.file.empty())
        return std::nullopt;
    command.args.push_back(command.file);
    command.args.insert(command.args.end(), args.begin(), args.end());
    command.folder = workingDir.empty() ? "." : NormalizePath(workingDir);
    return command;
}

// Everything a child needs is built before the fork: after it only async-signal-safe calls are
// allowed.
std::vector<char*> Argv(Command& command)
{
    std::vector<char*> argv;
    for (auto& arg : command.args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// In a forked child: runs the program in a session of its own, so that it outlives us; a failing
// chdir or exec is written to `report`, whose end closes on exec.
[[noreturn]] void ExecInNewSession(const Command& command, char* const* argv, int report)
{
    setsid();
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGCHLD, SIG_DFL);
    if (chdir(command.folder.c_str()) == 0)
        execv(command.file.c_str(), argv);
    const int error = errno;
    WriteAll(report, &error, sizeof error);
    _exit(127);
}

// Reads the report of ExecInNewSession to its end, then closes it: true when the program runs.
bool Started(int report)
{
    int error = 0;
    ssize_t got;
    while ((got = read(report, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report);
    return got == 0;
}

// The watched programs whose watch was dropped while they ran: they are reaped once ended, so
// that none stays a zombie of ours.
std::mutex leftMutex;
std::vector<pid_t> left;

void ReapLeft()
{
    std::lock_guard lock(leftMutex);
    std::erase_if(left, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

} // namespace

bool StartProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::string& workingDir)
{
    auto command = Prepare(program, args, workingDir);
    if (!command)
        return false;
    std::vector<char*> argv = Argv(*command);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        // The middle process ends at once, so that the program is adopted by init and never
        // becomes a zombie of ours.
        close(report[0]);
        const pid_t grandchild = fork();
        if (grandchild != 0)
            _exit(grandchild < 0 ? 1 : 0);
        ExecInNewSession(*command, argv.data(), report[1]);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return Started(report[0]) && forked;
}

ProcessWatch::ProcessWatch(ProcessWatch&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), fd_(std::exchange(other.fd_, -1)), code_(other.code_)
{
}

ProcessWatch& ProcessWatch::operator=(ProcessWatch&& other) noexcept
{
    if (this != &other) {
        Drop();
        pid_ = std::exchange(other.pid_, -1);
        fd_ = std::exchange(other.fd_, -1);
        code_ = other.code_;
    }
    return *this;
}

ProcessWatch::~ProcessWatch()
{
    Drop();
}

void ProcessWatch::Drop()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (pid_ > 0 && !code_ && waitpid(pid_, nullptr, WNOHANG) == 0) {
        std::lock_guard lock(leftMutex);
        left.push_back(pid_);
    }
    pid_ = -1;
}

std::optional<int> ProcessWatch::Wait(std::chrono::milliseconds timeout)
{
    if (code_ || pid_ <= 0)
        return code_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (true) {
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_)
            break;
        if (ended < 0 && errno != EINTR) {
            code_ = -1;
            return code_;
        }
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (rest.count() <= 0)
            return std::nullopt;
        // The descriptor becomes readable when the program ends; without one, look again soon.
        pollfd end{fd_, POLLIN, 0};
        if (fd_ >= 0)
            poll(&end, 1, static_cast<int>(rest.count()));
        else
            usleep(static_cast<useconds_t>(std::min<int64_t>(rest.count(), 20) * 1000));
    }
    if (WIFEXITED(status))
        code_ = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        code_ = 128 + WTERMSIG(status);
    else
        code_ = -1;
    return code_;
}

std::optional<ProcessWatch> StartWatchedProcess(const std::string& program,
                                                const std::vector<std::string>& args,
                                                const std::string& workingDir)
{
    ReapLeft();
    auto command = Prepare(program, args, workingDir);
    if (!command)
        return std::nullopt;
    std::vector<char*> argv = Argv(*command);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return std::nullopt;
    // Our own child, so that its exit status comes back; in its own session, it outlives us.
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(report[0]);
        ExecInNewSession(*command, argv.data(), report[1]);
    }
    close(report[1]);
    if (!Started(report[0])) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        return std::nullopt;
    }
    // glibc's declaration of pidfd_open lacks C linkage for C++: the call goes straight to the
    // kernel. -1 on a kernel without it.
    return ProcessWatch(child, static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
}

bool ShellOpen(const std::string& fileOrAddress)
{
    if (fileOrAddress.empty())
        return false;
    // An address has a scheme ("https:", "mailto:"); anything else is a file that must exist.
    const auto colon = fileOrAddress.find(':');
    const bool isAddress =
        colon != std::string::npos && colon > 1 && fileOrAddress.find_first_of("/\\") > colon;
    std::string target = fileOrAddress;
    if (!isAddress) {
        const auto file = ResolvePathIgnoringCase(fileOrAddress);
        if (!file)
            return false;
        target = *file;
    }
    auto opener = StartWatchedProcess("xdg-open", {target}, "");
    if (!opener)
        return false;
    // The opener answers within a moment when it hands the file over or finds nothing to open it
    // with; still running after that, it waits for the program it started.
    const auto code = opener->Wait(std::chrono::seconds(1));
    return !code || *code == 0;
}

} // namespace win
