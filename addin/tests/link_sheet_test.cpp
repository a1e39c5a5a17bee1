// The link definition sheet offscreen, controls found by identifier: the kind buttons in a
// grid, the name proposal and the parts checks, the data page's modes, frame and checks,
// Finish handing a new link to its collection, Cancel deleting it or restoring a modified
// one byte for byte, the frame and mode carried to a new kind's page, and what the sheet edits
// kept from deletions and rebuilds while it is open.
#include "addin/host/dialog_service.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/object_guard.h"
#include "addin/model/options.h"
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "addin/tests/model_fixtures.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/delete_confirmation.h"
#include "addin/ui/dlg_link_options.h"
#include "addin/cad/entity_analyser.h"
#include "addin/services/advice.h"
#include "addin/services/displaylist.h"
#include "addin/ui/link_contact_pages.h"
#include "addin/ui/link_data_page.h"
#include "addin/ui/modal_runner.h"
#include "numeric_controls/browse_button.h"
#include "addin/cad/document_assembly.h"
#include "addin/ui/link_define_sheet.h"
#include "addin/ui/link_kind_pages.h"
#include "addin/linksloads/linkkinds.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/edit_rules.h"
#include "numeric_controls/field_check.h"
#include "numeric_controls/inplace_edit.h"
#include "lumetra/globject.h"
#include "lumetra/glshapes.h"
#include "platform/cad/interfaces.h"
#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "platform/tests/qt_test_app.h"
#include "platform/texts/encoding.h"
#include "platform/ui/message_service.h"
#include "shared/controls/buttonst.h"
#include "shared/pictures/pictures.h"
#include "dialog_controls.h"
#include "out_of_context.h"
#include "shared/pictures/pictures.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <cstring>
#include <numbers>
#include <filesystem>
#include <fstream>
#include <functional>

#include <map>
#include <set>

using namespace torvik_10102006;
using namespace tvk_model_test;

namespace {

// The tree as far as the sheet sees it: an inserted object joins its collection.
class InsertingTree : public RecordingNotifier {
 public:
  explicit InsertingTree(CMechanism*& mechanism) : m_mechanism(mechanism) {}
  void Send(std::uint32_t code, CTvkObject* object) override
  {
    RecordingNotifier::Send(code, object);
    if (code == kCmdInsertItem && m_mechanism != nullptr && !m_mechanism->GetLinks().Holds(object)) {
      m_mechanism->GetLinks().AddItem(object);
    }
  }

 private:
  CMechanism*& m_mechanism;
};

class LinkSheetTest : public ModelTest {
 protected:
  LinkSheetTest() : tree(mechanismPointer)
  {
    mechanismPointer = mechanism.get();
    context.notifier = &tree;
    for (const wchar_t* name : {L"Bâti", L"Manivelle", L"Bielle"}) {
      auto* part = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
      part->SetName(name);
      part->SetComponentName(std::wstring(name) + L"-1");
      parts.push_back(part);
    }
    // Two mates between the crank and the rod; every analysis finds one frame.
    assembly.mates[{L"Manivelle-1", L"Bielle-1"}] = {L"Coïncidence1", L"Concentrique1"};
    LinkRecord record{};
    record[0] = 0.1, record[1] = 0.2, record[2] = 0.3;
    // Axes X = (0, 1, 0), Y = (-1, 0, 0), Z = (0, 0, 1), as rows.
    const double axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(std::begin(axes), std::end(axes), record.begin() + 3);
    assembly.linkResults = {record};
  }

  ~LinkSheetTest() override
  {
    if (CLinkDefineSheet* sheet = CLinkDefineSheet::GetOpen()) delete sheet;
    mechanismPointer = nullptr;
  }

  // A sheet on a new link, as the link collection opens it.
  CLinkDefineSheet* OpenOnNewLink()
  {
    CLinkDefineSheet* sheet = CLinkDefineSheet::Open(true, nullptr);
    auto link = std::make_unique<CLink>();
    sheet->SetLink(link.release(), false);
    return sheet;
  }

  static QPushButton* Button(QWidget& window, int id) { return window.findChild<QPushButton*>(QString::number(id)); }
  static void Click(QWidget& window, int id)
  {
    QPushButton* button = Button(window, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  // Chooses the kind by its button, goes to the parts page, picks two parts and goes on.
  void ToDataPage(CLinkDefineSheet& sheet, int button, CPart* part1, CPart* part2)
  {
    auto* kind = sheet.GetTypePage().findChild<QToolButton*>(QString::number(button));
    ASSERT_NE(kind, nullptr);
    kind->click();
    Click(sheet, CModelessSheet::kIdWizardNext);
    // Picked one after the other, the second added to the tree's selection.
    sheet.OnTreeCommand(32858, {part1});
    sheet.OnTreeCommand(32858, {part1, part2});
    Click(sheet, CModelessSheet::kIdWizardNext);
  }
  std::vector<std::wstring> Texts() const
  {
    std::vector<std::wstring> texts;
    for (const auto& message : messages->Messages()) texts.push_back(message.text);
    return texts;
  }
  // A gear page's tangency as a gear read back gives it: its radios are never the user's. The
  // data typed by hand (mode 2) leaves the page's picks and mates as they are.
  static void GiveTangency(CPignonRoueDataPage& page, bool external)
  {
    CPignonRoueData gear;
    gear.SetDefinitionMode(2);
    gear.SetExternal(external ? 1 : 0);
    page.LoadFromData(gear);
  }
  static QString Cell(CLinkDataPage& page, int row, int column)
  {
    auto* grid = page.findChild<QTableWidget*>(QString::number(CReferPage::kIdGrid));
    return grid != nullptr && grid->item(row, column) != nullptr ? grid->item(row, column)->text() : QString();
  }

  CMechanism* mechanismPointer = nullptr;
  InsertingTree tree;
  std::vector<CPart*> parts;
};

}  // namespace

TEST_F(LinkSheetTest, TheKindPageShowsTwentyTwoKindsInFiveRowsOfFive)
{
  CLinkDefineSheet* sheet = OpenOnNewLink();
  ASSERT_EQ(sheet, CLinkDefineSheet::GetOpen());
  EXPECT_EQ(sheet->objectName(), QString("CLinkDefineSheet"));
  EXPECT_EQ(sheet->windowTitle(), QString::fromUtf8("Ajout de la liaison"));
  EXPECT_EQ(sheet->GetActivePage()->objectName(), QString("18117"));
  CTypeBarCtrl* bar = sheet->GetTypePage().Bar();
  ASSERT_NE(bar, nullptr);
  std::set<int> rows, columns;
  for (int i = 0; i < 22; ++i) {
    QToolButton* button = bar->Button(i);
    ASSERT_NE(button, nullptr) << i;
    EXPECT_TRUE(tvk_dialog_test::ShowsAPicture(*button)) << "kind button " << i;
    rows.insert(button->y());
    columns.insert(button->x());
  }
  EXPECT_EQ(bar->Button(22), nullptr);
  // The buttons' pictures come from the picture set's link kind bar.
  EXPECT_EQ(sheet->GetTypePage().KindPictures().toImage(),
            pictures::Bitmap(pictures::PictureOwner::Torvik, 17949).toImage());
  EXPECT_EQ(rows.size(), 5u);
  EXPECT_EQ(columns.size(), 5u);
  // More than twenty kinds: pictures without texts, each button the page's share.
  for (int i = 0; i < 22; ++i) EXPECT_TRUE(bar->Button(i)->text().isEmpty()) << i;
  EXPECT_EQ(bar->Button(0)->width(), 420 / 5);
  EXPECT_EQ(bar->Button(0)->height(), 330 / 5);
  EXPECT_EQ(bar->Button(0)->toolTip(), QString("Ponctuelle"));
  EXPECT_EQ(bar->Button(21)->toolTip(), QString("Encastrement"));
  EXPECT_EQ(Button(*sheet, CModelessSheet::kIdCancel)->text(), QString("Terminer"));
  EXPECT_FALSE(Button(*sheet, CModelessSheet::kIdOptions)->isVisibleTo(sheet));
  // Kind 9 until another is chosen.
  EXPECT_EQ(sheet->GetTypePage().GetSelectedKind(), 9);
}

TEST_F(LinkSheetTest, ThePartsPageProposesAFreeNameAndChecksNameAndParts)
{
  auto existing = std::make_shared<CLink>();
  existing->SetName(L"Pivot1");
  mechanism->GetLinks().Add(existing);
  CLinkDefineSheet* sheet = OpenOnNewLink();
  sheet->GetTypePage().findChild<QToolButton*>("17712")->click();  // Pivot
  Click(*sheet, CModelessSheet::kIdWizardNext);
  ASSERT_EQ(sheet->GetActivePage()->objectName(), QString("17782"));
  EXPECT_EQ(Button(*sheet, CModelessSheet::kIdCancel)->text(), QString("Annuler"));
  auto* name = sheet->findChild<QLineEdit*>(QString::number(CLinkPartPage::kIdName));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), QString("Pivot2"));

  // The checks, in order: the name, then both parts.
  name->setText("Pivot1");
  Click(*sheet, CModelessSheet::kIdWizardNext);
  name->setText("Pivot2");
  Click(*sheet, CModelessSheet::kIdWizardNext);
  sheet->OnTreeCommand(32858, {parts[1]});
  Click(*sheet, CModelessSheet::kIdWizardNext);
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{CLinkDefineSheet::kNameUsed, CLinkDefineSheet::kPartsMissing,
                                                 CLinkDefineSheet::kPartsMissing}));
  EXPECT_EQ(sheet->GetActivePage()->objectName(), QString("17782"));
  EXPECT_EQ(sheet->GetDataPage(), nullptr);
}

// Parts picked in the tree one after the other are added, two at most; a part picked while a
// row is selected takes its place; a part listed already or not a part changes nothing.
TEST_F(LinkSheetTest, PartsPickedOneAfterTheOtherAreAddedUpToTwo)
{
  CLinkDefineSheet* sheet = OpenOnNewLink();
  sheet->GetTypePage().findChild<QToolButton*>("17712")->click();  // Pivot
  Click(*sheet, CModelessSheet::kIdWizardNext);
  auto* list = sheet->findChild<CSymbolList*>(QString::number(CLinkPartPage::kIdParts));
  ASSERT_NE(list, nullptr);
  auto rows = [list] {
    std::vector<std::wstring> texts;
    for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdWString());
    return texts;
  };
  CLinkPartPage& page = sheet->GetPartPage();
  struct Step {
    std::vector<CTvkObject*> selection;
    int selectedRow;  // -1: none
    CPart* part1;
    CPart* part2;
  };
  auto link = std::make_shared<CLink>();
  const Step steps[] = {
      {{parts[0]}, -1, parts[0], nullptr},
      {{parts[1]}, -1, parts[0], parts[1]},            // the selection now holds the second alone
      {{parts[1], parts[2]}, -1, parts[0], parts[1]},  // full: the third waits
      {{parts[0]}, -1, parts[0], parts[1]},            // listed already
      {{link.get()}, -1, parts[0], parts[1]},          // not a part
      {{parts[2]}, 0, parts[2], parts[1]},             // in place of the selected row
  };
  for (const Step& step : steps) {
    list->clearSelection();
    if (step.selectedRow >= 0) list->SetItemSelected(step.selectedRow, true);
    sheet->OnTreeCommand(32858, step.selection);
    EXPECT_EQ(page.GetPart(0), step.part1);
    EXPECT_EQ(page.GetPart(1), step.part2);
    std::vector<std::wstring> expected{step.part1->GetName()};
    if (step.part2 != nullptr) expected.push_back(step.part2->GetName());
    EXPECT_EQ(rows(), expected);
  }
  // Both there: the sheet goes on to the data page without a word.
  Click(*sheet, CModelessSheet::kIdWizardNext);
  EXPECT_TRUE(Texts().empty());
  EXPECT_NE(sheet->GetDataPage(), nullptr);
}

TEST_F(LinkSheetTest, ASheetDestroyedAfterItsPartsReadsNoneOfThem)
{
  // The sheet outlives its parts, as when its document closes while it is open: going away,
  // it makes no other page active (the parts page would highlight the freed parts).
  CLinkDefineSheet* sheet = OpenOnNewLink();
  ToDataPage(*sheet, 17712, parts[1], parts[2]);
  ASSERT_NE(sheet->GetDataPage(), nullptr);
  ASSERT_EQ(sheet->GetActivePage(), sheet->GetDataPage());
  mechanism->GetParts().RemoveAt(2);
  mechanism->GetParts().RemoveAt(1);
  parts.resize(1);
  delete sheet;
  EXPECT_EQ(CLinkDefineSheet::GetOpen(), nullptr);
}

