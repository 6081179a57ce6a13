/*
 * Applies the rules of the employee windows: which source a new badge number comes from for each
 * reader type, how a typed badge text becomes an EAN-13 number, the protected profile, and the
 * lookup of maintenance badges.
 */
#include "harnix/magasin/Salaries.h"

#include "harnix/magasin/CodeBadge.h"
#include "platform/ado/Command.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Text.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

namespace Salaries {

OrigineBadge OrigineNouveauBadge(int typeLecteur)
{
    switch (typeLecteur) {
    case LecteurSerie:
        return OrigineBadge::Lecteur;
    case LecteurEan13:
        return OrigineBadge::CodeEan13;
    default:
        return OrigineBadge::Compteur;
    }
}

std::optional<std::string> NumeroSaisi(int typeLecteur, std::string& texte)
{
    // Every reader type except 3, the serial reader included, keeps the text as it was typed.
    if (typeLecteur != LecteurEan13)
        return texte;
    if (vb::Len(texte) >= 13)
        return std::nullopt;
    // Completer12 changes `texte` itself. The check digit is computed on a copy, so `texte` keeps
    // the padded twelve characters whatever the call does to its argument.
    CodeBadge::Completer12(texte);
    std::string code = texte;
    return CodeBadge::CalculChecksumEAN13(code);
}

bool EstProfileProtege(const vb::Variant& noQuota)
{
    // Null is tested before CLng, so no profile gives false.
    return !noQuota.IsNull() && vb::CLng(noQuota) == ProfileProtege;
}

bool BadgeEnMaintenance(const ado::Connection& cn, const std::string& badge)
{
    ado::Command commande;
    ado::Recordset maintenance;
    maintenance.OpenClient(commande, cn, "BadgeMaintenance", ado::adLockReadOnly);
    bool trouve = false;
    // Find is skipped on an empty table.
    if (maintenance.RecordCount() > 0) {
        // Apostrophes in the badge are doubled so that they stay part of the quoted text in the
        // search.
        maintenance.Find("[NoBadge] like '" + ado::DoubledQuotes(badge) + "'", 0,
                         ado::adSearchForward, ado::adBookmarkFirst);
        trouve = !maintenance.Eof();
    }
    maintenance.Close();
    // The command's connection is released only after its record set has been closed.
    commande.ReleaseConnection();
    return trouve;
}

} // namespace Salaries
