// The tests' report server: serves the service factory and the diagnostics service on loopback,
// and a control interface through which a test sets the answers, injects failures, makes the
// server call its listeners, and asks it to die. It prints the factory's reference, then the
// control's, one a line, and ends when its standard input closes.

#include "reportserverdouble.hh"

#include "implserv.hh"
#include "norveldiag.hh"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using Norvel::Norveldiag::NorvelDiagnosticsProbeListener;
using Norvel::Norveldiag::NorvelDiagnosticsProbeListener_ptr;
using Norvel::Norveldiag::SeqTopicVerbosity;

namespace {

// Stored per operation by raiseAbuse. Check builds a norvel_abuse from it on every call to that
// operation until raiseOther clears it.
struct Abuse
{
    CORBA::Short errCode;
    Norvel::MessageSeq messages;
    CORBA::WString_var details;
    CORBA::Any supplErrInfo;
};

// norvel_abuse as a damaged server writes it: its supplErrInfo's type is a fixed of 40 digits
// (31 at most), followed by 21 octets of digits.
class DamagedAbuse : public Norvel::norvel_abuse
{
public:
    // Throwing and duplicating as DamagedAbuse keeps the copies the ORB makes of the exception of
    // this type, so its own _NP_marshal is the one used.
    void _raise() const override { throw *this; }
    CORBA::Exception* _NP_duplicate() const override { return new DamagedAbuse(*this); }

private:
    // The members are written in norvel_abuse's order. In place of a marshalled Any, the raw
    // typecode and value described above are written by hand.
    void _NP_marshal(cdrStream& s) const override
    {
        errCode >>= s;
        messages >>= s;
        s.marshalWString(details.in());
        CORBA::ULong(CORBA::tk_fixed) >>= s;
        CORBA::UShort(40) >>= s;
        CORBA::Short(0) >>= s;
        for (int i = 0; i < 20; ++i)
            s.marshalOctet(0x11);
        s.marshalOctet(0x1c);
    }
};

struct Listener
{
    // A duplicate taken at registration, so the reference stays valid after the registering call
    // returns.
    NorvelDiagnosticsProbeListener::_var_type reference;
    SeqTopicVerbosity topics;
};

// Everything the control interface sets, shared by the servants.
struct State
{
    std::mutex lock;
    SeqTopicVerbosity topics;
    // The value returned to the client by registration. The listener is stored either way.
    bool registerResult = true;
    int registerDelayMs = 0;
    bool freeOnUnregister = false;
    // Incremented by the detached thread in unregister once its delayed free has been attempted.
    int unregisterFreesMade = 0;
    bool freeWithinUnregister = false;
    // While true, sendMessages waits before each callback. holdMessages changes it and notifies
    // messagesReleased.
    bool messagesHeld = false;
    std::condition_variable messagesReleased;
    // Read by newService. "nil" gives a nil object, "factory" gives the factory itself, and any
    // other value gives the service.
    std::string serviceKind = "diagnostics";
    // Failures injected per operation name. Check tries damaged first, then abuses, then others.
    std::map<std::string, Abuse> abuses;
    std::map<std::string, std::string> others;
    std::set<std::string> damaged;
    std::vector<Listener> listeners;
    CORBA::Object_var service;
    CORBA::Object_var factory;

    // Raises the failure injected for the operation, if any.
    void Check(const char* operation)
    {
        // The lock guards all three maps, which the control servant can change concurrently. The
        // abuse exception is built while locked because it copies from the map, and the lock is
        // released before any throw.
        std::unique_lock guard(lock);
        if (damaged.count(operation)) {
            guard.unlock();
            throw DamagedAbuse();
        }
        auto abuse = abuses.find(operation);
        if (abuse != abuses.end()) {
            const Abuse& a = abuse->second;
            Norvel::norvel_abuse e(a.errCode, a.messages, a.details.in(), a.supplErrInfo);
            guard.unlock();
            throw e;
        }
        auto other = others.find(operation);
        if (other == others.end())
            return;
        const std::string kind = other->second;
        guard.unlock();
        // Built once on first use. at() throws std::out_of_range for a kind that is not listed
        // here.
        static const std::map<std::string, std::function<void()>> raisers = {
            {"connection_failure",
             [] {
                 // Only the factory's newService declares this exception, so when it is raised
                 // from another operation it reaches the client as UNKNOWN.
                 throw ImplServ::QuollFactory::connection_failure(7, Norvel::sev_error, L"refused");
             }},
            {"NO_PERMISSION", [] { throw CORBA::NO_PERMISSION(0, CORBA::COMPLETED_YES); }},
            {"BAD_OPERATION", [] { throw CORBA::BAD_OPERATION(0, CORBA::COMPLETED_NO); }},
            {"NO_RESOURCES", [] { throw CORBA::NO_RESOURCES(0, CORBA::COMPLETED_MAYBE); }},
        };
        raisers.at(kind)();
    }
};

// Compares the references themselves, because the listener pointer passed in differs on each call
// even for the same listener.
bool SameObject(CORBA::Object_ptr a, CORBA::Object_ptr b)
{
    return a->_is_equivalent(b);
}

class Service : public virtual Norvel::Norveldiag::_sk_NorvelDiagnostics
{
public:
    explicit Service(State& state) : m_state(state) {}

