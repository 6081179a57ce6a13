/*
 * Drives a serial line as a comm control. Its setters are refused while the port is open, and the
 * device comes from an explicit path, from a "comN" link in a folder, or from /dev/ttyS. Opening
 * takes a non-blocking descriptor, checks that it is a terminal, locks it exclusively and applies
 * the line settings. Receive moves the bytes waiting on the device into buffer_, which Input
 * empties and InBufferCount measures. A hang-up or lost device closes the port and keeps the
 * reason in closedBecause_, which RequireOpen then adds to every later refusal.
 */
#include "platform/comm/CommControl.h"

#include "platform/vb/Error.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace comm {

namespace {

// Appends the system's text for `error` when it is nonzero; it always throws vb::Error.
[[noreturn]] void Fail(int32_t number, const std::string& description, int error = 0)
{
    throw vb::Error(number,
                    error != 0 ? description + " (" + std::strerror(error) + ")" : description);
}

// The failures that mean the device is no longer there.
bool DeviceGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV;
}

std::string GroupName(gid_t gid)
{
    std::vector<char> space(4096);
    group entry{};
    group* found = nullptr;
    // When the lookup fails or the group is unknown, the numeric gid is used instead.
    if (::getgrgid_r(gid, &entry, space.data(), space.size(), &found) != 0 || !found)
        return std::to_string(gid);
    return found->gr_name;
}

std::string UserName()
{
    std::vector<char> space(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, space.data(), space.size(), &found) != 0 || !found)
        return "l'utilisateur";
    return std::string("l'utilisateur ") + found->pw_name;
}

// What gives access to a device that refused it: its group, when the group may read and write
// it (dialout for the serial devices of Debian).
std::string AccessAdvice(const std::string& device)
{
    // Advice is given only when the group may both read and write the device; otherwise only
    // "insufficient rights" is reported.
    struct stat info;
    if (::stat(device.c_str(), &info) != 0 ||
        (info.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return " (droits insuffisants)";
    return " : ajoutez " + UserName() + " au groupe " + GroupName(info.st_gid) +
           " (puis ouvrez une nouvelle session)";
}

// Why the device could not be opened, in words that say what to do about it.
std::string OpenFailure(const std::string& device, int error)
{
    switch (error) {
    case ENOENT: {
        std::error_code ignored;
        // A dangling link gets its own message, which names the target that is missing.
        if (std::filesystem::is_symlink(device, ignored))
            return "le lien " + device + " désigne " +
                   std::filesystem::read_symlink(device, ignored).string() +
                   ", qui n'existe pas (lecteur débranché ?)";
        return "le périphérique " + device + " n'existe pas (lecteur débranché ?)";
    }
    case ENXIO:
    case ENODEV:
    case EIO:
        return "le périphérique " + device + " ne répond pas (lecteur débranché ?)";
    case EACCES:
    case EPERM:
        return "accès refusé au périphérique " + device + AccessAdvice(device);
    case EBUSY:
    case EWOULDBLOCK:
        return "le périphérique " + device + " est déjà utilisé par un autre programme";
    default:
        return "le périphérique " + device + " n'est pas disponible (" + std::strerror(error) + ")";
    }
}

} // namespace

std::string DeviceOfPort(int port, const std::string& folder)
{
    if (!folder.empty()) {
        const std::filesystem::path link =
            std::filesystem::path(folder) / ("com" + std::to_string(port));
        std::error_code error;
        // symlink_status looks at the link itself, so a link whose target is gone is still chosen;
        // opening it later reports the missing target.
        const auto type = std::filesystem::symlink_status(link, error).type();
        if (type != std::filesystem::file_type::not_found &&
            type != std::filesystem::file_type::none)
            return link.string();
    }
    // Without a link, port 1 maps to /dev/ttyS0 and port 2 to /dev/ttyS1.
    return "/dev/ttyS" + std::to_string(port - 1);
}

CommControl::~CommControl()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void CommControl::SetCommPort(int16_t port)
{
    if (PortOpen())
        Fail(ErrPortOpen, "Opération non valide lorsque le port est ouvert");
    if (port < 1)
        Fail(vb::ErrInvalidPropertyValue, vb::ErrorDescription(vb::ErrInvalidPropertyValue));
    port_ = port;
    // A new configuration drops the reason for the last close, so later refusals do not repeat it.
    closedBecause_.clear();
}

void CommControl::SetDevicePath(const std::string& path)
{
    if (PortOpen())
        Fail(ErrPortOpen, "Opération non valide lorsque le port est ouvert");
    devicePath_ = path;
    closedBecause_.clear();
}

void CommControl::SetPortFolder(const std::string& folder)
{
    if (PortOpen())
        Fail(ErrPortOpen, "Opération non valide lorsque le port est ouvert");
    portFolder_ = folder;
    closedBecause_.clear();
}

std::string CommControl::Device() const
{
    return devicePath_.empty() ? DeviceOfPort(port_, portFolder_) : devicePath_;
}

void CommControl::SetSettings(const std::string& settings)
{
    // Parsed before anything changes, so a bad string raises and leaves both the line and
    // settings_ as they were.
    const LineSettings parsed = ParseSettings(settings);
    if (PortOpen())
        Configure(parsed);
    settings_ = settings;
}

void CommControl::Close(const std::string& why)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // Bytes received before closing are discarded.
    buffer_.clear();
    closedBecause_ = why;
}

