// Two small windows: the title tip that shows the whole text of a cell too narrow for it,
// over the cut text, and passes the mouse and keys on to the window below; and the picture
// that steps to its next image on each click.
#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QRect>

#include <vector>

namespace torvik_10102006 {

/// A borderless tip over a cell of its owner. It is shown only when the text does not fit
/// the cell; a mouse move out of the hover rectangle, a key or a button press hides it, and
/// the press or the key goes to the owner.
class CXTitleTip : public QLabel {
 public:
  /// The reference text measured when no character count is given.
  static const char* const kReference;
  /// The border's width, and the text's distance from it on the left and right.
  static constexpr int kBorder = 1, kInset = 2;
  /// The height of the text broken between words within `width` pixels.
  static int TextHeight(const QFontMetrics& metrics, const QString& text, int width);

  CXTitleTip();
  ~CXTitleTip() override;
  /// Attaches the tip to its owner (hidden).
  bool Create(QWidget* owner);
  /// Shows the text over `cell` (owner coordinates) when it does not fit there and a window
  /// of the program has the focus; `hover` is the rectangle that keeps it (the cell when
  /// null). `characters` > 0 limits the width to that many average characters; the height is
  /// then the text's broken between words within that width, so that it shows whole.
  void Show(const QRect& cell, const QString& text, int offset = 0, int characters = 0, const QRect* hover = nullptr);
  void Hide();
  QRect HoverRect() const { return m_hover; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<QWidget> m_owner;
  QRect m_hover;
};

/// A picture showing one of its images; each click shows the next, after the last the first.
class CStateImage : public QLabel {
 public:
  explicit CStateImage(int index = 0, QWidget* parent = nullptr);
  /// Appends an image; false for a null one.
  bool AddBitmap(const QPixmap& image);
  /// Shows the image of that index; the previous index.
  int SetIndex(int index);
  /// The index reduced to the images' number (kept), or as it is without images.
  int GetIndex();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ShowCurrent();
  int m_index;
  std::vector<QPixmap> m_images;
};

}  // namespace torvik_10102006
