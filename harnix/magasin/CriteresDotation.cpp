/*
 * Records the allocation planner's criteria as rows of DotationEnCours: Existe checks a WHERE
 * condition for matching rows, and Ajouter appends one row carrying site, service and profile. A
 * whole site is stored as service 0 named TOUS, which is the row AjouterService looks for before
 * adding one service.
 */
#include "harnix/magasin/CriteresDotation.h"

#include "platform/ado/Recordset.h"
#include "platform/vb/Convert.h"

namespace CriteresDotation {

namespace {

bool Existe(ado::Connection& connexion, const std::string& condition)
{
    ado::Recordset rs;
    rs.SetClientCursor(ado::adLockReadOnly);
    rs.Open("DotationEnCours where " + condition, connexion);
    const bool existe = rs.RecordCount() > 0;
    rs.Close();
    return existe;
}

void Ajouter(ado::Connection& connexion, const Site& site, const vb::Variant& noService,
             const vb::Variant& nomService, const Profil& profil)
{
    ado::Recordset rs;
    rs.SetClientCursor(ado::adLockOptimistic);
    rs.Open("DotationEnCours", connexion);
    rs.AddNew({"NoSite", "NomSite", "NoService", "NomService", "NoQuota", "Profile"},
              {site.NoSite, site.NomSite, noService, nomService, profil.NoQuota, profil.Profile});
    rs.Close();
}

} // namespace

Refus AjouterSite(ado::Connection& connexion, const Site& site, const Profil& profil)
{
    // Any row of the site, whole or for one service, refuses it.
    if (Existe(connexion, "NoSite=" + vb::CStr(site.NoSite)))
        return Refus::SiteChoisi;
    Ajouter(connexion, site, int32_t(0), "TOUS", profil);
    return Refus::Aucun;
}

Refus AjouterService(ado::Connection& connexion, const Site& site, const Service& service,
                     const Profil& profil)
{
    if (Existe(connexion, "(NoSite=" + vb::CStr(site.NoSite) + ") AND (NomService=N'TOUS')"))
        return Refus::TousLesServicesChoisis;
    if (Existe(connexion, "NoService=" + vb::CStr(service.NoService)))
        return Refus::ServiceChoisi;
    Ajouter(connexion, site, service.NoService, service.NomService, profil);
    return Refus::Aucun;
}

void AppliquerProfil(ado::Connection& connexion, const Site& site, const Profil& profil)
{
    // There is no check here, so the site row is added even when the site is already chosen.
    Ajouter(connexion, site, int32_t(0), "TOUS", profil);
    ado::Recordset rs;
    rs.SetClientCursor(ado::adLockOptimistic);
    rs.Open("DotationEnCours", connexion);
    // Every row, the new one included, takes the profile.
    for (; !rs.Eof(); rs.MoveNext())
        rs.Update({"NoQuota", "Profile"}, {profil.NoQuota, profil.Profile});
    rs.Close();
}

} // namespace CriteresDotation
