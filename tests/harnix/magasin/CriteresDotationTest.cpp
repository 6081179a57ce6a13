// The allocation criteria over a real zad.MDB: a site or service chosen twice is refused, and a
// profile reaches every criterion.

#include "harnix/magasin/CriteresDotation.h"

#include "tests/harnix/database/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using CriteresDotation::Refus;

// Sites 1 LYON and 2 NANTES; services 1 MAINTENANCE and 2 ATELIER of LYON, 3 ATELIER of NANTES.
const CriteresDotation::Site Lyon{int32_t(1), "LYON"};
const CriteresDotation::Site Nantes{int32_t(2), "NANTES"};
const CriteresDotation::Service Maintenance{int32_t(1), "MAINTENANCE"};
// The two ATELIER services share a name but have the numbers 2 and 3; the test of refusal by
// number depends on this.
const CriteresDotation::Service AtelierLyon{int32_t(2), "ATELIER"};
const CriteresDotation::Service AtelierNantes{int32_t(3), "ATELIER"};
// A default profile is stored as TOUS with quota number 0.
const CriteresDotation::Profil Tous;

// Each test gets its own zad database, so nothing stored by one test is seen by another.
class Criteres : public ::testing::Test
{
protected:
    // Returns the first field of the first row as text, or "(no row)" when the query gives
    // nothing.
    std::string Stored(const std::string& sql)
    {
        ado::Recordset rs = database::testing::OpenRecordset(zad.Connection(), sql);
        return rs.Eof() ? "(no row)" : database::testing::Text(rs.Fields(0L).Value());
    }

    // "site/service/profile:NoService:NoQuota" in name order.
    std::string Stockes()
    {
        // The inner ORDER BY fixes the order in which the rows are joined, so the whole string can
        // be compared exactly.
        return Stored(
            "SELECT GROUP_CONCAT(NomSite || '/' || NomService || '/' || Profile || ':' || "
            "NoService || ':' || NoQuota, ' ') FROM (SELECT * FROM DotationEnCours ORDER BY "
            "NomSite, NomService, Profile)");
    }

    database::testing::ZadFixture zad;
};

TEST_F(Criteres, ASiteOrServiceChosenAlreadyIsRefusedAndNothingIsAdded)
{
    ado::Connection& cn = zad.Connection();
    EXPECT_EQ(CriteresDotation::AjouterSite(cn, Lyon, Tous), Refus::Aucun);
    EXPECT_EQ(CriteresDotation::AjouterService(cn, Nantes, AtelierNantes, Tous), Refus::Aucun);
    const std::string avant = Stockes();
    // A whole site is stored with the service TOUS and NoService 0.
    EXPECT_EQ(avant, "LYON/TOUS/TOUS:0:0 NANTES/ATELIER/TOUS:3:0");

    // Refused in turn: a site already chosen, a site with one of its services chosen, a service of
    // a site chosen whole, and the same service a second time.
    EXPECT_EQ(CriteresDotation::AjouterSite(cn, Lyon, Tous), Refus::SiteChoisi);
    EXPECT_EQ(CriteresDotation::AjouterSite(cn, Nantes, Tous), Refus::SiteChoisi)
        << "a site with one service chosen";
    EXPECT_EQ(CriteresDotation::AjouterService(cn, Lyon, Maintenance, Tous),
              Refus::TousLesServicesChoisis);
    EXPECT_EQ(CriteresDotation::AjouterService(cn, Nantes, AtelierNantes, Tous),
              Refus::ServiceChoisi);
    // After all four refusals the stored rows are exactly as before.
    EXPECT_EQ(Stockes(), avant);
}

TEST_F(Criteres, AServiceIsRefusedByItsNumberNotItsName)
{
    ado::Connection& cn = zad.Connection();
    // ATELIER of LYON and ATELIER of NANTES share a name, not a number.
    EXPECT_EQ(CriteresDotation::AjouterService(cn, Lyon, AtelierLyon, Tous), Refus::Aucun);
    EXPECT_EQ(CriteresDotation::AjouterService(cn, Nantes, AtelierNantes, Tous), Refus::Aucun);
    EXPECT_EQ(Stockes(), "LYON/ATELIER/TOUS:2:0 NANTES/ATELIER/TOUS:3:0");
}

TEST_F(Criteres, AProfileAddsTheSiteAndReachesEveryCriterion)
{
    ado::Connection& cn = zad.Connection();
    CriteresDotation::AjouterSite(cn, Nantes, Tous);
    CriteresDotation::AjouterService(cn, Lyon, Maintenance, Tous);
    // Applying the profile through Lyon adds a LYON/TOUS row and gives every stored row, the
    // NANTES one included, profile PRODUCTION and quota 1.
    CriteresDotation::AppliquerProfil(cn, Lyon, {1, "PRODUCTION"});
    EXPECT_EQ(Stockes(), "LYON/MAINTENANCE/PRODUCTION:1:1 LYON/TOUS/PRODUCTION:0:1 "
                         "NANTES/TOUS/PRODUCTION:0:1");
    // Later criteria carry the profile they are given.
    zad.Connection().Execute("DELETE FROM DotationEnCours WHERE NomSite = 'NANTES'");
    // With the NANTES row deleted the site can be added again, and it stores the profile it is
    // given.
    EXPECT_EQ(CriteresDotation::AjouterSite(cn, Nantes, {1, "PRODUCTION"}), Refus::Aucun);
    EXPECT_EQ(Stored("SELECT Profile || ':' || NoQuota FROM DotationEnCours WHERE NoSite = 2"),
              "PRODUCTION:1");
}

} // namespace
