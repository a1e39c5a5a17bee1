// Module state of the solver: defaults after init_donnees and R_a_Z, the study kind, the curves
// end_donnees asks the host to release, a second mechanism, and the 1-based table helpers.
#include <fstream>

#include "choix.h"
#include "donnees.h"
#include "dynamique_test.h"
#include "solveur_test.h"

using namespace vorta;

TEST_F(SolveurTest, InitDonneesSetsTheDefaultStudyAndNames)
{
    // These values differ from the defaults, so the checks below show what init_donnees() writes
    // and what it leaves alone.
    vorta::calcul.numero_position = 5;
    vorta::mecanisme.type_etude = 0;
    vorta::mecanisme.tolerance_position = 0.0;
    const donnees_init_struct d = hote_test::donnees("/opt/torvik", "/tmp/etudes", "bielle");
    ASSERT_EQ(init_donnees(&d), 0);
    EXPECT_EQ(vorta::mecanisme.type_etude, 3);
    EXPECT_EQ(vorta::mecanisme.nb_positions, 1);
    EXPECT_EQ(vorta::mecanisme.duree_etude, 1.0);
    EXPECT_EQ(vorta::mecanisme.nb_pieces, 0);
    EXPECT_EQ(vorta::mecanisme.nb_liaisons, 0);
    EXPECT_EQ(vorta::mecanisme.nb_efforts, 0);
    EXPECT_EQ(vorta::mecanisme.degre_mobilite, 0);
    EXPECT_EQ(vorta::mecanisme.degre_hyperstaticite, 0);
    EXPECT_EQ(vorta::calcul.nb_mobilites_libres, 0);
    EXPECT_TRUE(vorta::calcul.statique_possible);
    EXPECT_EQ(vorta::calcul.temps_formule, 0.0);
    EXPECT_EQ(vorta::mecanisme.tolerance_position, 1e-7);
    EXPECT_EQ(vorta::calcul.numero_position, 5) << "init_donnees leaves the position number";
    // A separator is added after each directory given without one; the help and mechanism file
    // names are then built on these completed paths.
    EXPECT_EQ(vorta::mecanisme.repertoire_solveur, "/opt/torvik/");
    EXPECT_EQ(vorta::mecanisme.repertoire_travail, "/tmp/etudes/");
    EXPECT_EQ(vorta::mecanisme.fichier_aide, "/opt/torvik/vorta.hlp");
    EXPECT_EQ(vorta::mecanisme.fichier_mecanisme, "/tmp/etudes/bielle.VOR");
    EXPECT_EQ(nombre_chaines_fermees(), 0);
    mobilite_struct m{};
    // No analysis has been made, so there is no mobility 1 to describe and the call reports
    // failure.
    EXPECT_EQ(info_mobilite(1, &m), -1);
}

TEST_F(SolveurTest, EmptyDirectoriesStayEmpty)
{
    const donnees_init_struct d = hote_test::donnees("", "", "m");
    ASSERT_EQ(init_donnees(&d), 0);
    // An empty directory gets no separator. With one, the mechanism file would be "/m.VOR", at the
    // root of the disk, instead of a relative name.
    EXPECT_EQ(vorta::mecanisme.repertoire_solveur, "");
    EXPECT_EQ(vorta::mecanisme.fichier_mecanisme, "m.VOR");
}

TEST_F(SolveurTest, UnterminatedNamesAreReadWithinTheirField)
{
    donnees_init_struct d{};
    // The field is filled to its last character, with no terminating zero. The reader must stop at
    // the field's size, 256, or it would run on into the next field.
    std::fill(std::begin(d.nom_mecanisme), std::end(d.nom_mecanisme), 'a');
    ASSERT_EQ(init_donnees(&d), 0);
    EXPECT_EQ(vorta::mecanisme.fichier_mecanisme, std::string(256, 'a') + ".VOR");
}

TEST_F(SolveurTest, RaZTwiceEmptiesTheModelAndKeepsNamesAndChains)
{
    // Slot 0 is the unused one of a 1-based table, so this is a model with a single mobility.
    vorta::mecanisme.mobilites = {nullptr, std::make_shared<Tmobilite>(2, 3)};
    vorta::mecanisme.degre_mobilite = 1;
    vorta::calcul.nb_chaines = 4;
    vorta::mecanisme.type_etude = 4;
    vorta::calcul.numero_position = 3;
    EXPECT_EQ(R_a_Z(), 0);
    // The second call meets a model already emptied and must succeed in the same way.
    EXPECT_EQ(R_a_Z(), 0);
    EXPECT_EQ(vorta::mecanisme.degre_mobilite, 0);
    EXPECT_TRUE(vorta::mecanisme.mobilites.empty());
    EXPECT_EQ(vorta::mecanisme.type_etude, 3);
    // R_a_Z() puts the position number back to −1, whereas init_donnees() leaves it as it was.
    EXPECT_EQ(vorta::calcul.numero_position, -1);
    EXPECT_EQ(vorta::calcul.nb_chaines, 4) << "the chain tables of the last analysis stay";
    EXPECT_EQ(vorta::mecanisme.fichier_mecanisme, dossier + "bielle.VOR");
    EXPECT_EQ(vorta::mecanisme.message_hote, &hote_test::boite_message);
}

