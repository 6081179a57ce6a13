#pragma once
// The scanners of SANE's test backend that the scan tests use. Started without SANE_CONFIG_DIR
// (directly rather than through ctest, which names the other configurations), a test program
// takes the configuration of two scanners, tests/platform/scan/sane (SANE_TEST_CONFIG).

#include <cstdlib>

namespace scan::testing {

[[maybe_unused]] inline const bool testScannersConfigured = [] {
    return ::setenv("SANE_CONFIG_DIR", SANE_TEST_CONFIG, 0) == 0;
}();

} // namespace scan::testing
