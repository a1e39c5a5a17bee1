// The joint-kind table: host codes, file names, unknown lists and relation rows of the 29
// kinds, and the look-ups from host code to kind and back.
#include "types_liaison.h"

#include <cmath>
#include <numbers>

namespace vorta {

namespace {

// Each list starts with its count, followed by the component numbers and padded with zeros; 1 to 3
// are along x, y, z and 4 to 6 about them. Thus sauf_moment_x counts 5 and skips 4.
constexpr Tliste_inconnues toutes = {6, 1, 2, 3, 4, 5, 6};
constexpr Tliste_inconnues aucune = {0, 0, 0, 0, 0, 0, 0};
constexpr Tliste_inconnues force_x = {1, 1, 0, 0, 0, 0, 0};
constexpr Tliste_inconnues force_z = {1, 3, 0, 0, 0, 0, 0};
constexpr Tliste_inconnues sauf_moment_x = {5, 1, 2, 3, 5, 6, 0};
constexpr Tliste_inconnues sauf_force_x = {5, 2, 3, 4, 5, 6, 0};

}  // namespace

// The count of l_came_rsg's static list is 1 while its entries name three forces: code that
// walks the six entries finds three static unknowns, code that reads the count finds one.
const std::array<Tdescription_type, nb_types_liaison> table_types_liaison = {{
    {40, "Liaison libre", toutes, aucune, 0},
    {28, "Pt - plan", toutes, force_x, 1},
    {29, "Pt - cylindre", toutes, force_x, 1},
    {31, "Pt - cone", toutes, force_x, 1},
    {30, "Pt - sphère", toutes, force_x, 1},
    {4, "Linéaire rectiligne", {5, 1, 2, 3, 5, 6, 0}, {2, 1, 6, 0, 0, 0, 0}, 1},
    {5, "Linéaire annulaire", {4, 1, 2, 3, 4, 0, 0}, {2, 2, 3, 0, 0, 0, 0}, 0},
    {6, "Appui plan", {3, 1, 5, 6, 0, 0, 0}, {3, 1, 5, 6, 0, 0, 0}, 0},
    {1, "Rotule", {3, 1, 2, 3, 0, 0, 0}, {3, 1, 2, 3, 0, 0, 0}, 0},
    {7, "Pivot glissant", {2, 1, 4, 0, 0, 0, 0}, {4, 2, 3, 5, 6, 0, 0}, 0},
    {0, "Pivot", {1, 1, 0, 0, 0, 0, 0}, sauf_moment_x, 0},
    {100, "Pivot anti-retour", {1, 1, 0, 0, 0, 0, 0}, sauf_moment_x, 0},
    {8, "Helicoïdale", {2, 1, 4, 0, 0, 0, 0}, sauf_force_x, 1},
    {2, "Glissière", {1, 4, 0, 0, 0, 0, 0}, sauf_force_x, 0},
    {101, "Glissière anti-retour", {1, 4, 0, 0, 0, 0, 0}, sauf_force_x, 0},
    {20, "Encastrement", aucune, toutes, 0},
    {-1, "Tore / Plan", {5, 1, 2, 3, 5, 6, 0}, force_x, 1},
    {21, "Came à galet", toutes, force_x, 1},
    {26, "Came avec rsg", toutes, {1, 1, 2, 3, 0, 0, 0}, 3},
    {22, "Contact", toutes, force_x, 1},
    {9, "Pignon / roue", toutes, force_z, 1},
    {10, "Engrenage conique", toutes, force_z, 1},
    {11, "Roue / vis", toutes, force_z, 1},
    {12, "Pignon / crémaillère", toutes, force_z, 1},
    {13, "Friction cylindrique", toutes, sauf_moment_x, 5},
    {14, "Friction conique", toutes, sauf_moment_x, 5},
    {16, "Friction cylindre / plan", toutes, sauf_moment_x, 5},
    {35, nullptr, toutes, force_x, 1},
    {-1, nullptr, {5, 1, 2, 3, 4, 6, 0}, force_x, 1},
}};

// The enumeration value is the row number, so the table must keep the order of Ttype_liaison; the
// index is not checked.
int32_t code_liaison_hote(Ttype_liaison type) { return table_types_liaison[type].code_hote; }

Ttype_liaison type_par_code(int32_t code)
{
    // The search stops at l_lien_3d without comparing its code, so an unknown code comes back as
    // that kind and not as an error. Code 0 stops at row 10, the pivot.
    int k = 0;
    while (k < l_lien_3d && table_types_liaison[k].code_hote != code) ++k;
    return static_cast<Ttype_liaison>(k);
}

// Either sign is accepted. 1.570796 is about 3.3e-7 from π/2 and passes; 1.5708 is about 3.7e-6
// away and does not.
bool angle_de_roue(double angle_pression)
{
    constexpr double tolerance = 1e-6;
    return std::abs(std::abs(angle_pression) - std::numbers::pi / 2.0) <= tolerance;
}

// Callers may pass the angle slot of any kind, even where it means something else, such as the
// cone's half-angle of l_pt_cone: only the three gear kinds listed are changed.
Ttype_liaison type_avec_angle_pression(Ttype_liaison type, double angle_pression)
{
    if (!angle_de_roue(angle_pression)) return type;
    switch (type) {
    case l_eng_cyl: return l_galet_cyl;
    case l_eng_con: return l_galet_con;
    case l_pign_cr: return l_galet_cr;
    default: return type;
    }
}

}  // namespace vorta
