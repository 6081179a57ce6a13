// The diagnostics service client against the report-server double, which runs in its own process
// on loopback: calls to an object of the same process would not go over the wire.

#include "vardex/diagnostics/infodiagnostics.h"
#include "tests/vardex/diagnostics/MessageList.h"
#include "tests/vardex/diagnostics/ServerDouble.h"
#include "tests/vardex/support/AssertRecorder.h"
#include "vardex/diagnostics/corbawstring.h"

#include "norveli.hh"

#include <gtest/gtest.h>

#include <thread>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Norvel::Norveldiag::SeqTopicVerbosity;
using Norvel::Norveldiag::SeqTopicVerbosity_var;

// What the listener servant received, kept apart from the servant, which the ORB deletes once it
// is disconnected.
struct Inbox
{
    // Taken by the listener's callbacks, which run on ORB threads of this process, and by the test
    // thread that reads the vector and waits on the condition.
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::string> messages;

    // Blocks until at least count entries are present or ten seconds pass, rechecking after each
    // notify and on spurious wakeups. It returns false on timeout, so the caller's ASSERT ends the
    // test instead of indexing past the vector. A count that has already been reached returns at
    // once.
    bool WaitFor(size_t count)
    {
        std::unique_lock guard(lock);
        return arrived.wait_for(guard, std::chrono::seconds(10),
                                [&] { return messages.size() >= count; });
    }
};

// Records each callback as one string in arrival order: a message as "topic/verbosity/text" and a
// free as the literal "free". Tests compare these strings by index.
class ProbeListener : public POA_Norvel::Norveldiag::NorvelDiagnosticsProbeListener
{
public:
    // Shares the fixture's Inbox, so the entries outlive the servant.
    explicit ProbeListener(std::shared_ptr<Inbox> inbox) : m_inbox(std::move(inbox)) {}

    void diagnosticMessage(const CORBA::WChar* topic, CORBA::Short verbosity,
                           const CORBA::WChar* text) override
    {
        std::lock_guard guard(m_inbox->lock);
        // The wide strings are narrowed through AnsiFromCorba and joined with "/". For example,
        // topic L"Mémoire", verbosity 2 and text L"plein à 90 %" give "Mémoire/2/plein à 90 %".
        m_inbox->messages.push_back(std::string(AnsiFromCorba(topic).GetString()) + "/" +
                                    std::to_string(verbosity) + "/" +
                                    AnsiFromCorba(text).GetString());
        // Notifies after the push while still holding the lock, so a WaitFor predicate sees the
        // new size.
        m_inbox->arrived.notify_all();
    }
    // Filter updates are not recorded, and no test waits for them.
    void topicalFilterUpdated(const SeqTopicVerbosity&) override {}
    void free() override
    {
        std::lock_guard guard(m_inbox->lock);
        m_inbox->messages.push_back("free");
        m_inbox->arrived.notify_all();
    }

private:
    std::shared_ptr<Inbox> m_inbox;
};

// Setting the length first allocates the elements, so indexing writes into valid slots. Each topic
// is duplicated into the sequence so the sequence owns it. An empty list gives a sequence of
// length 0, which the tests use to register with no topics.
SeqTopicVerbosity Topics(std::initializer_list<std::pair<const char16_t*, short>> pairs)
{
    SeqTopicVerbosity topics;
    topics.length(CORBA::ULong(pairs.size()));
    CORBA::ULong i = 0;
    for (const auto& [topic, verbosity] : pairs) {
        topics[i].topic = CorbaWStringDup(topic);
        topics[i].verbosity = verbosity;
        ++i;
    }
    return topics;
}

// Flattens a sequence into "topic=verbosity;" pieces so whole sequences compare as one string. For
// example, {Mémoire,3},{Réseau,1} gives "Mémoire=3;Réseau=1;", and an empty sequence gives "".
std::string Text(const SeqTopicVerbosity& topics)
{
    std::string text;
    for (CORBA::ULong i = 0; i < topics.length(); ++i)
        text += std::string(AnsiFromCorba(topics[i].topic).GetString()) + "=" +
                std::to_string(topics[i].verbosity) + ";";
    return text;
}

