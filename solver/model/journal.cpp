// Error log "tvk.err" of the working directory: one block per failure, appended, naming the
// mechanism, the position and the routine; texts in Windows-1252 with CR LF line ends.
#include <langinfo.h>
#include <locale.h>

#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "echec.h"
#include "messages.h"
#include "module_state.h"

namespace vorta {

namespace {

constexpr const char* nom_journal = "tvk.err";
constexpr const char* fin_ligne = "\r\n";

// Message of the failure being handled, or false when no failure is being handled.
bool message_echec_en_cours(std::string& message)
{
    const std::exception_ptr echec = std::current_exception();
    if (!echec) return false;
    try {
        std::rethrow_exception(echec);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Exception inconnue";
    }
    return true;
}

// Time formats of the user's locale (LC_ALL, LC_TIME, LANG), read afresh at each block as a
// program started from the user's session would; the C formats when that locale is unknown.
class Tlocale_heure {
public:
    Tlocale_heure() : locale_(newlocale(LC_TIME_MASK, "", locale_t{}))
    {
        if (locale_ == locale_t{}) locale_ = newlocale(LC_TIME_MASK, "C", locale_t{});
    }
    ~Tlocale_heure()
    {
        if (locale_ != locale_t{}) freelocale(locale_);
    }
    Tlocale_heure(const Tlocale_heure&) = delete;
    Tlocale_heure& operator=(const Tlocale_heure&) = delete;

    // The moment in the item's format (D_FMT the short date, T_FMT the long time).
    std::string texte(nl_item format, const std::tm& moment) const
    {
        if (locale_ == locale_t{}) return {};
        char texte[128];
        const std::size_t n =
            strftime_l(texte, sizeof texte, nl_langinfo_l(format, locale_), &moment, locale_);
        return std::string(texte, n);
    }

private:
    locale_t locale_;
};

// "Date: " line: the moment in the user's short date format and long time format.
std::string ligne_date()
{
    const std::time_t maintenant = std::time(nullptr);
    std::tm t{};
    localtime_r(&maintenant, &t);
    const Tlocale_heure locale;
    return "Date: " + locale.texte(D_FMT, t) + " ; " + locale.texte(T_FMT, t);
}

std::string bloc(const std::string& procedure)
{
    std::string message;
    const std::string derniere = message_echec_en_cours(message)
                                     ? "Exception:  " + message + ", dans la procédure " + procedure
                                     : "Erreur dans la procédure " + procedure;
    const std::string lignes[] = {
        "",
        "",
        std::string(54, '-'),
        ligne_date(),
        "Mécanisme:  " + mecanisme.fichier_mecanisme,
        "Position n° " + std::to_string(calcul.numero_position),
        derniere,
    };
    std::string texte;
    for (const std::string& ligne : lignes) texte += texte_ansi(ligne) + fin_ligne;
    return texte;
}

}  // namespace

void journal_erreur(const std::string& procedure) noexcept
{
    try {
        const std::string texte = bloc(procedure);
        const std::filesystem::path chemin = mecanisme.repertoire_travail + nom_journal;
        std::error_code erreur;
        const bool existait = std::filesystem::exists(chemin, erreur);
        {
            std::ofstream fichier(chemin, std::ios::binary | std::ios::app);
            fichier << texte;
        }
        // A disk that takes nothing: no log made empty by this attempt.
        if (!existait && std::filesystem::file_size(chemin, erreur) == 0 && !erreur)
            std::filesystem::remove(chemin, erreur);
    } catch (...) {
        // The log cannot be written: the block is lost and the caller reports its failure.
    }
}

void non_disponible(const char* fonction)
{
    throw echec_calcul(std::string("Fonction non disponible dans cette version du solveur : ") +
                       fonction);
}

}  // namespace vorta
