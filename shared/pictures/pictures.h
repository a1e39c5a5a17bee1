// The picture set of every program of the system: the icons of the buttons and windows, the
// bitmaps of the dialogs, the cursors, the image lists and the animation, each looked up by
// the program that owns it and its number. Numbers are each program's own: 128 is Curvano's
// program icon and Parlux's too, two different pictures. Everything is drawn by this library
// with QPainter, in one style: flat colours with round ends on a 16-unit grid, so that every
// icon reads at 16 x 16 and at 32 x 32.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QSize>

#include <vector>

class QAbstractButton;
class QTimer;

namespace pictures {

/// The program whose numbers a picture belongs to.
enum class PictureOwner { Curvano, Rerero, Parlux, Kinomat, Torvik, Stavelo };

/// What a number names.
enum class PictureKind {
  Icon,       ///< an icon, drawn at 16 x 16 and 32 x 32
  Bitmap,     ///< a picture of one size
  Cursor,     ///< a mouse cursor (32 x 32 with its hot spot)
  ImageList,  ///< a row of images of one size, the list's images in order
  Animation,  ///< frames played in a loop
};

/// One line of the set's table.
struct PictureInfo {
  PictureOwner owner;
  int id;
  PictureKind kind;
  QSize size;   ///< of one image (icons: 32 x 32, their largest size)
  int count;    ///< images of an image list, frames of an animation, else 1
  const char* meaning;
};

/// Every picture of the set, by owner then number.
const std::vector<PictureInfo>& PictureTable();
/// The line of that number, or null for a number the owner does not use.
const PictureInfo* FindPicture(PictureOwner owner, int id);
/// "Curvano", "Rerero", "Parlux", "Kinomat", "Torvik" or "Stavelo" (the shared library).
const char* OwnerName(PictureOwner owner);

/// The icon of that number at 16 x 16 and 32 x 32; a null icon when the number is no icon.
QIcon Icon(PictureOwner owner, int id);
/// The picture of that number at its size: a bitmap, an icon at 32 x 32 (or `size` when given),
/// a cursor's picture, an image list's images side by side, an animation's first frame. A null
/// pixmap for an unknown number.
QPixmap Bitmap(PictureOwner owner, int id, int size = 0);
/// The same picture as an image, drawn without the window system (for files written where no
/// screen is at hand).
QImage BitmapImage(PictureOwner owner, int id);
/// The cursor of that number; the arrow for a number that is no cursor. The programs' hand
/// cursors are the platform's pointing hand (the user's cursor theme draws it); the set's
/// drawing of the hand is its picture (`Bitmap`).
QCursor Cursor(PictureOwner owner, int id);
/// Whether the number names a cursor of the set.
bool IsCursor(PictureOwner owner, int id);
/// The images of an image list, in order; empty for a number that is no image list.
QList<QPixmap> ImageList(PictureOwner owner, int id);
/// The frames of an animation, in order; empty for a number that is no animation.
QList<QPixmap> AnimationFrames(PictureOwner owner, int id);
/// The time each frame of an animation is shown, in milliseconds.
int AnimationInterval(PictureOwner owner, int id);

/// The hand cursor of each program, for the icon buttons its windows point at (Torvik 17848,
/// Kinomat 3060, Curvano 143, Rerero 110, Parlux 140; the shared library has none: 0).
int HandCursorId(PictureOwner owner);
/// That hand cursor, for the buttons whose window gives them the hand.
QCursor HandCursor(PictureOwner owner);

/// Gives the button its icons (normal, other state, disabled; 0 = none, the other and
/// disabled states then show the normal one). On an icon button (`CButtonST`) the three states
/// are kept apart. The cursor is left as it is: a window that gives the button the hand sets it
/// itself (`HandCursor`). False for a null button or when the normal number is no icon.
bool SetButtonPicture(QAbstractButton* button, PictureOwner owner, int normal, int other = 0, int disabled = 0);

/// A label that plays an animation of the set in a loop while told to play, and shows the
/// first frame when stopped.
class CAnimatedPicture : public QLabel {
 public:
  explicit CAnimatedPicture(QWidget* parent = nullptr);
  /// Takes the frames of that animation (false for a number that is none) and shows frame 0.
  bool SetAnimation(PictureOwner owner, int id);
  void Play();
  void Stop();
  bool IsPlaying() const;
  int CurrentFrame() const { return m_frame; }
  int FrameCount() const { return static_cast<int>(m_frames.size()); }

 private:
  void ShowFrame(int frame);

  QList<QPixmap> m_frames;
  QTimer* m_timer;
  int m_frame = 0;
};

}  // namespace pictures
