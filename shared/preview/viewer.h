// Previewers of files chosen by the user: the abstract viewer that the file dialog and the
// hover tips draw through, and the viewer of curve files.
#pragma once

#include "shared/splines/splinebase.h"
#include "shared/tables/tvktable.h"

#include <QRect>
#include <QRgb>
#include <string>

class QPainter;

/// A previewer of one kind of file: reads a selected file, describes it and draws a picture.
class CViewer {
 public:
  virtual ~CViewer() = default;
  /// A new file is selected: read it for preview.
  virtual void SelChanged(const wchar_t* path) = 0;
  /// A text describing the file; returns non-zero.
  virtual int GetDescription(std::wstring& text) = 0;
  /// Draws the preview into rect; returns non-zero when the preview draws there.
  virtual int DrawImage(QPainter* dc, const QRect* rect) = 0;
  /// Moves a preview window to rect; nothing here (0).
  virtual int MoveImage(const QRect* rect) { return 0; }
};

/// The viewer of curve files: the number of points, smoothing, periodicity, unit and bounds
/// as description, and the curve drawn in red over a dotted green grid. A missing file is
/// described by text 2000 ("Le fichier n'est pas trouvé !"); one that exists but is refused
/// by the line where the reader stopped and why, so the user can mend it.
class CCurveViewer : public CViewer {
 public:
  /// Colours of the picture.
  static constexpr QRgb kCurveColour = qRgb(255, 0, 0);
  static constexpr QRgb kGridColour = qRgb(0, 128, 0);

  CCurveViewer();
  ~CCurveViewer() override;

  void SelChanged(const wchar_t* path) override;
  int GetDescription(std::wstring& text) override;
  int DrawImage(QPainter* dc, const QRect* rect) override;

  bool HasData() const { return m_data != 0; }
  CTvkTable& Table() { return m_table; }

 private:
  CTvkTable m_table;
  std::wstring m_unit;
  int m_data = 0;
  spl_type m_kind = SPL_CUBIC;
  bool m_periodic = false;
  // Why the file selected, which exists, is not previewed; empty when it is, or is missing.
  std::wstring m_refusal;
};

/// A Stavelo resource text with its one "%d" or "%s" replaced by the argument.
std::wstring StaveloText(unsigned id, const std::wstring& argument = {});
