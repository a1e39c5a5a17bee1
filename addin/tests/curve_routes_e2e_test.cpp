// The curve windows reached as a user reaches them, the add-in loaded as the CAD program loads
// it and its tab a real (offscreen) window: "Simples...", "Paramétrées..." and "Multiples..."
// from the menu, the toolbar, the results node and the mechanism each open their one window;
// "Consultation..." (32773) shows a curve file in Curvano, from a path or the file dialog.
#include "addin_on_screen.h"
#include "addin/host/fmview_widget.h"
#include "addin/host/pending_dialogs.h"
#include "addin/results/curvano_bridge.h"
#include "addin/services/model_context.h"
#include "platform/cad/interfaces.h"
#include "shared/tables/tvktable.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace torvik_10102006;

namespace {

constexpr const char* kResultCurvesMenu = "&Courbes@&Résultats@&Torvik";

class CurveRoutes : public AddinOnScreen {
 protected:
  void SetUp() override
  {
    OpenExample("four-bar-mechanism.tvkasm", "four-bar-curves.tvkasm");
    // The windows only open over valid results; their contents are not read here.
    mechanism->SetResultsValid(TRUE);
    mechanism->SetResultStudyKind(1);
    previous = CCurvano::SetWindows(&curvano);
  }
  void TearDown() override
  {
    CloseAll();
    CCurvano::SetWindows(previous);
    AddinOnScreen::TearDown();
  }
  static void Settle()
  {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The visible windows of that identifier.
  static std::vector<QWidget*> Shown(const QString& id)
  {
    std::vector<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->objectName() == id) shown.push_back(w);
    }
    return shown;
  }
  static void CloseAll()
  {
    for (const char* id : {"17793", "17851", "18105"}) {
      for (QWidget* w : Shown(id)) w->close();
    }
    Settle();
  }
  std::vector<std::wstring> Texts()
  {
    std::vector<std::wstring> texts;
    for (const auto& message : harness.Messages().Messages()) texts.push_back(message.text);
    return texts;
  }
  // The toolbar button of that exported callback, pressed: the library's function called.
  void PressToolbar(const std::string& callback)
  {
    auto frame = tvk::cad::As<tvk::cad::FrameContents>(application);
    ASSERT_NE(frame, nullptr);
    bool found = false;
    for (const auto& button : frame->ToolbarCommands()) found = found || button.callback == callback;
    ASSERT_TRUE(found) << callback;
    void* library = dlopen(TORVIK_BINARY_DIR "/lib/libtorvik.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto* function = reinterpret_cast<void (*)()>(dlsym(library, callback.c_str()));
    ASSERT_NE(function, nullptr) << callback;
    function();
    dlclose(library);
  }
  // The results node's context menu, its item of that command chosen.
  void ChooseOnResultsNode(std::uint32_t id)
  {
    const QList<QTreeWidgetItem*> items = tree->findItems("Résultats", Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_FALSE(items.isEmpty());
    tree->scrollToItem(items.front());
    QMenu* menu = tree->OpenContextMenu(tree->LabelPoint(items.front()));
    ASSERT_NE(menu, nullptr);
    auto* action = menu->findChild<QAction*>(QString::number(id));
    ASSERT_NE(action, nullptr) << id;
    ASSERT_TRUE(action->isEnabled()) << id;
    action->trigger();
    menu->close();
  }

  RecordingCurvano curvano;
  ICurvanoWindows* previous = nullptr;
};

TEST_F(CurveRoutes, EveryRouteOpensTheRealCurveWindowOnce)
{
  struct Case {
    std::uint32_t id;
    const char* text;
    const char* callback;
    const char* window;
  };
  using Route = std::function<void(const Case&)>;
  const std::vector<std::pair<const char*, Route>> routes = {
      {"menu", [&](const Case& c) { EXPECT_TRUE(harness.RunMenuItem(kResultCurvesMenu, c.text)); }},
      {"toolbar", [&](const Case& c) { PressToolbar(c.callback); }},
      {"node", [&](const Case& c) { ChooseOnResultsNode(c.id); }},
      {"mechanism",
       [&](const Case& c) {
         ModelContextScope scope(view->Context());
         mechanism->OnCommand(c.id, mechanism);
       }},
  };
  for (const Case& c : {Case{32781, "&Simples...", "MenuItemSimpleCurve", "17793"},
                        Case{32810, "&Paramétrées...", "MenuItemMixedCurve", "17851"},
                        Case{32811, "&Multiples...", "MenuItemMultiCurve", "18105"}}) {
    for (const auto& [route, run] : routes) {
      SCOPED_TRACE(std::string(route) + " " + c.text);
      run(c);
      Settle();
      EXPECT_EQ(Shown(c.window).size(), 1u);
      CloseAll();
    }
  }
  for (const std::wstring& text : Texts()) {
    EXPECT_EQ(text.find(CPendingDialogs::kNotYetText), std::wstring::npos) << text;
  }
}

TEST_F(CurveRoutes, ACurveFileIsShownFromItsPathOrTheFileDialog)
{
  const std::string piston = TORVIK_SOURCE_DIR "/examples/curves/piston-position.crb";
  const std::wstring path = std::filesystem::path(piston).wstring();
  view->OnCommand(32773, reinterpret_cast<std::intptr_t>(path.c_str()));
  ASSERT_EQ(curvano.shown.size(), 1u);
  const CCrbDataStruct& block = *curvano.shown[0].data;
  EXPECT_EQ(block.m_kind, CRB_CURVE);
  EXPECT_EQ(block.m_columnHeads, (std::vector<std::wstring>{L"X", L"Y"}));
  EXPECT_EQ(block.m_sourceText, L"Courbe - piston-position.crb");
  ASSERT_EQ(block.m_rows.size(), 37u);
  EXPECT_EQ(block.m_rows[0], (std::vector<double>{0.0, 0.5}));
  EXPECT_EQ(curvano.shown[0].mode, 0);

  // Without a path: the file dialog, answered with the same file.
  QString title, filter, suffix;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    filter = dialog->nameFilters().join(";;");
    suffix = dialog->defaultSuffix();
    dialog->selectFile(QString::fromStdString(piston));
    static_cast<QDialog*>(dialog)->accept();
  });
  view->OnCommand(32773, 0);
  EXPECT_EQ(title, QString("Fichier courbe"));
  EXPECT_EQ(filter, QString("Fichiers courbes (*.crb)"));
  EXPECT_EQ(suffix, QString("crb"));
  ASSERT_EQ(curvano.shown.size(), 2u);
  EXPECT_EQ(curvano.shown[1].data->m_rows, block.m_rows);
}

