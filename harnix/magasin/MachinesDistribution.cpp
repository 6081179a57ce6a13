/*
 * Derives the refill figures of a distribution machine from its row: how it is loaded, its column
 * step and the capacity of one line. A grouped query counts the units per shelf or per column.
 * Callers map a line to its shelf or column with NumeroLigne and look up its count with Unites.
 * Nombre turns Null and empty texts into 0, so blank cells in the machine tables give zero instead
 * of raising.
 */
#include "harnix/magasin/MachinesDistribution.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"

#include <algorithm>
#include <cmath>

namespace MachinesDistribution {

namespace {

// A number of the machine tables: Null and the empty text count 0.
double Nombre(const vb::Variant& valeur)
{
    if (valeur.IsNull() || (valeur.Type() == vb::VarType::String && valeur.StringValue().empty()))
        return 0;
    return vb::CDbl(valeur);
}

} // namespace

bool ParEtage(const vb::Variant& chargement)
{
    return !chargement.IsNull() && vb::CStr(chargement) == "ETAGE";
}

std::string ColonneComptes(bool parEtage)
{
    return parEtage ? "Etage" : "Colonne";
}

int PasColonne(const vb::Variant& type)
{
    switch (static_cast<int>(Nombre(type))) {
    case 1:
        return 4;
    case 2:
    case 4:
        return 2;
    case 3:
    case 5:
    case 6:
        return 1;
    default:
        return 0;
    }
}

int NumeroLigne(int i, int pas)
{
    // With i = 3 and pas = 2 this gives 5; a step of 0 keeps every line on 1.
    return 1 + (i - 1) * pas;
}

std::optional<double> Capacite(bool parEtage, const vb::Variant& emplacements,
                               const vb::Variant& portes)
{
    const double nbPorte = Nombre(portes);
    // Zero doors, including Null or empty, gives no capacity, which also keeps the division below
    // from dividing by zero.
    if (nbPorte == 0)
        return std::nullopt;
    // With 30 slots and 4 doors, a shelf line holds 7.5.
    return parEtage ? Nombre(emplacements) / nbPorte : nbPorte;
}

std::string RequeteComptes(const std::string& colonne, const std::string& no)
{
    return "SELECT  TOP 100 PERCENT " + colonne +
           ", COUNT(Reference) AS CompteDeReference From  EmplacementsMachine1 where (NoMachine "
           "= " +
           no + ")  GROUP BY " + colonne + " ORDER BY " + colonne;
}

std::optional<double> Unites(ado::Recordset& comptes, const std::string& colonne, int ligne)
{
    // An empty count set has no rows to search, so Find is skipped.
    if (comptes.RecordCount() == 0)
        return std::nullopt;
    // Each search restarts from the first record, so lines can be looked up in any order; when
    // nothing matches, the set is left at Eof.
    comptes.Find(colonne + "=" + std::to_string(ligne), 0, ado::adSearchForward,
                 ado::adBookmarkFirst);
    if (comptes.Eof())
        return std::nullopt;
    return Nombre(comptes["CompteDeReference"].Value());
}

RemplissageAffiche Remplissage(double capacite, double unites)
{
    RemplissageAffiche ligne{capacite - unites, 0, 0};
    try {
        // An amount beyond the 32-bit range makes CLng raise; the error is caught so that the line
        // can still be shown.
        ligne.aRemplirEntier = vb::CLng(vb::Variant(ligne.aRemplir));
    } catch (const vb::Error&) {
        // Too large for the line table: its field stays 0.
    }
    // A capacity of 0 leaves the level at 0. Three units out of 4 give 75, and an overfull line is
    // clamped to 100.
    if (capacite > 0)
        ligne.niveau =
            static_cast<int>(std::clamp(std::nearbyint(unites / capacite * 100), 0.0, 100.0));
    return ligne;
}

RemplissageGlobal RemplissageLigneGlobale(const std::optional<double>& capacite,
                                          const std::optional<double>& unites)
{
    const double nbUnite = unites.value_or(0);
    // Without a capacity the remaining amount is an Empty variant.
    return {nbUnite, capacite ? vb::Variant(*capacite - nbUnite) : vb::Variant()};
}

} // namespace MachinesDistribution
