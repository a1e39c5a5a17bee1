// The mechanism text file reader: header counts, then part, joint and load blocks (with their
// force, actuator, motor, spring, damper and curve sub-blocks) turned into host records.
#include "lecture_dat.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "assemblage.h"
#include "champs_reels.h"
#include "donnees.h"
#include "liaison.h"
#include "messages.h"
#include "module_state.h"
#include "piece.h"
#include "refus_liaison.h"
#include "source_dat.h"
#include "types_liaison.h"

namespace vorta {

namespace {

// Labels and kind names are written here in UTF-8; the file holds them in Windows-1252.
std::string ansi(std::string_view texte) { return texte_ansi(texte); }

// One row ties a kind name of the file to the pair type and mode that drives the reading of a load
// block. `nom` is UTF-8, so it must go through ansi() before it is compared with text from the
// file.
struct Ttype_effort_fichier {
    const char* nom;
    int32_t type;
    int32_t mode;
};

// Names are matched whole, so "Verin inconnu" cannot be taken for "Verin". The spring and damper
// rows carry the constant mode, but their readers test the type before the mode.
const Ttype_effort_fichier table_types_effort_fichier[] = {
    {"Constant et fixe", effort_hote_force_fixe, mode_effort_constant},
    {"Inconnu et fixe", effort_hote_force_fixe, mode_effort_inconnu},
    {"Effort variable direction fixe", effort_hote_force_fixe, mode_effort_variable},
    {"Constant et lié à la pièce", effort_hote_force_liee, mode_effort_constant},
    {"Inconnu et lié à la pièce", effort_hote_force_liee, mode_effort_inconnu},
    {"Effort variable direction liée", effort_hote_force_liee, mode_effort_variable},
    {"Verin", effort_hote_verin, mode_effort_constant},
    {"Verin inconnu", effort_hote_verin, mode_effort_inconnu},
    {"Verin variable", effort_hote_verin, mode_effort_variable},
    {"Couple moteur", effort_hote_moteur, mode_effort_constant},
    {"Couple moteur inconnu", effort_hote_moteur, mode_effort_inconnu},
    {"Couple moteur variable", effort_hote_moteur, mode_effort_variable},
    {"Ressort", effort_hote_ressort, mode_effort_constant},
    {"Amortisseur", effort_hote_amortisseur_liaison, mode_effort_constant},
};

// Host codes whose blocks carry kind parameters.
constexpr int32_t code_helicoidale = 8;
// Wheel codes run from 9 to 16, both ends included; within them, 13 and above are the friction
// wheels, for which lit_roues reads no angles from the file.
constexpr int32_t premier_code_roue = 9;
constexpr int32_t dernier_code_roue = 16;
constexpr int32_t premier_code_friction = 13;
// Host codes of the point contacts: plane, cylinder, sphere and cone.
constexpr int32_t premier_code_ponctuel = 28;
constexpr int32_t dernier_code_ponctuel = 31;
// The file gives no pressure angle for friction wheels; they get this one as it stands.
constexpr double angle_pression_friction = 90.0;

// Splits "A et B" at the first " et ".
void coupe_noms(const Tsource_dat& source, const std::string& texte, char (&premier)[128],
                char (&second)[128])
{
    // For "Bati et Bielle" the separator is found at 4, so the first name is "Bati" and the second
    // starts at 8, "Bielle". The failure throws, so the cuts below never work from a missing
    // separator.
    const std::size_t et = texte.find(" et ");
    if (et == std::string::npos) source.echec("deux noms séparés par « et » attendus");
    ecrit_champ(premier, texte.substr(0, et));
    ecrit_champ(second, texte.substr(et + 4));
}

// Fills one host record per block and hands it over before reading the next block. The methods
// share the source's position, which moves forward only, except for the one line a contact block
// may give back. Labels must therefore be asked for in the order the file holds them: a label
// asked for too late is searched for in the following blocks.
class Tlecteur_mecanisme {
public:
    explicit Tlecteur_mecanisme(Tsource_dat& source) : source_(source) {}

