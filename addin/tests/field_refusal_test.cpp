// Numbers that cannot be used, typed in the link and load pages, the gravity dialog and the
// calculation window, offscreen: each is refused at Finish, OK or "Calcul" with a message
// naming its field, the window stays open and nothing is added, changed or computed.
#include "addin/bridge/analyze_condition.h"
#include "addin/model/collections.h"
#include "addin/model/gravity.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "addin/tests/condition_fixtures.h"
#include "addin/tests/dialog_controls.h"
#include "addin/tests/four_bar_builder.h"
#include "addin/ui/dlg_link_options.h"
#include "addin/ui/export_vk_dialog.h"
#include "addin/ui/field_messages.h"
#include "addin/ui/link_define_sheet.h"
#include "addin/ui/link_kind_pages.h"
#include "addin/ui/load_data_pages.h"
#include "addin/ui/load_define_sheet.h"
#include "addin/ui/load_gravity_dialog.h"
#include "addin/ui/load_spring_dialog.h"
#include "addin/ui/options_for_avi.h"
#include "calcwindow/calcul/calc_cfg_page.h"
#include "numeric_controls/control_id.h"
#include "numeric_controls/double_edit.h"
#include "platform/tests/config_home.h"
#include "platform/tests/qt_test_app.h"
#include "platform/ui/message_service.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace torvik_10102006;
using namespace tvk_model_test;

namespace {

namespace fs = std::filesystem;

// The windows of the table.
enum class Window { GearPage, HelicalPage, ForcePage, MotorPage, JackPage, SpringPage, Gravity, Calculation };

std::wstring NotANumber(const std::wstring& field) { return FieldMessage(kFieldNotANumberText, field); }
std::wstring NotFinite(const std::wstring& field) { return FieldMessage(kFieldNotFiniteText, field); }
std::wstring Range(const std::wstring& field, const kinomat::FieldRange& range)
{
  return kinomat::RangeMessage(field, range);
}

// The mechanism a sheet needs: three parts, a pivot between the first two, two anchors picked
// in the CAD model; the calculation conditions over it read from a kinematic study.
class FieldRefusalTest : public ConditionTest {
 protected:
  FieldRefusalTest()
  {
    UseFreshConfigHome();
    previousMessages = tvk::ui::SetMessageService(messages);
    kinomat::CalcSeams seams;
    seams.runDialog = [](QDialog&) { return 1; };
    previousSeams = kinomat::SetCalcSeams(seams);
    for (const wchar_t* name : {L"Bâti", L"Manivelle", L"Piston"}) {
      CPart* part = tvk_four_bar::AddPart(*mechanism, name);
      part->SetComponentName(std::wstring(name) + L"-1");
      parts.push_back(part);
    }
    pivot = static_cast<CLink*>(mechanism->GetLinks().Add(std::make_shared<CLink>()));
    pivot->SetName(L"Pivot1");
    pivot->SetKind(14, FALSE);
    pivot->SetPart(0, parts[0]);
    pivot->SetPart(1, parts[1]);
    assembly.unit = LengthUnit{0.001, L"mm"};
    for (const wchar_t* name : {L"Arête1@Piston-1", L"Arête2@Bâti-1"}) assembly.entities[name] = EntityGeometry{};
    assembly.pointResults = {{0.3, 0.0, 0.0}, {0.42, 0.0, 0.0}};
  }
  ~FieldRefusalTest() override
  {
    if (CLinkDefineSheet* sheet = CLinkDefineSheet::GetOpen()) delete sheet;
    if (CLoadDefineSheet* sheet = CLoadDefineSheet::GetOpen()) delete sheet;
    delete calculation.data();
    kinomat::SetCalcSeams(previousSeams);
    tvk::ui::SetMessageService(previousMessages);
  }

  static void Click(QWidget& window, int id) { ASSERT_TRUE(tvk_dialog_test::Click(window, id)) << id; }
  static void Pick(QWidget& typePage, int button)
  {
    auto* kind = typePage.findChild<QToolButton*>(QString::number(button));
    ASSERT_NE(kind, nullptr) << button;
    kind->click();
  }

