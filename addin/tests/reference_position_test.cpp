// The reference-position dialog offscreen on the four-bar's geometric study run by the solver
// (the crank turned by 1 rad in 10 steps): the assembly's components moved to the computed
// positions and compared with the loop equation's closed form, OK keeping them there and
// Cancel putting them back; a table too short for the mechanism refused.
#include "addin/bridge/vorta.h"
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "addin/ui/mechanism_dialogs.h"
#include "dialog_controls.h"
#include "four_bar_fixture.h"
#include "platform/tests/qt_test_app.h"
#include "shared/tables/tvktable.h"
#include "study_fixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <cmath>

namespace fs = std::filesystem;

namespace tvk_model_test {
namespace {

using tvk_dialog_test::Control;

using tvk_four_bar::RockerAngle;

class ReferencePositionTest : public FourBarTest {
 protected:
  ~ReferencePositionTest() override
  {
    std::error_code ignored;
    if (!studyFolder.empty()) fs::remove_all(fs::path(studyFolder), ignored);
  }
  /// The example's geometric study computed into the study folder, the results taken in;
  /// each part's component in the assembly where the assembly has it (no turn).
  void RunGeometricStudy()
  {
    BuildFourBar();
    application = tvk::cad::CreateApplication();
    context.document = NewExampleDocument(application);
    ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, base));
    fs::create_directories(fs::path(studyFolder));
    fs::copy_file(fs::path(TORVIK_SOURCE_DIR) / "examples" / "four-bar" / "four-bar.vsc",
                  fs::path(studyFolder) / (base + L".vsc"), fs::copy_options::overwrite_existing);
    {
      CTvkVorta bridge(mechanism.get(), fs::path(studyFolder).string(), base);
      ASSERT_TRUE(bridge.IsReady());
      ASSERT_TRUE(bridge.PrepareConditions(true));
      ASSERT_EQ(DriveRun(*bridge.GetCondition()), 0);
    }
    mechanism->SetResultsValid(TRUE);
    mechanism->SetResultStudyKind(0);
    for (int i = 0; i < mechanism->GetParts().GetCount(); ++i) {
      auto* part = static_cast<CPart*>(mechanism->GetParts().GetAt(i));
      part->SetComponentName(part->GetName() + L"<1>");
      assembly.components[part->GetComponentName()] = {};
    }
  }
  /// The turn about z of a component's placement (its x axis' image is a0, a1).
  double Turn(const wchar_t* component)
  {
    const auto& p = assembly.components[component].placement;
    return std::atan2(p[1], p[0]);
  }
  /// The reference position dialog, shown, gone when closed.
  static CChangeRefPos* ShowDialog()
  {
    auto* dialog = new CChangeRefPos;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
  }
  void Type(CChangeRefPos& dialog, const char* text)
  {
    auto* field = Control<QLineEdit>(dialog, CChangeRefPos::kIdPosition);
    field->selectAll();
    QTest::keyClicks(field, text);
  }

  std::shared_ptr<tvk::cad::Application> application;
  std::wstring studyFolder, base;
};

TEST_F(ReferencePositionTest, ThePositionsMoveTheComponentsAsTheLoopEquationGivesThem)
{
  RunGeometricStudy();
  auto* dialog = ShowDialog();
  QPointer<CChangeRefPos> alive(dialog);
  EXPECT_EQ(dialog->GetLastPosition(), 10);
  EXPECT_EQ(Control<QLabel>(*dialog, CChangeRefPos::kIdLast)->text(), "10");
  EXPECT_TRUE(Texts().empty());  // no loads: nothing to tell

  // Out of range: the last position, the slider at its end.
  Type(*dialog, "99999");
  EXPECT_EQ(Control<QLineEdit>(*dialog, CChangeRefPos::kIdPosition)->text(), "10");
  EXPECT_EQ(Control<QSlider>(*dialog, CChangeRefPos::kIdSlider)->value(), 10);
  EXPECT_NEAR(Turn(L"Manivelle<1>"), 1.0, 1e-8);

  // Position k: the crank turned by k/10 rad, the rocker by φ(k/10) − φ(0).
  for (int k : {5, 3, 8}) {
    SCOPED_TRACE(k);
    Control<QSlider>(*dialog, CChangeRefPos::kIdSlider)->setValue(k);
    EXPECT_EQ(Control<QLineEdit>(*dialog, CChangeRefPos::kIdPosition)->text(), QString::number(k));
    EXPECT_NEAR(Turn(L"Manivelle<1>"), k / 10.0, 1e-8);
    EXPECT_NEAR(Turn(L"Balancier<1>"), RockerAngle(k / 10.0) - RockerAngle(0), 1e-8);
    EXPECT_NEAR(Turn(L"Bati<1>"), 0.0, 1e-12);
  }
  Type(*dialog, "5");
  EXPECT_NEAR(Turn(L"Balancier<1>"), -0.137383805, 1e-8);

  // OK: the assembly stays in position 5 once the dialog is gone, the results are no longer
  // those of this position.
  Control<QPushButton>(*dialog, CHelpDialog::kIdOk)->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  EXPECT_NEAR(Turn(L"Manivelle<1>"), 0.5, 1e-8);
  EXPECT_NEAR(Turn(L"Balancier<1>"), -0.137383805, 1e-8);
  EXPECT_FALSE(mechanism->AreResultsValid());
  // The parts' own placements are those of position 5: the crank's end at (0.1 cos 0.5, ...).
  auto* pivot = static_cast<CLink*>(mechanism->GetLinks().FindByName(L"Pivot B", TRUE));
  EXPECT_NEAR(pivot->GetPoint().x, 0.1 * std::cos(0.5), 1e-8);
  EXPECT_NEAR(pivot->GetPoint().y, 0.1 * std::sin(0.5), 1e-8);
}

