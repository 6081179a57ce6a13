/*
 * Runs jetcopie as a child process through posix_spawn, with its standard output on a non-blocking
 * pipe and G_SLICE forced in its environment. WaitFor polls every 20 ms, draining the pipe and
 * calling waitpid until the child ends or the deadline passes, and kills the child at the
 * deadline. CopyApart removes the target before the copy and again after any failure. It then
 * turns the timeout, exit codes and signals into French vb::Errors through Unreadable.
 * CopierProgram and SetCopierProgram share one function-local static path.
 */
#include "platform/jet/JetCopie.h"

#include "platform/jet/CopyLimits.h"

#include "platform/vb/Error.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace jet {

namespace {

// Function-local static: a path set once stays for later calls; empty means the default beside the
// running program.
std::string& ChosenProgram()
{
    static std::string program;
    return program;
}

void RemoveTarget(const std::string& target)
{
    std::error_code ignore;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(target + suffix, ignore);
}

// With jetPath "a.mdb" and why "x", the description is "Impossible de lire le fichier Access
// 'a.mdb' : x."
[[noreturn]] void Unreadable(const std::string& jetPath, const std::string& why)
{
    throw vb::Error(vb::ErrUnspecified,
                    "Impossible de lire le fichier Access '" + jetPath + "' : " + why + ".", "jet");
}

// Appends what the child wrote on its standard output so far (the pipe is non-blocking).
void Drain(int output, std::string& read)
{
    // Stops when read returns 0 (no writer left) or -1 (nothing more for now on the non-blocking
    // pipe).
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(output, buffer, sizeof buffer)) > 0)
        read.append(buffer, static_cast<size_t>(got));
}

// The last line of a text, without its line end.
std::string LastLine(std::string text)
{
    // "a\nb\n" gives "b"; a text without a line end comes back whole, since npos + 1 wraps to 0.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

// The child's end, or nothing when it is still running at the deadline (it is then killed).
// What it writes on its standard output meanwhile is read into `output`.
std::optional<int> WaitFor(pid_t child, std::chrono::milliseconds limit, int pipe,
                           std::string& output)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (true) {
        // Draining each round keeps a full pipe from blocking the child's writes.
        Drain(pipe, output);
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            // Once more after the end, for what the child wrote last.
            Drain(pipe, output);
            return status;
        }
        // An interrupted waitpid is retried; any other failure gives status -1.
        if (ended < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            // The killed child is reaped, retrying on EINTR, so it is not left behind as a zombie.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

std::string CopierProgram()
{
    if (!ChosenProgram().empty())
        return ChosenProgram();
    std::error_code error;
    // /proc/self/exe names the running program, and jetcopie is looked for in its folder.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "jetcopie").string();
}

void SetCopierProgram(std::string path)
{
    ChosenProgram() = std::move(path);
}

void CopyApart(const std::string& jetPath, const std::string& target,
               std::chrono::milliseconds limit)
{
    // The copy starts with no file at target.
    RemoveTarget(target);
    const std::string program = CopierProgram();
    std::string name = "jetcopie";
    std::string source = jetPath;
    std::string destination = target;
    char* argv[] = {name.data(), source.data(), destination.data(), nullptr};
    int pipe[2];
    // O_CLOEXEC keeps both ends out of other spawned children; the dup2 below gives the child a
    // standard output without the flag.
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        Unreadable(jetPath,
                   std::string("impossible de démarrer la copie (") + std::strerror(errno) + ")");
    ::fcntl(pipe[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    // GLib's slice allocator (read before jetcopie's main) would end the reader without a word
    // at the memory limit: plain allocations let jetcopie say so.
    std::vector<std::string> variables{"G_SLICE=always-malloc"};
    // Any G_SLICE already set is dropped, so the forced value is the only one (8 is the length of
    // "G_SLICE=").
    for (char** variable = environ; *variable; ++variable)
        if (std::string_view(*variable).substr(0, 8) != "G_SLICE=")
            variables.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn returns the error number instead of setting errno, hence strerror(spawned).
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        Unreadable(jetPath, "impossible de démarrer le programme " + program + " (" +
                                std::strerror(spawned) + ")");
    }
    std::string output;
    const std::optional<int> status = WaitFor(child, limit, pipe[0], output);
    ::close(pipe[0]);
    // Only exit 0 counts as a complete copy.
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        return;
    // A killed or signalled child leaves its partial target behind, so it is removed here.
    RemoveTarget(target);
    if (!status)
        Unreadable(jetPath, "pas de réponse en " + std::to_string(limit.count()) + " ms");
    // For a refused value, the reason is the last line jetcopie wrote on its standard output.
    if (WIFEXITED(*status) && WEXITSTATUS(*status) == ExitRefusedValue)
        Unreadable(jetPath, LastLine(output));
    if (WIFEXITED(*status) && WEXITSTATUS(*status) == ExitOutOfMemory)
        Unreadable(jetPath, "le fichier est endommagé (sa lecture demandait plus de " +
                                std::to_string(CopyMemoryLimit >> 20) + " Mo de mémoire)");
    if (WIFSIGNALED(*status))
        Unreadable(jetPath, "le fichier est endommagé (la lecture s'est arrêtée sur le signal " +
                                std::to_string(WTERMSIG(*status)) + ")");
    // Any other end falls here, including exit 1, a usage error and a failed waitpid.
    Unreadable(jetPath, "le fichier est endommagé ou n'est pas un fichier Access");
}

} // namespace jet
