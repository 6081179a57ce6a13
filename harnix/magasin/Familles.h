#pragma once
// The article families that the employees' cards stand on: the shoe and the glove families
// (their numbers come from the settings) are never deleted, nor renamed.

#include "platform/vb/Variant.h"

#include <cstdint>

namespace Familles {

// Whether the family numbered `noFamille` is the shoe or the glove family; an empty number
// (Null or Empty) is neither.
bool Protegee(const vb::Variant& noFamille, int32_t chaussures, int32_t gants);

} // namespace Familles
