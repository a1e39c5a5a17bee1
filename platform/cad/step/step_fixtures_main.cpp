// tvkstepgen: writes STEP assemblies with Open CASCADE's writer, from the bundled example
// assemblies (same parts, same placements), small assemblies of parts in contact, assemblies
// as CAD systems write them, or as benchmarks: plates with holes and pins, a roller chain.
#include <unistd.h>

#include "platform/files/checked_output.h"
#include "platform/files/replacing_file.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPCAFControl_Controller.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TDataStd_Name.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TDocStd_Document.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <Quantity_Color.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/cad/definition.h"
#include "platform/cad/math.h"
#include "platform/cad/step/step_fixtures.h"

namespace {

using namespace tvk::cad;
using namespace tvk::cad::step_fixtures;

// The model's lengths are metres, Open CASCADE's here millimetres.
constexpr double kMillimetresPerMetre = 1000;

const char* kUsage =
    "usage: tvkstepgen examples EXAMPLES_DIR OUT_DIR   the fixtures: four-bar (also AP203 and AP242),\n"
    "                                                 slider-crank, two-level (mm and inch), the\n"
    "                                                 four-bar and guided slider-crank with their frame\n"
    "                                                 on two levels, a\n"
    "                                                 plate with two holes, and for the contacts a\n"
    "                                                 slider-crank guided by a rail, a block on a\n"
    "                                                 plate and two parts meeting along a curve\n"
    "       tvkstepgen plates N FILE.step              N plates with holes and pins, in a grid\n"
    "       tvkstepgen chain N FILE.step               a roller chain of N links and N - 1 pins, two\n"
    "                                                 parts placed 2N - 1 times\n";

gp_Pnt Mm(double x, double y, double z) {
  return gp_Pnt(x * kMillimetresPerMetre, y * kMillimetresPerMetre, z * kMillimetresPerMetre);
}

// A profile extruded along z from 0 to the thickness, with round holes through it.
TopoDS_Shape Extrusion(const std::vector<std::array<double, 2>>& outline, const std::vector<HoleDef>& holes,
                       double thickness) {
  BRepBuilderAPI_MakePolygon polygon;
  for (const auto& p : outline) polygon.Add(Mm(p[0], p[1], 0));
  polygon.Close();
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(polygon.Wire(), true);
  TopoDS_Shape solid = BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, thickness * kMillimetresPerMetre));
  for (const HoleDef& h : holes) {
    const gp_Ax2 axis(Mm(h.x, h.y, -thickness), gp::DZ());
    const TopoDS_Shape tool = BRepPrimAPI_MakeCylinder(axis, h.radius * kMillimetresPerMetre, 3 * thickness * kMillimetresPerMetre);
    solid = BRepAlgoAPI_Cut(solid, tool);
  }
  return solid;
}

gp_Trsf TrsfOf(const Placement& p) {
  gp_Trsf t;
  t.SetValues(p[0], p[3], p[6], p[9] * kMillimetresPerMetre, p[1], p[4], p[7], p[10] * kMillimetresPerMetre, p[2],
              p[5], p[8], p[11] * kMillimetresPerMetre);
  return t;
}

// The solid of a body made by the bar or profile generator; null for other kinds.
TopoDS_Shape SolidOf(const BodyDef& body) {
  const GeneratorDef& g = body.generator;
  TopoDS_Shape shape;
  if (g.kind == "bar") {
    const double l = g.Number("length"), w = g.Number("width") / 2, r = g.Number("hole_radius");
    const double rb = g.Number("hole_b_radius") > 0 ? g.Number("hole_b_radius") : r;
    shape = Extrusion({{-w, -w}, {l + w, -w}, {l + w, w}, {-w, w}}, {{"a", 0, 0, r}, {"b", l, 0, rb}},
                      g.Number("thickness"));
  } else if (g.kind == "profile") {
    shape = Extrusion(g.points, g.holes, g.Number("thickness"));
  } else {
    return shape;
  }
  return BRepBuilderAPI_Transform(shape, TrsfOf(body.placement), true);
}

