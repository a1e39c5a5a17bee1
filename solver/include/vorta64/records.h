// Records exchanged through the solver's exported interface: fixed byte layouts shared with
// the host programs, packed without padding, every size and field offset checked at compile time.
#pragma once

#include <cstddef>
#include <cstdint>

// Texts are 8-bit Windows-1252 characters, null-terminated inside their array; integers are
// little-endian int32, reals IEEE doubles; lengths in metres, angles in radians, masses in kg,
// times in seconds. Points and vectors are in the mechanism's global frame; a frame is given by
// its three axes as rows (x, then y, then z). Component codes 1-3 are the rotations about the
// joint frame's x, y, z, 4-6 the translations along them.

struct courbe_struct;

// Host function projecting a point on a cam surface: the host's reference of the cam link and
// the address of the cam contact block (bloc_contact_came); 1 when a nearest point was found.
typedef int32_t (*fonction_contact_came)(int32_t reference, void* bloc);

// Host function placing the two parts of a contact joint (code 22): the host's reference of the
// link and the address of the placement block (bloc_placement_contact). The host keeps the
// placement for its later surface queries, writes a contact point to start the distance search
// from, and answers -1 when the surfaces are apart, 0 when they touch, 1 when they penetrate.
typedef int32_t (*fonction_placement_contact)(int32_t reference, void* placement);

#pragma pack(push, 1)

// Argument of init_donnees.
struct donnees_init_struct {
    char repertoire_solveur[256];  // solver directory
    char repertoire_travail[256];  // working directory: error log, initial-conditions file
    char nom_mecanisme[256];       // mechanism name, without directory or extension
};

// A part (ajoute_piece, modifie_piece).
struct piece_struct {
    char nom[128];             // joints and loads name their parts by it (exact match)
    double masse;              // kg
    double centre_gravite[3];  // m
    double inertie[3][3];      // kg·m², row by row, about the base frame's axes at its origin
    double origine[3];         // origin of the part's base frame
    double axes[3][3];         // axes of the base frame, rows x, y, z
};

// A joint (ajoute_liaison, modifie_liaison, regroupemt_lsn).
struct liaison_struct {
    int32_t code_liaison_hote;  // joint kind as the host codes it
    double centre[3];           // joint centre
    double axes[3][3];          // joint frame, rows x, y, z
    char nom_piece_1[128];      // the joint's first part
    char nom_piece_2[128];      // the joint's second part
    double parametres[7];       // kind parameters p1..p7; p6 is the gears' pressure angle
    char nom[128];              // joint name
    // Code 22: the host's placement callback. It sits in bytes the host zeroes, so a host that
    // does not know the field leaves it null, and a contact joint without it is refused.
    fonction_placement_contact placement_contact;
    uint8_t reserve[120];    // zero
    double frottement;       // Coulomb friction coefficient
    double viscosite;        // viscosity coefficient of the viscous damping
    double rayon_portee;     // bearing radius, m (ring or ball radius for l_an, l_rotule)
    double longueur_portee;  // bearing length, m
    union {
        int32_t mobilites[6];  // codes 40 and 41: 1 when component 1..6 is free
        double zeros[3];       // every other code: zero
    } masque;
    // Cam codes 21 and 23, contact code 22: the host's reference of the link and its surface
    // callback (the nearest point of the cam; for code 22 the surface point of the mode's part).
    int32_t reference_came;
    fonction_contact_came contact_came;
};

