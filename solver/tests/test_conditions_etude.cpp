// Tests of the study conditions through the exports: the solver's file written from the module
// state and read back, and refused files, quiet, keeping what was read before the refusal.
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>

#include "choix.h"
#include "solveur_test.h"

namespace {

using namespace vorta;

constexpr double pi = std::numbers::pi;

class ConditionsEtude : public SolveurTest {
protected:
    void SetUp() override
    {
        SolveurTest::SetUp();
        // Joint numbers in a file are checked against this count: joint 4 passes in the static
        // test, joint 9 is refused in the table below. The count is raised without creating any
        // joint here.
        vorta::mecanisme.nb_liaisons = 4;
        vorta::mecanisme.degre_mobilite = 1;
        // Degrees are numbered from 1, so slot 0 stays null and mobilite() returns slot 1. The
        // joint and component numbers set here differ from those in most files below, so a value
        // that comes from a file shows.
        vorta::mecanisme.mobilites = {nullptr, std::make_shared<Tmobilite>(2, 3)};
        vorta::mecanisme.degre_hyperstaticite = 1;
        vorta::mecanisme.hyperstaticites = {nullptr, std::make_shared<Thyperstaticite>(1, 5)};
    }

    void TearDown() override
    {
        // SetUp raised the count with no joint behind it, so it goes back to 0 before the base
        // class tears down.
        vorta::mecanisme.nb_liaisons = 0;
        SolveurTest::TearDown();
    }

    std::string fichier() const { return dossier + "bielle.vsc"; }

    void ecrit(const std::string& texte) const
    {
        // Binary mode keeps the \r\n pairs and the single-byte accents exactly as given. The
        // temporary stream closes at the end of this statement, so the file is complete before a
        // test reads it.
        std::ofstream(fichier(), std::ios::binary) << texte;
    }