// What a pick keeps is what the analysis's first result stands on: by objects, a pivot from
// two holes picked with the frame's top face keeps the two holes; by mates, the mates of
// result 0 among those chosen; a CAD selection with nothing on the two parts leaves no
// object and no frame.
TEST_F(LinkSheetTest, PicksKeepWhatTheFirstResultStandsOn)
{
  CLinkDefineSheet* sheet = OpenOnNewLink();
  ToDataPage(*sheet, 17712, parts[1], parts[2]);
  CLinkDataPage* page = sheet->GetDataPage();
  ASSERT_NE(page, nullptr);
  assembly.resultNames = std::vector<std::vector<std::wstring>>{{L"Concentrique1"}, {L"Coïncidence1"}};
  auto* mates = page->findChild<CSymbolList*>("1055");
  ASSERT_EQ(mates->count(), 2);
  mates->SetItemSelected(0, true);
  mates->SetItemSelected(1, true);
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return !page->GetSelectedMates().empty(); }));
  EXPECT_EQ(page->GetSelectedMates(), std::vector<std::wstring>{L"Concentrique1"});

  for (const wchar_t* name : {L"Tvk1", L"Tvk2"}) assembly.entities[name] = EntityGeometry{1, 0.005, L"Bielle-1"};
  assembly.entities[L"Tvk3"] = EntityGeometry{2, 0.0, L"Manivelle-1"};
  assembly.resultNames = std::vector<std::vector<std::wstring>>{{L"Tvk1", L"Tvk2"}, {L"Tvk3"}};
  page->findChild<QRadioButton*>("1048")->click();
  assembly.selectedEntities = {L"Tvk3", L"Tvk1", L"Tvk2"};
  page->OnSelectionChanged();
  EXPECT_EQ(page->GetEntityNames(), (std::vector<std::wstring>{L"Tvk1", L"Tvk2"}));
  auto* objects = page->findChild<CSymbolList*>("1054");
  ASSERT_EQ(objects->count(), 3);
  int ticked = 0;
  for (int i = 0; i < objects->count(); ++i) ticked += objects->IsItemChecked(i) ? 1 : 0;
  EXPECT_EQ(ticked, 2);
  ASSERT_NE(page->GetFrameSymbol(), nullptr);
  EXPECT_TRUE(page->GetFrameSymbol()->IsVisible());

  // Nothing of the two parts in the CAD selection: no object, no frame.
  assembly.selectedEntities.clear();
  page->OnSelectionChanged();
  EXPECT_EQ(objects->count(), 0);
  EXPECT_TRUE(page->GetEntityNames().empty());
  EXPECT_FALSE(page->GetFrameSymbol()->IsVisible());
}

// A kind page widens the sheet to its cover's width + 20 while active and gives the narrow
// width back when it lets go; the plain joints' page leaves the width alone. The bottom line
// and the buttons follow the width.
TEST_F(LinkSheetTest, AKindPageWidensTheSheetWhileActive)
{
  for (int button : {17712, 17705}) {
    SCOPED_TRACE(button);
    CLinkDefineSheet* sheet = OpenOnNewLink();
    const int narrow = sheet->width();
    auto* cancel = Button(*sheet, CModelessSheet::kIdCancel);
    const int gap = narrow - cancel->geometry().right();
    ToDataPage(*sheet, button, parts[1], parts[2]);
    CLinkDataPage* page = sheet->GetDataPage();
    ASSERT_NE(page, nullptr);
    auto* cover = page->findChild<QLabel*>("1327");
    EXPECT_EQ(cover != nullptr, button != 17712);
    EXPECT_EQ(page->GetNarrowWidth(), narrow);
    const int wide = cover != nullptr ? cover->width() + 20 : narrow;
    EXPECT_EQ(page->GetWideWidth(), wide);
    EXPECT_EQ(sheet->width(), wide);
    EXPECT_EQ(sheet->width() - cancel->geometry().right(), gap);
    if (cover != nullptr) {
      EXPECT_FALSE(cover->isVisibleTo(page));
    }
    Click(*sheet, CModelessSheet::kIdWizardBack);
    EXPECT_EQ(sheet->width(), narrow);
    EXPECT_EQ(sheet->width() - cancel->geometry().right(), gap);
    delete sheet;
  }
}

TEST_F(LinkSheetTest, FinishHandsTheNewLinkWithItsFrameToItsCollection)
{
  CLinkDefineSheet* sheet = OpenOnNewLink();
  ToDataPage(*sheet, 17712, parts[1], parts[2]);
  CLinkDataPage* page = sheet->GetDataPage();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(sheet->GetActivePage(), page);
  EXPECT_EQ(page->objectName(), QString("18103"));
  EXPECT_TRUE(Button(*sheet, CModelessSheet::kIdWizardFinish)->isVisibleTo(sheet));
  EXPECT_TRUE(Button(*sheet, CModelessSheet::kIdOptions)->isVisibleTo(sheet));
  // With mates, the page starts by mates; nothing chosen yet keeps the sheet open.
  EXPECT_TRUE(page->findChild<QRadioButton*>("1047")->isChecked());
  EXPECT_TRUE(page->findChild<QRadioButton*>("1047")->isEnabled());
  auto* mates = page->findChild<CSymbolList*>("1055");
  ASSERT_EQ(mates->count(), 2);
  Click(*sheet, CModelessSheet::kIdWizardFinish);
  EXPECT_EQ(Texts(), std::vector<std::wstring>{CLinkDataPage::kNoMate});
  EXPECT_EQ(CLinkDefineSheet::GetOpen(), sheet);
  EXPECT_EQ(mechanism->GetLinks().GetCount(), 0);

  mates->SetItemSelected(0, true);
  mates->SetItemSelected(1, true);
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return page->GetSelectedMates().size() == 2; }));
  EXPECT_EQ(Cell(*page, 0, 0), QString("O"));
  EXPECT_EQ(Cell(*page, 0, 1), QString("0.100"));
  EXPECT_EQ(Cell(*page, 1, 2), QString("1.000"));
  EXPECT_EQ(Cell(*page, 2, 1), QString("-1.000"));

  // "ajout répétitif" off: the sheet closes after one link.
  COptions::GetData().repeatAdd = 0;
  QPointer<CLinkDefineSheet> alive(sheet);
  Click(*sheet, CModelessSheet::kIdWizardFinish);
  COptions::GetData().repeatAdd = 1;
  ASSERT_EQ(mechanism->GetLinks().GetCount(), 1);
  auto* link = dynamic_cast<CLink*>(mechanism->GetLinks().GetAt(0));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetName(), L"Pivot1");
  EXPECT_EQ(link->GetKind(), 14);
  EXPECT_EQ(link->GetPartName(0), L"Manivelle");
  EXPECT_EQ(link->GetPartName(1), L"Bielle");
  EXPECT_DOUBLE_EQ(link->GetPoint().z, 0.3);
  EXPECT_EQ(link->GetData()->GetDefinitionMode(), 0);
  EXPECT_EQ(link->GetData()->GetEntityNames(), (std::vector<std::wstring>{L"Coïncidence1", L"Concentrique1"}));
  EXPECT_EQ(tree.Count(kCmdInsertItem, link), 1);
  EXPECT_EQ(CLinkDefineSheet::GetOpen(), nullptr);
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return alive.isNull(); }));
}

TEST_F(LinkSheetTest, WithRepeatedAdditionTheSheetStaysForTheNextLink)
{
  ASSERT_EQ(COptions::GetRepeatAdd(), 1);
  CLinkDefineSheet* sheet = OpenOnNewLink();
  ToDataPage(*sheet, 17712, parts[1], parts[2]);
  auto* mates = sheet->GetDataPage()->findChild<CSymbolList*>("1055");
  mates->SetItemSelected(0, true);
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return !sheet->GetDataPage()->GetSelectedMates().empty(); }));
  Click(*sheet, CModelessSheet::kIdWizardFinish);
  EXPECT_EQ(mechanism->GetLinks().GetCount(), 1);
  EXPECT_EQ(CLinkDefineSheet::GetOpen(), sheet);
  EXPECT_EQ(sheet->GetLink(), nullptr);
  ASSERT_FALSE(tree.notices.empty());
  EXPECT_EQ(tree.notices.back().code, 32776u);
  EXPECT_TRUE(tree.notices.back().posted);
  // The next link: the kind stays, the name follows.
  ASSERT_EQ(CLinkDefineSheet::Open(true, nullptr), sheet);
  EXPECT_EQ(sheet->GetActivePage(), &sheet->GetTypePage());
  sheet->SetLink(new CLink, false);
  EXPECT_EQ(sheet->GetTypePage().GetSelectedKind(), 14);
  Click(*sheet, CModelessSheet::kIdWizardNext);
  EXPECT_EQ(sheet->findChild<QLineEdit*>("1024")->text(), QString("Pivot2"));
}

TEST_F(LinkSheetTest, WithoutMatesOnlyObjectsDefineTheFrame)
{
  CLinkDefineSheet* sheet = OpenOnNewLink();
  ToDataPage(*sheet, 17712, parts[0], parts[1]);  // no mate between the frame and the crank
  CLinkDataPage* page = sheet->GetDataPage();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->findChild<QRadioButton*>("1048")->isChecked());
  EXPECT_FALSE(page->findChild<QRadioButton*>("1047")->isEnabled());
  EXPECT_FALSE(page->findChild<CSymbolList*>("1055")->isVisibleTo(page));
  EXPECT_TRUE(page->findChild<CSymbolList*>("1054")->isVisibleTo(page));
  Click(*sheet, CModelessSheet::kIdWizardFinish);
  EXPECT_EQ(Texts(), std::vector<std::wstring>{CLinkDataPage::kNoObject});
  EXPECT_EQ(CLinkDefineSheet::GetOpen(), sheet);
}

// The freewheels' page asks only for their direction: with nothing chosen to find its frame,
// Finish adds the link (its verification then tells what is missing).
TEST_F(LinkSheetTest, AFreewheelsPageIsAcceptedAsItStands)
{
  for (const int button : {17746, 17745}) {
    mechanism->GetLinks().DeleteAll();
    CLinkDefineSheet* sheet = OpenOnNewLink();
    ToDataPage(*sheet, button, parts[0], parts[1]);  // no mate between the frame and the crank
    ASSERT_NE(sheet->GetDataPage(), nullptr);
    COptions::GetData().repeatAdd = 0;
    Click(*sheet, CModelessSheet::kIdWizardFinish);
    COptions::GetData().repeatAdd = 1;
    EXPECT_TRUE(Texts().empty()) << button;
    EXPECT_EQ(mechanism->GetLinks().GetCount(), 1) << button;
  }
}

TEST_F(LinkSheetTest, AMateChosenAfterOtherPartsMatesWereCollectedGivesItsOwnFrame)
{
  // The four-bar example in the CAD program: the rocker's pivot on the frame, whose axis mate
  // "Coaxialité4" is along the global z.
  std::string error;
  const auto application = tvk::cad::CreateApplication();
  const auto document = application->OpenDoc(TORVIK_SOURCE_DIR "/examples/assemblies/four-bar.tvkasm", &error);
  ASSERT_NE(document, nullptr) << error;
  CDocumentAssembly cad(document);
  context.assembly = &cad;
  std::vector<CPart*> bars;
  for (const wchar_t* name : {L"Balancier", L"Bati", L"Manivelle"}) {
    auto* part = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
    part->SetName(name);
    part->SetComponentName(std::wstring(name) + L"<1>");
    bars.push_back(part);
  }
  CLinkDefineSheet* sheet = OpenOnNewLink();
  ToDataPage(*sheet, 17712, bars[0], bars[1]);
  CLinkDataPage* page = sheet->GetDataPage();
  ASSERT_NE(page, nullptr);
  auto* mates = page->findChild<CSymbolList*>("1055");
  int row = -1;
  for (int i = 0; i < mates->count(); ++i) {
    if (mates->item(i)->text() == QString::fromUtf8("Coaxialité4")) row = i;
  }
  ASSERT_GE(row, 0);
  // Another link recomputed meanwhile (a rebuild while the sheet is open) collected the mates
  // between the frame and the crank.
  std::vector<std::wstring> others;
  ASSERT_TRUE(cad.CollectMates(L"Bati<1>", L"Manivelle<1>", others));
  mates->SetItemSelected(row, true);
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return !page->GetSelectedMates().empty(); }));
  EXPECT_EQ(page->GetSelectedMates(), std::vector<std::wstring>{L"Coaxialité4"});
  // "Base Idéale" shows the frame the link gets: X along the pivot's axis, the global z.
  EXPECT_EQ(Cell(*page, 1, 1), QString("0.000"));
  EXPECT_EQ(Cell(*page, 1, 2), QString("0.000"));
  EXPECT_EQ(std::abs(Cell(*page, 1, 3).toDouble()), 1.0);
  const double shownZ = Cell(*page, 1, 3).toDouble();
  Click(*sheet, CModelessSheet::kIdWizardFinish);
  EXPECT_TRUE(Texts().empty());
  ASSERT_EQ(mechanism->GetLinks().GetCount(), 1);
  const auto* link = dynamic_cast<CLink*>(mechanism->GetLinks().GetAt(0));
  ASSERT_NE(link, nullptr);
  CTvkVector3d x;
  link->GetOrientation().GetVector(0, x);
  EXPECT_NEAR(x.z, shownZ, 1e-12);
  context.assembly = &assembly;
}

TEST_F(LinkSheetTest, InvertingTheAxesNegatesRowsXAndZNeverY)
{
  CLinkDefineSheet* sheet = OpenOnNewLink();
  ToDataPage(*sheet, 17712, parts[1], parts[2]);
  CLinkDataPage* page = sheet->GetDataPage();
  ASSERT_NE(page, nullptr);
  CTvkMatrix3x3 axes;
  const double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  axes.SetValue(rows);
  page->SetFrame(CTvkPoint3d(0, 0, 0), axes);
  page->findChild<QCheckBox*>("1587")->click();
  EXPECT_EQ(page->GetAxesInverted(), 1);
  const auto& v = page->GetFrameValues();
  EXPECT_EQ(v[3], -1.0);  // X
  EXPECT_EQ(v[7], 1.0);   // Y
  EXPECT_EQ(v[11], -1.0); // Z
  EXPECT_EQ(Cell(*page, 1, 1), QString("-1.000"));
  EXPECT_EQ(Cell(*page, 2, 2), QString("1.000"));
  EXPECT_EQ(Cell(*page, 3, 3), QString("-1.000"));
}

