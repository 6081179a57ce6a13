#include "platform/comm/CommControl.h"

#include "tests/platform/ado/AsNobody.h"
#include "tests/platform/comm/Pty.h"
#include "tests/platform/vb/ErrorOf.h"

#include "platform/vb/Error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <termios.h>

namespace {

using comm::CommControl;
using comm::testing::Bytes;
using comm::testing::Pty;
using vb::testing::ErrorOf;
using namespace std::chrono_literals;

// A folder of its own for the links comN of a test.
class PortFolder
{
public:
    PortFolder()
    {
        path_ = std::filesystem::temp_directory_path() / "harnix-comm-ports";
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~PortFolder() { std::filesystem::remove_all(path_); }
    PortFolder(const PortFolder&) = delete;
    PortFolder& operator=(const PortFolder&) = delete;

    std::string Path() const { return path_.string(); }
    // Points port N at the device, as "ln -sf device comN" does.
    std::string Link(int port, const std::string& device) const
    {
        const auto link = path_ / ("com" + std::to_string(port));
        std::filesystem::remove(link);
        std::filesystem::create_symlink(device, link);
        return link.string();
    }

private:
    std::filesystem::path path_;
};

TEST(CommControl, PortNumberNamesTheSerialDeviceUnlessAPathIsGiven)
{
    CommControl port;
    EXPECT_EQ(port.Device(), "/dev/ttyS0");
    port.SetCommPort(3);
    EXPECT_EQ(port.Device(), "/dev/ttyS2");

    // The link comN of the port folder names port N's device, even one that is unplugged.
    PortFolder dossier;
    port.SetPortFolder(dossier.Path());
    EXPECT_EQ(port.Device(), "/dev/ttyS2") << "no link: the serial port of the number";
    const std::string com3 = dossier.Link(3, "/nonexistent/ttyUSB0");
    dossier.Link(1, "/dev/ttyACM0");
    EXPECT_EQ(port.Device(), com3);
    EXPECT_EQ(comm::DeviceOfPort(1, dossier.Path()), dossier.Path() + "/com1");
    EXPECT_EQ(comm::DeviceOfPort(2, dossier.Path()), "/dev/ttyS1");

    port.SetDevicePath("/dev/ttyUSB0");
    EXPECT_EQ(port.Device(), "/dev/ttyUSB0");
    EXPECT_EQ(ErrorOf([&] { port.SetCommPort(0); }), 380);
    EXPECT_EQ(port.Settings(), "9600,N,8,1");
}

TEST(CommControl, APortReachedThroughItsLinkCarriesTheBytes)
{
    Pty pty;
    PortFolder dossier;
    dossier.Link(2, pty.Path());
    CommControl port;
    port.SetPortFolder(dossier.Path());
    port.SetCommPort(2);
    port.SetPortOpen(true);
    port.SetOutput(Bytes("00 04"));
    EXPECT_EQ(pty.Read(), Bytes("00 04"));
    pty.Write(Bytes("2A"));
    ASSERT_TRUE(port.WaitForInput(10s));
    EXPECT_EQ(port.Input(), Bytes("2A"));
    EXPECT_EQ(ErrorOf([&] { port.SetPortFolder({}); }), comm::ErrPortOpen);
}

struct SettingsCase
{
    const char* text;
    speed_t speed;
    tcflag_t size;
    tcflag_t parity; // PARENB, PARODD, CMSPAR bits
    bool twoStopBits;
};

class CommSettings : public ::testing::TestWithParam<SettingsCase>
{
};

TEST_P(CommSettings, MakeARawLineOfThatSpeedSizeParityAndStopBits)
{
    const SettingsCase& c = GetParam();
    termios tio{};
    tio.c_lflag = ICANON | ECHO;
    tio.c_iflag = IXON | IXOFF | ICRNL;
    tio.c_cflag = CRTSCTS | CS8 | PARENB;
    comm::ApplySettings(tio, comm::ParseSettings(c.text));
    EXPECT_EQ(::cfgetispeed(&tio), c.speed);
    EXPECT_EQ(::cfgetospeed(&tio), c.speed);
    EXPECT_EQ(tio.c_cflag & CSIZE, c.size);
    EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.parity);
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStopBits);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u) << "no hardware handshaking";
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL), 0u) << "no software handshaking";
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u) << "raw bytes, no echo";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CommSettings,
    ::testing::Values(SettingsCase{"9600,N,8,1", B9600, CS8, 0, false},
                      SettingsCase{"19200,E,7,2", B19200, CS7, PARENB, true},
                      SettingsCase{"1200,o,8,1.5", B1200, CS8, PARENB | PARODD, true},
                      SettingsCase{"115200,S,5,1", B115200, CS5, PARENB | CMSPAR, false},
                      SettingsCase{" 4800 , m , 6 , 1 ", B4800, CS6, PARENB | PARODD | CMSPAR,
                                   false}));