// A box of the given corners, as an extruded profile.
TopoDS_Shape Box(const Vec3& lo, const Vec3& hi) {
  const TopoDS_Shape box = Extrusion({{lo[0], lo[1]}, {hi[0], lo[1]}, {hi[0], hi[1]}, {lo[0], hi[1]}}, {}, hi[2] - lo[2]);
  gp_Trsf up;
  up.SetTranslation(gp_Vec(0, 0, lo[2] * kMillimetresPerMetre));
  return BRepBuilderAPI_Transform(box, up, true);
}

// The solid between a curve through `through` (a B-spline in the plane z = 0, from its first
// point to its last) and the straight line `edge` back to its start, extruded along z.
TopoDS_Shape UnderCurve(const std::vector<std::array<double, 2>>& through, const std::vector<std::array<double, 2>>& edge,
                        double thickness) {
  Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, static_cast<int>(through.size()));
  for (size_t i = 0; i < through.size(); ++i) points->SetValue(static_cast<int>(i) + 1, Mm(through[i][0], through[i][1], 0));
  GeomAPI_Interpolate curve(points, false, 1e-7);
  curve.Perform();
  BRepBuilderAPI_MakeWire wire(BRepBuilderAPI_MakeEdge(curve.Curve()).Edge());
  gp_Pnt from = points->Value(points->Upper());
  for (const auto& p : edge) {
    wire.Add(BRepBuilderAPI_MakeEdge(from, Mm(p[0], p[1], 0)).Edge());
    from = Mm(p[0], p[1], 0);
  }
  wire.Add(BRepBuilderAPI_MakeEdge(from, points->Value(1)).Edge());
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), true);
  return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, thickness * kMillimetresPerMetre));
}

class Writer {
 public:
  Writer() {
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc_);
    XCAFDoc_DocumentTool::SetLengthUnit(doc_, 1.0, UnitsMethods_LengthUnit_Millimeter);
    shapes_ = XCAFDoc_DocumentTool::ShapeTool(doc_->Main());
    colours_ = XCAFDoc_DocumentTool::ColorTool(doc_->Main());
  }
  TDF_Label Part(const std::string& name, const TopoDS_Shape& shape, const Appearance& appearance) {
    const TDF_Label label = shapes_->AddShape(shape, false);
    TDataStd_Name::Set(label, TCollection_ExtendedString(name.c_str(), true));
    if (HasAppearance(appearance)) {
      colours_->SetColor(label, Quantity_Color(appearance[0], appearance[1], appearance[2], Quantity_TOC_sRGB),
                         XCAFDoc_ColorSurf);
    }
    return label;
  }
  TDF_Label Assembly(const std::string& name) {
    const TDF_Label label = shapes_->NewShape();
    TDataStd_Name::Set(label, TCollection_ExtendedString(name.c_str(), true));
    return label;
  }
  // A shape standing in the file by itself, outside any assembly.
  TDF_Label Free(const std::string& name, const TopoDS_Shape& shape) {
    const TDF_Label label = shapes_->AddShape(shape, false);
    TDataStd_Name::Set(label, TCollection_ExtendedString(name.c_str(), true));
    return label;
  }
  void Place(const TDF_Label& assembly, const TDF_Label& model, const std::string& name, const Placement& p) {
    const TDF_Label c = shapes_->AddComponent(assembly, model, TopLoc_Location(TrsfOf(p)));
    TDataStd_Name::Set(c, TCollection_ExtendedString(name.c_str(), true));
  }
  // The written text may be edited before it is kept, to write what Open CASCADE's writer
  // does not (names in the file's own encodings, another unit for one part).
  using TextEdit = std::function<std::string(std::string)>;
  // With `external_parts`, each part goes to a file of its own beside the assembly's, named
  // after the part (".stp"), which the assembly's file refers to.
  bool Write(const std::string& path, const char* unit, const char* schema = "AP214IS", const TextEdit& edit = {},
             bool external_parts = false) {
    shapes_->UpdateAssemblies();
    // The unit and schema are read when the writer is made: they are set first (once the
    // parameters are defined).
    STEPCAFControl_Controller::Init();
    Interface_Static::SetCVal("write.step.unit", unit);
    Interface_Static::SetCVal("write.step.schema", schema);
    STEPCAFControl_Writer writer;
    writer.SetColorMode(true);
    writer.SetNameMode(true);
    if (!writer.Transfer(doc_, STEPControl_AsIs, external_parts ? "" : nullptr)) return false;
    // Open CASCADE writes only to paths, the parts' files in the assembly file's folder: it
    // writes them all into a folder of its own beside the file, whose files then replace
    // those of the file's folder one by one, each whole (the parts before the assembly that
    // names them), so that a failed write leaves every previous file as it was.
    const std::filesystem::path target(path);
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(
        target.parent_path() / (".tvkstepgen-" + std::to_string(getpid())), ec);
    std::string reason;
    if (!ec) std::filesystem::remove_all(folder, ec);  // one a process of the same number left
    if (ec || !std::filesystem::create_directory(folder, ec)) {
      reason = tvk::FileErrorReason(ec.value());
    } else if (writer.Write((folder / target.filename()).c_str()) != IFSelect_RetDone) {
      reason = tvk::FileErrorReason(errno);
    }
    bool written = reason.empty();
    std::filesystem::path failed = target;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (written && entry.path().filename() != target.filename()) files.push_back(entry.path().filename());
    }
    std::sort(files.begin(), files.end());
    if (written) files.push_back(target.filename());
    for (const std::filesystem::path& name : files) {
      if (!written) break;
      std::ifstream in(folder / name, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (edit && name == target.filename()) bytes = edit(std::move(bytes));
      failed = target.parent_path() / name;
      written = tvk::ReplacingFile::WriteWhole(failed, bytes.data(), bytes.size(), &reason);
    }
    std::filesystem::remove_all(folder, ec);
    if (written) return true;
    std::fprintf(stderr, "tvkstepgen: %s\n", tvk::CannotWriteMessage(failed, reason).c_str());
    return false;
  }

 private:
  Handle(TDocStd_Document) doc_;
  Handle(XCAFDoc_ShapeTool) shapes_;
  Handle(XCAFDoc_ColorTool) colours_;
};

