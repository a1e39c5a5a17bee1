// Qt's own texts in French once the programs' catalogue is installed: a file dialog's labels,
// its list's type and date columns, and a button box's buttons.
#include "platform/ui/qt_translations.h"

#include "platform/tests/layout_check.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace {

// How long a folder of two entries may take to be listed, in milliseconds: far more than it
// needs, only so that a listing that never comes fails instead of hanging.
constexpr int kLoadingLimitMs = 10000;

// The process's one application, its French texts installed.
QApplication& FrenchApplication()
{
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char program[] = "qt_french_tests";
  static char* argv[] = {program, nullptr};
  static QApplication application(argc, argv);
  static const std::string installed = tvk::ui::InstallQtFrench();
  EXPECT_EQ(installed, "");
  return application;
}

TEST(QtFrench, TheFileDialogAndTheStandardButtonsSpeakFrench)
{
  FrenchApplication();
  EXPECT_EQ(tvk::ui::InstallQtFrench(), "");  // once is enough
  QFileDialog dialog(nullptr, "Fichier courbe");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  auto* name = dialog.findChild<QLabel*>("fileNameLabel");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text().remove('&'), QString::fromUtf8("Nom de fichier :"));
  auto* lookIn = dialog.findChild<QLabel*>("lookInLabel");
  ASSERT_NE(lookIn, nullptr);
  EXPECT_FALSE(lookIn->text().contains("Look in")) << lookIn->text().toStdString();
  QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text().remove('&'), "Enregistrer");
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove('&'), "Annuler");
}

// A folder of a folder and two curve files, listed in detail: the types "Dossier" and
// "Fichier crb", the sizes and dates as French lists write them, the size column as wide as its sizes
// and the date column as its header and a date, whatever the system's locale.
TEST(QtFrench, TheFileListsTypesAndDatesAreFrenchAndWhole)
{
  FrenchApplication();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_TRUE(QDir(folder.path()).mkdir(QString::fromUtf8("études")));
  std::ofstream((folder.path() + "/piston.crb").toStdString()) << "courbe\n";
  // A size past a thousand bytes, whose text is wider than the size column's first width.
  std::ofstream((folder.path() + "/vitesse.crb").toStdString()) << std::string(123456, 'x');
  QFileDialog dialog(nullptr, "Ouvrir", folder.path());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.resize(640, 400);
  auto* files = dialog.findChild<QFileSystemModel*>();
  ASSERT_NE(files, nullptr);
  bool loaded = false;
  QObject::connect(files, &QFileSystemModel::directoryLoaded, [&loaded] { loaded = true; });
  dialog.show();
  // The folder is read in the model's own thread.
  QElapsedTimer waited;
  waited.start();
  while (!loaded && waited.elapsed() < kLoadingLimitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(loaded);
  QCoreApplication::processEvents();
  auto* view = dialog.findChild<QTreeView*>("treeView");
  ASSERT_NE(view, nullptr);
  const QAbstractItemModel* shown = view->model();
  std::map<QString, std::pair<QString, QString>> rows;  // name: type, date
  std::map<QString, QString> sizes;
  for (int r = 0; r < shown->rowCount(view->rootIndex()); ++r) {
    const QModelIndex row = shown->index(r, 0, view->rootIndex());
    rows[row.data().toString()] = {shown->index(r, 2, view->rootIndex()).data().toString(),
                                   shown->index(r, 3, view->rootIndex()).data().toString()};
    sizes[row.data().toString()] = shown->index(r, 1, view->rootIndex()).data().toString();
  }
  EXPECT_EQ(sizes[QString::fromUtf8("études")], "");
  EXPECT_EQ(sizes["piston.crb"], "7 octets");
  EXPECT_EQ(sizes["vitesse.crb"], QString::fromUtf8("120,56 Kio"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[QString::fromUtf8("études")].first, "Dossier");
  EXPECT_EQ(rows["piston.crb"].first, "Fichier crb");
  const QDateTime written = QFileInfo(folder.path() + "/piston.crb").lastModified();
  EXPECT_EQ(rows["piston.crb"].second, written.toString("dd/MM/yyyy HH:mm"));
  EXPECT_EQ(tvk::ui::FrenchDate(written), written.toString("dd/MM/yyyy HH:mm"));
  // Nothing of the list cut: its header sections and its cells, the last one within the list.
  QCoreApplication::processEvents();
  tvk_test::LayoutCheckOptions options;
  options.checkUnits = false;
  EXPECT_EQ(tvk_test::JoinFaults(tvk_test::LayoutFaults(*view, options)), "");
}

}  // namespace
