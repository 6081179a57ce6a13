#pragma once
// The signature of an Access (Jet) database file, read without the Access-file library, so that
// the programs that hand such files to jetcopie need not link it.

#include <string>

namespace jet {

// Whether the file begins as a Jet (or ACE) database file does.
bool IsJetFile(const std::string& path);

} // namespace jet
