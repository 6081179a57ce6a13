// The employees' rules without their windows: the badge number a box's text gives under each
// reader type, the maintenance badges refused to employees, the protected profile.

#include "harnix/magasin/Salaries.h"

#include "tests/harnix/database/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Saisie
{
    int type;
    std::string texte;
    std::optional<std::string> numero; // the number stored; none: the stored one stays
    std::string affiche;               // the box's text afterwards
};

class NumeroSaisi : public ::testing::TestWithParam<Saisie>
{
};

TEST_P(NumeroSaisi, GivesTheNumberAndTheBoxText)
{
    std::string texte = GetParam().texte;
    EXPECT_EQ(Salaries::NumeroSaisi(GetParam().type, texte), GetParam().numero);
    EXPECT_EQ(texte, GetParam().affiche);
}

INSTANTIATE_TEST_SUITE_P(
    ParTypeDeLecteur, NumeroSaisi,
    ::testing::Values(
        // EAN-13 codes: padded to twelve, then the check digit; a whole code stays as stored.
        Saisie{3, "123", "1230000000000", "123000000000"},
        Saisie{3, "", "0000000000000", "000000000000"},
        Saisie{3, "400638133393", "4006381333931", "400638133393"},
        Saisie{3, "4006381333931", std::nullopt, "4006381333931"},
        // The reader and the counter: the text is the number.
        Saisie{2, "123", "123", "123"}, Saisie{1, "00042", "00042", "00042"},
        Saisie{0, "", "", ""}));

TEST(OrigineNouveauBadge, ReaderEanOrCounter)
{
    EXPECT_EQ(Salaries::OrigineNouveauBadge(2), Salaries::OrigineBadge::Lecteur);
    EXPECT_EQ(Salaries::OrigineNouveauBadge(3), Salaries::OrigineBadge::CodeEan13);
    for (int autre : {0, 1, 4, -2})
        EXPECT_EQ(Salaries::OrigineNouveauBadge(autre), Salaries::OrigineBadge::Compteur) << autre;
}

TEST(ProfileProtege, OnlyProfile108)
{
    EXPECT_TRUE(Salaries::EstProfileProtege(vb::Variant(int32_t{108})));
    EXPECT_TRUE(Salaries::EstProfileProtege(vb::Variant(std::string("108"))));
    EXPECT_FALSE(Salaries::EstProfileProtege(vb::Variant(int32_t{107})));
    EXPECT_FALSE(Salaries::EstProfileProtege(vb::Variant::Null()));
    EXPECT_FALSE(Salaries::EstProfileProtege(vb::Variant()));
}

TEST(BadgeEnMaintenance, FindsTheBadgeAsALikeSearchDoes)
{
    database::testing::ZadFixture zad;
    ado::Connection& cn = zad.Connection();
    EXPECT_FALSE(Salaries::BadgeEnMaintenance(cn, "M1")) << "an empty list";
    cn.Execute("INSERT INTO BadgeMaintenance (NoBadge) VALUES ('M1'), ('9000'), ('O''Neil')");
    EXPECT_TRUE(Salaries::BadgeEnMaintenance(cn, "M1"));
    EXPECT_TRUE(Salaries::BadgeEnMaintenance(cn, "m1")) << "case aside";
    EXPECT_TRUE(Salaries::BadgeEnMaintenance(cn, "O'Neil")) << "a quote is a character";
    EXPECT_FALSE(Salaries::BadgeEnMaintenance(cn, "900"));
    EXPECT_FALSE(Salaries::BadgeEnMaintenance(cn, "90000"));
}

} // namespace
