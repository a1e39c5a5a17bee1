// The mechanism drawn over the model. Headless: the four-bar example opens with its
// mechanism and gravity, and its symbols are built where the geometry puts them. Under Xvfb
// in cadhost: the pivots' red frames show at A, B, C and D over the solids, and a symbol
// size of 0 leaves no symbol at all; a link being modified shows the frame its page found
// in the temporary colour, then its own red triad again.
#include "addin/host/fmview.h"
#include "addin/host/torvik_app.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/services/model_context.h"
#include "addin/ui/link_data_page.h"
#include "addin/ui/link_define_sheet.h"
#include "platform/cad/testing/addin_harness.h"
#include "platform/cadhost/tests/support.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace torvik_10102006;

namespace {

const std::string kLibrary = TORVIK_BINARY_DIR "/lib/libtorvik.so";

// A copy of the example in the test's folder: the add-in writes its log beside it.
std::string ExampleCopy()
{
  const auto copy = std::filesystem::current_path() / "four-bar-mechanism.tvkasm";
  std::filesystem::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/four-bar-mechanism.tvkasm", copy,
                             std::filesystem::copy_options::overwrite_existing);
  return copy.string();
}

// The joints of the four-bar (lengths a 0.1, b 0.35, c 0.25, d 0.3 m at θ = 0): A and D on
// the frame, B the crank's end, C the rocker's end, found from the two circles about B and D.
struct Joint {
  const wchar_t* link;
  double x, y;
};
std::vector<Joint> Joints()
{
  const double b = 0.1, c2 = 0.35 * 0.35, r2 = 0.25 * 0.25, d = 0.3;
  // |C - B| = 0.35 and |C - D| = 0.25 with B = (0.1, 0), D = (0.3, 0).
  const double cx = (c2 - r2 - b * b + d * d) / (2 * (d - b));
  const double cy = std::sqrt(r2 - (cx - d) * (cx - d));
  return {{L"Pivot1", 0, 0}, {L"Pivot2", b, 0}, {L"Pivot3", cx, cy}, {L"Pivot4", d, 0}};
}

CTvkObject* FindLinkAt(CMechanism& mechanism, double x, double y)
{
  for (int i = 0; i < mechanism.GetLinks().GetCount(); ++i) {
    auto* link = static_cast<CLink*>(mechanism.GetLinks().GetAt(i));
    if (std::hypot(link->GetPoint().x - x, link->GetPoint().y - y) < 1e-3) return link;
  }
  return nullptr;
}

}  // namespace

TEST(DrawingExample, TheFourBarOpensWithItsMechanismAndGravity)
{
  tvk::cad::testing::AddinHarness harness(tvk::cad::CreateApplication());
  std::string error;
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  ASSERT_TRUE(harness.User().Open(ExampleCopy(), &error)) << error;
  CMechanism* mechanism = TheApplication->GetActiveFMView()->GetCurrentMechanism();
  ASSERT_NE(mechanism, nullptr);
  EXPECT_EQ(mechanism->GetParts().GetCount(), 4);
  ASSERT_EQ(mechanism->GetLinks().GetCount(), 4);
  for (const Joint& joint : Joints()) EXPECT_NE(FindLinkAt(*mechanism, joint.x, joint.y), nullptr) << joint.x;
  const CTvkVector3d g = mechanism->GetLoads().GetGravity().GetVector();
  EXPECT_DOUBLE_EQ(g.y, -9.81);
  int weights = 0;
  for (int i = 0; i < mechanism->GetLoads().GetCount(); ++i) {
    weights += mechanism->GetLoads().GetAt(i)->GetKind() == CLoad::kWeight;
  }
  EXPECT_EQ(weights, 4);
  EXPECT_TRUE(harness.Messages().Messages().empty());
  harness.Unload();
}

