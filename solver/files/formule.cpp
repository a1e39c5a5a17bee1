// Recursive-descent reader of the solver's expression language (numbers, operators, functions
// in degrees, PI and T), with its own scanner and a locale-independent number conversion.
#include "formule.h"

#include "module_state.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace vorta {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double degres_par_radian = 180.0 / pi;
constexpr double ln_10 = 2.302585092994046;
// Nesting of factors (parentheses, function arguments) beyond which a text is refused: far
// above any formula a person writes, far below what the reader's recursion can take on the stack.
constexpr int profondeur_maximale = 200;

// Any fault while reading: missing factor, unknown name, domain error, floating-point fault.
struct Terreur_formule {};

double fini_ou_echec(double x)
{
    if (!std::isfinite(x)) throw Terreur_formule{};
    return x;
}

double racine(double x)
{
    if (x < 0.0) throw Terreur_formule{};
    return std::sqrt(x);
}

double logarithme(double x)
{
    if (x <= 0.0) throw Terreur_formule{};  // negative: domain error; zero: pole
    return std::log(x);
}

double arc_sinus_degres(double x)
{
    if (std::abs(x) > 1.0) throw Terreur_formule{};
    return std::asin(x) * degres_par_radian;
}

double factorielle(double x)
{
    const double tronque = std::trunc(x);
    if (tronque > std::numeric_limits<std::int32_t>::max()) throw Terreur_formule{};
    double produit = 1.0;
    for (std::int64_t k = 2; k <= static_cast<std::int64_t>(tronque); ++k) {
        produit = fini_ou_echec(produit * static_cast<double>(k));
    }
    return produit;
}

using Tfonction = double (*)(double argument, double temps);

struct Tentree_fonction {
    const char* nom;
    Tfonction valeur;
    bool constante;  // PI and T take no argument; a factor after them is read and discarded
};

// The order decides the matching: the first entry whose whole name stands at the scanner wins,
// so SQRT is tried before SQR, and TAN and TH before T.
const Tentree_fonction table_fonctions[] = {
    {"ABS", [](double x, double) { return std::abs(x); }, false},
    {"SQRT", [](double x, double) { return racine(x); }, false},
    {"SQR", [](double x, double) { return x * x; }, false},
    {"SIN", [](double x, double) { return std::sin(x / degres_par_radian); }, false},
    {"COS", [](double x, double) { return std::cos(x / degres_par_radian); }, false},
    {"TAN",
     [](double x, double) {
         return std::sin(x / degres_par_radian) / std::cos(x / degres_par_radian);
     },
     false},
    {"ARCTAN", [](double x, double) { return std::atan(x) * degres_par_radian; }, false},
    {"ARCSIN", [](double x, double) { return arc_sinus_degres(x); }, false},
    {"ARCCOS", [](double x, double) { return 90.0 - arc_sinus_degres(x); }, false},
    {"SH", [](double x, double) { return (std::exp(x) - std::exp(-x)) / 2.0; }, false},
    {"CH", [](double x, double) { return (std::exp(x) + std::exp(-x)) / 2.0; }, false},
    {"TH",
     [](double x, double) { return (std::exp(x) - std::exp(-x)) / (std::exp(x) + std::exp(-x)); },
     false},
    {"LN", [](double x, double) { return logarithme(x); }, false},
    {"LOG", [](double x, double) { return logarithme(x) / ln_10; }, false},
    {"EXP", [](double x, double) { return std::exp(x); }, false},
    {"PI", [](double, double) { return pi; }, true},
    {"T", [](double, double temps) { return temps; }, true},
    {"FACT", [](double x, double) { return factorielle(x); }, false},
};

bool est_chiffre(char c) { return c >= '0' && c <= '9'; }

