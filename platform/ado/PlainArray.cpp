#include "platform/ado/PlainArray.h"

#include <iterator>
#include <mutex>
#include <vector>

namespace ado::detail::SpareMappings {

namespace {

// What a few large windows' rows take; more would hold memory the program no longer uses.
constexpr size_t MostBytes = size_t{64} << 20;
constexpr size_t MostMappings = 256;

struct Spares
{
    std::mutex mutex;
    std::vector<std::pair<void*, size_t>> mappings;
    size_t bytes = 0;
};

Spares& TheSpares()
{
    // Never destroyed: arrays of static objects may go away after it at exit.
    static Spares* spares = new Spares;
    return *spares;
}

} // namespace

void* Take(size_t bytes)
{
    Spares& s = TheSpares();
    const std::lock_guard lock(s.mutex);
    for (auto it = s.mappings.rbegin(); it != s.mappings.rend(); ++it) {
        if (it->second == bytes) {
            void* data = it->first;
            s.bytes -= bytes;
            s.mappings.erase(std::next(it).base());
            return data;
        }
    }
    return nullptr;
}

void Give(void* data, size_t bytes)
{
    Spares& s = TheSpares();
    {
        const std::lock_guard lock(s.mutex);
        if (s.bytes + bytes <= MostBytes && s.mappings.size() < MostMappings) {
            s.mappings.emplace_back(data, bytes);
            s.bytes += bytes;
            return;
        }
    }
    ::munmap(data, bytes);
}

} // namespace ado::detail::SpareMappings
