// Tree icons: the compiled-in picture strip and the choice of pictures and overlays.
#include "addin/model/icons.h"

#include "addin/services/model_context.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/tvkobject.h"

#include <cmath>

namespace torvik_10102006 {

namespace {

CTvkIconManager::StudyLockQuery& LockQuery()
{
  static CTvkIconManager::StudyLockQuery query;
  return query;
}

constexpr std::uint32_t Rgb(int r, int g, int b)
{
  return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

// A colour of the picture of an object kind (pictures of one kind share it).
std::uint32_t KindColour(int kindIndex)
{
  const double hue = std::fmod(kindIndex * 0.6180339887, 1.0) * 6.0;
  const int sector = static_cast<int>(hue);
  const double f = hue - sector;
  const int hi = 200, lo = 60;
  const int up = lo + static_cast<int>((hi - lo) * f);
  const int down = hi - static_cast<int>((hi - lo) * f);
  switch (sector) {
    case 0: return Rgb(hi, up, lo);
    case 1: return Rgb(down, hi, lo);
    case 2: return Rgb(lo, hi, up);
    case 3: return Rgb(lo, down, hi);
    case 4: return Rgb(up, lo, hi);
    default: return Rgb(hi, lo, down);
  }
}

using Picture = std::vector<std::uint32_t>;

void Fill(Picture& p, int x0, int y0, int x1, int y1, std::uint32_t colour)
{
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) p[static_cast<std::size_t>(y * 16 + x)] = colour;
  }
}

void Frame(Picture& p, int x0, int y0, int x1, int y1, std::uint32_t colour)
{
  Fill(p, x0, y0, x1, y0, colour);
  Fill(p, x0, y1, x1, y1, colour);
  Fill(p, x0, y0, x0, y1, colour);
  Fill(p, x1, y0, x1, y1, colour);
}

Picture DrawPicture(int index, std::uint32_t mask)
{
  Picture p(16 * 16, mask);
  const std::uint32_t dark = Rgb(40, 40, 40);
  switch (index) {
    case 123: return p;  // plain state: nothing drawn
    case 124:            // in error: a red cross
      for (int i = 8; i < 16; ++i) {
        Fill(p, i, i, i, i, Rgb(220, 0, 0));
        Fill(p, 23 - i, i, 23 - i, i, Rgb(220, 0, 0));
      }
      return p;
    case 125:  // friction: an orange disc in the lower corner
      for (int y = 9; y < 16; ++y) {
        for (int x = 9; x < 16; ++x) {
          if ((x - 12) * (x - 12) + (y - 12) * (y - 12) <= 9) Fill(p, x, y, x, y, Rgb(240, 140, 0));
        }
      }
      return p;
    case 163:  // locked study: a padlock
      Frame(p, 10, 7, 14, 10, dark);
      Fill(p, 9, 10, 15, 15, Rgb(200, 160, 0));
      Frame(p, 9, 10, 15, 15, dark);
      return p;
    default: break;
  }
  const int kind = index / 3;
  const int variant = index % 3;
  const std::uint32_t colour = KindColour(kind);
  Fill(p, 2, 2, 13, 13, colour);
  Frame(p, 2, 2, 13, 13, dark);
  // Each kind carries its number as a pattern of dots, so that pictures differ.
  for (int bit = 0; bit < 6; ++bit) {
    if ((kind >> bit) & 1) Fill(p, 4 + (bit % 3) * 3, 5 + (bit / 3) * 4, 5 + (bit % 3) * 3, 6 + (bit / 3) * 4, dark);
  }
  if (variant == 1) Frame(p, 0, 0, 15, 15, Rgb(0, 0, 255));          // selected
  if (variant == 2) Fill(p, 5, 12, 10, 15, Rgb(255, 255, 255));      // expanded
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
