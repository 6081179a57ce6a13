#include "vardex/diagnostics/infodiagnostics.h"

#include "platform/jtc/Synchronized.h"
#include "vardex/diagnostics/client_exception_mapper.h"
#include "vardex/diagnostics/listeneradapter.h"
#include "vardex/support/sassert.h"
#include "vardex/support/seventlog.h"
#include "vardex/support/slog.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace {

constexpr const char* kSource = "infodiagnostics.cpp";

// The ORB keeps no "was initialised" answer of its own: the library notes its first ORB.
std::atomic<bool> g_orbWasInitialized{false};
// The calls into the report server under way, in every client and behind them.
std::atomic<int> g_callsUnderWay{0};

// Counts a call into the server for its lifetime.
class CallUnderWay
{
public:
    CallUnderWay() { ++g_callsUnderWay; }
    ~CallUnderWay() { --g_callsUnderWay; }
    CallUnderWay(const CallUnderWay&) = delete;
    CallUnderWay& operator=(const CallUnderWay&) = delete;
};

} // namespace

// Reports a failed check under the name the logs know it by.
#define REPORT_CHECK(text) LogAssert(__FILE__, SASSERT_STR(__LINE__), text, "")

void CInfoDiagnostics::Raise(HRESULT hr, int32_t msgId, const char* detail, int line) const
{
    GenericClientException e(hr, msgId, SIArray<SString>(), SString(detail));
    char context[256];
    std::snprintf(context, sizeof context, "%s(%d) ", kSource, line);
    e.AddContext(context);
    if (GetLogLevel() > 255 && IsFileLogged(kSource))
        LogTrace("%s", e.Details().GetString());
    throw GenericClientException(e);
}

namespace {

// A VARDEX_CALL_TIMEOUT_MS that is no plain number of milliseconds is said once in the event
// log (once for each such value in a row), with the limit used instead.
void ReportUnusableTimeout(const char* text, CORBA::ULong used)
{
    static std::mutex lock;
    static auto* reported = new std::optional<std::string>;
    {
        std::lock_guard guard(lock);
        if (*reported == text)
            return;
        *reported = text;
    }
    const std::string record = "VARDEX_CALL_TIMEOUT_MS=\"" + std::string(text) +
                               "\" is not a number of milliseconds: calls into the report "
                               "server are limited to " +
                               std::to_string(used) + " ms.";
    ReportTextDirect(nullptr, GetLogEventSourceName().GetString(), EVENTLOG_WARNING_TYPE,
                     record.c_str(), kLogCategoryLogging);
}

// How long a call into the report server may take before it fails with CORBA::TIMEOUT, in
// milliseconds: VARDEX_CALL_TIMEOUT_MS, else 30 s; 0 waits for ever. It is set on the library's
// own references only, never for the whole ORB, whose other calls belong to the host.
CORBA::ULong ClientCallTimeout()
{
    constexpr CORBA::ULong kDefault = 30000;
    const char* text = std::getenv("VARDEX_CALL_TIMEOUT_MS");
    if (!text)
        return kDefault;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (!std::isdigit(static_cast<unsigned char>(*text)) || *end != '\0' || errno == ERANGE ||
        value > 0xFFFFFFFFul) {
        ReportUnusableTimeout(text, kDefault);
        return kDefault;
    }
    return CORBA::ULong(value);
}

// The object as a T, with the call limit of the library's references. A reference that names
// T as its type is taken as it stands; any other is asked (_is_a, a remote call bounded by the
// limit the object already has).
template <class T> typename T::_ptr_type Narrow(CORBA::Object_ptr object, CORBA::ULong timeout)
{
    const char* type = CORBA::is_nil(object) ? nullptr : object->_PR_getobj()->_mostDerivedRepoId();
    const bool typeKnown = type && std::strcmp(type, T::_PD_repoId) == 0;
    typename T::_ptr_type narrowed = typeKnown ? T::_unchecked_narrow(object) : T::_narrow(object);
    if (!CORBA::is_nil(narrowed))
        omniORB::setClientCallTimeout(narrowed, timeout);
    return narrowed;
}

} // namespace

