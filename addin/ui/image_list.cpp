// The tree's image strip turned into Qt images.
#include "addin/ui/image_list.h"

#include "addin/model/icons.h"

#include <cstdint>

namespace torvik_10102006 {

// Builds the tree's icon strip on first use and cuts single pictures out of it as Qt images.
// TreeImage goes through TreeImageList, so whichever is called first pays for the building and
// later calls share that one list.
const CTvkImageList& TreeImageList()
{
  static const CTvkImageList list = [] {
    CTvkImageList built;
    CTvkIconManager::CreateImageList(built, 0xFF00FFu);
    return built;
  }();
  return list;
}

QImage TreeImage(int index)
{
  const CTvkImageList& list = TreeImageList();
  if (index < 0 || index >= static_cast<int>(list.images.size())) return {};
  QImage image(CTvkImageList::kSize, CTvkImageList::kSize, QImage::Format_ARGB32);
  const std::vector<std::uint32_t>& pixels = list.images[static_cast<std::size_t>(index)];
  for (int y = 0; y < CTvkImageList::kSize; ++y) {
    for (int x = 0; x < CTvkImageList::kSize; ++x) {
      // COLORREF pixels: 0x00BBGGRR.
      const std::uint32_t colour = pixels[static_cast<std::size_t>(y * CTvkImageList::kSize + x)];
      // The byte order is turned round here: 0x00102030 becomes red 0x30, green 0x20, blue 0x10.
      // The mask is compared on the whole value, so a near match stays opaque.
      image.setPixel(x, y,
                     colour == list.maskColour
                         ? qRgba(0, 0, 0, 0)
                         : qRgb(static_cast<int>(colour & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
                                static_cast<int>((colour >> 16) & 0xFFu)));
    }
  }
  return image;
}

}  // namespace torvik_10102006
