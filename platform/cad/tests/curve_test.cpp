// Curves through XYZ points added to a document: their features and names, points kept to
// the bit through a save and a reopening, the modified flag and event, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/cad/definition.h"
#include "platform/cad/testing/recording_sink.h"
#include "platform/cad/tests/cad_test_support.h"

namespace {

using namespace tvk::cad;
using tvk::cad::testing::RecordingSink;
using tvk_cad_test::OpenExample;
using tvk_cad_test::ReadText;

// Adds a curve through the points; answers what the end answers.
bool InsertCurve(const std::shared_ptr<ModelDoc>& doc, const std::vector<Vec3>& points) {
  if (!doc->InsertCurveFileBegin()) return false;
  // The answers of the single points are not looked at: a refused point spoils the curve, so the
  // end answers false for it as well.
  for (const Vec3& p : points) doc->InsertCurveFilePoint(p[0], p[1], p[2]);
  return doc->InsertCurveFileEnd();
}

// A missing feature and a feature that is no curve both give an empty list, so comparing the
// result with the expected points also checks that the curve exists.
std::vector<Vec3> PointsOf(const std::shared_ptr<ModelDoc>& doc, const std::string& name) {
  auto feature = doc->FeatureByName(name);
  auto curve = feature ? As<ReferenceCurve>(feature->GetSpecificFeature()) : nullptr;
  return curve ? curve->GetPoints() : std::vector<Vec3>{};
}

// Names in the document's own feature order. Taken before and after an edit, two such lists show
// additions, losses and changes of order.
std::vector<std::string> FeatureNames(const std::shared_ptr<ModelDoc>& doc) {
  std::vector<std::string> names;
  for (const auto& f : doc->GetFeatures()) names.push_back(f->Name());
  return names;
}

TEST(CadCurve, PointsAreKeptExactlyThroughASaveAndAReopening) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  ASSERT_TRUE(doc);
  auto sink = std::make_shared<RecordingSink>();
  // The sink is attached before the first insertion, so that it hears both curves.
  ASSERT_TRUE(As<EventSource>(doc)->Advise(sink));
  // Stamp and names are read before the edits, as the later checks compare against them.
  const auto stamp = doc->GetUpdateStamp();
  const auto before = FeatureNames(doc);
  // Values whose shortest decimal forms are long, tiny or huge.
  const std::vector<Vec3> coupler = {{0.225, 0.12247448713915891, 0.005},
                                     {1.0 / 3, std::nextafter(1.0, 2.0), -2e-17},
                                     {M_PI, -1e300, 5e-324}};
  const std::vector<Vec3> segment = {{0, 0, 0}, {0.1, 0, 0}};
  ASSERT_TRUE(InsertCurve(doc, coupler));
  ASSERT_TRUE(InsertCurve(doc, segment));

  // Two features after the mate group, numbered in order.
  auto names = FeatureNames(doc);
  // The count comes first and stops the test on failure: the iterators at end() - 2 and the index
  // before.size() - 1 below rely on it.
  ASSERT_EQ(names.size(), before.size() + 2);
  EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), (std::vector<std::string>{"Courbe1", "Courbe2"}));
  EXPECT_EQ(doc->GetFeatures()[before.size() - 1]->GetTypeName(), kFeatureMateGroup);
  EXPECT_EQ(doc->FeatureByName("Courbe1")->GetTypeName(), kFeatureCurveThroughPoints);
  EXPECT_EQ(PointsOf(doc, "Courbe1"), coupler);
  EXPECT_EQ(PointsOf(doc, "Courbe2"), segment);
  // An edit of the document, but no rebuild: the update stamp stays.
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetUpdateStamp(), stamp);
  // One event for each curve inserted, both of the same id, and none for the single points. It is
  // checked before the save, so only the insertions are counted.
  ASSERT_EQ(sink->Dispids(), (std::vector<int>{11, 11}));
  EXPECT_EQ(sink->Events()[1].args.at(0).text, "Courbe2");

  std::string error;
  ASSERT_TRUE(doc->SaveAs("curves.tvkasm", &error)) << error;
  EXPECT_FALSE(doc->IsModified());
  const std::string text = ReadText("curves.tvkasm");
  // Fixes the order of the keys in the file. A missing "curves" key fails here too, as find would
  // then give npos, the largest size_t.
  EXPECT_LT(text.find("\"curves\""), text.find("\"attributes\""));
  auto again = app->OpenDoc("curves.tvkasm", &error);
  ASSERT_TRUE(again) << error;
  EXPECT_FALSE(again->IsModified());
  EXPECT_EQ(FeatureNames(again), names);
  // The doubles are compared with ==, without a tolerance. Writing 15 digits would turn
  // nextafter(1.0, 2.0), about 1.0000000000000002, into 1 and fail here.
  EXPECT_EQ(PointsOf(again, "Courbe1"), coupler);
  EXPECT_EQ(PointsOf(again, "Courbe2"), segment);
  ASSERT_TRUE(again->SaveAs("curves-2.tvkasm", &error)) << error;
  // Saving what was read gives the same bytes, so a save and a reopening add, drop or reorder
  // nothing in the text.
  EXPECT_EQ(ReadText("curves-2.tvkasm"), text);

  // The next curve takes the first free number.
  ASSERT_TRUE(InsertCurve(again, segment));
  EXPECT_EQ(FeatureNames(again).back(), "Courbe3");
}

