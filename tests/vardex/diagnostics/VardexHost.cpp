// A COM host of libvardex.so for the tests of a host's edges: how it ends and how it forks. It
// links the component runtime only (the library, and with it the ORB, is loaded by
// CoCreateInstance) and keeps its Diagnostics object in a global, as hosts do. Built with
// VARDEX_CORBA_HOST (vardexorbhost) it is a CORBA program itself, linking the ORB and the
// server's stubs, for the modes orb-* and destroy-*.
//
//   vardexhost MODE FACTORY-REFERENCE
//
// It connects, registers a listener, prints "registered" and waits for the messages the test
// has the server send, then returns from main. The MODE says what is left for the exit:
//   unregister-at-exit  the global unregisters and releases the object in its destructor
//   never-released      the object is never released, and stays registered
//   flood               as unregister-at-exit, main returning while the server floods
//   slow                as unregister-at-exit, main returning while the listener is in a call
//                       that lasts 6 s
//   fork                under a flood, forks: the child makes each kind of call and exits; the
//                       parent then still uses its objects
//   orb-before          a CORBA host: it starts the ORB itself before Vardex, runs it on a thread
//                       of its own, and from a global's destructor (after main returned, without
//                       a try block) calls the server, then shuts its ORB down and destroys it;
//                       its global also unregisters at exit
//   orb-after           as orb-before, the host starting the ORB once Vardex has registered
//   destroy-during      the host destroys its ORB while registered, then unregisters
//   destroy-at-exit     as orb-before, the object never released and still registered
//   exit-in-call        prints "pause-server", waits for "paused" on its input, then calls
//                       exit() while another thread waits in get_Topics, without a limit
//   exit-in-listener    the listener calls exit() from within its first message
//   exit-beside-relay   the listener holds the message "hold" for 150 ms and, from within any
//                       other message, once "hold" is in, calls exit()
//   late-exception      calls get_Topics once, prints "pause-server", waits for "paused", then
//                       leaves a thread waiting in get_Topics and returns from main; a global's
//                       destructor prints "slow-destructor" and lasts 1.2 s, in which the server
//                       answers
//   late-exception-exit as late-exception, another thread calling exit() instead of main
//                       returning
//   describe            connects with a reference that is none and prints the error description
//   orb-renew           a CORBA host: it unregisters, destroys its ORB, starts another, then a
//                       new object registers ("register-after-renew") and waits for a message
//   orb-endpoint        a CORBA host starting its ORB before Vardex with the options
//                       -ORBendPoint giop:tcp:127.0.0.1:$VARDEX_HOST_PORT; it prints
//                       "listening", waits for its input, then ends as orb-before
//   orb-endpoint-env    as orb-endpoint, the end point given in the environment (ORBendPoint)
//                       and the host's ORB started after Vardex's
// Both endpoint modes print SIGPIPE's disposition before Vardex's first call and after it
// ("sigpipe BEFORE AFTER") before "listening".
// A fourth argument names a library the host loads before anything else.
// Each line it prints is "what result": the test reads them.
//
// Under AddressSanitizer a forked child inherits the sanitizer's allocator locks as the parent's
// threads held them, and that allocator takes none around a fork: a lock held by another thread
// at the fork (a relay allocating, or a thread ending, which hands its allocator cache back)
// would stop the child's next allocation for good. There the forking host prints "hold-flood",
// waits for the test's "held" on its input once the server holds its messages, and forks once
// no relay has been in its listener and no thread started or ended for a while. Its ORB keeps
// its idle workers meanwhile.

#include "platform/com/Atl.h"
#include "tests/vardex/diagnostics/StaticListener.h"
#include "vardex/diagnostics/VeltrixDiagnosticsLib.h"

#ifdef VARDEX_CORBA_HOST
#include "implserv.hh"
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Hex(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(hr));
    return text;
}

long MillisecondsSince(Clock::time_point start)
{
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The thread's error description, or "-" when there is none.
std::string ErrorText()
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return "-";
    CComBSTR text;
    info->GetDescription(&text);
    info->Release();
    return com::utf8FromUtf16(com::bstrView(text));
}

// The listener: counts messages; in slow mode its first call lasts 6 s.
class Listener : public StaticListener
{
public:
    HRESULT DiagnosticsMessage(BSTR, SHORT, BSTR text) override
    {
        if (exits) {
            Say("listener-exits");
            std::exit(0);
        }
        if (besideRelay) {
            const std::string message = com::utf8FromUtf16(com::bstrView(text));
            std::unique_lock guard(m_lock);
            if (message == "hold") {
                m_holding = true;
                m_changed.notify_all();
                guard.unlock();
                std::this_thread::sleep_for(150ms);
                return S_OK;
            }
            m_changed.wait(guard, [&] { return m_holding; });
            guard.unlock();
            Say("listener-exits");
            std::exit(0);
        }
        {
            std::lock_guard guard(m_lock);
            ++m_messages;
            ++m_inCall;
            m_changed.notify_all();
        }
        if (slow.exchange(false))
            std::this_thread::sleep_for(6s);
        std::lock_guard guard(m_lock);
        --m_inCall;
        m_lastCall = Clock::now();
        return S_OK;
    }

