// The study dialogs, the symbols and frame dialogs and the attached documents offscreen,
// driven by their controls' identifiers through the requests their callers make.
#include "addin/model/casestudy.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/services/model_context.h"
#include "addin/services/open_dialog.h"
#include "addin/ui/controls/list_ctrl.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/dialog_icons.h"
#include "addin/ui/help_dialog.h"
#include "addin/ui/mechanism_dialogs.h"
#include "addin/ui/modal_runner.h"
#include "addin/ui/position_group.h"
#include "addin/ui/study_dialogs.h"
#include "shared/controls/buttonst.h"
#include "shared/controls/grid_lines.h"
#include "dialog_controls.h"
#include "four_bar_builder.h"
#include "model_fixtures.h"
#include "platform/tests/config_home.h"
#include "platform/texts/encoding.h"
#include "platform/tests/qt_test_app.h"
#include "shared/controls/smallcontrols.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace tvk_model_test {
namespace {

using tvk_dialog_test::Control;

using tvk_dialog_test::RowHasGridLine;

// Runs the requested dialog: `act` works on it once shown and gives the button to press.
class StudyDialogTest : public ModelTest {
 protected:
  // SetModalRunner hands back the runner it replaces. It is kept in `previous` so the destructor
  // can put it back.
  StudyDialogTest() { previous = SetModalRunner([this](QDialog& dialog) { return Answer(dialog); }); }
  // The installed runner captures `this`, so it must be gone before the fixture is; otherwise a
  // later modal dialog would call into a destroyed object.
  ~StudyDialogTest() override { SetModalRunner(previous); }

  // Takes the place of the modal loop: shows the dialog, lets `act` fill it in, clicks one button
  // and returns the dialog's result at once. The click is handled synchronously, so whether the
  // dialog is still visible afterwards tells whether it refused the input.
  int Answer(QDialog& dialog)
  {
    dialog.show();
    // The object name is read as the dialog's template number, which the small dialogs' test
    // compares with CDlgEditor::kTemplate. A name that is not a number is recorded as 0.
    shown.push_back(dialog.objectName().toInt());
    // Without an `act` the dialog is simply accepted with OK. An `act` that returns 0 presses
    // nothing, and a dialog still open after that is cancelled below.
    const int button = act ? act(dialog) : CHelpDialog::kIdOk;
    if (button != 0) Control<QPushButton>(dialog, button)->click();
    // A dialog that stays open (a refused input) is then cancelled.
    const bool stayed = dialog.isVisible();
    // `stayed` was read before this call, because reject() hides the dialog and a refusal could no
    // longer be told from an acceptance.
    if (stayed) dialog.reject();
    stayedOpen.push_back(stayed);
    return dialog.result();
  }
  // Makes the request a caller would make. `text` goes both ways: it carries the initial value in
  // and the dialog's answer out. The mechanism's dialogs are asked only when the study dialogs
  // answer 0; IDCANCEL is not 0, so a cancelled or refused study dialog does not fall through to
  // them.
  int Open(const wchar_t* name, CTvkObject* object, std::wstring& text, int mode = 0)
  {
    // The request holds the address of the caller's string, which is how the tests see what a
    // dialog wrote back, or that a refused one left it alone.
    DialogRequest request{name, object, mode, &text};
    if (int result = OpenStudyDialog(request, nullptr); result != 0) return result;
    return OpenMechanismDialog(request, nullptr);
  }
  // Goes through the focus and key events as a user does, since the field's own text shows masks
  // and not what was typed. An empty `text` sends no key and leaves the field as it was.
  static void TypeSecure(QDialog& dialog, int id, const char* text)
  {
    auto* edit = Control<CSecureEdit>(dialog, id);
    edit->setFocus();
    QTest::keyClicks(edit, text);
  }

