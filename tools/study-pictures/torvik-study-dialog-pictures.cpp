// torvik-study-dialog-pictures FOLDER: the pictures of the study dialogs whose contents the
// CAD program cannot make the same from one run to the next, or offers only with an option
// set in the user's settings: "Fusion d'études" over three studies, the second of them
// chosen (studies are named after the time they were made; here the clock is fixed), the
// study password changed (current password, new one and its confirmation typed, masked) and
// the unlock dialog of a locked study, with a password typed. The dialogs are the add-in's
// own, opened through the requests the study's menu makes, and cancelled once pictured:
// FOLDER/torvik-merge.png, torvik-password.png, torvik-unlock.png. The settings are those of
// a scratch folder, removed on exit. Exit 0 when the three were written, 1 otherwise, 2 for
// bad arguments.
#include "platform/ui/qt_translations.h"
#include "addin/model/casestudy.h"
#include "addin/model/tvkobject.h"
#include "addin/services/model_context.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/modal_runner.h"
#include "addin/ui/study_dialogs.h"
#include "platform/files/checked_output.h"
#include "platform/ui/message_service.h"
#include "platform/ui/picture_file.h"
#include "platform/ui/picture_font.h"
#include "tools/common/program_arguments.h"

#include <QApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QDialog>
#include <QDir>
#include <QStyleHints>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace torvik_10102006;

namespace {

// 2026-01-01 00:00:00 UTC, as the example assemblies' studies; each study made an hour later.
std::int64_t g_now = 1767225600;
std::int64_t FixedClock() { return g_now; }

// An empty text when the picture was written; otherwise the message naming it and why not.
std::string Grab(QDialog& dialog, const QString& file)
{
  // Shown, then at the size its layout asks once settled: the picture does not depend on
  // when the window system answered.
  dialog.show();
  QCoreApplication::processEvents();
  dialog.adjustSize();
  // Drawn once the window is active, as a user sees it: the default button and the focus
  // look otherwise depend on when the window system made it active.
  dialog.activateWindow();
  QElapsedTimer waited;
  waited.start();
  while (!dialog.isActiveWindow() && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  QCoreApplication::processEvents();
  // Opaque pixels in one format: a grab taken while the window system is slow may come with
  // an alpha channel, the same picture in other bytes.
  return tvk::ui::SavePicture(dialog.grab().toImage().convertToFormat(QImage::Format_RGB32), file.toStdString());
}

void TypeMasked(QDialog& dialog, int id, const std::wstring& text)
{
  if (auto* edit = dialog.findChild<CSecureEdit*>(QString::number(id))) edit->SetPasswordText(text);
}

}  // namespace

int main(int argc, char** argv)
{
  const char* const usage =
      "usage: torvik-study-dialog-pictures FOLDER\n"
      "  writes FOLDER/torvik-merge.png, torvik-password.png and torvik-unlock.png, the study\n"
      "  dialogs with a fixed clock and settings of their own\n"
      "  exit status: 0 all written, 1 otherwise, 2 bad arguments\n";
  if (const int status = tvk::tools::CheckSingleArgument(argc, argv, usage); status >= 0)
    return tvk::FinishStandardOutput("torvik-study-dialog-pictures", status);
  QTemporaryDir settings;
  if (!settings.isValid()) {
    std::fprintf(stderr, "torvik-study-dialog-pictures: no scratch folder\n");
    return 1;
  }
  setenv("TORVIK_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
  setenv("TZ", "UTC", 1);
  tzset();
  SetModelClock(&FixedClock);

  QApplication app(argc, argv);
  tvk::ui::KeepPointDecimals();  // numbers with a point whatever the locale
  // A text cursor that does not blink: the pictures do not depend on when they are taken.
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  const std::string fontError = tvk::ui::PinPictureFont();
  if (!fontError.empty()) {
    std::fprintf(stderr, "torvik-study-dialog-pictures: %s\n", fontError.c_str());
    return 1;
  }
  // Nor on whether the pointer lies over one of the dialogs' buttons.
  tvk::ui::ParkPointer();
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  tvk::ui::SetMessageService(messages);
  ModelContext context;
  auto scope = std::make_unique<ModelContextScope>(context);

  std::vector<std::unique_ptr<CCaseStudy>> studies;
  for (int i = 0; i < 3; ++i, g_now += 3600) studies.push_back(std::make_unique<CCaseStudy>());
  std::vector<CCaseStudy*> listed;
  for (const auto& study : studies) listed.push_back(study.get());

  const QDir folder(QString::fromLocal8Bit(argv[1]));
  struct Picture {
    const wchar_t* dialog;
    const char* file;
    bool drawn = false;
    std::string failure;
  };
  std::vector<Picture> pictures = {{L"CMergeStudyDlg", "torvik-merge.png"},
                                   {L"CPassword", "torvik-password.png"},
                                   {L"CUnlockPassword", "torvik-unlock.png"}};
  Picture* current = nullptr;
  SetModalRunner([&](QDialog& dialog) {
    if (current->dialog == std::wstring(L"CPassword")) {
      TypeMasked(dialog, CPassword::kIdCurrent, L"bielle");
      TypeMasked(dialog, CPassword::kIdNew, L"balancier");
      TypeMasked(dialog, CPassword::kIdConfirm, L"balancier");
    } else if (current->dialog == std::wstring(L"CUnlockPassword")) {
      TypeMasked(dialog, CUnlockPassword::kIdPassword, L"bielle");
    }
    current->drawn = true;
    current->failure = Grab(dialog, folder.filePath(QString::fromUtf8(current->file)));
    return static_cast<int>(QDialog::Rejected);
  });
  for (Picture& picture : pictures) {
    current = &picture;
    if (picture.dialog == std::wstring(L"CMergeStudyDlg")) {
      // The study whose menu asked is ticked; the others wait for a choice.
      CMergeStudyDlg dialog(listed[1], listed, nullptr);
      RunModal(dialog);
    } else {
      std::wstring password = L"bielle";
      OpenStudyDialog({picture.dialog, listed[0], 0, &password}, nullptr);
    }
  }
  SetModalRunner({});
  scope.reset();
  studies.clear();
  tvk::ui::SetMessageService(nullptr);

  int status = 0;
  for (const Picture& picture : pictures) {
    if (picture.drawn && picture.failure.empty()) continue;
    if (picture.drawn) std::fprintf(stderr, "torvik-study-dialog-pictures: %s\n", picture.failure.c_str());
    else std::fprintf(stderr, "torvik-study-dialog-pictures: %s was not drawn\n", picture.file);
    status = 1;
  }
  return tvk::FinishStandardOutput("torvik-study-dialog-pictures", status);
}
