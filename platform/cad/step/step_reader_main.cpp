// tvkstepread [--memory-limit MB] FILE: reads a STEP assembly with Open CASCADE and writes, on
// standard output, what the in-memory CAD model is built from; the CAD program runs it apart.
#include <sys/resource.h>
#include <unistd.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Curve2d.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPCAFControl_ExternFile.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <StepBasic_ConversionBasedUnit.hxx>
#include <StepBasic_ConversionBasedUnitAndLengthUnit.hxx>
#include <StepBasic_HArray1OfNamedUnit.hxx>
#include <StepBasic_MeasureWithUnit.hxx>
#include <StepBasic_SiUnit.hxx>
#include <StepBasic_Unit.hxx>
#include <StepGeom_GeomRepContextAndGlobUnitAssCtxAndGlobUncertaintyAssCtx.hxx>
#include <StepGeom_GeometricRepresentationContextAndGlobalUnitAssignedContext.hxx>
#include <StepRepr_GlobalUnitAssignedContext.hxx>
#include <Standard_Failure.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <Quantity_Color.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Elips.hxx>
#include <gp_Lin.hxx>
#include <gp_Lin2d.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_MaterialTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/cad/generators.h"
#include "platform/files/checked_output.h"
#include "platform/cad/math.h"
#include "platform/cad/step_file.h"

namespace {

using namespace tvk::cad;

constexpr double kTwoPi = 6.28318530717958647692;
// Exit statuses: read; the file refused (why on standard error); bad arguments.
constexpr int kRead = 0, kRefused = 1, kUsage = 2;
// Relative error the volume integrals are carried to: the mass properties of analytic
// solids then agree with their closed forms to 1e-9 and better.
constexpr double kMassRelativeError = 1e-12;
// Chord deflection of the triangles a face gets when its (u, v) rectangle does not bound it,
// as a share of its solid's size, and their angular deflection (radians).
constexpr double kMeshRelativeDeflection = 2e-3;
constexpr double kMeshAngularDeflection = 0.25;
// Points along a wire's arc a whole turn (plane outlines), and along any other curve.
constexpr int kOutlineSegmentsPerTurn = 64;
constexpr int kOtherCurvePoints = 33;
// Parts without a solid a refusal names: enough to find them, short enough to read.
constexpr int kPartsNamedWithoutSolid = 5;
// A pcurve is an iso-line when its direction's smaller component is below this.
constexpr double kIsoTolerance = 1e-9;
// Density an XDE material gives is in g/cm3; the model takes kg/m3.
constexpr double kDensityToSi = 1000;

// Open CASCADE's messages: the failures and alarms kept, to say why a file was refused.
class KeepingPrinter : public Message_Printer {
 public:
  std::string* kept;
  explicit KeepingPrinter(std::string* k) : kept(k) {}

 protected:
  void send(const TCollection_AsciiString& text, const Message_Gravity gravity) const override {
    if (gravity < Message_Alarm || kept->size() > 4000) return;
    *kept += text.ToCString();
    *kept += "\n";
  }
};

std::string Utf8(const TCollection_ExtendedString& s) {
  TCollection_AsciiString a(s);
  return a.ToCString();
}

// A name the assembly format takes: forbidden characters and bytes that are not UTF-8 text
// become "_"; an empty name takes the fallback.
std::string CleanName(std::string name, const std::string& fallback) {
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || std::strchr("#@/<>\"", c)) c = '_';
  }
  if (!NameRefusal(name).empty()) {
    for (char& c : name) {
      if (static_cast<unsigned char>(c) >= 0x80) c = '_';
    }
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name.empty() ? fallback : name;
}

std::string UniqueName(const std::string& base, std::set<std::string>& used) {
  std::string name = base;
  for (int k = 2; !used.insert(name).second; ++k) name = base + "_" + std::to_string(k);
  return name;
}

Vec3 Scaled(const gp_XYZ& p, double k) { return {p.X() * k, p.Y() * k, p.Z() * k}; }
Vec3 Direction(const gp_Dir& d) { return {d.X(), d.Y(), d.Z()}; }

Appearance ColourAppearance(const Quantity_Color& c) {
  double r, g, b;
  c.Values(r, g, b, Quantity_TOC_sRGB);
  // Colour, then the lighting the examples use: ambient, diffuse, specular, shininess,
  // transparency, emission.
  return {r, g, b, 0.5, 0.8, 0.3, 0.2, 0.0, 0.0};
}

// How Open CASCADE's parameters of a surface map onto the model's: the model's frames are
// right-handed, so an indirect frame turns the angle (curved surfaces) or v (planes).
struct UvMap {
  SurfaceKind kind = SurfaceKind::kPlane;
  double sign = 1;   // -1 for an indirect frame
  double k = 1;      // metres per model unit
  double v_scale = 1;  // cones: along the axis per unit of slant
  std::array<double, 2> Map(double u, double v) const {
    switch (kind) {
      case SurfaceKind::kPlane: return {u * k, sign * v * k};
      case SurfaceKind::kCylinder: return {sign * u, v * k};
      case SurfaceKind::kCone: return {sign * u, v * v_scale * k};
      default: return {sign * u, v};
    }
  }
};

class StepReader {
 public:
  explicit StepReader(double k) : k_(k) {}
  Handle(XCAFDoc_ShapeTool) shapes;
  Handle(XCAFDoc_ColorTool) colours;
  DocumentDef def;
  std::vector<std::string> notices;  // what was left out
  std::vector<std::string> external_files;  // read, as the STEP file names them
  int solids = 0;

