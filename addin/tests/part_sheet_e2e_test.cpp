// The add-in loaded as the CAD program loads it, its tab a real (offscreen) window: the part
// sheet adding parts by hand on the four-bar without mechanism, the property and error
// windows of the tree's objects, the options sheet, and the messages of a stored stream in
// one list. Every window is answered through its controls' identifiers.
#include "addin_on_screen.h"
#include "addin/bridge/calculation_log.h"
#include "addin/host/dialog_service.h"
#include "addin/host/fmview_widget.h"
#include "addin/host/torvik_app.h"
#include "addin/model/collections.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/services/commands.h"
#include "addin/ui/controls/print_text.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/dlg_property.h"
#include "addin/ui/mechanism_dialogs.h"
#include "addin/ui/part_define_sheet.h"
#include "numeric_controls/num_edit.h"
#include "platform/cad/definition.h"
#include "platform/cad/memory_model.h"
#include "platform/cad/testing/addin_harness.h"
#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "platform/tests/file_size_limit.h"
#include "platform/texts/encoding.h"
#include "shared/preview/viewtip.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace torvik_10102006;
using tvk::cad::testing::AddinHarness;

namespace {

template <typename T = QWidget>
T* Find(QWidget* parent, int id)
{
  return parent->findChild<T*>(QString::number(id));
}

// Runs `open`; when a modal window of that object name shows, `answer` handles it (and must
// close it). True when the window was met.
bool Answer(const QString& name, const std::function<void()>& open, const std::function<void(QDialog&)>& answer)
{
  bool met = false;
  std::function<void()> watch = [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog->objectName() != name) {
      QTimer::singleShot(5, watch);
      return;
    }
    met = true;
    answer(*dialog);
  };
  QTimer::singleShot(0, watch);
  open();
  QCoreApplication::processEvents();
  return met;
}

// The four-bar without mechanism open in a CAD program whose tabs are windows.
class HandEndToEnd : public AddinOnScreen {
 protected:
  void SetUp() override { OpenExample("four-bar.tvkasm", "four-bar-by-hand.tvkasm"); }
  void TearDown() override
  {
    if (CPartDefineSheet* sheet = CPartDefineSheet::Get()) sheet->close();
    QCoreApplication::processEvents();
    AddinOnScreen::TearDown();
  }

  CPartDefineSheet* AskForPart()
  {
    EXPECT_TRUE(harness.RunMenuItem("&Ajout des composants@&Torvik", "&Pièce..."));
    QCoreApplication::processEvents();
    return CPartDefineSheet::Get();
  }
  void PickComponent(const char* name)
  {
    ASSERT_TRUE(harness.User().Select(std::string(name) + "@four-bar", tvk::cad::kSelectWordComponent, false));
    QCoreApplication::processEvents();
  }
  // The coupler's part of the mechanism built automatically.
  CTvkObject* BuiltCoupler()
  {
    EXPECT_TRUE(harness.RunMenuItem("&Ajout des composants@&Torvik", "&Construction automatique"));
    return mechanism->GetParts().FindByName(L"Bielle<1>", TRUE);
  }
  // "Enregistrer..." of the part's properties window onto `chosen`, then OK; false when the
  // window did not come.
  bool SavePropertiesText(CTvkObject* part, const std::wstring& chosen)
  {
    auto previous = CDlgProperty::SetSaveChooser([&](QWidget*, std::wstring& path) {
      path = chosen;
      return true;
    });
    const bool met = Answer("17823", [&] { view->Context().dialogs->Open({L"CDlgPropertyComposant", part, 0}); },
                            [&](QDialog& dialog) {
                              Click(&dialog, 3);  // "Enregistrer..."
                              Click(&dialog, 1);
                            });
    CDlgProperty::SetSaveChooser(previous);
    return met;
  }
  static QString Field(CHelpPropertyPage& page, int id) { return Find<QLineEdit>(&page, id)->text(); }
  static void Click(QWidget* parent, int id) { Find<QAbstractButton>(parent, id)->click(); }
  static void Settle()
  {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void Add(CPartDefineSheet& sheet)
  {
    Click(&sheet, CModelessSheet::kIdAdd);
    Settle();
  }
  // Presses "Ajouter" and expects that refusal alone: one message, the sheet still open and
  // still that many parts.
  void ExpectRefusal(CPartDefineSheet& sheet, const std::wstring& message, int parts)
  {
    const std::size_t before = Messages().size();
    Add(sheet);
    ASSERT_EQ(Messages().size(), before + 1);
    EXPECT_EQ(Messages().back(), message);
    EXPECT_EQ(CPartDefineSheet::Get(), &sheet);
    EXPECT_EQ(mechanism->GetParts().GetCount(), parts);
  }
  std::vector<std::wstring> Messages() const
  {
    std::vector<std::wstring> texts;
    for (const auto& message : const_cast<AddinHarness&>(harness).Messages().Messages()) texts.push_back(message.text);
    return texts;
  }

};

}  // namespace