// The parts of an example assembly, each one solid (its bodies fused), by name.
std::map<std::string, TDF_Label> AddParts(Writer& w, const DocumentDef& d) {
  std::map<std::string, TDF_Label> labels;
  for (const PartDef& p : d.parts) {
    TopoDS_Shape shape;
    for (const BodyDef& b : p.bodies) {
      const TopoDS_Shape s = SolidOf(b);
      if (s.IsNull()) continue;
      shape = shape.IsNull() ? s : BRepAlgoAPI_Fuse(shape, s).Shape();
    }
    if (!shape.IsNull()) labels[p.name] = w.Part(p.name, shape, p.appearance);
  }
  return labels;
}

// The example as it stands: its top components placed in one assembly.
bool WriteExample(const DocumentDef& d, const std::string& name, const std::string& path, const char* unit,
                  const char* schema = "AP214IS") {
  Writer w;
  const auto parts = AddParts(w, d);
  const TDF_Label top = w.Assembly(name);
  for (const ComponentDef& c : d.top.components) {
    auto it = parts.find(c.model);
    if (it != parts.end()) w.Place(top, it->second, c.name, c.state.placement);
  }
  return w.Write(path, unit, schema);
}

// The four-bar on two levels: the crank and the coupler in a sub-assembly "Bras" placed
// where the crank stands, the frame and the rocker beside it; every part where it was.
bool WriteTwoLevel(const DocumentDef& d, const std::string& path, const char* unit) {
  Writer w;
  const auto parts = AddParts(w, d);
  const TDF_Label top = w.Assembly("two-level");
  const TDF_Label arm = w.Assembly("Bras");
  Placement arm_place = IdentityPlacement();
  for (const ComponentDef& c : d.top.components) {
    if (c.model == "Manivelle") arm_place = c.state.placement;
  }
  const Placement inverse = InvertPlacement(arm_place).value_or(IdentityPlacement());
  for (const ComponentDef& c : d.top.components) {
    auto it = parts.find(c.model);
    if (it == parts.end()) continue;
    if (c.model == "Manivelle" || c.model == "Bielle") w.Place(arm, it->second, c.name, ComposePlacements(inverse, c.state.placement));
    else w.Place(top, it->second, c.name, c.state.placement);
  }
  w.Place(top, arm, "Bras-1", arm_place);
  return w.Write(path, unit);
}