TEST_F(SolveurTest, StudyKindIsTakenOnlyWhenValid)
{
    const struct {
        int32_t type;
        // Kinds 7 and −1 are refused, so the default 3 stays; 0 is a valid kind and must not be
        // taken for a missing one.
        uint8_t attendu;
    } cas[] = {{0, 0}, {4, 4}, {7, 3}, {-1, 3}};
    for (const auto& c : cas) {
        // Without this reset, the refused kinds would be compared with the 4 left by the case
        // before them, not with the default.
        R_a_Z();
        const type_etude_struct etude{25, c.type, 2.5};
        ajoute_type_etude(&etude);
        EXPECT_EQ(vorta::mecanisme.type_etude, c.attendu) << c.type;
        // The number of positions and the duration are taken even when the kind is refused.
        EXPECT_EQ(vorta::mecanisme.nb_positions, 25);
        EXPECT_EQ(vorta::mecanisme.duree_etude, 2.5);
    }
}

TEST_F(SolveurTest, NullStudyRecordIsLoggedNotRead)
{
    ajoute_type_etude(nullptr);
    EXPECT_NE(journal().find("Ajoute_type_etude"), std::string::npos);
    // The default of 1 is still there, so the null record changed nothing in the study.
    EXPECT_EQ(vorta::mecanisme.nb_positions, 1);
}

TEST_F(SolveurTest, EndDonneesReleasesCurvesAndAllowsASecondMechanism)
{
    // ajoute_mobilite() refers to a mobility by number, so the table and the degree of mobility
    // are set by hand in place of an analysis.
    vorta::mecanisme.mobilites = {nullptr, std::make_shared<Tmobilite>(1, 1)};
    vorta::mecanisme.degre_mobilite = 1;
    mobilite_struct m{1, 1, 0.0, 1.0, 0.0, 1, {}, "loi.crb"};
    ASSERT_EQ(ajoute_mobilite(1, &m), 0);
    // The host's list of requests is shared and keeps growing; clearing it leaves only what
    // end_donnees() asks for.
    hote_test::requetes_courbe.clear();
    EXPECT_EQ(end_donnees(), 0);
    EXPECT_EQ(hote_test::requetes_courbe, std::vector<int32_t>{2});
    EXPECT_EQ(vorta::mecanisme.degre_mobilite, 1) << "end_donnees frees nothing";

    const donnees_init_struct d = hote_test::donnees("/opt/torvik", dossier, "seconde");
    EXPECT_EQ(init_donnees(&d), 0);
    // R_a_Z() drops the mobility and the curve it holds, so the next end_donnees() has nothing to
    // ask the host for.
    EXPECT_EQ(R_a_Z(), 0);
    EXPECT_EQ(vorta::mecanisme.fichier_mecanisme, dossier + "seconde.VOR");
    hote_test::requetes_courbe.clear();
    EXPECT_EQ(end_donnees(), 0);
    EXPECT_TRUE(hote_test::requetes_courbe.empty()) << "R_a_Z left no curve in the model";
}

namespace {

// A curve-driven push of a fixed direction on a part, with a force curve and, when named, a
// moment curve.
effort_struct poussee_variable(const char* piece, const char* force, const char* moment)
{
    // The record starts at zero, so the moment's direction and the fields not set below stay null.
    effort_struct e{};
    e.type_hote = effort_hote_force_fixe;
    e.mode_hote = mode_effort_variable;
    ecrit_champ(e.nom, std::string("Poussee ") + piece);
    ecrit_champ(e.nom_piece_1, piece);
    e.force[0] = 1.0;
    ecrit_champ(e.fichier_courbe_1, force);
    // An empty moment name means no second curve, and no request for one at the end.
    ecrit_champ(e.fichier_courbe_2, moment);
    return e;
}

}  // namespace