    bool WaitFor(int count)
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, 30s, [&] { return m_messages >= count; });
    }
    // Waits until no call is in the listener and none came for 300 ms: the relay threads that
    // made the last calls have ended by then.
    void WaitUntilQuiet()
    {
        std::unique_lock guard(m_lock);
        while (m_inCall > 0 || Clock::now() - m_lastCall < 300ms)
            m_changed.wait_for(guard, 50ms);
    }

    std::atomic<bool> slow{false};
    std::atomic<bool> exits{false};
    std::atomic<bool> besideRelay{false};

private:
    bool m_holding = false;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_messages = 0;
    int m_inCall = 0;
    Clock::time_point m_lastCall;
};

Listener g_listener;

CComPtr<ISTopics> NewTopics()
{
    CComPtr<ISTopics> topics;
    CoCreateInstance(CLSID_Topics, nullptr, CLSCTX_INPROC_SERVER, ISTopics::iid,
                     reinterpret_cast<void**>(&topics));
    if (topics)
        topics->Add(CComBSTR("SQL"), 1);
    return topics;
}

CComPtr<ISDiagnostics> NewDiagnostics()
{
    CComPtr<ISDiagnostics> diagnostics;
    CoCreateInstance(CLSID_Diagnostics, nullptr, CLSCTX_INPROC_SERVER, ISDiagnostics::iid,
                     reinterpret_cast<void**>(&diagnostics));
    return diagnostics;
}

HRESULT Connect(ISDiagnostics* diagnostics, const char* reference)
{
    CComQIPtr<ISInternalService> internal(diagnostics);
    if (!internal)
        return E_NOINTERFACE;
    internal->AttachParent(nullptr);
    return internal->ConnectService(CComBSTR(reference));
}

#ifdef VARDEX_CORBA_HOST
// The host's own ORB, when the host is a CORBA program: run on a thread of its own until the
// host shuts it down from the destructor, after main returned and after Vardex's end. Nothing
// there is in a try block: an exception would end the host.
struct HostOrb
{
    CORBA::ORB_var orb;
    // Narrowed in main: the stubs' own statics may be gone by the time globals go.
    ImplServ::QuollFactory_var factory;
    std::thread runner;
    std::atomic<bool> runReturned{false};

    // options: the ORB's own, as a host's command line gives them.
    void Start(const char* reference, std::vector<std::string> options = {})
    {
        std::vector<char*> arguments = {const_cast<char*>("vardexorbhost")};
        for (std::string& option : options)
            arguments.push_back(option.data());
        arguments.push_back(nullptr);
        int argc = int(arguments.size()) - 1;
        orb = CORBA::ORB_init(argc, arguments.data(), "");
        CORBA::Object_var object = orb->string_to_object(reference);
        factory = ImplServ::QuollFactory::_narrow(object);
        runner = std::thread([this] {
            orb->run();
            runReturned = true;
        });
    }
    // A remote call of the host's own, its ORB shut down and destroyed.
    void CallAndDestroy()
    {
        Say(std::string("host-orb-running ") + (runReturned ? "no" : "yes"));
        Say(std::string("host-call ") + (factory->isServerReady() ? "ready" : "not-ready"));
        orb->shutdown(true);
        runner.join();
        factory = ImplServ::QuollFactory::_nil();
        orb->destroy();
        orb = CORBA::ORB::_nil();
        Say("host-orb-destroyed");
    }
    ~HostOrb()
    {
        if (!CORBA::is_nil(orb))
            CallAndDestroy();
    }
} g_hostOrb;
#endif

// The object a host keeps for good, never released (volatile: the store is kept, so that the
// object stays reachable to the leak check).
ISDiagnostics* volatile g_neverReleased = nullptr;

// The host's global: unregisters and releases in its destructor, after main has returned.
struct Holder
{
    CComPtr<ISDiagnostics> diagnostics;
    ~Holder()
    {
        if (!diagnostics)
            return;
        HRESULT hr = diagnostics->UnregisterProbeListener();
        Say("unregister-at-exit " + Hex(hr) + " " + ErrorText());
        diagnostics.Release();
        Say("released-at-exit");
    }
} g_holder;

// A host global whose destructor takes its time, after main returned and Vardex's end began.
struct SlowGlobal
{
    bool active = false;
    ~SlowGlobal()
    {
        if (!active)
            return;
        Say("slow-destructor");
        std::this_thread::sleep_for(1200ms);
    }
} g_slowGlobal;

