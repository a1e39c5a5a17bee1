// Tree icons: the picture set's strip 17769 as the list's pictures, and the choice of pictures and overlays.
#include "addin/model/icons.h"

#include "addin/services/model_context.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/tvkobject.h"

#include "shared/pictures/pictures.h"

#include <QImage>

namespace torvik_10102006 {

namespace {

CTvkIconManager::StudyLockQuery& LockQuery()
{
  static CTvkIconManager::StudyLockQuery query;
  return query;
}

using Picture = std::vector<std::uint32_t>;

// The tree's strip as the picture set draws it (Torvik 17769), drawn once.
const QImage& SetStrip()
{
  static const QImage strip =
      pictures::BitmapImage(pictures::PictureOwner::Torvik, CTvkIconManager::kBitmapResource)
          .convertToFormat(QImage::Format_ARGB32);
  return strip;
}

// Image `index` of the strip on the mask colour, as COLORREF pixels (0x00BBGGRR): pixels
// mostly covered keep their colour, the others show the mask. A drawn pixel that happens to
// have the mask colour is moved by one step of red so that it is not taken for the mask.
Picture DrawPicture(int index, std::uint32_t mask)
{
  Picture p(16 * 16, mask);
  const QImage& strip = SetStrip();
  if (strip.width() < (index + 1) * 16 || strip.height() < 16) return p;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const QRgb pixel = strip.pixel(index * 16 + x, y);
      if (qAlpha(pixel) < 128) continue;
      std::uint32_t colour = static_cast<std::uint32_t>(qRed(pixel)) | (static_cast<std::uint32_t>(qGreen(pixel)) << 8) |
                             (static_cast<std::uint32_t>(qBlue(pixel)) << 16);
      if (colour == mask) colour ^= 1u;
      p[static_cast<std::size_t>(y * 16 + x)] = colour;
    }
  }
  return p;
}

int ImageByKind(int kind)
{
  struct Row {
    int first, last, image, step;
  };
  static const Row kRows[] = {
      {3, 3, 3, 0},     {4, 4, 6, 0},     {5, 5, 9, 0},     {9, 13, 15, 3},   {14, 14, 33, 0},  {15, 15, 30, 0},
      {16, 23, 36, 3},  {26, 32, 66, 3},  {33, 34, 111, 3}, {35, 37, 87, 3},  {38, 38, 99, 0},  {39, 39, 96, 0},
      {40, 42, 102, 3}, {43, 43, 117, 0}, {80, 80, 117, 0}, {44, 44, 120, 0}, {66, 68, 120, 0}, {79, 79, 120, 0},
      {48, 48, 141, 0}, {51, 51, 129, 0}, {78, 78, 129, 0}, {52, 52, 126, 0}, {56, 57, 60, 3},  {60, 60, 147, 0},
      {61, 61, 138, 0}, {81, 81, 138, 0}, {64, 65, 150, 3}, {73, 74, 156, 3},
  };
  for (const Row& row : kRows) {
    if (kind >= row.first && kind <= row.last) return row.image + (kind - row.first) * row.step;
  }
  return 0;
}

}  // namespace

std::vector<std::uint32_t> CTvkIconManager::BuildStrip(std::uint32_t maskColour)
{
  std::vector<std::uint32_t> strip(static_cast<std::size_t>(kImageCount * 16 * 16), maskColour);
  for (int index = 0; index < kImageCount; ++index) {
    const Picture picture = DrawPicture(index, maskColour);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        strip[static_cast<std::size_t>(y * kImageCount * 16 + index * 16 + x)] = picture[static_cast<std::size_t>(y * 16 + x)];
      }
    }
  }
  return strip;
}

bool CTvkIconManager::CreateImageList(CTvkImageList& list, std::uint32_t maskColour)
{
  list.images.clear();
  list.maskColour = maskColour;
  list.growth = 1;
  for (int index = 0; index < kImageCount; ++index) list.images.push_back(DrawPicture(index, maskColour));
  list.overlays = {{1, 123}, {2, 124}, {3, 125}, {5, 163}};
  return true;
}

int CTvkIconManager::GetImageIndex(const CTvkObject* object)
{
  if (object == nullptr) return 0;
  const int kind = object->GetKind();
  if (kind == kTypePart) {
    CMechanism* mechanism = CurrentModelContext().mechanism;
    if (mechanism == nullptr) return 132;
    CColPart& parts = mechanism->GetParts();
    return parts.GetCount() == 0 || parts.GetAt(0) == object ? 132 : 12;
  }
  return ImageByKind(kind);
}

int CTvkIconManager::GetKindImageIndex(int kind) { return ImageByKind(kind); }

int CTvkIconManager::GetStateOverlay(const CTvkObject* object)
{
  if (object == nullptr) return 1;
  if (object->GetErrorFlags() != 0) return 2;
  if (object->GetType() == kTypeStudy) {
    const auto& query = LockQuery();
    return query && query(*object) ? 5 : 1;
  }
  if (object->GetType() == kTypeLink) {
    const auto* link = dynamic_cast<const CLink*>(object);
    if (link != nullptr && (link->GetDryFriction() != 0.0 || link->GetViscousFriction() != 0.0)) return 3;
    return 1;
  }
  return 1;
}

void CTvkIconManager::SetStudyLockQuery(StudyLockQuery query)
{
  LockQuery() = std::move(query);
}

}  // namespace torvik_10102006