TEST_F(ReferencePositionTest, CancelPutsTheAssemblyBackAndLoadsAfterAGeometricStudyAreToldOnce)
{
  RunGeometricStudy();
  std::wstring weight;
  mechanism->GetLoads().MakeUniqueName(weight);
  mechanism->GetLoads().Add(CLoad::CreateWeight(weight, static_cast<CPart*>(mechanism->GetParts().GetAt(1))));
  auto* dialog = new CChangeRefPos;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], CChangeRefPos::kLoadsNotStaticText);
  Type(*dialog, "7");
  EXPECT_NEAR(Turn(L"Manivelle<1>"), 0.7, 1e-8);
  Control<QPushButton>(*dialog, CHelpDialog::kIdCancel)->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (const wchar_t* component : {L"Manivelle<1>", L"Bielle<1>", L"Balancier<1>"}) {
    EXPECT_EQ(assembly.components[component].placement, (ScriptedAssembly::Component{}.placement)) << component;
  }
  EXPECT_TRUE(mechanism->AreResultsValid());
  EXPECT_EQ(Texts().size(), 1u);
}

// A negative position typed key by key: "-" stays as typed (a number begun), "-3" is negative
// and becomes 0, so OK changes nothing; the assembly is back at the first position.
TEST_F(ReferencePositionTest, MinusThenThreeIsANegativePositionThatBecomesTheFirst)
{
  RunGeometricStudy();
  auto* dialog = ShowDialog();
  QPointer<CChangeRefPos> alive(dialog);
  auto* field = Control<QLineEdit>(*dialog, CChangeRefPos::kIdPosition);
  Type(*dialog, "4");
  EXPECT_NEAR(Turn(L"Manivelle<1>"), 0.4, 1e-8);
  field->selectAll();
  QTest::keyClicks(field, "-");
  EXPECT_EQ(field->text(), "-");
  QTest::keyClicks(field, "3");
  EXPECT_EQ(field->text(), "0");
  EXPECT_EQ(Control<QSlider>(*dialog, CChangeRefPos::kIdSlider)->value(), 0);
  EXPECT_NEAR(Turn(L"Manivelle<1>"), 0.0, 1e-8);
  Control<QPushButton>(*dialog, CHelpDialog::kIdOk)->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  EXPECT_TRUE(mechanism->AreResultsValid());  // position 0: nothing changed
}

TEST_F(ReferencePositionTest, ATableTooShortMovesNothing)
{
  BuildFourBar();
  auto* pivot = static_cast<CLink*>(mechanism->GetLinks().FindByName(L"Pivot B", TRUE));
  const CTvkPoint3d before = pivot->GetPoint();
  CTvkTable table;
  table.SetFieldNumber(12);
  const double row[12] = {1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 7; ++i) table.AddRecord(row);  // 4 parts and 4 links need 8
  EXPECT_FALSE(mechanism->SetPositionsFromTable(table));
  EXPECT_EQ(pivot->GetPoint().x, before.x);
  EXPECT_EQ(pivot->GetPoint().y, before.y);
  table.AddRecord(row);
  EXPECT_TRUE(mechanism->SetPositionsFromTable(table));
}

}  // namespace
}  // namespace tvk_model_test
