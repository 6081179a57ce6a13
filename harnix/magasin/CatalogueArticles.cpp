/*
 * Imports a supplier catalogue in three stages that share the work table:
 * PreparerArticlesCatalogue fills it from the catalogue's size rows and products,
 * ConvertirTaillesCatalogue replaces size names with the system's size numbers, and
 * ImporterArticlesCatalogue turns each row into an article. Each stage reads the rows the previous
 * one wrote. Copier moves named fields between recordsets and names the field in any error it
 * raises.
 */
#include "harnix/magasin/CatalogueArticles.h"

#include "platform/ado/Command.h"
#include "platform/ado/CurrentRow.h"
#include "platform/ado/Text.h"
#include "platform/ado/Transaction.h"
#include "platform/vb/Convert.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"

#include <initializer_list>

namespace CatalogueArticles {

namespace {

// A value of the catalogue as text: a Null is empty.
std::string Texte(const vb::Variant& valeur)
{
    return valeur.IsNull() ? std::string() : vb::CStr(valeur);
}

// A text literal of a Find criterion, its quotes doubled.
std::string Litteral(const std::string& texte)
{
    // Example: O'Neil becomes 'O''Neil'.
    return "'" + ado::DoubledQuotes(texte) + "'";
}

void Copier(ado::Recordset& cible, const ado::Recordset& source,
            std::initializer_list<const char*> champs)
{
    // Field by field, so a failure is tied to the one column that refused its value.
    for (const char* champ : champs) {
        try {
            cible[champ] = source[champ].Value();
        } catch (const vb::Error& erreur) {
            // A value the column cannot hold (a text longer than it): the report says which.
            throw vb::Error(erreur.Number(), std::string(champ) + " : " + erreur.Description(),
                            erreur.Source());
        }
    }
}

} // namespace

ado::Recordset Ouvrir(const ado::Connection& cn, const std::string& texte)
{
    ado::Command commande;
    ado::Recordset rs;
    rs.OpenClient(commande, cn, texte, ado::adLockPessimistic);
    return rs;
}

void PreparerArticlesCatalogue(ado::Connection& catalogue, Ecartees& ecartees)
{
    ado::RunInTransaction(catalogue, [&] {
        catalogue.Execute(std::string("DELETE FROM ") + TableDeTravail);
        ado::Recordset produits = Ouvrir(catalogue, "article order by REFBASE");
        ado::Recordset prepares = Ouvrir(catalogue, TableDeTravail);
        ado::Recordset tailles = Ouvrir(catalogue, "FICHIERARTICLE3 order by REFBASE");
        for (; !tailles.Eof(); tailles.MoveNext()) {
            const std::string refFournisseur = Texte(tailles["RefFournisseur"].Value());
            if (tailles["Famille"].Value().IsNull()) {
                ecartees.push_back(refFournisseur + " : pas de famille");
                continue;
            }
            const std::string refBase = Texte(tailles["REFBASE"].Value());
            // Products are sorted by REFBASE and the search starts at the first row, so it stops
            // on the first product whose REFBASE begins with the size row's base reference, passed
            // through LikeLiteral and followed by the * wildcard.
            if (produits.RecordCount() > 0)
                produits.Find("[REFBASE] like " + Litteral(ado::LikeLiteral(refBase) + "*"), 0,
                              ado::adSearchForward, ado::adBookmarkFirst);
            // On an empty product table no search runs, and the row counts as having no product.
            const bool trouve = produits.RecordCount() > 0 && !produits.Eof();
            // A found product whose base reference is not inside the size row's supplier reference
            // drops the row without a note in ecartees.
            if (trouve &&
                refFournisseur.find(Texte(produits["REFBASE"].Value())) == std::string::npos)
                continue;
            prepares.AddNew();
            Copier(prepares, tailles,
                   {"REFBASE", "Designation", "RefFournisseur", "NomTaille", "Famille",
                    "NomFamille", "No", "Reference"});
            // Every prepared row is given supplier number 1.
            prepares["NoFournisseur"] = 1;
            if (trouve) {
                Copier(prepares, produits,
                       {"DelaiLivraison", "Marque", "Descriptif", "Norme", "FicheTech",
                        "QteParPaket", "PrixAchatUnit"});
                // Image takes the product's base reference when one is found, the size row's own
                // otherwise.
                prepares["Image"] = produits["REFBASE"].Value();
            } else {
                prepares["Image"] = tailles["REFBASE"].Value();
            }
            prepares.Update();
        }
    });
}

void ConvertirTaillesCatalogue(ado::Connection& catalogue, const ado::Connection& cn,
                               Ecartees& ecartees)
{
    ado::RunInTransaction(catalogue, [&] {
        ado::Recordset prepares = Ouvrir(catalogue, TableDeTravail);
        ado::Command commande;
        ado::Recordset tailles;
        tailles.OpenClient(commande, cn, "Tailles", ado::adLockOptimistic);
        for (; !prepares.Eof(); prepares.MoveNext()) {
            const vb::Variant famille = prepares["Famille"].Value();
            if (famille.IsNull()) {
                ecartees.push_back(Texte(prepares["RefFournisseur"].Value()) + " : pas de famille");
                continue;
            }
            // Changing the command text and requerying reopens tailles on this family's sizes
            // only.
            commande.SetCommandText("Tailles where NoFamille=" + std::to_string(vb::CLng(famille)));
            tailles.Requery();
            if (tailles.RecordCount() == 0)
                continue;
            // The size name, through LikeLiteral and with no wildcard added, is searched from the
            // family's first size.
            tailles.Find("[Taille] like " +
                             Litteral(ado::LikeLiteral(Texte(prepares["NomTaille"].Value()))),
                         0, ado::adSearchForward, ado::adBookmarkFirst);
            // No size of that name: the row keeps its Taille, and nothing is added to ecartees.
            if (tailles.Eof())
                continue;
            prepares["Taille"] = tailles["NoTaille"].Value();
            prepares.Update();
        }
        tailles.Close();
        commande.ReleaseConnection();
    });
}

void ImporterArticlesCatalogue(ado::Connection& catalogue, ado::Connection& cn, Ecartees& ecartees)
{
    // Both recordsets are opened before the transaction on cn begins.
    ado::Recordset prepares = Ouvrir(catalogue, TableDeTravail);
    ado::Recordset articles = Ouvrir(cn, "ArticleEnStock");
    ado::RunInTransaction(cn, [&] {
        for (; !prepares.Eof(); prepares.MoveNext()) {
            const vb::Variant reference = prepares["Reference"].Value();
            if (reference.IsNull()) {
                ecartees.push_back(Texte(prepares["RefFournisseur"].Value()) +
                                   " : pas de référence");
                continue;
            }
            try {
                // Each row has its own try, so one refused row does not end the import.
                articles.AddNew();
                Copier(articles, prepares,
                       {"Reference", "Designation", "Marque", "RefFournisseur", "Descriptif",
                        "Norme", "FicheTech", "QteParPaket", "PrixAchatUnit", "NoFournisseur",
                        "Image", "DelaiLivraison", "Taille", "Famille"});
                const vb::Variant unites = prepares["QteParPaket"].Value();
                const vb::Variant prix = prepares["PrixAchatUnit"].Value();
                // Example: 12 units per pack at 1.50 gives 18.00; with either value Null the pack
                // price is left unset.
                if (!unites.IsNull() && !prix.IsNull())
                    articles["PrixAchatGlobal"] = vb::CCur(unites) * vb::CCur(prix);
                articles["DateCreation"] = vb::Today();
                articles.Update();
            } catch (const vb::Error& erreur) {
                // The failed new row is cancelled so that the next AddNew starts clean.
                ado::CancelPendingEdit(articles);
                ecartees.push_back(vb::CStr(reference) + " : " + erreur.Description());
            }
        }
    });
}

} // namespace CatalogueArticles