// A load (ajoute_effort, modifie_effort).
struct effort_struct {
    int32_t type_hote;  // code_effort_hote (vorta64.h)
    int32_t mode_hote;  // code_mode_effort_hote (vorta64.h)
    double point_1[3];  // anchor point 1
    double point_2[3];  // anchor point 2
    double force[3];    // value or direction of the force
    double moment[3];   // value or direction of the moment
    char nom_piece_1[128];
    char nom_piece_2[128];
    double raideur;         // spring N/m or torsion bar N·m/rad
    double longueur_libre;  // spring free length
    double couple;          // motor torque N·m, or brake value
    double poussee;         // actuator thrust N
    double amortissement;   // damping coefficient
    int32_t liaison;        // joint the load acts on, 0 when none
    int32_t poids;          // 1 for the weight of a part (not read by the solver)
    char fichier_courbe_1[256];
    char fichier_courbe_2[256];
    int32_t abscisse_courbes;     // 0 time; +j position, -j speed of a coordinate of joint j
    int32_t composante_abscisse;  // that coordinate, component code 1-6 (sign ignored)
    char nom[128];                // load name
    uint8_t reserve[128];         // zero
    double angle_libre;           // torsion-bar free angle, rad (start of the elastic-link data)
    uint8_t donnees_lien_elastique[576];  // rest of the host's elastic-link data, not read
};

// Study kind (ajoute_type_etude).
struct type_etude_struct {
    int32_t nb_positions;
    int32_t type_etude;  // code_etude (vorta64.h)
    double duree;        // s
};

// A driven motion (ajoute_mobilite, info_mobilite, info_mobilite2).
struct mobilite_struct {
    int32_t liaison;           // joint number
    int32_t composante;        // component code 1-6
    double position_initiale;  // rad or m
    double position_finale;    // rad or m
    double vitesse_initiale;   // rad/s or m/s
    int32_t type_mouvement;    // 0 uniform, 1 position curve, 2 velocity curve, 3 free
    uint8_t reserve[4];
    char fichier_courbe[256];  // curve file of kinds 1 and 2
};

// An imposed hyperstatic component (ajoute_hyperstaticite, info_hyperstaticite).
struct hyper_struct {
    int32_t liaison;     // joint number
    int32_t composante;  // component code 1-6
    double valeur;       // imposed value, N or N·m
};

// A solution of the hyperstatism-removal search (resultat_hyperstaticite). The record is
// followed by one int32 per joint: for joint i (1-based), at offset 16 + 4 i, the host code
// of the kind the solution gives it; the caller sizes it for 20 + 4 × number of joints bytes.
struct solution_hyper_struct {
    int32_t nb_equations;       // static equations
    int32_t nb_inconnues;       // static unknowns with the solution's kinds
    int32_t rang;               // static rank
    int32_t degre;              // hyperstatism left
    int32_t numero;             // permutation number
    int32_t codes_liaisons[1];  // first of the per-joint codes (joint 1)
};

// The chains of the structure graph (info_structure).
struct structure_struct {
    int32_t nb_chaines_fermees;   // out
    int32_t nb_chaines_ouvertes;  // out
    int32_t** chaines;            // in: entry c (1..total) addresses the array of chain c:
                                  // element 0 its length, elements 1..length its joints
};

// Analysis summary (analyse_preliminaire, verification_donnees).
struct analyse_struct {
    int32_t nb_cycles;                  // independent cycles (closed chains)
    int32_t nb_inconnues_cinematiques;  // 6 × cycles + mobility − hyperstatism
    int32_t degre_hyperstaticite;
    int32_t degre_mobilite;
    int32_t nb_inconnues_statiques;  // static unknowns of the joints
    int32_t nb_inconnues_efforts;    // static unknowns of the unknown loads
    int32_t nb_positions;
    int32_t type_etude;              // code_etude (vorta64.h)
    double duree;                    // s
    int32_t cinematique_determinee;  // 0 determined, -1 otherwise
    int32_t statique_possible;       // 0 force study possible, -1 otherwise
};

// Results of one part at the current position (resultats_piece).
struct res_piece_struct {
    double angles[3];                  // Cardan angles x-y-z of the part's rotation, rad
    double centre[3];                  // centre of gravity, m
    double vitesse_angulaire[3];       // rad/s
    double vitesse[3];                 // velocity of the centre of gravity, m/s
    double acceleration_angulaire[3];  // rad/s²
    double acceleration[3];            // acceleration of the centre of gravity, m/s²
    double reserve[6];                 // not written by the solver
    double rotation[3][3];             // orientation, row by row; each row one of the part's
                                       // axes, so Rx·Ry·Rz of the angles is its transpose
    double energie_cinetique;          // J
};