  ModalRunner previous;
  // Works on the shown dialog and returns the identifier of the button to click. It stays set from
  // one Open to the next, so a test that changes dialogs replaces it or sets it to null.
  std::function<int(QDialog&)> act;
  // One entry for each dialog that really ran. A request refused before its window opens adds
  // none, so the size tells a refusal from a cancelled dialog.
  std::vector<int> shown;
  // Runs parallel to `shown`: true where the dialog was still open after the click and had to be
  // rejected.
  std::vector<bool> stayedOpen;
};

TEST_F(StudyDialogTest, PasswordsAreAcceptedOnlyWhenTheCurrentOneAndTheConfirmationMatch)
{
  // `stored` is the password before the dialog and `result` the text after it. In a refused row
  // both are equal: nothing may be written back.
  struct Case {
    const char* what;
    const wchar_t* stored;
    const char* current;
    const char* typed;
    const char* confirmation;
    bool accepted;
    const wchar_t* result;
  };
  // Both comparisons heed case: "secreT" does not confirm "secret", and "olD" is not "old". In the
  // fourth row the right password with two empty fields is accepted and leaves an empty text,
  // which removes the password.
  const Case cases[] = {
      {"new password typed twice", L"", "", "secret", "secret", true, L"secret"},
      {"different confirmation", L"", "", "secret", "secreT", false, L""},
      {"wrong current password", L"old", "olD", "new", "new", false, L"old"},
      {"right password, empty new fields", L"old", "old", "", "", true, L""},
      {"right password, new one", L"old", "old", "neuf", "neuf", true, L"neuf"},
  };
  CCaseStudy study;
  study.SetName(L"Etude 1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new message service for each row, because Texts() is compared as a whole below and a
    // refusal in an earlier row would still be listed.
    messages = std::make_shared<tvk::ui::ScriptedMessageService>();
    context.messages = messages;
    act = [&](QDialog& dialog) {
      EXPECT_EQ(Control<QLineEdit>(dialog, CPassword::kIdStudy)->text(), "Etude 1");
      // The current password can be typed only when there is one: disabled in the first two rows,
      // enabled in the three that store "old".
      EXPECT_EQ(Control<QWidget>(dialog, CPassword::kIdCurrent)->isEnabled(), std::wstring(c.stored).size() > 0);
      if (*c.current != 0) TypeSecure(dialog, CPassword::kIdCurrent, c.current);
      TypeSecure(dialog, CPassword::kIdNew, c.typed);
      TypeSecure(dialog, CPassword::kIdConfirm, c.confirmation);
      // The window shows masks only.
      EXPECT_FALSE(Control<QLineEdit>(dialog, CPassword::kIdNew)->text().contains(QLatin1Char('s')));
      return CHelpDialog::kIdOk;
    };
    // A copy of the stored password goes in, and the same string is checked for the new one
    // afterwards.
    std::wstring text = c.stored;
    const int result = Open(L"CPassword", &study, text);
    // On a refusal OK leaves the dialog open, Answer rejects it, and the caller receives IDCANCEL.
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(stayedOpen.back(), !c.accepted);
    // A refusal gives exactly one message, the same for a wrong current password and for a wrong
    // confirmation; an accepted change gives none.
    EXPECT_EQ(Texts(), c.accepted ? std::vector<std::wstring>{} : std::vector<std::wstring>{CPassword::kWrongInput});
  }
}

TEST_F(StudyDialogTest, TheUnlockDialogGivesBackWhatWasTyped)
{
  // This study has no password set, so the test is about the text coming back as typed and not
  // about whether it unlocks anything.
  CCaseStudy study;
  study.SetName(L"Verrouillée");
  act = [&](QDialog& dialog) {
    EXPECT_EQ(Control<QLineEdit>(dialog, CUnlockPassword::kIdStudy)->text(), QString::fromUtf8("Verrouillée"));
    TypeSecure(dialog, CUnlockPassword::kIdPassword, "clef");
    return CHelpDialog::kIdOk;
  };
  std::wstring typed;
  EXPECT_EQ(Open(L"CUnlockPassword", &study, typed), IDOK);
  EXPECT_EQ(typed, L"clef");
}

// A window a command opens is the add-in's open window while it runs, over an open sheet too,
// which has the rule back once it closes. While the open window plays an animation nothing
// opens, and the message names that window.
TEST_F(StudyDialogTest, ACommandsWindowOpensOverASheetButNotOverAnAnimation)
{
  CCaseStudy study;
  // Compared or filled as an address only; the dialog it points to is not used once Open has
  // returned.
  QWidget* expected = nullptr;
  act = [&](QDialog& dialog) {
    expected = &dialog;
    // Asked from inside the running dialog: by then it must already be registered as the open
    // window, and the context must know it.
    EXPECT_EQ(COpenDialog::Get(), &dialog);
    EXPECT_TRUE(context.dialogOpen);
    return CHelpDialog::kIdOk;
  };
  std::wstring comment = L"avant";
  EXPECT_EQ(Open(L"CDlgEditor", &study, comment), IDOK);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(COpenDialog::Get(), nullptr);
  EXPECT_FALSE(context.dialogOpen);

  QWidget sheet;
  // The title matters: the refusal further down quotes it to name the window that is in the way.
  sheet.setWindowTitle(QStringLiteral("Définition de liaison"));
  COpenDialogRegistration registration;
  registration.Register(&sheet);
  // The same round over the open sheet: the dialog takes the rule while it runs, and the sheet
  // must hold it again right after.
  for (const wchar_t* name : {L"CDlgEditor", L"CDlgDocument"}) {
    std::wstring text = L"avant";
    EXPECT_EQ(Open(name, &study, text), IDOK) << tvk::WideToUtf8(name);
    EXPECT_NE(expected, nullptr);
    EXPECT_EQ(COpenDialog::Get(), &sheet);
    EXPECT_TRUE(context.dialogOpen);
  }
  // One dialog before the sheet was registered and two over it. The refused request below must
  // leave this count unchanged.
  EXPECT_EQ(shown.size(), 3u);

  // The sheet's rule says an animation plays: refused, the sheet named.
  struct Playing : IOpenDialogRule {
    const void* window = nullptr;
    // Only the window is kept. The answers about the menu and the animation are fixed, so this
    // rule reports a playing window whatever is registered.
    void SetOpenDialog(const void* w, bool, int) override { window = w; }
    const void* GetOpenDialog() const override { return window; }
    bool IsMenuAvailable() const override { return false; }
    bool IsAnimating() const override { return true; }
  } playing;
  // Set by hand, because the sheet was registered while the previous rule was in force and this
  // one has not heard of it.
  playing.window = &sheet;
  // The rule is a local object, so the previous one has to be put back before the test ends.
  IOpenDialogRule* previousRule = COpenDialog::SetRule(&playing);
  std::wstring text = L"avant";
  // The refusal comes before any window is made: Answer does not run, `shown` stays at 3 and the
  // text is left as it was.
  EXPECT_EQ(Open(L"CDlgEditor", &study, text), IDCANCEL);
  EXPECT_EQ(text, L"avant");
  EXPECT_EQ(shown.size(), 3u);
  ASSERT_FALSE(Texts().empty());
  // rfind with position 0 tests for a beginning only, so the end of the message is left open here;
  // the next test compares it whole.
  EXPECT_EQ(Texts().back().rfind(L"La fenêtre « Définition de liaison » est ouverte et occupée", 0), 0u)
      << tvk::WideToUtf8(Texts().back());
  // The previous rule comes back first, because the sheet was registered under it and its release
  // has to reach that rule for the context to see no open dialog.
  COpenDialog::SetRule(previousRule);
  registration.Release();
  EXPECT_FALSE(context.dialogOpen);
}

// Under the planar edition's dialog and under a window that plays, a command's window is
// refused naming the window that holds the rule, an animation spoken of only when one runs;
// the symbols' display opens under both.
TEST_F(StudyDialogTest, TheSymbolsOpenUnderEveryWindowAndARefusalNamesTheRightOne)
{
  QWidget player;
  player.setWindowTitle(QStringLiteral("Simulation"));
  // Keeps what registrations report in plain fields the test can read and set. `planar` stands for
  // an open dialog that has no window here, so IsDialogOpen can be true while GetOpenDialog is
  // null.
  struct Rule : IOpenDialogRule {
    const void* window = nullptr;
    bool planar = false;
    int animation = 0;
    void SetOpenDialog(const void* w, bool, int a) override {
      window = w;
      animation = a;
    }
    const void* GetOpenDialog() const override { return window; }
    bool IsDialogOpen() const override { return window != nullptr || planar; }
    // The menu is closed in both situations, but only a non-zero `animation` counts as animating;
    // that difference decides which refusal text appears.
    bool IsMenuAvailable() const override { return animation == 0 && !planar; }
    bool IsAnimating() const override { return animation != 0; }
  };
  struct Case {
    const char* what;
    bool planar;
    bool playing;
    const wchar_t* refusal;
  };
  // With no window to name, the first text speaks of the planar edition and says nothing of an
  // animation. The second quotes the player's title and asks to stop its animation or close it.
  const Case cases[] = {
      {"planar edition", true, false,
       L"Une fenêtre de l'édition plane est ouverte : rien d'autre ne s'ouvre pour l'instant.\nFermez-la d'abord."},
      {"player animating", false, true,
       L"La fenêtre « Simulation » est ouverte et occupée : rien d'autre ne s'ouvre pour l'instant."
       L"\nArrêtez son animation ou fermez-la d'abord."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rule rule;
    rule.planar = c.planar;
    IOpenDialogRule* previousRule = COpenDialog::SetRule(&rule);
    COpenDialogRegistration registration;
    // The second argument is the animation state, so the player is registered as already playing.
    if (c.playing) registration.Register(&player, 1);
    // The planar flag was written straight into the rule, so the context is brought in line with
    // it here, before the request is made.
    FollowOpenDialogRule(context, rule);
    std::wstring text = L"avant";
    // The count carries over from the first row, so each row compares with its own starting value.
    const std::size_t before = shown.size();
    CCaseStudy study;
    EXPECT_EQ(Open(L"CDlgEditor", &study, text), IDCANCEL);
    EXPECT_EQ(shown.size(), before);
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(), c.refusal) << tvk::WideToUtf8(Texts().back());

    // Set only after the refused request, which opens no window and has no use for it.
    act = [&](QDialog& dialog) {
      EXPECT_EQ(COpenDialog::Get(), &dialog);
      return CHelpDialog::kIdOk;
    };
    // The same situation that refused the editor lets the symbols through, and while they are open
    // they hold the rule in place of the player.
    EXPECT_EQ(Open(L"CDlgSymbole", mechanism.get(), text), IDOK);
    EXPECT_EQ(shown.size(), before + 1);
    // The player gets the rule back as it left it: still playing.
    EXPECT_EQ(rule.window, c.playing ? &player : nullptr);
    EXPECT_EQ(rule.animation, c.playing ? 1 : 0);
    act = nullptr;
    // Released while the rule it was registered with is still in force; the previous rule returns
    // only afterwards.
    registration.Release();
    COpenDialog::SetRule(previousRule);
    // Clearing the flag and following the rule once more leaves the shared context with no open
    // dialog before this local rule goes away.
    rule.planar = false;
    FollowOpenDialogRule(context, rule);
    EXPECT_FALSE(context.dialogOpen);
  }
}

// A window that stops playing while another is open over it gets the rule back stopped.
TEST_F(StudyDialogTest, AWindowOpenedOverThePlayerGivesItsAnimationBackAsItStands)
{
  // Records the last window and animation reported, so each step can be read from the two fields.
  struct Rule : IOpenDialogRule {
    const void* window = nullptr;
    int animation = 0;
    void SetOpenDialog(const void* w, bool, int a) override {
      window = w;
      animation = a;
    }
    const void* GetOpenDialog() const override { return window; }
  } rule;
  IOpenDialogRule* previousRule = COpenDialog::SetRule(&rule);
  QWidget player;
  QWidget over;
  COpenDialogRegistration playing;
  playing.Register(&player, 1);
  for (int stopped : {0, 1}) {
    // Both rounds start with the player playing, whatever the round before left.
    playing.SetAnimation(1);
    COpenDialogRegistration above;
    // Registered without an animation, so the rule shows 0 while this window is on top even though
    // the player beneath still plays.
    above.Register(&over);
    EXPECT_EQ(rule.animation, 0);
    // The player changes its state while it is not the window holding the rule. The change must be
    // remembered for later without taking the rule from `over`.
    if (stopped != 0) playing.SetAnimation(0);
    EXPECT_EQ(rule.window, &over);  // the rule stays the open window's meanwhile
    above.Release();
    EXPECT_EQ(rule.window, &player);
    // Left alone, the player comes back with 1; stopped meanwhile, with 0. A state saved when
    // `over` opened would wrongly give 1 in the second round.
    EXPECT_EQ(rule.animation, stopped != 0 ? 0 : 1) << stopped;
  }
  playing.Release();
  COpenDialog::SetRule(previousRule);
}

TEST_F(StudyDialogTest, TheSmallDialogsHandTheirTextBack)
{
  CCaseStudy study;
  // The comment with its line breaks comes back unchanged.
  act = [&](QDialog& dialog) {
    auto* edit = Control<QPlainTextEdit>(dialog, CDlgEditor::kIdText);
    EXPECT_EQ(edit->toPlainText(), "ligne 1\nligne 2");
    // appendPlainText begins a new paragraph, so the text ends as "ligne 1\nligne 2\nligne 3\n",
    // the last break coming from the appended string itself.
    edit->appendPlainText("ligne 3\n");
    return CHelpDialog::kIdOk;
  };
  std::wstring comment = L"ligne 1\nligne 2";
  EXPECT_EQ(Open(L"CDlgEditor", &study, comment), IDOK);
  EXPECT_EQ(comment, L"ligne 1\nligne 2\nligne 3\n");
  EXPECT_EQ(shown.back(), CDlgEditor::kTemplate);

  // The editor choice: the radio of the mode given is ticked, the other one is taken; OK and
  // Cancel are plain buttons.
  for (int mode : {0, 1}) {
    act = [&](QDialog& dialog) {
      for (int id : {CHelpDialog::kIdOk, CHelpDialog::kIdCancel}) {
        auto* button = Control<QPushButton>(dialog, id);
        EXPECT_TRUE(button->icon().isNull()) << id;
        EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor) << id;
        // The standard buttons elsewhere may be the icon button class; here the cast must fail,
        // and the icon and cursor checks alone would not show that.
        EXPECT_EQ(dynamic_cast<CButtonST*>(button), nullptr) << id;
      }
      EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Choix de l'éditeur de courbes"));
      EXPECT_EQ(Control<QRadioButton>(dialog, CEditorChoiceDlg::kIdFirst + mode)->isChecked(), true);
      // Picks the radio that is not ticked: mode 0 takes kIdFirst + 1, mode 1 takes kIdFirst + 0.
      Control<QRadioButton>(dialog, CEditorChoiceDlg::kIdFirst + 1 - mode)->setChecked(true);
      return CHelpDialog::kIdOk;
    };
    std::wstring choice;
    EXPECT_EQ(Open(L"CEditorChoiceDlg", nullptr, choice, mode), IDOK);
    // The choice comes back as a digit in the text, not through the result: starting from mode 0
    // and taking the other radio gives "1".
    EXPECT_EQ(choice, mode == 0 ? L"1" : L"0");
  }

