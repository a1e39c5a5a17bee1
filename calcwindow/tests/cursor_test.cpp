// Cursor piloting without windows: the filters against the lag equations, the settings texts
// and their checks, which motions get a cursor, and the values a cursor imposes on a
// recording stand-in of the solver.
#include "calcwindow/calcul/cursor_driving.h"
#include "calcwindow/calcul/cursor_filters.h"
#include "calcwindow/calcul/cursor_settings.h"
#include "scripted_condition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using kinomat::CursorSettings;

// ---- Filters -------------------------------------------------------------------------------

constexpr double kDt = 0.01;
// SetFilter takes the time constant as a number of steps and not in seconds; the filter multiplies
// it by the time step, here 20 x 0.01.
constexpr int kTauSteps = 20;  // tau = 0.2 s

// Steps the filter and collects what it hands on after each step. Element i is the value after i +
// 1 steps, an offset the comparisons below have to allow for. The filter is taken by reference, so
// it stays advanced after the call.
std::vector<double> Stepped(CCursorContainer& filter, int steps)
{
  std::vector<double> out;
  for (int n = 1; n <= steps; ++n) {
    filter.Step();
    out.push_back(filter.GetValue());
  }
  return out;
}

// The filter starts at 0 and its target jumps to 1, so the exact answer is 1 - e^(-t/tau). The
// handed-on value lags by one step: after step n it is the solution at (n - 1) * dt.
TEST(CursorFilter, OrderOneFollowsTheFirstOrderLagOneStepBehind)
{
  CCursorContainer filter;
  filter.SetFilter(CCursorContainer::kOrder1, kTauSteps, kDt, 0.0);
  filter.SetValue(1.0);
  const std::vector<double> values = Stepped(filter, 200);
  const double tau = kTauSteps * kDt;
  std::vector<double> lag;
  // For n = 1 the exponent is 0 and the expected value is the start, 0. For n = 21 it is 20 * 0.01
  // / 0.2 = 1, which gives 1 - 1/e, about 0.632.
  for (int n = 1; n <= 200; ++n) lag.push_back(1.0 - std::exp(-(n - 1) * kDt / tau));
  ASSERT_EQ(values.size(), lag.size());
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], lag[i], 1e-7) << "after " << i + 1 << " steps";
}

// Checks the shape first (never falling, never above the target) and then two points of the exact
// solution, one on the rise and one where it has settled.
TEST(CursorFilter, OrderTwoRisesToTheTargetWithoutOvershootAndFirstHandsOnTheStart)
{
  CCursorContainer filter;
  filter.SetFilter(CCursorContainer::kOrder2, kTauSteps, kDt, 0.0);
  filter.SetValue(1.0);
  const std::vector<double> values = Stepped(filter, 600);
  EXPECT_EQ(values.front(), 0.0);  // the first step hands on the start value
  for (std::size_t i = 1; i < values.size(); ++i) {
    EXPECT_GE(values[i], values[i - 1]) << i;
    EXPECT_LE(values[i], 1.0) << i;
  }
  // Critical damping: 1 - (1 + t/tau) e^(-t/tau), at t = 599 steps = 29.95 tau.
  EXPECT_NEAR(values.back(), 1.0, 1e-9);
  // values[99] is the value after 100 steps, hence 99 steps of elapsed time: 0.99 s / 0.2 s = 4.95
  // time constants. The exact solution there is 1 - 5.95 * e^(-4.95), about 0.958.
  const double t = 99 * kDt / (kTauSteps * kDt);
  EXPECT_NEAR(values[99], 1.0 - (1.0 + t) * std::exp(-t), 1e-6);
}

// With kNone the last argument of SetFilter is still the first value handed on, and SetValue takes
// effect at once, before any Step.
TEST(CursorFilter, WithoutFilterAValuePassesStraightThrough)
{
  CCursorContainer filter;
  filter.SetFilter(CCursorContainer::kNone, kTauSteps, kDt, 3.0);
  EXPECT_EQ(filter.GetValue(), 3.0);
  filter.SetValue(7.5);
  EXPECT_EQ(filter.GetValue(), 7.5);
  filter.Step();
  EXPECT_EQ(filter.GetValue(), 7.5);

  // With a filter, the value it already hands on keeps the target where it was.
  CCursorContainer lag;
  lag.SetFilter(CCursorContainer::kOrder1, kTauSteps, kDt, 2.0);
  lag.SetValue(5.0);
  // The filter still hands on its start value 2 because no Step has run. Setting that same value
  // is therefore taken as no change, and the target stays 5.
  lag.SetValue(2.0);
  EXPECT_EQ(lag.GetTarget(), 5.0);
  EXPECT_EQ(lag.GetValue(), 2.0);
}

