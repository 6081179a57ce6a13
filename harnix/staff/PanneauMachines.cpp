/*
 * Fills the machine panel from the Machines table. The rows are read in NoMachine order through a
 * client recordset. Every box is hidden first, then one box per machine is captioned and shown, up
 * to Salaries::NbMachines boxes. A message warns when rows are left over, and the full row count
 * is returned.
 */
#include "harnix/staff/PanneauMachines.h"

#include "harnix/commun/FonctionUtilitaires.h"
#include "harnix/magasin/Salaries.h"
#include "platform/ado/Command.h"
#include "platform/ado/Recordset.h"
#include "platform/forms/Dialogs.h"

namespace PanneauMachines {

using FonctionUtilitaires::ConvertNullStr;
using Salaries::NbMachines;

long Lister(const ado::Connection& cn, const std::function<QAbstractButton&(int)>& boite,
            const std::string& usage)
{
    ado::Command commande;
    ado::Recordset machines;
    // Machine numbers are positions in the machines' own order.
    machines.OpenClient(commande, cn, "select * from Machines order by NoMachine",
                        ado::adLockOptimistic);
    // All boxes are hidden first, so boxes left over from a longer earlier listing do not stay
    // visible.
    for (int k = 0; k < NbMachines; ++k)
        boite(k).hide();
    // The count is taken before the loop and covers every row, including those past the last box.
    const long nombre = machines.RecordCount();
    // The loop stops at the last row or the last box, whichever comes first. With 3 machines,
    // boxes 0 to 2 are captioned and shown and the rest stay hidden.
    for (int k = 0; !machines.Eof() && k < NbMachines; ++k, machines.MoveNext()) {
        boite(k).setText(
            QString::fromStdString("Machine N° " + ConvertNullStr(machines["NoMachine"].Value()) +
                                   ": " + ConvertNullStr(machines["Location"].Value())));
        boite(k).show();
    }
    machines.Close();
    commande.ReleaseConnection();
    if (nombre > NbMachines)
        forms::MsgBox(QString::fromStdString("Seules les " + std::to_string(NbMachines) +
                                             " premières machines peuvent être " + usage + "."),
                      forms::vbOKOnly + forms::vbExclamation, "Attention");
    return nombre;
}

} // namespace PanneauMachines
