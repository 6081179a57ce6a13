/*
 * Converts an employee's machine list between the stored comma text and an array of flags, and
 * builds the SQL test that matches one machine.
 */
#include "harnix/magasin/MachinesAutorisees.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"

namespace MachinesAutorisees {

Autorisations Lire(const vb::Variant& valeur)
{
    Autorisations autorisees{};
    const std::string texte = valeur.IsNull() ? std::string() : vb::CStr(valeur);
    if (texte.empty())
        return autorisees;
    for (const std::string& morceau : vb::Split(texte, ",")) {
        // A piece that is not a number raises 13 here; a repeated number only sets the same flag
        // again.
        const int16_t numero = vb::CInt(vb::Variant(morceau));
        if (numero < 1 || numero > NumeroMax)
            vb::Raise(vb::ErrSubscript);
        autorisees[size_t(numero)] = true;
    }
    return autorisees;
}

std::string Texte(const Autorisations& autorisees)
{
    std::string texte;
    for (int numero = 1; numero <= NumeroMax; ++numero)
        if (autorisees[size_t(numero)])
            texte += (texte.empty() ? "" : ",") + std::to_string(numero);
    return texte;
}

std::string Contient(const std::string& colonne, const std::string& numero)
{
    // Wraps the stored text in commas and looks for ",n,": for machine 1, "1,10" becomes ",1,10,",
    // which matches, but "10" becomes ",10,", which does not.
    return "',' & " + colonne + " & ',' LIKE N'%," + numero + ",%'";
}

} // namespace MachinesAutorisees