    CORBA::WChar* versionInfo() override { return CORBA::wstring_dup(L"double 1.0"); }
    CORBA::WChar* getVersion() override { return CORBA::wstring_dup(L"1.0"); }
    CORBA::Boolean
    registerConnectionListener(Norvel::Norveldiag::NorvelDiagnosticsListener_ptr) override
    {
        return true;
    }
    CORBA::Boolean
    unregisterConnectionListener(Norvel::Norveldiag::NorvelDiagnosticsListener_ptr) override
    {
        return true;
    }
    SeqTopicVerbosity* getTopics() override
    {
        // Check runs before this lock is taken because Check locks the same non-recursive mutex
        // itself.
        m_state.Check("getTopics");
        std::lock_guard guard(m_state.lock);
        return new SeqTopicVerbosity(m_state.topics);
    }
    CORBA::Boolean registerDiagnosticsProbeListener(NorvelDiagnosticsProbeListener_ptr listener,
                                                    const SeqTopicVerbosity& topics) override
    {
        m_state.Check("registerDiagnosticsProbeListener");
        // The delay is copied under the lock and the sleep happens without it, so the control
        // servant and other calls are not blocked meanwhile.
        int delayMs = 0;
        {
            std::lock_guard guard(m_state.lock);
            delayMs = m_state.registerDelayMs;
        }
        // A slow server registers at the end of its call.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        std::lock_guard guard(m_state.lock);
        // A listener registered twice gets two entries, and later lookups find the first one.
        m_state.listeners.push_back({NorvelDiagnosticsProbeListener::_duplicate(listener), topics});
        return m_state.registerResult;
    }
    CORBA::Boolean
    unregisterDiagnosticsProbeListener(NorvelDiagnosticsProbeListener_ptr listener) override
    {
        m_state.Check("unregisterDiagnosticsProbeListener");
        bool freeFirst = false;
        bool freeWithin = false;
        {
            std::lock_guard guard(m_state.lock);
            freeFirst = m_state.freeOnUnregister;
            freeWithin = m_state.freeWithinUnregister;
        }
        // The listener is freed synchronously before its entry is removed. System exceptions are
        // swallowed so an unreachable listener is still unregistered.
        if (freeWithin) {
            try {
                listener->free();
            } catch (const CORBA::SystemException&) {
            }
        }
        if (freeFirst) {
            // The duplicate lets the detached thread keep the reference after this call returns.
            // Capturing this relies on the Service living until the process exits.
            NorvelDiagnosticsProbeListener::_var_type target =
                NorvelDiagnosticsProbeListener::_duplicate(listener);
            std::thread([this, target] {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                try {
                    target->free();
                } catch (const CORBA::SystemException&) {
                }
                std::lock_guard guard(m_state.lock);
                ++m_state.unregisterFreesMade;
            }).detach();
            // The 150 ms free lands while this call still sleeps, so the client sees free before
            // its unregister returns.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        std::lock_guard guard(m_state.lock);
        auto& all = m_state.listeners;
        // Removes only the first equivalent entry and returns true. If none matches, it returns
        // false.
        for (auto it = all.begin(); it != all.end(); ++it)
            if (SameObject(it->reference, listener)) {
                all.erase(it);
                return true;
            }
        return false;
    }
    CORBA::Boolean setDiagnosticsTopicalFilter(const SeqTopicVerbosity&) override { return true; }
    CORBA::Boolean setProbeListenerTopicalFilter(NorvelDiagnosticsProbeListener_ptr listener,
                                                 const SeqTopicVerbosity& topics) override
    {
        m_state.Check("setProbeListenerTopicalFilter");
        std::lock_guard guard(m_state.lock);
        // Changes only the first equivalent entry. An unknown listener yields false, and nothing
        // is stored for it.
        for (auto& entry : m_state.listeners)
            if (SameObject(entry.reference, listener)) {
                entry.topics = topics;
                return true;
            }
        return false;
    }
    CORBA::WChar* getNextMessage(const CORBA::WChar*) override { return CORBA::wstring_dup(L""); }
    void sendMessage(const CORBA::WChar*, const CORBA::WChar*) override {}
    void free() override {}

private:
    State& m_state;
};

class Factory : public virtual ImplServ::_sk_QuollFactory
{
public:
    explicit Factory(State& state) : m_state(state) {}

