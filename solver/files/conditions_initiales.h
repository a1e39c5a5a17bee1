// Initial-conditions file (".vsc"): a study's kind, driven motions, positions, duration and
// imposed hyperstatic components, as the line-oriented Windows-1252 text shared with the add-in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorta64.h"

namespace vorta {

// One driven motion as the file describes it, in SI units (rad, rad/s, m, m/s).
struct condition_mobilite {
    int type_mouvement = 0;  // 0 uniform, 1 position from a curve, 2 velocity from a curve, 3 free
    int liaison = 0;         // joint number, from 1
    int composante = 0;      // kinematic code: 1-3 rotations, 4-6 translations
    double position_initiale = 0.0;
    double position_finale = 0.0;
    double vitesse_initiale = 0.0;
    std::string fichier_courbe;  // 8-bit name as stored; empty when the motion has no curve
};

// One imposed hyperstatic component (static code 1-6 of the joint).
struct condition_hyperstaticite {
    int liaison = 0;
    int composante = 0;
    double valeur = 0.0;
};

// The first study block of a file.
struct conditions_etude {
    int type_etude = etude_geometrique;  // code_etude
    std::vector<condition_mobilite> mobilites;
    int nb_positions = 1;
    double duree_etude = 1.0;
    std::vector<condition_hyperstaticite> hyperstaticites;  // read only for kinds 2 to 4
};

// Result of reading a file's text: the conditions, or the message that refuses the file and
// the study kind when its line was read before the refusal.
struct lecture_conditions {
    std::optional<conditions_etude> conditions;
    std::string erreur;  // UTF-8 message text when `conditions` is empty
    std::optional<int> type_etude;
    // When `conditions` is empty: what was read whole before the refusal, in file order (the
    // motions and the hyperstatic components read to their last line, the counts as read, -1
    // when their line was not reached, and whether the position count and the duration were).
    conditions_etude lues;
    int mobilites_lues = -1;
    bool nb_positions_lu = false;
    bool duree_lue = false;
    int hyperstaticites_lues = -1;
};

// How much of the conditions read from a file fits the model, in the order the file is read:
// the study kind always; the motions when their count is the mobility degree, up to the first
// that names no joint of the model; the position count and duration once every motion fits;
// then, in kinds 2 to 4, the hyperstatic components when their count is the hyperstatism
// degree, up to the first that names no joint.
struct conditions_acceptees {
    std::size_t mobilites = 0;
    bool positions_et_duree = false;
    bool nb_positions_seul = false;  // a read stopped at the duration: the position count fits
    std::size_t hyperstaticites = 0;
    std::string refus;  // empty when everything fits, else the reason (UTF-8)
};

// Highest joint number a file may name (joint numbers travel through one byte).
inline constexpr int liaison_maximale_vsc = 255;

// The solver's 22-character number: sign or blank, one digit, ".", 14 decimals, "E",
// the exponent's sign and three exponent digits (" 9.00000000000000E+001").
std::string nombre_vsc(double x);

// The whole file as the solver writes it: "0x151" then one study block, CR LF line ends.
// `avec_efforts` picks the study kind word of a model with loads. Empty when the conditions
// cannot be written faithfully (a number that is not finite, a curve name holding a line end).
std::optional<std::string> texte_conditions_solveur(const conditions_etude& conditions,
                                                    bool avec_efforts);

// Reads the first study block of a file written by the solver ("0x151") or the add-in
// ("0x150"): positions of rotations converted from degrees, their speeds from tr/min; in
// kinematic, mixed and dynamic studies the initial position becomes 0. A line that cannot be
// read refuses the whole file; nothing after the first block is looked at.
lecture_conditions lit_texte_conditions(std::string_view texte);

// Checks conditions read from a file against the model they are meant for: motion count
// against the mobility degree, joint numbers against the joint count, hyperstatic count
// against the hyperstatism degree (kinds 2 to 4 only), in file order.
// What fits the model of a text refused half-way (`lecture_conditions::lues`), with the same
// checks in the same order, up to the line that refused it.
conditions_acceptees verifie_lecture_interrompue(const lecture_conditions& lu, int degre_mobilite,
                                                 int degre_hyperstaticite, int nb_liaisons);

conditions_acceptees verifie_conditions(const conditions_etude& conditions, int degre_mobilite,
                                        int degre_hyperstaticite, int nb_liaisons);

}  // namespace vorta
