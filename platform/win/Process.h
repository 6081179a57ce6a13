#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace win {

// Starts the program detached (it outlives us and is never waited for) in the working folder.
// False when the program cannot be found or run or the folder does not exist.
bool StartProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::string& workingDir);

// A program started as our child, in a session of its own: it outlives the watch and this
// process, and while we run, its exit code comes back here. A program still running when its
// watch is dropped is reaped later, never left a zombie.
class ProcessWatch
{
public:
    ProcessWatch(ProcessWatch&& other) noexcept;
    ProcessWatch& operator=(ProcessWatch&& other) noexcept;
    ~ProcessWatch();

    // Becomes readable when the program has ended (for an event loop's notifier); -1 on a system
    // without process descriptors.
    int Descriptor() const { return fd_; }
    // Waits up to the timeout for the end: the exit code (128 + the signal's number when a signal
    // ended it, -1 when it cannot be learnt), or nothing while the program still runs.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

private:
    friend std::optional<ProcessWatch>
    StartWatchedProcess(const std::string&, const std::vector<std::string>&, const std::string&);
    ProcessWatch(int pid, int fd) : pid_(pid), fd_(fd) {}
    void Drop();

    int pid_ = -1;
    int fd_ = -1;
    std::optional<int> code_;
};

// Starts the program in the working folder, as StartProcess does, and watches it. Nothing when it
// cannot start.
std::optional<ProcessWatch> StartWatchedProcess(const std::string& program,
                                                const std::vector<std::string>& args,
                                                const std::string& workingDir);

// Opens a file or an address with the desktop's program for it (xdg-open), waiting a moment for
// the opener's answer: false when it cannot start or reports a failure within that moment; true
// when it succeeded or still runs then (it may wait, for hours, for the program it handed the
// file to).
bool ShellOpen(const std::string& fileOrAddress);

} // namespace win
