#pragma once

#include "tests/platform/win/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// Stand-ins for the desktop's programs: shell scripts in a folder put first on the PATH for the
// object's life. With `alone`, the PATH is that folder only, so that a program not written there
// is missing.
class FakePrograms
{
public:
    explicit FakePrograms(bool alone = false)
    {
        const char* path = std::getenv("PATH");
        saved_ = path ? path : "";
        setenv("PATH", (alone ? dir_.path() : dir_.path() + ":" + saved_).c_str(), 1);
    }
    ~FakePrograms() { setenv("PATH", saved_.c_str(), 1); }
    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    // Writes the program that runs the shell text; its full path.
    std::string Add(const std::string& name, const std::string& script) const
    {
        const std::string path = dir_.Write(name, "#!/bin/sh\n" + script + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    // A file of the folder, for what the programs leave there.
    std::string operator/(const std::string& name) const { return dir_ / name; }

private:
    TempDir dir_;
    std::string saved_;
};