  // A link sheet on a new link, on the data page of the kind of that button.
  CLinkDataPage* LinkPage(int button)
  {
    CLinkDefineSheet* sheet = CLinkDefineSheet::Open(true, nullptr);
    sheet->SetLink(new CLink, false);
    Pick(sheet->GetTypePage(), button);
    Click(*sheet, CModelessSheet::kIdWizardNext);
    // The tree's selection grows by one part a pick, and each pick adds its part.
    sheet->OnTreeCommand(32858, {parts[1]});
    sheet->OnTreeCommand(32858, {parts[1], parts[2]});
    Click(*sheet, CModelessSheet::kIdWizardNext);
    return sheet->GetDataPage();
  }
  // A load sheet on a new load, on the data page of the kind of that button, the objects
  // picked in the tree and the entities in the CAD model.
  CLoadDataPage* LoadPage(int button, const std::vector<CTvkObject*>& objects,
                          const std::vector<std::wstring>& entities = {})
  {
    CLoadDefineSheet* sheet = CLoadDefineSheet::Open(nullptr);
    auto* load = new CLoad;
    load->SetName(L"Effort1");
    sheet->SetLoad(load, false);
    Pick(sheet->GetTypePage(), button);
    Click(*sheet, CModelessSheet::kIdWizardNext);
    for (CTvkObject* object : objects) sheet->OnTreeCommand(32858, {object});
    Click(*sheet, CModelessSheet::kIdWizardNext);
    if (!entities.empty()) {
      assembly.selectedEntities = entities;
      sheet->OnTreeCommand(32791, {});
    }
    return sheet->GetDataPage();
  }
  // The calculation window over the conditions of the kinematic study.
  CCalculCfgPage* CalculationWindow()
  {
    condition = MakeCondition(1);
    condition->LoadConditions();
    calculation = static_cast<CCalculCfgPage*>(DoCalculation(nullptr, condition.get(), nullptr));
    return calculation.data();
  }