  // The components of an assembly (`within`: its name, empty for the top one).
  std::vector<ComponentDef> Components(const TDF_Label& assembly, const std::string& within) {
    TDF_LabelSequence children;
    XCAFDoc_ShapeTool::GetComponents(assembly, children);
    std::vector<ComponentDef> out;
    std::map<std::string, int> numbers;
    for (int i = 1; i <= children.Length(); ++i) {
      TDF_Label referred;
      if (!XCAFDoc_ShapeTool::GetReferredShape(children.Value(i), referred)) continue;
      ComponentDef c = Instance(referred, numbers);
      if (LeftOut(c, within)) continue;
      c.state.placement = PlacementOf(XCAFDoc_ShapeTool::GetLocation(children.Value(i)));
      Quantity_Color colour;
      if (colours->GetColor(children.Value(i), XCAFDoc_ColorSurf, colour) ||
          colours->GetColor(children.Value(i), XCAFDoc_ColorGen, colour)) {
        c.appearance = ColourAppearance(colour);
      }
      out.push_back(c);
    }
    return out;
  }

  // A component of a part or sub-assembly, named after it with its number among its siblings.
  ComponentDef Instance(const TDF_Label& referred, std::map<std::string, int>& numbers) {
    ComponentDef c;
    c.is_assembly = XCAFDoc_ShapeTool::IsAssembly(referred);
    c.model = c.is_assembly ? Assembly(referred) : Part(referred);
    c.name = c.model + "-" + std::to_string(++numbers[c.model]);
    return c;
  }

  // Whether the component is of a part without a solid: it is left out, and said.
  bool LeftOut(const ComponentDef& c, const std::string& within) {
    auto it = solidless_.find(c.model);
    if (c.is_assembly || it == solidless_.end()) return false;
    notices.push_back("Composant " + c.name + (within.empty() ? "" : " du sous-assemblage " + within) +
                      " laissé de côté : sa pièce " + c.model + " " + it->second + ".");
    return true;
  }

  // Why the file gives no solid to read: its parts without one and the files it refers to
  // that could not be read, the first few named.
  std::string NoSolidReason() const {
    std::string why = "aucun solide dans le fichier";
    int named = 0;
    for (const auto& [part, what] : solidless_kinds_) {
      if (named == kPartsNamedWithoutSolid) return why + ", ...";
      why += (named++ ? ", " : " : ") + part + " " + what;
    }
    for (const std::string& name : unread_files_) {
      if (named == kPartsNamedWithoutSolid) return why + ", ...";
      why += (named++ ? ", " : " : ") + name + " (auquel il renvoie) n'a pas pu être lu";
    }
    return why;
  }

  // The files the STEP file keeps parts in, as it names them: those read go with the reading
  // (what the document's hash covers), those that could not be read are said, first.
  void NoteExternalFiles(const NCollection_DataMap<TCollection_AsciiString, Handle(STEPCAFControl_ExternFile)>& files) {
    for (NCollection_DataMap<TCollection_AsciiString, Handle(STEPCAFControl_ExternFile)>::Iterator it(files); it.More();
         it.Next()) {
      const Handle(TCollection_HAsciiString) name = it.Value()->GetName();
      const std::string written = name.IsNull() ? it.Key().ToCString() : name->ToCString();
      (it.Value()->GetLoadStatus() == IFSelect_RetDone ? external_files : unread_files_).push_back(written);
    }
    std::sort(external_files.begin(), external_files.end());
    std::sort(unread_files_.begin(), unread_files_.end());
    for (const std::string& name : unread_files_) {
      notices.push_back("Le fichier " + name +
                        ", auquel renvoie le fichier STEP, n'a pas pu être lu : ses pièces n'ont pas de géométrie.");
    }
  }

  // The top components of a file without an assembly: each free shape placed where the file
  // puts it, and each solid of a free shape that holds several a part of its own (they would
  // otherwise be one rigid part, and no mechanism could be built of them).
  std::vector<ComponentDef> FreeShapes(const TDF_LabelSequence& roots) {
    std::vector<ComponentDef> out;
    std::map<std::string, int> numbers;
    for (int i = 1; i <= roots.Length(); ++i) {
      const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(roots.Value(i));
      const Placement placement = PlacementOf(shape.Location());
      if (XCAFDoc_ShapeTool::IsAssembly(roots.Value(i)) || SolidCount(shape) < 2) {
        ComponentDef c = Instance(roots.Value(i), numbers);
        if (LeftOut(c, "")) continue;
        c.state.placement = placement;
        out.push_back(c);
        continue;
      }
      for (const std::string& model : SolidParts(roots.Value(i))) {
        ComponentDef c;
        c.model = model;
        c.name = model + "-" + std::to_string(++numbers[model]);
        c.state.placement = placement;
        out.push_back(c);
      }
    }
    return out;
  }

  // Names the file gives its parts and assemblies: a part without a name takes one none of
  // them has, so that a part the file names keeps its name whatever order it is read in.
  void ReserveGivenNames() {
    TDF_LabelSequence labels;
    shapes->GetShapes(labels);
    for (int i = 1; i <= labels.Length(); ++i) {
      const std::string name = CleanName(LabelName(labels.Value(i)), "");
      if (!name.empty()) given_names_.insert(name);
    }
  }

  Placement PlacementOf(const TopLoc_Location& location) const {
    const gp_Trsf t = location.Transformation();
    const double scale = t.ScaleFactor();
    Placement p = IdentityPlacement();
    for (int c = 0; c < 3; ++c) {
      for (int r = 0; r < 3; ++r) p[3 * c + r] = t.Value(r + 1, c + 1) / scale;
      p[9 + c] = t.Value(c + 1, 4) * k_;
    }
    return p;
  }

