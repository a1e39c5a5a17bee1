// What the dense eliminations (algebre.cpp) keep from one elimination to the next: their working
// space, so that a step allocates nothing, and the equations last found for small systems. The
// model layer's work record, one instance `travail_algebre` beside the module state's records
// (module_state.cpp).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorta {

struct etat_algebre {
    // Largest magnitude of one record over the equations still in play, and the first equation
    // holding it (0 while they are all zero).
    struct maximum_record {
        double grandeur = 0.0;
        int32_t equation = 0;
    };

    // What an elimination knows of one record over the equations still in play: its maximum, the
    // interval of equations outside which all its entries were zeros at the first pass (where the
    // record's marks are set), and whether it may hold a -0.0 (no subtraction creates one: an exact
    // cancellation gives +0.0).
    struct suivi_record {
        maximum_record maximum;
        int32_t premiere = 1;
        int32_t derniere = 0;
        bool zero_negatif = false;
        // When valid, the first of the entries other than the maximum's, in the same order (an
        // elimination that keeps it searches a record again less often).
        bool second_valide = false;
        maximum_record second;
    };

    // A record in the pivot choice: the maximum of the record at a position (-1 once out of play).
    struct candidat {
        double grandeur = 0.0;
        int32_t equation = 0;
        int32_t position = -1;
    };

    // Working space of the eliminations, kept from one elimination to the next so that the steps
    // allocate nothing: the factors of a step and what is known of every record.
    struct espace_elimination {
        std::vector<int32_t> lignes;   // equations below the pivot with a nonzero entry
        std::vector<double> facteurs;  // their entry divided by the pivot
        int32_t nb_lignes = 0;
        bool contigues = false;  // lignes follow one another without a gap
        // The same equations as bits (words mot_premier..mot_dernier, the others zero).
        std::vector<uint64_t> masque_lignes;
        int32_t mot_premier = 0;
        int32_t mot_dernier = -1;
        std::vector<suivi_record> suivis;
        // Which records may hold something else than +0.0 (presence), and which may hold a -0.0
        // (negatifs), in which equation: one bit per equation and record identity, a record
        // keeping its identity (its position at the start) when it moves.
        int32_t mots = 0;
        std::vector<uint64_t> presence;
        std::vector<uint64_t> negatifs;
        // The equations whose negatifs bits are not all zero (one bit each).
        std::vector<uint64_t> equations_negatives;
        std::vector<int32_t> identite;  // by position
        std::vector<int32_t> position;  // by identity
        // The records at positions after the last pivot's, by identity (one bit each).
        std::vector<uint64_t> en_jeu;
        // The records a step visits (identities) and the step that last listed each.
        std::vector<int32_t> a_visiter;
        std::vector<int32_t> listee;
        // The records still in play ordered for the pivot choice: a tournament over positions
        // (leaf feuilles + u for the record at position u, -1 once out of play), each node
        // holding the position that comes first in its subtree.
        int32_t feuilles = 0;
        std::vector<candidat> tournoi;

        // The same presence by record: one bit per equation for each record identity.
        int32_t mots_record = 0;
        std::vector<uint64_t> presence_record;

        uint64_t* ligne(int32_t e) { return presence.data() + static_cast<size_t>(e) * mots; }
        uint64_t* record(int32_t id)
        {
            return presence_record.data() + static_cast<size_t>(id) * mots_record;
        }
        uint64_t* ligne_negatifs(int32_t e)
        {
            return negatifs.data() + static_cast<size_t>(e) * mots;
        }
        void marque(int32_t e, int32_t id)
        {
            ligne(e)[id >> 6] |= uint64_t{1} << (id & 63);
            record(id)[e >> 6] |= uint64_t{1} << (e & 63);
        }
        // marque(e, id) for every equation e of the factors. A record in play holds the bit of an
        // equation exactly where the equation holds the record's: only the equations whose bit the
        // record lacks are marked.
        void marque_lignes(int32_t id)
        {
            const uint64_t bit = uint64_t{1} << (id & 63);
            uint64_t* mots_id = presence.data() + (id >> 6);
            uint64_t* bits = record(id);
            for (int32_t w = mot_premier; w <= mot_dernier; ++w) {
                for (uint64_t manquants = masque_lignes[w] & ~bits[w]; manquants != 0;
                     manquants &= manquants - 1)
                    mots_id[static_cast<size_t>(64 * w + std::countr_zero(manquants)) * mots] |=
                        bit;
                bits[w] |= masque_lignes[w];
            }
        }
    };

    // The equations found for the last small systems of a few sizes: the same sizes mostly come
    // back with the same equations of zeros (those of the motions a planar mechanism leaves out).
    struct equations_gardees {
        int32_t ne = -1;
        int32_t n = -1;
        uint64_t vives = 0;
    };

    // What the elimination of a system of medium size (algebre.cpp: elimine_systeme_moyen) knows of
    // the record at each position: its maximum and negative zeros (suivis), and W words of bits per
    // position for the equations where it may hold something else than +0.0 (presence) and where it
    // may hold a -0.0 (negatifs).
    struct espace_moyen {
        std::vector<suivi_record> suivis;
        std::vector<uint64_t> presence;
        std::vector<uint64_t> negatifs;
        std::vector<double*> entrees;
    };

    // Kept from one elimination to the next, as the systems it serves are.
    espace_elimination espace;
    // The small systems' equations, the last found for four sizes; the next kept replaces
    // entry prochaine_gardee.
    equations_gardees gardees[4];
    int32_t prochaine_gardee = 0;
    // The medium systems' working space.
    espace_moyen moyen;
};

// Hidden, as the whole library is: the eliminations then reach its fields at fixed offsets from
// the code, without first loading its address.
[[gnu::visibility("hidden")]] extern etat_algebre travail_algebre;

}  // namespace vorta
