/*
 * Reads the first 19 bytes and compares the 15 at offset 4 with both engine names; shorter files
 * give false.
 */
#include "platform/jet/Signature.h"

#include <fstream>
#include <string_view>

namespace jet {

bool IsJetFile(const std::string& path)
{
    std::ifstream fichier(path, std::ios::binary);
    char entete[19] = {};
    if (!fichier.read(entete, sizeof entete))
        return false;
    const std::string_view moteur(entete + 4, 15);
    return moteur == "Standard Jet DB" || moteur == "Standard ACE DB";
}

} // namespace jet