 private:
  static std::string Entry(const TDF_Label& l) {
    TCollection_AsciiString e;
    TDF_Tool::Entry(l, e);
    return e.ToCString();
  }

  static std::string LabelName(const TDF_Label& l) {
    Handle(TDataStd_Name) name;
    return l.FindAttribute(TDataStd_Name::GetID(), name) ? Utf8(name->Get()) : std::string();
  }

  std::string Assembly(const TDF_Label& label) {
    const std::string entry = Entry(label);
    if (auto it = assembly_of_.find(entry); it != assembly_of_.end()) return it->second;
    AssemblyDef a;
    a.name = ModelName(label, "Assemblage", assembly_names_);
    assembly_of_[entry] = a.name;
    a.components = Components(label, a.name);  // sub-assemblies first: each before those using it
    def.assemblies.push_back(a);
    return a.name;
  }

  std::string Part(const TDF_Label& label) {
    const std::string entry = Entry(label);
    if (auto it = part_of_.find(entry); it != part_of_.end()) return it->second;
    PartDef part = NewPart(label, ModelName(label, "Pièce", part_names_));
    part_of_[entry] = part.name;
    const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
    for (TopExp_Explorer x(shape, TopAbs_SOLID); x.More(); x.Next()) AddSolid(part, TopoDS::Solid(x.Current()));
    if (part.bodies.empty()) {
      const bool faces = HasFaces(shape);
      solidless_[part.name] = faces ? "n'a pas de solide, seulement des surfaces" : "n'a aucune géométrie";
      solidless_kinds_.emplace_back(part.name, faces ? "n'a que des surfaces" : "n'a aucune géométrie");
      return part.name;
    }
    def.parts.push_back(part);
    return part.name;
  }

  // The solids of a shape that holds several, each a part named after the shape and its
  // number ("Blocs Corps2"), or after the solid where the file names it.
  std::vector<std::string> SolidParts(const TDF_Label& label) {
    std::vector<std::string> models;
    const std::string base = CleanName(LabelName(label), "Pièce");
    int number = 0;
    for (TopExp_Explorer x(XCAFDoc_ShapeTool::GetShape(label), TopAbs_SOLID); x.More(); x.Next()) {
      TDF_Label own;
      std::string name = base + " Corps" + std::to_string(++number);
      if (shapes->FindSubShape(label, x.Current(), own)) name = CleanName(LabelName(own), name);
      PartDef part = NewPart(label, UniqueName(name, part_names_));
      AddSolid(part, TopoDS::Solid(x.Current()));
      def.parts.push_back(part);
      models.push_back(part.name);
    }
    return models;
  }

  static int SolidCount(const TopoDS_Shape& shape) {
    int n = 0;
    for (TopExp_Explorer x(shape, TopAbs_SOLID); x.More(); x.Next()) ++n;
    return n;
  }
  static bool HasFaces(const TopoDS_Shape& shape) { return TopExp_Explorer(shape, TopAbs_FACE).More(); }

  // The name of a part or an assembly: the file's, else the fallback, unique among its kind.
  std::string ModelName(const TDF_Label& label, const std::string& fallback, std::set<std::string>& used) {
    const std::string given = CleanName(LabelName(label), "");
    if (!given.empty()) return UniqueName(given, used);
    std::string name = fallback;
    for (int k = 2; given_names_.count(name) || used.count(name); ++k) name = fallback + "_" + std::to_string(k);
    used.insert(name);
    return name;
  }

  // A part of that name, with the label's colour and density and no body yet. Entities are
  // numbered within their part: another part changing renames none of them.
  PartDef NewPart(const TDF_Label& label, const std::string& name) {
    PartDef part;
    part.name = name;
    Quantity_Color colour;
    if (colours->GetColor(label, XCAFDoc_ColorSurf, colour) || colours->GetColor(label, XCAFDoc_ColorGen, colour)) {
      part.appearance = ColourAppearance(colour);
    }
    const double density = XCAFDoc_MaterialTool::GetDensityForShape(label);
    if (density > 0 && std::isfinite(density)) part.density = density * kDensityToSi;
    part.configurations.push_back(MakePartConfig("Défaut"));
    face_count_ = edge_count_ = vertex_count_ = 0;
    return part;
  }

  void AddSolid(PartDef& part, const TopoDS_Solid& solid) {
    BodyDef b;
    b.name = "Corps" + std::to_string(part.bodies.size() + 1);
    Quantity_Color c;
    if (colours->GetColor(solid, XCAFDoc_ColorSurf, c) || colours->GetColor(solid, XCAFDoc_ColorGen, c)) {
      b.appearance = ColourAppearance(c);
    }
    auto geom = std::make_shared<BodyGeom>(ImportSolid(solid));
    geom->name = b.name;
    b.imported = geom;
    part.bodies.push_back(b);
    ++solids;
  }

