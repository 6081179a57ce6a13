#pragma once
// Test files with damaged bytes, made from the test data: nwind.mdb on which mdbtools crashes
// (in mdb_map_find_next, under mdb_fetch_row); DateTestDatabase.mdb whose catalogue's properties
// never end (mdbtools allocates without end, in mdb_kkd_to_props under mdb_read_catalog); and
// DateTestDatabase.mdb with a date of 6.1e247 days.

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace jet::testing {

inline std::string ReadData(const std::string& dataFolder, const std::string& name)
{
    std::ifstream in(dataFolder + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteDamagedNwind(const std::string& dataFolder, const std::string& path)
{
    std::string bytes = ReadData(dataFolder, "nwind.mdb");
    bytes.at(4294) = static_cast<char>(0xEC);
    for (size_t i = 24600; i <= 24605; ++i)
        bytes.at(i) = 0;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The second record of the first table's properties ("MR2") gets a length of 0: the reader
// reads it again and again.
inline void WriteEndlessCatalogue(const std::string& dataFolder, const std::string& path)
{
    std::string bytes = ReadData(dataFolder, "DateTestDatabase.mdb");
    bytes.replace(71075, 4, 4, '\0');
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The first stored 9999-01-01 (DateTimeCol of the second row of DateTest) becomes 6.1e247 days.
inline void WriteDateOutOfCalendar(const std::string& dataFolder, const std::string& path)
{
    std::string bytes = ReadData(dataFolder, "DateTestDatabase.mdb");
    const double day = 6.1e247;
    std::memcpy(bytes.data() + 85884, &day, sizeof day);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace jet::testing
