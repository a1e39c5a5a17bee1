// A scripted host for the solver tests: a message box that records every call and answers
// from a queue, a curve service with fixed values, and one work folder per test.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "records.h"

namespace hote_test {

struct appel_message {
    std::string texte;
    int32_t type;
    int32_t boutons;
    int32_t aide;
};

// Messages shown since the last reinitialise(), and the answers still to give (OK when empty).
extern std::vector<appel_message> messages;
extern std::deque<int32_t> reponses;

// Curve requests received, and whether evaluations succeed; a successful evaluation writes
// 10 × abscissa, 20 and 30 into the three outputs.
extern std::vector<int32_t> requetes_courbe;
extern std::vector<std::string> fichiers_courbe;
extern bool evaluation_possible;
// When set, a successful evaluation writes courbe(abscissa, mode) into the first output in
// place of 10 × abscissa (mode 1: the host integrates the curve).
extern double (*courbe)(double abscisse, int32_t mode);

int32_t boite_message(const char* texte, int32_t type, int32_t boutons, int32_t aide);
int32_t service_courbe(courbe_struct* bloc);

void reinitialise();

// A fresh, empty folder for the running test (below the test's working directory), ending
// with "/".
std::string dossier_du_test();

// Contents of a file, or an empty text when it cannot be read.
std::string lit_fichier(const std::string& chemin);

// A donnees_init_struct naming the given directories and mechanism name.
donnees_init_struct donnees(const std::string& solveur, const std::string& travail,
                            const std::string& nom);

}  // namespace hote_test