  BodyGeom ImportSolid(const TopoDS_Solid& solid) {
    BodyGeom g;
    TopTools_IndexedMapOfShape faces, edges, vertices;
    TopExp::MapShapes(solid, TopAbs_FACE, faces);
    TopExp::MapShapes(solid, TopAbs_EDGE, edges);
    TopExp::MapShapes(solid, TopAbs_VERTEX, vertices);
    TopTools_IndexedDataMapOfShapeListOfShape edge_faces, vertex_edges;
    TopExp::MapShapesAndAncestors(solid, TopAbs_EDGE, TopAbs_FACE, edge_faces);
    TopExp::MapShapesAndAncestors(solid, TopAbs_VERTEX, TopAbs_EDGE, vertex_edges);
    Bnd_Box box;
    BRepBndLib::Add(solid, box);
    bool meshed = false;
    for (int i = 1; i <= faces.Extent(); ++i) {
      const TopoDS_Face f = TopoDS::Face(faces(i));
      FaceGeom face = ImportFace(f);
      face.name = "face" + std::to_string(++face_count_);
      if (face.surface.kind == SurfaceKind::kMesh || !RectangularInUv(f, face.surface.kind)) {
        if (!meshed) {
          const BRepMesh_IncrementalMesh mesher(solid, kMeshRelativeDeflection * std::sqrt(box.SquareExtent()), false,
                                                kMeshAngularDeflection, false);
          meshed = true;
        }
        (face.surface.kind == SurfaceKind::kMesh ? face.mesh : face.triangles) = Triangles(f);
      }
      for (TopExp_Explorer x(f, TopAbs_EDGE); x.More(); x.Next()) {
        const int e = edges.FindIndex(x.Current()) - 1;
        if (std::find(face.edges.begin(), face.edges.end(), e) == face.edges.end()) face.edges.push_back(e);
      }
      g.faces.push_back(face);
    }
    for (int i = 1; i <= edges.Extent(); ++i) {
      const TopoDS_Edge e = TopoDS::Edge(edges(i));
      EdgeGeom edge = ImportEdge(e, vertices);
      edge.name = "edge" + std::to_string(++edge_count_);
      // The two faces that meet there (one face twice along a seam).
      std::vector<int> sides;
      for (const TopoDS_Shape& f : edge_faces.FindFromKey(e)) sides.push_back(faces.FindIndex(f) - 1);
      if (!sides.empty()) edge.f0 = sides[0];
      edge.f1 = sides.size() > 1 ? sides[1] : edge.f0;
      g.edges.push_back(edge);
    }
    for (int i = 1; i <= vertices.Extent(); ++i) {
      VertexGeom v;
      v.name = "vertex" + std::to_string(++vertex_count_);
      v.point = Scaled(BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))).XYZ(), k_);
      for (const TopoDS_Shape& e : vertex_edges.FindFromKey(vertices(i))) {
        const int index = edges.FindIndex(e) - 1;
        if (std::find(v.edges.begin(), v.edges.end(), index) == v.edges.end()) v.edges.push_back(index);
      }
      g.vertices.push_back(v);
    }
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    for (int c = 0; c < 8; ++c) g.hull.push_back({(c & 1 ? x1 : x0) * k_, (c & 2 ? y1 : y0) * k_, (c & 4 ? z1 : z0) * k_});
    g.exact_mass = MassOf(solid);
    g.volume = g.exact_mass->volume;
    return g;
  }

  UnitMass MassOf(const TopoDS_Solid& solid) const {
    GProp_GProps props;
    BRepGProp::VolumeProperties(solid, props, kMassRelativeError, true);
    // A solid turned inside out gives a negative volume: its integrals all change sign.
    const double sense = props.Mass() < 0 ? -1 : 1;
    UnitMass m;
    m.volume = sense * props.Mass() * k_ * k_ * k_;
    m.centre = Scaled(props.CentreOfMass().XYZ(), k_);
    const gp_Mat i = props.MatrixOfInertia();
    const double k5 = sense * k_ * k_ * k_ * k_ * k_;
    m.inertia = {i(1, 1) * k5, i(2, 2) * k5, i(3, 3) * k5, i(1, 2) * k5, i(1, 3) * k5, i(2, 3) * k5};
    return m;
  }

  FaceGeom ImportFace(const TopoDS_Face& f) const {
    FaceGeom face;
    SurfaceGeometry& s = face.surface;
    BRepAdaptor_Surface a(f, true);
    UvMap map;
    map.k = k_;
    gp_Ax3 frame;
    switch (a.GetType()) {
      case GeomAbs_Plane: s.kind = SurfaceKind::kPlane, frame = a.Plane().Position(); break;
      case GeomAbs_Cylinder:
        s.kind = SurfaceKind::kCylinder, frame = a.Cylinder().Position(), s.radius = a.Cylinder().Radius() * k_;
        break;
      case GeomAbs_Cone: {
        const gp_Cone c = a.Cone();
        s.kind = SurfaceKind::kCone, frame = c.Position(), s.radius = c.RefRadius() * k_;
        s.half_angle = -c.SemiAngle();
        map.v_scale = std::cos(c.SemiAngle());
        break;
      }
      case GeomAbs_Sphere: s.kind = SurfaceKind::kSphere, frame = a.Sphere().Position(), s.radius = a.Sphere().Radius() * k_; break;
      case GeomAbs_Torus:
        s.kind = SurfaceKind::kTorus, frame = a.Torus().Position();
        s.radius = a.Torus().MajorRadius() * k_, s.radius2 = a.Torus().MinorRadius() * k_;
        break;
      default: s.kind = SurfaceKind::kMesh; break;
    }
    GProp_GProps area;
    BRepGProp::SurfaceProperties(f, area);
    face.area = area.Mass() * k_ * k_;
    if (s.kind == SurfaceKind::kMesh) return face;
    s.origin = Scaled(frame.Location().XYZ(), k_);
    s.axis = Direction(frame.Direction());
    s.x_dir = Direction(frame.XDirection());
    map.kind = s.kind;
    map.sign = frame.Direct() ? 1 : -1;
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    const auto lo = map.Map(u0, v0), hi = map.Map(u1, v1);
    face.uv = {std::min(lo[0], hi[0]), std::max(lo[0], hi[0]), std::min(lo[1], hi[1]), std::max(lo[1], hi[1])};
    if (s.kind != SurfaceKind::kPlane) {
      while (face.uv[0] < -1e-12) face.uv[0] += kTwoPi, face.uv[1] += kTwoPi;
    }
    face.reversed = OppositeToSurface(a, f, map, s, (u0 + u1) / 2, (v0 + v1) / 2);
    if (s.kind == SurfaceKind::kPlane) PlaneLoops(f, face);
    return face;
  }

  // Whether the face's outward normal is opposite to the model surface's own normal, both
  // taken at one point inside the face.
  static bool OppositeToSurface(const BRepAdaptor_Surface& a, const TopoDS_Face& f, const UvMap& map,
                                const SurfaceGeometry& s, double u, double v) {
    gp_Pnt p;
    gp_Vec du, dv;
    a.D1(u, v, p, du, dv);
    gp_Vec n = du.Crossed(dv);
    if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
    const auto uv = map.Map(u, v);
    Vec3 point, normal;
    EvaluateSurface(s, uv[0], uv[1], point, normal);
    return n.X() * normal[0] + n.Y() * normal[1] + n.Z() * normal[2] < 0;
  }

  // The outlines of a plane face in the plane's (u, v): circles where a wire is one whole
  // circle, polygons through points along the edges otherwise.
  void PlaneLoops(const TopoDS_Face& f, FaceGeom& face) const {
    const SurfaceGeometry& s = face.surface;
    const Vec3 y_dir = Cross(s.axis, s.x_dir);
    auto project = [&](const gp_Pnt& q) {
      const Vec3 d = Sub(Scaled(q.XYZ(), k_), s.origin);
      return std::array<double, 2>{Dot(d, s.x_dir), Dot(d, y_dir)};
    };
    const TopoDS_Wire outer = BRepTools::OuterWire(f);
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (TopExp_Explorer w(f, TopAbs_WIRE); w.More(); w.Next()) {
      const TopoDS_Wire wire = TopoDS::Wire(w.Current());
      Loop2 loop;
      std::vector<TopoDS_Edge> list;
      for (BRepTools_WireExplorer x(wire, f); x.More(); x.Next()) list.push_back(x.Current());
      if (list.size() == 1 && BRepAdaptor_Curve(list[0]).GetType() == GeomAbs_Circle &&
          BRep_Tool::IsClosed(list[0])) {
        const gp_Circ c = BRepAdaptor_Curve(list[0]).Circle();
        loop.is_circle = true;
        loop.centre = project(c.Location());
        loop.radius = c.Radius() * k_;
      } else {
        for (const TopoDS_Edge& e : list) {
          BRepAdaptor_Curve c(e);
          const double t0 = c.FirstParameter(), t1 = c.LastParameter();
          const int n = c.GetType() == GeomAbs_Line ? 1
                        : c.GetType() == GeomAbs_Circle
                            ? std::max(2, static_cast<int>(std::ceil(std::fabs(t1 - t0) / kTwoPi * kOutlineSegmentsPerTurn)))
                            : kOtherCurvePoints;
          const bool backwards = e.Orientation() == TopAbs_REVERSED;
          for (int i = 0; i < n; ++i) {
            const double t = backwards ? t1 - (t1 - t0) * i / n : t0 + (t1 - t0) * i / n;
            loop.polygon.push_back(project(c.Value(t)));
          }
        }
      }
      const double r = loop.is_circle ? loop.radius : 0;
      std::vector<std::array<double, 2>> points = loop.polygon;
      if (loop.is_circle) points = {loop.centre};
      for (const auto& q : points) {
        for (int d = 0; d < 2; ++d) lo[d] = std::min(lo[d], q[d] - r), hi[d] = std::max(hi[d], q[d] + r);
      }
      if (wire.IsSame(outer)) face.outer = loop;
      else face.holes.push_back(loop);
    }
    face.uv = {lo[0], hi[0], lo[1], hi[1]};
  }

  // Whether every edge of a curved face runs along an iso-line of its surface: the face is
  // then its (u, v) rectangle.
  static bool RectangularInUv(const TopoDS_Face& f, SurfaceKind kind) {
    if (kind == SurfaceKind::kPlane) return true;
    for (TopExp_Explorer x(f, TopAbs_EDGE); x.More(); x.Next()) {
      const TopoDS_Edge e = TopoDS::Edge(x.Current());
      if (BRep_Tool::Degenerated(e)) continue;
      BRepAdaptor_Curve2d c(e, f);
      if (c.GetType() != GeomAbs_Line) return false;
      const gp_Dir2d d = c.Line().Direction();
      if (std::min(std::fabs(d.X()), std::fabs(d.Y())) > kIsoTolerance) return false;
    }
    return true;
  }

  // The face's triangles from its mesh, counter-clockwise seen from outside.
  std::vector<double> Triangles(const TopoDS_Face& f) const {
    std::vector<double> out;
    TopLoc_Location location;
    const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(f, location);
    if (mesh.IsNull()) return out;
    const gp_Trsf t = location.Transformation();
    const bool reversed = f.Orientation() == TopAbs_REVERSED;
    for (int i = 1; i <= mesh->NbTriangles(); ++i) {
      int n[3];
      mesh->Triangle(i).Get(n[0], n[1], n[2]);
      if (reversed) std::swap(n[1], n[2]);
      for (int c = 0; c < 3; ++c) {
        const Vec3 p = Scaled(mesh->Node(n[c]).Transformed(t).XYZ(), k_);
        out.insert(out.end(), p.begin(), p.end());
      }
    }
    return out;
  }

  EdgeGeom ImportEdge(const TopoDS_Edge& e, const TopTools_IndexedMapOfShape& vertices) const {
    EdgeGeom edge;
    CurveGeometry& c = edge.curve;
    TopoDS_Vertex first, last;
    TopExp::Vertices(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), first, last);
    edge.v0 = first.IsNull() ? -1 : vertices.FindIndex(first) - 1;
    edge.v1 = last.IsNull() ? -1 : vertices.FindIndex(last) - 1;
    if (BRep_Tool::Degenerated(e)) {
      const Vec3 p = first.IsNull() ? Vec3{} : Scaled(BRep_Tool::Pnt(first).XYZ(), k_);
      c.kind = CurveKind::kOther;
      c.points = {p, p};
      edge.t0 = 0, edge.t1 = 1;
      return edge;
    }
    BRepAdaptor_Curve a(e);
    const double t0 = a.FirstParameter(), t1 = a.LastParameter();
    const bool whole_turn = std::fabs(t1 - t0 - kTwoPi) < 1e-9;
    switch (a.GetType()) {
      case GeomAbs_Line:
        c.kind = CurveKind::kLine;
        c.origin = Scaled(a.Line().Location().XYZ(), k_);
        c.direction = Direction(a.Line().Direction());
        edge.t0 = t0 * k_, edge.t1 = t1 * k_;
        return edge;
      case GeomAbs_Circle: {
        const gp_Ax2 p = a.Circle().Position();
        c.kind = CurveKind::kCircle;
        c.origin = Scaled(p.Location().XYZ(), k_), c.direction = Direction(p.Direction()), c.x_dir = Direction(p.XDirection());
        c.radius = a.Circle().Radius() * k_;
        break;
      }
      case GeomAbs_Ellipse: {
        const gp_Ax2 p = a.Ellipse().Position();
        c.kind = CurveKind::kEllipse;
        c.origin = Scaled(p.Location().XYZ(), k_), c.direction = Direction(p.Direction()), c.x_dir = Direction(p.XDirection());
        c.radius = a.Ellipse().MajorRadius() * k_, c.radius2 = a.Ellipse().MinorRadius() * k_;
        break;
      }
      default:
        c.kind = CurveKind::kOther;
        for (int i = 0; i < kOtherCurvePoints; ++i) {
          c.points.push_back(Scaled(a.Value(t0 + (t1 - t0) * i / (kOtherCurvePoints - 1)).XYZ(), k_));
        }
        edge.t0 = 0, edge.t1 = 1;
        return edge;
    }
    edge.t0 = t0, edge.t1 = t1;
    if (whole_turn) edge.v0 = edge.v1 = -1;  // a whole circle or ellipse has no ends
    return edge;
  }

  double k_;
  std::map<std::string, std::string> part_of_, assembly_of_;
  std::set<std::string> part_names_, assembly_names_, given_names_;
  std::vector<std::string> unread_files_;
  std::map<std::string, std::string> solidless_;  // parts without a solid: what they hold (French)
  std::vector<std::pair<std::string, std::string>> solidless_kinds_;  // the same, for a refusal
  int face_count_ = 0, edge_count_ = 0, vertex_count_ = 0;
};

