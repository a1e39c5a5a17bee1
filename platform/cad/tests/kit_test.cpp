// The test kit: user actions fire their events, a recording sink answers from its queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/cad/testing/addin_harness.h"
#include "platform/cad/testing/recording_sink.h"
#include "platform/cad/tests/cad_test_support.h"

namespace {

using namespace tvk::cad;
using tvk::cad::testing::AddinHarness;
using tvk::cad::testing::RecordingSink;
using tvk::cad::testing::UserActions;

// Each case builds its own application and document, so a case starts from the same small assembly
// and no event of an earlier action reaches its sink.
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
         // B-1 is moved to the placement it already has, and the move still has to fire 35 and
         // then 3.
         return u.Move("B-1", FindComponentByPath(u.Document(), "B-1")->GetPlacement());
       }, {35, 3}},
      {"suppress", [](UserActions& u) { return u.Suppress("B-1", true); }, {3}},
      {"configuration", [](UserActions& u) { return u.ShowConfiguration("Défaut"); }, {3}},
      {"rebuild", [](UserActions& u) { return u.Rebuild(); }, {3}},
      {"save as", [](UserActions& u) { return u.SaveAs("kit.tvkasm", nullptr); }, {7, 9, 10}},
      {"close", [](UserActions& u) { return u.Close(); }, {2}},
  };
  for (const Case& c : cases) {
    auto app = CreateApplication();
    std::string error;
    auto doc = OpenDocumentText(app, tvk_cad_test::SmallAssembly(), "small", &error);
    ASSERT_TRUE(doc) << error;
    auto sink = std::make_shared<RecordingSink>();
    // The sink is advised after the document is opened and on the document alone, so neither the
    // opening's events nor the application's enter the lists above.
    ASSERT_TRUE(As<EventSource>(doc)->Advise(sink));
    UserActions user(app, doc);
    ASSERT_TRUE(c.act(user)) << c.what;
    // The whole vector is compared, so a missing, repeated or reordered event fails the case: a
    // save as must give 7, 9, 10 in that order.
    EXPECT_EQ(sink->Dispids(), c.dispids) << c.what;
  }
}

TEST(CadKit, QueuedAnswersRefuseADeletionThenAllowIt) {
  auto app = CreateApplication();
  auto app_sink = std::make_shared<RecordingSink>();
  As<EventSource>(app)->Advise(app_sink);
  tvk_cad_test::WriteText("kit-open.tvkasm", tvk_cad_test::SmallAssembly());
  // It starts without a document; Open supplies the one that Document() returns below.
  UserActions user(app, nullptr);
  std::string error;
  ASSERT_TRUE(user.Open("kit-open.tvkasm", &error)) << error;
  EXPECT_EQ(app_sink->Dispids(), (std::vector<int>{1, 5}));
  // Open was given a relative name, but the first event carries the full path under the current
  // directory.
  EXPECT_EQ(app_sink->Events()[0].args.at(0).text, (std::filesystem::current_path() / "kit-open.tvkasm").string());

  auto sink = std::make_shared<RecordingSink>();
  As<EventSource>(user.Document())->Advise(sink);
  ASSERT_TRUE(user.Select("Coaxialité1", kSelectWordMate, false));
  // Drops what the selection fired, so the last check on this sink counts only what the two
  // deletions fire.
  sink->Clear();
  sink->QueueAnswer(-1);
  EXPECT_EQ(user.Delete(), 0);
  EXPECT_EQ(sink->PendingAnswers(), 0u);
  EXPECT_TRUE(user.Document()->FeatureByName("Coaxialité1"));
  EXPECT_EQ(user.Delete(), 1);  // the queue is empty: 0 answers, the deletion goes on
  EXPECT_FALSE(user.Document()->FeatureByName("Coaxialité1"));
  // The refused deletion stops after its 33; the allowed one fires 33 again, then 5 and 3.
  EXPECT_EQ(sink->Dispids(), (std::vector<int>{33, 33, 5, 3}));
  EXPECT_TRUE(user.Save(&error)) << error;
}