    Tmobilite& mobilite() const { return *vorta::mecanisme.mobilites[1]; }
};

TEST_F(ConditionsEtude, SolverFileReadsBackWithTheKinematicInitialPositionZeroed)
{
    vorta::mecanisme.type_etude = 1;
    vorta::mecanisme.nb_positions = 36;
    vorta::mecanisme.duree_etude = 2.0;
    mobilite().position_initiale = 0.5;
    mobilite().position_finale = pi / 2;
    mobilite().vitesse_initiale = 2 * pi;
    enregistrement_conditions_initiales();
    // Rotations are written in degrees and revolutions per minute: 0.5 rad gives 28.6478897565412,
    // pi/2 gives 90, and 2 pi rad/s gives 60. The empty line holds the name of the curve file, and
    // the last four lines are the hyperstatic count, then joint 1, component 5 and its value 0.
    EXPECT_EQ(hote_test::lit_fichier(fichier()),
              "0x151\r\nCin\xE9matique\r\n1\r\nUniforme\r\n2\r\n3\r\n"
              " 2.86478897565412E+001     Position initiale\r\n"
              " 9.00000000000000E+001     Position finale\r\n"
              " 6.00000000000000E+001     Vitesse initiale\r\n"
              "\r\n36\r\n 2.00000000000000E+000\r\n1\r\n1\r\n5\r\n 0.00000000000000E+000\r\n");
    // The state is overwritten so that the checks below can pass only with values taken from the
    // file. position_initiale is left at 0.5, so the 0 found afterwards must come from the
    // reading.
    vorta::mecanisme.type_etude = 0;
    vorta::mecanisme.nb_positions = 1;
    mobilite().position_finale = 0.0;
    ASSERT_EQ(lecture_conditions_initiales(), 0);
    EXPECT_EQ(vorta::mecanisme.type_etude, 1);
    EXPECT_EQ(vorta::mecanisme.nb_positions, 36);
    EXPECT_EQ(vorta::mecanisme.duree_etude, 2.0);
    EXPECT_EQ(mobilite().liaison, 2);
    EXPECT_EQ(mobilite().composante, 3);
    // The file does hold 28.65 degrees; reading a kinematic study replaces it by an exact 0.
    EXPECT_EQ(mobilite().position_initiale, 0.0);
    EXPECT_DOUBLE_EQ(mobilite().position_finale, pi / 2);
    EXPECT_DOUBLE_EQ(mobilite().vitesse_initiale, 2 * pi);
    EXPECT_TRUE(hote_test::messages.empty());
}

TEST_F(ConditionsEtude, StaticStudyReadsTheImposedComponents)
{
    // Component 4 is a translation, so 0.1 is read without conversion from degrees. The single
    // hyperstatic component is joint 4, component 2, value 12.5, and the lines from "Etude" on
    // come after the block and do not disturb the reading.
    ecrit(
        "0x150\r\nStatique\r\n1\r\nUniforme\r\n3\r\n4\r\n 1.0E-001\r\n 2.0E-001\r\n"
        " 0.0E+000\r\n\r\n5\r\n 5.0E+000\r\n1\r\n4\r\n2\r\n 1.25E+001\r\nEtude\r\n\r\n0\r\n");
    ASSERT_EQ(lecture_conditions_initiales(), 0);
    EXPECT_EQ(vorta::mecanisme.type_etude, 2);
    EXPECT_EQ(mobilite().position_initiale, 0.1);
    EXPECT_EQ(vorta::mecanisme.hyperstaticites[1]->liaison, 4);
    EXPECT_EQ(vorta::mecanisme.hyperstaticites[1]->composante, 2);
    EXPECT_EQ(vorta::mecanisme.hyperstaticites[1]->valeur, 12.5);
}

TEST_F(ConditionsEtude, MissingFileWritesOneLogBlock)
{
    EXPECT_EQ(lecture_conditions_initiales(), -1);
    // The literal is split after \xE9 because the "d" that follows is a hexadecimal digit and
    // would otherwise become part of the escape.
    EXPECT_NE(journal().find("Erreur dans la proc\xE9"
                             "dure Lecture_conditions_initiales"),
              std::string::npos)
        << journal();
}

// A refused file gives -1 with no message and no log block of the solver's own (the host names
// the file and the line); what was read before the refusal stays: the kind, then the motions
// and the rest when they fit, in file order.
TEST_F(ConditionsEtude, RefusedFilesAreQuietAndKeepWhatWasReadBeforeTheRefusal)
{
    const std::string debut = "0x151\r\nStatique\r\n";
    // One complete motion: kind, joint 2, component 1, three numbers, then an empty line for the
    // curve file's name.
    const std::string mobilite_lue =
        "Libre\r\n2\r\n1\r\n 1.0E+000\r\n 2.0E+000\r\n 3.0E+000\r\n\r\n";
    struct cas {
        const char* quoi;
        std::string texte;
        // Expected state after the refusal: mouvement_libre means that the file's motion was
        // stored, mouvement_uniforme that the earlier one stayed. Likewise 5 positions come from
        // the file and 7 is the value set before reading.
        uint8_t type_mouvement;
        int32_t nb_positions;
    };
    // The rows follow the file order. Two motions for one degree, or joint 9 out of 4, stop before
    // any motion is stored; "quatre" as a component leaves no half-read motion; "cinq" keeps the
    // motion but not the count; a bad duration or hyperstatic section comes late enough for both
    // to stay.
    const cas table[] = {
        {"two motions for one degree",
         debut + "2\r\n" + mobilite_lue + mobilite_lue +
             "5\r\n 1.0E+000\r\n1\r\n1\r\n1\r\n 0.0E+000\r\n",
         mouvement_uniforme, 7},
        {"no hyperstatic component for one degree",
         debut + "1\r\n" + mobilite_lue + "5\r\n 1.0E+000\r\n0\r\n", mouvement_libre, 5},
        {"a wrong joint number",
         debut + "1\r\nLibre\r\n9\r\n1\r\n 0\r\n 0\r\n 0\r\n\r\n5\r\n 1.0E+000\r\n0\r\n",
         mouvement_uniforme, 7},
        {"an unreadable position count", debut + "1\r\n" + mobilite_lue + "cinq\r\n",
         mouvement_libre, 7},
        {"an unreadable motion line", debut + "1\r\nLibre\r\n2\r\nquatre\r\n", mouvement_uniforme,
         7},
        {"an unreadable duration", debut + "1\r\n" + mobilite_lue + "5\r\nlongue\r\n",
         mouvement_libre, 5},
        {"an unreadable hyperstatic value",
         debut + "1\r\n" + mobilite_lue + "5\r\n 1.0E+000\r\n1\r\n1\r\n5\r\nnul\r\n",
         mouvement_libre, 5},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.quoi);
        // All rows share one fixture, so messages and log are cleared first; otherwise a trace
        // left by one row would fail the next.
        hote_test::reinitialise();
        std::filesystem::remove(dossier + "tvk.err");
        // Each starting value differs from what the files give (static, 5 positions, free motion),
        // so the checks can tell a stored value from an untouched one.
        vorta::mecanisme.type_etude = 1;
        vorta::mecanisme.nb_positions = 7;
        mobilite().type_mouvement = mouvement_uniforme;
        ecrit(c.texte);
        EXPECT_EQ(lecture_conditions_initiales(), -1);
        // The study kind is the second line, readable in each row, so it changes even when nothing
        // else does.
        EXPECT_EQ(vorta::mecanisme.type_etude, etude_statique);
        EXPECT_EQ(vorta::mecanisme.nb_positions, c.nb_positions);
        EXPECT_EQ(mobilite().type_mouvement, c.type_mouvement);
        EXPECT_TRUE(hote_test::messages.empty());
        EXPECT_EQ(journal(), "");
    }
}

