// The machine window's writes without the window, on a real zad.MDB: a machine's configuration,
// the shown machine's and the company-wide refill lists (each whole or not at all), and the
// 16-bit numbers of the sheets.

#include "harnix/magasin/RemplissageMachines.h"

#include "tests/harnix/database/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace R = RemplissageMachines;
using database::testing::ErrorOf;

class RemplissageZad : public ::testing::Test
{
protected:
    database::testing::ZadFixture zad;

    void SetUp() override
    {
        // Machine 1 is shelf-loaded (9 slots a shelf), machine 2 column-loaded with a model 2
        // (5 units a column, lines on columns 1 and 3) and no slot rows.
        for (const char* sql :
             {"INSERT INTO ConfigMachines (NoMachine, Etage, ReferenceArticle) VALUES (1, 1, 1000)",
              "INSERT INTO ConfigMachines (NoMachine, Etage, ReferenceArticle) VALUES (1, 2, 1001)",
              "INSERT INTO ConfigMachines (NoMachine, Etage) VALUES (2, 1)",
              "INSERT INTO ConfigMachines (NoMachine, Etage) VALUES (2, 2)"})
            zad.Connection().Execute(sql);
    }

    std::vector<std::string> Lignes(const std::string& sql)
    {
        ado::Recordset rs = database::testing::OpenRecordset(zad.Connection(), sql);
        std::vector<std::string> lignes;
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string ligne;
            for (long c = 0; c < rs.Fields().Count(); ++c)
                ligne += (c ? "/" : "") + database::testing::Text(rs.Fields(c).Value());
            lignes.push_back(ligne);
        }
        return lignes;
    }
    std::vector<std::string> Liste()
    {
        return Lignes("SELECT Etage, Reference, CodeArticle, NbUnite, Aremplir, NumMach FROM "
                      "TRemplissageMachine ORDER BY NumMach, Etage");
    }
};

TEST_F(RemplissageZad, TheCompanyWideListWalksEveryMachine)
{
    ado::Recordset machines =
        database::testing::OpenRecordset(zad.Connection(), "Machines order by NoMachine");
    R::RemplirListeGlobale(zad.Connection(), machines);
    EXPECT_EQ(Liste(), (std::vector<std::string>{"1/1000/1/2/7/1", "2/1001/2/1/8/1",
                                                 "1/Null/Null/0/5/2", "2/Null/Null/0/5/2"}));
    // The walk ends on the last machine, which the sheet names.
    EXPECT_EQ(database::testing::Text(machines["NoMachine"].Value()), "2");
    // A second build replaces the list rather than adding to it.
    R::RemplirListeGlobale(zad.Connection(), machines);
    EXPECT_EQ(Liste().size(), 4u);
}

// A list that fails part way leaves the last one whole.
TEST_F(RemplissageZad, AFailedListKeepsTheLastOne)
{
    R::EcrireRemplissage(zad.Connection(), {{1, 1000, 1, 2, 7, 1}, {2, 0, 2, 8, 1, 1}});
    const std::vector<std::string> avant = Liste();
    EXPECT_EQ(avant, (std::vector<std::string>{"1/1000/1/2/7/1", "2/0/2/8/1/1"}));

    zad.Connection().Execute("CREATE TRIGGER Plein BEFORE INSERT ON TRemplissageMachine WHEN "
                             "NEW.NumMach = 2 BEGIN SELECT RAISE(ABORT, 'plein'); END");
    ado::Recordset machines =
        database::testing::OpenRecordset(zad.Connection(), "Machines order by NoMachine");
    EXPECT_NE(ErrorOf([&] { R::RemplirListeGlobale(zad.Connection(), machines); }), 0);
    EXPECT_EQ(Liste(), avant);
    EXPECT_NE(ErrorOf([&] { R::EcrireRemplissage(zad.Connection(), {{1, 0, 0, 0, 0, 2}}); }), 0);
    EXPECT_EQ(Liste(), avant);
}

TEST_F(RemplissageZad, TheConfigurationIsWrittenWholeOrNotAtAll)
{
    R::EcrireConfiguration(zad.Connection(), 1, [](int32_t etage) {
        return etage == 1 ? R::LigneDeTextes("GANTS T8", "1000", "1")
                          : R::LigneDeTextes("", "", "");
    });
    EXPECT_EQ(Lignes("SELECT Etage, ReferenceArticle, CodeArticle, Designation FROM "
                     "ConfigMachines WHERE NoMachine = 1 ORDER BY Etage"),
              (std::vector<std::string>{"1/1000/1/GANTS T8", "2/Null/Null/Null"}));

    // A cell that is no number, on the second line: the first line's change is undone too.
    EXPECT_EQ(ErrorOf([] { R::LigneDeTextes("X", "abc", ""); }), vb::ErrTypeMismatch);
    EXPECT_NE(ErrorOf([&] {
                  R::EcrireConfiguration(zad.Connection(), 1, [](int32_t etage) {
                      return R::LigneDeTextes("AUTRE", etage == 1 ? "1001" : "abc", "");
                  });
              }),
              0);
    EXPECT_EQ(Lignes("SELECT ReferenceArticle FROM ConfigMachines WHERE NoMachine = 1 AND Etage = "
                     "1"),
              std::vector<std::string>{"1000"});
}

TEST(RemplissageMachines, SheetsCarry16BitNumbers)
{
    EXPECT_TRUE(R::NumeroImprimable(0));
    EXPECT_TRUE(R::NumeroImprimable(32767));
    EXPECT_FALSE(R::NumeroImprimable(32768));
    EXPECT_FALSE(R::NumeroImprimable(-1));
    EXPECT_TRUE(R::NombreImprimable(32767));
    EXPECT_FALSE(R::NombreImprimable(32768));
}

} // namespace
