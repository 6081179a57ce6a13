#pragma once
// The allocation planner's criteria, kept in DotationEnCours from one use to the next: a site
// (all its services), one service of a site, or a profile. A site or service already chosen is
// refused; a profile is added for the current site and then applies to every criterion, since
// the computation takes one profile only.

#include "platform/ado/Connection.h"
#include "platform/vb/Variant.h"

#include <cstdint>
#include <string>

namespace CriteresDotation {

struct Site
{
    vb::Variant NoSite;
    vb::Variant NomSite;
};

struct Service
{
    vb::Variant NoService;
    vb::Variant NomService;
};

// The profile the new criteria carry: 0 and "TOUS" while none is chosen.
struct Profil
{
    int32_t NoQuota = 0;
    std::string Profile = "TOUS";
};

enum class Refus {
    Aucun,
    // The site is already a criterion, for all its services or one of them.
    SiteChoisi,
    // The site's services are all chosen already.
    TousLesServicesChoisis,
    // The service is already a criterion.
    ServiceChoisi
};

// Adds the site with all its services, unless it is already chosen.
Refus AjouterSite(ado::Connection& connexion, const Site& site, const Profil& profil);

// Adds one service of the site, unless all the site's services or this one are chosen already.
Refus AjouterService(ado::Connection& connexion, const Site& site, const Service& service,
                     const Profil& profil);

// Adds the site with all its services under the profile, then gives every criterion the profile.
void AppliquerProfil(ado::Connection& connexion, const Site& site, const Profil& profil);

} // namespace CriteresDotation
