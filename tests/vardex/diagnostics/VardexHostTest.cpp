// A host's edges with libvardex.so: a host that ends with objects still held, ends while the
// server floods it or while its listener is busy, or forks under a flood. Each host is the
// program vardexhost in its own process, against the report-server double; its exit status, its
// lines and the sanitizers' reports on its standard error are checked.

#include "platform/com/Atl.h"
#include "tests/vardex/diagnostics/ServerDouble.h"
#include "tests/vardex/diagnostics/VardexRegistration.h"
#include "vardex/diagnostics/VeltrixDiagnosticsLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The host's environment: the test's own, made before the fork, since the forked test process
// must not allocate before its exec. The forking host runs without AddressSanitizer's leak check
// at exit: its child's would look for the parent's threads, which did not follow it, and report
// as leaked what only they held. Its calls and its exit are checked all the same. ThreadSanitizer's
// own second of wait at a process's exit (atexit_sleep_ms) is left out of the host's, whose exit
// is timed.
std::vector<std::string> HostEnvironment(const std::string& mode,
                                         const std::vector<std::string>& extra)
{
    std::vector<std::string> environment = extra;
    for (char** variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    for (std::string& variable : environment) {
        if (mode == "fork" && variable.starts_with("ASAN_OPTIONS="))
            variable += ":detect_leaks=0";
        if (variable.starts_with("TSAN_OPTIONS="))
            variable += ":atexit_sleep_ms=0";
    }
    return environment;
}

// What a run of the host gets besides its mode and the reference: a library it loads first, and
// variables put before the test's own environment.
struct HostExtras
{
    std::string library;
    std::vector<std::string> environment;
};

// One run of the host program: its lines as they come, then its end.
class Host
{
public:
    Host(const std::string& mode, const std::string& reference, const HostExtras& extras = {})
    {
        char pattern[] = "/tmp/vardexhost-stderr-XXXXXX";
        m_errors = ::mkstemp(pattern);
        ::unlink(pattern);
        int input[2];
        int output[2];
        EXPECT_EQ(::pipe(input), 0);
        EXPECT_EQ(::pipe(output), 0);
        std::vector<std::string> environment = HostEnvironment(mode, extras.environment);
        std::vector<char*> variables;
        for (std::string& variable : environment)
            variables.push_back(variable.data());
        variables.push_back(nullptr);
        // The modes of a host that uses CORBA itself run the host that links the ORB.
        const char* program = mode.starts_with("orb-") || mode.starts_with("destroy-")
                                  ? VARDEX_ORB_HOST
                                  : VARDEX_HOST;
        std::vector<char*> arguments = {const_cast<char*>(program), const_cast<char*>(mode.c_str()),
                                        const_cast<char*>(reference.c_str())};
        if (!extras.library.empty())
            arguments.push_back(const_cast<char*>(extras.library.c_str()));
        arguments.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            // A program starts with SIGPIPE's default, which the test's own ORB changed.
            ::signal(SIGPIPE, SIG_DFL);
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            ::dup2(m_errors, STDERR_FILENO);
            for (int end : {input[0], input[1], output[0], output[1]})
                ::close(end);
            ::execve(program, arguments.data(), variables.data());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        m_output = output[0];
    }
    ~Host()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_input);
        ::close(m_output);
        ::close(m_errors);
    }

    // Writes a line to the program's input.
    void Tell(const std::string& line)
    {
        std::string text = line + "\n";
        EXPECT_EQ(::write(m_input, text.data(), text.size()), ssize_t(text.size()));
    }

    // The next line, or "" at the end of the output or after 60 s.
    std::string NextLine()
    {
        std::string line;
        for (;;) {
            pollfd ready{m_output, POLLIN, 0};
            char c;
            if (::poll(&ready, 1, 60000) <= 0 || ::read(m_output, &c, 1) != 1)
                return line;
            if (c == '\n')
                break;
            line += c;
        }
        m_lines.push_back(line);
        return line;
    }
    // Every line up to the end of the output.
    std::vector<std::string> Rest()
    {
        while (!NextLine().empty()) {
        }
        return m_lines;
    }
    // The exit status, once the program ended.
    int Wait()
    {
        int status = -1;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }
    // The exit status, or -1 when the program has not ended within the limit (it is killed).
    int WaitAtMost(std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        int status = -1;
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline)
                return -1;
            std::this_thread::sleep_for(10ms);
        }
        m_pid = -1;
        return status;
    }
    std::string Errors() const
    {
        std::string text;
        char buffer[4096];
        ssize_t got;
        ::lseek(m_errors, 0, SEEK_SET);
        while ((got = ::read(m_errors, buffer, sizeof buffer)) > 0)
            text.append(buffer, std::size_t(got));
        return text;
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    int m_errors = -1;
    std::vector<std::string> m_lines;
};

