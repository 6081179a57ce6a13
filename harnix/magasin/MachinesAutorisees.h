#pragma once
// An employee's authorised machines as Utilisateurs.MachineAutorise holds them: machine numbers
// (a machine's position in the machines' order, from 1) in decimal, joined by "," without
// blanks, in ascending order, such as "1,3,14"; the empty text, or Null, for none. The register
// reads and writes the text, and the allocation keeps the employees whose text names the chosen
// machine.

#include "platform/vb/Variant.h"

#include <array>
#include <string>

namespace MachinesAutorisees {

// The highest number a text may name; numbers beyond the machines shown are accepted.
inline constexpr int NumeroMax = 100;

// A flag per machine number, 1 to NumeroMax (element 0 is unused).
using Autorisations = std::array<bool, NumeroMax + 1>;

// The machines that a stored value names; none for Null or the empty text. A piece that is no
// number raises a type mismatch, a number outside 1 to NumeroMax a subscript error.
Autorisations Lire(const vb::Variant& valeur);

// The text that stores the flags set, in ascending order.
std::string Texte(const Autorisations& autorisees);

// An SQL condition true where the text in `colonne` names machine `numero` as one of its
// elements, so that machine 1 does not match "10" or "21".
std::string Contient(const std::string& colonne, const std::string& numero);

} // namespace MachinesAutorisees