// Blanks removed everywhere, a-z in capitals, a leading point gets a "0", one leading "+" goes.
std::string normalise_texte(const std::string& texte)
{
    std::string propre;
    for (char c : texte) {
        if (c == ' ') continue;
        propre += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (!propre.empty() && propre.front() == '.') propre.insert(propre.begin(), '0');
    if (!propre.empty() && propre.front() == '+') propre.erase(propre.begin());
    return propre;
}

class Tlecteur_formule {
public:
    Tlecteur_formule(std::string texte, double temps) : texte_(std::move(texte)), temps_(temps) {}

    double expression()
    {
        double valeur = expression_simple();
        while (courant() == '+' || courant() == '-') {
            const char operateur = avance();
            const double droite = expression_simple();
            valeur = fini_ou_echec(operateur == '+' ? valeur + droite : valeur - droite);
        }
        return valeur;
    }

    bool a_la_fin() const { return position_ >= texte_.size(); }

private:
    // The scanner's end mark: a carriage return past the last character, which no rule accepts.
    static constexpr char fin = '\r';

    char courant() const { return a_la_fin() ? fin : texte_[position_]; }
    char avance()
    {
        const char c = courant();
        ++position_;
        return c;
    }

    double expression_simple()
    {
        double valeur = terme();
        while (courant() == '*' || courant() == '/') {
            const char operateur = avance();
            const double droite = terme();
            if (operateur == '/' && droite == 0.0) throw Terreur_formule{};
            valeur = fini_ou_echec(operateur == '*' ? valeur * droite : valeur / droite);
        }
        return valeur;
    }

    double terme()
    {
        double valeur = facteur_signe();
        while (courant() == '^') {
            avance();
            const double exposant = facteur_signe();
            if (valeur <= 0.0) throw Terreur_formule{};  // computed as exp(b ln a)
            valeur = fini_ou_echec(std::exp(exposant * std::log(valeur)));
        }
        return valeur;
    }

    double facteur_signe()
    {
        if (courant() != '-') return facteur();
        avance();
        return -facteur();
    }

    const Tentree_fonction* fonction_ici() const
    {
        for (const Tentree_fonction& entree : table_fonctions) {
            if (texte_.compare(position_, std::char_traits<char>::length(entree.nom), entree.nom) ==
                0) {
                return &entree;
            }
        }
        return nullptr;
    }

    bool facteur_commence_ici() const
    {
        return est_chiffre(courant()) || courant() == '(' || fonction_ici() != nullptr;
    }

    // Counts one nesting level of factors for as long as it lives; too deep a text is refused.
    class Tniveau {
    public:
        explicit Tniveau(int& profondeur) : profondeur_(profondeur)
        {
            if (++profondeur_ > profondeur_maximale) {
                --profondeur_;
                throw Terreur_formule{};
            }
        }
        ~Tniveau() { --profondeur_; }
        Tniveau(const Tniveau&) = delete;
        Tniveau& operator=(const Tniveau&) = delete;

    private:
        int& profondeur_;
    };

    double facteur()
    {
        const Tniveau niveau(profondeur_);
        if (est_chiffre(courant())) return nombre();
        if (courant() == '(') {
            avance();
            const double valeur = expression();
            if (courant() != ')') throw Terreur_formule{};
            avance();
            return valeur;
        }
        const Tentree_fonction* entree = fonction_ici();
        if (entree == nullptr) throw Terreur_formule{};
        position_ += std::char_traits<char>::length(entree->nom);
        if (entree->constante) {
            if (facteur_commence_ici()) facteur();
            return entree->valeur(0.0, temps_);
        }
        return fini_ou_echec(entree->valeur(facteur(), temps_));
    }

    double nombre()
    {
        const std::size_t debut = position_;
        while (est_chiffre(courant())) avance();
        if (courant() == '.') {
            avance();
            while (est_chiffre(courant())) avance();
        }
        if (courant() == 'E') {
            avance();
            if (!a_la_fin()) avance();  // the exponent's sign or first digit
            while (est_chiffre(courant())) avance();
        }
        const char* premier = texte_.data() + debut;
        const char* dernier = texte_.data() + std::min(position_, texte_.size());
        double valeur = 0.0;
        const auto [fin_lue, erreur] = std::from_chars(premier, dernier, valeur);
        if (erreur != std::errc{} || fin_lue != dernier) throw Terreur_formule{};
        return valeur;
    }

    std::string texte_;
    double temps_;
    std::size_t position_ = 0;
    int profondeur_ = 0;
};

}  // namespace

Tlecture_formule lit_formule(const std::string& texte, double temps, double& valeur)
{
    if (texte.empty()) return Tlecture_formule::invalide;
    Tlecteur_formule lecteur(normalise_texte(texte), temps);
    try {
        valeur = lecteur.expression();
    } catch (const Terreur_formule&) {
        return Tlecture_formule::invalide;
    }
    return lecteur.a_la_fin() ? Tlecture_formule::valide : Tlecture_formule::suivi_de_texte;
}

bool evalue_formule(std::string texte, double& valeur)
{
    return lit_formule(texte, calcul.temps_formule, valeur) == Tlecture_formule::valide;
}

}  // namespace vorta
