// Robustness of the solver's text readers: damaged copies of valid mechanism, initial-condition
// files and formulas must be read or refused through the exports, a refusal with its message.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "formule.h"
#include "platform/tests/mutations.h"
#include "solveur_test.h"

using namespace vorta;

namespace {

// Damaged copies per valid file: enough for every kind of damage to hit most lines.
constexpr std::size_t copies_par_fichier = 800;
constexpr std::size_t copies_par_formule = 800;
constexpr std::size_t copies_par_etude = 600;

const char* const fichiers_dat[] = {
    "solver/tests/data/quatre_barres.DAT",
    "solver/tests/data/bielle_manivelle.DAT",
    "examples/slider-crank/slider-crank.DAT",
    "examples/four-bar/four-bar.DAT",
};

// A mechanism and the initial-condition file that goes with it. Only the .vsc half is damaged, so
// a refusal comes from that file and not from the mechanism.
struct exemple_etude {
    const char* dat;
    const char* vsc;
};
const exemple_etude exemples_etude[] = {
    {"examples/slider-crank/slider-crank.DAT", "examples/slider-crank/slider-crank.vsc"},
    {"examples/driven-slider/driven-slider.DAT", "examples/driven-slider/driven-slider.vsc"},
    {"examples/four-bar/four-bar.DAT", "examples/four-bar/four-bar.vsc"},
};

std::string source(const char* relatif)
{
    return hote_test::lit_fichier(std::string(TORVIK_SOURCE_DIR) + "/" + relatif);
}

void ecrit(const std::string& chemin, const std::string& octets)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // reader then opens a complete file. Truncation keeps the tail of a longer earlier copy from
    // surviving.
    std::ofstream(chemin, std::ios::binary | std::ios::trunc) << octets;
}

// Sizes of the global model at one moment. The defaulted comparison lets a test check all three
// counts in one expectation.
struct comptes {
    int32_t pieces, liaisons, efforts;
    bool operator==(const comptes&) const = default;
};

// The study just read starts and runs its first two positions, or is refused.
void calcule_deux_positions(const char* fichier, std::size_t copie)
{
    // Refusal is an accepted outcome at each of the three stages, so the function just returns on
    // it. What is tested is that a damaged but readable study gives a clean code here and that the
    // later calls come back at all.
    const int32_t calcul = init_calcul();
    EXPECT_TRUE(calcul == 0 || calcul == -1) << fichier << ", copie " << copie;
    if (calcul != 0) return;
    analyse_struct analyse{};
    if (verification_donnees(&analyse) != 0) return;
    for (int32_t position = 0; position < 2; ++position) {
        if (position_suivante(position, nullptr) < 0) return;
    }
}

comptes comptes_du_modele()
{
    return {vorta::mecanisme.nb_pieces, vorta::mecanisme.nb_liaisons, vorta::mecanisme.nb_efforts};
}

class Robustesse : public SolveurTest {
protected:
    // Reads the file through the export; the result is a success or the failure code.
    int32_t lit_mecanisme(const std::string& chemin)
    {
        // The host is reset before each read because the caller takes a non-empty message list as
        // proof that this very read reported its refusal.
        hote_test::reinitialise();
        const int32_t statut = lecture_fichier_mecanisme(chemin.c_str());
        EXPECT_TRUE(statut == 0 || statut == -1) << statut;
        return statut;
    }
};

}  // namespace

// A damaged file is read or refused with a message; a refused one keeps what the model held,
// beside the blocks read before its fault.
TEST_F(Robustesse, FichiersMecanismeAbimesLusOuRefusesAvecUnMessage)
{
    const std::string chemin = dossier + "abime.DAT";
    // Fixed seeds, 1 to 4 for the four files, so the file and copy number printed by a failure are
    // enough to find the case again.
    std::uint32_t graine = 1;
    for (const char* fichier : fichiers_dat) {
        tvk_test::Mutator mutations(source(fichier), graine++);
        for (std::size_t k = 0; k < copies_par_fichier; ++k) {
            ASSERT_EQ(R_a_Z(), 0);
            // Every other copy is read over a model already holding the valid file.
            if (k % 2 == 1) {
                ASSERT_EQ(lit_mecanisme(std::string(TORVIK_SOURCE_DIR) + "/" + fichier), 0);
            }
            // Taken after the optional reload: for odd k these are the valid file's counts, for
            // even k those left by R_a_Z. Taken any earlier, the check would miss a refused read
            // that drops part of the loaded model.
            const comptes avant = comptes_du_modele();
            ecrit(chemin, mutations.Next());
            // An accepted copy may change the counts freely, since the damage can leave a smaller
            // yet valid mechanism. The checks below hold for refusals only.
            if (lit_mecanisme(chemin) == 0) continue;
            const comptes apres = comptes_du_modele();
            EXPECT_GE(apres.pieces, avant.pieces) << fichier << ", copie " << k;
            EXPECT_GE(apres.liaisons, avant.liaisons) << fichier << ", copie " << k;
            EXPECT_GE(apres.efforts, avant.efforts) << fichier << ", copie " << k;
            EXPECT_FALSE(hote_test::messages.empty()) << fichier << ", copie " << k;
        }
    }
}

