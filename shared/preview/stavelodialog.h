// The file dialog with a preview pane: the picture and the description of the selected file
// drawn by a viewer, and a check box that shows or hides the pane.
#pragma once

#include "shared/preview/viewer.h"

#include <QFileDialog>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

/// The file dialog (Qt's own widgets, never the desktop's) with the "Aperçu" pane. Its state
/// is shared by every instance: the viewer, whether the preview is on, and the dialog widths
/// with and without the pane.
class CStaveloDialog : public QFileDialog {
  Q_OBJECT
 public:
  /// Control identifiers of the pane.
  static constexpr int IDC_TITLE = 5000, IDC_PICTURE = 5001, IDC_DESCRIPTION = 5002,
                       IDC_PREVIEW = 5003;

  /// The flags the dialog honours: the file chosen must exist, its folder must exist, and
  /// choosing an existing file to save over asks first. The read-only box (0x4) has no
  /// counterpart: the dialog shows none.
  static constexpr std::uint32_t kOverwritePrompt = 0x2, kPathMustExist = 0x800, kFileMustExist = 0x1000;

  /// open: an open dialog (else a save dialog). flags: the ones above, others ignored.
  /// filter: pairs "text|pattern|" ending in "|" ("Bitmaps (*.bmp)|*.bmp|All Files
  /// (*.*)|*.*||" when null).
  CStaveloDialog(bool open, const wchar_t* defaultExtension = nullptr,
                 const wchar_t* fileName = nullptr, std::uint32_t flags = 0,
                 const wchar_t* filter = nullptr, QWidget* parent = nullptr);

  /// The viewer of every dialog; it stays the caller's (null: none).
  static void SetViewer(CViewer* viewer) { m_pViewer = viewer; }
  /// Runs the dialog; QDialog::Accepted or Rejected.
  int DoModal();

  /// A new selection: the viewer reads the file, the picture and description follow.
  void OnSelChange(const QString& path);
  /// The check box: the pane and the width follow it.
  void OnPreviewToggled(bool on);
  /// With kPathMustExist, a file in a folder that does not exist is refused, naming the
  /// folder, and the dialog stays open.
  void accept() override;

  static CViewer* m_pViewer;
  static int m_showPreview;
  static int m_orgWidth;
  static int m_reducedWidth;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void ApplyWidth();
  /// The pane's width that shows every line of the text unwrapped (at least its own width).
  int PaneWidthFor(const QString& text) const;

  QWidget* m_pane;
  QCheckBox* m_check;
  QWidget* m_picture;
  QPlainTextEdit* m_description;
  QString m_path;
  bool m_pathMustExist = false;
};
