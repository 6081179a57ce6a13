#pragma once
// The object adapter of the library's own listeners: a POA of its own under the ORB's root POA,
// with a manager of its own, so that the library activates and deactivates only its own
// servants and leaves the ORB, its root and the host's adapters to the host. The ORB's
// destruction (by the host) destroys it with the others; the process's end destroys it first.

#include <omniORB4/CORBA.h>

// The adapter under orb, made on first need and again when orb is not the ORB it was made under
// (the host destroyed that one and an ORB was started again); throws the ORB's exceptions when
// it cannot be had (orb destroyed, or the end begun).
PortableServer::POA_ptr ListenerAdapter(CORBA::ORB_ptr orb);
// The adapter if it was made and not destroyed; nil otherwise.
PortableServer::POA_ptr ExistingListenerAdapter();

// Destroys the adapter, once the upcalls under way in its servants have returned: from then on
// the ORB finds none of the library's servants and answers their callers with an exception.
// Nothing leaves it.
void DestroyListenerAdapter() noexcept;
