// Driven motions and hyperstatic components as the host reads and chooses them, with curves
// loaded and evaluated through the host's curve service.
#include <cstring>

#include "choix.h"
#include "choix_etude.h"
#include "courbes.h"
#include "solveur_test.h"

using namespace vorta;

namespace {

// Checks that suggestions and choices are kept apart: info_mobilite and info_hyperstaticite give
// what was proposed, ajoute_mobilite and ajoute_hyperstaticite store what the host picks, and
// info_mobilite2 reads the picked motion back. The fixture writes its records straight into the
// global vorta::mecanisme, so no mechanism is built or analysed. Tables count from 1 with a null
// slot 0, and the degree, not the table's size, bounds the valid indices: three motion records
// with a degree of 2 leave the third as a spare. Curve motions go through the hote_test callbacks,
// which log the requests and file names and can be told to fail evaluation.
class ChoixTest : public SolveurTest {
protected:
    void SetUp() override
    {
        SolveurTest::SetUp();
        vorta::mecanisme.mobilites = {nullptr, std::make_shared<Tmobilite>(3, 1),
                                      std::make_shared<Tmobilite>(5, 6),
                                      std::make_shared<Tmobilite>(9, 4)};
        vorta::mecanisme.degre_mobilite = 2;
        vorta::mecanisme.hyperstaticites = {nullptr, std::make_shared<Thyperstaticite>(2, 5)};
        vorta::mecanisme.degre_hyperstaticite = 1;
    }
};

// Builds a host record whose start, end and speed are non-zero and all different, so a swapped,
// dropped or overridden field shows in the assertions. The zeroed record and the copy limited to
// one byte less than the field keep the file name terminated.
mobilite_struct mouvement(int32_t liaison, int32_t composante, int32_t type, const char* fichier)
{
    mobilite_struct m{};
    m.liaison = liaison;
    m.composante = composante;
    m.position_initiale = 0.25;
    m.position_finale = 1.5;
    m.vitesse_initiale = 2.0;
    m.type_mouvement = type;
    std::strncpy(m.fichier_courbe, fichier, sizeof m.fichier_courbe - 1);
    return m;
}

}  // namespace

TEST_F(ChoixTest, SuggestedMotionComesWithEverythingElseCleared)
{
    mobilite_struct m;
    // Filled with a non-zero pattern so that a field info_mobilite left unwritten could not pass
    // for a cleared one.
    std::memset(&m, 0x5A, sizeof m);
    EXPECT_EQ(info_mobilite(2, &m), 0);
    EXPECT_EQ(m.liaison, 5);
    EXPECT_EQ(m.composante, 6);
    EXPECT_EQ(m.position_initiale, 0.0);
    EXPECT_EQ(m.vitesse_initiale, 0.0);
    EXPECT_EQ(m.type_mouvement, 0);
    EXPECT_EQ(m.fichier_courbe[0], '\0');
    EXPECT_EQ(info_mobilite(3, &m), -1) << "spare records are not driven motions";
    EXPECT_EQ(info_mobilite(0, &m), -1);
    EXPECT_EQ(info_mobilite(1, nullptr), -1);
}

TEST_F(ChoixTest, UniformMotionRoundTrips)
{
    // Joint 4, component 2 differs from the suggestion (3, 1), which shows that the choice does
    // not overwrite it.
    const mobilite_struct m = mouvement(4, 2, 0, "");
    EXPECT_EQ(ajoute_mobilite(1, &m), 0);
    mobilite_struct lu{};
    EXPECT_EQ(info_mobilite2(1, &lu), 0);
    EXPECT_EQ(lu.liaison, 4);
    EXPECT_EQ(lu.composante, 2);
    EXPECT_EQ(lu.position_initiale, 0.25);
    EXPECT_EQ(lu.position_finale, 1.5);
    EXPECT_EQ(lu.vitesse_initiale, 2.0);
    EXPECT_EQ(lu.type_mouvement, 0);
    EXPECT_TRUE(hote_test::requetes_courbe.empty()) << "kind 0 loads no curve";
    EXPECT_EQ(vorta::mecanisme.mobilites[1]->liaison_proposee, 3) << "the suggestion stays";
}

