// The computations of the article card and of the report periods.

#include "harnix/magasin/ArticleCodes.h"
#include "harnix/magasin/ArticlePrices.h"
#include "harnix/magasin/EntreeStock.h"
#include "harnix/magasin/Familles.h"
#include "harnix/magasin/Periode.h"

#include "tests/platform/vb/ErrorOf.h"

#include "platform/vb/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using vb::testing::ErrorOf;

// Dereferences what LireDate returns without checking it, so give it only texts that read as
// dates; the refused texts further down call LireDate directly instead.
vb::Date Jour(const char* texte)
{
    return *Periode::LireDate(texte);
}

std::string Texte(vb::Date d)
{
    return Periode::TexteDate(d);
}

TEST(Periodes, Raccourcis)
{
    // One case: the day taken as today, the shortcut applied to it, and the bounds it must give as
    // day/month/year text.
    struct Cas
    {
        const char* aujourdhui;
        Periode::Intervalle (*raccourci)(vb::Date);
        const char* debut;
        const char* fin;
    };
    // February 2004 ends on the 29th, and 31/03/2006 gives 28/02/2006, so the end is the last day
    // of the month before. Weeks run Monday to Sunday: 01/03/2006 was a Wednesday, so Sunday 12/03
    // still falls in the week of Monday 06/03, and last week is 27/02 to 05/03. DebutMois and
    // DebutAnnee end on today itself.
    const Cas cas[] = {
        {"01/03/2004", Periode::MoisDernier, "01/02/2004", "29/02/2004"},
        {"10/01/2006", Periode::MoisDernier, "01/12/2005", "31/12/2005"},
        {"01/01/2006", Periode::MoisDernier, "01/12/2005", "31/12/2005"},
        {"31/03/2006", Periode::MoisDernier, "01/02/2006", "28/02/2006"},
        {"01/01/2006", Periode::SemaineDerniere, "19/12/2005", "25/12/2005"},
        {"12/03/2006", Periode::SemaineDerniere, "27/02/2006", "05/03/2006"},
        {"15/03/2006", Periode::SemaineDerniere, "06/03/2006", "12/03/2006"},
        {"13/03/2006", Periode::SemaineDerniere, "06/03/2006", "12/03/2006"},
        {"01/03/2006", Periode::DebutMois, "01/03/2006", "01/03/2006"},
        {"15/03/2006", Periode::DebutMois, "01/03/2006", "15/03/2006"},
        {"01/01/2006", Periode::DebutAnnee, "01/01/2006", "01/01/2006"},
        {"15/03/2006", Periode::DebutAnnee, "01/01/2006", "15/03/2006"},
    };
    for (const Cas& c : cas) {
        const Periode::Intervalle p = c.raccourci(Jour(c.aujourdhui));
        EXPECT_EQ(Texte(p.debut), c.debut) << c.aujourdhui;
        EXPECT_EQ(Texte(p.fin), c.fin) << c.aujourdhui;
    }
    // Refused: empty text, day 32, 31 April, month 13, a number that is not a date, a word, and a
    // fourth field.
    for (const char* faux :
         {"", "32/01/2006", "31/04/2006", "1/13/2006", "1e3", "demain", "01/03/2006/1"})
        EXPECT_FALSE(Periode::LireDate(faux)) << faux;
    // What the short date reading takes is a period bound, the day alone.
    for (const char* lu : {"1/3/06", "01-03-2006", "1-3-06", "2006-03-01", "01/03/2006 10:00"}) {
        // Accepted: a two-digit year, dashes, year-first order, and a trailing time, which is
        // dropped.
        const auto jour = Periode::LireDate(lu);
        ASSERT_TRUE(jour) << lu;
        EXPECT_EQ(Texte(*jour), "01/03/2006") << lu;
    }
}

TEST(PrixArticles, Computations)
{
    // A comma is read as the decimal separator, and the typed price is kept to cents: 1,005
    // becomes 1.01.
    EXPECT_EQ(PrixArticles::PrixSaisi("12,5"), vb::Currency::FromText("12.5"));
    EXPECT_EQ(PrixArticles::PrixSaisi("1,005"), vb::Currency::FromText("1.01"));
    // The pack price is divided by the pack size and rounded to cents: 12.5 / 12 = 1.0416… gives
    // 1.04, and 10 / 3 gives 3.33.
    EXPECT_EQ(PrixArticles::PrixUnitaire(vb::Currency::FromText("12.5"), 12),
              vb::Currency::FromText("1.04"));
    EXPECT_EQ(PrixArticles::PrixUnitaire(vb::Currency::FromText("10"), 3),
              vb::Currency::FromText("3.33"));
    // 27 units in packs of 12 are 2 whole packs, 24 units, and 3 left over.
    EXPECT_EQ(PrixArticles::TextePaquets(27, 12), "2 P + 3 U");
    EXPECT_EQ(PrixArticles::TextePaquets(5, 12), "0 P + 5 U");
    // A pack size of zero raises division by zero in both computations rather than returning a
    // value.
    EXPECT_EQ(ErrorOf([] { PrixArticles::PrixUnitaire({}, 0); }), vb::ErrDivisionByZero);
    EXPECT_EQ(ErrorOf([] { PrixArticles::TextePaquets(27, 0); }), vb::ErrDivisionByZero);

    // A new pack size keeps the pack price and leaves the unit price unrounded; a typed unit
    // price gives the pack price.
    EXPECT_EQ(PrixArticles::PrixUnitaireExact(vb::Currency::FromText("12.5"), 12),
              vb::Currency::FromText("1.0417"));
    EXPECT_EQ(ErrorOf([] { PrixArticles::PrixUnitaireExact(vb::Currency::FromText("12.5"), 0); }),
              vb::ErrDivisionByZero);
    // 1.04 × 12 = 12.48; a pack size of zero gives a zero price here, not an error.
    EXPECT_EQ(PrixArticles::PrixPaquet(vb::Currency::FromText("1.04"), 12),
              vb::Currency::FromText("12.48"));
    EXPECT_EQ(PrixArticles::PrixPaquet(vb::Currency::FromText("1.04"), 0), vb::Currency());
}

