// The drawings of the picture set: the glyphs of the icons, drawn in one colour on a 16-unit
// grid, and the larger pictures drawn at their own size.
#pragma once

#include <QColor>
#include <QPainter>

namespace pictures::drawings {

// The set's colours: green for what goes on (OK, add, play), red for what stops or removes,
// blue for what informs or moves, grey for a disabled state.
inline const QColor kGreen(16, 150, 16);
inline const QColor kRed(200, 30, 30);
inline const QColor kBlue(30, 60, 190);
inline const QColor kGrey(150, 150, 150);
inline const QColor kInk(60, 60, 60);
inline const QColor kGold(225, 165, 0);

// Glyphs on the 16-unit grid, in the colour given.
void Tick(QPainter& p, const QColor& c);
void Cross(QPainter& p, const QColor& c);
void Question(QPainter& p, const QColor& c);
void QuestionDisc(QPainter& p, const QColor& c);
void Printer(QPainter& p, const QColor& c);
void Disk(QPainter& p, const QColor& c);
void Magnifier(QPainter& p, const QColor& c);
void Play(QPainter& p, const QColor& c);
void Pause(QPainter& p, const QColor& c);
void StopSquare(QPainter& p, const QColor& c);
void DoubleTick(QPainter& p, const QColor& c);
void Gear(QPainter& p, const QColor& c);
void Disc(QPainter& p, const QColor& c);
void Plus(QPainter& p, const QColor& c);
void PlusBox(QPainter& p, const QColor& c);
void Minus(QPainter& p, const QColor& c);
void Eye(QPainter& p, const QColor& c);
void StruckEye(QPainter& p, const QColor& c);
void GreyBox(QPainter& p, const QColor& c);
void BoxedTick(QPainter& p, const QColor& c);
void Sheets(QPainter& p, const QColor& c);
void First(QPainter& p, const QColor& c);
void Previous(QPainter& p, const QColor& c);
void Next(QPainter& p, const QColor& c);
void Last(QPainter& p, const QColor& c);
void ArrowLeft(QPainter& p, const QColor& c);
void ArrowRight(QPainter& p, const QColor& c);
void Exit(QPainter& p, const QColor& c);
void Sliders(QPainter& p, const QColor& c);
void Calculator(QPainter& p, const QColor& c);
void OpenFolder(QPainter& p, const QColor& c);
void Refresh(QPainter& p, const QColor& c);
void Reset(QPainter& p, const QColor& c);
void Bulb(QPainter& p, const QColor& c);
void Film(QPainter& p, const QColor& c);
void Export(QPainter& p, const QColor& c);
void Download(QPainter& p, const QColor& c);

// The program emblems, on the 16-unit grid.
void CurvanoEmblem(QPainter& p, const QColor& c);
void RereroEmblem(QPainter& p, const QColor& c);
void ParluxEmblem(QPainter& p, const QColor& c);
void TorvikEmblem(QPainter& p, const QColor& c);

// Cursors, on a 32-pixel grid: the hand with its finger tip at (10, 1), the zoom's magnifier
// centred at (12, 12), the four arrows of the pan centred at (16, 16).
void HandCursor(QPainter& p);
void ZoomCursor(QPainter& p);
void PanCursor(QPainter& p);

// Pictures at their own size.
void ReportPicture(QPainter& p, int width, int height);
/// The reports' logo, 85 x 100: two pulleys on a light ground over the name "Torvik".
void ReportLogo(QPainter& p);
void LinePattern(QPainter& p, int width, int height, Qt::PenStyle style);
void Marker(QPainter& p, int shape);  ///< 16 x 16, shapes 0-7 as the curve options number them
/// One belt type of four (1 open, 2 crossed, 4 crossed the other way, 8 open the other way) in
/// a cell of that size.
void Belt(QPainter& p, int width, int height, int type);
/// A check box, empty or ticked, centred in a cell of that size.
void CheckBox(QPainter& p, int width, int height, bool ticked);
/// The simulation player's collision animation: two parts come together, then the shock
/// flashes between them.
void CollisionFrame(QPainter& p, int size, int frame, int frames);
/// Rows of the inter-study curves' list: a study, a curve or a component (kind 0, 1, 2), in
/// the state 0 plain, 1 selected, 2 ticked, 3 greyed.
void CurveListRow(QPainter& p, int kind, int state);
/// The calculation window's study tabs: a blue tile numbered index + 1.
void NumberTile(QPainter& p, int index);
/// The calculation window's grid tabs: 0 a turning arrow, 1 an anchor block.
void GridTab(QPainter& p, int index);
/// The calculation window's bitmap scroll bar: 0 coloured thumb, 1 thumb, 2 channel, 3-5 left
/// arrow normal, pressed, disabled, 6-8 right arrow normal, pressed, disabled.
void ScrollBarPart(QPainter& p, int width, int height, int part);
/// Frame `frame` of `frames` of a wait window's clip, 64 x 64: 149 a four-bar linkage whose crank
/// turns, 4000 two gears turning, 4001 a sheet rising out of its folder, 4002 a sheet going into
/// the disk.
void WaitClip(QPainter& p, int clip, int frame, int frames);
/// A spring seen from the side in a cell of that size: a compression spring's open coils between
/// its ground ends, or a traction spring's close coils between its hooks.
void Spring(QPainter& p, int width, int height, bool traction);
/// Image `index` of the mechanism tree's 165 images on the 16-unit grid: three per object kind
/// (normal, selected, expanded) and the state overlays 123 (plain), 124 (error), 125 (friction)
/// and 163 (locked).
void TreeImage(QPainter& p, int index);
/// The drawing of the object kind whose normal tree image is `base`, alone (no selection nor
/// expansion mark), on the 16-unit grid.
void TreeKind(QPainter& p, int base);

}  // namespace pictures::drawings
