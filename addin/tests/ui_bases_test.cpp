// The dialog bases offscreen, controls found by identifier: the seven standard icon buttons
// with the hand cursor, a dialog without them, the modeless sheet's own buttons and its life,
// the wizard's Options button, F1 in a page, the modal sheet's results and the settings key.
#include "addin/services/open_dialog.h"
#include "addin/services/model_context.h"
#include "addin/ui/help_dialog.h"
#include "addin/ui/help_property_page.h"
#include "addin/ui/modeless_sheet.h"
#include "addin/ui/tvk_registry_key.h"
#include "platform/help/help_service.h"
#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "platform/tests/qt_test_app.h"
#include "shared/controls/buttonst.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace torvik_10102006;

namespace {

// A dialog whose template holds the given button identifiers.
class TemplateDialog : public CHelpDialog {
 public:
  explicit TemplateDialog(const std::vector<int>& ids) : CHelpDialog(17000)
  {
    // The row comes from the identifier modulo 7, so some buttons share one: 1029 and 1071 are
    // multiples of 7 and both land at y = 10, while 2 and 9 both land at y = 70. The test using
    // this dialog looks buttons up by identifier, so the overlap doesn't matter to it.
    for (int id : ids) AddButton(id, QString("Bouton %1").arg(id))->setGeometry(10, 10 + 30 * static_cast<int>(id % 7), 90, 26);
  }
};

// A page with an edit and its own help topic.
class TopicPage : public CHelpPropertyPage {
 public:
  TopicPage(int id, const wchar_t* topic) : CHelpPropertyPage(id)
  {
    // The F1 test expects exactly this text in the recorded request when the page is the active
    // one.
    m_strHelpTopic = topic;
    auto* edit = new QLineEdit(this);
    // An identifier is carried as its decimal text in the object name. Every page of this type has
    // a "1000", so a search must start from the page and not from its sheet.
    edit->setObjectName("1000");
    setMinimumSize(300, 180);
  }
};

// The search goes through all descendants, pages included, and gives null when no push button
// bears that name.
QPushButton* Button(QWidget& window, int id) { return window.findChild<QPushButton*>(QString::number(id)); }

}  // namespace

TEST(DialogBase, TheSevenStandardButtonsBecomeIconButtonsWithTheHandCursor)
{
  const std::vector<int> ids = {1, 2, 9, 1029, 3, 1071, 1191};
  TemplateDialog dialog(ids);
  dialog.show();
  ASSERT_TRUE(dialog.IsInitialised());
  for (int id : ids) {
    QPushButton* button = dialog.GetStandardButton(id);
    ASSERT_NE(button, nullptr) << id;
    // Compared by address: the dialog must hand back the very button found by name among its
    // children.
    EXPECT_EQ(button, Button(dialog, id)) << id;
    EXPECT_FALSE(button->icon().isNull()) << id;
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << id;
  }
  // Auto shows its picture only, and says what it does.
  EXPECT_TRUE(dialog.GetStandardButton(1191)->text().isEmpty());
  EXPECT_EQ(dialog.GetStandardButton(1191)->toolTip(), QString("Animation"));
  // Unlike 1191, this button keeps its text beside the icon.
  EXPECT_EQ(dialog.GetStandardButton(1029)->text(), QString("Bouton 1029"));
}

TEST(DialogBase, ADialogWithoutStandardButtonsKeepsItsOwn)
{
  CHelpDialog dialog(17001);
  auto* own = new QPushButton("Mien", &dialog);
  own->setObjectName("1500");
  dialog.show();
  EXPECT_TRUE(dialog.IsInitialised());
  // A missing standard button is answered with null, so callers have to test the result.
  for (int id : {1, 2, 9, 1029, 3, 1071, 1191}) EXPECT_EQ(dialog.GetStandardButton(id), nullptr) << id;
  EXPECT_TRUE(own->icon().isNull());
  EXPECT_EQ(own->text(), QString("Mien"));
  EXPECT_EQ(own->cursor().shape(), Qt::ArrowCursor);
}

TEST(DialogBase, AnyEditOneLineOrManyBecomesReadOnly)
{
  CHelpDialog dialog(17002);
  CHelpPropertyPage page(17003);
  // The casts give both addresses one common type, which the braced list needs. Each control is
  // parented to its window, which deletes it.
  for (QWidget* window : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&page)}) {
    Named(new QLineEdit(window), 1000);
    Named(new QTextEdit(window), 1001);
    Named(new QPlainTextEdit(window), 1002);
    Named(new QLabel("Texte", window), 1003);
  }
  // QTextEdit and QPlainTextEdit are unrelated classes, so each needs its own cast. The last cast
  // is used without a null test: call this only with the identifier of one of the three edits.
  const auto readOnly = [](QWidget& window, int id) {
    QWidget* item = window.findChild<QWidget*>(QString::number(id));
    if (auto* line = qobject_cast<QLineEdit*>(item)) return line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(item)) return text->isReadOnly();
    return qobject_cast<QPlainTextEdit*>(item)->isReadOnly();
  };
  for (int id : {1000, 1001, 1002}) {
    EXPECT_EQ(dialog.SetItemReadOnly(id, true), 1) << id;
    EXPECT_TRUE(readOnly(dialog, id)) << id;
    EXPECT_EQ(page.SetItemReadOnly(id, true), 1) << id;
    EXPECT_TRUE(readOnly(page, id)) << id;
    // The answer is 1 here too: it says that an edit was found and set, not which state it is in.
    EXPECT_EQ(dialog.SetItemReadOnly(id, false), 1) << id;
    EXPECT_FALSE(readOnly(dialog, id)) << id;
  }
  // No edit, or no item at all: nothing done.
  EXPECT_EQ(dialog.SetItemReadOnly(1003, true), 0);
  // 1004 was never created, while 1003 above exists but is a label; both give 0.
  EXPECT_EQ(page.SetItemReadOnly(1004, true), 0);
}