TEST_F(HandEndToEnd, APartIsAddedByHandWithTheMassTheConstructionGives)
{
  COptions::GetData().repeatAdd = 0;
  CPartDefineSheet* sheet = AskForPart();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->windowTitle(), QString::fromUtf8("Ajout de la pièce"));
  EXPECT_EQ(sheet->GetActiveIndex(), 0);
  PickComponent("Bielle-1");
  EXPECT_EQ(Field(sheet->DefinePage(), 1025), QString("Bielle<1>"));
  EXPECT_EQ(Field(sheet->DefinePage(), 1024), QString("Bielle<1>"));
  sheet->SetActivePage(1);
  // The same component's mass as the automatic construction gives it.
  CPart reference;
  reference.SetComponentName(L"Bielle<1>");
  reference.SetAutoMassProperties(1);
  {
    ModelContextScope scope(view->Context());
    ASSERT_EQ(reference.UpdateMassProperties(), 1);
  }
  ASSERT_GT(reference.GetMass(), 0.0);
  EXPECT_NEAR(Find<CDbleEdit>(&sheet->PropertyPage(), 1044)->GetValue(), reference.GetMass(), 1e-9);
  EXPECT_FALSE(Find<QPushButton>(&sheet->PropertyPage(), 1023)->isEnabled());  // automatic update
  Add(*sheet);
  ASSERT_EQ(mechanism->GetParts().GetCount(), 1);
  CPart* part = static_cast<CPart*>(mechanism->GetParts().GetAt(0));
  EXPECT_EQ(part->GetName(), L"Bielle<1>");
  EXPECT_NEAR(part->GetMass(), reference.GetMass(), 1e-12);
  EXPECT_FALSE(tree->findItems("Bielle<1>", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
  EXPECT_EQ(CPartDefineSheet::Get(), nullptr);  // closed: no repeated add
  COptions::GetData().repeatAdd = 1;
}

TEST_F(HandEndToEnd, RepeatedAddsKeepTheSheetAndCancelDropsOnlyTheNextPart)
{
  COptions::GetData().repeatAdd = 1;
  CPartDefineSheet* sheet = AskForPart();
  ASSERT_NE(sheet, nullptr);
  for (const char* component : {"Bielle-1", "Manivelle-1"}) {
    PickComponent(component);
    Add(*sheet);
    ASSERT_EQ(CPartDefineSheet::Get(), sheet);
  }
  ASSERT_EQ(mechanism->GetParts().GetCount(), 2);
  CPart* third = sheet->GetPart();
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(Field(sheet->DefinePage(), 1024).isEmpty());
  // Asking again shows the same sheet on "Définition".
  sheet->SetActivePage(1);
  EXPECT_EQ(CPartDefineSheet::ShowModeless(nullptr), sheet);
  EXPECT_EQ(sheet->GetActiveIndex(), 0);
  Click(sheet, CModelessSheet::kIdCancelButton);
  Settle();
  EXPECT_EQ(CPartDefineSheet::Get(), nullptr);
  EXPECT_EQ(mechanism->GetParts().GetCount(), 2);
}

TEST_F(HandEndToEnd, BadDefinitionsAreRefusedAndLeaveThePartAsItWas)
{
  COptions::GetData().repeatAdd = 1;
  CPartDefineSheet* sheet = AskForPart();
  ASSERT_NE(sheet, nullptr);
  PickComponent("Bielle-1");
  Add(*sheet);
  ASSERT_EQ(mechanism->GetParts().GetCount(), 1);
  CPartDefinePage& define = sheet->DefinePage();
  CPartPropertyPage& kinetic = sheet->PropertyPage();
  struct Case {
    const char* name;
    const char* component;
    double xRow[3];
    const wchar_t* message;
  };
  const Case cases[] = {
      {"bielle<1>", "Manivelle<1>", {1, 0, 0}, CPartDefineSheet::kNameUsedText},
      {"Autre", "Bielle<1>", {1, 0, 0}, CPartDefineSheet::kComponentUsedText},
      {"Autre", "Absente<1>", {1, 0, 0}, CPartDefineSheet::kComponentMissingText},
      {"Autre", "Manivelle<1>", {0, 0, 0}, CPartDefineSheet::kFrameText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Find<QCheckBox>(&define, 1028)->setChecked(false);
    Find<QCheckBox>(&define, 1027)->setChecked(false);
    Find<QLineEdit>(&define, 1025)->setText(c.component);
    Find<QLineEdit>(&define, 1024)->setText(c.name);
    for (int i = 0; i < 3; ++i) Find<CDbleEdit>(&kinetic, 1035 + i)->SetValue(c.xRow[i]);
    ExpectRefusal(*sheet, c.message, 1);
    EXPECT_EQ(sheet->GetPart()->GetComponentName(), L"");
  }
  // Typed values: Ixy mirrored into Iyx, a centre in millimetres stored in metres, a skewed
  // frame stored orthonormal.
  Find<QLineEdit>(&define, 1024)->setText("Manivelle");
  Find<QLineEdit>(&define, 1025)->setText("Manivelle<1>");
  sheet->SetActivePage(1);
  // A diagonal that makes the typed product of inertia a possible matrix (the crank's own is
  // far smaller than 0.02).
  for (int id : {1021, 1027, 1031}) Find<CDbleEdit>(&kinetic, id)->SetValue(1.0);
  Find<QLineEdit>(&kinetic, 1024)->clear();
  QTest::keyClicks(Find<QLineEdit>(&kinetic, 1024), "0.02");
  EXPECT_EQ(Find<QLineEdit>(&kinetic, 1026)->text(), QString("0.02"));
  const double centre[3] = {10, 0, 0};
  const double axes[9] = {1, 0, 0, 1, 1, 0, 0, 0, 1};
  for (int i = 0; i < 3; ++i) Find<CDbleEdit>(&kinetic, 1018 + i)->SetValue(centre[i]);
  for (int i = 0; i < 9; ++i) Find<CDbleEdit>(&kinetic, 1035 + i)->SetValue(axes[i]);
  CPart* added = sheet->GetPart();
  Add(*sheet);
  ASSERT_EQ(mechanism->GetParts().GetCount(), 2);
  EXPECT_EQ(added->GetName(), L"Manivelle");
  EXPECT_NEAR(added->GetCentreOfGravity().x, 0.01, 1e-15);
  EXPECT_EQ(added->GetCentreOfGravity().y, 0.0);
  EXPECT_NEAR(added->GetInertia()(1, 0), 0.02, 1e-15);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(added->GetFrameMatrix()(r, c), r == c ? 1.0 : 0.0, 1e-15) << r << c;
  }
}

TEST_F(HandEndToEnd, KineticValuesThatCannotBeUsedAreRefusedNamingTheField)
{
  COptions::GetData().repeatAdd = 1;
  CPartDefineSheet* sheet = AskForPart();
  ASSERT_NE(sheet, nullptr);
  CPartDefinePage& define = sheet->DefinePage();
  CPartPropertyPage& kinetic = sheet->PropertyPage();
  PickComponent("Bielle-1");
  // The values the CAD model gives, in metres.
  CPart reference;
  reference.SetComponentName(L"Bielle<1>");
  reference.SetAutoMassProperties(1);
  double metresPerUnit = 1;
  {
    ModelContextScope scope(view->Context());
    ASSERT_EQ(reference.UpdateMassProperties(), 1);
    metresPerUnit = view->Context().assembly->GetLengthUnit().metresPerUnit;
  }
  // Unticking the automatic update before the kinetic page is ever shown: the fields are
  // editable and hold the component's values, to the last digit.
  ASSERT_TRUE(Find<QCheckBox>(&define, 1027)->isChecked());
  Click(&define, 1027);
  sheet->SetActivePage(1);
  EXPECT_FALSE(Find<QLineEdit>(&kinetic, 1044)->isReadOnly());
  EXPECT_FALSE(Find<QLineEdit>(&kinetic, 1018)->isReadOnly());
  EXPECT_FALSE(Find<QLineEdit>(&kinetic, 1021)->isReadOnly());
  EXPECT_TRUE(Find<QPushButton>(&kinetic, 1023)->isEnabled());
  EXPECT_EQ(Find<CDbleEdit>(&kinetic, 1044)->GetValue(), reference.GetMass());
  const CTvkPoint3d& centre = reference.GetCentreOfGravity();
  const double centreValues[3] = {centre.x, centre.y, centre.z};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Find<CDbleEdit>(&kinetic, 1018 + i)->GetValue(), centreValues[i] / metresPerUnit) << i;
  const int inertiaIds[9] = {1021, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(Find<CDbleEdit>(&kinetic, inertiaIds[i])->GetValue(), reference.GetInertia()(i / 3, i % 3)) << i;
  }
  ASSERT_GT(reference.GetInertia()(0, 0), 0.0);
  ASSERT_NE(reference.GetCentreOfGravity().x, 0.0);
  const auto values = kinetic.m_values;

  // Each refusal names what is wrong, leaves the sheet open and the part as it was.
  auto named = [](const wchar_t* format, std::size_t field) {
    std::wstring text = format;
    return text.replace(text.find(L"%ls"), 3, CPartPropertyPage::FieldName(field));
  };
  auto notANumber = [&](std::size_t field) { return named(CPartDefineSheet::kNotANumberText, field); };
  auto notFinite = [&](std::size_t field) { return named(CPartDefineSheet::kNotFiniteText, field); };
  EXPECT_EQ(notANumber(0), L"Le champ « Masse (kg) » doit contenir un nombre !");

  // Leaving the page keeps what was typed; a field that is no number keeps the page.
  auto* massEdit = Find<CDbleEdit>(&kinetic, 1044);
  for (const char* typed : {"abc", "5"}) {
    massEdit->selectAll();
    QTest::keyClicks(massEdit, typed);
    const std::size_t before = Messages().size();
    const bool left = sheet->SetActivePage(0);
    EXPECT_EQ(left, std::string(typed) == "5") << typed;
    EXPECT_EQ(Messages().size(), before + (left ? 0 : 1)) << typed;
    if (!left) {
      EXPECT_EQ(Messages().back(), notANumber(0));
    }
  }
  sheet->SetActivePage(1);
  EXPECT_EQ(massEdit->GetValue(), 5.0);
  struct Case {
    std::vector<std::pair<int, const wchar_t*>> texts;  // field, text typed
    std::wstring message;
  };
  const Case cases[] = {
      {{{1044, L"-2"}}, CPartDefineSheet::kNegativeMassText},
      {{{1044, L""}}, notANumber(0)},
      {{{1044, L"1e400"}}, notFinite(0)},
      {{{1044, L"abc"}}, notANumber(0)},
      {{{1044, L"2*3"}}, notANumber(0)},
      {{{1019, L"-1e999"}}, notFinite(2)},
      {{{1033, L"nan"}}, notFinite(14)},
      // Eigenvalues 3, 1 and -1.
      {{{1021, L"1"}, {1027, L"1"}, {1031, L"1"}, {1024, L"2"}}, CPartDefineSheet::kInertiaText},
      // Iyx differs from Ixy (read-only in the window: a stored part may hold such a matrix).
      {{{1021, L"1"}, {1027, L"1"}, {1031, L"1"}, {1024, L"0.1"}, {1026, L"0.2"}}, CPartDefineSheet::kInertiaText},
  };
  CPart* part = sheet->GetPart();
  ASSERT_NE(part, nullptr);
  const double mass = part->GetMass();
  const CTvkMatrix3x3 inertia = part->GetInertia();
  const CTvkPoint3d partCentre = part->GetCentreOfGravity();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    kinetic.m_values = values;
    kinetic.UpdateData(false);
    for (const auto& [id, text] : c.texts) Find<CDbleEdit>(&kinetic, id)->SetText(text);
    ExpectRefusal(*sheet, c.message, 0);
    EXPECT_EQ(sheet->GetPart(), part);
    EXPECT_EQ(part->GetComponentName(), L"");
    EXPECT_EQ(part->GetMass(), mass);
    EXPECT_EQ(part->GetCentreOfGravity().x, partCentre.x);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(part->GetInertia()(i / 3, i % 3), inertia(i / 3, i % 3)) << i;
  }

  // A part without mass (a frame) and the CAD model's values are accepted as they are.
  kinetic.m_values = values;
  kinetic.UpdateData(false);
  Find<CDbleEdit>(&kinetic, 1044)->SetText(L"0");
  std::size_t before = Messages().size();
  Add(*sheet);
  EXPECT_EQ(Messages().size(), before);
  ASSERT_EQ(mechanism->GetParts().GetCount(), 1);
  EXPECT_EQ(part->GetMass(), 0.0);
  EXPECT_DOUBLE_EQ(part->GetCentreOfGravity().x, reference.GetCentreOfGravity().x);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(part->GetInertia()(i / 3, i % 3), reference.GetInertia()(i / 3, i % 3)) << i;
  EXPECT_EQ(part->GetAutoMassProperties(), 0);

  // A typed matrix with products of inertia, positive definite: stored as typed.
  PickComponent("Manivelle-1");
  CPart* second = sheet->GetPart();
  ASSERT_NE(second, nullptr);
  sheet->SetActivePage(1);
  const std::pair<int, const wchar_t*> typed[] = {{1021, L"2"}, {1027, L"3"}, {1031, L"4"}, {1024, L"0.5"}, {1025, L"-0.25"}, {1028, L"1.5"}};
  for (const auto& [id, text] : typed) Find<CDbleEdit>(&kinetic, id)->SetText(text);
  before = Messages().size();
  Add(*sheet);
  EXPECT_EQ(Messages().size(), before);
  ASSERT_EQ(mechanism->GetParts().GetCount(), 2);
  const double expected[9] = {2, 0.5, -0.25, 0.5, 3, 1.5, -0.25, 1.5, 4};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(second->GetInertia()(i / 3, i % 3), expected[i]) << i;
}

