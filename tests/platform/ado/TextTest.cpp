/*
 * Checks the ado layer's text rules against fixed cases. CompareText orders texts ignoring letter
 * case but not accents. LikeMatch takes either wildcard set and bracket classes, LikeLiteral turns
 * typed text into a pattern that matches only that text, and LikePrefixEnd gives the exclusive end
 * of a prefix search. The last test ties these together: whatever LikeLiteral(prefix) followed by
 * "*" matches must sort at or after the prefix and before its end.
 */
#include "platform/ado/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(CompareText, IgnoresCaseOfEveryLetterButNotAccents)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // Each pair is also checked swapped, so the result must be exactly -1, 0 or 1. Accents count
    // only where the letters tie: "côte" beats "COTE" by its ô. "10" sorts before "9" as text, and
    // "straße" sorts after "STRASSE", so ß is not read as ss.
    const Case cases[] = {
        {"DUPONT", "dupont", 0}, {"ÉTÉ", "été", 0}, {"Œuvre", "œuvre", 0},
        {"e", "é", -1},          {"é", "f", -1},    {"côte", "COTE", 1},
        {"abc", "abcd", -1},     {"ÿ", "Ÿ", 0},     {"Zoé", "zoe", 1},
        {"10", "9", -1},         {"", "a", -1},     {"straße", "STRASSE", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ado::CompareText(c.a, c.b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(ado::CompareText(c.b, c.a), -c.expected) << c.b << " / " << c.a;
    }
}

TEST(CompareText, SortsInFrenchOrder)
{
    // Letters come before accents and case: "éclair" precedes "Eclat" because "eclai" < "eclat",
    // and "Zèbre" comes last despite its capital. stable_sort keeps equal texts in their given
    // order.
    std::vector<std::string> names = {"Zèbre", "éclair", "Eclat", "ecole",
                                      "Émile", "état",   "Étau",  "fa"};
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return ado::CompareText(a, b) < 0;
    });
    const std::vector<std::string> expected = {"éclair", "Eclat", "ecole", "Émile",
                                               "état",   "Étau",  "fa",    "Zèbre"};
    EXPECT_EQ(names, expected);
}

TEST(LikeMatch, TakesBothWildcardSetsWithoutCase)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        bool expected;
    };
    // "*e*" fails on "CAFÉ" because É is not e. "[!a-c]" is a negated range and "[*]" holds a
    // literal star. An unclosed "[" is matched as itself, and "[]]" matches a closing bracket.
    const Case cases[] = {
        {"DU*", "dupont", true},
        {"du%", "DUPONT", true},
        {"D?P*", "DUPONT", true},
        {"d_p*", "Dupont", true},
        {"abc", "abcd", false},
        {"*é*", "CAFÉ CRÈME", true},
        {"*e*", "CAFÉ", false},
        {"123", "123", true},
        {"12", "123", false},
        {"*", "", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"KLMN*", "KLMNO", true},
        {"", "", true},
        // Classes, as the Access dialect writes them.
        {"[a-c]1", "B1", true},
        {"[!a-c]1", "b1", false},
        {"[!a-c]1", "d1", true},
        {"[xé]", "É", true},
        {"[*]*", "*AB", true},
        {"[*]*", "AB", false},
        {"a[", "a[", true},
        {"[]]", "]", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ado::LikeMatch(c.pattern, c.text), c.expected) << c.pattern << " ~ " << c.text;
    }
    // The third argument is an escape character: "!%" is a literal percent, so "100!%" matches
    // "100%" but not "1000".
    EXPECT_TRUE(ado::LikeMatch("100!%", "100%", U'!'));
    EXPECT_FALSE(ado::LikeMatch("100!%", "1000", U'!'));
}

// Patterns of plain ASCII are matched on the text's bytes: a wildcard still stands for whole
// characters of an accented text.
TEST(LikeMatch, AsciiPatternsOverAccentedTexts)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"?cran", "écran", true},    {"??cran", "écran", false},  {"_CRAN", "ÉCRAN", true},
        {"caf?", "CAFÉ", true},      {"caf??", "CAFÉ", false},    {"*ran", "écran", true},
        {"*?ran", "écran", true},    {"c*e", "CAFÉ CRÈME", true}, {"ca*?", "caÿ", true},
        {"e*", "écran", false},      {"écran", "ECRAN", false},   {"ECRAN*", "écran", false},
        {"art*", "ARTICLE 9", true}, {"art", "ART", true},        {"art", "ARTS", false},
        {"a?t*", "aé", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ado::LikeMatch(c.pattern, c.text), c.expected) << c.pattern << " ~ " << c.text;
    }
}

