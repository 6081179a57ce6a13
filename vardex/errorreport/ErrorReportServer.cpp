// The error-report component: an in-process server with one class. It renders the caller's
// message list (read in place) and the supplementary batch information as text and makes it
// the calling thread's error information: the description is each message's text from the
// strings library (found as the diagnostics library finds it), or its identifier with its
// arguments in parentheses when there is none, one message a line; the source is the reporting
// class and the GUID the failing interface.

#include "platform/com/Atl.h"
#include "vardex/errorreport/ErrorReport.h"
#include "vardex/support/sresmanager.h"
#include "vardex/support/sresstring.h"

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

using Entry = MessageListView::Entry;

// The texts of the identifiers met in one list, each looked up once.
using Texts = std::map<int32_t, SString>;

const SString& TextOf(Texts& texts, int32_t msgId)
{
    auto found = texts.find(msgId);
    if (found == texts.end())
        found = texts.emplace(msgId, LoadString(uint32_t(msgId))).first;
    return found->second;
}

// The message at p and its arguments; p moves past them. A message with a text from the strings
// library reads as that text, its placeholders filled with its arguments; one without reads as
// its identifier with its arguments in parentheses, written in place as they come. The arguments
// are walked with a stack of the messages begun, not by recursion: a list may nest without
// limit.
std::string RenderMessage(Texts& texts, const Entry*& p, const Entry* end)
{
    struct Open
    {
        int32_t msgId;
        int left;            // the arguments still to come
        const SString* text; // null without a text
        std::string* into;   // without a text: where it is written
        std::string current; // with a text: the argument being made
        std::vector<std::string> arguments;
    };
    std::string out;
    std::deque<Open> open; // its elements stay in place as it grows
    auto sink = [&]() -> std::string& {
        if (open.empty())
            return out;
        return open.back().text ? open.back().current : *open.back().into;
    };
    auto format = [](int32_t msgId, const SString& text,
                     const std::vector<std::string>& arguments) {
        sresstring message(uint32_t(msgId), text);
        for (const std::string& argument : arguments)
            message.AddArgument(argument.c_str());
        return std::string(message.Format().GetString());
    };
    for (;;) {
        const Entry& entry = *p++;
        if (entry.kind == 1) {
            sink() += entry.Text();
        } else {
            const SString& text = TextOf(texts, entry.msgId);
            const bool hasText = !text.IsEmpty();
            if (entry.numStrings > 0 && p < end) {
                std::string* into = nullptr;
                if (!hasText) {
                    into = &sink();
                    *into += std::to_string(entry.msgId) + '(';
                }
                open.push_back(
                    {entry.msgId, entry.numStrings, hasText ? &text : nullptr, into, {}, {}});
                continue;
            }
            sink() += hasText ? format(entry.msgId, text, {}) : std::to_string(entry.msgId);
        }
        // An argument is complete: the next one follows, or its message ends.
        while (!open.empty()) {
            Open& message = open.back();
            if (message.text)
                message.arguments.push_back(std::move(message.current));
            if (--message.left > 0 && p < end) {
                if (!message.text)
                    *message.into += ", ";
                break;
            }
            if (message.text) {
                std::string done = format(message.msgId, *message.text, message.arguments);
                open.pop_back();
                sink() += done;
            } else {
                *message.into += ')';
                open.pop_back();
            }
        }
        if (open.empty())
            return out;
    }
}

std::string RenderList(const MessageListHandle* handle)
{
    if (!handle || handle->kind != MessageListHandle::kKind ||
        handle->signature != MessageListHandle::kSignature || !handle->list)
        return {};
    const auto* list = static_cast<const MessageListView*>(handle->list);
    std::string text;
    Texts texts;
    for (const Entry* p = list->first; p < list->end;) {
        if (!text.empty())
            text += '\n';
        text += RenderMessage(texts, p, list->end);
    }
    return text;
}

// One line of a batch list: its title and the numbers of the VARIANT array in element.
std::string RenderItems(const char* title, const VARIANT& element, bool hex)
{
    std::string line = title;
    if (element.vt != (VT_ARRAY | VT_VARIANT) || !element.parray)
        return line;
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(element.parray, 1, &lower);
    SafeArrayGetUBound(element.parray, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
        CComVariant item;
        if (FAILED(SafeArrayGetElement(element.parray, &i, &item)) || item.vt != VT_I4)
            continue;
        char number[16];
        if (hex)
            std::snprintf(number, sizeof number, " %08X", unsigned(item.lVal));
        else
            std::snprintf(number, sizeof number, " %d", int(item.lVal));
        line += number;
    }
    return line;
}

std::string RenderBatch(const VARIANT& data)
{
    if (data.vt != (VT_ARRAY | VT_VARIANT) || !data.parray)
        return {};
    const char* titles[] = {"failed items:", "failure codes:", "untried items:"};
    std::string text;
    LONG lower = 0;
    SafeArrayGetLBound(data.parray, 1, &lower);
    for (LONG i = 0; i < 3; ++i) {
        CComVariant element;
        LONG index = lower + i;
        if (FAILED(SafeArrayGetElement(data.parray, &index, &element)))
            break;
        text += '\n';
        text += RenderItems(titles[i], element, i == 1);
    }
    return text;
}

} // namespace

class CErrorReport : public CComObjectRootEx<CComMultiThreadModel>,
                     public CComCoClass<CErrorReport, &CLSID_ErrorReport>,
                     public IErrorReport
{
public:
    using _CreatorClass = CComNotAggregatable<CErrorReport>;

    static const _ATL_INTMAP_ENTRY* _GetEntries()
    {
        static constexpr _ATL_INTMAP_ENTRY entries[] = {
            com::interfaceEntry<CErrorReport, IErrorReport>(), com::interfaceMapEnd()};
        return entries;
    }

    static const char* registryScript()
    {
        return R"(
HKCR
{
    NoRemove CLSID
    {
        ForceRemove {0D1D15C2-C958-11D3-9C02-00902719148B} = s 'Error Report Class'
        {
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Both'
            }
        }
    }
}
)";
    }

    HRESULT ReportError(const CLSID* clsid, const IID* iid, MessageListHandle* messages, HRESULT hr,
                        LONG supplState, VARIANT supplData) override
    {
        std::string description = RenderList(messages);
        if (supplState == 2)
            description += RenderBatch(supplData);
        ICreateErrorInfo* create = nullptr;
        if (SUCCEEDED(CreateErrorInfo(&create))) {
            create->SetGUID(iid ? *iid : GUID{});
            std::u16string source = com::utf16FromUtf8(com::guidToString(clsid ? *clsid : GUID{}));
            std::u16string text = com::utf16FromUtf8(description);
            create->SetSource(source.data());
            create->SetDescription(text.data());
            IErrorInfo* info = nullptr;
            if (SUCCEEDED(
                    create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
                SetErrorInfo(0, info);
                info->Release();
            }
            create->Release();
        }
        return hr == S_OK ? DISP_E_EXCEPTION : hr;
    }
};

namespace {

CComModule g_module;
_ATL_OBJMAP_ENTRY g_objectMap[] = {com::objectEntry<CErrorReport>(), com::objectMapEnd()};

struct ModuleInit
{
    ModuleInit() { g_module.Init(g_objectMap); }
} g_moduleInit;

} // namespace

COM_MODULE_EXPORTS(g_module, nullptr)