  std::vector<CPart*> parts;
  CLink* pivot = nullptr;
  std::unique_ptr<CTvkAnalyzeCondition> condition;
  QPointer<CCalculCfgPage> calculation;
  std::shared_ptr<tvk::ui::MessageService> previousMessages;
  kinomat::CalcSeams previousSeams;
};

TEST_F(FieldRefusalTest, ANumberThatCannotBeUsedIsRefusedNamingItsField)
{
  // The kinematic study the window opens: 36 positions over 1 s.
  std::ifstream example(TORVIK_SOURCE_DIR "/examples/four-bar/four-bar-kinematic.vsc", std::ios::binary);
  std::stringstream study;
  study << example.rdbuf();
  WriteText(".vsc", study.str());
  const std::string savedStudy = ReadText(".vsc");
  ASSERT_FALSE(savedStudy.empty());
  mechanism->GetLoads().GetGravity().SetVector(CTvkVector3d(0, -9.81, 0));

  const std::wstring duration = L"Durée du mouvement (sec)";
  const std::wstring kTooSmall = L"La valeur est trop petite !", kTooLarge = L"La valeur est trop grande !",
                     kNotAnInteger = L"Saisissez un nombre entier, S.V.P. !";
  const std::vector<std::wstring> jackAnchors = {L"Arête2@Bâti-1", L"Arête1@Piston-1"};
  struct Case {
    Window window;
    int field;
    const char* text;
    std::wstring message;
  };
  const Case cases[] = {
      // The link pages: the gear pair's angles and teeth, the helical link's pitch.
      {Window::GearPage, CPignonRoueDataPage::kIdPressure, "abc", NotANumber(L"Angle de pression")},
      {Window::GearPage, CPignonRoueDataPage::kIdHelix, "1e308*10", NotFinite(L"Angle d'hélice")},
      {Window::GearPage, CPignonRoueDataPage::kIdTeeth1, "abc", NotANumber(L"Nombre de dents de la roue I")},
      {Window::HelicalPage, CHelicoidaleDataPage::kIdPitch, "abc", NotANumber(L"Pas du filet")},
      // The load pages: a force's direction, a torque, a thrust, a spring.
      {Window::ForcePage, CInconnuDataPage::kIdRx, "abc", NotANumber(L"Résultante X")},
      {Window::ForcePage, CInconnuDataPage::kIdMz, "2*", NotANumber(L"Moment Z")},
      {Window::MotorPage, CMoteurDataPage::kIdTorque, "abc", NotANumber(L"Couple")},
      {Window::MotorPage, CMoteurDataPage::kIdTorque, "", NotANumber(L"Couple")},
      {Window::JackPage, CVerinDataPage::kIdThrust, "abc", NotANumber(L"Poussée")},
      {Window::JackPage, CVerinDataPage::kIdThrust, "-5", CVerinDataPage::kBadThrust},
      {Window::JackPage, CVerinDataPage::kIdThrust, "0", CVerinDataPage::kBadThrust},
      {Window::SpringPage, CRessortVarDataPage::kIdFreeLength, "abc", NotANumber(L"Longueur libre")},
      {Window::SpringPage, CRessortVarDataPage::kIdCoefficient, "-5", CRessortVarDataPage::kBadStiffness},
      {Window::SpringPage, CRessortVarDataPage::kIdCoefficient, "0", CRessortVarDataPage::kBadStiffness},
      // The gravity dialog.
      {Window::Gravity, 1128, "abc", NotANumber(CDlgGravity::FieldName(0))},
      {Window::Gravity, 1130, "-1e308*10", NotFinite(CDlgGravity::FieldName(2))},
      {Window::Gravity, 1129, " ", NotANumber(CDlgGravity::FieldName(1))},
      // The calculation window: the number of positions and the duration of a kinematic study,
      // refused with the edits' own texts; a duration that is no number is named.
      {Window::Calculation, CCalculCfgPage::IDC_POSITIONS, "-5", kTooSmall},
      {Window::Calculation, CCalculCfgPage::IDC_POSITIONS, "abc", kNotAnInteger},
      {Window::Calculation, CCalculCfgPage::IDC_POSITIONS, "100001", kTooLarge},
      {Window::Calculation, CCalculCfgPage::IDC_DURATION, "-1", kTooSmall},
      {Window::Calculation, CCalculCfgPage::IDC_DURATION, "abc", NotANumber(duration)},
      {Window::Calculation, CCalculCfgPage::IDC_DURATION, "1e308*10", NotFinite(duration)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.field));
    // The window open where the field shows; the button that uses the values.
    QWidget* window = nullptr;
    QWidget* fields = nullptr;
    std::function<void()> press;
    std::unique_ptr<CDlgGravity> gravity;
    switch (c.window) {
      case Window::GearPage:
      case Window::HelicalPage: {
        fields = LinkPage(c.window == Window::GearPage ? 17714 : 17713);
        ASSERT_NE(fields, nullptr);
        if (c.field == CPignonRoueDataPage::kIdTeeth1) {
          // The counts of teeth give the radii and the module.
          auto* gear = dynamic_cast<CPignonRoueDataPage*>(fields);
          ASSERT_NE(gear, nullptr);
          gear->SetDefinitionMode(1);
          gear->SetCentreDistance(60);
          *fields->findChild<CIntegerEdit*>(QString::number(CPignonRoueDataPage::kIdTeeth1)) = L"20";
          *fields->findChild<CIntegerEdit*>(QString::number(CPignonRoueDataPage::kIdTeeth2)) = L"40";
          gear->ShowTeethMode(true);
        }
        window = CLinkDefineSheet::GetOpen();
        press = [window] { Click(*window, CModelessSheet::kIdWizardFinish); };
        break;
      }
      case Window::ForcePage:
      case Window::MotorPage:
      case Window::JackPage:
      case Window::SpringPage: {
        if (c.window == Window::ForcePage) fields = LoadPage(17724, {parts[2]});
        if (c.window == Window::MotorPage) fields = LoadPage(17723, {pivot});
        if (c.window == Window::JackPage) fields = LoadPage(17722, {parts[0], parts[2]}, jackAnchors);
        if (c.window == Window::SpringPage) fields = LoadPage(17741, {parts[0], parts[2]}, jackAnchors);
        ASSERT_NE(fields, nullptr);
        window = CLoadDefineSheet::GetOpen();
        press = [window] { Click(*window, CModelessSheet::kIdWizardFinish); };
        break;
      }
      case Window::Gravity:
        gravity = std::make_unique<CDlgGravity>(mechanism->GetLoads());
        gravity->show();
        window = fields = gravity.get();
        press = [&gravity] { gravity->OnCommand(CHelpDialog::kIdOk); };
        break;
      case Window::Calculation:
        window = fields = CalculationWindow();
        ASSERT_NE(window, nullptr);
        press = [window] {
          kinomat::FindControl<QPushButton>(window, CCalculCfgPage::IDC_RUN)->click();
          QCoreApplication::processEvents();
        };
        break;
    }
    auto* edit = kinomat::FindControl<QLineEdit>(fields, c.field);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isVisibleTo(window));
    ASSERT_TRUE(edit->isEnabled());
    edit->setText(QString::fromUtf8(c.text));
    const std::size_t mark = Texts().size();
    press();
    const std::vector<std::wstring> texts = Texts();
    ASSERT_EQ(texts.size(), mark + 1);
    EXPECT_EQ(texts.back(), c.message);
    // Still open, nothing added, changed or computed.
    EXPECT_TRUE(window->isVisible() || c.window == Window::Calculation);
    EXPECT_EQ(mechanism->GetLinks().GetCount(), 1);
    EXPECT_EQ(mechanism->GetLoads().GetCount(), 0);
    EXPECT_EQ(mechanism->GetLoads().GetGravity().GetVector().y, -9.81);
    if (c.window == Window::Calculation) {
      EXPECT_FALSE(calculation->IsRunning());
      EXPECT_FALSE(fs::exists(folder / "study.trs"));
      EXPECT_EQ(ReadText(".vsc"), savedStudy);
    }
    // Closed without keeping anything.
    if (CLinkDefineSheet* sheet = CLinkDefineSheet::GetOpen()) delete sheet;
    if (CLoadDefineSheet* sheet = CLoadDefineSheet::GetOpen()) delete sheet;
    delete calculation.data();
    condition.reset();
  }
}

