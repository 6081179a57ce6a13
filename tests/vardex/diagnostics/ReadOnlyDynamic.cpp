// A library a host loads whose dynamic section is read-only (linked with -z rodynamic): the
// dynamic linker leaves its table addresses relative to its load address. It links the ORB,
// as a host's own CORBA library would.

#include <omniORB4/CORBA.h>

extern "C" __attribute__((visibility("default"))) int ReadOnlyDynamicUsesOrb()
{
    return CORBA::is_nil(CORBA::ORB::_nil()) ? 1 : 0;
}
