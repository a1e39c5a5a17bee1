// The picture set's table: every number of every program with what it shows and how it is
// drawn, and the lookups that draw them.
#include "shared/pictures/pictures.h"

#include "shared/controls/buttonst.h"
#include "shared/pictures/drawings.h"

#include <QAbstractButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>

namespace pictures {

namespace {

using namespace drawings;

using Glyph = void (*)(QPainter&, const QColor&);
/// Draws image `index` of a picture: an icon on the 16-unit grid, a cursor on its 32-pixel
/// grid, anything else at its own size.
using Drawing = std::function<void(QPainter&, int index)>;

// One row of the table: the public description, the function that draws it and what only some
// kinds need. The builders below fill it by position with braces, so a field added or moved here
// has to be added or moved in each of them, and in the animation entries that BuildTable writes
// out by hand.
struct Entry {
  PictureInfo info;
  // Called with an index from 0 to info.count - 1. For an icon the caller has already scaled the
  // painter to the 16-unit grid; for the other kinds one unit is one pixel of info.size.
  Drawing draw;
  QPoint hotSpot;    ///< cursors
  int interval = 0;  ///< animations, milliseconds a frame
  /// A cursor the platform draws (the hand follows the user's cursor theme and size, as every
  /// link of the desktop does); its drawing is then the picture of it in the set's gallery.
  Qt::CursorShape shape = Qt::BitmapCursor;
};

constexpr PictureOwner kCurvano = PictureOwner::Curvano;
constexpr PictureOwner kRerero = PictureOwner::Rerero;
constexpr PictureOwner kParlux = PictureOwner::Parlux;
constexpr PictureOwner kKinomat = PictureOwner::Kinomat;
constexpr PictureOwner kTorvik = PictureOwner::Torvik;

// darker(145) divides the brightness by 1.45 and keeps the hue: the blue of the set, brightest
// channel 190, comes down to about 131.
QColor Pressed(const QColor& c) { return c.darker(145); }

// Builds a one-image entry around a glyph. The lambda copies the function pointer and the colour,
// so it stays valid in the table after the builder returns, and it ignores the index. The 32 x 32
// size is only the nominal one: Render takes an icon's size from its caller.
Entry MakeIcon(PictureOwner owner, int id, Glyph glyph, const QColor& colour, const char* meaning)
{
  return {{owner, id, PictureKind::Icon, QSize(32, 32), 1, meaning}, [glyph, colour](QPainter& p, int) { glyph(p, colour); },
          {}, 0, Qt::BitmapCursor};
}

// Builds a picture with a single image, so the draw function is called with index 0 only. It has
// to fill the given size itself, since no scale is applied to this kind.
Entry MakeBitmap(PictureOwner owner, int id, QSize size, const char* meaning, Drawing draw)
{
  return {{owner, id, PictureKind::Bitmap, size, 1, meaning}, std::move(draw), {}, 0, Qt::BitmapCursor};
}

// Here `size` is one cell, not the whole strip: BitmapImage multiplies its width by `count`. The
// draw function must accept every index from 0 to count - 1, because RenderAll and BitmapImage go
// through them all.
Entry MakeList(PictureOwner owner, int id, QSize size, int count, const char* meaning, Drawing draw)
{
  return {{owner, id, PictureKind::ImageList, size, count, meaning}, std::move(draw), {}, 0, Qt::BitmapCursor};
}

// The hot spot is in pixels of the 32 x 32 image, the same grid the draw function uses, so it must
// move together with the drawing.
Entry MakeCursor(PictureOwner owner, int id, void (*draw)(QPainter&), QPoint hotSpot, const char* meaning)
{
  return {{owner, id, PictureKind::Cursor, QSize(32, 32), 1, meaning}, [draw](QPainter& p, int) { draw(p); }, hotSpot,
          0, Qt::BitmapCursor};
}

// Every owner's hand is the same entry under another number. As its shape is set, Cursor returns
// the desktop's pointing hand and reads neither the drawing nor the hot spot; Bitmap and
// BitmapImage still render the drawing. A new hand's number must be repeated in HandCursorId.
Entry Hand(PictureOwner owner, int id)
{
  Entry hand = MakeCursor(owner, id, HandCursor, QPoint(10, 1), "hand cursor of the icon buttons");
  hand.shape = Qt::PointingHandCursor;
  return hand;
}

// A button's three states: the normal icon, the other (pressed) one, the disabled one.
void AddStates(std::vector<Entry>& table, PictureOwner owner, int normal, int other, int disabled, Glyph glyph,
               const QColor& colour, const char* meaning, const char* otherMeaning, const char* disabledMeaning)
{
  // The normal number is added without a test, so it must be a real one; a 0 in either of the next
  // two arguments means that the state has no picture, and its meaning is then not used.
  table.push_back(MakeIcon(owner, normal, glyph, colour, meaning));
  if (other != 0) table.push_back(MakeIcon(owner, other, glyph, Pressed(colour), otherMeaning));
  // The disabled state keeps the glyph and loses its colour, whatever colour the button has.
  if (disabled != 0) table.push_back(MakeIcon(owner, disabled, glyph, kGrey, disabledMeaning));
}

// Lists all entries program by program, then sorts them. The same number may serve several owners
// (128 is an icon of two programs, 201 a line style here and a scroll arrow there), so only the
// pair of owner and number identifies a picture, and that pair must stay unique. The lambdas
// capture loop values by copy because they run long after this function has returned.
std::vector<Entry> BuildTable()
{
  std::vector<Entry> t;
  // Curvano, the curve window.
  t.push_back(MakeIcon(kCurvano, 128, CurvanoEmblem, kBlue, "program icon: a curve over its axes"));
  t.push_back(MakeIcon(kCurvano, 172, Exit, kRed, "\"Sortie\": leave the curve window"));
  t.push_back(MakeIcon(kCurvano, 185, Question, kBlue, "\"Aide\""));
  t.push_back(MakeIcon(kCurvano, 192, Sliders, kBlue, "\"Config\": the display options"));
  // Stored as two entries: 256 in green and 273 in grey. The 0 between them skips the pressed
  // state.
  AddStates(t, kCurvano, 256, 0, 273, Play, kGreen, "\"Animer\"", "", "\"Animer\" disabled");
  AddStates(t, kCurvano, 163, 0, 274, StopSquare, kRed, "\"Arrêter\"", "", "\"Arrêter\" disabled");
  AddStates(t, kCurvano, 257, 0, 269, Previous, kBlue, "\"Rembobiner\"", "", "\"Rembobiner\" disabled");
  AddStates(t, kCurvano, 255, 0, 272, Next, kBlue, "\"Avance rapide\"", "", "\"Avance rapide\" disabled");
  AddStates(t, kCurvano, 267, 0, 270, First, kBlue, "\"Début\"", "", "\"Début\" disabled");
  AddStates(t, kCurvano, 266, 0, 271, Last, kBlue, "\"Fin\"", "", "\"Fin\" disabled");
  t.push_back(Hand(kCurvano, 143));
  t.push_back(MakeBitmap(kCurvano, 240, QSize(64, 64), "report dialog: a page with a chart",
                         [](QPainter& p, int) { ReportPicture(p, 64, 64); }));
  t.push_back(MakeBitmap(kCurvano, 244, QSize(85, 100), "reports' logo: two pulleys and the name",
                         [](QPainter& p, int) { ReportLogo(p); }));
  // The numbers do not follow the order of the styles, so each is paired with its style; the
  // meanings below are matched by position and must be reordered with the pairs.
  const std::pair<int, Qt::PenStyle> lines[] = {
      {199, Qt::SolidLine}, {202, Qt::DashLine}, {201, Qt::DotLine}, {200, Qt::DashDotLine}};
  const char* lineMeanings[] = {"line style: solid", "line style: dash", "line style: dot", "line style: dash-dot"};
  for (int i = 0; i < 4; ++i) {
    const Qt::PenStyle style = lines[i].second;
    t.push_back(MakeBitmap(kCurvano, lines[i].first, QSize(96, 16), lineMeanings[i],
                           [style](QPainter& p, int) { LinePattern(p, 96, 16, style); }));
  }
  // The position is the shape number handed to Marker, the value the picture's number: shape 0,
  // the filled square, is 221 and shape 7, the hollow triangle, is 215. The meanings follow the
  // same positions.
  const int markers[8] = {221, 220, 219, 222, 217, 216, 218, 215};
  const char* markerMeanings[8] = {"marker: filled square", "marker: filled diamond", "marker: filled circle",
                                   "marker: filled triangle", "marker: hollow square", "marker: hollow diamond",
                                   "marker: hollow circle", "marker: hollow triangle"};
  for (int shape = 0; shape < 8; ++shape) {
    t.push_back(MakeBitmap(kCurvano, markers[shape], QSize(16, 16), markerMeanings[shape],
                           [shape](QPainter& p, int) { Marker(p, shape); }));
  }

  // Rerero, the graph of links.
  t.push_back(MakeIcon(kRerero, 118, RereroEmblem, kGreen, "about box: parts joined by links"));
  t.push_back(MakeIcon(kRerero, 108, Exit, kRed, "leave the graph"));
  t.push_back(MakeIcon(kRerero, 114, Question, kBlue, "\"Aide...\""));
  t.push_back(Hand(kRerero, 110));
  t.push_back(MakeCursor(kRerero, 115, ZoomCursor, QPoint(12, 12), "zoom cursor: a magnifier"));
  t.push_back(MakeCursor(kRerero, 116, PanCursor, QPoint(16, 16), "pan cursor: four arrows"));

  // Parlux, the converter.
  t.push_back(MakeIcon(kParlux, 128, ParluxEmblem, kGold, "program icon: a sheet turned into a curve"));
  t.push_back(MakeIcon(kParlux, 144, QuestionDisc, kBlue, "help box, and \"Besoin d'aide ?\" pressed"));
  t.push_back(MakeIcon(kParlux, 141, Question, kBlue, "\"Besoin d'aide ?\""));
  AddStates(t, kParlux, 138, 139, 0, OpenFolder, kGold, "\"Lire un fichier Excel\"", "\"Lire un fichier Excel\" pressed", "");
  AddStates(t, kParlux, 133, 134, 0, Disk, kBlue, "\"Enregistrer un fichier courbe\"",
            "\"Enregistrer un fichier courbe\" pressed", "");
  AddStates(t, kParlux, 131, 130, 0, Exit, kRed, "\"Sortie du programme\"", "\"Sortie du programme\" pressed", "");
  t.push_back(MakeIcon(kParlux, 148, Refresh, kGreen, "\"Mise à jour de la liste\""));
  t.push_back(Hand(kParlux, 140));
  // Image 0 is the empty box and image 1 the ticked one, so a column's state can serve directly as
  // the index.
  t.push_back(MakeList(kParlux, 129, QSize(16, 16), 2, "list header: column left out, column ticked",
                       [](QPainter& p, int i) { CheckBox(p, 16, 16, i == 1); }));

  // Kinomat, the calculation window.
  AddStates(t, kKinomat, 3058, 0, 3059, Question, kBlue, "\"Aide\"", "", "\"Aide\" disabled");
  AddStates(t, kKinomat, 3033, 0, 3037, Exit, kRed, "\"Sortie du Calcul\"", "", "\"Sortie du Calcul\" disabled");
  AddStates(t, kKinomat, 3031, 0, 3036, Magnifier, kBlue, "\"Analyse du mécanisme\"", "",
            "\"Analyse du mécanisme\" disabled");
  AddStates(t, kKinomat, 3042, 0, 3043, Calculator, kGreen, "\"Calcul\"", "", "\"Calcul\" disabled");
  AddStates(t, kKinomat, 3040, 0, 3041, Pause, kBlue, "\"Pause\"", "", "\"Pause\" disabled");
  AddStates(t, kKinomat, 3035, 0, 3045, StopSquare, kRed, "\"Stop\"", "", "\"Stop\" disabled");
  AddStates(t, kKinomat, 3048, 0, 3049, Film, kGreen, "\"Animation simultanée\"", "",
            "\"Animation simultanée\" disabled");
  t.push_back(MakeIcon(kKinomat, 3047, Tick, kGreen, "\"OK\", \"Continuer\", \"Appliquer\""));
  t.push_back(MakeIcon(kKinomat, 3039, Cross, kRed, "\"Annuler\""));
  t.push_back(MakeIcon(kKinomat, 3057, Reset, kBlue, "\"Raz\": back to zero"));
  t.push_back(MakeIcon(kKinomat, 3061, Question, kBlue, "\"Aide\" of the dialogs"));
  AddStates(t, kKinomat, 3055, 0, 3054, ArrowRight, kGreen, "piloting bar: the value typed goes to the bar", "",
            "piloting bar: nothing typed to send");
  t.push_back(Hand(kKinomat, 3060));
  t.push_back(MakeList(kKinomat, 3050, QSize(16, 16), 9, "study tabs: tiles numbered 1 to 9",
                       [](QPainter& p, int i) { NumberTile(p, i); }));
  t.push_back(MakeList(kKinomat, 3051, QSize(16, 16), 2, "grid tabs: driven motions, hyperstatic components",
                       [](QPainter& p, int i) { GridTab(p, i); }));
  // Ordered by the part number that ScrollBarPart expects, not by picture number: part 0 is 206,
  // part 2 is 205, part 5 is 208. Moving a row would draw one part under another's number.
  const std::pair<int, const char*> scrollParts[9] = {
      {206, "scroll bar: thumb, coloured mode"},  {207, "scroll bar: thumb"},
      {205, "scroll bar: channel"},               {201, "scroll bar: left arrow"},
      {202, "scroll bar: left arrow pressed"},    {208, "scroll bar: left arrow disabled"},
      {203, "scroll bar: right arrow"},           {204, "scroll bar: right arrow pressed"},
      {209, "scroll bar: right arrow disabled"}};
  for (int part = 0; part < 9; ++part) {
    // The channel, part 2, is a single column of pixels, 1 x 12; the eight other parts are 15 x
    // 12.
    const QSize size(part == 2 ? 1 : 15, 12);
    t.push_back(MakeBitmap(kKinomat, scrollParts[part].first, size, scrollParts[part].second,
                           [part, size](QPainter& p, int) { ScrollBarPart(p, size.width(), size.height(), part); }));
  }

  // Torvik, the add-in: the dialog buttons.
  t.push_back(MakeIcon(kTorvik, 18164, Tick, kGreen, "OK"));
  t.push_back(MakeIcon(kTorvik, 18171, Cross, kRed, "Cancel"));
  t.push_back(MakeIcon(kTorvik, 18170, Question, kBlue, "Help (\"Aide\")"));
  t.push_back(MakeIcon(kTorvik, 18174, Printer, kBlue, "Print (\"Imprimer...\")"));
  t.push_back(MakeIcon(kTorvik, 18175, Disk, kBlue, "Save (\"Enregistrer...\")"));
  AddStates(t, kTorvik, 18187, 0, 18188, Magnifier, kBlue, "\"Consulter...\", \"Courbes...\"", "",
            "\"Consulter...\" disabled");
  AddStates(t, kTorvik, 18221, 0, 18222, Play, kGreen, "\"Auto\" (\"Animation\")", "", "\"Auto\" disabled");
  t.push_back(MakeIcon(kTorvik, 18217, Gear, kBlue, "\"Analyser\""));
  t.push_back(MakeIcon(kTorvik, 18178, Cross, kRed, "\"Non\""));
  t.push_back(MakeIcon(kTorvik, 18179, Tick, kGreen, "\"Oui\""));
  AddStates(t, kTorvik, 18180, 0, 18189, DoubleTick, kGreen, "\"Oui à tous\"", "", "\"Oui à tous\" disabled");
  AddStates(t, kTorvik, 18181, 18190, 0, Plus, kGreen, "\"&Ajouter\", \"Sélection\"", "\"Sélection\" pressed", "");
  AddStates(t, kTorvik, 18182, 18218, 0, Minus, kRed, "\"&Supprimer\"", "\"Supprimer\" pressed", "");
  AddStates(t, kTorvik, 18185, 18194, 0, Eye, kBlue, "\"Afficher\", \"Aperçu\"", "\"Aperçu\" pressed", "");
  t.push_back(MakeIcon(kTorvik, 18183, StruckEye, kRed, "\"Cacher\""));
  t.push_back(MakeIcon(kTorvik, 18184, GreyBox, kGrey, "\"Laisser\""));
  t.push_back(MakeIcon(kTorvik, 18195, BoxedTick, kGreen, "\"Appliquer\""));
  t.push_back(MakeIcon(kTorvik, 18186, Sheets, kRed, "\"Dédoublonner\""));
  t.push_back(MakeIcon(kTorvik, 17895, PlusBox, kBlue, "\"+\": show the options or the values"));
  // The position and player buttons.
  AddStates(t, kTorvik, 17891, 18025, 18026, First, kBlue, "\"Début\"", "\"Début\" pressed", "\"Début\" disabled");
  AddStates(t, kTorvik, 17898, 18029, 18030, Previous, kBlue, "\"Rembobiner\"", "\"Rembobiner\" pressed",
            "\"Rembobiner\" disabled");
  AddStates(t, kTorvik, 17893, 18031, 18032, Next, kBlue, "\"Avance rapide\"", "\"Avance rapide\" pressed",
            "\"Avance rapide\" disabled");
  AddStates(t, kTorvik, 17892, 18027, 18028, Last, kBlue, "\"Fin\"", "\"Fin\" pressed", "\"Fin\" disabled");
  AddStates(t, kTorvik, 17897, 18033, 18034, Play, kGreen, "player: \"Animer\"", "\"Animer\" pressed",
            "\"Animer\" disabled");
  // Unlike the four position buttons above, this button and the next have a normal number higher
  // than the pressed one: 18035 is normal and 17896 pressed. The order of the arguments decides
  // the state, not the order of the numbers.
  AddStates(t, kTorvik, 18035, 17896, 18036, Pause, kBlue, "player: \"Pause\"", "\"Pause\" pressed",
            "\"Pause\" disabled");
  AddStates(t, kTorvik, 18037, 17890, 18038, StopSquare, kRed, "player: \"Arrêter\"", "\"Arrêter\" pressed",
            "\"Arrêter\" disabled");
  // The windows and the other buttons.
  t.push_back(MakeIcon(kTorvik, 17909, Film, kBlue, "simulation player's window"));
  t.push_back(MakeIcon(kTorvik, 17908, Disc, kRed, "simulation player's window while it records"));
  AddStates(t, kTorvik, 17873, 17876, 0, ArrowLeft, kBlue, "advice: \"Image précédente\"",
            "\"Image précédente\" pressed", "");
  AddStates(t, kTorvik, 17874, 17875, 0, ArrowRight, kBlue, "advice: \"Image suivante\"", "\"Image suivante\" pressed",
            "");
  AddStates(t, kTorvik, 17884, 17883, 0, Bulb, kGold, "\"Conseils utiles\"", "\"Conseils utiles\" pressed", "");
  t.push_back(MakeIcon(kTorvik, 18167, Export, kGreen, "export dialog's window"));
  t.push_back(MakeIcon(kTorvik, 18173, Download, kBlue, "download window"));
  t.push_back(Hand(kTorvik, 17848));
  t.push_back(MakeBitmap(kTorvik, 18168, QSize(16, 18), "the add-in's tab: a four-bar linkage", [](QPainter& p, int) {
    // The emblem takes 16 units in a bitmap 18 pixels high, so moving it down by one leaves a free
    // row above and below. No scale is needed: one unit is one pixel here.
    p.translate(0, 1);
    TorvikEmblem(p, kBlue);
  }));
  // The belt page's four types, one under each of its boxes A, B, C, D (37 pixels apart).
  t.push_back(MakeBitmap(kTorvik, 17978, QSize(148, 44), "belt page: the four belt types A, B, C, D",
                         [](QPainter& p, int) {
                           // Belt takes its type as 1, 2, 4 or 8, not as a position, so the box
                           // index has to go through this array: box C, index 2, is type 4.
                           const int types[4] = {1, 2, 4, 8};
                           for (int i = 0; i < 4; ++i) {
                             // Each offset is counted from the left edge of the bitmap, so the
                             // previous translation must be undone first. Without save and restore
                             // the boxes would land at 0, 37, 111 and 222 instead of 0, 37, 74 and
                             // 111, the last one outside the 148 pixels.
                             p.save();
                             p.translate(37 * i, 0);
                             p.setPen(QPen(kGrey, 1.0));
                             p.setBrush(Qt::white);
                             // The half-pixel origin puts the one-pixel frame exactly on pixels:
                             // it covers columns 0 to 35 of the cell, and column 36 stays free as
                             // the gap before the next box.
                             p.drawRect(QRectF(0.5, 0.5, 35, 43));
                             Belt(p, 36, 44, types[i]);
                             p.restore();
                           }
                         }));
  t.push_back(MakeList(kTorvik, 134, QSize(24, 15), 2, "picked objects: unchecked, checked",
                       [](QPainter& p, int i) { CheckBox(p, 24, 15, i == 1); }));
  t.push_back(MakeList(kTorvik, 18122, QSize(16, 16), 12,
                       "inter-study curves: study rows 0-3, curve rows 4-7, component rows 8-11",
                       [](QPainter& p, int i) { CurveListRow(p, i / 4, i % 4); }));
  t.push_back(MakeList(kTorvik, 17769, QSize(16, 16), 165,
                       "mechanism tree: three images per object kind (normal, selected, expanded), overlays "
                       "123 plain, 124 error, 125 friction, 163 locked",
                       [](QPainter& p, int i) { TreeImage(p, i); }));
  // The hyperstatism assistant's picture, where its solutions come: a four-bar, its pivots marked.
  t.push_back(MakeBitmap(kTorvik, 17923, QSize(240, 120), "hyperstatism assistant: a four-bar, its pivots marked",
                         [](QPainter& p, int) {
                           // The ground is painted opaque, as Render and BitmapImage both start
                           // from a transparent image.
                           p.fillRect(QRect(0, 0, 240, 120), Qt::white);
                           const QPointF a(40, 95), b(70, 35), c(180, 25), d(200, 95);
                           p.setPen(QPen(QColor(0, 0, 160), 4));
                           p.drawLine(a, b);
                           p.drawLine(b, c);
                           p.drawLine(c, d);
                           // The side between the two lower pivots is dashed and grey, unlike the
                           // three solid bars, because it stands for the fixed side of the
                           // linkage.
                           p.setPen(QPen(Qt::darkGray, 2, Qt::DashLine));
                           p.drawLine(a, d);
                           p.setPen(QPen(Qt::black, 2));
                           p.setBrush(QColor(255, 130, 132));
                           // The pivots come last so that their filled discs cover the ends of the
                           // bars.
                           for (const QPointF& q : {a, b, c, d}) p.drawEllipse(q, 6, 6);
                         }));
  t.push_back(MakeBitmap(kTorvik, 17929, QSize(120, 60), "spring dialog: a compression spring",
                         [](QPainter& p, int) { Spring(p, 120, 60, false); }));
  t.push_back(MakeBitmap(kTorvik, 17931, QSize(120, 60), "spring dialog: a traction spring",
                         [](QPainter& p, int) { Spring(p, 120, 60, true); }));
  // The link and load kind bars: each kind's tree drawing at twice its size, centred in its
  // button, in the order of the bar's buttons.
  const auto kindBar = [](std::vector<int> bases, QSize cell) {
    return [bases = std::move(bases), cell](QPainter& p, int i) {
      // The drawing measures 32 pixels once doubled, so a 65 x 42 cell leaves margins of 16.5 and
      // 5. The translation has to come before the scale; after it, the margins would be doubled
      // too.
      p.translate((cell.width() - 32) / 2.0, (cell.height() - 32) / 2.0);
      p.scale(2, 2);
      TreeKind(p, bases[static_cast<std::size_t>(i)]);
    };
  };
  t.push_back(MakeList(kTorvik, 17949, QSize(65, 42), 22,
                       "link kinds: point, sphere-cylinder, line, ball, plane, sliding pivot, slider, pivot, "
                       "helical, gears, bevel gears, worm, rack, three frictions, cam, general, belt, two "
                       "freewheels, fixed",
                       kindBar({15, 18, 21, 27, 24, 30, 36, 33, 39, 42, 87, 90, 45, 93, 99, 96, 126, 129, 147, 159,
                                156, 102},
                               QSize(65, 42))));
  t.push_back(MakeList(kTorvik, 17817, QSize(62, 38), 15,
                       "load kinds: forces, jacks and torques (constant, variable, unknown), variable spring "
                       "and damper, torsion bar",
                       kindBar({48, 51, 66, 69, 54, 57, 105, 108, 72, 75, 78, 81, 60, 63, 141}, QSize(62, 38))));
  // Eight frames of 125 ms make a cycle of one second. The 8 passed to CollisionFrame must equal
  // the count in the description, or the cycle would be cut short or run past its end.
  Entry recording{{kTorvik, 17913, PictureKind::Animation, QSize(32, 32), 8,
                   "player's collision message: two parts meet, the shock flashes"},
                  [](QPainter& p, int i) { CollisionFrame(p, 32, i, 8); },
                  {},
                  125,
                  Qt::BitmapCursor};
  t.push_back(std::move(recording));
  // The shared library's wait window: one clip per kind of wait.
  const std::pair<int, const char*> clips[] = {
      {149, "wait window, building the mechanism: a four-bar linkage turns"},
      {4000, "wait window, any other operation: two gears turn"},
      {4001, "wait window, loading a file: a sheet rises out of its folder"},
      {4002, "wait window, saving a file: a sheet goes down into the disk"}};
  for (const auto& [id, meaning] : clips) {
    // Twelve frames of 80 ms, a cycle of 960 ms; the 12 here and the one given to WaitClip have to
    // change together.
    t.push_back({{PictureOwner::Stavelo, id, PictureKind::Animation, QSize(64, 64), 12, meaning},
                 [clip = id](QPainter& p, int i) { WaitClip(p, clip, i, 12); },
                 {},
                 80,
                 Qt::BitmapCursor});
  }
  // Groups the pictures by owner in the order of the enumeration, then by rising number.
  // PictureTable hands out this order; Find does not depend on it.
  std::sort(t.begin(), t.end(), [](const Entry& a, const Entry& b) {
    return a.info.owner != b.info.owner ? a.info.owner < b.info.owner : a.info.id < b.info.id;
  });
  return t;
}

// The table is built at the first call and never changed afterwards, so pointers and references to
// its entries stay valid until the program ends. Find and FindPicture rely on this when they
// return addresses inside it.
const std::vector<Entry>& Entries()
{
  static const std::vector<Entry> entries = BuildTable();
  return entries;
}

// Walks the table from the start and returns the first match, or null for an unknown pair. A
// second entry with the same owner and number would therefore never be reached.
const Entry* Find(PictureOwner owner, int id)
{
  for (const Entry& entry : Entries()) {
    if (entry.info.owner == owner && entry.info.id == id) return &entry;
  }
  return nullptr;
}

// Draws one image into a new pixmap; nothing is cached, so each call paints again. `iconSize`
// counts for icons only, the other kinds keep the size of their entry. As it makes a QPixmap, it
// needs the application object to exist already. The index is passed on unchecked.
QPixmap Render(const Entry& entry, int index, int iconSize = 32)
{
  const bool icon = entry.info.kind == PictureKind::Icon;
  const QSize size = icon ? QSize(iconSize, iconSize) : entry.info.size;
  QPixmap pixmap(size);
  // A new pixmap has undefined contents, so it must be cleared before anything is drawn around the
  // glyph's edges.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Brings the 16-unit grid to the size asked for: a factor of 1 at 16 pixels, 2 at 32. Glyphs are
  // thus redrawn at each size, not stretched from another one.
  if (icon) painter.scale(iconSize / 16.0, iconSize / 16.0);
  entry.draw(painter, index);
  // Painting has to be finished before the pixmap is handed out, while the painter object itself
  // lives until the end of the function.
  painter.end();
  return pixmap;
}

QList<QPixmap> RenderAll(const Entry& entry)
{
  QList<QPixmap> images;
  for (int i = 0; i < entry.info.count; ++i) images.push_back(Render(entry, i));
  return images;
}

}  // namespace

// A copy of the descriptions alone, made once, in the sorted order and without the drawing
// functions. FindPicture returns addresses in the entries and not in this vector, so the two must
// be compared by owner and number, not by address.
const std::vector<PictureInfo>& PictureTable()
{
  static const std::vector<PictureInfo> table = [] {
    std::vector<PictureInfo> infos;
    for (const Entry& entry : Entries()) infos.push_back(entry.info);
    return infos;
  }();
  return table;
}

const PictureInfo* FindPicture(PictureOwner owner, int id)
{
  const Entry* entry = Find(owner, id);
  // The description lives inside the static table: the caller must not delete it and may keep the
  // pointer.
  return entry != nullptr ? &entry->info : nullptr;
}

const char* OwnerName(PictureOwner owner)
{
  switch (owner) {
    case PictureOwner::Curvano: return "Curvano";
    case PictureOwner::Rerero: return "Rerero";
    case PictureOwner::Parlux: return "Parlux";
    case PictureOwner::Kinomat: return "Kinomat";
    case PictureOwner::Torvik: return "Torvik";
    case PictureOwner::Stavelo: return "Stavelo";
  }
  // Reached only by a value outside the enumeration. The switch has no default, which lets a
  // compiler warn when a new owner gets no case.
  return "";
}

// Gives a null icon for an unknown number and also for a number of another kind, such as a bitmap;
// SetButtonPicture uses that to detect a wrong number.
QIcon Icon(PictureOwner owner, int id)
{
  const Entry* entry = Find(owner, id);
  if (entry == nullptr || entry->info.kind != PictureKind::Icon) return {};
  QIcon icon;
  // Both sizes are painted from the glyph, so Qt can pick the nearer one and does not have to
  // shrink the 32-pixel image for a small button.
  for (int size : {16, 32}) icon.addPixmap(Render(*entry, 0, size));
  return icon;
}

// Accepts every kind. An icon is drawn at `size`, or at 32 when it is zero or negative; a bitmap,
// a cursor or an animation gives its first image at its own size; an image list gives the whole
// strip. Unknown numbers give a null pixmap.
QPixmap Bitmap(PictureOwner owner, int id, int size)
{
  const Entry* entry = Find(owner, id);
  if (entry == nullptr) return {};
  if (entry->info.kind == PictureKind::Icon) return Render(*entry, 0, size > 0 ? size : 32);
  if (entry->info.kind != PictureKind::ImageList) return Render(*entry, 0);
  return QPixmap::fromImage(BitmapImage(owner, id));
}

// The same pictures as a QImage, with icons fixed at 32 pixels. An image list becomes one strip:
// two cells of 24 x 15 give an image of 48 x 15. Cursors and animations show image 0, and an
// unknown number gives a null image.
QImage BitmapImage(PictureOwner owner, int id)
{
  const Entry* entry = Find(owner, id);
  if (entry == nullptr) return {};
  if (entry->info.kind == PictureKind::ImageList) {
    // The images side by side, each drawn within its own cell.
    const QSize cell = entry->info.size;
    QImage image(cell.width() * entry->info.count, cell.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < entry->info.count; ++i) {
      painter.save();
      // The clip is set before the translation because its rectangle is in strip coordinates: for
      // index 5 of a 16-pixel list it starts at 80. Set afterwards, it would be shifted twice and
      // hide the image. It keeps a drawing that overflows its cell out of the neighbouring ones.
      painter.setClipRect(QRect(QPoint(cell.width() * i, 0), cell));
      painter.translate(cell.width() * i, 0);
      entry->draw(painter, i);
      // Drops both the clip and the shift, so the next cell starts again from the left edge of the
      // strip.
      painter.restore();
    }
    painter.end();
    return image;
  }
  const bool icon = entry->info.kind == PictureKind::Icon;
  QImage image(icon ? QSize(32, 32) : entry->info.size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  if (icon) painter.scale(2, 2);
  entry->draw(painter, 0);
  painter.end();
  return image;
}

// Never fails: an unknown number or a picture of another kind gives the plain arrow. An entry with
// a platform shape returns that shape without drawing anything; the others are rendered and use
// their hot spot.
QCursor Cursor(PictureOwner owner, int id)
{
  const Entry* entry = Find(owner, id);
  if (entry == nullptr || entry->info.kind != PictureKind::Cursor) return QCursor(Qt::ArrowCursor);
  if (entry->shape != Qt::BitmapCursor) return QCursor(entry->shape);
  return QCursor(Render(*entry, 0), entry->hotSpot.x(), entry->hotSpot.y());
}

bool IsCursor(PictureOwner owner, int id)
{
  const Entry* entry = Find(owner, id);
  return entry != nullptr && entry->info.kind == PictureKind::Cursor;
}

// Returns the cells one by one, in index order. A picture of another kind gives an empty list, not
// a list of one; Bitmap returns the same cells as a single strip.
QList<QPixmap> ImageList(PictureOwner owner, int id)
{
  const Entry* entry = Find(owner, id);
  if (entry == nullptr || entry->info.kind != PictureKind::ImageList) return {};
  return RenderAll(*entry);
}

QList<QPixmap> AnimationFrames(PictureOwner owner, int id)
{
  const Entry* entry = Find(owner, id);
  if (entry == nullptr || entry->info.kind != PictureKind::Animation) return {};
  return RenderAll(*entry);
}

// A result of 0 means that the number is no animation. It must not be used to run a timer, since a
// QTimer with interval 0 fires whenever the event loop is idle.
int AnimationInterval(PictureOwner owner, int id)
{
  const Entry* entry = Find(owner, id);
  return entry != nullptr && entry->info.kind == PictureKind::Animation ? entry->interval : 0;
}

// These numbers repeat those given to Hand in BuildTable and must change with them. An owner
// without a hand returns 0, a number the table does not hold, so HandCursor then ends up with the
// arrow.
int HandCursorId(PictureOwner owner)
{
  switch (owner) {
    case PictureOwner::Curvano: return 143;
    case PictureOwner::Rerero: return 110;
    case PictureOwner::Parlux: return 140;
    case PictureOwner::Kinomat: return 3060;
    case PictureOwner::Torvik: return 17848;
    case PictureOwner::Stavelo: return 0;
  }
  return 0;
}

QCursor HandCursor(PictureOwner owner) { return Cursor(owner, HandCursorId(owner)); }

// Returns false and leaves the button as it was when the button is null or `normal` is not an
// icon. A 0 for `other` or `disabled` means that the button has no such picture. A wrong number
// for either is not reported: only the normal icon decides the result.
bool SetButtonPicture(QAbstractButton* button, PictureOwner owner, int normal, int other, int disabled)
{
  const QIcon icon = Icon(owner, normal);
  if (button == nullptr || icon.isNull()) return false;
  if (auto* iconButton = qobject_cast<CButtonST*>(button)) {
    iconButton->SetIcon(icon, other != 0 ? Icon(owner, other) : QIcon(), disabled != 0 ? Icon(owner, disabled) : QIcon());
  } else {
    // One icon for every state: the other icon while the button is down (checked), the
    // disabled one while it is disabled.
    QIcon states = icon;
    // The same two sizes as in Icon; a size missing here would leave that state without a pixmap
    // of its own at that size.
    for (int size : {16, 32}) {
      if (other != 0) states.addPixmap(Bitmap(owner, other, size), QIcon::Normal, QIcon::On);
      if (disabled != 0) {
        states.addPixmap(Bitmap(owner, disabled, size), QIcon::Disabled, QIcon::Off);
        // A disabled button may also be checked, and QIcon looks for the two cases separately.
        // With the Off pixmap alone, it would have to choose a substitute for the checked one,
        // possibly the pressed picture.
        states.addPixmap(Bitmap(owner, disabled, size), QIcon::Disabled, QIcon::On);
      }
    }
    button->setIcon(states);
  }
  return true;
}

// The timer is a child of the label, so it is deleted with it and cannot fire afterwards. It only
// advances the frame; it starts in Play, never here.
CAnimatedPicture::CAnimatedPicture(QWidget* parent) : QLabel(parent), m_timer(new QTimer(this))
{
  connect(m_timer, &QTimer::timeout, this, [this] {
    // Wraps at the end: after frame 7 of 8 comes (7 + 1) % 8 = 0. The test for an empty list also
    // avoids a remainder by zero.
    if (!m_frames.isEmpty()) ShowFrame((m_frame + 1) % static_cast<int>(m_frames.size()));
  });
}

// Loads the frames before touching any member, so a wrong number returns false and the current
// animation goes on unchanged. On success it shows the first frame but does not start the timer;
// if the timer was already running, it goes on with the new frames and interval.
bool CAnimatedPicture::SetAnimation(PictureOwner owner, int id)
{
  QList<QPixmap> frames = AnimationFrames(owner, id);
  if (frames.isEmpty()) return false;
  m_frames = std::move(frames);
  m_timer->setInterval(AnimationInterval(owner, id));
  // Resets the frame index along with the picture, so an index left from a longer animation is not
  // carried over.
  ShowFrame(0);
  return true;
}

// Goes on from the frame now shown, and the first change comes one interval later. Calling it
// again while playing restarts that interval without rewinding. Before a successful SetAnimation
// it does nothing.
void CAnimatedPicture::Play()
{
  if (!m_frames.isEmpty()) m_timer->start();
}

// Returns to the first frame, so the next Play starts the cycle over; it is no pause.
void CAnimatedPicture::Stop()
{
  m_timer->stop();
  if (!m_frames.isEmpty()) ShowFrame(0);
}

bool CAnimatedPicture::IsPlaying() const { return m_timer->isActive(); }

// The one place where the index and the visible pixmap change, which keeps them in step. `frame`
// must be a valid index of m_frames: callers check that the list is not empty first.
void CAnimatedPicture::ShowFrame(int frame)
{
  m_frame = frame;
  setPixmap(m_frames.at(frame));
}

}  // namespace pictures