// STEP's SI prefixes, in the order of StepBasic_SiPrefix: the factor each puts on its unit
// and the word a file writes for it.
struct SiPrefixRow {
  StepBasic_SiPrefix prefix;
  double factor;
  const char* word;
};
constexpr SiPrefixRow kSiPrefixes[] = {
    {StepBasic_spExa, 1e18, "EXA"},     {StepBasic_spPeta, 1e15, "PETA"},   {StepBasic_spTera, 1e12, "TERA"},
    {StepBasic_spGiga, 1e9, "GIGA"},    {StepBasic_spMega, 1e6, "MEGA"},    {StepBasic_spKilo, 1e3, "KILO"},
    {StepBasic_spHecto, 1e2, "HECTO"},  {StepBasic_spDeca, 1e1, "DECA"},    {StepBasic_spDeci, 1e-1, "DECI"},
    {StepBasic_spCenti, 1e-2, "CENTI"}, {StepBasic_spMilli, 1e-3, "MILLI"}, {StepBasic_spMicro, 1e-6, "MICRO"},
    {StepBasic_spNano, 1e-9, "NANO"},   {StepBasic_spPico, 1e-12, "PICO"},  {StepBasic_spFemto, 1e-15, "FEMTO"},
    {StepBasic_spAtto, 1e-18, "ATTO"}};
