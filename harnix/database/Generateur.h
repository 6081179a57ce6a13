#pragma once
// A large company's zad.MDB, made for measuring: as many articles, employees, profiles, machines,
// sites, services, families, suppliers and movements as asked, the same rows for the same seed
// and the same last day.

#include "platform/ado/Connection.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace database::data {

struct Volumes
{
    long articles = 20000;
    long employees = 5000;
    long movements = 2000000; // movement lines, about a tenth of them allocations
    long profiles = 50;
    long quotaLines = 2000;
    long machines = 300; // half by shelf (4 lines each), half by column (9 lines each)
    long receipts = 50000;
    // The demonstration's families, suppliers, sites and services come first, then generated ones
    // up to these counts.
    long sites = 20;
    long services = 100;
    long families = 30;
    long suppliers = 300;
    uint64_t seed = 1;
    std::string lastDay; // "YYYY-MM-DD" of the newest movement; empty for today
};

// A count of Volumes as the database tool's option sets it, and the range it may take.
struct CountOption
{
    std::string_view option;
    long Volumes::*count;
    long least, most;
};
std::span<const CountOption> CountOptions();

// Why the volumes cannot be generated (a count out of its range, a last day that is not a day
// of the calendar written YYYY-MM-DD), or empty when they can.
std::string CheckVolumes(const Volumes& volumes);

// Fills a zad.MDB whose schema is laid and whose tables are empty, in one transaction; volumes
// that CheckVolumes refuses throw std::invalid_argument before anything is written.
void FillLarge(ado::Connection& connection, const Volumes& volumes);

} // namespace database::data
