#pragma once
// The statements of the issue history's list. A large company's journal holds over a million
// headers: the list holds a run of them in the order of its search mode, read from any header on,
// so that a search that lands far into the journal reads the headers around its answer only.
// Each statement walks the index of its order (Ventes' date, badge and name indexes) from a
// header on, rather than the headers before it.

#include <cstdint>
#include <optional>
#include <string>

namespace ListeVentes {

// The order of a search mode: by its key column (the newest date first, badges and names in
// ascending order), equal keys the newest number first. Null keys come last by date and first
// by badge or name.
struct Ordre
{
    std::string cle;
    bool descendant = false;

    // The ORDER BY list of the order, or of the reverse order.
    std::string Texte(bool inverse = false) const;
};

// A header of the journal: its number, and whether its key in the order is Null.
struct Entete
{
    int32_t numero = 0;
    bool nul = false;
};

// Every column of the first `nombre` headers from `debut` on (from the first of the order
// without it).
std::string Lecture(const Ordre& ordre, const std::optional<Entete>& debut, long nombre);

// The number and key of the header `rang` places before `entete` in the order (1: the one just
// before); no row when there are fewer headers before it.
std::string Precedent(const Ordre& ordre, const Entete& entete, long rang);

// The number and key of the first header after `apres` (from the first of the order without it)
// that meets the condition; no row when none does.
std::string Premier(const Ordre& ordre, const std::optional<Entete>& apres,
                    const std::string& condition);

} // namespace ListeVentes
