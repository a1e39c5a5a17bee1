// Draws the add-in's two toolbar strips: 25 images of 16 x 15 pixels and 25 of 22 x 22, in
// the toolbar's button order, 16 colours each. Run once after a change and commit the two
// files it writes:  torvik-toolbar-icons <folder>
#include "platform/files/checked_output.h"
#include "platform/ui/picture_file.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <QVector>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The 16 colours of the strips; the first is the background the toolbar takes for its own.
const QVector<QRgb> kPalette = {
    qRgb(192, 192, 192), qRgb(0, 0, 0),     qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0), qRgb(0, 0, 128),
    qRgb(128, 0, 128),   qRgb(0, 128, 128), qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

// Each of these is also an entry of kPalette, so a shape drawn in one of them keeps its exact
// colour when Strip reduces the image to the palette.
const QColor kInk(0, 0, 0), kRed(255, 0, 0), kBlue(0, 0, 255), kNavy(0, 0, 128), kGreen(0, 128, 0),
    kYellow(255, 255, 0), kGrey(128, 128, 128), kWhite(255, 255, 255), kTeal(0, 128, 128), kMaroon(128, 0, 0);

// Every drawing works on a 22 x 22 grid.
using Draw = std::function<void(QPainter&)>;

// Sets the pen and also clears the brush, so shapes drawn next are outlines only. A caller that
// wants a filled shape sets the brush after this call, not before. The width is in grid units and
// shrinks with the picture: 1.5 becomes about 1.1 pixels across in the 16-pixel strip.
void Pen(QPainter& p, const QColor& colour, double width = 1.5)
{
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
}

// Draws a shaft and a filled head with its tip at `to`. The points must differ, since the
// direction is divided by their distance. On return the painter has no pen and a brush of
// `colour`, so a drawing that goes on with lines must call Pen again, as gravity does.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour)
{
  Pen(p, colour, 2);
  p.drawLine(from, to);
  const QPointF d = to - from;
  const double length = std::hypot(d.x(), d.y());
  // u is the unit vector along the arrow and n the one across it. The head reaches 5 units back
  // and 3 to each side: from (11, 2) to (11, 20), u is (0, 1), n is (-1, 0), and the base corners
  // are (8, 15) and (14, 15).
  const QPointF u = d / length, n(-u.y(), u.x());
  p.setBrush(colour);
  p.setPen(Qt::NoPen);
  p.drawPolygon(QPolygonF{to, to - u * 5 + n * 3, to - u * 5 - n * 3});
}

// Builds a cuboid from a 9 x 10 front face and two faces that recede by (4, -4), sharing the
// front's corners so that no gap opens between them. Only the brush changes between the faces; the
// ink outline set at the start serves all three.
void Box(QPainter& p, const QColor& face)
{
  Pen(p, kInk, 1);
  p.setBrush(face);
  p.drawPolygon(QPolygonF{{4, 8}, {13, 8}, {13, 18}, {4, 18}});
  p.setBrush(face.lighter(130));
  p.drawPolygon(QPolygonF{{4, 8}, {8, 4}, {17, 4}, {13, 8}});
  p.setBrush(face.darker(130));
  p.drawPolygon(QPolygonF{{13, 8}, {17, 4}, {17, 14}, {13, 18}});
}

void Pivot(QPainter& p)
{
  Pen(p, kRed, 2);
  p.drawEllipse(QPointF(11, 11), 5, 5);
  // The ring has radius 5 around x = 11, so it spans 6 to 16 and both shaft lines stop at its
  // edge.
  p.drawLine(QPointF(2, 11), QPointF(6, 11));
  p.drawLine(QPointF(16, 11), QPointF(20, 11));
  // The brush is set only now, so that the ring above stays hollow and just the centre dot is
  // filled.
  p.setBrush(kRed);
  p.drawEllipse(QPointF(11, 11), 1.5, 1.5);
}

void Axes(QPainter& p)
{
  Pen(p, kInk, 1);
  p.drawLine(QPointF(3, 2), QPointF(3, 19));
  p.drawLine(QPointF(3, 19), QPointF(20, 19));
}

// Draws one fixed S-shaped curve moved vertically by `phase`. As y grows downwards, -2 raises it
// and 2 lowers it. With phase 0 it runs from (4, 14) to (19, 6), the points where the trajectories
// picture puts its two nodes; change them together.
void Curve(QPainter& p, const QColor& colour, double phase)
{
  QPainterPath path;
  path.moveTo(4, 14 + phase);
  path.cubicTo(8, 2 + phase, 13, 20 + phase, 19, 6 + phase);
  Pen(p, colour, 1.5);
  p.drawPath(path);
}

void Node(QPainter& p, QPointF at, const QColor& colour)
{
  Pen(p, kInk, 1);
  p.setBrush(colour);
  p.drawEllipse(at, 3, 3);
}