TEST_F(LinkSheetTest, OptionsAreHiddenForTheLinearAndFixedLinks)
{
  const struct {
    int button;
    bool options;
  } cases[] = {{17707, false}, {17735, false}, {17712, true}, {17705, true}};
  for (const auto& c : cases) {
    CLinkDefineSheet* sheet = OpenOnNewLink();
    ToDataPage(*sheet, c.button, parts[1], parts[2]);
    ASSERT_NE(sheet->GetDataPage(), nullptr) << c.button;
    EXPECT_EQ(Button(*sheet, CModelessSheet::kIdOptions)->isVisibleTo(sheet), c.options) << c.button;
    delete sheet;
  }
}

TEST_F(LinkSheetTest, ANewKindKeepsTheFrameAndModeFound)
{
  CLinkDefineSheet* sheet = OpenOnNewLink();
  ToDataPage(*sheet, 17712, parts[1], parts[2]);
  CLinkDataPage* first = sheet->GetDataPage();
  ASSERT_NE(first, nullptr);
  auto* mates = first->findChild<CSymbolList*>("1055");
  mates->SetItemSelected(0, true);
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return !first->GetSelectedMates().empty(); }));
  first->findChild<QCheckBox*>("1587")->click();
  const auto values = first->GetFrameValues();
  // Back to the kinds, a slider, and on again: a new page with what was found.
  Click(*sheet, CModelessSheet::kIdWizardBack);
  Click(*sheet, CModelessSheet::kIdWizardBack);
  ToDataPage(*sheet, 17711, parts[1], parts[2]);
  CLinkDataPage* second = sheet->GetDataPage();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(sheet->GetLink()->GetKind(), 16);
  EXPECT_EQ(second->GetAxesInverted(), 1);
  EXPECT_EQ(second->GetDefinitionMode(), 0);
  EXPECT_EQ(second->GetFrameValues(), values);
  EXPECT_EQ(sheet->GetPageCount(), 3);
}

TEST_F(LinkSheetTest, CancelDeletesANewLinkAndRestoresAModifiedOne)
{
  // An addition cancelled leaves nothing: the link goes with the sheet (the sanitizer sees).
  CLinkDefineSheet* sheet = OpenOnNewLink();
  ToDataPage(*sheet, 17712, parts[1], parts[2]);
  Click(*sheet, CModelessSheet::kIdCancel);
  EXPECT_EQ(mechanism->GetLinks().GetCount(), 0);
  EXPECT_EQ(CLinkDefineSheet::GetOpen(), nullptr);

  // A modification cancelled gives back the very bytes of the link.
  auto held = std::make_shared<CLink>();
  CLink* link = held.get();
  mechanism->GetLinks().Add(held);
  link->SetName(L"Pivot1");
  link->SetKind(14, FALSE);
  link->SetPart(0, parts[1]);
  link->SetPart(1, parts[2]);
  link->SetDryFriction(0.2);
  link->GetData()->SetEntityNames({L"Concentrique1"});
  link->Verify();  // its frame from the mate, as the restored link will have it
  const Bytes before = Store(*link);
  sheet = CLinkDefineSheet::Open(true, nullptr);
  sheet->SetLink(link, true);
  EXPECT_EQ(sheet->windowTitle(), QString::fromUtf8("Modification de la liaison"));
  EXPECT_EQ(sheet->GetTypePage().GetSelectedKind(), 14);
  ToDataPage(*sheet, 17711, parts[2], parts[0]);  // another kind and other parts
  ASSERT_NE(sheet->GetDataPage(), nullptr);
  EXPECT_EQ(link->GetKind(), 16);
  Click(*sheet, CModelessSheet::kIdCancel);
  const Bytes after = Store(*link);
  const auto differ = std::mismatch(before.begin(), before.end(), after.begin(), after.end());
  EXPECT_EQ(after, before) << "first difference at byte " << (differ.first - before.begin()) << " of " << before.size();
  EXPECT_EQ(link->GetKind(), 14);
  EXPECT_EQ(mechanism->GetLinks().GetCount(), 1);
}

TEST_F(LinkSheetTest, WhatTheSheetEditsWaitsForItAndWhatGoesAllTheSameClosesIt)
{
  auto added = [this](const wchar_t* name) {
    auto held = std::make_shared<CLink>();
    mechanism->GetLinks().Add(held);
    held->SetName(name);
    held->SetKind(14, FALSE);
    held->SetPart(0, parts[1]);
    held->SetPart(1, parts[2]);
    return held.get();
  };
  CLink* link = added(L"Pivot1");
  const Bytes before = Store(*link);
  CLinkDefineSheet* sheet = CLinkDefineSheet::Open(true, nullptr);
  sheet->SetLink(link, true);
  ToDataPage(*sheet, 17711, parts[1], parts[2]);  // edited in place: another kind
  const std::wstring refusal = CObjectGuard::RefusalText(L"Pivot1", L"Modification de la liaison");

  // The link, a part of it and the rebuilds wait.
  const struct {
    const char* what;
    std::function<void()> attempt;
    std::wstring told;
  } attempts[] = {
      {"the link deleted",
       [&] {
         CDeleteConfirmation confirmation(*mechanism);
         confirmation.SetObjects({link});
         confirmation.Answer(CDeleteConfirmation::kYes);
       },
       refusal},
      {"a part of the link deleted",
       [&] {
         CDeleteConfirmation confirmation(*mechanism);
         confirmation.SetObjects({parts[1]});
         confirmation.Answer(CDeleteConfirmation::kYes);
       },
       CObjectGuard::RefusalText(L"Manivelle", L"Modification de la liaison")},
      {"the links rebuilt", [&] { EXPECT_EQ(mechanism->RebuildLinks(), 1); }, refusal},
      {"the mechanism rebuilt", [&] { EXPECT_EQ(mechanism->Rebuild(TRUE), 1); }, refusal},
      {"the mechanism restored", [&] { EXPECT_EQ(mechanism->Restore(), 0); }, refusal},
  };
  for (const auto& attempt : attempts) {
    const std::size_t shown = messages->Messages().size();
    attempt.attempt();
    ASSERT_EQ(messages->Messages().size(), shown + 1) << attempt.what;
    EXPECT_EQ(messages->Messages().back().text, attempt.told) << attempt.what;
    EXPECT_EQ(mechanism->GetLinks().GetCount(), 1) << attempt.what;
    EXPECT_EQ(mechanism->GetParts().GetCount(), 3) << attempt.what;
  }
  // Cancel restores the link the sheet kept; closed, the sheet holds nothing any more.
  Click(*sheet, CModelessSheet::kIdCancel);
  EXPECT_EQ(Store(*link), before);
  EXPECT_EQ(CObjectGuard::HolderOf(link), nullptr);
  CDeleteConfirmation confirmation(*mechanism);
  confirmation.SetObjects({link});
  confirmation.Answer(CDeleteConfirmation::kYes);
  EXPECT_EQ(mechanism->GetLinks().GetCount(), 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // A link that goes all the same (its mechanism emptied) is dropped at once: the sheet
  // neither restores nor finishes it, draws nothing of it, and closes with a message.
  link = added(L"Pivot2");
  sheet = CLinkDefineSheet::Open(true, nullptr);
  sheet->SetLink(link, true);
  ToDataPage(*sheet, 17712, parts[1], parts[2]);
  const QPointer<CLinkDefineSheet> watched(sheet);
  mechanism->GetLinks().RemoveAt(0);
  EXPECT_EQ(sheet->GetLink(), nullptr);
  sheet->DrawOverlay();
  sheet->OnTreeCommand(32858, {parts[0]});
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
  EXPECT_EQ(CLinkDefineSheet::GetOpen(), nullptr);
  EXPECT_EQ(Texts().back(), L"Un objet de la fenêtre « Modification de la liaison » a été effacé avec son mécanisme : "
                            L"la fenêtre se ferme.");

  // The parts chosen for a new link wait for its sheet too.
  sheet = OpenOnNewLink();
  ToDataPage(*sheet, 17712, parts[1], parts[2]);
  CDeleteConfirmation partDeletion(*mechanism);
  partDeletion.SetObjects({parts[2]});
  partDeletion.Answer(CDeleteConfirmation::kYes);
  EXPECT_EQ(Texts().back(), CObjectGuard::RefusalText(L"Bielle", L"Ajout de la liaison"));
  EXPECT_EQ(mechanism->GetParts().GetCount(), 3);
  Click(*sheet, CModelessSheet::kIdCancel);
}

TEST_F(LinkSheetTest, ALinkThatLoadsUseKeepsItsKind)
{
  auto held = std::make_shared<CLink>();
  CLink* link = held.get();
  mechanism->GetLinks().Add(held);
  link->SetName(L"Glissière1");
  link->SetKind(16, FALSE);
  CLoad load;
  load.SetName(L"Vérin1");
  link->AddLoad(&load);
  CLinkDefineSheet* sheet = CLinkDefineSheet::Open(true, nullptr);
  sheet->SetLink(link, true);
  CTypeBarCtrl* bar = sheet->GetTypePage().Bar();
  int enabled = 0;
  for (int i = 0; i < 22; ++i) enabled += bar->Button(i)->isEnabled() ? 1 : 0;
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(sheet->GetTypePage().GetSelectedKind(), 16);
  link->RemoveLoad(L"Vérin1");
}

// ---- the friction dialog and the presets ----

TEST(LinkOptions, TheRatesFollowTheKindAndShowScaled)
{
  const struct {
    int kind;
    double mu, radius, length;
    const char* translation;
    const char* rotation;
  } cases[] = {
      {14, 1, 10, 20, "0.000e+00", "1.257e-07"},  // 2π·10³·20
      {12, 1, 10, 0, "3.142e-04", "1.571e-07"},   // π·10², ½π·10⁵ (R to the fifth power)
      {16, 1, 10, 20, "1.257e-03", "0.000e+00"},  // 2π·10·20
      {13, 2, 10, 0, "0.000e+00", "1.257e-07"},   // 2π·2·10⁴
      {40, 1, 10, 20, "0.000e+00", "0.000e+00"},
  };
  for (const auto& c : cases) {
    CDlgLinkOptions dialog;
    dialog.SetFriction(c.kind, 14, 0.0, c.mu, c.radius, c.length);
    dialog.show();
    EXPECT_EQ(dialog.GetTranslationText(), tvk::Utf8ToWide(c.translation)) << c.kind;
    EXPECT_EQ(dialog.GetRotationText(), tvk::Utf8ToWide(c.rotation)) << c.kind;
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1338")->text(), QString(c.rotation)) << c.kind;
  }
}

TEST(LinkOptions, TheMaskShowsAndEnablesTheFields)
{
  CDlgLinkOptions dialog;
  dialog.SetFriction(14, 6, 0.3, 1.0, 10.0, 20.0);
  dialog.show();
  EXPECT_FALSE(dialog.findChild<QWidget*>("1261")->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.findChild<QWidget*>("1262")->isEnabled());
  EXPECT_TRUE(dialog.findChild<QWidget*>("1263")->isEnabled());
  EXPECT_FALSE(dialog.findChild<QWidget*>("1264")->isEnabled());
  // OK takes the typed values back; the hidden dry value comes back as given.
  auto* viscous = dialog.findChild<QLineEdit*>("1262");
  viscous->setText("2*3");
  dialog.OnCommand(1);
  double dry = 0, mu = 0, radius = 0, length = 0;
  dialog.GetFriction(dry, mu, radius, length);
  EXPECT_DOUBLE_EQ(dry, 0.3);
  EXPECT_DOUBLE_EQ(mu, 6.0);
  EXPECT_DOUBLE_EQ(radius, 10.0);
  EXPECT_DOUBLE_EQ(length, 20.0);
}

namespace {

// A program folder of that name holding the shipped "Support/Chocs.ini", as the registry
// names it, with fresh settings.
void UsePresetsOf(const char* name)
{
  UseFreshConfigHome();
  const std::filesystem::path folder = std::filesystem::absolute(name);
  std::filesystem::create_directories(folder / "Support");
  std::filesystem::copy_file(std::filesystem::path(TORVIK_SOURCE_DIR) / "addin/support/Chocs.ini",
                             folder / "Support/Chocs.ini", std::filesystem::copy_options::overwrite_existing);
  tvk::settings::SetString(tvk::settings::Scope::User, L"Software\\Brano\\Torvik SolidWorks", L"Current Version", L"v13");
  tvk::settings::SetString(tvk::settings::Scope::Machine, L"Software\\Brano\\Torvik SolidWorks\\v13\\Home", L"DLLPath",
                           folder.wstring());
}

}  // namespace

TEST(LinkOptions, ThePresetsListTheFileBackwardsWithoutNilAndOkGivesThePickedRow)
{
  UsePresetsOf("presets-program");
  CDlgParamChoice dialog;
  dialog.SetPresetKind(3);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QString("Coefficients de restitution"));
  auto* list = dialog.findChild<QTreeWidget*>("1393");
  ASSERT_NE(list, nullptr);
  QStringList rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i) rows << list->topLevelItem(i)->text(0);
  EXPECT_EQ(rows, QStringList({QString::fromUtf8("Pâte"), "Bois / Bois", "Acier / Aluminium", "Acier / Acier"}));
  // Every row ends on a grid line.
  for (int i = 0; i < list->topLevelItemCount(); ++i) EXPECT_TRUE(tvk_dialog_test::RowHasGridLine(list, i)) << i;
  auto* ok = dialog.findChild<QPushButton*>("1");
  // OK is enabled at first.
  EXPECT_TRUE(ok->isEnabled());
  list->topLevelItem(2)->setSelected(true);
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_DOUBLE_EQ(dialog.GetChosenValue(), 0.70);
  list->clearSelection();
  EXPECT_FALSE(ok->isEnabled());
  // A click beside the rows picks none again: OK waits once more.
  list->topLevelItem(1)->setSelected(true);
  EXPECT_TRUE(ok->isEnabled());
  const QPoint below(10, list->visualItemRect(list->topLevelItem(3)).bottom() + 20);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, below);
  EXPECT_FALSE(ok->isEnabled());
}

