// The solver's messages: message kinds and buttons with their host codes, the one routine that
// shows a message through the host, the message text table and number formatting for texts.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "vorta64.h"

namespace vorta {

// Message kinds; the host receives the codes of code_type_message.
enum type_message : uint8_t {
    mt_avertissement = 0,  // warning
    mt_erreur = 1,
    mt_information = 2,
    mt_confirmation = 3,
    mt_simple = 4,  // plain
};

// Buttons of a message, by index.
enum bouton : uint8_t {
    bt_oui = 0,
    bt_non = 1,
    bt_ok = 2,
    bt_annuler = 3,
    bt_abandonner = 4,
    bt_reessayer = 5,
    bt_ignorer = 6,
    bt_tous = 7,
    bt_non_a_tous = 8,
    bt_oui_a_tous = 9,
    bt_aide = 10,
    bt_fermer = 11,
};
constexpr int nb_boutons = 12;

// A set of buttons.
class boutons {
public:
    boutons() = default;
    boutons(std::initializer_list<bouton> liste)
    {
        for (bouton b : liste) ajoute(b);
    }
    void ajoute(bouton b) { bits_ |= static_cast<uint16_t>(1u << b); }
    bool contient(bouton b) const { return (bits_ >> b) & 1u; }
    bool vide() const { return bits_ == 0; }
    bool operator==(const boutons&) const = default;

private:
    uint16_t bits_ = 0;
};

// Host code of a message kind (code_type_message_hote).
int32_t code_type_message(type_message type);

// Sum of the host codes of the buttons; an empty set, or Help alone, gets OK added. nombre
// receives the number of buttons summed.
int32_t code_boutons(boutons choix, int32_t& nombre);

// Shows a message through the host's message callback and returns its answer unchanged. The
// text may be UTF-8 or already Windows-1252; the host receives Windows-1252. Without a
// registered callback the message is not shown and the answer is OK.
int32_t affiche_message(const std::string& texte, type_message type, boutons choix, int32_t aide);

// Message texts, indexed 0..216; filled with their defaults (UTF-8) by charge_textes.
constexpr int nb_textes = 217;
extern std::array<std::string, nb_textes> textes;

// Fills the message text table with its defaults; 0.
int32_t charge_textes();

// Text of x for a message: largeur characters, decimales decimals (negative: an integer,
// 0: scientific notation); values too large for the fixed width are written in a shortened
// scientific notation.
std::string nombre_en_texte(double x, int32_t largeur, int32_t decimales);

// The text in Windows-1252, the 8-bit code page of the interface. Well-formed UTF-8 sequences
// are converted (characters the code page lacks become "?"); any other byte is kept as it is,
// so a text already in Windows-1252 passes unchanged.
std::string texte_ansi(std::string_view texte);

}  // namespace vorta
