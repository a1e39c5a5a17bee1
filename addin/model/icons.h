// The icons of the mechanism tree: one strip of 165 pictures of 16 x 16 (three per object
// kind: normal, selected, expanded) with four state overlays, drawn by the picture set
// (Torvik 17769), and the choice of a model object's picture and overlay.
#pragma once

#include "calcwindow/calcul/condition_contract.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace torvik_10102006 {

class CTvkObject;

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
  /// The normal picture of an object of that kind (a link's, a load's ...); 0 for a kind
  /// without a picture of its own.
  static int GetKindImageIndex(int kind);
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