  // The configurations: OK without a choice gives the name received; a choice, its name.
  context.document = nullptr;
  act = [&](QDialog& dialog) {
    EXPECT_EQ(Control<QLabel>(dialog, CConfigDlg::kIdCurrent)->text(), "Défaut");
    return CHelpDialog::kIdOk;
  };
  std::wstring configuration = L"Défaut";
  EXPECT_EQ(Open(L"CConfigDlg", &study, configuration), IDOK);
  EXPECT_EQ(configuration, L"Défaut");
  // Driven directly and not through Open, so the entries are chosen by the test and the getter can
  // be read while the dialog is still open.
  CConfigDlg dialog;
  for (const wchar_t* name : {L"Ouverte", L"Fermée", L"Défaut"}) dialog.AddConfiguration(name);
  dialog.SetConfiguration(L"fer");
  dialog.show();
  auto* list = Control<QListWidget>(dialog, CConfigDlg::kIdList);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("Défaut"));  // sorted
  ASSERT_NE(list->currentItem(), nullptr);
  EXPECT_EQ(list->currentItem()->text(), QString::fromUtf8("Fermée"));  // begins with it, without case
  // Row 2 of the sorted list Défaut, Fermée, Ouverte. The getter and the label follow the
  // selection at once, with no OK needed.
  list->setCurrentRow(2);
  EXPECT_EQ(dialog.GetConfiguration(), L"Ouverte");
  EXPECT_EQ(Control<QLabel>(dialog, CConfigDlg::kIdCurrent)->text(), "Ouverte");
}