TEST(CadCurve, AFileWithoutCurvesIsWrittenWithoutTheKey) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  ASSERT_TRUE(doc);
  std::string error;
  ASSERT_TRUE(doc->SaveAs("no-curves.tvkasm", &error)) << error;
  // The whole text is searched, not just its keys, so the example must not contain the word
  // anywhere, even within a name.
  EXPECT_EQ(ReadText("no-curves.tvkasm").find("curves"), std::string::npos);
}

TEST(CadCurve, RefusedCurvesLeaveTheDocumentAsItWas) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // One call and the answer it must give. The point p is read only for kPoint; the other kinds
  // leave it empty.
  struct Step {
    enum Kind { kBegin, kPoint, kEnd } kind;
    Vec3 p{};
    bool answer;
  };
  using S = Step;
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // The NaN case shows that a refusal sticks: the point after it is accepted, and two good points
  // are in, yet the end still answers false. One point is refused only at the end, since more
  // could have followed.
  const Case cases[] = {
      {"nothing begun", {{S::kPoint, {0, 0, 0}, false}, {S::kEnd, {}, false}}},
      {"one point", {{S::kBegin, {}, true}, {S::kPoint, {1, 2, 3}, true}, {S::kEnd, {}, false}}},
      {"no point", {{S::kBegin, {}, true}, {S::kEnd, {}, false}}},
      {"a NaN among good points",
       {{S::kBegin, {}, true}, {S::kPoint, {0, 0, 0}, true}, {S::kPoint, {nan, 0, 0}, false},
        {S::kPoint, {1, 0, 0}, true}, {S::kEnd, {}, false}}},
      {"an infinite coordinate",
       {{S::kBegin, {}, true}, {S::kPoint, {0, 0, 0}, true}, {S::kPoint, {0, 0, -inf}, false}, {S::kEnd, {}, false}}},
      {"ended twice",
       {{S::kBegin, {}, true}, {S::kPoint, {0, 0, 0}, true}, {S::kEnd, {}, false}, {S::kEnd, {}, false}}},
  };
  // Each case opens its own application and document, so a curve left spoiled by one case cannot
  // decide the next.
  for (const Case& c : cases) {
    auto app = CreateApplication();
    auto doc = OpenExample(app, "four-bar");
    ASSERT_TRUE(doc);
    auto sink = std::make_shared<RecordingSink>();
    As<EventSource>(doc)->Advise(sink);
    const auto before = FeatureNames(doc);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      const bool answer = s.kind == S::kBegin   ? doc->InsertCurveFileBegin()
                          : s.kind == S::kPoint ? doc->InsertCurveFilePoint(s.p[0], s.p[1], s.p[2])
                                                : doc->InsertCurveFileEnd();
      EXPECT_EQ(answer, s.answer) << c.what << ", step " << i;
    }
    // A refusal must show nowhere: no feature, no modified flag and no event. The flag and the
    // events would also betray a curve added and then taken out again.
    EXPECT_EQ(FeatureNames(doc), before) << c.what;
    EXPECT_FALSE(doc->IsModified()) << c.what;
    EXPECT_TRUE(sink->Events().empty()) << c.what;
  }
}

TEST(CadCurve, BeginningAgainDropsTheCurveBegunAndTooManyPointsSpoilIt) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  ASSERT_TRUE(doc);
  ASSERT_TRUE(doc->InsertCurveFileBegin());
  ASSERT_TRUE(doc->InsertCurveFilePoint(9, 9, 9));
  // InsertCurve begins anew while the point (9, 9, 9) is pending. Were that point kept, Courbe1
  // would have three points instead of two.
  ASSERT_TRUE(InsertCurve(doc, {{1, 0, 0}, {2, 0, 0}}));
  EXPECT_EQ(PointsOf(doc, "Courbe1"), (std::vector<Vec3>{{1, 0, 0}, {2, 0, 0}}));

  ASSERT_TRUE(doc->InsertCurveFileBegin());
  // Exactly kMaxCurvePoints points are accepted; the next one is refused. The end then refuses the
  // whole curve rather than keeping the points that fitted.
  for (size_t i = 0; i < kMaxCurvePoints; ++i) ASSERT_TRUE(doc->InsertCurveFilePoint(static_cast<double>(i), 0, 0));
  EXPECT_FALSE(doc->InsertCurveFilePoint(0, 1, 0));
  EXPECT_FALSE(doc->InsertCurveFileEnd());
  EXPECT_FALSE(doc->FeatureByName("Courbe2"));
}

