// The load definition sheet offscreen, controls found by identifier: the fifteen kinds in a
// grid, the proposed names, the group texts and checks of the objects page, the data pages'
// checks and units, Finish handing a new load to its collection, Cancel restoring a modified
// one byte for byte; the spring drawing dialog and the gravity dialog.
#include "addin/host/dialog_service.h"
#include "addin/model/collections.h"
#include "addin/model/gravity.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/tests/dialog_controls.h"
#include "addin/tests/four_bar_builder.h"
#include "addin/tests/model_fixtures.h"
#include "addin/tests/out_of_context.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/load_data_pages.h"
#include "addin/ui/link_define_sheet.h"
#include "addin/ui/load_define_sheet.h"
#include "addin/ui/field_messages.h"
#include "addin/ui/load_gravity_dialog.h"
#include "addin/ui/load_spring_dialog.h"
#include "addin/ui/object_picking.h"
#include "numeric_controls/double_edit.h"
#include "platform/settings/settings.h"
#include "shared/controls/smallcontrols.h"
#include "shared/preview/stavelodialog.h"
#include "shared/preview/viewtip.h"
#include "platform/tests/qt_test_app.h"
#include "dialog_controls.h"
#include "shared/pictures/pictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <numbers>
#include <set>

using namespace torvik_10102006;
using namespace tvk_model_test;
using tvk_dialog_test::Control;

namespace {

// The tree as far as the sheet sees it: an inserted load joins the mechanism's loads.
class LoadTree : public RecordingNotifier {
 public:
  void Send(std::uint32_t code, CTvkObject* object) override
  {
    RecordingNotifier::Send(code, object);
    if (code != kCmdInsertItem || loads == nullptr) return;
    if (!loads->Holds(object)) loads->AddItem(object);
  }
  CColLoad* loads = nullptr;
};

class LoadSheetTest : public ModelTest {
 protected:
  LoadSheetTest()
  {
    tree.loads = &mechanism->GetLoads();
    context.notifier = &tree;
    for (const wchar_t* name : {L"Bâti", L"Manivelle", L"Piston"}) {
      CPart* part = tvk_four_bar::AddPart(*mechanism, name);
      part->SetComponentName(std::wstring(name) + L"-1");
      parts.push_back(part);
    }
    const struct {
      const wchar_t* name;
      int kind;
    } links[] = {{L"Pivot1", 14}, {L"Glissière1", 16}, {L"Pivot glissant1", 15}, {L"Encastrement1", 40}};
    for (const auto& l : links) {
      auto* link = static_cast<CLink*>(mechanism->GetLinks().Add(std::make_shared<CLink>()));
      link->SetName(l.name);
      link->SetKind(l.kind, FALSE);
      link->SetPart(0, parts[0]);
      link->SetPart(1, parts[1]);
      this->links.push_back(link);
    }
    // The picked entities: a pin's edge on the piston, two anchors 120 mm apart.
    assembly.unit = LengthUnit{0.001, L"mm"};
    for (const wchar_t* name : {L"Arête1@Piston-1", L"Arête2@Bâti-1"}) assembly.entities[name] = EntityGeometry{};
    assembly.pointResults = {{0.3, 0.0, 0.0}, {0.42, 0.0, 0.0}};
  }

  ~LoadSheetTest() override
  {
    if (CLoadDefineSheet* sheet = CLoadDefineSheet::GetOpen()) delete sheet;
    tree.loads = nullptr;
  }

  CLoadDefineSheet* OpenOnNewLoad(const std::wstring& name = L"Effort1")
  {
    CLoadDefineSheet* sheet = CLoadDefineSheet::Open(nullptr);
    auto* load = new CLoad;
    load->SetName(name);
    sheet->SetLoad(load, false);
    return sheet;
  }
  static QPushButton* Button(QWidget& window, int id) { return Control<QPushButton>(window, id); }
  static void Click(QWidget& window, int id) { ASSERT_TRUE(tvk_dialog_test::Click(window, id)) << id; }
  static void ChooseKind(CLoadDefineSheet& sheet, int button)
  {
    auto* kind = sheet.GetTypePage().findChild<QToolButton*>(QString::number(button));
    ASSERT_NE(kind, nullptr) << button;
    kind->click();
  }
  // The kind by its button, the objects page, the objects picked in the tree, the data page.
  void ToDataPage(CLoadDefineSheet& sheet, int button, const std::vector<CTvkObject*>& objects)
  {
    ChooseKind(sheet, button);
    Click(sheet, CModelessSheet::kIdWizardNext);
    for (CTvkObject* object : objects) sheet.OnTreeCommand(32858, {object});
    Click(sheet, CModelessSheet::kIdWizardNext);
  }
  // Picks entities in the CAD model while the data page is active.
  void PickEntities(CLoadDefineSheet& sheet, const std::vector<std::wstring>& names)
  {
    assembly.selectedEntities = names;
    sheet.OnTreeCommand(32791, {});
  }
  static void Type(QWidget& window, int id, const char* text)
  {
    auto* edit = Control<QLineEdit>(window, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(QString::fromUtf8(text));
    if (auto* number = qobject_cast<CDoubleEdit*>(edit)) number->GetError();
  }

  // The texts shown since the mark.
  std::vector<std::wstring> TextsSince(std::size_t mark) const
  {
    const std::vector<std::wstring> all = Texts();
    return std::vector<std::wstring>(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end());
  }

  // Finish with "ajout répétitif" off: the sheet ends with this load.
  static void FinishAlone(CLoadDefineSheet& sheet)
  {
    COptions::GetData().repeatAdd = 0;
    Click(sheet, CModelessSheet::kIdWizardFinish);
    COptions::GetData().repeatAdd = 1;
  }
  // Ends the sheet alone; the spring it added, the only load (null otherwise).
  CRessortVarData* FinishSpring(CLoadDefineSheet& sheet)
  {
    FinishAlone(sheet);
    if (mechanism->GetLoads().GetCount() != 1) return nullptr;
    return dynamic_cast<CRessortVarData*>(dynamic_cast<CLoad*>(mechanism->GetLoads().GetAt(0))->GetData());
  }

  LoadTree tree;
  std::vector<CPart*> parts;
  std::vector<CLink*> links;
};

}  // namespace

TEST_F(LoadSheetTest, TheKindPageShowsFifteenKindsInFourRowsOfFour)
{
  CLoadDefineSheet* sheet = OpenOnNewLoad();
  ASSERT_EQ(sheet, CLoadDefineSheet::GetOpen());
  EXPECT_EQ(sheet->objectName(), QString("CLoadDefineSheet"));
  EXPECT_EQ(sheet->windowTitle(), QString::fromUtf8("Ajout d'effort"));
  CTypeBarCtrl* bar = sheet->GetTypePage().Bar();
  ASSERT_NE(bar, nullptr);
  std::set<int> rows, columns;
  for (int i = 0; i < 15; ++i) {
    ASSERT_NE(bar->Button(i), nullptr) << i;
    EXPECT_TRUE(tvk_dialog_test::ShowsAPicture(*bar->Button(i))) << "kind button " << i;
    rows.insert(bar->Button(i)->y());
    columns.insert(bar->Button(i)->x());
  }
  EXPECT_EQ(bar->Button(15), nullptr);
  EXPECT_EQ(rows.size(), 4u);
  EXPECT_EQ(columns.size(), 4u);
  // Each button is the page's 420 x 330 divided by the columns and rows; its name, broken
  // between words under the picture, fits its width.
  for (int i = 0; i < 15; ++i) {
    QToolButton* button = bar->Button(i);
    EXPECT_EQ(button->size(), QSize(420 / 4, 330 / 4)) << i;
    for (const QString& line : button->text().split(QLatin1Char('\n')))
      EXPECT_LE(button->fontMetrics().horizontalAdvance(line), button->width()) << i;
  }
  // The buttons' pictures come from the picture set's load kind bar.
  EXPECT_EQ(sheet->GetTypePage().KindPictures().toImage(),
            pictures::Bitmap(pictures::PictureOwner::Torvik, 17817).toImage());
  EXPECT_EQ(bar->Button(0)->toolTip(), QString("Constant fixe"));
  EXPECT_EQ(bar->Button(14)->toolTip(), QString("Barre de torsion"));
  EXPECT_EQ(Button(*sheet, CModelessSheet::kIdCancel)->text(), QString("Terminer"));
}

// "Résultante..." opens the curve file dialog with a curve previewer of its own, whatever
// window ran before (a program just started has set none): a curve file selected is
// described in its pane. The dialog belongs to no page, and leaves no viewer behind.
TEST_F(LoadSheetTest, TheCurveFileDialogPreviewsCurvesWithItsOwnViewer)
{
  ASSERT_EQ(CStaveloDialog::m_pViewer, nullptr);
  CVariableDataBasePage::SetBrowseHook(nullptr);
  CLoadDefineSheet* sheet = OpenOnNewLoad();
  ToDataPage(*sheet, 17718, {parts[2]});
  CLoadDataPage* page = sheet->GetDataPage();
  ASSERT_NE(page, nullptr);
  QString described;
  QWidget* parent = page;
  bool previewer = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<CStaveloDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    parent = dialog->parentWidget();
    previewer = dynamic_cast<CCurveViewer*>(CStaveloDialog::m_pViewer) != nullptr;
    dialog->OnSelChange(QStringLiteral(TORVIK_SOURCE_DIR "/examples/curves/piston-position.crb"));
    if (auto* text = dialog->findChild<QPlainTextEdit*>(QString::number(CStaveloDialog::IDC_DESCRIPTION)))
      described = text->toPlainText();
    dialog->reject();
  });
  Control<QPushButton>(*page, 1120)->click();
  EXPECT_TRUE(previewer);
  EXPECT_EQ(parent, nullptr);
  EXPECT_TRUE(described.startsWith(QStringLiteral("Nombre de points"))) << described.toStdString();
  EXPECT_EQ(CStaveloDialog::m_pViewer, nullptr);
}

// The load sheet is as wide as the link sheet, both kind pages being the same size.
TEST_F(LoadSheetTest, TheLoadSheetIsAsWideAsTheLinkSheet)
{
  CLoadDefineSheet* loads = OpenOnNewLoad();
  loads->show();
  const int loadWidth = loads->width();
  loads->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  CLinkDefineSheet* links = CLinkDefineSheet::Open(true, nullptr);
  ASSERT_NE(links, nullptr);
  links->show();
  const int linkWidth = links->width();
  links->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Within a tenth: the pages' own controls may widen a sheet a little, never by a strip.
  constexpr double kWidthTolerance = 0.10;
  EXPECT_LE(std::abs(loadWidth - linkWidth), kWidthTolerance * linkWidth) << loadWidth << " against " << linkWidth;
}

