#pragma once
// What the machine window writes: the articles of a machine's lines (ConfigMachines), and the
// refill list that the machine sheets print (TRemplissageMachine), of the shown machine or of
// every machine of the company; and the 16-bit numbers that the sheets carry.

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Variant.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace RemplissageMachines {

// Lines of machine `no` with the article of each, by line; a line whose article is unknown is
// kept.
std::string RequeteLignesMachine(const std::string& no);
// The line query opened (client cursor, optimistic), its rows in ascending line number.
ado::Recordset OuvrirLignesMachine(ado::Connection& cn, const std::string& no);

// The article of a machine's line as the configuration grid shows it: a number cell holds the
// number's text, an empty cell is Empty.
struct LigneConfiguration
{
    vb::Variant designation, reference, code;
};
// Raises a type mismatch (error 13) for a number cell that holds no number.
LigneConfiguration LigneDeTextes(const std::string& designation, const std::string& reference,
                                 const std::string& code);

// Writes into each line of machine `noMachine` the article that `ligne` gives for its shelf or
// column (Etage); all the lines or none.
void EcrireConfiguration(ado::Connection& cn, int32_t noMachine,
                         const std::function<LigneConfiguration(int32_t etage)>& ligne);

// A line of the refill list.
struct LigneRemplissage
{
    int32_t etage, reference, code, unites, aRemplir, machine;
};

// The refill list becomes these lines. The last list stays until the new one is whole.
void EcrireRemplissage(ado::Connection& cn, const std::vector<LigneRemplissage>& lignes);

// The refill list becomes every line of every machine of `machines` (a record set over Machines,
// which the walk leaves on its last row), each with the units counted and the capacity minus
// them. The last list stays until the new one is whole.
void RemplirListeGlobale(ado::Connection& cn, ado::Recordset& machines);

// The sheets carry a machine number and the number of machines on 16 bits.
inline constexpr int64_t PlafondFiche = 32767;
bool NumeroImprimable(int64_t numero); // 0 to PlafondFiche
bool NombreImprimable(int64_t nombre); // up to PlafondFiche

} // namespace RemplissageMachines