// Waits for the test's "paused" (the server stopped), then leaves a thread waiting in
// get_Topics, without a limit, which says what it got if it returns.
bool LeaveCallWaiting(ISDiagnostics* calling)
{
    Say("pause-server");
    char answer[16];
    if (!std::fgets(answer, sizeof answer, stdin) || std::string(answer) != "paused\n")
        return false;
    std::thread([calling] {
        CComPtr<ISTopics> topics;
        const HRESULT hr = calling->get_Topics(&topics);
        Say("get_Topics " + Hex(hr) + " " + ErrorText());
    }).detach();
    std::this_thread::sleep_for(300ms);
    return true;
}

// A description's whole text, on one line.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

const char* SigpipeDisposition()
{
    struct sigaction current
    {
    };
    ::sigaction(SIGPIPE, nullptr, &current);
    return current.sa_handler == SIG_IGN   ? "ignored"
           : current.sa_handler == SIG_DFL ? "default"
                                           : "handled";
}

// In the child: one line per call, with its result, its time and its error text.
template <class Call> void TryInChild(const char* name, Call call)
{
    Clock::time_point start = Clock::now();
    HRESULT hr = call();
    long ms = MillisecondsSince(start);
    Say(std::string("child ") + name + " " + Hex(hr) + " " + std::to_string(ms) + " " +
        ErrorText());
}

// Under AddressSanitizer: has the test hold the server's messages, then waits for the relays
// to end.
void QuiesceFloodForSanitizer()
{
#ifdef __SANITIZE_ADDRESS__
    Say("hold-flood");
    char answer[16];
    if (!std::fgets(answer, sizeof answer, stdin) || std::string(answer) != "held\n")
        std::exit(6);
    auto threadCount = [] {
        std::filesystem::directory_iterator tasks("/proc/self/task");
        return std::distance(begin(tasks), end(tasks));
    };
    for (long threads = -1;;) {
        g_listener.WaitUntilQuiet();
        long now = threadCount();
        if (now == threads)
            break;
        threads = now;
        std::this_thread::sleep_for(300ms);
    }
#endif
}

