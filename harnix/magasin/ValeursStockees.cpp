#include "harnix/magasin/ValeursStockees.h"

#include "platform/ado/Field.h"
#include "platform/vb/Convert.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"

namespace ValeursStockees {

namespace {

// The value as SQLite's quote() shows it, without the quotes around a text.
std::string SansGuillemets(std::string texte)
{
    if (texte.size() >= 2 && texte.front() == '\'' && texte.back() == '\'')
        texte = texte.substr(1, texte.size() - 2);
    return texte;
}

// The description of a selection row that cannot be copied into a report's work table: its
// first value that does not hold its column's type, named with its table, column and row.
std::string ValeurIllisible(const ado::Recordset& selection, long position)
{
    const ado::Fields champs = selection.Fields();
    // The movement's day and badge name the row: the selections carry no row number.
    auto repere = [&](const char* nom) {
        for (long i = 0; i < champs.Count(); ++i)
            if (champs.Item(i).Name() == nom) {
                const vb::Variant v = selection.ValueAt(position, i);
                return v.IsNull() ? std::string("?") : vb::CStr(v);
            }
        return std::string("?");
    };
    for (long i = 0; i < champs.Count(); ++i) {
        const ado::Field champ = champs.Item(i);
        const vb::Variant valeur = selection.ValueAt(position, i);
        if (champ.HoldsItsType(valeur))
            continue;
        return "La colonne " + champ.Name() + " de la table " + champ.BaseTable() +
               " contient la valeur « " + vb::CStr(valeur) +
               " », qui n'est pas de son type (mouvement du " + repere("LaDate") + ", badge " +
               repere("Utilisateur") + ") : le rapport ne peut pas être préparé.";
    }
    return {};
}

} // namespace

void VerifierDatesPeriode(ado::Connection& connexion, vb::Date debut, vb::Date fin,
                          const std::string& badge)
{
    // The selection takes the stored texts from the first day's start to the next day after
    // the last one; a date in another form compares apart from them.
    const vb::Date lendemain = vb::DateAdd("d", 1, fin.DatePart());
    const std::string bornes = "LaDate >= '" + debut.DatePart().ToIsoText() + "' AND LaDate < '" +
                               lendemain.ToIsoText() + "'";
    ado::Recordset rs;
    rs.SetClientCursor(ado::adLockReadOnly);
    rs.Open("SELECT NumVente, LaDate, Utilisateur, quote(LaDate) AS Texte, (" + bornes +
                ") AS Compte FROM Ventes WHERE " + DateAutreForme + " ORDER BY NumVente",
            connexion);
    for (; !rs.Eof(); rs.MoveNext()) {
        const vb::Variant date = rs["LaDate"].Value();
        // A value that reads as no date belongs to no period.
        if (date.Type() != vb::VarType::Date || vb::CLng(rs["Compte"].Value()) != 0)
            continue;
        const vb::Variant utilisateur = rs["Utilisateur"].Value();
        if (!badge.empty() && (utilisateur.IsNull() || vb::CStr(utilisateur) != badge))
            continue;
        const vb::Date jour = date.DateValue();
        if (jour < debut.DatePart() || !(jour < lendemain))
            continue;
        throw vb::Error(vb::ErrTypeMismatch,
                        "Le mouvement n° " + vb::CStr(rs["NumVente"].Value()) +
                            " de la table Ventes a une date enregistrée sous une autre forme (« " +
                            SansGuillemets(vb::CStr(rs["Texte"].Value())) +
                            " ») : le rapport ne la compterait pas dans la période. "
                            "Enregistrez-la sous la forme AAAA-MM-JJ hh:mm:ss.",
                        "ValeursStockees");
    }
}

void AjouterLigne(ado::Recordset& travail, const std::vector<std::string>& noms,
                  std::vector<vb::Variant>&& valeurs, const ado::Recordset& selection,
                  long position)
{
    try {
        travail.AddNew(noms, std::move(valeurs));
    } catch (const vb::Error& e) {
        std::string illisible = ValeurIllisible(selection, position);
        if (illisible.empty())
            throw;
        throw vb::Error(e.Number(), std::move(illisible), e.Source());
    }
}

} // namespace ValeursStockees