// The double answers with the filter of its most recently registered listener, or an empty
// sequence when there is none. The _var takes ownership of the returned sequence.
std::string ListenerTopics(ReportServerDouble::Control_ptr control)
{
    SeqTopicVerbosity_var topics = control->listenerTopics();
    return Text(topics.in());
}

class ClientAgainstDouble : public ::testing::Test
{
protected:
    // Runs once per suite and overwrites any inherited value before the first SetUp starts an ORB
    // in this process.
    static void SetUpTestSuite()
    {
        // The listener is served on loopback, where the double calls it back.
        ::setenv("ORBendPoint", "giop:tcp:127.0.0.1:", 1);
    }

    void SetUp() override
    {
        // Connecting brings the process's ORB up; the test reaches the double's control with it.
        m_client = CRefCountPtr<CInfoDiagnostics>(new CInfoDiagnostics);
        // If this fails, the ASSERT leaves SetUp before m_orb and m_double exist, and gtest skips
        // the test body.
        ASSERT_TRUE(m_client->InitializeOrb());
        int argc = 0;
        m_orb = CORBA::ORB_init(argc, nullptr, "");
        // Each test gets its own ServerDouble, so injected failures and registered listeners do
        // not carry over from one test to the next.
        m_double = std::make_unique<ServerDouble>(m_orb);
    }

    // A listener servant ready in the adapter, and its reference.
    Norvel::Norveldiag::NorvelDiagnosticsProbeListener_ptr NewListener()
    {
        // The servant is allocated with new and handed to the client's adapter. Every listener of
        // a test writes into the same m_inbox.
        auto* servant = new ProbeListener(m_inbox);
        return m_client->ActivateListener(servant);
    }

    // Runs a call that must fail and returns its client exception.
    template <class F> GenericClientException Failure(F call)
    {
        try {
            call();
        } catch (const GenericClientException& e) {
            return e;
        }
        ADD_FAILURE() << "no client exception";
        return {};
    }

    CORBA::ORB_var m_orb;
    std::unique_ptr<ServerDouble> m_double;
    CRefCountPtr<CInfoDiagnostics> m_client;
    // Created by its initializer before SetUp runs, so NewListener can use it in every test.
    std::shared_ptr<Inbox> m_inbox = std::make_shared<Inbox>();
};

TEST_F(ClientAgainstDouble, ConnectsAndForwardsEachCall)
{
    auto control = m_double->Control();
    control->setTopics(Topics({{u"Mémoire", 3}, {u"Réseau", 1}}));
    // The double will now answer registrations with false while still storing the listener.
    control->setRegisterResult(false);

    ASSERT_TRUE(m_client->Connect(m_double->FactoryReference().c_str()));
    EXPECT_TRUE(m_client->IsServiceAlive());
    // A connected client does not resolve again: a failing factory goes unnoticed.
    control->raiseOther("newService", "connection_failure");
    // The second Connect returns true even though newService now raises, which shows that no
    // factory call is made.
    EXPECT_TRUE(m_client->Connect(m_double->FactoryReference().c_str()));

    Norvel::Norveldiag::SeqTopicVerbosity_var topics;
    ASSERT_TRUE(m_client->GetTopics(topics));
    EXPECT_EQ(Text(topics.in()), "Mémoire=3;Réseau=1;");

    // The server's own false does not matter: the listener was handed over.
    Norvel::Norveldiag::NorvelDiagnosticsProbeListener_var listener = NewListener();
    EXPECT_TRUE(m_client->RegisterListener(listener, Topics({{u"Mémoire", 2}})));
    EXPECT_EQ(control->listenerCount(), 1);
    // This reads the filter of the last listener registered, and here there is only one.
    EXPECT_EQ(ListenerTopics(control), "Mémoire=2;");

    control->sendMessage(L"Mémoire", 2, L"plein à 90 %");
    // The callback arrives on an ORB thread, so the test waits on the inbox instead of reading the
    // vector directly.
    ASSERT_TRUE(m_inbox->WaitFor(1));
    EXPECT_EQ(m_inbox->messages[0], "Mémoire/2/plein à 90 %");

    control->sendFree();
    ASSERT_TRUE(m_inbox->WaitFor(2));
    EXPECT_EQ(m_inbox->messages[1], "free");

    // The double replaces the listener's stored filter, so only Réseau=4 remains.
    EXPECT_TRUE(m_client->ChangeListenerFilter(listener, Topics({{u"Réseau", 4}})));
    EXPECT_EQ(ListenerTopics(control), "Réseau=4;");

    EXPECT_TRUE(m_client->UnregisterListener(listener));
    // Unregistering matches the listener by equivalence and removes its entry.
    EXPECT_EQ(control->listenerCount(), 0);
}

