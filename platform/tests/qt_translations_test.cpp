// Qt's own texts in French once the programs' catalogue is installed: a file dialog's labels
// and a button box's buttons.
#include "platform/ui/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(QtFrench, TheFileDialogAndTheStandardButtonsSpeakFrench)
{
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char program[] = "qt_french_tests";
  static char* argv[] = {program, nullptr};
  QApplication application(argc, argv);
  ASSERT_EQ(tvk::ui::InstallQtFrench(), "");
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

}  // namespace
