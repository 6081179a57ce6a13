/*
 * Hands out article numbers and keeps the CodeArticle pool in step with the articles holding its
 * codes. CreerCodes reads the pool's rows and the ArticleEnStock holders once into maps, then
 * MettreAJourPool walks codes 1 to plusHaut against that snapshot. Detenteur and MarquerCode read
 * and write one code's holder directly by SQL.
 */
#include "harnix/magasin/ArticleCodes.h"

#include "platform/ado/Recordset.h"
#include "platform/vb/Convert.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Format.h"

#include <map>

namespace CodesArticles {

namespace {

// The first article number: that of the first article, and the base of the grid's numbers.
constexpr int32_t PremiereReference = 1000;

// Opens a table name, a table with an order by, or a SELECT as a client-side recordset with the
// caller's lock; callers rely on its RecordCount and MoveLast.
ado::Recordset Ouvrir(const ado::Connection& cn, const std::string& source, long verrou)
{
    ado::Recordset rs;
    rs.SetCursorLocation(ado::adUseClient);
    rs.Open(source, cn, ado::adOpenDynamic, verrou);
    return rs;
}

std::string Texte(int32_t n)
{
    return std::to_string(n);
}

void MettreAJourPool(ado::Recordset& pool, const std::map<int32_t, ado::Bookmark>& lignes,
                     const std::map<int32_t, int32_t>& detenteurs, int32_t plusHaut)
{
    // Each code from 1 to plusHaut is checked once; pool codes above plusHaut are left as they
    // are.
    for (int32_t i = 1; i <= plusHaut; ++i) {
        const auto ligne = lignes.find(i);
        // A missing code is appended without a Reference even when an article holds it; a later
        // run finds its row and marks it.
        if (ligne == lignes.end()) {
            pool.AddNew();
            pool["CodeArticle"] = i;
            pool.Update();
            continue;
        }
        const auto detenteur = detenteurs.find(i);
        const vb::Variant attendu =
            detenteur == detenteurs.end() ? vb::Variant::Null() : vb::Variant(detenteur->second);
        pool.SetBookmark(ligne->second);
        const vb::Variant inscrit = pool["Reference"].Value();
        // Null equals only Null, and numbers compare as longs, so a row is rewritten only on a
        // change: 1005 against 1005 is skipped, Null against 1005 is written.
        const bool pareil = inscrit.IsNull()
                                ? attendu.IsNull()
                                : !attendu.IsNull() && vb::CLng(inscrit) == vb::CLng(attendu);
        if (!pareil) {
            pool["Reference"] = attendu;
            pool.Update();
        }
    }
}

} // namespace

int32_t ReferenceDeLigne(const vb::Variant& no)
{
    return vb::CLng(vb::CDbl(no) + PremiereReference);
}

std::string CodeScanne(std::string texte)
{
    if (!texte.empty() && texte.front() == '@')
        texte.erase(0, 1);
    return texte;
}

int32_t AjouterArticle(const ado::Connection& cn)
{
    ado::Recordset rs = Ouvrir(cn, "ArticleEnStock order by Reference asc", ado::adLockPessimistic);
    int32_t dernier = PremiereReference - 1;
    if (rs.RecordCount() > 0) {
        rs.MoveLast();
        dernier = vb::CLng(rs["Reference"].Value());
    }
    int32_t reference = dernier + 1;
    // Ascending order puts the greatest number last: 1042 gives 1043; an empty table leaves 999
    // and gives 1000; only a greatest number of 0 gives 1, moved to 1000.
    if (reference == 1)
        reference = dernier + PremiereReference;
    rs.AddNew();
    rs["Reference"] = reference;
    rs["DateCreation"] = vb::Format(vb::Today(), "Short Date");
    rs.Update();
    rs.Close();
    return reference;
}

bool LireCodeMaximum(const std::string& texte, int32_t& plusHaut)
{
    if (!vb::IsNumeric(texte))
        return false;
    // The whole part is taken before the bound check, so "2000.9" passes as 2000 and "2001" is
    // refused.
    const double valeur = vb::Int(vb::CDbl(texte));
    if (valeur > CodeMaximum)
        return false;
    // Below the range of a code's type: an overflow, as reading any number into it is.
    plusHaut = vb::CLng(valeur);
    return true;
}

void CreerCodes(const ado::Connection& cn, int32_t plusHaut)
{
    ado::Recordset pool = Ouvrir(cn, "CodeArticle", ado::adLockOptimistic);
    ado::Recordset articles = Ouvrir(cn, "ArticleEnStock", ado::adLockOptimistic);
    // Read once: the pool's rows by code, and the article holding each code.
    std::map<int32_t, ado::Bookmark> lignes;
    // The bookmarks let MettreAJourPool jump to a code's row without searching the pool for each
    // code.
    for (; !pool.Eof(); pool.MoveNext())
        lignes[vb::CLng(pool["CodeArticle"].Value())] = pool.GetBookmark();
    std::map<int32_t, int32_t> detenteurs;
    for (; !articles.Eof(); articles.MoveNext()) {
        const vb::Variant code = articles["CodeArticle"].Value();
        const vb::Variant reference = articles["Reference"].Value();
        // An article with no code or no number holds nothing, so its code counts as free.
        if (!code.IsNull() && !reference.IsNull())
            detenteurs[vb::CLng(code)] = vb::CLng(reference);
    }
    articles.Close();
    // One transaction for the whole pool, committed also when a step fails, so that the codes
    // written before the failure stay.
    ado::Connection connexion = cn;
    connexion.BeginTrans();
    try {
        MettreAJourPool(pool, lignes, detenteurs, plusHaut);
    } catch (...) {
        connexion.CommitTrans();
        throw;
    }
    connexion.CommitTrans();
    pool.Close();
}

vb::Variant Detenteur(const ado::Connection& cn, int32_t code)
{
    ado::Recordset rs =
        Ouvrir(cn, "SELECT Reference FROM CodeArticle WHERE CodeArticle = " + Texte(code),
               ado::adLockReadOnly);
    return rs.RecordCount() == 0 ? vb::Variant::Null() : rs["Reference"].Value();
}

void MarquerCode(const ado::Connection& cn, int32_t code, const vb::Variant& reference)
{
    ado::Connection connexion = cn;
    // Null is written as the SQL keyword, freeing the code; a number is converted to a long first.
    connexion.Execute("UPDATE CodeArticle SET Reference = " +
                      (reference.IsNull() ? std::string("Null") : Texte(vb::CLng(reference))) +
                      " WHERE CodeArticle = " + Texte(code));
}

} // namespace CodesArticles