// The configurations and the documents sort as a sorted list of the system does: by the
// French alphabet, case ignored, never by character code; names that differ only by case are
// two files, both listed.
TEST_F(StudyDialogTest, TheConfigurationsAndDocumentsSortByTheAlphabet)
{
  CConfigDlg configurations;
  // Added out of order. By character code the list would read "Notes élève", "cahier", "zèbre",
  // "Écrou serré": capitals before small letters and É after z.
  for (const wchar_t* name : {L"zèbre", L"Écrou serré", L"cahier", L"Notes élève"}) configurations.AddConfiguration(name);
  configurations.show();
  auto* list = Control<QListWidget>(configurations, CConfigDlg::kIdList);
  QStringList shown;
  for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
  EXPECT_EQ(shown, (QStringList{"cahier", "Écrou serré", "Notes élève", "zèbre"}));

  CDlgDocument documents;
  // Six names go in and five are listed: the exact repeat of "zèbre.txt" is dropped, while
  // "ZÈBRE.txt" stays because only its case differs.
  documents.SetDocuments({L"Notes élève/plan.txt", L"zèbre.txt", L"cahier des charges.doc", L"Écrou serré.pdf",
                          L"ZÈBRE.txt", L"zèbre.txt"});
  auto* files = Control<QTreeWidget>(documents, CDlgDocument::kIdList);
  QStringList listed;
  for (int i = 0; i < files->topLevelItemCount(); ++i) listed << files->topLevelItem(i)->text(0);
  // Names equal but for case still need a fixed order, and the capitals come first.
  EXPECT_EQ(listed, (QStringList{"cahier des charges.doc", "Écrou serré.pdf", "Notes élève/plan.txt", "ZÈBRE.txt",
                                 "zèbre.txt"}));
}

// The given name is looked for from the second entry on and round to the first: of two
// entries that begin with it, the second is chosen; the first only when no other does.
TEST_F(StudyDialogTest, TheConfigurationSearchStartsAfterTheFirstEntryAndWraps)
{
  struct Case {
    std::vector<const wchar_t*> names;
    const wchar_t* given;
    const char* chosen;
  };
  // The names are given in alphabetical order, so their index is their row. "déf" fits rows 0 and
  // 1 and the search from row 1 takes "Défaut-2"; "DÉF" finds nothing in row 1 and comes round to
  // row 0; a single entry is reached by the wrap alone.
  for (const Case& c : {Case{{L"Défaut", L"Défaut-2", L"Ouverte"}, L"déf", "Défaut-2"},
                        Case{{L"Défaut", L"Ouverte"}, L"DÉF", "Défaut"},
                        Case{{L"Ouverte"}, L"ouv", "Ouverte"}}) {
    CConfigDlg dialog;
    for (const wchar_t* name : c.names) dialog.AddConfiguration(name);
    dialog.SetConfiguration(c.given);
    dialog.show();
    auto* list = Control<QListWidget>(dialog, CConfigDlg::kIdList);
    ASSERT_NE(list->currentItem(), nullptr) << c.chosen;
    EXPECT_EQ(list->currentItem()->text(), QString::fromUtf8(c.chosen));
  }
}

