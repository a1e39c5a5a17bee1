// Kinematic system and absolute motion: the joints' relative velocity components as unknowns,
// the velocity closure of every cycle and the joints' relation rows, and the composition of
// relative motions along the chains into every part's absolute velocity and acceleration.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "algebre.h"
#include "module_state.h"
#include "vecteurs.h"

namespace vorta {

// Identity of the unknown in column record u: joint and component code.
struct identite_inconnue {
    int32_t liaison = 0;
    int32_t composante = 0;
};
identite_inconnue identite_colonne(int32_t u);

// Sizes the kinematic system for the model; false when an allocation fails.
bool alloue_systeme_cinematique(const Tmecanisme& mecanisme, Tcalcul& calcul);
// NE: six per cycle, plus the relation rows of the joints in force (of every joint when tous).
int32_t nombre_equations_cinematiques(bool tous);
// Builds the columns, the closure equations and the joints' rows; NU in nb_inconnues. 0.
int32_t systeme_cinematique(matrice_systeme& matrice, std::vector<double>& vecteur,
                            int32_t& nb_inconnues);
// Column records of every joint's kinematic unknowns: the unit twist at the global origin,
// the joint and the component. NU.
int32_t colonnes_inconnues();
// Column record u + 1 for the rotation about (colonne_rotation) or the translation along
// (colonne_translation) axis 1..3 of joint liaison's side-1 frame; u is advanced.
void colonne_rotation(int32_t& u, int32_t liaison, int32_t axe);
void colonne_translation(int32_t& u, int32_t liaison, int32_t axe);
// Identity entries and the six closure equations of every cycle.
void matrice_fermeture(matrice_systeme& matrice);
// Lets every joint add its relation rows after the closure equations.
void lignes_liaisons(matrice_systeme& matrice, std::vector<double>& vecteur);
// Writes the next row (ligne is advanced first) for joint liaison: coefficient k of every
// component k of composantes on that joint's unknown; 0 elsewhere. -1, after an error-log
// line, when a component has no unknown or the row lies past the NE equations.
int32_t remplissage_ligne(matrice_systeme& matrice, const std::set<int32_t>& composantes,
                          int32_t& ligne, int32_t liaison, const double coefficients[7]);
// Takes the driven motions' unknowns out of the free unknowns and builds the right-hand side:
// 1 when every driven motion found its unknown, otherwise minus the number not found.
int32_t second_membre_cinematique(matrice_systeme& matrice, std::vector<double>& vecteur,
                                  int32_t nb_inconnues);
// Back-substitution of the reduced system: each determined unknown's value goes into its
// joint's relative twist component; the worm gears then refresh their normal.
void resout_cinematique();
// Relative twists from the coordinate rates, and back (the step h extrapolates the third
// Cardan rate near the singular position).
void vitesses_depuis_derivees();
// The same for the joints of the driven motions given by a curve, whose law has just written
// their rates: their imposed twist components are the curve's.
void vitesses_des_mouvements_courbes();
void derivees_depuis_vitesses(double h);
// Absolute velocity and acceleration twists of every part, composed along the chains.
void Vitesse_absolue();
void Acceleration_absolue();
// While one lives (a position step), the mechanism's structure (its parts and joints, their
// chains and the parts' arrival joints, the joints' unknown lists) is taken as fixed: what the
// kinematic computations work out from it is checked against it once, then kept for the
// rest of the step.
class structure_figee {
public:
    structure_figee();
    ~structure_figee();
    structure_figee(const structure_figee&) = delete;
    structure_figee& operator=(const structure_figee&) = delete;
};

// Whether the layouts kept for the structure are used (on by default; off, every build and
// traversal reads the structure in full).
void dispositions_cinematiques(bool permises);

// Velocity of a point of part piece: v_G + ω × (point − G).
void vitesse_point(const vecteur_3& point, int32_t piece, vecteur_3& vitesse);

}  // namespace vorta
