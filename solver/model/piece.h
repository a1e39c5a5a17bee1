// A part of the mechanism (Tpiece): mass properties and base frame from the host, current
// pose, twist and acceleration, and arrival joint.
#pragma once

#include <cstdint>
#include <string>

#include "records.h"
#include "vecteurs.h"

namespace vorta {

// A rigid body; part 1 is the frame. Six-vectors are 1-based, rotation part first, the linear
// part reduced at the centre of gravity.
class Tpiece {
public:
    // Sets the part from a host record and clears its motion: 0, -2 when memory runs out,
    // -1 (after an error-log block) on any other failure.
    int32_t initialise(const piece_struct& enregistrement);
    // Clears position, acceleration and velocity (the previous velocity stays).
    void raz_cinematique();
    // Expresses the centre of gravity in the arrival joint's frame (its centre on side 1 and
    // its reference axes), turns the inertia by the base axes and moves it from the base
    // origin to the centre of gravity. Done once after the part is set from its record: later
    // calls leave the moved values as they are.
    void actualise_inertie(const vecteur_3& centre_liaison, const matrice_3& axes_liaison);
    // Orientation from the arrival joint's current axes on the part's side.
    void oriente(const matrice_3& axes_liaison);
    // Advances the rotation coordinates by dt, then refines them into the Cardan angles x-y-z
    // of the part's rotation: Rx·Ry·Rz equals the transpose of the orientation, so a part
    // turned by +θ about z has angles (0, 0, θ).
    void integre_rotation(double dt);
    // Centre of gravity from the arrival joint's current centre and axes on the part's side.
    void place_centre(const vecteur_3& centre_liaison, const matrice_3& axes_liaison);
    // Angle (0..π) and unit axis of the rotation of part i relative to part j.
    static void rotation_relative(int32_t i, int32_t j, double& angle, vecteur_3& axe);
    // Kinetic energy, J.
    double energie_cinetique() const;
    // Fills the part's result record (the 48 bytes after the acceleration are left as they
    // are): 0, or -1 after an error-log block.
    int32_t resultats(res_piece_struct& resultat) const;

    vecteur_3 origine;                  // origin of the base frame, m
    vecteur_3 centre;                   // centre of gravity at set-up, global frame
    vecteur_3 centre_local;             // after actualise_inertie: in the arrival joint's frame
    double position[7] = {};            // 1-3 Cardan angles x-y-z of the rotation, 4-6 G
    double acceleration[7] = {};        // 1-3 angular acceleration, 4-6 acceleration of G
    double vitesse_precedente[7] = {};  // velocity at the previous step
    double vitesse[7] = {};             // 1-3 angular velocity, 4-6 velocity of G
    matrice_3 repere_local;             // frame relative to the arrival joint's frame
    matrice_3 orientation;              // orientation matrix (rows: the part's axes)
    vecteur_3 complement;               // cleared with the kinematic values
    double masse = 0.0;                 // kg
    matrice_3 inertie;                  // kg·m²; at G on the base axes after actualise_inertie
    matrice_3 axes;                     // base-frame axes, rows x, y, z
    int32_t liaison_arrivee = 0;        // joint through which the chains reach the part
    std::string nom;                    // 8-bit name, at most 255 characters
    bool atteinte = false;              // reached by the current traversal
    bool inertie_placee = false;        // centre and inertia moved into the arrival frame
};

// The number of the part a record names: the last part of that name, 1 (the frame) for an
// empty name that no part carries, 0 when a non-empty name matches no part.
int32_t piece_nommee(const std::string& nom);

}  // namespace vorta
