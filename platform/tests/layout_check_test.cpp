// Test of the layout check: controls drawn over each other are named, whether they are
// siblings or one lies inside a sibling group's frame over the group's own controls; controls
// apart, and a control inside a frame clear of the frame's controls, pass.
#include "platform/tests/layout_check.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Case {
  const char* what;
  std::function<void(QWidget&)> build;
  const char* fault;  // a part of the one fault expected; null: none
};

QWidget* Place(QWidget* w, const char* name, int x, int y, int width, int height)
{
  w->setObjectName(name);
  w->setGeometry(x, y, width, height);
  return w;
}

TEST(LayoutCheck, NamesControlsDrawnOverEachOther)
{
  int argc = 1;
  char name[] = "layout_check_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  const Case cases[] = {
      {"apart",
       [](QWidget& w) {
         Place(new QLineEdit(&w), "1", 10, 10, 80, 22);
         Place(new QLineEdit(&w), "2", 10, 40, 80, 22);
       },
       nullptr},
      {"siblings over each other",
       [](QWidget& w) {
         Place(new QLineEdit(&w), "1", 10, 10, 80, 22);
         Place(new QLineEdit(&w), "2", 50, 20, 80, 22);
       },
       "overlaps QLineEdit '2'"},
      {"two groups crossing",
       [](QWidget& w) {
         auto* left = Place(new QGroupBox("Gauche", &w), "10", 10, 10, 150, 120);
         Place(new QLineEdit(left), "11", 80, 90, 60, 22);
         Place(new QGroupBox("Droite", &w), "20", 120, 80, 150, 80);
       },
       "overlaps QGroupBox '20'"},
      {"a control inside a group, over its edit",
       [](QWidget& w) {
         auto* group = Place(new QGroupBox("Groupe", &w), "10", 10, 10, 200, 120);
         Place(new QLineEdit(group), "11", 80, 80, 100, 22);
         Place(new QLabel("Texte", &w), "20", 100, 95, 60, 22);
       },
       "overlaps QLineEdit '11' inside QGroupBox '10'"},
      {"a control inside a group, clear of its controls",
       [](QWidget& w) {
         auto* group = Place(new QGroupBox("Groupe", &w), "10", 10, 10, 200, 120);
         Place(new QLineEdit(group), "11", 10, 20, 100, 22);
         Place(new QLabel("Texte", &w), "20", 30, 90, 60, 22);
       },
       nullptr},
  };
  for (const Case& c : cases) {
    QWidget window;
    window.resize(300, 200);
    c.build(window);
    const std::vector<std::string> faults = tvk_test::ShownLayoutFaults(window);
    if (c.fault == nullptr) {
      EXPECT_TRUE(faults.empty()) << c.what << ":\n" << tvk_test::JoinFaults(faults);
      continue;
    }
    ASSERT_EQ(faults.size(), 1u) << c.what << ":\n" << tvk_test::JoinFaults(faults);
    EXPECT_NE(faults.front().find(c.fault), std::string::npos) << c.what << ": " << faults.front();
  }
}

}  // namespace
