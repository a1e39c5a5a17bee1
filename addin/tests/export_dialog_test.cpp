// "Export vers Velkora" offscreen, its controls found by identifier: the path shown within 42
// characters, "..." and its chooser, the quality typed and truncated, "Exporter" refused
// without a file.
#include "export_dialog_support.h"
#include "platform/tests/qt_test_app.h"
#include "shared/pictures/pictures.h"

#include <QLineEdit>
#include <QPushButton>

using namespace torvik_10102006;

namespace tvk_model_test {
namespace {

// Drives the real dialog widgets offscreen, setting a path and a quality, typing and clicking,
// then comparing what is displayed with what the getters hand back. The displayed path may be
// shortened while GetPath keeps the full one, so the two are checked separately. The shortening
// rule is also tested directly, without a dialog. The file chooser is a replaceable function
// shared by all dialogs, so the test that swaps it restores it.
TEST(ExportDialog, TheShownPathTheQualityAndExporter)
{
  const std::wstring longName = L"/tmp/" + std::wstring(43, L'm') + L".tdf";
  // The expected texts below are worked out for 42 characters, so another limit must stop the
  // build here.
  static_assert(CExportVKDlg::kShownLength == 42);
  struct Case {
    std::wstring path;    // the full path given
    std::wstring shown;   // what 1001 shows
    QString typed;        // typed into 1379 ("" types nothing)
    int result;           // the dialog's result after "Exporter": 1 ended, 0 still open
    int quality;          // the quality handed back
  };
  // The second path is exactly 42 characters and stays whole. With 30 letters the third is 8 + 30
  // + 4 = 42 and fits; with 31 it is 43, and only the file name is left. The last case stays open
  // and hands back 100, not the 50 typed.
  const Case cases[] = {
      {L"/home/utilisateur/projets/mecanismes/essais/quadrilatere.tdf", L"/home/.../essais/quadrilatere.tdf", "37.6", 1,
       37},
      {L"/home/utilisateur/projets/quadrilatere.tdf", L"/home/utilisateur/projets/quadrilatere.tdf", "", 1, 100},
      {L"/home/u/" + std::wstring(30, L'q') + L".tdf", L"/home/u/" + std::wstring(30, L'q') + L".tdf", "0", 1, 0},
      {L"/home/u/" + std::wstring(31, L'q') + L".tdf", std::wstring(31, L'q') + L".tdf", "5", 1, 5},
      {longName, longName.substr(5), "99.99", 1, 99},
      {L"", L"", "50", 0, 100},
  };
  for (const Case& c : cases) {
    CExportVKDlg dialog;
    dialog.SetPath(c.path);
    dialog.SetQuality(100);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Export vers Velkora"));
    auto* shown = Control<QLineEdit>(dialog, CExportVKDlg::kIdPath);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isReadOnly());
    EXPECT_EQ(shown->text().toStdWString(), c.shown);
    if (!c.typed.isEmpty()) TypeQuality(dialog, c.typed);
    Control<QPushButton>(dialog, CExportVKDlg::kIdExport)->click();
    EXPECT_EQ(dialog.result(), c.result) << c.typed.toStdString();
    // A rejected QDialog also has result 0, so visibility is what tells a refused export from a
    // closed window.
    EXPECT_EQ(dialog.isVisible(), c.result == 0);
    EXPECT_EQ(dialog.GetQuality(), c.quality) << c.typed.toStdString();
  }
}

TEST(ExportDialog, AbbreviationKeepsTheRootTheFirstFolderAndWhatFits)
{
  struct Case {
    std::wstring path;
    std::size_t maximum;
    std::wstring shown;
  };
  // The form "/home/.../quadrilatere.tdf" is 26 characters: it fits a maximum of 26, but at 25
  // only the name remains. A name longer than the maximum is still shown whole.
  const Case cases[] = {
      {L"/a/b/c.tdf", 42, L"/a/b/c.tdf"},
      {L"/home/utilisateur/projets/mecanismes/essais/quadrilatere.tdf", 42, L"/home/.../essais/quadrilatere.tdf"},
      {L"/home/utilisateur/projets/mecanismes/essais/quadrilatere.tdf", 26, L"/home/.../quadrilatere.tdf"},
      {L"/home/utilisateur/projets/mecanismes/essais/quadrilatere.tdf", 25, L"quadrilatere.tdf"},
      {L"/longdossierunique/quadrilatere.tdf", 30, L"/.../quadrilatere.tdf"},
      {L"/home/" + std::wstring(50, L'z') + L".tdf", 42, std::wstring(50, L'z') + L".tdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(CExportVKDlg::AbbreviatePath(c.path, c.maximum), c.shown) << c.maximum;
}

TEST(ExportDialog, TheChooserGivesTheFileAndCancellingKeepsIt)
{
  std::wstring offered;
  std::wstring answer = L"/home/utilisateur/projets/mecanismes/essais/quadrilatere.tdf";
  // Both strings are captured by reference, so changing the answer later changes the next click's
  // reply; it also means the chooser must not outlive this test.
  const auto previous = CExportVKDlg::SetFileChooser([&](QWidget*, const std::wstring& initial) {
    offered = initial;
    return answer;
  });
  CExportVKDlg dialog;
  dialog.SetPath(L"/tmp/ancien.tdf");
  Control<QPushButton>(dialog, CExportVKDlg::kIdBrowse)->click();
  EXPECT_EQ(offered, L"/tmp/ancien.tdf");
  EXPECT_EQ(dialog.GetPath(), answer);
  EXPECT_EQ(Control<QLineEdit>(dialog, CExportVKDlg::kIdPath)->text().toStdWString(), L"/home/.../essais/quadrilatere.tdf");
  answer.clear();  // cancelled
  Control<QPushButton>(dialog, CExportVKDlg::kIdBrowse)->click();
  EXPECT_EQ(dialog.GetPath(), L"/home/utilisateur/projets/mecanismes/essais/quadrilatere.tdf");
  CExportVKDlg::SetFileChooser(previous);
}

}  // namespace
}  // namespace tvk_model_test

// The window shows the export's icon of the picture set (18167), small and big.
TEST(ExportDialog, TheWindowShowsTheExportIcon)
{
  CExportVKDlg dialog;
  for (int size : {16, 32}) {
    EXPECT_EQ(dialog.windowIcon().pixmap(size, size).toImage(),
              pictures::Bitmap(pictures::PictureOwner::Torvik, 18167, size).toImage())
        << size;
  }
  // Guards the comparison above: if both pictures failed to load, their null images would compare
  // equal and prove nothing.
  EXPECT_NE(pictures::Bitmap(pictures::PictureOwner::Torvik, 18167, 16).toImage(),
            pictures::Bitmap(pictures::PictureOwner::Torvik, 18173, 16).toImage());
}
