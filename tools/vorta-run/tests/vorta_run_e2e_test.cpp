// End-to-end runs of vorta-run on the bundled examples through the real solver library:
// the results of every CSV row against the mechanisms' closed-form geometry and kinematics.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>

#include "platform/texts/encoding.h"
#include "program_runner.h"

namespace {

namespace fs = std::filesystem;

constexpr double pi = std::numbers::pi;
// Loop closure converges to 1e-7 on its last correction, which leaves the position error
// quadratically smaller; 1e-9 is what the results must meet everywhere.
constexpr double tolerance = 1e-9;
// The parts' Cardan angles come from Newton steps that stop below 1e-4, within about 1e-8.
constexpr double angle_tolerance = 1e-7;

const std::string program = TORVIK_BINARY_DIR "/bin/vorta-run";
const std::string examples = TORVIK_SOURCE_DIR "/examples";

// Dimensions of the examples (see examples/README.md).
constexpr double crank = 0.1;   // r, and a of the four-bar
constexpr double rod = 0.4;     // l
constexpr double coupler = 0.35, rocker = 0.25, ground = 0.3;  // b, c, d of the four-bar

struct Csv {
  std::map<std::string, std::size_t> columns;
  std::vector<std::vector<double>> rows;

  double at(std::size_t row, const std::string& column) const {
    const auto found = columns.find(column);
    EXPECT_NE(found, columns.end()) << column;
    return found == columns.end() ? NAN : rows.at(row).at(found->second);
  }
};

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, ',')) fields.push_back(field);
  return fields;
}

Csv read_csv(const std::string& path) {
  Csv csv;
  std::ifstream file(path);
  std::string line;
  if (!std::getline(file, line)) return csv;
  const auto names = split(line);
  for (std::size_t i = 0; i < names.size(); ++i) csv.columns[names[i]] = i;
  while (std::getline(file, line)) {
    std::vector<double> row;
    for (const auto& field : split(line)) row.push_back(std::stod(field));
    EXPECT_EQ(row.size(), names.size());
    csv.rows.push_back(row);
  }
  return csv;
}