// OK pressed before any row was picked closes the dialog with the chosen value 0, a filled
// list or an empty one (a section with no key) alike.
TEST(LinkOptions, OkBeforeAnyRowGivesZero)
{
  UsePresetsOf("presets-ok");
  const std::filesystem::path file = std::filesystem::absolute("presets-ok") / "Support/Chocs.ini";
  const struct {
    const char* what;
    const char* content;
    int rows;
  } cases[] = {
      {"filled list", "[Restitution]\r\nAcier=0.8\r\nBois=0.5\r\n", 2},
      {"section with no key", "[Restitution]\r\n[Rebond]\r\nAcier=0.1\r\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
    CDlgParamChoice dialog;
    dialog.SetPresetKind(3);
    dialog.show();
    ASSERT_EQ(dialog.findChild<QTreeWidget*>("1393")->topLevelItemCount(), c.rows);
    auto* ok = dialog.findChild<QPushButton*>("1");
    ASSERT_TRUE(ok->isEnabled());
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetChosenValue(), 0.0);
  }
}

// Every preset line whose value starts with a finite number is listed, and picking it gives
// that number whatever follows (a negative one and a restitution above 1 included); a line starting with no number, or with one too large, is left out and
// named with its file and line.
TEST(LinkOptions, PresetLinesGiveTheNumberTheyStartWithOrAreNamedByFileAndLine)
{
  UsePresetsOf("presets-hostile");
  const std::filesystem::path file = std::filesystem::absolute("presets-hostile") / "Support/Chocs.ini";
  std::ofstream(file, std::ios::trunc) << "[Rebond]\r\nAcier=1e999\r\nBois=abc\r\nVerre=-0.5\r\nLiege= 0.25 \r\n"
                                          "[Restitution]\r\nAcier=1.5\r\nBois=0.5x\r\nPate=0.25\r\n";
  const struct {
    int kind;
    std::vector<std::pair<QString, double>> rows;  // listed, top first, with the value picked
    std::vector<const wchar_t*> named;              // empty: no message
  } cases[] = {
      {2, {{"Liege", 0.25}, {"Verre", -0.5}}, {L"ligne 2 : « Acier=1e999 »", L"ligne 3 : « Bois=abc »"}},
      {3, {{"Pate", 0.25}, {"Bois", 0.5}, {"Acier", 1.5}}, {}},
  };
  for (const auto& c : cases) {
    auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
    const auto previous = tvk::ui::SetMessageService(messages);
    CDlgParamChoice dialog;
    dialog.SetPresetKind(c.kind);
    dialog.show();
    auto* list = dialog.findChild<QTreeWidget*>("1393");
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(c.rows.size())) << c.kind;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      QTreeWidgetItem* row = list->topLevelItem(static_cast<int>(i));
      EXPECT_EQ(row->text(0), c.rows[i].first) << c.kind;
      list->clearSelection();
      row->setSelected(true);
      EXPECT_DOUBLE_EQ(dialog.GetChosenValue(), c.rows[i].second) << c.rows[i].first.toStdString();
    }
    const auto shown = messages->Messages();
    ASSERT_EQ(shown.size(), c.named.empty() ? 0u : 1u) << c.kind;
    if (!c.named.empty()) {
      EXPECT_NE(shown.front().text.find(file.wstring()), std::wstring::npos);
    }
    for (const wchar_t* line : c.named) EXPECT_NE(shown.front().text.find(line), std::wstring::npos) << line;
    tvk::ui::SetMessageService(previous);
  }
}

// ---- through the tab's dialog service ----

namespace {

// Answers the next modal dialog: types into its edits, then presses the button.
void AnswerNextModal(std::vector<std::pair<const char*, const char*>> texts, int button)
{
  QTimer::singleShot(0, [texts, button] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      AnswerNextModal(texts, button);
      return;
    }
    for (const auto& [id, text] : texts) {
      if (auto* edit = dialog->findChild<QLineEdit*>(id)) edit->setText(text);
    }
    if (auto* pressed = dialog->findChild<QPushButton*>(QString::number(button))) pressed->click();
  });
}

}  // namespace

TEST_F(LinkSheetTest, TheNewLinkCommandGivesTheLinkToTheSheetUntilItEnds)
{
  QWidget tab;
  CTabDialogs service([&tab] { return &tab; });
  context.dialogs = &service;
  EXPECT_EQ(mechanism->GetLinks().CreateNewItem(), nullptr);
  CLinkDefineSheet* sheet = CLinkDefineSheet::GetOpen();
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(sheet->GetLink(), nullptr);
  EXPECT_FALSE(sheet->IsModifying());
  EXPECT_EQ(mechanism->GetLinks().GetCount(), 0);
  // Closing the window is a cancel: the link goes with the sheet.
  sheet->close();
  EXPECT_EQ(CLinkDefineSheet::GetOpen(), nullptr);
  EXPECT_EQ(mechanism->GetLinks().GetCount(), 0);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(LinkSheetTest, FrictionEditsTheLinkAndCancelChangesNothing)
{
  QWidget tab;
  CTabDialogs service([&tab] { return &tab; });
  context.dialogs = &service;
  auto held = std::make_shared<CLink>();
  CLink* link = held.get();
  mechanism->GetLinks().Add(held);
  link->SetName(L"Pivot1");
  link->SetKind(14, FALSE);
  mechanism->SetResultsValid(TRUE);
  const Bytes before = Store(*link);

  AnswerNextModal({{"1262", "1"}}, 2);
  link->OnCommand(32838, link);
  EXPECT_EQ(Store(*link), before);
  EXPECT_TRUE(mechanism->AreResultsValid());

  AnswerNextModal({{"1262", "1"}}, 1);
  link->OnCommand(32838, link);
  std::wstring properties;
  link->GetProperties(properties);
  EXPECT_NE(properties.find(L"\n   Visqueux : 1.000000 N.s/m3"), std::wstring::npos);
  EXPECT_FALSE(mechanism->AreResultsValid());
}

// ---- the kinds' pages and friction masks ----

TEST(LinkPages, EveryKindHasAPageButTheElasticLink)
{
  for (const LinkKindInfo& info : CLink::KindTable()) {
    CLink link;
    link.SetKind(info.code, FALSE);
    ASSERT_NE(link.GetData(), nullptr) << info.code;
    std::unique_ptr<CLinkDataPage> page(link.GetData()->CreatePage());
    EXPECT_EQ(page != nullptr, info.code != 78) << info.code;
  }
}

TEST_F(LinkSheetTest, TheFrictionCommandAsksTheDialogWithTheKindsMask)
{
  const struct {
    int kind;
    int mask;  // 0: the kind takes no friction, no dialog
  } cases[] = {{9, 7}, {52, 7}, {12, 6}, {13, 6}, {36, 1}, {14, 14}, {74, 14}, {18, 0}, {40, 0}};
  for (const auto& c : cases) {
    CLink link;
    link.SetKind(c.kind, FALSE);
    dialogs.requests.clear();
    dialogs.QueueAnswer(IDCANCEL);
    EXPECT_EQ(link.EditFriction(), FALSE) << c.kind;
    if (c.mask == 0) {
      EXPECT_TRUE(dialogs.requests.empty()) << c.kind;
      dialogs.answers.clear();
      continue;
    }
    ASSERT_EQ(dialogs.requests.size(), 1u) << c.kind;
    EXPECT_EQ(dialogs.requests[0].dialog, L"CDlgLinkOptions");
    EXPECT_EQ(dialogs.requests[0].mode, c.mask) << c.kind;
  }
}

// ---- the kinds' own pages ----

namespace {

// A sheet on a new link of the kind (by its button) between the crank and the rod, both
// mates chosen; the analysis gives the record of the fixture with these kind values.
CLinkDataPage* KindPage(CLinkDefineSheet& sheet, ScriptedAssembly& assembly, int button, std::array<double, 3> values,
                        const std::function<void(CLinkDefineSheet&)>& toDataPage)
{
  for (LinkRecord& record : assembly.linkResults) std::copy(values.begin(), values.end(), record.begin() + 14);
  toDataPage(sheet);
  CLinkDataPage* page = sheet.GetDataPage();
  if (page == nullptr) return nullptr;
  auto* mates = page->findChild<CSymbolList*>("1055");
  for (int i = 0; i < mates->count(); ++i) mates->SetItemSelected(i, true);
  mates->FlushNotice();
  (void)button;
  return page;
}

template <class Edit>
void SetEdit(QWidget& page, int id, const wchar_t* text)
{
  auto* edit = page.findChild<Edit*>(QString::number(id));
  ASSERT_NE(edit, nullptr) << id;
  *edit = text;
}

// A gear's page in objects mode showing its teeth counts, the wheels that far apart.
void InTeethMode(CPignonRoueDataPage& page, double distance, const wchar_t* teeth1, const wchar_t* teeth2)
{
  page.OnInitDialog();
  page.SetDefinitionMode(1);
  page.SetCentreDistance(distance);
  SetEdit<CIntegerEdit>(page, CPignonRoueDataPage::kIdTeeth1, teeth1);
  SetEdit<CIntegerEdit>(page, CPignonRoueDataPage::kIdTeeth2, teeth2);
  page.ShowTeethMode(true);
}

}  // namespace

TEST_F(LinkSheetTest, EachKindWithValuesOfItsOwnShowsItsPage)
{
  const struct {
    int button;
    const char* page;
    bool options;
  } cases[] = {{17714, "18114", false}, {17728, "18114", false}, {17729, "18114", true}, {17730, "18114", false},
               {17731, "18114", false}, {17713, "18108", true},  {17737, "18109", false}, {17746, "18112", true},
               {17745, "18112", true},  {17705, "18116", true},  {17712, "18103", true},
               {17715, "18113", false}, {17732, "18113", false}, {17736, "18111", true},  {17739, "18110", false}};
  for (const auto& c : cases) {
    CLinkDefineSheet* sheet = OpenOnNewLink();
    ToDataPage(*sheet, c.button, parts[1], parts[2]);
    ASSERT_NE(sheet->GetDataPage(), nullptr) << c.button;
    EXPECT_EQ(sheet->GetDataPage()->objectName(), QString(c.page)) << c.button;
    EXPECT_EQ(Button(*sheet, CModelessSheet::kIdOptions)->isVisibleTo(sheet), c.options) << c.button;
    if (c.button == 17745 || c.button == 17746) {
      // The slider's freewheel goes one way along its axis, the pivot's around it.
      const bool slider = c.button == 17745;
      EXPECT_EQ(sheet->GetDataPage()->findChild<QRadioButton*>("1490")->text(),
                QString::fromUtf8(slider ? "Sens positif" : "Sens trigo"));
      EXPECT_EQ(sheet->GetDataPage()->findChild<QRadioButton*>("1491")->text(),
                QString::fromUtf8(slider ? "Sens négatif" : "Sens horaire"));
    }
    delete sheet;
  }
  // The friction wheels show neither angles nor module; the bevel gear no tangency.
  CPignonRoueDataPage friction(37), bevel(35);
  EXPECT_FALSE(friction.findChild<QWidget*>("1044")->isVisibleTo(&friction));
  EXPECT_FALSE(friction.findChild<QWidget*>("32861")->isVisibleTo(&friction));
  EXPECT_TRUE(friction.findChild<QWidget*>("1194")->isVisibleTo(&friction));
  EXPECT_FALSE(bevel.findChild<QWidget*>("1194")->isVisibleTo(&bevel));
  EXPECT_TRUE(bevel.findChild<QWidget*>("1044")->isVisibleTo(&bevel));
  // Every gear and friction page, the worm and wheel's too, names its radii "Roue I :" (1195)
  // and "Roue II :".
  for (const int kind : {18, 35, 36, 37, 38}) {
    CPignonRoueDataPage page(kind);
    EXPECT_EQ(page.findChild<QLabel*>("1195")->text(), QString::fromUtf8("Roue I :")) << kind;
    QStringList labels;
    for (const QLabel* label : page.findChild<QGroupBox*>("1056")->findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(QString::fromUtf8("Roue II :"))) << kind;
  }
}

TEST_F(LinkSheetTest, TeethCountsAndTheCentreDistanceGiveTheRadiiAndTheModule)
{
  assembly.unit = LengthUnit{0.001, L"mm"};
  const struct {
    int z1, z2;
    double distance;
    bool external;
    double r1, r2;  // 0: refused
  } cases[] = {{20, 40, 60, true, 20, 40}, {20, 40, 60, false, 60, 120}, {60, 20, 100, true, 75, 25},
               {20, 20, 60, false, 0, 0}};
  for (const auto& c : cases) {
    const std::size_t seen = Texts().size();
    CPignonRoueDataPage page(18);
    page.OnInitDialog();
    page.SetDefinitionMode(1);
    GiveTangency(page, c.external);
    page.SetCentreDistance(c.distance);
    SetEdit<CIntegerEdit>(page, CPignonRoueDataPage::kIdTeeth1, std::to_wstring(c.z1).c_str());
    SetEdit<CIntegerEdit>(page, CPignonRoueDataPage::kIdTeeth2, std::to_wstring(c.z2).c_str());
    page.ShowTeethMode(true);
    EXPECT_EQ(page.findChild<QGroupBox*>("1056")->title(), QString("Dentures"));
    EXPECT_TRUE(page.findChild<QWidget*>("32870")->isVisibleTo(&page));
    EXPECT_FALSE(page.findChild<QWidget*>("32863")->isVisibleTo(&page));
    EXPECT_TRUE(page.findChild<QWidget*>("1045")->isVisibleTo(&page));
    if (c.r1 == 0) {
      // Equal counts cannot mesh inside one another: refused, no radius, no module.
      ASSERT_EQ(Texts().size(), seen + 1);
      EXPECT_EQ(Texts().back(), CPignonRoueDataPage::kBadTeeth);
      EXPECT_FALSE(page.findChild<QWidget*>("32874")->isVisibleTo(&page));
      EXPECT_FALSE(page.ComputeFromTeeth()) << c.z1;
      continue;
    }
    EXPECT_NEAR(page.GetRadius(0), c.r1, 1e-12) << c.z1 << " " << c.z2;
    EXPECT_NEAR(page.GetRadius(1), c.r2, 1e-12) << c.z1 << " " << c.z2;
    EXPECT_EQ(Texts().size(), seen);
  }

  // Whichever values it shows, the gear's page shows its own tangency in its radios.
  for (const bool teeth : {false, true}) {
    CPignonRoueDataPage page(18);
    page.OnInitDialog();
    GiveTangency(page, false);
    page.findChild<QRadioButton*>("1057")->setChecked(true);
    page.ShowTeethMode(teeth);
    EXPECT_TRUE(page.findChild<QRadioButton*>("1058")->isChecked()) << teeth;
    EXPECT_FALSE(page.findChild<QRadioButton*>("1057")->isChecked()) << teeth;
  }

  // 60 and 20 teeth 100 mm apart: module 2 a / (Z1 + Z2) = 2.5, and 2 a cos β / (Z1 + Z2) at
  // a helix of 20°.
  CPignonRoueDataPage page(18);
  InTeethMode(page, 100, L"60", L"20");
  auto* module = page.findChild<CDoubleEdit*>("32874");
  ASSERT_TRUE(module->isVisibleTo(&page));
  EXPECT_NEAR(static_cast<double>(*module), 2.5, 1e-12);
  SetEdit<CDoubleEdit>(page, CPignonRoueDataPage::kIdHelix, L"20");
  page.OnValueChanged(CPignonRoueDataPage::kIdHelix);
  EXPECT_NEAR(static_cast<double>(*module), 2.349231552, 1e-8);
  // A module typed back gives the helix angle; one no helix can give is marked invalid.
  SetEdit<CDoubleEdit>(page, CPignonRoueDataPage::kIdModule, L"2.5");
  page.OnValueChanged(CPignonRoueDataPage::kIdModule);
  auto* helix = page.findChild<CDoubleEdit*>("32861");
  EXPECT_NEAR(static_cast<double>(*helix), 0.0, 1e-9);
  EXPECT_EQ(module->GetError(), 0);
  SetEdit<CDoubleEdit>(page, CPignonRoueDataPage::kIdModule, L"4");
  page.OnValueChanged(CPignonRoueDataPage::kIdModule);
  EXPECT_EQ(module->GetError(), -1);
  EXPECT_NEAR(static_cast<double>(*helix), 0.0, 1e-9);

  // Finish writes the radii in metres, the counts and the angles into the gear's data.
  CLink link;
  link.SetKind(18, FALSE);
  page.SaveToData(*link.GetData());
  auto* gear = dynamic_cast<CPignonRoueData*>(link.GetData());
  ASSERT_NE(gear, nullptr);
  EXPECT_NEAR(*gear->GetPinionRadius(), 0.075, 1e-15);
  EXPECT_NEAR(*gear->GetWheelRadius(), 0.025, 1e-15);
  EXPECT_EQ(gear->GetTeethCount1(), 60);
  EXPECT_EQ(gear->GetTeethCount2(), 20);
  EXPECT_EQ(gear->IsExternal(), 1);
  EXPECT_EQ(gear->GetDefinitionMode(), 1);
}

// In teeth mode each key typed is analysed at once, and the text being typed stays as typed:
// "2.3" goes in key by key, and erased key by key it leaves the edit empty. The helix angle it
// gives stays within 0..90° (a negative module gives none), and a helix of 90° gives the
// module 0, never the rounding noise of its cosine.
TEST_F(LinkSheetTest, AModuleIsTypedKeyByKeyAndGivesAHelixWithinARightAngle)
{
  assembly.unit = LengthUnit{0.001, L"mm"};
  CPignonRoueDataPage page(18);
  InTeethMode(page, 100, L"60", L"20");
  auto* module = page.findChild<CDoubleEdit*>("32874");
  auto* helix = page.findChild<CDoubleEdit*>("32861");
  auto helixShown = [&] {
    double value = -1.0;
    EXPECT_EQ(EvaluateFormulaText(helix->GetText(), value), 0) << tvk::WideToUtf8(helix->GetText());
    EXPECT_EQ(helix->GetText().find(L'e'), std::wstring::npos) << tvk::WideToUtf8(helix->GetText());
    EXPECT_GE(value, 0.0);
    EXPECT_LE(value, 90.0);
    return value;
  };
  module->setText(QString());
  QTest::keyClicks(module, "2.3");
  EXPECT_EQ(module->text(), QString("2.3"));
  // cos β = m (Z1 + Z2) / (2 a) = 2.3 · 80 / 200.
  EXPECT_NEAR(helixShown(), std::acos(0.92) * 180 / std::numbers::pi, 1e-4);
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(module, Qt::Key_Backspace);
    helixShown();
  }
  EXPECT_EQ(module->text(), QString());
  QTest::keyClicks(module, "-1");
  EXPECT_EQ(module->text(), QString("-1"));
  EXPECT_EQ(module->GetError(), -1);
  helixShown();
  // A right helix angle typed: the module reads 0.
  helix->setText(QString());
  QTest::keyClicks(helix, "90");
  EXPECT_EQ(helix->text(), QString("90"));
  EXPECT_EQ(module->text(), QString("0"));
}

