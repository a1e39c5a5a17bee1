// Events of the application and of documents, in the order a live CAD program fires them,
// with the answers of the sinks; selections and their deletion.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/cad/tests/cad_test_support.h"

namespace {

using namespace tvk::cad;

// Writes down every event as "<who> <dispid>" and answers from a table (0 otherwise).
class Recorder : public EventSink {
 public:
  // The log is borrowed, not owned, so it must outlive every call that reaches the sink. Tests
  // hand one log to several recorders: its lines then show the order of events across sources, and
  // who_ tells which source a line came from.
  Recorder(std::string who, std::vector<std::string>* log) : who_(std::move(who)), log_(log) {}
  long onEvent(int dispid, const std::vector<EventArg>& args) override {
    // An argument with empty text is written as its number, so an empty string and a number 0 both
    // read "0". Event 3 from the sink "tab" with the number 0 gives "tab 3 0"; a text argument is
    // written as it stands.
    std::string line = who_ + " " + std::to_string(dispid);
    for (const auto& a : args) {
      line += ' ';
      line += a.text.empty() ? std::to_string(a.number) : a.text;
    }
    log_->push_back(line);
    // The callback runs after the line is logged and before the answer is looked up. Events it
    // sets off are therefore logged after their cause, and it can still change the answer to the
    // event in hand.
    if (on_event) on_event(dispid);
    auto it = answers.find(dispid);
    return it == answers.end() ? 0 : it->second;
  }
  std::map<int, long> answers;
  std::function<void(int)> on_event;

 private:
  std::string who_;
  std::vector<std::string>* log_;
};

// Cuts each line at its second space, leaving who and dispid: "doc 10 1 /x" becomes "doc 10". A
// line without arguments has no second space, find gives npos, and substr keeps the whole line. A
// recorder name with a space in it would break this.
std::vector<std::string> Numbers(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const auto& l : log) out.push_back(l.substr(0, l.find(' ', l.find(' ') + 1)));
  return out;
}

using Log = std::vector<std::string>;

