// Messages of the solver: host codes of kinds and buttons, affiche_message through the host's
// callback, the default message texts, number formatting and the Windows-1252 conversion.
#include "messages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "module_state.h"

namespace vorta {

std::array<std::string, nb_textes> textes;

namespace {

// Host code of each message kind, by kind.
constexpr int32_t codes_types[] = {message_avertissement, message_erreur, message_information,
                                   message_confirmation, message_simple};

// Host code of each button, by button index.
constexpr int32_t codes_boutons[nb_boutons] = {
    bouton_oui,        bouton_non,        bouton_ok,      bouton_annuler,
    bouton_abandonner, bouton_reessayer,  bouton_ignorer, bouton_tous,
    bouton_non_a_tous, bouton_oui_a_tous, bouton_aide,    bouton_fermer};

// Default message texts; the entries not listed stay empty.
const std::pair<int, const char*> textes_defaut[] = {
    {44, "Effort"},
    {63, "Composantes hyperstatiques mal choisies. L'étude des efforts ne sera pas effectuée."},
    {64, "Trop d'efforts inconnus... L'étude des efforts ne peut être effectuée."},
    {158, "Impossible d'associer une liaison à l'effort"},
    {159, "Tentative de normer un vecteur nul."},
    {161, "Revoyez la définition du modèle..."},
    {164, "Revoyez le modèle..."},
    {165, "Anomalie dans l'analyse de la structure du mécanisme;"},
    {166, "le nombre de cycles du rerero est incorrect :"},
    {167, "Une pièce ne peut pas être reliée au bâti."},
    {168, "Rerero de structure incorrect."},
    {169, "Nombre de pièces:"},
    {170, "Nombre de liaisons:"},
    {171, "La pièce "},
    {172, " n'est liée à aucune autre."},
};

// Values below this magnitude are written as 0 in messages: texts show six figures, and a
// smaller value next to the others is rounding residue that would only puzzle the user.
constexpr double seuil_zero_texte = 1e-6;
// Bounds on the widths and decimals asked of nombre_en_texte, so that a wrong argument
// cannot ask for an unbounded text.
constexpr int32_t largeur_max = 200;
constexpr int32_t decimales_max = 30;
// Characters of a scientific text besides its decimals: sign, digit, point, "E", exponent
// sign and two exponent digits.
constexpr int32_t gabarit_scientifique = 7;

std::string aligne_a_droite(std::string texte, int32_t largeur)
{
    if (static_cast<int32_t>(texte.size()) < largeur)
        texte.insert(0, static_cast<size_t>(largeur) - texte.size(), ' ');
    return texte;
}

std::string en_texte(double x, std::chars_format format, int32_t decimales)
{
    std::string texte(400 + static_cast<size_t>(decimales), '\0');
    auto r = std::to_chars(texte.data(), texte.data() + texte.size(), x, format, decimales);
    texte.resize(static_cast<size_t>(r.ptr - texte.data()));
    return texte;
}

std::string fixe(double x, int32_t largeur, int32_t decimales)
{
    return aligne_a_droite(en_texte(x, std::chars_format::fixed, decimales), largeur);
}

// Sign position (blank when positive), one digit, point, decimals, "E", exponent sign and
// digits, as many decimals as fit in largeur characters (one at least).
std::string scientifique(double x, int32_t largeur)
{
    const int32_t decimales = std::clamp(largeur - gabarit_scientifique, 1, decimales_max);
    std::string texte = en_texte(std::fabs(x), std::chars_format::scientific, decimales);
    std::replace(texte.begin(), texte.end(), 'e', 'E');
    std::string signe = std::signbit(x) ? "-" : " ";
    signe += texte;
    return signe;
}

// The scientific text with its exponent written without leading zeros, behind a blank.
std::string scientifique_court(double x, int32_t largeur)
{
    const std::string texte = scientifique(x, largeur);
    const size_t e = texte.find('E');
    std::string court = " ";
    if (e == std::string::npos || e + 2 > texte.size()) {
        court += texte;
        return court;
    }
    std::string exposant = texte.substr(e + 2);
    const size_t premier = exposant.find_first_not_of('0');
    exposant = premier == std::string::npos ? "0" : exposant.substr(premier);
    court.append(texte, 0, e + 2);
    court += exposant;
    return court;
}

// Unicode code points of the Windows-1252 bytes 0x80..0x9F (0 where the code page has none).
constexpr char32_t cp1252_80_9f[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char octet_cp1252(char32_t point)
{
    if (point < 0x80 || (point >= 0xA0 && point <= 0xFF)) return static_cast<char>(point);
    for (int i = 0; i < 32; ++i)
        if (cp1252_80_9f[i] == point && point != 0) return static_cast<char>(0x80 + i);
    return '?';
}

// Length of the well-formed UTF-8 sequence at texte[i] (2 to 4) with its code point, or 0.
int sequence_utf8(std::string_view texte, size_t i, char32_t& point)
{
    const auto o = [&](size_t k) { return static_cast<unsigned char>(texte[k]); };
    const unsigned char c = o(i);
    int longueur = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    if (c >= 0xF5 || longueur == 0 || i + longueur > texte.size()) return 0;
    point = c & (0x7F >> longueur);
    for (int k = 1; k < longueur; ++k) {
        if ((o(i + k) & 0xC0) != 0x80) return 0;
        point = (point << 6) | (o(i + k) & 0x3F);
    }
    const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < minimum[longueur] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return longueur;
}

}  // namespace

int32_t code_type_message(type_message type) { return codes_types[type]; }

int32_t code_boutons(boutons choix, int32_t& nombre)
{
    if (choix.vide() || choix == boutons{bt_aide}) choix.ajoute(bt_ok);
    int32_t somme = 0;
    nombre = 0;
    for (int i = 0; i < nb_boutons; ++i) {
        if (choix.contient(static_cast<bouton>(i))) {
            somme += codes_boutons[i];
            ++nombre;
        }
    }
    return somme;
}

int32_t affiche_message(const std::string& texte, type_message type, boutons choix, int32_t aide)
{
    int32_t nombre = 0;
    const int32_t somme = code_boutons(choix, nombre);
    if (mecanisme.message_hote == nullptr) return mr_ok;
    const std::string ansi = texte_ansi(texte);
    return mecanisme.message_hote(ansi.c_str(), code_type_message(type), somme, aide);
}

int32_t charge_textes()
{
    textes.fill(std::string());
    for (const auto& [index, texte] : textes_defaut) textes[index] = texte;
    return 0;
}

std::string nombre_en_texte(double x, int32_t largeur, int32_t decimales)
{
    largeur = std::clamp(largeur, 0, largeur_max);
    if (std::fabs(x) < seuil_zero_texte) x = 0.0;
    if (decimales < 0) return fixe(std::floor(x + 0.5), largeur, 0);
    decimales = std::min(decimales, decimales_max);
    if (decimales == 0) return aligne_a_droite(scientifique(x, largeur), largeur);
    if (x == 0.0) return fixe(x, largeur, decimales);
    const double limite = std::pow(10.0, largeur - decimales - 3) - 1.0;
    if (std::fabs(x) > limite) return scientifique_court(x, largeur + 2);
    return fixe(x, largeur, decimales);
}

std::string texte_ansi(std::string_view texte)
{
    std::string ansi;
    ansi.reserve(texte.size());
    for (size_t i = 0; i < texte.size();) {
        char32_t point = 0;
        const int longueur = sequence_utf8(texte, i, point);
        if (longueur == 0) {
            ansi.push_back(texte[i]);
            ++i;
        } else {
            ansi.push_back(octet_cp1252(point));
            i += static_cast<size_t>(longueur);
        }
    }
    return ansi;
}

}  // namespace vorta