// A load never added, its sheet ended by "Terminer" or closed, keeps the number it was given:
// the counter stays past the last number handed out ("Effort1" cancelled, then "Effort2").
TEST_F(LoadSheetTest, ALoadNeverAddedKeepsItsNumber)
{
  const struct {
    const char* how;
    std::function<void(CLoadDefineSheet&)> end;
    const wchar_t* given;
    const wchar_t* next;
  } cases[] = {
      {"Terminer", [](CLoadDefineSheet& sheet) { Click(sheet, CModelessSheet::kIdCancel); }, L"Effort1", L"Effort2"},
      {"closed", [](CLoadDefineSheet& sheet) { sheet.close(); }, L"Effort3", L"Effort4"},
  };
  for (const auto& c : cases) {
    std::wstring name;
    ASSERT_EQ(mechanism->GetLoads().MakeUniqueName(name), c.given) << c.how;
    CLoadDefineSheet* sheet = OpenOnNewLoad(name);
    c.end(*sheet);
    EXPECT_EQ(mechanism->GetLoads().GetCount(), 0) << c.how;
    std::wstring next = name;
    EXPECT_EQ(mechanism->GetLoads().MakeUniqueName(next), c.next) << c.how;
  }
}

TEST_F(LoadSheetTest, TheObjectsPageNamesTheLoadAndChecksItsObjects)
{
  const struct {
    int button;
    const char* name;
    const char* group;
    const wchar_t* refusal;
  } cases[] = {
      {17716, "Constant et fixe1", "Appliqué sur la pièce", CLoadDefineSheet::kPartMissing},
      {17727, "Couple moteur inconnu1", "Appliqué sur la liaison", CLoadDefineSheet::kLinkMissing},
      {17741, "Ressort variable1", "Pièces d'ancrage", CLoadDefineSheet::kPartsMissing},
  };
  CLoadDefineSheet* sheet = OpenOnNewLoad();
  for (const auto& c : cases) {
    const std::size_t mark = Texts().size();
    Click(*sheet, CModelessSheet::kIdWizardBack);
    ChooseKind(*sheet, c.button);
    Click(*sheet, CModelessSheet::kIdWizardNext);
    ASSERT_EQ(sheet->GetActivePage(), &sheet->GetComponentPage());
    EXPECT_EQ(Control<QLineEdit>(*sheet, 1024)->text(), QString::fromUtf8(c.name));
    EXPECT_EQ(Control<QGroupBox>(*sheet, 1105)->title(), QString::fromUtf8(c.group));
    // A kind without a data page finishes here.
    Click(*sheet, sheet->GetDataPage() != nullptr ? CModelessSheet::kIdWizardNext : CModelessSheet::kIdWizardFinish);
    EXPECT_EQ(TextsSince(mark), std::vector<std::wstring>{c.refusal}) << c.name;
    EXPECT_EQ(sheet->GetActivePage(), &sheet->GetComponentPage());
  }
  // The unknown torque accepts only pivots, sliding pivots and one-way pivots; it has no
  // data page and finishes here.
  Click(*sheet, CModelessSheet::kIdWizardBack);
  ChooseKind(*sheet, 17727);
  Click(*sheet, CModelessSheet::kIdWizardNext);
  EXPECT_EQ(sheet->GetDataPage(), nullptr);
  for (CLink* link : links) sheet->OnTreeCommand(32858, {link});
  ASSERT_EQ(sheet->GetComponentPage().GetComponents().size(), 1u);
  EXPECT_EQ(sheet->GetComponentPage().GetComponents()[0], links[0]);
  // Another load already has the name.
  auto other = std::make_shared<CLoad>();
  other->SetName(L"Couple moteur inconnu1");
  mechanism->GetLoads().Add(other);
  std::size_t mark = Texts().size();
  Click(*sheet, CModelessSheet::kIdWizardFinish);
  EXPECT_EQ(TextsSince(mark), std::vector<std::wstring>{CLoadDefineSheet::kNameUsed});
  Control<QLineEdit>(*sheet, 1024)->setText("Couple moteur inconnu2");
  FinishAlone(*sheet);
  ASSERT_EQ(mechanism->GetLoads().GetCount(), 2);
  auto* load = dynamic_cast<CLoad*>(mechanism->GetLoads().GetAt(1));
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->GetName(), L"Couple moteur inconnu2");
  EXPECT_EQ(load->GetKind(), 31);
  EXPECT_EQ(load->GetData()->GetComponent(0), links[0]);
  EXPECT_EQ(links[0]->GetLoadCount(), 1);
  EXPECT_EQ(CLoadDefineSheet::GetOpen(), nullptr);
}

TEST_F(LoadSheetTest, ANewKindEmptiesTheObjects)
{
  CLoadDefineSheet* sheet = OpenOnNewLoad();
  ChooseKind(*sheet, 17716);
  Click(*sheet, CModelessSheet::kIdWizardNext);
  sheet->OnTreeCommand(32858, {parts[2]});
  ASSERT_EQ(sheet->GetComponentPage().GetComponents().size(), 1u);
  Click(*sheet, CModelessSheet::kIdWizardBack);
  Click(*sheet, CModelessSheet::kIdWizardNext);
  EXPECT_EQ(sheet->GetComponentPage().GetComponents().size(), 1u);
  Click(*sheet, CModelessSheet::kIdWizardBack);
  ChooseKind(*sheet, 17724);
  Click(*sheet, CModelessSheet::kIdWizardNext);
  EXPECT_TRUE(sheet->GetComponentPage().GetComponents().empty());
  EXPECT_EQ(sheet->GetLoad()->GetKind(), 28);
}

// The force's preview arrows follow its point: a CAD selection with no point on the part,
// or deleting the last point row, deletes both; a point picked draws them again, and so
// does a frame picked.
TEST_F(LoadSheetTest, ThePreviewArrowsGoWithTheLastPoint)
{
  CLoadDefineSheet* sheet = OpenOnNewLoad();
  ToDataPage(*sheet, 17716, {parts[2]});
  auto* page = dynamic_cast<CConnuDataPage*>(sheet->GetDataPage());
  ASSERT_NE(page, nullptr);
  const auto drawn = [page] { return page->GetPreview()[0] != nullptr || page->GetPreview()[1] != nullptr; };
  Type(*page, 1111, "-1000");
  Type(*page, 1126, "5");
  PickEntities(*sheet, {L"Arête1@Piston-1"});
  ASSERT_EQ(page->GetPointNames().size(), 1u);
  EXPECT_TRUE(page->GetPreview()[0] != nullptr && page->GetPreview()[1] != nullptr);
  // A selection with nothing on the part.
  PickEntities(*sheet, {});
  EXPECT_TRUE(page->GetPointNames().empty());
  EXPECT_FALSE(drawn());
  PickEntities(*sheet, {L"Arête1@Piston-1"});
  EXPECT_TRUE(drawn());
  // The last point row deleted.
  auto* points = Control<CSymbolList>(*page, CInconnuDataPage::kIdPoints);
  ASSERT_EQ(points->count(), 1);
  points->SetItemSelected(0, true);
  QTest::keyClick(points, Qt::Key_Delete);
  EXPECT_EQ(points->count(), 0);
  EXPECT_TRUE(page->GetPointNames().empty());
  EXPECT_FALSE(drawn());
  // A frame pick leaves the point's absence as it is, but rebuilds the preview.
  page->SetActiveList(CInconnuDataPage::kIdFrames);
  PickEntities(*sheet, {L"Face3@Bâti-1"});
  EXPECT_TRUE(drawn());
  Click(*sheet, CModelessSheet::kIdCancel);
}

TEST_F(LoadSheetTest, AKnownForceIsDefinedOnItsPageAndAddedToTheLoads)
{
  CLoadDefineSheet* sheet = OpenOnNewLoad();
  ToDataPage(*sheet, 17716, {parts[2]});
  auto* page = dynamic_cast<CConnuDataPage*>(sheet->GetDataPage());
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(sheet->GetActivePage(), page);
  EXPECT_EQ(page->objectName(), QString("17800"));
  EXPECT_EQ(Control<QGroupBox>(*page, 1114)->title(), QString::fromUtf8("Résultante ( N )"));
  EXPECT_EQ(Control<QGroupBox>(*page, 1115)->title(), QString::fromUtf8("Moment ( N.m )"));
  Click(*sheet, CModelessSheet::kIdWizardFinish);
  PickEntities(*sheet, {L"Arête1@Piston-1"});
  EXPECT_DOUBLE_EQ(page->GetPoint().x, 0.3);
  Click(*sheet, CModelessSheet::kIdWizardFinish);
  Type(*page, 1111, "-1000");
  FinishAlone(*sheet);
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{CInconnuDataPage::kNoPoint, CInconnuDataPage::kBothNull}));
  ASSERT_EQ(mechanism->GetLoads().GetCount(), 1);
  auto* load = dynamic_cast<CLoad*>(mechanism->GetLoads().GetAt(0));
  EXPECT_EQ(load->GetName(), L"Constant et fixe1");
  auto* data = dynamic_cast<CConnuData*>(load->GetData());
  ASSERT_NE(data, nullptr);
  EXPECT_DOUBLE_EQ(data->GetResultant().x, -1000.0);
  EXPECT_EQ(data->GetPointNames(), std::vector<std::wstring>{L"Arête1@Piston-1"});
  EXPECT_DOUBLE_EQ(data->GetReductionPoint().x, 0.3);
  EXPECT_EQ(parts[2]->GetLoadUsers().count(L"Constant et fixe1"), 1u);
  EXPECT_FALSE(page->IsActive());
}