// The module is a length: in a metre document 180 and 60 teeth 0.11 m apart have the module
// 2 a / (Z1 + Z2) = 0.11 / 120 m, shown and accepted; however small, it is shown with the
// digits it needs, never as 0, in a millimetre document as in a metre one.
TEST_F(LinkSheetTest, TheModuleIsKeptInTheDocumentsUnit)
{
  const struct {
    double factor;
    const wchar_t* unit;
    double distance;
    double module;
  } cases[] = {
      {1.0, L"m", 0.11, 0.11 / 120},
      {0.001, L"mm", 110, 110.0 / 120},
      {1.0, L"m", 0.00011, 0.00011 / 120},
      {0.001, L"mm", 0.11, 0.11 / 120},
      {0.001, L"mm", 1.1e-7, 1.1e-7 / 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(tvk::WideToUtf8(c.unit) + " " + std::to_string(c.distance));
    assembly.unit = LengthUnit{c.factor, c.unit};
    CPignonRoueDataPage page(18);
    page.OnInitDialog();
    page.SetDefinitionMode(1);
    page.SetCentreDistance(c.distance);
    SetEdit<CIntegerEdit>(page, CPignonRoueDataPage::kIdTeeth1, L"180");
    SetEdit<CIntegerEdit>(page, CPignonRoueDataPage::kIdTeeth2, L"60");
    page.ShowTeethMode(true);
    auto* module = page.findChild<CDoubleEdit*>("32874");
    ASSERT_TRUE(module->isVisibleTo(&page));
    EXPECT_NEAR(static_cast<double>(*module), c.module, 1e-9 * c.distance);
    // The text shows the digits the module needs, and no field check refuses it.
    double shown = 0.0;
    ASSERT_EQ(EvaluateFormulaText(module->GetText(), shown), 0);
    EXPECT_NEAR(shown, c.module, 1e-5 * c.module);
    EXPECT_GT(shown, 0.0);
    EXPECT_TRUE(kinomat::CheckFields(page).empty()) << tvk::WideToUtf8(kinomat::CheckFields(page));
    EXPECT_NEAR(page.GetRadius(0), c.distance * 0.75, 1e-12);
  }
}

// "Terminer" on a gear in teeth mode: the module shown (0 left from a new page, 0 or a
// negative typed, a text that is no number) refuses nothing by itself; the gear's own checks
// judge (equal counts inside one another, the helix a typed module gives).
TEST_F(LinkSheetTest, TheGearsOwnChecksAloneJudgeItsModuleAtFinish)
{
  assembly.unit = LengthUnit{0.001, L"mm"};
  const struct {
    const char* what;
    int z1, z2;
    bool external;
    double distance;
    const wchar_t* module;  // typed into the module edit (and sent as a change); null: none
    const wchar_t* refusal;  // null: the link is made
  } cases[] = {
      // Equal counts inside one another: the module shows, left at 0; the counts are refused.
      {"internal, equal counts", 20, 20, false, 60, nullptr, CPignonRoueDataPage::kBadTeeth},
      // A module far below a micrometre (1.1e-10 mm apart): shown, the link made.
      {"sub-micrometre module", 180, 60, true, 1.1e-10, nullptr, nullptr},
      // A module typed 0 gives a helix of 90 degrees, which the helix check refuses.
      {"module typed 0", 20, 40, true, 60, L"0", CPignonRoueDataPage::kBadHelix},
      {"module typed -5", 20, 40, true, 60, L"-5", nullptr},
      {"module no number", 20, 40, true, 60, L"abc", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mechanism->GetLinks().DeleteAll();
    CLinkDefineSheet* sheet = OpenOnNewLink();
    CLinkDataPage* page = KindPage(*sheet, assembly, 17714, {0.08, 0.03, 1},
                                   [&](CLinkDefineSheet& s) { ToDataPage(s, 17714, parts[1], parts[2]); });
    auto* gear = dynamic_cast<CPignonRoueDataPage*>(page);
    ASSERT_NE(gear, nullptr);
    gear->SetDefinitionMode(1);
    GiveTangency(*gear, c.external);
    gear->SetCentreDistance(c.distance);
    SetEdit<CIntegerEdit>(*gear, CPignonRoueDataPage::kIdTeeth1, std::to_wstring(c.z1).c_str());
    SetEdit<CIntegerEdit>(*gear, CPignonRoueDataPage::kIdTeeth2, std::to_wstring(c.z2).c_str());
    gear->ShowTeethMode(true);
    // The second count typed again: the module shows whatever the counts.
    gear->OnValueChanged(CPignonRoueDataPage::kIdTeeth2);
    auto* module = gear->findChild<CDoubleEdit*>("32874");
    ASSERT_TRUE(module->isVisibleTo(gear));
    if (c.module != nullptr) {
      SetEdit<CDoubleEdit>(*gear, CPignonRoueDataPage::kIdModule, c.module);
      gear->OnValueChanged(CPignonRoueDataPage::kIdModule);
    } else if (c.refusal == nullptr) {
      double shown = 0.0;
      ASSERT_EQ(EvaluateFormulaText(module->GetText(), shown), 0);
      EXPECT_NEAR(shown, 2 * c.distance / (c.z1 + c.z2), 1e-5 * shown);
    }
    // Back to the selected mates, which the common checks accept.
    gear->SetDefinitionMode(0);
    const std::size_t seen = Texts().size();
    Click(*sheet, CModelessSheet::kIdWizardFinish);
    if (c.refusal != nullptr) {
      ASSERT_GT(Texts().size(), seen);
      EXPECT_EQ(Texts().back(), c.refusal);
      EXPECT_EQ(mechanism->GetLinks().GetCount(), 0);
      delete sheet;
      continue;
    }
    EXPECT_EQ(Texts().size(), seen) << tvk::WideToUtf8(Texts().back());
    EXPECT_EQ(mechanism->GetLinks().GetCount(), 1);
    if (CLinkDefineSheet* open = CLinkDefineSheet::GetOpen()) delete open;
  }
}

TEST_F(LinkSheetTest, TheKindPagesCheckTheirValuesAndWriteThemIntoTheKindData)
{
  assembly.unit = LengthUnit{0.001, L"mm"};
  struct Case {
    int button;
    std::array<double, 3> analysed;  // the record's kind values
    std::function<void(CLinkDataPage&)> edit;
    const wchar_t* refusal;  // null: accepted
  };
  const Case cases[] = {
      {17714, {0.08, 0.03, 1}, [](CLinkDataPage& p) { SetEdit<CDoubleEdit>(p, 1044, L"95"); },
       CPignonRoueDataPage::kBadPressure},
      {17714, {0.08, 0.03, 1}, [](CLinkDataPage& p) { SetEdit<CDoubleEdit>(p, 32861, L"90"); },
       CPignonRoueDataPage::kBadHelix},
      {17714, {0.0, 0.03, 1}, [](CLinkDataPage&) {}, CPignonRoueDataPage::kBadPinionRadius},
      {17714, {0.08, 0.0, 1}, [](CLinkDataPage&) {}, CPignonRoueDataPage::kBadWheelRadius},
      {17729, {0.02, 0.05, 1}, [](CLinkDataPage& p) { SetEdit<CDoubleEdit>(p, 32861, L"0"); },
       CPignonRoueDataPage::kNullWormHelix},
      {17714, {0.08, 0.03, 0}, [](CLinkDataPage&) {}, nullptr},
      {17713, {0, 0, 0}, [](CLinkDataPage& p) { SetEdit<CDoubleEdit>(p, 1060, L"0"); }, CHelicoidaleDataPage::kBadPitch},
      {17713, {0, 0, 0},
       [](CLinkDataPage& p) {
         SetEdit<CDoubleEdit>(p, 1060, L"5");
         p.findChild<QRadioButton*>("1062")->setChecked(true);
       },
       nullptr},
      {17737, {0, 0, 0},
       [](CLinkDataPage& p) {
         for (const char* box : {"1111", "1112", "1113", "1114", "1115", "1116"})
           p.findChild<QCheckBox*>(box)->setChecked(std::strcmp(box, "1111") == 0 || std::strcmp(box, "1116") == 0);
       },
       nullptr},
      {17746, {0, 0, 0}, [](CLinkDataPage& p) { p.findChild<QRadioButton*>("1491")->setChecked(true); }, nullptr},
      // The point contact's shock options, checked only without forced contact.
      {17705, {0, 0, 0},
       [](CLinkDataPage& p) {
         p.findChild<QCheckBox*>("1382")->click();
         SetEdit<CDoubleEdit>(p, 1374, L"1.5");
       },
       CPonctuelleDataPage::kBadRestitution},
      {17705, {0, 0, 0},
       [](CLinkDataPage& p) {
         p.findChild<QCheckBox*>("1382")->click();
         SetEdit<CDoubleEdit>(p, 1374, L"0.5");
         if (!p.findChild<QCheckBox*>("1415")->isChecked()) p.findChild<QCheckBox*>("1415")->click();
         SetEdit<CDoubleEdit>(p, 1375, L"5e-7");
       },
       CPonctuelleDataPage::kBadHeight},
      {17705, {0, 0, 0}, [](CLinkDataPage& p) { SetEdit<CDoubleEdit>(p, 1374, L"5"); }, nullptr},
      // The rack's radius comes from the analysis, refused when not positive; its angles
      // are checked; the friction drive shows none.
      {17715, {0.02, 0, 0}, [](CLinkDataPage& p) { SetEdit<CDoubleEdit>(p, 1044, L"95"); },
       CPignonRoueDataPage::kBadPressure},
      {17715, {-0.02, 0, 0}, [](CLinkDataPage&) {}, CPignonRoueDataPage::kBadPinionRadius},
      {17715, {0.02, 0, 0},
       [](CLinkDataPage& p) {
         SetEdit<CDoubleEdit>(p, 32861, L"10");
         p.findChild<QRadioButton*>("1062")->setChecked(true);
       },
       nullptr},
      {17732, {0.02, 0, 0}, [](CLinkDataPage&) {}, nullptr},
      // The cam's shock options, checked only without forced contact.
      {17736, {0, 0, 0},
       [](CLinkDataPage& p) {
         p.findChild<QCheckBox*>("1382")->click();
         SetEdit<CDoubleEdit>(p, 1374, L"-0.1");
       },
       CShockOptions::kBadRestitution},
      {17736, {0, 0, 0},
       [](CLinkDataPage& p) {
         p.findChild<QCheckBox*>("1382")->click();
         SetEdit<CDoubleEdit>(p, 1374, L"0.5");
         SetEdit<CDoubleEdit>(p, 1375, L"5e-7");
       },
       CShockOptions::kBadHeight},
      {17736, {0, 0, 0},
       [](CLinkDataPage& p) {
         SetEdit<CDoubleEdit>(p, 1374, L"5");
         p.findChild<QCheckBox*>("1345")->click();
       },
       nullptr},
      // The belt's radii and centre distance come from the analysis.
      {17739, {0.1, 0.05, 0.3}, [](CLinkDataPage&) {}, nullptr},
      {17739, {0.1, 0.05, 0.0}, [](CLinkDataPage&) {}, CCourroieDataPage::kSameCentres},
      // Radii forced by the user: a negative one typed is stored positive (5 mm).
      {17739, {0.1, 0.05, 0.3},
       [](CLinkDataPage& p) {
         p.findChild<QCheckBox*>(QString::number(CCourroieDataPage::kIdForce))->setChecked(true);
         SetEdit<CDoubleEdit>(p, CCourroieDataPage::kIdRadius1, L"-5");
       },
       nullptr},
  };
  for (const Case& c : cases) {
    const std::size_t seen = Texts().size();
    mechanism->GetLinks().DeleteAll();
    CLinkDefineSheet* sheet = OpenOnNewLink();
    CLinkDataPage* page = KindPage(*sheet, assembly, c.button, c.analysed,
                                   [&](CLinkDefineSheet& s) { ToDataPage(s, c.button, parts[1], parts[2]); });
    ASSERT_NE(page, nullptr) << c.button;
    ASSERT_EQ(page->GetSelectedMates().size(), 2u) << c.button;
    c.edit(*page);
    Click(*sheet, CModelessSheet::kIdWizardFinish);
    if (c.refusal != nullptr) {
      ASSERT_EQ(Texts().size(), seen + 1) << c.button;
      EXPECT_EQ(Texts().back(), c.refusal) << c.button;
      EXPECT_EQ(mechanism->GetLinks().GetCount(), 0) << c.button;
      delete sheet;
      continue;
    }
    EXPECT_EQ(Texts().size(), seen) << c.button;
    ASSERT_EQ(mechanism->GetLinks().GetCount(), 1) << c.button;
    auto* link = dynamic_cast<CLink*>(mechanism->GetLinks().GetAt(0));
    CLinkData* data = link->GetData();
    if (auto* gear = dynamic_cast<CPignonRoueData*>(data)) {
      // The analysed wheels: 80 and 30 mm, inside one another.
      EXPECT_NEAR(*gear->GetPinionRadius(), 0.08, 1e-15);
      EXPECT_NEAR(*gear->GetWheelRadius(), 0.03, 1e-15);
      EXPECT_EQ(gear->IsExternal(), 0);
    } else if (auto* helical = dynamic_cast<CHelicoidaleData*>(data)) {
      EXPECT_NEAR(*helical->GetPitch(), 0.005, 1e-15);
      EXPECT_EQ(helical->IsRightHanded(), 0);
    } else if (auto* free = dynamic_cast<CMobilityData*>(data)) {
      EXPECT_EQ(free->GetMobilityMask(), 33);  // Rx + Tz
    } else if (auto* freewheel = dynamic_cast<CAntiRetourData*>(data)) {
      EXPECT_EQ(freewheel->GetDirection(), 0);
    } else if (auto* contact = dynamic_cast<CPonctuelleData*>(data)) {
      // With forced contact any restitution is kept as typed.
      EXPECT_EQ(contact->GetRestitution(), 5.0);
      EXPECT_EQ(contact->GetForcedContact(), 1);
    } else if (auto* rack = dynamic_cast<CPignonCremData*>(data)) {
      EXPECT_NEAR(*rack->GetPinionRadius(), 0.02, 1e-15);
      if (link->GetKind() == 19) {
        EXPECT_EQ(*rack->GetHelixAngle(), 10.0);
        EXPECT_EQ(rack->GetHelixDirection(), 0);
      }
    } else if (auto* cam = dynamic_cast<CCameData*>(data)) {
      EXPECT_EQ(cam->GetRestitution(), 5.0);
      EXPECT_EQ(cam->GetForcedContact(), 1);
      EXPECT_EQ(cam->GetContactMode(), 1);
    } else if (auto* belt = dynamic_cast<CCourroieData*>(data)) {
      // Forced radii go to the analysis as stored (its records stand in for its answer).
      if (belt->GetForceValues() != 0) {
        EXPECT_NEAR(assembly.hints.radius1, 0.005, 1e-12);
      }
      EXPECT_NEAR(*belt->GetFirstRadius(), 0.1, 1e-12);
      EXPECT_NEAR(*belt->GetSecondRadius(), 0.05, 1e-12);
      EXPECT_NEAR(*belt->GetCentreDistance(), 0.3, 1e-12);
      EXPECT_EQ(belt->GetDrawingEnabled(), 1);
    } else {
      ADD_FAILURE() << c.button;
    }
    if (CLinkDefineSheet* open = CLinkDefineSheet::GetOpen()) delete open;
  }
}

TEST_F(LinkSheetTest, ThePresetButtonsFillTheShockEditsOnceTheContactIsFree)
{
  UsePresetsOf("presets-pages");
  // The dialog answers with the row of that text.
  QString captions;
  const ModalRunner previous = SetModalRunner([&captions](QDialog& dialog) {
    dialog.show();
    captions += dialog.windowTitle() + ";";
    auto* list = dialog.findChild<QTreeWidget*>("1393");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      const QString text = list->topLevelItem(i)->text(0);
      if (text == "Acier / Aluminium" || text == "Aluminium") list->topLevelItem(i)->setSelected(true);
    }
    return int(QDialog::Accepted);
  });
  CCameDataPage cam;
  CPonctuelleDataPage contact;
  for (CLinkDataPage* page : {static_cast<CLinkDataPage*>(&cam), static_cast<CLinkDataPage*>(&contact)}) {
    CShockOptions& shock = page == &cam ? cam.Shock() : contact.Shock();
    auto* restitution = page->findChild<CBrowseButton*>("1390");
    auto* rebound = page->findChild<CBrowseButton*>("1391");
    ASSERT_NE(restitution, nullptr);
    ASSERT_NE(rebound, nullptr);
    // Buttons of 18 pixels in edits 1374 and 1375, "..." light grey while disabled.
    for (CBrowseButton* button : {restitution, rebound}) EXPECT_EQ(button->width(), 18);
    EXPECT_EQ(restitution->parentWidget()->objectName(), "1374");
    EXPECT_EQ(rebound->parentWidget()->objectName(), "1375");
    EXPECT_EQ(restitution->TextColour(), QColor(192, 192, 192));
    // Under forced contact the presets are not offered.
    EXPECT_FALSE(restitution->IsActive());
    restitution->click();
    EXPECT_EQ(shock.Restitution(), 0.0);
    page->findChild<QCheckBox*>("1382")->click();
    EXPECT_TRUE(restitution->IsActive());
    EXPECT_EQ(restitution->TextColour(), QColor(0, 0, 255));
    restitution->click();
    rebound->click();
    EXPECT_DOUBLE_EQ(shock.Restitution(), 0.70);
    EXPECT_DOUBLE_EQ(shock.Rebound(), 0.002);
  }
  EXPECT_EQ(captions, QString::fromUtf8("Coefficients de restitution;Vitesses de rebond limite;").repeated(2));
  SetModalRunner(previous);
}

// The line between the pulley centres is a polyline of the mechanism's scene, there in
// objects mode with both radii only, and taken out of the scene with the page.
TEST_F(LinkSheetTest, TheBeltPageDrawsTheCentreLineInTheScene)
{
  CGLScene& scene = mechanism->GetScene();
  const std::size_t before = scene.GetCount();
  {
    CCourroieDataPage page;
    LinkAnalysisSettings().beltPoints = {0, 0, 0, 0.3, 0, 0, 0, -0.1, 0, 0.3, -0.05, 0};
    LinkRecord record{};
    record[3] = record[7] = record[11] = 1.0;
    record[14] = 0.1, record[15] = 0.05, record[16] = 0.3;
    page.SetDefinitionMode(0);
    page.SetGeometry(record);
    EXPECT_EQ(page.GetCentreLine(), nullptr);
    EXPECT_EQ(scene.GetCount(), before);
    page.SetDefinitionMode(1);
    page.SetGeometry(record);
    const CGLPolyline* line = page.GetCentreLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(scene.GetCount(), before + 1);
    ASSERT_EQ(line->VertexCount(), 2);
    EXPECT_EQ(line->Vertex(0), CGLPoint(0, 0, 0));
    EXPECT_EQ(line->Vertex(1), CGLPoint(0.3, 0, 0));
    // Placed again: one line still.
    page.SetGeometry(record);
    EXPECT_EQ(scene.GetCount(), before + 1);
    // Without radii there is no belt to preview.
    record[14] = 0.0;
    page.SetGeometry(record);
    EXPECT_EQ(page.GetCentreLine(), nullptr);
    EXPECT_EQ(scene.GetCount(), before);
    record[14] = 0.1;
    page.SetGeometry(record);
    EXPECT_EQ(scene.GetCount(), before + 1);
  }
  EXPECT_EQ(scene.GetCount(), before);
  LinkAnalysisSettings() = CLinkAnalysisSettings();
}

// A stored belt's page gives the analysis its stored radii and type; a pick afterwards gives
// it the radii only with "Forcer les valeurs".
TEST_F(LinkSheetTest, TheBeltPageGivesTheAnalysisTheStoredRadiiWhenItLoads)
{
  for (const int force : {0, 1}) {
    SCOPED_TRACE(force);
    CCourroieData belt;
    belt.SetFirstRadius(0.1);
    belt.SetSecondRadius(0.05);
    belt.SetCentreDistance(0.3);
    belt.SetBeltType(2);
    belt.SetForceValues(force);
    CCourroieDataPage page;
    assembly.hints = AnalysisHints{};
    page.LoadFromData(belt);
    EXPECT_NEAR(assembly.hints.radius1, 0.1, 1e-12);
    EXPECT_NEAR(assembly.hints.radius2, 0.05, 1e-12);
    EXPECT_EQ(assembly.hints.beltType, 2);
    page.OnSelectionChanged();
    EXPECT_NEAR(assembly.hints.radius1, force != 0 ? 0.1 : 0.0, 1e-12);
    EXPECT_NEAR(assembly.hints.radius2, force != 0 ? 0.05 : 0.0, 1e-12);
    EXPECT_EQ(assembly.hints.beltType, 2);
  }
}

// The page shows the four belt types drawn (bitmap 17978), each under its box A-D.
TEST_F(LinkSheetTest, TheBeltPageShowsTheFourTypesUnderTheirBoxes)
{
  CCourroieDataPage page;
  auto* picture = page.findChild<QLabel*>(QString::number(CCourroieDataPage::kIdBeltPicture));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pixmap().toImage(), pictures::Bitmap(pictures::PictureOwner::Torvik, 17978).toImage());
  for (int i = 0; i < 4; ++i) {
    QWidget* box = page.findChild<QWidget*>(QString::number(CCourroieDataPage::kIdTypeA + i));
    ASSERT_NE(box, nullptr);
    const int cell = box->geometry().center().x() - picture->geometry().left();
    EXPECT_EQ(cell / 37, i);  // the box stands above its own drawing
    EXPECT_LT(box->geometry().bottom(), picture->geometry().top());
  }
}