void ForkUnderFlood(ISDiagnostics* diagnostics, const char* reference)
{
    CComPtr<ISTopics> topics = NewTopics();
    QuiesceFloodForSanitizer();
    pid_t child = ::fork();
    if (child == 0) {
        TryInChild("ConnectService", [&] { return Connect(diagnostics, reference); });
        TryInChild("NewConnectService", [&] {
            CComPtr<ISDiagnostics> fresh = NewDiagnostics();
            return fresh ? Connect(fresh, reference) : E_FAIL;
        });
        TryInChild("get_Topics", [&] {
            CComPtr<ISTopics> serverTopics;
            return diagnostics->get_Topics(&serverTopics);
        });
        TryInChild("RegisterProbeListener",
                   [&] { return diagnostics->RegisterProbeListener(&g_listener, topics); });
        TryInChild("ChangeProbeListenerTopicalFilter",
                   [&] { return diagnostics->ChangeProbeListenerTopicalFilter(topics); });
        TryInChild("get_Registered", [&] {
            LONG registered = 0;
            return diagnostics->get_Registered(&registered);
        });
        TryInChild("UnregisterProbeListener",
                   [&] { return diagnostics->UnregisterProbeListener(); });
        TryInChild("Topics.Add", [&] { return topics->Add(CComBSTR("Net"), 2); });
        TryInChild("Release", [&] {
            g_holder.diagnostics.Release();
            topics.Release();
            return S_OK;
        });
        Say("child-exiting");
        std::exit(0);
    }
    Clock::time_point start = Clock::now();
    int status = 0;
    ::waitpid(child, &status, 0);
    Say("child-ended " + std::to_string(status) + " " + std::to_string(MillisecondsSince(start)));
    // The parent's objects are untouched by the child.
    CComPtr<ISTopics> serverTopics;
    Say("parent get_Topics " + Hex(diagnostics->get_Topics(&serverTopics)));
    Say("parent UnregisterProbeListener " + Hex(diagnostics->UnregisterProbeListener()));
    Say("parent RegisterProbeListener " +
        Hex(diagnostics->RegisterProbeListener(&g_listener, topics)));
    Say("parent UnregisterProbeListener " + Hex(diagnostics->UnregisterProbeListener()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return 2;
    const std::string mode = argv[1];
    const char* reference = argv[2];
    if (argc == 4 && !::dlopen(argv[3], RTLD_NOW | RTLD_LOCAL)) {
        Say(std::string("cannot-load ") + ::dlerror());
        return 9;
    }
#ifdef __SANITIZE_ADDRESS__
    if (mode == "fork")
        ::setenv("ORBidleThreadTimeout", "3600", 1);
#endif
    const bool lateException = mode == "late-exception" || mode == "late-exception-exit";
    if (mode == "exit-in-call" || lateException)
        ::setenv("VARDEX_CALL_TIMEOUT_MS", "0", 1);
#ifdef VARDEX_CORBA_HOST
    const bool orbBefore = mode == "orb-before" || mode == "destroy-during" ||
                           mode == "destroy-at-exit" || mode == "orb-renew";
    if (orbBefore)
        g_hostOrb.Start(reference);
    if (mode == "orb-endpoint") {
        const char* port = std::getenv("VARDEX_HOST_PORT");
        g_hostOrb.Start(reference, {"-ORBendPoint", std::string("giop:tcp:127.0.0.1:") + port});
    }
#endif
    const std::string sigpipeBefore = SigpipeDisposition();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CComPtr<ISDiagnostics> diagnostics = NewDiagnostics();
    if (mode == "describe") {
        const HRESULT hr = diagnostics ? Connect(diagnostics, "no reference") : E_FAIL;
        Say("describe " + Hex(hr) + " " + OneLine(ErrorText()));
        return 0;
    }
    if (!diagnostics || FAILED(Connect(diagnostics, reference)))
        return 3;
    if (FAILED(diagnostics->RegisterProbeListener(&g_listener, NewTopics())))
        return 4;
    const std::string sigpipeAfter = SigpipeDisposition();
#ifdef VARDEX_CORBA_HOST
    if (mode == "orb-after" || mode == "orb-endpoint-env")
        g_hostOrb.Start(reference);
#endif
    g_listener.slow = mode == "slow";
    g_listener.exits = mode == "exit-in-listener";
    g_listener.besideRelay = mode == "exit-beside-relay";
    // The listener's exit reads no global main wrote (it runs on a relay thread).
    if (mode == "never-released" || mode == "destroy-at-exit" || mode == "exit-in-listener" ||
        mode == "exit-beside-relay" || lateException)
        g_neverReleased = diagnostics.Detach();
    else if (mode != "destroy-during" && mode != "orb-renew")
        g_holder.diagnostics = diagnostics;
    Say("registered");
    if (mode == "exit-in-call") {
        if (!LeaveCallWaiting(diagnostics))
            return 6;
        Say("exiting");
        std::exit(0);
    }
    if (lateException) {
        // A failure reported before: the report's component is made by then.
        CComPtr<ISTopics> topics;
        Say("get_Topics-before " + Hex(g_neverReleased->get_Topics(&topics)));
        if (!LeaveCallWaiting(g_neverReleased))
            return 6;
        g_slowGlobal.active = true;
        if (mode == "late-exception") {
            Say("main-returns");
            return 0;
        }
        std::thread([] {
            Say("exiting");
            std::exit(0);
        }).detach();
    }
    if (mode == "exit-in-listener" || mode == "exit-beside-relay" || lateException) {
        // Its main thread waits on its input, which nothing of the exit touches.
        char line[16];
        return std::fgets(line, sizeof line, stdin) ? 7 : 8;
    }
    if (!g_listener.WaitFor(mode == "flood" || mode == "fork" ? 200 : 1))
        return 5;
    if (mode == "fork")
        ForkUnderFlood(diagnostics, reference);
#ifdef VARDEX_CORBA_HOST
    if (mode == "destroy-during") {
        g_hostOrb.CallAndDestroy();
        const HRESULT hr = diagnostics->UnregisterProbeListener();
        Say("unregister-after-destroy " + Hex(hr) + " " + ErrorText());
    }
    if (mode == "orb-renew") {
        diagnostics->UnregisterProbeListener();
        diagnostics.Release();
        g_hostOrb.CallAndDestroy();
        g_hostOrb.Start(reference);
        CComPtr<ISDiagnostics> renewed = NewDiagnostics();
        HRESULT hr = renewed ? Connect(renewed, reference) : E_FAIL;
        if (SUCCEEDED(hr))
            hr = renewed->RegisterProbeListener(&g_listener, NewTopics());
        Say("register-after-renew " + Hex(hr) + " " + ErrorText());
        if (SUCCEEDED(hr)) {
            Say(std::string("message-after-renew ") + (g_listener.WaitFor(2) ? "yes" : "no"));
            renewed->UnregisterProbeListener();
        }
    }
    if (mode == "orb-endpoint" || mode == "orb-endpoint-env") {
        Say("sigpipe " + sigpipeBefore + " " + sigpipeAfter);
        Say("listening");
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 7;
    }
#endif
    diagnostics.Release();
    CoUninitialize();
    Say("main-returns");
    return 0;
}
