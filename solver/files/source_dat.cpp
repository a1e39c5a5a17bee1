// Reading primitives of the mechanism text file: line ends, labels, values, numbers through
// the solver's formula language, vectors and labelled triples.
#include "source_dat.h"

#include "formule.h"
#include "module_state.h"

#include <cmath>

namespace vorta {

namespace {

bool est_blanc(char c) { return c == ' ' || c == '\t'; }

// A count far beyond any mechanism is a damaged file, not a request for that many blocks.
constexpr double compte_maximal = 1e6;

}  // namespace

std::string valeur_ligne(const std::string& ligne)
{
    const std::size_t deux_points = ligne.find(':');
    if (deux_points == std::string::npos) return {};
    std::size_t debut = deux_points;
    while (debut < ligne.size() && (ligne[debut] == ':' || est_blanc(ligne[debut]))) ++debut;
    std::size_t fin = ligne.size();
    while (fin > debut && est_blanc(ligne[fin - 1])) --fin;
    return ligne.substr(debut, fin - debut);
}

std::vector<std::string> mots(const std::string& texte)
{
    std::vector<std::string> resultat;
    std::size_t i = 0;
    while (i < texte.size()) {
        while (i < texte.size() && est_blanc(texte[i])) ++i;
        const std::size_t debut = i;
        while (i < texte.size() && !est_blanc(texte[i])) ++i;
        if (i > debut) resultat.push_back(texte.substr(debut, i - debut));
    }
    return resultat;
}

const std::string& Tsource_dat::ligne_suivante(const std::string& attendu)
{
    if (!ligne_suivante_ou_fin())
        throw Terreur_dat(numero_, "fin du fichier avant \"" + attendu + "\"");
    return ligne_;
}

bool Tsource_dat::ligne_suivante_ou_fin()
{
    if (relue_) {
        relue_ = false;
        return true;
    }
    if (!std::getline(flux_, ligne_)) return false;
    ++numero_;
    if (!ligne_.empty() && ligne_.back() == '\r') ligne_.pop_back();
    return true;
}

const std::string& Tsource_dat::saute_a(const std::string& libelle)
{
    saute_a_un_de({libelle});
    return ligne_;
}

std::size_t Tsource_dat::saute_a_un_de(const std::vector<std::string>& libelles)
{
    for (;;) {
        ligne_suivante(libelles.front());
        for (std::size_t k = 0; k < libelles.size(); ++k) {
            if (ligne_.starts_with(libelles[k])) return k;
        }
    }
}

void Tsource_dat::echec(const std::string& raison) const { throw Terreur_dat(numero_, raison); }

double Tsource_dat::nombre(const std::string& brut) const
{
    // Blanks after the value are no text.
    const std::string texte = brut.substr(0, brut.find_last_not_of(" \t\r") + 1);
    double valeur = 0.0;
    const Tlecture_formule lu = lit_formule(texte, calcul.temps_formule, valeur);
    if (lu == Tlecture_formule::valide) return valeur;
    // A unit in parentheses may follow the value, "2.5 ( kg )", whatever the value's text: after
    // PI or T the unit would read as their argument ("PI ( kg )"), so the text before the unit
    // is read on its own.
    const std::size_t unite = texte.rfind('(');
    double avant_unite = 0.0;
    if (unite != std::string::npos && unite > 0 && texte.back() == ')' &&
        lit_formule(texte.substr(0, unite), calcul.temps_formule, avant_unite) ==
            Tlecture_formule::valide)
        return avant_unite;
    // Any other text after the value is a unit, ignored ("1.0 kg" is 1.0); but a decimal comma
    // would silently read as the whole part ("1,5" as 1), and a text with no value at all would
    // give a mechanism the file does not describe.
    if (lu == Tlecture_formule::suivi_de_texte && texte.find(',') == std::string::npos)
        return valeur;
    echec("nombre illisible \"" + brut + "\"");
}

std::array<double, 3> Tsource_dat::vecteur(const std::string& texte) const
{
    const std::vector<std::string> liste = mots(texte);
    if (liste.size() < 3) echec("trois nombres attendus dans \"" + texte + "\"");
    return {nombre(liste[0]), nombre(liste[1]), nombre(liste[2])};
}

std::array<double, 3> Tsource_dat::triplet_libelle() const
{
    std::array<double, 3> valeurs{};
    std::size_t position = 0;
    for (double& valeur : valeurs) {
        position = ligne_.find(':', position);
        if (position == std::string::npos) echec("trois valeurs \"libellé : nombre\" attendues");
        const std::vector<std::string> suite = mots(valeur_ligne(ligne_.substr(position)));
        if (suite.empty()) echec("nombre absent après \":\"");
        valeur = nombre(suite.front());
        ++position;
    }
    return valeurs;
}

int Tsource_dat::compte(const std::string& texte) const
{
    const double valeur = std::floor(nombre(texte) + 0.5);
    if (valeur < 0.0 || valeur > compte_maximal)
        echec("nombre d'objets invalide \"" + texte + "\"");
    return static_cast<int>(valeur);
}

}  // namespace vorta