// A conversion-based unit is defined through at most this many others (an inch through the
// millimetre, a foot through the inch); a longer chain is taken as a loop.
constexpr int kMaxConversionDepth = 8;
// Relative gap within which a file's unit is one of the document's units: a factor written
// with the six or more digits writers give it (25.4 mm, 0.3048 m) falls well inside.
constexpr double kSameUnitTolerance = 1e-6;
// The document's metric units, smallest first, for an SI length unit the document has none of.
constexpr int kMetricUnits[] = {kUnitMillimetre, kUnitCentimetre, kUnitMetre};
constexpr int kDocumentUnits[] = {kUnitMillimetre, kUnitCentimetre, kUnitMetre, kUnitInch, kUnitFoot};

// A length unit as the file defines it: its size in metres and how messages name it; the
// reason when it is no unit of length the reader knows.
struct FileUnit {
  double metres = 0;
  std::string name;
  bool si = false;
  std::string refusal;
};

FileUnit Refused(FileUnit u, std::string why) {
  u.refusal = std::move(why);
  return u;
}

// The file's length unit `unit`: an SI unit by its prefix (the metre itself without one), a
// conversion-based unit by its factor times the unit the factor is given in.
FileUnit LengthUnitOf(const Handle(StepBasic_NamedUnit)& unit, int depth = 0) {
  FileUnit u;
  if (const auto si = Handle(StepBasic_SiUnit)::DownCast(unit); !si.IsNull()) {
    u.si = true;
    u.name = "SI_UNIT";
    if (si->Name() != StepBasic_sunMetre) return Refused(u, "une unité SI de longueur qui n'est pas le mètre");
    u.metres = 1;
    if (si->HasPrefix()) {
      for (const SiPrefixRow& row : kSiPrefixes) {
        if (row.prefix == si->Prefix()) u.metres = row.factor, u.name = std::string(row.word) + "METRE";
      }
    } else {
      u.name = "METRE";
    }
    return u;
  }
  const auto converted = Handle(StepBasic_ConversionBasedUnit)::DownCast(unit);
  if (converted.IsNull()) return Refused(u, "une unité de longueur ni SI ni convertie");
  u.name = converted->Name().IsNull() ? std::string("(sans nom)") : converted->Name()->ToCString();
  const Handle(StepBasic_MeasureWithUnit)& factor = converted->ConversionFactor();
  if (factor.IsNull() || depth >= kMaxConversionDepth) {
    return Refused(u, "l'unité '" + u.name + "' sans facteur de conversion vers le mètre");
  }
  const FileUnit base = LengthUnitOf(factor->UnitComponent().NamedUnit(), depth + 1);
  if (!base.refusal.empty()) return Refused(u, "l'unité '" + u.name + "' donnée en " + base.refusal);
  u.metres = factor->ValueComponent() * base.metres;
  if (!std::isfinite(u.metres) || u.metres <= 0) {
    return Refused(u, "l'unité '" + u.name + "' dont le facteur de conversion n'est pas positif");
  }
  return u;
}