// Results of one joint at the current position (resultats_liaison): part 2 relative to
// part 1, on the axes of the joint frame carried by part 1.
struct res_liaison_struct {
    double angles[3];                  // relative coordinates q1..q3: rotations, rad
    double deplacements[3];            // relative coordinates q4..q6: translations, m
    double vitesse_angulaire[3];       // coordinate rates q̇1..q̇3
    double vitesse[3];                 // coordinate rates q̇4..q̇6
    double acceleration_angulaire[3];  // complementary acceleration terms 1..3 of the joint
    double acceleration[3];            // complementary acceleration terms 4..6
    double force[3];                   // wrench with viscous damping: force, N
    double moment[3];                  // and moment, N·m
    double point[3];                   // joint centre carried by the first part
    double centre[3];                  // joint centre carried by the second part
    double repere[3][3];               // axes carried by the first part, row by row
    double puissance;                  // W
};

// Results of one load at the current position (resultats_effort).
struct res_effort_struct {
    double point_1[3];  // anchor 1, absolute frame
    double point_2[3];  // anchor 2, absolute frame
    double force[3];    // N
    double moment[3];   // N·m
    double puissance;   // W
};

// Curve service block: allocated by the solver per curve, served by the host's fonction_courbe.
struct courbe_struct {
    int32_t requete;         // 0 load, 1 evaluate, 2 release
    int32_t mode;            // 0 the curve gives the quantity, 1 its rate (host integrates)
    char fichier[256];       // curve file name
    double abscisse;         // in: abscissa of an evaluation
    double valeur_1;         // out: mode 0 value, mode 1 integral from abscissa 0
    double valeur_2;         // out: mode 0 first derivative, mode 1 value
    double valeur_3;         // out: mode 0 second derivative, mode 1 first derivative
    int32_t reference;       // host's reference to the loaded curve (the host may write
                             // 8 bytes here on a successful load, covering unite_abscisse)
    int32_t unite_abscisse;  // in, load only: unit kind of the abscissa (4 time)
    int32_t unite_ordonnee;  // in, load only: unit kind of the ordinate
};

// The part of a cam joint's evaluation record that the host's cam contact callback reads and
// writes; the solver's full record is larger and keeps its own data in the gaps.
struct bloc_contact_came {
    double point[3];  // in: point to project; out: nearest point of the cam surface
    uint8_t reserve_1[16];
    double normale[3];  // out: unit vector from the nearest point towards the given one
    uint8_t reserve_2[52];
    double distance;  // out: distance between the two points
};

// What a contact joint (code 22) hands its surface callback: the cam contact block with a mode
// at offset 112, 1 for the surface of the joint's first part, 2 for the second's. The host
// writes the surface point near the query point over point, the unit normal of that surface
// over normale and two unit tangent directions at offsets 64 and 88. Every point and vector is
// in the global frame of the placement last given to the placement callback.
struct bloc_contact_surface {
    double point[3];  // in: query point; out: point of the surface
    uint8_t reserve_1[16];
    double normale[3];     // out: unit normal of the surface
    double tangente_1[3];  // out: first tangent direction
    double tangente_2[3];  // out: second tangent direction
    int32_t mode;          // in: 1 the first part's surface, 2 the second's
};

// The placement of a contact joint's two parts, handed to its placement callback: each part's
// centre of gravity and orientation (rows: the part's axes) in the current position.
struct bloc_placement_contact {
    double centre_1[3];          // in: centre of gravity of the joint's first part
    double centre_2[3];          // in: the same for the second part
    double orientation_1[3][3];  // in: orientation of the first part, rows x, y, z
    double orientation_2[3][3];  // in: the same for the second part
    uint8_t reserve_1[8];
    double point[3];  // out: a contact point to start the distance search from
    uint8_t reserve_2[48];
    int32_t drapeau;  // in: 1
};

