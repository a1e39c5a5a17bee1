// What dynamique.cpp keeps from one solution to the next (part of the analysis layer's work
// record, etat_analyse.h).
#pragma once

#include <cstdint>
#include <vector>

#include "operations_vecteurs.h"
#include "vecteurs.h"

namespace vorta {

struct etat_dynamique {
    // The motion of the body reached by the walk: angular velocity, velocity-dependent angular
    // acceleration W, and the velocity-dependent acceleration A of the point `point` of it.
    struct parcours {
        vecteur_3 omega;
        vecteur_3 w;
        vecteur_3 point;
        vecteur_3 acceleration;

        // Moves A to another point of the same body.
        void va(const vecteur_3& cible)
        {
            using namespace operations;
            const vecteur_3 r = moins(cible, point);
            acceleration = plus(acceleration, plus(vectoriel(w, r), centripete(omega, r)));
            point = cible;
        }
    };

    // The walk's state kept on one body, and the pass that kept it.
    struct parcours_garde {
        parcours m;
        uint32_t passe = 0;  // the pass that kept it
    };

    // The path of the part being written; its storage is kept from one call to the next.
    std::vector<int32_t> chemin;

    // The walk's state on each body it reached from the frame during the pass over the parts'
    // equations under way (parcours_partages), by part: a part whose path begins with the path
    // of a part already written takes that walk up instead of walking it again.
    std::vector<parcours_garde> parcours_corps;
    bool parcours_partages = false;
    // The pass under way; a state kept by another pass is no longer valid.
    uint32_t passe_parcours = 0;
};

}  // namespace vorta
