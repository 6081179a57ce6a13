#pragma once
// The employees' rules that their windows apply: where a badge number comes from under the
// badge-reader type, the maintenance badges that no employee may hold, the number of machines an
// employee or an allocation chooses among, and the profile that always stays.

#include "platform/ado/Connection.h"
#include "platform/vb/Variant.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Salaries {

// The badge-reader types of the setting TypeLecteur; any other type numbers new badges by a
// counter.
inline constexpr int LecteurSerie = 2; // the serial badge reader gives the number
inline constexpr int LecteurEan13 = 3; // badge numbers are EAN-13 codes

// Where a new employee's badge number comes from.
enum class OrigineBadge { Lecteur, CodeEan13, Compteur };
OrigineBadge OrigineNouveauBadge(int typeLecteur);

// The badge number that a badge box's text stands for. Under EAN-13 codes a text shorter than 13
// characters is padded on the right with "0" to twelve (`texte` then holds the padded text, which
// the box shows) and given its check digit, while a longer one, a whole code, gives nothing: the
// stored number stays. Under any other type the text is the number.
std::optional<std::string> NumeroSaisi(int typeLecteur, std::string& texte);

// The machines that an employee's authorisations and an allocation's filter choose among: the
// first rows of Machines, in their order.
inline constexpr int NbMachines = 14;

// The profile that can be neither deleted nor given articles (its lines stay editable).
inline constexpr int32_t ProfileProtege = 108;
// Whether the profile number is that one; Null is no profile.
bool EstProfileProtege(const vb::Variant& noQuota);

// Whether BadgeMaintenance holds the number, compared as a "like" search compares (case aside):
// a badge kept for maintenance is refused to an employee.
bool BadgeEnMaintenance(const ado::Connection& cn, const std::string& badge);

} // namespace Salaries