TEST_F(FieldRefusalTest, TheSpringFrictionVideoAndExportDialogsRefuseWhatCannotBeUsedAndKeepZeroWhereItMeansNone)
{
  enum Dialog { Spring, Friction, Video, Export };
  struct Case {
    Dialog dialog;  // the spring's drawing, the friction of a pivot, the video's options, the export
    std::vector<std::pair<int, const char*>> typed;
    std::wstring message;  // empty: accepted
  };
  const Case cases[] = {
      // Any number is taken, shown or not: a helix that cannot be drawn is not drawn.
      {Spring, {{CDlgRessort::kIdOuter, "0"}}, L""},
      {Spring, {{CDlgRessort::kIdWire, "-5"}}, L""},
      {Spring, {{CDlgRessort::kIdOuter, "abc"}}, NotANumber(L"De")},
      {Spring, {{CDlgRessort::kIdTurns, "abc"}}, NotANumber(CDlgRessort::kTurnsField)},
      {Spring, {{CDlgRessort::kIdTurns, "0"}}, L""},
      // A new spring's values, shown: accepted.
      {Spring, {{CDlgRessort::kIdOuter, "0"}, {CDlgRessort::kIdWire, "0"}, {CDlgRessort::kIdTurns, "0"}}, L""},
      {Spring, {{CDlgRessort::kIdOuter, "20"}, {CDlgRessort::kIdWire, "2"}, {CDlgRessort::kIdTurns, "8"}}, L""},
      // The helix not shown: no diameter and no turns yet, but still numbers.
      {Spring,
       {{CDlgRessort::kIdShow, ""}, {CDlgRessort::kIdOuter, "0"}, {CDlgRessort::kIdWire, "0"}, {CDlgRessort::kIdTurns, "0"}},
       L""},
      {Spring, {{CDlgRessort::kIdShow, ""}, {CDlgRessort::kIdOuter, "abc"}}, NotANumber(L"De")},
      {Friction, {{CDlgLinkOptions::kIdRadius, "-5"}}, Range(L"Rayon équivalent", kinomat::kNotNegative)},
      {Friction, {{CDlgLinkOptions::kIdViscous, "abc"}}, NotANumber(L"Coefficient de frottement visqueux")},
      {Friction, {{CDlgLinkOptions::kIdDry, "1e308*10"}}, NotFinite(L"Coefficient de frottement sec")},
      // No friction: every number at 0.
      {Friction,
       {{CDlgLinkOptions::kIdDry, "0"}, {CDlgLinkOptions::kIdViscous, "0"}, {CDlgLinkOptions::kIdRadius, "0"},
        {CDlgLinkOptions::kIdLength, "0"}},
       L""},
      {Video, {{COptionsForAVI::kIdRate, ""}}, NotANumber(L"Images par seconde")},
      {Video, {{COptionsForAVI::kIdRate, "45"}}, Range(L"Images par seconde", {1e-10, 30.0})},
      {Video, {{COptionsForAVI::kIdRate, "12.5"}}, L""},
      {Export, {{CExportVKDlg::kIdQuality, ""}}, NotANumber(L"Qualité")},
      {Export, {{CExportVKDlg::kIdQuality, "0"}}, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.front().second);
    std::unique_ptr<CHelpDialog> dialog;
    if (c.dialog == Spring) {
      auto spring = std::make_unique<CDlgRessort>();
      spring->SetDrawing(1, 0, 0, 0, 50.0, 20.0, 2.0, 8, 20);
      dialog = std::move(spring);
    } else if (c.dialog == Friction) {
      auto friction = std::make_unique<CDlgLinkOptions>();
      friction->SetFriction(14, 15, 0.1, 0.2, 10.0, 20.0);
      dialog = std::move(friction);
    } else if (c.dialog == Video) {
      dialog = std::make_unique<COptionsForAVI>();
    } else {
      auto exporting = std::make_unique<CExportVKDlg>();
      exporting->SetPath((folder / "mechanism.vk").wstring());
      exporting->SetQuality(80);
      dialog = std::move(exporting);
    }
    dialog->show();
    for (const auto& [id, text] : c.typed) {
      if (id == CDlgRessort::kIdShow) {  // unticked
        kinomat::FindControl<QCheckBox>(dialog.get(), id)->setChecked(false);
        continue;
      }
      auto* edit = kinomat::FindControl<QLineEdit>(dialog.get(), id);
      ASSERT_NE(edit, nullptr) << id;
      edit->setText(QString::fromUtf8(text));
    }
    const std::size_t mark = Texts().size();
    dialog->OnCommand(CHelpDialog::kIdOk);
    if (c.message.empty()) {
      EXPECT_EQ(Texts().size(), mark);
      const int accepted = c.dialog == Video ? COptionsForAVI::kIdOk : c.dialog == Export ? CExportVKDlg::kIdExport : 1;
      EXPECT_EQ(dialog->result(), accepted);
      if (auto* exporting = dynamic_cast<CExportVKDlg*>(dialog.get())) {
        EXPECT_EQ(exporting->GetQuality(), 0);  // the lowest quality, kept
      }
      if (auto* video = dynamic_cast<COptionsForAVI*>(dialog.get())) {
        EXPECT_EQ(video->GetRate(), 12.5);
      }
      continue;
    }
    ASSERT_EQ(Texts().size(), mark + 1);
    EXPECT_EQ(Texts().back(), c.message);
    EXPECT_TRUE(dialog->isVisible());
    // The values of before, untouched.
    if (auto* spring = dynamic_cast<CDlgRessort*>(dialog.get())) {
      int show = 0, type = 0, end = 0, turns = 0, quality = 0;
      std::int32_t colour = 0;
      double freeLength = 0, outer = 0, wire = 0;
      spring->GetDrawing(show, type, end, colour, freeLength, outer, wire, turns, quality);
      EXPECT_EQ(outer, 20.0);
      EXPECT_EQ(wire, 2.0);
      EXPECT_EQ(turns, 8);
    } else if (auto* friction = dynamic_cast<CDlgLinkOptions*>(dialog.get())) {
      double dry = 0, viscous = 0, radius = 0, length = 0;
      friction->GetFriction(dry, viscous, radius, length);
      EXPECT_EQ(radius, 10.0);
      EXPECT_EQ(viscous, 0.2);
    } else if (auto* video = dynamic_cast<COptionsForAVI*>(dialog.get())) {
      EXPECT_EQ(video->GetRate(), COptionsForAVI::kDefaultRate);
    } else if (auto* exporting = dynamic_cast<CExportVKDlg*>(dialog.get())) {
      EXPECT_EQ(exporting->GetQuality(), 80);
    }
  }
}

}  // namespace