// The archive chosen without an extension takes ".zip", whatever dots its folders' names hold.
TEST_F(StudyDialogTest, TheArchiveChosenWithoutExtensionTakesZip)
{
  struct Case {
    const wchar_t* chosen;
    const wchar_t* archive;
  };
  // Only a dot in the last part of the path counts as an extension: "a.b/archive" gains ".zip",
  // while "modele.tar" keeps the extension it was given.
  for (const Case& c : {Case{L"a.b/archive", L"a.b/archive.zip"}, Case{L"/home/jean.dupont/sauvegarde", L"/home/jean.dupont/sauvegarde.zip"},
                        Case{L"/tmp/modele.tar", L"/tmp/modele.tar"}, Case{L"archive", L"archive.zip"}}) {
    CUnfragAndZipDlg dialog;
    dialog.show();
    // Replaces the file dialog, which would wait for a user. Returning true means a path was
    // chosen. The previous chooser is put back below because this one refers to locals of the
    // loop.
    const auto chooser = CUnfragAndZipDlg::SetSaveChooser([&](QWidget*, std::wstring& path) {
      path = c.chosen;
      return true;
    });
    dialog.OnCommand(CUnfragAndZipDlg::kCmdBrowse);
    CUnfragAndZipDlg::SetSaveChooser(chooser);
    EXPECT_EQ(Control<QLineEdit>(dialog, CUnfragAndZipDlg::kIdFile)->text().toStdWString(), c.archive);
  }
}

TEST_F(StudyDialogTest, TheArchiveDialogStartsFromItsNameAndTheOption)
{
  UseFreshConfigHome();
  for (int option : {0, 1}) {
    // Set before the dialog is built, so that its check box can start from the option; both values
    // are tried.
    COptions::GetData().defragBeforeArchive = option;
    CUnfragAndZipDlg dialog;
    EXPECT_EQ(dialog.GetArchiveName(), L"Dummy.zip");
    dialog.show();
    EXPECT_EQ(Control<QLineEdit>(dialog, CUnfragAndZipDlg::kIdFile)->text(), "Dummy.zip");
    EXPECT_EQ(Control<QCheckBox>(dialog, CUnfragAndZipDlg::kIdDefragment)->isChecked(), option == 1);
    EXPECT_FALSE(Control<QCheckBox>(dialog, CUnfragAndZipDlg::kIdSaveResults)->isChecked());
    // "..." proposes the field's text and takes the path chosen.
    std::wstring proposed;
    // `path` goes both ways: on entry it holds the proposal, on return the choice. The entry value
    // is saved before it is overwritten.
    const auto chooser = CUnfragAndZipDlg::SetSaveChooser([&](QWidget*, std::wstring& path) {
      proposed = path;
      path = L"/tmp/autre.zip";
      return true;
    });
    dialog.OnCommand(CUnfragAndZipDlg::kCmdBrowse);
    CUnfragAndZipDlg::SetSaveChooser(chooser);
    EXPECT_EQ(proposed, L"Dummy.zip");
    Control<QCheckBox>(dialog, CUnfragAndZipDlg::kIdSaveResults)->setChecked(true);
    Control<QPushButton>(dialog, CHelpDialog::kIdOk)->click();
    // Read after OK has closed the dialog, so the getters must give values taken from the
    // controls: the chosen path and the ticked box, with the defragment option as it started.
    EXPECT_EQ(dialog.GetArchiveName(), L"/tmp/autre.zip");
    EXPECT_EQ(dialog.GetSaveResults(), 1);
    EXPECT_EQ(dialog.GetDefragment(), option);
  }
  // The options are shared by the whole program, so the value of the last round must not reach
  // other tests.
  COptions::GetData().SetDefaults();
}

TEST_F(StudyDialogTest, TheMergeNeedsTwoCheckedStudiesAndListsNoLockedOne)
{
  CCaseStudy first, second, locked;
  first.SetName(L"Première");
  second.SetName(L"Seconde");
  {
    // A study read with a password is locked until the password is given.
    CCaseStudy stored;
    stored.SetName(L"Fermée");
    stored.SetPassword(L"clef");
    // SetPassword alone is not what the test relies on: the study is written out and read into
    // another one, and it is the reading that leaves it locked.
    Load(locked, Store(stored));
  }
  ASSERT_TRUE(locked.IsLocked());
  // The first argument is the study the merge starts from, and its row comes up checked. Three
  // candidates are given and the locked one gets no row.
  CMergeStudyDlg dialog(&first, {&first, &locked, &second});
  dialog.show();
  auto* list = Control<CListCtrlEx>(dialog, CMergeStudyDlg::kIdList);
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(1)->text(0), "Seconde");
  EXPECT_TRUE(RowHasGridLine(list, 0));
  EXPECT_TRUE(RowHasGridLine(list, 1));
  EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
  auto* ok = Control<QPushButton>(dialog, CHelpDialog::kIdOk);
  // One checked study is not enough to merge; checking the second enables OK straight away.
  EXPECT_FALSE(ok->isEnabled());
  list->topLevelItem(1)->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_TRUE(Control<QAbstractButton>(dialog, CMergeStudyDlg::kIdNoDuplicates)->isChecked());
  ok->click();
  // The locked study is absent from the result too, and the chosen ones come in the order of the
  // list.
  EXPECT_EQ(dialog.GetChosen(), (std::vector<CCaseStudy*>{&first, &second}));
  EXPECT_EQ(dialog.GetRemoveDuplicates(), 1);
}

// ---- the mechanism's dialogs ----

