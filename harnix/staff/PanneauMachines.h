#pragma once
// The machine panel of the employee register and of the allocation planner: a box per machine,
// the first Salaries::NbMachines rows of Machines in their order.

#include "platform/ado/Connection.h"
#include "platform/forms/ControlArray.h"

#include <QAbstractButton>

#include <functional>
#include <string>

namespace PanneauMachines {

// Reads Machines on `cn`, shows box k captioned "Machine N° " & NoMachine & ": " & Location for
// the (k + 1)-th machine and hides the boxes left over; when there are more machines than boxes,
// says that only the first ones can be `usage` ("autorisées", "choisies"). The ticks stay as
// they were. Returns the number of machines.
long Lister(const ado::Connection& cn, const std::function<QAbstractButton&(int)>& boite,
            const std::string& usage);

template <class T>
long Lister(const ado::Connection& cn, const forms::ControlArray<T>& boites,
            const std::string& usage)
{
    return Lister(
        cn, [&boites](int k) -> QAbstractButton& { return boites(k); }, usage);
}

} // namespace PanneauMachines