// Two blocks on sliders along x: the first driven by a position curve, chosen and computed
// twice, the second uniformly; a push on each, one with a force curve only, one with a force
// and a moment curve. end_donnees asks for the four curves the model holds, loads first, and
// leaves the model as it was.
TEST_F(SolveurTest, EndDonneesAsksOnceForEachCurveTheModelHoldsInLoadThenMotionOrder)
{
    using namespace dynamique_test;
    const piece_dat bati{"Bati"}, a{"A", 1.0}, b{"B", 1.0};
    const std::string chemin = dossier + "deux_blocs.DAT";
    // The stream is a temporary, destroyed at the end of this statement; the file is therefore
    // flushed and closed before it is read below.
    std::ofstream(chemin, std::ios::binary) << mecanisme_dat(
        {bati, a, b},
        {bloc_liaison("Glissiere A", "Glissière", "Bati", "A", "0 0 0", "1 0 0", "0 1 0", "0 0 1"),
         bloc_liaison("Glissiere B", "Glissière", "Bati", "B", "0 0 0", "1 0 0", "0 1 0", "0 0 1")},
        {});
    ASSERT_EQ(lecture_fichier_mecanisme(chemin.c_str()), 0);
    const effort_struct poussee_a = poussee_variable("A", "force_a.crb", "");
    const effort_struct poussee_b = poussee_variable("B", "force_b.crb", "moment_b.crb");
    ASSERT_EQ(ajoute_effort(&poussee_a), 0);
    ASSERT_EQ(ajoute_effort(&poussee_b), 0);
    analyse_struct analyse{};
    ASSERT_EQ(analyse_preliminaire(&analyse), 0);
    // Two independent sliders give two mobilities, numbered 1 and 2, which the choices of motion
    // below rely on.
    ASSERT_EQ(analyse.degre_mobilite, 2);
    // Four steps over 1 s: the loop below runs through positions 0 to 4, and the last one is at t
    // = 1.
    const type_etude_struct etude{4, etude_cinematique, 1.0};
    ajoute_type_etude(&etude);
    // Choosing the same curve a second time must replace the first choice. If it were added,
    // end_donnees() would make a fifth request.
    for (int run = 0; run < 2; ++run) {
        mobilite_struct courbe{1, 4, 0.0, 0.0, 0.0, mouvement_courbe_position, {}, "course.crb"};
        mobilite_struct uniforme{2, 4, 0.0, 1.0, 1.0, mouvement_uniforme, {}, ""};
        ASSERT_EQ(ajoute_mobilite(1, &courbe), 0);
        ASSERT_EQ(ajoute_mobilite(2, &uniforme), 0);
        // The order matters: motions are chosen first, then the computation is set up and checked,
        // and only then are the positions run through in sequence.
        ASSERT_EQ(init_calcul(), 0);
        ASSERT_EQ(verification_donnees(&analyse), 0);
        for (int32_t i = 0; i <= 4; ++i) ASSERT_EQ(position_suivante(i, nullptr), 0) << i;
    }
    // Both lists are cleared because choosing and reading the curves may already have called on
    // the host.
    hote_test::requetes_courbe.clear();
    hote_test::fichiers_courbe.clear();
    EXPECT_EQ(end_donnees(), 0);
    // One request for the load on A, two for the load on B and one for the driven slider; the
    // uniform motion has no curve.
    EXPECT_EQ(hote_test::requetes_courbe, (std::vector<int32_t>{2, 2, 2, 2}));
    EXPECT_EQ(hote_test::fichiers_courbe, (std::vector<std::string>{"force_a.crb", "force_b.crb",
                                                                    "moment_b.crb", "course.crb"}));
    // The model is still there: the first block stands where its curve (10 t) put it at t = 1.
    EXPECT_EQ(vorta::mecanisme.nb_pieces, 3);
    res_piece_struct r{};
    // The frame is part 1, so block A is part 2. Results can still be read after end_donnees()
    // because the model is kept.
    ASSERT_EQ(resultats_piece(2, &r), 0);
    EXPECT_NEAR(r.centre[0], 10.0, 1e-9);
}

TEST(TableObjets, ElementChecksTheNumber)
{
    // The table has an unused slot 0, one object, and a slot 2 that is within the count but empty.
    table_objets<Tmobilite> table = {nullptr, std::make_shared<Tmobilite>(1, 1), nullptr};
    EXPECT_EQ(element(table, 1, 2).liaison, 1);
    // Number 0 is refused although the vector has such a slot, because numbering starts at 1.
    // Number 3 is past the count.
    EXPECT_THROW(element(table, 0, 2), echec_calcul);
    EXPECT_THROW(element(table, 2, 2), echec_calcul) << "empty slot";
    EXPECT_THROW(element(table, 3, 2), echec_calcul);
}

TEST(TableObjets, SupprimeElementMovesLaterEntriesDown)
{
    table_objets<Tmobilite> table = {nullptr};
    for (int32_t i = 1; i <= 3; ++i) table.push_back(std::make_shared<Tmobilite>(i, i));
    int32_t nombre = 3;
    // Removing entry 2 of 3 brings the old entry 3 down to number 2, so numbers kept elsewhere for
    // later entries no longer point to the same object.
    supprime_element(table, nombre, 2);
    EXPECT_EQ(nombre, 2);
    EXPECT_EQ(table[1]->liaison, 1);
    EXPECT_EQ(table[2]->liaison, 3);
    // The table keeps its length and the freed last slot is null; the count, not the size of the
    // vector, says how many entries are in use.
    EXPECT_EQ(table[3], nullptr);
    // Slot 3 still exists, but the count is now 2, so the number is refused.
    EXPECT_THROW(supprime_element(table, nombre, 3), echec_calcul);
}

TEST_F(SolveurTest, DeletingAJointOrLoadOutsideTheTableFails)
{
    // The fixture's model has no joint and no load, so number 1 is past the end, while 0 is below
    // the first valid number. The exports turn both into −1 and do not let an exception reach the
    // host.
    EXPECT_EQ(supprime_liaison(1), -1);
    EXPECT_EQ(supprime_effort(0), -1);
    EXPECT_NE(journal().find("Supprime_effort"), std::string::npos);
}
