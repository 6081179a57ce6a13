/*
 * Converts between pack and unit purchase prices and splits a quantity into packs and units,
 * rounding to the cent through the "0.00" format before reading back as currency.
 */
#include "harnix/magasin/ArticlePrices.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"

#include <cmath>

namespace PrixArticles {

vb::Currency PrixSaisi(const std::string& texte)
{
    return vb::CCur(vb::Format(texte, "0.00"));
}

vb::Currency PrixUnitaire(vb::Currency prixPaquet, int32_t unitesParPaquet)
{
    // Example: 10.00 for 3 units gives 3.3333, formatted "3.33".
    return vb::CCur(vb::Format(PrixUnitaireExact(prixPaquet, unitesParPaquet), "0.00"));
}

vb::Currency PrixUnitaireExact(vb::Currency prixPaquet, int32_t unitesParPaquet)
{
    if (unitesParPaquet == 0)
        vb::Raise(vb::ErrDivisionByZero);
    return prixPaquet / vb::CCur(unitesParPaquet);
}

vb::Currency PrixPaquet(vb::Currency prixUnitaire, int32_t unitesParPaquet)
{
    return prixUnitaire * vb::CCur(unitesParPaquet);
}

std::string TextePaquets(int32_t quantite, int32_t unitesParPaquet)
{
    if (unitesParPaquet == 0)
        vb::Raise(vb::ErrDivisionByZero);
    // Integer division: 11 in packs of 4 gives 2 P + 3 U.
    const int32_t paquets = quantite / unitesParPaquet;
    const int32_t unites = quantite - paquets * unitesParPaquet;
    return std::to_string(paquets) + " P + " + std::to_string(unites) + " U";
}

int32_t ValeurEntiere(const std::string& texte)
{
    // Rounds down: "2.7" gives 2, "-2.7" gives -3.
    return vb::CLng(std::floor(vb::CDbl(texte)));
}

} // namespace PrixArticles