void CommControl::SetPortOpen(bool open)
{
    if (!open) {
        Close({});
        return;
    }
    if (PortOpen())
        Fail(ErrPortAlreadyOpen, "Port déjà ouvert");

    const LineSettings parsed = ParseSettings(settings_);
    const std::string device = Device();
    // Kept for the operations that need the port open, which then say why it is not.
    auto refusal = [&](const std::string& cause) {
        closedBecause_ = "Impossible d'ouvrir le port " + std::to_string(port_) + " : " + cause;
        return vb::Error(ErrHardwareNotAvailable, closedBecause_);
    };
    // O_NONBLOCK makes reads and writes return EAGAIN instead of waiting; O_NOCTTY keeps the line
    // from becoming the process's controlling terminal.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw refusal(OpenFailure(device, errno));
    if (!::isatty(fd)) {
        ::close(fd);
        throw refusal("le périphérique " + device + " n'est pas une ligne série");
    }
    // One owner at a time, as a serial port has.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close, which may change it.
        const int error = errno;
        ::close(fd);
        throw refusal(OpenFailure(device, error));
    }
    fd_ = fd;
    closedBecause_.clear();
    try {
        Configure(parsed);
    } catch (const vb::Error& error) {
        // Close clears closedBecause_, and refusal then sets it to the configuration error.
        Close({});
        throw refusal(error.Description());
    }
}

bool CommControl::CloseIfGone()
{
    if (fd_ < 0)
        return false;
    pollfd p{fd_, POLLIN, 0};
    // A zero timeout only checks the current state. It returns true only when this call closed the
    // port.
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return false;
    Close("Le périphérique " + Device() + " a raccroché (lecteur débranché ?)");
    return true;
}

void CommControl::Lost(int error)
{
    const std::string why = "Le périphérique " + Device() + " a été retiré ou ne répond plus (" +
                            (error != 0 ? std::strerror(error) : "ligne raccrochée") + ")";
    Close(why);
    // Lost always throws after closing, so code that follows a call to it in this file never runs
    // for that case.
    Fail(ErrReadWrite, why);
}

void CommControl::Configure(const LineSettings& settings)
{
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0)
        Fail(ErrHardwareNotAvailable, "Impossible de lire les paramètres de la ligne", errno);
    ApplySettings(tio, settings);
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0)
        Fail(ErrHardwareNotAvailable, "Impossible d'appliquer les paramètres de la ligne", errno);
}

void CommControl::RequireOpen() const
{
    if (PortOpen())
        return;
    const std::string description = "Opération valide uniquement lorsque le port est ouvert";
    Fail(ErrPortNotOpen,
         closedBecause_.empty() ? description : description + ". " + closedBecause_);
}

void CommControl::SetOutput(const std::string& bytes)
{
    RequireOpen();
    size_t sent = 0;
    // Loops because write may accept only part of the bytes.
    while (sent < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            // A device that stays unwritable for one second is reported as refusing bytes.
            const int ready = ::poll(&p, 1, 1000);
            if (ready > 0 && (p.revents & POLLOUT))
                continue;
            if (ready > 0 && (p.revents & (POLLHUP | POLLERR)))
                Lost(0);
            Fail(ErrReadWrite, "Le périphérique n'accepte plus d'octets");
        }
        if (n < 0 && DeviceGone(errno))
            Lost(errno);
        Fail(ErrReadWrite, "Erreur d'écriture sur le périphérique", errno);
    }
}

void CommControl::Receive()
{
    char chunk[512];
    for (;;) {
        // Reads until the device has nothing more. Callers check that the port is open first.
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) {
            // Nothing to read, or a line that hung up, which reads as nothing for ever.
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)))
                Lost(0);
            return;
        }
        // EAGAIN means everything waiting has been read.
        if (errno == EAGAIN)
            return;
        if (DeviceGone(errno))
            Lost(errno);
        Fail(ErrReadWrite, "Erreur de lecture du périphérique", errno);
    }
}

std::string CommControl::Input()
{
    RequireOpen();
    Receive();
    std::string taken;
    // The swap returns the buffer's bytes and leaves it empty in one step.
    taken.swap(buffer_);
    return taken;
}

int CommControl::InBufferCount()
{
    RequireOpen();
    Receive();
    return int(buffer_.size());
}

bool CommControl::WaitForInput(std::chrono::milliseconds most)
{
    RequireOpen();
    // The device reports bytes that it holds and the buffer does not have yet.
    pollfd p{fd_, POLLIN, 0};
    // A negative wait is treated as zero.
    const int ready = ::poll(&p, 1, int(most.count() < 0 ? 0 : most.count()));
    if (ready < 0 && errno != EINTR)
        Fail(ErrReadWrite, "Erreur d'attente du périphérique", errno);
    // A timeout or an interrupted wait reports no input.
    if (ready <= 0)
        return false;
    const size_t before = buffer_.size();
    Receive();
    // A line that hung up gives no more bytes; waiting on would only spin.
    if (buffer_.size() == before && (p.revents & (POLLHUP | POLLERR)))
        Lost(0);
    // Returns true only when new bytes arrived in the buffer.
    return buffer_.size() > before;
}

} // namespace comm
