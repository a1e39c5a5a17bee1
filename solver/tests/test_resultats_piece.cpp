// The parts' result records through the exports: the Cardan angles, orientation matrix,
// angular velocity and centre of a turning crank and of a part on a slanted pivot.
#include <Eigen/Geometry>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

#include "solveur_test.h"

namespace {

constexpr double pi = std::numbers::pi;
// The Cardan angles come from Newton steps that stop below 1e-4 (up to some 1e-4 off near a
// quarter turn), then refined against the whole orientation to its rounding.
constexpr double tolerance_angles = 1e-12;
// Positions and matrices come from the loop closure and the joint frames, far tighter.
constexpr double tolerance_position = 1e-9;

// Pendulum on a pivot at the origin whose axis is n = (1, 2, 2) / 3: any turn about n moves
// all three Cardan angles. Centre of gravity at (0.3, 0, 0.1) at assembly.
const char* const pendule_incline =
    "Pendule sur pivot incline\r\n\r\n"
    "Nombre des pi\xE8"
    "ces: 2\r\nNombre des liaisons: 1\r\nNombre des efforts: 0\r\n\r\n"
    "--- Pi\xE8"
    "ces ---\r\n\r\n"
    "Nom : Bati\r\nCentre de gravit\xE9 : 0 0 0 ( m )\r\nMasse : 0 ( kg )\r\n"
    "Inerties ( kg.m\xB2 ) :\r\nIxx : 0  Ixy : 0  Ixz : 0\r\nIyx : 0  Iyy : 0  Iyz : 0\r\n"
    "Izx : 0  Izy : 0  Izz : 0\r\nRep\xE8re de base :\r\nOrigine : 0 0 0\r\n"
    "Axe X : 1 0 0\r\nAxe Y : 0 1 0\r\nAxe Z : 0 0 1\r\n\r\n"
    "Nom : Pendule\r\nCentre de gravit\xE9 : 0.3 0 0.1 ( m )\r\nMasse : 1 ( kg )\r\n"
    "Inerties ( kg.m\xB2 ) :\r\nIxx : 0.01  Ixy : 0  Ixz : 0\r\nIyx : 0  Iyy : 0.01  Iyz : 0\r\n"
    "Izx : 0  Izy : 0  Izz : 0.01\r\nRep\xE8re de base :\r\nOrigine : 0 0 0\r\n"
    "Axe X : 1 0 0\r\nAxe Y : 0 1 0\r\nAxe Z : 0 0 1\r\n\r\n"
    "--- Liaisons ---\r\n\r\n"
    "Nom : Pivot O\r\nType : Pivot\r\nEntre les pi\xE8"
    "ces : Bati et Pendule\r\n"
    "Rep\xE8re id\xE9"
    "al :\r\nCentre : 0 0 0\r\n"
    "Axe X : 1 2 2\r\nAxe Y : 2 1 -2\r\nAxe Z : -2 2 -1\r\n\r\n";

// Cardan angles x-y-z of a rotation matrix R = Rx(a1)·Ry(a2)·Rz(a3) away from gimbal lock.
Eigen::Vector3d angles_de(const Eigen::Matrix3d& r)
{
    return {std::atan2(-r(1, 2), r(2, 2)), std::asin(r(0, 2)), std::atan2(-r(0, 1), r(0, 0))};
}

// Largest difference between two matrices or vectors, element by element.
template <class A, class B>
double ecart(const A& a, const B& b)
{
    return (a - b).cwiseAbs().maxCoeff();
}

Eigen::Matrix3d cardan(const Eigen::Vector3d& a)
{
    return (Eigen::AngleAxisd(a.x(), Eigen::Vector3d::UnitX()) *
            Eigen::AngleAxisd(a.y(), Eigen::Vector3d::UnitY()) *
            Eigen::AngleAxisd(a.z(), Eigen::Vector3d::UnitZ()))
        .toRotationMatrix();
}

class ResultatsPiece : public SolveurTest {
protected:
    // Loads a mechanism file, then starts a kinematic study that turns joint 1 about its x
    // axis at omega (rad/s) for the given positions and duration.
    void demarre(const std::string& fichier, double omega, int32_t positions, double duree)
    {
        ASSERT_EQ(lecture_fichier_mecanisme(fichier.c_str()), 0);
        analyse_struct analyse{};
        ASSERT_EQ(analyse_preliminaire(&analyse), 0);
        const type_etude_struct etude{positions, 1, duree};
        ajoute_type_etude(&etude);
        mobilite_struct m{};
        m.liaison = 1;
        m.composante = 1;
        m.vitesse_initiale = omega;
        ASSERT_EQ(ajoute_mobilite(1, &m), 0);
        ASSERT_EQ(init_calcul(), 0);
        ASSERT_EQ(verification_donnees(&analyse), 0);
    }