    void lit()
    {
        // The text of the first line is not used, but an empty file already fails here.
        source_.ligne_suivante("première ligne");
        const int32_t nb_p =
            source_.compte(valeur_ligne(source_.saute_a(ansi("Nombre des pièces:"))));
        const int32_t nb_l =
            source_.compte(valeur_ligne(source_.saute_a(ansi("Nombre des liaisons:"))));
        const int32_t nb_e =
            source_.compte(valeur_ligne(source_.saute_a(ansi("Nombre des efforts:"))));
        // The three loops must keep this order. A joint block looks up its parts by name among
        // those already added, and a load applied to a joint looks up that joint and takes its
        // part names from the mechanism.
        for (int32_t k = 0; k < nb_p; ++k)
            verifie_ajout(nouvelle_piece(lit_piece()), "la pièce du bloc n'a pas pu être ajoutée");
        for (int32_t k = 0; k < nb_l; ++k)
            verifie_ajout(nouvelle_liaison_hote(lit_liaison(), true),
                          "la liaison du bloc n'a pas pu être ajoutée");
        for (int32_t k = 0; k < nb_e; ++k)
            verifie_ajout(nouvel_effort(lit_effort()), "l'effort du bloc n'a pas pu être ajouté");
    }

private:
    // Drops the lines before the first one that starts with the label, then gives what follows the
    // first colon of that line. Reaching the end of the file throws, so an empty result means a
    // label with nothing after it.
    std::string valeur_a(std::string_view libelle)
    {
        return valeur_ligne(source_.saute_a(ansi(libelle)));
    }
    double nombre_a(std::string_view libelle) { return source_.nombre(valeur_a(libelle)); }
    // Takes the very next line, without searching for a label. That line still needs a colon:
    // without one valeur_ligne gives an empty text, and the vector fails for lack of three words.
    std::array<double, 3> vecteur_ligne_suivante()
    {
        return source_.vecteur(valeur_ligne(source_.ligne_suivante("un vecteur")));
    }
    double nombre_ligne_suivante()
    {
        return source_.nombre(valeur_ligne(source_.ligne_suivante("un nombre")));
    }

    // A negative status means the record was refused. The message then carries the number of the
    // last line read, normally the end of the refused block rather than its start.
    void verifie_ajout(int32_t statut, const char* raison) const
    {
        if (statut < 0) source_.echec(raison);
    }

    // Origin and three axes on the four lines that follow a frame label, written at the
    // record offsets of the origin and of the axes.
    template <class R>
    void lit_repere(R& r, std::size_t origine, std::size_t axes)
    {
        ecrit_reels(r, origine, vecteur_ligne_suivante());
        // Each axis takes three doubles, 24 bytes, so the axes land at offsets 0, 24 and 48 from
        // `axes`.
        for (std::size_t k = 0; k < 3; ++k) ecrit_reels(r, axes + 24 * k, vecteur_ligne_suivante());
    }

    piece_struct lit_piece()
    {
        // Value initialisation sets to zero whatever the block does not give; the other record
        // readers rely on the same start.
        piece_struct r{};
        ecrit_champ(r.nom, valeur_a("Nom : "));
        ecrit_reels(r, offsetof(piece_struct, centre_gravite),
                    source_.vecteur(valeur_a("Centre de gravité : ")));
        r.masse = nombre_a("Masse : ");
        source_.saute_a(ansi("Inerties ( kg.m² ) :"));
        for (std::size_t k = 0; k < 3; ++k) {
            // The returned line is not needed here because triplet_libelle works on the source's
            // current line. Each line holds three "label : number" pairs and fills one row of the
            // inertia matrix.
            source_.ligne_suivante("une ligne d'inerties");
            ecrit_reels(r, offsetof(piece_struct, inertie) + 24 * k, source_.triplet_libelle());
        }
        source_.saute_a(ansi("Repère de base :"));
        lit_repere(r, offsetof(piece_struct, origine), offsetof(piece_struct, axes));
        return r;
    }

    // Types with no file name cannot be named by a file and are passed over. An unknown name
    // throws, so the function never ends without a code.
    int32_t code_de_type(const std::string& nom) const
    {
        for (const Tdescription_type& type : table_types_liaison) {
            if (type.nom_fichier != nullptr && ansi(type.nom_fichier) == nom) return type.code_hote;
        }
        source_.echec("type de liaison inconnu « " + nom + " »");
    }