    // Check runs first, so an injected failure wins over the kind. Any name other than
    // "Diagnostics" gets a nil object. The result is duplicated because the caller releases the
    // object reference it receives.
    CORBA::Object_ptr newService(const CORBA::WChar* name, const CORBA::WChar*) override
    {
        m_state.Check("newService");
        std::lock_guard guard(m_state.lock);
        if (std::wstring(name) != L"Diagnostics" || m_state.serviceKind == "nil")
            return CORBA::Object::_nil();
        if (m_state.serviceKind == "factory")
            return CORBA::Object::_duplicate(m_state.factory);
        return CORBA::Object::_duplicate(m_state.service);
    }
    CORBA::WChar* versionInfo() override { return CORBA::wstring_dup(L"double 1.0"); }
    CORBA::WChar* getVersion() override { return CORBA::wstring_dup(L"1.0"); }
    CORBA::WChar* startTime() override { return CORBA::wstring_dup(L""); }
    CORBA::Float getNorvelSchema() override { return 1.0f; }
    CORBA::Boolean isServerReady() override { return true; }
    CORBA::Boolean isServerShutdownPending() override { return false; }
    CORBA::Object_ptr newBrowser(const CORBA::WChar*, const CORBA::WChar*) override
    {
        return CORBA::Object::_nil();
    }
    void killServer(CORBA::UShort) override {}
    CORBA::Boolean isShareable() override { return true; }
    CORBA::Boolean isTerminateOnIdle() override { return false; }
    CORBA::Long maxConnects() override { return 1; }
    CORBA::Long currentConnects() override { return 0; }
    Norvel::SeqNames* getServices() override { return new Norvel::SeqNames; }
    CORBA::Float getServiceSchema(const CORBA::WChar*) override { return 1.0f; }
    ImplServ::QuollFactory::SeqObjects* newServices(const Norvel::SeqNames&,
                                                    const Norvel::SeqNames&) override
    {
        return new ImplServ::QuollFactory::SeqObjects;
    }

private:
    State& m_state;
};

class Control : public virtual ReportServerDouble::_sk_Control
{
public:
    explicit Control(State& state) : m_state(state) {}

