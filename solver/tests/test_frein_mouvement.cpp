// The free motion a brake takes over when no driven motion is on its own coordinate: among the
// free motions that move the braked coordinate, on the joint kinds that can carry one, the one
// whose joint has the fewest kinematic unknowns, else the lowest coordinate; the brake's
// message when none fits; and the brake tied again when a contact opens.
#include <cstring>
#include <fstream>
#include <string>

#include "choix.h"
#include "dynamique_test.h"
#include "effort.h"
#include "etats_contact.h"
#include "module_state.h"

namespace {

using namespace dynamique_test;

struct mouvement {
    int32_t liaison, composante;
};

struct cas_frein {
    const char* nom;
    const char* liaison_1;  // the kind of the joint between the frame and the wheel
    const char* liaison_2;  // the kind of the joint between the wheel and the hub
    std::vector<mouvement> libres;
    int32_t choisi;  // the brake's free motion, 0 for none
};

void PrintTo(const cas_frein& c, std::ostream* os) { *os << c.nom; }

// Adds a constant brake of the given value on joint j between parts p1 and p2; the export's
// status.
int32_t ajoute_frein(const char* p1, const char* p2, int32_t j, double valeur)
{
    effort_struct frein{};
    frein.type_hote = effort_hote_frein;
    frein.mode_hote = mode_effort_constant;
    std::strcpy(frein.nom, "Frein");
    std::strcpy(frein.nom_piece_1, p1);
    std::strcpy(frein.nom_piece_2, p2);
    frein.liaison = j;
    frein.couple = valeur;
    return ajoute_effort(&frein);
}

class MouvementFreine : public Dynamique, public ::testing::WithParamInterface<cas_frein> {};

// A wheel turning about global x on the frame (joint 1), a hub on the wheel along the same axis
// (joint 2), and a free joint between the frame and the hub (joint 3), braked in its rotation
// about x: the rotations of joints 1 and 2 both turn it.
TEST_P(MouvementFreine, IsTheOneItsJointKindAndCoordinatePrefer)
{
    const cas_frein& c = GetParam();
    const piece_dat bati{"Bati"}, roue{"Roue", 1.0, 0.0, 0.0, 0.0, 0.01},
        moyeu{"Moyeu", 1.0, 0.0, 0.0, 0.0, 0.01};
    const std::string chemin = dossier + "frein.DAT";
    std::ofstream(chemin, std::ios::binary) << mecanisme_dat(
        {bati, roue, moyeu},
        {bloc_liaison("Axe", c.liaison_1, "Bati", "Roue", "0 0 0", "1 0 0", "0 1 0", "0 0 1"),
         bloc_liaison("Moyeu", c.liaison_2, "Roue", "Moyeu", "0 0 0", "1 0 0", "0 1 0", "0 0 1")},
        {});
    ASSERT_EQ(lecture_fichier_mecanisme(chemin.c_str()), 0);
    liaison_struct libre{};
    libre.code_liaison_hote = 40;
    for (int k = 0; k < 3; ++k) libre.axes[k][k] = 1.0;
    std::strcpy(libre.nom_piece_1, "Bati");
    std::strcpy(libre.nom_piece_2, "Moyeu");
    std::strcpy(libre.nom, "Libre");
    for (int32_t& m : libre.masque.mobilites) m = 1;
    ASSERT_EQ(ajoute_liaison(&libre), 0);
    ASSERT_EQ(ajoute_frein("Bati", "Moyeu", 3, 2.0), 0);
    ASSERT_EQ(analyse_preliminaire(&analyse), 0);
    ASSERT_EQ(analyse.degre_mobilite, static_cast<int32_t>(c.libres.size()));

    const type_etude_struct t{10, etude_dynamique, 1.0};
    ajoute_type_etude(&t);
    int32_t i = 0;
    for (const mouvement& l : c.libres) {
        mobilite_struct m{};
        m.liaison = l.liaison;
        m.composante = l.composante;
        m.type_mouvement = 3;
        ASSERT_EQ(ajoute_mobilite(++i, &m), 0);
    }
    ASSERT_EQ(init_calcul(), 0);
    hote_test::messages.clear();
    verification_donnees(&analyse);
    EXPECT_EQ(vorta::mecanisme.efforts[1]->composante_frein, 1);
    EXPECT_EQ(vorta::mecanisme.efforts[1]->mouvement_frein, c.choisi);
    const std::string texte = vorta::texte_ansi(
        "Un effort de type frein n'est utilisable que dans une étude dynamique, associé à un "
        "mouvement libre...");
    int32_t avertissements = 0;
    for (const auto& m : hote_test::messages) avertissements += m.texte == texte ? 1 : 0;
    EXPECT_EQ(avertissements, c.choisi == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Mecanismes, MouvementFreine,
    ::testing::Values(
        // The wheel's pivot has one kinematic unknown, the hub's cylindrical joint two.
        cas_frein{"pivot_apres", "Pivot", "Pivot glissant", {{2, 1}, {1, 1}, {2, 4}}, 2},
        cas_frein{"pivot_avant", "Pivot", "Pivot glissant", {{1, 1}, {2, 1}, {2, 4}}, 1},
        // A one-way pivot cannot carry the brake's motion, and the hub's slider does not turn
        // the braked rotation.
        cas_frein{"aucun", "Pivot anti-retour", "Glissière", {{1, 1}, {2, 4}}, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

// A ball on a vertical guide (joint 2, its translation braked) carried by a carriage on a
// horizontal rail (joint 1, the study's free motion), resting on the floor through a point
// contact (joint 3). While the ball rests nothing moves the guide: the brake has no motion,
// and the study's verification says so. When the contact opens, the free motion the contact
// logic adds goes to the guide's translation, the joint that moves most simply under it, and
// the brake is tied again, to that motion, without a second message.
TEST_F(Dynamique, ABrakeIsTiedAgainWhenAContactOpens)
{
    const piece_dat bati{"Bati"}, chariot{"Chariot", 1.0, 0.0, 0.1, 0.0, 0.01},
        balle{"Balle", 1.0, 0.0, 0.1, 0.0, 0.004};
    std::string sol =
        bloc_liaison("Sol", "Pt - plan", "Bati", "Balle", "0 0.1 0", "0 1 0", "0 0 1", "1 0 0");
    sol.resize(sol.size() - 2);
    sol += "Rayon de la sphère : 0.1\r\nDécalage : 0.1\r\n\r\n";
    charge(mecanisme_dat(
        {bati, chariot, balle},
        {bloc_liaison("Rail", "Glissière", "Bati", "Chariot", "0 0.1 0", "1 0 0", "0 1 0", "0 0 1"),
         bloc_liaison("Guide", "Glissière", "Chariot", "Balle", "0 0.1 0", "0 1 0", "0 0 1",
                      "1 0 0"),
         sol},
        {bloc_poids(balle)}));
    ASSERT_EQ(ajoute_frein("Chariot", "Balle", 2, 5.0), 0);
    ASSERT_EQ(analyse_preliminaire(&analyse), 0);
    ASSERT_EQ(analyse.degre_mobilite, 1);
    ASSERT_EQ(analyse.degre_hyperstaticite, 0);
    vorta::TEffort& e = *vorta::mecanisme.efforts[2];
    ASSERT_EQ(e.composante_frein, 4);
    vorta::Tlsn_liaison& contact = *vorta::mecanisme.liaisons[3];
    ASSERT_EQ(contact.etat, vorta::etat_en_contact);

    const std::string texte = vorta::texte_ansi(
        "Un effort de type frein n'est utilisable que dans une étude dynamique, associé à un "
        "mouvement libre...");
    hote_test::messages.clear();
    etude({{1, 4, 0.5}}, 10, 1.0);
    ASSERT_EQ(hote_test::messages.size(), 1u);
    EXPECT_EQ(hote_test::messages[0].texte, texte);
    EXPECT_EQ(e.mouvement_frein, 0);

    ASSERT_EQ(vorta::perte_contact(contact, vorta::etat_separe, false), 0);
    ASSERT_EQ(vorta::mecanisme.degre_mobilite, 2);
    const vorta::Tmobilite& ajoutee = *vorta::mecanisme.mobilites[2];
    EXPECT_EQ(ajoutee.liaison, 2);
    EXPECT_EQ(ajoutee.composante, 4);
    EXPECT_EQ(ajoutee.type_mouvement, 3);
    EXPECT_EQ(e.mouvement_frein, 2);
    EXPECT_EQ(hote_test::messages.size(), 1u);
}

}  // namespace
