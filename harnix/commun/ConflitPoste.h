#pragma once
// The refusal of a write or a delete on a row that another workstation changed or deleted since
// the window's list read it: the store keeper is told so and the list shows the file again.

#include "platform/ado/Recordset.h"
#include "platform/vb/Error.h"

#include <string>

namespace ConflitPoste {

// Whether the error is that refusal. When it is, the list's pending edit is dropped, the store
// keeper reads "<quoi> a été modifié ou supprimé entre-temps sur un autre poste : la liste vient
// d'être relue." followed by `suite`, and the list is read again; any other error is left to
// the caller.
bool Signaler(const vb::Error& erreur, ado::Recordset& liste, const std::string& quoi,
              const std::string& suite = "Rien n'a été supprimé.");

} // namespace ConflitPoste