    liaison_struct lit_liaison()
    {
        liaison_struct r{};
        ecrit_champ(r.nom, valeur_a("Nom : "));
        r.code_liaison_hote = code_de_type(valeur_a("Type : "));
        coupe_noms(source_, valeur_a("Entre les pièces : "), r.nom_piece_1, r.nom_piece_2);
        // The name is read back from the record, so the search uses the text as the field holds
        // it.
        const std::string premiere = texte_champ(r.nom_piece_1);
        const int32_t piece = piece_nommee(premiere);
        // A result of 0 is kept out of the comparison; otherwise two names that both give 0 would
        // be reported as a joint of a part with itself.
        if (piece != 0 && piece == piece_nommee(texte_champ(r.nom_piece_2)))
            source_.echec(faute_liaison_sur_elle_meme(texte_champ(r.nom), premiere));
        source_.saute_a(ansi("Repère idéal :"));
        lit_repere(r, offsetof(liaison_struct, centre), offsetof(liaison_struct, axes));
        // Must come right after the frame and once the code is set: the code chooses the branch,
        // and the screw and cam branches take the next lines by position, not by label.
        lit_parametres(r);
        return r;
    }

    // Codes outside these branches read nothing more, and their parameters stay at zero.
    void lit_parametres(liaison_struct& r)
    {
        const int32_t code = r.code_liaison_hote;
        if (code == code_helicoidale) {
            // This line is only passed over; the pitch is on the one after it.
            source_.ligne_suivante("le pas de l'hélice");
            r.parametres[3] = nombre_ligne_suivante();
            const std::string& sens = source_.ligne_suivante("le sens de l'hélice");
            // The sense is the 22nd character of the line. With 'D' a pitch of 5 is stored as -5;
            // another letter or a shorter line leaves the sign as read.
            if (sens.size() > 21 && sens[21] == 'D') r.parametres[3] = -r.parametres[3];
        } else if (code >= premier_code_roue && code <= dernier_code_roue) {
            lit_roues(r);
        } else if (code == code_hote_came || code == code_hote_came_variante) {
            // The roller's radius, where the cam reads it and the hosts give it: p2.
            r.parametres[1] = nombre_ligne_suivante();
        } else if (code >= premier_code_ponctuel && code <= dernier_code_ponctuel) {
            lit_contact_ponctuel(r);
        }
    }

    // A point contact's data, one labelled line each up to the blank line that ends the
    // block, the end of the file or the next block's name line (left for that block), every
    // one optional: radii, offset, restitution, rebound limits (a limit height replaces the
    // limit speed; without either line the limit speed is 0, so that a cone's half-angle is
    // never taken for a limit height), the cone's half-angle in radians, friction, and a
    // permanent contact. Lines with other labels are skipped.
    void lit_contact_ponctuel(liaison_struct& r)
    {
        // Values 0..6 are the parameters p1..p7; 7 the friction, 8 a limit height.
        double valeurs[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, -1.0};
        // The position in this list is the index in `valeurs`: "Décalage : " is at 2 and so fills
        // p3. Both arrays must change together.
        const char* const libelles[9] = {"Rayon de la surface : ",
                                         "Rayon de la sphère : ",
                                         "Décalage : ",
                                         "Restitution : ",
                                         "Vitesse limite de rebond : ",
                                         "Demi-angle du cône : ",
                                         "Contact permanent : ",
                                         "Frottement : ",
                                         "Hauteur limite de rebond : "};
        const std::string nom_suivant = ansi("Nom : ");
        // The end of the file is a normal end for the last block, hence the call that returns
        // false instead of throwing.
        while (source_.ligne_suivante_ou_fin()) {
            const std::string& ligne = source_.ligne();
            if (ligne.empty()) break;
            if (ligne.starts_with(nom_suivant)) {
                // Without this the next block's search for "Nom : " would start after its own name
                // line and stop at the name of a later block.
                source_.relit_ligne();
                break;
            }
            // The lines may come in any order; if a label is repeated, the last value is kept.
            for (int k = 0; k < 9; ++k)
                if (ligne.starts_with(ansi(libelles[k])))
                    valeurs[k] = source_.nombre(valeur_ligne(ligne));
        }
        // The initial -1 means that no height was given, so a height of 0 still counts. A height
        // of 0.02 gives p5 = -1 and p6 = 0.02, in place of whatever the block gave for those two.
        if (valeurs[8] >= 0.0) {
            valeurs[4] = -1.0;
            valeurs[5] = valeurs[8];
        }
        for (int k = 0; k < 7; ++k) r.parametres[k] = valeurs[k];
        r.frottement = valeurs[7];
    }