// The time constant has a floor of one step, so a count of 0 or a negative count still gives a
// positive tau and finite values.
TEST(CursorFilter, ATimeConstantBelowOneStepCountsAsOneStep)
{
  for (int tauSteps : {0, -3}) {
    CCursorContainer filter;
    filter.SetFilter(CCursorContainer::kOrder2, tauSteps, kDt, 0.0);
    // Both 0 and -3 steps end up as 1 step, so tau is 0.01 s here.
    EXPECT_DOUBLE_EQ(filter.GetTau(), kDt) << tauSteps;
    filter.SetValue(1.0);
    for (double v : Stepped(filter, 50)) ASSERT_TRUE(std::isfinite(v)) << tauSteps;
  }
}

// A time step of 0, below 0 or not finite gives no filter to integrate: values pass through.
TEST(CursorFilter, AStepThatIsNotAboveZeroPassesValuesThrough)
{
  // NaN is listed apart from the negative step because a comparison such as dt <= 0 is false for
  // it. The filter has to treat it like 0 all the same: the 4.0 arrives although order two was
  // asked for.
  for (double dt : {0.0, -0.01, std::nan("")}) {
    CCursorContainer filter;
    filter.SetFilter(CCursorContainer::kOrder2, kTauSteps, dt, 1.0);
    filter.SetValue(4.0);
    filter.Step();
    EXPECT_EQ(filter.GetValue(), 4.0) << dt;
  }
}

// A copy carries the function, the step and the current point, and from then on advances on its
// own. A default-constructed integrator has no function and reports itself as not valid.
TEST(CursorFilter, TheIntegratorsKeepTheirStateAcrossCopies)
{
  // Arguments are the function, the context value passed back to it, the step, then the starting x
  // and y. For this equation a classical fourth-order step of 0.1 gives 1.10517083 against the
  // exact 1.10517092, an error near 8.5e-8, so the tolerance of 1e-7 below has little room.
  CRungeKutta growth([](std::uint64_t, double, double y) { return y; }, 0, 0.1, 0.0, 1.0);
  CRungeKutta copy = growth;
  growth.Next();
  copy.Next();
  EXPECT_EQ(copy.GetY(), growth.GetY());
  EXPECT_NEAR(growth.GetY(), std::exp(0.1), 1e-7);  // y' = y from 1
  EXPECT_DOUBLE_EQ(growth.GetX(), 0.1);
  EXPECT_FALSE(CRungeKutta().IsValid());
  // y'' = -y from (0, 1): the cosine.
  CRungeKutta2 spring([](std::uint64_t, double, double y, double) { return -y; }, 0, 0.01, 0.0, 1.0, 0.0);
  // 100 steps of 0.01 bring x to 1, so the position must be cos(1), about 0.5403, and the velocity
  // its derivative -sin(1), about -0.8415.
  for (int i = 0; i < 100; ++i) spring.Next();
  EXPECT_NEAR(spring.GetY(), std::cos(1.0), 1e-8);
  EXPECT_NEAR(spring.GetV(), -std::sin(1.0), 1e-8);
}

// ---- Settings texts -------------------------------------------------------------------------

TEST(CursorSettingsText, TenFieldsGiveTheStartAndTheSettingsInOrder)
{
  // The start comes as a separate argument; the text holds the other nine fields: minimum,
  // maximum, increment, steps, elastic, movement, filter, axis and time constant. In the movement
  // field 0 is position and 1 is velocity.
  const kinomat::RunCursor c = kinomat::MakeRunCursor(12.5, L"-10;40;2.5;20;1;0;2;3;7");
  EXPECT_EQ(c.start, 12.5);
  EXPECT_EQ(c.settings.minimum, -10.0);
  EXPECT_EQ(c.settings.maximum, 40.0);
  EXPECT_EQ(c.settings.increment, 2.5);
  EXPECT_EQ(c.settings.steps, 20);
  EXPECT_TRUE(c.settings.elastic);
  EXPECT_EQ(c.settings.movement, kinomat::kCursorPosition);
  EXPECT_EQ(c.settings.filter, 2);
  EXPECT_EQ(c.settings.axis, 3);
  EXPECT_EQ(c.settings.timeConstant, 7);

  // The range takes the start in: an initial velocity of 150 over a maximum of 100.
  EXPECT_EQ(kinomat::MakeRunCursor(150.0, L"0;100;5;100;0;1;0;0;5").settings.maximum, 150.0);
  EXPECT_EQ(kinomat::MakeRunCursor(-4.0, L"0;100;5;100;0;1;0;0;5").settings.minimum, -4.0);
}

