// What an assembly file holds, as plain records: parts made by generators, sub-assemblies,
// placed components, configurations, mates, curves through points, attributes and streams.
// The reader fills them, the in-memory model is built from them and the writer saves them
// back.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cad/interfaces.h"

namespace tvk::cad {

struct BodyGeom;

/// A "not given" appearance: -1 everywhere.
Appearance NoAppearance();
/// True when the first value is not -1.
bool HasAppearance(const Appearance& a);

struct HoleDef {
  std::string name;
  double x = 0, y = 0, radius = 0;
};

/// One solid by its generator: kind and numbers by name (the table of generators fixes which
/// numbers each kind takes), plus a profile and holes for the extruded kinds.
struct GeneratorDef {
  std::string kind;
  std::vector<std::pair<std::string, double>> numbers;
  std::vector<std::array<double, 2>> points;
  std::vector<HoleDef> holes;
  std::vector<std::array<double, 9>> triangles;  // mesh: three corners each
  double Number(const std::string& name, double fallback = 0) const;
};

struct BodyDef {
  std::string name;
  GeneratorDef generator;
  Placement placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  Appearance appearance = NoAppearance();
  std::vector<std::pair<std::string, Appearance>> face_appearances;
  /// A body read from a STEP file: its exact geometry in its part's coordinates, taking the
  /// generator's place (the placement is then the identity). Never written to an assembly file.
  std::shared_ptr<const BodyGeom> imported;
};

struct PlaneDef {
  std::string name;
  Vec3 origin{}, normal{0, 0, 1}, x_dir{1, 0, 0};
};

struct AxisDef {
  std::string name;
  Vec3 start{}, end{0, 0, 1};
};

struct SketchLineDef {
  int id = 0;
  std::array<double, 2> start{}, end{};
};
struct SketchArcDef {
  int id = 0;
  std::array<double, 2> centre{}, start{}, end{};
  bool clockwise = false;
  bool full = false;  // a whole circle through start
};
struct SketchPointDef {
  int id = 0;
  std::array<double, 2> at{};
};

struct SketchDef {
  std::string name;
  Vec3 origin{}, x_dir{1, 0, 0}, y_dir{0, 1, 0};
  std::vector<SketchLineDef> lines;
  std::vector<SketchArcDef> arcs;
  std::vector<SketchPointDef> points;
};

struct MassDef {
  bool given = false;
  double mass = 0;
  Vec3 centre{};
  std::array<double, 6> inertia{};  // Ixx, Iyy, Izz, Ixy, Ixz, Iyz about the centre
};

/// Density of steel, kg/m3: that of a part whose file gives none.
inline constexpr double kSteelDensity = 7800;

struct PartConfigDef {
  std::string name;
  Appearance appearance = NoAppearance();
  MassDef mass;
  double density = 0;  // kg/m3; 0: the part's
};

/// Reference geometry and sketches of a part or an assembly.
struct ReferenceDefs {
  std::vector<PlaneDef> planes;
  std::vector<AxisDef> axes;
  std::vector<SketchDef> sketches;
};

inline PartConfigDef MakePartConfig(std::string name) {
  PartConfigDef c;
  c.name = std::move(name);
  return c;
}

struct PartDef {
  std::string name;
  std::vector<BodyDef> bodies;
  ReferenceDefs references;
  MassDef mass;
  double density = kSteelDensity;  // kg/m3, for masses computed from the bodies
  Appearance appearance = NoAppearance();
  std::vector<PartConfigDef> configurations;  // at least one after reading
};

/// The state of a component that a configuration may change.
struct ComponentState {
  Placement placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};  // in its parent
  bool suppressed = false;
  bool hidden = false;
  std::string configuration;  // of its part or sub-assembly; empty: the first
};

struct ComponentDef {
  std::string name;      // "Bielle-1"
  bool is_assembly = false;
  std::string model;     // part or sub-assembly name
  ComponentState state;
  Appearance appearance = NoAppearance();
};

struct MateDef {
  std::string name;
  int type = 0;
  std::vector<std::string> entities;  // "Comp-1#face", "Sub-1/Pin-3#hole_a", "Comp-1#Esquisse1/3"
  std::vector<double> values;         // in the document's length unit
  std::optional<bool> flag;
  bool suppressed = false;
};

struct AssemblyDef {
  std::string name;
  std::vector<ComponentDef> components;
  std::vector<MateDef> mates;
  std::vector<std::string> child_order;  // empty: the order of components
  ReferenceDefs references;
};

