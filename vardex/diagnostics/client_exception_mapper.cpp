/*
 * Turns the exceptions caught around report-server calls into GenericClientException objects, logs
 * them and throws them. System exceptions are looked up by their name in a table that gives an
 * HRESULT and a message id; the SOCKS rows also get text arguments built from the minor code. A
 * server abuse exception has its message list copied and checked, its supplementary batch details
 * decoded, and its 16-bit error code widened to an HRESULT. Each Raise function adds the call
 * site's file and line as context, writes the log records and throws.
 */
#include "vardex/diagnostics/client_exception_mapper.h"

#include "vardex/diagnostics/corbawstring.h"
#include "vardex/support/sassert.h"
#include "vardex/support/slog.h"
#include "vardex/support/sresmanager.h"

#include "norveli.hh"

#include <cstdio>
#include <cstring>

using message_union = GenericClientException::message_union;

namespace {

// One mapping row: the exception name, matched exactly, with the HRESULT and message id it
// produces.
struct SystemExceptionRow
{
    const char* name;
    uint32_t hr;
    int32_t msgId;
};

// Message ids used by several rows; MapSystemException compares against the two SOCKS ids to
// choose which arguments to add.
constexpr int32_t kMsgOrbInternal = 42161;
constexpr int32_t kMsgSocksNegotiation = 47630;
constexpr int32_t kMsgSocksServer = 47631;

// In the order the mapping tests them; the ORB's exception classes have one name each.
constexpr SystemExceptionRow kSystemExceptions[] = {
    {"UNKNOWN", 0x80004005, kMsgUnidentifiedFailure},
    {"BAD_PARAM", 0x80070057, 42155},
    {"NO_MEMORY", 0x8007000E, 42156},
    {"IMP_LIMIT", 0x80040800, 42157},
    {"COMM_FAILURE", 0x80040801, 42158},
    {"INV_OBJREF", 0x80004003, 42159},
    {"NO_PERMISSION", 0x80070005, 42160},
    {"INTERNAL", 0x80040802, kMsgOrbInternal},
    {"MARSHAL", 0x80040803, kMsgOrbInternal},
    {"INITIALIZE", 0x80040804, kMsgOrbInternal},
    {"NO_IMPLEMENT", 0x80004001, 42162},
    {"BAD_TYPECODE", 0x80040805, 42163},
    {"BAD_OPERATION", 0x80040806, 42164},
    {"NO_RESOURCES", 0x80040807, 42165},
    {"NO_RESPONSE", 0x80040808, 42158},
    {"PERSIST_STORE", 0x80040809, 42166},
    {"BAD_INV_ORDER", 0x8004080A, kMsgOrbInternal},
    {"TRANSIENT", 0x8004080B, kMsgOrbInternal},
    {"FREE_MEM", 0x8004080C, 42167},
    {"INV_IDENT", 0x8004080D, kMsgOrbInternal},
    {"INV_FLAG", 0x8004080E, kMsgOrbInternal},
    {"INTF_REPOS", 0x8004080F, kMsgOrbInternal},
    {"BAD_CONTEXT", 0x80040810, kMsgOrbInternal},
    {"OBJ_ADAPTER", 0x80040811, 42159},
    {"DATA_CONVERSION", 0x80040812, kMsgOrbInternal},
    {"OBJECT_NOT_EXIST", 0x80040813, 42159},
    {"INV_POLICY", 0x80040814, kMsgOrbInternal},
    // A call that ran out of its time limit: a failure of the communication, with an HRESULT
    // of its own, on which no reconnection is made (a new connection would wait as long again).
    {"TIMEOUT", 0x80040817, 42158},
    // SOCKS proxy failures, for ORBs that raise them.
    {"SOCKS_NEGOTIATION", 0x80040815, kMsgSocksNegotiation},
    {"SOCKS_SERVER", 0x80040816, kMsgSocksServer},
};

// A record of the mapped exceptions: one free text.
void LogMapped(WORD eventType, const SString& text)
{
    LogEvent(eventType, kLogCategoryException, kMsgFreeText, text.GetString());
}

// The format must take a %s and then a %d; a null file prints as empty text, and snprintf cuts the
// result to 1023 characters.
SString SiteText(const char* format, const char* file, int line)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, file ? file : "", line);
    return SString(buffer);
}

