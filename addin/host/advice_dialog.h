// The advice dialog: an item's rich-text page beside its pictures, which the user leafs
// through, or its video; the default picture when it has neither.
#pragma once

#include "addin/services/advice.h"
#include "shared/layout/dlglayout.h"

#include <memory>
#include <string>

class CAVIStaveloer;
class CButtonST;
class CPicture;
class CRichEditCtrlEx;
class QPushButton;

namespace torvik_10102006 {

/// Dialog 17866, "Conseils". Controls carry their identifiers as object names; the page
/// grows with the dialog and its size is kept under "AdviceDialog" ("CX", "CY").
class CAdviceDlg : public CResizingDialog {
 public:
  enum Control : int { kOk = 1, kFrame = 1051, kPrevious = 1272, kNext = 1178, kPage = 1271 };
  static constexpr const wchar_t* kSettingsKey = L"Software\\Brano\\Torvik SolidWorks\\AdviceDialog";
  /// The default picture, an image of the add-in's own resources.
  static constexpr const wchar_t* kDefaultImage = L"IDR_ADVICEIMG";

  explicit CAdviceDlg(QWidget* parent = nullptr);
  ~CAdviceDlg() override;

  /// The item to show and the folder its files lie in; before the dialog is shown.
  void SetItem(const std::wstring& folder, const CAdviceItem* item);

  /// Picture navigation (buttons 1272 and 1178): nothing at either end.
  void OnPrevious();
  void OnNext();
  /// The index of the picture shown, -1 before any.
  int GetPictureIndex() const { return m_nPicture; }
  /// Whether the default picture is shown.
  bool ShowsDefaultImage() const { return m_bDefault; }
  /// Whether the video's viewer is shown.
  bool ShowsVideo() const { return m_video != nullptr; }
  /// The video's viewer (named "video"): fitted into the frame 1051's place, which it hides,
  /// once a readable video is shown.
  QWidget* VideoViewer() const { return m_viewer; }
  /// Draws the picture or the video's first frame into the frame's rectangle.
  void DrawMedia(QPainter& painter, const QRect& rect) const;

  /// Shows the item modally, parentless; the advice viewer of the add-in.
  static bool Show(const std::wstring& folder, const CAdviceItem& item);

 protected:
  bool OnInitDialog() override;
  void done(int result) override;
  /// After the base sizing, the video's viewer is fitted again into the frame's place.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LoadPage();
  bool LoadPicture(int index);
  void LoadDefaultImage();
  void SaveSize();

  std::wstring m_folder;
  const CAdviceItem* m_item = nullptr;
  std::unique_ptr<CPicture> m_picture;
  std::unique_ptr<CAVIStaveloer> m_video;
  int m_nPicture = -1;
  bool m_bDefault = false;
  bool m_bSizeSaved = false;
  CRichEditCtrlEx* m_page = nullptr;
  QWidget* m_frame = nullptr;
  QWidget* m_viewer = nullptr;
  CButtonST* m_previous = nullptr;
  CButtonST* m_next = nullptr;
};

}  // namespace torvik_10102006
