#pragma once
// The standard sqlite3 shell run on a file, with the program's extension loaded: what another
// tool writes into the program's files. The test target defines HARNIX_SQL_EXTENSION (and
// HARNIX_SHELL_PRELOAD under the sanitizers) through harnix_sqlite_shell() in CMake.

#include <cstdio>
#include <string>

namespace database::testing {

// What the shell prints (its errors too) for the statements.
inline std::string SqliteShell(const std::string& file, const std::string& sql)
{
    // Each argument single-quoted for sh, its own quotes closed and opened around "\'".
    auto quoted = [](const std::string& text) {
        std::string out = "'";
        for (char c : text)
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    };
#ifdef HARNIX_SHELL_PRELOAD
    // Leaks of the shell itself are not the extension's.
    const std::string preload = "LD_PRELOAD=" HARNIX_SHELL_PRELOAD " ASAN_OPTIONS=detect_leaks=0 ";
#else
    const std::string preload;
#endif
    const std::string command = preload + "sqlite3 -cmd " +
                                quoted(".load '" + std::string(HARNIX_SQL_EXTENSION) + "'") + " " +
                                quoted(file) + " " + quoted(sql) + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

} // namespace database::testing
