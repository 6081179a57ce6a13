#pragma once
// The rights of nobody for the read-only cases (a superuser writes any file), and folders that
// nobody can reach wherever the checkout lies (a home of mode 0700 above the build tree stops
// nobody).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace ado::testing {

inline constexpr uid_t Nobody = 65534;

// Takes the effective user nobody for its life when the process runs as root, and gives root
// back when it ends, also when the body throws or a fatal assertion returns from it.
class AsNobody
{
public:
    AsNobody() : switched_(geteuid() == 0 && seteuid(Nobody) == 0) {}
    ~AsNobody()
    {
        if (switched_ && seteuid(0) != 0)
            std::abort();
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

private:
    bool switched_;
};

// Whether nobody can pass through every folder down to this one.
inline bool NobodyReaches(const std::filesystem::path& folder)
{
    if (geteuid() != 0)
        return true;
    AsNobody nobody;
    // With the effective user's rights: access() alone would answer for root.
    return ::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) == 0;
}

// A parent for the folders of the read-only cases: the tests' temporary folder when nobody can
// reach it, else the system's temporary folder; nothing when nobody reaches neither.
inline std::optional<std::filesystem::path> FolderNobodyReaches()
{
    for (const std::filesystem::path& folder :
         {std::filesystem::temp_directory_path(), std::filesystem::path("/tmp")})
        if (NobodyReaches(folder))
            return folder;
    return std::nullopt;
}

// Why a case that takes nobody's rights is skipped when FolderNobodyReaches finds nothing.
inline constexpr const char* NobodyReachesNoFolder =
    "nobody, whose rights the case takes, can reach no temporary folder";

} // namespace ado::testing