TEST_F(HandEndToEnd, PropertyWindowsShowSaveAndPrintTheReport)
{
  ASSERT_TRUE(harness.RunMenuItem("&Ajout des composants@&Torvik", "&Construction automatique"));
  tree->expandAll();
  CTvkObject* part = mechanism->GetParts().FindByName(L"Bielle<1>", TRUE);
  ASSERT_NE(part, nullptr);
  ModelContextScope scope(view->Context());
  std::wstring properties;
  part->GetProperties(properties);
  std::wstring report;
  part->GetReport(report);

  // The text as the part gives it, one blank before each line.
  const auto folder = std::filesystem::absolute("reports");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::wstring chosen = (folder / "bielle.txt").wstring();
  auto previous = CDlgProperty::SetSaveChooser([&](QWidget*, std::wstring& path) {
    path = chosen;
    return true;
  });
  auto previousPrint = CPrintText::SetPrintDialog([&](QPrinter& printer, QWidget*) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((folder / "bielle.pdf").string()));
    return true;
  });
  bool met = Answer("17823", [&] { view->Context().dialogs->Open({L"CDlgPropertyComposant", part, 0}); }, [&](QDialog& dialog) {
    const QString shown = Find<QPlainTextEdit>(&dialog, 1016)->toPlainText();
    EXPECT_EQ(shown.toStdWString() + L"\r\n", [&] {
      std::wstring expected = CDlgProperty::ShapeText(properties);
      std::wstring lines;
      for (std::size_t at = 0; at < expected.size(); ++at) {
        if (expected.compare(at, 2, L"\r\n") == 0) {
          lines += L"\n";
          ++at;
        } else {
          lines += expected[at];
        }
      }
      return lines + L"\r\n";
    }());
    Click(&dialog, 3);  // "Enregistrer..."
    chosen = (folder / "absent" / "bielle.txt").wstring();
    Click(&dialog, 3);  // into a folder that cannot be written
    chosen = tvk::PathText(folder) + L"/props-Bati é";
    Click(&dialog, 3);  // a name with an accent, without an extension
    Click(&dialog, 1029);  // "Imprimer..."
    Click(&dialog, 1);
  });
  CDlgProperty::SetSaveChooser(previous);
  CPrintText::SetPrintDialog(previousPrint);
  ASSERT_TRUE(met);
  std::ifstream saved(folder / "bielle.txt", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size())).toStdWString(), report);
  // The permissions the user's mask gives a new file, as for every file the program writes.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(folder / "bielle.txt").permissions()), 0666u & ~mask);
  EXPECT_FALSE(std::filesystem::exists(folder / "absent"));
  std::ifstream accented(folder / std::filesystem::u8path("props-Bati é.txt"), std::ios::binary);
  const std::string accentedBytes((std::istreambuf_iterator<char>(accented)), std::istreambuf_iterator<char>());
  EXPECT_EQ(accentedBytes, bytes);
  // Only the reports and the printed file: no temporary left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 3);
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find((folder / "absent" / "bielle.txt").wstring()), std::wstring::npos);
  EXPECT_GT(std::filesystem::file_size(folder / "bielle.pdf"), 0u);

  // The error window's caption; the mechanism's window with its own group.
  QString caption;
  EXPECT_TRUE(Answer("17778", [&] { view->Context().dialogs->Open({L"CDlgError", part, 0}); },
                     [&](QDialog& dialog) {
                       caption = dialog.windowTitle();
                       dialog.accept();
                     }));
  EXPECT_EQ(caption, QString::fromUtf8("Erreur de constrution du mécanisme"));
  EXPECT_TRUE(Answer("17824", [&] { view->Context().dialogs->Open({L"CDlgPropertyMec", mechanism, 0}); },
                     [&](QDialog& dialog) { dialog.accept(); }));
}

