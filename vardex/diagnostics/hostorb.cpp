#include "vardex/diagnostics/hostorb.h"

#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

namespace {

struct Search
{
    const char* self = nullptr;
    bool found = false;
};

bool IsOrbLibrary(const char* name)
{
    return std::strstr(name, "libomniORB4.so") || std::strstr(name, "libomniDynamic4.so") ||
           std::strstr(name, "libomnithread.so") || std::strstr(name, "libCOS4.so");
}

// Whether the loaded object needs the ORB's core library.
int Visit(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<Search*>(data);
    const char* name = info->dlpi_name ? info->dlpi_name : "";
    // The program itself has an empty name; the kernel's virtual object needs nothing, and its
    // dynamic section is not relocated.
    if ((search->self && std::strcmp(name, search->self) == 0) || IsOrbLibrary(name) ||
        std::strstr(name, "linux-vdso") || std::strstr(name, "linux-gate"))
        return 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type != PT_DYNAMIC)
            continue;
        const auto* dynamic =
            reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        const char* strings = nullptr;
        for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry)
            if (entry->d_tag == DT_STRTAB)
                // The dynamic linker has made it an address.
                strings = reinterpret_cast<const char*>(entry->d_un.d_ptr);
        if (!strings)
            continue;
        for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry)
            if (entry->d_tag == DT_NEEDED &&
                std::strstr(strings + entry->d_un.d_val, "libomniORB4.so")) {
                search->found = true;
                return 1;
            }
    }
    return 0;
}

} // namespace

bool HostLinksOrb()
{
    Search search;
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&HostLinksOrb), &self))
        search.self = self.dli_fname;
    dl_iterate_phdr(Visit, &search);
    return search.found;
}
