// What cinematique.cpp keeps from one solution to the next (part of the analysis layer's work
// record, etat_analyse.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "types_liaison.h"

namespace vorta {

class Tpiece;
class Tlsn_liaison;
struct chn_struct;
struct vecteur_3;

struct etat_cinematique {
    // What the kept layouts depend on and a position step leaves as it is: the tables' objects,
    // the parts' arrival joints, the joints' parts, kinds and relation rows, the chains' joints,
    // parts and senses. The key is read again and compared at each use, except inside a position
    // step after the first. (The joints' unknown lists, which a contact changes inside a step, are
    // compared by the layout that reads them, at each use.)
    struct cle_piece {
        const Tpiece* piece;
        int32_t arrivee;
    };
    struct cle_liaison {
        const Tlsn_liaison* liaison;
        int32_t pieces[2];
        int32_t type;
        int32_t lignes;
    };
    struct cle_chaine {
        const chn_struct* chaine;
        int32_t n;
        int32_t fermee;
        int32_t depart;
    };
    struct structure_gardee {
        int32_t nb_pieces = -1, nb_liaisons = -1, nb_chaines = -1, nb_chaines_fermees = -1;
        std::vector<cle_piece> pieces;
        std::vector<cle_liaison> liaisons;
        std::vector<cle_chaine> chaines;
        std::vector<int32_t> suites;  // per chain: its joints 1..n, its parts 1..n, its senses 1..n
        bool lue = false;             // the key of a readable structure
        uint64_t generation = 0;      // a new value for each new key, never 0
        uint64_t epoque = 0;          // the step in which the key was last found the same
    };

    // The kinematic system's layout for a structure: each column's joint and component, the
    // closure entries of each cycle (record, first equation, sign) in the order matrice_fermeture
    // writes them, the equations every position has and the unilateral joints whose rows depend on
    // their state, the worm gears.
    struct colonne_gardee {
        const Tlsn_liaison* liaison;
        int32_t numero;
        int32_t code;
        int32_t axe;
        bool rotation;
    };
    struct entree_fermeture {
        int32_t u;
        int32_t decalage;  // 6 (cycle - 1)
        double signe;
    };
    struct disposition_cinematique {
        bool valide = false;
        uint64_t generation = 0;
        std::vector<colonne_gardee> colonnes;  // 1..NU
        std::vector<entree_fermeture> fermeture;
        int32_t equations_fixes = 0;  // the cycles' and the bilateral joints' rows
        std::vector<std::pair<const Tlsn_liaison*, int32_t>> unilaterales;
        std::vector<Tlsn_liaison*> engrenages;
        std::vector<Tliste_inconnues> inconnues;  // per joint: the lists the columns come from
        std::vector<int32_t> premiere, nombre;    // per joint: its first column and their count
    };

    // The column records of each joint (first record and count), when every joint's records follow
    // one another, as colonnes_inconnues writes them (their storage kept from one call to the
    // next).
    struct colonnes_par_liaison {
        std::vector<int32_t> premiere;
        std::vector<int32_t> nombre;
    };

    // One crossing of a chain, then the move to the next joint's centre.
    struct passage {
        const Tlsn_liaison* liaison;
        Tpiece* porteuse;         // the joint's part 1, which carries the moves across it
        Tpiece* cible;            // given the twist at the far centre, or null
        const vecteur_3* centre;  // the next joint's centre on the reached part
        Tpiece* atteinte;         // the reached part, which carries the move there
        Tpiece* cible_suivante;   // given the twist at that centre, or null
        bool indirect;
        bool fin;  // nothing is read after the crossing's attribution
    };

    struct parcours_chaine {
        chn_struct* chaine;
        Tpiece* depart;                  // null for the frame
        const vecteur_3* point;          // the start point
        size_t premier = 0, nombre = 0;  // its crossings in passages
    };

    struct plan_parcours {
        bool valide = false;
        uint64_t generation = 0;  // of the structure it was worked out from
        bool complet = false;     // every part reached
        std::vector<chn_struct*> chaines;
        std::vector<Tpiece*> pieces;
        std::vector<parcours_chaine> parcours;
        std::vector<passage> passages;
    };

    // The steps' count: a new value when a step begins and when it ends, so that a value kept
    // inside a step is never that of another step or of the time between steps.
    uint64_t epoque_structure = 1;
    // The number of structure_figee alive (nested position steps).
    int32_t profondeur_structure = 0;
    // The key of the structure last read, and the count of the keys read.
    structure_gardee structure;
    uint64_t generations = 0;
    // Whether the layouts are used (dispositions_cinematiques).
    bool dispositions_permises = true;
    disposition_cinematique disposition;
    colonnes_par_liaison colonnes_liaisons;
    // The velocity solution's values, kept from one position to the next.
    std::vector<double> vitesses_resolues;
    // The walk along the chains for the structure it was worked out from.
    plan_parcours plan;
};

}  // namespace vorta
