// picture-gallery: one picture of the whole picture set, program by program: each number with
// its icon at 16 x 16 and 32 x 32, its bitmap, cursor, image list or animation frames.
#include "platform/ui/qt_translations.h"
#include "platform/files/checked_output.h"
#include "platform/ui/picture_file.h"
#include "platform/ui/picture_font.h"
#include "shared/pictures/pictures.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: picture-gallery PICTURE.png\n"
    "Draws every icon, bitmap, cursor, image list and animation of the picture set, program by\n"
    "program, with its number, into PICTURE.png.\n";

constexpr int kWidth = 1020;
constexpr int kMargin = 10;
constexpr int kCell = 58;       // the narrowest cell
constexpr int kLabel = 14;      // the number under a picture
constexpr int kHeading = 22;

// The pictures a number shows in the gallery, side by side.
std::vector<QPixmap> Shown(const pictures::PictureInfo& info)
{
  switch (info.kind) {
    case pictures::PictureKind::Icon:
      return {pictures::Bitmap(info.owner, info.id, 16), pictures::Bitmap(info.owner, info.id, 32)};
    case pictures::PictureKind::ImageList: {
      const QList<QPixmap> images = pictures::ImageList(info.owner, info.id);
      return {images.begin(), images.end()};
    }
    case pictures::PictureKind::Animation: {
      const QList<QPixmap> frames = pictures::AnimationFrames(info.owner, info.id);
      return {frames.begin(), frames.end()};
    }
    default: return {pictures::Bitmap(info.owner, info.id)};
  }
}

struct Placed {
  const pictures::PictureInfo* info;
  std::vector<QPixmap> pixmaps;
  QRect cell;
};

// Where each picture of a cell goes, relative to the cell's pictures' corner: side by side,
// in rows as wide as the gallery allows (a long image list takes several rows).
std::vector<QPoint> Layout(const std::vector<QPixmap>& pixmaps, QSize* extent)
{
  constexpr int kRowWidth = kWidth - 2 * kMargin - 10;
  std::vector<QPoint> at;
  int x = 0, y = 0, rowHeight = 0, width = 0;
  for (const QPixmap& pixmap : pixmaps) {
    if (x > 0 && x + pixmap.width() > kRowWidth) {
      x = 0;
      y += rowHeight + 3;
      rowHeight = 0;
    }
    at.emplace_back(x, y);
    x += pixmap.width() + 3;
    width = std::max(width, x - 3);
    rowHeight = std::max(rowHeight, pixmap.height());
  }
  *extent = QSize(width, y + rowHeight);
  return at;
}

int ShownWidth(const std::vector<QPixmap>& pixmaps)
{
  QSize extent;
  Layout(pixmaps, &extent);
  return extent.width();
}

int ShownHeight(const std::vector<QPixmap>& pixmaps)
{
  QSize extent;
  Layout(pixmaps, &extent);
  return extent.height();
}

QImage Gallery()
{
  // Lay the cells out, program by program.
  std::vector<Placed> placed;
  std::vector<std::pair<QString, int>> headings;
  int y = kMargin;
  const auto& table = pictures::PictureTable();
  for (std::size_t i = 0; i < table.size();) {
    const pictures::PictureOwner owner = table[i].owner;
    headings.emplace_back(QString::fromLatin1(pictures::OwnerName(owner)), y);
    y += kHeading;
    int x = kMargin, rowHeight = 0;
    for (; i < table.size() && table[i].owner == owner; ++i) {
      std::vector<QPixmap> pixmaps = Shown(table[i]);
      const int width = std::max(kCell, ShownWidth(pixmaps) + 10);
      const int height = std::max(32, ShownHeight(pixmaps)) + kLabel + 8;
      if (x + width > kWidth - kMargin) {
        x = kMargin;
        y += rowHeight + 4;
        rowHeight = 0;
      }
      placed.push_back({&table[i], std::move(pixmaps), QRect(x, y, width, height)});
      x += width + 4;
      rowHeight = std::max(rowHeight, height);
    }
    y += rowHeight + 12;
  }
  QImage image(kWidth, y, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont heading(QStringLiteral("DejaVu Sans"));
  heading.setPixelSize(14);
  heading.setBold(true);
  QFont label(QStringLiteral("DejaVu Sans"));
  label.setPixelSize(10);
  for (const auto& [name, top] : headings) {
    painter.setFont(heading);
    painter.setPen(Qt::black);
    painter.drawText(QRect(kMargin, top, kWidth, kHeading), Qt::AlignLeft | Qt::AlignVCenter, name);
  }
  painter.setFont(label);
  for (const Placed& cell : placed) {
    painter.setPen(QColor(215, 215, 215));
    painter.setBrush(QColor(248, 248, 248));
    painter.drawRect(cell.cell.adjusted(0, 0, -1, -1));
    const int pictureHeight = cell.cell.height() - kLabel - 8;
    QSize extent;
    const std::vector<QPoint> at = Layout(cell.pixmaps, &extent);
    const bool oneRow = std::all_of(at.begin(), at.end(), [](const QPoint& p) { return p.y() == 0; });
    const int left = cell.cell.left() + (cell.cell.width() - extent.width()) / 2;
    for (std::size_t k = 0; k < cell.pixmaps.size(); ++k) {
      const QPixmap& pixmap = cell.pixmaps[k];
      // One row: each picture centred on the row's height; several rows: from the top.
      const int top = oneRow ? cell.cell.top() + 4 + (pictureHeight - pixmap.height()) / 2
                             : cell.cell.top() + 4 + (pictureHeight - extent.height()) / 2 + at[k].y();
      painter.drawPixmap(left + at[k].x(), top, pixmap);
    }
    painter.setPen(QColor(60, 60, 60));
    painter.drawText(QRect(cell.cell.left(), cell.cell.bottom() - kLabel - 2, cell.cell.width(), kLabel),
                     Qt::AlignCenter, QString::number(cell.info->id));
  }
  painter.end();
  return image;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return tvk::FinishStandardOutput("picture-gallery", 0);
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  tvk::ui::KeepPointDecimals();  // numbers with a point whatever the locale
  const std::string fontError = tvk::ui::PinPictureFont();
  if (!fontError.empty()) {
    std::fprintf(stderr, "picture-gallery: %s\n", fontError.c_str());
    return 1;
  }
  const std::string refusal = tvk::ui::SavePicture(Gallery(), argv[1]);
  if (!refusal.empty()) {
    std::fprintf(stderr, "picture-gallery: %s\n", refusal.c_str());
    return 1;
  }
  return 0;
}