TEST_F(LoadSheetTest, EachPageRefusesWhatItCannotTake)
{
  // A curve file whose unit is a torque's, and a support folder that knows the units.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tvk-load-pages";
  std::filesystem::create_directories(folder);
  const std::wstring torqueFile = (folder / "couple.crb").wstring();
  std::ofstream(folder / "couple.crb", std::ios::binary) << "20020704\r\n2\r\n1\r\n2\r\n0 1\r\n1 2\r\nN.m\r\n";
  std::ofstream(folder / "units.ini", std::ios::binary)
      << "[Force]\r\nNewton (N)=1\r\n[Torque]\r\nNewton m\xE8tre (N.m)=1\r\n";
  const wchar_t* const home = L"Software\\Brano\\Torvik SolidWorks\\v13\\Home";
  tvk::settings::SetString(tvk::settings::Scope::Machine, home, L"Support", folder.wstring());

  struct Case {
    const char* what;
    int button;
    std::vector<CTvkObject*> objects;
    std::function<void(CLoadDefineSheet&, CLoadDataPage&)> fill;
    const wchar_t* refusal;
  };
  const std::vector<Case> cases = {
      {"null known load", 17716, {parts[2]},
       [this](CLoadDefineSheet& s, CLoadDataPage&) { PickEntities(s, {L"Arête1@Piston-1"}); },
       CInconnuDataPage::kBothNull},
      {"no point", 17724, {parts[2]}, [](CLoadDefineSheet&, CLoadDataPage& p) { Type(p, 1111, "1"); },
       CInconnuDataPage::kNoPoint},
      {"null torque", 17723, {links[0]}, [](CLoadDefineSheet&, CLoadDataPage&) {}, CMoteurDataPage::kNullTorque},
      {"null thrust", 17722, {parts[0], parts[2]},
       [this](CLoadDefineSheet& s, CLoadDataPage&) { PickEntities(s, {L"Arête2@Bâti-1", L"Arête1@Piston-1"}); },
       CVerinDataPage::kBadThrust},
      {"bad parameter link", 17734, {links[0]},
       [](CLoadDefineSheet&, CLoadDataPage& p) {
         Control<QRadioButton>(p, 1198)->click();
         Control<QLineEdit>(p, 1132)->setText("Pivot9");
       },
       CVariableDataBasePage::kBadLink},
      {"fixed parameter link", 17734, {links[0]},
       [](CLoadDefineSheet&, CLoadDataPage& p) {
         Control<QRadioButton>(p, 1198)->click();
         Control<QLineEdit>(p, 1132)->setText("Encastrement1");
       },
       CVariableDataBasePage::kNoFreedom},
      {"torque file for a force", 17718, {parts[2]},
       [&](CLoadDefineSheet& s, CLoadDataPage& p) {
         PickEntities(s, {L"Arête1@Piston-1"});
         CVariableDataBasePage::SetBrowseHook([&](const std::wstring&) { return torqueFile; });
         Control<QPushButton>(p, 1120)->click();
         CVariableDataBasePage::SetBrowseHook(nullptr);
       },
       CVariableDataBasePage::kBadFile},
      {"null stiffness", 17741, {parts[0], parts[2]},
       [this](CLoadDefineSheet& s, CLoadDataPage&) { PickEntities(s, {L"Arête2@Bâti-1", L"Arête1@Piston-1"}); },
       CRessortVarDataPage::kBadStiffness},
      // A spring by a stiffness curve needs a free length as a constant spring does.
      {"curve spring without free length", 17741, {parts[0], parts[2]},
       [&](CLoadDefineSheet& s, CLoadDataPage& p) {
         PickEntities(s, {L"Arête2@Bâti-1", L"Arête1@Piston-1"});
         Control<QCheckBox>(p, CRessortVarDataPage::kIdByCurve)->click();
         Control<QLineEdit>(p, CVariableDataBasePage::kIdFile)->setText(QString::fromStdWString(torqueFile));
         Type(p, CRessortVarDataPage::kIdFreeLength, "0");
       },
       CRessortVarDataPage::kBadFreeLength},
  };
  CVariableDataBasePage::SetBrowseHook(nullptr);
  for (const Case& c : cases) {
    CLoadDefineSheet* sheet = OpenOnNewLoad();
    ToDataPage(*sheet, c.button, c.objects);
    CLoadDataPage* page = sheet->GetDataPage();
    ASSERT_NE(page, nullptr) << c.what;
    ASSERT_EQ(sheet->GetActivePage(), page) << c.what;
    const std::size_t mark = Texts().size();
    c.fill(*sheet, *page);
    Click(*sheet, CModelessSheet::kIdWizardFinish);
    ASSERT_FALSE(TextsSince(mark).empty()) << c.what;
    EXPECT_EQ(TextsSince(mark).front(), c.refusal) << c.what;
    // A curve file that does not suit is an error, as the page's other refusals.
    if (c.refusal == CVariableDataBasePage::kBadFile) {
      EXPECT_EQ(messages->Messages()[mark].icon, tvk::ui::MessageIcon::Error) << c.what;
    }
    EXPECT_EQ(mechanism->GetLoads().GetCount(), 0) << c.what;
    Click(*sheet, CModelessSheet::kIdCancel);
  }
  tvk::settings::SetString(tvk::settings::Scope::Machine, home, L"Support", L"");
  std::filesystem::remove_all(folder);
}

TEST_F(LoadSheetTest, ThePagesSelectWhatWasPickedInTheCadModel)
{
  struct Case {
    const char* what;
    int button;
    std::vector<CTvkObject*> objects;
    std::vector<std::wstring> entities;    // picked on the data page
    std::vector<std::wstring> components;  // selected by the objects page
    bool appended;                         // the entities added to the CAD selection
  };
  const std::vector<Case> cases = {
      {"force", 17716, {parts[2]}, {L"Arête1@Piston-1"}, {L"Piston-1"}, true},
      {"jack", 17722, {parts[0], parts[2]}, {L"Arête2@Bâti-1", L"Arête1@Piston-1"}, {L"Bâti-1", L"Piston-1"}, false},
      {"motor", 17723, {links[0]}, {}, {L"Bâti-1", L"Manivelle-1"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CLoadDefineSheet* sheet = OpenOnNewLoad();
    ToDataPage(*sheet, c.button, c.objects);
    if (!c.entities.empty()) PickEntities(*sheet, c.entities);
    assembly.highlighted.clear();
    assembly.highlightedEntities.clear();
    assembly.entitiesAppended = !c.appended;
    Click(*sheet, CModelessSheet::kIdWizardBack);
    EXPECT_EQ(assembly.highlighted, c.components);
    Click(*sheet, CModelessSheet::kIdWizardNext);
    ASSERT_EQ(sheet->GetActivePage(), sheet->GetDataPage());
    EXPECT_EQ(assembly.highlightedEntities, c.entities);
    if (!c.entities.empty()) {
      EXPECT_EQ(assembly.entitiesAppended, c.appended);
    }
    Click(*sheet, CModelessSheet::kIdCancel);
  }
}

// The empty "Repère de référence" list, pressed or given the focus, takes the next pick: the
// frame found from the picked face is the load's, the point picked after pressing "Point de
// réduction" its point.
TEST_F(LoadSheetTest, TheEmptyFrameListTakesThePickWhenPressedOrFocused)
{
  assembly.knownEntities = {L"Arête2@Bâti-1"};
  assembly.frameFound = true;
  assembly.frame = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};
  const auto press = [](CSymbolList& list) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &event);
  };
  const auto focus = [](CSymbolList& list) {
    QFocusEvent event(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(&list, &event);
  };
  for (const auto& become : {std::function<void(CSymbolList&)>(press), std::function<void(CSymbolList&)>(focus)}) {
    mechanism->GetLoads().DeleteAll();
    CLoadDefineSheet* sheet = OpenOnNewLoad();
    ToDataPage(*sheet, 17716, {parts[2]});
    auto* page = dynamic_cast<CInconnuDataPage*>(sheet->GetDataPage());
    ASSERT_NE(page, nullptr);
    auto* frames = Control<CSymbolList>(*page, CInconnuDataPage::kIdFrames);
    auto* points = Control<CSymbolList>(*page, CInconnuDataPage::kIdPoints);
    ASSERT_NE(frames, nullptr);
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(frames->count(), 0);
    ASSERT_EQ(page->GetActiveList(), CInconnuDataPage::kIdPoints);
    become(*frames);
    EXPECT_EQ(page->GetActiveList(), CInconnuDataPage::kIdFrames);
    PickEntities(*sheet, {L"Arête2@Bâti-1"});
    EXPECT_EQ(frames->count(), 1);
    EXPECT_EQ(points->count(), 0);
    become(*points);
    EXPECT_EQ(page->GetActiveList(), CInconnuDataPage::kIdPoints);
    PickEntities(*sheet, {L"Arête1@Piston-1"});
    Type(*page, CInconnuDataPage::kIdRx, "-1000");
    FinishAlone(*sheet);
    ASSERT_EQ(mechanism->GetLoads().GetCount(), 1);
    auto* data = dynamic_cast<CInconnuData*>(dynamic_cast<CLoad*>(mechanism->GetLoads().GetAt(0))->GetData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetFrameNames(), std::vector<std::wstring>{L"Arête2@Bâti-1"});
    EXPECT_EQ(data->GetPointNames(), std::vector<std::wstring>{L"Arête1@Piston-1"});
    // The frame's X axis along y: the force along -X is along -y in the assembly.
    EXPECT_EQ(data->GetFrame()(0, 1), 1.0);
    EXPECT_EQ(data->GetResultantDirection().y, -1000.0);
  }
}