// ---- the wheels picked for a gear ----

namespace {

// A wheel (cylinder or cone) at a centre with its axis, radius and cone half-angle (mm and
// radians), its second axis across the first.
CTvkEntity Wheel(int kind, std::array<double, 3> centre, std::array<double, 3> axis, double radius, double angle = 0.0)
{
  const std::array<double, 3> across = std::fabs(axis[0]) < 0.9 ? std::array<double, 3>{1, 0, 0}
                                                                 : std::array<double, 3>{0, 1, 0};
  double values[12] = {centre[0] / 1000, centre[1] / 1000, centre[2] / 1000, axis[0], axis[1], axis[2],
                       radius / 1000,    angle,            0.0,              across[0], across[1], across[2]};
  CTvkEntity wheel;
  wheel.SetKind(kind);
  wheel.SetGeometry(values);
  return wheel;
}

}  // namespace

TEST_F(LinkSheetTest, PickedWheelsThatTouchGiveTheRadiiOthersTheirTeeth)
{
  assembly.unit = LengthUnit{0.001, L"mm"};
  const std::array<double, 3> z{0, 0, 1}, x{1, 0, 0};
  const double a1 = std::atan(0.5);  // a cone of radius 50 whose apex lies 100 above it
  const struct {
    int kind;
    CTvkEntity first, second;
    bool touching;
    double distance;  // shown between the axes (mm); < 0: not checked
  } cases[] = {
      // Parallel circles: outside, inside (an offset along the axis does not count), apart.
      {18, Wheel(1, {0, 0, 0}, z, 80), Wheel(1, {110, 0, 0}, z, 30), true, 110},
      {18, Wheel(1, {0, 0, 0}, z, 80), Wheel(1, {50, 0, 20}, z, 30), true, 50},
      {18, Wheel(1, {0, 0, 0}, z, 80), Wheel(1, {100, 0, 0}, z, 30), false, 100},
      {18, Wheel(1, {0, 0, 0}, z, 80), Wheel(1, {110, 0, 0}, x, 30), false, -1},
      // Perpendicular cones meeting at their apex; half-angles not making a right angle;
      // apexes apart.
      {35, Wheel(3, {0, 0, 0}, z, 50, a1), Wheel(3, {-50, 0, 100}, x, 100, std::numbers::pi / 2 - a1), true, -1},
      {35, Wheel(3, {0, 0, 0}, z, 50, a1), Wheel(3, {-50, 0, 100}, x, 100, 1.2), false, -1},
      {35, Wheel(3, {0, 0, 0}, z, 50, a1), Wheel(3, {-50, 0, 120}, x, 100, std::numbers::pi / 2 - a1), false, -1},
      // A worm across the wheel: the distance between the axes, then the teeth.
      {36, Wheel(1, {0, 50, 0}, x, 10), Wheel(1, {0, 0, 0}, z, 40), false, 50},
  };
  for (const auto& c : cases) {
    CPignonRoueDataPage page(c.kind);
    page.OnInitDialog();
    page.SetDefinitionMode(1);
    page.SetWheels(c.first, c.second);
    EXPECT_EQ(page.IsTeethMode(), !c.touching) << c.kind << " " << c.distance;
    if (c.distance >= 0) {
      EXPECT_NEAR(page.GetCentreDistance(), c.distance, 1e-9) << c.kind;
    }
  }

  // The bevel gear from 20 and 40 teeth: pitch radii 50 and 100 at the apex distance 100.
  CPignonRoueDataPage bevel(35);
  bevel.OnInitDialog();
  bevel.SetDefinitionMode(1);
  bevel.SetWheels(Wheel(3, {0, 0, 0}, z, 50, 0.3), Wheel(3, {-50, 0, 100}, x, 100, 0.3));
  ASSERT_TRUE(bevel.IsTeethMode());
  SetEdit<CIntegerEdit>(bevel, CPignonRoueDataPage::kIdTeeth1, L"20");
  SetEdit<CIntegerEdit>(bevel, CPignonRoueDataPage::kIdTeeth2, L"40");
  ASSERT_TRUE(bevel.ComputeFromTeeth());
  EXPECT_NEAR(bevel.GetRadius(0), 50, 1e-9);
  EXPECT_NEAR(bevel.GetRadius(1), 100, 1e-9);
  // The worm's radii share the distance between the axes.
  CPignonRoueDataPage worm(36);
  worm.OnInitDialog();
  worm.SetDefinitionMode(1);
  worm.SetWheels(Wheel(1, {0, 50, 0}, x, 10), Wheel(1, {0, 0, 0}, z, 40));
  SetEdit<CIntegerEdit>(worm, CPignonRoueDataPage::kIdTeeth1, L"1");
  SetEdit<CIntegerEdit>(worm, CPignonRoueDataPage::kIdTeeth2, L"30");
  SetEdit<CDoubleEdit>(worm, CPignonRoueDataPage::kIdHelix, L"10");
  ASSERT_TRUE(worm.ComputeFromTeeth());
  EXPECT_NEAR(worm.GetRadius(0) + worm.GetRadius(1), 50, 1e-9);
  EXPECT_GT(worm.GetRadius(1), worm.GetRadius(0));
}

