// A window reached through its small class: until one is installed, asking for it fails with
// an error that says what to install, instead of handing back a null.

#include "harnix/commun/Acces.h"

#include <gtest/gtest.h>

namespace {

struct Outil : Acces<Outil>
{
};

TEST(Acces, FenetreFailsNamingWhatToInstallUntilOneIsInstalled)
{
    Outil::DefinirFenetre(nullptr);
    try {
        Outil::Fenetre();
        FAIL() << "no window is installed";
    } catch (const vb::Error& erreur) {
        EXPECT_EQ(erreur.Number(), 91);
        EXPECT_NE(erreur.Description().find("Outil::DefinirFenetre"), std::string::npos)
            << erreur.Description();
    }
    EXPECT_EQ(Outil::Chargee(), nullptr);

    Outil installee;
    Outil::DefinirFenetre([&]() -> Outil& { return installee; },
                          [&]() -> Outil* { return &installee; });
    EXPECT_EQ(Outil::Fenetre(), &installee);
    EXPECT_EQ(Outil::Chargee(), &installee);
    Outil::DefinirFenetre(nullptr);
}

} // namespace
