// Records of the user's choices on an analysed mechanism: the driven motions (Tmobilite) and
// the imposed hyperstatic components (Thyperstaticite), each created with the suggested pair.
#pragma once

#include <cstdint>
#include <string>

struct courbe_struct;

namespace vorta {

// Kinds of driven motion.
enum type_mouvement_mobilite : uint8_t {
    mouvement_uniforme = 0,
    mouvement_courbe_position = 1,
    mouvement_courbe_vitesse = 2,
    mouvement_libre = 3,
};

// Whether a driven motion follows a curve (of positions or of velocities).
constexpr bool mouvement_courbe(uint8_t type_mouvement)
{
    return type_mouvement == mouvement_courbe_position ||
           type_mouvement == mouvement_courbe_vitesse;
}

struct Tmobilite {
    Tmobilite(int32_t liaison_suggeree, int32_t composante_suggeree)
        : liaison(liaison_suggeree),
          liaison_proposee(liaison_suggeree),
          composante(composante_suggeree),
          composante_proposee(composante_suggeree)
    {}

    int32_t liaison;                // chosen joint
    int32_t liaison_proposee;       // joint suggested by the analysis
    int32_t composante;             // chosen component code
    int32_t composante_proposee;    // component suggested by the analysis
    double vitesse_initiale = 0.0;  // rad/s or m/s
    double acceleration_initiale = 0.0;
    double position_initiale = 0.0;  // rad or m
    double position_finale = 0.0;
    bool active = true;  // its right-hand side is applied
    uint8_t type_mouvement = mouvement_uniforme;
    courbe_struct* courbe = nullptr;  // curve service of kinds 1 and 2 (owned by the curve pool)
    std::string fichier_courbe;       // 8-bit curve file name
    // A free motion's Runge-Kutta increments of its rate and of its coordinate, stages 1..4 of
    // the last step.
    double kv[5] = {};
    double kp[5] = {};
};

struct Thyperstaticite {
    Thyperstaticite(int32_t liaison_suggeree, int32_t composante_suggeree)
        : liaison_proposee(liaison_suggeree),
          composante_proposee(composante_suggeree),
          liaison(liaison_suggeree),
          composante(composante_suggeree)
    {}

    int32_t liaison_proposee;
    int32_t composante_proposee;
    int32_t liaison;      // chosen joint
    int32_t composante;   // chosen static component code
    double valeur = 0.0;  // imposed value, N or N·m
};

}  // namespace vorta
