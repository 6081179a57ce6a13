// The library's module: the object map (Topic, Topics, Diagnostics), initialised when the
// library is loaded and never destroyed, the four exported entry points, and the library's state
// over the process's life (running, ending, or a forked child).

#include "vardex/diagnostics/vardexmodule.h"

#include "platform/com/Com.h"
#include "vardex/diagnostics/ComDiagnostics.h"
#include "vardex/diagnostics/ComTopic.h"
#include "vardex/diagnostics/ComTopics.h"
#include "vardex/diagnostics/DiagProbeListener.h"
#include "vardex/diagnostics/hostorb.h"
#include "vardex/diagnostics/infodiagnostics.h"
#include "vardex/diagnostics/listeneradapter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <omniORB4/CORBA.h>
#include <pthread.h>

namespace {

// Never destroyed: relay threads and the ORB's threads may still reach the module (its lock
// count) while the process runs its exit steps, and so may the host's own globals; the library
// is never unloaded.
CComModule& g_module = *new CComModule;
_ATL_OBJMAP_ENTRY g_objectMap[] = {com::objectEntry<CComTopic>(), com::objectEntry<CComTopics>(),
                                   com::objectEntry<CComDiagnostics>(), com::objectMapEnd()};

std::atomic<bool> g_orbStarting{false};
std::atomic<bool> g_ending{false};
std::atomic<bool> g_forked{false};
// The library has had the ORB started.
std::atomic<bool> g_orbStarted{false};

// Shuts the ORB down on a thread of its own, waiting for it until the deadline at most: the
// shutdown waits for every call under way, which the end does not. The thread is left to the
// process's end when it takes longer.
void ShutDownOrb(std::chrono::steady_clock::time_point deadline)
{
    struct Shutdown
    {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    };
    // Never destroyed: the thread may outlive the wait (the end runs once).
    static auto* shutdown = new Shutdown;
    try {
        std::thread([] {
            try {
                int argc = 0;
                CORBA::ORB_var orb = CORBA::ORB_init(argc, nullptr, "");
                orb->shutdown(true);
            } catch (...) {
                // shut down or destroyed before
            }
            std::lock_guard guard(shutdown->lock);
            shutdown->finished = true;
            shutdown->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return;
    }
    std::unique_lock guard(shutdown->lock);
    shutdown->done.wait_until(guard, deadline, [&] { return shutdown->finished; });
}

// The start of the end, once: no new message is relayed, the library's servants leave the ORB,
// then the running relays get what is left of 2 s to end. The process has one ORB: when the host
// uses it too, it stays the host's, neither shut down nor destroyed, and its threads, finding
// none of the library's servants, answer the server with an exception and call nothing of the
// library. Otherwise it is the library's, and it is shut down within the 2 s, so that its
// threads no longer serve the server while the ORB's own statics go (unless a call into the
// server is under way, which the shutdown would wait for). Relays of a forked child were never
// its own.
void BeginEnd()
{
    if (g_ending.exchange(true) || g_forked)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    CloseRelays();
    // Waits for the upcalls under way, which take no lock a call into the server holds.
    DestroyListenerAdapter();
    // The shutdown would wait for a call into the server under way, which may never end: then
    // the ORB is left running too.
    if (g_orbStarted && !HostLinksOrb() && !CInfoDiagnostics::CallsUnderWay())
        ShutDownOrb(deadline);
    WaitForRelayThreads(std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()));
}

void MarkForkedChild()
{
    if (g_orbStarting)
        g_forked = true;
}

// Sets the thread's error information: the text as its description, the class as its source.
void SetErrorText(REFCLSID clsid, REFIID iid, const char16_t* text)
{
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create)))
        return;
    create->SetGUID(iid);
    std::u16string source = com::utf16FromUtf8(com::guidToString(clsid));
    create->SetSource(source.data());
    create->SetDescription(const_cast<LPOLESTR>(text));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}

struct ModuleInit
{
    ModuleInit()
    {
        g_module.Init(g_objectMap, &LIBID_VeltrixDiagnosticsLib);
        // Listeners of single-threaded apartments are called through proxies of these.
        com::loadTypeLibrary(VeltrixDiagnosticsLib());
        pthread_atfork(nullptr, nullptr, MarkForkedChild);
    }
    // The library's statics go: the end has begun, if the ORB's start did not see it begin.
    ~ModuleInit() { BeginEnd(); }
} g_moduleInit;

} // namespace

OrbStartScope::OrbStartScope()
{
    g_orbStarting = true;
}

OrbStartScope::~OrbStartScope()
{
    // Registered after the ORB's own exit steps, so run before them. The reference the ORB's
    // start hands out goes at once: the ORB is the host's as much as the library's.
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            int argc = 0;
            CORBA::ORB_var orb = CORBA::ORB_init(argc, nullptr, "");
            g_orbStarted = true;
        } catch (const CORBA::Exception&) {
        }
        std::atexit(BeginEnd);
    });
}

bool OrbOutOfReach()
{
    return g_ending || g_forked;
}

bool ForkedAfterOrb()
{
    return g_forked;
}

HRESULT RefuseUnusable(REFCLSID clsid, REFIID iid) noexcept
{
    if (g_forked) {
        SetErrorText(clsid, iid,
                     u"This process was forked after Vardex started its ORB: Vardex cannot be "
                     u"used in it. Fork before Vardex starts its ORB, or exec in the child.");
        return kHrForkedAfterOrb;
    }
    if (g_ending) {
        SetErrorText(clsid, iid, u"The process is ending: Vardex serves no more calls.");
        return kHrLibraryEnding;
    }
    return S_OK;
}

COM_MODULE_EXPORTS(g_module, &VeltrixDiagnosticsLib())