TEST(LikeLiteral, MatchesTheTypedTextAloneWildcardsIncluded)
{
    // Each typed text, the empty one and those full of wildcards included, is matched by its
    // escaped pattern. With "*" appended, the pattern matches a longer text starting with it. The
    // checks below show escaped wildcards no longer stand for other characters.
    for (const char* typed : {"D'ALMEIDA", "A*B", "R?2", "N#5", "[X]", "100%", "A_B", ""}) {
        const std::string pattern = ado::LikeLiteral(typed);
        EXPECT_TRUE(ado::LikeMatch(pattern, typed)) << typed;
        EXPECT_TRUE(ado::LikeMatch(pattern + "*", std::string(typed) + "Z")) << typed;
    }
    EXPECT_FALSE(ado::LikeMatch(ado::LikeLiteral("A*B"), "AXB"));
    EXPECT_FALSE(ado::LikeMatch(ado::LikeLiteral("R?2"), "RX2"));
    EXPECT_FALSE(ado::LikeMatch(ado::LikeLiteral("A_B"), "AXB"));
    EXPECT_FALSE(ado::LikeMatch(ado::LikeLiteral("100%") + "*", "1000"));
}

// Every text a prefix search matches lies in the prefix's range, whatever its letters' case,
// accents or ligatures; texts outside the range are not matched.
TEST(LikePrefixEnd, BoundsEveryTextThePrefixSearchMatches)
{
    // The texts sit at the prefixes' edges: case, accent and ligature variants, "DV" just after
    // "DU", and "{", which follows "z" in ASCII.
    const std::vector<std::string> texts = {
        "DUPONT",   "dupont", "Dupond", "DÛPONT",  "DV",        "du",     "D",
        "DUZ",      "DUzzz",  "DU{",    "ÉRIC",    "éric",      "Eric",   "ERIK",
        "ŒUVRE",    "oeuvre", "œuvre",  "STRASSE", "straße",    "STRAẞE", "1000",
        "1001",     "10",     "1",      "2",       "D'ALMEIDA", "D'ALMA", "d'almeida",
        "ÿves",     "Ÿves",   "YVES",   "zz",      "ZZZ",       "z{",     "¿QUÉ",
        "\xc3\x80", "",       "A*B",    "A*BC",    "AXB",       "ŁUKASZ", "łukasz",
        "lukasz",   "Æther",  "aether", "ÆTHER",   "ß",         "ss",     "st"};
    const std::vector<std::string> prefixes = {"DU", "D",    "É",  "E",  "ŒU", "OE", "STRAß",
                                               "10", "D'AL", "Ÿ",  "ZZ", "Z",  "¿",  "Ł",
                                               "Æ",  "ß",    "A*", "DÛ", "Y",  "1"};
    for (const std::string& prefix : prefixes) {
        const std::optional<std::string> end = ado::LikePrefixEnd(prefix);
        ASSERT_TRUE(end) << prefix;
        EXPECT_LT(ado::CompareText(prefix, *end), 0) << prefix;
        const std::string pattern = ado::LikeLiteral(prefix) + "*";
        for (const std::string& text : texts) {
            // Only one direction is checked: a matched text must fall in [prefix, end), but a text
            // in the range need not match.
            const bool inRange =
                ado::CompareText(text, prefix) >= 0 && ado::CompareText(text, *end) < 0;
            if (ado::LikeMatch(pattern, text)) {
                EXPECT_TRUE(inRange) << prefix << " ~ " << text << " below " << *end;
            }
        }
    }
    // The range is narrow: a prefix's range holds no text of another first letter.
    EXPECT_EQ(*ado::LikePrefixEnd("DU"), "dv");
    // The end raises the prefix's last letter and comes back lowercase without accent, so "Éri"
    // gives "erj". An empty prefix has no end.
    EXPECT_EQ(*ado::LikePrefixEnd("Éri"), "erj");
    EXPECT_FALSE(ado::LikePrefixEnd(""));
}

} // namespace
