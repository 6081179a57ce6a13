#include "harnix/commun/ConflitPoste.h"

#include "platform/ado/CurrentRow.h"
#include "platform/forms/Dialogs.h"
#include "platform/vb/ResumeNext.h"

namespace ConflitPoste {

bool Signaler(const vb::Error& erreur, ado::Recordset& liste, const std::string& quoi,
              const std::string& suite)
{
    if (erreur.Number() != ado::ErrRowChanged)
        return false;
    ado::CancelPendingEdit(liste);
    forms::MsgBox(QString::fromStdString(quoi +
                                         " a été modifié ou supprimé entre-temps sur un autre "
                                         "poste : la liste vient d'être relue. " +
                                         suite),
                  forms::vbExclamation + forms::vbOKOnly, "Erreur");
    // What the list shows now is what the file holds; a list that cannot be read again stays.
    vb::ResumeNext span;
    span([&] { liste.Requery(); });
    return true;
}

} // namespace ConflitPoste