TEST(CadEvents, OpenSaveAndCloseInOrder) {
  auto app = CreateApplication();
  Log log;
  auto app_sink = std::make_shared<Recorder>("app", &log);
  auto doc_sink = std::make_shared<Recorder>("doc", &log);
  auto view_sink = std::make_shared<Recorder>("view", &log);
  auto tab_sink = std::make_shared<Recorder>("tab", &log);
  // As an add-in does: on the open event, watch the new active document and its view, and
  // give the document a tab of its own.
  app_sink->on_event = [&](int dispid) {
    // The same sink also hears event 5 during the opening; without this test the callback would
    // advise the sinks and create a tab again.
    if (dispid != 1) return;
    auto active = app->ActiveDoc();
    // Advising from inside the open event matters: OpenDoc is still running, and events 8 of the
    // document and 5 of the view come later in the same call. Sinks attached after OpenDoc
    // returned would miss both.
    As<EventSource>(active)->Advise(doc_sink);
    As<EventSource>(active->GetActiveView())->Advise(view_sink);
    As<EventSource>(active->CreateFeatureManagerTab("tab.bmp", "Torvik", 1))->Advise(tab_sink);
  };
  ASSERT_TRUE(As<EventSource>(app)->Advise(app_sink));
  // A sink that is already attached is refused, so one event cannot reach it twice.
  EXPECT_FALSE(As<EventSource>(app)->Advise(app_sink));
  tvk_cad_test::WriteText("events.tvkasm", tvk_cad_test::SmallAssembly());
  std::string error;
  auto doc = app->OpenDoc("events.tvkasm", &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(Numbers(log), (Log{"app 1", "app 5", "doc 8", "view 5"}));
  EXPECT_NE(log[0].find("events.tvkasm"), std::string::npos);

  // Save: 6 and 9 come before the file is written (the sink sees the old file), 10 after it.
  log.clear();
  // With the old file gone, its presence tells whether the save has written yet.
  std::remove("events.tvkasm");
  // Both flags start at the opposite of what is expected, so an event that never fired fails the
  // checks below just as a wrong order would.
  bool file_there_at_9 = true, file_there_at_10 = false;
  const auto there = [] {
    std::FILE* file = std::fopen("events.tvkasm", "r");
    if (file != nullptr) std::fclose(file);
    return file != nullptr;
  };
  doc_sink->on_event = [&](int dispid) {
    if (dispid == 9) file_there_at_9 = there();
    if (dispid == 10) file_there_at_10 = there();
  };
  ASSERT_TRUE(doc->Save(&error)) << error;
  EXPECT_EQ(Numbers(log), (Log{"doc 6", "doc 9", "doc 10"}));
  EXPECT_FALSE(file_there_at_9);
  EXPECT_TRUE(file_there_at_10);
  EXPECT_FALSE(tvk_cad_test::ReadText("events.tvkasm").empty());
  doc_sink->on_event = nullptr;
  log.clear();
  ASSERT_TRUE(doc->SaveAs("events-copy.tvkasm", &error)) << error;
  // The new file's absolute path, however it was named.
  const std::string copy = (std::filesystem::current_path() / "events-copy.tvkasm").string();
  // Saving under a new name starts with 7 and the target path, where a plain save starts with 6.
  // The arguments of 10 are the outcome, 1 for written and 0 for failed, then the path.
  EXPECT_EQ(log, (Log{"doc 7 " + copy, "doc 9", "doc 10 1 " + copy}));
  // A file that cannot be written: 10 says so.
  std::filesystem::create_directories("events-folder.tvkasm");
  log.clear();
  // A folder already has the target's name, so the file cannot be put there. Events 7 and 9 have
  // been sent by then; a sink learns of the failure from 10 alone.
  EXPECT_FALSE(doc->SaveAs("events-folder.tvkasm", &error));
  const std::string folder = (std::filesystem::current_path() / "events-folder.tvkasm").string();
  EXPECT_EQ(log, (Log{"doc 7 " + folder, "doc 9", "doc 10 0 " + folder}));
  std::filesystem::remove_all("events-folder.tvkasm");

  // Close: the document hears 2, its view 6, its tab 3, then the application 5 (no
  // document is active).
  log.clear();
  ASSERT_TRUE(app->CloseDoc(doc));
  EXPECT_EQ(log, (Log{"doc 2", "view 6", "tab 3 0", "app 5"}));
  // The test still holds the closed document, which stays a valid object to ask: it answers with
  // no view and no tabs.
  EXPECT_FALSE(app->ActiveDoc());
  EXPECT_FALSE(doc->GetActiveView());
  EXPECT_TRUE(doc->GetFeatureManagerTabs().empty());
  // A new document: 2 with its type, then 5.
  log.clear();
  ASSERT_TRUE(app->NewDocument(kDocAssembly, "Assem2"));
  EXPECT_EQ(Numbers(log), (Log{"app 2", "app 5"}));
  EXPECT_TRUE(As<EventSource>(app)->Unadvise(app_sink));
  EXPECT_FALSE(As<EventSource>(app)->Unadvise(app_sink));
}

struct Opened {
  // The log is declared before the sink because members are initialised in that order and the sink
  // takes its address. A copy of this struct would share the sink, which would go on writing to
  // the first struct's log; the tests therefore pass it by reference.
  std::shared_ptr<Application> app = CreateApplication();
  std::shared_ptr<ModelDoc> doc;
  Log log;
  std::shared_ptr<Recorder> sink = std::make_shared<Recorder>("doc", &log);
  Opened() {
    std::string error;
    doc = OpenDocumentText(app, tvk_cad_test::SmallAssembly(), "small", &error);
    EXPECT_TRUE(doc) << error;
    // Attached only once the document is open, so the log starts empty and holds nothing of the
    // opening itself.
    As<EventSource>(doc)->Advise(sink);
  }
};

TEST(CadEvents, EditsFireTheirEvents) {
  struct Case {
    const char* what;
    std::function<bool(Opened&)> act;
    Log expected;
  };
  const Case cases[] = {
      {"programmatic select", [](Opened& o) {
         const bool done = o.doc->SelectByID("Coaxialité1", kSelectWordMate, 0, 0, 0, false, 0);
         // The event came before the call returned.
         return done && o.log == Log{"doc 5"};
       }, {"doc 5"}},
      {"rename", [](Opened& o) { return RenameFeature(o.doc, "Coaxialité1", "Pivot"); },
       {"doc 19 2 Coaxialité1 Pivot"}},
      {"suppression", [](Opened& o) { return SuppressComponent(o.doc, "B-1", true); }, {"doc 3"}},
      {"rebuild", [](Opened& o) { return Rebuild(o.doc); }, {"doc 3"}},
      {"configuration", [](Opened& o) { return o.doc->ShowConfiguration("Défaut"); }, {"doc 3"}},
      {"user move", [](Opened& o) {
         // The component is "moved" to the placement it already has, and 35 and 3 fire all the
         // same: what counts is that the user moved it, not how far.
         return UserMoveComponent(o.doc, "B-1", FindComponentByPath(o.doc, "B-1")->GetPlacement());
       }, {"doc 35", "doc 3"}},
      {"API move", [](Opened& o) {
         auto c = FindComponentByPath(o.doc, "B-1");
         // The same null move as above, made through the API, fires nothing. A program that places
         // components gets no event back for its own moves.
         return c->SetPlacement(c->GetPlacement());
       }, {}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh document, so neither a renamed mate nor a suppressed component
    // carries over to the next one.
    Opened o;
    ASSERT_TRUE(c.act(o)) << c.what;
    std::vector<std::string> got = o.log;
    for (auto& l : got) {
      // rfind with position 0 only matches at the start of the line, so this is a prefix test.
      if (l.rfind("doc 35", 0) == 0) l = "doc 35";  // its argument is the moved component
    }
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(CadEvents, DeletionAsksFirstAndLeavesNoMarker) {
  Opened o;
  auto def = o.app->DefineAttribute("Repere");
  ASSERT_TRUE(def->Register());
  auto face = FindComponentByPath(o.doc, "A-1")->GetModelDoc()->EntityByName("top");
  ASSERT_TRUE(def->CreateInstance(o.doc, face, "Rep1", 0, 0));
  ASSERT_TRUE(face->FindAttribute(def, 0));
  ASSERT_TRUE(o.doc->SelectByID("Rep1", kSelectWordAttribute, 0, 0, 0, false, 0));
  // The sixth argument adds to the selection instead of replacing it, which is why two objects are
  // selected afterwards, in the order they were picked.
  ASSERT_TRUE(o.doc->SelectByID("Coaxialité1", kSelectWordMate, 0, 0, 0, true, 0));
  auto selection = o.doc->GetSelectionMgr();
  ASSERT_EQ(selection->GetSelectedObjectCount(), 2);
  EXPECT_EQ(selection->GetSelectedObjectType(0), kSelAttribute);
  EXPECT_EQ(selection->GetSelectedObjectType(1), kSelMate);

  // A sink that answers a failure to 33 refuses the deletion: nothing goes, the selection stays.
  o.sink->answers[33] = -1;
  o.log.clear();
  EXPECT_EQ(o.doc->DeleteSelection(), 0);
  EXPECT_EQ(o.log, (Log{"doc 33"}));
  EXPECT_EQ(selection->GetSelectedObjectCount(), 2);
  EXPECT_TRUE(face->FindAttribute(def, 0));
  EXPECT_TRUE(o.doc->FeatureByName("Coaxialité1"));

  // Accepted: the marker and the mate go; the marker's face keeps no marker.
  o.sink->answers.clear();
  // Taken after the refused attempt and just before the accepted one, so the growth checked below
  // belongs to the accepted deletion.
  const auto stamp = o.doc->GetUpdateStamp();
  EXPECT_EQ(o.doc->DeleteSelection(), 2);
  EXPECT_FALSE(face->FindAttribute(def, 0));
  EXPECT_FALSE(o.doc->FeatureByName("Rep1"));
  EXPECT_FALSE(o.doc->FeatureByName("Coaxialité1"));
  EXPECT_EQ(selection->GetSelectedObjectCount(), 0);
  EXPECT_GT(o.doc->GetUpdateStamp(), stamp);  // a mate went: a rebuild
  const auto def_now = CurrentDefinition(o.doc);
  ASSERT_TRUE(def_now);
  // One mate of three went. The definition is read anew after the deletion, so this checks what a
  // save would be based on and not just the feature tree.
  EXPECT_EQ(def_now->top.mates.size(), 2u);
  EXPECT_TRUE(def_now->attributes.empty());
  // Components and faces are not deleted.
  ASSERT_TRUE(FindComponentByPath(o.doc, "A-1")->Select(false, 0));
  EXPECT_EQ(o.doc->DeleteSelection(), 0);
  EXPECT_TRUE(FindComponentByPath(o.doc, "A-1"));
}

TEST(CadEvents, NestedSketchItemSelectsTheExternalSegment) {
  Opened o;
  // The name reads segment, sketch, then instance@document pairs divided by a slash: Sub-1 in
  // "small", the title given at opening, then Pin-3 in "Sub". It resolves to segment 3 of the
  // component "Sub-1/Pin-3".
  ASSERT_TRUE(o.doc->SelectByID("Ligne3@Esquisse1@Sub-1@small/Pin-3@Sub", kSelectWordSketchSegment, 0, 0, 0, false, 0));
  auto selection = o.doc->GetSelectionMgr();
  EXPECT_EQ(selection->GetSelectedObjectType(0), 24);
  auto segment = As<SketchSegment>(selection->GetSelectedObject(0));
  ASSERT_TRUE(segment);
  EXPECT_EQ(segment->GetID()[1], 3);
  EXPECT_EQ(selection->GetSelectedObjectsComponent(0)->Name(), "Sub-1/Pin-3");
  // The same name with an instance that does not exist is refused; no other Pin is taken in its
  // place.
  EXPECT_FALSE(o.doc->SelectByID("Ligne3@Esquisse1@Sub-1@small/Pin-9@Sub", kSelectWordSketchSegment, 0, 0, 0, false, 0));
}

TEST(CadViews, ValueTwoCountsTheRebuildsOnly) {
  Opened o;
  auto view = o.doc->GetActiveView();
  ASSERT_TRUE(view);
  EXPECT_EQ(o.doc->GetActiveView(), view);
  struct Case {
    const char* what;
    std::function<bool(Opened&)> act;
    int rebuilds;
  };
  // The cases run on one document and the expected values are running totals, so their order
  // matters: the suppression makes 1, the configuration 2, the rebuild 3. A new case that rebuilds
  // shifts the numbers after it.
  const Case cases[] = {
      {"opened", [](Opened&) { return true; }, 0},
      {"API move", [](Opened& x) {
         return FindComponentByPath(x.doc, "B-1")->SetPlacement(FindComponentByPath(x.doc, "A-1")->GetPlacement());
       }, 0},
      {"selection", [](Opened& x) { return x.doc->SelectByID("Coaxialité1", kSelectWordMate, 0, 0, 0, false, 0); }, 0},
      {"suppression", [](Opened& x) { return SuppressComponent(x.doc, "B-1", true); }, 1},
      {"configuration", [](Opened& x) { return x.doc->ShowConfiguration("Défaut"); }, 2},
      {"rebuild", [](Opened& x) { return Rebuild(x.doc); }, 3},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.act(o)) << c.what;
    EXPECT_EQ(view->viewValue(2), c.rebuilds) << c.what;
    EXPECT_EQ(view->viewValue(2), RebuildCount(o.doc)) << c.what;
    EXPECT_EQ(view->viewValue(1), 0) << c.what;
  }
  // A component's model has no view of its own.
  EXPECT_FALSE(FindComponentByPath(o.doc, "A-1")->GetModelDoc()->GetActiveView());
}

TEST(CadViews, RepaintFiresOnlyWithAGlContext) {
  Opened o;
  auto view_sink = std::make_shared<Recorder>("view", &o.log);
  ASSERT_TRUE(As<EventSource>(o.doc->GetActiveView())->Advise(view_sink));
  // Stands in for a GL context: only its address is handed over, and a non-null pointer is what
  // the test needs.
  int gl_context = 0;
  struct Case {
    const char* what;
    std::function<bool()> act;
    Log expected;
  };
  const Case cases[] = {
      {"no GL context", [&] { return RepaintView(o.doc, nullptr); }, {}},
      {"GL context", [&] { return RepaintView(o.doc, &gl_context); }, {"view 5"}},
      {"redraw request", [&] {
         o.doc->GetActiveView()->GraphicsRedraw();
         return true;
       }, {}},
  };
  for (const Case& c : cases) {
    // The document's sink and the view's sink write to this same log, so an exact match also shows
    // that the document itself says nothing on a repaint.
    o.log.clear();
    ASSERT_TRUE(c.act()) << c.what;
    EXPECT_EQ(o.log, c.expected) << c.what;
  }
  EXPECT_FALSE(RepaintView(FindComponentByPath(o.doc, "A-1")->GetModelDoc(), &gl_context));
  ASSERT_TRUE(o.app->CloseDoc(o.doc));
  EXPECT_FALSE(RepaintView(o.doc, &gl_context));
}

TEST(CadViews, TabsTakeTheirWindowsFromTheFactory) {
  Opened o;
  auto first = o.doc->CreateFeatureManagerTab("a.bmp", "Torvik", 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetTitle(), "Torvik");
  EXPECT_EQ(first->GetBitmap(), "a.bmp");
  EXPECT_EQ(first->GetWindowHandle(), nullptr);  // no factory: no window

  int window = 0;
  std::vector<std::string> asked;
  ASSERT_TRUE(SetTabWindowFactory(o.app, [&](const std::shared_ptr<ModelDoc>& doc, const std::string& title) {
    // A call for another document would be written as "?", so the one comparison of the list
    // checks both the document and the title.
    asked.push_back(doc == o.doc ? title : "?");
    return static_cast<void*>(&window);
  }));
  auto second = o.doc->CreateFeatureManagerTab("b.bmp", "Second", 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetWindowHandle(), &window);
  // The factory is asked for the tab created after it was set, and not for the earlier one.
  EXPECT_EQ(asked, (std::vector<std::string>{"Second"}));
  EXPECT_EQ(o.doc->GetFeatureManagerTabs(), (std::vector<std::shared_ptr<FeatureManagerTab>>{first, second}));

  auto tab_sink = std::make_shared<Recorder>("tab", &o.log);
  ASSERT_TRUE(As<EventSource>(first)->Advise(tab_sink));
  o.log.clear();
  EXPECT_TRUE(o.doc->RemoveFeatureManagerTab(first));
  EXPECT_FALSE(o.doc->RemoveFeatureManagerTab(first));
  EXPECT_FALSE(o.doc->RemoveFeatureManagerTab(nullptr));
  // Three removals were tried, but only the first removed a tab, so there is one event.
  EXPECT_EQ(o.log, (Log{"tab 3 0"}));
  EXPECT_EQ(o.doc->GetFeatureManagerTabs().size(), 1u);

  EXPECT_FALSE(FindComponentByPath(o.doc, "A-1")->GetModelDoc()->CreateFeatureManagerTab("c.bmp", "C", 1));
  ASSERT_TRUE(o.app->CloseDoc(o.doc));
  EXPECT_FALSE(o.doc->CreateFeatureManagerTab("d.bmp", "Late", 1));
  EXPECT_FALSE(SetTabWindowFactory(nullptr, nullptr));
}

TEST(CadViews, UserInterfaceBlock) {
  Opened o;
  EXPECT_EQ(o.doc->GetUserInterfaceBlock(), 0);
  EXPECT_FALSE(o.doc->UnblockUserInterface());
  // 0 is the value that reads back as "no block", so it cannot be used to set one.
  EXPECT_FALSE(o.doc->BlockUserInterface(0));
  EXPECT_FALSE(o.doc->SetUserInterfaceBlockTitle("Avant"));  // no block to name
  ASSERT_TRUE(o.doc->BlockUserInterface(2));
  EXPECT_EQ(o.doc->GetUserInterfaceBlock(), 2);
  // Blocks do not nest: a second is refused while one stands, and a single unblock ends it.
  EXPECT_FALSE(o.doc->BlockUserInterface(2));
  EXPECT_EQ(o.doc->GetUserInterfaceBlockTitle(), "");
  ASSERT_TRUE(o.doc->SetUserInterfaceBlockTitle("Ajout de la liaison"));
  EXPECT_EQ(o.doc->GetUserInterfaceBlockTitle(), "Ajout de la liaison");
  // The block refuses no action in the in-memory model: a selection still goes through.
  EXPECT_TRUE(o.doc->SelectByID("Coaxialité1", kSelectWordMate, 0, 0, 0, false, 0));
  EXPECT_TRUE(o.doc->UnblockUserInterface());
  EXPECT_EQ(o.doc->GetUserInterfaceBlock(), 0);
  EXPECT_EQ(o.doc->GetUserInterfaceBlockTitle(), "");  // the name goes with the block
  EXPECT_FALSE(FindComponentByPath(o.doc, "A-1")->GetModelDoc()->BlockUserInterface(2));
}

TEST(CadViews, TheProgramsViewHostLendsWindowImageAndRepaints) {
  Opened o;
  auto view = o.doc->GetActiveView();
  EXPECT_EQ(view->GetWindowHandle(), nullptr);  // no program: no window, no image
  EXPECT_TRUE(view->imageDib().empty());
  int repaints = 0, window = 0;
  ViewHost host;
  host.window = [&](const std::shared_ptr<ModelDoc>& d) -> void* { return d == o.doc ? &window : nullptr; };
  host.image = [](const std::shared_ptr<ModelDoc>&) { return std::vector<std::uint8_t>{1, 2, 3}; };
  host.redraw = [&](const std::shared_ptr<ModelDoc>&) { ++repaints; };
  ASSERT_TRUE(SetViewHost(o.app, host));
  // The view was fetched before the host was set and still answers from it, so the host is
  // consulted at the time of the call.
  EXPECT_EQ(view->GetWindowHandle(), &window);
  EXPECT_EQ(view->imageDib(), (std::vector<std::uint8_t>{1, 2, 3}));
  // Every request of a repaint reaches the program: redraws, moves, the display update.
  view->GraphicsRedraw();
  o.doc->GraphicsRedraw();
  auto comp = FindComponentByPath(o.doc, "A-1");
  Placement p = comp->GetPlacement();
  // Elements 9 to 11 of a placement hold the origin in metres; this moves the component 10 mm
  // along x.
  p[9] += 0.01;
  EXPECT_TRUE(comp->SetPlacement(p));
  p[9] += 0.01;
  const auto transform = o.app->GetMathUtility()->CreateTransform(p.data(), p.size());
  EXPECT_TRUE(comp->setTransform(transform));
  EXPECT_NEAR(comp->GetPlacement()[9], p[9], 1e-15);
  EXPECT_FALSE(comp->setTransform(nullptr));
  As<AssemblyDoc>(o.doc)->displayUpdate();
  // The five are the view's redraw, the document's redraw, SetPlacement, setTransform with a real
  // transform, and displayUpdate. The null transform is refused and asks for no repaint.
  EXPECT_EQ(repaints, 5);
  EXPECT_TRUE(o.log.empty());  // no event: a move by a program is no rebuild
  EXPECT_FALSE(SetViewHost(nullptr, host));
}

}  // namespace