const std::vector<Draw>& Drawings()
{
  // Built on the first call and shared by both strips. An entry's position is its picture's place
  // in the strip, so an entry inserted or removed in the middle shifts every later picture; a
  // button without a drawing keeps its place with nullptr.
  static const std::vector<Draw> drawings = {
      [](QPainter& p) { Box(p, kYellow); },                                  // 0 part
      [](QPainter& p) { Pivot(p); },                                         // 1 link
      [](QPainter& p) { Arrow(p, {3, 19}, {19, 3}, kGreen); },               // 2 load
      [](QPainter& p) {                                                      // 3 gravity
        Arrow(p, {11, 2}, {11, 20}, kBlue);
        // Arrow left the painter without a pen, so the bar across the shaft needs a new one.
        Pen(p, kBlue, 1);
        p.drawLine(QPointF(4, 6), QPointF(18, 6));
      },
      [](QPainter& p) {                                                      // 4 automatic construction
        Box(p, kGrey);
        Pen(p, kRed, 2);
        p.drawLine(QPointF(14, 14), QPointF(20, 20));
        p.setBrush(kYellow);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF{{14, 10}, {16, 13}, {19, 12}, {17, 15}, {14, 14}, {12, 16}, {12, 13}});
      },
      nullptr,                                                               // 5
      [](QPainter& p) {                                                      // 6 structure graph
        Pen(p, kInk, 1);
        p.drawLine(QPointF(5, 5), QPointF(17, 5));
        p.drawLine(QPointF(17, 5), QPointF(11, 17));
        p.drawLine(QPointF(11, 17), QPointF(5, 5));
        // The nodes come after the edges so that their filled discs cover the line ends.
        Node(p, {5, 5}, kYellow);
        Node(p, {17, 5}, kYellow);
        Node(p, {11, 17}, kYellow);
      },
      [](QPainter& p) {                                                      // 7 hyperstatism
        Pen(p, kMaroon, 2.5);
        p.drawLine(QPointF(6, 4), QPointF(6, 18));
        p.drawLine(QPointF(16, 4), QPointF(16, 18));
        p.drawLine(QPointF(6, 11), QPointF(16, 11));
      },
      [](QPainter& p) {                                                      // 8 calculation
        Pen(p, kNavy, 2);
        p.drawPolyline(QPolygonF{{17, 4}, {5, 4}, {11, 11}, {5, 18}, {17, 18}});
      },
      nullptr,                                                               // 9
      [](QPainter& p) {                                                      // 10 simulation
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF{{6, 4}, {18, 11}, {6, 18}});
      },
      [](QPainter& p) {                                                      // 11 trajectories
        Curve(p, kBlue, 0);
        Node(p, {4, 14}, kRed);
        Node(p, {19, 6}, kRed);
      },
      [](QPainter& p) { Axes(p); Curve(p, kRed, 0); },                       // 12 simple curve
      [](QPainter& p) {                                                      // 13 parametric curve
        Axes(p);
        Pen(p, kTeal, 1.5);
        p.drawEllipse(QPointF(12, 10), 6, 4);
      },
      [](QPainter& p) { Axes(p); Curve(p, kRed, -2); Curve(p, kBlue, 2); },  // 14 multiple curves
      [](QPainter& p) {                                                      // 15 isolated part
        Box(p, kYellow);
        Arrow(p, {21, 21}, {15, 15}, kGreen);
      },
      [](QPainter& p) {                                                      // 16 kinematic torsor
        Pen(p, kNavy, 2);
        // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This arc runs from 30 to 310 degrees and leaves the right side open, where the arrow
        // passes.
        p.drawArc(QRectF(4, 4, 14, 14), 30 * 16, 280 * 16);
        Arrow(p, {11, 11}, {20, 11}, kRed);
      },
      [](QPainter& p) {                                                      // 17 axoids
        Pen(p, kMaroon, 1.5);
        p.drawPolygon(QPolygonF{{11, 3}, {5, 19}, {17, 19}});
        // The ellipse spans x from 5 to 17, the same as the triangle's base, which makes the
        // outline read as a cone.
        p.drawEllipse(QPointF(11, 19), 6, 2);
      },
      [](QPainter& p) {                                                      // 18 equiprojectivity
        Pen(p, kInk, 1);
        p.drawLine(QPointF(3, 17), QPointF(19, 9));
        Arrow(p, {3, 17}, {8, 6}, kRed);
        Arrow(p, {19, 9}, {21, 1}, kRed);
      },
      [](QPainter& p) {                                                      // 19 reference position
        Pen(p, kRed, 1.5);
        p.drawEllipse(QPointF(11, 11), 7, 7);
        p.drawEllipse(QPointF(11, 11), 3, 3);
        p.drawLine(QPointF(11, 1), QPointF(11, 21));
        p.drawLine(QPointF(1, 11), QPointF(21, 11));
      },
      nullptr,                                                               // 20
      [](QPainter& p) {                                                      // 21 symbols
        Pen(p, kInk, 1.5);
        p.setBrush(kWhite);
        QPainterPath eye;
        eye.moveTo(2, 11);
        // A quadratic curve goes only halfway to its control point: the lids reach y = 6.5 and
        // 15.5, which leaves room for the iris between 8 and 14.
        eye.quadTo(11, 2, 20, 11);
        eye.quadTo(11, 20, 2, 11);
        p.drawPath(eye);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(11, 11), 3, 3);
      },
      [](QPainter& p) {                                                      // 22 options
        Pen(p, kGrey.darker(150), 3);
        p.drawLine(QPointF(5, 17), QPointF(13, 9));
        Pen(p, kGrey.darker(150), 2);
        // Starts at the lower right and goes over the top to the lower left, leaving the jaw open
        // at the bottom. The arc ends near (12.2, 9.8), close to the handle's end at (13, 9).
        p.drawArc(QRectF(11, 3, 8, 8), -45 * 16, 270 * 16);
      },
      [](QPainter& p) {                                                      // 23 archive
        Pen(p, kInk, 1);
        p.setBrush(kYellow.darker(120));
        p.drawRect(QRectF(3, 8, 16, 11));
        p.drawRect(QRectF(2, 4, 18, 4));
        p.drawLine(QPointF(9, 12), QPointF(13, 12));
      },
      [](QPainter& p) {                                                      // 24 help
        Pen(p, kBlue, 2.5);
        QPainterPath mark;
        mark.moveTo(7, 8);
        mark.cubicTo(7, 2, 16, 2, 15, 8);
        mark.cubicTo(14, 11, 11, 11, 11, 15);
        // Pen has cleared the brush, which matters here: with one set, Qt would fill the open path
        // as if it were closed.
        p.drawPath(mark);
        p.setBrush(kBlue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(11, 19), 1.5, 1.5);
      },
  };
  return drawings;
}