/// A configuration of the top document: changes to components by path ("Sub-1/Pin-3").
struct ConfigurationDef {
  std::string name;
  struct Override {
    std::string component;
    std::optional<Placement> placement;
    std::optional<bool> suppressed;
    std::optional<bool> hidden;
    std::optional<std::string> configuration;
  };
  std::vector<Override> overrides;
};

struct AttributeDefRecord {
  std::string name;
  std::string definition;
  std::string entity;  // entity reference as in mates
  std::vector<std::pair<std::string, double>> parameters;
};

struct StreamRecord {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

/// A curve through XYZ points of the document ("Courbe1"), in the document's coordinates
/// (metres), at least two points.
struct CurveDef {
  std::string name;
  std::vector<Vec3> points;
};

/// The STEP file an assembly file refers to: its parts, sub-assemblies and geometry come from
/// there, the file holds the rest (components, mates, studies).
struct StepSource {
  std::string file;    // as written: relative to the assembly file's folder, "/" steps
  std::string sha256;  // of the STEP file's bytes, 64 lowercase hexadecimal digits
  std::string path;    // where it was read from, absolute (not written)
  /// What the reading left out, one line each, said when the document opens (not written).
  std::vector<std::string> notices;
  /// The files the STEP file keeps parts in, as it names them (relative to its folder), that
  /// were read with it: the hash covers them too (not written).
  std::vector<std::string> external_files;
};

/// A whole file: an assembly (type 2) or a single part (type 1, `part` holds it).
struct DocumentDef {
  std::optional<StepSource> step;  // parts and sub-assemblies come from a STEP file
  int type = kDocAssembly;
  int length_unit = kUnitMetre;
  Appearance appearance = NoAppearance();
  std::vector<PartDef> parts;
  std::vector<AssemblyDef> assemblies;  // sub-assemblies
  AssemblyDef top;                      // components, mates, references of the document
  PartDef part;                         // type 1 only
  std::vector<ConfigurationDef> configurations;  // at least one after reading
  std::string active_configuration;
  std::vector<CurveDef> curves;  // in feature-tree order
  std::vector<AttributeDefRecord> attributes;
  std::vector<StreamRecord> streams;
  // The document's update stamp when it was saved: it goes on from there once the file is
  // opened again, so that a program that stored it sees whether the model changed since.
  std::int64_t update_stamp = 1;
};

/// Why the reader refuses a name (a component's, a mate's, a configuration's...): empty when
/// it takes it. Not empty, no # @ / < > ", no control character, UTF-8 text.
std::string NameRefusal(const std::string& name);
/// Why the reader refuses a component's name: the rules of every name, then the CAD form of
/// a base name, a hyphen and an instance number of 1 to 9 digits ("Bielle-1").
std::string ComponentNameRefusal(const std::string& name);

/// Reads an assembly file's text. On failure answers nothing and puts into *error a message
/// that starts with the key path of the fault ("components[1].placement.x_dir: ...").
std::optional<DocumentDef> ParseAssemblyText(const std::string& text, std::string* error);
/// Reads a file from disk (as ParseAssemblyText; a file that cannot be read gives "(file): ").
std::optional<DocumentDef> ReadAssemblyFile(const std::string& path, std::string* error);
/// The canonical text of a definition: fixed key order, two-space indent, numbers in the
/// shortest form that reads back to the same double, final line feed.
std::string WriteAssemblyText(const DocumentDef& def);
/// Writes the canonical text through a temporary file renamed into place; false with the
/// reason in *error, and nothing written, when the text would not read back (a file that
/// would not open again). Temporaries of earlier saves of the file whose process is gone are
/// removed first.
bool WriteAssemblyFile(const DocumentDef& def, const std::string& path, std::string* error);

/// The current version of the format; files of a newer version are refused.
inline constexpr int kAssemblyFormatVersion = 1;
/// Deepest nesting of arrays and objects a file may have.
inline constexpr int kMaxNesting = 64;
/// Deepest nesting of sub-assemblies, and most component instances a document may make.
inline constexpr int kMaxAssemblyDepth = 32;
inline constexpr int kMaxComponentInstances = 100000;
/// Largest profiles and meshes: enough for any stand-in part, small enough that building and
/// tessellating them stays quick.
inline constexpr size_t kMaxProfilePoints = 1000;
inline constexpr size_t kMaxProfileHoles = 100;
inline constexpr size_t kMaxMeshTriangles = 100000;
/// Fewest and most points of a curve through points: a curve needs two ends; the most is
/// far above the positions of any study (a few thousand) and keeps drawing it quick.
inline constexpr size_t kMinCurvePoints = 2;
inline constexpr size_t kMaxCurvePoints = 100000;

}  // namespace tvk::cad