TEST(ModelessSheet, ItsThreeButtonsSitRightToLeftAtTheBottomAndItGoesWithItsWindow)
{
  ModelContext context;
  ModelContextScope scope(context);
  // The sheet deletes itself after closing. QPointer turns null at that moment, so the test can
  // see the deletion without touching freed memory.
  QPointer<CModelessSheet> sheet = new CModelessSheet("Définition de la pièce");
  sheet->AddPage(new TopicPage(17100, L"hlp_dlg_piece"), "Pièce");
  ASSERT_TRUE(sheet->Create());
  const QSize client = sheet->size();
  // The rectangles of the define sheets: 69 x 24, the first at (W - 77, H - 32).
  struct Case {
    int id;
    const char* text;
    int left;
  };
  // Each left edge is 80 pixels before the previous one: 69 of button and 11 of gap. The first
  // leaves 77 - 69 = 8 pixels at the right, the same as 32 - 24 = 8 below.
  for (const Case& c : {Case{32862, "Aide", client.width() - 77}, Case{32866, "Annuler", client.width() - 157},
                        Case{32860, "Ajouter", client.width() - 237}}) {
    QPushButton* button = Button(*sheet, c.id);
    ASSERT_NE(button, nullptr) << c.id;
    EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(button->geometry(), QRect(c.left, client.height() - 32, 69, 24)) << c.id;
    EXPECT_TRUE(button->isVisible()) << c.id;
  }
  // The pages end 40 pixels above the bottom, where the buttons are.
  QWidget* tabs = sheet->findChild<QWidget*>("12320");
  ASSERT_NE(tabs, nullptr);
  // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the exclusive edge.
  EXPECT_EQ(client.height() - (tabs->geometry().bottom() + 1), 7 + 40);
  // The open dialog while it lives; Cancel closes it, and it goes with its registration.
  EXPECT_EQ(COpenDialog::Get(), sheet.data());
  EXPECT_TRUE(context.dialogOpen);
  Button(*sheet, 32866)->click();
  // No event loop runs here, so a deferred deletion has to be delivered by hand before the pointer
  // can be checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(sheet.isNull());
  EXPECT_EQ(COpenDialog::Get(), nullptr);
  EXPECT_FALSE(context.dialogOpen);
}

TEST(ModelessSheet, AWizardsOptionsButtonStaysHiddenUntilAPageShowsIt)
{
  ModelContext context;
  ModelContextScope scope(context);
  QPointer<CModelessSheet> sheet = new CModelessSheet("Liaison");
  sheet->AddPage(new TopicPage(17101, L"hlp_dlg_liaison_type"));
  sheet->AddPage(new TopicPage(17102, L"hlp_dlg_liaison_donnees"));
  sheet->SetWizardMode();
  ASSERT_TRUE(sheet->Create());
  // No Add, Cancel or Help of its own.
  for (int id : {32860, 32862, 32866}) EXPECT_EQ(Button(*sheet, id), nullptr) << id;
  QPushButton* options = Button(*sheet, 32875);
  ASSERT_NE(options, nullptr);
  EXPECT_FALSE(options->isVisible());
  // Cancel's height and size, at the pages' left.
  const QPushButton* cancel = Button(*sheet, 2);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(options->geometry(), QRect(sheet->findChild<QWidget*>("12320")->x(), cancel->y(), cancel->width(), cancel->height()));
  // The answer is the visibility before the call: 0 as the button was hidden, then 1 below as it
  // was shown.
  EXPECT_EQ(sheet->ShowControl(true), 0);
  EXPECT_TRUE(options->isVisible());
  EXPECT_EQ(sheet->ShowControl(false), 1);
  sheet->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(sheet.isNull());
}

// A page that lets go of its place only when allowed, counting its activations.
class HoldingPage : public CHelpPropertyPage {
 public:
  explicit HoldingPage(int id) : CHelpPropertyPage(id) {}
  bool OnSetActive() override
  {
    ++activations;
    return true;
  }
  // Returning false refuses the page change.
  bool OnKillActive() override { return letGo; }
  bool letGo = true;
  int activations = 0;
};

