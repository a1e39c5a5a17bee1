// The example studies give the results they gave when their references were written: every
// field of every part, joint and load result record (what the hosts' result tables and files
// are made of), at evenly spaced positions of each study and at its last one, equal to the
// stored reference within 1e-12 of the largest magnitude that field reaches over the study.
// A change that reorders the solver's arithmetic may move the last digits; one that changes
// what is computed fails here. The eccentric cam is left out: its contact comes from the
// host's cam function, which this host does not give.
//
// The references are written again, from the library this executable is linked with, by
// running it with VORTA64_ECRIT_REFERENCES set to the folder to write them into (every test
// then writes its file instead of comparing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vorta64.h"

namespace {

int32_t accepte(const char*, int32_t, int32_t, int32_t) { return 1; }
int32_t sans_courbe(courbe_struct*) { return 0; }

template <std::size_t N>
void copie_texte(char (&champ)[N], const std::string& texte)
{
    std::memset(champ, 0, N);
    std::memcpy(champ, texte.data(), std::min(texte.size(), N - 1));
}

// Positions kept of a study: all of a short one, otherwise about this many evenly spaced and
// the last one.
constexpr int32_t positions_gardees = 24;
constexpr double tolerance_relative = 1e-12;

// One kept position: its number, its time and every result value, in record order.
struct position_resultats {
    int32_t numero = 0;
    double temps = 0.0;
    std::vector<double> valeurs;
};

void ajoute(std::vector<double>& v, const double* x, std::size_t n) { v.insert(v.end(), x, x + n); }

// The counts of parts, joints and loads a mechanism file states in its heading.
struct effectifs {
    int32_t pieces = 0;
    int32_t liaisons = 0;
    int32_t efforts = 0;
};

effectifs lit_effectifs(const std::string& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    std::vector<int32_t> nombres;
    std::string ligne;
    while (nombres.size() < 3 && std::getline(f, ligne))
        if (ligne.rfind("Nombre des ", 0) == 0)
            nombres.push_back(std::atoi(ligne.substr(ligne.find(':') + 1).c_str()));
    if (nombres.size() < 3) return {};
    return {nombres[0], nombres[1], nombres[2]};
}

// Every field the solver writes of the position's part, joint and load records.
std::vector<double> resultats_position(const effectifs& a, int32_t type_etude)
{
    std::vector<double> v;
    for (int32_t p = 1; p <= a.pieces; ++p) {
        res_piece_struct r{};
        resultats_piece(p, &r);
        ajoute(v, &r.angles[0], 18);
        ajoute(v, &r.rotation[0][0], 9);
        v.push_back(r.energie_cinetique);
    }
    for (int32_t l = 1; l <= a.liaisons; ++l) {
        res_liaison_struct r{};
        resultats_liaison(l, &r);
        ajoute(v, &r.angles[0], 39);
        v.push_back(r.puissance);
    }
    if (type_etude >= etude_statique)
        for (int32_t e = 1; e <= a.efforts; ++e) {
            res_effort_struct r{};
            resultats_effort(e, &r);
            ajoute(v, &r.point_1[0], 12);
            v.push_back(r.puissance);
        }
    return v;
}

// Runs the example's own study (its mechanism file and its initial-conditions file) from its
// first position to its last, keeping the positions above; an empty result when the solver
// refuses the study or a position.
std::vector<position_resultats> calcule_exemple(const std::string& nom)
{
    donnees_init_struct d{};
    copie_texte(d.repertoire_travail, ::testing::TempDir());
    copie_texte(d.nom_mecanisme, nom);
    if (init_donnees(&d) != 0 || R_a_Z() != 0) return {};
    static const fonction_courbe courbes = &sans_courbe;
    msg_callback(&accepte);
    spl_callback(&courbes);
    const std::string chemin =
        std::string(TORVIK_SOURCE_DIR) + "/examples/" + nom + "/" + nom + ".DAT";
    analyse_struct a{};
    if (lecture_fichier_mecanisme(chemin.c_str()) != 0 || analyse_preliminaire(&a) != 0 ||
        lecture_conditions_initiales() != 0 || init_calcul() != 0 || verification_donnees(&a) != 0)
        return {};
    const effectifs nombres = lit_effectifs(chemin);
    if (nombres.pieces == 0) return {};
    const int32_t derniere = std::max(a.nb_positions, 1);
    const int32_t ecart = std::max(1, derniere / positions_gardees);
    std::vector<position_resultats> gardees;
    for (int32_t n = 0; n <= derniere; ++n) {
        if (position_suivante(n, nullptr) != 0) return {};
        if (n % ecart != 0 && n != derniere) continue;
        gardees.push_back({n, temps_absolu(), resultats_position(nombres, a.type_etude)});
    }
    return gardees;
}

std::string fichier_reference(const std::string& dossier, const std::string& nom)
{
    return dossier + "/" + nom + ".txt";
}

void ecrit(const std::string& fichier, const std::vector<position_resultats>& positions)
{
    std::ofstream f(fichier);
    char nombre[32];
    for (const position_resultats& p : positions) {
        std::snprintf(nombre, sizeof nombre, "%.17g", p.temps);
        f << p.numero << ' ' << nombre << ' ' << p.valeurs.size();
        for (double x : p.valeurs) {
            std::snprintf(nombre, sizeof nombre, "%.17g", x);
            f << ' ' << nombre;
        }
        f << '\n';
    }
}

std::vector<position_resultats> lit(const std::string& fichier)
{
    std::ifstream f(fichier);
    std::vector<position_resultats> positions;
    std::string ligne;
    while (std::getline(f, ligne)) {
        std::istringstream l(ligne);
        position_resultats p;
        std::size_t n = 0;
        l >> p.numero >> p.temps >> n;
        p.valeurs.resize(n);
        for (double& x : p.valeurs) l >> x;
        if (!l) return {};
        positions.push_back(std::move(p));
    }
    return positions;
}

class ResultatsExemples : public ::testing::TestWithParam<const char*> {
protected:
    // As a host ends: the curves released, then the model freed (end_donnees keeps it).
    void TearDown() override
    {
        end_donnees();
        R_a_Z();
    }
};

TEST_P(ResultatsExemples, EqualTheStoredReference)
{
    const std::string nom = GetParam();
    const std::vector<position_resultats> calculees = calcule_exemple(nom);
    ASSERT_FALSE(calculees.empty()) << nom << ": the study did not run to its end";
    if (const char* dossier = std::getenv("VORTA64_ECRIT_REFERENCES")) {
        ecrit(fichier_reference(dossier, nom), calculees);
        GTEST_SKIP() << "reference written";
    }
    const std::vector<position_resultats> reference =
        lit(fichier_reference(TORVIK_SOURCE_DIR "/solver/tests/data/resultats_exemples", nom));
    ASSERT_EQ(calculees.size(), reference.size()) << nom << ": reference missing or unreadable";
    // Each field's scale: its largest magnitude over the kept positions of the reference.
    const std::size_t champs = reference.front().valeurs.size();
    std::vector<double> echelle(champs, 0.0);
    double echelle_temps = 0.0;
    for (const position_resultats& r : reference) {
        ASSERT_EQ(r.valeurs.size(), champs);
        echelle_temps = std::max(echelle_temps, std::fabs(r.temps));
        for (std::size_t i = 0; i < champs; ++i)
            echelle[i] = std::max(echelle[i], std::fabs(r.valeurs[i]));
    }
    int ecarts = 0;
    for (std::size_t k = 0; k < reference.size(); ++k) {
        const position_resultats& c = calculees[k];
        const position_resultats& r = reference[k];
        ASSERT_EQ(c.numero, r.numero);
        ASSERT_EQ(c.valeurs.size(), champs) << nom << ", position " << r.numero;
        EXPECT_LE(std::fabs(c.temps - r.temps), tolerance_relative * echelle_temps);
        for (std::size_t i = 0; i < champs && ecarts < 10; ++i) {
            const double tolerance = tolerance_relative * echelle[i];
            if (!(std::fabs(c.valeurs[i] - r.valeurs[i]) <= tolerance)) {
                ++ecarts;
                ADD_FAILURE() << nom << ", position " << r.numero << ", field " << i << ": "
                              << c.valeurs[i] << " instead of " << r.valeurs[i];
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Exemples, ResultatsExemples,
                         ::testing::Values("slider-crank", "driven-slider", "four-bar",
                                           "piston-force", "pendulum", "four-bar-gravity",
                                           "bouncing-ball"),
                         [](const auto& info) {
                             std::string nom = info.param;
                             std::replace(nom.begin(), nom.end(), '-', '_');
                             return nom;
                         });

}  // namespace