// A pseudo-terminal keeps the speed and the stop bits (it has no bits to frame).
TEST(CommControl, OpeningAppliesTheSettingsToTheDevice)
{
    Pty pty;
    CommControl port;
    port.SetDevicePath(pty.Path());
    port.SetSettings("19200,N,8,2");
    port.SetPortOpen(true);
    termios tio{};
    ASSERT_EQ(::tcgetattr(pty.Slave(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B19200));
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);

    port.SetSettings("2400,N,8,1");
    ASSERT_EQ(::tcgetattr(pty.Slave(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B2400)) << "a change applies to the open line";
    EXPECT_EQ(tio.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(port.Settings(), "2400,N,8,1");
}

TEST(CommControl, RefusesSettingsTextsThatNameNoLine)
{
    CommControl port;
    for (const char* text : {"", "9600,N,8", "9600,N,8,1,1", "9601,N,8,1", "9600,X,8,1",
                             "9600,N,9,1", "9600,N,8,3", "fast,N,8,1", "9600,NN,8,1"}) {
        EXPECT_EQ(ErrorOf([&] { port.SetSettings(text); }), 380) << text;
    }
    EXPECT_EQ(port.Settings(), "9600,N,8,1") << "a refused text leaves the settings";
}

TEST(CommControl, SendsAndReceivesEveryByteValue)
{
    Pty pty;
    CommControl port;
    port.SetDevicePath(pty.Path());
    port.SetPortOpen(true);

    port.SetOutput(Bytes("00 04 FF 0A 0D"));
    EXPECT_EQ(pty.Read(), Bytes("00 04 FF 0A 0D")) << "no translation of line ends";

    EXPECT_EQ(port.InBufferCount(), 0);
    pty.Write(Bytes("FF FF 00 0D 0A 30 39"));
    ASSERT_TRUE(port.WaitForInput(10s));
    // The bytes may come in more than one read: wait for all of them, within a generous bound.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (port.InBufferCount() < 7 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(port.InBufferCount(), 7);
    EXPECT_EQ(port.Input(), Bytes("FF FF 00 0D 0A 30 39"));
    EXPECT_EQ(port.InBufferCount(), 0) << "Input takes what it returns";
    EXPECT_EQ(port.Input(), "");
}

TEST(CommControl, WaitBlocksWithoutSpinningAndWakesOnTheFirstByte)
{
    Pty pty;
    CommControl port;
    port.SetDevicePath(pty.Path());
    port.SetPortOpen(true);

    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    EXPECT_FALSE(port.WaitForInput(300ms));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 300ms);
    // The upper bound leaves a loaded machine its delays; it still tells a wait that ends at
    // its time from one that never ends.
    EXPECT_LT(waited, 3s);
    EXPECT_LT(double(std::clock() - cpuStart) / CLOCKS_PER_SEC, 0.05) << "the wait spun";

    std::thread sender([&] {
        std::this_thread::sleep_for(100ms);
        pty.Write(Bytes("42"));
    });
    const auto woken = std::chrono::steady_clock::now();
    EXPECT_TRUE(port.WaitForInput(5s));
    EXPECT_LT(std::chrono::steady_clock::now() - woken, 4s) << "woken by the byte, not the time";
    sender.join();
    EXPECT_EQ(port.InBufferCount(), 1);

    const auto again = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.WaitForInput(200ms)) << "bytes already in the buffer do not end a wait";
    EXPECT_GE(std::chrono::steady_clock::now() - again, 200ms);
    EXPECT_EQ(port.Input(), "B");
}

