// Failure frame and error log: a failure inside an export gives the failure value and exactly
// one well-formed "tvk.err" block; non-finite values count as failures; the log only grows.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <regex>
#include <string>

#include "cadre.h"
#include "echec.h"
#include "solveur_test.h"

using namespace vorta;

namespace {

// One block: two empty lines, 54 dashes, date, mechanism, position and the last line, each
// ending with CR LF; Windows-1252 text (é = E9, ° = B0).
std::regex bloc(const std::string& mecanisme, int position, const std::string& derniere)
{
    // Puts a backslash before each character with a meaning in a regular expression. Without it
    // the dot of "bielle.VOR" would match any character.
    const auto echappe = [](const std::string& t) {
        return std::regex_replace(t, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    };
    // The date and time are left open, and the rest must match to the byte. Used with regex_match,
    // the pattern also proves that the log holds this one block and nothing else. The literals are
    // cut after an escape such as \xE9 when the next letter is a hexadecimal digit, which the
    // escape would swallow.
    return std::regex(
        "\r\n\r\n-{54}\r\n"
        "Date: [^\r]+ ; [^\r]+\r\n"
        "M\xE9"
        "canisme:  " +
        echappe(mecanisme) +
        "\r\n"
        "Position n\xB0 " +
        std::to_string(position) + "\r\n" + echappe(derniere) + "\r\n");
}

// Sets LC_ALL for the life of the object, then puts back what the environment held.
class Tenvironnement_locale {
public:
    explicit Tenvironnement_locale(const char* locale)
    {
        // The value is copied at once, since the setenv below may overwrite the storage the
        // pointer refers to.
        if (const char* avant = std::getenv("LC_ALL")) avant_ = avant;
        setenv("LC_ALL", locale, 1);
    }
    ~Tenvironnement_locale()
    {
        // An empty optional means the variable was not set, a different state from set but empty,
        // so it is removed rather than set to nothing.
        if (avant_)
            setenv("LC_ALL", avant_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    // A copy would put the old value back a second time, perhaps while another object still relies
    // on its own setting.
    Tenvironnement_locale(const Tenvironnement_locale&) = delete;
    Tenvironnement_locale& operator=(const Tenvironnement_locale&) = delete;

private:
    std::optional<std::string> avant_;
};

// Today's date in the given format, to compare with the log. The buffer leaves ample room for the
// ten characters of a date such as 31/12/2024.
std::string aujourd_hui(const char* format)
{
    const std::time_t maintenant = std::time(nullptr);
    std::tm t{};
    localtime_r(&maintenant, &t);
    char texte[32];
    std::strftime(texte, sizeof texte, format, &t);
    return texte;
}

}  // namespace

// The date line follows the user's locale, not the process's: French writes the day first and
// a 24-hour time, American English the month first and a 12-hour time with its AM or PM.
TEST_F(SolveurTest, TheLogsDateFollowsTheUsersLocale)
{
    // The date is compared as a value and the time only by its shape, as the clock moves on
    // between the log entry and the check.
    const struct {
        const char* locale;
        const char* date;
        const char* heure;
    } cas[] = {
        {"fr_FR.UTF-8", "%d/%m/%Y", R"(\d\d:\d\d:\d\d)"},
        {"en_US.UTF-8", "%m/%d/%Y", R"(\d\d:\d\d:\d\d (AM|PM))"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.locale);
        // The log is removed for each case, otherwise the search below would find the date written
        // for the first locale.
        std::filesystem::remove(dossier + "tvk.err");
        {
            // The inner block ends the change of environment before the checks, so a failed ASSERT
            // cannot leave the locale changed for later tests.
            const Tenvironnement_locale locale(c.locale);
            journal_erreur("Essai");
        }
        const std::string texte = journal();
        std::smatch ligne;
        ASSERT_TRUE(std::regex_search(texte, ligne, std::regex("Date: ([^\r]+) ; ([^\r]+)\r\n")))
            << texte;
        EXPECT_EQ(ligne[1].str(), aujourd_hui(c.date));
        EXPECT_TRUE(std::regex_match(ligne[2].str(), std::regex(c.heure))) << ligne[2].str();
    }
}

TEST_F(SolveurTest, FailureInsideAnExportWritesOneBlock)
{
    // The tag is given in UTF-8 and the log expected in Windows-1252, so the é is two bytes here
    // and the single byte E9 there. The return type is spelled out because a body that only throws
    // would be deduced as void.
    const int32_t resultat = cadre_export(
        "Ajoute_pièce", -1, []() -> int32_t { throw echec_calcul("Division par zéro"); });
    EXPECT_EQ(resultat, -1);
    EXPECT_TRUE(
        std::regex_match(journal(), bloc(dossier + "bielle.VOR", -1,
                                         "Exception:  Division par z\xE9ro, dans la proc\xE9"
                                         "dure Ajoute_pi\xE8"
                                         "ce")));
}

TEST_F(SolveurTest, ExportThatFailsReturnsItsFailureValue)
{
    // The failure value belongs to each export: here it is 0, while the next one fails with -1.
    // Both must still write a block.
    EXPECT_EQ(resultat_hyperstaticite(1, nullptr), 0);
    EXPECT_EQ(modifie_piece(1, nullptr), -1);
    const std::string texte = journal();
    // After the dashes, a block has four lines: the date, the mechanism, the position and the
    // failure. The pattern asks for exactly two such blocks.
    const std::regex deux_blocs("(\r\n\r\n-{54}\r\n[^\r]*\r\n[^\r]*\r\n[^\r]*\r\n[^\r]*\r\n){2}");
    EXPECT_TRUE(std::regex_match(texte, deux_blocs));
    EXPECT_NE(texte.find("dans la proc\xE9"
                         "dure resultat_hyperstaticite\r\n"),
              std::string::npos);
    EXPECT_NE(texte.find("dans la proc\xE9"
                         "dure Modifie_pi\xE8"
                         "ce\r\n"),
              std::string::npos);
}

TEST_F(SolveurTest, NullRecordIsAFailureOfTheExport)
{
    // The null address comes back as the export's own failure value, with a logged message,
    // instead of ending the process.
    EXPECT_EQ(init_donnees(nullptr), -1);
    EXPECT_TRUE(
        std::regex_match(journal(), bloc(dossier + "bielle.VOR", -1,
                                         std::string("Exception:  ") + message_adresse_nulle +
                                             ", dans la proc\xE9"
                                             "dure Init_donnees")));
}

TEST_F(SolveurTest, NonFiniteValuesRaiseTheFailuresOfFloatingPointTraps)
{
    // Both infinities give the same overflow message, while a NaN is an invalid operation.
    const struct {
        double valeur;
        const char* message;
    } cas[] = {
        {std::numeric_limits<double>::quiet_NaN(), message_operation_invalide},
        {std::numeric_limits<double>::infinity(), message_depassement},
        {-std::numeric_limits<double>::infinity(), message_depassement},
    };
    for (const auto& c : cas) {
        const double x = c.valeur;
        // The conversion to an integer is never reached: verifie_fini throws first, and the frame
        // turns the exception into -1.
        EXPECT_EQ(cadre_export("Position_suivante", -1,
                               [&] { return static_cast<int32_t>(verifie_fini(x)); }),
                  -1);
        EXPECT_NE(journal().find(std::string("Exception:  ") + c.message), std::string::npos);
    }
    // A finite value comes through unchanged, so the check can be placed inside an expression.
    EXPECT_EQ(verifie_fini(2.5), 2.5);
}

TEST_F(SolveurTest, LogWithoutAFailureNamesTheRoutine)
{
    // The position set here must come out in the block, which shows that the log reads the current
    // state of the calculation.
    vorta::calcul.numero_position = 12;
    // Called outside any exception, the log has no message to quote and uses the "Erreur dans"
    // wording in place of "Exception:".
    journal_erreur("Resolution_globale");
    EXPECT_TRUE(std::regex_match(journal(), bloc(dossier + "bielle.VOR", 12,
                                                 "Erreur dans la proc\xE9"
                                                 "dure Resolution_globale")));
}

TEST_F(SolveurTest, FailureOfAnUnknownKindIsLogged)
{
    // An int is not a standard exception and carries no text, so it exercises the last resort of
    // the frame.
    EXPECT_EQ(cadre_export("R_a_Z", -1, []() -> int32_t { throw 3; }), -1);
    EXPECT_NE(journal().find("Exception:  Exception inconnue, dans la proc\xE9"
                             "dure R_a_Z\r\n"),
              std::string::npos);
}

TEST_F(SolveurTest, LogAppendsBlocks)
{
    journal_erreur("Premier");
    journal_erreur("Second");
    const std::string texte = journal();
    // A search backwards limited to position 0 is a test of how the text begins.
    EXPECT_EQ(texte.rfind("\r\n\r\n---", 0), 0u) << "the file starts with two empty lines";
    EXPECT_LT(texte.find("Premier"), texte.find("Second"));
    // A block has seven line ends: two for the empty lines, then the dashes, date, mechanism,
    // position and failure. Two blocks give 14.
    EXPECT_EQ(std::count(texte.begin(), texte.end(), '\n'), 14);
}

TEST_F(SolveurTest, UnwritableLogLosesTheBlockButNotTheResult)
{
    // Opening a file for writing does not create a missing directory, so the block cannot be
    // written. The export must still return its failure value.
    vorta::mecanisme.repertoire_travail = dossier + "absent/";
    EXPECT_EQ(cadre_export("R_a_Z", -1, []() -> int32_t { throw echec_calcul("x"); }), -1);
    EXPECT_TRUE(journal().empty());
}

TEST_F(SolveurTest, UnavailableWorkFailsWithAClearMessage)
{
    // The lambda has no return statement because non_disponible does not come back: it throws. The
    // log then holds both the name of the missing work and the tag of the export.
    EXPECT_EQ(cadre_export("Regroupement_liaisons", -1,
                           []() -> int32_t { vorta::non_disponible("regroupemt_lsn"); }),
              -1);
    EXPECT_NE(journal().find("Fonction non disponible dans cette version du solveur : "
                             "regroupemt_lsn, dans la proc\xE9"
                             "dure Regroupement_liaisons"),
              std::string::npos);
}

// An export given a null record fails with -1 and names itself in the log by its tag (the
// tags are Windows-1252 in the file).
TEST_F(SolveurTest, EachExportNamesItselfByItsTag)
{
    // Lambdas without a capture convert to plain function pointers, which lets exports with
    // different parameters share one table.
    const struct {
        const char* tag;
        int32_t (*appel)();
    } cas[] = {
        {"Init_donnees", [] { return init_donnees(nullptr); }},
        {"Ajoute_pi\xE8"
         "ce",
         [] { return ajoute_piece(nullptr); }},
        {"Modifie_pi\xE8"
         "ce",
         [] { return modifie_piece(1, nullptr); }},
        {"Ajoute_liaison", [] { return ajoute_liaison(nullptr); }},
        {"Ajoute_effort", [] { return ajoute_effort(nullptr); }},
        {"Modifie_effort", [] { return modifie_effort(1, nullptr); }},
        {"Ajoute_type_etude",
         [] {
             // The result of this export is not used: the lambda supplies the -1, so for this
             // entry only the tag in the log is put to the test.
             ajoute_type_etude(nullptr);
             return -1;
         }},
        {"Info_structure", [] { return info_structure(nullptr); }},
        {"Verification_donn\xE9"
         "es",
         [] { return verification_donnees(nullptr); }},
        {"Analyse_preliminaire", [] { return analyse_preliminaire(nullptr); }},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(c.appel(), -1) << c.tag;
        const std::string texte = journal();
        // The log grows from case to case, so only its end is compared: the last block is the one
        // just written.
        const std::string fin = std::string(
                                    ", dans la proc\xE9"
                                    "dure ") +
                                c.tag + "\r\n";
        // With a shorter log the unsigned subtraction below would wrap, and substr would throw
        // instead of reporting which tag failed.
        ASSERT_GE(texte.size(), fin.size()) << c.tag;
        EXPECT_EQ(texte.substr(texte.size() - fin.size()), fin) << c.tag;
    }
}
