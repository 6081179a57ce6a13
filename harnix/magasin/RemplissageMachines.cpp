/*
 * Writes a machine's line configuration and rebuilds the refill list, each inside one transaction
 * through ado::RunInTransaction. RemplacerListe deletes the old list and lets a callback add the
 * new rows. EcrireRemplissage fills it from lines already computed. RemplirListeGlobale walks
 * every machine and opens its lines and its count query. For each line it applies the
 * MachinesDistribution rules to get the units present and the remaining capacity.
 */
#include "harnix/magasin/RemplissageMachines.h"

#include "harnix/magasin/MachinesDistribution.h"
#include "platform/ado/Transaction.h"
#include "platform/vb/Convert.h"

#include <optional>

namespace RemplissageMachines {

namespace {

namespace Machines = MachinesDistribution;

// Opens with a client cursor under the given lock; the caller owns the returned set and closes it.
ado::Recordset Ouvrir(const std::string& texte, ado::Connection& cn, long verrou)
{
    ado::Recordset rs;
    rs.SetClientCursor(verrou);
    rs.Open(texte, cn);
    return rs;
}

// The order of these columns must match the value lists given to AddNew in both writers below.
const std::vector<std::string> ChampsRemplissage = {"Etage",   "Reference", "CodeArticle",
                                                    "NbUnite", "Aremplir",  "NumMach"};

// The refill list emptied, then `remplir` adding its lines to it, all in one transaction.
void RemplacerListe(ado::Connection& cn, const std::string& source,
                    const std::function<void(ado::Recordset&)>& remplir)
{
    ado::RunInTransaction(cn, [&] {
        // The delete runs in the same transaction as the inserts, so a failure in `remplir` also
        // undoes the delete.
        cn.Execute("DELETE  FROM TRemplissageMachine");
        ado::Recordset table = Ouvrir(source, cn, ado::adLockOptimistic);
        remplir(table);
        table.Close();
    });
}

} // namespace

std::string RequeteLignesMachine(const std::string& no)
{
    // Read from the machine's lines through the keys, not by scanning the articles.
    return "SELECT ConfigMachines.NoMachine, ConfigMachines.Etage, "
           "ConfigMachines.ReferenceArticle, ArticleEnStock.CodeArticle, "
           "ArticleEnStock.Designation"
           " FROM ConfigMachines LEFT OUTER JOIN ArticleEnStock"
           " ON ArticleEnStock.Reference = ConfigMachines.ReferenceArticle"
           " WHERE (ConfigMachines.NoMachine = " +
           no + ") ORDER BY ConfigMachines.Etage";
}

ado::Recordset OuvrirLignesMachine(ado::Connection& cn, const std::string& no)
{
    ado::Recordset rs = Ouvrir(RequeteLignesMachine(no), cn, ado::adLockOptimistic);
    // The set is sorted on Etage on the client. MoveFirst runs only when there are rows, because
    // an empty set has no first row to move to.
    rs.SetSort("Etage");
    if (rs.RecordCount() > 0)
        rs.MoveFirst();
    return rs;
}

LigneConfiguration LigneDeTextes(const std::string& designation, const std::string& reference,
                                 const std::string& code)
{
    auto nombre = [](const std::string& texte) {
        // A cell that is not empty goes through CLng: "12" becomes the number 12, "abc" raises 13,
        // and an empty text stays Empty.
        return texte.empty() ? vb::Variant() : vb::Variant(vb::CLng(vb::Variant(texte)));
    };
    return {designation.empty() ? vb::Variant() : vb::Variant(designation), nombre(reference),
            nombre(code)};
}

void EcrireConfiguration(ado::Connection& cn, int32_t noMachine,
                         const std::function<LigneConfiguration(int32_t etage)>& ligne)
{
    ado::RunInTransaction(cn, [&] {
        ado::Recordset rs =
            Ouvrir("select * from ConfigMachines where [NoMachine]=" + std::to_string(noMachine),
                   cn, ado::adLockOptimistic);
        for (; !rs.Eof(); rs.MoveNext()) {
            // Each row of the machine asks the callback for the article of its own Etage and is
            // written back with its own Update. An exception from the callback or from Update
            // stops the walk inside the transaction.
            const LigneConfiguration l = ligne(vb::CLng(rs["Etage"].Value()));
            rs["Designation"] = l.designation;
            rs["ReferenceArticle"] = l.reference;
            rs["CodeArticle"] = l.code;
            rs.Update();
        }
        rs.Close();
    });
}

void EcrireRemplissage(ado::Connection& cn, const std::vector<LigneRemplissage>& lignes)
{
    RemplacerListe(cn, "TRemplissageMachine", [&](ado::Recordset& table) {
        for (const LigneRemplissage& l : lignes)
            table.AddNew(ChampsRemplissage,
                         {vb::Variant(l.etage), vb::Variant(l.reference), vb::Variant(l.code),
                          vb::Variant(l.unites), vb::Variant(l.aRemplir), vb::Variant(l.machine)});
    });
}

void RemplirListeGlobale(ado::Connection& cn, ado::Recordset& machines)
{
    RemplacerListe(cn, "TRemplissageMachine order by Etage", [&](ado::Recordset& table) {
        const long nbMachines = machines.RecordCount();
        // The walk is driven by the counter m, not by Eof. MoveNext is skipped after the last
        // machine, so the set ends on its last row.
        if (nbMachines > 0)
            machines.MoveFirst();
        for (long m = 1; m <= nbMachines; ++m) {
            const std::string no = std::to_string(vb::CLng(machines["NoMachine"].Value()));
            const bool parEtage = Machines::ParEtage(machines["Chargement"].Value());
            const std::string colonne = Machines::ColonneComptes(parEtage);
            // On a shelf-loaded machine line i is shelf i, so the step is 1.
            const int pas = parEtage ? 1 : Machines::PasColonne(machines["Type"].Value());
            const std::optional<double> capacite = Machines::Capacite(
                parEtage, machines["NbEmplacement"].Value(), machines["NbPorte"].Value());
            ado::Recordset lignes = OuvrirLignesMachine(cn, no);
            ado::Recordset comptes =
                Ouvrir(Machines::RequeteComptes(colonne, no), cn, ado::adLockReadOnly);
            const long nbLignes = lignes.RecordCount();
            // i is the line's position in the sorted line set, and it is also what the list stores
            // as the line.
            for (int i = 1; i <= nbLignes; ++i) {
                const Machines::RemplissageGlobal r = Machines::RemplissageLigneGlobale(
                    capacite, Machines::Unites(comptes, colonne, Machines::NumeroLigne(i, pas)));
                table.AddNew(ChampsRemplissage,
                             {vb::Variant(i), lignes["ReferenceArticle"].Value(),
                              lignes["CodeArticle"].Value(), vb::Variant(r.nbUnite), r.aRemplir,
                              vb::Variant(no)});
                lignes.MoveNext();
            }
            if (m < nbMachines)
                machines.MoveNext();
            // Each machine's two record sets are closed before the next machine is read.
            lignes.Close();
            comptes.Close();
        }
    });
}

bool NumeroImprimable(int64_t numero)
{
    // 32767 passes; 32768 and -1 do not.
    return numero >= 0 && numero <= PlafondFiche;
}

bool NombreImprimable(int64_t nombre)
{
    // Only the upper bound is tested here.
    return nombre <= PlafondFiche;
}

} // namespace RemplissageMachines
