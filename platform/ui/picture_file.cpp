// Pictures written as PNG files: encoded in memory, then written whole by the replacing writer
// so that a full disk or a file-size limit leaves the previous picture untouched.
#include "platform/ui/picture_file.h"

#include "platform/files/checked_output.h"
#include "platform/files/replacing_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

namespace tvk::ui {

bool WritePicture(const QImage& image, const std::filesystem::path& file, std::string* reason)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
    if (reason != nullptr) *reason = "the picture cannot be encoded as PNG";
    return false;
  }
  return ReplacingFile::WriteWhole(file, bytes.constData(), static_cast<std::size_t>(bytes.size()), reason);
}

std::string SavePicture(const QImage& image, const std::filesystem::path& file)
{
  std::string reason;
  return WritePicture(image, file, &reason) ? std::string() : CannotWriteMessage(file, reason);
}

void ParkPointer()
{
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QCursor::setPos(screen, screen->geometry().bottomRight());
    QCoreApplication::processEvents();
  }
}

}  // namespace tvk::ui
