// The update check against an update site of the test's own on 127.0.0.1 (started in the
// test, stopped with it): versions compared, the questions, the installer saved whole and
// never executable, the failures told once within their deadline; and the About box's button.
#include "addin/host/about_dialog.h"
#include "addin/host/auto_updater.h"
#include "addin/host/url_download_dialog.h"
#include "addin/ui/modal_runner.h"
#include "local_update_site.h"
#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "platform/tests/qt_test_app.h"
#include "platform/ui/message_service.h"
#include "shared/pictures/pictures.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace fs = std::filesystem;
using namespace torvik_10102006;

namespace tvk_model_test {
namespace {

// Reads the file in binary as one string. A file that cannot be opened gives an empty string, so a
// comparison with the expected bytes fails instead of throwing.
std::string ReadAll(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// An installer's bytes: every byte value, so that nothing is translated on the way.
QByteArray InstallerBytes()
{
  QByteArray bytes;
  // 7 is odd, so it shares no factor with 256 and each run of 256 bytes holds every value once: i
  // = 1 gives 7, i = 37 gives 259 % 256 = 3. The bytes 0, 10 and 13, which a text mode could stop
  // at or alter, are therefore among them.
  for (int i = 0; i < 64 * 1024; ++i) bytes.append(static_cast<char>(i * 7 % 256));
  return bytes;
}

TEST(VersionComparison, PartsCompareAsNumbersAndBadTextsAreTold)
{
  // The order is 1, 0 or -1 for two valid texts, -21 when the first text is bad and -22 when the
  // second is.
  struct Case {
    const wchar_t* first;
    const wchar_t* second;
    int order;
  };
  const Case cases[] = {
      {L"13.0.2.1", L"13.0.2.0", 1},   {L"13.1", L"13.0.9.9", 1},     {L"13.0", L"13.0.0.0", 0},
      {L"13.0.0.20", L"13.0.0.3", 1},  {L"5.0.0", L"4.5.0", 1},       {L"4.5.0", L"5.0.0", -1},
      {L"4.5", L"4.5.0.0", 0},         {L"99999999999", L"1", 1},     {L"1", L"99999999999", -1},
      {L"13..0.", L"13.0", -21},       {L"013.0", L"13", 0},          {L"13.0.0.0.1", L"13", -21},
      {L"13.a", L"13", -21},           {L"", L"13", -21},             {L"13", L"13.0.0.0.1", -22},
      {L"13", L"13.a", -22},           {L"13", L"", -22},             {L"13.0.0.21\n", L"13", -21},
      {L"Unknown", L"13", -21},        {L"14..0", L"13", -21},        {L"13.0.", L"13", -21},
      {L".13", L"13", -21},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CAutoUpdater::CompareVersions(c.first, c.second), c.order) << c.first << " / " << c.second;
  }
}

// Each test gets its own settings, download folder, site, message service and modal runner. A
// check that would wait for a user is answered from the queued messages and from the fields that
// Answer reads.
class UpdateCheckTest : public ::testing::Test {
 protected:
  UpdateCheckTest()
  {
    // Fresh settings keep an update address or version stored on the machine out of the results.
    UseFreshConfigHome();
    folder = fs::temp_directory_path() / ("tvk-update-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The process number can come round again, so a folder left by an earlier run under the same
    // name is emptied first.
    fs::remove_all(folder);
    fs::create_directories(folder);
    previousMessages = tvk::ui::SetMessageService(messages);
    // The runner holds a pointer to this fixture, so the destructor has to put the previous one
    // back before the fixture goes.
    previousRunner = SetModalRunner([this](QDialog& dialog) { return Answer(dialog); });
    EXPECT_TRUE(site.Listening());
  }
  ~UpdateCheckTest() override
  {
    SetModalRunner(previousRunner);
    tvk::ui::SetMessageService(previousMessages);
    fs::remove_all(folder);
  }
  /// The modal windows: the version box gets its planned button; the download window runs,
  /// its Stop pressed after a while when asked.
  int Answer(QDialog& dialog)
  {
    if (auto* box = dynamic_cast<CUpdateVersionBox*>(&dialog)) {
      ++versionBoxes;
      // This method does not show the box itself, so the button is asked whether it would be
      // visible within the box rather than whether it is on the screen now.
      notesButtonShown = box->findChild<QPushButton*>("9")->isVisibleTo(box);
      // Buttons are found by their number written as the object name, so versionBoxAnswer must be
      // the number of a button of this box. The click sets the result returned next; no event loop
      // is run.
      box->findChild<QPushButton*>(QString::number(versionBoxAnswer))->click();
      return box->result();
    }
    if (stopAfterMs >= 0) {
      // The timer is armed before exec and fires inside the dialog's own event loop. With the
      // dialog as its context the call is dropped if the dialog is destroyed first.
      QTimer::singleShot(stopAfterMs, &dialog, [this, &dialog] {
        if (stopWithEscape) {
          QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
          dialog.findChild<QPushButton*>("1293")->click();
        }
      });
    }
    return dialog.exec();
  }
  int Check(const std::wstring& current = L"13.0.0.20")
  {
    // Short deadlines let the stalled transfers end by themselves without holding up the run.
    CAutoUpdater updater(CAutoUpdater::Deadlines{2000, 1500});
    // The folder is set before the check so that the installer lands in the test's own folder,
    // where Installer and NoPartLeft look.
    updater.SetDownloadFolder(folder.wstring(), CAutoUpdater::kDownloadsName);
    return updater.CheckForUpdate(site.Base(), L"Torvik_Sw2012_x64", current);
  }
  // Copies the texts in the order shown. Messages add up over a whole test, so a test with several
  // checks compares the last entry or the growth in number.
  std::vector<std::wstring> Texts() const
  {
    std::vector<std::wstring> texts;
    for (const auto& message : messages->Messages()) texts.push_back(message.text);
    return texts;
  }
  /// No ".part" is left in the download folder.
  fs::path Installer() const { return folder / "Torvik_Sw2012_x64_v13.0.0.21.exe"; }
  bool NoPartLeft() const
  {
    for (const auto& entry : fs::directory_iterator(folder)) {
      // The extension is the last suffix alone, so a name ending in ".exe.part" is caught too.
      // Subfolders are not searched.
      if (entry.path().extension() == ".part") return false;
    }
    return true;
  }

  fs::path folder;
  LocalSite site;
  std::shared_ptr<tvk::ui::ScriptedMessageService> messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  std::shared_ptr<tvk::ui::MessageService> previousMessages;
  ModalRunner previousRunner;
  // Counts the version boxes answered; a test that runs several checks sets it back to 0 before
  // each.
  int versionBoxes = 0;
  int versionBoxAnswer = CUpdateVersionBox::kIdYes;
  // Written when a version box is answered and kept until the next one, so it means something only
  // after a box was shown.
  bool notesButtonShown = false;
  // Milliseconds from the opening of the download window to the stop; a negative value lets the
  // transfer run to its own end.
  int stopAfterMs = -1;
  bool stopWithEscape = false;
};

TEST_F(UpdateCheckTest, ANewerVersionIsOfferedAndSavedByteForByteNeverExecutable)
{
  // The line end is part of the served file, yet the version in the question and in the file name
  // comes without it: the check trims the text before comparing.
  site.Set("update.txt", {"13.0.0.21\r\n"});
  site.Set("Torvik_Sw2012_x64_v13.0.0.21.exe", {InstallerBytes()});
  // Answers the offer. The second message shown is the report of the finished download.
  messages->QueueAnswer(tvk::ui::ButtonYes);
  EXPECT_EQ(Check(), CAutoUpdater::kDownloaded);
  const auto shown = messages->Messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, L"La version 13.0.0.21 de Torvik_Sw2012_x64 est disponible.\nVoulez-vous la télécharger ?");
  EXPECT_EQ(shown[0].caption, L"Mise à jour disponible");
  EXPECT_EQ(shown[0].buttons, tvk::ui::ButtonYes | tvk::ui::ButtonNo);
  EXPECT_EQ(shown[1].text, L"Le fichier Torvik_Sw2012_x64_v13.0.0.21.exe a été téléchargé avec succès dans "
                           L"le répertoire des Téléchargements [" +
                               folder.wstring() + L"].");
  EXPECT_EQ(ReadAll(Installer()), InstallerBytes().toStdString());
  struct stat status {};
  ASSERT_EQ(::stat(Installer().c_str(), &status), 0);
  // 0111 covers the execute bits of owner, group and others, so one of them being set is enough to
  // fail.
  EXPECT_EQ(status.st_mode & 0111, 0u);
  EXPECT_TRUE(NoPartLeft());
  // No notes were published, so the offer came as the Yes/No message and not as the version box.
  EXPECT_EQ(versionBoxes, 0);
}

TEST_F(UpdateCheckTest, TheSitesAnswerDecidesTheQuestion)
{
  struct Case {
    const char* update;
    const char* notes;         // null: no notes on the site
    int answer;                // the version box's button, or the Yes/No box's answer
    int result;
    int versionBoxes;          // 1 when the version box was shown
    std::size_t messages;      // message boxes shown
  };
  const Case cases[] = {
      {"13.0.0.20", nullptr, 0, CAutoUpdater::kUpToDate, 0, 0},
      {" 13.0.0.3 \n", nullptr, 0, CAutoUpdater::kUpToDate, 0, 0},
      {"13.0.0.21", "<html>Page introuvable</html>", tvk::ui::ButtonNo, CAutoUpdater::kDeclined, 0, 1},
      {"13.0.0.21", nullptr, tvk::ui::ButtonNo, CAutoUpdater::kDeclined, 0, 1},
      {"13.0.0.21", "Corrections :\r\n- export Velkora", CUpdateVersionBox::kIdNo, CAutoUpdater::kDeclined, 1, 0},
  };
  for (const Case& c : cases) {
    site.Set("update.txt", {c.update});
    // Set in each round, so the notes of one case do not carry over to the next; a case without
    // notes publishes an empty body.
    site.Set("History_v13.0.0.21.txt", {c.notes != nullptr ? QByteArray(c.notes) : QByteArray()});
    site.Set("Torvik_Sw2012_x64_v13.0.0.21.exe", {InstallerBytes()});
    // The service keeps the messages of earlier cases, so each case is judged by the difference.
    const std::size_t before = messages->Messages().size();
    versionBoxes = 0;
    versionBoxAnswer = c.answer;
    // The answer column serves both kinds of box: the Yes/No answer has to be queued beforehand,
    // while the version box reads versionBoxAnswer when it runs.
    if (c.answer == tvk::ui::ButtonNo) messages->QueueAnswer(tvk::ui::ButtonNo);
    EXPECT_EQ(Check(), c.result) << c.update;
    EXPECT_EQ(versionBoxes, c.versionBoxes) << c.update;
    EXPECT_EQ(messages->Messages().size() - before, c.messages) << c.update;
    if (c.versionBoxes == 1) {
      EXPECT_TRUE(notesButtonShown);
    }
    EXPECT_FALSE(fs::exists(Installer()));
  }
}

TEST_F(UpdateCheckTest, AnExistingInstallerIsKeptOrReplacedOnlyWhole)
{
  site.Set("update.txt", {"13.0.0.21"});
  // The temporary stream is closed at the end of the statement, so the old content is on disk
  // before the check looks for it.
  std::ofstream(Installer(), std::ios::binary) << "ancien installateur";
  // "Non" keeps it.
  messages->QueueAnswer(tvk::ui::ButtonYes);
  // The first answer accepts the offer, the second refuses to replace the file already there.
  messages->QueueAnswer(tvk::ui::ButtonNo);
  site.Set("Torvik_Sw2012_x64_v13.0.0.21.exe", {InstallerBytes()});
  EXPECT_EQ(Check(), CAutoUpdater::kKeptExisting);
  EXPECT_EQ(Texts().back(), L"Le fichier " + Installer().wstring() + L" existe déjà. Voulez-vous le remplacer ?");
  EXPECT_EQ(ReadAll(Installer()), "ancien installateur");

  // A transfer cut midway, one the user stops (Stop or Escape), one that stalls past its
  // deadline: the failure told, the older file intact.
  struct Case {
    LocalSite::Mode mode;
    int stopAfterMs;
    bool escape;
    const wchar_t* code;
  };
  // The cut gives 800C0008, either way of stopping gives 80004004 and the stall left alone gives
  // 800C000B. The stop at 300 comes well before the deadlines set in Check, so those two cases end
  // by the user's action.
  for (const Case& c : {Case{LocalSite::Mode::CutMidway, -1, false, L"800C0008"},
                        Case{LocalSite::Mode::StallMidway, 300, false, L"80004004"},
                        Case{LocalSite::Mode::StallMidway, 300, true, L"80004004"},
                        Case{LocalSite::Mode::StallMidway, -1, false, L"800C000B"}}) {
    site.Set("Torvik_Sw2012_x64_v13.0.0.21.exe", {InstallerBytes(), c.mode});
    stopAfterMs = c.stopAfterMs;
    stopWithEscape = c.escape;
    messages->QueueAnswer(tvk::ui::ButtonYes);
    messages->QueueAnswer(tvk::ui::ButtonYes);
    const std::size_t before = messages->Messages().size();
    EXPECT_EQ(Check(), CAutoUpdater::kDownloadFailed);
    // Three messages per round: the offer, the question about replacing, the failure. Stopping
    // here on a wrong count keeps the next line from judging another message.
    ASSERT_EQ(messages->Messages().size(), before + 3);
    // A search backwards from position 0 can match only at the start, so this tests the prefix and
    // leaves the rest of the text free.
    EXPECT_EQ(Texts().back().rfind(std::wstring(L"Download failed.  Error = 0x") + c.code, 0), 0u) << Texts().back();
    EXPECT_EQ(ReadAll(Installer()), "ancien installateur");
    EXPECT_TRUE(NoPartLeft());
  }

  // "Oui" to the replacement: the new installer once it came whole.
  stopAfterMs = -1;
  site.Set("Torvik_Sw2012_x64_v13.0.0.21.exe", {InstallerBytes()});
  messages->QueueAnswer(tvk::ui::ButtonYes);
  messages->QueueAnswer(tvk::ui::ButtonYes);
  EXPECT_EQ(Check(), CAutoUpdater::kDownloaded);
  EXPECT_EQ(ReadAll(Installer()), InstallerBytes().toStdString());
}

TEST_F(UpdateCheckTest, EachFailureIsToldOnceWithinItsDeadline)
{
  // A port nobody listens on.
  QTcpServer closed;
  // Port 0 lets the system choose a free port. Its number must be read before close, since a
  // closed server reports 0.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const std::wstring closedBase = L"http://127.0.0.1:" + std::to_wstring(closed.serverPort()) + L"/Torvik/";
  closed.close();

  struct Case {
    std::wstring base;        // empty: the local site, followed by the folder below
    const char* update;       // update.txt of the local site
    LocalSite::Mode mode;
    std::wstring current;
    int result;
    std::wstring text;        // the start of the one message
  };
  const std::wstring failed = L"La vérification des mises à jour a échoué : ";
  const Case cases[] = {
      {closedBase, "13.0.0.21", LocalSite::Mode::Serve, L"13.0.0.20", CAutoUpdater::kNoConnection, failed + L"le site 127.0.0.1"},
      {L"", "13.0.0.21", LocalSite::Mode::Silent, L"13.0.0.20", CAutoUpdater::kNoConnection,
       failed + L"le site 127.0.0.1 ne répond pas"},
      {L"absent/", "13.0.0.21", LocalSite::Mode::Serve, L"13.0.0.20", CAutoUpdater::kNotOpened, failed + L"le fichier "},
      {L"", "  \r\n", LocalSite::Mode::Serve, L"13.0.0.20", CAutoUpdater::kNoSiteVersion, failed + L"le fichier update.txt du site est vide"},
      {L"", "13.a", LocalSite::Mode::Serve, L"13.0.0.20", CAutoUpdater::kNoSiteVersion,
       failed + L"le fichier update.txt du site ne donne pas une version valide"},
      {L"", "13.0.0.21", LocalSite::Mode::Serve, L"Unknown", CAutoUpdater::kUnknownCurrentVersion,
       CAutoUpdater::kUnknownVersionText},
      {L"ftp://127.0.0.1/Torvik/", "13.0.0.21", LocalSite::Mode::Serve, L"13.0.0.20", CAutoUpdater::kNoConnection,
       failed + L"l'adresse ftp://127.0.0.1/Torvik/update.txt"},
      // The installer missing on the site.
      {L"", "13.0.0.22", LocalSite::Mode::Serve, L"13.0.0.20", CAutoUpdater::kNotOpened, failed + L"le fichier "},
      {L"", "14..0", LocalSite::Mode::Serve, L"13.0.0.20", CAutoUpdater::kNoSiteVersion,
       failed + L"le fichier update.txt du site ne donne pas une version valide"},
      // An answer far longer than a version, and one that never ends: refused, not cut to a
      // version of their first bytes.
      {L"", nullptr, LocalSite::Mode::Serve, L"13.0.0.20", CAutoUpdater::kNoSiteVersion,
       failed + L"le fichier update.txt du site est trop long"},
      {L"", "1111111111111111", LocalSite::Mode::Endless, L"13.0.0.20", CAutoUpdater::kNoSiteVersion,
       failed + L"le fichier update.txt du site est trop long"},
  };
  // Fifty mebibytes of the digit 1: its first bytes alone would read as a very high version.
  const QByteArray huge(50 * 1024 * 1024, '1');
  for (const Case& c : cases) {
    site.Set("update.txt", {c.update != nullptr ? QByteArray(c.update) : huge, c.mode});
    const std::size_t before = messages->Messages().size();
    CAutoUpdater updater(CAutoUpdater::Deadlines{1500, 1500});
    updater.SetDownloadFolder(folder.wstring(), CAutoUpdater::kDownloadsName);
    QElapsedTimer clock;
    clock.start();
    // A base without "://" is taken relative to the local site, so "absent/" names a folder there
    // that has no update.txt, while the closed port and the ftp address are used as they stand.
    const std::wstring base = c.base.find(L"://") == std::wstring::npos ? site.Base() + c.base : c.base;
    EXPECT_EQ(updater.CheckForUpdate(base, L"Torvik_Sw2012_x64", c.current), c.result) << c.text;
    EXPECT_LT(clock.elapsed(), 20000);  // the deadline ended the wait, not the test's patience
    ASSERT_EQ(messages->Messages().size(), before + 1) << c.text;
    EXPECT_EQ(messages->Messages().back().text.rfind(c.text, 0), 0u) << messages->Messages().back().text;
  }
  // None of the failures left anything behind, neither an installer nor a partial file.
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(UpdateCheckTest, TheAboutBoxOffersTheCheckFromRevisionTwenty)
{
  struct Case {
    int revision;
    bool button;
    const wchar_t* product;
  };
  // The button appears from 20 on. Revisions 21 and 22 have product names of their own, while 23
  // falls back to the name used for 19 and 20.
  for (const Case& c : {Case{19, false, L"Torvik_Sw2012_x64"}, Case{20, true, L"Torvik_Sw2012_x64"},
                        Case{21, true, L"Torvik_Sw2013_x64"}, Case{22, true, L"Torvik_Sw2014_x64"},
                        Case{23, true, L"Torvik_Sw2012_x64"}}) {
    CDlgAbout about(nullptr, c.revision);
    EXPECT_EQ(about.findChild<QPushButton*>("1623") != nullptr, c.button) << c.revision;
    EXPECT_EQ(CDlgAbout::UpdateProductName(c.revision), c.product);
  }

  // The site named by the machine setting beside "DLLPath".
  using tvk::settings::Scope;
  // The user's current version names the subkey in which the machine's Home settings are looked
  // up, so it is set before the address is asked for.
  tvk::settings::SetString(Scope::User, L"Software\\Brano\\Torvik SolidWorks", L"Current Version", L"v13");
  const std::wstring home = L"Software\\Brano\\Torvik SolidWorks\\v13\\Home";
  tvk::settings::SetString(Scope::Machine, home, L"DLLPath", folder.wstring());
  // Without an UpdateURL beside DLLPath the built-in address is used; the same call follows the
  // setting once it exists.
  EXPECT_EQ(CAutoUpdater::BaseAddress(), CAutoUpdater::kDefaultBaseAddress);
  tvk::settings::SetString(Scope::Machine, home, L"UpdateURL", site.Base());
  EXPECT_EQ(CAutoUpdater::BaseAddress(), site.Base());

  CDlgAbout about(nullptr, 21);
  about.show();
  auto* check = about.findChild<QPushButton*>("1623");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->text(), QString::fromUtf8("Vérifier les mises à jour..."));
  site.Set("update.txt", {"13.0.0.20"});
  check->click();
  // The check itself shows nothing when the version is up to date, as the table of site answers
  // above expects, so this message comes from the About box.
  EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Votre version de Torvik est à jour."});
  EXPECT_EQ(messages->Messages().back().icon, tvk::ui::MessageIcon::None) << "a plain box";
  // No site at that address: one message, and the box answers again.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  // The setting changes while the box is open, and the next click already fails on the new
  // address: the address is read at each check, not when the box is built.
  tvk::settings::SetString(Scope::Machine, home, L"UpdateURL",
                           L"http://127.0.0.1:" + std::to_wstring(closed.serverPort()) + L"/Torvik/versions/v13.0");
  closed.close();
  check->click();
  ASSERT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Texts()[1].rfind(L"La vérification des mises à jour a échoué : ", 0), 0u);
  // A failed check must leave the button usable, or the user would have to reopen the box to try
  // again.
  EXPECT_TRUE(check->isEnabled());
  EXPECT_TRUE(about.isVisible());
}

}  // namespace
}  // namespace tvk_model_test

// The download window shows the download icon of the picture set (18173), small and big.
TEST(DownloadWindow, ShowsTheDownloadIcon)
{
  CURLDownloadDlg dialog;
  for (int size : {16, 32}) {
    // Pixmaps have no comparison by content, so both sides are turned into images. An icon does
    // not enlarge its pixmaps, so a missing 32 pixel picture would come out smaller and fail here.
    EXPECT_EQ(dialog.windowIcon().pixmap(size, size).toImage(),
              pictures::Bitmap(pictures::PictureOwner::Torvik, 18173, size).toImage())
        << size;
  }
}