bool SameSize(double a, double b) { return std::fabs(a - b) <= kSameUnitTolerance * b; }

// The document's unit for the file's: the one of the same size (mm, cm, m, in, ft, however the
// file names it); for an SI unit the document has none of, the largest metric unit not larger
// (a decimetre file in centimetres, a kilometre file in metres), the millimetre below it (a
// micrometre file). -1 when there is none.
int DocumentUnitFor(const FileUnit& u) {
  for (int code : kDocumentUnits) {
    if (SameSize(u.metres, LengthUnitByCode(code).to_metres)) return code;
  }
  if (!u.si) return -1;
  int shown = kUnitMillimetre;
  for (int code : kMetricUnits) {
    if (LengthUnitByCode(code).to_metres < u.metres) shown = code;
  }
  return shown;
}

// The length units the file's contexts assign, in the order the file lists them.
std::vector<Handle(StepBasic_NamedUnit)> ContextLengthUnits(const Handle(Interface_InterfaceModel)& model) {
  std::vector<Handle(StepBasic_NamedUnit)> lengths;
  for (int i = 1; !model.IsNull() && i <= model->NbEntities(); ++i) {
    const Handle(Standard_Transient)& e = model->Value(i);
    using Complete = StepGeom_GeomRepContextAndGlobUnitAssCtxAndGlobUncertaintyAssCtx;
    using Geometric = StepGeom_GeometricRepresentationContextAndGlobalUnitAssignedContext;
    Handle(StepBasic_HArray1OfNamedUnit) units;
    if (const auto c = Handle(StepRepr_GlobalUnitAssignedContext)::DownCast(e); !c.IsNull()) units = c->Units();
    if (const auto c = Handle(Complete)::DownCast(e); !c.IsNull()) units = c->Units();
    if (const auto c = Handle(Geometric)::DownCast(e); !c.IsNull()) units = c->Units();
    for (int k = units.IsNull() ? 1 : units->Lower(); !units.IsNull() && k <= units->Upper(); ++k) {
      const Handle(StepBasic_NamedUnit)& unit = units->Value(k);
      if (unit.IsNull()) continue;
      const auto si = Handle(StepBasic_SiUnit)::DownCast(unit);
      const bool metre = !si.IsNull() && si->Name() == StepBasic_sunMetre;
      if (metre || unit->IsKind(STANDARD_TYPE(StepBasic_ConversionBasedUnitAndLengthUnit))) lengths.push_back(unit);
    }
  }
  return lengths;
}

// The document's unit: that of the first length unit the file's contexts assign (millimetres
// when none does); every one of them must be a unit of length the reader knows. Else the
// refusal naming the unit.
int FileLengthUnit(const Handle(Interface_InterfaceModel)& model, std::string* refusal) {
  int document_unit = kUnitMillimetre;
  bool first = true;
  for (const Handle(StepBasic_NamedUnit)& unit : ContextLengthUnits(model)) {
    const FileUnit u = LengthUnitOf(unit);
    const int code = u.refusal.empty() ? DocumentUnitFor(u) : -1;
    if (code < 0) {
      // "%.9g m", with a decimal point whatever the process locale.
      char size[64] = "";
      if (u.refusal.empty()) {
        const auto written = std::to_chars(size, size + sizeof size - 3, u.metres, std::chars_format::general, 9);
        std::memcpy(written.ptr, " m", 3);
      }
      *refusal = u.refusal.empty() ? "unité de longueur inconnue '" + u.name + "' (" + size +
                                         ") : le programme de CAO prend les longueurs SI et le millimètre, le "
                                         "centimètre, le mètre, le pouce et le pied"
                                   : "unité de longueur inconnue : " + u.refusal;
      return -1;
    }
    if (first) document_unit = code, first = false;
  }
  return document_unit;
}