// A 16-bit server code as a failure HRESULT: sign-extended, with the bits of 0x80040000.
HRESULT CodeToHResult(int16_t code)
{
    // Worked example: code 3 gives 0x80040003; code -5 sign-extends to 0xFFFFFFFB, which the OR
    // leaves unchanged.
    return HRESULT(uint32_t(int32_t(code)) | 0x80040000u);
}

// Messages nest their arguments; a list nested deeper than this is malformed. Walking and
// formatting recurse once per level, so the bound keeps the stack small for any reply.
constexpr int32_t kMaxMessageDepth = 32;

// Checks the argument counts of a server's message list, walking it in prefix order. A count
// below zero or one that runs past the end of the list is reported and cut to the entries there;
// so is any count of a message nested kMaxMessageDepth deep (its arguments then stand alone).
int32_t CheckMessageAt(SIArray<message_union>& messages, int32_t position, int32_t depth = 0)
{
    // Requires position < size. Only id entries take arguments; a text entry just returns the next
    // position.
    message_union& entry = messages[position];
    ++position;
    if (entry._d() != GenericClientException::mt_id)
        return position;
    GenericClientException::message_id id = entry.msgId();
    const int32_t size = messages.GetSize();
    int32_t present = 0;
    // Each argument may be an id with arguments of its own, so the recursive call returns the
    // position after that whole subtree. For [Id(n=2), Text, Id(n=1), Text], the call at 0 reads
    // 1, then 2 (which reads 3), and returns 4.
    while (depth + 1 < kMaxMessageDepth && present < id.num_strings && position < size) {
        position = CheckMessageAt(messages, position, depth + 1);
        ++present;
    }
    // Example: Id(n=3) followed by only two entries leaves present at 2, so the count is rewritten
    // to 2. At depth 31 the loop never runs, so the count becomes 0.
    if (id.num_strings < 0 || present < id.num_strings) {
        SASSERT_INFO(false, "Server message list has a wrong number of arguments");
        id.num_strings = int16_t(present);
        entry.msgId(id);
    }
    return position;
}

void CheckMessageList(SIArray<message_union>& messages)
{
    // Each call moves at least one entry forward, so the walk ends. Top-level entries are checked
    // one after another.
    int32_t position = 0;
    while (position < messages.GetSize())
        position = CheckMessageAt(messages, position);
}

// Uses the generic 0x80004005 failure, the same as the UNKNOWN row. It is logged at error level,
// while system exceptions are logged as warnings.
[[noreturn]] void RaiseUnknown(const char* file, int line)
{
    SASSERT_INFO(false, "Unknown corba exception");
    SIArray<SString> noArgs;
    GenericClientException e(HRESULT(0x80004005), kMsgUnidentifiedFailure, noArgs,
                             SString("Unknown corba exception"));
    e.AddContext(SiteText("%s(%d) ", file, line).GetString());
    LogMapped(EVENTLOG_ERROR_TYPE, e.MessageText());
    LogMapped(EVENTLOG_DEBUG_TYPE, e.Details());
    throw e;
}

} // namespace