    void lit_roues(liaison_struct& r)
    {
        const int32_t code = r.code_liaison_hote;
        r.parametres[4] = 0.0;
        // Either label may open the wheel data. The index of the one found is not needed, since
        // both radii go to p1 and the matched line stays current.
        source_.saute_a_un_de({ansi("Rayon du pignon : "), ansi("Rayon de la vis : ")});
        r.parametres[0] = source_.nombre(valeur_ligne(source_.ligne()));
        // Codes 12 and 16 have no second radius to read; p2 stays at zero for them.
        if (code != 12 && code != 16) r.parametres[1] = nombre_a("Rayon de la roue : ");
        // Codes 9 to 12 read both angles from the file, and 13 to 16 get the fixed values.
        if (code < premier_code_friction) {
            r.parametres[5] = nombre_a("Angle de pression : ");
            r.parametres[6] = nombre_a("Angle d'hélice : ");
        } else {
            r.parametres[5] = angle_pression_friction;
            r.parametres[6] = 0.0;
        }
    }

    void type_effort_de(const std::string& nom, effort_struct& r) const
    {
        // Self-weight has no row of its own: it is read as a constant fixed force, with the same
        // labels in its block.
        const std::string cherche = nom == ansi("Poids propre") ? ansi("Constant et fixe") : nom;
        for (const Ttype_effort_fichier& type : table_types_effort_fichier) {
            if (ansi(type.nom) != cherche) continue;
            r.type_hote = type.type;
            r.mode_hote = type.mode;
            return;
        }
        source_.echec("type d'effort inconnu « " + nom + " »");
    }

    effort_struct lit_effort()
    {
        effort_struct r{};
        ecrit_champ(r.nom, valeur_a("Nom : "));
        type_effort_de(valeur_a("Type : "), r);
        // The type set just above decides which labels are searched for next. The default branch
        // takes the motor torques and the joint damper, which are applied to a joint instead of to
        // named parts.
        switch (r.type_hote) {
        case effort_hote_force_fixe:
        case effort_hote_force_liee: lit_force(r); break;
        case effort_hote_verin:
        case effort_hote_ressort: lit_ancrages(r); break;
        default: lit_sur_liaison(r); break;
        }
        return r;
    }

    void lit_force(effort_struct& r)
    {
        ecrit_champ(r.nom_piece_1, valeur_a("Appliqué sur la pièce : "));
        ecrit_reels(r, offsetof(effort_struct, point_1),
                    source_.vecteur(valeur_a("Point de réduction :")));
        // Only a constant force is written as a full resultant. The other modes give a direction,
        // which goes into the same `force` field.
        const char* libelle =
            r.mode_hote == mode_effort_constant ? "Résultante : " : "Direction de la résultante : ";
        ecrit_reels(r, offsetof(effort_struct, force), source_.vecteur(valeur_a(libelle)));
        // This line closes the search for a moment: when it comes first, the load has none and the
        // field keeps its zeros. It must match whole, whereas the moment labels only have to start
        // the line.
        const std::string sans_moment = ansi("Repère de référence de la résultante:");
        for (;;) {
            const std::string& ligne = source_.ligne_suivante("le moment");
            if (ligne == sans_moment) break;
            if (ligne.starts_with("Moment : ") || ligne.starts_with("Direction du moment : ")) {
                ecrit_reels(r, offsetof(effort_struct, moment),
                            source_.vecteur(valeur_ligne(ligne)));
                break;
            }
        }
        if (r.mode_hote == mode_effort_variable)
            lit_courbe(r, " Fichiers d'effort variable : ", r.fichier_courbe_1);
    }