TEST_F(CurveRoutes, AnUnreadableCurveFileIsNamedAndShowsNoWindow)
{
  std::ifstream in(TORVIK_SOURCE_DIR "/examples/curves/piston-position.crb", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(bytes.empty());
  struct Case {
    const char* name;
    std::string content;
  };
  std::vector<Case> cases = {{"vide.crb", ""}, {"texte.crb", "pas une courbe\r\n"}, {"coupe.crb", bytes.substr(0, 40)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = std::filesystem::current_path() / c.name;
    std::ofstream(file, std::ios::binary) << c.content;
    const std::size_t before = Texts().size();
    const std::wstring path = file.wstring();
    view->OnCommand(32773, reinterpret_cast<std::intptr_t>(path.c_str()));
    EXPECT_TRUE(curvano.shown.empty());
    ASSERT_EQ(Texts().size(), before + 1);
    EXPECT_NE(Texts().back().find(path), std::wstring::npos) << Texts().back();
  }
  // Flipped bytes: the file is shown or refused with a message, never anything else.
  for (std::size_t at = 0; at < bytes.size(); at += 11) {
    std::string damaged = bytes;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    const auto file = std::filesystem::current_path() / "abime.crb";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
    const std::size_t shown = curvano.shown.size(), told = Texts().size();
    const std::wstring path = file.wstring();
    view->OnCommand(32773, reinterpret_cast<std::intptr_t>(path.c_str()));
    EXPECT_EQ(curvano.shown.size() - shown + Texts().size() - told, 1u) << at;
  }
}

}  // namespace
