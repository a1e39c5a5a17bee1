// Messages through the host: kind and button codes, answers passed back, the default texts in
// Windows-1252, number formatting for messages, and the solver's own warning box.
#include "messages.h"
#include "plateforme.h"
#include "solveur_test.h"

using namespace vorta;

TEST(CodeBoutons, SumsTheHostCodes)
{
    // Each button is one bit and the code is their sum. An OK (1) is added when the set holds
    // nothing that closes the box: the empty set gives 1, and help alone gives 4 + 1 = 5 with a
    // count of 2. Close counts as an answer, so close and help stay at 32 + 4 = 36. All twelve
    // give 4095, the sum of the bits 1 to 2048.
    const struct {
        boutons choix;
        int32_t somme;
        int32_t nombre;
    } cas[] = {
        {{}, 1, 1},
        {{bt_aide}, 5, 2},
        {{bt_oui, bt_non}, 24, 2},
        {{bt_ok, bt_annuler}, 3, 2},
        {{bt_abandonner, bt_reessayer, bt_ignorer}, 448, 3},
        {{bt_tous}, 512, 1},
        {{bt_non_a_tous, bt_oui_a_tous}, 3072, 2},
        {{bt_fermer, bt_aide}, 36, 2},
        {{bt_oui, bt_non, bt_ok, bt_annuler, bt_abandonner, bt_reessayer, bt_ignorer, bt_tous,
          bt_non_a_tous, bt_oui_a_tous, bt_aide, bt_fermer},
         4095,
         12},
    };
    for (const auto& c : cas) {
        // Starts at zero for each case, a count that no case expects, so a call that left it unset
        // would fail.
        int32_t nombre = 0;
        EXPECT_EQ(code_boutons(c.choix, nombre), c.somme);
        EXPECT_EQ(nombre, c.nombre);
    }
}

TEST_F(SolveurTest, MessageGoesToTheHostWithItsCodes)
{
    const struct {
        type_message type;
        int32_t code;
    } cas[] = {{mt_avertissement, 256},
               {mt_erreur, 257},
               {mt_information, 258},
               {mt_confirmation, 259},
               {mt_simple, 255}};
    // Messages pile up on the test host, so without the reset in each pass the size check would
    // fail from the second case on.
    for (const auto& c : cas) {
        hote_test::reinitialise();
        hote_test::reponses = {7};
        EXPECT_EQ(affiche_message("Texte", c.type, {bt_oui, bt_non}, 42), 7);
        ASSERT_EQ(hote_test::messages.size(), 1u);
        EXPECT_EQ(hote_test::messages[0].type, c.code);
        EXPECT_EQ(hote_test::messages[0].boutons, 24);
        EXPECT_EQ(hote_test::messages[0].aide, 42);
    }
}

TEST_F(SolveurTest, HostAnswersComeBackUnchanged)
{
    // The empty set offers only OK, yet answers 2 to 10 come back too: the host's answer is not
    // checked against the buttons shown.
    for (int32_t reponse : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
        hote_test::reponses = {reponse};
        EXPECT_EQ(affiche_message("?", mt_confirmation, {}, 0), reponse);
    }
}

TEST_F(SolveurTest, WithoutAHostTheAnswerIsOk)
{
    // With no host the result is OK even though only yes and no are offered, so a caller can
    // receive an answer outside its own set.
    msg_callback(nullptr);
    EXPECT_EQ(affiche_message("Texte", mt_erreur, {bt_oui, bt_non}, 0), mr_ok);
}

TEST_F(SolveurTest, DefaultTextsReachTheHostInWindows1252)
{
    EXPECT_EQ(charge_textes(), 0);
    EXPECT_EQ(textes[44], "Effort");
    EXPECT_TRUE(textes[127].empty());
    EXPECT_TRUE(textes[160].empty());
    // The two entries are halves of one sentence with the name between them; the spaces around the
    // name belong to the entries.
    EXPECT_EQ(textes[171] + "B" + textes[172], "La pièce B n'est liée à aucune autre.");
    affiche_message(textes[167], mt_erreur, {bt_ok}, 0);
    ASSERT_EQ(hote_test::messages.size(), 1u);
    // The literals are cut after some escapes because a hex escape takes in every hex digit that
    // follows: \xE8 directly before "ce" would be read as one number too large for a char.
    EXPECT_EQ(hote_test::messages[0].texte,
              "Une pi\xE8"
              "ce ne peut pas \xEAtre reli\xE9"
              "e au b\xE2ti.");
}

