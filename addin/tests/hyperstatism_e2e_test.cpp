// The hyperstatism assistant in the CAD program: the stored four-bar opened, "Hyperstaticités..."
// run from the menu, the assistant modal over the tab, the links ticked, "Analyser", the first
// page captured (offscreen).
#include "addin/bridge/library_loader.h"
#include "addin/host/torvik_app.h"
#include "addin/ui/hyperstaticite.h"
#include "numeric_controls/num_edit.h"
#include "platform/cad/memory_model.h"
#include "platform/cad/testing/addin_harness.h"
#include "dialog_controls.h"
#include "tab_application.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace torvik_10102006;
using tvk::cad::testing::AddinHarness;

namespace {

QApplication& App() { return TabTestApplication(); }

CHyperstaticite* OpenAssistant()
{
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == "17921" && window->isVisible()) return dynamic_cast<CHyperstaticite*>(window);
  }
  return nullptr;
}

using tvk_dialog_test::Control;

// Works the assistant while it runs modal over the document's tab window: its degree and
// links, its four pivots ticked, the maximum 0 and "Analyser", the first page captured; then
// "Fin".
void WorkTheAssistant(QWidget& tab)
{
  CHyperstaticite* dialog = OpenAssistant();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), dialog);
  // Over the tree window's parent: the tab's window.
  ASSERT_NE(tab.findChild<QTreeWidget*>("CTvkTreeCtrl"), nullptr);
  EXPECT_EQ(tab.findChild<QTreeWidget*>("CTvkTreeCtrl")->parentWidget(), &tab);
  EXPECT_EQ(dialog->parentWidget(), &tab);
  EXPECT_EQ(Control<QLabel>(*dialog, 1332)->text(), "3");
  auto* list = Control<QTreeWidget>(*dialog, 1336);
  ASSERT_EQ(list->topLevelItemCount(), 4);
  for (int i = 0; i < 4; ++i) list->topLevelItem(i)->setCheckState(0, Qt::Checked);
  Control<CNumSpinCtrl>(*dialog, 1010)->SetPos(0);
  Control<QPushButton>(*dialog, 1330)->click();

  auto* tabs = Control<QTabWidget>(*dialog, 1329);
  ASSERT_GT(tabs->count(), 0);
  EXPECT_EQ(tabs->tabText(0), "Solution 1 : h = 0");
  const QString text = Control<QPlainTextEdit>(*tabs->widget(0), 1077)->toPlainText();
  EXPECT_TRUE(text.startsWith(QString::fromUtf8("Degré d'hyperstaticité = 0\n\nModifications :\n============\nPivot")))
      << text.toStdString();
  tabs->setCurrentIndex(0);
  const QImage capture = dialog->grab().toImage();
  EXPECT_FALSE(capture.isNull());
  EXPECT_TRUE(capture.save("hyperstaticite-first-page.png"));

  Control<QPushButton>(*dialog, 1)->click();  // "Fin"
}

TEST(HyperstatismInTheCadProgram, TheStoredFourBarGetsItsPagesFromTheMenu)
{
  App();
  // The solver's folder as the fresh settings give it, not as an earlier test of the process
  // left it.
  CLibraryLoader::ForgetInstallationFolder();
  const auto copy = std::filesystem::current_path() / "four-bar-mechanism.tvkasm";
  std::filesystem::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/four-bar-mechanism.tvkasm", copy,
                             std::filesystem::copy_options::overwrite_existing);
  auto application = tvk::cad::CreateApplication();
  // The document's tab is a window, as in the CAD program.
  std::unique_ptr<QWidget> tab;
  tvk::cad::SetTabWindowFactory(application, [&tab](const std::shared_ptr<tvk::cad::ModelDoc>&, const std::string&) {
    tab = std::make_unique<QWidget>();
    tab->resize(300, 600);
    tab->show();
    return static_cast<void*>(tab.get());
  });
  AddinHarness harness{application};
  std::string error;
  ASSERT_TRUE(harness.Load(TORVIK_BINARY_DIR "/lib/libtorvik.so", &error)) << error;
  ASSERT_TRUE(harness.User().Open(copy.string(), &error)) << error;
  ASSERT_NE(tab, nullptr);

  // The menu's command returns once the modal assistant has ended: it is worked meanwhile.
  bool worked = false;
  QTimer::singleShot(0, tab.get(), [&] {
    WorkTheAssistant(*tab);
    // A check that failed half-way leaves no window waiting.
    if (QWidget* left = QApplication::activeModalWidget()) left->close();
    worked = true;
  });
  ASSERT_TRUE(harness.RunMenuItem("&Analyse@&Torvik", "&Hyperstaticités..."));
  EXPECT_TRUE(worked);
  EXPECT_EQ(OpenAssistant(), nullptr);
  harness.Unload();
  tvk::cad::SetTabWindowFactory(application, nullptr);
}

}  // namespace