TEST_F(ChoixTest, MotionsHeldByARunAreForgottenWithTheirModel)
{
    // A run of the previous model kept its motions (the verification holds them) and the model
    // was then freed; the new model's motions are its own.
    retient_mobilites();
    ASSERT_EQ(R_a_Z(), 0);
    // The table is filled again only after R_a_Z, with one record instead of three, so a motion
    // kept from the earlier run would show in the size or the proposed joint.
    vorta::mecanisme.mobilites = {nullptr, std::make_shared<Tmobilite>(7, 2)};
    vorta::mecanisme.degre_mobilite = 1;
    const mobilite_struct m = mouvement(7, 2, 0, "");
    EXPECT_EQ(ajoute_mobilite(1, &m), 0);
    EXPECT_EQ(vorta::mecanisme.degre_mobilite, 1);
    ASSERT_EQ(vorta::mecanisme.mobilites.size(), 2u);
    EXPECT_EQ(vorta::mecanisme.mobilites[1]->liaison_proposee, 7);
    EXPECT_EQ(vorta::mecanisme.mobilites[1]->liaison, 7);
}

TEST_F(ChoixTest, DynamicStudyStartsUniformMotionsAtZero)
{
    vorta::mecanisme.type_etude = 4;
    // The record asks for a start at 0.25; under study type 4 the stored start must be 0 instead.
    const mobilite_struct m = mouvement(4, 2, 0, "");
    EXPECT_EQ(ajoute_mobilite(1, &m), 0);
    EXPECT_EQ(vorta::mecanisme.mobilites[1]->position_initiale, 0.0);
}

TEST_F(ChoixTest, UnknownKindLeavesTheStoredKind)
{
    // Set to a kind other than the default beforehand, so that the refused kind 9 can be seen to
    // leave it alone while the call still succeeds.
    vorta::mecanisme.mobilites[1]->type_mouvement = mouvement_libre;
    const mobilite_struct m = mouvement(4, 2, 9, "");
    EXPECT_EQ(ajoute_mobilite(1, &m), 0);
    EXPECT_EQ(vorta::mecanisme.mobilites[1]->type_mouvement, mouvement_libre);
}

TEST_F(ChoixTest, CurveMotionLoadsItsCurveAndStartsFromIt)
{
    const struct {
        // The ordinate unit depends on both component and kind: components 1 and 3 give 0 or 1,
        // components 4 and 6 give 2 or 3, the higher of each pair for kind 2. The mode is the kind
        // less one.
        int32_t composante, type, unite, mode;
    } cas[] = {{1, 1, 0, 0}, {3, 2, 1, 1}, {4, 1, 2, 0}, {6, 2, 3, 1}};
    for (const auto& c : cas) {
        // The log accumulates across calls, so it is emptied for each case to compare exactly two
        // requests.
        hote_test::requetes_courbe.clear();
        const mobilite_struct m = mouvement(4, c.composante, c.type, "loi.crb");
        ASSERT_EQ(ajoute_mobilite(2, &m), 0);
        const Tmobilite& t = *vorta::mecanisme.mobilites[2];
        ASSERT_NE(t.courbe, nullptr);
        EXPECT_EQ(t.courbe->unite_abscisse, 4);
        EXPECT_EQ(t.courbe->unite_ordonnee, c.unite);
        EXPECT_EQ(t.courbe->mode, c.mode);
        EXPECT_EQ(hote_test::requetes_courbe, (std::vector<int32_t>{0, 1}));
        // The start values come from the curve and replace the record's own 0.25 and 2.0.
        EXPECT_EQ(t.position_initiale, 0.0) << "10 × abscissa 0";
        EXPECT_EQ(t.vitesse_initiale, 20.0);
        EXPECT_EQ(t.acceleration_initiale, 30.0);
    }
}