    static Eigen::Matrix3d rotation_du_resultat(const res_piece_struct& r)
    {
        Eigen::Matrix3d m;
        for (int l = 0; l < 3; ++l)
            for (int c = 0; c < 3; ++c) m(l, c) = r.rotation[l][c];
        return m;
    }
};

}  // namespace

TEST_F(ResultatsPiece, CrankTurningPositivelyAboutZHasPositiveZAngle)
{
    const double omega = 2 * pi;
    demarre(TORVIK_SOURCE_DIR "/examples/slider-crank/slider-crank.DAT", omega, 36, 1.0);
    for (int32_t i = 0; i <= 36; ++i) {
        ASSERT_EQ(position_suivante(i, nullptr), 0);
        const double theta = omega * temps_absolu();
        res_piece_struct r{};
        ASSERT_EQ(resultats_piece(2, &r), 0);
        EXPECT_NEAR(r.angles[0], 0.0, tolerance_angles) << i;
        EXPECT_NEAR(r.angles[1], 0.0, tolerance_angles) << i;
        EXPECT_NEAR(r.angles[2], theta, tolerance_angles) << i;
        EXPECT_NEAR(r.vitesse_angulaire[2], omega, tolerance_position) << i;
        // Rows are the crank's axes in the frame: x along the crank, y a quarter-turn ahead.
        const double c = std::cos(theta), s = std::sin(theta);
        const double lignes[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
        for (int l = 0; l < 3; ++l)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(r.rotation[l][k], lignes[l][k], tolerance_position) << i;
        EXPECT_NEAR(r.centre[0], 0.05 * c, tolerance_position) << i;
        EXPECT_NEAR(r.centre[1], 0.05 * s, tolerance_position) << i;
    }
}

TEST_F(ResultatsPiece, SlantedPivotAnglesRebuildThePartsRotation)
{
    const std::string fichier = dossier + "pendule.DAT";
    std::ofstream(fichier, std::ios::binary) << pendule_incline;
    const double omega = 1.0;
    demarre(fichier, omega, 12, 1.2);
    const Eigen::Vector3d axe = Eigen::Vector3d(1, 2, 2) / 3;
    const Eigen::Vector3d centre_initial(0.3, 0, 0.1);
    for (int32_t i = 0; i <= 12; ++i) {
        ASSERT_EQ(position_suivante(i, nullptr), 0);
        const double theta = omega * temps_absolu();
        const Eigen::Matrix3d tourne = Eigen::AngleAxisd(theta, axe).toRotationMatrix();
        res_piece_struct r{};
        ASSERT_EQ(resultats_piece(2, &r), 0);
        const Eigen::Vector3d angles(r.angles[0], r.angles[1], r.angles[2]);
        const Eigen::Matrix3d orientation = rotation_du_resultat(r);
        EXPECT_LT(ecart(orientation, tourne.transpose()), tolerance_position) << i;
        EXPECT_LT(ecart(angles, angles_de(tourne)), tolerance_angles) << i;
        EXPECT_LT(ecart(cardan(angles), orientation.transpose()), tolerance_angles) << i;
        const Eigen::Vector3d w(r.vitesse_angulaire[0], r.vitesse_angulaire[1],
                                r.vitesse_angulaire[2]);
        EXPECT_LT(ecart(w, omega * axe), tolerance_position) << i;
        const Eigen::Vector3d g(r.centre[0], r.centre[1], r.centre[2]);
        EXPECT_LT(ecart(g, tourne * centre_initial), tolerance_position) << i;
    }
}
