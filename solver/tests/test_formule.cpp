// Tests of the solver's expression language: the table of valid and invalid texts, the value
// kept when a unit follows a number, and independence from the process locale.
#include "formule.h"

using namespace vorta;

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <numbers>
#include <string>

namespace {

struct Tcas_valide {
    const char* texte;
    double attendu;
};

// Several rules show only in the values. Powers group from the left: 2^3^2 is (2^3)^2 = 64, not
// 2^9 = 512. Angles are in degrees, case is ignored, and spaces vanish even inside a number or a
// name, so "3 4" is 34. A function may take a bare number, as in SQR3. FACT drops the fraction,
// 3.9 giving 3! = 6, and returns 1 for -2.
const Tcas_valide cas_valides[] = {
    {"45", 45.0},
    {".5", 0.5},
    {"+2", 2.0},
    {"2*-3", -6.0},
    {"2^3^2", 64.0},
    {"2^-1", 0.5},
    {"sin(30)", 0.5},
    {"SIN30", 0.5},
    {"COS(60)", 0.5},
    {"SIN(-30)", -0.5},
    {"ARCTAN(1)", 45.0},
    {"ARCSIN(1)", 90.0},
    {"ARCCOS(-1)", 180.0},
    {"ARCCOS(1)", 0.0},
    {"LOG(1000)", 3.0},
    {"LN(EXP(2))", 2.0},
    {"SQR3", 9.0},
    {"SQRT16", 4.0},
    {"PI", std::numbers::pi},
    {"PI2", std::numbers::pi},
    {"2*PI", 2.0 * std::numbers::pi},
    {"PI*2", 2.0 * std::numbers::pi},
    {"T", 0.0},
    {"FACT(5)", 120.0},
    {"FACT(3.9)", 6.0},
    {"FACT(-2)", 1.0},
    {"1E3", 1000.0},
    {"1E-3", 0.001},
    {"1.E2", 100.0},
    {"1 000", 1000.0},
    {"3 4", 34.0},
    {"ab s(-2)", 2.0},
    {"1-2-3", -4.0},
    {"8/2/2", 2.0},
    {"2+3*4", 14.0},
    {"(2+3)*4", 20.0},
    {"SH(0)+CH(0)+TH(0)", 1.0},
    {"TAN(45)", 1.0},
    {"FACT(170)", 7.257415615307994e306},
};

class Formule_valide : public ::testing::TestWithParam<Tcas_valide> {};

TEST_P(Formule_valide, DonneLaValeurAttendue)
{
    // No case expects -99, so a success that leaves the value unwritten fails. The tolerance is
    // absolute up to 1 and relative above, which FACT(170), near 7e306, needs.
    double valeur = -99.0;
    EXPECT_TRUE(evalue_formule(GetParam().texte, valeur)) << GetParam().texte;
    EXPECT_NEAR(valeur, GetParam().attendu, 1e-12 * std::max(1.0, std::abs(GetParam().attendu)))
        << GetParam().texte;
}

INSTANTIATE_TEST_SUITE_P(Table, Formule_valide, ::testing::ValuesIn(cas_valides));

// Some entries are near twins of valid ones: 2*.5 is refused though .5 alone is read, and SIN-30
// though SIN(-30) is. Others pass the range of a double: 171! is about 1.2e309, and EXP(710) about
// 2.2e308.
const char* const cas_invalides[] = {
    "TANH(1)",      "FACT(171)", "1/0",     "-2^2",     "0^2",      "SQRT(-1)", "ARCSIN(2)",
    "ARCCOS(-1.5)", "LN(0)",     "LOG(-1)", "EXP(710)", "SH(1000)", "(2",       "2)",
    "--3",          "2*",        "SIN-30",  "2*.5",     "1E",       "1E+",      "X",
    "2+",           "()",        "1E400",   "PI(2",     "2..5",
};

class Formule_invalide : public ::testing::TestWithParam<const char*> {};

TEST_P(Formule_invalide, EstRefusee)
{
    double valeur = 0.0;
    // False covers both an invalid text and a number followed by other text; only lit_formule
    // tells them apart.
    EXPECT_FALSE(evalue_formule(GetParam(), valeur)) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Table, Formule_invalide, ::testing::ValuesIn(cas_invalides));

TEST(Formule, TexteVideNeTouchePasLaValeur)
{
    double valeur = 7.0;
    EXPECT_FALSE(evalue_formule("", valeur));
    EXPECT_EQ(valeur, 7.0);
}

TEST(Formule, ValeurSuivieDUneUniteEstGardee)
{
    double valeur = 0.0;
    // The result is false, yet the leading number is stored, so a caller can keep 2.5. A text that
    // merely starts with a number, such as 2*.5, can still be invalid.
    EXPECT_FALSE(evalue_formule("2.5 ( kg )", valeur));
    EXPECT_EQ(valeur, 2.5);
    EXPECT_EQ(lit_formule("2.5 ( kg )", 0.0, valeur), Tlecture_formule::suivi_de_texte);
    EXPECT_EQ(lit_formule("2*.5", 0.0, valeur), Tlecture_formule::invalide);
}

TEST(Formule, ResultatNonFiniNeTouchePasLaValeur)
{
    double valeur = 3.0;
    EXPECT_EQ(lit_formule("EXP(1000)", 0.0, valeur), Tlecture_formule::invalide);
    // The hyperbolic tangent of 1000 is mathematically close to 1, but the text is refused all the
    // same. The 3.0 must survive both calls.
    EXPECT_EQ(lit_formule("TH(1000)", 0.0, valeur), Tlecture_formule::invalide);
    EXPECT_EQ(valeur, 3.0);
}

TEST(Formule, LeTempsEstLuDansT)
{
    double valeur = 0.0;
    // The second argument is the value T takes: 2 * 1.5 = 3.
    EXPECT_EQ(lit_formule("2*T", 1.5, valeur), Tlecture_formule::valide);
    EXPECT_EQ(valeur, 3.0);
}

TEST(Formule, LeTexteDeLAppelantNEstPasChange)
{
    const std::string texte = " .5 ";
    double valeur = 0.0;
    EXPECT_TRUE(evalue_formule(texte, valeur));
    EXPECT_EQ(texte, " .5 ");
}

// Restores the process locale even when an expectation fails.
class Locale_francaise : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A null locale only queries the current name. It is copied because the next setlocale
        // call may overwrite the returned string.
        ancienne_ = std::setlocale(LC_ALL, nullptr);
        // When the locale is not installed, setlocale returns null and changes nothing; the test
        // is skipped and TearDown still runs.
        if (std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr) GTEST_SKIP() << "fr_FR.UTF-8 absent";
    }
    void TearDown() override { std::setlocale(LC_ALL, ancienne_.c_str()); }

private:
    std::string ancienne_;
};

TEST_F(Locale_francaise, LePointResteLeSeparateur)
{
    double valeur = 0.0;
    EXPECT_TRUE(evalue_formule("1.25E1", valeur));
    EXPECT_EQ(valeur, 12.5);
    EXPECT_TRUE(evalue_formule(".5+0.25", valeur));
    EXPECT_EQ(valeur, 0.75);
    // The comma, the decimal separator of this locale, ends the number: 1 is stored and ",5"
    // counts as following text.
    EXPECT_EQ(lit_formule("1,5", 0.0, valeur), Tlecture_formule::suivi_de_texte);
    EXPECT_EQ(valeur, 1.0);
}

}  // namespace