TEST(CommControl, ReportsItsErrorsWithTheControlsNumbers)
{
    Pty pty;
    CommControl port;
    EXPECT_EQ(ErrorOf([&] { port.Input(); }), comm::ErrPortNotOpen);
    EXPECT_EQ(ErrorOf([&] { port.SetOutput("x"); }), comm::ErrPortNotOpen);
    EXPECT_EQ(ErrorOf([&] { port.InBufferCount(); }), comm::ErrPortNotOpen);

    port.SetDevicePath("/nonexistent/ttyS9");
    EXPECT_EQ(ErrorOf([&] { port.SetPortOpen(true); }), comm::ErrHardwareNotAvailable);
    EXPECT_FALSE(port.PortOpen());

    const auto plainFile = std::filesystem::temp_directory_path() / "harnix-comm-plain";
    std::ofstream(plainFile) << "x";
    port.SetDevicePath(plainFile.string());
    EXPECT_EQ(ErrorOf([&] { port.SetPortOpen(true); }), comm::ErrHardwareNotAvailable);
    std::filesystem::remove(plainFile);

    port.SetDevicePath(pty.Path());
    port.SetPortOpen(true);
    EXPECT_EQ(ErrorOf([&] { port.SetPortOpen(true); }), comm::ErrPortAlreadyOpen);
    EXPECT_EQ(ErrorOf([&] { port.SetCommPort(2); }), comm::ErrPortOpen);
    EXPECT_EQ(ErrorOf([&] { port.SetDevicePath("/dev/null"); }), comm::ErrPortOpen);

    CommControl second;
    second.SetDevicePath(pty.Path());
    EXPECT_EQ(ErrorOf([&] { second.SetPortOpen(true); }), comm::ErrHardwareNotAvailable)
        << "one owner of a line at a time";

    port.SetPortOpen(false);
    EXPECT_FALSE(port.PortOpen());
    second.SetPortOpen(true);
    EXPECT_TRUE(second.PortOpen()) << "closing frees the line";
}

// The error that the call raises (number 0 and no text when it raises none).
vb::Error Raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::Error& e) {
        return e;
    }
    return vb::Error(0, {});
}

