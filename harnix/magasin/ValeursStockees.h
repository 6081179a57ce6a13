#pragma once
// Values of the movement journal that another tool (the sqlite3 shell, a script) stored in a
// form the program never writes: the reports say which row holds one rather than leaving it out
// without a word or failing on it.

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Date.h"

#include <string>

namespace ValeursStockees {

// The condition that finds a date stored in another form than "YYYY-MM-DD HH:MM:SS" (a day
// without its time, a number, "01/11/2026 08:00:00"); the index VentesDateAutreForme holds it.
inline constexpr const char* DateAutreForme =
    "LaDate NOT GLOB "
    "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'";

// Raises an error naming the first movement of the days debut to fin whose stored date the
// period's selection (which compares the stored texts) leaves out.
void VerifierDatesPeriode(ado::Connection& connexion, vb::Date debut, vb::Date fin);

// The description of a selection row that cannot be copied into a report's work table: its
// first value that does not hold its column's type, named with its table, column and row.
std::string ValeurIllisible(const ado::Recordset& selection, long position);

} // namespace ValeursStockees
