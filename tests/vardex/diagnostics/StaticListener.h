#pragma once
// A COM client's listener that lives as long as the process: its reference count is not kept
// (relays may still hold it while the process ends) and its dispatch face is not implemented.
// A test or benchmark says what a message and the free do.

#include "platform/com/Atl.h"
#include "vardex/diagnostics/VeltrixDiagnosticsLib.h"

class StaticListener : public ISDiagListener
{
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == ISDiagListener::iid) {
            *ppv = static_cast<ISDiagListener*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT Free() override { return S_OK; }
};
