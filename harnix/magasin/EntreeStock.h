#pragma once
// A stock receipt: the packs typed, the units they make and the live total, all within the 32-bit
// range of the stock columns; and the receipt's recording, the article's stock and a row of the
// receipts' journal together.

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <cstdint>
#include <string>

namespace EntreeStock {

// The number of packs typed: an optional minus sign, then digits, nothing else. Any other text
// (a lone "-", "3-") raises error 13; a number past the 32-bit range raises 6.
int32_t NombrePacks(const std::string& texte);

// packs × units per pack, and a stock plus units; past the 32-bit range, error 6.
int32_t Unites(int32_t packs, int32_t parPaquet);
int32_t Ajouter(int32_t stock, int32_t unites);

// "TOTAL: 4 x 5 = 20" for the packs text "4" and 5 units per pack; the packs text as typed.
std::string TexteTotal(const std::string& packs, int32_t parPaquet);

// Records a receipt of `unites` units on the article that `article` (a record set over
// ArticleEnStock of `cn`) stands on: its stock becomes `stock` and its last movement today, and
// a row of the journal MouvementStock gives the date, the units, the article's supplier and
// references and the comment. Both or neither: on an error nothing is written and the article's
// pending change is dropped; an article changed on another workstation since it was read raises
// ado::ErrRowChanged.
void Enregistrer(ado::Connection& cn, ado::Recordset& article, int32_t stock, int32_t unites,
                 const std::string& commentaire);

} // namespace EntreeStock
