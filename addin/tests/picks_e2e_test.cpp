// Picks in the CAD model reach the window that waits for them, end to end in cadhost
// (offscreen) with the add-in on the stored four-bar, its kinematic study computed by the
// solver (the crank at 1 turn a second, 36 steps over 1 s): a mate chosen by ticking its box
// in the link sheet, two vertices of the coupler picked as "Points de passage" of the
// equiprojectivity window, a face of the coupler clicked as the kinematic torsor's reduction
// points; and the curve window opened by "Afficher" with "Synchronisation" ticked, whose
// cursor moves the four-bar. Positions and velocities are
// checked against the four-bar's closed form: crank AB = 0.1 m about A (0, 0), coupler
// BC = 0.35 m, rocker DC = 0.25 m about D (0.3, 0), C above the frame.
#include "addin/cad/assembly.h"
#include "addin/host/fmview.h"
#include "addin/host/torvik_app.h"
#include "addin/linksloads/linkdata.h"
#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "addin/services/model_context.h"
#include "addin/services/open_dialog.h"
#include "addin/ui/equiprojectivite_dlg.h"
#include "addin/ui/torseur_cin_dlg.h"
#include "four_bar_builder.h"
#include "hosted_four_bar.h"
#include "platform/cad/math.h"
#include "platform/cadhost/script.h"
#include "platform/cadhost/tests/support.h"
#include "platform/tests/config_home.h"
#include "platform/texts/encoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

using namespace torvik_10102006;
namespace fs = std::filesystem;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kCrankRate = 2 * kPi;  // rad/s

// The four-bar at the crank's angle θ: the pins B and C in the plane of the bars.
struct Pins {
  double bx, by, cx, cy;
};
Pins PinsAt(double theta)
{
  const double bx = 0.1 * std::cos(theta), by = 0.1 * std::sin(theta);
  const double phi = tvk_four_bar::RockerAngle(theta);
  return {bx, by, 0.3 + 0.25 * std::cos(phi), 0.25 * std::sin(phi)};
}
// The coupler's angular velocity: the velocity of C along DC is nil, v_B + ω3 z × BC being
// perpendicular to DC; ω3 = -ω2 (AB × DC) / (BC × DC).
double CouplerRate(double theta)
{
  const Pins p = PinsAt(theta);
  const double abx = p.bx, aby = p.by, bcx = p.cx - p.bx, bcy = p.cy - p.by, dcx = p.cx - 0.3, dcy = p.cy;
  return -kCrankRate * (abx * dcy - aby * dcx) / (bcx * dcy - bcy * dcx);
}

class PicksInTheModel : public tvk_model_test::HostedFourBarTest {
 protected:
  PicksInTheModel() : HostedFourBarTest("picks-in-the-model") {}
  // The "click X Y" line that picks a point of a component's part where the view shows it
  // (with Ctrl: added to the selection).
  std::string ClickOn(const std::string& component, const tvk::cad::Vec3& local, bool ctrl = false) const
  {
    const tvk::cad::Vec3 pixel = host->Pixel(component, local);
    char line[96];
    std::snprintf(line, sizeof line, "click %.0f %.0f%s\n", pixel[0], pixel[1], ctrl ? " ctrl" : "");
    return line;
  }
  // A vertex of a component's part, in the part's coordinates.
  tvk::cad::Vec3 Vertex(const std::string& component, const std::string& vertex) const
  {
    const auto placed = tvk::cad::FindComponentByPath(host->Doc(), component);
    const auto model = placed != nullptr ? placed->GetModelDoc() : nullptr;
    const auto found = model != nullptr ? tvk::cad::As<tvk::cad::Vertex>(model->EntityByName(vertex)) : nullptr;
    EXPECT_NE(found, nullptr) << component << "#" << vertex;
    return found != nullptr ? found->GetPoint() : tvk::cad::Vec3{};
  }
  tvk::cad::Vec3 VertexInAssembly(const std::string& component, const std::string& vertex) const
  {
    return tvk::cad::TransformPoint(tvk::cad::FindComponentByPath(host->Doc(), component)->GetPlacement(),
                                    Vertex(component, vertex));
  }
  CPart* Part(const std::wstring& name) const
  {
    return dynamic_cast<CPart*>(mechanism->GetParts().FindByName(name, FALSE));
  }
  // The rocker's turn from where the assembly has it, as its component stands now.
  double RockerTurnShown() const
  {
    std::array<double, 16> p{};
    EXPECT_TRUE(view->Context().assembly->GetComponentPlacement(Part(L"Balancier<1>")->GetComponentName(), p));
    return std::atan2(p[1], p[0]);
  }
  // Whether a message box of that text was shown after the first `from` ones.
  bool MessageShown(const std::wstring& text, std::size_t from = 0) const
  {
    const auto messages = host->messages->Messages();
    for (std::size_t i = from; i < messages.size(); ++i) {
      if (messages[i].text == text) return true;
    }
    return false;
  }

};

}  // namespace

