// The list of mates found from contact, offscreen, controls found by identifier: every mate
// ticked, « Tout cocher » and « Aucun », the unrecognised contacts, and an assembly with none;
// the rows of the STEP fixtures' contacts.
#include "addin/ui/contact_mates_dlg.h"
#include "addin/ui/modal_runner.h"
#include "dialog_controls.h"
#include "platform/cad/definition.h"
#include "platform/cad/memory_model.h"
#include "platform/tests/qt_test_app.h"

#include <QDialog>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace torvik_10102006;
using tvk_dialog_test::Click;
using tvk_dialog_test::Control;

// Hand-made findings with two mates and one contact that gave no mate let the dialog's list, its
// tick buttons and its answer to OK or Cancel be tested without reading an assembly. The tests
// either build the dialog directly and inspect its rows, or go through ChooseContactMates with a
// modal runner that clicks in place of a user. The last test replaces these findings with those of
// real STEP files.
tvk::cad::ContactFindings PinAndPlaneAndBall()
{
  tvk::cad::ContactFindings found;
  found.mates.push_back({tvk::cad::kMateConcentric, {"Bati-1#hole_a", "Manivelle-1#hole_a"}, "cylindre / cylindre"});
  found.mates.push_back({tvk::cad::kMateCoincident, {"Bati-1#top", "Manivelle-1#bottom"}, "plan / plan"});
  // An unrecognised contact names only its two components, so the face columns of its row stay
  // empty.
  found.unrecognised.push_back({{"Plaque-1", "Bille-1"}});
  return found;
}

/// Restores QDialog::exec as the modal runner when a test ends.
struct RunnerGuard {
  // Being a destructor, it also runs when a fatal check leaves the test early, so the next test
  // does not inherit the runner.
  ~RunnerGuard() { SetModalRunner({}); }
};

TEST(ContactMatesDialog, ListsTheMatesTickedAndTheUnrecognisedContacts)
{
  CDlgContactMates dialog(PinAndPlaneAndBall());
  auto* list = Control<QTreeWidget>(dialog, CDlgContactMates::kIdList);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 3);
  // A reference is split at the # sign and its instance number rewritten: Bati-1#hole_a fills two
  // cells, Bati<1> and hole_a.
  const QString expected[3][5] = {
      {"Bati<1>", "hole_a", "Manivelle<1>", "hole_a", QString::fromUtf8("Coaxialité (cylindre / cylindre)")},
      {"Bati<1>", "top", "Manivelle<1>", "bottom", QString::fromUtf8("Coïncidence (plan / plan)")},
      {"Plaque<1>", "", "Bille<1>", "", QString::fromUtf8("contact non reconnu")},
  };
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 5; ++column) {
      EXPECT_EQ(list->topLevelItem(row)->text(column), expected[row][column]) << row << " " << column;
    }
  }
  // Ticked has one entry for each mate, not for each row: three rows, two entries. The
  // unrecognised contact comes last, so row and entry numbers agree for the mates.
  EXPECT_EQ(dialog.Ticked(), (std::vector<bool>{true, true}));
  EXPECT_FALSE(list->topLevelItem(2)->flags() & Qt::ItemIsUserCheckable);
  ASSERT_TRUE(Click(dialog, CDlgContactMates::kIdTickNone));
  EXPECT_EQ(dialog.Ticked(), (std::vector<bool>{false, false}));
  // A box ticked by hand counts like the buttons do: row 1 changes entry 1 and nothing else.
  list->topLevelItem(1)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(dialog.Ticked(), (std::vector<bool>{false, true}));
  ASSERT_TRUE(Click(dialog, CDlgContactMates::kIdTickAll));
  EXPECT_EQ(dialog.Ticked(), (std::vector<bool>{true, true}));
}

TEST(ContactMatesDialog, AnAssemblyWithoutContactSaysSo)
{
  CDlgContactMates dialog(tvk::cad::ContactFindings{});
  auto* note = Control<QLabel>(dialog, CDlgContactMates::kIdNote);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), QString::fromUtf8("Aucun contact entre les pièces."));
  EXPECT_FALSE(Control<QWidget>(dialog, CDlgContactMates::kIdTickAll)->isEnabled());
  EXPECT_FALSE(Control<QWidget>(dialog, CDlgContactMates::kIdTickNone)->isEnabled());
}

TEST(ContactMatesDialog, OkHandsBackTheTicksAndCancelNothing)
{
  RunnerGuard guard;
  // The runner is called where the dialog would be executed. It clicks and then returns result(),
  // the value that exec would have returned.
  SetModalRunner([](QDialog& dialog) {
    Control<QTreeWidget>(dialog, CDlgContactMates::kIdList)->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    Click(dialog, CHelpDialog::kIdOk);
    return dialog.result();
  });
  // The vector carries the answer out: with row 0 unticked and OK pressed, true, true becomes
  // false, true.
  std::vector<bool> ticked(2, true);
  ASSERT_TRUE(ChooseContactMates(PinAndPlaneAndBall(), ticked, nullptr));
  EXPECT_EQ(ticked, (std::vector<bool>{false, true}));

  SetModalRunner([](QDialog& dialog) {
    // Everything is unticked before Cancel, so a dialog that wrote its ticks back regardless would
    // be caught.
    Click(dialog, CDlgContactMates::kIdTickNone);
    Click(dialog, CHelpDialog::kIdCancel);
    return dialog.result();
  });
  // The first half left false, true in the vector, so it is reset to make an unwanted write
  // visible.
  ticked.assign(2, true);
  EXPECT_FALSE(ChooseContactMates(PinAndPlaneAndBall(), ticked, nullptr));
  EXPECT_EQ(ticked, (std::vector<bool>{true, true}));
}

// The rows of two STEP fixtures read through the reader helper: a block resting on a plate,
// and two parts that touch only along a general surface (« contact non reconnu », no tick).
TEST(ContactMatesDialog, TheStepFixturesContactsAsRows)
{
  const struct {
    const char* fixture;
    QString row[5];
    bool tickable;
  } cases[] = {
      {"block-on-plate", {"Plaque<1>", "face6", "Bloc<1>", "face5", QString::fromUtf8("Coïncidence (plan / plan)")}, true},
      {"curved-contact", {"Dessous<1>", "", "Dessus<1>", "", QString::fromUtf8("contact non reconnu")}, false},
  };
  auto application = tvk::cad::CreateApplication();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::string error;
    auto document = application->OpenDoc(std::string(TORVIK_SOURCE_DIR) + "/examples/step/" + c.fixture + ".step", &error);
    ASSERT_NE(document, nullptr) << error;
    // The findings come from the geometry of the opened document here, so the row depends on the
    // search for contacts as well as on the dialog.
    CDlgContactMates dialog(tvk::cad::FindContactMates(document));
    auto* list = Control<QTreeWidget>(dialog, CDlgContactMates::kIdList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    for (int column = 0; column < 5; ++column) EXPECT_EQ(list->topLevelItem(0)->text(column), c.row[column]) << column;
    EXPECT_EQ((list->topLevelItem(0)->flags() & Qt::ItemIsUserCheckable) != 0, c.tickable);
    // A recognised mate gives one ticked entry; the curved contact gives an empty vector, although
    // its row is listed.
    EXPECT_EQ(dialog.Ticked(), std::vector<bool>(c.tickable ? 1 : 0, true));
  }
}

}  // namespace