// The slider-crank whose frame carries a rail, 10 mm wide and 15 mm high from the frame's
// underside, along which the piston's side slides: the piston rests on the frame and against
// the rail, two faces whose contacts make a slider.
DocumentDef GuidedSliderCrank(DocumentDef d) {
  for (PartDef& p : d.parts) {
    if (p.name != "Bati") continue;
    BodyDef rail;
    rail.name = "Rail";
    rail.generator.kind = "profile";
    rail.generator.points = {{0.3, -0.03}, {0.7, -0.03}, {0.7, -0.02}, {0.3, -0.02}};
    rail.generator.numbers = {{"thickness", 0.015}};
    p.bodies.push_back(rail);
  }
  return d;
}

// An example with its frame "Bati" a sub-assembly of the frame's plate ("Plaque") and of
// `rails`, each placed where the frame stands and then moved by its own placement; the
// sub-assembly placed turned a quarter turn about z and moved, its parts placed back, so
// that every face stands where it was.
bool WriteFrameOnTwoLevels(const DocumentDef& d, const std::string& name, const std::string& path,
                           const std::vector<std::pair<BodyDef, Placement>>& rails) {
  Writer w;
  DocumentDef moving = d;
  std::optional<BodyDef> plate_body;
  std::erase_if(moving.parts, [&](const PartDef& p) {
    if (p.name == "Bati" && !p.bodies.empty()) plate_body = p.bodies.front();
    return p.name == "Bati";
  });
  if (!plate_body) return false;
  const auto parts = AddParts(w, moving);
  const TDF_Label plate = w.Part("Plaque", SolidOf(*plate_body), NoAppearance());
  const TDF_Label rail_part = rails.empty() ? TDF_Label() : w.Part("Rail", SolidOf(rails.front().first), NoAppearance());
  const TDF_Label top = w.Assembly(name);
  const TDF_Label frame = w.Assembly("Bati");
  const Placement frame_place = PlacementFromFrame({0.1, 0.02, 0}, {0, 1, 0}, {-1, 0, 0});
  const Placement back = InvertPlacement(frame_place).value_or(IdentityPlacement());
  for (const ComponentDef& c : d.top.components) {
    if (c.model != "Bati") {
      if (auto it = parts.find(c.model); it != parts.end()) w.Place(top, it->second, c.name, c.state.placement);
      continue;
    }
    w.Place(frame, plate, "Plaque-1", ComposePlacements(back, c.state.placement));
    for (std::size_t k = 0; k < rails.size(); ++k) {
      w.Place(frame, rail_part, "Rail-" + std::to_string(k + 1),
              ComposePlacements(back, ComposePlacements(c.state.placement, rails[k].second)));
    }
    w.Place(top, frame, "Bati-1", frame_place);
  }
  return w.Write(path, "MM");
}

// The guided slider-crank on two levels: its frame a plate and two rails, the first along
// which the piston's side slides, the second 1 mm clear of the piston on its other side.
bool WriteTwoLevelSliderCrank(const DocumentDef& d, const std::string& path) {
  BodyDef rail;
  rail.generator.kind = "profile";
  rail.generator.points = {{0.3, -0.03}, {0.7, -0.03}, {0.7, -0.02}, {0.3, -0.02}};
  rail.generator.numbers = {{"thickness", 0.015}};
  Placement second_rail = IdentityPlacement();
  second_rail[10] = 0.051;
  return WriteFrameOnTwoLevels(d, "two-level-slider-crank", path, {{rail, IdentityPlacement()}, {rail, second_rail}});
}

// An assembly of two parts, each placed once where its shape stands ("Plaque-1"), in mm.
void WritePair(const std::string& out, const std::string& name, const std::pair<std::string, TopoDS_Shape> (&parts)[2],
               const std::function<void(bool, const std::string&)>& report) {
  Writer w;
  const TDF_Label top = w.Assembly(name);
  for (const auto& [part, shape] : parts) w.Place(top, w.Part(part, shape, NoAppearance()), part + "-1", IdentityPlacement());
  const std::string path = out + "/" + name + ".step";
  report(w.Write(path, "MM"), path);
}