TEST_F(ChoixTest, CurveTheHostCannotEvaluateGivesZeros)
{
    hote_test::evaluation_possible = false;
    const mobilite_struct m = mouvement(4, 1, 2, "absente.crb");
    ASSERT_EQ(ajoute_mobilite(1, &m), 0);
    EXPECT_EQ(vorta::mecanisme.mobilites[1]->position_initiale, 0.0);
    EXPECT_EQ(vorta::mecanisme.mobilites[1]->vitesse_initiale, 0.0);
    EXPECT_EQ(vorta::mecanisme.mobilites[1]->acceleration_initiale, 0.0);
    // Starting from 1 shows that valeur_courbe writes its outputs even when the evaluation fails.
    double p = 1, v = 1, a = 1;
    valeur_courbe(1, 0.5, p, v, a);
    EXPECT_EQ(p + v + a, 0.0);
}

TEST_F(ChoixTest, CurveFileNameOf255CharactersRoundTrips)
{
    // The longest accepted name: 255 characters plus the terminator.
    const std::string nom(255, 'c');
    const mobilite_struct m = mouvement(4, 1, 1, nom.c_str());
    ASSERT_EQ(ajoute_mobilite(1, &m), 0);
    mobilite_struct lu{};
    ASSERT_EQ(info_mobilite2(1, &lu), 0);
    EXPECT_EQ(std::string(lu.fichier_courbe), nom);
    EXPECT_EQ(hote_test::fichiers_courbe.front(), nom);
}

TEST_F(ChoixTest, MotionIndexIsChecked)
{
    const mobilite_struct m = mouvement(4, 1, 0, "");
    EXPECT_EQ(ajoute_mobilite(0, &m), -1);
    EXPECT_EQ(ajoute_mobilite(3, &m), -1);
    // Raising the degree above 256 leaves the fixed limit of 255 as the reason for the refusal,
    // not the degree.
    vorta::mecanisme.degre_mobilite = 300;
    EXPECT_EQ(ajoute_mobilite(256, &m), -1) << "no index above 255";
}

TEST_F(ChoixTest, HyperstaticComponentsRoundTrip)
{
    hyper_struct h{};
    EXPECT_EQ(info_hyperstaticite(1, &h), 0);
    EXPECT_EQ(h.liaison, 2);
    EXPECT_EQ(h.composante, 5);
    EXPECT_EQ(h.valeur, 0.0);
    const hyper_struct choix{7, 3, 12.5};
    EXPECT_EQ(ajoute_hyperstaticite(1, &choix), 0);
    EXPECT_EQ(vorta::mecanisme.hyperstaticites[1]->liaison, 7);
    EXPECT_EQ(vorta::mecanisme.hyperstaticites[1]->composante, 3);
    EXPECT_EQ(vorta::mecanisme.hyperstaticites[1]->valeur, 12.5);
    EXPECT_EQ(info_hyperstaticite(1, &h), 0);
    EXPECT_EQ(h.liaison, 2) << "info gives the suggestion";
    EXPECT_EQ(ajoute_hyperstaticite(2, &choix), -1);
    EXPECT_EQ(info_hyperstaticite(0, &h), -1);
}

TEST_F(SolveurTest, CurveLoadRefusesNamesLongerThanTheBlock)
{
    courbe_struct* bloc = nouveau_bloc_courbe(4, 0);
    // One character over the limit is refused before the host is asked anything, hence the empty
    // log.
    EXPECT_FALSE(charge_courbe(std::string(256, 'x'), bloc, false));
    EXPECT_TRUE(hote_test::requetes_courbe.empty());
    EXPECT_TRUE(charge_courbe("a.crb", bloc, true));
    EXPECT_EQ(bloc->mode, 1);
    EXPECT_EQ(bloc->reference, 7);
}