TEST(Familles, TheShoeAndGloveFamiliesAreProtected)
{
    // The two numbers given, 3 and 1, are matched by value, so the text "3" counts; Null and Empty
    // are never protected.
    for (auto [no, protegee] : {std::pair{vb::Variant(3), true},
                                {vb::Variant(1), true},
                                {vb::Variant("3"), true},
                                {vb::Variant(4), false},
                                {vb::Variant(0), false},
                                {vb::Variant::Null(), false},
                                {vb::Variant(), false}})
        EXPECT_EQ(Familles::Protegee(no, 3, 1), protegee);
}

TEST(CodesArticles, GridNumbersAndScannedCodes)
{
    // The reference is 1000 plus the grid row: row 5 gives 1005.
    EXPECT_EQ(CodesArticles::ReferenceDeLigne(vb::Variant(5)), 1005);
    EXPECT_EQ(CodesArticles::ReferenceDeLigne(vb::Variant(0)), 1000);
    // Past the 32-bit range: an overflow, never a wrapped number.
    EXPECT_EQ(ErrorOf([] { CodesArticles::ReferenceDeLigne(vb::Variant(2147483647)); }),
              vb::ErrOverflow);
    // A Null row raises invalid use of Null instead of giving 1000.
    EXPECT_EQ(ErrorOf([] { CodesArticles::ReferenceDeLigne(vb::Variant::Null()); }),
              vb::ErrInvalidUseOfNull);

    // Only one leading @ is dropped, so @@12 keeps one, and an @ anywhere else stays.
    for (auto [lu, code] : {std::pair{"@123", "123"},
                            {"123", "123"},
                            {"@@12", "@12"},
                            {"@", ""},
                            {"", ""},
                            {"12@", "12@"}})
        EXPECT_EQ(CodesArticles::CodeScanne(lu), code) << lu;
}

// Every reading of typed text into a 32-bit number: the ends of the range are read, one past
// either end is an overflow (error 6), never a wrapped or undefined value.
TEST(SaisiesEntieres, HorsDeLaPlageDepassement)
{
    // Folds the true/false answer and its out value into one result, -1 standing for a refusal.
    const auto codeMaximum = [](const std::string& t) {
        int32_t n = 0;
        return CodesArticles::LireCodeMaximum(t, n) ? n : -1;
    };
    const struct
    {
        const char* nom;
        std::function<int32_t(const std::string&)> lire;
        bool decimales; // reads fractions and exponents
    } lectures[] = {
        {"LireCodeMaximum", codeMaximum, true},
        {"ValeurEntiere", PrixArticles::ValeurEntiere, true},
        {"NombrePacks", EntreeStock::NombrePacks, false},
    };
    // 309 nines are above the largest double, so even reading the text as a double overflows.
    const std::string chiffres309(309, '9');
    const struct
    {
        std::string texte;
        std::optional<int32_t> lu; // nothing: an overflow
        // Marks texts that need fractions or exponents; readers that do not read them skip these
        // cases.
        bool decimal;
    } cas[] = {
        {"-2147483648", INT32_MIN, false},
        {"-2147483649", std::nullopt, false},
        {"-3000000000", std::nullopt, false},
        {"-3e9", std::nullopt, true},
        {"-1E30", std::nullopt, true},
        {"-" + chiffres309, std::nullopt, false},
        {"-21474836485E-1", std::nullopt, true}, // its whole value is one below the range
        {"19999E-1", 1999, true},
        {"2000", 2000, false},
    };
    for (const auto& l : lectures)
        for (const auto& c : cas) {
            if (c.decimal && !l.decimales)
                continue;
            // The trace is cut to 14 characters so that the 309-digit text does not fill the
            // output.
            SCOPED_TRACE(std::string(l.nom) + " " + c.texte.substr(0, 14));
            if (c.lu) {
                EXPECT_EQ(l.lire(c.texte), *c.lu);
            } else {
                EXPECT_EQ(ErrorOf([&] { l.lire(c.texte); }), vb::ErrOverflow);
            }
        }
    // Above the range: the codes box refuses anything above its maximum without a word; the
    // other readings overflow.
    for (const std::string& t :
         {std::string("2147483648"), std::string("3000000000"), chiffres309}) {
        SCOPED_TRACE(t.substr(0, 14));
        EXPECT_EQ(ErrorOf([&] { PrixArticles::ValeurEntiere(t); }), vb::ErrOverflow);
        EXPECT_EQ(ErrorOf([&] { EntreeStock::NombrePacks(t); }), vb::ErrOverflow);
    }
    // The codes box turns down anything above 2000, even a value beyond the 32-bit range, by
    // returning false; only a value past the double range raises an overflow.
    EXPECT_EQ(codeMaximum("2147483648"), -1);
    EXPECT_EQ(codeMaximum("2001"), -1);
    EXPECT_EQ(ErrorOf([&] { codeMaximum(chiffres309); }), vb::ErrOverflow);
    EXPECT_EQ(ErrorOf([&] { codeMaximum("1E400"); }), vb::ErrOverflow);
}

} // namespace