// Parts whose only contact is of one kind: a block of 50 x 30 x 20 mm resting by its
// underside on a plate of 200 x 200 x 10 mm (a plane joint); two halves of a block of
// 100 x 40 x 20 mm cut apart along a wavy curve, which touch along that general surface only.
void WriteContactFixtures(const std::string& out, const std::function<void(bool, const std::string&)>& report) {
  WritePair(out, "block-on-plate",
            {{"Plaque", Box({0, 0, 0}, {0.2, 0.2, 0.01})}, {"Bloc", Box({0.06, 0.08, 0.01}, {0.11, 0.11, 0.03})}}, report);
  const std::vector<std::array<double, 2>> wave = {{0, 0.02}, {0.025, 0.03}, {0.05, 0.02}, {0.075, 0.01}, {0.1, 0.02}};
  WritePair(out, "curved-contact",
            {{"Dessous", UnderCurve(wave, {{0.1, 0}, {0, 0}}, 0.02)}, {"Dessus", UnderCurve(wave, {{0.1, 0.04}, {0, 0.04}}, 0.02)}},
            report);
}

// ---- assemblies as CAD systems write them ---------------------------------------------------

using Report = std::function<void(bool, const std::string&)>;

// The four-bar three sub-assemblies deep: the frame at the top, the rocker in "Niveau1", the
// coupler in "Niveau2" inside it, the crank in "Niveau3" inside that; every part where the
// example places it.
bool WriteNested(const DocumentDef& d, const std::string& path) {
  Writer w;
  const auto parts = AddParts(w, d);
  const char* levels[] = {"Niveau1", "Niveau2", "Niveau3"};
  const std::map<std::string, int> depth = {{"Bati", 0}, {"Balancier", 1}, {"Bielle", 2}, {"Manivelle", 3}};
  std::vector<TDF_Label> assemblies = {w.Assembly("nested")};
  std::vector<Placement> frames = {IdentityPlacement()};  // of each level in the top assembly
  for (int level = 1; level <= 3; ++level) {
    assemblies.push_back(w.Assembly(levels[level - 1]));
    frames.push_back(ComposePlacements(frames.back(), NestedLevel(level)));
  }
  for (const ComponentDef& c : d.top.components) {
    const int level = depth.at(c.model);
    const Placement inverse = InvertPlacement(frames[level]).value_or(IdentityPlacement());
    w.Place(assemblies[level], parts.at(c.model), c.name, ComposePlacements(inverse, c.state.placement));
  }
  for (int level = 3; level >= 1; --level) {
    w.Place(assemblies[level - 1], assemblies[level], std::string(levels[level - 1]) + "-1", NestedLevel(level));
  }
  return w.Write(path, "MM");
}

// A roller chain of N links, each a plate of pitch 25.4 mm with two holes of radius 4 mm, 2 mm
// thick, stacked alternately at z = 0 and z = 2 mm, and a pin through each joint. Two parts,
// 2N - 1 instances.
bool WriteChain(int links, const std::string& path) {
  Writer w;
  const TopoDS_Shape plate =
      Extrusion({{-kChainHalfWidth, -kChainHalfWidth}, {kChainPitch + kChainHalfWidth, -kChainHalfWidth},
                 {kChainPitch + kChainHalfWidth, kChainHalfWidth}, {-kChainHalfWidth, kChainHalfWidth}},
                {{"a", 0, 0, kChainHoleRadius}, {"b", kChainPitch, 0, kChainHoleRadius}}, kChainPlate);
  const TopoDS_Shape pin =
      BRepPrimAPI_MakeCylinder(kChainHoleRadius * kMillimetresPerMetre, 2 * kChainPlate * kMillimetresPerMetre);
  const TDF_Label top = w.Assembly("chaine");
  const TDF_Label link = w.Part("Maillon", plate, NoAppearance());
  const TDF_Label axle = w.Part("Axe", pin, NoAppearance());
  for (int i = 0; i < links; ++i) {
    Placement p = IdentityPlacement();
    p[9] = kChainPitch * i;
    p[11] = kChainPlate * (i % 2);
    w.Place(top, link, "Maillon-" + std::to_string(i + 1), p);
  }
  for (int i = 1; i < links; ++i) {
    Placement p = IdentityPlacement();
    p[9] = kChainPitch * i;
    w.Place(top, axle, "Axe-" + std::to_string(i), p);
  }
  return w.Write(path, "MM");
}

