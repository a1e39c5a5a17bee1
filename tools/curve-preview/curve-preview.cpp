// curve-preview: the picture of a curve file's preview, as the user sees it when choosing the
// file: the file dialog with its "Aperçu" pane, and below it the hover tip with its text.
#include "platform/files/checked_output.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/picture_file.h"
#include "platform/ui/picture_font.h"
#include "shared/preview/stavelodialog.h"
#include "shared/preview/viewtip.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: curve-preview --picture PNG CURVE.crb\n"
    "  saves a picture of the file dialog previewing CURVE.crb and, below it, of the tip\n"
    "  shown when the pointer rests on its name, with the tip's text\n"
    "  exit status: 0 done, 1 the picture cannot be written, 2 bad arguments\n";

// Space between the parts of the picture.
constexpr int kGap = 8;

// The dialog on the curve's folder with the curve selected, its pane filled.
QImage DialogPicture(const QString& curve) {
  CCurveViewer viewer;
  CStaveloDialog::SetViewer(&viewer);
  CStaveloDialog dialog(true, L"crb", nullptr, 0, L"Courbes (*.crb)|*.crb||");
  dialog.setDirectory(QFileInfo(curve).absolutePath());
  dialog.resize(900, 360);
  dialog.show();
  dialog.selectFile(curve);
  dialog.OnSelChange(QFileInfo(curve).absoluteFilePath());
  QApplication::processEvents();
  const QImage image = dialog.grab().toImage();
  CStaveloDialog::SetViewer(nullptr);
  return image;
}

// The tip over an edit naming the curve, and the text it carries as its tooltip.
QImage TipPicture(const QString& curve) {
  QWidget window;
  window.resize(420, 90);
  auto* edit = new CStaveloEdit(&window);
  edit->setGeometry(0, 0, 420, 90);
  *edit = QFileInfo(curve).absoluteFilePath().toStdWString().c_str();
  window.show();
  window.activateWindow();
  QApplication::processEvents();
  edit->SetImageSize(124, 70);
  edit->ShowTipAt(QPoint(8, 8));
  CViewTip& tip = edit->Tip();
  QToolTip::showText(tip.mapToGlobal(QPoint(0, tip.height())), tip.toolTip(), &tip);
  QApplication::processEvents();
  QImage tipImage = tip.grab().toImage();
  QImage textImage;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->inherits("QTipLabel") && top->isVisible()) textImage = top->grab().toImage();
  QImage image(std::max(tipImage.width(), textImage.width()), tipImage.height() + kGap + textImage.height(),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.drawImage(0, 0, tipImage);
  painter.drawImage(0, tipImage.height() + kGap, textImage);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return tvk::FinishStandardOutput("curve-preview", 0);
  }
  if (argc != 4 || std::string(argv[1]) != "--picture") {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Past a file-size limit a write fails with its reason instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  tvk::ui::KeepPointDecimals();  // numbers with a point whatever the locale
  tvk::ui::InstallQtFrench();
  const std::string fontError = tvk::ui::PinPictureFont();
  if (!fontError.empty()) {
    std::fprintf(stderr, "curve-preview: %s\n", fontError.c_str());
    return 1;
  }
  const QString curve = QString::fromLocal8Bit(argv[3]);
  const QImage dialog = DialogPicture(curve);
  const QImage tip = TipPicture(curve);
  QImage picture(std::max(dialog.width(), tip.width()), dialog.height() + kGap + tip.height(), QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.drawImage(0, 0, dialog);
  painter.drawImage(0, dialog.height() + kGap, tip);
  painter.end();
  const std::string refusal = tvk::ui::SavePicture(picture, argv[2]);
  if (!refusal.empty()) {
    std::fprintf(stderr, "curve-preview: %s\n", refusal.c_str());
    return 1;
  }
  return 0;
}