// On the variable pages, the control that took the focus last takes the picks: the link edit
// (then shown active) the links picked in the tree, the lists the entities picked in the
// model (the jack's anchors and the force's point only while their list has the focus: a
// selection made while the link edit has the focus leaves them as they were).
TEST_F(LoadSheetTest, TheVariablePagesFocusedControlTakesThePicks)
{
  const auto focus = [](QWidget& control) {
    QFocusEvent event(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(&control, &event);
  };
  const auto focusRole = [](CLoadDataPage& page) {
    if (auto* jack = dynamic_cast<CVerinVarDataPage*>(&page)) return jack->GetFocusRole();
    if (auto* force = dynamic_cast<CVariableDataPage*>(&page)) return force->GetFocusRole();
    return 0;
  };
  struct Case {
    int button;
    std::vector<CTvkObject*> objects;
    int list;
    std::vector<std::wstring> entities;  // picked while the list has the focus
  };
  for (const Case& c :
       {Case{17733, {parts[0], parts[2]}, CVerinIncDataPage::kIdAnchors, {L"Arête2@Bâti-1", L"Arête1@Piston-1"}},
        Case{17718, {parts[2]}, CInconnuDataPage::kIdPoints, {L"Arête1@Piston-1"}}}) {
    SCOPED_TRACE(c.button);
    CLoadDefineSheet* sheet = OpenOnNewLoad();
    ToDataPage(*sheet, c.button, c.objects);
    CLoadDataPage* page = sheet->GetDataPage();
    ASSERT_NE(page, nullptr);
    auto* edit = Control<CColorEdit>(*page, CVariableDataBasePage::kIdLink);
    auto* list = Control<CSymbolList>(*page, c.list);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(list, nullptr);
    focus(*edit);
    EXPECT_TRUE(edit->IsActive());
    sheet->OnTreeCommand(32858, {links[0]});
    EXPECT_EQ(edit->text(), QString::fromUtf8("Pivot1"));
    focus(*list);
    EXPECT_FALSE(edit->IsActive());
    sheet->OnTreeCommand(32858, {links[1]});
    EXPECT_EQ(edit->text(), QString::fromUtf8("Pivot1"));
    EXPECT_EQ(focusRole(*page), c.list);
    focus(*edit);
    EXPECT_EQ(focusRole(*page), CVariableDataBasePage::kIdLink);
    PickEntities(*sheet, {L"Arête2@Bâti-1", L"Arête1@Piston-1"});
    EXPECT_EQ(list->count(), 0);
    focus(*list);
    PickEntities(*sheet, c.entities);
    EXPECT_EQ(EntityNamesOf(*list), c.entities);
    // The link picked in the tree is also selected in the model: the list keeps its picks.
    focus(*edit);
    PickEntities(*sheet, {});
    sheet->OnTreeCommand(32858, {links[1]});
    EXPECT_EQ(EntityNamesOf(*list), c.entities);
    EXPECT_EQ(edit->text(), QString::fromUtf8("Glissière1"));
    Click(*sheet, CModelessSheet::kIdCancel);
  }
}

// The variable force's curve files are typed in file-name edits that preview the curve they
// name when the mouse rests over them.
TEST_F(LoadSheetTest, TheVariableForcesCurveFilesAreTypedAndPreviewedWithTheirTip)
{
  const std::filesystem::path curve = std::filesystem::absolute("variable-force.crb");
  std::ofstream(curve) << "20020704\r\n1\r\n0\r\n2\r\n0 1\r\n1 2\r\n\r\n";
  CLoadDefineSheet* sheet = OpenOnNewLoad();
  ToDataPage(*sheet, 17718, {parts[2]});
  CLoadDataPage* page = sheet->GetDataPage();
  ASSERT_NE(page, nullptr);
  auto* first = Control<CStaveloLineEdit>(*page, CVariableDataBasePage::kIdFile);
  auto* second = Control<CStaveloLineEdit>(*page, CVariableDataBasePage::kIdSecondFile);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  sheet->show();
  sheet->activateWindow();
  ASSERT_TRUE(tvk_test::WaitUntil([] { return QGuiApplication::focusWindow() != nullptr; }));
  first->setFocus();
  QTest::keyClicks(first, QString::fromStdWString(curve.wstring()));
  EXPECT_EQ(first->text().toStdWString(), curve.wstring());
  first->ShowTipAt(QPoint(5, 5));
  ASSERT_TRUE(first->Tip().isVisible());
  EXPECT_EQ(first->Tip().File(), curve.wstring());
  std::wstring description;
  first->Tip().Viewer().GetDescription(description);
  EXPECT_EQ(description.substr(0, 19), L"Nombre de points: 2");
  first->Tip().Hide();
  second->ShowTipAt(QPoint(5, 5));
  EXPECT_FALSE(second->Tip().isVisible()) << "no file named";
  Click(*sheet, CModelessSheet::kIdCancel);
  std::filesystem::remove(curve);
}

TEST_F(LoadSheetTest, TheVariableForcePageWidensTheSheetByFortyPixelsWhileActive)
{
  struct Case {
    int button;
    std::vector<CTvkObject*> objects;
    int extra;
  };
  const std::vector<Case> cases = {{17718, {parts[2]}, 40}, {17716, {parts[2]}, 0}, {17734, {links[0]}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    CLoadDefineSheet* sheet = OpenOnNewLoad();
    ChooseKind(*sheet, c.button);
    Click(*sheet, CModelessSheet::kIdWizardNext);
    for (CTvkObject* object : c.objects) sheet->OnTreeCommand(32858, {object});
    const int width = sheet->width();
    const int pageWidth = sheet->GetComponentPage().width();
    // The bottom line and the buttons keep their distance to the right edge.
    auto* cancel = Button(*sheet, CModelessSheet::kIdCancel);
    auto* line = sheet->findChild<QFrame*>("12326");
    ASSERT_NE(line, nullptr);
    const int cancelGap = width - cancel->geometry().right();
    const int lineGap = width - line->geometry().right();
    // Twice: the width is given, not added at each activation.
    for (int pass = 0; pass < 2; ++pass) {
      Click(*sheet, CModelessSheet::kIdWizardNext);
      ASSERT_EQ(sheet->GetActivePage(), sheet->GetDataPage());
      EXPECT_EQ(sheet->width(), width + c.extra);
      EXPECT_EQ(sheet->GetDataPage()->width(), pageWidth + c.extra);
      EXPECT_EQ(sheet->width() - cancel->geometry().right(), cancelGap);
      EXPECT_EQ(sheet->width() - line->geometry().right(), lineGap);
      Click(*sheet, CModelessSheet::kIdWizardBack);
      EXPECT_EQ(sheet->width(), width);
      EXPECT_EQ(sheet->GetComponentPage().width(), pageWidth);
    }
    Click(*sheet, CModelessSheet::kIdCancel);
  }
}

TEST_F(LoadSheetTest, ASlidingPivotOffersRxAndTxAsParameter)
{
  CLoadDefineSheet* sheet = OpenOnNewLoad();
  ToDataPage(*sheet, 17734, {links[0]});
  CLoadDataPage* page = sheet->GetDataPage();
  ASSERT_NE(page, nullptr);
  Control<QRadioButton>(*page, 1198)->click();
  Control<QLineEdit>(*page, 1132)->setText(QString::fromUtf8("Pivot glissant1"));
  auto* box = Control<QComboBox>(*page, 1025);
  ASSERT_EQ(box->count(), 2);
  EXPECT_TRUE(box->itemText(0).startsWith("Rx")) << box->itemText(0).toStdString();
  EXPECT_TRUE(box->itemText(1).startsWith("Tx")) << box->itemText(1).toStdString();
}

TEST_F(LoadSheetTest, TheSpringPageShowsDocumentUnitsAndStoresSI)
{
  CLoadDefineSheet* sheet = OpenOnNewLoad();
  ToDataPage(*sheet, 17741, {parts[0], parts[2]});
  auto* page = dynamic_cast<CRessortVarDataPage*>(sheet->GetDataPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Control<QLabel>(*page, 1133)->text(), QString("Long. libre (mm)"));
  EXPECT_EQ(Control<QLabel>(*page, 1134)->text(), QString("Raideur (N/mm)"));
  EXPECT_TRUE(Button(*sheet, CModelessSheet::kIdOptions)->isVisibleTo(sheet));
  PickEntities(*sheet, {L"Arête2@Bâti-1", L"Arête1@Piston-1"});
  Type(*page, 1008, "100");
  Type(*page, 1009, "1");
  page->UpdateInitialValue();
  EXPECT_EQ(Control<QLineEdit>(*page, 1011)->text(), QString("120"));
  EXPECT_EQ(Control<QLineEdit>(*page, 1010)->text(), QString("20"));
  // The curve parameter of a spring: time or AB, never B/A.
  Control<QCheckBox>(*page, 1369)->click();
  EXPECT_TRUE(Control<QRadioButton>(*page, 1197)->isVisibleTo(page));
  EXPECT_TRUE(Control<QRadioButton>(*page, 1198)->isVisibleTo(page));
  EXPECT_FALSE(Control<QRadioButton>(*page, 1199)->isVisibleTo(page));
  EXPECT_EQ(Control<QRadioButton>(*page, 1198)->text(), QString("Distance AB"));
  Control<QCheckBox>(*page, 1369)->click();
  CRessortVarData* data = FinishSpring(*sheet);
  ASSERT_NE(data, nullptr);
  EXPECT_NEAR(*data->GetFreeLength(), 0.1, 1e-15);
  EXPECT_NEAR(*data->GetCoefficient(), 1000.0, 1e-9);
  EXPECT_EQ(data->IsByCurve(), 0);
}

// The parameter's group 1127 reads "Paramètre" on the variable force, jack and torque pages,
// "Paramètres" on the spring, damper and torsion bar pages.
TEST_F(LoadSheetTest, TheParameterGroupIsNamedAsItsPageHasIt)
{
  const struct {
    int button;
    std::vector<CTvkObject*> objects;
    const char* title;
  } cases[] = {
      {17718, {parts[2]}, "Paramètre"},           {17719, {parts[2]}, "Paramètre"},
      {17733, {parts[0], parts[2]}, "Paramètre"}, {17734, {links[0]}, "Paramètre"},
      {17741, {parts[0], parts[2]}, "Paramètres"}, {17743, {parts[0], parts[2]}, "Paramètres"},
      {17744, {parts[0], parts[2]}, "Paramètres"},
  };
  for (const auto& c : cases) {
    CLoadDefineSheet* sheet = OpenOnNewLoad();
    ToDataPage(*sheet, c.button, c.objects);
    ASSERT_NE(sheet->GetDataPage(), nullptr) << c.button;
    auto* group = Control<QGroupBox>(*sheet->GetDataPage(), CVariableDataBasePage::kIdGroup);
    ASSERT_NE(group, nullptr) << c.button;
    EXPECT_EQ(group->title(), QString::fromUtf8(c.title)) << c.button;
    delete sheet;
  }
}

// The variable force pages hold their two curve files, with the browse buttons "Résultante..."
// and "Moment...", in the group "Fichiers de courbe" under the parameter's group.
TEST_F(LoadSheetTest, TheVariableForcesCurveFilesAreInTheirGroup)
{
  for (const int button : {17718, 17719}) {
    CLoadDefineSheet* sheet = OpenOnNewLoad();
    ToDataPage(*sheet, button, {parts[2]});
    CLoadDataPage* page = sheet->GetDataPage();
    ASSERT_NE(page, nullptr) << button;
    auto* files = qobject_cast<QGroupBox*>(Control<QWidget>(*page, 1120)->parentWidget());
    ASSERT_NE(files, nullptr) << button;
    EXPECT_EQ(files->title(), QString::fromUtf8("Fichiers de courbe")) << button;
    EXPECT_EQ(Control<QPushButton>(*page, 1120)->text(), QString::fromUtf8("Résultante...")) << button;
    EXPECT_EQ(Control<QPushButton>(*page, 1122)->text(), QString::fromUtf8("Moment...")) << button;
    for (const int id : {1120, 1121, 1122, 1123}) {
      EXPECT_EQ(Control<QWidget>(*page, id)->parentWidget(), files) << id;
      EXPECT_TRUE(Control<QWidget>(*page, id)->isVisibleTo(page)) << id;
    }
    const QRect parameter = Control<QGroupBox>(*page, CVariableDataBasePage::kIdGroup)->geometry();
    EXPECT_GE(files->geometry().top(), parameter.bottom()) << button;
    EXPECT_LE(files->geometry().bottom(), page->minimumHeight()) << button;
    delete sheet;
  }
}

// The variable motor's and jack's curve file stands in its own group under the parameter's.
TEST_F(LoadSheetTest, TheVariableMotorAndJackCurveFileIsInItsGroup)
{
  struct Case {
    int button;
    std::vector<CTvkObject*> objects;
    const char* title;
  };
  for (const Case& c : {Case{17734, {links[0]}, "Fichier de courbe du couple"},
                        Case{17733, {parts[0], parts[2]}, "Fichier de courbe de la poussée"}}) {
    CLoadDefineSheet* sheet = OpenOnNewLoad();
    ToDataPage(*sheet, c.button, c.objects);
    CLoadDataPage* page = sheet->GetDataPage();
    ASSERT_NE(page, nullptr) << c.button;
    auto* file = qobject_cast<QGroupBox*>(Control<QWidget>(*page, 1120)->parentWidget());
    ASSERT_NE(file, nullptr) << c.button;
    EXPECT_EQ(file->title(), QString::fromUtf8(c.title)) << c.button;
    EXPECT_EQ(Control<QWidget>(*page, 1121)->parentWidget(), file) << c.button;
    const QRect parameter = Control<QGroupBox>(*page, CVariableDataBasePage::kIdGroup)->geometry();
    EXPECT_GE(file->geometry().top(), parameter.bottom()) << c.button;
    delete sheet;
  }
}

TEST_F(LoadSheetTest, TheDamperOffersVelocityAndTheTorsionBarKeepsRadians)
{
  CLoadDefineSheet* sheet = OpenOnNewLoad();
  ToDataPage(*sheet, 17743, {parts[0], parts[2]});
  auto* page = dynamic_cast<CRessortVarDataPage*>(sheet->GetDataPage());
  ASSERT_NE(page, nullptr);
  Control<QCheckBox>(*page, 1369)->click();
  EXPECT_TRUE(Control<QRadioButton>(*page, 1199)->isVisibleTo(page));
  EXPECT_EQ(Control<QRadioButton>(*page, 1199)->text(), QString("Vitesse B/A"));
  EXPECT_FALSE(Button(*sheet, CModelessSheet::kIdOptions)->isVisibleTo(sheet));
  Click(*sheet, CModelessSheet::kIdCancel);

  sheet = OpenOnNewLoad();
  ToDataPage(*sheet, 17744, {parts[0], parts[2]});
  page = dynamic_cast<CRessortVarDataPage*>(sheet->GetDataPage());
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(Control<QCheckBox>(*page, 1369)->isVisibleTo(page));
  PickEntities(*sheet, {L"Arête2@Bâti-1", L"Arête1@Piston-1"});
  Type(*page, 1009, "1");
  Type(*page, 1008, "0");
  CRessortVarData* data = FinishSpring(*sheet);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetKind(), CRessortVarData::kTorsionBar);
  EXPECT_NEAR(*data->GetCoefficient(), 180.0 / std::numbers::pi, 1e-9);
}

// A torsion bar whose stiffness comes from a curve keeps it when its page is saved, though the
// page offers no box to switch: the curve's controls are shown, and stored and read back the
// load is still defined by its curve.
TEST_F(LoadSheetTest, ATorsionBarByCurveKeepsItsCurveWhenItsPageIsSaved)
{
  const std::filesystem::path curve = std::filesystem::absolute("torsion-stiffness.crb");
  std::ofstream(curve) << "20020704\r\n1\r\n0\r\n2\r\n0 1\r\n1 2\r\n\r\n";
  auto held = std::make_shared<CLoad>();
  CLoad* load = held.get();
  mechanism->GetLoads().Add(held);
  load->SetName(L"Barre de torsion1");
  load->SetKind(48, FALSE);
  auto* bar = dynamic_cast<CRessortVarData*>(load->GetData());
  ASSERT_NE(bar, nullptr);
  bar->SetComponents({parts[0], parts[2]});
  bar->SetAnchorEntityNames({L"Arête2@Bâti-1", L"Arête1@Piston-1"});
  bar->SetCharacteristic(1, 0.25, 0.0);
  bar->SetCurveFile(curve.wstring());
  load->Register(TRUE);
  load->Verify();

  CLoadDefineSheet* sheet = CLoadDefineSheet::Open(nullptr);
  sheet->SetLoad(load, true);
  sheet->SetActivePage(1);
  Click(*sheet, CModelessSheet::kIdWizardNext);
  auto* page = dynamic_cast<CRessortVarDataPage*>(sheet->GetDataPage());
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(sheet->GetActivePage(), page);
  EXPECT_FALSE(Control<QCheckBox>(*page, CRessortVarDataPage::kIdByCurve)->isVisibleTo(page));
  EXPECT_TRUE(Control<QLineEdit>(*page, CVariableDataBasePage::kIdFile)->isVisibleTo(page));
  EXPECT_FALSE(Control<QLineEdit>(*page, CRessortVarDataPage::kIdCoefficient)->isVisibleTo(page));
  EXPECT_EQ(Control<QLineEdit>(*page, CVariableDataBasePage::kIdFile)->text().toStdWString(), curve.wstring());
  FinishAlone(*sheet);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(bar->IsByCurve(), 1);
  EXPECT_EQ(bar->GetCurveFile(), curve.wstring());
  EXPECT_NEAR(*bar->GetFreeLength(), 0.25, 1e-12);

  CLoad reread;
  Load(reread, Store(*load));
  auto* back = dynamic_cast<CRessortVarData*>(reread.GetData());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetKind(), CRessortVarData::kTorsionBar);
  EXPECT_EQ(back->IsByCurve(), 1);
  EXPECT_EQ(back->GetCurveFile(), curve.wstring());
  load->Register(FALSE);
  std::filesystem::remove(curve);
}