// In the link sheet, the box of the mate between the frame and the crank ticked chooses it
// (a tick alone, no row selected) and makes the pivot about A; unticked, nothing is chosen.
TEST_F(PicksInTheModel, AMateIsChosenByTickingItsBox)
{
  const std::string toMates = "menu Torvik>Ajout des composants>Liaison...\n"
                              "window CLinkDefineSheet press Pivot\n"
                              "window CLinkDefineSheet press 12324\n"
                              "select Bati-1#top\n"
                              "select Manivelle-1#top append\n"
                              "window CLinkDefineSheet press 12324\n"
                              "window CLinkDefineSheet press \"Par contraintes\"\n";
  // Unticked again: nothing chosen, the sheet refuses to finish.
  ASSERT_EQ(Run(toMates + "window CLinkDefineSheet tick Coaxialité1\n"
                          "window CLinkDefineSheet untick Coaxialité1\n"
                          "window CLinkDefineSheet press 12325\n"
                          "window CLinkDefineSheet close\n"),
            "");
  EXPECT_TRUE(MessageShown(L"Aucune contrainte valide sélectionnée !"));
  const int links = mechanism->GetLinks().GetCount();
  const std::size_t shown = host->messages->Messages().size();
  ASSERT_EQ(Run(toMates + "window CLinkDefineSheet tick Coaxialité1\n"
                          "window CLinkDefineSheet press 12325\n"
                          "window CLinkDefineSheet close\n"),
            "");
  EXPECT_FALSE(MessageShown(L"Aucune contrainte valide sélectionnée !", shown));
  ASSERT_EQ(mechanism->GetLinks().GetCount(), links + 1);
  auto* link = dynamic_cast<CLink*>(mechanism->GetLinks().GetAt(links));
  ASSERT_NE(link, nullptr);
  ASSERT_NE(link->GetData(), nullptr);
  EXPECT_EQ(link->GetData()->GetEntityNames(), std::vector<std::wstring>{L"Coaxialité1"});
  // The pivot of A: about z through the origin.
  EXPECT_NEAR(link->GetPoint().x, 0.0, 1e-9);
  EXPECT_NEAR(link->GetPoint().y, 0.0, 1e-9);
  EXPECT_NEAR(std::fabs(link->GetOrientation()(0, 2)), 1.0, 1e-9);
}

// Two top vertices of the coupler clicked in the view as "Points de passage" (the second with
// Ctrl): at every position their velocities have the same projection on the line through
// them.
TEST_F(PicksInTheModel, TwoVerticesOfTheCouplerHaveEqualProjectionsOfTheirVelocities)
{
  ASSERT_EQ(Compute(), "");
  ASSERT_EQ(Run("menu Torvik>Résultats>Equiprojectivité...\n"
                "select Bielle-1#top\n"
                "window Equiprojectivité press 1109\n"
                "clear\n" +
                ClickOn("Bielle-1", Vertex("Bielle-1", "top_0")) +
                ClickOn("Bielle-1", Vertex("Bielle-1", "top_2"), true)),
            "");
  auto* dialog = dynamic_cast<CEquiprojectiviteDlg*>(COpenDialog::Get());
  ASSERT_NE(dialog, nullptr);
  // The points are the two vertices where the assembly has them.
  const tvk::cad::Vec3 first = VertexInAssembly("Bielle-1", "top_0"), second = VertexInAssembly("Bielle-1", "top_2");
  int checked = 0;
  for (int position : {0, 5, 9, 20, 31}) {
    ASSERT_EQ(Run("window Equiprojectivité type 1092 " + std::to_string(position) + "\n"), "");
    vec3 a, b, va, vb, pa, pb;
    ASSERT_TRUE(dialog->GetState(a, b, va, vb, pa, pb)) << position;
    if (position == 0) {
      const bool inOrder = std::hypot(a[0] - first[0], a[1] - first[1], a[2] - first[2]) < 1e-9;
      const tvk::cad::Vec3& i = inOrder ? first : second;
      const tvk::cad::Vec3& ii = inOrder ? second : first;
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a[k], i[static_cast<std::size_t>(k)], 1e-9);
        EXPECT_NEAR(b[k], ii[static_cast<std::size_t>(k)], 1e-9);
      }
    }
    vec3 u(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    ASSERT_GT(u.length(), 0.01);
    u.normalize();
    EXPECT_NEAR(vec3::dot(va, u), vec3::dot(vb, u), 1e-9) << position;
    EXPECT_NEAR(vec3::dot(pa, u), vec3::dot(pb, u), 1e-9) << position;
    // The points move with the coupler: their velocities are those of a rigid body turning
    // at the coupler's rate.
    const double w = CouplerRate(kCrankRate * position / 36.0);
    EXPECT_NEAR(vb[0] - va[0], -w * (b[1] - a[1]), 1e-9) << position;
    EXPECT_NEAR(vb[1] - va[1], w * (b[0] - a[0]), 1e-9) << position;
    ++checked;
  }
  EXPECT_EQ(checked, 5);
}

