// The test kit: user actions fire their events, a recording sink answers from its queue.
#include <gtest/gtest.h>

#include <functional>

#include "platform/cad/testing/recording_sink.h"
#include "platform/cad/tests/cad_test_support.h"

namespace {

using namespace tvk::cad;
using tvk::cad::testing::RecordingSink;
using tvk::cad::testing::UserActions;

TEST(CadKit, UserActionsFireTheirEvents) {
  struct Case {
    const char* what;
    std::function<bool(UserActions&)> act;
    std::vector<int> dispids;
  };
  const Case cases[] = {
      {"select", [](UserActions& u) { return u.Select("Coaxialité1", kSelectWordMate, false); }, {5}},
      {"rename", [](UserActions& u) { return u.Rename("Coaxialité1", "Pivot"); }, {19}},
      {"move", [](UserActions& u) {
         return u.Move("B-1", FindComponentByPath(u.Document(), "B-1")->GetPlacement());
       }, {35, 3}},
      {"suppress", [](UserActions& u) { return u.Suppress("B-1", true); }, {3}},
      {"configuration", [](UserActions& u) { return u.ShowConfiguration("Défaut"); }, {3}},
      {"rebuild", [](UserActions& u) { return u.Rebuild(); }, {3}},
      {"save as", [](UserActions& u) { return u.SaveAs("kit.tvkasm", nullptr); }, {7, 9}},
      {"close", [](UserActions& u) { return u.Close(); }, {2}},
  };
  for (const Case& c : cases) {
    auto app = CreateApplication();
    std::string error;
    auto doc = OpenDocumentText(app, tvk_cad_test::SmallAssembly(), "small", &error);
    ASSERT_TRUE(doc) << error;
    auto sink = std::make_shared<RecordingSink>();
    ASSERT_TRUE(As<EventSource>(doc)->Advise(sink));
    UserActions user(app, doc);
    ASSERT_TRUE(c.act(user)) << c.what;
    EXPECT_EQ(sink->Dispids(), c.dispids) << c.what;
  }
}

TEST(CadKit, QueuedAnswersRefuseADeletionThenAllowIt) {
  auto app = CreateApplication();
  auto app_sink = std::make_shared<RecordingSink>();
  As<EventSource>(app)->Advise(app_sink);
  tvk_cad_test::WriteText("kit-open.tvkasm", tvk_cad_test::SmallAssembly());
  UserActions user(app, nullptr);
  std::string error;
  ASSERT_TRUE(user.Open("kit-open.tvkasm", &error)) << error;
  EXPECT_EQ(app_sink->Dispids(), (std::vector<int>{1, 5}));
  EXPECT_EQ(app_sink->Events()[0].args.at(0).text, "kit-open.tvkasm");

  auto sink = std::make_shared<RecordingSink>();
  As<EventSource>(user.Document())->Advise(sink);
  ASSERT_TRUE(user.Select("Coaxialité1", kSelectWordMate, false));
  sink->Clear();
  sink->QueueAnswer(-1);
  EXPECT_EQ(user.Delete(), 0);
  EXPECT_EQ(sink->PendingAnswers(), 0u);
  EXPECT_TRUE(user.Document()->FeatureByName("Coaxialité1"));
  EXPECT_EQ(user.Delete(), 1);  // the queue is empty: 0 answers, the deletion goes on
  EXPECT_FALSE(user.Document()->FeatureByName("Coaxialité1"));
  EXPECT_EQ(sink->Dispids(), (std::vector<int>{33, 33, 5, 3}));
  EXPECT_TRUE(user.Save(&error)) << error;
}

}  // namespace