// The first message of the reader that names a line or an entity, else its first one.
std::string ReaderReason(const std::string& messages) {
  std::string first, line;
  for (char c : messages + "\n") {
    if (c != '\n') {
      line += c;
      continue;
    }
    const auto start = line.find_first_not_of(" *");
    const std::string text = start == std::string::npos ? std::string() : line.substr(start);
    line.clear();
    if (text.empty()) continue;
    if (first.empty()) first = text;
    if (text.find("line") != std::string::npos || text.find("Line") != std::string::npos ||
        text.find('#') != std::string::npos) {
      return text;
    }
  }
  return first;
}

// Why the file is refused, on standard error: the program that ran the reader names the file.
int Refuse(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  return kRefused;
}

int Read(const char* path, int out) {
  std::string messages;
  const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
  messenger->ChangePrinters().Clear();
  messenger->AddPrinter(new KeepingPrinter(&messages));
  if (const std::string problem = StepFileProblem(path); !problem.empty()) return Refuse(problem);

  Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
  Handle(TDocStd_Document) doc;
  app->NewDocument("MDTV-XCAF", doc);
  XCAFDoc_DocumentTool::SetLengthUnit(doc, 1.0, UnitsMethods_LengthUnit_Millimeter);
  STEPCAFControl_Reader reader;
  reader.SetColorMode(true);
  reader.SetNameMode(true);
  reader.SetMatMode(true);
  // Parts a file keeps in files of its own are read beside it, never from the folder the
  // program that started the reader runs in: the reader works in the file's folder.
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(path, ec);
  if (ec || chdir(file.parent_path().c_str()) != 0) {
    return Refuse(std::string("impossible d'entrer dans son dossier : ") + std::strerror(ec ? ec.value() : errno));
  }
  if (reader.ReadFile(file.c_str()) != IFSelect_RetDone) {
    const std::string why = ReaderReason(messages);
    return Refuse("pas un fichier STEP que le lecteur sait lire" + (why.empty() ? std::string() : " : " + why));
  }
  std::string unit_refusal;
  const int length_unit = FileLengthUnit(reader.ChangeReader().Model(), &unit_refusal);
  if (length_unit < 0) return Refuse(unit_refusal);
  if (!reader.Transfer(doc)) return Refuse("aucun solide dans le fichier (aucune forme n'a pu être transférée)");
  double unit_in_metres = 0.001;
  XCAFDoc_DocumentTool::GetLengthUnit(doc, unit_in_metres);
  StepReader step(unit_in_metres);
  step.shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
  step.colours = XCAFDoc_DocumentTool::ColorTool(doc->Main());
  step.def.length_unit = length_unit;
  step.NoteExternalFiles(reader.ExternFiles());
  step.ReserveGivenNames();
  TDF_LabelSequence roots;
  step.shapes->GetFreeShapes(roots);
  if (roots.Length() == 1 && XCAFDoc_ShapeTool::IsAssembly(roots.First())) {
    step.def.top.components = step.Components(roots.First(), "");
  } else {
    step.def.top.components = step.FreeShapes(roots);
  }
  if (step.solids == 0) return Refuse(step.NoSolidReason());
  if (!step.notices.empty() || !step.external_files.empty()) {
    step.def.step = StepSource{{}, {}, {}, step.notices, step.external_files};
  }
  // Open CASCADE is done: standard output is the reading's again, checked as the program ends.
  std::fflush(stdout);
  if (dup2(out, STDOUT_FILENO) < 0) return Refuse("impossible de préparer sa sortie");
  const std::string text = WriteStepReading(step.def);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return kRead;
}

// The reader may only take so much memory (not under a sanitiser, which reserves far more
// address space than it uses).
void LimitMemory(long megabytes) {
#if !defined(__SANITIZE_ADDRESS__)
  if (megabytes <= 0) return;
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(megabytes) << 20;
  setrlimit(RLIMIT_AS, &limit);
#else
  (void)megabytes;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) {
      std::puts("usage: tvkstepread [--memory-limit MB] FILE.step\n"
                "  reads a STEP assembly for the CAD program and writes what it holds on standard output\n"
                "  exit status: 0 read; 1 the file is refused, with its reason on standard error; 2 bad arguments");
      return tvk::FinishStandardOutput("tvkstepread", 0);
    }
    if (!std::strcmp(argv[i], "--memory-limit") && i + 1 < argc) LimitMemory(std::atol(argv[++i]));
    else if (!path) path = argv[i];
    else path = nullptr, i = argc;
  }
  if (!path) {
    std::fputs("usage: tvkstepread [--memory-limit MB] FILE.step\n", stderr);
    return kUsage;
  }
  // Open CASCADE writes to standard output on its own: standard output is kept aside and
  // becomes standard error until the reading is made.
  const int out = dup(1);
  if (out < 0 || dup2(2, 1) < 0) return Refuse("impossible de préparer sa sortie");
  int status = kRefused;
  try {
    status = Read(path, out);
  } catch (const Standard_Failure& e) {
    status = Refuse(std::string("le lecteur a échoué : ") + e.GetMessageString());
  } catch (const std::exception& e) {
    status = Refuse(std::string("le lecteur a échoué : ") + e.what());
  }
  // Done: the reading is out, and Open CASCADE's teardown (or a leak checker's report on its
  // caches) would only delay the answer or change it.
  status = tvk::FinishStandardOutput("tvkstepread", status, kRefused);
  std::fflush(nullptr);
  _exit(status);
}
