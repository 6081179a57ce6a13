#pragma once
// Values of the movement journal that another tool (the sqlite3 shell, a script) stored in a
// form the program never writes: the reports say which row holds one rather than leaving it out
// without a word or failing on it.

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Date.h"

#include <string>
#include <vector>

namespace ValeursStockees {

// The condition that finds a date stored in another form than "YYYY-MM-DD HH:MM:SS" (a day
// without its time, a number, "01/11/2026 08:00:00"); the index VentesDateAutreForme holds it.
inline constexpr const char* DateAutreForme =
    "LaDate NOT GLOB "
    "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'";

// Raises an error naming the first movement of the days debut to fin (of the badge, when one is
// given) whose stored date the period's selection (which compares the stored texts) leaves out.
void VerifierDatesPeriode(ado::Connection& connexion, vb::Date debut, vb::Date fin,
                          const std::string& badge = {});

// Adds a selection row to a report's work table, its values moved there. When the table
// refuses a value that is not of its column's type, the error is raised again, its description
// naming the value with its table, column and row.
void AjouterLigne(ado::Recordset& travail, const std::vector<std::string>& noms,
                  std::vector<vb::Variant>&& valeurs, const ado::Recordset& selection,
                  long position);

} // namespace ValeursStockees
