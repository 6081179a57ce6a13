#pragma once
// The schema of zad.MDB, one part per subject that owns tables. Each part
// lists its statements in the Access dialect (the connection translates them):
// tables with their unique indexes and relations, then its stored queries.
// A new table goes into the part of the subject that owns it.

#include <string>
#include <string_view>
#include <vector>

namespace database::schema {

struct View
{
    std::string_view name;
    std::string_view sql;
};

// A stored query with parameters: "[name] Type, ..." and its body.
struct Query
{
    std::string_view name;
    std::string_view parameters;
    std::string_view sql;
};

struct Part
{
    std::vector<std::string_view> tables; // CREATE TABLE and CREATE INDEX statements
    std::vector<View> views;              // stored queries without parameters
    std::vector<Query> queries = {};      // stored queries with parameters
};

Part Shell();
Part Catalogue();
Part Staff();
Part Distribution();
Part Reports();

// The statement that makes the reports' work table CA, with its declared columns, as a temporary
// table of a connection unless it has one (in the Access dialect, as the parts' statements).
std::string CreateTemporaryCA();

// What the selections of CA's rows share (the reports window's, every line of a period; the
// employee register's, one employee's, with the month's name, the family in capitals and the
// article's size): the columns of a movement line that CA takes as they are stored, the movements
// joined to their lines, and the period from its first day's start to its last day's end, given
// by the parameters [DateDébut] and [DateFin].
inline constexpr std::string_view ColonnesLigneCA =
    "Ventes.TypeMouvement, Ventes.LaDate, Ventes.Utilisateur, Ventes.Nom, Ventes.Prenom,"
    " DetailVente.Reference, DetailVente.Designation, DetailVente.Quantite, DetailVente.NomSite,"
    " DetailVente.NomService, DetailVente.Profile, DetailVente.CodeFournisseur,"
    " DetailVente.Societe, DetailVente.PrixAchatUnit";
inline constexpr std::string_view MouvementsEtLignes =
    "Ventes INNER JOIN DetailVente ON Ventes.NumVente = DetailVente.NumVente";
inline constexpr std::string_view PeriodeDesMouvements =
    "Ventes.LaDate >= [DateDébut] AND Ventes.LaDate < DateAdd('d', 1, [DateFin])";

// MAINTEN.MDB and CP.MDB.
Part Mainten();
Part PostalCodes();

} // namespace database::schema
