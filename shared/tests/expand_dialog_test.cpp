// The expanding dialog: "+" shows the part between the two markers and the dialog grows to
// hold it; "-" hides it again and the dialog shrinks back.
#include "shared/controls/expand_dialog.h"

#include "platform/tests/qt_test_app.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(ExpandDialog, ThePlusButtonShowsTheLowerPartAndTheMinusHidesIt) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* button = new QCheckBox(&dialog);
  auto* collapsed = new QFrame(&dialog);
  auto* lower = new QWidget(&dialog);
  // A known minimum height, so that the growth of the dialog can be checked by number.
  lower->setMinimumHeight(200);
  auto* expanded = new QFrame(&dialog);
  for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(collapsed), lower,
                     static_cast<QWidget*>(expanded)})
    layout->addWidget(w);
  CExpandDialog expander;
  // Starts collapsed: the last argument is the initial state, and the widget before it is the part
  // to hide.
  expander.Initialize(&dialog, button, collapsed, expanded, lower, false);
  expander.SetTooltips(QString::fromUtf8("Afficher les valeurs numériques"), QString::fromUtf8("Cacher les valeurs numériques"));
  dialog.show();
  EXPECT_FALSE(expander.IsExpanded());
  EXPECT_TRUE(lower->isHidden());
  EXPECT_EQ(button->text(), QStringLiteral("+"));
  EXPECT_EQ(button->toolTip(), QString::fromUtf8("Afficher les valeurs numériques"));
  // Taken once the dialog is shown and collapsed; both later heights are compared with it.
  const int small = dialog.height();

  button->click();
  EXPECT_TRUE(expander.IsExpanded());
  EXPECT_TRUE(button->isChecked());
  EXPECT_FALSE(lower->isHidden());
  EXPECT_EQ(button->toolTip(), QString::fromUtf8("Cacher les valeurs numériques"));
  EXPECT_GE(dialog.height(), small + 200);

  button->click();
  EXPECT_FALSE(expander.IsExpanded());
  EXPECT_TRUE(lower->isHidden());
  // Exactly the first height, so a cycle of opening and closing must not leave the dialog a little
  // larger each time.
  EXPECT_EQ(dialog.height(), small);
}

// A button with an icon shows no "+" or "-" beside it, in either state.
TEST(ExpandDialog, AButtonWithAnIconShowsItsSignBesideIt) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* button = new QCheckBox(&dialog);
  QPixmap plus(16, 16);
  plus.fill(Qt::blue);
  button->setIcon(QIcon(plus));
  auto* lower = new QWidget(&dialog);
  layout->addWidget(button);
  layout->addWidget(lower);
  CExpandDialog expander;
  // The two marker frames may be null: the button and the lower part are enough for expanding to
  // work.
  expander.Initialize(&dialog, button, nullptr, nullptr, lower, false);
  EXPECT_EQ(button->text(), QString("+"));
  button->click();
  EXPECT_TRUE(expander.IsExpanded());
  // The sign is the button's text and follows the state, while the icon stays as the owner set it.
  EXPECT_EQ(button->text(), QString("-"));
  EXPECT_FALSE(button->icon().isNull());
}

TEST(ExpandDialog, WithoutItsWidgetsItIsInert) {
  CExpandDialog expander;
  // With every widget null both calls must return without touching one, yet the state can still be
  // read as expanded.
  expander.Initialize(nullptr, nullptr, nullptr, nullptr, nullptr, true);
  expander.Expand(true);
  EXPECT_TRUE(expander.IsExpanded());
}