// In "Fusion d'études" a click on a study's name toggles its check, a click on its box
// toggles it once, and OK follows; "Dédoublonner" is a push-like button, pressed at first.
TEST_F(StudyDialogTest, TheMergesLabelsToggleTheirChecks)
{
  CCaseStudy first, second, third;
  first.SetName(L"Première");
  second.SetName(L"Seconde");
  third.SetName(L"Troisième");
  CMergeStudyDlg dialog(&first, {&first, &second, &third});
  dialog.show();
  auto* list = Control<CListCtrlEx>(dialog, CMergeStudyDlg::kIdList);
  auto* ok = Control<QPushButton>(dialog, CHelpDialog::kIdOk);
  // A point halfway across the first column, at the row's middle height, which falls on the name
  // and not on the check box.
  const auto label = [&](int row) {
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    return QPoint(rect.left() + list->columnWidth(0) / 2, rect.center().y());
  };
  // Asks the style where it draws the check box, so the click does not depend on one style's
  // measures. The style places an indicator only when HasCheckIndicator is set.
  const auto box = [&](int row) {
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = list->visualItemRect(list->topLevelItem(row));
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
  };
  struct Case {
    const char* what;
    // A function and not a point, so the position is worked out just before the click.
    std::function<QPoint()> at;
    int row;
    Qt::CheckState after;
    bool okEnabled;
  };
  // The rows form one sequence and cannot be reordered. The first study starts checked, so the
  // number of checks goes 1, 2, 1, 2, 1, and OK is enabled exactly when it is 2.
  const Case cases[] = {
      {"the second study's name", [&] { return label(1); }, 1, Qt::Checked, true},
      {"the second study's name again", [&] { return label(1); }, 1, Qt::Unchecked, false},
      {"the third study's box", [&] { return box(2); }, 2, Qt::Checked, true},
      {"the first study's name", [&] { return label(0); }, 0, Qt::Unchecked, false},
  };
  for (const Case& c : cases) {
    // The click goes to the viewport because visualItemRect gives its coordinates there.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, c.at());
    EXPECT_EQ(list->topLevelItem(c.row)->checkState(0), c.after) << c.what;
    EXPECT_EQ(ok->isEnabled(), c.okEnabled) << c.what;
  }
  auto* noDuplicates = Control<QAbstractButton>(dialog, CMergeStudyDlg::kIdNoDuplicates);
  // Rules out a check box, which is also a checkable QAbstractButton and would pass the two checks
  // that follow.
  EXPECT_NE(qobject_cast<QPushButton*>(noDuplicates), nullptr);
  EXPECT_TRUE(noDuplicates->isCheckable());
  EXPECT_TRUE(noDuplicates->isChecked());
}

// The documents, the symbols and the merge dialogs, shown (initialised).
struct ShownButtonDialogs {
  CDlgDocument documents;
  CDlgSymbole symbols;
  // Declared before `merge`, whose initialiser takes its address; members are built in this order
  // and destroyed in the reverse one.
  CCaseStudy study;
  CMergeStudyDlg merge{&study, {&study}};
  ShownButtonDialogs()
  {
    // The list's type is written out because the three addresses have different types and could
    // not be deduced as one.
    for (QDialog* dialog : std::initializer_list<QDialog*>{&documents, &symbols, &merge}) dialog->show();
  }
};

// A button has the hand only where its dialog gives it: the documents' add and remove, the
// symbols' four actions, the merge's removal of duplicates, the position buttons and the
// standard buttons the dialog base dresses; any other button keeps the arrow.
TEST_F(StudyDialogTest, OnlyTheButtonsTheirDialogPointsAtCarryTheHand)
{
  ShownButtonDialogs shown;
  // The names bind to the members by position, so a member added to or moved in ShownButtonDialogs
  // must be matched here and in the icons' test.
  auto& [documents, symbols, study, merge] = shown;
  CHelpDialog host(17001);
  auto* layout = new QVBoxLayout(&host);
  // Placed in a dialog so that its "Auto" button can receive the hand from that dialog; the group
  // without a dialog is checked at the end.
  layout->addWidget(new CPositionGroup(&host));
  layout->addWidget(host.AddButton(1500, QStringLiteral("Mien")));
  host.show();
  struct Case {
    QWidget* window;
    int control;
    bool hand;
  };
  // The last row is the counter-example: a button the host added itself and gave no hand to.
  const Case cases[] = {
      {&documents, CDlgDocument::kIdAdd, true},         {&documents, CDlgDocument::kIdRemove, true},
      {&documents, CHelpDialog::kIdOk, true},           {&symbols, CDlgSymbole::kIdShow, true},
      {&symbols, CDlgSymbole::kIdApply, true},          {&symbols, CHelpDialog::kIdHelp, true},
      {&merge, CMergeStudyDlg::kIdNoDuplicates, true},  {&host, CPositionGroup::kIdFirst, true},
      {&host, CPositionGroup::kIdNext, true},           {&host, CPositionGroup::kIdAuto, true},
      {&host, 1500, false},
  };
  for (const Case& c : cases) {
    auto* button = Control<QAbstractButton>(*c.window, c.control);
    ASSERT_NE(button, nullptr) << c.control;
    EXPECT_EQ(button->cursor().shape(), c.hand ? Qt::PointingHandCursor : Qt::ArrowCursor) << c.control;
  }
  // Outside a dialog that dresses it, the position group's "Auto" keeps the arrow.
  CPositionGroup alone;
  // "Auto" owes its hand to the dialog, while the arrow buttons get theirs from the group itself,
  // as the next check shows.
  EXPECT_EQ(Control<QAbstractButton>(alone, CPositionGroup::kIdAuto)->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(Control<QAbstractButton>(alone, CPositionGroup::kIdLast)->cursor().shape(), Qt::PointingHandCursor);
}

// The buttons the dialogs give an icon carry it, drawn by the add-in (no icon theme), with
// the hand cursor; the frame change's name field is the coloured edit.
TEST_F(StudyDialogTest, TheDialogsButtonsCarryTheirIcons)
{
  ShownButtonDialogs shown;
  auto& [documents, symbols, study, merge] = shown;
  // Has no dialog around it, so the icons found on its buttons are set by the group itself.
  CPositionGroup positions;
  struct Case {
    QWidget* window;
    int control, icon;
  };
  const Case cases[] = {
      {&documents, CDlgDocument::kIdAdd, kIconAdd},       {&documents, CDlgDocument::kIdRemove, kIconRemove},
      {&symbols, CDlgSymbole::kIdShow, kIconShow},        {&symbols, CDlgSymbole::kIdHide, kIconHide},
      {&symbols, CDlgSymbole::kIdLeave, kIconLeave},      {&symbols, CDlgSymbole::kIdApply, kIconApply},
      {&merge, CMergeStudyDlg::kIdNoDuplicates, kIconNoDuplicates},
      {&positions, CPositionGroup::kIdFirst, kIconFirst}, {&positions, CPositionGroup::kIdPrevious, kIconPrevious},
      {&positions, CPositionGroup::kIdNext, kIconNext},   {&positions, CPositionGroup::kIdLast, kIconLast},
  };
  for (const Case& c : cases) {
    auto* button = Control<QAbstractButton>(*c.window, c.control);
    ASSERT_NE(button, nullptr) << c.control;
    // Checked first, because an unknown icon number that gave a null icon on both sides would make
    // the image comparison pass for nothing.
    ASSERT_FALSE(DialogIcon(c.icon).isNull()) << c.icon;
    ASSERT_FALSE(button->icon().isNull()) << c.control;
    // QIcon has no comparison of its own, so both icons are drawn at the same size and compared as
    // images.
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage(), DialogIcon(c.icon).pixmap(16, 16).toImage()) << c.control;
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << c.control;
  }
  CDlgChangeSupport frame;
  EXPECT_NE(dynamic_cast<CColorEdit*>(Control<QLineEdit>(frame, CDlgChangeSupport::kIdName)), nullptr);
}

