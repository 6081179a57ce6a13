#include "platform/win/Process.h"

#include "platform/win/FileSearch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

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

// Closes every descriptor above the standard ones but `kept` (itself above them);
// async-signal-safe.
void CloseAllBut(int kept)
{
    const auto last = static_cast<unsigned>(kept);
    if ((last == 3 || close_range(3, last - 1, 0) == 0) && close_range(last + 1, ~0U, 0) == 0)
        return;
    for (int fd = 3; fd < 65536; ++fd)
        if (fd != kept)
            close(fd);
}

// Starts the program in a session of its own, adopted by init, so that it outlives us and never
// becomes a zombie of ours. With a status pipe, a watcher process stays between init and the
// program: it waits for the program and writes its wait status there. False when the program
// cannot start.
bool Spawn(const std::string& program, const std::vector<std::string>& args,
           const std::string& workingDir, int statusFd)
{
    const std::string file = ResolveProgram(program);
    if (file.empty())
        return false;
    const std::string folder = workingDir.empty() ? "." : NormalizePath(workingDir);

    // Everything the children need is built before the fork: after it only async-signal-safe
    // calls are allowed.
    std::vector<std::string> argStrings;
    argStrings.push_back(file);
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The program's process reports a failing fork, chdir or exec through this pipe; its end
    // closes on exec.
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
        // The middle process ends at once: what it forks is adopted by init.
        close(report[0]);
        const pid_t adopted = fork();
        if (adopted != 0)
            _exit(adopted < 0 ? 1 : 0);
        setsid();
        sigset_t all;
        sigemptyset(&all);
        sigprocmask(SIG_SETMASK, &all, nullptr);
        signal(SIGCHLD, SIG_DFL);
        int error = 0;
        if (statusFd >= 0) {
            const pid_t watched = fork();
            if (watched > 0) {
                // The watcher keeps nothing of ours open (the X connection, the single-instance
                // lock, the databases) while the program runs, perhaps for hours.
                CloseAllBut(statusFd);
                // Nobody may listen any more: the write then fails quietly.
                signal(SIGPIPE, SIG_IGN);
                int status = 0;
                while (waitpid(watched, &status, 0) < 0 && errno == EINTR) {
                }
                WriteAll(statusFd, &status, sizeof status);
                _exit(0);
            }
            if (watched < 0)
                error = errno;
        }
        signal(SIGPIPE, SIG_DFL);
        if (error == 0 && chdir(folder.c_str()) == 0)
            execv(file.c_str(), argv.data());
        if (error == 0)
            error = errno;
        WriteAll(report[1], &error, sizeof error);
        _exit(127);
    }

    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    const bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return forked && got == 0;
}

} // namespace

bool StartProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::string& workingDir)
{
    return Spawn(program, args, workingDir, -1);
}

ProcessWatch::ProcessWatch(ProcessWatch&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), code_(other.code_)
{
}

ProcessWatch& ProcessWatch::operator=(ProcessWatch&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        code_ = other.code_;
    }
    return *this;
}

ProcessWatch::~ProcessWatch()
{
    if (fd_ >= 0)
        close(fd_);
}

std::optional<int> ProcessWatch::Wait(std::chrono::milliseconds timeout)
{
    if (code_ || fd_ < 0)
        return code_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pollfd ready{fd_, POLLIN, 0};
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int n = poll(&ready, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (n > 0)
            break;
        if (n == 0 || errno != EINTR)
            return std::nullopt;
    }
    int status = 0;
    ssize_t got;
    while ((got = read(fd_, &status, sizeof status)) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof status))
        code_ = -1;
    else if (WIFEXITED(status))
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
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0)
        return std::nullopt;
    const bool started = Spawn(program, args, workingDir, status[1]);
    close(status[1]);
    if (!started) {
        close(status[0]);
        return std::nullopt;
    }
    return ProcessWatch(status[0]);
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