std::string Bytes(const std::filesystem::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "Enregistrer..." of a part's properties onto a file the program holds open, "Oui" to the
// replace question given: the assembly and its study files stay byte for byte, and the
// message names the file and what it is; a text beside them is written as asked.
TEST_F(HandEndToEnd, ThePropertiesTextNeverReplacesTheOpenAssemblyNorItsStudies)
{
  namespace fs = std::filesystem;
  CTvkObject* part = BuiltCoupler();
  ASSERT_NE(part, nullptr);
  ModelContextScope scope(view->Context());
  const fs::path assembly = fs::current_path() / "four-bar-by-hand.tvkasm";
  std::wstring studyFolder, base;
  ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, base));
  const fs::path study = fs::path(studyFolder) / (tvk::WideToUtf8(base) + ".vsc");
  fs::create_directories(study.parent_path());
  std::ofstream(study, std::ios::binary) << "etude";
  const fs::path results = fs::path(study).replace_extension(".trs");
  std::ofstream(results, std::ios::binary) << "resultats";
  ASSERT_NE(view->Context().log, nullptr);
  const fs::path log = fs::u8path(view->Context().log->GetPath());
  const fs::path elsewhere = fs::current_path() / "properties-elsewhere";
  fs::remove_all(elsewhere);
  fs::create_directories(elsewhere / "{ailleurs}");
  fs::create_symlink(assembly, elsewhere / "lien.tvkasm");
  fs::create_directory_symlink(study.parent_path(), elsewhere / "etudes");
  // Links beside the assembly, as a user makes them, to the files the document holds.
  const fs::path beside = assembly.parent_path();
  for (const char* name : {"resultats.txt", "etude.txt", "relais.txt", "nouveau-lien.txt", "journal.txt"}) {
    fs::remove(beside / name);
  }
  fs::create_symlink(results, beside / "resultats.txt");
  fs::create_symlink(study.parent_path().filename() / study.filename(), beside / "etude.txt");
  fs::create_symlink(beside / "resultats.txt", beside / "relais.txt");
  fs::create_symlink(study.parent_path() / "nouveau.txt", beside / "nouveau-lien.txt");
  fs::create_symlink(log, elsewhere / "journal.txt");
  const std::string assemblyBytes = Bytes(assembly);

  const char* const kAssembly = "c'est le fichier de l'assemblage ouvert.";
  const char* const kStudy = "c'est un fichier des études de l'assemblage ouvert.";
  const char* const kLog = "c'est le journal de calcul de l'assemblage ouvert.";
  const struct {
    const char* what;
    fs::path chosen;
    const char* refused;  // the end of the message, or null when the text is written
  } cases[] = {
      {"the assembly's own file", assembly, kAssembly},
      {"the assembly through another spelling of its folder", assembly.parent_path() / "." / assembly.filename(),
       kAssembly},
      {"a link to the assembly", elsewhere / "lien.tvkasm", kAssembly},
      {"a study file", study, kStudy},
      {"a study file through a linked folder", elsewhere / "etudes" / study.filename(), kStudy},
      {"a new file in a study folder", study.parent_path() / "notes.txt", kStudy},
      {"an absolute link beside the assembly to the results", beside / "resultats.txt", kStudy},
      {"a relative link to the study file", beside / "etude.txt", kStudy},
      {"a link to a link to the results", beside / "relais.txt", kStudy},
      {"a dangling link into a study folder", beside / "nouveau-lien.txt", kStudy},
      {"the computation log", log, kLog},
      {"a link to the computation log", elsewhere / "journal.txt", kLog},
      {"a text beside the assembly", assembly.parent_path() / "bielle-rapport.txt", nullptr},
      {"a braced folder of another place", elsewhere / "{ailleurs}" / "bielle.txt", nullptr},
  };
  for (const auto& c : cases) {
    fs::remove(assembly.parent_path() / "bielle-rapport.txt");
    const std::wstring chosen = c.chosen.wstring();
    const std::size_t before = Messages().size();
    const std::string logBytes = Bytes(log);
    ASSERT_TRUE(SavePropertiesText(part, chosen)) << c.what;
    EXPECT_EQ(Bytes(assembly), assemblyBytes) << c.what;
    EXPECT_EQ(Bytes(study), "etude") << c.what;
    EXPECT_EQ(Bytes(results), "resultats") << c.what;
    EXPECT_EQ(Bytes(log), logBytes) << c.what;
    EXPECT_FALSE(fs::is_symlink(assembly)) << c.what;
    if (c.refused != nullptr) {
      ASSERT_EQ(Messages().size(), before + 1) << c.what;
      EXPECT_EQ(Messages().back(), L"Impossible d'enregistrer le fichier " + chosen + L" : " +
                                       QString::fromUtf8(c.refused).toStdWString())
          << c.what;
    } else {
      EXPECT_EQ(Messages().size(), before) << c.what;
      std::wstring report;
      part->GetReport(report);
      EXPECT_EQ(QString::fromStdString(Bytes(c.chosen)).toStdWString(), report) << c.what;
    }
  }
  EXPECT_FALSE(fs::exists(study.parent_path() / "notes.txt"));
  EXPECT_FALSE(fs::exists(study.parent_path() / "nouveau.txt"));
  for (const char* name : {"resultats.txt", "etude.txt", "relais.txt", "nouveau-lien.txt"}) {
    EXPECT_TRUE(fs::is_symlink(beside / name)) << name;
  }
  // The document still reads as the assembly it was.
  std::string error;
  EXPECT_TRUE(tvk::cad::ReadAssemblyFile(assembly.string(), &error).has_value()) << error;
}