TEST_F(StudyDialogTest, SymbolsLeftAloneOnlyRedrawAndHiddenLinksAreHidden)
{
  tvk_four_bar::BuildFourBar(*mechanism);
  // Bit 0 of the display flags says whether the object is shown.
  auto visible = [&](CTvkObject& object) { return (object.GetDisplayFlags() & 1u) != 0; };
  ASSERT_TRUE(visible(*mechanism->GetLinks().GetAt(0)));
  act = [&](QDialog& dialog) {
    // The boxes start in the third state, which means leave as is: neither show nor hide.
    for (int id : {1164, 1165, 1166, 1167, 1163}) {
      EXPECT_EQ(Control<QCheckBox>(dialog, id)->checkState(), Qt::PartiallyChecked) << id;
    }
    // "Hide" and then "Leave" must cancel out, since neither changes the model before "Apply". The
    // apply that follows may only redraw.
    Control<QPushButton>(dialog, CDlgSymbole::kIdHide)->click();
    Control<QPushButton>(dialog, CDlgSymbole::kIdLeave)->click();
    const int redraws = assembly.redrawCount;
    Control<QPushButton>(dialog, CDlgSymbole::kIdApply)->click();
    EXPECT_GT(assembly.redrawCount, redraws);
    EXPECT_TRUE(visible(*mechanism->GetLinks().GetAt(0)));
    EXPECT_TRUE(visible(*mechanism->GetParts().GetAt(1)));
    // One box leaves the third state, so OK must hide the links and touch nothing else.
    Control<QCheckBox>(dialog, CDlgSymbole::kIdLinks)->setCheckState(Qt::Unchecked);
    return CHelpDialog::kIdOk;
  };
  std::wstring none;
  EXPECT_EQ(Open(L"CDlgSymbole", mechanism.get(), none), IDOK);
  for (int i = 0; i < mechanism->GetLinks().GetCount(); ++i) EXPECT_FALSE(visible(*mechanism->GetLinks().GetAt(i)));
  // The parts' box was left in its third state, so the part stays visible although the links are
  // hidden.
  EXPECT_TRUE(visible(*mechanism->GetParts().GetAt(1)));
}

TEST_F(StudyDialogTest, TheFrameChangesToTheNamedPartOnly)
{
  tvk_four_bar::BuildFourBar(*mechanism);
  struct Case {
    const wchar_t* typed;
    bool closes;
    const wchar_t* frame;
  };
  // The rows work on one mechanism in turn. An unknown name is refused and keeps "Bati"; the
  // present frame's own name closes the dialog and changes nothing; "Bielle" becomes the frame and
  // so moves to index 0.
  for (const Case& c : {Case{L"Nulle part", false, L"Bati"}, Case{L"Bati", true, L"Bati"},
                        Case{L"Bielle", true, L"Bielle"}}) {
    SCOPED_TRACE(QString::fromStdWString(c.typed).toStdString());
    messages = std::make_shared<tvk::ui::ScriptedMessageService>();
    context.messages = messages;
    auto* dialog = new CDlgChangeSupport;
    // The dialog deletes itself on closing, hence the `new` above and no delete here.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SetMechanism(mechanism.get());
    dialog->show();
    auto* name = Control<QLineEdit>(*dialog, CDlgChangeSupport::kIdName);
    // The field starts with the name of the present frame, which is the part at index 0.
    EXPECT_EQ(name->text().toStdWString(), mechanism->GetParts().GetAt(0)->GetName());
    name->setText(QString::fromStdWString(c.typed));
    Control<QPushButton>(*dialog, CHelpDialog::kIdOk)->click();
    // The pointer is still valid after the dialog closes, because WA_DeleteOnClose only posts the
    // deletion, carried out further down.
    EXPECT_EQ(dialog->isVisible(), !c.closes);
    EXPECT_EQ(Texts(), c.closes ? std::vector<std::wstring>{} : std::vector<std::wstring>{CDlgChangeSupport::kWrongNameText});
    // A refused dialog is still open; closing it here lets it be deleted like the others.
    if (dialog->isVisible()) dialog->close();
    // No event loop runs between the rows, so the posted deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mechanism->GetParts().GetAt(0)->GetName(), c.frame);
  }
}

// ---- the attached documents ----