// A STEP file of one solid and nothing else: the plate with two holes as a free shape.
bool WriteSingleSolid(const TopoDS_Shape& plate, const std::string& path) {
  Writer w;
  w.Free("Plaque", plate);
  return w.Write(path, "MM");
}

// Blocks 20, 30, 40... mm long, 30 mm wide, 10 mm high, 50 mm apart along x, as one shape.
TopoDS_Compound Blocks(int count) {
  TopoDS_Compound blocks;
  BRep_Builder builder;
  builder.MakeCompound(blocks);
  for (int i = 0; i < count; ++i) {
    builder.Add(blocks, Box({0.05 * i, 0, 0}, {0.05 * i + 0.02 + 0.01 * i, 0.03, 0.01}));
  }
  return blocks;
}

// Three blocks apart from each other, one product holding the three solids: no assembly.
bool WriteFreeSolids(const std::string& path) {
  Writer w;
  w.Free("Blocs", Blocks(3));
  return w.Write(path, "MM");
}

// Two products side by side and no assembly: the plate with two holes, and two blocks in one
// product 100 mm above it.
bool WriteFreeProducts(const TopoDS_Shape& plate, const std::string& path) {
  gp_Trsf up;
  up.SetTranslation(gp_Vec(0, 0, 0.1 * kMillimetresPerMetre));
  Writer w;
  w.Free("Plaque", plate);
  w.Free("Blocs", BRepBuilderAPI_Transform(Blocks(2), up, true).Shape());
  return w.Write(path, "MM");
}

// Product names as CAD systems write them, in the file's own encodings (ISO 10303-21: "\X2\"
// for UTF-16, "\X\" for one ISO 8859-1 byte, '' for an apostrophe): each name given to a small
// block, the blocks in a row. The names the model gives them are in the test.
const char* const kStepNames[] = {
    "B\\X2\\00E2\\X0\\ti",          // Bâti
    "Glissi\\X\\E8re",              // Glissière
    "",                             // no name at all
    "Levier",                       // twice
    "Levier",
    "Axe #2 <A/B> @\"x\"",          // characters that mean something to references and the tree
    "Roue d''engrenage",            // an apostrophe
    "Bielle-1",                     // a name that already ends with an instance number
    "   ",                          // blanks only
    "\\X2\\03A903C9\\X0\\ \\X4\\0001F527\\X0\\",  // Greek, then a character past U+FFFF
    "Tab\\X\\09ulation",            // a control character
    "Pi\\X2\\00E8\\X0\\ce",         // Pièce, the name a part without one is given
};

bool WriteNames(const std::string& path) {
  Writer w;
  const TDF_Label top = w.Assembly("noms");
  const int count = static_cast<int>(std::size(kStepNames));
  for (int i = 0; i < count; ++i) {
    const std::string placeholder = "NOM" + std::to_string(100 + i);
    Placement p = IdentityPlacement();
    p[9] = 0.03 * i;
    w.Place(top, w.Part(placeholder, Box({0, 0, 0}, {0.02, 0.02, 0.01}), NoAppearance()), placeholder + "-1", p);
  }
  return w.Write(path, "MM", "AP214IS", [count](std::string text) {
    for (int i = 0; i < count; ++i) {
      const std::string placeholder = "'NOM" + std::to_string(100 + i) + "'";
      const std::string name = std::string("'") + kStepNames[i] + "'";
      for (std::size_t at = text.find(placeholder); at != std::string::npos;
           at = text.find(placeholder, at + name.size())) {
        text.replace(at, placeholder.size(), name);
      }
    }
    return text;
  });
}

// The four-bar with two parts that hold no solid: "Etiquette", a face alone, and "Vide",
// nothing at all; and a file whose only part is a face.
bool WriteWithoutSolids(const DocumentDef& d, const std::string& path, bool with_solids) {
  Writer w;
  const TDF_Label top = w.Assembly("sans-solide");
  if (with_solids) {
    const auto parts = AddParts(w, d);
    for (const ComponentDef& c : d.top.components) w.Place(top, parts.at(c.model), c.name, c.state.placement);
  }
  BRepBuilderAPI_MakePolygon outline(Mm(0, 0, 0.05), Mm(0.04, 0, 0.05), Mm(0.04, 0.02, 0.05), Mm(0, 0.02, 0.05), true);
  const TopoDS_Face label = BRepBuilderAPI_MakeFace(outline.Wire(), true);
  w.Place(top, w.Part("Etiquette", label, NoAppearance()), "Etiquette-1", IdentityPlacement());
  if (with_solids) {
    TopoDS_Compound nothing;
    BRep_Builder().MakeCompound(nothing);
    w.Place(top, w.Part("Vide", nothing, NoAppearance()), "Vide-1", IdentityPlacement());
  }
  return w.Write(path, "MM");
}