TEST(CursorSettingsText, AnyOtherTextFallsBackOnTheDefaults)
{
  // The rejected texts are: no numbers, eight fields, ten fields, a field that is no number, and
  // an empty last field. One bad field discards the whole text; the readable ones are not kept.
  for (const wchar_t* law : {L"a;b;c", L"0;100;5;100;0;1;0;0", L"0;100;5;100;0;1;0;0;5;9", L"0;x;5;100;0;1;0;0;5",
                             L"0;100;5;100;0;1;0;0;"}) {
    const kinomat::RunCursor c = kinomat::MakeRunCursor(33.0, law);
    // The start falls back too: 33 is dropped although it lies inside the default range of 0 to
    // 100.
    EXPECT_EQ(c.start, 0.0);
    EXPECT_EQ(c.settings.minimum, 0.0);
    EXPECT_EQ(c.settings.maximum, 100.0);
    EXPECT_EQ(c.settings.increment, 5.0);
    EXPECT_EQ(c.settings.steps, 100);
    EXPECT_FALSE(c.settings.elastic);
    EXPECT_EQ(c.settings.movement, kinomat::kCursorVelocity);
    EXPECT_EQ(c.settings.filter, 0);
    EXPECT_EQ(c.settings.axis, 0);
    EXPECT_EQ(c.settings.timeConstant, 5);
  }
  EXPECT_FALSE(kinomat::ParseCursorSettings(L"a;b;c"));
}