// A TCP port of the loopback that nothing listens on now.
int FreePort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(probe);
    return ntohs(address.sin_port);
}

// Whether something accepts connections on the loopback's port.
bool Reachable(int port)
{
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    const bool reached =
        ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(client);
    return reached;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The words of a line.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

class VardexHost : public VardexRegistryFixture
{
protected:
    void SetUp() override
    {
        VardexRegistryFixture::SetUp();
        if (IsSkipped())
            return;
        // The error report component, which gives the host's failed calls their error
        // information.
        const std::string command =
            std::string(REGSVR) + " '" + ERROR_REPORT_COMPONENT + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        int argc = 0;
        m_orb = CORBA::ORB_init(argc, nullptr, "");
        m_server = std::make_unique<ServerDouble>(m_orb);
    }
    void TearDown() override
    {
        StopFlood();
        m_server.reset();
        VardexRegistryFixture::TearDown();
    }

    // The server sends messages to its listeners until the host is gone.
    void StartFlood()
    {
        m_flood = std::thread([this] {
            try {
                m_server->Control()->sendMessages(L"SQL", 1, L"flood", 1000000);
            } catch (const CORBA::Exception&) {
                // the host went away under it
            }
        });
    }
    void StopFlood()
    {
        if (m_flood.joinable()) {
            m_server->Kill();
            m_flood.join();
        }
    }

    // Runs the host up to its registration; the server then sends one message, or floods.
    std::unique_ptr<Host> Run(const std::string& mode, bool flood, const HostExtras& extras = {})
    {
        auto host = std::make_unique<Host>(mode, m_server->FactoryReference(), extras);
        EXPECT_EQ(host->NextLine(), "registered") << host->Errors();
        if (flood)
            StartFlood();
        else
            m_server->Control()->sendMessage(L"SQL", 1, L"one");
        return host;
    }

    // A new server for the next host: the last one would keep its input open.
    void RenewServer()
    {
        StopFlood();
        m_server.reset();
        m_server = std::make_unique<ServerDouble>(m_orb);
    }

    static void ExpectCleanEnd(Host& host, int status)
    {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                                   << host.Errors();
        std::string errors = host.Errors();
        for (const char* report :
             {"ThreadSanitizer", "AddressSanitizer", "LeakSanitizer", "double free", "JTCThread"})
            EXPECT_EQ(errors.find(report), std::string::npos) << errors;
    }

    CORBA::ORB_var m_orb;
    std::unique_ptr<ServerDouble> m_server;
    std::thread m_flood;
};

// A host whose global unregisters and releases after main returned, or never lets its object go;
// with the server quiet, flooding, or the listener in a long call. The end never crashes nor
// touches what went: a call after the end began fails with CO_E_SERVER_STOPPING and says why,
// and a relay still running after 2 s does not hold the exit up.
TEST_F(VardexHost, EndsCleanlyWithObjectsStillHeld)
{
    struct Case
    {
        const char* mode;
        bool flood;
        bool unregistersAtExit;
    };
    const Case cases[] = {{"unregister-at-exit", false, true},
                          {"never-released", false, false},
                          {"flood", true, true},
                          {"slow", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::unique_ptr<Host> host = Run(c.mode, c.flood);
        EXPECT_EQ(host->NextLine(), "main-returns");
        Clock::time_point returned = Clock::now();
        std::vector<std::string> lines = host->Rest();
        int status = host->Wait();
        auto exitTime = Clock::now() - returned;
        ExpectCleanEnd(*host, status);
        std::vector<std::string> expected = {"registered", "main-returns"};
        if (c.unregistersAtExit) {
            expected.push_back("unregister-at-exit 0x80004028 The process is ending: Vardex serves "
                               "no more calls.");
            expected.push_back("released-at-exit");
        }
        EXPECT_EQ(lines, expected);
        // The relays get 2 s at most (the ORB's shutdown included); the listener's call lasts
        // 6 s. The whole exit ends within 2.5 s.
        EXPECT_LT(exitTime, 2500ms);
        StopFlood();
        m_server.reset(); // before the next one, which would keep its input open
        m_server = std::make_unique<ServerDouble>(m_orb);
    }
}

// A host that is a CORBA program itself keeps its ORB: it starts the ORB before or after
// Vardex, and after main returned (Vardex's end behind it) its ORB still runs, serves its remote
// call, and shuts down and is destroyed by the host, without a try block; the host's own
// destruction of its ORB, while Vardex is still registered, finds nothing of Vardex's. Each ends
// with status 0 within 2.5 s of main's return.
TEST_F(VardexHost, AHostKeepsItsOwnOrbToItsEnd)
{
    const std::vector<std::string> hostEnd = {"host-orb-running yes", "host-call ready",
                                              "host-orb-destroyed"};
    const std::string unregisterAtExit =
        "unregister-at-exit 0x80004028 The process is ending: Vardex serves no more calls.";
    struct Case
    {
        const char* mode;
        std::vector<std::string> atExit;
    };
    const Case cases[] = {
        {"orb-before", {unregisterAtExit, "released-at-exit"}},
        {"orb-after", {unregisterAtExit, "released-at-exit"}},
        {"destroy-at-exit", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::unique_ptr<Host> host = Run(c.mode, false);
        EXPECT_EQ(host->NextLine(), "main-returns");
        const Clock::time_point returned = Clock::now();
        std::vector<std::string> lines = host->Rest();
        const int status = host->WaitAtMost(10s);
        EXPECT_LT(Clock::now() - returned, 2500ms);
        ExpectCleanEnd(*host, status);
        std::vector<std::string> expected = {"registered", "main-returns"};
        expected.insert(expected.end(), c.atExit.begin(), c.atExit.end());
        expected.insert(expected.end(), hostEnd.begin(), hostEnd.end());
        EXPECT_EQ(lines, expected);
        m_server.reset();
        m_server = std::make_unique<ServerDouble>(m_orb);
    }
}

// A host that destroys its ORB while Vardex is registered: the ORB finds nothing of Vardex's
// left, the host goes on, and Vardex's next call fails and says why.
TEST_F(VardexHost, AHostMayDestroyItsOrbWhileRegistered)
{
    std::unique_ptr<Host> host = Run("destroy-during", false);
    std::vector<std::string> lines = host->Rest();
    const int status = host->WaitAtMost(10s);
    ExpectCleanEnd(*host, status);
    ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[1], "host-orb-running yes");
    EXPECT_EQ(lines[2], "host-call ready");
    EXPECT_EQ(lines[3], "host-orb-destroyed");
    const std::vector<std::string> words = Words(lines[4]);
    ASSERT_GE(words.size(), 3u) << lines[4];
    EXPECT_EQ(words[0], "unregister-after-destroy");
    EXPECT_EQ(words[1].substr(0, 3), "0x8") << lines[4];
    EXPECT_NE(words[2], "-") << "no error information: " << lines[4];
    EXPECT_EQ(lines[5], "main-returns");
}

// The end waits for nothing beyond its 2 s: not for another thread's call into a stopped server
// without a limit, nor, when the listener itself calls exit(), for the relay it runs on.
TEST_F(VardexHost, TheEndWaitsAtMostItsTwoSeconds)
{
    {
        SCOPED_TRACE("exit-in-call");
        std::unique_ptr<Host> host = Run("exit-in-call", false);
        ASSERT_EQ(host->NextLine(), "pause-server");
        m_server->Pause();
        host->Tell("paused");
        EXPECT_EQ(host->NextLine(), "exiting");
        const Clock::time_point exiting = Clock::now();
        const int status = host->WaitAtMost(10s);
        EXPECT_LT(Clock::now() - exiting, 2500ms);
        ExpectCleanEnd(*host, status);
        m_server->Resume();
    }
    m_server.reset();
    m_server = std::make_unique<ServerDouble>(m_orb);
    {
        SCOPED_TRACE("exit-in-listener");
        std::unique_ptr<Host> host = Run("exit-in-listener", false);
        EXPECT_EQ(host->NextLine(), "listener-exits");
        const Clock::time_point exiting = Clock::now();
        const int status = host->WaitAtMost(10s);
        // Its own relay is not waited for: far less than the 2 s the others get.
        EXPECT_LT(Clock::now() - exiting, 1500ms);
        ExpectCleanEnd(*host, status);
    }
}

// A listener that calls exit() while another relay is in the listener: the end waits for that
// relay only, and ends once it returned (150 ms), each of ten times.
TEST_F(VardexHost, ExitFromAListenerWaitsOnlyForTheOtherRelay)
{
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        std::unique_ptr<Host> host = Run("exit-beside-relay", false);
        m_server->Control()->sendMessage(L"SQL", 1, L"hold");
        EXPECT_EQ(host->NextLine(), "listener-exits");
        const Clock::time_point exiting = Clock::now();
        const int status = host->WaitAtMost(10s);
        EXPECT_LT(Clock::now() - exiting, 500ms);
        ExpectCleanEnd(*host, status);
        RenewServer();
    }
}

// The server answers a call with an exception once the host's exit steps began, while a global
// destructor of the host takes its time (Vardex's own statics gone by then): main returning, or
// another thread calling exit(). The call answers that the process is ending and reaches nothing
// of Vardex's that went; the host ends with status 0.
TEST_F(VardexHost, ALateServerExceptionDuringTheExitReachesNothingThatWent)
{
    for (const std::string mode : {"late-exception", "late-exception-exit"}) {
        SCOPED_TRACE(mode);
        m_server->Control()->raiseOther("getTopics", "NO_PERMISSION");
        std::unique_ptr<Host> host = Run(mode, false);
        EXPECT_EQ(host->NextLine(), "get_Topics-before 0x80070005");
        ASSERT_EQ(host->NextLine(), "pause-server");
        m_server->Pause();
        host->Tell("paused");
        EXPECT_EQ(host->NextLine(), mode == "late-exception" ? "main-returns" : "exiting");
        const Clock::time_point exiting = Clock::now();
        EXPECT_EQ(host->NextLine(), "slow-destructor");
        m_server->Resume();
        const std::vector<std::string> lines = host->Rest();
        const int status = host->WaitAtMost(10s);
        EXPECT_LT(Clock::now() - exiting, 2500ms);
        ExpectCleanEnd(*host, status);
        EXPECT_TRUE(Contains(lines, "get_Topics 0x80004028 The process is ending: Vardex serves "
                                    "no more calls."))
            << ::testing::PrintToString(lines);
        RenewServer();
    }
}

// A host that loaded a library whose dynamic section is read-only, and that links the ORB: the
// end reads which libraries it needs and ends cleanly.
TEST_F(VardexHost, AHostWithAReadOnlyDynamicSectionEndsCleanly)
{
    std::unique_ptr<Host> host = Run("unregister-at-exit", false, {READ_ONLY_DYNAMIC_LIBRARY, {}});
    EXPECT_EQ(host->NextLine(), "main-returns");
    const Clock::time_point returned = Clock::now();
    host->Rest();
    const int status = host->WaitAtMost(10s);
    EXPECT_LT(Clock::now() - returned, 2500ms);
    ExpectCleanEnd(*host, status);
}

// A host that unregisters, destroys its ORB and starts another: a new Vardex object registers
// under the ORB of now and receives the server's message.
TEST_F(VardexHost, RegistrationsWorkUnderTheOrbAHostStartedAgain)
{
    std::unique_ptr<Host> host = Run("orb-renew", false);
    EXPECT_EQ(host->NextLine(), "host-orb-running yes");
    EXPECT_EQ(host->NextLine(), "host-call ready");
    EXPECT_EQ(host->NextLine(), "host-orb-destroyed");
    const std::string registered = host->NextLine();
    EXPECT_EQ(registered, "register-after-renew 0x00000000 -");
    if (registered.starts_with("register-after-renew 0x00000000"))
        m_server->Control()->sendMessage(L"SQL", 1, L"again");
    const std::vector<std::string> lines = host->Rest();
    const int status = host->WaitAtMost(10s);
    ExpectCleanEnd(*host, status);
    EXPECT_TRUE(Contains(lines, "message-after-renew yes")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Contains(lines, "main-returns")) << ::testing::PrintToString(lines);
}

// A host's own end point is kept in the two ways the README gives: the host starts its ORB with
// its options before Vardex, or the options come from the ORB's environment, which Vardex's start
// of the ORB reads too. The ORB's start leaves SIGPIPE ignored for the whole process.
TEST_F(VardexHost, AHostKeepsItsOrbOptionsInTheReadmesOrder)
{
    for (const std::string mode : {"orb-endpoint", "orb-endpoint-env"}) {
        SCOPED_TRACE(mode);
        const std::string port = std::to_string(FreePort());
        const std::string variable = mode == "orb-endpoint"
                                         ? "VARDEX_HOST_PORT=" + port
                                         : "ORBendPoint=giop:tcp:127.0.0.1:" + port;
        std::unique_ptr<Host> host = Run(mode, false, {{}, {variable}});
        if (mode == "orb-endpoint-env")
            EXPECT_EQ(host->NextLine(), "sigpipe default ignored");
        else
            EXPECT_EQ(host->NextLine().substr(0, 7), "sigpipe");
        ASSERT_EQ(host->NextLine(), "listening") << host->Errors();
        EXPECT_TRUE(Reachable(std::stoi(port)));
        host->Tell("go");
        host->Rest();
        const int status = host->WaitAtMost(10s);
        ExpectCleanEnd(*host, status);
        RenewServer();
    }
}

// The README's steps: both components registered, the resource folder on the library search
// path. A failure's description then reads as the message's text; without that folder it is the
// message's number.
TEST_F(VardexHost, ErrorDescriptionsReadAsTextAfterTheReadmesSteps)
{
    struct Case
    {
        std::vector<std::string> environment;
        const char* expected;
    };
    const Case cases[] = {
        {{std::string("LD_LIBRARY_PATH=") + VARDEX_RESOURCE_DIR},
         "describe 0x80042A27 The report server's service factory could not be reached."},
        {{}, "describe 0x80042A27 47014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Host host("describe", m_server->FactoryReference(), {{}, c.environment});
        EXPECT_EQ(host.NextLine(), c.expected) << host.Errors();
        ExpectCleanEnd(host, host.WaitAtMost(10s));
    }
}

// A fork under a flood: in the child every call fails at once and says the process was forked,
// and the child exits at once; the parent's objects go on working. A host built with
// AddressSanitizer has the server hold its messages just before the fork and waits for its
// relays to end (see vardexhost); they flow again once the child has ended.
TEST_F(VardexHost, ForkedChildRefusesEveryCallAtOnceAndTheParentGoesOn)
{
    std::unique_ptr<Host> host = Run("fork", true);
    std::map<std::string, std::vector<std::string>> child;
    std::vector<std::string> parent;
    long childTime = -1;
    for (std::string line = host->NextLine(); !line.empty(); line = host->NextLine()) {
        std::vector<std::string> words = Words(line);
        if (words[0] == "child" && words.size() >= 4)
            child[words[1]] = words;
        else if (words[0] == "hold-flood") {
            m_server->Control()->holdMessages(true);
            host->Tell("held");
        } else if (words[0] == "child-ended") {
            m_server->Control()->holdMessages(false);
            ASSERT_EQ(words.size(), 3u) << line;
            EXPECT_EQ(words[1], "0") << line;
            childTime = std::stol(words[2]);
        } else if (words[0] == "parent")
            parent.push_back(words[1] + " " + words[2]);
    }
    int status = host->Wait();
    ExpectCleanEnd(*host, status);

    for (const char* call : {"ConnectService", "NewConnectService", "get_Topics",
                             "RegisterProbeListener", "ChangeProbeListenerTopicalFilter",
                             "get_Registered", "UnregisterProbeListener", "Topics.Add"}) {
        SCOPED_TRACE(call);
        ASSERT_TRUE(child.count(call));
        const std::vector<std::string>& words = child[call];
        EXPECT_EQ(words[2], "0x80010108");
        EXPECT_LT(std::stol(words[3]), 500);
        std::string text;
        for (std::size_t i = 4; i < words.size(); ++i)
            text += words[i] + " ";
        EXPECT_NE(text.find("forked after Vardex started its ORB"), std::string::npos) << text;
    }
    ASSERT_TRUE(child.count("Release"));
    EXPECT_EQ(child["Release"][2], "0x00000000");
    // The child's whole run, its exit included, takes far less than a relay wait.
    EXPECT_GE(childTime, 0);
    EXPECT_LT(childTime, 1500);
    EXPECT_EQ(parent, (std::vector<std::string>{"get_Topics 0x00000000",
                                                "UnregisterProbeListener 0x00000000",
                                                "RegisterProbeListener 0x00000000",
                                                "UnregisterProbeListener 0x00000000"}));
}

// _NewEnum while another thread deletes and adds: the snapshot is counted and filled at one
// moment, so that it never holds an empty item.
TEST_F(VardexHost, NewEnumSnapshotHoldsNoEmptyItemUnderConcurrentDeletion)
{
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    {
        CComPtr<ISTopics> topics;
        ASSERT_EQ(CoCreateInstance(CLSID_Topics, nullptr, CLSCTX_INPROC_SERVER, ISTopics::iid,
                                   reinterpret_cast<void**>(&topics)),
                  S_OK);
        for (int i = 0; i < 20; ++i)
            topics->Add(CComBSTR(("t" + std::to_string(i)).c_str()), 1);
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            while (!stop) {
                for (int i = 0; i < 20; ++i)
                    topics->Delete(CComBSTR(("t" + std::to_string(i)).c_str()));
                for (int i = 0; i < 20; ++i)
                    topics->Add(CComBSTR(("t" + std::to_string(i)).c_str()), 1);
            }
            CoUninitialize();
        });
        int empty = 0;
        for (int round = 0; round < 3000; ++round) {
            CComPtr<IUnknown> unknown;
            ASSERT_EQ(topics->_NewEnum(&unknown), S_OK);
            CComQIPtr<IEnumVARIANT> enumerator(unknown);
            ASSERT_TRUE(enumerator);
            VARIANT items[32];
            ULONG got = 0;
            enumerator->Next(32, items, &got);
            for (ULONG i = 0; i < got; ++i) {
                if (items[i].vt != VT_DISPATCH)
                    ++empty;
                VariantClear(&items[i]);
            }
        }
        stop = true;
        writer.join();
        EXPECT_EQ(empty, 0);
    }
    CoUninitialize();
}

} // namespace