TEST_F(LoadSheetTest, ModifyingAndRenamingLeavesNoUserUnderTheOldNameAndCancelRestoresTheBytes)
{
  auto held = std::make_shared<CLoad>();
  CLoad* load = held.get();
  mechanism->GetLoads().Add(held);
  load->SetName(L"Inconnu et fixe1");
  load->SetKind(28, FALSE);
  load->GetData()->SetComponents({parts[2]});
  auto* data = dynamic_cast<CInconnuData*>(load->GetData());
  data->SetPointNames({L"Arête1@Piston-1"});
  data->SetResultant(CTvkVector3d(1, 0, 0));
  load->Register(TRUE);
  load->Verify();
  const Bytes before = Store(*load);

  // Cancel: the very bytes again.
  CLoadDefineSheet* sheet = CLoadDefineSheet::Open(nullptr);
  sheet->SetLoad(load, true);
  EXPECT_EQ(sheet->windowTitle(), QString::fromUtf8("Modification d'effort"));
  EXPECT_EQ(sheet->GetTypePage().GetSelectedKind(), 28);
  ToDataPage(*sheet, 17716, {parts[1]});
  EXPECT_EQ(load->GetKind(), 20);
  Click(*sheet, CModelessSheet::kIdCancel);
  EXPECT_EQ(Store(*load), before);
  EXPECT_EQ(load->GetKind(), 28);
  // The part it acts on again knows it, the part of the kind tried none.
  EXPECT_EQ(parts[2]->GetLoadUsers().count(L"Inconnu et fixe1"), 1u);
  EXPECT_EQ(parts[1]->GetLoadUsers().count(L"Inconnu et fixe1"), 0u);

  // Renamed on Finish: the part knows the load by its new name only.
  sheet = CLoadDefineSheet::Open(nullptr);
  sheet->SetLoad(load, true);
  sheet->SetActivePage(1);
  Control<QLineEdit>(*sheet, 1024)->setText(QString::fromUtf8("Pousseur"));
  Click(*sheet, CModelessSheet::kIdWizardNext);
  ASSERT_NE(sheet->GetDataPage(), nullptr);
  Click(*sheet, CModelessSheet::kIdWizardFinish);
  EXPECT_EQ(load->GetName(), L"Pousseur");
  EXPECT_EQ(parts[2]->GetLoadUsers().count(L"Inconnu et fixe1"), 0u);
  EXPECT_EQ(parts[2]->GetLoadUsers().count(L"Pousseur"), 1u);
  EXPECT_EQ(dynamic_cast<CInconnuData*>(load->GetData())->GetPointNames().size(), 1u);
}

// The sheet given another load of the same kind shows and saves that load through a page of
// its own: the page made for the load edited before would write its values over the new one's.
TEST_F(LoadSheetTest, AnotherLoadGivenToTheSheetGetsADataPageOfItsOwn)
{
  const auto addKnownForce = [&](const wchar_t* name, const CTvkVector3d& resultant) {
    auto held = std::make_shared<CLoad>();
    CLoad* load = held.get();
    mechanism->GetLoads().Add(held);
    load->SetName(name);
    load->SetKind(20, FALSE);
    load->GetData()->SetComponents({parts[2]});
    auto* data = dynamic_cast<CConnuData*>(load->GetData());
    data->SetPointNames({L"Arête1@Piston-1"});
    data->SetResultant(resultant);
    load->Register(TRUE);
    load->Verify();
    return load;
  };
  CLoad* first = addKnownForce(L"Effort A", CTvkVector3d(1, 0, 0));
  CLoad* second = addKnownForce(L"Effort B", CTvkVector3d(0, 5, 0));
  const auto toDataPage = [&](CLoadDefineSheet& sheet) {
    sheet.SetActivePage(1);
    Click(sheet, CModelessSheet::kIdWizardNext);
    return dynamic_cast<CConnuDataPage*>(sheet.GetDataPage());
  };
  const auto resultantShown = [](QWidget& page) {
    QStringList texts;
    for (int id : {CInconnuDataPage::kIdRx, CInconnuDataPage::kIdRy, CInconnuDataPage::kIdRz}) {
      texts << Control<QLineEdit>(page, id)->text();
    }
    return texts.join(' ').toStdString();
  };

  CLoadDefineSheet* sheet = CLoadDefineSheet::Open(nullptr);
  sheet->SetLoad(first, true);
  QPointer<CConnuDataPage> firstPage = toDataPage(*sheet);
  ASSERT_NE(firstPage, nullptr);
  EXPECT_EQ(resultantShown(*firstPage), "1 0 0");

  sheet->SetLoad(second, true);
  EXPECT_TRUE(firstPage.isNull());
  CConnuDataPage* secondPage = toDataPage(*sheet);
  ASSERT_NE(secondPage, nullptr);
  ASSERT_EQ(sheet->GetActivePage(), secondPage);
  EXPECT_EQ(resultantShown(*secondPage), "0 5 0");
  FinishAlone(*sheet);
  EXPECT_TRUE(Texts().empty());
  const CTvkVector3d kept = dynamic_cast<CConnuData*>(first->GetData())->GetResultant();
  const CTvkVector3d saved = dynamic_cast<CConnuData*>(second->GetData())->GetResultant();
  EXPECT_EQ((std::vector<double>{kept.x, kept.y, kept.z}), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ((std::vector<double>{saved.x, saved.y, saved.z}), (std::vector<double>{0, 5, 0}));
  first->Register(FALSE);
  second->Register(FALSE);
}

TEST_F(LoadSheetTest, TheNewLoadCommandOpensTheSheetAndGravityTheDialog)
{
  QWidget tab;
  CTabDialogs service([&tab] { return &tab; });
  context.dialogs = &service;
  EXPECT_EQ(mechanism->GetLoads().CreateNewItem(), nullptr);
  CLoadDefineSheet* sheet = CLoadDefineSheet::GetOpen();
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(sheet->GetLoad(), nullptr);
  EXPECT_EQ(mechanism->GetLoads().GetCount(), 0);
  sheet->close();
  EXPECT_EQ(CLoadDefineSheet::GetOpen(), nullptr);
  mechanism->GetLoads().OnCommand(kCmdGravity, nullptr);
  QPointer<CDlgGravity> dialog(CDlgGravity::GetOpen());
  ASSERT_FALSE(dialog.isNull());
  dialog->OnCommand(CHelpDialog::kIdCancel);
  EXPECT_TRUE(Texts().empty());
}

// ---- the gravity dialog ----

TEST_F(LoadSheetTest, GravityOkAddsTheWeightsAndCancelChangesNothing)
{
  for (CPart* part : parts) part->SetMass(1.0);
  CColLoad& loads = mechanism->GetLoads();
  struct Step {
    bool ok;
    double y;
    int weights;
  };
  for (const Step& step : {Step{false, -9.81, 0}, Step{true, -9.81, 3}, Step{true, 0.0, 0}}) {
    loads.OnCommand(kCmdGravity, nullptr);  // counts the weights before the dialog answers
    CDlgGravity dialog(loads);
    dialog.show();
    EXPECT_EQ(dialog.findChild<CDoubleEdit*>("1129")->GetUnit(), L"m/s²");
    EXPECT_TRUE(dialog.GetEntityNames().empty());
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(dialog.GetFrame()(r, c), r == c ? 1.0 : 0.0);
    }
    Type(dialog, 1129, step.y == 0.0 ? "0" : "-9.81");
    dialog.OnCommand(step.ok ? CHelpDialog::kIdOk : CHelpDialog::kIdCancel);
    int weights = 0;
    for (int i = 0; i < loads.GetCount(); ++i) weights += loads.GetAt(i)->GetKind() == 32 ? 1 : 0;
    EXPECT_EQ(weights, step.weights) << step.ok << " " << step.y;
    if (step.ok) {
      EXPECT_DOUBLE_EQ(loads.GetGravity().GetVector().y, step.y);
    }
  }
}

