// The window helpers of CUtility and CMessage: the nearest ancestor of a window by class, and
// menus filled from the menu templates of a resource module within a resource scope.
#include "shared/utility/message.h"
#include "shared/utility/utility.h"

#include "platform/tests/qt_test_app.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace {

// A main window holding a frame, itself holding a scroll area whose viewport holds a button;
// a dialog owned by the button.
struct Windows {
  QMainWindow main;
  QFrame* frame = new QFrame(&main);
  QScrollArea* scroll = new QScrollArea(frame);
  QPushButton* button = new QPushButton(scroll->viewport());
  QDialog* dialog = new QDialog(button);
};

TEST(UtilityGetParent, NearestAncestorOfTheClassOrDerived) {
  Windows w;
  struct Case {
    QWidget* start;
    const QMetaObject* cls;
    QWidget* expected;
  };
  const Case cases[] = {
      {w.button, &QFrame::staticMetaObject, w.scroll},  // a scroll area is a frame
      {w.button, &QAbstractScrollArea::staticMetaObject, w.scroll},
      {w.button, &QMainWindow::staticMetaObject, &w.main},
      {w.button, &QWidget::staticMetaObject, w.scroll->viewport()},
      {w.dialog, &QPushButton::staticMetaObject, w.button},  // the owner of a dialog
      {w.dialog, &QMainWindow::staticMetaObject, &w.main},
      {w.scroll, &QFrame::staticMetaObject, w.frame},  // never the window itself
      {w.button, &QDialog::staticMetaObject, nullptr},
      {&w.main, &QWidget::staticMetaObject, nullptr},
      {nullptr, &QWidget::staticMetaObject, nullptr},
      {w.button, nullptr, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CUtility::GetParent(c.start, c.cls), c.expected)
        << (c.start ? c.start->metaObject()->className() : "null") << " → "
        << (c.cls ? c.cls->className() : "null");
}

constexpr std::uint32_t kMenu = 300;
constexpr std::uint32_t kOtherMenu = 301;

// A module with a menu: a pop-up of two commands around a separator, then a command.
const tvk::ResourceModule& menuModule() {
  static const tvk::ResourceModule module(
      "menus", {},
      {{kMenu,
        {{0, "&Courbe", {{2010, "Propriétés..."}, {}, {2011, "Consulter..."}}},
         {2012, "Editer..."}}}});
  return module;
}

const tvk::ResourceModule& otherModule() {
  static const tvk::ResourceModule module("autres", {}, {{kOtherMenu, {{7, "Aide"}}}});
  return module;
}

QStringList names(const QMenu& menu) {
  QStringList out;
  for (const QAction* a : menu.actions())
    out << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + QLatin1Char(':') + a->text());
  return out;
}

// The menu module is the default resource scope's for the length of each test.
class MessageLoadMenu : public ::testing::Test {
 protected:
  void SetUp() override { SetResourceModule(&menuModule()); }
  void TearDown() override { SetResourceModule(nullptr); }
};

TEST_F(MessageLoadMenu, FillsTheMenuFromTheScopesModuleWithCommandsNamedByIdentifier) {
  const HINSTANCE before = tvk::GetResourceHandle();
  CMessage message;
  QMenu menu;
  menu.addAction(QStringLiteral("ancienne"));
  ASSERT_TRUE(message.LoadMenu(menu, kMenu));
  EXPECT_EQ(tvk::GetResourceHandle(), before);  // the scope ended with the call

  const QList<QAction*> top = menu.actions();
  ASSERT_EQ(top.size(), 2);
  ASSERT_NE(top[0]->menu(), nullptr);
  EXPECT_EQ(top[0]->text(), QStringLiteral("&Courbe"));
  EXPECT_EQ(names(*top[0]->menu()),
            QStringList({"2010:Propriétés...", "-", "2011:Consulter..."}));
  EXPECT_EQ(top[1]->objectName(), QStringLiteral("2012"));
  EXPECT_EQ(top[1]->text(), QStringLiteral("Editer..."));
  EXPECT_EQ(top[1]->data().toUInt(), 2012u);
  EXPECT_EQ(menu.findChild<QAction*>(QStringLiteral("2011"))->text(), QStringLiteral("Consulter..."));

  // Loaded again, it holds the template once.
  ASSERT_TRUE(message.LoadMenu(menu, kMenu));
  EXPECT_EQ(menu.actions().size(), 2);
  EXPECT_EQ(menu.findChildren<QMenu*>().size(), 1);
}

TEST_F(MessageLoadMenu, FindsTheMenuInItsOwnModuleOrRefuses) {
  CMessage message;
  message.SetResourceHandle(&otherModule());
  QMenu menu;
  ASSERT_TRUE(message.LoadMenu(menu, kOtherMenu));  // not in the scope's module: its own
  EXPECT_EQ(names(menu), QStringList({"7:Aide"}));
  ASSERT_TRUE(message.LoadMenu(menu, kMenu));  // the scope's module first
  EXPECT_EQ(menu.actions().size(), 2);

  // An identifier no module holds: false, the menu as it was.
  EXPECT_FALSE(message.LoadMenu(menu, 999));
  EXPECT_EQ(menu.actions().size(), 2);
  CMessage without;
  EXPECT_FALSE(without.LoadMenu(menu, kOtherMenu));
  EXPECT_EQ(menu.actions().size(), 2);
}

}  // namespace
