// The scripted host of the solver tests: recorded message boxes with queued answers, a curve
// service with fixed values, per-test folders and file reading.
#include "hote_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hote_test {

// Lets a test play the host: the solver's calls are recorded in shared vectors that the test reads
// afterwards, while the other globals steer the replies. This state outlives a test, so
// reinitialise() must run before anything that may show a message or request a curve.
std::vector<appel_message> messages;
std::deque<int32_t> reponses;
std::vector<int32_t> requetes_courbe;
std::vector<std::string> fichiers_courbe;
bool evaluation_possible = true;
double (*courbe)(double abscisse, int32_t mode) = nullptr;

int32_t boite_message(const char* texte, int32_t type, int32_t boutons, int32_t aide)
{
    messages.push_back({texte, type, boutons, aide});
    if (reponses.empty()) return 1;
    const int32_t reponse = reponses.front();
    reponses.pop_front();
    return reponse;
}

int32_t service_courbe(courbe_struct* bloc)
{
    // Recorded before any refusal, so both vectors grow together and one index describes the same
    // call in each.
    requetes_courbe.push_back(bloc->requete);
    fichiers_courbe.emplace_back(bloc->fichier);
    if (bloc->requete == 0) {
        bloc->reference = 7;
        return 1;
    }
    if (bloc->requete == 1) {
        // A refused evaluation returns before writing, leaving the block's outputs as the caller
        // set them.
        if (!evaluation_possible) return 0;
        bloc->valeur_1 =
            courbe != nullptr ? courbe(bloc->abscisse, bloc->mode) : 10.0 * bloc->abscisse;
        bloc->valeur_2 = 20.0;
        bloc->valeur_3 = 30.0;
        return 1;
    }
    return bloc->requete == 2 ? 1 : 0;
}

void reinitialise()
{
    messages.clear();
    reponses.clear();
    requetes_courbe.clear();
    fichiers_courbe.clear();
    evaluation_possible = true;
    courbe = nullptr;
}

std::string dossier_du_test()
{
    // Null outside a running test, so call this only from a test or its fixture.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dossier =
        std::filesystem::current_path() /
        (std::string(info->test_suite_name()) + "." + info->name());
    // The folder name depends only on suite and test, so files of an earlier run would otherwise
    // still be there.
    std::filesystem::remove_all(dossier);
    std::filesystem::create_directories(dossier);
    return dossier.string() + "/";
}

std::string lit_fichier(const std::string& chemin)
{
    std::ifstream fichier(chemin, std::ios::binary);
    std::ostringstream texte;
    texte << fichier.rdbuf();
    return texte.str();
}

donnees_init_struct donnees(const std::string& solveur, const std::string& travail,
                            const std::string& nom)
{
    // Zeroing the record and copying at most size - 1 characters keeps each text terminated;
    // longer ones are cut.
    donnees_init_struct d{};
    std::strncpy(d.repertoire_solveur, solveur.c_str(), sizeof d.repertoire_solveur - 1);
    std::strncpy(d.repertoire_travail, travail.c_str(), sizeof d.repertoire_travail - 1);
    std::strncpy(d.nom_mecanisme, nom.c_str(), sizeof d.nom_mecanisme - 1);
    return d;
}

}  // namespace hote_test