TEST_F(ClientAgainstDouble, AClientWithoutServiceSendsNothingAndCanStillConnect)
{
    CRefCountPtr<CInfoDiagnostics> fresh(new CInfoDiagnostics);
    // The holder is preloaded so the check can show that a failed GetTopics leaves it untouched.
    Norvel::Norveldiag::SeqTopicVerbosity_var holder = new SeqTopicVerbosity(Topics({{u"a", 1}}));
    EXPECT_FALSE(fresh->GetTopics(holder));
    EXPECT_EQ(Text(holder.in()), "a=1;");
    EXPECT_TRUE(fresh->IsOrbInitialized());
    EXPECT_FALSE(fresh->IsServiceAlive());
    Norvel::Norveldiag::NorvelDiagnosticsProbeListener_var listener = NewListener();
    // Without a service, registration and unregistration both report false; neither throws.
    EXPECT_FALSE(fresh->RegisterListener(listener, Topics({})));
    EXPECT_FALSE(fresh->UnregisterListener(listener));
    // Disconnecting takes the servant out of the adapter.
    fresh->DisconnectListener(listener);
    // After DisconnectListener, the listener's reference no longer resolves to a servant.
    EXPECT_TRUE(listener->_non_existent());

    // Initialised by those calls, it still connects for real.
    m_double->Control()->setTopics(Topics({{u"b", 2}}));
    // The same client that reported failures above connects normally and then reads the topics set
    // just before.
    ASSERT_TRUE(fresh->Connect(m_double->FactoryReference().c_str()));
    EXPECT_TRUE(fresh->IsConnected());
    ASSERT_TRUE(fresh->GetTopics(holder));
    EXPECT_EQ(Text(holder.in()), "b=2;");
}

// Dynamic requests bypass the typed stub, so the servant's dispatch on the operation name is
// tested directly. "free" succeeds, while "Free" differs only in case and gets BAD_OPERATION.
TEST_F(ClientAgainstDouble, TheListenerAnswersOnlyItsOwnOperationNames)
{
    Norvel::Norveldiag::NorvelDiagnosticsProbeListener_var listener = NewListener();
    CORBA::Request_var free = listener->_request("free");
    free->invoke();
    // A null environment exception means the request completed without an exception.
    EXPECT_EQ(free->env()->exception(), nullptr);
    CORBA::Request_var otherCase = listener->_request("Free");
    otherCase->invoke();
    EXPECT_NE(CORBA::BAD_OPERATION::_downcast(otherCase->env()->exception()), nullptr);
}

TEST_F(ClientAgainstDouble, DisconnectingWithoutAnOrbDoesNothing)
{
    Norvel::Norveldiag::NorvelDiagnosticsProbeListener_var listener = NewListener();
    CRefCountPtr<CInfoDiagnostics> fresh(new CInfoDiagnostics);
    AssertRecorder recorder;
    // On a client with no ORB, the only effect is one recorded assertion, whose expression is
    // "m_initialized". The listener, which was activated through m_client, stays alive.
    fresh->DisconnectListener(listener);
    EXPECT_EQ(recorder.Expressions(), std::vector<std::string>{"m_initialized"});
    EXPECT_FALSE(listener->_non_existent());
}