// The coupler listed, then its top face clicked in the view as the reduction points: at
// t = 0.25 s the torsor is reduced at each of the face's points, v_P = v_B + ω × BP with the
// crank's pin B and the coupler's rate of the closed form.
TEST_F(PicksInTheModel, AFaceClickedAsReductionPointsGivesTheTorsorThere)
{
  ASSERT_EQ(Compute(), "");
  const std::string title = "\"Torseur(s) cinématique(s)\"";
  ASSERT_EQ(Run("menu Torvik>Résultats>Torseurs cinématiques...\n"
                "select Bielle-1#top\n"
                "window " + title + " press 1109\n" +
                ClickOn("Bielle-1", {0.175, 0.0, 0.01}) +
                "window " + title + " type 1092 9\n"),
            "");
  auto* dialog = dynamic_cast<CConsultTorseurCinDlg*>(COpenDialog::Get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetListedParts(), std::vector<std::wstring>{L"Bielle<1>"});
  const auto& reductions = dialog->GetReductions();
  // The face's 11 x 11 grid, but for the points in its holes.
  ASSERT_GT(reductions.size(), 50u);
  const double theta = kCrankRate * 0.25;
  const Pins pins = PinsAt(theta);
  const double w = CouplerRate(theta);
  const double vbx = -kCrankRate * pins.by, vby = kCrankRate * pins.bx;
  for (const auto& reduction : reductions) {
    const vec3& p = reduction.point;
    const vec3& v = reduction.torsor.velocity;
    EXPECT_NEAR(reduction.torsor.omega[0], 0.0, 1e-9);
    EXPECT_NEAR(reduction.torsor.omega[1], 0.0, 1e-9);
    EXPECT_NEAR(reduction.torsor.omega[2], w, 1e-9);
    EXPECT_NEAR(v[0], vbx - w * (p[1] - pins.by), 1e-9);
    EXPECT_NEAR(v[1], vby + w * (p[0] - pins.bx), 1e-9);
    EXPECT_NEAR(v[2], 0.0, 1e-9);
    // On the coupler where it stands at that position: between its pins' line ± 10 mm.
    const double along = ((p[0] - pins.bx) * (pins.cx - pins.bx) + (p[1] - pins.by) * (pins.cy - pins.by)) / 0.35;
    const double across = ((p[1] - pins.by) * (pins.cx - pins.bx) - (p[0] - pins.bx) * (pins.cy - pins.by)) / 0.35;
    EXPECT_GT(along, -0.011);
    EXPECT_LT(along, 0.361);
    EXPECT_LT(std::fabs(across), 0.010 + 1e-9);
  }
}