TEST(DrawingSymbols, EachSymbolStandsWhereItsObjectIs)
{
  tvk::cad::testing::AddinHarness harness(tvk::cad::CreateApplication());
  std::string error;
  ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
  ASSERT_TRUE(harness.User().Open(ExampleCopy(), &error)) << error;
  CFMView* view = TheApplication->GetActiveFMView();
  CMechanism* mechanism = view->GetCurrentMechanism();
  // A repaint with a context that is not current builds every symbol and draws nothing.
  static int notCurrent = 0;
  ASSERT_TRUE(harness.User().Repaint(&notCurrent));
  EXPECT_EQ(mechanism->GetViewValue(), harness.User().Document()->GetActiveView()->viewValue(2));
  const double L = mechanism->GetSymbolLength();
  ASSERT_GT(L, 0.01);

  // A link's frame triad: the origin at the joint, each axis L long (0.9 L to the heads).
  auto* pivot = static_cast<CLink*>(FindLinkAt(*mechanism, 0.1, 0.0));
  ASSERT_NE(pivot, nullptr);
  ASSERT_NE(pivot->GetDisplayList(), nullptr);
  double o[3] = {0, 0, 0}, tip[3] = {0.9, 0, 0};
  TransformPoint(pivot->GetDisplayList()->GetMatrix(), o[0], o[1], o[2]);
  TransformPoint(pivot->GetDisplayList()->GetMatrix(), tip[0], tip[1], tip[2]);
  EXPECT_NEAR(o[0], 0.1, 1e-9);
  EXPECT_NEAR(o[1], 0.0, 1e-9);
  EXPECT_NEAR(std::hypot(tip[0] - o[0], tip[1] - o[1], tip[2] - o[2]), 0.9 * L, 1e-9);
  EXPECT_EQ(pivot->GetColour(), 0x0000FFu);  // red

  // A part's triad at its centre of gravity.
  auto* crank = static_cast<CPart*>(mechanism->GetParts().GetAt(1));
  double c[3] = {0, 0, 0};
  TransformPoint(crank->GetDisplayList()->GetMatrix(), c[0], c[1], c[2]);
  EXPECT_NEAR(c[0], crank->GetCentreOfGravity().x, 1e-9);
  EXPECT_NEAR(c[1], crank->GetCentreOfGravity().y, 1e-9);

  // A weight: one arrow from the centre of gravity straight down, 0.9 L long to its head.
  for (int i = 0; i < mechanism->GetLoads().GetCount(); ++i) {
    auto* load = static_cast<CLoad*>(mechanism->GetLoads().GetAt(i));
    const CLoadSymbolLists& lists = load->GetDisplayLists();
    ASSERT_TRUE(lists[0]) << i;
    EXPECT_FALSE(lists[1]) << i;
    const auto& shaft = lists[0]->GetPrimitive(0).points;
    ASSERT_EQ(shaft.size(), 2u);
    auto* part = static_cast<CPart*>(mechanism->GetParts().GetAt(i));
    EXPECT_NEAR(shaft[0][0], part->GetCentreOfGravity().x, 1e-9);
    EXPECT_NEAR(shaft[0][1], part->GetCentreOfGravity().y, 1e-9);
    EXPECT_NEAR(shaft[1][0] - shaft[0][0], 0.0, 1e-9);
    EXPECT_NEAR(shaft[1][1] - shaft[0][1], -0.9 * L, 1e-9);
  }

  // The general frame at the origin, 1.5 L.
  ASSERT_NE(mechanism->GetFrameDisplayList(), nullptr);
  EXPECT_NEAR(mechanism->GetFrameDisplayList()->GetMatrix()[0], 1.5 * L, 1e-12);
  harness.Unload();
}

namespace {

using Points = std::vector<std::array<double, 3>>;
constexpr double kLength = 0.1;  // the symbol length of the cases below

double Distance(const std::array<double, 3>& p, double x, double y, double z)
{
  return std::hypot(p[0] - x, p[1] - y, p[2] - z);
}

// A straight arrow's shaft: from (x, y, z), 0.9 symbol lengths along (dx, dy, dz).
void ExpectShaft(const std::unique_ptr<CDisplayList>& list, double x, double y, double z, double dx, double dy,
                 double dz)
{
  ASSERT_TRUE(list);
  const Points& shaft = list->GetPrimitive(0).points;
  ASSERT_EQ(shaft.size(), 2u);
  EXPECT_LT(Distance(shaft[0], x, y, z), 1e-12);
  EXPECT_LT(Distance(shaft[1], x + 0.9 * kLength * dx, y + 0.9 * kLength * dy, z + 0.9 * kLength * dz), 1e-12);
}

// A rotation arrow about the axis through (x, y, z) along (dx, dy, dz), a unit vector: its
// arc lies in the plane normal to the axis through the point, a quarter length from it.
void ExpectTurn(const std::unique_ptr<CDisplayList>& list, double x, double y, double z, double dx, double dy,
                double dz)
{
  ASSERT_TRUE(list);
  const Points& arc = list->GetPrimitive(0).points;
  ASSERT_EQ(arc.size(), 17u);
  for (const auto& p : arc) {
    const double along = (p[0] - x) * dx + (p[1] - y) * dy + (p[2] - z) * dz;
    EXPECT_NEAR(along, 0.0, 1e-12);
    EXPECT_NEAR(Distance(p, x, y, z), 0.25 * kLength, 1e-12);
  }
}

}  // namespace

