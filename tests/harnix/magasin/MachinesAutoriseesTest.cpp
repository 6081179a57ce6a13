// An employee's authorised machines: the text the register reads and writes, and the condition
// by which the allocation keeps the employees who may use a machine, run by SQLite on the same
// texts.

#include "harnix/magasin/MachinesAutorisees.h"

#include "tests/harnix/database/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using database::testing::ErrorOf;
using MachinesAutorisees::Autorisations;

std::vector<int> Numeros(const Autorisations& autorisees)
{
    std::vector<int> numeros;
    for (int n = 0; n <= MachinesAutorisees::NumeroMax; ++n)
        if (autorisees[size_t(n)])
            numeros.push_back(n);
    return numeros;
}

struct Lecture
{
    vb::Variant valeur;
    std::vector<int> numeros;
    int32_t erreur; // 0: read
};

class Lire : public ::testing::TestWithParam<Lecture>
{
};

TEST_P(Lire, GivesTheMachinesOrRaises)
{
    const Lecture& cas = GetParam();
    Autorisations lues{};
    EXPECT_EQ(ErrorOf([&] { lues = MachinesAutorisees::Lire(cas.valeur); }), cas.erreur);
    if (cas.erreur == 0) {
        EXPECT_EQ(Numeros(lues), cas.numeros);
    }
}

vb::Variant T(const char* texte)
{
    return vb::Variant(std::string(texte));
}

INSTANTIATE_TEST_SUITE_P(
    Textes, Lire,
    ::testing::Values(
        // No machine: never confirmed, or confirmed with no box ticked.
        Lecture{vb::Variant::Null(), {}, 0}, Lecture{T(""), {}, 0}, Lecture{T("1"), {1}, 0},
        Lecture{T("1,3,14"), {1, 3, 14}, 0},
        // Another order, a repeated number: the set is the same.
        Lecture{T("14,3,3"), {3, 14}, 0},
        // Numbers beyond the boxes are accepted up to 100.
        Lecture{T("15,100"), {15, 100}, 0}, Lecture{T("0"), {}, vb::ErrSubscript},
        Lecture{T("101"), {}, vb::ErrSubscript}, Lecture{T("2,-1"), {}, vb::ErrSubscript},
        Lecture{T("70000"), {}, vb::ErrOverflow},
        // An empty piece or a word is no number.
        Lecture{T("1,"), {}, vb::ErrTypeMismatch}, Lecture{T("1,,3"), {}, vb::ErrTypeMismatch},
        Lecture{T("a"), {}, vb::ErrTypeMismatch}));

TEST(Texte, AscendingJoinedByCommasAndReadBackTheSame)
{
    const std::vector<std::vector<int>> ensembles = {{}, {1}, {1, 3, 14}, {2, 10, 100}};
    for (const auto& numeros : ensembles) {
        Autorisations autorisees{};
        std::string attendu;
        for (int n : numeros) {
            autorisees[size_t(n)] = true;
            attendu += (attendu.empty() ? "" : ",") + std::to_string(n);
        }
        const std::string texte = MachinesAutorisees::Texte(autorisees);
        EXPECT_EQ(texte, attendu);
        EXPECT_EQ(Numeros(MachinesAutorisees::Lire(vb::Variant(texte))), numeros) << texte;
    }
}

// The condition keeps exactly the employees whose text, as the register reads it, names the
// machine: 1 is not found in 10, 21 or 11.
TEST(Contient, KeepsTheEmployeesTheRegisterAuthorises)
{
    database::testing::ZadFixture zad;
    ado::Connection& cn = zad.Connection();
    const std::vector<vb::Variant> textes = {
        vb::Variant::Null(), T(""),       T("1"),    T("10"),  T("21"),
        T("11,12"),          T("1,3,14"), T("3,14"), T("14,1")};
    cn.Execute("DELETE FROM Utilisateurs");
    for (size_t i = 0; i < textes.size(); ++i)
        cn.Execute("INSERT INTO Utilisateurs (NoBadge, Nom, MachineAutorise) VALUES ('B" +
                   std::to_string(i) + "', 'N', " +
                   (textes[i].IsNull() ? "NULL" : "'" + vb::CStr(textes[i]) + "'") + ")");
    for (int machine : {1, 3, 4, 14}) {
        std::set<std::string> attendus;
        for (size_t i = 0; i < textes.size(); ++i)
            if (MachinesAutorisees::Lire(textes[i])[size_t(machine)])
                attendus.insert("B" + std::to_string(i));
        ado::Recordset rs;
        rs.Open("SELECT NoBadge FROM Utilisateurs WHERE " +
                    MachinesAutorisees::Contient("Utilisateurs.MachineAutorise",
                                                 std::to_string(machine)),
                cn);
        std::set<std::string> trouves;
        for (; !rs.Eof(); rs.MoveNext())
            trouves.insert(vb::CStr(rs["NoBadge"].Value()));
        EXPECT_EQ(trouves, attendus) << "machine " << machine;
    }
}

} // namespace