// Paints the drawings side by side in full colour, then reduces the result to the palette. With 25
// entries the small strip is 400 x 15 pixels and the large one 550 x 22.
QImage Strip(int width, int height)
{
  const auto& drawings = Drawings();
  QImage image(width * static_cast<int>(drawings.size()), height, QImage::Format_RGB32);
  // A new QImage has undefined pixels. The fill also gives the null entries their blank picture
  // and every drawing its background.
  image.fill(kPalette[0]);
  QPainter painter(&image);
  // Smoothed edges would mix colours that are not in the palette, and the reduction would turn
  // them into stray pixels.
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (std::size_t i = 0; i < drawings.size(); ++i) {
    // Calling an empty std::function throws, so null entries must be skipped.
    if (!drawings[i]) continue;
    painter.save();
    // The shift comes before the scaling so that it counts in image pixels: picture 3 of the small
    // strip starts at 48. In the other order the shift would shrink by 16/22 too.
    painter.translate(static_cast<double>(width) * static_cast<double>(i), 0);
    painter.scale(width / 22.0, height / 22.0);
    drawings[i](painter);
    painter.restore();
  }
  painter.end();
  // Each pixel takes the closest palette colour, without dithering. Shades from lighter() and
  // darker() are therefore approximate: kGrey.lighter(130), about 166, becomes 192 rather than
  // 128.
  return image.convertToFormat(QImage::Format_Indexed8, kPalette, Qt::ThresholdDither | Qt::AvoidDither);
}

}  // namespace

int main(int argc, char** argv)
{
  const char* const usage =
      "usage: torvik-toolbar-icons FOLDER\n"
      "  draws the add-in's toolbar strips FOLDER/toolbar-small.png and FOLDER/toolbar-large.png\n"
      "  exit status: 0 written, 1 a picture cannot be written, 2 bad arguments\n";
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usage, stdout);
    return tvk::FinishStandardOutput("torvik-toolbar-icons", 0);
  }
  // The count is tested first, so argv[1] is read only when it exists. A leading dash is taken for
  // an unknown option, not a folder.
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(usage, stderr);
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::string failure = tvk::ui::SavePicture(Strip(16, 15), folder / "toolbar-small.png");
  // The large strip is attempted only after the small one was saved, so `failure` keeps the first
  // error. If the large one fails, the new small file stays in the folder.
  if (failure.empty()) failure = tvk::ui::SavePicture(Strip(22, 22), folder / "toolbar-large.png");
  if (!failure.empty()) std::fprintf(stderr, "torvik-toolbar-icons: %s\n", failure.c_str());
  return tvk::FinishStandardOutput("torvik-toolbar-icons", failure.empty() ? 0 : 1);
}
