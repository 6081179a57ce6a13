#pragma once
// Whether the host uses the process's ORB itself. omniORB keeps one ORB per process and says
// nothing of who else holds it, so the library looks at what the process has loaded: a host
// that uses CORBA links the ORB's library, through its program or a library of its own.

// True when a loaded object other than this library and the ORB's own libraries links the ORB.
bool HostLinksOrb();
