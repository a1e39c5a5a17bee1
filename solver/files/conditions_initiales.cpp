// Writing and reading the initial-conditions text: fixed-width numbers with three-digit
// exponents, Windows-1252 words, CR LF line ends, a reader that reads a block whole or refuses
// it, and the checks that say how much of it fits the model.
#include "conditions_initiales.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include "choix.h"
#include "composantes.h"

namespace vorta {
namespace {

// Turns study conditions into a text of one field per line and back, and measures how much of a
// parsed text suits a given model. Fields carry no names, so writer and reader must keep the same
// order of lines, and angles are converted at this border only. Reading goes through a cursor over
// lines and a block reader that remembers its first faulty line; parsed fields pile up in the
// result's partial conditions, which stay usable after a refusal. The checks alter nothing: they
// return counts and flags, and the caller stores that much in the module.
constexpr std::string_view fin_ligne = "\r\n";
constexpr std::string_view etiquette_solveur = "0x151";

// File units of rotations: positions in degrees, speeds in tours per minute.
constexpr double degres_par_radian = 180.0 / std::numbers::pi;
constexpr double tours_minute_par_radian_seconde = 30.0 / std::numbers::pi;

// Labels written after a number on its line. The reader stops at the end of the number, so it
// accepts a line with or without them.
constexpr std::string_view texte_position_initiale = "     Position initiale";
constexpr std::string_view texte_position_finale = "     Position finale";
constexpr std::string_view texte_vitesse_initiale = "     Vitesse initiale";

// Words are Windows-1252 bytes: \xE9 is "é".
constexpr std::array<std::string_view, 4> mots_mouvement = {"Uniforme", "Pos. Variable",
                                                            "Vit. Variable", "Libre"};
// Written for a motion code outside the table above. Its first letter has no entry in
// `lettres_mouvement`, so it reads back as code 0, uniform.
constexpr std::string_view mot_mouvement_impose = "Impos\xE9";

// The two words a study kind can be written with. Kinds 2 and 3 lose their static part when the
// model has no loads: kind 2 then becomes "Géométrie" and reads back as kind 0.
struct mot_etude {
    std::string_view sans_effort;
    std::string_view avec_efforts;
};
// Study kind word by `type_etude` 0..4 and whether the model has loads.
constexpr std::array<mot_etude, etude_dynamique + 1> mots_etude = {{
    {"G\xE9om\xE9trie", "G\xE9om\xE9trie"},  // etude_geometrique
    {"Cin\xE9matique", "Cin\xE9matique"},    // etude_cinematique
    {"G\xE9om\xE9trie", "Statique"},         // etude_statique
    {"Cin\xE9matique", "Mixte"},             // etude_mixte
    {"Dynamique", "Dynamique"},              // etude_dynamique
}};

// First letter of a study kind word, upper-cased, and the kind it stands for.
struct lettre_code {
    char lettre;
    int code;
};
// Only the first letter of the word is compared, so the accented bytes further on never matter in
// reading. Two words of one table must therefore not start with the same letter unless they mean
// the same code.
constexpr std::array<lettre_code, 5> lettres_etude = {{{'C', etude_cinematique},
                                                       {'D', etude_dynamique},
                                                       {'G', etude_geometrique},
                                                       {'M', etude_mixte},
                                                       {'S', etude_statique}}};
constexpr std::array<lettre_code, 4> lettres_mouvement = {{{'L', mouvement_libre},
                                                           {'P', mouvement_courbe_position},
                                                           {'U', mouvement_uniforme},
                                                           {'V', mouvement_courbe_vitesse}}};

// Refusals decided by comparing with the model. They name no line, unlike the block reader's
// message, because the checks run on parsed values that no longer know where they stood.
const std::string message_mobilite = "Fichier de conditions initiales incorrect (Mobilité)";
const std::string message_liaison = "Fichier de conditions initiales incorrect (numéro de liaison)";
const std::string message_hyperstaticite =
    "Fichier de conditions initiales incorrect (Hyperstaticité)";

// Relies on the static, mixed and dynamic codes following one another (2, 3, 4). It decides both
// whether the hyperstatic lines are read and whether they are checked, so the two stay in step.
bool type_avec_hyperstaticite(int type_etude)
{
    return type_etude >= etude_statique && type_etude <= etude_dynamique;
}

bool type_sans_position_initiale(int type_etude)
{
    return type_etude == etude_cinematique || type_etude == etude_mixte ||
           type_etude == etude_dynamique;
}

// Touches ASCII letters only and ignores the locale; a Windows-1252 byte such as \xE9 comes back
// unchanged.
char majuscule(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

template <std::size_t N>
int code_lettre(const std::array<lettre_code, N>& table, char c)
{
    for (const auto& entree : table) {
        if (entree.lettre == majuscule(c)) return entree.code;
    }
    // An unknown letter is not an error: it gives 0, which is the geometric study in one table and
    // uniform motion in the other.
    return 0;
}

std::string_view mot_de_mouvement(int type_mouvement)
{
    if (type_mouvement >= 0 && type_mouvement < static_cast<int>(mots_mouvement.size()))
        return mots_mouvement[static_cast<std::size_t>(type_mouvement)];
    return mot_mouvement_impose;
}

// A kind outside 0..4 takes the geometric words, so the table is never indexed out of range.
std::string_view mot_d_etude(int type_etude, bool avec_efforts)
{
    const mot_etude& mots = (type_etude >= etude_geometrique && type_etude <= etude_dynamique)
                                ? mots_etude[static_cast<std::size_t>(type_etude)]
                                : mots_etude[0];
    return avec_efforts ? mots.avec_efforts : mots.sans_effort;
}

// Line-by-line cursor over the file's text; accepts CR LF and bare LF line ends.
class lecteur_lignes {
public:
    explicit lecteur_lignes(std::string_view texte) : reste_(texte) {}

    // Returns the next line without its end, as a view into the caller's text, which must outlive
    // it. "a\r\nb" gives "a", then "b", then nothing.
    std::optional<std::string_view> suivante()
    {
        if (fin_) return std::nullopt;
        ++numero_;
        const std::size_t fin = reste_.find('\n');
        std::string_view ligne = reste_.substr(0, fin);
        if (fin == std::string_view::npos) {
            fin_ = true;
            if (ligne.empty()) return std::nullopt;
            reste_ = {};
        } else {
            reste_.remove_prefix(fin + 1);
        }
        if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
        return ligne;
    }

    int numero() const { return numero_; }

private:
    std::string_view reste_;
    int numero_ = 0;
    bool fin_ = false;
};

// Prepares a line for `std::from_chars`, which accepts neither leading blanks nor a "+". The
// solver's own positive numbers start with a blank, so they need this too.
std::string_view sans_blancs_en_tete(std::string_view ligne)
{
    while (!ligne.empty() && (ligne.front() == ' ' || ligne.front() == '\t'))
        ligne.remove_prefix(1);
    if (!ligne.empty() && ligne.front() == '+') ligne.remove_prefix(1);
    return ligne;
}

// A decimal comma after the number read, blanks skipped: the label that may follow a number
// never starts so, and "0,5" or "0, 5" read up to the comma would be 0.
bool virgule_decimale(std::string_view ligne, const char* fin)
{
    const char* const bout = ligne.data() + ligne.size();
    while (fin < bout && (*fin == ' ' || *fin == '\t')) ++fin;
    return fin < bout && *fin == ',';
}

std::optional<double> nombre_en_tete(std::string_view ligne)
{
    ligne = sans_blancs_en_tete(ligne);
    double valeur = 0.0;
    const auto [fin, erreur] = std::from_chars(ligne.data(), ligne.data() + ligne.size(), valeur);
    // `std::from_chars` also reads "inf" and "nan", hence the test for a finite value. Characters
    // after the number are accepted, except a comma, which would mean a truncated decimal.
    if (erreur != std::errc() || !std::isfinite(valeur) || virgule_decimale(ligne, fin))
        return std::nullopt;
    return valeur;
}

std::optional<int> entier_en_tete(std::string_view ligne)
{
    ligne = sans_blancs_en_tete(ligne);
    int valeur = 0;
    const auto [fin, erreur] = std::from_chars(ligne.data(), ligne.data() + ligne.size(), valeur);
    if (erreur != std::errc() || virgule_decimale(ligne, fin)) return std::nullopt;
    return valeur;
}

// Reads the fields of one study block in file order; the first unreadable line stops it
// and is remembered for the message.
class lecteur_bloc {
public:
    explicit lecteur_bloc(std::string_view texte) : lignes_(texte) {}

    std::optional<std::string_view> texte()
    {
        auto ligne = lignes_.suivante();
        if (!ligne) echec();
        return ligne;
    }

    // An empty line is a fault here, whereas `texte` accepts one: a motion without a curve has an
    // empty name line.
    std::optional<char> premiere_lettre()
    {
        auto ligne = texte();
        if (!ligne || ligne->empty()) return echec<char>();
        return ligne->front();
    }

    std::optional<double> nombre()
    {
        auto ligne = texte();
        if (!ligne) return std::nullopt;
        auto valeur = nombre_en_tete(*ligne);
        return valeur ? valeur : echec<double>();
    }

    std::optional<int> entier(int minimum)
    {
        auto ligne = texte();
        if (!ligne) return std::nullopt;
        auto valeur = entier_en_tete(*ligne);
        return (valeur && *valeur >= minimum) ? valeur : echec<int>();
    }

    // Stays true once a field has failed. Callers can therefore read several fields in a row and
    // test once before using any of the optionals.
    bool en_echec() const { return ligne_fautive_ != 0; }

    std::string message() const
    {
        return "Fichier de conditions initiales incorrect (ligne " +
               std::to_string(ligne_fautive_) + ")";
    }

private:
    template <typename T = int>
    std::optional<T> echec()
    {
        // Keeps the first fault only, since later reads may fail merely as a consequence. Zero can
        // mean "no fault" because the cursor counts lines from 1.
        if (ligne_fautive_ == 0) ligne_fautive_ = lignes_.numero();
        return std::nullopt;
    }

    lecteur_lignes lignes_;
    int ligne_fautive_ = 0;
};

// Reads the seven lines of one motion, in the order `ecrit_mobilite` writes them. Each read
// consumes its line, so these statements cannot be reordered.
std::optional<condition_mobilite> lit_mobilite(lecteur_bloc& bloc, int type_etude)
{
    condition_mobilite m;
    const auto lettre = bloc.premiere_lettre();
    const auto liaison = bloc.entier(0);
    const auto composante = bloc.entier(0);
    const auto initiale = bloc.nombre();
    const auto finale = bloc.nombre();
    const auto vitesse = bloc.nombre();
    const auto courbe = bloc.texte();
    if (bloc.en_echec()) return std::nullopt;
    m.type_mouvement = code_lettre(lettres_mouvement, *lettre);
    m.liaison = *liaison;
    m.composante = *composante;
    // The line was still read and had to hold a number, even in the studies where its value is
    // replaced by 0.
    m.position_initiale = type_sans_position_initiale(type_etude) ? 0.0 : *initiale;
    m.position_finale = *finale;
    m.vitesse_initiale = *vitesse;
    // Back to SI units: 90 degrees becomes about 1.5708 rad, and 60 turns per minute about 6.2832
    // rad/s. Translations are kept as read.
    if (est_rotation(m.composante)) {
        m.position_initiale /= degres_par_radian;
        m.position_finale /= degres_par_radian;
        m.vitesse_initiale /= tours_minute_par_radian_seconde;
    }
    m.fichier_courbe = std::string(*courbe);
    return m;
}

std::optional<condition_hyperstaticite> lit_hyperstaticite(lecteur_bloc& bloc)
{
    const auto liaison = bloc.entier(0);
    const auto composante = bloc.entier(0);
    const auto valeur = bloc.nombre();
    if (bloc.en_echec()) return std::nullopt;
    return condition_hyperstaticite{*liaison, *composante, *valeur};
}

// The conditions of a list up to the first that names a joint outside 1..plus_haute.
template <typename Condition>
std::size_t liaisons_dans(const std::vector<Condition>& conditions, int plus_haute)
{
    // Counts a leading run and does not filter: joints 2, 7, 1 with a highest joint of 5 give 1,
    // although the third would fit.
    std::size_t n = 0;
    while (n < conditions.size() && conditions[n].liaison >= 1 &&
           conditions[n].liaison <= plus_haute)
        ++n;
    return n;
}

void ajoute_ligne(std::string& texte, std::string_view ligne)
{
    texte += ligne;
    texte += fin_ligne;
}

// Multiplies by the same factors that `lit_mobilite` divides by. A change of unit, order or number
// of lines must be made in both.
void ecrit_mobilite(std::string& texte, const condition_mobilite& m)
{
    const bool rotation = est_rotation(m.composante);
    const double facteur_position = rotation ? degres_par_radian : 1.0;
    const double facteur_vitesse = rotation ? tours_minute_par_radian_seconde : 1.0;
    ajoute_ligne(texte, mot_de_mouvement(m.type_mouvement));
    ajoute_ligne(texte, std::to_string(m.liaison));
    ajoute_ligne(texte, std::to_string(m.composante));
    ajoute_ligne(texte, nombre_vsc(m.position_initiale * facteur_position) +
                            std::string(texte_position_initiale));
    ajoute_ligne(texte, nombre_vsc(m.position_finale * facteur_position) +
                            std::string(texte_position_finale));
    ajoute_ligne(texte, nombre_vsc(m.vitesse_initiale * facteur_vitesse) +
                            std::string(texte_vitesse_initiale));
    ajoute_ligne(texte, m.fichier_courbe);
}

bool nombres_finis(const conditions_etude& c)
{
    bool finis = std::isfinite(c.duree_etude);
    for (const auto& m : c.mobilites)
        finis = finis && std::isfinite(m.position_initiale) && std::isfinite(m.position_finale) &&
                std::isfinite(m.vitesse_initiale);
    for (const auto& h : c.hyperstaticites) finis = finis && std::isfinite(h.valeur);
    return finis;
}

// A line end inside a curve name would add a line and shift the fields read after it.
bool noms_sur_une_ligne(const conditions_etude& c)
{
    for (const auto& m : c.mobilites)
        if (m.fichier_courbe.find_first_of("\r\n") != std::string::npos) return false;
    return true;
}

}  // namespace

// Expects a finite number: the text of an infinity has no exponent to take apart. For 90,
// `std::to_chars` gives "9.00000000000000e+01", which becomes " 9.00000000000000E+001".
std::string nombre_vsc(double x)
{
    constexpr int decimales = 14;
    constexpr int chiffres_exposant = 3;
    std::array<char, 64> tampon{};
    const double absolu = std::fabs(x);
    const auto resultat = std::to_chars(tampon.data(), tampon.data() + tampon.size(), absolu,
                                        std::chars_format::scientific, decimales);
    const std::string_view ecrit(tampon.data(),
                                 static_cast<std::size_t>(resultat.ptr - tampon.data()));
    // The exponent's sign stands at e + 1 and its digits from e + 2. "01" is padded to "001",
    // while a three-digit exponent is left as it is.
    const std::size_t e = ecrit.find('e');
    std::string exposant(ecrit.substr(e + 2));
    exposant.insert(0,
                    static_cast<std::size_t>(
                        std::max(0, chiffres_exposant - static_cast<int>(exposant.size()))),
                    '0');
    // Negative zero is written with a blank, like positive zero, so the minus sign appears only on
    // values below zero.
    std::string texte = (std::signbit(x) && absolu != 0.0) ? "-" : " ";
    texte += ecrit.substr(0, e);
    texte += 'E';
    texte += ecrit[e + 1];
    texte += exposant;
    return texte;
}

std::optional<std::string> texte_conditions_solveur(const conditions_etude& c, bool avec_efforts)
{
    // Refusing before any text is built lets the caller give up before it opens, and so empties,
    // the existing file.
    if (!nombres_finis(c) || !noms_sur_une_ligne(c)) return std::nullopt;
    std::string texte;
    ajoute_ligne(texte, etiquette_solveur);
    ajoute_ligne(texte, mot_d_etude(c.type_etude, avec_efforts));
    ajoute_ligne(texte, std::to_string(c.mobilites.size()));
    for (const auto& m : c.mobilites) ecrit_mobilite(texte, m);
    ajoute_ligne(texte, std::to_string(c.nb_positions));
    ajoute_ligne(texte, nombre_vsc(c.duree_etude));
    // Written for every study kind, although the reader looks at this count and what follows only
    // in kinds 2 to 4.
    ajoute_ligne(texte, std::to_string(c.hyperstaticites.size()));
    for (const auto& h : c.hyperstaticites) {
        ajoute_ligne(texte, std::to_string(h.liaison));
        ajoute_ligne(texte, std::to_string(h.composante));
        ajoute_ligne(texte, nombre_vsc(h.valeur));
    }
    return texte;
}

// Fills `lues` field by field, so that a refusal still hands over what came before it.
// `conditions` is set only at the very end, once the whole block has been read.
lecture_conditions lit_texte_conditions(std::string_view texte)
{
    lecteur_bloc bloc(texte);
    lecture_conditions lu;
    conditions_etude& c = lu.lues;
    auto refus = [&]() {
        lu.erreur = bloc.message();
        return std::move(lu);
    };
    bloc.texte();  // the writer's tag: both forms are read alike
    const auto lettre = bloc.premiere_lettre();
    // The kind is still unset here, which tells the caller to store nothing at all.
    if (!lettre) return refus();
    c.type_etude = code_lettre(lettres_etude, *lettre);
    lu.type_etude = c.type_etude;
    const auto nb_mobilites = bloc.entier(0);
    if (nb_mobilites) lu.mobilites_lues = *nb_mobilites;
    // An unreadable count skips the loop and is refused just after it. A count larger than the
    // text can supply ends at the first missing line, because the block is then in failure.
    for (int i = 0; nb_mobilites && i < *nb_mobilites && !bloc.en_echec(); ++i) {
        if (auto m = lit_mobilite(bloc, c.type_etude)) c.mobilites.push_back(std::move(*m));
    }
    if (bloc.en_echec()) return refus();
    const auto nb_positions = bloc.entier(0);
    // Recorded before the duration is read: if that next line fails, the position count can still
    // be kept on its own.
    if (nb_positions) {
        c.nb_positions = *nb_positions;
        lu.nb_positions_lu = true;
    }
    const auto duree = bloc.nombre();
    if (bloc.en_echec()) return refus();
    c.duree_etude = *duree;
    lu.duree_lue = true;
    if (type_avec_hyperstaticite(c.type_etude)) {
        const auto nb_hyper = bloc.entier(0);
        if (nb_hyper) lu.hyperstaticites_lues = *nb_hyper;
        for (int j = 0; nb_hyper && j < *nb_hyper && !bloc.en_echec(); ++j) {
            if (auto h = lit_hyperstaticite(bloc)) c.hyperstaticites.push_back(*h);
        }
        if (bloc.en_echec()) return refus();
    }
    lu.conditions = c;
    return lu;
}

// Goes through the stages in file order and returns at the first that does not fit, leaving later
// counts and flags at zero or false. With 2 motions expected, joints 1 and 7, and 5 joints in the
// model, one motion is accepted and the positions and duration are not.
conditions_acceptees verifie_conditions(const conditions_etude& c, int degre_mobilite,
                                        int degre_hyperstaticite, int nb_liaisons)
{
    conditions_acceptees acceptees;
    const int plus_haute = std::min(nb_liaisons, liaison_maximale_vsc);
    if (static_cast<int>(c.mobilites.size()) != degre_mobilite) {
        acceptees.refus = message_mobilite;
        return acceptees;
    }
    acceptees.mobilites = liaisons_dans(c.mobilites, plus_haute);
    if (acceptees.mobilites < c.mobilites.size()) {
        acceptees.refus = message_liaison;
        return acceptees;
    }
    acceptees.positions_et_duree = true;
    if (!type_avec_hyperstaticite(c.type_etude)) return acceptees;
    if (static_cast<int>(c.hyperstaticites.size()) != degre_hyperstaticite) {
        acceptees.refus = message_hyperstaticite;
        return acceptees;
    }
    acceptees.hyperstaticites = liaisons_dans(c.hyperstaticites, plus_haute);
    if (acceptees.hyperstaticites < c.hyperstaticites.size()) acceptees.refus = message_liaison;
    return acceptees;
}

conditions_acceptees verifie_lecture_interrompue(const lecture_conditions& lu, int degre_mobilite,
                                                 int degre_hyperstaticite, int nb_liaisons)
{
    conditions_acceptees acceptees;
    // Set from the start, so this result carries the reader's message however much of the text
    // fits.
    acceptees.refus = lu.erreur;
    const conditions_etude& c = lu.lues;
    const int plus_haute = std::min(nb_liaisons, liaison_maximale_vsc);
    // Compares the count announced in the file, not the number of motions read; it is -1 when its
    // line was not read, and then nothing beyond the kind is kept.
    if (lu.mobilites_lues != degre_mobilite) return acceptees;
    acceptees.mobilites = liaisons_dans(c.mobilites, plus_haute);
    // The second test catches a stop inside the motions: with 3 announced and the third
    // unreadable, the first two are kept and the check ends here.
    if (acceptees.mobilites < c.mobilites.size() ||
        static_cast<int>(c.mobilites.size()) != degre_mobilite)
        return acceptees;
    acceptees.positions_et_duree = lu.nb_positions_lu && lu.duree_lue;
    acceptees.nb_positions_seul = lu.nb_positions_lu && !lu.duree_lue;
    if (!acceptees.positions_et_duree || !type_avec_hyperstaticite(c.type_etude) ||
        lu.hyperstaticites_lues != degre_hyperstaticite)
        return acceptees;
    // The list may be shorter than the announced count, since reading may have stopped inside it;
    // the components read whole before that are still counted.
    acceptees.hyperstaticites = liaisons_dans(c.hyperstaticites, plus_haute);
    return acceptees;
}

}  // namespace vorta