TEST(DrawingSymbols, EachLoadKindDrawsItsArrows)
{
  // A known load: an arrow along the force at the point; no moment, no second list.
  CConnuData force;
  force.SetReductionPoint(CTvkPoint3d(1, 2, 3));
  force.SetResultant(CTvkVector3d(0, 0, 5));
  CLoadSymbolLists lists;
  force.BuildDisplayLists(lists, kLength);
  ExpectShaft(lists[0], 1, 2, 3, 0, 0, 1);
  EXPECT_FALSE(lists[1]);

  // A moment alone: a rotation arrow about it.
  CConnuData moment;
  moment.SetReductionPoint(CTvkPoint3d(1, 2, 3));
  moment.SetMoment(CTvkVector3d(0, 2, 0));
  lists = {};
  moment.BuildDisplayLists(lists, kLength);
  EXPECT_FALSE(lists[0]);
  ExpectTurn(lists[1], 1, 2, 3, 0, 1, 0);

  // A jack draws an arrow at A towards B and one at B towards A; a torsion bar the same as
  // rotation arrows.
  CVerinData jack;
  CBarreTorsionVarData bar;
  for (CVerinIncData* data : {static_cast<CVerinIncData*>(&jack), static_cast<CVerinIncData*>(&bar)}) {
    data->SetAnchorPoint(0, CTvkPoint3d(0, 0, 0));
    data->SetAnchorPoint(1, CTvkPoint3d(0, 2, 0));
    lists = {};
    data->BuildDisplayLists(lists, kLength);
    const auto expect = data == &jack ? &ExpectShaft : &ExpectTurn;
    expect(lists[0], 0, 0, 0, 0, 1, 0);
    expect(lists[1], 0, 2, 0, 0, -1, 0);
  }

  // A motor turns about its link's X axis at the link's point; a negative torque reverses
  // the arrow, so its head points the other way round.
  CLink pivot;
  pivot.SetPoint(CTvkPoint3d(0.1, 0, 0));
  CTvkMatrix3x3 frame;
  frame.SetVector(0, CTvkVector3d(0, 0, 1));
  frame.SetVector(1, CTvkVector3d(1, 0, 0));
  frame.SetVector(2, CTvkVector3d(0, 1, 0));
  pivot.SetOrientation(frame);
  std::array<double, 3> heads[2];
  for (int sign = 0; sign < 2; ++sign) {
    CMoteurData motor;
    motor.SetComponents({&pivot});
    motor.SetTorque(sign == 0 ? 2.0 : -2.0);
    lists = {};
    motor.BuildDisplayLists(lists, kLength);
    ExpectTurn(lists[0], 0.1, 0, 0, 0, 0, sign == 0 ? 1 : -1);
    EXPECT_FALSE(lists[1]);
    if (lists[0]) heads[sign] = lists[0]->GetPrimitive(1).points.at(1);
  }
  EXPECT_GT(Distance(heads[0], heads[1][0], heads[1][1], heads[1][2]), 0.01 * kLength);

  // A load of no kind draws nothing.
  CLoadData none;
  lists = {};
  none.BuildDisplayLists(lists, kLength);
  EXPECT_FALSE(lists[0] || lists[1]);
}

namespace {

bool PureRed(const QColor& c)
{
  return c.red() >= 240 && c.green() <= 20 && c.blue() <= 20;
}

// A pure red pixel within r pixels of (x, y).
bool RedNear(const QImage& image, double x, double y, int r)
{
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
      if (image.valid(px, py) && PureRed(image.pixelColor(px, py))) return true;
    }
  }
  return false;
}

int CountRed(const QImage& image)
{
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += PureRed(image.pixelColor(x, y));
  }
  return count;
}

QImage Frame(cadhost_test::Host& h)
{
  h.View()->Redraw();
  QApplication::processEvents();
  return h.View()->Grab();
}

// The four-bar example in cadhost under the display, the add-in loaded.
class DrawingGl : public ::testing::Test {
 protected:
  void SetUp() override
  {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    const std::string problem = cadhost_test::GlContextProblem("xcb");
    ASSERT_TRUE(problem.empty()) << problem;
    host = std::make_unique<cadhost_test::Host>("xcb", false);
    std::string error;
    ASSERT_TRUE(host->window->LoadAddin(kLibrary, &error)) << error;
    host->Open(ExampleCopy());
  }

  std::unique_ptr<cadhost_test::Host> host;
};

}  // namespace