TEST(CadCurve, ComponentModelsAndClosedDocumentsRefuse) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  ASSERT_TRUE(doc);
  // The document of a component's model refuses from the beginning on, while the assembly that
  // holds it accepts curves.
  auto model = FindComponentByPath(doc, "Bielle-1")->GetModelDoc();
  ASSERT_TRUE(model);
  EXPECT_FALSE(model->InsertCurveFileBegin());
  EXPECT_FALSE(model->InsertCurveFilePoint(0, 0, 0));
  EXPECT_FALSE(model->InsertCurveFileEnd());
  ASSERT_TRUE(doc->InsertCurveFileBegin());
  ASSERT_TRUE(doc->InsertCurveFilePoint(0, 0, 0));
  ASSERT_TRUE(doc->InsertCurveFilePoint(1, 0, 0));
  // Two good points are pending, enough for a curve, so it is the closing alone that makes the end
  // fail. The shared pointer held here keeps the object alive for the calls that follow.
  ASSERT_TRUE(app->CloseDoc(doc));
  EXPECT_FALSE(doc->InsertCurveFileEnd());
  EXPECT_FALSE(doc->InsertCurveFileBegin());
  EXPECT_FALSE(doc->FeatureByName("Courbe1"));
}

TEST(CadCurve, BadCurvesInAFileAreRefusedWithTheirKeyPath) {
  const std::string good = tvk_cad_test::SmallAssembly();
  // Puts the curves just before the mates of the small assembly, whose text is valid without them.
  // Replace looks for the exact text, so the spacing in "mates": [ matters.
  const auto with = [&](const std::string& curves) {
    return tvk_cad_test::Replace(good, "\"mates\": [", "\"curves\": " + curves + ", \"mates\": [");
  };
  struct Case {
    std::string curves;
    const char* message;
  };
  // Indices in the messages count from 0: [1, "x", 0] is the second point and "x" its second
  // number, hence points[1][1]. "Contraintes" is named nowhere in the assembly's text, so the
  // clash is with a feature that the document makes itself.
  const Case cases[] = {
      {R"([{"name": "Courbe1", "points": [[0, 0, 0]]}])", "curves[0].points: fewer than 2 points"},
      {R"([{"name": "Courbe1", "points": [[0, 0, 0], [1, 0]]}])", "curves[0].points[1]: must be an array of 3 numbers"},
      {R"([{"name": "Courbe1", "points": [[0, 0, 0], [1, "x", 0]]}])", "curves[0].points[1][1]: must be a number"},
      {R"([{"points": [[0, 0, 0], [1, 0, 0]]}])", "curves[0].name: missing"},
      {R"([{"name": "C", "points": [[0, 0, 0], [1, 0, 0]], "colour": 1}])", "curves[0].colour: unknown key"},
      {R"([{"name": "C", "points": [[0, 0, 0], [1, 0, 0]]}, {"name": "C", "points": [[0, 0, 0], [1, 0, 0]]}])",
       "curves[1].name: duplicate name \"C\""},
      {R"([{"name": "Contraintes", "points": [[0, 0, 0], [1, 0, 0]]}])",
       "curves[0].name: a feature is already named \"Contraintes\""},
      {R"({"name": "C"})", "curves: must be an array"},
  };
  for (const Case& c : cases) {
    auto app = CreateApplication();
    std::string error;
    EXPECT_FALSE(OpenDocumentText(app, with(c.curves), "bad", &error)) << c.curves;
    // rfind from position 0 asks whether the error starts with the message; more text may follow
    // it.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.curves << ": " << error;
    // A refused text leaves no half-opened document in the application.
    EXPECT_TRUE(app->Documents().empty());
  }
  // A good one opens with its curve.
  auto app = CreateApplication();
  std::string error;
  // The same insertion with a valid curve opens, so the refusals above come from the curves and
  // not from the text around them.
  auto doc = OpenDocumentText(app, with(R"([{"name": "Trace", "points": [[0, 0, 0], [0.5, 0.25, 1e-3]]}])"), "ok",
                              &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(PointsOf(doc, "Trace"), (std::vector<Vec3>{{0, 0, 0}, {0.5, 0.25, 1e-3}}));
}

}  // namespace
