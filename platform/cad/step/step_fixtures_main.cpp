// tvkstepgen: writes STEP assemblies with Open CASCADE's writer, from the bundled example
// assemblies (same parts, same placements) or as a benchmark of plates with holes and pins.
#include <unistd.h>

#include "platform/files/replacing_file.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPCAFControl_Controller.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS.hxx>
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
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/cad/definition.h"
#include "platform/cad/math.h"

namespace {

using namespace tvk::cad;

// The model's lengths are metres, Open CASCADE's here millimetres.
constexpr double kMillimetresPerMetre = 1000;

const char* kUsage =
    "usage: tvkstepgen examples EXAMPLES_DIR OUT_DIR   the fixtures: four-bar (also AP203 and AP242),\n"
    "                                                 slider-crank, two-level (mm and inch) and a\n"
    "                                                 plate with two holes\n"
    "       tvkstepgen plates N FILE.step              N plates with holes and pins, in a grid\n";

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
  void Place(const TDF_Label& assembly, const TDF_Label& model, const std::string& name, const Placement& p) {
    const TDF_Label c = shapes_->AddComponent(assembly, model, TopLoc_Location(TrsfOf(p)));
    TDataStd_Name::Set(c, TCollection_ExtendedString(name.c_str(), true));
  }
  bool Write(const std::string& path, const char* unit, const char* schema = "AP214IS") {
    shapes_->UpdateAssemblies();
    // The unit and schema are read when the writer is made: they are set first (once the
    // parameters are defined).
    STEPCAFControl_Controller::Init();
    Interface_Static::SetCVal("write.step.unit", unit);
    Interface_Static::SetCVal("write.step.schema", schema);
    STEPCAFControl_Writer writer;
    writer.SetColorMode(true);
    writer.SetNameMode(true);
    if (!writer.Transfer(doc_, STEPControl_AsIs)) return false;
    // Open CASCADE writes only to a path: it writes a temporary beside the file, whose bytes
    // then replace the file whole, so that a failed write leaves the previous file as it was.
    const std::filesystem::path target(path);
    const std::filesystem::path temporary =
        target.parent_path() / (".tvkstepgen-" + std::to_string(getpid()) + ".step");
    const bool written = writer.Write(temporary.c_str()) == IFSelect_RetDone;
    const int writeError = errno;
    std::string reason = written ? std::string() : std::strerror(writeError);
    std::ifstream in(temporary, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    if (written && tvk::ReplacingFile::WriteWhole(target, bytes.data(), bytes.size(), &reason)) return true;
    std::fprintf(stderr, "tvkstepgen: cannot write %s: %s\n", path.c_str(), reason.c_str());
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

int Examples(const std::string& examples, const std::string& out) {
  int failures = 0;
  auto report = [&](bool ok, const std::string& path) {
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    failures += ok ? 0 : 1;
  };
  for (const char* name : {"four-bar", "slider-crank"}) {
    std::string error;
    const auto d = ReadAssemblyFile(examples + "/" + name + ".tvkasm", &error);
    if (!d) {
      std::fprintf(stderr, "%s: %s\n", name, error.c_str());
      return 1;
    }
    report(WriteExample(*d, name, out + "/" + name + ".step", "MM"), out + "/" + name + ".step");
    report(WriteExample(*d, name, out + "/" + name + "-inch.step", "INCH"), out + "/" + name + "-inch.step");
    if (std::string(name) == "four-bar") {
      // The same in the other application protocols the reader takes.
      for (const auto& [schema, suffix] : {std::pair{"AP203", "-ap203"}, std::pair{"AP242DIS", "-ap242"}}) {
        const std::string path = out + "/" + name + suffix + ".step";
        report(WriteExample(*d, name, path, "MM", schema), path);
      }
      report(WriteTwoLevel(*d, out + "/two-level.step", "MM"), out + "/two-level.step");
      report(WriteTwoLevel(*d, out + "/two-level-inch.step", "INCH"), out + "/two-level-inch.step");
    }
  }
  // A plate of 100 x 60 x 10 mm with two holes of radius 8 mm at (25, 30) and (75, 30).
  Writer w;
  const TopoDS_Shape plate =
      Extrusion({{0, 0}, {0.1, 0}, {0.1, 0.06}, {0, 0.06}}, {{"a", 0.025, 0.03, 0.008}, {"b", 0.075, 0.03, 0.008}}, 0.01);
  w.Place(w.Assembly("plaque"), w.Part("Plaque", plate, NoAppearance()), "Plaque-1", IdentityPlacement());
  report(w.Write(out + "/plate-two-holes.step", "MM"), out + "/plate-two-holes.step");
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
  const int status = Run(argc, argv);
  // The files are written: Open CASCADE's teardown (or a leak checker's report on its caches)
  // adds nothing.
  std::fflush(nullptr);
  _exit(status);
}
