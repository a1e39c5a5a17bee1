// The CAD system's numeric codes and name forms that the add-in relies on: document types,
// length units, selection types, mate types, element codes, surface and curve kinds.
#pragma once

#include <string>
#include <string_view>

namespace tvk::cad {

/// Document types.
enum DocumentType : int { kDocPart = 1, kDocAssembly = 2 };

/// Length units of a document. Any other value counts as metres.
enum LengthUnit : int {
  kUnitMillimetre = 0,
  kUnitCentimetre = 1,
  kUnitMetre = 2,
  kUnitInch = 3,
  kUnitFoot = 4,
  kUnitFootInch = 5,
};

/// One row of the length-unit table: code, the short name used in assembly files and the
/// factor from that unit to metres.
struct LengthUnitInfo {
  int code;
  const char* name;
  double to_metres;
};

/// The row of a unit code; codes outside the table give the metre row.
const LengthUnitInfo& LengthUnitByCode(int code);
/// The row of a short name ("mm", "cm", "m", "in", "ft", "ft-in"); null when unknown.
const LengthUnitInfo* LengthUnitByName(std::string_view name);

/// Selection types: what a selected object is.
enum SelectionType : int {
  kSelEdge = 1,
  kSelFace = 2,
  kSelVertex = 3,
  kSelRefPlane = 4,
  kSelRefAxis = 5,
  kSelSketch = 9,
  kSelSketchSegment = 10,
  kSelSketchPoint = 11,
  kSelComponent = 20,
  kSelExtSketchSegment = 24,
  kSelExtSketchPoint = 25,
  kSelReferenceSurface = 27,
  kSelAttribute = 28,
  kSelMate = 29,
  kSelReferenceEdge = 51,
  kSelReferenceFace = 52,
};

/// Mate types.
enum MateType : int {
  kMateCoincident = 0,
  kMateConcentric = 1,
  kMatePerpendicular = 2,
  kMateParallel = 3,
  kMateTangent = 4,
  kMateDistance = 5,
  kMateAngle = 6,
  kMateCamFollower = 9,
  kMateGear = 10,
  kMateRackPinion = 13,
  kMateScrew = 17,
  kMateHinge = 22,
};

/// The word naming a mate type in assembly files ("coincident", "rack_pinion", ...); null for
/// a type outside the table.
const char* MateTypeName(int type);
/// The mate type of a word; -1 when unknown.
int MateTypeByName(std::string_view name);

/// Element codes: the kind of a mate entity or of recognised geometry.
enum ElementCode : int {
  kElemPoint = 0,
  kElemLine = 1,
  kElemCircle = 2,
  kElemPlane = 3,
  kElemCylinder = 4,
  kElemSphere = 5,
  kElemCone = 7,
  kElemNone = 13,
};

/// Kinds of analytic surfaces. A mesh surface has no analytic description.
enum class SurfaceKind : int { kPlane, kCylinder, kCone, kSphere, kTorus, kMesh };

/// Element code of a surface kind: plane 3, cylinder 4, cone 7, sphere 5, torus and mesh 13.
int ElementCodeOfSurface(SurfaceKind kind);

/// Kinds of edge and sketch curves. Ellipses and other curves come only from files.
enum class CurveKind : int { kLine, kCircle, kEllipse, kOther };

/// Element code of a curve kind: line 1, circle 2, ellipse and other curves 13.
int ElementCodeOfCurve(CurveKind kind);

/// Sketch segment types.
enum SketchSegmentType : int {
  kSegLine = 0,
  kSegArc = 1,
  kSegEllipse = 2,
  kSegSpline = 3,
  kSegText = 4,
  kSegParabola = 5,
};

/// Feature type names the add-in tests for.
inline constexpr const char* kFeatureComponent = "Reference";
inline constexpr const char* kFeatureMateGroup = "MateGroup";
inline constexpr const char* kFeatureAttribute = "Attribute";
inline constexpr const char* kFeatureSketch = "ProfileFeature";
inline constexpr const char* kFeatureRefPlane = "RefPlane";
inline constexpr const char* kFeatureRefAxis = "RefAxis";
inline constexpr const char* kFeatureBody = "Body";
inline constexpr const char* kFeatureCurveThroughPoints = "CurveInFile";

/// Type words of select-by-name calls.
inline constexpr const char* kSelectWordMate = "MATE";
inline constexpr const char* kSelectWordAttribute = "ATTRIBUTE";
inline constexpr const char* kSelectWordComponent = "COMPONENT";
inline constexpr const char* kSelectWordSketchSegment = "EXTSKETCHSEGMENT";
inline constexpr const char* kSelectWordSketchPoint = "EXTSKETCHPOINT";
inline constexpr const char* kSelectWordPlane = "PLANE";
inline constexpr const char* kSelectWordAxis = "AXIS";
inline constexpr const char* kSelectWordSketch = "SKETCH";

/// Number of appearance values (colour, lighting, transparency) at every level; a value of -1
/// in the first place means "not given".
inline constexpr int kAppearanceCount = 9;
/// Place of the transparency among them (red, green, blue, ambient, diffuse, specular,
/// shininess, transparency, emission): 0 opaque, 1 invisible.
inline constexpr int kAppearanceTransparency = 7;

/// Body operation that tells whether two bodies interfere (Body::Operations).
inline constexpr int kBodyOperationInterference = 15901;

}  // namespace tvk::cad
