// torvik-update-pictures FOLDER: the pictures of the update check's windows, made against an
// update site of its own on 127.0.0.1 that offers version 13.0.0.21 with its notes: the
// version box "Mise à jour disponible" (FOLDER/torvik-update-version.png), then, after
// "Oui", the download window as the installer comes (FOLDER/torvik-update-download.png),
// whose Stop ends the download. Nothing is kept: the installer went to a scratch folder,
// removed on exit. Exit 0 when both pictures were written, 1 otherwise, 2 for bad arguments.
#include "platform/ui/qt_translations.h"
#include "addin/host/auto_updater.h"
#include "addin/host/url_download_dialog.h"
#include "addin/tests/local_update_site.h"
#include "addin/ui/modal_runner.h"
#include "platform/files/checked_output.h"
#include "platform/ui/message_service.h"
#include "platform/ui/picture_file.h"
#include "tools/common/program_arguments.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

using namespace torvik_10102006;

namespace {

// The installer, sent half and then held.
QByteArray InstallerBytes()
{
  QByteArray bytes(64 * 1024, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 256);
  return bytes;
}

// An empty text when the picture was written; otherwise the message naming it and why not.
std::string Grab(QWidget& window, const QString& file)
{
  window.show();
  QCoreApplication::processEvents();
  return tvk::ui::SavePicture(window.grab().toImage(), file.toStdString());
}

// Whether the window was pictured and written, the reason given on standard error otherwise.
bool Written(const std::optional<std::string>& failure, const char* window)
{
  if (!failure) std::fprintf(stderr, "torvik-update-pictures: the %s window was not pictured\n", window);
  else if (!failure->empty()) std::fprintf(stderr, "torvik-update-pictures: %s\n", failure->c_str());
  return failure && failure->empty();
}

}  // namespace

int main(int argc, char** argv)
{
  const char* const usage =
      "usage: torvik-update-pictures FOLDER\n"
      "  writes FOLDER/torvik-update-version.png and FOLDER/torvik-update-download.png, the\n"
      "  update check's windows against an update site of its own on 127.0.0.1\n"
      "  exit status: 0 both written, 1 otherwise, 2 bad arguments\n";
  if (const int status = tvk::tools::CheckSingleArgument(argc, argv, usage); status >= 0)
    return tvk::FinishStandardOutput("torvik-update-pictures", status);
  QApplication app(argc, argv);
  tvk::ui::KeepPointDecimals();  // numbers with a point whatever the locale
  // No button of the windows drawn hovered because the pointer happens to lie over it.
  tvk::ui::ParkPointer();
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  const QString versionPicture = folder.filePath("torvik-update-version.png");
  const QString downloadPicture = folder.filePath("torvik-update-download.png");

  tvk_model_test::LocalSite site;
  if (!site.Listening()) {
    std::fprintf(stderr, "torvik-update-pictures: no port on 127.0.0.1\n");
    return 1;
  }
  site.Set("update.txt", {"13.0.0.21\r\n"});
  site.Set("History_v13.0.0.21.txt",
           {"Version 13.0.0.21 :\r\n- export vers Velkora\r\n- vérification des mises à jour"});
  site.Set("Torvik_Sw2012_x64_v13.0.0.21.exe", {InstallerBytes(), tvk_model_test::LocalSite::Mode::StallMidway});

  // The messages that follow Stop are answered, not shown.
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  tvk::ui::SetMessageService(messages);
  // Each picture's failure once it was drawn: empty when written.
  std::optional<std::string> versionFailure, downloadFailure;
  SetModalRunner([&](QDialog& dialog) {
    if (dynamic_cast<CUpdateVersionBox*>(&dialog) != nullptr) {
      versionFailure = Grab(dialog, versionPicture);
      return static_cast<int>(CUpdateVersionBox::kIdYes);
    }
    // The download window: pictured once part of the installer came (or after a second
    // without data, as it then stands), then stopped.
    auto* watch = new QTimer(&dialog);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(watch, &QTimer::timeout, &dialog, [&dialog, &downloadFailure, &downloadPicture, watch, ticks] {
      auto* bar = dialog.findChild<QProgressBar*>(QString::number(CURLDownloadDlg::kIdBar));
      if (bar != nullptr && bar->value() == 0 && ++*ticks < 50) return;
      watch->stop();
      downloadFailure = Grab(dialog, downloadPicture);
      dialog.findChild<QPushButton*>(QString::number(CURLDownloadDlg::kIdStop))->click();
    });
    watch->start(20);
    return dialog.exec();
  });

  QTemporaryDir downloads;
  CAutoUpdater updater(CAutoUpdater::Deadlines{10000, 10000});
  updater.SetDownloadFolder(downloads.path().toStdWString(), CAutoUpdater::kDownloadsName);
  updater.CheckForUpdate(site.Base(), L"Torvik_Sw2012_x64", L"13.0.0.20");
  SetModalRunner({});
  // Each picture not written is named, the second also when the first failed.
  const bool versionWritten = Written(versionFailure, "version");
  const bool downloadWritten = Written(downloadFailure, "download");
  return tvk::FinishStandardOutput("torvik-update-pictures", versionWritten && downloadWritten ? 0 : 1);
}