    void lit_ancrages(effort_struct& r)
    {
        const std::string& ligne = source_.saute_a(ansi("Pièces d'ancrage : "));
        const std::size_t separateur = ligne.find(" : ");
        if (separateur == std::string::npos) source_.echec("pièces d'ancrage absentes");
        // The rest of the line is cut after the label's own " : ", which is three characters long.
        coupe_noms(source_, ligne.substr(separateur + 3), r.nom_piece_1, r.nom_piece_2);
        source_.saute_a(ansi("Points d'ancrage :"));
        // The anchor points have no label on their lines, so the whole line is read as the vector,
        // without valeur_ligne.
        ecrit_reels(r, offsetof(effort_struct, point_1),
                    source_.vecteur(source_.ligne_suivante("le premier point d'ancrage")));
        ecrit_reels(r, offsetof(effort_struct, point_2),
                    source_.vecteur(source_.ligne_suivante("le second point d'ancrage")));
        // The spring must be tested first: its mode is constant, and the next branch would search
        // for a thrust its block does not give. A cylinder with unknown thrust reads nothing more.
        if (r.type_hote == effort_hote_ressort) {
            r.longueur_libre = nombre_a("Longueur libre :");
            r.raideur = nombre_a("Raideur :");
        } else if (r.mode_hote == mode_effort_constant) {
            r.poussee = nombre_a("Poussée : ");
        } else if (r.mode_hote == mode_effort_variable) {
            lit_courbe(r, "Fichier de courbe de la poussée", r.fichier_courbe_1);
        }
    }

    // The first joint added so far with this name; a failure naming the line when none.
    const Tlsn_liaison& liaison_nommee(const std::string& nom) const
    {
        // Joints are numbered from 1. When several share a name, the lowest number wins.
        for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
            const Tlsn_liaison& liaison = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
            if (liaison.nom == nom) return liaison;
        }
        source_.echec("liaison inconnue « " + nom + " »");
    }

    void lit_sur_liaison(effort_struct& r)
    {
        const Tlsn_liaison& liaison = liaison_nommee(valeur_a("Appliqué sur la liaison : "));
        r.liaison = liaison.numero;
        // The block names only the joint; the two parts come from the joint itself, in its own
        // order.
        ecrit_champ(r.nom_piece_1,
                    element(mecanisme.pieces, liaison.pieces[1], mecanisme.nb_pieces).nom);
        ecrit_champ(r.nom_piece_2,
                    element(mecanisme.pieces, liaison.pieces[2], mecanisme.nb_pieces).nom);
        // Tested before the mode, since the damper's row is marked constant and would otherwise be
        // read as a torque.
        if (r.type_hote == effort_hote_amortisseur_liaison) {
            // Only the first word is valued, so a unit written after it is left out: "0.5 N.m.s"
            // gives 0.5. The emptiness test must precede front(), which needs at least one word.
            const std::vector<std::string> liste = mots(valeur_a("Constante d'amortissement : "));
            if (liste.empty()) source_.echec("constante d'amortissement absente");
            r.amortissement = source_.nombre(liste.front());
        } else if (r.mode_hote == mode_effort_constant) {
            r.couple = nombre_a("Couple : ");
        } else if (r.mode_hote == mode_effort_variable) {
            lit_courbe(r, "Fichier de courbe du couple", r.fichier_courbe_2);
        }
    }

    void lit_courbe(effort_struct& r, std::string_view libelle, char (&fichier)[256])
    {
        const std::string type_parametre = ansi("Type de paramètre : ");
        const std::string& ligne = source_.saute_a(type_parametre);
        // `ligne` refers to the source's own buffer, so the letter is taken before another line is
        // read. The conversion to unsigned char is needed because toupper is undefined for
        // negative values, which Windows-1252 accents can give. A missing letter becomes a blank.
        const char option = ligne.size() > type_parametre.size()
                                ? static_cast<char>(std::toupper(
                                      static_cast<unsigned char>(ligne[type_parametre.size()])))
                                : ' ';
        // The sign holds the option and the size holds the joint: 'P' on joint 3 gives 3, 'V' on
        // joint 3 gives -3. With another letter the value stays 0 and no joint or component line
        // is read.
        r.abscisse_courbes = option == 'P' ? 1 : option == 'V' ? -1 : 0;
        if (r.abscisse_courbes != 0) {
            r.abscisse_courbes *=
                liaison_nommee(valeur_ligne(source_.ligne_suivante("une liaison"))).numero;
            r.composante_abscisse = composante_courbe();
        }
        const std::string fin = ansi(libelle);
        // Compares the whole line, not just its start. If the label never comes, ligne_suivante
        // throws at the end of the file, which ends the loop.
        while (source_.ligne_suivante(fin) != fin) {}
        const std::string& nom = source_.ligne_suivante("le nom du fichier de courbe");
        // The first two characters of the line are not part of the name; a line of two characters
        // or fewer gives an empty name.
        ecrit_champ(fichier, nom.size() > 2 ? nom.substr(2) : std::string());
    }