TEST_F(LoadSheetTest, GravityOkRefusesAComponentThatIsNoFiniteNumberNamingIt)
{
  CColLoad& loads = mechanism->GetLoads();
  loads.GetGravity().SetVector(CTvkVector3d(0, -9.81, 0));
  struct Case {
    int id;
    const char* text;
    const wchar_t* format;
    int axis;
  };
  const Case cases[] = {
      {1128, "abc", kFieldNotANumberText, 0},
      {1129, "2*", kFieldNotANumberText, 1},
      {1130, "1e400", kFieldNotANumberText, 2},  // the formula language refuses the overflow
      {1128, "-1e308*10", kFieldNotFiniteText, 0},
  };
  for (const Case& c : cases) {
    CDlgGravity dialog(loads);
    dialog.show();
    Type(dialog, c.id, c.text);
    const std::size_t mark = Texts().size();
    dialog.OnCommand(CHelpDialog::kIdOk);
    ASSERT_EQ(TextsSince(mark).size(), 1u) << c.text;
    EXPECT_EQ(TextsSince(mark).front(), FieldMessage(c.format, CDlgGravity::FieldName(c.axis))) << c.text;
    EXPECT_TRUE(dialog.isVisible()) << c.text;
    EXPECT_EQ(loads.GetGravity().GetVector().y, -9.81) << c.text;
    EXPECT_EQ(loads.GetGravity().GetVector().x, 0.0) << c.text;
    EXPECT_EQ(loads.GetGravity().GetVector().z, 0.0) << c.text;
  }
  EXPECT_EQ(CDlgGravity::FieldName(2), L"Accélération Z");
}

// Without a document OK changes neither the names, the frame nor the vector of the gravity.
TEST_F(LoadSheetTest, GravityOkWithoutADocumentChangesNothingOfTheGravity)
{
  CColLoad& loads = mechanism->GetLoads();
  loads.GetGravity().SetEntityNames({L"Face1@Bâti-1"});
  const CTvkVector3d before = loads.GetGravity().GetVector();
  context.assembly = nullptr;
  CDlgGravity dialog(loads);
  dialog.show();
  Type(dialog, 1128, "1.62");
  dialog.OnCommand(CHelpDialog::kIdOk);
  EXPECT_DOUBLE_EQ(loads.GetGravity().GetVector().x, before.x);
  EXPECT_DOUBLE_EQ(loads.GetGravity().GetVector().y, before.y);
  EXPECT_EQ(loads.GetGravity().GetEntityNames(), std::vector<std::wstring>{L"Face1@Bâti-1"});
}

// One pick more than the analysis uses: the reduction point keeps the one-point analysis's
// entity, the frame the frame analysis's, a jack and a spring the two-point analysis's two,
// gravity its frame's first usable entity.
TEST_F(LoadSheetTest, PicksKeepWhatTheAnalysisStandsOn)
{
  assembly.entities[L"Face3@Bâti-1"] = EntityGeometry{};
  assembly.knownEntities = {L"Face3@Bâti-1", L"Arête2@Bâti-1"};
  assembly.frameFound = true;
  const std::vector<std::wstring> three = {L"Face3@Bâti-1", L"Arête2@Bâti-1", L"Arête1@Piston-1"};
  struct Case {
    const char* what;
    int button;
    std::vector<CTvkObject*> objects;
    std::vector<std::vector<std::wstring>> results;
    std::vector<std::wstring> kept;
  };
  const Case cases[] = {
      {"force's point", 17716, {parts[2]}, {{L"Arête1@Piston-1"}}, {L"Arête1@Piston-1"}},
      {"jack", 17722, {parts[0], parts[2]}, {{L"Arête2@Bâti-1"}, {L"Arête1@Piston-1"}}, {L"Arête2@Bâti-1", L"Arête1@Piston-1"}},
      {"spring", 17741, {parts[0], parts[2]}, {{L"Arête2@Bâti-1"}, {L"Arête1@Piston-1"}}, {L"Arête2@Bâti-1", L"Arête1@Piston-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    assembly.resultNames = c.results;
    CLoadDefineSheet* sheet = OpenOnNewLoad();
    ToDataPage(*sheet, c.button, c.objects);
    PickEntities(*sheet, three);
    if (auto* force = dynamic_cast<CInconnuDataPage*>(sheet->GetDataPage())) {
      EXPECT_EQ(force->GetPointNames(), c.kept);
      // The frame's list takes the next picks: the frame analysis's entity stays.
      force->SetActiveList(CInconnuDataPage::kIdFrames);
      assembly.resultNames = std::vector<std::vector<std::wstring>>{{L"Face3@Bâti-1"}};
      PickEntities(*sheet, {L"Face3@Bâti-1", L"Arête2@Bâti-1"});
      EXPECT_EQ(force->GetFrameNames(), std::vector<std::wstring>{L"Face3@Bâti-1"});
    } else if (auto* anchors = dynamic_cast<CVerinIncDataPage*>(sheet->GetDataPage())) {
      EXPECT_EQ(anchors->GetAnchorNames(), c.kept);
    } else {
      ADD_FAILURE() << "no data page";
    }
    Click(*sheet, CModelessSheet::kIdCancel);
  }
  assembly.resultNames = std::vector<std::vector<std::wstring>>{{L"Face3@Bâti-1"}};
  CColLoad& loads = mechanism->GetLoads();
  CDlgGravity dialog(loads);
  dialog.show();
  assembly.selectedEntities = {L"Face3@Bâti-1", L"Arête2@Bâti-1"};
  dialog.OnTreeCommand(32791, {});
  dialog.OnCommand(CHelpDialog::kIdOk);
  EXPECT_EQ(loads.GetGravity().GetEntityNames(), std::vector<std::wstring>{L"Face3@Bâti-1"});
}

// A spring picked on the frame, then on the piston (the selection lists the last pick first):
// its anchors are stored in the order of the two-point analysis's results, the frame's end
// (A) first, and its properties name them in that order; read back, a stored order stays.
TEST_F(LoadSheetTest, ASpringsAnchorsAreStoredInTheOrderOfTheAnalysisResults)
{
  assembly.resultNames = std::vector<std::vector<std::wstring>>{{L"Arête2@Bâti-1"}, {L"Arête1@Piston-1"}};
  assembly.entityTexts = {{L"Arête2@Bâti-1", L"Arête2 de Bâti<1>"}, {L"Arête1@Piston-1", L"Arête1 de Piston<1>"}};
  CLoadDefineSheet* sheet = OpenOnNewLoad();
  ToDataPage(*sheet, 17741, {parts[0], parts[2]});
  auto* page = dynamic_cast<CRessortVarDataPage*>(sheet->GetDataPage());
  ASSERT_NE(page, nullptr);
  PickEntities(*sheet, {L"Arête1@Piston-1", L"Arête2@Bâti-1"});
  const std::vector<std::wstring> inResultOrder{L"Arête2@Bâti-1", L"Arête1@Piston-1"};
  EXPECT_EQ(page->GetAnchorNames(), inResultOrder);
  Type(*page, 1008, "100");
  Type(*page, 1009, "1");
  CRessortVarData* data = FinishSpring(*sheet);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetAnchorEntityNames(), inResultOrder);
  EXPECT_DOUBLE_EQ(data->GetAnchorPoint(0).x, assembly.pointResults[0][0]);  // A on the frame
  std::wstring text;
  data->AppendDescription(text);
  EXPECT_NE(text.find(L"Défini par:\n  Arête2 de Bâti<1>\n  Arête1 de Piston<1>"), std::wstring::npos)
      << QString::fromStdWString(text).toStdString();
  // Names of an earlier version, stored piston first, are read back in their order.
  CVerinIncData stored;
  stored.SetAnchorEntityNames({L"Arête1@Piston-1", L"Arête2@Bâti-1"});
  CVerinIncDataPage readBack;
  readBack.SetComponents({parts[0], parts[2]});
  readBack.LoadFromData(stored);
  EXPECT_EQ(readBack.GetAnchorNames(), (std::vector<std::wstring>{L"Arête1@Piston-1", L"Arête2@Bâti-1"}));
}

// Picks from which the analysis finds no point (one pick for two anchors, entities of no
// kind that gives a point) stay listed, unchecked, but hold nothing: the points stay where
// they were and "Terminer" is refused, for the loads at a point and those between two parts.
TEST_F(LoadSheetTest, PicksThatGiveNoPointAreListedUncheckedAndRefused)
{
  struct Case {
    const char* what;
    int button;
    std::vector<CTvkObject*> objects;
    int list;
    std::vector<std::wstring> picks;
    const wchar_t* refusal;
  };
  const Case cases[] = {
      {"known force", 17716, {parts[2]}, CInconnuDataPage::kIdPoints, {L"Arête1@Piston-1"}, CInconnuDataPage::kNoPoint},
      {"variable force", 17718, {parts[2]}, CInconnuDataPage::kIdPoints, {L"Arête1@Piston-1"},
       CInconnuDataPage::kNoPoint},
      {"jack", 17722, {parts[0], parts[2]}, CVerinIncDataPage::kIdAnchors, {L"Arête2@Bâti-1"},
       CVerinIncDataPage::kNoAnchor},
      {"variable jack", 17733, {parts[0], parts[2]}, CVerinIncDataPage::kIdAnchors, {L"Arête2@Bâti-1"},
       CVerinIncDataPage::kNoAnchor},
      {"spring", 17741, {parts[0], parts[2]}, CVerinIncDataPage::kIdAnchors, {L"Arête1@Piston-1"},
       CVerinIncDataPage::kNoAnchor},
  };
  const std::vector<std::array<double, 3>> found = assembly.pointResults;
  const auto held = [](CLoadDataPage& page) {
    if (auto* force = dynamic_cast<CInconnuDataPage*>(&page)) return force->GetPointNames();
    if (auto* jack = dynamic_cast<CVerinIncDataPage*>(&page)) return jack->GetAnchorNames();
    return std::vector<std::wstring>{L"no such page"};
  };
  const auto point = [](CLoadDataPage& page) {
    if (auto* force = dynamic_cast<CInconnuDataPage*>(&page)) return force->GetPoint();
    if (auto* jack = dynamic_cast<CVerinIncDataPage*>(&page)) return jack->GetAnchor(1);
    return CTvkPoint3d(-1, -1, -1);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CLoadDefineSheet* sheet = OpenOnNewLoad();
    ToDataPage(*sheet, c.button, c.objects);
    CLoadDataPage* page = sheet->GetDataPage();
    ASSERT_NE(page, nullptr);
    auto* list = Control<CSymbolList>(*page, c.list);
    ASSERT_NE(list, nullptr);
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(list, &focus);
    // First the two edges that give the points: held and checked.
    assembly.pointResults = found;
    PickEntities(*sheet, {L"Arête2@Bâti-1", L"Arête1@Piston-1"});
    ASSERT_FALSE(held(*page).empty());
    const CTvkPoint3d before = point(*page);
    EXPECT_NE(before.x, 0.0);
    // Then picks that give no point.
    assembly.pointResults.clear();
    PickEntities(*sheet, c.picks);
    EXPECT_TRUE(held(*page).empty());
    EXPECT_EQ(EntityNamesOf(*list), c.picks);
    ASSERT_EQ(list->count(), static_cast<int>(c.picks.size()));
    EXPECT_FALSE(list->IsItemChecked(0));
    EXPECT_EQ(point(*page).x, before.x);
    const std::size_t mark = Texts().size();
    Click(*sheet, CModelessSheet::kIdWizardFinish);
    ASSERT_FALSE(TextsSince(mark).empty());
    EXPECT_EQ(TextsSince(mark).front(), c.refusal);
    EXPECT_EQ(mechanism->GetLoads().GetCount(), 0);
    Click(*sheet, CModelessSheet::kIdCancel);
  }
  assembly.pointResults = found;
}

// Picks that make no frame, for a load's frame or the gravity's, stay listed unchecked and
// hold nothing: the frame is the assembly's and no entity is kept as defining it. After rows
// are deleted, the rows the frame stands on are checked again.
TEST_F(LoadSheetTest, PicksThatMakeNoFrameLeaveTheAssemblysFrame)
{
  const auto identity = [](const CTvkMatrix3x3& m) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        if (m(r, c) != (r == c ? 1.0 : 0.0)) return false;
      }
    }
    return true;
  };
  assembly.knownEntities = {L"Arête2@Bâti-1"};
  assembly.frame = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0.1, 0, 0};
  CLoadDefineSheet* sheet = OpenOnNewLoad();
  ToDataPage(*sheet, 17716, {parts[2]});
  auto* force = dynamic_cast<CInconnuDataPage*>(sheet->GetDataPage());
  ASSERT_NE(force, nullptr);
  auto* frames = Control<CSymbolList>(*force, CInconnuDataPage::kIdFrames);
  PickEntities(*sheet, {L"Arête1@Piston-1"});
  force->SetActiveList(CInconnuDataPage::kIdFrames);
  assembly.frameFound = true;
  PickEntities(*sheet, {L"Arête2@Bâti-1"});
  ASSERT_EQ(force->GetFrameNames(), std::vector<std::wstring>{L"Arête2@Bâti-1"});
  EXPECT_TRUE(frames->IsItemChecked(0));
  EXPECT_EQ(force->GetFrame()(0, 1), 1.0);
  assembly.frameFound = false;
  PickEntities(*sheet, {L"Arête2@Bâti-1"});
  EXPECT_TRUE(force->GetFrameNames().empty());
  ASSERT_EQ(frames->count(), 1);
  EXPECT_FALSE(frames->IsItemChecked(0));
  EXPECT_TRUE(identity(force->GetFrame()));
  Type(*force, CInconnuDataPage::kIdRx, "-1000");
  FinishAlone(*sheet);
  ASSERT_EQ(mechanism->GetLoads().GetCount(), 1);
  auto* data = dynamic_cast<CInconnuData*>(dynamic_cast<CLoad*>(mechanism->GetLoads().GetAt(0))->GetData());
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->GetFrameNames().empty());
  EXPECT_EQ(data->GetPointNames(), std::vector<std::wstring>{L"Arête1@Piston-1"});

  CColLoad& loads = mechanism->GetLoads();
  loads.GetGravity().SetEntityNames({L"Arête2@Bâti-1"});
  CDlgGravity dialog(loads);
  dialog.show();
  auto* list = Control<CSymbolList>(dialog, 1110);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 1);
  EXPECT_FALSE(list->IsItemChecked(0));
  EXPECT_TRUE(dialog.GetEntityNames().empty());
  // Rows deleted: the rest analysed again, its frame's row checked.
  assembly.frameFound = true;
  assembly.selectedEntities = {L"Arête1@Piston-1", L"Arête2@Bâti-1"};
  dialog.OnTreeCommand(32791, {});
  ASSERT_EQ(list->count(), 2);
  EXPECT_FALSE(list->IsItemChecked(0));
  EXPECT_TRUE(list->IsItemChecked(1));
  list->SetItemSelected(0, true);
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_EQ(list->count(), 1);
  EXPECT_TRUE(list->IsItemChecked(0));
  EXPECT_EQ(dialog.GetEntityNames(), std::vector<std::wstring>{L"Arête2@Bâti-1"});
  assembly.frameFound = false;
  assembly.selectedEntities = {L"Arête2@Bâti-1"};
  dialog.OnTreeCommand(32791, {});
  EXPECT_TRUE(dialog.GetEntityNames().empty());
  EXPECT_FALSE(list->IsItemChecked(0));
  dialog.OnCommand(CHelpDialog::kIdOk);
  EXPECT_TRUE(loads.GetGravity().GetEntityNames().empty());
  CTvkMatrix3x3 frame;
  loads.GetGravity().GetFrame(frame);
  EXPECT_TRUE(identity(frame));
}

