#pragma once
// libvardex.so registered by the registration command in a private registry store, and the
// calling thread in the multithreaded apartment: what a benchmark needs before it creates the
// library's classes as a COM client does. The target defines REGSVR and VARDEX_LIBRARY.

#include "platform/com/Atl.h"

#include <cstdlib>
#include <filesystem>
#include <string>

inline void RegisterVardex()
{
    const std::filesystem::path registry =
        std::filesystem::temp_directory_path() / "vardex-bench-registry";
    ::setenv("VARDEX_REGISTRY_ROOT", registry.c_str(), 1);
    const std::string command = std::string(REGSVR) + " " + VARDEX_LIBRARY + " > /dev/null";
    if (std::system(command.c_str()) != 0)
        std::abort();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
}
