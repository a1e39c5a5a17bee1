// The rows a joint adds of its own: position rows for the loop closure, velocity rows for the
// kinematic system and acceleration rows for the global system. The two row writers belong to
// the analyses, which install them here; a joint kind whose position equations are written
// once as a function template gets all three levels from the same equations.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "algebre.h"
#include "jet.h"
#include "liaison.h"
#include "module_state.h"

namespace vorta {

// The analyses' row writers. ligne_formule writes row ligne of the closure system for joint
// liaison (coefficient k for its unknown of component k when k is in composantes);
// ligne_cinematique advances ligne and writes the next kinematic row likewise, -1 on failure.
struct Tecriture_lignes {
    void (*ligne_formule)(int32_t ligne, int32_t liaison, const std::set<int32_t>& composantes,
                          const double coefficients[7]) = nullptr;
    int32_t (*ligne_cinematique)(matrice_systeme& matrice, const std::set<int32_t>& composantes,
                                 int32_t& ligne, int32_t liaison,
                                 const double coefficients[7]) = nullptr;
};
extern Tecriture_lignes ecriture_lignes;

// Writes one velocity row of joint l through the installed writer: 0, or -1.
int32_t ligne_cinematique(matrice_systeme& matrice, const std::set<int32_t>& composantes,
                          int32_t& ligne, const Tlsn_liaison& l, const double coefficients[7]);

// A joint's position equations e_r(q) = 0, r = 0..n-1, each over its component set; the
// values come from a function evaluated on jets (`evalue`).
struct Tequations_position {
    int32_t n = 0;
    std::set<int32_t> composantes[6];
};

// The equations' values along the path q + t·direction: e[r].v, e[r].d1, e[r].d2. The
// callable f(const Tjet q[7], Tjet e[]) writes the n equations.
template <class F>
void evalue(F&& f, const double q[7], const double direction[7], Tjet e[6])
{
    Tjet qj[7];
    for (int k = 0; k <= 6; ++k) qj[k] = Tjet(q[k], direction[k], 0.0);
    f(qj, e);
}

// The partial derivatives of every equation: derivees[r][k] = ∂e_r/∂q_k, k = 0..6; the values
// in valeurs.
template <class F>
void derivees_partielles(F&& f, const double q[7], double valeurs[6], double derivees[6][7])
{
    Tjet e[6];
    for (int k = 0; k <= 6; ++k) {
        double direction[7] = {};
        direction[k] = 1.0;
        evalue(f, q, direction, e);
        for (int r = 0; r < 6; ++r) {
            derivees[r][k] = e[r].d1;
            if (k == 0) valeurs[r] = e[r].v;
        }
    }
}

// Position rows: for each equation the row counter advances, the right-hand side takes e and
// the coefficients −∂e/∂q_k of its components (kept in coefficients_relation) go to the closure
// system. 0.
template <class F>
int32_t lignes_position(Tlsn_liaison& l, const Tequations_position& eq, F&& f, int32_t& nb_lignes,
                        std::vector<double>& second_membre)
{
    double valeurs[6] = {};
    double derivees[6][7] = {};
    derivees_partielles(f, l.q[courant], valeurs, derivees);
    for (int r = 0; r < eq.n; ++r) {
        ++nb_lignes;
        if (static_cast<int32_t>(second_membre.size()) <= nb_lignes)
            second_membre.resize(nb_lignes + 1, 0.0);
        second_membre[nb_lignes] = valeurs[r];
        for (int k = 0; k <= 6; ++k)
            l.coefficients_relation[k] = eq.composantes[r].count(k) ? -derivees[r][k] : 0.0;
        if (ecriture_lignes.ligne_formule != nullptr)
            ecriture_lignes.ligne_formule(nb_lignes, l.numero, eq.composantes[r],
                                          l.coefficients_relation);
    }
    return 0;
}

// Acceleration rows, in the order ordre[0..n-1] of the equations: Σ ∂e/∂q_k·q̈_k = −q̇ᵀ·H·q̇
// with the current rates; coefficients into coefficients_acceleration[k][row], right-hand
// sides into the module's row vector. The number of rows.
template <class F>
int32_t lignes_acceleration(Tlsn_liaison& l, const Tequations_position& eq, F&& f,
                            const int ordre[6])
{
    double valeurs[6] = {};
    double derivees[6][7] = {};
    derivees_partielles(f, l.q[courant], valeurs, derivees);
    Tjet e[6];
    evalue(f, l.q[courant], l.qp[courant], e);
    for (int ligne = 1; ligne <= eq.n; ++ligne) {
        const int r = ordre[ligne - 1];
        for (int k = 1; k <= 6; ++k)
            l.coefficients_acceleration[k][ligne] =
                eq.composantes[r].count(k) ? derivees[r][k] : 0.0;
        calcul.second_membre_bloc_travail[ligne] = -e[r].d2;
    }
    return eq.n;
}

}  // namespace vorta
