#include "vardex/diagnostics/listeneradapter.h"

#include <mutex>

namespace {

// Never destroyed: the end step reaches it during the process's exit steps.
struct Adapter
{
    std::mutex lock;
    PortableServer::POA_ptr poa = PortableServer::POA::_nil();
    // The ORB it was made under, held so that a later ORB is never taken for it.
    CORBA::ORB_ptr orb = CORBA::ORB::_nil();
    bool destroyed = false;
};
Adapter& TheAdapter()
{
    static Adapter* adapter = new Adapter;
    return *adapter;
}

} // namespace

PortableServer::POA_ptr ListenerAdapter(CORBA::ORB_ptr orb)
{
    Adapter& adapter = TheAdapter();
    std::lock_guard guard(adapter.lock);
    if (adapter.destroyed)
        throw CORBA::OBJ_ADAPTER(0, CORBA::COMPLETED_NO);
    if (!CORBA::is_nil(adapter.poa) && adapter.orb == orb)
        return PortableServer::POA::_duplicate(adapter.poa);
    // Made on first need, and again under the ORB of now when the host destroyed the one it was
    // made under, and the adapter with it. The one held goes only once the new one stands: a
    // caller holding a destroyed ORB gets the ORB's exception and changes nothing.
    CORBA::Object_var rootObject = orb->resolve_initial_references("RootPOA");
    PortableServer::POA_var root = PortableServer::POA::_narrow(rootObject);
    CORBA::PolicyList policies;
    // A nil manager: the adapter gets one of its own, active whatever the root's is.
    PortableServer::POA_var poa =
        root->create_POA("Vardex listeners", PortableServer::POAManager::_nil(), policies);
    PortableServer::POAManager_var manager = poa->the_POAManager();
    manager->activate();
    CORBA::release(adapter.poa);
    CORBA::release(adapter.orb);
    adapter.poa = poa._retn();
    adapter.orb = CORBA::ORB::_duplicate(orb);
    return PortableServer::POA::_duplicate(adapter.poa);
}

PortableServer::POA_ptr ExistingListenerAdapter()
{
    Adapter& adapter = TheAdapter();
    std::lock_guard guard(adapter.lock);
    return PortableServer::POA::_duplicate(adapter.poa);
}

void DestroyListenerAdapter() noexcept
{
    Adapter& adapter = TheAdapter();
    PortableServer::POA_ptr poa;
    CORBA::ORB_var orb;
    {
        std::lock_guard guard(adapter.lock);
        adapter.destroyed = true;
        poa = adapter.poa;
        orb = adapter.orb;
        adapter.poa = PortableServer::POA::_nil();
        adapter.orb = CORBA::ORB::_nil();
    }
    if (CORBA::is_nil(poa))
        return;
    try {
        poa->destroy(true, true);
    } catch (const CORBA::BAD_INV_ORDER&) {
        // The end began within an upcall of the adapter, which cannot wait for itself.
        try {
            poa->destroy(true, false);
        } catch (...) {
        }
    } catch (...) {
        // the host destroyed the ORB, and the adapter with it, before
    }
    CORBA::release(poa);
}
