// Joint grouping by pairs of kinds: the two joints are read from their records (kind, centre,
// x and y axes, pitch, parts) and the rule of their pair, if any, gives the equivalent joint.
#include "regroupement.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "donnees.h"
#include "piece.h"
#include "refus_liaison.h"
#include "types_liaison.h"
#include "vecteurs.h"

namespace vorta {

namespace {

// Parallel, perpendicular and null tests on sums of absolute components: the structure
// tolerance of the solver.
constexpr double tolerance_regroupement = 1e-8;

// Part and geometry of one record, as the rules read them; enregistrement points into the caller's
// record, so a Tjoint must not outlive it.
struct Tjoint {
    Ttype_liaison type;
    int32_t piece_2;
    vecteur_3 centre, x, y;
    double pas;
    const liaison_struct* enregistrement;
};

Tjoint lit(const liaison_struct& r)
{
    Tjoint j{};
    j.type = type_d_enregistrement(r);
    // A look-up answer of 0 is taken as part 1, so two joints whose second names both give 0 count
    // as joints to the same part.
    const int32_t p2 = piece_nommee(texte_champ(r.nom_piece_2));
    j.piece_2 = p2 == 0 ? 1 : p2;
    // Record arrays start at 0 and vecteur_3 at 1, hence the shift. The axes are taken as they
    // come, without normalising.
    for (int k = 1; k <= 3; ++k) {
        j.centre[k] = r.centre[k - 1];
        j.x[k] = r.axes[0][k - 1];
        j.y[k] = r.axes[1][k - 1];
    }
    // Read for every kind, although the slot means something else elsewhere (a centre distance for
    // l_lien_fl); only the rules with a helix use it.
    j.pas = r.parametres[3];
    j.enregistrement = &r;
    return j;
}

double somme_absolue(const vecteur_3& v)
{
    return std::abs(v[1]) + std::abs(v[2]) + std::abs(v[3]);
}

// True for opposite directions too, and for a null vector against anything, so coincident centres
// pass every test of d against an axis. The bound is absolute: with d = (1000, 0, 0) and an axis
// (1, 1e-10, 0) the product is 1e-7 and the test fails.
bool paralleles(const vecteur_3& a, const vecteur_3& b)
{
    return somme_absolue(vectoriel(a, b)) < tolerance_regroupement;
}

bool perpendiculaires(const vecteur_3& a, const vecteur_3& b)
{
    return std::abs(produit_scalaire(a, b)) < tolerance_regroupement;
}

// What a rule answers: y is set only for l_rect and pas only for l_gl_h, and an absent one leaves
// that field of the output record as it was.
struct Tequivalent {
    Ttype_liaison type;
    vecteur_3 centre, x;
    std::optional<vecteur_3> y;
    std::optional<double> pas;
};

using Tresultat = std::optional<Tequivalent>;

// The rule of the pair (J1, J2), J1's kind not after J2's.
Tresultat regle(const Tjoint& j1, const Tjoint& j2)
{
    const vecteur_3 &x1 = j1.x, &x2 = j2.x, &y1 = j1.y, &y2 = j2.y;
    const vecteur_3 &p1 = j1.centre, &p2 = j2.centre;
    vecteur_3 d, m;
    // d runs from the first centre to the second and keeps its length; m is the midpoint, used
    // where neither centre is preferred.
    for (int k = 1; k <= 3; ++k) {
        d[k] = p2[k] - p1[k];
        m[k] = (p1[k] + p2[k]) / 2.0;
    }
    const bool d_nul = somme_absolue(d) < tolerance_regroupement;
    const bool axes_paralleles = paralleles(x1, x2);
    const bool axes_perpendiculaires = perpendiculaires(x1, x2);
    // Asked only when a point-plane meets another point-plane, a line contact or a ring; the other
    // pairs ignore the side-2 part.
    const bool meme_piece = j1.piece_2 == j2.piece_2;
    auto en = [](Ttype_liaison t, const vecteur_3& c, const vecteur_3& x) -> Tresultat {
        return Tequivalent{t, c, x, std::nullopt, std::nullopt};
    };
    auto avec_y = [](Ttype_liaison t, const vecteur_3& c, const vecteur_3& x,
                     const vecteur_3& y) -> Tresultat {
        return Tequivalent{t, c, x, y, std::nullopt};
    };
    auto helice = [](const vecteur_3& c, const vecteur_3& x, double pas) -> Tresultat {
        return Tequivalent{l_gl_h, c, x, std::nullopt, pas};
    };
    const Tresultat encastre_p2 = en(l_encastr, p2, x2);
    const Tresultat encastre_m = en(l_encastr, m, x2);
    const vecteur_3 z2 = vectoriel(x2, y2);

    // The nested switches cover only pairs with j1.type <= j2.type. A pair not listed gives an
    // empty result, which the caller turns into -1.
    switch (j1.type) {
    case l_pt_plan:
        switch (j2.type) {
        case l_pt_plan:
            if (!meme_piece) return {};
            // Two normals through one point block the plane they span, which is a ring along their
            // product: (1,0,0) and (0,1,0) give the axis (0,0,1).
            if (!axes_paralleles) return d_nul ? en(l_an, p1, vectoriel(x1, x2)) : Tresultat{};
            // Equal normals at two points make a line contact running along d. If the centres
            // coincide exactly, d passes this test as a null y and regroupe_liaisons refuses it.
            return perpendiculaires(d, x1) ? avec_y(l_rect, m, x1, d) : Tresultat{};
        case l_rect:
            if (!meme_piece || !axes_paralleles) return {};
            // z2 lies in the contact plane, across the line. With z2 = (0,0,1), d = (0,0,5) puts
            // the point off the line and makes a plane support, while d = (0,5,0) leaves it on the
            // line, which stays a line contact.
            if (std::abs(produit_scalaire(z2, d)) >= tolerance_regroupement)
                return en(l_ap_pl, p2, x2);
            return avec_y(l_rect, p2, x2, y2);
        case l_an:
            if (!meme_piece || !d_nul) return {};
            // A normal perpendicular to the ring's axis blocks a direction the ring already
            // blocks; any other normal also stops the sliding and leaves a ball joint.
            return en(axes_perpendiculaires ? l_an : l_rotule, p2, x2);
        case l_ap_pl: return axes_paralleles ? en(l_ap_pl, p2, x2) : Tresultat{};
        case l_rotule: return d_nul ? en(l_rotule, p2, x2) : Tresultat{};
        case l_p_gl:
            if (axes_paralleles) return en(l_piv, p2, x2);
            if (axes_perpendiculaires) return en(paralleles(d, x2) ? l_p_gl : l_glis, p2, x2);
            return {};
        // The point adds nothing when its normal runs along the pivot's axis or when it lies on
        // that axis; otherwise it is taken to stop the rotation.
        case l_piv: return en(axes_paralleles || paralleles(d, x2) ? l_piv : l_encastr, p2, x2);
        case l_gl_h:
        case l_glis: return en(axes_perpendiculaires ? l_glis : l_encastr, p2, x2);
        case l_encastr: return encastre_p2;
        default: return {};
        }
    case l_rect:
        switch (j2.type) {
        case l_rect:
            if (!axes_paralleles) return {};
            if (d_nul && paralleles(y1, y2)) return avec_y(l_rect, m, x1, y1);
            return en(l_ap_pl, m, x1);
        case l_ap_pl:
            return paralleles(y1, y2) ? en(l_ap_pl, p2, x2) : en(l_glis, p2, vectoriel(x1, x2));
        case l_rotule:
            if (std::abs(produit_scalaire(z2, d)) >= tolerance_regroupement)
                return en(l_piv, p2, x1);
            return {};
        case l_p_gl:
            if (axes_paralleles) return en(l_piv, p2, x2);
            return en(perpendiculaires(x1, y2) ? l_glis : l_encastr, p2, x2);
        case l_piv:
            return en(
                axes_paralleles || (paralleles(x1, y2) && paralleles(x1, d)) ? l_piv : l_encastr,
                p2, x2);
        case l_gl_h:
            // The screw stays free only if the contact normal is perpendicular to its axis, the
            // contact line runs along it and both centres lie on it.
            if (axes_perpendiculaires && paralleles(y1, x2) && paralleles(d, x2))
                return helice(p2, x2, j2.pas);
            return encastre_p2;
        case l_glis: return en(axes_perpendiculaires ? l_glis : l_encastr, p2, x2);
        case l_encastr: return encastre_p2;
        default: return {};
        }
    case l_an:
        switch (j2.type) {
        case l_an:
            if (!axes_paralleles) return d_nul ? en(l_rotule, p1, x1) : Tresultat{};
            return d_nul ? en(l_an, p1, x1) : en(l_p_gl, m, d);
        case l_ap_pl: return axes_paralleles ? Tresultat{} : en(l_piv, p1, x2);
        case l_rotule: return d_nul ? en(l_rotule, p2, x2) : en(l_piv, m, d);
        case l_p_gl:
            if (!axes_paralleles) return en(paralleles(d, x2) ? l_piv : l_encastr, p2, x2);
            return en(paralleles(d, x2) ? l_p_gl : l_glis, p2, x2);
        case l_piv: return en(paralleles(d, x2) ? l_piv : l_encastr, p2, x2);
        case l_gl_h:
            return axes_paralleles && paralleles(d, x2) ? helice(p2, x2, j2.pas) : encastre_p2;
        case l_glis: return en(axes_paralleles ? l_glis : l_encastr, p2, x2);
        case l_encastr: return encastre_p2;
        default: return {};
        }
    case l_ap_pl:
        switch (j2.type) {
        case l_ap_pl:
            // Planes that cross leave one sliding direction, their intersection, given by the
            // product of the normals.
            return axes_paralleles ? en(l_ap_pl, m, x1) : en(l_glis, m, vectoriel(x1, x2));
        case l_rotule: return en(l_piv, p2, x1);
        case l_p_gl:
            if (axes_paralleles) return en(l_piv, p2, x2);
            return en(axes_perpendiculaires ? l_glis : l_encastr, p2, x2);
        case l_piv: return en(axes_paralleles ? l_piv : l_encastr, p2, x2);
        case l_glis: return en(axes_perpendiculaires ? l_glis : l_encastr, p2, x2);
        case l_gl_h:
        case l_encastr: return encastre_p2;
        default: return {};
        }
    case l_rotule:
        switch (j2.type) {
        // Two distinct ball centres leave only the rotation about the line through them: centres
        // (0,0,0) and (10,0,0) give a pivot at (5,0,0) along d, normalised later by the caller.
        case l_rotule: return d_nul ? en(l_rotule, p2, x2) : en(l_piv, m, d);
        case l_p_gl:
        case l_piv: return en(paralleles(d, x2) ? l_piv : l_encastr, p2, x2);
        case l_gl_h:
        case l_glis:
        case l_encastr: return encastre_p2;
        default: return {};
        }
    case l_p_gl:
        switch (j2.type) {
        case l_p_gl:
            if (!axes_paralleles) return encastre_m;
            // Coaxial cylinders keep both freedoms; parallel ones set apart lose the rotation and
            // keep the sliding.
            return en(paralleles(d, x2) ? l_p_gl : l_glis, m, x2);
        case l_piv: return en(axes_paralleles && paralleles(d, x2) ? l_piv : l_encastr, m, x2);
        case l_gl_h:
            return axes_paralleles && paralleles(d, x2) ? helice(m, x2, j2.pas) : encastre_m;
        case l_glis: return en(axes_paralleles ? l_glis : l_encastr, m, x2);
        case l_encastr: return encastre_p2;
        default: return {};
        }
    case l_piv:
        switch (j2.type) {
        case l_piv: return en(axes_paralleles && paralleles(d, x2) ? l_piv : l_encastr, m, x2);
        case l_gl_h:
        case l_glis:
        case l_encastr: return encastre_p2;
        default: return {};
        }
    case l_gl_h:
        switch (j2.type) {
        case l_gl_h:
            // The pitches are compared exactly. On a common axis, pitches 2 and 3 would need 2θ =
            // 3θ, true only for θ = 0, so the pair is fixed.
            if (axes_paralleles && paralleles(d, x2) && j1.pas == j2.pas)
                return helice(m, x2, j1.pas);
            return encastre_m;
        case l_glis:
        case l_encastr: return encastre_p2;
        default: return {};
        }
    case l_glis:
        switch (j2.type) {
        case l_glis: return en(axes_paralleles ? l_glis : l_encastr, m, x2);
        case l_encastr: return encastre_p2;
        default: return {};
        }
    // Reached with any second kind that does not come before l_encastr; the result takes that
    // joint's centre and x axis.
    case l_encastr: return encastre_p2;
    default: return {};
    }
}

// N is deduced from both arrays, so fields of different sizes do not compile; the whole field is
// copied, bytes after the terminator included.
template <std::size_t N>
void copie_texte(char (&destination)[N], const char (&source)[N])
{
    std::memcpy(destination, source, N);
}

}  // namespace

int32_t regroupe_liaisons(liaison_struct& sortie, const liaison_struct& a, const liaison_struct& b)
{
    Tjoint j1 = lit(a), j2 = lit(b);
    // regle knows each pair in one order only: a pivot (row 10) given with a point-plane (row 1)
    // is swapped so that the point-plane comes first. Equal kinds keep a first.
    if (j2.type < j1.type) std::swap(j1, j2);
    Tresultat equivalent = regle(j1, j2);
    if (!equivalent) return -1;
    // Both checks come before the first write, so that a refusal leaves sortie untouched. They
    // also bring the axes to unit length, since rules may hand over d or a vector product as it
    // is.
    if (normalise(equivalent->x) == 0.0) return -1;
    if (equivalent->y && normalise(*equivalent->y) == 0.0) return -1;
    sortie.code_liaison_hote = code_liaison_hote(equivalent->type);
    for (int k = 0; k < 3; ++k) {
        sortie.centre[k] = equivalent->centre[k + 1];
        sortie.axes[0][k] = equivalent->x[k + 1];
        if (equivalent->y) sortie.axes[1][k] = (*equivalent->y)[k + 1];
    }
    if (equivalent->pas) sortie.parametres[3] = *equivalent->pas;
    // After the swap j1 may be b, so the part names, and with them the sides, can come from either
    // record.
    copie_texte(sortie.nom_piece_1, j1.enregistrement->nom_piece_1);
    copie_texte(sortie.nom_piece_2, j1.enregistrement->nom_piece_2);
    return 1;
}

}  // namespace vorta