ProgramRun run_example(const std::string& name, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> arguments = {examples + "/" + name + "/" + name + ".DAT", "--out",
                                        name + ".csv"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return run_program(program, arguments);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(VortaRun, SliderCrankKinematicsMatchClosedForm) {
  const auto run = run_example("slider-crank");
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = read_csv("slider-crank.csv");
  ASSERT_EQ(csv.rows.size(), 37u);
  const double omega = 2 * pi;  // 60 tr/min
  for (std::size_t i = 0; i < csv.rows.size(); ++i) {
    const double t = csv.at(i, "t [s]");
    EXPECT_NEAR(t, i / 36.0, 1e-15);
    const double s = std::sin(omega * t), c = std::cos(omega * t);
    const double d = std::sqrt(rod * rod - crank * crank * s * s);
    const double x = crank * c + d;
    const double dx = -crank * s - crank * crank * s * c / d;
    const double ddx = -crank * c - crank * crank * (c * c - s * s) / d -
                       std::pow(crank, 4) * s * s * c * c / (d * d * d);
    EXPECT_NEAR(csv.at(i, "Piston.x [m]"), x, tolerance) << "t = " << t;
    EXPECT_NEAR(csv.at(i, "Piston.vx [m/s]"), omega * dx, tolerance) << "t = " << t;
    EXPECT_NEAR(csv.at(i, "Piston.ax [m/s2]"), omega * omega * ddx, tolerance) << "t = " << t;
    EXPECT_NEAR(csv.at(i, "Pivot A.dq1 [rad/s]"), omega, tolerance);
    EXPECT_NEAR(csv.at(i, "Manivelle.rz [rad]"), omega * t, angle_tolerance) << "t = " << t;
    EXPECT_NEAR(csv.at(i, "Manivelle.wz [rad/s]"), omega, tolerance) << "t = " << t;
  }
}

TEST(VortaRun, StaticPistonForceGivesTheVirtualWorkTorque) {
  const auto run = run_example("piston-force");
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = read_csv("piston-force.csv");
  ASSERT_EQ(csv.rows.size(), 37u);
  constexpr double force = 1000.0;  // N, pushing the piston towards the crank
  for (std::size_t i = 0; i < csv.rows.size(); ++i) {
    EXPECT_NEAR(csv.at(i, "parameter [-]"), static_cast<double>(i), 1e-12);
    const double theta = csv.at(i, "Pivot A.q1 [rad]");
    EXPECT_NEAR(theta, i * 2 * pi / 36, 1e-9);
    const double s = std::sin(theta), c = std::cos(theta);
    const double torque =
        force * crank * s * (1 + crank * c / std::sqrt(rod * rod - crank * crank * s * s));
    EXPECT_NEAR(csv.at(i, "Moteur.Mz [N.m]"), torque, 1e-8 * force * crank) << "theta " << theta;
    EXPECT_NEAR(csv.at(i, "Charge.Fx [N]"), -force, 1e-12);
    EXPECT_NEAR(csv.at(i, "Moteur.P [W]") + csv.at(i, "Charge.P [W]"), 0.0, 1e-9);
  }
}

TEST(VortaRun, DynamicPendulumRunsOverTimeAndKeepsItsEnergy) {
  const auto run = run_example("pendulum");
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = read_csv("pendulum.csv");
  ASSERT_EQ(csv.rows.size(), 1501u);
  // m = 1 kg, L = 0.5 m, released at 5° from the downward vertical under g = 9.81 m/s².
  const double mass = 1.0, inertia = 0.01, g = 9.81;
  double first = 0.0;
  for (std::size_t i = 0; i < csv.rows.size(); i += 50) {
    EXPECT_NEAR(csv.at(i, "t [s]"), i * 0.01, 1e-9);
    const double vx = csv.at(i, "Pendule.vx [m/s]"), vy = csv.at(i, "Pendule.vy [m/s]");
    const double w = csv.at(i, "Pendule.wz [rad/s]");
    const double energy = 0.5 * mass * (vx * vx + vy * vy) + 0.5 * inertia * w * w +
                          mass * g * csv.at(i, "Pendule.y [m]");
    if (i == 0) first = energy;
    EXPECT_NEAR(energy, first, 1e-6 * std::abs(first)) << "row " << i;
    EXPECT_NEAR(csv.at(i, "Pivot.dq1 [rad/s]"), csv.at(i, "Pendule.wz [rad/s]"), 1e-9);
  }
}

TEST(VortaRun, BouncingBallHalvesItsSpeedAtEachImpactAndComesToRest) {
  const auto run = run_example("bouncing-ball");
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = read_csv("bouncing-ball.csv");
  ASSERT_GT(csv.rows.size(), 201u);  // the shocks take rows of their own
  EXPECT_NEAR(csv.at(csv.rows.size() - 1, "t [s]"), 2.0, 1e-9);
  // Speeds leaving the floor: half the impact speed, from sqrt(2 g 0.9) down, until an impact
  // slower than the limit rebound speed of 0.5 m/s leaves the ball on the floor.
  std::vector<double> rebounds;
  for (std::size_t i = 1; i < csv.rows.size(); ++i) {
    const double before = csv.at(i - 1, "Balle.vy [m/s]"), after = csv.at(i, "Balle.vy [m/s]");
    if (before < -0.1 && after > 0.1) rebounds.push_back(after);
  }
  ASSERT_EQ(rebounds.size(), 4u);
  double expected = 0.5 * std::sqrt(2 * 9.81 * 0.9);
  for (double v : rebounds) {
    EXPECT_NEAR(v, expected, 1e-6);
    expected /= 2;
  }
  const std::size_t last = csv.rows.size() - 1;
  EXPECT_NEAR(csv.at(last, "Balle.y [m]"), 0.1, 1e-7);
  EXPECT_NEAR(csv.at(last, "Balle.vy [m/s]"), 0.0, 1e-9);
}

TEST(VortaRun, CurveDrivenCrankFollowsItsCurveFile) {
  fs::copy_file(examples + "/slider-crank/slider-crank.DAT", "curve.DAT",
                fs::copy_options::overwrite_existing);
  // A broken line from 0 at 0 s to 2π rad at 1 s: the crank turns at 2π rad/s, served from
  // the curve file through the host's curve service (its unit line says radians, so the
  // shipped unit file converts nothing).
  write_file("rampe.crb", "20020704\r\n0\r\n0\r\n2\r\n0 0\r\n1 6.283185307179586\r\nrad\r\n");
  write_file("curve.vsc",
             "0x151\r\nCin\xE9matique\r\n1\r\nPos. Variable\r\n1\r\n1\r\n 0.0E+000\r\n"
             " 0.0E+000\r\n 0.0E+000\r\nrampe.crb\r\n12\r\n 1.0E+000\r\n0\r\n");
  const auto run = run_program(program, {"curve.DAT", "--out", "curve.csv", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = read_csv("curve.csv");
  ASSERT_EQ(csv.rows.size(), 13u);
  const double omega = 2 * pi;
  for (std::size_t i = 0; i < csv.rows.size(); ++i) {
    const double theta = omega * csv.at(i, "t [s]");
    const double s = std::sin(theta), c = std::cos(theta);
    EXPECT_NEAR(csv.at(i, "Pivot A.q1 [rad]"), theta,
                tolerance);
    EXPECT_NEAR(csv.at(i, "Piston.x [m]"), crank * c + std::sqrt(rod * rod - crank * crank * s * s),
                tolerance);
    EXPECT_NEAR(csv.at(i, "Pivot A.dq1 [rad/s]"), omega, tolerance);
  }
}

// The slider-crank's study driven by the curve file rampe.crb ("Pos. Variable" on the crank
// pivot), over 1 s in the given number of positions.
void write_curve_study(const std::string& name, const std::string& curve, int positions) {
  fs::copy_file(examples + "/slider-crank/slider-crank.DAT", name + ".DAT",
                fs::copy_options::overwrite_existing);
  if (!curve.empty()) write_file("rampe.crb", curve);
  write_file(name + ".vsc",
             "0x151\r\nCin\xE9matique\r\n1\r\nPos. Variable\r\n1\r\n1\r\n 0.0E+000\r\n"
             " 0.0E+000\r\n 0.0E+000\r\nrampe.crb\r\n" +
                 std::to_string(positions) + "\r\n 1.0E+000\r\n0\r\n");
}

TEST(VortaRun, CrankOnARampThenFlatCurveTakesTheCurvesRateAndAcceleration) {
  // A broken line from 0 to π/2 rad over 0.5 s, then π/2: the crank turns at π rad/s, then
  // stands, with no acceleration on either piece (7 positions keep off the corner). The unit
  // line says radians.
  write_curve_study("ramp", "20020704\r\n0\r\n0\r\n3\r\n0 0\r\n0.5 1.5707963267948966\r\n1 1.5707963267948966\r\nrad\r\n", 7);
  const auto run = run_program(program, {"ramp.DAT", "--out", "ramp.csv", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = read_csv("ramp.csv");
  ASSERT_EQ(csv.rows.size(), 8u);
  for (std::size_t i = 0; i < csv.rows.size(); ++i) {
    const double t = csv.at(i, "t [s]");
    const bool rising = t < 0.5;
    EXPECT_NEAR(csv.at(i, "Pivot A.q1 [rad]"), rising ? pi * t : pi / 2, tolerance) << t;
    EXPECT_NEAR(csv.at(i, "Pivot A.dq1 [rad/s]"), rising ? pi : 0.0, tolerance) << t;
    EXPECT_NEAR(csv.at(i, "Pivot A.acc1 [rad/s2]"), 0.0, tolerance) << t;
  }
}

// Machine settings of the test's own that name the build tree's support folder, whose unit
// file converts the curve files' units, for the programs the test starts; the settings the
// other tests use are back when it ends.
class SupportFolderRegistered {
 public:
  SupportFolderRegistered() {
    if (const char* home = std::getenv("TORVIK_CONFIG_HOME")) previous_ = home;
    const fs::path folder = fs::absolute("support-settings");
    fs::create_directories(folder);
    write_file((folder / "machine.ini").string(),
               "[Software\\Brano\\Torvik SolidWorks\\v13\\Home]\n\"Support\"=\"" TORVIK_BINARY_DIR
               "/share/torvik/support\"\n");
    setenv("TORVIK_CONFIG_HOME", folder.c_str(), 1);
  }
  ~SupportFolderRegistered() {
    if (previous_)
      setenv("TORVIK_CONFIG_HOME", previous_->c_str(), 1);
    else
      unsetenv("TORVIK_CONFIG_HOME");
  }
  SupportFolderRegistered(const SupportFolderRegistered&) = delete;
  SupportFolderRegistered& operator=(const SupportFolderRegistered&) = delete;

 private:
  std::optional<std::string> previous_;
};

TEST(VortaRun, ACurveFilesUnitTurnsTheCrankThroughTheSameAngle) {
  // Half a turn in one second, written in each angle unit of the unit file and without unit
  // (degrees): the host converts the file's numbers to radians, so the crank ends at π.
  const SupportFolderRegistered support;
  const std::pair<const char*, const char*> cases[] = {
      {"0 0\r\n0.5 90\r\n1 180\r\n", "deg\r\n"},
      {"0 0\r\n0.5 90\r\n1 180\r\n", ""},
      {"0 0\r\n0.5 1.5707963267948966\r\n1 3.141592653589793\r\n", "rad\r\n"},
      {"0 0\r\n0.5 0.25\r\n1 0.5\r\n", "tr\r\n"},
      {"0 0\r\n0.5 100\r\n1 200\r\n", "gon\r\n"}};
  for (const auto& [points, unit] : cases) {
    SCOPED_TRACE(unit);
    fs::remove("units.csv");
    // A cubic spline through the three points: the line itself.
    write_curve_study("units", std::string("20020704\r\n1\r\n0\r\n3\r\n") + points + unit, 10);
    const auto run = run_program(program, {"units.DAT", "--out", "units.csv", "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Csv csv = read_csv("units.csv");
    ASSERT_EQ(csv.rows.size(), 11u);
    const std::size_t last = csv.rows.size() - 1;
    EXPECT_NEAR(csv.at(last, "t [s]"), 1.0, tolerance);
    EXPECT_NEAR(csv.at(last, "Pivot A.q1 [rad]"), pi, tolerance);
    EXPECT_NEAR(csv.at(5, "Pivot A.q1 [rad]"), pi / 2, tolerance);
  }
}

TEST(VortaRun, CurveThatCannotBeLoadedRefusesTheStudy) {
  // A curve in "y", a unit the unit file does not know, and a curve file that does not exist.
  for (const std::string curve : {"20020704\r\n0\r\n0\r\n2\r\n0 0\r\n1 1\r\ny\r\n", ""}) {
    fs::remove("rampe.crb");
    fs::remove("refused.csv");
    write_curve_study("refused", curve, 10);
    const auto run = run_program(program, {"refused.DAT", "--out", "refused.csv", "--quiet"});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string output = run.out + run.err;
    EXPECT_NE(output.find("La courbe \u00ab rampe.crb \u00bb du mouvement impos\u00e9"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(curve.empty() ? "Impossible de lire le fichier courbe"
                                        : "l'unit\u00e9 \"y\" est inconnue"),
              std::string::npos)
        << output;
    EXPECT_FALSE(fs::exists("refused.csv"));
  }
}

TEST(VortaRun, CurveThatFailsMidRunStopsTheStudyAndKeepsThePositionsBefore) {
  // Radians, flat up to 0.35 s, then a slope too steep for a double: from the fifth position
  // (t = 0.4 s) the curve has no finite value, which the solver does not take.
  const SupportFolderRegistered support;
  fs::remove("steep.csv");
  write_curve_study("steep", "20020704\r\n0\r\n0\r\n3\r\n0 0\r\n0.35 0\r\n0.45 1e308\r\nrad\r\n", 10);
  const auto run = run_program(program, {"steep.DAT", "--out", "steep.csv", "--quiet"});
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string output = run.out + run.err;
  EXPECT_NE(output.find("La courbe \u00ab rampe.crb \u00bb du mouvement impos\u00e9 de la liaison \u00ab Pivot A "
                        "\u00bb ne peut pas \u00eatre \u00e9valu\u00e9e \u00e0 la position n\u00b0 4 (t = 0.4 s)"),
            std::string::npos)
      << output;
  const Csv csv = read_csv("steep.csv");
  ASSERT_EQ(csv.rows.size(), 4u);
  for (std::size_t i = 0; i < csv.rows.size(); ++i) {
    EXPECT_NEAR(csv.at(i, "t [s]"), 0.1 * static_cast<double>(i), tolerance);
    EXPECT_NEAR(csv.at(i, "Pivot A.q1 [rad]"), 0.0, tolerance);
  }
}

// Joint C of the four-bar for a crank angle: on the circle of radius b about B and of radius
// c about D, on the left of B→D (the branch the assembly starts on).
std::pair<double, double> four_bar_c(double theta) {
  const double bx = crank * std::cos(theta), by = crank * std::sin(theta);
  const double ux = ground - bx, uy = -by, e = std::hypot(ux, uy);
  const double along = (coupler * coupler - rocker * rocker + e * e) / (2 * e);
  const double across = std::sqrt(coupler * coupler - along * along);
  return {bx + (along * ux - across * uy) / e, by + (along * uy + across * ux) / e};
}

// Rocker angle of the four-bar for a crank angle.
double four_bar_rocker(double theta) {
  const auto [cx, cy] = four_bar_c(theta);
  return std::atan2(cy, cx - ground);
}

TEST(VortaRun, GeometricFourBarGivesElevenRowsOnTheParameterSteps) {
  const auto run = run_example("four-bar");
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = read_csv("four-bar.csv");
  ASSERT_EQ(csv.rows.size(), 11u);
  for (std::size_t i = 0; i < csv.rows.size(); ++i) {
    const double theta = 0.1 * static_cast<double>(i);
    EXPECT_NEAR(csv.at(i, "parameter [-]"), static_cast<double>(i), 1e-12);
    EXPECT_NEAR(csv.at(i, "Pivot A.q1 [rad]"), theta, tolerance);
    const auto [cx, cy] = four_bar_c(theta);
    EXPECT_NEAR(csv.at(i, "Balancier.x [m]"), (cx + ground) / 2, tolerance) << theta;
    EXPECT_NEAR(csv.at(i, "Balancier.y [m]"), cy / 2, tolerance) << theta;
    EXPECT_NEAR(csv.at(i, "Bielle.x [m]"), (crank * std::cos(theta) + cx) / 2, tolerance);
    EXPECT_NEAR(csv.at(i, "Bielle.y [m]"), (crank * std::sin(theta) + cy) / 2, tolerance);
    // Each part's angle is its turn since the assembly at θ = 0.
    EXPECT_NEAR(csv.at(i, "Manivelle.rz [rad]"), theta, angle_tolerance);
    EXPECT_NEAR(csv.at(i, "Balancier.rz [rad]"), four_bar_rocker(theta) - four_bar_rocker(0),
                angle_tolerance)
        << theta;
  }
}

TEST(VortaRun, DrivenSliderTurnsTheCrankAsTheTriangleRequires) {
  const auto run = run_example("driven-slider");
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = read_csv("driven-slider.csv");
  ASSERT_EQ(csv.rows.size(), 21u);
  const double start = std::sqrt(rod * rod - crank * crank), speed = -0.05;
  for (std::size_t i = 0; i < csv.rows.size(); ++i) {
    const double t = csv.at(i, "t [s]");
    const double x = start + speed * t;
    const double c = (x * x + crank * crank - rod * rod) / (2 * crank * x);
    const double theta = std::acos(c), s = std::sin(theta);
    const double d = std::sqrt(rod * rod - crank * crank * s * s);
    const double dx_dtheta = -crank * s - crank * crank * s * c / d;
    EXPECT_NEAR(csv.at(i, "Piston.x [m]"), x, tolerance);
    EXPECT_NEAR(csv.at(i, "Manivelle.x [m]"), crank / 2 * c, tolerance) << t;
    EXPECT_NEAR(csv.at(i, "Manivelle.y [m]"), crank / 2 * s, tolerance) << t;
    EXPECT_NEAR(csv.at(i, "Manivelle.rz [rad]"), theta - pi / 2, angle_tolerance) << t;
    const double ddx_dtheta = -crank * c - crank * crank * (c * c - s * s) / d -
                              std::pow(crank, 4) * s * s * c * c / (d * d * d);
    const double rate = speed / dx_dtheta;
    EXPECT_NEAR(csv.at(i, "Pivot A.dq1 [rad/s]"), rate, tolerance) << t;
    EXPECT_NEAR(csv.at(i, "Manivelle.wz [rad/s]"), rate, tolerance) << t;
    EXPECT_NEAR(csv.at(i, "Manivelle.dwz [rad/s2]"), -ddx_dtheta * rate * rate / dx_dtheta, tolerance)
        << t;
  }
}

TEST(VortaRun, FourBarRockerVelocityAndAccelerationInAKinematicStudy) {
  fs::copy_file(examples + "/four-bar/four-bar.DAT", "four-bar-kin.DAT",
                fs::copy_options::overwrite_existing);
  // Crank at 30 tr/min (π rad/s) for 1 s in 20 positions.
  write_file("four-bar-kin.vsc",
             "0x151\r\nCin\xE9matique\r\n1\r\nUniforme\r\n1\r\n1\r\n 0.0E+000\r\n 1.8E+002\r\n"
             " 3.0E+001\r\n\r\n20\r\n 1.0E+000\r\n0\r\n");
  const auto run = run_program(program, {"four-bar-kin.DAT", "--out", "four-bar-kin.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = read_csv("four-bar-kin.csv");
  ASSERT_EQ(csv.rows.size(), 21u);
  // Central differences of the closed-form rocker angle; their truncation error (h² terms)
  // stays well under this.
  constexpr double h = 1e-4, difference_tolerance = 1e-6;
  const double omega = pi;
  for (std::size_t i = 0; i < csv.rows.size(); ++i) {
    const double theta = omega * csv.at(i, "t [s]");
    const double d1 = (four_bar_rocker(theta + h) - four_bar_rocker(theta - h)) / (2 * h);
    const double d2 = (four_bar_rocker(theta + h) - 2 * four_bar_rocker(theta) +
                       four_bar_rocker(theta - h)) / (h * h);
    EXPECT_NEAR(csv.at(i, "Balancier.wz [rad/s]"), omega * d1, difference_tolerance) << theta;
    EXPECT_NEAR(csv.at(i, "Balancier.dwz [rad/s2]"), omega * omega * d2, difference_tolerance * 100)
        << theta;
  }
}

// The eccentric cam turns once; the roller follower's centre rises and falls by the lift
// e·cos θ + √((R + r)² − e²·sin² θ) of a circle cam (R = 0.04, e = 0.01, r = 0.008).
TEST(VortaRun, EccentricCamLiftThroughTheCircleCamCallback) {
  const auto run = run_example("eccentric-cam", {"--cam-circle", "Came C=0,0.01,0,0.04"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = read_csv("eccentric-cam.csv");
  ASSERT_EQ(csv.rows.size(), 37u);
  constexpr double radius = 0.04, eccentricity = 0.01, roller = 0.008;
  for (std::size_t i = 0; i < csv.rows.size(); ++i) {
    const double theta = 2 * pi * csv.at(i, "t [s]");
    const double s = std::sin(theta);
    const double lift = eccentricity * std::cos(theta) +
                        std::sqrt(std::pow(radius + roller, 2) - std::pow(eccentricity * s, 2));
    EXPECT_NEAR(csv.at(i, "Poussoir.y [m]"), lift, 1e-6) << "theta = " << theta;
  }
}

// The eccentric cam turned at 1 rev/s in a dynamic study, in contact from the start, its
// follower of mass "PI ( kg )" pressed down by 50 N: every position computes, the follower
// stays on the lift L(θ), and the unknown motor gives back the press's power plus the
// follower's kinetic energy rate: P_motor + P_press = π·ẏ·ÿ, ẏ = L′ω, ÿ = L″ω².
TEST(VortaRun, DynamicCamInContactFromTheStartBalancesThePowers) {
  std::ifstream source(examples + "/eccentric-cam/eccentric-cam.DAT", std::ios::binary);
  std::string mechanism{std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
  const auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = mechanism.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    mechanism.replace(at, from.size(), to);
  };
  replace("Nombre des efforts: 0", "Nombre des efforts: 2");
  replace("Masse : 0.5 ( kg )", "Masse : PI ( kg )");
  mechanism +=
      "--- Efforts ---\r\n\r\nNom : Appui\r\nType : Constant et fixe\r\n"
      "Appliqu\xE9 sur la pi\xE8" "ce : Poussoir\r\nPoint de r\xE9" "duction : 0 0.058 0 ( m )\r\n"
      "R\xE9sultante : 0 -50 0 ( N )\r\nRep\xE8re de r\xE9" "f\xE9rence de la r\xE9sultante:\r\n"
      "\r\nNom : Moteur\r\nType : Couple moteur inconnu\r\nAppliqu\xE9 sur la liaison : Pivot "
      "A\r\n\r\n";
  write_file("cam-dynamic.DAT", mechanism);
  write_file("cam-dynamic.vsc",
             "0x151\r\nDynamique\r\n1\r\nUniforme\r\n1\r\n1\r\n 0.0E+000\r\n 3.6E+002\r\n"
             " 6.0E+001\r\n\r\n36\r\n 1.0E+000\r\n0\r\n");
  const auto run = run_program(program, {"cam-dynamic.DAT", "--out", "cam-dynamic.csv",
                                         "--cam-circle", "Came C=0,0.01,0,0.04"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Csv csv = read_csv("cam-dynamic.csv");
  ASSERT_EQ(csv.rows.size(), 37u);
  constexpr double radius = 0.04, eccentricity = 0.01, roller = 0.008, omega = 2 * pi;
  constexpr double press = 50.0, mass = pi;
  for (std::size_t i = 0; i < csv.rows.size(); ++i) {
    const double theta = omega * csv.at(i, "t [s]");
    const double s = std::sin(theta), c = std::cos(theta);
    const double root = std::sqrt(std::pow(radius + roller, 2) - std::pow(eccentricity * s, 2));
    const double lift = eccentricity * c + root;
    const double slope = -eccentricity * s - eccentricity * eccentricity * s * c / root;
    const double bend = -eccentricity * c - eccentricity * eccentricity * (c * c - s * s) / root -
                        std::pow(eccentricity, 4) * s * s * c * c / std::pow(root, 3);
    const double vy = slope * omega, ay = bend * omega * omega;
    EXPECT_NEAR(csv.at(i, "Poussoir.y [m]"), lift, 1e-6) << "theta = " << theta;
    EXPECT_NEAR(csv.at(i, "Poussoir.vy [m/s]"), vy, 1e-5) << "theta = " << theta;
    EXPECT_NEAR(csv.at(i, "Appui.P [W]"), -press * vy, 1e-3) << "theta = " << theta;
    EXPECT_NEAR(csv.at(i, "Moteur.P [W]") + csv.at(i, "Appui.P [W]"), mass * vy * ay, 1e-3)
        << "theta = " << theta;
  }
}

TEST(VortaRun, CamWithoutItsCircleIsRefused) {
  const auto run = run_example("eccentric-cam", {"--answer", "ok"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("fonction de contact"), std::string::npos) << run.err;
}

TEST(VortaRun, WrongDrivenMotionIsRefused) {
  fs::copy_file(examples + "/slider-crank/slider-crank.DAT", "wrong.DAT",
                fs::copy_options::overwrite_existing);
  write_file("wrong.vsc",
             "0x151\r\nCin\xE9matique\r\n1\r\nUniforme\r\n1\r\n2\r\n 0.0E+000\r\n 0.0E+000\r\n"
             " 6.0E+001\r\n\r\n10\r\n 1.0E+000\r\n0\r\n");
  const auto run = run_program(program, {"wrong.DAT", "--out", "wrong.csv"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("Choix des mouvements pilotes incorrect."), std::string::npos) << run.err;
}

// A study file the solver refuses: the solver says nothing of its own, vorta-run names the file
// and the line its reader stops at.
TEST(VortaRun, ARefusedStudyFileIsNamedWithItsLine) {
  fs::copy_file(examples + "/slider-crank/slider-crank.DAT", "refused.DAT",
                fs::copy_options::overwrite_existing);
  const std::string motion = "Uniforme\r\n1\r\n1\r\n 0.0E+000\r\n 3.6E+002\r\n 6.0E+001\r\n\r\n";
  struct Case {
    std::string study;
    std::string said;
  } const cases[] = {
      {"0x151\r\nCin\xE9matique\r\n1\r\nUniforme\r\n9\r\n1\r\n 0.0E+000\r\n 3.6E+002\r\n"
       " 6.0E+001\r\n\r\n10\r\n 1.0E+000\r\n0\r\n",
       ": line 5 names no joint of the mechanism (1 to 4)"},
      {"0x151\r\nCin\xE9matique\r\n2\r\n" + motion + motion + "10\r\n 1.0E+000\r\n0\r\n",
       ": line 3 should give 1 driven motion(s)"},
      {"0x151\r\nCin\xE9matique\r\n1\r\n" + motion + "dix\r\n 1.0E+000\r\n0\r\n",
       ": line 11 does not hold what the solver reads there"},
      // A duration with a decimal comma is not its whole part, 0.
      {"0x151\r\nCin\xE9matique\r\n1\r\n" + motion + "10\r\n 0,5\r\n0\r\n",
       ": line 12 does not hold what the solver reads there"},
  };
  for (const Case& c : cases) {
    write_file("refused.vsc", c.study);
    fs::remove("tvk.err");
    const auto run = run_program(program, {"refused.DAT", "--out", "refused.csv"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("vorta-run: the study file refused.vsc cannot be read" + c.said),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("Fichier de conditions initiales"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists("tvk.err")) << "no log block";
  }
}

std::string read_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A mechanism file saved as UTF-8, as a Linux editor writes it, runs as its Windows-1252
// original; a line the solver refuses is named in the user's file, not in the copy it read.
TEST(VortaRun, AUtf8MechanismFileRunsAndItsLineErrorsNameIt) {
  const std::string original = read_bytes(examples + "/slider-crank/slider-crank.DAT");
  ASSERT_NE(original.find("pi\xE8" "ces"), std::string::npos);
  write_file("utf8.DAT", tvk::Windows1252ToUtf8(original));
  fs::copy_file(examples + "/slider-crank/slider-crank.vsc", "utf8.vsc", fs::copy_options::overwrite_existing);
  const auto run = run_program(program, {"utf8.DAT", "--out", "utf8.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run_example("slider-crank").status, 0);
  EXPECT_EQ(read_bytes("utf8.csv"), read_bytes("slider-crank.csv"));

  std::string comma = original;
  const std::string mass = "Masse : 1.0 ( kg )";
  ASSERT_NE(comma.find(mass), std::string::npos);
  comma.replace(comma.find(mass), mass.size(), "Masse : 1,0 ( kg )");
  write_file("virgule.DAT", tvk::Windows1252ToUtf8(comma));
  fs::copy_file(examples + "/slider-crank/slider-crank.vsc", "virgule.vsc", fs::copy_options::overwrite_existing);
  const auto refused = run_program(program, {"virgule.DAT", "--out", "virgule.csv"});
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("\xC2\xAB virgule.DAT \xC2\xBB, ligne 24"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.err.find("vorta-run-"), std::string::npos) << refused.err;
}

// The pendulum with one line changed, under a name of its own: the file is refused, its
// message naming the user's file and the line, never the copy in the temporary folder.
TEST(VortaRun, ARefusedPendulumNamesTheUsersFileAndTheLine) {
  const struct {
    const char* file;
    const char* line;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"pendule fran\xC3\xA7" "ais.DAT", "Masse : 1.0 ( kg )", "Masse : 1,5 ( kg )",
       "\xC2\xAB pendule fran\xC3\xA7" "ais.DAT \xC2\xBB, ligne 24"},
      {"pendule seul.DAT", "Entre les pi\xE8" "ces : Bati et Pendule",
       "Entre les pi\xE8" "ces : Pendule et Pendule",
       "\xC2\xAB pendule seul.DAT \xC2\xBB, ligne 39 : la liaison \xC2\xAB Pivot \xC2\xBB relie "
       "la pi\xC3\xA8" "ce \xC2\xAB Pendule \xC2\xBB \xC3\xA0 elle-m\xC3\xAAme."},
  };
  const std::string original = read_bytes(examples + "/pendulum/pendulum.DAT");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string changed = original;
    const auto at = changed.find(c.line);
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, std::string(c.line).size(), c.replacement);
    write_file(c.file, changed);
    const auto refused = run_program(program, {c.file, "--out", "refuse.csv"});
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find(c.expected), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("vorta-run-"), std::string::npos) << refused.err;
    fs::remove(c.file);
  }
}

TEST(VortaRun, WithoutStudyFileRunsTheStructureAnalysis) {
  fs::copy_file(examples + "/four-bar/four-bar.DAT", "analysis.DAT",
                fs::copy_options::overwrite_existing);
  const auto run = run_program(program, {"analysis.DAT"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("1 cycle(s)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Degree of mobility: 1"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Degree of hyperstatism: 3"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Suggested driven motions:\n  1. "), std::string::npos) << run.out;
}

TEST(VortaRun, BadArgumentsAndUnreadableFilesExitWithTwo) {
  write_file("bad.vsc", "0x151\r\nG\r\nun\r\n");
  fs::copy_file(examples + "/four-bar/four-bar.DAT", "bad.DAT", fs::copy_options::overwrite_existing);
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--answer", "peut-etre", "bad.DAT"},
      {"no-such-mechanism.DAT"},
      {examples + "/four-bar/four-bar.DAT", "--out", "no-such-folder/out.csv"},
      {examples + "/four-bar/four-bar.DAT", "--study", "no-such-study.vsc"},
      {"bad.DAT"},
  };
  for (const auto& arguments : cases) {
    const auto run = run_program(program, arguments);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("vorta-run: "), std::string::npos);
  }
  // The help on a standard output that cannot be written: the status its usage gives.
  const auto help = run_program("/bin/sh", {"-c", "exec \"$0\" --help > /dev/full", program});
  EXPECT_EQ(help.status, 2) << help.err;
  EXPECT_NE(help.err.find("vorta-run"), std::string::npos) << help.err;
}

TEST(VortaRun, WritesTheSolversDefaultStudyAndRunsIt) {
  fs::copy_file(examples + "/driven-slider/driven-slider.DAT", "default.DAT",
                fs::copy_options::overwrite_existing);
  fs::remove("default.vsc");
  const auto written = run_program(program, {"default.DAT", "--write-study", "--quiet"});
  ASSERT_EQ(written.status, 0) << written.err;
  ASSERT_TRUE(fs::exists("default.vsc"));
  const auto run = run_program(program, {"default.DAT", "--out", "default.csv", "--quiet"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_csv("default.csv").rows.size(), 2u);
}

}  // namespace