// Only the low 16 bits count. Example: minor 0x00020005 gives code 5 and message 47615; codes 91
// to 93 give 47626 to 47628. Codes 4 and 12, and any unlisted code after its assertion, share
// 47614.
int32_t SocksReplyMessage(uint32_t minor)
{
    const uint32_t code = minor & 0xFFFF;
    if (code >= 1 && code <= 3)
        return int32_t(47610 + code);
    if (code == 4 || code == 12)
        return 47614;
    if (code >= 5 && code <= 11)
        return int32_t(47610 + code);
    if (code >= 13 && code <= 15)
        return int32_t(47610 + code);
    if (code == 16)
        return 47622;
    if (code >= 91 && code <= 93)
        return int32_t(47626 + code - 91);
    if (code == 100)
        return 47629;
    SASSERT(0);
    return 47614;
}

GenericClientException MapSystemException(const char* name, uint32_t minor, int32_t completed,
                                          const char* reason)
{
    const SystemExceptionRow* row = nullptr;
    // A linear search in table order; a null name matches no row.
    for (const auto& candidate : kSystemExceptions)
        if (name && std::strcmp(name, candidate.name) == 0) {
            row = &candidate;
            break;
        }
    HRESULT hr = HRESULT(0x80004005);
    SIArray<message_union> messages;
    // With no row, the message has no arguments and the HRESULT stays 0x80004005.
    if (!row) {
        SASSERT_INFO(false, "Unknown corba exception");
        messages.Add(message_union::Id(kMsgUnidentifiedFailure, 0));
    } else {
        hr = HRESULT(row->hr);
        // The high 16 bits of the minor code plus one, as text. For minor 0x00020005 this is "3".
        const SString upper = SStringConv::ToString(uint32_t((minor >> 16) + 1));
        // The negotiation message takes two arguments (that number and the reply's loaded text);
        // the server message takes only the number.
        if (row->msgId == kMsgSocksNegotiation) {
            messages.Add(message_union::Id(kMsgSocksNegotiation, 2));
            messages.Add(message_union::Text(upper));
            messages.Add(message_union::Text(LoadString(uint32_t(SocksReplyMessage(minor)))));
        } else if (row->msgId == kMsgSocksServer) {
            messages.Add(message_union::Id(kMsgSocksServer, 1));
            messages.Add(message_union::Text(upper));
        } else {
            messages.Add(message_union::Id(row->msgId, 0));
        }
    }
    SString detail("Type:");
    detail += name ? name : "";
    // A completion value outside 0 to 2 adds no status text.
    switch (completed) {
    case 0:
        detail += " Status: Failed on the server.";
        break;
    case 1:
        detail += " Status: Failed on the client.";
        break;
    case 2:
        detail += " Status: not known.";
        break;
    default:
        break;
    }
    detail += " Reason: ";
    if (reason)
        detail += reason;
    return GenericClientException(hr, messages, detail, GenericClientException::NoSupplInfo,
                                  nullptr);
}

// Delegates to MapSystemException and reads the name, minor code, completion and reason from the
// exception.
GenericClientException::GenericClientException(const CORBA::SystemException& e)
    : GenericClientException(
          MapSystemException(e._name(), e.minor(), int32_t(e.completed()), e.NP_minorString()))
{
}

void RaiseFromSystemException(const CORBA::SystemException& e, const char* file, int line)
{
    GenericClientException mapped(e);
    mapped.AddContext(SiteText("%s(%d) ", file, line).GetString());
    LogMapped(EVENTLOG_WARNING_TYPE, mapped.MessageText());
    LogMapped(EVENTLOG_DEBUG_TYPE, mapped.Details());
    throw mapped;
}

// The macro catches norvel_abuse first, so any other user exception arrives here. It maps like an
// unknown exception.
void RaiseFromUserException(const CORBA::UserException&, const char* file, int line)
{
    RaiseUnknown(file, line);
}

void RaiseFromException(const CORBA::Exception&, const char* file, int line)
{
    RaiseUnknown(file, line);
}

