// Three small controls of the add-in's dialogs: an edit painted with a coloured background
// while active, a picture loaded from a file or a resource, and a text area that does not
// keep the keyboard focus.
#pragma once

#include <QImage>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QTextEdit>
#include <string>

class QPainter;

/// An edit painted with a coloured background while "active" (the field the user must fill
/// or correct). Colours are 0x00BBGGRR values; pink 8684287 (red 255, green 130, blue 132)
/// at first.
class CColorEdit : public QLineEdit {
  Q_OBJECT
 public:
  static constexpr unsigned kDefaultColour = 8684287;

  explicit CColorEdit(QWidget* parent = nullptr);

  /// Changes the state and repaints at once when it changes; returns the previous state.
  bool SetActive(bool active);
  bool IsActive() const { return m_active; }
  /// The background colour of the active state.
  void SetColor(unsigned colour);
  unsigned GetColor() const { return m_colour; }
  CColorEdit& operator=(const wchar_t* text);
  std::wstring GetText() const { return text().toStdWString(); }
  /// The background drawn now.
  QColor Background() const;

 private:
  void ApplyBackground();
  unsigned m_colour = kDefaultColour;
  bool m_active = true;
};

/// A picture read from a file or from a resource, drawn at its natural size (its physical
/// size at the device's resolution) or at a given size or zoom.
class CPicture {
 public:
  CPicture() = default;
  virtual ~CPicture();
  CPicture(const CPicture&) = default;
  CPicture& operator=(const CPicture&) = default;

  /// Reads an image file (any format Qt reads); true on success. A failure leaves no picture.
  bool Load(const std::wstring& path);
  /// The module whose resources the next resource load uses (empty: the program's).
  void SetModuleName(const std::wstring& name) { m_moduleName = name; }
  /// Reads the resource ":/<module>/<type>/<name>" (":/<type>/<name>" without module) from
  /// the Qt resources; true on success, no picture on failure.
  bool Load(const std::wstring& resourceName, const std::wstring& resourceType);
  bool IsLoaded() const { return !m_image.isNull(); }

  /// Draws at (0, 0), at p, at p with size s, or zoomed; false without a picture.
  bool Draw(QPainter* dc) const;
  bool Draw(QPainter* dc, const QPoint& p) const;
  bool Draw(QPainter* dc, const QPoint& p, const QSize& s) const;
  bool Draw(QPainter* dc, double zoom) const;
  bool Draw(QPainter* dc, const QPoint& p, double zoom) const;
  /// The natural size on the device: hundredths of millimetres x pixels per inch / 2540.
  QSize GetSize(const QPainter* dc) const;
  /// The picture's size in hundredths of millimetres.
  QSize HimetricSize() const;

 private:
  bool LoadFromBuffer(const QByteArray& bytes);
  QImage m_image;
  std::wstring m_moduleName;
};

/// A read-only text area that gives the keyboard focus back unless `m_bAllowFocus` is set.
class CRichEditCtrlEx : public QTextEdit {
  Q_OBJECT
 public:
  explicit CRichEditCtrlEx(QWidget* parent = nullptr);
  int m_bAllowFocus = 0;

 protected:
  void focusInEvent(QFocusEvent* e) override;

 private:
  QPointer<QWidget> m_previousFocus;
};
