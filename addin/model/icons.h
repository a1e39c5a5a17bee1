// The icons of the mechanism tree: one strip of 165 pictures of 16 x 16 (three per object
// kind: normal, selected, expanded) with four state overlays, and the choice of a model
// object's picture and overlay.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace torvik_10102006 {

class CTvkObject;

/// An image list: pictures of 16 x 16 COLORREF pixels (0x00BBGGRR), row by row, with a mask
/// colour (pixels of that colour are transparent) and overlays by number.
struct CTvkImageList {
  static constexpr int kSize = 16;
  std::vector<std::vector<std::uint32_t>> images;
  std::uint32_t maskColour = 0;
  int growth = 0;
  std::map<int, int> overlays;  ///< overlay number -> image index
};

/// Icon indexes and overlays of model objects.
class CTvkIconManager {
 public:
  static constexpr int kImageCount = 165;
  static constexpr int kBitmapResource = 17769;

  virtual ~CTvkIconManager() = default;

  /// Fills the list from the compiled-in strip, growth 1, the given mask colour, and
  /// declares overlays 1 (image 123), 2 (124), 3 (125) and 5 (163).
  static bool CreateImageList(CTvkImageList& list, std::uint32_t maskColour);
  /// The 165 pictures of the strip as a row of 2640 x 16 pixels, drawn on the mask colour.
  static std::vector<std::uint32_t> BuildStrip(std::uint32_t maskColour);
  static int GetImageIndex(const CTvkObject* object);
  static int GetSelectedImageIndex(const CTvkObject* object) { return GetImageIndex(object) + 1; }
  static int GetExpandedImageIndex(const CTvkObject* object) { return GetImageIndex(object) + 2; }
  /// 2 in error; a study 5 when locked, else 1; a link 3 with friction, else 1; others 1.
  static int GetStateOverlay(const CTvkObject* object);

  /// Tells whether a study (object type 61) is locked by its password; the studies install
  /// it. Without one no study counts as locked.
  using StudyLockQuery = std::function<bool(const CTvkObject&)>;
  static void SetStudyLockQuery(StudyLockQuery query);
};

}  // namespace torvik_10102006