// The harness's user opens, repaints, saves and closes; each sink hears its share, in order.
TEST(CadKit, HarnessUserOpensRepaintsSavesAndCloses) {
  auto app = CreateApplication();
  AddinHarness harness(app);
  std::vector<std::string> log;
  // The four sinks write to one log, which shows the order of events across objects and not just
  // within one sink. They keep a plain pointer to it, so the log must outlive them.
  struct Tagged : RecordingSink {
    Tagged(std::string who, std::vector<std::string>* log) : who_(std::move(who)), log_(log) {}
    long onEvent(int dispid, const std::vector<EventArg>& args) override {
      log_->push_back(who_ + " " + std::to_string(dispid));
      // Passing the event on keeps the base's recording and its queued answers working.
      return RecordingSink::onEvent(dispid, args);
    }
    std::string who_;
    std::vector<std::string>* log_;
  };
  auto app_sink = std::make_shared<Tagged>("app", &log);
  auto doc_sink = std::make_shared<Tagged>("doc", &log);
  auto view_sink = std::make_shared<Tagged>("view", &log);
  auto tab_sink = std::make_shared<Tagged>("tab", &log);
  ASSERT_TRUE(As<EventSource>(app)->Advise(app_sink));
  // Before the document's 8, as an add-in does on the application's 1.
  struct Watcher : EventSink {
    long onEvent(int dispid, const std::vector<EventArg>&) override {
      // Later application events, such as the 5 on closing, must not subscribe the sinks again or
      // create a second tab.
      if (dispid != 1) return 0;
      // The new document is already active when 1 fires, so sinks advised here still hear its 8
      // and the view's first 5.
      auto doc = app->ActiveDoc();
      As<EventSource>(doc)->Advise(doc_sink);
      As<EventSource>(doc->GetActiveView())->Advise(view_sink);
      As<EventSource>(doc->CreateFeatureManagerTab("tab.bmp", "Torvik", 1))->Advise(tab_sink);
      return 0;
    }
    std::shared_ptr<Application> app;
    std::shared_ptr<EventSink> doc_sink, view_sink, tab_sink;
  };
  auto watcher = std::make_shared<Watcher>();
  watcher->app = app;
  watcher->doc_sink = doc_sink;
  watcher->view_sink = view_sink;
  watcher->tab_sink = tab_sink;
  ASSERT_TRUE(As<EventSource>(app)->Advise(watcher));

  tvk_cad_test::WriteText("kit-user.tvkasm", tvk_cad_test::SmallAssembly());
  UserActions user = harness.User();
  EXPECT_FALSE(user.Document());
  // Any non-null pointer serves as the context here, so the refusal comes from having no document.
  EXPECT_FALSE(user.Repaint(&log));
  std::string error;
  int gl_context = 0;
  struct Step {
    const char* what;
    std::function<bool()> act;
    std::vector<std::string> expected;
  };
  // The steps share one user and build on each other: the document opened first is the one
  // repainted, saved and closed.
  const Step steps[] = {
      {"open", [&] { return user.Open("kit-user.tvkasm", &error); }, {"app 1", "app 5", "doc 8", "view 5"}},
      {"repaint without GL", [&] { return user.Repaint(nullptr); }, {}},
      {"repaint with GL", [&] { return user.Repaint(&gl_context); }, {"view 5"}},
      {"save", [&] { return user.Save(&error); }, {"doc 6", "doc 9", "doc 10"}},
      {"close", [&] { return user.Close(); }, {"doc 2", "view 6", "tab 3", "app 5"}},
  };
  for (const Step& s : steps) {
    // Without this, a step would also be compared against the events of the steps before it.
    log.clear();
    ASSERT_TRUE(s.act()) << s.what << ": " << error;
    EXPECT_EQ(log, s.expected) << s.what;
  }
  EXPECT_FALSE(user.Repaint(&gl_context));  // closed: no view any more
  EXPECT_TRUE(As<EventSource>(app)->Unadvise(watcher));
}

}  // namespace
