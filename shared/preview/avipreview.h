// The previewer of AVI files and the wait window with its looping animation.
#pragma once

#include "shared/preview/viewer.h"

#include <QImage>
#include <filesystem>
#include <string>

class QDialog;

/// The first frame of an AVI file of uncompressed 24-bit frames (as `CAVIGenerator` writes
/// them). False, with `image` left null, for any other or damaged file; every size read is
/// checked against the bytes present.
bool ReadAviFirstFrame(const std::filesystem::path& path, QImage& image);

/// The viewer of AVI files: draws the first frame of the selected file, never larger than
/// the frame itself, centred in the rectangle. Other video formats have no preview here.
class CAVIStaveloer : public CViewer {
 public:
  CAVIStaveloer();
  ~CAVIStaveloer() override;

  /// Remembers the path; an empty path when the file cannot be read or is a folder.
  void SelChanged(const wchar_t* path) override;
  /// Returns 1 and leaves the text empty.
  int GetDescription(std::wstring& text) override;
  /// 0 without a readable frame; otherwise draws it and returns 1.
  int DrawImage(QPainter* dc, const QRect* rect) override;
  const std::wstring& Path() const { return m_path; }
  /// Where a frame of that size is drawn in rect: scale min(W / w, H / h, 1), centred.
  static QRect FittedRect(const QSize& frame, const QRect& rect);

 private:
  std::wstring m_path;
  QImage m_frame;
};

/// A modeless window with a looping animation shown during long operations. Nested waits
/// share one window: the first object shows it, the one that ends the last wait closes it.
class CWaitAVIWnd {
 public:
  /// Texts of the kinds: 0 building the mechanism, 1 rebuilding it, 4 loading a file, 5
  /// saving a file, any other an operation in progress. A caption replaces the kind's text.
  CWaitAVIWnd(QWidget* parent = nullptr, int kind = 1000, const wchar_t* caption = nullptr);
  ~CWaitAVIWnd();
  CWaitAVIWnd(const CWaitAVIWnd&) = delete;
  CWaitAVIWnd& operator=(const CWaitAVIWnd&) = delete;

  /// The text of a kind.
  static std::wstring KindText(int kind);
  /// The shared window while a wait is in progress, else null.
  static QDialog* Window();
  /// Number of waits in progress.
  static int Count();
};