// On a disk that takes nothing, the properties text saved over an earlier text is refused
// naming the file, and the earlier text stays byte for byte with nothing beside it.
TEST_F(HandEndToEnd, ThePropertiesTextOnAFullDiskKeepsTheEarlierText)
{
  namespace fs = std::filesystem;
  CTvkObject* part = BuiltCoupler();
  ASSERT_NE(part, nullptr);
  ModelContextScope scope(view->Context());
  const fs::path folder = fs::current_path() / "properties-full";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path text = folder / "bielle.txt";
  std::ofstream(text, std::ios::binary) << "le texte d'avant";
  const std::size_t before = Messages().size();
  bool met = false;
  {
    FileSizeLimit full(0);
    met = SavePropertiesText(part, text.wstring());
  }
  ASSERT_TRUE(met);
  ASSERT_EQ(Messages().size(), before + 1);
  EXPECT_EQ(Messages().back(), L"Impossible d'enregistrer le fichier " + text.wstring() + L" !\nfichier trop volumineux");
  EXPECT_EQ(Bytes(text), "le texte d'avant");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(HandEndToEnd, OkInThePropertyWindowChangesOnlyWhatWasChanged)
{
  ASSERT_TRUE(harness.RunMenuItem("&Ajout des composants@&Torvik", "&Construction automatique"));
  CTvkObject* part = mechanism->GetParts().FindByName(L"Bielle<1>", TRUE);
  ASSERT_NE(part, nullptr);
  ModelContextScope scope(view->Context());
  const auto colour = part->GetColour();
  const auto stamp = harness.User().Document()->GetUpdateStamp();
  std::string error;
  for (bool untick : {false, true}) {
    ASSERT_TRUE(harness.User().Save(&error)) << error;
    EXPECT_TRUE(Answer("17823", [&] { view->Context().dialogs->Open({L"CDlgPropertyComposant", part, 0}); },
                       [&](QDialog& dialog) {
                         EXPECT_TRUE(Find<QCheckBox>(&dialog, 1156)->isChecked());
                         if (untick) Find<QCheckBox>(&dialog, 1156)->setChecked(false);
                         Click(&dialog, 1);
                       }));
    EXPECT_EQ(part->GetColour(), colour);
    EXPECT_EQ(part->IsVisible(), !untick);
    // The visibility is stored with the part: its change alone marks the document modified.
    EXPECT_EQ(harness.User().Document()->IsModified(), untick);
  }
  EXPECT_EQ(harness.User().Document()->GetUpdateStamp(), stamp);
}

// Under the sheet that modifies the part, its properties window opens, but a change of its
// colour or visibility, which the sheet's "Annuler" would put back, is refused naming the sheet.
TEST_F(HandEndToEnd, APartsPropertiesWaitForTheSheetThatModifiesIt)
{
  ASSERT_TRUE(harness.RunMenuItem("&Ajout des composants@&Torvik", "&Construction automatique"));
  CTvkObject* part = mechanism->GetParts().FindByName(L"Bielle<1>", TRUE);
  ASSERT_NE(part, nullptr);
  std::string error;
  ASSERT_TRUE(harness.User().Save(&error)) << error;
  view->SelectObjects({part});
  view->OnTreeCommand(kCmdModify);
  QCoreApplication::processEvents();
  CPartDefineSheet* sheet = CPartDefineSheet::Get();
  ASSERT_NE(sheet, nullptr);
  ModelContextScope scope(view->Context());
  const std::size_t before = Messages().size();
  bool stayed = false;
  EXPECT_TRUE(Answer("17823", [&] { view->Context().dialogs->Open({L"CDlgPropertyComposant", part, 0}); },
                     [&](QDialog& dialog) {
                       Find<QCheckBox>(&dialog, CDlgPropertyComposant::kIdVisible)->setChecked(false);
                       Click(&dialog, 1);
                       stayed = dialog.isVisible();
                       dialog.reject();
                     }));
  EXPECT_TRUE(stayed);
  ASSERT_EQ(Messages().size(), before + 1);
  EXPECT_EQ(Messages().back().rfind(L"« Bielle<1> » est ouvert dans la fenêtre « " + sheet->windowTitle().toStdWString() + L" »", 0),
            0u)
      << tvk::WideToUtf8(Messages().back());
  EXPECT_TRUE(part->IsVisible());
  EXPECT_FALSE(harness.User().Document()->IsModified());
}

// "Affichage des symboles...": OK on the states shown marks nothing; a family shown or
// hidden is stored with its objects and marks the document modified.
TEST_F(HandEndToEnd, TheSymbolsWindowMarksTheDocumentOnlyWhenAVisibilityChanged)
{
  ASSERT_TRUE(harness.RunMenuItem("&Ajout des composants@&Torvik", "&Construction automatique"));
  CTvkObject* part = mechanism->GetParts().FindByName(L"Bielle<1>", TRUE);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(part->IsVisible());
  std::string error;
  for (int button : {0, static_cast<int>(CDlgSymbole::kIdHide)}) {
    ASSERT_TRUE(harness.User().Save(&error)) << error;
    EXPECT_TRUE(Answer("17835", [&] { harness.RunMenuItem("&Torvik", "&Affichage des symboles..."); },
                       [&](QDialog& dialog) {
                         if (button != 0) Click(&dialog, button);
                         Click(&dialog, 1);
                       }));
    EXPECT_EQ(part->IsVisible(), button == 0) << button;
    EXPECT_EQ(harness.User().Document()->IsModified(), button != 0) << button;
  }
}

TEST_F(HandEndToEnd, TwoLoadMessagesShowInOneList)
{
  std::vector<CErrorItem> items{{L"premier évènement", 0, -1}, {L"second évènement", 1, -1}};
  int lines = -1;
  QString label;
  auto* dialogs = dynamic_cast<CTabDialogs*>(view->Context().dialogs);
  ASSERT_NE(dialogs, nullptr);
  const std::size_t before = Messages().size();
  EXPECT_TRUE(Answer("140", [&] { dialogs->ShowErrorList(items, CTabDialogs::kLoadMessagesHeading); },
                     [&](QDialog& dialog) {
                       lines = Find<QListWidget>(&dialog, 1035)->count();
                       label = Find<QLabel>(&dialog, 1034)->text();
                       dialog.accept();
                     }));
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(label, QString::fromWCharArray(CTabDialogs::kLoadMessagesHeading));
  EXPECT_EQ(Messages().size(), before);  // no message box
}
