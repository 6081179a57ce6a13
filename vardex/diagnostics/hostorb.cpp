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

// The object's loaded segments, as addresses of this process.
struct Mapping
{
    const dl_phdr_info* info;

    // Whether [address, address + size) lies within one loaded segment.
    bool Holds(ElfW(Addr) address, ElfW(Xword) size) const
    {
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
            const ElfW(Phdr)& segment = info->dlpi_phdr[i];
            const ElfW(Addr) start = info->dlpi_addr + segment.p_vaddr;
            if (segment.p_type == PT_LOAD && address >= start && size <= segment.p_memsz &&
                address - start <= segment.p_memsz - size)
                return true;
        }
        return false;
    }

    // The string table of the dynamic section. The dynamic linker turns its entry into an
    // address only where the section is writable; in a read-only one (as some linkers make it)
    // it stays relative to the load address. Null when neither lies within the object.
    const char* Strings(ElfW(Addr) entry, ElfW(Xword) size) const
    {
        if (size == 0)
            return nullptr;
        if (Holds(entry, size))
            return reinterpret_cast<const char*>(entry);
        if (Holds(info->dlpi_addr + entry, size))
            return reinterpret_cast<const char*>(info->dlpi_addr + entry);
        return nullptr;
    }
};

// Whether the loaded object needs the ORB's core library; an object whose names cannot be read
// counts as needing it, since the answer only allows the ORB's shutdown.
int Visit(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<Search*>(data);
    const char* name = info->dlpi_name ? info->dlpi_name : "";
    // The program itself has an empty name; the kernel's virtual object needs nothing, and its
    // dynamic section is not relocated.
    if ((search->self && std::strcmp(name, search->self) == 0) || IsOrbLibrary(name) ||
        std::strstr(name, "linux-vdso") || std::strstr(name, "linux-gate"))
        return 0;
    const Mapping mapping{info};
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_DYNAMIC)
            continue;
        const ElfW(Addr) address = info->dlpi_addr + segment.p_vaddr;
        if (!mapping.Holds(address, segment.p_memsz)) {
            search->found = true;
            return 1;
        }
        const auto* dynamic = reinterpret_cast<const ElfW(Dyn)*>(address);
        const std::size_t count = segment.p_memsz / sizeof(ElfW(Dyn));
        ElfW(Addr) table = 0;
        ElfW(Xword) size = 0;
        bool needs = false;
        for (std::size_t k = 0; k < count && dynamic[k].d_tag != DT_NULL; ++k) {
            if (dynamic[k].d_tag == DT_STRTAB)
                table = dynamic[k].d_un.d_ptr;
            else if (dynamic[k].d_tag == DT_STRSZ)
                size = dynamic[k].d_un.d_val;
            else if (dynamic[k].d_tag == DT_NEEDED)
                needs = true;
        }
        if (!needs)
            continue;
        const char* strings = mapping.Strings(table, size);
        if (!strings) {
            search->found = true;
            return 1;
        }
        for (std::size_t k = 0; k < count && dynamic[k].d_tag != DT_NULL; ++k) {
            if (dynamic[k].d_tag != DT_NEEDED)
                continue;
            const ElfW(Xword) offset = dynamic[k].d_un.d_val;
            // A name must end within the table.
            if (offset >= size || !std::memchr(strings + offset, '\0', size - offset) ||
                std::strstr(strings + offset, "libomniORB4.so")) {
                search->found = true;
                return 1;
            }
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