TEST(DocumentPaths, RelativeBelowOrBesideTheAssemblyAbsoluteOtherwise)
{
  struct Case {
    const wchar_t* file;
    const wchar_t* folder;
    const wchar_t* expected;
  };
  // A path goes up as far as the shared part: from /Etudes/C/D to /Etudes/A/B/x.txt takes two
  // "..". When only the root is shared, as with /srv/doc.txt, the path stays absolute. Doubled
  // slashes, "." and ".." are resolved first on both sides, and the folder's closing slash makes
  // no difference.
  const Case cases[] = {
      {L"/Etudes/Robot/cahier.doc", L"/Etudes/Robot/", L"cahier.doc"},
      {L"/Etudes/Robot/plans/vue.pdf", L"/Etudes/Robot", L"plans/vue.pdf"},
      {L"/Etudes/Notes/calcul.xls", L"/Etudes/Robot/", L"../Notes/calcul.xls"},
      {L"/Etudes/A/B/x.txt", L"/Etudes/C/D/", L"../../A/B/x.txt"},
      {L"/srv/doc.txt", L"/Etudes/Robot/", L"/srv/doc.txt"},
      {L"/Etudes//Robot/./sous/../cahier.doc", L"/Etudes/Robot/", L"cahier.doc"},
      {L"/Etudes/Robot/cahier.doc", L"/Etudes/./Autre/../Robot//", L"cahier.doc"},
      {L"/Études/Bâti/cahier é.doc", L"/Études/Bâti/", L"cahier é.doc"},
      {L"/Études/Notes/calcul ü.xls", L"/Études/Bâti", L"../Notes/calcul ü.xls"},
      {L"/srv/été.txt", L"/Études/Bâti/", L"/srv/été.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CDlgDocument::MakeRelativePath(c.file, c.folder), c.expected)
        << QString::fromStdWString(c.file).toStdString();
  }
}

TEST_F(StudyDialogTest, DocumentsAreAddedOnceRemovedAndOpenedFromTheAssemblysFolder)
{
  // The process number keeps test runs going on at the same time out of each other's folders.
  const fs::path base = fs::temp_directory_path() / ("tvk-documents-" + std::to_string(::getpid()));
  // Only the folders are made, none of the documents, so adding, typing and listing must work from
  // the names alone.
  fs::create_directories(base / "Robot");
  fs::create_directories(base / "Notes");
  context.documentFolder = (base / "Robot").wstring();
  std::vector<std::wstring> opened;
  // Records the path in place of starting a program, and answers false for "inconnu" to bring out
  // the message about a missing program.
  const auto opener = CDlgDocument::SetOpener([&](const std::wstring& path) {
    opened.push_back(path);
    return path.find(L"inconnu") == std::wstring::npos;
  });
  // The same file is returned twice, so three chosen paths must add only two entries.
  const auto chooser = CDlgDocument::SetFileChooser([&](QWidget*) {
    return std::vector<std::wstring>{(base / "Robot" / "cahier.txt").wstring(), (base / "Notes" / "calcul.xls").wstring(),
                                     (base / "Robot" / "cahier.txt").wstring()};
  });
  act = [&](QDialog& dialog) {
    auto* list = Control<QTreeWidget>(dialog, CDlgDocument::kIdList);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    // Remove and open with no selection: nothing.
    list->clearSelection();
    Control<QPushButton>(dialog, CDlgDocument::kIdRemove)->click();
    // Called directly, as the list's own trigger is not what is tested. With nothing selected it
    // must neither open anything nor fail.
    static_cast<CDlgDocument&>(dialog).OnOpenDocument();
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_TRUE(opened.empty());
    Control<QPushButton>(dialog, CDlgDocument::kIdAdd)->click();
    EXPECT_EQ(list->topLevelItemCount(), 4);
    // Sorted: "../Notes/calcul.xls", "ancien.txt", "cahier.txt", "inconnu.zzq".
    EXPECT_EQ(list->topLevelItem(0)->text(0), "../Notes/calcul.xls");
    EXPECT_EQ(list->topLevelItem(2)->text(0), "cahier.txt");
    EXPECT_EQ(list->topLevelItem(2)->text(1), "document texte brut");  // in French, whatever the system's language
    EXPECT_FALSE(list->header()->isSortIndicatorShown());
    EXPECT_TRUE(RowHasGridLine(list, 0));
    // "Document" two thirds of the client width, "Type" one third, the list wide or narrow.
    for (int wider : {0, 150}) {
      dialog.resize(dialog.width() + wider, dialog.height());
      // Read after the resize, so the columns must already have followed it. The divisions round
      // down: a width of 400 gives 266 and 133 and leaves one pixel over.
      const int client = list->viewport()->width();
      EXPECT_EQ(list->columnWidth(0), client * 2 / 3) << wider;
      EXPECT_EQ(list->columnWidth(1), client / 3) << wider;
    }
    EXPECT_TRUE(list->topLevelItem(3)->text(1).isEmpty());   // an unknown extension none
    list->topLevelItem(0)->setSelected(true);
    static_cast<CDlgDocument&>(dialog).OnOpenDocument();
    // Cleared before each new selection, so that each action concerns a single row.
    list->clearSelection();
    list->topLevelItem(3)->setSelected(true);
    static_cast<CDlgDocument&>(dialog).OnOpenDocument();
    list->clearSelection();
    // Row 1 is "ancien.txt", one of the two documents given at the start; its removal must show in
    // the text handed back.
    list->topLevelItem(1)->setSelected(true);
    Control<QPushButton>(dialog, CDlgDocument::kIdRemove)->click();
    return CHelpDialog::kIdOk;
  };
  std::wstring documents = L"inconnu.zzq\nancien.txt\n";
  CCaseStudy study;
  EXPECT_EQ(Open(L"CDlgDocument", &study, documents), IDOK);
  // One name per line, each ended by a break, in the list's order and not in the order received:
  // "inconnu.zzq" came first and now stands last.
  EXPECT_EQ(documents, L"../Notes/calcul.xls\ncahier.txt\ninconnu.zzq\n");
  // The sibling folder's file, and the message for the one without a program.
  ASSERT_EQ(opened.size(), 2u);
  // The stored "../Notes/calcul.xls" is resolved against the assembly's folder, and the ".." is
  // gone from the path handed to the opener.
  EXPECT_EQ(opened[0], (base / "Notes" / "calcul.xls").wstring());
  EXPECT_EQ(opened[1], (base / "Robot" / "inconnu.zzq").wstring());
  // The message shows the name as listed and not the full path. The file that did open gives no
  // message.
  EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Impossible de trouver le programme associé à\ninconnu.zzq"});

  // OK without changes keeps both documents.
  act = nullptr;
  std::wstring two = L"a.txt\nb.txt\n";
  EXPECT_EQ(Open(L"CDlgDocument", &study, two), IDOK);
  EXPECT_EQ(two, L"a.txt\nb.txt\n");
  // Both hooks refer to locals of this test, so they are put back before it ends.
  CDlgDocument::SetOpener(opener);
  CDlgDocument::SetFileChooser(chooser);
  fs::remove_all(base);
}

}  // namespace
}  // namespace tvk_model_test