TEST_F(DrawingGl, RedLinkSymbolsShowAtTheJointsThroughTheSolidsAndSizeZeroDrawsNone)
{
  cadhost_test::Host& h = *host;
  CMechanism* mechanism = TheApplication->GetActiveFMView()->GetCurrentMechanism();
  ASSERT_EQ(mechanism->GetLinks().GetCount(), 4);
  const double L = mechanism->GetSymbolLength();
  const QImage image = Frame(h);
  ASSERT_EQ(image.size(), QSize(800, 600));

  // Each pivot's triad: its origin and the middle of each axis show pure red, and at least
  // one of those points lies over a solid (the triads are drawn over the model).
  mechanism->SetSymbolSize(0);
  const QImage bare = Frame(h);
  const QColor background = bare.pixelColor(2, 2);
  int overSolid = 0;
  for (const Joint& joint : Joints()) {
    auto* link = static_cast<CLink*>(FindLinkAt(*mechanism, joint.x, joint.y));
    ASSERT_NE(link, nullptr) << joint.x;
    const CTvkPoint3d& p = link->GetPoint();
    const auto origin = h.View()->GetCamera().Project({p.x, p.y, p.z});
    EXPECT_TRUE(RedNear(image, origin[0], origin[1], 2)) << "joint at " << joint.x << ", " << joint.y;
    for (int row = 0; row < 3; ++row) {
      CTvkVector3d axis;
      link->GetOrientation().GetVector(row, axis);
      const auto mid = h.View()->GetCamera().Project(
          {p.x + 0.45 * L * axis.x, p.y + 0.45 * L * axis.y, p.z + 0.45 * L * axis.z});
      EXPECT_TRUE(RedNear(image, mid[0], mid[1], 2)) << "joint at " << joint.x << ", axis " << row;
      const QColor under = bare.pixelColor(static_cast<int>(std::lround(mid[0])), static_cast<int>(std::lround(mid[1])));
      if (under != background) ++overSolid;
    }
  }
  EXPECT_GT(overSolid, 0);
  EXPECT_GT(CountRed(image), 100);
  // Symbol size 0: no symbol, so no pure red anywhere (no model colour is pure red).
  EXPECT_EQ(CountRed(bare), 0);
}

namespace {

// A pixel near (x, y) within 40 of the colour on each channel (smoothed lines blend).
bool ColourNear(const QImage& image, double x, double y, int r, const QColor& colour)
{
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
      if (!image.valid(px, py)) continue;
      const QColor c = image.pixelColor(px, py);
      if (std::abs(c.red() - colour.red()) <= 40 && std::abs(c.green() - colour.green()) <= 40 &&
          std::abs(c.blue() - colour.blue()) <= 40) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

TEST_F(DrawingGl, ALinkBeingDefinedShowsItsFrameInTheTemporaryColourThenItsRedTriad)
{
  cadhost_test::Host& h = *host;
  CFMView* view = TheApplication->GetActiveFMView();
  CMechanism* mechanism = view->GetCurrentMechanism();
  auto* link = static_cast<CLink*>(FindLinkAt(*mechanism, 0.1, 0.0));  // the crank's end
  ASSERT_NE(link, nullptr);
  const double L = mechanism->GetSymbolLength();
  const CTvkPoint3d p = link->GetPoint();
  auto axisMiddle = [&](int row) {
    CTvkVector3d axis;
    link->GetOrientation().GetVector(row, axis);
    return h.View()->GetCamera().Project({p.x + 0.45 * L * axis.x, p.y + 0.45 * L * axis.y, p.z + 0.45 * L * axis.z});
  };
  // The options' temporary colour (a COLORREF: red in the low byte).
  const std::uint32_t temporary = COptions::GetTemporaryColour();
  const QColor colour(temporary & 0xFF, (temporary >> 8) & 0xFF, (temporary >> 16) & 0xFF);
  EXPECT_FALSE(ColourNear(Frame(h), axisMiddle(0)[0], axisMiddle(0)[1], 2, colour));

  // Modifying the link: on its data page the frame found shows in the temporary colour.
  {
    ModelContextScope scope(view->Context());
    ASSERT_TRUE(link->Edit());
  }
  CLinkDefineSheet* sheet = CLinkDefineSheet::GetOpen();
  ASSERT_NE(sheet, nullptr);
  sheet->findChild<QPushButton*>(QString::number(CModelessSheet::kIdWizardNext))->click();
  ASSERT_NE(sheet->GetDataPage(), nullptr);
  ASSERT_EQ(sheet->GetActivePage(), sheet->GetDataPage());
  const QImage defining = Frame(h);
  for (int row = 0; row < 3; ++row) {
    const auto middle = axisMiddle(row);
    EXPECT_TRUE(ColourNear(defining, middle[0], middle[1], 2, colour)) << "axis " << row;
  }
  // Finish: the sheet goes, the link's own red triad stays where its frame was.
  sheet->findChild<QPushButton*>(QString::number(CModelessSheet::kIdWizardFinish))->click();
  QApplication::processEvents();
  EXPECT_EQ(CLinkDefineSheet::GetOpen(), nullptr);
  const QImage after = Frame(h);
  for (int row = 0; row < 3; ++row) {
    const auto middle = axisMiddle(row);
    EXPECT_TRUE(RedNear(after, middle[0], middle[1], 2)) << "axis " << row;
    EXPECT_FALSE(ColourNear(after, middle[0], middle[1], 1, colour)) << "axis " << row;
  }
}