// Every default text of the table, as the host receives it (Windows-1252 bytes); every other
// entry is empty.
TEST_F(SolveurTest, EveryDefaultTextReachesTheHostByteForByte)
{
    const struct {
        int index;
        const char* ansi;
    } attendus[] = {
        {44, "Effort"},
        {63,
         "Composantes hyperstatiques mal choisies. "
         "L'\xE9tude des efforts ne sera pas effectu\xE9"
         "e."},
        {64,
         "Trop d'efforts inconnus... "
         "L'\xE9tude des efforts ne peut \xEAtre effectu\xE9"
         "e."},
        {158, "Impossible d'associer une liaison \xE0 l'effort"},
        {159, "Tentative de normer un vecteur nul."},
        {161,
         "Revoyez la d\xE9"
         "finition du mod\xE8le..."},
        {164, "Revoyez le mod\xE8le..."},
        {165,
         "Anomalie dans l'analyse de la structure du m\xE9"
         "canisme;"},
        {166, "le nombre de cycles du rerero est incorrect :"},
        {167,
         "Une pi\xE8"
         "ce ne peut pas \xEAtre reli\xE9"
         "e au b\xE2ti."},
        {168, "Rerero de structure incorrect."},
        {169,
         "Nombre de pi\xE8"
         "ces:"},
        {170, "Nombre de liaisons:"},
        {171,
         "La pi\xE8"
         "ce "},
        {172,
         " n'est li\xE9"
         "e \xE0 aucune autre."},
    };
    ASSERT_EQ(charge_textes(), 0);
    // Marks the entries listed above so that the last loop can require the rest to be empty. A new
    // default text therefore needs its own row here.
    std::array<bool, nb_textes> rempli{};
    for (const auto& a : attendus) {
        affiche_message(textes[a.index], mt_information, {bt_ok}, 0);
        ASSERT_FALSE(hote_test::messages.empty());
        EXPECT_EQ(hote_test::messages.back().texte, a.ansi) << a.index;
        rempli[a.index] = true;
    }
    for (int i = 0; i < nb_textes; ++i) {
        if (!rempli[i]) {
            EXPECT_TRUE(textes[i].empty()) << i;
        }
    }
}

TEST_F(SolveurTest, WarningBoxOffersOkOrAbortAndIgnore)
{
    // The answers are used up in order, 1 for the first box and 3 for the second.
    hote_test::reponses = {1, 3};
    EXPECT_EQ(boite_avertissement("Revoyez la définition du modèle...", avertissement_ok), mr_ok);
    EXPECT_EQ(boite_avertissement("Arrêt du glissement", avertissement_abandon_ignorer),
              mr_abandonner);
    ASSERT_EQ(hote_test::messages.size(), 2u);
    EXPECT_EQ(hote_test::messages[0].type, 256);
    EXPECT_EQ(hote_test::messages[0].boutons, 1);
    // Abort is 64 and ignore 256; retry, 128, is not offered.
    EXPECT_EQ(hote_test::messages[1].boutons, 64 + 256);
    EXPECT_EQ(hote_test::messages[1].texte, "Arr\xEAt du glissement");
}

TEST(NombreEnTexte, FormatsByWidthAndDecimals)
{
    // The width is a minimum, not a limit: the shortened scientific form of 12345678.9 takes 12
    // characters for a width of 10. Zero decimals selects scientific form and a negative count
    // rounds to an integer as floor(x + 0.5) does, so -2.5 gives -2 and -2.6 gives -3. A value cut
    // to zero also loses its minus sign.
    const struct {
        double x;
        int32_t largeur;
        int32_t decimales;
        const char* texte;
    } cas[] = {
        {12345678.9, 10, 2, "  1.23457E+7"},  // beyond 10^5 - 1: shortened scientific
        {-12345678.9, 10, 2, " -1.23457E+7"},
        {1e15, 10, 2, "  1.00000E+15"},  // every exponent digit kept
        {99999.0, 10, 2, "  99999.00"},  // at the limit: fixed
        {0.0000004, 8, 3, "   0.000"},   // below 1e-6: zero
        {-0.0000004, 8, 3, "   0.000"},
        {3.14159, 8, 3, "   3.142"},
        {0.0, 6, 2, "  0.00"},
        {2.5, 5, -1, "    3"},  // halves upwards
        {-2.5, 5, -1, "   -2"},
        {-2.6, 5, -1, "   -3"},
        {1234.5, 12, 0, " 1.23450E+03"},  // scientific in the width
        {-1234.5, 12, 0, "-1.23450E+03"},
        {0.0, 10, 0, " 0.000E+00"},
        {42.0, 1, 2, "  4.2E+1"},  // too narrow: shortened scientific
    };
    for (const auto& c : cas)
        EXPECT_EQ(nombre_en_texte(c.x, c.largeur, c.decimales), c.texte)
            << c.x << " " << c.largeur << " " << c.decimales;
}

TEST(NombreEnTexte, UnreasonableArgumentsGiveABoundedText)
{
    EXPECT_LE(nombre_en_texte(1.0, 1 << 30, 1 << 30).size(), 400u);
    // In fixed form 1e308 has 309 digits before the point, 340 characters with 30 decimals, so a
    // small fixed buffer would not hold it.
    EXPECT_FALSE(nombre_en_texte(1e308, 400, 30).empty());
    EXPECT_FALSE(nombre_en_texte(std::numeric_limits<double>::quiet_NaN(), 8, 2).empty());
}

TEST(TexteAnsi, ConvertsUtf8AndKeepsWindows1252)
{
    // Input that is not well-formed UTF-8 keeps its bytes, so text already converted can pass
    // through again: in \xE9t\xE9 the first byte announces a three-byte sequence, but "t" cannot
    // continue it. A valid character with no Windows-1252 equivalent becomes a question mark.
    const struct {
        const char* entree;
        const char* sortie;
    } cas[] = {
        {"abc", "abc"},
        {"é°è", "\xE9\xB0\xE8"},
        {"€‚œŸ", "\x80\x82\x9C\x9F"},
        {"\xE9t\xE9", "\xE9t\xE9"},  // already Windows-1252
        {"日", "?"},
        {"\xC3", "\xC3"},                  // truncated sequence kept as a byte
        {"\xED\xA0\x80", "\xED\xA0\x80"},  // surrogate: not UTF-8
    };
    for (const auto& c : cas) EXPECT_EQ(texte_ansi(c.entree), c.sortie) << c.entree;
}
