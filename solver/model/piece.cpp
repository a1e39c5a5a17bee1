// Parts: set-up from the host record, inertia transport to the centre of gravity, placement
// from the arrival joint, relative rotation, kinetic energy, results, and the arrival joints.
#include "piece.h"

#include <cmath>
#include <new>
#include <numbers>

#include "algebre.h"
#include "champs_reels.h"
#include "donnees.h"
#include "echec.h"
#include "module_state.h"

namespace vorta {

namespace {

// A part name longer than this is cut, as the host's name fields are.
constexpr std::size_t longueur_nom_piece = 255;
// Below this sine the relative rotation is taken as none or a half-turn: an axis computed from
// a smaller sine would be rounding noise of the orientation entries, and 1e-6 rad is far finer
// than anything a study resolves.
constexpr double sinus_nul = 1e-6;
// Below this cosine the relative rotation is taken as a quarter-turn: atan(s / c) would divide
// by rounding noise, and an angle error of 1e-8 rad is under the position tolerance.
constexpr double cosinus_nul = 1e-8;

matrice_3 identite() { return {{{{1.0, 0.0, 0.0}}, {{0.0, 1.0, 0.0}}, {{0.0, 0.0, 1.0}}}}; }

}  // namespace

int32_t Tpiece::initialise(const piece_struct& r)
{
    try {
        raz_cinematique();
        nom = texte_champ(r.nom).substr(0, longueur_nom_piece);
        masse = r.masse;
        centre = centre_local = lit_vecteur(r, offsetof(piece_struct, centre_gravite));
        inertie_placee = false;
        for (int k = 1; k <= 3; ++k) position[k + 3] = centre[k];
        inertie = lit_matrice(r, offsetof(piece_struct, inertie));
        axes = lit_matrice(r, offsetof(piece_struct, axes));
        origine = lit_vecteur(r, offsetof(piece_struct, origine));
        orientation = identite();
        return 0;
    } catch (const std::bad_alloc&) {
        return -2;
    } catch (...) {
        journal_erreur("Analyse_préliminaire");
        return -1;
    }
}

void Tpiece::raz_cinematique()
{
    for (int k = 1; k <= 6; ++k) position[k] = acceleration[k] = vitesse[k] = 0.0;
    complement = vecteur_3{};
}

void Tpiece::actualise_inertie(const vecteur_3& centre_liaison, const matrice_3& axes_liaison)
{
    // The host's values are moved once per placement; a later analysis finds them moved.
    if (inertie_placee) return;
    inertie_placee = true;
    for (int k = 1; k <= 3; ++k) centre_local[k] -= centre_liaison[k];
    produit_matrice_vecteur(centre_local, axes_liaison, false);

    matrice_3 tournee;
    produit_matrices_3(axes, inertie, tournee, true, false);
    produit_matrices_3(tournee, axes, inertie, false, false);

    vecteur_3 d;
    for (int k = 1; k <= 3; ++k) d[k] = centre[k] - origine[k];
    for (int k = 1; k <= 3; ++k) {
        const int a = k % 3 + 1;
        const int b = a % 3 + 1;
        inertie[k][k] -= masse * (d[a] * d[a] + d[b] * d[b]);
    }
    inertie[1][2] += masse * d[1] * d[2];
    inertie[1][3] += masse * d[1] * d[3];
    inertie[2][3] += masse * d[2] * d[3];
    inertie[2][1] = inertie[1][2];
    inertie[3][1] = inertie[1][3];
    inertie[3][2] = inertie[2][3];
}

void Tpiece::oriente(const matrice_3& axes_liaison)
{
    produit_matrices_3(repere_local, axes_liaison, orientation, false, false);
}

void Tpiece::integre_rotation(double dt)
{
    for (int i = 1; i <= 3; ++i) position[i] += (acceleration[i] * dt / 2.0 + vitesse[i]) * dt;
    // The orientation holds the part's axes as rows; its transpose, whose columns are those
    // axes, is the rotation that takes the frame's axes to the part's. The angles are those of
    // that rotation, in the sense of the angular velocity they were just advanced by.
    // Away from the lock the angles are read in closed form, on the solution and the turns
    // nearest to the advanced ones. Near it the iteration reads entries 13, 21 and 32 of that
    // transpose alone, and the whole transpose then refines what it leaves.
    vecteur_3 angles = {{position[1], position[2], position[3]}};
    matrice_3 rotation = orientation;
    transpose_matrice_3(rotation);
    if (!angles_cardan_directs(rotation, angles)) {
        angles_cardan(orientation[3][1], orientation[1][2], orientation[2][3], angles);
        affine_angles_cardan(rotation, angles);
    }
    for (int i = 1; i <= 3; ++i) position[i] = angles[i];
}

void Tpiece::place_centre(const vecteur_3& centre_liaison, const matrice_3& axes_liaison)
{
    vecteur_3 g = centre_local;
    produit_matrice_vecteur(g, axes_liaison, true);
    for (int k = 1; k <= 3; ++k) position[k + 3] = centre_liaison[k] + g[k];
}

void Tpiece::rotation_relative(int32_t i, int32_t j, double& angle, vecteur_3& axe)
{
    matrice_3 m;
    produit_matrices_3(element(mecanisme.pieces, j, mecanisme.nb_pieces).orientation,
                       element(mecanisme.pieces, i, mecanisme.nb_pieces).orientation, m, true,
                       false);
    const double c = (m[1][1] + m[2][2] + m[3][3] - 1.0) / 2.0;
    const vecteur_3 oppose = {{m[2][3] - m[3][2], m[3][1] - m[1][3], m[1][2] - m[2][1]}};
    const double s = norme(oppose) / 2.0;
    if (s > sinus_nul) {
        for (int k = 1; k <= 3; ++k) axe[k] = oppose[k] / (2.0 * s);
        if (c > cosinus_nul)
            angle = std::atan(s / c);
        else if (c < -cosinus_nul)
            angle = std::atan(s / c) + std::numbers::pi;
        else
            angle = std::numbers::pi / 2.0;
        return;
    }
    if (c > 0.0) {
        axe = {{1.0, 0.0, 0.0}};
        angle = 0.0;
        return;
    }
    angle = std::numbers::pi;
    for (int k = 1; k <= 3; ++k) {
        if (m[k][k] > 0.0) {
            axe = vecteur_3{};
            axe[k] = 1.0;
            return;
        }
    }
}

double Tpiece::energie_cinetique() const
{
    vecteur_3 omega = {{vitesse[1], vitesse[2], vitesse[3]}};
    produit_matrice_vecteur(omega, orientation, false);
    vecteur_3 moment = omega;
    produit_matrice_vecteur(moment, inertie, false);
    const double v2 = vitesse[4] * vitesse[4] + vitesse[5] * vitesse[5] + vitesse[6] * vitesse[6];
    return 0.5 * (masse * v2 + produit_scalaire(omega, moment));
}

int32_t Tpiece::resultats(res_piece_struct& resultat) const
{
    try {
        for (int k = 1; k <= 3; ++k) {
            resultat.angles[k - 1] = position[k];
            resultat.centre[k - 1] = position[k + 3];
            resultat.vitesse_angulaire[k - 1] = vitesse[k];
            resultat.vitesse[k - 1] = vitesse[k + 3];
            resultat.acceleration_angulaire[k - 1] = acceleration[k];
            resultat.acceleration[k - 1] = acceleration[k + 3];
        }
        for (int l = 1; l <= 3; ++l) {
            for (int c = 1; c <= 3; ++c) resultat.rotation[l - 1][c - 1] = orientation[l][c];
        }
        resultat.energie_cinetique = energie_cinetique();
        return 0;
    } catch (...) {
        journal_erreur("Résultats_piece ");
        return -1;
    }
}

int32_t piece_nommee(const std::string& nom)
{
    int32_t trouvee = 0;
    for (int32_t p = 1; p <= mecanisme.nb_pieces; ++p) {
        if (mecanisme.pieces[p] && mecanisme.pieces[p]->nom == nom) trouvee = p;
    }
    if (trouvee == 0 && nom.empty()) return 1;
    return trouvee;
}

}  // namespace vorta
