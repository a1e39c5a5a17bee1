// What fermeture.cpp keeps from one solution to the next (part of the analysis layer's work
// record, etat_analyse.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "algebre.h"
#include "coordonnees.h"
#include "fermeture.h"
#include "vecteurs.h"

namespace vorta {

struct etat_fermeture {
    // The value-and-gradient grid of one loop: column 0 the loop's rotation and translation,
    // column u their derivatives with respect to closure unknown u. A column is active once the
    // loop depends on its unknown (its joint crossed); the others are zero, and every product
    // leaves them so.
    struct colonne_boucle {
        matrice_3 r;
        vecteur_3 p;
    };

    // A closure unknown of a joint that the loop products follow: its column and its component
    // (the rotation's index, or the translation's axis).
    struct inconnue_propre {
        int32_t u = 0;
        int32_t indice = 0;
    };

    // What the crossing of one joint of a closed chain does, worked out from the chain, its
    // geometry and the closure unknowns whenever one of them changes: the joint and the part it
    // leads to, the rotation derivatives the rows use, whether the change of frame on the part
    // is the identity, the active columns the crossing turns by the joint's rotation (those of
    // other joints) and how many columns are active once the joint's own are.
    struct traversee {
        int32_t numero = 0;
        int32_t piece = 0;
        // The next joint when its part 1 is the part reached, so that its translation joins the
        // loop here; 0 otherwise.
        int32_t suivante = 0;
        derivees_rotation derivees = aucune_derivee;
        bool direct = true;
        bool c_identite = true;
        // Past the loop's last joint only the entries the rows read are needed.
        bool termes_seuls = false;
        int32_t tournees = 0, fin_tournees = 0;  // in colonnes_tournees
        int32_t actives = 0;                     // columns active after the joint's own
    };

    // One closed chain's walk: its crossings, and its active columns in the order they become
    // active (every crossing's active columns are the first ones of that order).
    struct boucle_fermee {
        int32_t chaine = 0;
        int32_t premiere = 0, fin = 0;           // in traversees
        int32_t colonnes = 0, fin_colonnes = 0;  // in ordre_colonnes
        int32_t translations = 0,
                fin_translations = 0;  // its translation columns, in ordre_colonnes
    };

    // The model's joints 1..nb_liaisons, found in its table once per solution instead of at
    // every crossing and every pass (entry 0 unused), by tient_liaisons.
    std::vector<Tlsn_liaison*> liaisons_tenues;
    // By joint: the derivatives its rotation unknowns ask for.
    std::vector<derivees_rotation> derivees_par_liaison;
    // The closed chains' walks of the closure, valid while the unknowns, the chains and their
    // geometry stay.
    bool parcours_valide = false;
    // The placing's walks along the chains, valid while the chains, their geometry and the
    // parts' arrival joints stay.
    bool placement_valide = false;

    // Closure system: one record per unknown (entries 1..m its coefficients, m+1 and m+2 its
    // joint and component), exchanged whole by the elimination; one right-hand side per row.
    matrice_systeme systeme_fermeture;
    std::vector<double> second_membre_fermeture;
    std::vector<inconnue_fermeture> inconnues;  // 1..n, entry 0 unused
    std::vector<std::vector<int32_t>> inconnues_par_liaison;
    // The unknowns before the last change of the reduction, and the work arrays that find them
    // in another order among the new ones.
    std::vector<inconnue_fermeture> gardees;
    std::vector<int32_t> position_composante, nouvelle_position;
    // By joint: the ranges of its rotation and translation unknowns in rotations_propres and
    // translations_propres (its derivatives are in derivees_par_liaison).
    std::vector<std::array<int32_t, 4>> propres_par_liaison;
    std::vector<inconnue_propre> rotations_propres, translations_propres;
    // The closed chains' walks, valid while the unknowns, the chains and their geometry stay.
    std::vector<boucle_fermee> boucles;
    std::vector<traversee> traversees;
    std::vector<int32_t> colonnes_tournees, ordre_colonnes;
    std::vector<uint8_t> colonnes_actives;
    // Every joint is of the plain kind: no position rows, and a coordinate refresh that only
    // takes the sines and cosines of its angles, which only gears and belts read and the
    // rotation matrices take for themselves. The closure then makes no refresh at all.
    bool liaisons_simples = false;
    // Some joint's position rows or coordinate refresh read the placed frames (a kind says so
    // once for all): the mechanism is then placed after every correction.
    bool reperes_entre_passes = false;
    std::vector<colonne_boucle> grille;
    // The storage of records 0..n, taken at each dense elimination (sized with the system).
    std::vector<double*> entrees_records;
    // The rows of the last system written, up to row 63, that may hold something else than a
    // zero of either sign in some record (bit e for row e): a loop's row whose terms are all
    // zeros, as a planar loop's out-of-plane rows are, holds no pivot and is changed by no step.
    // Valid while lignes_suivies is set (the rows all fit).
    uint64_t lignes_non_nulles = 0;
    bool lignes_suivies = false;
    // Whether the small elimination may keep to those rows (on unless a test turns it off).
    bool lignes_suivies_permises = true;
    int32_t capacite_equations = 0;
    // Records 1..inconnues_dimensionnees hold capacite_equations + 5 entries.
    int32_t inconnues_dimensionnees = 0;
    // Where the loops' rows of a large system are written (the equations of each record's
    // loops; every other entry of rows 1..m is the +0.0 of the clear), and which entries the
    // last elimination may have left something else than +0.0 in, valid while nothing else was
    // written since: the next clear then keeps to those.
    entrees_ecrites ecrites_fermeture;
    // The closure's clear reads the report by record alone.
    presence_elimination non_nulles_fermeture = presence_elimination{.par_equations = false};
    bool non_nulles_fermeture_valides = false;
    // The contiguous copy the pass eliminates: row e at plat[e·(n+1)], its right-hand side
    // first, then its coefficients of the unknowns in their current order (colonnes_plates[k],
    // the record at place k); sized with the system. Whether the passes take it (on unless a
    // test turns it off), and how many did.
    std::vector<double> systeme_plat;
    std::vector<int32_t> colonnes_plates;
    bool elimination_plate_permise = true;
    int64_t passes_plates = 0;
    // Work arrays kept from one call to the next: the back-substitution's corrections and the
    // coordinates a Newton iteration and a position step start from.
    std::vector<double> corrections;
    std::vector<std::array<double, 7>> coordonnees_newton, coordonnees_pas;
};

}  // namespace vorta
