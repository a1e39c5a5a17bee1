// Error log "tvk.err" of the working directory: one block per failure, appended, naming the
// mechanism, the position and the routine; texts in Windows-1252 with CR LF line ends.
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

// "Date: " line: short date and long time of the moment.
std::string ligne_date()
{
    const std::time_t maintenant = std::time(nullptr);
    std::tm t{};
    localtime_r(&maintenant, &t);
    char texte[64];
    std::strftime(texte, sizeof texte, "Date: %d/%m/%Y ; %H:%M:%S", &t);
    return texte;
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
