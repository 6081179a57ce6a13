// harnix-dbtool: makes the databases of a program folder.
//   harnix-dbtool create <folder> [--demo]
//   harnix-dbtool create <folder> --large [--employees N] [--articles N] [--movements N]
//                 [--profiles N] [--quota-lines N] [--machines N] [--receipts N] [--sites N]
//                 [--services N] [--families N] [--suppliers N] [--seed N] [--last-day YYYY-MM-DD]
// creates zad.MDB, MAINTEN.MDB and CP.MDB in the folder; with --demo, zad.MDB holds the
// demonstration data, with --large a large company's generated data (the same rows for the same
// seed and last day). An existing file is never overwritten.

#include "harnix/database/Databases.h"
#include "harnix/database/Generateur.h"
#include "platform/vb/Error.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

namespace {

int Usage(const std::string& reason = {})
{
    if (!reason.empty())
        std::cerr << "harnix-dbtool: " << reason << "\n";
    std::cerr << "usage: harnix-dbtool create <folder> [--demo]\n"
                 "       harnix-dbtool create <folder> --large [--employees N] [--articles N]\n"
                 "           [--movements N] [--profiles N] [--quota-lines N] [--machines N]\n"
                 "           [--receipts N] [--sites N] [--services N] [--families N]\n"
                 "           [--suppliers N] [--seed N] [--last-day YYYY-MM-DD]\n";
    return 2;
}

template <class Number> bool ReadNumber(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

// The options of --large; why they cannot be taken, or empty.
std::string ReadVolumes(int argc, char** argv, database::data::Volumes& volumes)
{
    const auto counts = database::data::CountOptions();
    for (int i = 4; i < argc; i += 2) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) {
            return std::string(option) + ": a value is missing";
        }
        const std::string_view value = argv[i + 1];
        const auto count = std::find_if(counts.begin(), counts.end(),
                                        [&](const auto& c) { return c.option == option; });
        if (option == "--last-day") {
            volumes.lastDay = value;
        } else if (option == "--seed") {
            if (!ReadNumber(value, volumes.seed) || volumes.seed == 0) {
                return "--seed " + std::string(value) + ": not a positive number";
            }
        } else if (count == counts.end()) {
            return std::string(option) + ": unknown option";
        } else if (long number = 0; ReadNumber(value, number)) {
            volumes.*count->count = number;
        } else {
            return std::string(option) + " " + std::string(value) + ": not a number from " +
                   std::to_string(count->least) + " to " + std::to_string(count->most);
        }
    }
    return database::data::CheckVolumes(volumes);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::string_view(argv[1]) != "create") {
        return Usage();
    }
    const std::string_view kind = argc > 3 ? argv[3] : "";
    database::data::Volumes volumes;
    if (kind == "--large") {
        if (const std::string reason = ReadVolumes(argc, argv, volumes); !reason.empty()) {
            return Usage(reason);
        }
    } else if (!(argc == 3 || (argc == 4 && kind == "--demo"))) {
        return Usage();
    }
    const std::filesystem::path folder = argv[2];
    if (!std::filesystem::is_directory(folder)) {
        std::cerr << "harnix-dbtool: " << folder.string() << " is not a folder\n";
        return 1;
    }
    const std::array<std::string, 3> names{"zad.MDB", "MAINTEN.MDB", "CP.MDB"};
    // Refuse before making anything, so that a folder is never left half made.
    for (const std::string& name : names) {
        if (std::filesystem::exists(folder / name)) {
            std::cerr << "harnix-dbtool: " << (folder / name).string() << " already exists\n";
            return 1;
        }
    }
    try {
        const std::string zad = (folder / names[0]).string();
        if (kind == "--large") {
            database::CreateZad(zad, [&volumes](ado::Connection& connection) {
                database::data::FillLarge(connection, volumes);
            });
        } else {
            database::CreateZad(zad, kind == "--demo");
        }
        database::CreateMainten((folder / names[1]).string());
        database::CreateCodesPostaux((folder / names[2]).string());
    } catch (const vb::Error& error) {
        std::cerr << "harnix-dbtool: " << error.Description() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "harnix-dbtool: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
