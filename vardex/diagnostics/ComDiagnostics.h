#pragma once
// The Diagnostics coclass: the object a COM client works with to read the report server's
// topics and to have the server's diagnostic messages relayed to its listener.

#include "platform/com/Atl.h"
#include "platform/jtc/Monitor.h"
#include "vardex/diagnostics/CCOMReconnect.h"
#include "vardex/diagnostics/CriticalGIT.h"
#include "vardex/diagnostics/infodiagnostics.h"
#include "vardex/diagnostics/scomobjectbase.h"
#include "vardex/diagnostics/typelib.h"

#include <atomic>
#include <mutex>

class CDiagProbeListener_impl;

class CComDiagnostics : public SComObjectBase,
                        public CComCoClass<CComDiagnostics, &CLSID_Diagnostics>,
                        public ISupportErrorInfoImpl<&ISDiagnostics::iid>,
                        public IDispatchImpl<ISDiagnostics>,
                        public CCOMReconnect<CComDiagnostics, ISDiagnostics>,
                        public ISInternalService
{
public:
    using _CreatorClass = CComNotAggregatable<CComDiagnostics>;

    static const _ATL_INTMAP_ENTRY* _GetEntries()
    {
        static constexpr _ATL_INTMAP_ENTRY entries[] = {
            com::interfaceEntry<CComDiagnostics, ISDiagnostics>(),
            com::interfaceEntry<CComDiagnostics, IDispatch, ISDiagnostics>(),
            com::interfaceEntry<CComDiagnostics, ISupportErrorInfo>(),
            com::interfaceEntry<CComDiagnostics, ISInternalService>(), com::interfaceMapEnd()};
        return entries;
    }
    static const char* registryScript();

    CComDiagnostics();
    // The final release: unregisters a listener still registered and lets everything go; no
    // failure leaves it.
    void FinalRelease();

    // ISDiagnostics
    HRESULT get_Topics(ISTopics** ppPairs) override;
    HRESULT RegisterProbeListener(ISDiagListener* pListener, ISTopics* pPairs) override;
    HRESULT UnregisterProbeListener() override;
    HRESULT ChangeProbeListenerTopicalFilter(ISTopics* pPairs) override;
    HRESULT get_Registered(LONG* pVal) override;

    // ISInternalService
    HRESULT ConnectService(BSTR factoryReference) override;
    HRESULT AttachParent(IUnknown* parent) override;

    // The server's free of one servant, called on the ORB's thread: only when that servant is
    // the current registration's (a late free of a replaced one must not end its successor) the
    // registration ends here, its cookie handed over to the caller. A free within this object's
    // unregistration of that servant is only noted: the unregistration ends it. Takes the state
    // lock only, never the object's lock, which a call into the server may hold. True when it
    // ended the registration: the caller then deactivates the servant and tells the listener.
    bool DropListenerOf(const CDiagProbeListener_impl* servant);

private:
    ISDiagnostics* Self() { return static_cast<ISDiagnostics*>(this); }
    // The topics of a collection from its current position, one at a time.
    static CInfoDiagnostics::TopicSeq ReadTopics(ISTopics* pPairs);
    // Lets the current servant go: disconnected from the ORB, so that its reference to this
    // object no longer keeps it alive, and the reference released.
    void ReleaseServant();
    HRESULT Register(ISDiagListener* pListener, ISTopics* pPairs);
    // The drop step of a re-registration over a dead service: the servant is disconnected from
    // the ORB (the server is not told) and the registration ends; the listener stays in the
    // table.
    HRESULT DropListener();
    bool HaveCookie();
    void SetHaveCookie(bool have);
    void SetServant(const CDiagProbeListener_impl* servant);

    CRefCountPtr<CriticalGlobalInterfaceTable> m_pGIT;
    CRefCountPtr<CInfoDiagnostics> m_pDiagnostics;
    Norvel::Norveldiag::NorvelDiagnosticsProbeListener_var m_pCorbaListener;
    DWORD m_listenerCookie = 0;
    bool m_connected = false;
    std::atomic<bool> m_registered{false};
    // Held by every call of the object, across its calls into the server.
    JTCMonitor m_monitor;
    // Guards what the server's free reaches (see DropListenerOf); held for a few steps only.
    std::mutex m_stateLock;
    // The servant behind m_pCorbaListener, for identity only (the adapter owns it).
    const CDiagProbeListener_impl* m_servant = nullptr;
    // The servant of an unregistration under way, and whether the server freed it meanwhile.
    const CDiagProbeListener_impl* m_unregistering = nullptr;
    bool m_unregisterFreed = false;
    // A cookie is in the table: revoked when the registration is replaced or the object goes.
    bool m_haveCookie = false;
};
