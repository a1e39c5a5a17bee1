// Relative rotation matrices of the joints and their derivatives, state slot copies, and the
// joint-frame check that normalises the reference axes and re-seats both sides on them.
#include "coordonnees.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "messages.h"
#include "module_state.h"
#include "piece.h"
#include "plateforme.h"

namespace vorta {

namespace {

// Two reference axes whose unit vectors have a dot product beyond this are not a frame: a CAD
// frame is orthogonal to far better than a micro-radian.
// Axes typed by hand with four decimals are perpendicular to about 1e-4; beyond this cosine
// (about half a degree) two axes are clearly not perpendicular and the frame is refused.
constexpr double tolerance_orthogonalite = 1e-2;

// Rotation about axis 1 (x) or 2 (y) by the angle whose cosine and sine are given, or its
// derivative with respect to the angle.
[[gnu::always_inline]] inline matrice_3 rotation_elementaire(int axe, double c, double s,
                                                             bool derivee)
{
    const double diagonale = derivee ? -s : c;
    const double hors = derivee ? c : s;
    const double un = derivee ? 0.0 : 1.0;
    matrice_3 m;
    if (axe == 1) {
        m[1] = {{un, 0.0, 0.0}};
        m[2] = {{0.0, diagonale, -hors}};
        m[3] = {{0.0, hors, diagonale}};
    } else if (axe == 2) {
        m[1] = {{diagonale, 0.0, hors}};
        m[2] = {{0.0, un, 0.0}};
        m[3] = {{-hors, 0.0, diagonale}};
    } else {
        m[1] = {{diagonale, -hors, 0.0}};
        m[2] = {{hors, diagonale, 0.0}};
        m[3] = {{0.0, 0.0, un}};
    }
    return m;
}

// One of the factors of a rotation: its axis and its entries, the diagonal d and the
// off-diagonal h of the turning plane and the entry un on the axis (1, or 0 for a derivative).
struct facteur_rotation {
    int axe;
    double d;
    double h;
    double un;
};

facteur_rotation facteur(int axe, double c, double s, bool derivee)
{
    return derivee ? facteur_rotation{axe, -s, c, 0.0} : facteur_rotation{axe, c, s, 1.0};
}

// a·F for a factor F as rotation_elementaire builds it, computed on its nonzero entries only:
// each entry is the full row-by-column sum with its exactly-zero terms left out, so that the
// values are those of the full product.
[[gnu::always_inline]] inline matrice_3 fois_facteur(const matrice_3& a, const facteur_rotation& f)
{
    matrice_3 r;
    for (int i = 1; i <= 3; ++i) {
        const double x = a[i][1], y = a[i][2], z = a[i][3];
        if (f.axe == 1)
            r[i] = {{x * f.un, y * f.d + z * f.h, y * -f.h + z * f.d}};
        else if (f.axe == 2)
            r[i] = {{x * f.d + z * -f.h, y * f.un, x * f.h + z * f.d}};
        else
            r[i] = {{x * f.d + y * f.h, x * -f.h + y * f.d, z * f.un}};
    }
    return r;
}

void copie_creneau(Tetat_liaison& etat, Tcreneau destination, Tcreneau source)
{
    for (int k = 0; k <= 6; ++k) etat[destination][k] = etat[source][k];
}

void avertit_repere_invalide() { boite_avertissement(textes[160] + textes[161], avertissement_ok); }

void avertit_axes_obliques(const std::string& nom)
{
    boite_avertissement(
        "Les axes du rep\xE8re de la liaison \xAB " + nom + " \xBB ne sont pas perpendiculaires.",
        avertissement_ok);
}

// Makes the normalised axes exactly orthogonal: x is kept, y loses its part along x, z becomes
// x × y on the side z was given.
void orthogonalise(matrice_3& axes)
{
    const double yx = produit_scalaire(axes[2], axes[1]);
    for (int k = 1; k <= 3; ++k) axes[2][k] -= yx * axes[1][k];
    normalise(axes[2]);
    vecteur_3 z = vectoriel(axes[1], axes[2]);
    if (produit_scalaire(z, axes[3]) < 0.0)
        for (int k = 1; k <= 3; ++k) z[k] = -z[k];
    axes[3] = z;
}

}  // namespace

Tparametrage parametrage(Ttype_liaison type)
{
    return type == l_lien_3d ? Tparametrage::angles_xyx : Tparametrage::cardan_xyz;
}

void remplit_rotations(Tparametrage choix, double q1, double q2, double q3, bool derivees,
                       matrice_3 (&rotations)[4])
{
    const double angles[3] = {q1, q2, q3};
    double c[3], s[3];
    for (int k = 0; k < 3; ++k) {
        c[k] = std::cos(angles[k]);
        s[k] = std::sin(angles[k]);
    }
    remplit_rotations(choix, c, s, derivees, rotations);
}

void remplit_rotations(Tparametrage choix, const double (&c)[3], const double (&s)[3],
                       bool derivees, matrice_3 (&rotations)[4])
{
    remplit_rotations_choisies(choix, c, s, derivees ? toutes_derivees : aucune_derivee, rotations);
}

namespace {

// Whether an angle's cosine and sine are those of +0: its factor is then, entry for entry,
// the constant factor facteur(axe, 1.0, +0.0, false).
bool angle_nul(double c, double s) { return c == 1.0 && std::bit_cast<uint64_t>(s) == 0; }

// Whether x is +0, whose cosine is 1 and sine +0.
bool zero_positif(double x) { return std::bit_cast<uint64_t>(x) == 0; }

// R and ∂R/∂q1 (when asked for) of a joint whose last two angles are +0, as a joint turning
// about its first axis has them: the same products as the general build, with the last two
// factors' entries written as the constants they equal, which the compiler folds where a
// product by 1 or by a constant zero lets it.
template <int troisieme_axe>
void rotations_premier_angle(double c, double s, bool derivee, matrice_3* rotations)
{
    constexpr facteur_rotation deuxieme{2, 1.0, 0.0, 1.0};
    constexpr facteur_rotation troisieme{troisieme_axe, 1.0, 0.0, 1.0};
    rotations[0] =
        fois_facteur(fois_facteur(rotation_elementaire(1, c, s, false), deuxieme), troisieme);
    if (derivee)
        rotations[1] =
            fois_facteur(fois_facteur(rotation_elementaire(1, c, s, true), deuxieme), troisieme);
}

// Whether R and the derivatives asked for are those of a rotation about the first axis alone,
// as rotations_premier_angle builds them: Cardan angles whose last two are +0, at most the
// derivative along the first asked for.
bool tourne_sur_premier_axe(const double (&c)[3], const double (&s)[3], derivees_rotation derivees)
{
    return (derivees & ~derivee_rotation(1)) == 0 && angle_nul(c[1], s[1]) && angle_nul(c[2], s[2]);
}

// R (and dR/dq1 with derivee) of a Cardan rotation about the first axis alone, at a finite
// cosine c and sine s, or their transposes: the values rotations_premier_angle<3> gives, every
// entry of its products by the constant factors written as the value it sums to (a sum of a
// finite number and zeros of either sign is that number, a sum of zeros is +0 unless all are
// -0).
void rotations_axe_x(double c, double s, bool derivee, bool transposees, matrice_3* rotations)
{
    const double moins_s = 0.0 - s;
    const double plus_c = 0.0 + c;
    matrice_3& r = rotations[0];
    r[1] = {{1.0, 0.0, 0.0}};
    if (transposees) {
        r[2] = {{0.0, c, s}};
        r[3] = {{0.0, moins_s, plus_c}};
    } else {
        r[2] = {{0.0, c, moins_s}};
        r[3] = {{0.0, s, plus_c}};
    }
    if (!derivee) return;
    const double moins_c = 0.0 - c;
    matrice_3& d = rotations[1];
    d[1] = {{0.0, 0.0, 0.0}};
    if (transposees) {
        d[2] = {{0.0, -s, c}};
        d[3] = {{0.0, moins_c, moins_s}};
    } else {
        d[2] = {{0.0, -s, moins_c}};
        d[3] = {{0.0, c, moins_s}};
    }
}

// R in rotations[0] and the derivatives of the set in theirs, the others left as they were.
void remplit_rotations_dans(Tparametrage choix, const double (&c)[3], const double (&s)[3],
                            derivees_rotation derivees, matrice_3* rotations)
{
    if (tourne_sur_premier_axe(c, s, derivees)) {
        if (choix == Tparametrage::cardan_xyz && std::isfinite(c[0]) && std::isfinite(s[0])) {
            rotations_axe_x(c[0], s[0], derivees != aucune_derivee, false, rotations);
            return;
        }
        const bool derivee = derivees != aucune_derivee;
        if (choix == Tparametrage::cardan_xyz)
            rotations_premier_angle<3>(c[0], s[0], derivee, rotations);
        else
            rotations_premier_angle<1>(c[0], s[0], derivee, rotations);
        return;
    }
    const int troisieme_axe = choix == Tparametrage::cardan_xyz ? 3 : 1;
    const int axes_rotation[3] = {1, 2, troisieme_axe};
    facteur_rotation facteurs[3];
    facteur_rotation derivees_facteurs[3];
    for (int k = 0; k < 3; ++k) {
        facteurs[k] = facteur(axes_rotation[k], c[k], s[k], false);
        derivees_facteurs[k] = facteur(axes_rotation[k], c[k], s[k], true);
    }
    const matrice_3 premier = rotation_elementaire(axes_rotation[0], c[0], s[0], false);
    const matrice_3 deux_premiers = fois_facteur(premier, facteurs[1]);
    rotations[0] = fois_facteur(deux_premiers, facteurs[2]);
    if ((derivees & derivee_rotation(1)) != 0) {
        const matrice_3 premier_derive = rotation_elementaire(axes_rotation[0], c[0], s[0], true);
        rotations[1] = fois_facteur(fois_facteur(premier_derive, facteurs[1]), facteurs[2]);
    }
    if ((derivees & derivee_rotation(2)) != 0)
        rotations[2] = fois_facteur(fois_facteur(premier, derivees_facteurs[1]), facteurs[2]);
    if ((derivees & derivee_rotation(3)) != 0)
        rotations[3] = fois_facteur(deux_premiers, derivees_facteurs[2]);
}

}  // namespace

void remplit_rotations_choisies(Tparametrage choix, const double (&c)[3], const double (&s)[3],
                                derivees_rotation derivees, matrice_3 (&rotations)[4])
{
    remplit_rotations_dans(choix, c, s, derivees, rotations);
}

namespace {

// matrices_rotation's build from every angle's sine and cosine, transposed when direct is
// false.
[[gnu::noinline]] void construit_rotations(Tlsn_liaison& liaison, Tparametrage choix,
                                           derivees_rotation derivees, bool direct,
                                           matrice_3* rotations)
{
    double c[3], s[3];
    for (int k = 0; k < 3; ++k) liaison.sinus_cosinus(k + 1, s[k], c[k]);
    if (choix == Tparametrage::cardan_xyz && tourne_sur_premier_axe(c, s, derivees) &&
        std::isfinite(c[0]) && std::isfinite(s[0])) {
        rotations_axe_x(c[0], s[0], derivees != aucune_derivee, !direct, rotations);
        return;
    }
    remplit_rotations_dans(choix, c, s, derivees, rotations);
    if (!direct)
        for (int k = 0; k < 4; ++k)
            if (k == 0 || (derivees & derivee_rotation(k)) != 0) transpose_matrice_3(rotations[k]);
}

}  // namespace

void matrices_rotation(Tlsn_liaison& liaison, derivees_rotation derivees, bool direct)
{
    const double* q = liaison.q[courant];
    const Tparametrage choix = parametrage(liaison.type_liaison);
    Tlsn_liaison::cle_rotations& cle = liaison.rotations_calculees;
    // The same coordinates, bit for bit, give the same matrices: they are kept, and a
    // derivative asked for besides is added to those already made.
    const bool meme_cle = cle.valide && std::memcmp(cle.q, q + 1, sizeof cle.q) == 0 &&
                          cle.parametrage == static_cast<int32_t>(choix) && cle.direct == direct &&
                          liaison.rotation_derivee.size() == 4;
    if (meme_cle && (derivees & ~cle.derivees) == 0) return;
    if (meme_cle) derivees |= cle.derivees;
    // Built in place: the matrices of the set are written, the others left as they were.
    if (liaison.rotation_derivee.size() != 4) liaison.rotation_derivee.resize(4);
    matrice_3* rotations = liaison.rotation_derivee.data();
    // Second and third angles of +0 have the cosine 1 and the sine +0: a joint turning about
    // its first axis needs the first angle's alone.
    bool construites = false;
    if (choix == Tparametrage::cardan_xyz && (derivees & ~derivee_rotation(1)) == 0 &&
        zero_positif(q[2]) && zero_positif(q[3])) {
        double s1 = 0.0, c1 = 1.0;
        liaison.sinus_cosinus(1, s1, c1);
        if (std::isfinite(c1) && std::isfinite(s1)) {
            rotations_axe_x(c1, s1, derivees != aucune_derivee, !direct, rotations);
            construites = true;
        }
    }
    if (!construites) construit_rotations(liaison, choix, derivees, direct, rotations);
    std::memcpy(cle.q, q + 1, sizeof cle.q);
    cle.parametrage = static_cast<int32_t>(choix);
    cle.direct = direct;
    cle.derivees = derivees;
    cle.valide = true;
}

void copie_etat(Tcreneau destination, Tcreneau source)
{
    for (int32_t p = 1; p <= mecanisme.nb_pieces; ++p) {
        Tpiece& piece = element(mecanisme.pieces, p, mecanisme.nb_pieces);
        if (destination == precedent && source == courant) {
            for (int k = 1; k <= 6; ++k) piece.vitesse_precedente[k] = piece.vitesse[k];
        } else if (destination == courant && source == precedent) {
            for (int k = 1; k <= 6; ++k) piece.vitesse[k] = piece.vitesse_precedente[k];
        }
    }
    for (int32_t j = 1; j <= mecanisme.nb_liaisons; ++j) {
        Tlsn_liaison& liaison = element(mecanisme.liaisons, j, mecanisme.nb_liaisons);
        for (Tetat_liaison* etat :
             {&liaison.q, &liaison.qp, &liaison.qpp, &liaison.vitesse, &liaison.effort}) {
            copie_creneau(*etat, destination, source);
        }
        liaison.effort_normal_hist[destination] = liaison.effort_normal_hist[source];
        liaison.vitesse_glissement[destination] = liaison.vitesse_glissement[source];
    }
}

bool Tlsn_liaison::verifie_axes()
{
    try {
        matrice_3& reference = axes[0];
        for (int k = 1; k <= 3; ++k) {
            if (normalise(reference[k]) == 0.0) {
                avertit_repere_invalide();
                return false;
            }
        }
        for (int a = 1; a <= 3; ++a) {
            const int b = a % 3 + 1;
            if (std::abs(produit_scalaire(reference[a], reference[b])) > tolerance_orthogonalite) {
                avertit_axes_obliques(nom);
                return false;
            }
        }
        orthogonalise(reference);
        axes[1] = axes[2] = reference;
        if (type_liaison == l_lien_3d) {
            const double c = std::cos(angle_aux);
            const double s = std::sin(angle_aux);
            const vecteur_3& x1 = axes[1][1];
            const vecteur_3& z1 = axes[1][3];
            for (int k = 1; k <= 3; ++k) {
                axes[2][1][k] = c * x1[k] - s * z1[k];
                axes[2][3][k] = c * z1[k] + s * x1[k];
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace vorta