// ---- the spring drawing dialog ----

// The picture of the spring's kind is shown beside its choice: a compression spring, or a
// traction spring with its hooks; each is drawn, and they differ.
TEST(SpringDrawing, ThePictureOfTheChosenKindIsShown)
{
  CDlgRessort dialog;
  dialog.SetDrawing(1, 0, 0, 0xFF0000, 100.0, 20.0, 2.0, 10, 20);
  dialog.show();
  auto* compression = dialog.findChild<QLabel*>("1355");
  auto* traction = dialog.findChild<QLabel*>("1356");
  ASSERT_NE(compression, nullptr);
  ASSERT_NE(traction, nullptr);
  const QImage first = compression->pixmap().toImage();
  const QImage second = traction->pixmap().toImage();
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  const auto drawn = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
  };
  EXPECT_GT(drawn(first), 100);
  EXPECT_GT(drawn(second), 100);
  EXPECT_NE(first, second);
  // They are the picture set's spring pictures.
  EXPECT_EQ(first, pictures::Bitmap(pictures::PictureOwner::Torvik, 17929).toImage());
  EXPECT_EQ(second, pictures::Bitmap(pictures::PictureOwner::Torvik, 17931).toImage());
  for (const int type : {1, 0, 1}) {
    dialog.findChild<QCheckBox*>(type == 1 ? "1365" : "1364")->click();
    EXPECT_EQ(compression->isVisibleTo(&dialog), type == 0);
    EXPECT_EQ(traction->isVisibleTo(&dialog), type == 1);
  }
}

TEST(SpringDrawing, TheDialogSwitchesTypeAndReturnsEveryValue)
{
  CDlgRessort dialog;
  dialog.SetDrawing(1, 0, 1, 0xFF0000, 100.0, 20.0, 2.0, 10, 20);
  dialog.show();
  auto* spin = dialog.findChild<QSpinBox*>("1010");
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->minimum(), 10);
  EXPECT_EQ(spin->maximum(), 36);
  EXPECT_TRUE(dialog.findChild<QCheckBox*>("1357")->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.findChild<QGroupBox*>("1358")->isVisibleTo(&dialog));
  dialog.findChild<QCheckBox*>("1365")->click();  // traction
  EXPECT_FALSE(dialog.findChild<QCheckBox*>("1357")->isVisibleTo(&dialog));
  auto* ends = dialog.findChild<QGroupBox*>("1358");
  EXPECT_TRUE(ends->isVisibleTo(&dialog));
  // The four ends read whole ("0.25", not "0.2"), inside their group and the dialog.
  const char* const endTexts[] = {"0", "0.25", "0.5", "0.75"};
  for (int i = 0; i < 4; ++i) {
    auto* radio = dialog.findChild<QRadioButton*>(QString::number(1360 + i));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->text(), QString(endTexts[i]));
    EXPECT_GE(radio->width(), radio->sizeHint().width()) << endTexts[i];
    EXPECT_LE(radio->geometry().right(), ends->contentsRect().right()) << endTexts[i];
    if (i > 0) {
      // Beside the one before on its row, or on a row below it.
      const QRect before = dialog.findChild<QRadioButton*>(QString::number(1359 + i))->geometry();
      EXPECT_TRUE((radio->y() == before.y() && radio->x() > before.right()) || radio->y() > before.bottom())
          << endTexts[i];
    }
    EXPECT_LE(radio->geometry().bottom(), ends->contentsRect().bottom()) << endTexts[i];
  }
  EXPECT_LE(ends->geometry().right(), dialog.width());
  // The group keeps off the geometry's edits ("L0 =" among them) and the colour button.
  for (const int id : {CDlgRessort::kIdOuter, CDlgRessort::kIdWire, CDlgRessort::kIdTurns, CDlgRessort::kIdFreeLength,
                       CDlgRessort::kIdColour}) {
    auto* control = dialog.findChild<QWidget*>(QString::number(id));
    ASSERT_NE(control, nullptr) << id;
    const QRect shown(control->mapTo(&dialog, QPoint(0, 0)), control->size());
    EXPECT_FALSE(ends->geometry().intersects(shown)) << id;
  }
  dialog.findChild<QRadioButton*>("1362")->click();
  spin->setValue(30);
  dialog.findChild<QLineEdit*>("1352")->setText("12");
  dialog.findChild<QCheckBox*>("1367")->setChecked(false);
  dialog.OnCommand(CHelpDialog::kIdOk);
  int show = -1, type = -1, end = -1, turns = -1, quality = -1;
  std::int32_t colour = 0;
  double free = 0, outer = 0, wire = 0;
  dialog.GetDrawing(show, type, end, colour, free, outer, wire, turns, quality);
  EXPECT_EQ(show, 0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(end, 2);
  EXPECT_EQ(colour, 0xFF0000);
  EXPECT_DOUBLE_EQ(free, 100.0);
  EXPECT_DOUBLE_EQ(outer, 20.0);
  EXPECT_DOUBLE_EQ(wire, 2.0);
  EXPECT_EQ(turns, 12);
  EXPECT_EQ(quality, 30);
}

// ---- a spring's curve parameter ----