namespace {

// Undoes a registration that timed out, on a thread of its own: the unregistration is repeated
// until the server, having let the listener go, answers that it does not know it, for 30 s at
// most (a server that never registers it is asked no longer). Whatever it meets is left unsaid.
void UndoLateRegistration(Norvel::Norveldiag::NorvelDiagnostics_ptr service,
                          Norvel::Norveldiag::NorvelDiagnosticsProbeListener_ptr listener)
{
    Norvel::Norveldiag::NorvelDiagnostics_var server =
        Norvel::Norveldiag::NorvelDiagnostics::_duplicate(service);
    Norvel::Norveldiag::NorvelDiagnosticsProbeListener_var dead =
        Norvel::Norveldiag::NorvelDiagnosticsProbeListener::_duplicate(listener);
    try {
        std::thread([server, dead] {
            CallUnderWay underWay;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            bool removed = false;
            while (std::chrono::steady_clock::now() < deadline) {
                try {
                    if (server->unregisterDiagnosticsProbeListener(dead))
                        removed = true;
                    else if (removed)
                        return;
                } catch (...) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }).detach();
    } catch (const std::system_error&) {
        // no thread to undo it: the server keeps the listener until it finds it gone
    }
}

} // namespace

bool CInfoDiagnostics::CallsUnderWay()
{
    return g_callsUnderWay > 0;
}

bool CInfoDiagnostics::Connect(const char* factoryReference)
{
    JTCSynchronized guard(m_monitor);
    if (m_connected)
        return true;
    if (!factoryReference)
        Raise(kHrBadFactoryReference, kMsgBadFactoryReference, "Bad stringified factor ior.",
              __LINE__);
    m_connected = InitializeOrb() && ResolveService(factoryReference);
    return m_connected;
}

bool CInfoDiagnostics::InitializeOrb()
{
    JTCSynchronized guard(m_monitor);
    // The host process is expected to have started the ORB before.
    if (!g_orbWasInitialized)
        REPORT_CHECK("init.WasInitialized()");
    try {
        int argc = 0;
        if (CORBA::is_nil(m_orb)) {
            m_orb = CORBA::ORB_init(argc, nullptr, "");
            if (CORBA::is_nil(m_orb)) {
                REPORT_CHECK("!CORBA_is_nil(m_orb)");
                return false;
            }
            g_orbWasInitialized = true;
        }
        if (CORBA::is_nil(m_poa)) {
            m_poa = ListenerAdapter(m_orb);
            if (CORBA::is_nil(m_poa)) {
                REPORT_CHECK("!CORBA_is_nil(m_poa)");
                return false;
            }
        }
    }
    VX_CATCH_CORBA(kSource)
    m_orbInitialized = true;
    return true;
}

bool CInfoDiagnostics::ResolveService(const char* factoryReference)
{
    CallUnderWay underWay;
    JTCSynchronized guard(m_monitor);
    if (!EnsureOrb())
        return false;
    try {
        CORBA::Object_var object;
        try {
            object = m_orb->string_to_object(factoryReference);
        } catch (const CORBA::BAD_PARAM&) {
            // not a reference at all
        } catch (const CORBA::MARSHAL&) {
            // a damaged reference
        }
        if (CORBA::is_nil(object))
            Raise(kHrBadFactoryReference, kMsgBadFactoryReference,
                  "Failed to convert stringified sifactory ior to corba object.", __LINE__);

        // The limit holds from the first remote call on: narrowing may ask the server.
        const CORBA::ULong timeout = ClientCallTimeout();
        omniORB::setClientCallTimeout(object, timeout);
        ImplServ::QuollFactory_var factory = Narrow<ImplServ::QuollFactory>(object, timeout);
        if (CORBA::is_nil(factory))
            Raise(kHrBadFactoryReference, kMsgBadFactoryReference,
                  "Failed to narrow to sifactory ior.", __LINE__);

        CORBA::Object_var serviceObject = factory->newService(kDiagnosticsServiceName, L"");
        if (CORBA::is_nil(serviceObject))
            Raise(kHrNullDiagnosticsService, kMsgNullDiagnosticsService,
                  "The diagnostics service object from server is null.", __LINE__);

        omniORB::setClientCallTimeout(serviceObject, timeout);
        m_service = Narrow<Norvel::Norveldiag::NorvelDiagnostics>(serviceObject, timeout);
        if (CORBA::is_nil(m_service))
            return false;
        return true;
    }
    VX_CATCH_CORBA(kSource)
}

bool CInfoDiagnostics::EnsureOrb()
{
    return m_orbInitialized || InitializeOrb();
}

bool CInfoDiagnostics::RegisterListener(ProbeListener listener, const TopicSeq& topics)
{
    CallUnderWay underWay;
    JTCSynchronized guard(m_monitor);
    EnsureOrb();
    if (CORBA::is_nil(m_service))
        return false;
    try {
        // The server's own answer does not matter: the listener was handed over.
        m_service->registerDiagnosticsProbeListener(listener, topics);
    } catch (const CORBA::TIMEOUT& e) {
        // The server may still register the listener, once its own call ends: it is undone
        // behind the call, so that the call ends within its limit and a new registration is
        // the only one there.
        UndoLateRegistration(m_service, listener);
        RaiseFromSystemException(e, kSource, __LINE__);
    }
    VX_CATCH_CORBA(kSource)
    return true;
}

bool CInfoDiagnostics::UnregisterListener(ProbeListener listener)
{
    CallUnderWay underWay;
    JTCSynchronized guard(m_monitor);
    if (!m_orbInitialized)
        REPORT_CHECK("m_initialized");
    if (CORBA::is_nil(m_service))
        return false;
    try {
        m_service->unregisterDiagnosticsProbeListener(listener);
    }
    VX_CATCH_CORBA(kSource)
    DisconnectListener(listener);
    return true;
}

bool CInfoDiagnostics::GetTopics(Norvel::Norveldiag::SeqTopicVerbosity_var& holder)
{
    CallUnderWay underWay;
    JTCSynchronized guard(m_monitor);
    EnsureOrb();
    if (CORBA::is_nil(m_service))
        return false;
    try {
        holder = m_service->getTopics();
    }
    VX_CATCH_CORBA(kSource)
    return true;
}

bool CInfoDiagnostics::ChangeListenerFilter(ProbeListener listener, const TopicSeq& topics)
{
    CallUnderWay underWay;
    JTCSynchronized guard(m_monitor);
    EnsureOrb();
    if (CORBA::is_nil(m_service))
        return false;
    try {
        m_service->setProbeListenerTopicalFilter(listener, topics);
    }
    VX_CATCH_CORBA(kSource)
    return true;
}

void CInfoDiagnostics::DisconnectListener(ProbeListener listener)
{
    JTCSynchronized guard(m_monitor);
    if (!m_orbInitialized)
        REPORT_CHECK("m_initialized");
    if (CORBA::is_nil(m_poa))
        return;
    try {
        PortableServer::ObjectId_var id = m_poa->reference_to_id(listener);
        m_poa->deactivate_object(id);
    } catch (const PortableServer::POA::WrongAdapter&) {
        // not one of the library's listeners
    } catch (const PortableServer::POA::ObjectNotActive&) {
        // deactivated before (its own free)
    }
    VX_CATCH_CORBA(kSource)
}

Norvel::Norveldiag::NorvelDiagnosticsProbeListener_ptr
CInfoDiagnostics::ActivateListener(POA_Norvel::Norveldiag::NorvelDiagnosticsProbeListener* servant)
{
    JTCSynchronized guard(m_monitor);
    // The adapter's reference replaces the one the servant was made with.
    PortableServer::ServantBase_var owned(servant);
    if (!EnsureOrb() || CORBA::is_nil(m_poa))
        Raise(E_FAIL, 42264, "No object adapter for the listener.", __LINE__);
    try {
        PortableServer::ObjectId_var id = m_poa->activate_object(servant);
        return servant->_this();
    }
    VX_CATCH_CORBA(kSource)
}

bool CInfoDiagnostics::IsServiceAlive()
{
    CallUnderWay underWay;
    JTCSynchronized guard(m_monitor);
    if (CORBA::is_nil(m_service))
        return false;
    try {
        return !m_service->_non_existent();
    } catch (...) {
        return false;
    }
}