TEST_F(ConditionsEtude, AMotionReadBeforeAnUnreadableLineStays)
{
    // A free motion on joint 1, translation 4, to 2 m, then "cinq" for the position count: the
    // read fails, and the motion keeps what the file gave it.
    hote_test::reinitialise();
    ecrit(
        "0x151\r\nDynamique\r\n1\r\nLibre\r\n1\r\n4\r\n 0.0E+000\r\n 2.0E+000\r\n "
        "0.0E+000\r\n\r\ncinq\r\n 1.0E+000\r\n");
    // Neither value may change: the count is unreadable, and the valid duration 1.0 comes after it
    // and is not reached.
    vorta::mecanisme.nb_positions = 7;
    vorta::mecanisme.duree_etude = 3.0;
    EXPECT_EQ(lecture_conditions_initiales(), -1);
    EXPECT_EQ(vorta::mecanisme.type_etude, etude_dynamique);
    EXPECT_EQ(mobilite().type_mouvement, mouvement_libre);
    EXPECT_EQ(mobilite().liaison, 1);
    EXPECT_EQ(mobilite().composante, 4);
    EXPECT_EQ(mobilite().position_finale, 2.0);
    EXPECT_EQ(vorta::mecanisme.nb_positions, 7);
    EXPECT_EQ(vorta::mecanisme.duree_etude, 3.0);
    EXPECT_TRUE(hote_test::messages.empty());
}

TEST_F(ConditionsEtude, GeometryStudyIgnoresTheHyperstaticSection)
{
    // The file announces three hyperstatic components and then gives "rien", which would be
    // refused if read. Success shows that a geometry study stops after the duration, even though
    // the mechanism has one hyperstatic degree.
    ecrit(
        "0x151\r\nG\xE9om\xE9trie\r\n1\r\nPos. Variable\r\n2\r\n3\r\n 0\r\n 9.0E+001\r\n 0\r\n"
        "\r\n10\r\n 1.0E+000\r\n3\r\nrien\r\n");
    ASSERT_EQ(lecture_conditions_initiales(), 0);
    EXPECT_EQ(vorta::mecanisme.type_etude, 0);
    EXPECT_EQ(vorta::mecanisme.nb_positions, 10);
    EXPECT_DOUBLE_EQ(mobilite().position_finale, pi / 2);
}

}  // namespace