    void setTopics(const SeqTopicVerbosity& topics) override
    {
        std::lock_guard guard(m_state.lock);
        m_state.topics = topics;
    }
    void setRegisterResult(CORBA::Boolean result) override
    {
        std::lock_guard guard(m_state.lock);
        m_state.registerResult = result;
    }
    void setRegisterDelay(CORBA::Long milliseconds) override
    {
        std::lock_guard guard(m_state.lock);
        m_state.registerDelayMs = milliseconds;
    }
    void setServiceKind(const char* kind) override
    {
        std::lock_guard guard(m_state.lock);
        m_state.serviceKind = kind;
    }
    void raiseAbuse(const char* operation, CORBA::Short errCode, const Norvel::MessageSeq& messages,
                    const CORBA::WChar* details, const CORBA::Any& supplErrInfo) override
    {
        std::lock_guard guard(m_state.lock);
        // operator[] creates the entry or overwrites all four fields of an existing one. A damaged
        // mark for the same operation still takes precedence in Check.
        Abuse& abuse = m_state.abuses[operation];
        abuse.errCode = errCode;
        abuse.messages = messages;
        abuse.details = CORBA::wstring_dup(details);
        abuse.supplErrInfo = supplErrInfo;
    }
    // Clears the abuse and damaged injections for the operation, so the kind given here is the
    // only one left. An empty kind removes every injection for that operation.
    void raiseOther(const char* operation, const char* kind) override
    {
        std::lock_guard guard(m_state.lock);
        m_state.abuses.erase(operation);
        m_state.damaged.erase(operation);
        // A non-empty kind must be a key of Check's raisers; otherwise, the next call to that
        // operation throws std::out_of_range inside the servant.
        if (*kind)
            m_state.others[operation] = kind;
        else
            m_state.others.erase(operation);
    }
    void raiseDamagedAbuse(const char* operation) override
    {
        std::lock_guard guard(m_state.lock);
        m_state.damaged.insert(operation);
    }
    CORBA::Long listenerCount() override
    {
        std::lock_guard guard(m_state.lock);
        return CORBA::Long(m_state.listeners.size());
    }
    SeqTopicVerbosity* listenerTopics() override
    {
        std::lock_guard guard(m_state.lock);
        if (m_state.listeners.empty())
            return new SeqTopicVerbosity;
        return new SeqTopicVerbosity(m_state.listeners.back().topics);
    }
    void sendMessage(const CORBA::WChar* topic, CORBA::Short verbosity,
                     const CORBA::WChar* text) override
    {
        // Callbacks go out through copied references without the lock held, so a slow listener
        // does not hold up the other servants.
        for (auto& target : Listeners())
            target->diagnosticMessage(topic, verbosity, text);
    }
    void sendMessages(const CORBA::WChar* topic, CORBA::Short verbosity, const CORBA::WChar* text,
                      CORBA::Long count) override
    {
        // All count messages go to one listener before the next. The gate is checked before each
        // message, so holding stops a stream partway through.
        for (auto& target : Listeners())
            for (CORBA::Long i = 0; i < count; ++i) {
                {
                    std::unique_lock guard(m_state.lock);
                    m_state.messagesReleased.wait(guard, [&] { return !m_state.messagesHeld; });
                }
                target->diagnosticMessage(topic, verbosity, text);
            }
    }
    void holdMessages(CORBA::Boolean hold) override
    {
        std::lock_guard guard(m_state.lock);
        m_state.messagesHeld = hold;
        // Notifies after the change so that waiting senders recheck messagesHeld.
        m_state.messagesReleased.notify_all();
    }
    void sendFree() override
    {
        for (auto& target : Listeners())
            target->free();
    }
    void setFreeOnUnregister(CORBA::Boolean freeFirst) override
    {
        std::lock_guard guard(m_state.lock);
        m_state.freeOnUnregister = freeFirst;
    }
    void setFreeWithinUnregister(CORBA::Boolean freeWithin) override
    {
        std::lock_guard guard(m_state.lock);
        m_state.freeWithinUnregister = freeWithin;
    }
    CORBA::Long unregisterFreesMade() override
    {
        std::lock_guard guard(m_state.lock);
        return m_state.unregisterFreesMade;
    }
    // SIGKILL ends the process at once, with no cleanup and no reply, as a crash would.
    void die() override { ::raise(SIGKILL); }

private:
    // The registered listeners, called outside the lock.
    std::vector<NorvelDiagnosticsProbeListener::_var_type> Listeners()
    {
        // The references are copied under the lock, and the callers use them after the lock is
        // released.
        std::vector<NorvelDiagnosticsProbeListener::_var_type> targets;
        std::lock_guard guard(m_state.lock);
        for (auto& entry : m_state.listeners)
            targets.push_back(NorvelDiagnosticsProbeListener::_duplicate(entry.reference));
        return targets;
    }

    State& m_state;
};

} // namespace

int main(int argc, char** argv)
{
    // The trailing empty port lets the ORB pick a free loopback port.
    const char* options[][2] = {{"endPoint", "giop:tcp:127.0.0.1:"}, {nullptr, nullptr}};
    CORBA::ORB_var orb = CORBA::ORB_init(argc, argv, "omniORB4", options);
    CORBA::BOA_var boa = orb->BOA_init(argc, argv, "omniORB4_BOA");

    State state;
    auto* service = new Service(state);
    auto* factory = new Factory(state);
    auto* control = new Control(state);
    // Each servant is made ready with the BOA before _this is called on it.
    service->_obj_is_ready(boa);
    factory->_obj_is_ready(boa);
    control->_obj_is_ready(boa);
    // Stored before impl_is_ready so that newService can hand these references out as soon as
    // requests arrive.
    state.service = service->_this();
    state.factory = factory->_this();
    // The non-blocking flag returns at once. Requests are then served on the ORB's threads while
    // main keeps going.
    boa->impl_is_ready(nullptr, 1);

    CORBA::Object_var controlRef = control->_this();
    CORBA::String_var factoryText = orb->object_to_string(state.factory);
    CORBA::String_var controlText = orb->object_to_string(controlRef);
    // The factory's reference comes first and the control's second. The flush matters because
    // stdout to a pipe is fully buffered and the process keeps running.
    std::printf("%s\n%s\n", factoryText.in(), controlText.in());
    std::fflush(stdout);

    // Served from the ORB's own threads until the test closes its end of the pipe.
    char c;
    // The loop ends at end of file or on a read error.
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    // _Exit skips destructors and atexit handlers, so the process ends without shutting down the
    // ORB or destroying the servants.
    std::_Exit(0);
}
