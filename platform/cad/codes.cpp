// Tables of the CAD codes: length units and mate type words.
#include "platform/cad/codes.h"

#include <iterator>

namespace tvk::cad {
namespace {

// LengthUnitByCode falls back on index 2 of this table, so metres must stay the third row. The
// feet-and-inches row carries the inch factor: 12 of that unit give 12 * 0.0254 = 0.3048 m.
constexpr LengthUnitInfo kUnits[] = {
    {kUnitMillimetre, "mm", 0.001}, {kUnitCentimetre, "cm", 0.01}, {kUnitMetre, "m", 1.0},
    {kUnitInch, "in", 0.0254},      {kUnitFoot, "ft", 0.3048},     {kUnitFootInch, "ft-in", 0.0254},
};

struct MateWord {
  int type;
  const char* word;
};
// Type codes have gaps (6 is followed by 9), so rows are found by matching the type, not by index.
constexpr MateWord kMateWords[] = {
    {kMateCoincident, "coincident"},      {kMateConcentric, "concentric"},
    {kMatePerpendicular, "perpendicular"}, {kMateParallel, "parallel"},
    {kMateTangent, "tangent"},             {kMateDistance, "distance"},
    {kMateAngle, "angle"},                 {kMateCamFollower, "cam_follower"},
    {kMateGear, "gear"},                   {kMateRackPinion, "rack_pinion"},
    {kMateScrew, "screw"},                 {kMateHinge, "hinge"},
};

}  // namespace

const LengthUnitInfo& LengthUnitByCode(int code) {
  for (const auto& u : kUnits) {
    if (u.code == code) return u;
  }
  return kUnits[2];
}

const LengthUnitInfo* LengthUnitByName(std::string_view name) {
  for (const auto& u : kUnits) {
    // Compares the whole text, case included: "MM" finds nothing. The returned pointer refers to
    // the static table, so the caller must not free it.
    if (name == u.name) return &u;
  }
  return nullptr;
}

const char* MateTypeName(int type) {
  for (const auto& m : kMateWords) {
    if (m.type == type) return m.word;
  }
  return nullptr;
}

int MateTypeByName(std::string_view name) {
  for (const auto& m : kMateWords) {
    if (name == m.word) return m.type;
  }
  // Zero cannot mean unknown here, because it is the coincident type.
  return -1;
}

int ElementCodeOfSurface(SurfaceKind kind) {
  switch (kind) {
    case SurfaceKind::kPlane: return kElemPlane;
    case SurfaceKind::kCylinder: return kElemCylinder;
    case SurfaceKind::kCone: return kElemCone;
    case SurfaceKind::kSphere: return kElemSphere;
    // Callers must compare with kElemNone, not test for zero: zero is kElemPoint.
    default: return kElemNone;
  }
}

int ElementCodeOfCurve(CurveKind kind) {
  switch (kind) {
    case CurveKind::kLine: return kElemLine;
    case CurveKind::kCircle: return kElemCircle;
    default: return kElemNone;
  }
}

}  // namespace tvk::cad
