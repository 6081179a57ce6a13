/*
 * Tells whether a family number is the shoe or the glove family; Null or Empty counts as neither.
 */
#include "harnix/magasin/Familles.h"

#include "platform/vb/Convert.h"

namespace Familles {

bool Protegee(const vb::Variant& noFamille, int32_t chaussures, int32_t gants)
{
    if (noFamille.IsNull() || noFamille.IsEmpty())
        return false;
    const int32_t no = vb::CLng(noFamille);
    return no == chaussures || no == gants;
}

} // namespace Familles
