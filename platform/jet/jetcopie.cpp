// jetcopie SOURCE DESTINATION: copies the Access file SOURCE into a new database file
// DESTINATION (see jet::CopyToDatabase). The reader of outside files runs in this process of its
// own, so that a damaged file can only end this process, within a bounded address space
// (jet::CopyMemoryLimit). Exit 0 only when DESTINATION is complete; otherwise a message on the
// error output (a refused value: its reason on the standard output, see CopyLimits.h), and
// DESTINATION is not left behind.
#include "platform/jet/CopyLimits.h"
#include "platform/jet/Jet.h"

#include "platform/vb/Error.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// GLib ends the process on an allocation it cannot make: this process then says why.
void OutOfMemory(const gchar*, GLogLevelFlags, const gchar* message, gpointer)
{
    std::fprintf(stderr, "jetcopie: %s\n", message);
    if (!std::strstr(message, "failed to allocate"))
        std::abort();
    _exit(jet::ExitOutOfMemory);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: jetcopie SOURCE DESTINATION\n");
        return 2;
    }
    if (jet::CopyMemoryLimited) {
        const rlimit limit{static_cast<rlim_t>(jet::CopyMemoryLimit),
                           static_cast<rlim_t>(jet::CopyMemoryLimit)};
        setrlimit(RLIMIT_AS, &limit);
    }
    // Allocations go through the handler above when GLib's slice allocator is off (the programs
    // start this one with G_SLICE=always-malloc): the slice allocator aborts without a word.
    g_log_set_handler("GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL),
                      OutOfMemory, nullptr);
    try {
        jet::CopyToDatabase(argv[1], argv[2]);
    } catch (const jet::RefusedValue& refus) {
        std::printf("%s\n", refus.Description().c_str());
        return jet::ExitRefusedValue;
    } catch (const vb::Error& erreur) {
        std::fprintf(stderr, "jetcopie: %s\n", erreur.Description().c_str());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "jetcopie: out of memory\n");
        return jet::ExitOutOfMemory;
    }
    return 0;
}