TEST(CursorSettingsText, TheLawTextIsWrittenAsItIsRead)
{
  // The decimals are chosen to fit in the six places the writer uses, so that reading back loses
  // nothing. Each field also differs from its default, so a field that is skipped or swapped shows
  // up.
  CursorSettings s;
  s.minimum = -1.5;
  s.maximum = 2.25;
  s.increment = 0.125;
  s.steps = 30;
  s.elastic = true;
  s.movement = kinomat::kCursorPosition;
  s.filter = 1;
  s.axis = 2;
  s.timeConstant = 12;
  const std::wstring text = kinomat::FormatCursorSettings(s);
  EXPECT_EQ(text, L"-1.500000;2.250000;0.125000;30;1;0;1;2;12");
  const auto back = kinomat::ParseCursorSettings(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(kinomat::FormatCursorSettings(*back), text);
}

TEST(CursorSettingsText, TheChecksRefuseInTheirOrderAndAdviseAnIncrement)
{
  // Some rows break several rules at once and so pin the order. In the second row 50 is above the
  // maximum 0 and below the minimum 100, yet the inverted range is what gets reported. Equal
  // bounds count as inverted too, because they leave no range to move in.
  struct Case {
    double initial, minimum, maximum, increment;
    int steps;
    kinomat::CursorCheck check;
  } cases[] = {
      {50, 0, 100, 5, 100, kinomat::CursorCheck::Ok},
      {50, 100, 0, 5, 100, kinomat::CursorCheck::MinimumAboveMaximum},
      {50, 10, 10, 5, 100, kinomat::CursorCheck::MinimumAboveMaximum},
      {150, 0, 100, 5, 100, kinomat::CursorCheck::InitialAboveMaximum},
      {-1, 0, 100, 5, 100, kinomat::CursorCheck::InitialBelowMinimum},
      {50, 0, 100, -5, 100, kinomat::CursorCheck::BadIncrement},
      {50, 0, 100, 101, 100, kinomat::CursorCheck::BadIncrement},
      {50, 0, 100, 0, 100, kinomat::CursorCheck::BadIncrement},  // would divide by 0
      {50, 0, 100, 5, 0, kinomat::CursorCheck::BadIncrement},    // fewer than one step
      {50, 0, 100, 5, 10, kinomat::CursorCheck::FewSteps},
  };
  for (const Case& c : cases) {
    CursorSettings s;
    s.minimum = c.minimum;
    s.maximum = c.maximum;
    s.increment = c.increment;
    s.steps = c.steps;
    EXPECT_EQ(kinomat::CheckCursorSettings(c.initial, s), c.check) << c.minimum << " " << c.maximum << " " << c.increment;
  }
  EXPECT_EQ(kinomat::CursorCheckText(kinomat::CursorCheck::BadIncrement), L"Valeur incorrecte de l'incrément");
  CursorSettings few;
  // The default range is 100 wide, so 10 steps give 2 * 100 / 10 = 20. With 100 steps the same
  // formula gives 2, which is below the increment of 5 that the first row above accepts.
  few.steps = 10;
  EXPECT_EQ(kinomat::AdvisedIncrement(few), 20.0);  // twice the range over the steps
  EXPECT_EQ(kinomat::AdvisedIncrementQuestion(20.0),
            L"Nombre de pas trop faible par rapport à l'incrément choisi.\nLa valeur minimale conseillée pour "
            L"l'incrément est : 20.000\n\nVoulez-vous forcer cette valeur");
}

TEST(CursorSettingsText, UnitsAreThoseOfTheComponentAndMovement)
{
  // The component is a bit: 1 and 4 are rotations, 8 and 32 translations. The movement then
  // chooses between the position unit and the velocity unit.
  EXPECT_EQ(kinomat::CursorUnit(4, kinomat::kCursorPosition), L"deg");
  EXPECT_EQ(kinomat::CursorUnit(1, kinomat::kCursorVelocity), L"tr/min");
  EXPECT_EQ(kinomat::CursorUnit(8, kinomat::kCursorPosition), L"mm");
  EXPECT_EQ(kinomat::CursorUnit(32, kinomat::kCursorVelocity), L"m/s");
}

// ---- Which motions get a cursor -------------------------------------------------------------

torvik_10102006::CMotionCondition UniformMotion(const wchar_t* law, double velocity = 0.0)
{
  torvik_10102006::CMotionCondition m;
  // Kind 0 is the uniform motion. A motion of this kind gets a cursor when its law text is not
  // empty, so the caller's law decides.
  m.kind = 0;
  m.component = 4;
  m.initialVelocity = velocity;
  m.law = law;
  return m;
}

TEST(CursorPlanning, AStudyWithoutCursorMotionsHasNoCursorAndEveryKind99)
{
  // Neither motion qualifies: the first is uniform with an empty law, the second has a full
  // settings text but is of kind 1. The plan's kinds still hold one entry per motion, not per
  // cursor.
  CScriptedCondition condition;
  condition.motions = {UniformMotion(L""), UniformMotion(L"")};
  condition.motions[1].kind = 1;
  condition.motions[1].law = L"0;100;5;100;0;0;0;0;5";  // a variable motion: not a cursor
  const kinomat::CursorPlan plan = kinomat::PlanCursors(condition);
  EXPECT_TRUE(plan.cursors.empty());
  EXPECT_EQ(plan.kinds, (std::vector<int>{kinomat::kNoCursor, kinomat::kNoCursor}));
}

// Motion 0 has no law, motions 1 to 17 each ask for a cursor. The first sixteen of these get one,
// so cursor i belongs to motion i + 1 and motion 17 is left out.
TEST(CursorPlanning, EachCursorMotionGetsItsLabelAndKindUpToSixteen)
{
  CScriptedCondition condition;
  condition.motions.push_back(UniformMotion(L""));
  for (int i = 0; i < 17; ++i) condition.motions.push_back(UniformMotion(L"0;100;5;100;0;0;0;0;5", 10.0));
  // Moves motion 2, the second cursor, to the other link, so its label must show that link's name
  // while the others keep the first.
  condition.motions[2].link = 1;
  const kinomat::CursorPlan plan = kinomat::PlanCursors(condition);
  ASSERT_EQ(plan.cursors.size(), 16u);
  EXPECT_EQ(plan.cursors[0].motion, 1);
  EXPECT_EQ(plan.cursors[0].label, L"Pivot A[Rz]");
  EXPECT_EQ(plan.cursors[1].label, L"Pivot B[Rz]");
  // The start is the motion's initial velocity, even though this law text asks for a position
  // cursor.
  EXPECT_EQ(plan.cursors[0].cursor.start, 10.0);
  ASSERT_EQ(plan.kinds.size(), 18u);
  EXPECT_EQ(plan.kinds[0], kinomat::kNoCursor);
  EXPECT_EQ(plan.kinds[16], kinomat::kCursorPosition);
  EXPECT_EQ(plan.kinds[17], kinomat::kNoCursor);  // the seventeenth keeps its uniform law
  EXPECT_EQ(plan.leftOut, std::vector<std::wstring>{L"Pivot A[Rz]"});
  const std::wstring warning = kinomat::LeftOutCursorsText(plan.leftOut);
  EXPECT_NE(warning.find(L"16"), std::wstring::npos);
  EXPECT_NE(warning.find(L"Pivot A[Rz]"), std::wstring::npos);
}

// ---- The values sent to the solver ----------------------------------------------------------

struct SentValue {
  int object, quantity, link, component;
  double value;
};
// The solver entry is a plain function pointer and cannot carry a test's own state, so the calls
// are collected in this one static list. Tests that read it clear it first, or they would see
// calls of an earlier test.
std::vector<SentValue>& Sent()
{
  static std::vector<SentValue> sent;
  return sent;
}
// Takes the place of the solver's entry point. The 1 returned here comes back as the result of
// Drive, which the parameterised test checks.
int RecordSetParameter(int object, int quantity, int link, int component, double value)
{
  Sent().push_back({object, quantity, link, component, value});
  return 1;
}
/// The last value sent for a quantity (1 position, 2 velocity, 3 acceleration).
double LastSent(int quantity)
{
  // Searches from the newest call backwards. When the quantity was never sent the result is NaN,
  // and a comparison with EXPECT_NEAR then fails instead of passing by chance.
  for (auto it = Sent().rbegin(); it != Sent().rend(); ++it) {
    if (it->quantity == quantity) return it->value;
  }
  return NAN;
}

// One held cursor value, the number of positions driven with it, and what the solver must receive
// for one quantity at the end.
struct DriveCase {
  const char* what;
  bool position;
  int bit;
  int filter;
  double value;         ///< held on the bar, user units
  int steps;            ///< positions driven
  int quantity;         ///< the quantity checked
  double expected;
  int solverComponent;
};

class Driving : public ::testing::TestWithParam<DriveCase> {};

// Holds the same value over all the steps and checks the last call for the quantity, then the
// addressing of every call: object 2, link 3 and the mapped component.
TEST_P(Driving, SendsTheValueInTheSolversUnits)
{
  const DriveCase& c = GetParam();
  Sent().clear();
  kinomat::CCursorDrive drive(&RecordSetParameter);
  for (int k = 0; k < c.steps; ++k) {
    // After the value come the time of the new position and that of the one before, 0.1 s apart;
    // the position correction uses that distance.
    ASSERT_EQ(drive.Drive(c.position, 3, c.bit, 0, c.filter, c.value, (k + 1) * 0.1, k * 0.1), 1);
  }
  EXPECT_NEAR(LastSent(c.quantity), c.expected, 1e-12) << c.what;
  for (const SentValue& v : Sent()) {
    EXPECT_EQ(v.object, 2) << c.what;
    EXPECT_EQ(v.link, 3) << c.what;
    EXPECT_EQ(v.component, c.solverComponent) << c.what;
  }
  // Position cursors send position, velocity, acceleration; velocity cursors the last two.
  EXPECT_EQ(Sent().size(), static_cast<std::size_t>(c.steps * (c.position ? 3 : 2))) << c.what;
}

// The solver works in metres and radians: 250 mm becomes 0.25, 60 tr/min becomes 60 / (30 / pi) =
// 2 pi rad/s, and 90 degrees become pi / 2. The component bits 1, 4, 8 and 16 map to the numbers
// 1, 3, 4 and 5. A bit outside the table goes out as component 1 with its value unconverted.
INSTANTIATE_TEST_SUITE_P(
    Cases, Driving,
    ::testing::Values(
        DriveCase{"translation position of 250 mm", true, 8, 0, 250.0, 1, 1, 0.25, 4},
        DriveCase{"translation velocity of 0.5 m/s", false, 16, 0, 0.5, 1, 2, 0.5, 5},
        DriveCase{"rotation velocity of 60 tr/min", false, 4, 0, 60.0, 1, 2, 60 / 9.54929658551372, 3},
        DriveCase{"rotation position held at 90", true, 1, 0, 90.0, 5, 1, std::numbers::pi / 2, 1},
        DriveCase{"  its velocity once constant", true, 1, 0, 90.0, 5, 2, 0.0, 1},
        DriveCase{"  its acceleration once constant", true, 1, 1, 90.0, 5, 3, 0.0, 1},
        DriveCase{"a component bit outside the table", false, 64, 0, 1.0, 1, 2, 1.0, 1}));

// The values rise unevenly, so their samples do have a curvature. It must be withheld without a
// filter and sent with one.
TEST(Driving, APositionCursorWithoutFilterAlwaysSendsAccelerationZero)
{
  Sent().clear();
  kinomat::CCursorDrive drive(&RecordSetParameter);
  const double values[] = {0, 10, 20, 35, 50, 70};
  for (int k = 0; k < 6; ++k) drive.Drive(true, 1, 4, 0, 0, values[k], (k + 1) * 0.1, k * 0.1);
  for (const SentValue& v : Sent()) {
    if (v.quantity == 3) {
      EXPECT_EQ(v.value, 0.0);
    }
  }
  // With a filter the curvature of the samples goes out.
  Sent().clear();
  kinomat::CCursorDrive filtered(&RecordSetParameter);
  for (int k = 0; k < 6; ++k) filtered.Drive(true, 1, 4, 0, 1, values[k], (k + 1) * 0.1, k * 0.1);
  EXPECT_NE(LastSent(3), 0.0);
  // A slope of the samples moves the position back by one step of it: the solver's step
  // forward brings the joint to the value on the bar.
  const double slope = LastSent(2);
  // With a slope of 0 the next check would hold even without the position correction, so the slope
  // is required to be non-zero first.
  EXPECT_NE(slope, 0.0);
  EXPECT_NEAR(LastSent(1) + slope * 0.1, 70 * std::numbers::pi / 180, 1e-12);
}

// Sixteen samples with values 0 to 15 are stored at 0.1 to 1.6 s. The history ends with 15 of
// them, the oldest gone and the rest moved down by one place.
TEST(Driving, AfterTheSixteenthStepTheHistoryHoldsFifteenSamples)
{
  Sent().clear();
  kinomat::CCursorDrive drive(&RecordSetParameter);
  for (int k = 0; k < 16; ++k) drive.Drive(false, 1, 8, 5, 0, k, (k + 1) * 0.1, k * 0.1);
  const kinomat::CursorHistory& history = drive.History(5);
  ASSERT_EQ(history.count, 15);
  EXPECT_DOUBLE_EQ(history.times[0], 0.2);  // the first sample dropped
  EXPECT_EQ(history.values[0], 1.0);
  EXPECT_EQ(history.values[14], 15.0);
  drive.Clear();
  EXPECT_EQ(drive.History(5).count, 0);
}

// A drive without a solver function, and a cursor index outside the table, both give 0 instead of
// making a call.
TEST(Driving, AMissingExportSendsNothingAndGivesZero)
{
  kinomat::CCursorDrive drive;
  EXPECT_EQ(drive.Drive(true, 1, 4, 0, 0, 90.0, 0.1, 0.0), 0);
  kinomat::CCursorDrive recording(&RecordSetParameter);
  // Valid indexes run from 0 to kMostCursors - 1, so this one is just past the end.
  EXPECT_EQ(recording.Drive(true, 1, 4, kinomat::kMostCursors, 0, 90.0, 0.1, 0.0), 0);  // no such cursor
}

// A sample that is not later than the last one overwrites it, which covers an earlier time as well
// as an equal one. Stored times therefore keep increasing, and a slope between neighbours has no
// zero time difference.
TEST(Driving, ASampleAtTheSameTimeReplacesTheLastOne)
{
  kinomat::CursorHistory history;
  history.Add(0.1, 1.0);
  history.Add(0.1, 2.0);
  history.Add(0.05, 3.0);
  ASSERT_EQ(history.count, 1);
  EXPECT_EQ(history.values[0], 3.0);
}

}  // namespace