TEST_F(ClientAgainstDouble, ANullReferenceIsRefusedBeforeTheOrb)
{
    CRefCountPtr<CInfoDiagnostics> fresh(new CInfoDiagnostics);
    GenericClientException e = Failure([&] { fresh->Connect(nullptr); });
    EXPECT_EQ(uint32_t(e.GetHResult()), 0x80042A27u);
    EXPECT_EQ(Entries(e), "47014/0");
    EXPECT_NE(std::string(e.Details().GetString()).find("Bad stringified factor ior."),
              std::string::npos);
    // The null reference is rejected before the ORB starts, so the client stays uninitialised as
    // well as unconnected.
    EXPECT_FALSE(fresh->IsOrbInitialized());
    EXPECT_FALSE(fresh->IsConnected());
}

TEST_F(ClientAgainstDouble, ReferencesThatLeadToNoServiceAreRefused)
{
    struct Case
    {
        std::string reference;
        uint32_t hr;
        const char* entries;
        const char* detail;
    };
    // This reference is valid but refers to the double's control object, which narrows to no
    // factory.
    CORBA::String_var control = m_orb->object_to_string(m_double->Control());
    const Case cases[] = {
        {"no reference", 0x80042A27, "47014/0",
         "Failed to convert stringified sifactory ior to corba object."},
        {"IOR:0123456789", 0x80042A27, "47014/0",
         "Failed to convert stringified sifactory ior to corba object."},
        {control.in(), 0x80042A27, "47014/0", "Failed to narrow to sifactory ior."},
    };
    for (const auto& c : cases) {
        // A new client per case keeps one failed attempt from affecting the next.
        CRefCountPtr<CInfoDiagnostics> client(new CInfoDiagnostics);
        GenericClientException e = Failure([&] { client->Connect(c.reference.c_str()); });
        EXPECT_EQ(uint32_t(e.GetHResult()), c.hr) << c.reference;
        EXPECT_EQ(Entries(e), c.entries);
        EXPECT_NE(std::string(e.Details().GetString()).find(c.detail), std::string::npos)
            << e.Details().GetString();
        EXPECT_FALSE(client->IsConnected());
    }

    // With the kind set to "nil", the factory returns a nil object, which maps to a different
    // HResult and entry than the reference failures above.
    m_double->Control()->setServiceKind("nil");
    GenericClientException nil =
        Failure([&] { m_client->Connect(m_double->FactoryReference().c_str()); });
    EXPECT_EQ(uint32_t(nil.GetHResult()), 0x80042A28u);
    EXPECT_EQ(Entries(nil), "47015/0");

    // The factory hands out an object that is no diagnostics service.
    m_double->Control()->setServiceKind("factory");
    // This failure is reported by returning false rather than by throwing. Switching the kind back
    // lets the same client connect, so the failed attempt left it able to retry.
    EXPECT_FALSE(m_client->Connect(m_double->FactoryReference().c_str()));
    EXPECT_FALSE(m_client->IsConnected());
    m_double->Control()->setServiceKind("diagnostics");
    EXPECT_TRUE(m_client->Connect(m_double->FactoryReference().c_str()));
}

