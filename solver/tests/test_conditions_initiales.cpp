// Tests of the initial-conditions text: number layout, exact bytes of the solver's form,
// write-then-read round trips, the add-in's form, unit conversions and refused files.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "conditions_initiales.h"

namespace vorta {
namespace {

constexpr double pi = std::numbers::pi;
// The file keeps 15 significant digits: a value in degrees read back is within this of the
// original, relative to its size.
constexpr double precision_fichier = 1e-14;

// One motion on joint 2, component 3, a rotation, so its values go through degrees and revolutions
// per minute in the file. No hyperstatic component is added, and the written form therefore ends
// with a count of 0.
conditions_etude etude_une_mobilite(int type_etude)
{
    conditions_etude c;
    c.type_etude = type_etude;
    c.mobilites.push_back({0, 2, 3, 0.5, pi / 2, 2 * pi, ""});
    c.nb_positions = 10;
    c.duree_etude = 2.0;
    return c;
}

conditions_etude relit(const std::string& texte)
{
    const auto lu = lit_texte_conditions(texte);
    // EXPECT is used because ASSERT cannot return from a function that gives back a value. After a
    // failure the caller receives an empty study, which is why some tests check the size or use
    // at(0) before looking at a motion.
    EXPECT_TRUE(lu.conditions.has_value()) << lu.erreur;
    return lu.conditions.value_or(conditions_etude{});
}

struct cas_nombre {
    double valeur;
    const char* texte;
};

TEST(NombreVsc, WritesTwentyTwoCharactersWithThreeExponentDigits)
{
    // The 22 characters are a sign or a space, one digit, the point, 14 decimals, E, the
    // exponent's sign and three digits. Negative zero loses its sign, and 2/3 shows the last digit
    // rounded up to 7.
    const cas_nombre cas[] = {
        {90.0, " 9.00000000000000E+001"},
        {-0.5, "-5.00000000000000E-001"},
        {0.0, " 0.00000000000000E+000"},
        {-0.0, " 0.00000000000000E+000"},
        {123456.789, " 1.23456789000000E+005"},
        {1e-300, " 1.00000000000000E-300"},
        {1.7976931348623157e308, " 1.79769313486232E+308"},
        {2.0 / 3.0, " 6.66666666666667E-001"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(nombre_vsc(c.valeur), c.texte) << c.valeur;
        EXPECT_EQ(nombre_vsc(c.valeur).size(), 22u);
    }
}

TEST(TexteConditions, SolverFormHasExactBytes)
{
    const auto texte = texte_conditions_solveur(etude_une_mobilite(1), false);
    ASSERT_TRUE(texte);
    const std::string attendu =
        "0x151\r\n"
        "Cin\xE9matique\r\n"
        "1\r\n"
        "Uniforme\r\n"
        "2\r\n"
        "3\r\n"
        " 2.86478897565412E+001     Position initiale\r\n"
        " 9.00000000000000E+001     Position finale\r\n"
        " 6.00000000000000E+001     Vitesse initiale\r\n"
        "\r\n"
        "10\r\n"
        " 2.00000000000000E+000\r\n"
        "0\r\n";
    // Angles are converted (0.5 rad to 28.6478897565412 degrees) and so is the speed (2 pi rad/s
    // to 60 revolutions per minute), while the duration stays in its own unit. The empty line is
    // the absent curve file and the final 0 the hyperstatic count.
    EXPECT_EQ(*texte, attendu);
}

TEST(TexteConditions, StudyKindWordDependsOnLoads)
{
    struct cas {
        int type_etude;
        bool avec_efforts;
        const char* mot;
    };
    // Without loads, kind 2 falls back to the geometry word and kind 3 to the kinematic one,
    // whereas kind 4 stays "Dynamique". A kind outside the known ones, such as 7, is written as
    // geometry.
    const cas table[] = {
        {0, true, "G\xE9om\xE9trie"}, {1, true, "Cin\xE9matique"},  {2, false, "G\xE9om\xE9trie"},
        {2, true, "Statique"},        {3, false, "Cin\xE9matique"}, {3, true, "Mixte"},
        {4, false, "Dynamique"},      {7, true, "G\xE9om\xE9trie"},
    };
    for (const auto& c : table) {
        conditions_etude etude;
        etude.type_etude = c.type_etude;
        const auto texte = texte_conditions_solveur(etude, c.avec_efforts);
        ASSERT_TRUE(texte);
        // The first line "0x151\r\n" takes 7 characters, so the word starts at index 7 and runs to
        // the next carriage return.
        EXPECT_EQ(texte->substr(7, texte->find('\r', 7) - 7), c.mot) << c.type_etude;
    }
}

TEST(TexteConditions, MotionKindWords)
{
    const char* mots[] = {"Uniforme", "Pos. Variable", "Vit. Variable", "Libre", "Impos\xE9"};
    for (int type = 0; type < 5; ++type) {
        conditions_etude c;
        c.mobilites.push_back({type, 1, 4, 0.0, 0.0, 0.0, ""});
        const auto texte = texte_conditions_solveur(c, false);
        ASSERT_TRUE(texte);
        // The "1" before the word is the motion count, so the search matches the word only as a
        // whole line in its proper place.
        EXPECT_NE(texte->find(std::string("\r\n1\r\n") + mots[type] + "\r\n"), std::string::npos)
            << type;
    }
}

TEST(TexteConditions, RefusesWhatCannotBeReadBack)
{
    auto c = etude_une_mobilite(0);
    // The reader refuses a number that is not finite, so the writer gives no text rather than one
    // that could not be read.
    c.mobilites[0].position_finale = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(texte_conditions_solveur(c, false));
    c = etude_une_mobilite(0);
    // The file is read line by line: a line break inside the curve's name would shift each value
    // after it by one line.
    c.mobilites[0].fichier_courbe = "loi\r\nfausse.txt";
    EXPECT_FALSE(texte_conditions_solveur(c, false));
}

TEST(LectureConditions, KinematicRoundTripZeroesInitialPosition)
{
    const auto c = relit(*texte_conditions_solveur(etude_une_mobilite(1), false));
    EXPECT_EQ(c.type_etude, 1);
    ASSERT_EQ(c.mobilites.size(), 1u);
    EXPECT_EQ(c.mobilites[0].liaison, 2);
    EXPECT_EQ(c.mobilites[0].composante, 3);
    // The written text holds 0.5 rad as degrees; the reader sets it to 0 because the study is
    // kinematic.
    EXPECT_EQ(c.mobilites[0].position_initiale, 0.0);
    EXPECT_DOUBLE_EQ(c.mobilites[0].position_finale, pi / 2);
    EXPECT_DOUBLE_EQ(c.mobilites[0].vitesse_initiale, 2 * pi);
    EXPECT_EQ(c.nb_positions, 10);
    EXPECT_EQ(c.duree_etude, 2.0);
}

TEST(LectureConditions, GeometricRoundTripKeepsEverything)
{
    auto etude = etude_une_mobilite(0);
    // Component 5 is a translation, so its values are written unconverted; being short decimals,
    // they come back exactly. The rotation of the first motion goes through degrees and 15 digits,
    // hence the tolerance of 0.5 × 1e-14 on it. The space in the curve's name checks that the
    // whole line is taken.
    etude.mobilites.push_back({2, 3, 5, -0.25, 0.125, 1.5, "loi vitesse.txt"});
    const auto c = relit(*texte_conditions_solveur(etude, false));
    ASSERT_EQ(c.mobilites.size(), 2u);
    EXPECT_NEAR(c.mobilites[0].position_initiale, 0.5, 0.5 * precision_fichier);
    const auto& translation = c.mobilites[1];
    EXPECT_EQ(translation.type_mouvement, 2);
    EXPECT_EQ(translation.position_initiale, -0.25);
    EXPECT_EQ(translation.position_finale, 0.125);
    EXPECT_EQ(translation.vitesse_initiale, 1.5);
    EXPECT_EQ(translation.fichier_courbe, "loi vitesse.txt");
}

TEST(LectureConditions, StaticRoundTripKeepsHyperstaticComponents)
{
    auto etude = etude_une_mobilite(2);
    etude.hyperstaticites = {{1, 5, 0.0}, {3, 2, -12.5}};
    // The loads flag must be true: without it kind 2 would be written as a geometry study, and the
    // reader would skip the hyperstatic section.
    const auto c = relit(*texte_conditions_solveur(etude, true));
    EXPECT_EQ(c.type_etude, 2);
    ASSERT_EQ(c.hyperstaticites.size(), 2u);
    EXPECT_EQ(c.hyperstaticites[1].liaison, 3);
    EXPECT_EQ(c.hyperstaticites[1].composante, 2);
    EXPECT_EQ(c.hyperstaticites[1].valeur, -12.5);
}

// Thirteen lines with a translation on joint 1, which the refusal test counts on: 2 study kind, 3
// motion count, 4 to 10 the motion, 11 positions, 12 duration, 13 hyperstatic count.
std::string fichier_une_mobilite(const std::string& mot_etude, const std::string& mot_mouvement)
{
    return "0x151\r\n" + mot_etude + "\r\n1\r\n" + mot_mouvement +
           "\r\n1\r\n4\r\n 1.0E+000\r\n 2.0E+000\r\n 0.0E+000\r\n\r\n5\r\n 5.0E+000\r\n0\r\n";
}

TEST(LectureConditions, StudyKindFromFirstLetter)
{
    // Only the first letter counts, in either case, so "statique" and "Géométrique" are
    // understood. An unknown letter gives 0, the geometry study, and not a refusal.
    const std::pair<const char*, int> cas[] = {
        {"statique", 2}, {"G\xE9om\xE9trique", 0}, {"Cin\xE9matique", 1},
        {"mixte", 3},    {"Dynamique", 4},         {"Quelconque", 0},
    };
    for (const auto& [mot, type] : cas)
        EXPECT_EQ(relit(fichier_une_mobilite(mot, "Uniforme")).type_etude, type) << mot;
}

TEST(LectureConditions, MotionKindFromFirstLetter)
{
    // P, V and L select kinds 1, 2 and 3, and other words give 0. "Imposé", which the writer uses
    // for kind 4, therefore reads back as 0.
    const std::pair<const char*, int> cas[] = {
        {"Pos. Variable", 1}, {"Vit. Variable", 2}, {"libre", 3}, {"Impos\xE9", 0}, {"uniforme", 0},
    };
    for (const auto& [mot, type] : cas)
        EXPECT_EQ(relit(fichier_une_mobilite("G", mot)).mobilites.at(0).type_mouvement, type)
            << mot;
}

TEST(LectureConditions, ReadsAddInFormAndIgnoresWhatFollowsTheFirstBlock)
{
    // The add-in writes "%22.14e" numbers, "%lf" durations, then the study's name and comment
    // and the other studies; bare LF line ends are accepted as well.
    const std::string texte =
        "0x150\n"
        "Cin\xE9matique\n"
        "1\n"
        "Uniforme\n"
        "1\n"
        "3\n"
        "  0.00000000000000e+000     Position initiale\n"
        "  3.60000000000000e+002     Position finale\n"
        "  3.00000000000000e+001     Vitesse initiale\n"
        "\n"
        "36\n"
        "2.000000\n"
        "0\n"
        "Etude 1\n"
        "Premier tour\n"
        "1\n"
        "Dynamique\n"
        "pas lu\n";
    const auto c = relit(texte);
    EXPECT_EQ(c.type_etude, 1);
    // Joint 1, component 3 is a rotation: 360 degrees give 2 pi, and 30 revolutions per minute
    // give pi rad/s.
    EXPECT_DOUBLE_EQ(c.mobilites.at(0).position_finale, 2 * pi);
    EXPECT_DOUBLE_EQ(c.mobilites.at(0).vitesse_initiale, pi);
    EXPECT_EQ(c.nb_positions, 36);
    EXPECT_EQ(c.duree_etude, 2.0);
}

TEST(LectureConditions, GeometryStudyDoesNotReadHyperstaticSection)
{
    std::string texte = fichier_une_mobilite("G\xE9om\xE9trie", "Uniforme");
    texte.replace(texte.rfind("0\r\n"), 3, "pas un nombre\r\n");
    EXPECT_TRUE(lit_texte_conditions(texte).conditions);
}

TEST(LectureConditions, RefusesFileWithUnreadableLine)
{
    struct cas {
        std::string texte;
        int ligne;
    };
    // A static study is needed for the reader to go as far as the hyperstatic section, which the
    // last two rows cut short.
    const std::string bon = fichier_une_mobilite("Statique", "Uniforme");
    // Replaces the first occurrence in a copy of the good text. The searched text must be present:
    // otherwise find gives npos and replace throws.
    const auto remplace = [&bon](const std::string& avant, const std::string& apres) {
        std::string texte = bon;
        return texte.replace(texte.find(avant), avant.size(), apres);
    };
    const cas table[] = {
        // A decimal comma would read as the whole part: the line is refused.
        {remplace(" 5.0E+000", " 0,5"), 12},
        {remplace(" 5.0E+000", " 0, 5"), 12},
        {remplace(" 0.0E+000", "1 ,5     Vitesse initiale"), 9},
        {remplace(" 0.0E+000", "1,5     Vitesse initiale"), 9},
        {remplace("\r\n5\r\n", "\r\n1,1\r\n"), 11},
        // A negative position count, an infinite or undefined number: nothing the solver can use.
        {remplace("\r\n5\r\n", "\r\n-5\r\n"), 11},
        {remplace(" 5.0E+000", " inf"), 12},
        {remplace(" 5.0E+000", " nan"), 12},
        {remplace(" 0.0E+000", "-inf     Vitesse initiale"), 9},
        {"0x151\r\n", 2},
        {"0x151\r\n\r\n0\r\n", 2},
        {"0x151\r\nG\r\n-1\r\n", 3},
        {"0x151\r\nG\r\nun\r\n", 3},
        {bon.substr(0, bon.find(" 2.0E")) + "deux\r\n 0.0E+000\r\n\r\n5\r\n 5.0E+000\r\n0\r\n", 8},
        {bon.substr(0, bon.find(" 0.0E")), 9},
        {bon.substr(0, bon.size() - 3), 13},
        {bon.substr(0, bon.size() - 3) + "2\r\n1\r\n1\r\n", 16},
    };
    for (const auto& c : table) {
        const auto lu = lit_texte_conditions(c.texte);
        EXPECT_FALSE(lu.conditions) << c.texte;
        EXPECT_EQ(lu.erreur, "Fichier de conditions initiales incorrect (ligne " +
                                 std::to_string(c.ligne) + ")")
            << c.texte;
    }
}

TEST(VerificationConditions, ChecksCountsAndJointNumbers)
{
    struct cas {
        conditions_etude conditions;
        int degre_mobilite, degre_hyperstaticite, nb_liaisons;
        const char* message;
    };
    auto geometrie = etude_une_mobilite(0);
    geometrie.hyperstaticites = {{1, 1, 0.0}};
    auto statique = etude_une_mobilite(2);
    auto hors_table = etude_une_mobilite(0);
    // 300 is refused even with 400 joints declared, so the joint number has an upper limit of its
    // own besides the mechanism's count.
    hors_table.mobilites[0].liaison = 300;
    auto hyper_nulle = etude_une_mobilite(2);
    hyper_nulle.hyperstaticites = {{0, 1, 0.0}};
    // An empty message means accepted. The geometry study passes with one hyperstatic component
    // against a degree of 0, as that section does not matter to it, while the static one must
    // match the degree exactly. Joint 2 is refused when the mechanism has one joint, and joint 0
    // because numbering starts at 1.
    const cas table[] = {
        {geometrie, 1, 0, 4, ""},
        {geometrie, 2, 0, 4, "Fichier de conditions initiales incorrect (Mobilité)"},
        {geometrie, 1, 0, 1, "Fichier de conditions initiales incorrect (numéro de liaison)"},
        {hors_table, 1, 0, 400, "Fichier de conditions initiales incorrect (numéro de liaison)"},
        {statique, 1, 1, 4, "Fichier de conditions initiales incorrect (Hyperstaticité)"},
        {statique, 1, 0, 4, ""},
        {hyper_nulle, 1, 1, 4, "Fichier de conditions initiales incorrect (numéro de liaison)"},
    };
    for (const auto& c : table)
        EXPECT_EQ(verifie_conditions(c.conditions, c.degre_mobilite, c.degre_hyperstaticite,
                                     c.nb_liaisons)
                      .refus,
                  c.message);
}

}  // namespace
}  // namespace vorta