TEST_F(LoadSheetTest, ASpringCurveAgainstABStaysOneWhenItsLinkIsDeleted)
{
  auto held = std::make_shared<CLoad>();
  CLoad* load = held.get();
  mechanism->GetLoads().Add(held);
  load->SetName(L"Ressort variable1");
  load->SetKind(56, FALSE);
  auto* spring = dynamic_cast<CRessortVarData*>(load->GetData());
  ASSERT_NE(spring, nullptr);
  spring->SetComponents({parts[0], parts[2]});
  spring->SetCharacteristic(1, 0.1, 0.0);
  spring->SetLink(links[0]);
  load->Register(TRUE);
  // The first link goes: the curve is still one of AB, now on the first link left.
  load->DropReference(links[0]);
  mechanism->GetLinks().RemoveItem(links[0]);
  load->Verify();
  EXPECT_FALSE(spring->IsTimeParameter());
  EXPECT_EQ(spring->GetLink(), links[1]);
  EXPECT_EQ(spring->GetLinkName(), L"Glissière1");
  load->Register(FALSE);
}

// A spring's curve against AB is tied to the mechanism's first link as it stands at Finish: a
// first link deleted while the page is open leaves the curve on the first link left.
TEST_F(LoadSheetTest, ASpringCurveAgainstABTakesTheFirstLinkLeftAtFinish)
{
  const std::filesystem::path curve = std::filesystem::absolute("spring-stiffness.crb");
  std::ofstream(curve) << "20020704\r\n1\r\n0\r\n2\r\n0 1\r\n1 2\r\n\r\n";
  CLoadDefineSheet* sheet = OpenOnNewLoad();
  ToDataPage(*sheet, 17741, {parts[0], parts[2]});
  auto* page = dynamic_cast<CRessortVarDataPage*>(sheet->GetDataPage());
  ASSERT_NE(page, nullptr);
  PickEntities(*sheet, {L"Arête2@Bâti-1", L"Arête1@Piston-1"});
  Control<QCheckBox>(*page, CRessortVarDataPage::kIdByCurve)->click();
  Control<QRadioButton>(*page, CVariableDataBasePage::kIdPosition)->click();
  Control<QLineEdit>(*page, CVariableDataBasePage::kIdFile)->setText(QString::fromStdWString(curve.wstring()));
  Type(*page, CRessortVarDataPage::kIdFreeLength, "100");

  mechanism->GetLinks().RemoveItem(links[0]);
  FinishAlone(*sheet);
  EXPECT_TRUE(Texts().empty());
  ASSERT_EQ(mechanism->GetLoads().GetCount(), 1);
  auto* spring = dynamic_cast<CRessortVarData*>(dynamic_cast<CLoad*>(mechanism->GetLoads().GetAt(0))->GetData());
  ASSERT_NE(spring, nullptr);
  EXPECT_EQ(spring->IsByCurve(), 1);
  EXPECT_FALSE(spring->IsTimeParameter());
  EXPECT_EQ(spring->GetLink(), links[1]);
  EXPECT_EQ(spring->GetLinkName(), L"Glissière1");
  std::filesystem::remove(curve);
}

TEST_F(LoadSheetTest, RepresentationThreeDOpensTheSpringDrawingOfItsLoad)
{
  auto held = std::make_shared<CLoad>();
  CLoad* load = held.get();
  mechanism->GetLoads().Add(held);
  load->SetKind(56, FALSE);
  context.dialogs = &dialogs;
  ASSERT_NE(load->GetContextMenu()->Find(kCmdRepresentation3D), nullptr);
  load->OnCommand(kCmdRepresentation3D, load);
  ASSERT_EQ(dialogs.Count(L"CDlgRessort"), 1);
  EXPECT_EQ(dialogs.requests.back().object, load);
}

// In the CAD program a click runs with no context installed: every handler of every kind's
// data page runs in the context of the tab that opened the sheet, whichever document is
// active, and never asks the program for one.
TEST_F(LoadSheetTest, EveryHandlerOfEveryKindsPageRunsInItsSheetsContext)
{
  CVariableDataBasePage::SetBrowseHook([](const std::wstring&) { return std::wstring(); });
  CLoadDefineSheet* first = OpenOnNewLoad();
  const std::vector<int> kinds = tvk_dialog_test::KindButtonIds(first->GetTypePage());
  delete first;
  ASSERT_EQ(kinds.size(), 15u);
  for (const int kind : kinds) {
    CLoadDefineSheet* sheet = OpenOnNewLoad();
    ChooseKind(*sheet, kind);
    Click(*sheet, CModelessSheet::kIdWizardNext);
    // The objects the kind applies to: parts, or links of the kinds it takes.
    const CLoadComponentPage& objects = sheet->GetComponentPage();
    const std::vector<unsigned>& allowed = objects.GetComponentKinds();
    std::vector<CTvkObject*> offered;
    if (std::find(allowed.begin(), allowed.end(), 6u) != allowed.end()) {
      offered.assign(parts.begin(), parts.end());
    } else {
      for (CLink* link : links) {
        if (std::find(allowed.begin(), allowed.end(), static_cast<unsigned>(link->GetKind())) != allowed.end()) offered.push_back(link);
      }
    }
    ASSERT_GE(offered.size(), static_cast<std::size_t>(objects.GetRequiredCount())) << kind;
    for (int i = 0; i < objects.GetRequiredCount(); ++i) sheet->OnTreeCommand(32858, {offered[static_cast<std::size_t>(i)]});
    Click(*sheet, CModelessSheet::kIdWizardNext);
    CLoadDataPage* page = sheet->GetDataPage();
    // The unknown torque is all in its link: it has no data page.
    if (kind == 17727) {
      EXPECT_EQ(page, nullptr);
      delete sheet;
      continue;
    }
    ASSERT_NE(page, nullptr) << kind;
    ASSERT_EQ(sheet->GetActivePage(), page) << kind;
    std::vector<std::string> used;
    const int calls = tvk_dialog_test::CallsOutsideContext(*page, context, used);
    // The unknown jack's page shows its anchors alone, which the objects page chose.
    EXPECT_EQ(used.empty(), kind == 17726) << kind;
    EXPECT_EQ(calls, 0) << "kind " << kind << " after " << ::testing::PrintToString(used);
    delete CLoadDefineSheet::GetOpen();
  }
  CVariableDataBasePage::SetBrowseHook(nullptr);
}

// Before both parts are chosen, a jack's page takes nothing from the CAD selection.
// A jack read back analyses its stored anchor names again only when both its parts are
// there; without them the stored anchors stay.
TEST_F(LoadSheetTest, AJackReadBackAnalysesItsAnchorsOnlyWithBothParts)
{
  assembly.pointResults = {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}};
  CVerinIncData jack;
  jack.SetAnchorEntityNames({L"Arête2@Bâti-1", L"Arête1@Piston-1"});
  CTvkPoint3d a, b;
  a.SetCoord(1, 2, 3);
  b.SetCoord(4, 5, 6);
  jack.SetAnchorPoint(0, a);
  jack.SetAnchorPoint(1, b);
  for (const bool both : {false, true}) {
    SCOPED_TRACE(both);
    CVerinIncDataPage page;
    if (both) page.SetComponents({parts[0], parts[2]});
    page.LoadFromData(jack);
    EXPECT_DOUBLE_EQ(page.GetAnchor(0).x, both ? 0.1 : 1.0);
    EXPECT_DOUBLE_EQ(page.GetAnchor(1).z, both ? 0.6 : 6.0);
    EXPECT_EQ(page.GetAnchorNames().size(), 2u);
  }
}

// A stored load read back on its page for a modification: its names analysed again, those
// that still give the point, the anchors or the frame are held; the others stay listed,
// unticked, the stored points and frame kept, and the page refuses to finish.
TEST_F(LoadSheetTest, AStoredLoadReadBackHoldsOnlyWhatStillDefinesIt)
{
  assembly.knownEntities = {L"Arête2@Bâti-1"};
  assembly.frame = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};
  const std::vector<std::array<double, 3>> found = assembly.pointResults;
  CConnuData force;
  force.SetPointNames({L"Arête1@Piston-1"});
  force.SetFrameNames({L"Arête2@Bâti-1"});
  CTvkPoint3d stored;
  stored.SetCoord(7, 8, 9);
  force.SetReductionPoint(stored);
  force.SetResultant(CTvkVector3d(-1000, 0, 0));
  CVerinIncData jack;
  jack.SetAnchorEntityNames({L"Arête2@Bâti-1", L"Arête1@Piston-1"});
  jack.SetAnchorPoint(1, stored);
  for (const bool stillThere : {true, false}) {
    SCOPED_TRACE(stillThere);
    assembly.pointResults = stillThere ? found : std::vector<std::array<double, 3>>{};
    assembly.frameFound = stillThere;
    CConnuDataPage forcePage;
    forcePage.SetComponents({parts[2]});
    forcePage.LoadFromData(force);
    EXPECT_EQ(forcePage.GetPointNames().size(), stillThere ? 1u : 0u);
    EXPECT_EQ(forcePage.GetFrameNames().size(), stillThere ? 1u : 0u);
    EXPECT_EQ(forcePage.GetPointEntities().size(), 1u);
    EXPECT_EQ(forcePage.GetFrameEntities().size(), 1u);
    EXPECT_DOUBLE_EQ(forcePage.GetPoint().x, stillThere ? found[0][0] : 7.0);
    EXPECT_DOUBLE_EQ(forcePage.GetFrame()(0, 1), stillThere ? 1.0 : 0.0);
    auto* points = Control<CSymbolList>(forcePage, CInconnuDataPage::kIdPoints);
    ASSERT_EQ(points->count(), 1);
    EXPECT_EQ(points->IsItemChecked(0), stillThere);
    const std::size_t mark = Texts().size();
    EXPECT_EQ(forcePage.Validate(), stillThere);
    if (!stillThere) {
      ASSERT_FALSE(TextsSince(mark).empty());
      EXPECT_EQ(TextsSince(mark).front(), CInconnuDataPage::kNoPoint);
    }
    CVerinIncDataPage jackPage;
    jackPage.SetComponents({parts[0], parts[2]});
    jackPage.LoadFromData(jack);
    EXPECT_EQ(jackPage.GetAnchorNames().size(), stillThere ? 2u : 0u);
    EXPECT_EQ(jackPage.GetAnchorEntities().size(), 2u);
    EXPECT_DOUBLE_EQ(jackPage.GetAnchor(1).x, stillThere ? found[1][0] : 7.0);
    EXPECT_EQ(jackPage.Validate(), stillThere);
  }
  assembly.pointResults = found;
}

TEST_F(LoadSheetTest, AJackPageWithoutItsPartsTakesNothingFromTheSelection)
{
  assembly.selectedEntities = {L"Arête1@Piston-1"};
  CVerinIncDataPage page;
  page.OnSelectionChanged();
  auto* list = page.findChild<CSymbolList*>(QString::number(CVerinIncDataPage::kIdAnchors));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 0);
  page.SetComponents({parts[0], parts[2]});
  page.OnSelectionChanged();
  EXPECT_EQ(list->count(), 1);
  assembly.selectedEntities.clear();
}