#pragma pack(pop)

// Unit kinds of the host's unit table, used in courbe_struct.
enum unite_courbe : int32_t {
    unite_angle = 0,
    unite_vitesse_angulaire = 1,
    unite_distance = 2,
    unite_vitesse_lineaire = 3,
    unite_temps = 4,
    unite_force = 5,
    unite_couple = 6,
    unite_raideur = 7,
    unite_amortissement = 8,
};

#define VORTA64_VERIFIE_CHAMP(type, champ, decalage) \
    static_assert(offsetof(type, champ) == (decalage), #type "::" #champ)

static_assert(sizeof(donnees_init_struct) == 768);
VORTA64_VERIFIE_CHAMP(donnees_init_struct, repertoire_travail, 256);
VORTA64_VERIFIE_CHAMP(donnees_init_struct, nom_mecanisme, 512);

static_assert(sizeof(piece_struct) == 328);
VORTA64_VERIFIE_CHAMP(piece_struct, masse, 128);
VORTA64_VERIFIE_CHAMP(piece_struct, centre_gravite, 136);
VORTA64_VERIFIE_CHAMP(piece_struct, inertie, 160);
VORTA64_VERIFIE_CHAMP(piece_struct, origine, 232);
VORTA64_VERIFIE_CHAMP(piece_struct, axes, 256);

static_assert(sizeof(liaison_struct) == 736);
VORTA64_VERIFIE_CHAMP(liaison_struct, centre, 4);
VORTA64_VERIFIE_CHAMP(liaison_struct, axes, 28);
VORTA64_VERIFIE_CHAMP(liaison_struct, nom_piece_1, 100);
VORTA64_VERIFIE_CHAMP(liaison_struct, nom_piece_2, 228);
VORTA64_VERIFIE_CHAMP(liaison_struct, parametres, 356);
VORTA64_VERIFIE_CHAMP(liaison_struct, parametres[5], 396);
VORTA64_VERIFIE_CHAMP(liaison_struct, nom, 412);
VORTA64_VERIFIE_CHAMP(liaison_struct, placement_contact, 540);
VORTA64_VERIFIE_CHAMP(liaison_struct, reserve, 548);
VORTA64_VERIFIE_CHAMP(liaison_struct, frottement, 668);
VORTA64_VERIFIE_CHAMP(liaison_struct, viscosite, 676);
VORTA64_VERIFIE_CHAMP(liaison_struct, rayon_portee, 684);
VORTA64_VERIFIE_CHAMP(liaison_struct, longueur_portee, 692);
VORTA64_VERIFIE_CHAMP(liaison_struct, masque, 700);
VORTA64_VERIFIE_CHAMP(liaison_struct, reference_came, 724);
VORTA64_VERIFIE_CHAMP(liaison_struct, contact_came, 728);

static_assert(sizeof(effort_struct) == 1768);
VORTA64_VERIFIE_CHAMP(effort_struct, mode_hote, 4);
VORTA64_VERIFIE_CHAMP(effort_struct, point_1, 8);
VORTA64_VERIFIE_CHAMP(effort_struct, point_2, 32);
VORTA64_VERIFIE_CHAMP(effort_struct, force, 56);
VORTA64_VERIFIE_CHAMP(effort_struct, moment, 80);
VORTA64_VERIFIE_CHAMP(effort_struct, nom_piece_1, 104);
VORTA64_VERIFIE_CHAMP(effort_struct, nom_piece_2, 232);
VORTA64_VERIFIE_CHAMP(effort_struct, raideur, 360);
VORTA64_VERIFIE_CHAMP(effort_struct, longueur_libre, 368);
VORTA64_VERIFIE_CHAMP(effort_struct, couple, 376);
VORTA64_VERIFIE_CHAMP(effort_struct, poussee, 384);
VORTA64_VERIFIE_CHAMP(effort_struct, amortissement, 392);
VORTA64_VERIFIE_CHAMP(effort_struct, liaison, 400);
VORTA64_VERIFIE_CHAMP(effort_struct, poids, 404);
VORTA64_VERIFIE_CHAMP(effort_struct, fichier_courbe_1, 408);
VORTA64_VERIFIE_CHAMP(effort_struct, fichier_courbe_2, 664);
VORTA64_VERIFIE_CHAMP(effort_struct, abscisse_courbes, 920);
VORTA64_VERIFIE_CHAMP(effort_struct, composante_abscisse, 924);
VORTA64_VERIFIE_CHAMP(effort_struct, nom, 928);
VORTA64_VERIFIE_CHAMP(effort_struct, reserve, 1056);
VORTA64_VERIFIE_CHAMP(effort_struct, angle_libre, 1184);
VORTA64_VERIFIE_CHAMP(effort_struct, donnees_lien_elastique, 1192);

static_assert(sizeof(type_etude_struct) == 16);
VORTA64_VERIFIE_CHAMP(type_etude_struct, type_etude, 4);
VORTA64_VERIFIE_CHAMP(type_etude_struct, duree, 8);

static_assert(sizeof(mobilite_struct) == 296);
VORTA64_VERIFIE_CHAMP(mobilite_struct, composante, 4);
VORTA64_VERIFIE_CHAMP(mobilite_struct, position_initiale, 8);
VORTA64_VERIFIE_CHAMP(mobilite_struct, position_finale, 16);
VORTA64_VERIFIE_CHAMP(mobilite_struct, vitesse_initiale, 24);
VORTA64_VERIFIE_CHAMP(mobilite_struct, type_mouvement, 32);
VORTA64_VERIFIE_CHAMP(mobilite_struct, fichier_courbe, 40);

static_assert(sizeof(hyper_struct) == 16);
VORTA64_VERIFIE_CHAMP(hyper_struct, composante, 4);
VORTA64_VERIFIE_CHAMP(hyper_struct, valeur, 8);

static_assert(sizeof(solution_hyper_struct) == 24);
VORTA64_VERIFIE_CHAMP(solution_hyper_struct, degre, 12);
VORTA64_VERIFIE_CHAMP(solution_hyper_struct, numero, 16);
VORTA64_VERIFIE_CHAMP(solution_hyper_struct, codes_liaisons, 20);

static_assert(sizeof(structure_struct) == 16);
VORTA64_VERIFIE_CHAMP(structure_struct, nb_chaines_ouvertes, 4);
VORTA64_VERIFIE_CHAMP(structure_struct, chaines, 8);

static_assert(sizeof(analyse_struct) == 48);
VORTA64_VERIFIE_CHAMP(analyse_struct, nb_inconnues_cinematiques, 4);
VORTA64_VERIFIE_CHAMP(analyse_struct, degre_hyperstaticite, 8);
VORTA64_VERIFIE_CHAMP(analyse_struct, degre_mobilite, 12);
VORTA64_VERIFIE_CHAMP(analyse_struct, nb_inconnues_statiques, 16);
VORTA64_VERIFIE_CHAMP(analyse_struct, nb_inconnues_efforts, 20);
VORTA64_VERIFIE_CHAMP(analyse_struct, nb_positions, 24);
VORTA64_VERIFIE_CHAMP(analyse_struct, type_etude, 28);
VORTA64_VERIFIE_CHAMP(analyse_struct, duree, 32);
VORTA64_VERIFIE_CHAMP(analyse_struct, cinematique_determinee, 40);
VORTA64_VERIFIE_CHAMP(analyse_struct, statique_possible, 44);

static_assert(sizeof(res_piece_struct) == 272);
VORTA64_VERIFIE_CHAMP(res_piece_struct, centre, 24);
VORTA64_VERIFIE_CHAMP(res_piece_struct, vitesse_angulaire, 48);
VORTA64_VERIFIE_CHAMP(res_piece_struct, vitesse, 72);
VORTA64_VERIFIE_CHAMP(res_piece_struct, acceleration_angulaire, 96);
VORTA64_VERIFIE_CHAMP(res_piece_struct, acceleration, 120);
VORTA64_VERIFIE_CHAMP(res_piece_struct, reserve, 144);
VORTA64_VERIFIE_CHAMP(res_piece_struct, rotation, 192);
VORTA64_VERIFIE_CHAMP(res_piece_struct, energie_cinetique, 264);

static_assert(sizeof(res_liaison_struct) == 320);
VORTA64_VERIFIE_CHAMP(res_liaison_struct, deplacements, 24);
VORTA64_VERIFIE_CHAMP(res_liaison_struct, vitesse_angulaire, 48);
VORTA64_VERIFIE_CHAMP(res_liaison_struct, vitesse, 72);
VORTA64_VERIFIE_CHAMP(res_liaison_struct, acceleration_angulaire, 96);
VORTA64_VERIFIE_CHAMP(res_liaison_struct, acceleration, 120);
VORTA64_VERIFIE_CHAMP(res_liaison_struct, force, 144);
VORTA64_VERIFIE_CHAMP(res_liaison_struct, moment, 168);
VORTA64_VERIFIE_CHAMP(res_liaison_struct, point, 192);
VORTA64_VERIFIE_CHAMP(res_liaison_struct, centre, 216);
VORTA64_VERIFIE_CHAMP(res_liaison_struct, repere, 240);
VORTA64_VERIFIE_CHAMP(res_liaison_struct, puissance, 312);

static_assert(sizeof(res_effort_struct) == 104);
VORTA64_VERIFIE_CHAMP(res_effort_struct, point_2, 24);
VORTA64_VERIFIE_CHAMP(res_effort_struct, force, 48);
VORTA64_VERIFIE_CHAMP(res_effort_struct, moment, 72);
VORTA64_VERIFIE_CHAMP(res_effort_struct, puissance, 96);

static_assert(sizeof(courbe_struct) == 308);
VORTA64_VERIFIE_CHAMP(courbe_struct, mode, 4);
VORTA64_VERIFIE_CHAMP(courbe_struct, fichier, 8);
VORTA64_VERIFIE_CHAMP(courbe_struct, abscisse, 264);
VORTA64_VERIFIE_CHAMP(courbe_struct, valeur_1, 272);
VORTA64_VERIFIE_CHAMP(courbe_struct, valeur_2, 280);
VORTA64_VERIFIE_CHAMP(courbe_struct, valeur_3, 288);
VORTA64_VERIFIE_CHAMP(courbe_struct, reference, 296);
VORTA64_VERIFIE_CHAMP(courbe_struct, unite_abscisse, 300);
VORTA64_VERIFIE_CHAMP(courbe_struct, unite_ordonnee, 304);

static_assert(sizeof(bloc_contact_came) == 124);
VORTA64_VERIFIE_CHAMP(bloc_contact_came, normale, 40);
VORTA64_VERIFIE_CHAMP(bloc_contact_came, distance, 116);

static_assert(sizeof(bloc_contact_surface) == 116);
VORTA64_VERIFIE_CHAMP(bloc_contact_surface, normale, 40);
VORTA64_VERIFIE_CHAMP(bloc_contact_surface, tangente_1, 64);
VORTA64_VERIFIE_CHAMP(bloc_contact_surface, tangente_2, 88);
VORTA64_VERIFIE_CHAMP(bloc_contact_surface, mode, 112);

static_assert(sizeof(bloc_placement_contact) == 276);
VORTA64_VERIFIE_CHAMP(bloc_placement_contact, centre_2, 24);
VORTA64_VERIFIE_CHAMP(bloc_placement_contact, orientation_1, 48);
VORTA64_VERIFIE_CHAMP(bloc_placement_contact, orientation_2, 120);
VORTA64_VERIFIE_CHAMP(bloc_placement_contact, point, 200);
VORTA64_VERIFIE_CHAMP(bloc_placement_contact, drapeau, 272);

#undef VORTA64_VERIFIE_CHAMP