// The four-bar as CAD systems export it part by part: "four-bar.step" places the parts, each
// in a file of its own beside it ("Bati.stp"), and these files' length units differ from the
// assembly's (mm): the frame's in inch, the crank's in metres.
bool WriteExternalParts(const DocumentDef& d, const std::string& folder) {
  Writer w;
  const auto parts = AddParts(w, d);
  const TDF_Label top = w.Assembly("four-bar");
  for (const ComponentDef& c : d.top.components) w.Place(top, parts.at(c.model), c.name, c.state.placement);
  if (!w.Write(folder + "/four-bar.step", "MM", "AP214IS", {}, true)) return false;
  const std::pair<const char*, const char*> units[] = {{"Bati", "INCH"}, {"Manivelle", "M"}};
  for (const auto& [part, unit] : units) {
    Writer alone;
    for (const PartDef& p : d.parts) {
      if (p.name == part) alone.Free(part, SolidOf(p.bodies.front()));
    }
    if (!alone.Write(folder + "/" + part + ".stp", unit)) return false;
  }
  return true;
}

// The fixtures of assemblies as CAD systems write them, from the four-bar example.
void WriteDesignFixtures(const DocumentDef& four_bar, const TopoDS_Shape& plate, const std::string& out,
                         const Report& report) {
  const auto one = [&](const std::string& name, const std::function<bool(const std::string&)>& write) {
    const std::string path = out + "/" + name + ".step";
    report(write(path), path);
  };
  one("nested-three-levels", [&](const std::string& p) { return WriteNested(four_bar, p); });
  one("chain-200", [&](const std::string& p) { return WriteChain(kChainLinks, p); });
  one("single-solid", [&](const std::string& p) { return WriteSingleSolid(plate, p); });
  one("free-solids", [&](const std::string& p) { return WriteFreeSolids(p); });
  one("free-products", [&](const std::string& p) { return WriteFreeProducts(plate, p); });
  one("names", [&](const std::string& p) { return WriteNames(p); });
  one("without-solids", [&](const std::string& p) { return WriteWithoutSolids(four_bar, p, true); });
  one("surfaces-only", [&](const std::string& p) { return WriteWithoutSolids(four_bar, p, false); });
  // The folder is made only for the parts' files: a failed write leaves none of it (one that
  // was there keeps its earlier files, each part file being replaced whole).
  const std::string external = out + "/external";
  std::error_code ec;
  const bool existed = std::filesystem::exists(external, ec);
  std::filesystem::create_directories(external, ec);
  const bool written = !ec && WriteExternalParts(four_bar, external);
  if (!written && !existed) std::filesystem::remove_all(external, ec);
  report(written, external + "/four-bar.step");
}

