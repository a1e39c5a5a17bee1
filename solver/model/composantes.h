// Component codes of a joint frame (code_composante of the public header): which codes are the
// rotations and which the translations.
#pragma once

#include <cstdint>

#include "vorta64.h"

namespace vorta {

// Codes 1-3: rotations about the frame's x, y, z axes.
constexpr bool est_rotation(int32_t composante)
{
    return composante >= composante_rotation_x && composante <= composante_rotation_z;
}

// Codes 4-6: translations along the frame's x, y, z axes.
constexpr bool est_translation(int32_t composante)
{
    return composante >= composante_translation_x && composante <= composante_translation_z;
}

// Axis (1..3) of a translation code.
constexpr int32_t axe_translation(int32_t composante)
{
    return composante - composante_translation_x + 1;
}

}  // namespace vorta
