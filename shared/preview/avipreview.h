// The previewer of AVI files and the wait window with its looping animation.
#pragma once

#include "shared/preview/viewer.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <filesystem>
#include <memory>
#include <string>

class CAviReader;
class QDialog;
class QTimer;
class QWidget;

/// The first frame of an AVI file, whatever codec of the build wrote it. False, with `image`
/// left null, for any other, damaged or truncated file.
bool ReadAviFirstFrame(const std::filesystem::path& path, QImage& image);

/// The viewer of AVI files: plays the selected file in a loop at the file's own rate, each
/// frame never larger than itself and centred in the rectangle. Other video formats have no
/// preview here.
class CAVIStaveloer : public CViewer {
 public:
  /// The rate of a file that announces none, in frames per second.
  static constexpr double kDefaultRate = 15.0;

  CAVIStaveloer();
  ~CAVIStaveloer() override;

  /// Stops any playback; remembers the path, or an empty path when the file cannot be read or
  /// is a folder.
  void SelChanged(const wchar_t* path) override;
  /// Returns 1 and leaves the text empty.
  int GetDescription(std::wstring& text) override;
  /// 0 without a readable frame. Otherwise draws the current frame fitted into rect and
  /// returns 1; the first drawing on a window starts the playback there (a timer at the
  /// file's rate that shows the next frame, the first again after the last).
  int DrawImage(QPainter* dc, const QRect* rect) override;
  /// The playback goes on in rect, without restarting; returns 0.
  int MoveImage(const QRect* rect) override;
  /// The timer's step: the next frame, or the first after the last; the window repainted.
  void ShowNextFrame();
  /// Milliseconds between frames while playing, else 0.
  int FrameInterval() const;
  /// Index of the frame shown, from 0.
  int FrameNumber() const { return m_frameNumber; }
  const std::wstring& Path() const { return m_path; }
  /// Where a frame of that size is drawn in rect: scale min(W / w, H / h, 1), centred.
  static QRect FittedRect(const QSize& frame, const QRect& rect);

 private:
  void Close();
  bool ReadNext();

  std::wstring m_path;
  std::unique_ptr<CAviReader> m_reader;
  std::unique_ptr<QTimer> m_timer;
  QPointer<QWidget> m_window;  // the window the playback draws in
  QRect m_rect;
  QImage m_frame;
  int m_frameNumber = 0;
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