// Each mechanism is read and analysed once, then all its damaged .vsc copies are read over that
// same model. State left by one copy's calculation is therefore carried into the next read.
TEST_F(Robustesse, ConditionsInitialesAbimeesLuesOuRefusees)
{
    std::uint32_t graine = 100;
    for (const exemple_etude& exemple : exemples_etude) {
        ASSERT_EQ(R_a_Z(), 0);
        const std::string mecanisme = dossier + "etude.DAT";
        ecrit(mecanisme, source(exemple.dat));
        ASSERT_EQ(lit_mecanisme(mecanisme), 0);
        analyse_struct analyse{};
        ASSERT_EQ(analyse_preliminaire(&analyse), 0);
        const comptes avant = comptes_du_modele();
        tvk_test::Mutator mutations(source(exemple.vsc), graine++);
        for (std::size_t k = 0; k < copies_par_etude; ++k) {
            // The reader takes no path, so the copy is written beside etude.DAT under the same
            // base name.
            ecrit(dossier + "etude.vsc", mutations.Next());
            hote_test::reinitialise();
            const int32_t statut = lecture_conditions_initiales();
            EXPECT_TRUE(statut == 0 || statut == -1) << exemple.vsc << ", copie " << k;
            // Holds for accepted and refused copies alike. As the check precedes the calculation,
            // it also catches counts altered by the previous copy's calculation.
            EXPECT_EQ(comptes_du_modele(), avant);
            if (statut == 0) calcule_deux_positions(exemple.vsc, k);
        }
    }
}

TEST(RobustesseFormule, FormulesAbimeesValeesOuRefusees)
{
    const char* const formules[] = {
        "2*SIN(30)+SQRT(16)/(1+T)^2-LN(EXP(1))+FACT(5)",
        "-ARCCOS(0.5)*PI/180+ARCTAN(1)-ARCSIN(-0.25)+ABS(-3.5E-2)",
        "(SH(1)+CH(2))/TH(0.5)+LOG(100)*SQR(3)-TAN(45)+COS(60)",
        "1.5E+003 ( kg )",
    };
    std::uint32_t graine = 200;
    for (const char* formule : formules) {
        tvk_test::Mutator mutations(formule, graine++);
        for (std::size_t k = 0; k < copies_par_formule; ++k) {
            const std::string texte = mutations.Next();
            double valeur = 0.0;
            const Tlecture_formule lu = lit_formule(texte, 0.5, valeur);
            // Only the invalide result excuses a NaN or an infinity: a damaged formula that still
            // parses but overflows or divides by zero must be refused too.
            if (lu != Tlecture_formule::invalide) {
                EXPECT_TRUE(std::isfinite(valeur)) << texte;
            }
        }
    }
}

// Three ways to nest are tried, namely parentheses, function names without parentheses and
// repeated signs, because a depth limit on one of them would not bound the others. Exhausting the
// stack would end the whole test program rather than fail one expectation. The first row guards
// the other side: 100 levels must still be read.
TEST(RobustesseFormule, ImbricationProfondeRefuseeSansEpuiserLaPile)
{
    struct cas {
        std::string texte;
        Tlecture_formule attendu;
    };
    const cas table[] = {
        {std::string(100, '(') + "2" + std::string(100, ')'), Tlecture_formule::valide},
        {std::string(100000, '(') + "2" + std::string(100000, ')'), Tlecture_formule::invalide},
        {[] {
             // Built in a loop because the std::string repeat constructor used in the other rows
             // repeats a single character, not a word.
             std::string texte;
             for (int k = 0; k < 50000; ++k) texte += "SIN";
             return texte + "0";
         }(),
         Tlecture_formule::invalide},
        {std::string(100000, '-') + "1", Tlecture_formule::invalide},
    };
    for (const cas& c : table) {
        double valeur = 0.0;
        // The excerpt keeps a failure readable, as the second text is 200001 characters long.
        EXPECT_EQ(lit_formule(c.texte, 0.0, valeur), c.attendu) << c.texte.substr(0, 20);
    }
}