// A port that could not be opened says why, and so does every operation that then finds it
// closed, instead of only saying that it is closed.
TEST(CommControl, APortThatCannotOpenSaysWhyInTheNextOperationsError)
{
    Pty occupe;
    CommControl proprietaire;
    proprietaire.SetDevicePath(occupe.Path());
    proprietaire.SetPortOpen(true);
    PortFolder dossier;
    const auto plainFile = std::filesystem::temp_directory_path() / "harnix-comm-plain";
    std::ofstream(plainFile) << "x";
    struct Cas
    {
        std::string nom;
        std::string device; // empty: port 1 through the link com1 of the folder
        std::string cause;
    } cas[] = {
        {"missing", "/nonexistent/ttyUSB9",
         "le périphérique /nonexistent/ttyUSB9 n'existe pas (lecteur débranché ?)"},
        {"link to a missing device", "",
         "le lien " + dossier.Link(1, "/nonexistent/ttyUSB7") +
             " désigne /nonexistent/ttyUSB7, qui n'existe pas (lecteur débranché ?)"},
        {"busy", occupe.Path(),
         "le périphérique " + occupe.Path() + " est déjà utilisé par un autre programme"},
        {"not a serial line", plainFile.string(),
         "le périphérique " + plainFile.string() + " n'est pas une ligne série"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        CommControl port;
        port.SetPortFolder(dossier.Path());
        port.SetDevicePath(c.device);
        const vb::Error ouverture = Raised([&] { port.SetPortOpen(true); });
        EXPECT_EQ(ouverture.Number(), comm::ErrHardwareNotAvailable);
        EXPECT_EQ(ouverture.Description(), "Impossible d'ouvrir le port 1 : " + c.cause);
        EXPECT_FALSE(port.PortOpen());

        const vb::Error envoi = Raised([&] { port.SetOutput(Bytes("00")); });
        EXPECT_EQ(envoi.Number(), comm::ErrPortNotOpen);
        EXPECT_EQ(envoi.Description(), "Opération valide uniquement lorsque le port est ouvert. "
                                       "Impossible d'ouvrir le port 1 : " +
                                           c.cause);
        EXPECT_EQ(Raised([&] { port.InBufferCount(); }).Description(), envoi.Description());
    }
    std::filesystem::remove(plainFile);

    // A port closed on purpose, or never opened, has nothing more to say.
    proprietaire.SetPortOpen(false);
    EXPECT_EQ(Raised([&] { proprietaire.Input(); }).Description(),
              "Opération valide uniquement lorsque le port est ouvert");
}

// A device that refuses this user names the group that gives access to it (dialout for the
// serial devices of Debian). The owner is refused a device that only its group may use; root is
// refused nothing, so the case then takes the rights of nobody, on a device of the group dialout.
TEST(CommControl, AccessRefusedNamesTheGroupToJoin)
{
    Pty pty;
    if (::geteuid() == 0) {
        const group* dialout = ::getgrnam("dialout");
        if (dialout == nullptr)
            GTEST_SKIP() << "running as root on a system without the group dialout";
        ASSERT_EQ(::chown(pty.Path().c_str(), uid_t(-1), dialout->gr_gid), 0);
    }
    ASSERT_EQ(::chmod(pty.Path().c_str(), S_IRGRP | S_IWGRP), 0);
    struct stat info;
    ASSERT_EQ(::stat(pty.Path().c_str(), &info), 0);
    const group* groupe = ::getgrgid(info.st_gid);
    ASSERT_NE(groupe, nullptr);
    const std::string nomGroupe = groupe->gr_name;

    std::string utilisateur, description;
    {
        ado::testing::AsNobody nobody;
        utilisateur = ::getpwuid(::geteuid())->pw_name;
        CommControl port;
        port.SetDevicePath(pty.Path());
        EXPECT_EQ(ErrorOf([&] { port.SetPortOpen(true); }), comm::ErrHardwareNotAvailable);
        description = Raised([&] { port.SetOutput("x"); }).Description();
    }
    EXPECT_EQ(description, "Opération valide uniquement lorsque le port est ouvert. Impossible "
                           "d'ouvrir le port 1 : accès refusé au périphérique " +
                               pty.Path() + " : ajoutez l'utilisateur " + utilisateur +
                               " au groupe " + nomGroupe + " (puis ouvrez une nouvelle session)");
}

// The far end goes away (an unplugged reader): the failing operation says so and closes the
// port, which opens again on the device put back; a port whose line hung up between two uses is
// found closed before it is used.
TEST(CommControl, ADeviceThatWentAwayClosesThePortAndItOpensAgain)
{
    PortFolder dossier;
    CommControl port;
    port.SetPortFolder(dossier.Path());
    auto attendu = [&](const std::string& quoi) {
        return "Le périphérique " + dossier.Path() + "/com1 a été retiré ou ne répond plus (" +
               quoi + ")";
    };
    struct Cas
    {
        const char* nom;
        std::function<void()> operation;
        std::string description;
    } cas[] = {
        {"send", [&] { port.SetOutput("x"); }, attendu(std::strerror(EIO))},
        {"wait", [&] { port.WaitForInput(1s); }, attendu("ligne raccrochée")},
        {"count", [&] { port.InBufferCount(); }, attendu("ligne raccrochée")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Pty lecteur;
        dossier.Link(1, lecteur.Path());
        port.SetPortOpen(true);
        EXPECT_FALSE(port.CloseIfGone()) << "a line that is there stays open";
        lecteur.CloseMaster();
        const vb::Error erreur = Raised(c.operation);
        EXPECT_EQ(erreur.Number(), comm::ErrReadWrite);
        EXPECT_EQ(erreur.Description(), c.description);
        EXPECT_FALSE(port.PortOpen());
        EXPECT_EQ(Raised([&] { port.Input(); }).Description(),
                  "Opération valide uniquement lorsque le port est ouvert. " + c.description);
    }

    Pty lecteur;
    dossier.Link(1, lecteur.Path());
    port.SetPortOpen(true);
    lecteur.CloseMaster();
    EXPECT_TRUE(port.CloseIfGone());
    EXPECT_FALSE(port.PortOpen());

    // Put back (the new pseudo-terminal behind the same link): the port opens and carries bytes.
    Pty retour;
    dossier.Link(1, retour.Path());
    port.SetPortOpen(true);
    port.SetOutput(Bytes("00"));
    EXPECT_EQ(retour.Read(), Bytes("00"));
}

} // namespace