    // Component code from the two characters after "  Composant de la liaison : ".
    int32_t composante_courbe()
    {
        const std::string& ligne = source_.saute_a("  Composant de la liaison : ");
        // The label takes 28 characters, so the component is at 28 and 29 and the line needs at
        // least 30.
        if (ligne.size() < 30) source_.echec("composante de la liaison absente");
        const int axe = ligne[29] - 'x' + 1;
        if (axe < 1 || axe > 3) source_.echec("axe de la composante illisible");
        // Codes 1 to 3 are for 'R' about x, y, z, and 4 to 6 for any other letter: "Rz" gives 3
        // and "Ty" gives 5.
        return ligne[28] == 'R' ? axe : axe + 3;
    }

    // Held by reference, so the source must outlive the reader. The lines it returns by reference
    // change at the next read.
    Tsource_dat& source_;
};

// The ".DAT" spelling wins when both exist. It is also returned when neither does, so the message
// about the failed opening names that path.
std::filesystem::path fichier_dat(const std::string& fichier_mecanisme)
{
    const std::filesystem::path majuscules = remplace_extension(fichier_mecanisme, ".DAT");
    const std::filesystem::path minuscules = remplace_extension(fichier_mecanisme, ".dat");
    // With an error code, exists() reports a file system error as false instead of throwing.
    std::error_code erreur;
    if (!std::filesystem::exists(majuscules, erreur) && std::filesystem::exists(minuscules, erreur))
        return minuscules;
    return majuscules;
}

// Line numbers start at 1; a `ligne` of 0 means the failure belongs to no line, and the message
// leaves the number out.
void signale(const std::string& nom_fichier, int ligne, const std::string& raison)
{
    std::string texte = "Fichier mécanisme « " + nom_fichier + " »";
    if (ligne > 0) texte += ", ligne " + std::to_string(ligne);
    affiche_message(texte + " : " + raison + ".", mt_erreur, {bt_ok}, 0);
}

}  // namespace

std::string remplace_extension(const std::string& fichier, const std::string& extension)
{
    const std::size_t separateur = fichier.find_last_of("/\\");
    const std::size_t point = fichier.find_last_of('.');
    // A dot before the last separator belongs to a folder: "essai.v2/bras" with ".DAT" gives
    // "essai.v2/bras.DAT", not "essai.DAT".
    const bool a_extension =
        point != std::string::npos && (separateur == std::string::npos || point > separateur);
    return (a_extension ? fichier.substr(0, point) : fichier) + extension;
}

bool lit_flux_dat(std::istream& flux, const std::string& nom_fichier)
{
    // A reading that stops keeps the parts, joints and loads it added before the failure.
    Tsource_dat source(flux);
    // Only Terreur_dat, thrown by the reading primitives and by echec, becomes a message and a
    // false result; other exceptions go on to the caller.
    try {
        Tlecteur_mecanisme(source).lit();
        return true;
    } catch (const Terreur_dat& erreur) {
        signale(nom_fichier, erreur.ligne, erreur.what());
    }
    return false;
}

bool lit_fichier_dat()
{
    const std::filesystem::path chemin = fichier_dat(mecanisme.fichier_mecanisme);
    // Binary mode leaves the line ends as they are in the file; the source removes the '\r'
    // itself, so lines read the same on every platform.
    std::ifstream flux(chemin, std::ios::binary);
    if (!flux) {
        signale(chemin.string(), 0, "le fichier ne peut pas être ouvert");
        return false;
    }
    return lit_flux_dat(flux, chemin.string());
}

}  // namespace vorta