// Wheel I is the wheel on the link's first part whichever wheel was picked first: radius I and
// Z1 are that part's ("dents [ Manivelle ]"), and the frame stands on that wheel's circle.
TEST_F(LinkSheetTest, WheelIIsTheWheelOnTheLinksFirstPartWhateverThePickOrder)
{
  assembly.unit = LengthUnit{0.001, L"mm"};
  // Discs of 80 mm on the crank at the origin and of 30 mm on the rod 100 mm away.
  assembly.entities[L"TvkR"] = EntityGeometry{1, 0.08, L"Manivelle-1", {0, 0, 0, 0, 0, 1, 0.08, 0, 0, 1, 0, 0}};
  assembly.entities[L"TvkP"] = EntityGeometry{1, 0.03, L"Bielle-1", {0.1, 0, 0, 0, 0, 1, 0.03, 0, 0, 1, 0, 0}};
  assembly.linkResults[0][16] = 1;  // the analysis finds them outside one another
  for (const std::vector<std::wstring>& picks :
       {std::vector<std::wstring>{L"TvkP", L"TvkR"}, std::vector<std::wstring>{L"TvkR", L"TvkP"}}) {
    SCOPED_TRACE(tvk::WideToUtf8(picks[0]));
    assembly.resultNames = std::vector<std::vector<std::wstring>>{picks};
    CLinkDefineSheet* sheet = OpenOnNewLink();
    ToDataPage(*sheet, 17714, parts[1], parts[2]);
    auto* page = dynamic_cast<CPignonRoueDataPage*>(sheet->GetDataPage());
    ASSERT_NE(page, nullptr);
    page->findChild<QRadioButton*>("1048")->click();
    assembly.selectedEntities = picks;
    page->OnSelectionChanged();
    ASSERT_TRUE(page->IsTeethMode());
    EXPECT_EQ(page->findChild<CIntegerEdit*>("32870")->GetUnit(), L"dents [ Manivelle ]");
    SetEdit<CIntegerEdit>(*page, CPignonRoueDataPage::kIdTeeth1, L"60");
    SetEdit<CIntegerEdit>(*page, CPignonRoueDataPage::kIdTeeth2, L"20");
    page->OnValueChanged(CPignonRoueDataPage::kIdTeeth2);
    EXPECT_NEAR(page->GetRadius(0), 75, 1e-9);
    EXPECT_NEAR(page->GetRadius(1), 25, 1e-9);
    // At the pitch point 75 mm from the crank's wheel, Y from that wheel's centre towards it.
    const auto& frame = page->GetFrameValues();
    const double expected[12] = {75, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(frame[static_cast<std::size_t>(i)], expected[i], 1e-9) << i;
    delete sheet;
  }
}

TEST_F(LinkSheetTest, TwoDiscsApartAreMeshedByTheirTeethCountsAtTheirContact)
{
  // Discs of radii 80 and 30 mm whose centres lie 100 mm apart.
  assembly.unit = LengthUnit{0.001, L"mm"};
  const std::array<double, 3> z{0, 0, 1};
  CPignonRoueDataPage page(18);
  page.OnInitDialog();
  page.OnPartsChanged(L"Roue", L"Pignon");
  page.SetDefinitionMode(1);
  page.SetWheels(Wheel(1, {0, 0, 0}, z, 80), Wheel(1, {100, 0, 0}, z, 30));
  ASSERT_TRUE(page.IsTeethMode());
  EXPECT_EQ(page.findChild<QGroupBox*>("1056")->title(), QString("Dentures"));
  EXPECT_EQ(page.findChild<CIntegerEdit*>("32870")->GetUnit(), L"dents [ Roue ]");
  EXPECT_EQ(page.findChild<CIntegerEdit*>("32876")->GetUnit(), L"dents [ Pignon ]");
  ASSERT_TRUE(page.findChild<QWidget*>("1045")->isVisibleTo(&page));
  EXPECT_NEAR(static_cast<double>(*page.findChild<CDoubleEdit*>("1045")), 100.0, 1e-9);
  SetEdit<CIntegerEdit>(page, CPignonRoueDataPage::kIdTeeth1, L"60");
  SetEdit<CIntegerEdit>(page, CPignonRoueDataPage::kIdTeeth2, L"20");
  page.OnValueChanged(CPignonRoueDataPage::kIdTeeth2);
  EXPECT_NEAR(page.GetRadius(0), 75, 1e-9);
  EXPECT_NEAR(page.GetRadius(1), 25, 1e-9);
  EXPECT_NEAR(static_cast<double>(*page.findChild<CDoubleEdit*>("32874")), 2.5, 1e-12);
  // The link's frame at the pitch point, Y from the wheel's centre towards it, X its axis.
  const auto& frame = page.GetFrameValues();
  const double expected[12] = {75, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(frame[static_cast<std::size_t>(i)], expected[i], 1e-9) << i;
  EXPECT_TRUE(Texts().empty());
}

TEST_F(LinkSheetTest, ThePartsPageSelectsItsPartsAndOffersAdviceOnTheKind)
{
  CAdvice* advice = GetAdviceLibrary();
  ASSERT_NE(advice, nullptr);
  const std::filesystem::path folder = std::filesystem::absolute("advice-pages");
  std::filesystem::create_directories(folder);
  { std::ofstream(folder / "pivot.rtf") << "{\\rtf1 Pivot}"; }
  // A table of its own: the pivot's page alone (not the pages shipped beside the add-in).
  *advice = CAdvice();
  advice->SetFolder(folder.wstring());
  advice->AddItem(L"Pivot", CLink::GetKindName(14), L"pivot.rtf", L"");
  std::vector<std::wstring> shown;
  const CAdvice::Viewer previous = CAdvice::SetViewer([&shown](const std::wstring&, const CAdviceItem& item) {
    shown.push_back(item.name);
    return true;
  });

  CLinkDefineSheet* sheet = OpenOnNewLink();
  auto* button = sheet->findChild<QPushButton*>(QString::number(CLinkPartPage::kIdAdvice));
  ASSERT_NE(button, nullptr);
  // No advice on the point contact; the pivot's page exists.
  sheet->GetTypePage().findChild<QToolButton*>("17705")->click();
  Click(*sheet, CModelessSheet::kIdWizardNext);
  EXPECT_FALSE(button->isVisibleTo(sheet));
  Click(*sheet, CModelessSheet::kIdWizardBack);
  sheet->GetTypePage().findChild<QToolButton*>("17712")->click();
  Click(*sheet, CModelessSheet::kIdWizardNext);
  ASSERT_TRUE(button->isVisibleTo(sheet));
  EXPECT_EQ(button->toolTip(), QString::fromUtf8("Conseils utiles"));
  // The bulb of the picture set, pressed 17883, with the hand and no border.
  EXPECT_EQ(button->icon().pixmap(16, 16).toImage(),
            pictures::Icon(pictures::PictureOwner::Torvik, 17884).pixmap(16, 16).toImage());
  EXPECT_TRUE(button->isFlat());
  EXPECT_EQ(button->cursor().shape(), pictures::Cursor(pictures::PictureOwner::Torvik, 17848).shape());
  auto* iconButton = qobject_cast<CButtonST*>(button);
  ASSERT_NE(iconButton, nullptr);
  iconButton->SetCheck(1);
  EXPECT_EQ(button->icon().pixmap(16, 16).toImage(),
            pictures::Icon(pictures::PictureOwner::Torvik, 17883).pixmap(16, 16).toImage());
  iconButton->SetCheck(0);
  iconButton->setCheckable(false);
  button->click();
  EXPECT_EQ(shown, std::vector<std::wstring>{CLink::GetKindName(14)});

  // Back on the page, the parts picked are selected in the CAD model.
  sheet->OnTreeCommand(32858, {parts[1]});
  sheet->OnTreeCommand(32858, {parts[2]});
  EXPECT_TRUE(assembly.highlighted.empty());
  Click(*sheet, CModelessSheet::kIdWizardNext);
  Click(*sheet, CModelessSheet::kIdWizardBack);
  EXPECT_EQ(assembly.highlighted, (std::vector<std::wstring>{L"Manivelle-1", L"Bielle-1"}));
  CAdvice::SetViewer(previous);
}

TEST_F(LinkSheetTest, TheCamsContourGrowsFromOneFaceAndAFlatFollowerMeasuresFromItsContact)
{
  CCameDataPage page;
  page.OnInitDialog();
  page.SetParts(parts[1], parts[2]);
  page.SetDefinitionMode(1);
  EXPECT_EQ(page.GetAngle(), CCameDataPage::kAngleStart);
  page.SetAngle(400);
  EXPECT_EQ(page.GetAngle(), CCameDataPage::kAngleMax);
  page.SetAngle(30);
  assembly.entities[L"Tvk1"] = EntityGeometry{2, 0.0, L"Manivelle-1"};  // the follower's flat face
  assembly.entities[L"Tvk2"] = EntityGeometry{1, 0.04, L"Bielle-1"};    // the cam's side
  // One face picked: the contour may be searched from it.
  assembly.selectedEntities = {L"Tvk2"};
  page.OnSelectionChanged();
  EXPECT_TRUE(page.findChild<QWidget*>("1593")->isEnabled());
  page.findChild<QCheckBox*>("1385")->click();
  EXPECT_TRUE(page.findChild<QWidget*>("1345")->isEnabled());
  // The flat face picked after it: the smooth faces around the first pick are selected, the
  // contour controls go, and the centre lies at the contact.
  assembly.selectedEntities = {L"Tvk1", L"Tvk2"};
  assembly.smoothFaces = 3;
  page.OnSelectionChanged();
  EXPECT_EQ(assembly.smoothSelected, 3);
  ASSERT_EQ(assembly.smoothSelections.size(), 1u);
  EXPECT_EQ(assembly.smoothSelections[0], (std::pair<std::wstring, double>{L"Tvk2", 30.0}));
  EXPECT_FALSE(page.findChild<QWidget*>("1593")->isEnabled());
  EXPECT_FALSE(page.findChild<QWidget*>("1385")->isEnabled());
  auto* centre = page.findChild<QCheckBox*>("1345");
  EXPECT_TRUE(centre->isChecked());
  EXPECT_FALSE(centre->isEnabled());
}

// A cam read back with a flat follower keeps "Centre au contact" ticked and greyed; picked
// again with another follower last, the box is the user's again.
TEST_F(LinkSheetTest, TheCamsCentreBoxIsTheUsersAgainOnceTheFollowerIsNoPlane)
{
  assembly.entities[L"Tvk1"] = EntityGeometry{2, 0.0, L"Manivelle-1"};  // the flat follower
  assembly.entities[L"Tvk2"] = EntityGeometry{1, 0.04, L"Bielle-1"};    // the cam's side
  assembly.entities[L"Tvk3"] = EntityGeometry{1, 0.005, L"Manivelle-1"};  // a round follower
  CCameData cam;
  cam.SetEntityNames({L"Tvk1", L"Tvk2"});
  ASSERT_EQ(cam.UpdateCamGeometry(), 1);
  ASSERT_EQ(cam.GetFollowerShape(), 1);
  CCameDataPage page;
  page.OnInitDialog();
  page.LoadFromData(cam);
  auto* centre = page.findChild<QCheckBox*>("1345");
  EXPECT_TRUE(centre->isChecked());
  EXPECT_FALSE(centre->isEnabled());
  page.SetParts(parts[1], parts[2]);
  page.SetDefinitionMode(1);
  assembly.selectedEntities = {L"Tvk3", L"Tvk2"};
  page.OnSelectionChanged();
  EXPECT_TRUE(centre->isEnabled());
  centre->click();
  EXPECT_FALSE(centre->isChecked());
}

// The point contact's limit edit shows the unit of the value it holds: metres for a height,
// m/s for a velocity, from the start and at each tick of "Hauteur".
TEST_F(LinkSheetTest, ThePointContactsLimitShowsTheUnitOfItsValue)
{
  for (const int height : {1, 0}) {
    CPonctuelleDataPage page;
    page.OnInitDialog();
    CPonctuelleData contact;
    contact.SetForcedContact(0);
    contact.SetLimitAsHeight(height);
    page.LoadFromData(contact);
    auto* limit = page.findChild<CDoubleEdit*>("1375");
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->GetUnit(), height != 0 ? L"m" : L"m/s") << height;
    page.findChild<QCheckBox*>("1415")->click();
    EXPECT_EQ(limit->GetUnit(), height != 0 ? L"m/s" : L"m") << height;
  }
}

// Escape pressed while the cam's smooth faces are being selected ends the selection after the
// face in hand: the faces selected so far stay, the page ends its analysis as usual (the flat
// follower's centre at the contact) and the key reaches no window.
TEST_F(LinkSheetTest, EscapeEndsTheSelectionOfTheCamsSmoothFaces)
{
  CCameDataPage page;
  page.OnInitDialog();
  page.SetParts(parts[1], parts[2]);
  page.SetDefinitionMode(1);
  page.SetAngle(30);
  assembly.entities[L"Tvk1"] = EntityGeometry{2, 0.0, L"Manivelle-1"};
  assembly.entities[L"Tvk2"] = EntityGeometry{1, 0.04, L"Bielle-1"};
  assembly.selectedEntities = {L"Tvk2"};
  page.OnSelectionChanged();
  page.findChild<QCheckBox*>("1385")->click();
  QLineEdit typed(&page);
  typed.setFocus();
  assembly.smoothFaces = 3;
  assembly.selectedEntities = {L"Tvk1", L"Tvk2"};
  QCoreApplication::postEvent(&typed, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  QCoreApplication::postEvent(&typed, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  page.OnSelectionChanged();
  ASSERT_EQ(assembly.smoothSelections.size(), 1u);
  EXPECT_EQ(assembly.smoothSelected, 1);
  EXPECT_TRUE(typed.text().isEmpty());
  EXPECT_FALSE(page.findChild<QWidget*>("1385")->isEnabled());
  EXPECT_TRUE(page.findChild<QCheckBox*>("1345")->isChecked());
  // Once the selection is over, keys reach the windows again.
  QCoreApplication::postEvent(&typed, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
  QCoreApplication::processEvents();
  EXPECT_EQ(typed.text(), "b");
}

// A data grid page edited in place: what is typed is evaluated with the formula language (a
// text that is no formula gives its leading number), the cell and its mirror show it, the
// edit asks the page for its unit, and the cells take the page's colours.
TEST(DataGridPage, ACellTakesTheFormulasValueAndItsMirrorFollows)
{
  CDataGridPage page;
  page.resize(300, 120);
  page.OnInitDialog();
  CDataGridCtrl* grid = page.Grid();
  ASSERT_EQ(grid->rowCount(), 3);
  ASSERT_EQ(grid->columnCount(), 3);
  EXPECT_EQ(grid->item(1, 2)->text(), "0.000");
  EXPECT_EQ(grid->item(1, 2)->background().color(), QColor(255, 255, 255));
  EXPECT_EQ(grid->item(1, 2)->foreground().color(), QColor(0, 0, 255));  // COLORREF 0xFF0000
  EXPECT_EQ(grid->GetEditDelay(), 250);
  struct Case {
    int row, column;
    const wchar_t* typed;
    QString shown;
    double value;
  };
  const Case cases[] = {
      {0, 2, L"0.1*2", "0.200", 0.2},
      {1, 1, L"sqrt(2)/2", "0.707", 0.7071067811865476},
      {2, 1, L"12abc", "12.000", 12.0},
      {1, 0, L"", "0.000", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tvk::WideToUtf8(c.typed));
    CInPlaceDoubleEdit* edit = grid->EditCell(c.row, c.column, CInPlaceDoubleEdit::kReturn);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetUnit(), L"Undefined");  // the page's answer to the unit query
    EXPECT_EQ(edit->GetDelay(), 250);
    *edit = c.typed;
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(grid->item(c.row, c.column)->text(), c.shown);
    EXPECT_EQ(grid->item(c.column, c.row)->text(), c.shown);  // the mirrored cell
    EXPECT_DOUBLE_EQ(grid->GetValue(c.row, c.column), c.value);
    EXPECT_DOUBLE_EQ(grid->GetValue(c.column, c.row), c.value);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(grid->item(0, 2)->text(), "0.200");  // untouched by the later edits
  EXPECT_EQ(grid->item(2, 2)->text(), "0.000");
}

TEST(DataGridPage, TheFrameGridShowsItsValuesReadOnly)
{
  const double frame[12] = {0.1, 0.2, 0.3, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  CReferPage page;
  EXPECT_EQ(page.Grid()->item(0, 1)->text(), "0.000000");  // no values yet
  page.SetValues(frame);
  page.FillGrid();
  CDataGridCtrl* grid = page.Grid();
  EXPECT_EQ(grid->item(0, 0)->text(), "O");
  EXPECT_EQ(grid->item(3, 0)->text(), "Z");
  EXPECT_EQ(grid->item(0, 3)->text(), "0.300");
  EXPECT_EQ(grid->item(2, 2)->text(), "1.000");
  EXPECT_EQ(grid->item(1, 1)->background().color(), QColor(255, 255, 221));  // COLORREF 0xDDFFFF
  EXPECT_EQ(grid->item(2, 1)->background().color(), QColor(220, 220, 220));
  // The labels in the grid's default text colour (COLORREF 0xFF0000: blue), the values grey.
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(grid->item(row, 0)->foreground().color(), QColor(0, 0, 255)) << row;
    EXPECT_EQ(grid->item(row, 1)->foreground().color(), QColor(128, 128, 128)) << row;
  }
  EXPECT_EQ(grid->EditCell(0, 1, CInPlaceDoubleEdit::kReturn), nullptr);
}

// In the CAD program a click runs with no context installed: every handler of every kind's
// data page runs in the context of the tab that opened the sheet, whichever document is
// active, and never asks the program for one.
TEST_F(LinkSheetTest, EveryHandlerOfEveryKindsPageRunsInItsSheetsContext)
{
  CLinkDefineSheet* first = OpenOnNewLink();
  const std::vector<int> kinds = tvk_dialog_test::KindButtonIds(first->GetTypePage());
  delete first;
  ASSERT_EQ(kinds.size(), 22u);
  for (const int kind : kinds) {
    CLinkDefineSheet* sheet = OpenOnNewLink();
    ToDataPage(*sheet, kind, parts[1], parts[2]);
    CLinkDataPage* page = sheet->GetDataPage();
    ASSERT_NE(page, nullptr) << kind;
    std::vector<std::string> used;
    const int calls = tvk_dialog_test::CallsOutsideContext(*page, context, used);
    EXPECT_FALSE(used.empty()) << kind;
    EXPECT_EQ(calls, 0) << "kind " << kind << " after " << ::testing::PrintToString(used);
    delete CLinkDefineSheet::GetOpen();
  }
}

// "Inverser les axes" (1587) is the user's only on the kinds whose frame a side could be
// chosen for: a rack's and a friction plane's are hidden, a contact's, a cam's and a belt's
// shown but greyed.
TEST_F(LinkSheetTest, TheAxesAreInvertedByHandOnlyWhereTheFrameAllowsIt)
{
  struct Box {
    bool shown;
    bool enabled;
  };
  const std::map<int, Box> exceptions = {
      {17715, {false, false}},  // rack and pinion
      {17732, {false, false}},  // friction cylinder on a plane
      {17705, {true, false}},   // point contact
      {17736, {true, false}},   // cam
      {17739, {true, false}},   // belt
  };
  CLinkDefineSheet* first = OpenOnNewLink();
  const std::vector<int> kinds = tvk_dialog_test::KindButtonIds(first->GetTypePage());
  delete first;
  ASSERT_EQ(kinds.size(), 22u);
  for (const int kind : kinds) {
    const auto found = exceptions.find(kind);
    const Box expected = found != exceptions.end() ? found->second : Box{true, true};
    CLinkDefineSheet* sheet = OpenOnNewLink();
    ToDataPage(*sheet, kind, parts[1], parts[2]);
    CLinkDataPage* page = sheet->GetDataPage();
    ASSERT_NE(page, nullptr) << kind;
    auto* invert = tvk_dialog_test::Control<QCheckBox>(*page, CLinkDataPage::kIdInvert);
    ASSERT_NE(invert, nullptr) << kind;
    EXPECT_EQ(invert->isVisibleTo(page), expected.shown) << kind;
    EXPECT_EQ(invert->isEnabled(), expected.enabled) << kind;
    delete sheet;
  }
}
