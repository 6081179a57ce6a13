/*
 * Checks the packs typed for a stock receipt and turns them into units and a new stock, widening
 * to 64 bits before each check so that an overflow raises error 6 instead of wrapping. Enregistrer
 * updates the article's row first and then adds the journal row, which copies the article's
 * freshly set date and references. Both writes, and the supplier's company read from StockGlobal,
 * use the same connection inside one transaction. On any exception the article's pending edit is
 * cancelled before the error goes back to the caller.
 */
#include "harnix/magasin/EntreeStock.h"

#include "platform/ado/CurrentRow.h"
#include "platform/ado/Transaction.h"
#include "platform/vb/Convert.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"

#include <charconv>
#include <limits>

namespace EntreeStock {

namespace {

// Narrows a 64-bit result to 32 bits or raises error 6: 50000 packs × 50000 units gives
// 2500000000, above 2147483647, so it raises.
int32_t DansLaPlage(int64_t valeur)
{
    if (valeur < std::numeric_limits<int32_t>::min() ||
        valeur > std::numeric_limits<int32_t>::max())
        vb::Raise(vb::ErrOverflow);
    return static_cast<int32_t>(valeur);
}

// The supplier's company as the article's row of StockGlobal now reads it: a supplier just
// chosen on the card is saved there, though the grid's row shows it only once read again.
vb::Variant Societe(const ado::Connection& cn, const vb::Variant& reference)
{
    ado::Recordset societe;
    societe.SetCursorLocation(ado::adUseClient);
    societe.Open("SELECT Societe FROM StockGlobal WHERE Reference = " +
                     std::to_string(vb::CLng(reference)),
                 cn, ado::adOpenDynamic, ado::adLockReadOnly);
    // When StockGlobal has no row for the reference, the result is Null, and the journal stores
    // Null as the supplier.
    return societe.Eof() ? vb::Variant::Null() : societe["Societe"].Value();
}

} // namespace

int32_t NombrePacks(const std::string& texte)
{
    // The index where the digits start: 1 after a leading minus, 0 otherwise. The size test below
    // then rejects both "" and a lone "-".
    const size_t chiffres = !texte.empty() && texte.front() == '-' ? 1 : 0;
    if (texte.size() == chiffres ||
        texte.find_first_not_of("0123456789", chiffres) != std::string::npos)
        vb::Raise(vb::ErrTypeMismatch);
    int32_t valeur = 0;
    // By this point the text holds only digits with an optional sign, so from_chars can fail only
    // on range: "99999999999" raises 6.
    if (std::from_chars(texte.data(), texte.data() + texte.size(), valeur).ec != std::errc())
        vb::Raise(vb::ErrOverflow);
    return valeur;
}

int32_t Unites(int32_t packs, int32_t parPaquet)
{
    // Widened first so that the product cannot overflow before it is checked.
    return DansLaPlage(int64_t(packs) * parPaquet);
}

int32_t Ajouter(int32_t stock, int32_t unites)
{
    return DansLaPlage(int64_t(stock) + unites);
}

std::string TexteTotal(const std::string& packs, int32_t parPaquet)
{
    // An invalid or oversized packs text raises through NombrePacks or Unites, so no total is
    // built from it.
    return "TOTAL: " + packs + " x " + std::to_string(parPaquet) + " = " +
           std::to_string(Unites(NombrePacks(packs), parPaquet));
}

void Enregistrer(ado::Connection& cn, ado::Recordset& article, int32_t stock, int32_t unites,
                 const std::string& commentaire)
{
    try {
        ado::RunInTransaction(cn, [&] {
            // The article is written before the journal, so the journal's DateEntree below copies
            // the date just set and always matches the article's.
            article["QteEnStock"] = stock;
            article["DateDernierMouvement"] = vb::Format(vb::Today(), "Short Date");
            article.Update();
            // The journal only gains a row: none of its rows is read to add one.
            ado::Recordset journal;
            journal.SetClientCursor(ado::adLockOptimistic);
            // The condition 0 = 1 opens an empty set that still carries the table's columns, ready
            // for AddNew.
            journal.Open("SELECT * FROM MouvementStock WHERE 0 = 1", cn);
            journal.AddNew();
            journal["DateEntree"] = article["DateDernierMouvement"].Value();
            journal["Qte"] = unites;
            journal["NomFournisseur"] = Societe(cn, article["Reference"].Value());
            journal["RefProduit"] = article["Reference"].Value();
            journal["RefFournisseur"] = article["RefFournisseur"].Value();
            journal["Designation"] = article["Designation"].Value();
            journal["Commentaire"] = commentaire;
            journal.Update();
            journal.Close();
        });
    } catch (...) {
        // Drops the failed values from the record set so that it does not keep them, then passes
        // the error on.
        ado::CancelPendingEdit(article);
        throw;
    }
}

} // namespace EntreeStock