void RaiseFromOrbFailure(const omniORB::fatalException& e, const char* file, int line)
{
    // The ORB's file, line and message are put into one reason, cut to 511 characters. They are
    // then mapped as MARSHAL with minor 0 and unknown completion, which gives HRESULT 0x80040803
    // and the ORB-internal message.
    char reason[512];
    std::snprintf(reason, sizeof reason, "the ORB failed in %s(%d): %s", e.file() ? e.file() : "",
                  e.line(), e.errmsg() ? e.errmsg() : "");
    GenericClientException mapped = MapSystemException("MARSHAL", 0, 2, reason);
    mapped.AddContext(SiteText("%s(%d) ", file, line).GetString());
    LogMapped(EVENTLOG_WARNING_TYPE, mapped.MessageText());
    LogMapped(EVENTLOG_DEBUG_TYPE, mapped.Details());
    throw mapped;
}

void RaiseFromAbuse(const Norvel::norvel_abuse& e, const char* file, int line)
{
    const SString context = SiteText("Server exception caught at %s(%d) ", file, line);

    SIArray<message_union> messages;
    for (CORBA::ULong i = 0; i < e.messages.length(); ++i) {
        const Norvel::message_union& entry = e.messages[i];
        // An entry of any other kind is asserted and dropped, so the list can end up shorter than
        // the server's.
        switch (entry._d()) {
        case Norvel::mt_id:
            messages.Add(message_union::Id(entry.msgId().msgId, entry.msgId().num_strings));
            break;
        case Norvel::mt_string:
            messages.Add(message_union::Text(AnsiFromCorba(entry.msgString())));
            break;
        default:
            SASSERT(0);
            break;
        }
    }
    // The counts are repaired before anything reads them, so no id claims more arguments than the
    // list holds.
    CheckMessageList(messages);

    int32_t supplState = GenericClientException::UnknownSupplInfo;
    SupplErrorInfo::ErrInfoBatch batch;
    CORBA::TypeCode_var type = e.supplErrInfo.type();
    // A null type means there are no supplementary details, and a BatchError struct fills the
    // batch. Any other type, or a failed extraction, leaves the state unknown.
    if (type->kind() == CORBA::tk_null) {
        supplState = GenericClientException::NoSupplInfo;
    } else if (type->kind() == CORBA::tk_struct &&
               type->equal(Norvel::Norveli::InfoStore::_tc_BatchError)) {
        const Norvel::Norveli::InfoStore::BatchError* value = nullptr;
        if (!(e.supplErrInfo >>= value) || !value) {
            SASSERT(0);
        } else {
            for (CORBA::ULong i = 0; i < value->failedItems.length(); ++i)
                batch.m_failedItems.Add(value->failedItems[i]);
            for (CORBA::ULong i = 0; i < value->failureCodes.length(); ++i)
                batch.m_failureCodes.Add(CodeToHResult(int16_t(value->failureCodes[i] & 0xFFFF)));
            for (CORBA::ULong i = 0; i < value->untriedItems.length(); ++i)
                batch.m_untriedItems.Add(value->untriedItems[i]);
            // A lone id with no arguments gets the batch text as its single argument. For example,
            // [Id(m,0)] becomes [Id(m,1), Text(batch text)].
            if (messages.GetSize() == 1 && messages[0]._d() == GenericClientException::mt_id &&
                messages[0].msgId().num_strings == 0) {
                messages.ElementAt(0).msgId({messages[0].msgId().msgId, 1});
                messages.Add(message_union::Text(batch.BatchText()));
            }
            supplState = GenericClientException::BatchError;
        }
    }

    // The call-site text is the first context; the server's details are added after it.
    GenericClientException mapped(CodeToHResult(e.errCode), messages, context, supplState, &batch);
    mapped.AddContext(AnsiFromCorba(e.details).GetString());
    // The debug record's text only when debug records are kept.
    if (EVENTLOG_DEBUG_TYPE <= GetLogLevel()) {
        SString record = mapped.MessageText();
        record += " ";
        record += mapped.Details();
        LogMapped(EVENTLOG_DEBUG_TYPE, record);
    }
    throw mapped;
}