TEST_F(ClientAgainstDouble, ServerExceptionsReachTheCallerMapped)
{
    auto control = m_double->Control();
    ASSERT_TRUE(m_client->Connect(m_double->FactoryReference().c_str()));
    Norvel::Norveldiag::SeqTopicVerbosity_var topics;

    // norvel_abuse with a batch error that arrives encoded in its Any.
    Norvel::MessageSeq messages;
    messages.length(1);
    messages[0].msgId(Norvel::message_id{100, 0});
    Norvel::Norveli::InfoStore::BatchError batch;
    batch.failedItems.length(2);
    batch.failedItems[0] = 1;
    batch.failedItems[1] = 2;
    batch.failureCodes.length(2);
    batch.failureCodes[0] = CORBA::Long(0x80041E05);
    // This code is sent without the high bits that the first code carries; the check below reads
    // it back as 0x80041E06.
    batch.failureCodes[1] = 0x1E06;
    batch.untriedItems.length(1);
    batch.untriedItems[0] = 3;
    CORBA::Any suppl;
    suppl <<= batch;
    control->raiseAbuse("getTopics", 5, messages, L"disque plein", suppl);
    GenericClientException abuse = Failure([&] { m_client->GetTopics(topics); });
    EXPECT_EQ(uint32_t(abuse.GetHResult()), 0x80040005u);
    // rfind at position 0 is a prefix test: the details must begin with the server's text,
    // followed by the client's location line.
    EXPECT_EQ(std::string(abuse.Details().GetString())
                  .rfind("disque plein\nServer exception caught at infodiagnostics.cpp(", 0),
              0u);
    ASSERT_EQ(abuse.GetSupplState(), GenericClientException::BatchError);
    const auto received = abuse.GetBatchError();
    EXPECT_EQ(received.m_failedItems.GetSize(), 2);
    EXPECT_EQ(uint32_t(received.m_failureCodes.GetAt(1)), 0x80041E06u);
    EXPECT_EQ(received.m_untriedItems.GetAt(0), 3);
    EXPECT_EQ(abuse.Messages().GetSize(), 2);

    // A message count larger than the list sent is reported and cut.
    messages.length(2);
    messages[0].msgId(Norvel::message_id{100, 5});
    messages[1].msgString(L"x");
    control->raiseAbuse("getTopics", -1, messages, L"", CORBA::Any());
    {
        // Scoped so it captures only the report produced by this one call.
        AssertRecorder recorder;
        GenericClientException cut = Failure([&] { m_client->GetTopics(topics); });
        EXPECT_EQ(uint32_t(cut.GetHResult()), 0xFFFFFFFFu);
        EXPECT_EQ(Entries(cut), "100/1 'x'");
        EXPECT_EQ(recorder.Reports().size(), 1u);
    }

    // An exception the operation does not declare arrives as UNKNOWN.
    control->raiseOther("getTopics", "connection_failure");
    GenericClientException undeclared = Failure([&] { m_client->GetTopics(topics); });
    EXPECT_EQ(uint32_t(undeclared.GetHResult()), 0x80004005u);
    EXPECT_NE(std::string(undeclared.Details().GetString()).find("Type:UNKNOWN"),
              std::string::npos);

    Norvel::Norveldiag::NorvelDiagnosticsProbeListener_var listener = NewListener();
    // A system exception raised on registration reaches the caller with its type and completion
    // status written into the details.
    control->raiseOther("registerDiagnosticsProbeListener", "NO_PERMISSION");
    GenericClientException denied =
        Failure([&] { m_client->RegisterListener(listener, Topics({})); });
    EXPECT_EQ(uint32_t(denied.GetHResult()), 0x80070005u);
    EXPECT_EQ(Entries(denied), "42160/0");
    EXPECT_NE(std::string(denied.Details().GetString())
                  .find("Type:NO_PERMISSION Status: Failed on the server. Reason: "),
              std::string::npos);

    // The factory's declared connection_failure is an unidentified failure.
    control->raiseOther("newService", "connection_failure");
    // A new client is needed because m_client is already connected and does not call newService
    // again.
    CRefCountPtr<CInfoDiagnostics> fresh(new CInfoDiagnostics);
    AssertRecorder recorder;
    GenericClientException refused =
        Failure([&] { fresh->Connect(m_double->FactoryReference().c_str()); });
    EXPECT_EQ(Entries(refused), "42154/0");
    EXPECT_NE(std::string(refused.Details().GetString()).find("Unknown corba exception"),
              std::string::npos);
    EXPECT_FALSE(fresh->IsConnected());
}