TEST(ModelessSheet, APageThatDoesNotLetGoStaysActive)
{
  ModelContext context;
  ModelContextScope scope(context);
  for (bool wizard : {true, false}) {
    SCOPED_TRACE(wizard);
    QPointer<CModelessSheet> sheet = new CModelessSheet("Liaison");
    auto* first = new HoldingPage(17101);
    auto* second = new HoldingPage(17102);
    sheet->AddPage(first, "Un");
    sheet->AddPage(second, "Deux");
    if (wizard) sheet->SetWizardMode();
    ASSERT_TRUE(sheet->Create());
    // Set only after Create, so that the first page is already active when it starts to refuse.
    first->letGo = false;
    EXPECT_FALSE(sheet->SetActivePage(1));
    EXPECT_EQ(sheet->GetActivePage(), first);
    // The refusal must come before the second page is told anything.
    EXPECT_EQ(second->activations, 0);
    first->letGo = true;
    EXPECT_TRUE(sheet->SetActivePage(1));
    EXPECT_EQ(sheet->GetActivePage(), second);
    // At least one activation is required; the exact number is left open.
    EXPECT_GE(second->activations, 1);
    sheet->close();
    // Deletes this round's sheet before the next round creates its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST(ModelessSheet, FOneInAPageOpensTheActivePagesTopic)
{
  auto help = std::make_shared<tvk::help::RecordingHelpService>();
  auto previous = tvk::help::SetHelpService(help);
  ModelContext context;
  ModelContextScope scope(context);
  auto* sheet = new CModelessSheet("Pièce");
  sheet->AddPage(new TopicPage(17103, L"hlp_dlg_piece_definition"), "Définition");
  sheet->AddPage(new TopicPage(17104, L"hlp_dlg_piece_proprietes"), "Propriétés");
  ASSERT_TRUE(sheet->Create());
  // Going to page 1 first and then back to 0 shows that the topic follows the active page; the
  // requests are therefore expected in that order.
  for (int page : {1, 0}) {
    ASSERT_TRUE(sheet->SetActivePage(page));
    auto* edit = sheet->GetPage(page)->findChild<QLineEdit*>("1000");
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_F1);
  }
  const auto requests = help->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].topic, L"hlp_dlg_piece_proprietes");
  EXPECT_EQ(requests[1].topic, L"hlp_dlg_piece_definition");
  sheet->close();
  tvk::help::SetHelpService(previous);
}

TEST(ModelessSheet, AModalSheetEndsWithItsCommandAndStaysAlive)
{
  struct Case {
    bool wizard;
    int command;
    int result;
  };
  // The sheet's own Annuler, 32866, ends with 2, the same result as command 2 in a wizard. 12325
  // comes back unchanged.
  for (const Case& c : {Case{false, 1, 1}, Case{false, 32866, 2}, Case{true, 2, 2}, Case{true, 12325, 12325}}) {
    CModelessSheet sheet("Options");
    sheet.AddPage(new TopicPage(17105, L"hlp_dlg_options"));
    if (c.wizard) sheet.SetWizardMode();
    // Queued before DoModal blocks, the command runs once the modal loop is turning. With the
    // sheet as context, the call is dropped if the sheet is gone.
    QTimer::singleShot(0, &sheet, [&sheet, &c] { sheet.OnCommand(c.command); });
    EXPECT_EQ(sheet.DoModal(), c.result) << c.command;
    // The sheet lives on the stack, so it must still be usable after its modal loop and must not
    // delete itself.
    EXPECT_FALSE(sheet.IsModeless());
  }
}

TEST(RegistryKey, OptionsWithoutCreateOnAFreshStoreAnswersFalseAndWritesNothing)
{
  // Needed for the first checks: a store left by an earlier run could already hold the key and its
  // file.
  UseFreshConfigHome();
  CTvkRegistryKey key;
  EXPECT_FALSE(key.Open(L"Options", false));
  // Even a failed opening must not leave a settings file behind.
  EXPECT_FALSE(std::filesystem::exists(tvk::settings::ScopeFile(tvk::settings::Scope::User)));
  // Created when asked, under the product key.
  ASSERT_TRUE(key.Open(L"Options", true));
  EXPECT_TRUE(tvk::settings::KeyExists(tvk::settings::Scope::User, L"Software\\Brano\\Torvik SolidWorks\\Options"));
  const std::uint32_t colour = 0x302010;
  ASSERT_TRUE(key.SetBinaryValue(&colour, sizeof colour, L"couleur du fond de l'arbre"));
  // A second key object reads the value back, so it has to come from the store and not from the
  // first object. The same opening without create failed at the start and succeeds now.
  CTvkRegistryKey again;
  ASSERT_TRUE(again.Open(L"Options", false));
  // Starts at a value other than the colour, so a read that fills nothing would fail the
  // comparison.
  std::uint32_t read = 0;
  ASSERT_TRUE(again.GetBinaryValue(&read, sizeof read, L"couleur du fond de l'arbre"));
  EXPECT_EQ(read, colour);
}
