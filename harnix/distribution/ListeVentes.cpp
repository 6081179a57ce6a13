#include "harnix/distribution/ListeVentes.h"

#include <vector>

namespace ListeVentes {

namespace {

// The key of the header numbered `numero`, as stored (a date read back as text might not be).
std::string Cle(const Ordre& ordre, int32_t numero)
{
    return "(SELECT " + ordre.cle + " FROM Ventes WHERE NumVente = " + std::to_string(numero) + ")";
}

// The conditions that select the headers from `entete` on, itself with them when `inclus`: one
// or two parts, the first part's headers all before the second's. Each part is a range of its
// order's index; the Null keys, which no range holds with the others, are a part of their own.
std::vector<std::string> Depuis(const Ordre& ordre, const Entete& entete, bool inclus)
{
    const std::string& k = ordre.cle;
    const std::string numeros =
        std::string("NumVente ") + (inclus ? "<= " : "< ") + std::to_string(entete.numero);
    if (entete.nul) {
        const std::string nuls = k + " IS NULL AND " + numeros;
        if (ordre.descendant)
            return {nuls};
        return {nuls, k + " IS NOT NULL"};
    }
    const std::string v = Cle(ordre, entete.numero);
    const std::string valeurs = k + (ordre.descendant ? " <= " : " >= ") + v + " AND (" + k +
                                (ordre.descendant ? " < " : " > ") + v + " OR " + numeros + ")";
    if (ordre.descendant)
        return {valeurs, k + " IS NULL"};
    return {valeurs};
}

// The conditions that select the headers before `entete`, the nearest part first.
std::vector<std::string> Avant(const Ordre& ordre, const Entete& entete)
{
    const std::string& k = ordre.cle;
    const std::string numeros = "NumVente > " + std::to_string(entete.numero);
    if (entete.nul) {
        const std::string nuls = k + " IS NULL AND " + numeros;
        if (ordre.descendant)
            return {nuls, k + " IS NOT NULL"};
        return {nuls};
    }
    const std::string v = Cle(ordre, entete.numero);
    const std::string valeurs = k + (ordre.descendant ? " >= " : " <= ") + v + " AND (" + k +
                                (ordre.descendant ? " > " : " < ") + v + " OR " + numeros + ")";
    if (ordre.descendant)
        return {valeurs};
    return {valeurs, k + " IS NULL"};
}

std::string Et(const std::string& partie, const std::string& condition)
{
    if (partie.empty())
        return condition;
    if (condition.empty())
        return partie;
    return "(" + partie + ") AND (" + condition + ")";
}

// The rows `decalage` to `decalage` + `nombre` of the parts in that order. Parts of two take
// from each the rows they may give, then order those few.
std::string Selection(const std::string& colonnes, const std::vector<std::string>& parties,
                      const std::string& ordre, long nombre, long decalage)
{
    auto une = [&](const std::string& partie, long limite) {
        return "SELECT " + colonnes + " FROM Ventes" + (partie.empty() ? "" : " WHERE " + partie) +
               " ORDER BY " + ordre + " LIMIT " + std::to_string(limite);
    };
    const std::string apres = decalage > 0 ? " OFFSET " + std::to_string(decalage) : "";
    if (parties.size() == 1)
        return une(parties.front(), nombre) + apres;
    std::string sql;
    for (const std::string& partie : parties)
        sql += (sql.empty() ? "" : " UNION ALL ") + std::string("SELECT * FROM (") +
               une(partie, nombre + decalage) + ")";
    return sql + " ORDER BY " + ordre + " LIMIT " + std::to_string(nombre) + apres;
}

} // namespace

std::string Ordre::Texte(bool inverse) const
{
    const bool desc = descendant != inverse;
    return cle + (desc ? " DESC" : "") + (inverse ? ", NumVente" : ", NumVente DESC");
}

std::string Lecture(const Ordre& ordre, const std::optional<Entete>& debut, long nombre)
{
    return Selection("*", debut ? Depuis(ordre, *debut, true) : std::vector<std::string>{""},
                     ordre.Texte(), nombre, 0);
}

std::string Precedent(const Ordre& ordre, const Entete& entete, long rang)
{
    return Selection("NumVente, " + ordre.cle, Avant(ordre, entete), ordre.Texte(true), 1,
                     rang - 1);
}

std::string Premier(const Ordre& ordre, const std::optional<Entete>& apres,
                    const std::string& condition)
{
    std::vector<std::string> parties =
        apres ? Depuis(ordre, *apres, false) : std::vector<std::string>{""};
    for (std::string& partie : parties)
        partie = Et(partie, condition);
    return Selection("NumVente, " + ordre.cle, parties, ordre.Texte(), 1, 0);
}

} // namespace ListeVentes
