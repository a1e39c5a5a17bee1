// The 50 exported functions of the solver: each runs its work inside the failure frame under
// its error-log tag and dispatches to the interface, joint and analysis code.
#include "vorta64.h"

#include "assemblage.h"
#include "cadre.h"
#include "choix_etude.h"
#include "conditions_etude.h"
#include "deroulement.h"
#include "donnees.h"
#include "lecture_dat.h"
#include "liaison.h"
#include "lois_efforts.h"
#include "mise_en_calcul.h"
#include "mobilite.h"
#include "module_state.h"
#include "piece.h"
#include "reduction_hyperstatique.h"
#include "regroupement.h"
#include "sequences.h"
#include "structure.h"
#include "valeurs_prm.h"

using namespace vorta;

namespace {

// Failure value of the int32_t exports, and also what several refusals return without raising
// anything, so -1 alone does not imply a log block. It is not the lowest status: an add that runs
// out of memory gives -2.
constexpr int32_t echec = -1;

}  // namespace

extern "C" {

const vorta64_version_struct vorta64_version = {4, 1, 1, 0};

// Set-up and tear-down.

int32_t init_donnees(const donnees_init_struct* donnees)
{
    // The address is checked inside the lambda, so a null record is raised within the frame and
    // ends as a logged -1. Checked before the call to cadre_export, the exception would leave the
    // export itself.
    return cadre_export("Init_donnees", echec,
                        [&] { return installe_donnees(enregistrement(donnees)); });
}

int32_t R_a_Z()
{
    return cadre_export("R_a_Z", echec, [] {
        remise_a_zero();
        return 0;
    });
}

int32_t end_donnees()
{
    return cadre_export("End_données", echec, [] {
        termine_donnees();
        return 0;
    });
}

int32_t msg_callback(fonction_message fonction)
{
    // The function is stored as received, without a null test. Success is 1 here, not 0 as in
    // spl_callback. The wrapper is noexcept, so a body that raised would end the process instead
    // of returning a status.
    return export_sans_cadre([&] {
        mecanisme.message_hote = fonction;
        return 1;
    });
}

int32_t spl_callback(const fonction_courbe* adresse)
{
    return export_sans_cadre([&] {
        // The argument is the address of a function value, not the function itself. A null address
        // is refused with -1, without a log block, and the callback already stored stays in place.
        if (adresse == nullptr) return echec;
        mecanisme.courbe_hote = *adresse;
        return 0;
    });
}

// Model edits.

int32_t ajoute_piece(const piece_struct* piece)
{
    return cadre_export("Ajoute_pièce", echec,
                        [&] { return nouvelle_piece(enregistrement(piece)); });
}

int32_t modifie_piece(int32_t n, const piece_struct* piece)
{
    // The existing part is re-initialised in place and keeps its number.
    return cadre_export("Modifie_pièce", echec,
                        [&] { return change_piece(n, enregistrement(piece)); });
}

int32_t supprime_piece(int32_t n)
{
    // Refused with -1, and no log block from this frame, while a joint or load still names part n.
    // Those objects have to be removed or changed first.
    return cadre_export("Supprime_pièce", echec, [&] { return retire_piece(n); });
}

int32_t ajoute_liaison(const liaison_struct* liaison)
{
    // The record is judged before the table grows, so a refused joint gives -1 without a slot
    // being taken.
    return cadre_export("Ajoute_liaison", echec,
                        [&] { return nouvelle_liaison_hote(enregistrement(liaison)); });
}

int32_t modifie_liaison(int32_t n, const liaison_struct* liaison)
{
    // Joint n keeps its number whether its object is re-initialised or replaced by one of another
    // class. The replacement enters the table only once its own initialisation has returned a
    // status that is not negative.
    return cadre_export("Modifie_liaison", echec,
                        [&] { return change_liaison_hote(n, enregistrement(liaison)); });
}

int32_t supprime_liaison(int32_t n)
{
    return cadre_export("Supprime_liaison", echec, [&] {
        supprime_element(mecanisme.liaisons, mecanisme.nb_liaisons, n);
        return 0;
    });
}

int32_t ajoute_effort(const effort_struct* effort)
{
    // A load may name a joint, which has to be in the table already. With 2 joints, a record
    // naming joint 3 is initialised as if it named none.
    return cadre_export("Ajoute_effort", echec,
                        [&] { return nouvel_effort(enregistrement(effort)); });
}

int32_t modifie_effort(int32_t n, const effort_struct* effort)
{
    return cadre_export("Modifie_effort", echec,
                        [&] { return change_effort(n, enregistrement(effort)); });
}

int32_t supprime_effort(int32_t n)
{
    return cadre_export("Supprime_effort", echec, [&] {
        supprime_element(mecanisme.efforts, mecanisme.nb_efforts, n);
        return 0;
    });
}

// Study and choices.

void ajoute_type_etude(const type_etude_struct* etude)
{
    // Without a result to return, a failure such as a null record shows only in the error log.
    cadre_export("Ajoute_type_etude", [&] { fixe_type_etude(enregistrement(etude)); });
}

int32_t info_mobilite(int32_t n, mobilite_struct* mobilite)
{
    // The reading frame fits although a record is written: it belongs to the host, and the model
    // is not counted as changed.
    return cadre_lecture("Info_mobilité", echec,
                         [&] { return lit_mobilite_proposee(n, enregistrement(mobilite)); });
}

int32_t info_mobilite2(int32_t n, mobilite_struct* mobilite)
{
    return cadre_lecture("Info_mobilité2", echec,
                         [&] { return lit_mobilite_choisie(n, enregistrement(mobilite)); });
}

int32_t ajoute_mobilite(int32_t n, const mobilite_struct* mobilite)
{
    return cadre_export("Ajoute_mobilité", echec,
                        [&] { return enregistre_mobilite(n, enregistrement(mobilite)); });
}

int32_t info_hyperstaticite(int32_t n, hyper_struct* hyper)
{
    return cadre_lecture("Info_hyperstaticité", echec,
                         [&] { return lit_hyperstaticite_proposee(n, enregistrement(hyper)); });
}

int32_t ajoute_hyperstaticite(int32_t n, const hyper_struct* hyper)
{
    return cadre_export("Ajoute_hyperstaticité", echec,
                        [&] { return enregistre_hyperstaticite(n, enregistrement(hyper)); });
}

int32_t test_mobilite()
{
    // Goes through the modifying frame, so each call counts as a change of the model even when the
    // check finds nothing wrong.
    return cadre_export("test_mobilite", echec, [] { return verifie_mobilites(); });
}

int32_t test_hyperstaticite()
{
    return cadre_export("test_hyperstaticite", echec,
                        [] { return compte_composantes_incorrectes(); });
}

int32_t analyse_hyperstaticite(const int32_t* parametres, int32_t degre_max)
{
    // The log tag differs from the export's name; search the error log for this text.
    return cadre_export("Reduire_hyperstaticite", echec,
                        [&] { return analyse_hyperstatique(parametres, degre_max); });
}

int32_t resultat_hyperstaticite(int32_t n, solution_hyper_struct* solution)
{
    // The failure value is 0 here, not -1: a null solution gives 0 and a log block.
    return cadre_lecture("resultat_hyperstaticite", 0,
                         [&] { return copie_solution_hyperstatique(n, enregistrement(solution)); });
}

int32_t regroupemt_lsn(const liaison_struct* a, const liaison_struct* b, liaison_struct* sortie)
{
    // The three addresses are checked before regroupe_liaisons starts, so a null one leaves sortie
    // unwritten.
    return cadre_export("Regroupement_liaisons", echec, [&] {
        return regroupe_liaisons(enregistrement(sortie), enregistrement(a), enregistrement(b));
    });
}

int32_t test_modele_dynamique()
{
    // The qualifier names the function that does the work, as opposed to the export of the same
    // name around it.
    return cadre_export("Test_modele_dynamique", echec,
                        [] { return vorta::test_modele_dynamique(mecanisme, calcul); });
}

int32_t test_modele_statique(int32_t montre)
{
    return cadre_export("Test_modele_statique", echec, [&] {
        return vorta::test_modele_statique(mecanisme, calcul, montre != 0);
    });
}

// Structure queries.

int32_t nombre_chaines_fermees()
{
    return cadre_lecture("nombre_chaines_fermees", echec, [] { return nombre_fermees(); });
}

int32_t nombre_chaines_ouvertes()
{
    return cadre_lecture("nombre_chaines_ouvertes", echec, [] { return nombre_ouvertes(); });
}

int32_t longueur_chaine_fermee(int32_t n)
{
    // A number outside the closed chains gives -1 without a log block. A chain whose length does
    // not fit its joint array raises a failure and is logged.
    return cadre_lecture("longueur_chaine_fermee", echec, [&] { return longueur_fermee(n); });
}

int32_t longueur_chaine_ouverte(int32_t n)
{
    // Open chains are numbered from 1 after the closed ones: with 5 chains of which 3 are closed,
    // open chain 1 is chain 4 and n = 3 is refused.
    return cadre_lecture("Longueur_chaine_ouverte", echec, [&] { return longueur_ouverte(n); });
}

int32_t liste_chaine_fermee(int32_t n, int32_t* tableau, int64_t indice_max)
{
    // Joints start at tableau[1], so a chain of 4 needs indice_max of at least 4, hence 5
    // elements. A failure in the copy is caught by the inner frame, logged once as Liste_chaine,
    // and reaches this frame as a plain -1.
    return cadre_lecture("liste_chaine_fermee", echec,
                         [&] { return liste_fermee(n, tableau, indice_max); });
}

int32_t liste_chaine_ouverte(int32_t n, int32_t* tableau, int64_t indice_max)
{
    return cadre_lecture("liste_chaine_ouverte", echec,
                         [&] { return liste_ouverte(n, tableau, indice_max); });
}

int32_t info_structure(structure_struct* structure)
{
    return cadre_lecture("Info_structure", echec, [&] {
        // No array size is passed: the host must give entry c, from 1, room for the chain's length
        // plus one, since index 0 receives the length. Every entry is tested for null before the
        // first write.
        ecrit_structure(enregistrement(structure));
        return 0;
    });
}

int32_t info_structure_simple(int32_t n, int32_t* tableau)
{
    // Shares its log tag with info_structure. Here n runs over closed then open chains together,
    // and joints start at tableau[0], not 1.
    return cadre_lecture("Info_structure", echec, [&] { return ecrit_chaine_simple(n, tableau); });
}

// Analyses.

int32_t analyse_preliminaire(analyse_struct* analyse)
{
    return cadre_export("Analyse_preliminaire", echec, [&] {
        return vorta::analyse_preliminaire(mecanisme, calcul, enregistrement(analyse));
    });
}

int32_t analyse_secondaire()
{
    return cadre_export("analyse_secondaire", echec,
                        [] { return vorta::analyse_secondaire(mecanisme, calcul); });
}

void evolution_mecanisme()
{
    cadre_export("evolution_mecanisme", [] { vorta::evolution_mecanisme(mecanisme, calcul); });
}

int32_t lecture_fichier_mecanisme(const char* fichier)
{
    return cadre_export("lecture_fichier_mecanisme", echec, [&] {
        if (fichier == nullptr) throw echec_calcul(message_adresse_nulle);
        // lit_fichier_dat takes no argument, so the path has to be stored before the call.
        mecanisme.fichier_mecanisme = fichier;
        // A reading that returns false gives -1 without raising, so this frame adds no log block.
        return lit_fichier_dat() ? 0 : echec;
    });
}

// Run.

int32_t lecture_conditions_initiales()
{
    return cadre_export("Lecture_conditions_initiales", echec,
                        [] { return lit_conditions_initiales(); });
}

void enregistrement_conditions_initiales()
{
    cadre_export("Enregistrement_conditions_initiales", [] { ecrit_conditions_initiales(); });
}

int32_t init_calcul()
{
    return cadre_export("Init_calcul", echec, [] { return lance_calcul(mecanisme, calcul); });
}

int32_t verification_donnees(analyse_struct* analyse)
{
    return cadre_export("Verification_données", echec, [&] {
        return verifie_donnees(mecanisme, calcul, enregistrement(analyse));
    });
}

int32_t position_suivante(int32_t, void*)
{
    // Both parameters are ignored; the step works from the shared mechanism and calculation state.
    // It uses the reading frame so that advancing the run is not counted as a model change.
    return cadre_lecture("Position_suivante", echec,
                         [] { return position_suivante_calcul(mecanisme, calcul); });
}

double temps_absolu() { return calcul.temps_courant; }

int32_t resultats_piece(int32_t n, res_piece_struct* resultats)
{
    // The tag ends with a space, as do those of the joint and load results, which matters to an
    // exact search of the log.
    return cadre_lecture("Résultats_piece ", echec, [&] {
        return element(mecanisme.pieces, n, mecanisme.nb_pieces)
            .resultats(enregistrement(resultats));
    });
}

int32_t resultats_liaison(int32_t n, res_liaison_struct* resultats)
{
    return cadre_lecture("Résultats_liaison ", echec, [&] {
        return element(mecanisme.liaisons, n, mecanisme.nb_liaisons)
            .resultats_liaison(enregistrement(resultats));
    });
}

int32_t resultats_effort(int32_t n, res_effort_struct* resultats)
{
    return cadre_lecture("Résultats_effort ", echec, [&] {
        return vorta::resultats_effort(element(mecanisme.efforts, n, mecanisme.nb_efforts),
                                       enregistrement(resultats));
    });
}

// Values by address.

double get_valeur_prm(int32_t objet, int32_t grandeur, int32_t numero, int32_t composante,
                      int32_t* valide)
{
    const std::optional<double> valeur = lit_valeur_prm(objet, grandeur, numero, composante);
    // valide is optional, but it alone separates a stored 0.0 from an address that names nothing.
    // For joint 1, (2, 5, 1, 3) reads the third component of its first centre; composante 4 gives
    // 0.0 and -1.
    if (valide != nullptr) *valide = valeur ? 1 : -1;
    return valeur.value_or(0.0);
}

int32_t set_valeur_prm(int32_t objet, int32_t grandeur, int32_t numero, int32_t composante,
                       double valeur)
{
    // The change is counted before the address is looked up, even if it names nothing. For part 3,
    // (1, 2, 3, 1) writes the first velocity component and its previous-step copy together.
    return export_sans_cadre([&] {
        ecrit_valeur_prm(objet, grandeur, numero, composante, valeur);
        return 1;
    });
}

}  // extern "C"