int Examples(const std::string& examples, const std::string& out) {
  int failures = 0;
  auto report = [&](bool ok, const std::string& path) {
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    failures += ok ? 0 : 1;
  };
  std::optional<DocumentDef> four_bar;
  for (const char* name : {"four-bar", "slider-crank"}) {
    std::string error;
    const auto d = ReadAssemblyFile(examples + "/" + name + ".tvkasm", &error);
    if (!d) {
      std::fprintf(stderr, "%s: %s\n", name, error.c_str());
      return 1;
    }
    report(WriteExample(*d, name, out + "/" + name + ".step", "MM"), out + "/" + name + ".step");
    report(WriteExample(*d, name, out + "/" + name + "-inch.step", "INCH"), out + "/" + name + "-inch.step");
    if (std::string(name) == "slider-crank") {
      const std::string path = out + "/slider-crank-guided.step";
      report(WriteExample(GuidedSliderCrank(*d), "slider-crank-guided", path, "MM"), path);
      report(WriteTwoLevelSliderCrank(*d, out + "/two-level-slider-crank.step"), out + "/two-level-slider-crank.step");
    }
    if (std::string(name) == "four-bar") {
      four_bar = d;
      // The same in the other application protocols the reader takes.
      for (const auto& [schema, suffix] : {std::pair{"AP203", "-ap203"}, std::pair{"AP242DIS", "-ap242"}}) {
        const std::string path = out + "/" + name + suffix + ".step";
        report(WriteExample(*d, name, path, "MM", schema), path);
      }
      report(WriteTwoLevel(*d, out + "/two-level.step", "MM"), out + "/two-level.step");
      report(WriteTwoLevel(*d, out + "/two-level-inch.step", "INCH"), out + "/two-level-inch.step");
      // The four-bar whose frame is a sub-assembly holding the frame's plate alone.
      report(WriteFrameOnTwoLevels(*d, "two-level-frame", out + "/two-level-frame.step", {}),
             out + "/two-level-frame.step");
    }
  }
  // A plate of 100 x 60 x 10 mm with two holes of radius 8 mm at (25, 30) and (75, 30).
  Writer w;
  const TopoDS_Shape plate =
      Extrusion({{0, 0}, {0.1, 0}, {0.1, 0.06}, {0, 0.06}}, {{"a", 0.025, 0.03, 0.008}, {"b", 0.075, 0.03, 0.008}}, 0.01);
  w.Place(w.Assembly("plaque"), w.Part("Plaque", plate, NoAppearance()), "Plaque-1", IdentityPlacement());
  report(w.Write(out + "/plate-two-holes.step", "MM"), out + "/plate-two-holes.step");
  WriteContactFixtures(out, report);
  WriteDesignFixtures(*four_bar, plate, out, report);
  return failures ? 1 : 0;
}

// N plates of 60 x 40 x 5 mm, each with two holes and a pin standing on it, in a grid; the
// plates differ in length so that each is a part of its own.
int Plates(int count, const std::string& path) {
  Writer w;
  const TDF_Label top = w.Assembly("plaques");
  const int columns = static_cast<int>(std::ceil(std::sqrt(count)));
  for (int i = 0; i < count; ++i) {
    const double length = 0.06 + 1e-5 * i;
    TopoDS_Shape plate = Extrusion({{0, 0}, {length, 0}, {length, 0.04}, {0, 0.04}},
                                   {{"a", 0.012, 0.02, 0.004}, {"b", length - 0.012, 0.02, 0.004}}, 0.005);
    const TopoDS_Shape pin = BRepPrimAPI_MakeCylinder(gp_Ax2(Mm(length / 2, 0.02, 0.005), gp::DZ()), 4, 15);
    plate = BRepAlgoAPI_Fuse(plate, pin).Shape();
    const std::string name = "Plaque" + std::to_string(i + 1);
    Placement p = IdentityPlacement();
    p[9] = 0.1 * (i % columns);
    p[10] = 0.06 * (i / columns);
    w.Place(top, w.Part(name, plate, NoAppearance()), name + "-1", p);
  }
  const bool ok = w.Write(path, "MM");
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  return ok ? 0 : 1;
}

int Run(int argc, char** argv) {
  if (argc == 2 && !std::strcmp(argv[1], "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  try {
    if (argc == 4 && !std::strcmp(argv[1], "examples")) return Examples(argv[2], argv[3]);
    if (argc == 4 && !std::strcmp(argv[1], "plates")) return Plates(std::max(1, std::atoi(argv[2])), argv[3]);
    if (argc == 4 && !std::strcmp(argv[1], "chain")) {
      const bool ok = WriteChain(std::max(2, std::atoi(argv[2])), argv[3]);
      std::printf("%s %s\n", ok ? "wrote" : "FAILED", argv[3]);
      return ok ? 0 : 1;
    }
  } catch (const Standard_Failure& e) {
    std::fprintf(stderr, "tvkstepgen: %s\n", e.GetMessageString());
    return 1;
  }
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit a write fails with its reason instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  Message::DefaultMessenger()->ChangePrinters().Clear();  // the writer's chatter
  const int status = tvk::FinishStandardOutput("tvkstepgen", Run(argc, argv));
  // The files are written: Open CASCADE's teardown (or a leak checker's report on its caches)
  // adds nothing.
  std::fflush(nullptr);
  _exit(status);
}
