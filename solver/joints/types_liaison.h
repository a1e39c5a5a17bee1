// The 29 joint kinds: host link-type code, name in the mechanism text file, kinematic and
// static unknown lists and relation-row count of each, as one table read both ways.
#pragma once

#include <array>
#include <cstdint>

namespace vorta {

enum Ttype_liaison : uint8_t {
    l_libre,
    l_pt_plan,
    l_pt_cyl,
    l_pt_cone,
    l_pt_sph,
    l_rect,
    l_an,
    l_ap_pl,
    l_rotule,
    l_p_gl,
    l_piv,
    l_piv_ar,
    l_gl_h,
    l_glis,
    l_glis_ar,
    l_encastr,
    l_tore_pl,
    l_came,
    l_came_rsg,
    l_contact,
    l_eng_cyl,
    l_eng_con,
    l_eng_g,
    l_pign_cr,
    l_galet_cyl,
    l_galet_con,
    l_galet_cr,
    l_lien_fl,
    l_lien_3d
};
constexpr int nb_types_liaison = 29;

// A list of unknowns: element 0 the count, elements 1..6 the component codes (0 past the
// count). Kinematic codes 1-3 rotations about x, y, z, 4-6 translations along them; static
// codes 1-3 forces along x, y, z, 4-6 moments about them.
using Tliste_inconnues = std::array<int32_t, 7>;

// The number of component codes a list holds (its entries 1..6 other than 0).
inline int32_t entrees_non_nulles(const Tliste_inconnues& liste)
{
    int32_t n = 0;
    for (int i = 1; i <= 6; ++i) n += liste[i] != 0 ? 1 : 0;
    return n;
}

struct Tdescription_type {
    int32_t code_hote;        // code_liaison_hote of the host record
    const char* nom_fichier;  // kind name in the mechanism text file (UTF-8), or null
    Tliste_inconnues cinematiques;
    Tliste_inconnues statiques;
    int32_t lignes_relation;  // rows the kind adds to the kinematic system
};

// Host code of the cam joint, and of its variant that is set up as a cam (came_variante).
constexpr int32_t code_hote_came = 21;
constexpr int32_t code_hote_came_variante = 23;

// The kind table, indexed by Ttype_liaison.
extern const std::array<Tdescription_type, nb_types_liaison> table_types_liaison;

// Host code of a kind (the code table read from kind to code).
int32_t code_liaison_hote(Ttype_liaison type);

// Kind of a host code: the first row whose code matches among the first 28; any code found
// nowhere gives l_lien_3d, and -1 gives l_tore_pl.
Ttype_liaison type_par_code(int32_t code);

// The unilateral kinds: contact may be lost.
constexpr bool est_unilaterale(Ttype_liaison type)
{
    switch (type) {
    case l_pt_plan:
    case l_pt_cyl:
    case l_pt_cone:
    case l_pt_sph:
    case l_came:
    case l_came_rsg:
    case l_contact: return true;
    default: return false;
    }
}

// The toothed gears (not the rollers): their teeth give a contact force a sign.
constexpr bool est_engrenage_dente(Ttype_liaison type)
{
    return type >= l_eng_cyl && type <= l_pign_cr;
}

// The gear and roller kinds: all six coordinates move, bound by relation rows of their own.
constexpr bool est_engrenage_ou_galet(Ttype_liaison type)
{
    return type >= l_eng_cyl && type <= l_galet_cr;
}

// Whether a gear code's pressure angle asks for a friction wheel: it lies within 1e-6 of ±π/2.
// The host converts a right angle from degrees with rounding near 1e-16, while a real pressure
// angle is degrees away.
bool angle_de_roue(double angle_pression);

// The kind a gear kind becomes with this pressure angle: its friction-wheel kind when the angle
// is ±π/2 (angle_de_roue), else the kind itself; other kinds are kept.
Ttype_liaison type_avec_angle_pression(Ttype_liaison type, double angle_pression);

}  // namespace vorta
