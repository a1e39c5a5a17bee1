// A curve the host loaded but cannot evaluate from some time on: the study stops at the
// position that needs it, with a message naming the curve, the position and the time, and
// never goes on with a value the host did not give.
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "dynamique_test.h"
#include "messages.h"
#include "module_state.h"

namespace {

using namespace dynamique_test;

// The scripted host's curves, except that evaluations from t = 0.35 on fail, or give a value
// that is not a finite number.
bool infini = false;
int32_t courbe_jusqu_a(courbe_struct* bloc)
{
    if (bloc->requete != 1 || bloc->abscisse < 0.35) return hote_test::service_courbe(bloc);
    if (!infini) return 0;
    hote_test::service_courbe(bloc);
    bloc->valeur_2 = std::numeric_limits<double>::infinity();
    return 1;
}

struct cas_courbe {
    const char* nom;
    bool effort;  // the curve drives a load of a dynamic study, else the motion of a kinematic one
    bool infini;  // the host answers with an infinite value rather than a failure
    const char* nommee;
};

void PrintTo(const cas_courbe& c, std::ostream* os) { *os << c.nom; }

class CourbeEnEchec : public Dynamique, public ::testing::WithParamInterface<cas_courbe> {};

TEST_P(CourbeEnEchec, StopsTheStudyAtTheFifthPositionWithItsMessage)
{
    const cas_courbe& c = GetParam();
    infini = c.infini;
    const fonction_courbe service = courbe_jusqu_a;
    spl_callback(&service);
    const piece_dat bati{"Bati"}, bloc{"Bloc", 2.0};
    const std::string chemin = dossier + "bloc.DAT";
    std::ofstream(chemin, std::ios::binary)
        << mecanisme_dat({bati, bloc},
                         {bloc_liaison("Glissiere", "Glissière", "Bati", "Bloc", "0 0 0", "1 0 0",
                                       "0 1 0", "0 0 1")},
                         {});
    ASSERT_EQ(lecture_fichier_mecanisme(chemin.c_str()), 0);
    if (c.effort) {
        // A push along x whose intensity follows its curve over time.
        effort_struct poussee{};
        poussee.type_hote = effort_hote_force_fixe;
        poussee.mode_hote = mode_effort_variable;
        std::strcpy(poussee.nom, "Poussee");
        std::strcpy(poussee.nom_piece_1, "Bloc");
        poussee.force[0] = 1.0;
        std::strcpy(poussee.fichier_courbe_1, "poussee.crb");
        ASSERT_EQ(ajoute_effort(&poussee), 0);
    }
    ASSERT_EQ(analyse_preliminaire(&analyse), 0);
    const type_etude_struct t{10, c.effort ? etude_dynamique : etude_cinematique, 1.0};
    ajoute_type_etude(&t);
    mobilite_struct m{};
    m.liaison = 1;
    m.composante = 4;
    m.type_mouvement = c.effort ? 3 : 1;
    std::strcpy(m.fichier_courbe, "course.crb");
    ASSERT_EQ(ajoute_mobilite(1, &m), 0);
    ASSERT_EQ(init_calcul(), 0);
    ASSERT_EQ(verification_donnees(&analyse), 0);
    hote_test::messages.clear();

    // Positions 0 to 3 (t = 0 to 0.3 s) are computed; the fifth, at 0.4 s, cannot be.
    const vorta::Tlsn_liaison& glissiere = *vorta::mecanisme.liaisons[1];
    for (int32_t i = 0; i < 4; ++i) ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
    const double x = glissiere.q[vorta::courant][4];
    EXPECT_NE(x, 0.0);
    EXPECT_EQ(position_suivante(4, nullptr), -1);
    ASSERT_EQ(hote_test::messages.size(), 1u);
    EXPECT_EQ(hote_test::messages[0].texte,
              vorta::texte_ansi(std::string("La courbe « ") + c.nommee +
                                " ne peut pas être évaluée à la position n° 4 (t = 0.4 s) : le "
                                "calcul s'arrête."));
    EXPECT_EQ(hote_test::messages[0].type, 257);
    // The study stays at its last position: the count and time are those of position 3.
    EXPECT_EQ(vorta::calcul.numero_position, 4);
    EXPECT_NEAR(temps_absolu(), 0.3, 1e-12);
    EXPECT_EQ(journal(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Courbes, CourbeEnEchec,
    ::testing::Values(cas_courbe{"mouvement", false, false,
                                 "course.crb » du mouvement imposé de la liaison « Glissiere »"},
                      cas_courbe{"mouvement_infini", false, true,
                                 "course.crb » du mouvement imposé de la liaison « Glissiere »"},
                      cas_courbe{"effort", true, false, "poussee.crb » de l'effort n° 1"},
                      cas_courbe{"effort_infini", true, true, "poussee.crb » de l'effort n° 1"}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
