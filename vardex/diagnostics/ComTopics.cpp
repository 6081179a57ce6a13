/*
 * Keeps the topics collection that diagnostics hands to COM clients: each topic is stored in a
 * slot of a list and indexed by an uppercase name key. SNameKey builds that key, and SBstrKeyLess
 * orders keys in the index. Add and Delete both take m_lock before m_mapLock, keeping one lock
 * order, and both call Reset once the locks are released.
 */
#include "vardex/diagnostics/ComTopics.h"

#include "vardex/diagnostics/ComTopic.h"
#include "vardex/support/sassert.h"
#include "vardex/support/scodepage.h"

#include "platform/reslib/Kernel.h"

bool SBstrKeyLess::operator()(const CComBSTR& a, const CComBSTR& b) const
{
    // A null key sorts before any non-null key, and two nulls compare equal.
    if (!a.m_str || !b.m_str)
        return !a.m_str && b.m_str;
    const OLECHAR* p = a.m_str;
    const OLECHAR* q = b.m_str;
    while (*p && *p == *q) {
        ++p;
        ++q;
    }
    // Units compare as unsigned 16-bit values, so a prefix sorts first: for "A" against "AB" the
    // loop stops at 0 against 'B', and "A" is less.
    return static_cast<std::uint16_t>(*p) < static_cast<std::uint16_t>(*q);
}

CComBSTR SNameKey(BSTR name)
{
    // A null key is never indexed by Add, and Delete treats it as not found.
    if (!name || !*name)
        return CComBSTR();
    SString ansi = SW2A(name);
    std::vector<char> upper(ansi.GetString(), ansi.GetString() + ansi.GetLength() + 1);
    CharUpperA(upper.data());
    int32_t units = SMultiByteToWide(-1, upper.data(), -1, nullptr, 0);
    if (units <= 0)
        return CComBSTR();
    std::u16string wide(std::size_t(units), u'\0');
    SMultiByteToWide(-1, upper.data(), -1, wide.data(), units);
    // The count includes the terminating zero, which is dropped: "ab" gives units 3 and a length
    // of 2.
    wide.resize(std::size_t(units - 1));
    return CComBSTR(std::u16string_view(wide));
}

HRESULT SReportNullArgument(const char* file, const char* line, const char* text, HRESULT hr,
                            int32_t msgId)
{
    LogAssert(file, line, "false", text);
    return ReportComError(GUID_NULL, GUID_NULL, msgId, SIArray<SString>(), hr);
}

const char* CComTopics::registryScript()
{
    static const std::string script =
        ClassRegistryScript(CLSID_Topics, "Topics Class", "VeltrixEnterprise.Topics", true);
    return script.c_str();
}

HRESULT CComTopics::Add(BSTR Topic, SHORT Verbosity)
{
    return SComCall(*this, CLSID_Topics, ISTopics::iid, [&]() -> HRESULT {
        if (!Topic)
            return VX_NULL_ARGUMENT("Invalid parameter topic");
        if (!*Topic)
            return E_INVALIDARG;
        CComObject<CComTopic>* topic = nullptr;
        if (FAILED(CComObject<CComTopic>::CreateInstance(&topic)))
            return ReportComError(CLSID_Topics, ISTopics::iid, 47016, SIArray<SString>(), E_FAIL);
        CComPtr<ISTopic> element(topic);
        topic->SetObjectLocale(m_ObjectLocale);
        CComBSTR key = SNameKey(Topic);
        {
            SSyncGuard guard(m_lock);
            const std::size_t slot = m_elements.push_back(element);
            element->put_Topic(Topic);
            element->put_Verbosity(Verbosity);
            if (key.m_str) {
                SSyncGuard mapGuard(m_mapLock);
                // SetAt replaces an existing entry, so for a repeated name the earlier element
                // stays in the list but only the newest is found by name.
                m_index.SetAt(key, long(slot));
            }
        }
        Reset();
        return S_OK;
    });
}

HRESULT CComTopics::Delete(BSTR Topic)
{
    return SComCall(*this, CLSID_Topics, ISTopics::iid, [&]() -> HRESULT {
        CComBSTR key = SNameKey(Topic);
        {
            SSyncGuard guard(m_lock);
            SSyncGuard mapGuard(m_mapLock);
            long slot = 0;
            if (!key.m_str || !m_index.Lookup(key, slot))
                return S_FALSE;
            m_index.RemoveKey(key);
            // The other elements keep their slots, so the index stays as it is until the list
            // is packed; then each entry takes its element's new slot.
            if (m_elements.EraseSlot(std::size_t(slot))) {
                const auto renumbered = m_elements.Pack();
                // renumbered maps each old slot to the slot it holds after packing.
                for (auto& entry : m_index)
                    entry.second = long(renumbered[std::size_t(entry.second)]);
            }
        }
        Reset();
        return S_OK;
    });
}