// "Afficher" on a curve of the computed study, "Synchronisation" ticked: the curve window is
// the open dialog; its cursor moved nine steps, the rocker stands at t = 0.25 s; the window
// closed, the four-bar is back in place and no dialog is open.
TEST_F(PicksInTheModel, TheSynchronisedCurveWindowsCursorMovesTheFourBar)
{
  ASSERT_EQ(Compute(), "");
  const double initial = RockerTurnShown();
  std::string steps;
  for (int i = 0; i < 9; ++i) steps += "window CCurvanoDlg press \"Avance rapide\"\n";
  ASSERT_EQ(Run("treemenu Courbes\n"
                "window press Ajouter\n"
                "window press Simple...\n"
                "window 17793 type 1025 Balancier<1>\n"
                "window 17793 press Vitesse\n"
                "window 17793 press Rotation\n"
                "window 17793 untick X\n"
                "window 17793 untick Y\n"
                "window 17793 untick Norme\n"
                "window 17793 press Ajout\n"
                "treemenu Courbe1\n"
                "window press Afficher\n"
                "window CCurvanoDlg tick Synchronisation\n" +
                steps),
            "");
  QWidget* curves = COpenDialog::Get();
  ASSERT_NE(curves, nullptr);
  EXPECT_EQ(curves->objectName(), QStringLiteral("CCurvanoDlg"));
  EXPECT_TRUE(view->Context().dialogOpen);
  const double turn = std::remainder(tvk_four_bar::RockerAngle(kCrankRate * 0.25) - tvk_four_bar::RockerAngle(0.0),
                                     2 * kPi);
  EXPECT_NEAR(std::remainder(RockerTurnShown() - initial, 2 * kPi), turn, 1e-9);
  ASSERT_EQ(Run("window CCurvanoDlg press \"Fin\"\n"), "");
  EXPECT_NEAR(std::remainder(RockerTurnShown() - initial, 2 * kPi), 0.0, 1e-9);
  ASSERT_EQ(Run("window CCurvanoDlg press \"Rembobiner\"\n"), "");
  const double back = std::remainder(
      tvk_four_bar::RockerAngle(kCrankRate * 35 / 36.0) - tvk_four_bar::RockerAngle(0.0), 2 * kPi);
  EXPECT_NEAR(std::remainder(RockerTurnShown() - initial, 2 * kPi), back, 1e-9);
  ASSERT_EQ(Run("window CCurvanoDlg press 1044\nwindow CCurvanoDlg wait closed\n"), "");
  EXPECT_EQ(COpenDialog::Get(), nullptr);
  EXPECT_FALSE(view->Context().dialogOpen);
  EXPECT_NEAR(RockerTurnShown(), initial, 1e-12);
}

// A curve window that opens while another window is the open dialog takes the registration and
// gives it back to that window when it closes.
TEST_F(PicksInTheModel, AClosedCurveWindowGivesTheOpenDialogBack)
{
  ASSERT_EQ(Compute(), "");
  ASSERT_EQ(Run("menu Torvik>Résultats>Torseurs cinématiques...\n"), "");
  QWidget* torsor = COpenDialog::Get();
  ASSERT_NE(dynamic_cast<CConsultTorseurCinDlg*>(torsor), nullptr);
  QWidget curves;  // stands for the curve window, which tells the tab of its opening and closing
  view->OnCommand(1025, reinterpret_cast<std::intptr_t>(&curves));
  EXPECT_EQ(COpenDialog::Get(), &curves);
  ASSERT_NE(COpenDialog::GetRule(), nullptr);
  EXPECT_EQ(COpenDialog::GetRule()->GetOpenDialog(), &curves);
  EXPECT_TRUE(view->Context().dialogOpen);
  view->OnCommand(1026, 0);
  EXPECT_EQ(COpenDialog::Get(), torsor);
  EXPECT_EQ(COpenDialog::GetRule()->GetOpenDialog(), torsor);
  EXPECT_TRUE(view->Context().dialogOpen);
}

// A result consultation window open ("Simples...", "Paramétrées...", "Multiples...") is the
// application's open dialog, as every modeless window of the add-in: the construction
// commands are greyed while it is open, not refused by a message, and come back when it closes.
TEST_F(PicksInTheModel, AResultWindowOpenGreysTheCommandsUntilItCloses)
{
  ASSERT_EQ(Compute(), "");
  ASSERT_NE(COpenDialog::GetRule(), nullptr);
  for (const char* item : {"Simples...", "Paramétrées...", "Multiples..."}) {
    const std::size_t shown = host->messages->Messages().size();
    ASSERT_EQ(Run(std::string("menu Torvik>Résultats>Courbes>") + item + "\n"), "") << item;
    QWidget* window = COpenDialog::Get();
    ASSERT_NE(window, nullptr) << item;
    EXPECT_EQ(COpenDialog::GetRule()->GetOpenDialog(), window) << item;
    for (const char* command : {"Pièce...", "Liaison...", "Effort...", "Construction automatique"}) {
      const std::string refused = Run(std::string("menu Torvik>Ajout des composants>") + command + "\n");
      EXPECT_NE(refused.find("is greyed"), std::string::npos) << item << " " << command << ": " << refused;
    }
    EXPECT_EQ(host->messages->Messages().size(), shown) << item;
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(COpenDialog::Get(), nullptr) << item;
    EXPECT_EQ(COpenDialog::GetRule()->GetOpenDialog(), nullptr) << item;
    EXPECT_EQ(Run("menu Torvik>Ajout des composants>Pièce...\nwindow close\n"), "") << item;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