TEST_F(ClientAgainstDouble, AKilledServerGivesCommunicationFailureThenTransient)
{
    ASSERT_TRUE(m_client->Connect(m_double->FactoryReference().c_str()));
    Norvel::Norveldiag::SeqTopicVerbosity_var topics;
    ASSERT_TRUE(m_client->GetTopics(topics));
    // From here on, calls on the client's existing reference fail.
    m_double->Kill();

    GenericClientException first = Failure([&] { m_client->GetTopics(topics); });
    EXPECT_EQ(uint32_t(first.GetHResult()), 0x80040801u);
    EXPECT_NE(std::string(first.Details().GetString()).find("Type:COMM_FAILURE Status: not known."),
              std::string::npos);
    // A repeated call on the same reference now yields a different HResult than the first failure.
    GenericClientException second = Failure([&] { m_client->GetTopics(topics); });
    EXPECT_EQ(uint32_t(second.GetHResult()), 0x8004080Bu);
    EXPECT_FALSE(m_client->IsServiceAlive());
}

// A stopped server fails each call after the library's own call timeout, with the timeout's
// own row (not TRANSIENT's, which would start a reconnection); the setting is the library's
// references' own, and a new connection has it again.
TEST_F(ClientAgainstDouble, AStoppedServerTimesOutWithTheRowOfTheTimeout)
{
    ::setenv("VARDEX_CALL_TIMEOUT_MS", "400", 1);
    // The timeout variable is set only around Connect. Unsetting it right after shows that the
    // later calls keep the value taken at connection time.
    ASSERT_TRUE(m_client->Connect(m_double->FactoryReference().c_str()));
    ::unsetenv("VARDEX_CALL_TIMEOUT_MS");
    Norvel::Norveldiag::SeqTopicVerbosity_var topics;
    ASSERT_TRUE(m_client->GetTopics(topics));
    m_double->Pause();
    auto started = std::chrono::steady_clock::now();
    GenericClientException stopped = Failure([&] { m_client->GetTopics(topics); });
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(uint32_t(stopped.GetHResult()), 0x80040817u);
    // The lower bound leaves 100 ms of slack below the 400 ms setting, and the upper bound catches
    // a call that never timed out.
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(10));
    // The test's own reference to the double is not cut.
    std::thread resume([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        m_double->Resume();
    });
    m_double->Control()->setTopics(Topics({{u"d", 2}}));
    resume.join();

    ::setenv("VARDEX_CALL_TIMEOUT_MS", "400", 1);
    CRefCountPtr<CInfoDiagnostics> fresh(new CInfoDiagnostics);
    ASSERT_TRUE(fresh->Connect(m_double->FactoryReference().c_str()));
    ::unsetenv("VARDEX_CALL_TIMEOUT_MS");
    m_double->Pause();
    GenericClientException again = Failure([&] { fresh->GetTopics(topics); });
    EXPECT_EQ(uint32_t(again.GetHResult()), 0x80040817u);
    m_double->Resume();
    // The same client recovers once the double runs again, and it sees the topics that were set
    // while the double was paused.
    ASSERT_TRUE(fresh->GetTopics(topics));
    EXPECT_EQ(Text(topics.in()), "d=2;");
}

TEST_F(ClientAgainstDouble, ANewClientConnectsToTheRestartedServer)
{
    ASSERT_TRUE(m_client->Connect(m_double->FactoryReference().c_str()));
    // The double kills itself, so no reply to this call is expected before WaitForDeath.
    m_double->Control()->die();
    m_double->WaitForDeath();
    EXPECT_FALSE(m_client->IsServiceAlive());

    // Replacing the unique_ptr destroys the old double before the new one takes its place; the ORB
    // is the same one.
    m_double = std::make_unique<ServerDouble>(m_orb);
    m_double->Control()->setTopics(Topics({{u"c", 1}}));
    CRefCountPtr<CInfoDiagnostics> fresh(new CInfoDiagnostics);
    ASSERT_TRUE(fresh->Connect(m_double->FactoryReference().c_str()));
    EXPECT_TRUE(fresh->IsServiceAlive());
    Norvel::Norveldiag::SeqTopicVerbosity_var topics;
    ASSERT_TRUE(fresh->GetTopics(topics));
    EXPECT_EQ(Text(topics.in()), "c=1;");
}

} // namespace
