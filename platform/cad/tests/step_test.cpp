// STEP assemblies in the CAD stand-in: the committed fixtures read through the reader helper
// (names, placements, units, exact faces, mass properties), saving beside them, and the
// files and helpers that must be refused without harming the program.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cad/contact_mates.h"
#include "platform/cad/math.h"
#include "platform/cad/step/step_fixtures.h"
#include "platform/cad/step_file.h"
#include "platform/cad/tests/cad_test_support.h"
#include "platform/tests/french_numbers.h"

namespace {

using namespace tvk::cad;
using namespace tvk::cad::step_fixtures;
using tvk_cad_test::ReadText;
using tvk_cad_test::WriteText;

constexpr double kPi = 3.14159265358979323846;

std::string StepFixture(const std::string& name) {
  return std::string(TORVIK_SOURCE_DIR) + "/examples/step/" + name + ".step";
}

std::string HelperBeside(const std::string& name) { return std::string(TORVIK_BINARY_DIR) + "/bin/" + name; }

// A folder of the test's own, emptied first.
std::filesystem::path Scratch(const std::string& name) {
  const auto dir = std::filesystem::current_path() / ("step-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Restores the real reader after a test that put a stand-in in its place.
struct ReaderGuard {
  ~ReaderGuard() { SetStepReaderSettings({}); }
};

std::shared_ptr<ModelDoc> Open(const std::shared_ptr<Application>& app, const std::string& path) {
  std::string error;
  auto doc = app->OpenDoc(path, &error);
  EXPECT_TRUE(doc) << error;
  return doc;
}

// The component's placement in the assembly, by CAD path.
Placement PlacementOf(const std::shared_ptr<ModelDoc>& doc, const std::string& path) {
  auto c = FindComponentByPath(doc, path);
  EXPECT_TRUE(c) << path;
  return c ? c->GetPlacement() : Placement{};
}

void ExpectSamePlacement(const Placement& a, const Placement& b, double tolerance, const std::string& what) {
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << what << " value " << i;
}

TEST(StepFile, Sha256OfKnownTexts) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(StepFile, ExtensionsInAnyCase) {
  for (const char* yes : {"a.step", "a.stp", "dir/A.STEP", "b.Stp"}) EXPECT_TRUE(IsStepPath(yes)) << yes;
  for (const char* no : {"a.tvkasm", "step", "a.steps", "a.st"}) EXPECT_FALSE(IsStepPath(no)) << no;
}

// A plate 100 x 60 x 10 mm, holes of radius 8 mm through it at (25, 30) and (75, 30): volume,
// centre and inertia about the centre from the box less the two cylinders.
void ExpectPlateWithTwoHolesMass(const std::shared_ptr<Component>& part) {
  ASSERT_TRUE(part);
  auto mass = part->GetModelDoc()->CreateMassProperty();
  ASSERT_TRUE(mass);
  const double a = 0.1, b = 0.06, t = 0.01, r = 0.008, rho = kSteelDensity;
  const double v_box = a * b * t, v_hole = kPi * r * r * t;
  const double volume = v_box - 2 * v_hole;
  const double m_box = rho * v_box, m_hole = rho * v_hole;
  // About the centre (0.05, 0.03, 0.005); the holes stand 0.025 from it along x.
  const double d = 0.025;
  const double ixx = m_box * (b * b + t * t) / 12 - 2 * m_hole * (3 * r * r + t * t) / 12;
  const double iyy = m_box * (a * a + t * t) / 12 - 2 * (m_hole * (3 * r * r + t * t) / 12 + m_hole * d * d);
  const double izz = m_box * (a * a + b * b) / 12 - 2 * (m_hole * r * r / 2 + m_hole * d * d);
  auto relative = [](double got, double want) { return std::fabs(got - want) / std::fabs(want); };
  EXPECT_LT(relative(mass->GetVolume(), volume), 1e-9) << mass->GetVolume();
  EXPECT_LT(relative(mass->GetMass(), rho * volume), 1e-9);
  const Vec3 c = mass->GetCenterOfMass();
  EXPECT_LT(relative(c[0], 0.05), 1e-9);
  EXPECT_LT(relative(c[1], 0.03), 1e-9);
  EXPECT_LT(relative(c[2], 0.005), 1e-9);
  const auto inertia = mass->GetMomentOfInertia();
  EXPECT_LT(relative(inertia[0], ixx), 1e-9) << inertia[0] << " " << ixx;
  EXPECT_LT(relative(inertia[1], iyy), 1e-9) << inertia[1] << " " << iyy;
  EXPECT_LT(relative(inertia[2], izz), 1e-9) << inertia[2] << " " << izz;
  for (int k = 3; k < 6; ++k) EXPECT_NEAR(inertia[k], 0, 1e-9 * izz) << k;
}

TEST(StepFile, PlateWithTwoHolesMassAgainstClosedForms) {
  auto app = CreateApplication();
  auto doc = Open(app, StepFixture("plate-two-holes"));
  ASSERT_TRUE(doc);
  ExpectPlateWithTwoHolesMass(FindComponentByPath(doc, "Plaque-1"));
}

// The two-level fixture: the crank and the coupler inside "Bras-1"; every part where the
// four-bar example places it, in mm and in inch alike, and the document's unit the file's.
TEST(StepFile, TwoLevelNamesPlacementsAndUnits) {
  auto app = CreateApplication();
  auto example = tvk_cad_test::OpenExample(app, "four-bar");
  ASSERT_TRUE(example);
  struct Case {
    const char* file;
    int unit;
  };
  for (const Case& k : {Case{"two-level", kUnitMillimetre}, Case{"two-level-inch", kUnitInch}}) {
    auto doc = Open(app, StepFixture(k.file));
    ASSERT_TRUE(doc) << k.file;
    EXPECT_EQ(doc->GetLengthUnit(), k.unit) << k.file;
    EXPECT_EQ(doc->GetTitle(), std::string(k.file) + ".tvkasm");
    std::vector<std::string> top;
    for (const auto& c : As<AssemblyDoc>(doc)->GetComponents(true)) top.push_back(c->Name());
    EXPECT_EQ(top, (std::vector<std::string>{"Bati-1", "Balancier-1", "Bras-1"})) << k.file;
    auto arm = FindComponentByPath(doc, "Bras-1");
    ASSERT_TRUE(arm);
    std::vector<std::string> inside;
    for (const auto& c : arm->GetChildren()) inside.push_back(c->Name());
    EXPECT_EQ(inside, (std::vector<std::string>{"Bras-1/Manivelle-1", "Bras-1/Bielle-1"})) << k.file;
    for (const auto& [path, in_example] : std::vector<std::pair<std::string, std::string>>{
             {"Bati-1", "Bati-1"}, {"Balancier-1", "Balancier-1"},
             {"Bras-1/Manivelle-1", "Manivelle-1"}, {"Bras-1/Bielle-1", "Bielle-1"}}) {
      ExpectSamePlacement(PlacementOf(doc, path), PlacementOf(example, in_example), 1e-12,
                          std::string(k.file) + " " + path);
    }
  }
}

// A fixture's text with every `from` replaced by its `to`.
std::string Rewritten(std::string text, const std::vector<std::pair<std::string, std::string>>& replacements) {
  for (const auto& [from, to] : replacements) {
    EXPECT_NE(text.find(from), std::string::npos) << from;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  }
  return text;
}

// The two-level fixtures with their length unit rewritten: the same numbers read in the new
// unit, every placement's origin scaled by the ratio of the units, its axes kept, and the
// document's unit the file's (for an SI prefix the document has no unit of, the largest metric
// one not larger, the millimetre below it).
TEST(StepFile, LengthUnitsAsStepDefinesThem) {
  const auto dir = Scratch("units");
  auto app = CreateApplication();
  const std::string mm = "SI_UNIT(.MILLI.,.METRE.)";
  struct Case {
    const char* name;
    const char* fixture;  // in millimetres or in inches
    std::vector<std::pair<std::string, std::string>> replacements;
    double scale;  // the new unit over the fixture's
    int unit;
  };
  const std::vector<Case> cases = {
      {"micrometre", "two-level", {{mm, "SI_UNIT(.MICRO.,.METRE.)"}}, 1e-3, kUnitMillimetre},
      {"centimetre", "two-level", {{mm, "SI_UNIT(.CENTI.,.METRE.)"}}, 10, kUnitCentimetre},
      {"decimetre", "two-level", {{mm, "SI_UNIT(.DECI.,.METRE.)"}}, 100, kUnitCentimetre},
      {"metre", "two-level", {{mm, "SI_UNIT($,.METRE.)"}}, 1000, kUnitMetre},
      {"kilometre", "two-level", {{mm, "SI_UNIT(.KILO.,.METRE.)"}}, 1e6, kUnitMetre},
      {"inch written in lower case", "two-level-inch", {{"'INCH'", "'inch'"}}, 1, kUnitInch},
      {"foot",
       "two-level-inch",
       {{"'INCH'", "'FOOT'"}, {"LENGTH_MEASURE_WITH_UNIT(25.4,", "LENGTH_MEASURE_WITH_UNIT(304.8,"}},
       12,
       kUnitFoot},
  };
  for (const Case& k : cases) {
    const std::string path = (dir / (std::string(k.name) + ".step")).string();
    WriteText(path, Rewritten(ReadText(StepFixture(k.fixture)), k.replacements));
    auto doc = Open(app, path);
    auto fixture = Open(app, StepFixture(k.fixture));
    ASSERT_TRUE(doc && fixture) << k.name;
    EXPECT_EQ(doc->GetLengthUnit(), k.unit) << k.name;
    const double scale = k.scale;
    for (const char* component : {"Bati-1", "Balancier-1", "Bras-1", "Bras-1/Bielle-1"}) {
      const Placement read = PlacementOf(doc, component), as_fixture = PlacementOf(fixture, component);
      for (int i = 0; i < 9; ++i) EXPECT_NEAR(read[i], as_fixture[i], 1e-12) << k.name << " " << component << " " << i;
      for (int i = 9; i < 12; ++i)
        EXPECT_NEAR(read[i], as_fixture[i] * scale, 1e-12 * scale) << k.name << " " << component << " " << i;
    }
    app->CloseDoc(doc);
    app->CloseDoc(fixture);
  }
}

// A length unit the reader does not know is refused naming it, never read as millimetres.
TEST(StepFile, UnknownLengthUnitsAreRefusedNamingThem) {
  const auto dir = Scratch("unknown-units");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> replacements;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"furlong",
       {{"'INCH'", "'FURLONG'"}, {"LENGTH_MEASURE_WITH_UNIT(25.4,", "LENGTH_MEASURE_WITH_UNIT(201168.,"}},
       "unité de longueur inconnue 'FURLONG' (201.168 m)"},
      {"negative", {{"LENGTH_MEASURE_WITH_UNIT(25.4,", "LENGTH_MEASURE_WITH_UNIT(-25.4,"}}, "'INCH'"},
  };
  auto app = CreateApplication();
  for (const Case& k : cases) {
    const std::string path = (dir / (std::string(k.name) + ".step")).string();
    WriteText(path, Rewritten(ReadText(StepFixture("two-level-inch")), k.replacements));
    std::string error;
    EXPECT_FALSE(app->OpenDoc(path, &error)) << k.name;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(k.reason), std::string::npos) << error;
  }
  EXPECT_TRUE(app->Documents().empty());
}

// The four-bar written in AP203, AP214 and AP242: the same components where the example
// places them.
TEST(StepFile, EveryApplicationProtocolOpens) {
  auto app = CreateApplication();
  auto example = tvk_cad_test::OpenExample(app, "four-bar");
  ASSERT_TRUE(example);
  for (const char* file : {"four-bar-ap203", "four-bar", "four-bar-ap242"}) {
    auto doc = Open(app, StepFixture(file));
    ASSERT_TRUE(doc) << file;
    EXPECT_EQ(As<AssemblyDoc>(doc)->GetComponents(true).size(), 4u) << file;
    for (const char* c : {"Bati-1", "Manivelle-1", "Bielle-1", "Balancier-1"}) {
      ExpectSamePlacement(PlacementOf(doc, c), PlacementOf(example, c), 1e-12, std::string(file) + " " + c);
    }
  }
}

// The faces of the crank keep their exact kind: two holes of radius 5 mm, 100 mm apart, and
// plane faces; each answers a tessellation and its nearest points on the exact surface.
TEST(StepFile, FacesAnswerTheirExactGeometry) {
  auto app = CreateApplication();
  auto doc = Open(app, StepFixture("four-bar"));
  ASSERT_TRUE(doc);
  auto crank = FindComponentByPath(doc, "Manivelle-1");
  ASSERT_TRUE(crank);
  auto bodies = crank->GetBodies();
  ASSERT_EQ(bodies.size(), 1u);
  std::vector<Vec3> hole_axes;
  int planes = 0;
  for (const auto& face : bodies[0]->GetFaces()) {
    const SurfaceGeometry g = face->GetSurface()->GetGeometry();
    std::vector<double> corners, normals;
    EXPECT_GT(face->GetTessellation(corners, normals), 0) << face->ModelName();
    if (g.kind == SurfaceKind::kPlane) ++planes;
    if (g.kind != SurfaceKind::kCylinder) continue;
    EXPECT_NEAR(g.radius, 0.005, 1e-12);
    EXPECT_NEAR(std::fabs(g.axis[2]), 1, 1e-12);
    EXPECT_TRUE(face->IsReversed()) << "a hole's normal points into its axis";
    hole_axes.push_back(g.origin);
    Vec3 closest{};
    ASSERT_TRUE(face->GetClosestPointOn({g.origin[0] + 0.02, g.origin[1], 0.005}, closest));
    EXPECT_NEAR(closest[0], g.origin[0] + 0.005, 1e-12);
    EXPECT_NEAR(closest[2], 0.005, 1e-12);
  }
  EXPECT_EQ(planes, 6);
  ASSERT_EQ(hole_axes.size(), 2u);
  EXPECT_NEAR(std::hypot(hole_axes[0][0] - hole_axes[1][0], hole_axes[0][1] - hole_axes[1][1]), 0.1, 1e-12);
  for (const auto& edge : bodies[0]->GetEdges()) {
    if (edge->GetCurve()->GetKind() == CurveKind::kCircle) {
      EXPECT_NEAR(edge->GetCurve()->GetGeometry().radius, 0.005, 1e-12);
    }
  }
}

// Saving writes an assembly file beside the STEP file and never the STEP file; the saved file
// opens again with the geometry read from the STEP file; a changed STEP file is said.
TEST(StepFile, SavedBesideAndReopened) {
  const auto dir = Scratch("save");
  const auto step = dir / "four-bar.step";
  std::filesystem::copy_file(StepFixture("four-bar"), step);
  const std::string before = ReadText(step.string());
  auto app = CreateApplication();
  auto doc = Open(app, step.string());
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->GetPathName(), (dir / "four-bar.tvkasm").string());
  Placement moved = PlacementOf(doc, "Bielle-1");
  moved[11] += 0.001;
  ASSERT_TRUE(FindComponentByPath(doc, "Bielle-1")->SetPlacement(moved));
  std::string error;
  ASSERT_TRUE(doc->Save(&error)) << error;
  EXPECT_EQ(ReadText(step.string()), before);
  const std::string saved = ReadText((dir / "four-bar.tvkasm").string());
  EXPECT_NE(saved.find("\"file\": \"four-bar.step\""), std::string::npos) << saved.substr(0, 400);
  EXPECT_NE(saved.find(FileSha256(step.string())), std::string::npos);
  EXPECT_EQ(saved.find("\"parts\""), std::string::npos) << "the parts stay in the STEP file";
  EXPECT_FALSE(doc->SaveAs((dir / "copy.step").string(), &error));
  EXPECT_NE(error.find("never written"), std::string::npos) << error;

  auto again = CreateApplication();
  auto reopened = Open(again, (dir / "four-bar.tvkasm").string());
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(OpenNotices(reopened).empty());
  ExpectSamePlacement(PlacementOf(reopened, "Bielle-1"), moved, 0, "moved coupler");
  EXPECT_EQ(FindComponentByPath(reopened, "Manivelle-1")->GetBodies()[0]->GetFaces().size(),
            FindComponentByPath(doc, "Manivelle-1")->GetBodies()[0]->GetFaces().size());

  // The same parts written in inch: other bytes, the same names; the parts are matched again.
  std::filesystem::copy_file(StepFixture("four-bar-inch"), step, std::filesystem::copy_options::overwrite_existing);
  auto changed = Open(CreateApplication(), (dir / "four-bar.tvkasm").string());
  ASSERT_TRUE(changed);
  const auto notices = OpenNotices(changed);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("a changé"), std::string::npos) << notices[0];
  ExpectSamePlacement(PlacementOf(changed, "Bielle-1"), moved, 0, "kept after the change");
}

// The four-bar's STEP file replaced by the two-level one, where the crank and the coupler are
// placed inside "Bras-1" and no longer at the top: their top components go with a notice each,
// "Bras-1" comes; no part stands twice.
TEST(StepFile, AComponentTheStepFileNoLongerPlacesGoes) {
  const auto dir = Scratch("restructured");
  const auto step = dir / "four-bar.step";
  std::filesystem::copy_file(StepFixture("four-bar"), step);
  auto doc = Open(CreateApplication(), step.string());
  ASSERT_TRUE(doc);
  std::string error;
  ASSERT_TRUE(doc->Save(&error)) << error;
  std::filesystem::copy_file(StepFixture("two-level"), step, std::filesystem::copy_options::overwrite_existing);
  auto changed = Open(CreateApplication(), (dir / "four-bar.tvkasm").string());
  ASSERT_TRUE(changed);
  std::vector<std::string> top;
  for (const auto& c : As<AssemblyDoc>(changed)->GetComponents(true)) top.push_back(c->Name());
  EXPECT_EQ(top, (std::vector<std::string>{"Bati-1", "Balancier-1", "Bras-1"}));
  std::string notices;
  for (const std::string& line : OpenNotices(changed)) notices += line + "\n";
  for (const char* gone : {"Composant Manivelle-1 retiré", "Composant Bielle-1 retiré", "Composant Bras-1 ajouté"}) {
    EXPECT_NE(notices.find(gone), std::string::npos) << notices;
  }
}

// Opening a STEP file whose assembly file already stands beside it never overwrites that one
// unasked: the document has no file until saved under a name.
TEST(StepFile, AnAssemblyFileBesideIsNotReplaced) {
  const auto dir = Scratch("beside");
  std::filesystem::copy_file(StepFixture("four-bar"), dir / "four-bar.step");
  WriteText((dir / "four-bar.tvkasm").string(), "kept");
  auto doc = Open(CreateApplication(), (dir / "four-bar.step").string());
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->GetPathName(), "");
  EXPECT_EQ(doc->GetTitle(), "four-bar.step");
  std::string error;
  EXPECT_FALSE(doc->Save(&error));
  EXPECT_EQ(ReadText((dir / "four-bar.tvkasm").string()), "kept");
}

// The opening of a STEP file written by hand, up to its data section, and its end.
const std::string kHandHeader =
    "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('x','2026-01-01T00:00:00',(''),(''),'','','');\n"
    "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n";
const std::string kHandEnd = "ENDSEC;\nEND-ISO-10303-21;\n";

// A file that is no STEP assembly: its name, its text and what its refusal says after the
// file's name.
struct HostileCase {
  const char* name;
  std::string text;
  const char* reason;
};

// Each case written into `dir` and opened: refused, the message naming the file and saying
// why in French.
void ExpectRefused(const std::shared_ptr<Application>& app, const std::filesystem::path& dir,
                   const std::vector<HostileCase>& cases) {
  for (const HostileCase& k : cases) {
    const std::string path = (dir / k.name).string();
    WriteText(path, k.text);
    std::string error;
    EXPECT_FALSE(app->OpenDoc(path, &error)) << k.name;
    EXPECT_NE(error.find("Fichier STEP " + path + " refusé : " + k.reason), std::string::npos) << error.substr(0, 400);
  }
}

// Files that are no STEP assembly: each refused, the message naming the file and why.
TEST(StepFile, HostileFilesAreRefusedWithTheirReason) {
  const auto dir = Scratch("hostile");
  const std::string fixture = ReadText(StepFixture("four-bar"));
  // The four-bar with the crank's placement point given a parenthesis too many (Open
  // CASCADE's own transfer crashed on it, inside the reader helper): refused before.
  std::string damaged = fixture;
  const std::string point = "#20 = CARTESIAN_POINT(";
  const size_t at = damaged.find(point);
  ASSERT_NE(at, std::string::npos);
  damaged.insert(at + point.size(), "(");
  auto app = CreateApplication();
  ExpectRefused(app, dir,
                {
                    {"empty.step", "", "fichier vide"},
                    {"words.stp", "this is no STEP file at all\n", "pas un fichier STEP (il ne commence pas par ISO-10303-21;)"},
                    {"json.STEP", "{\"format\": \"tvkasm\"}", "pas un fichier STEP"},
                    {"truncated.step", fixture.substr(0, fixture.size() / 2), "tronqué : il ne finit pas par END-ISO-10303-21;"},
                    {"nosolid.step", kHandHeader + "#1=CARTESIAN_POINT('',(0.,0.,0.));\n" + kHandEnd, "aucun solide"},
                    {"garbled.step", kHandHeader + "#1=CARTESIAN_POINT('',(0.,0.,0.);\n#2=((((;\n" + kHandEnd,
                     "une parenthèse ouverte et jamais fermée dans #1 (CARTESIAN_POINT)"},
                    {"closed.step", kHandHeader + "#1=CARTESIAN_POINT('',(0.,0.,0.)));\n" + kHandEnd,
                     "une parenthèse fermée sans avoir été ouverte dans #1 (CARTESIAN_POINT)"},
                    {"damaged.step", damaged, "une parenthèse ouverte et jamais fermée dans #20 (CARTESIAN_POINT)"},
                });
  // Past the size cap: a sparse file, refused before anything reads it.
  const std::string big = (dir / "big.step").string();
  WriteText(big, kHandHeader);
  std::filesystem::resize_file(big, kMaxStepFileBytes + 1);
  std::string error;
  EXPECT_FALSE(app->OpenDoc(big, &error));
  EXPECT_NE(error.find(big + " refusé : plus grand que les 1024 Mo qu'un fichier STEP peut avoir"), std::string::npos) << error;
  EXPECT_FALSE(app->OpenDoc((dir / "missing.step").string(), &error));
  EXPECT_NE(error.find("missing.step refusé : fichier introuvable"), std::string::npos) << error;
  EXPECT_TRUE(app->Documents().empty());
}

// Texts no design holds, or that would hurt the reader (its parser recurses on parentheses;
// a huge text or a file of points alone takes it seconds and hundreds of megabytes), are
// refused by the scan before the reader starts: the reader put here cannot be started, so
// each refusal is the scan's, in French, naming the file and the entity at fault. The program
// goes on and opens the next file.
TEST(StepFile, HostileTextsAreRefusedByTheScanBeforeTheReader) {
  ReaderGuard guard;
  const auto dir = Scratch("hostile-texts");
  const std::string fixture = ReadText(StepFixture("four-bar"));
  const std::string placement = "#11 = AXIS2_PLACEMENT_3D('',#12,#13,#14);";
  const std::string origin = "#12 = CARTESIAN_POINT('',(0.,0.,0.));";
  ASSERT_NE(fixture.find(placement), std::string::npos);
  ASSERT_NE(fixture.find(origin), std::string::npos);
  auto replaced = [&](const std::string& from, const std::string& to) { return Rewritten(fixture, {{from, to}}); };
  std::string points = kHandHeader;
  for (int i = 1; i <= 1000000; ++i) points += "#" + std::to_string(i) + "=CARTESIAN_POINT('',(1.5,-2.25,3.125));\n";
  points += kHandEnd;
  const std::string solid = kHandHeader + "#1=MANIFOLD_SOLID_BREP('',#2);\n#2=CLOSED_SHELL('',());\n";
  StepReaderSettings absent;
  absent.program = (dir / "no-reader").string();
  SetStepReaderSettings(absent);
  auto app = CreateApplication();
  ExpectRefused(
      app, dir,
      {
          {"dangling.step", replaced(placement, "#11 = AXIS2_PLACEMENT_3D('',#999999,#13,#14);"),
           "l'entité #999999, à laquelle renvoie #11, n'est définie nulle part"},
          {"dangling-last.step", solid + "#3=PRODUCT('a','a','',(#4));\n" + kHandEnd,
           "l'entité #4, à laquelle renvoie #3, n'est définie nulle part"},
          {"huge.step", replaced(origin, "#12 = CARTESIAN_POINT('',(0.,1.E305,0.));"),
           "la coordonnée 1.E305 dépasse la taille de toute conception dans #12 (CARTESIAN_POINT)"},
          {"beyond.step", replaced(origin, "#12 = CARTESIAN_POINT('',(-2.E10,0.,0.));"),
           "la coordonnée -2.E10 dépasse la taille de toute conception dans #12 (CARTESIAN_POINT)"},
          {"infinite.step", replaced(origin, "#12 = CARTESIAN_POINT('',(0.,0.,1.E400));"),
           "le nombre 1.E400 n'est pas fini dans #12 (CARTESIAN_POINT)"},
          {"digits.step", replaced(origin, "#12 = CARTESIAN_POINT('',(0.,1" + std::string(309, '0') + ".,0.));"),
           "le nombre 100000000000000000000000… n'est pas fini dans #12 (CARTESIAN_POINT)"},
          {"eleven.step", replaced(origin, "#12 = CARTESIAN_POINT('',(0.,0.,12345678901.));"),
           "la coordonnée 12345678901. dépasse la taille de toute conception dans #12 (CARTESIAN_POINT)"},
          {"nested.step", solid + "#3=CARTESIAN_POINT('',(" + std::string(100000, '(') + std::string(100000, ')') + "));\n" + kHandEnd,
           "des parenthèses imbriquées sur plus de 64 niveaux dans #3 (CARTESIAN_POINT)"},
          {"string.step", solid + "#3=PRODUCT('" + std::string(50 << 20, 'x') + "','a','',());\n" + kHandEnd,
           "une chaîne de plus de 1 Mo dans #3 (PRODUCT)"},
          {"points.step", points, "aucun solide dans le fichier (ni solide, ni coque, ni face, ni pièce dans un fichier à part)"},
          {"twice.step", replaced(origin, origin + "\n" + origin), "l'entité #12 est définie deux fois"},
          {"long-number.step", solid + "#3=CARTESIAN_POINT('',(" + std::string(500, '1') + ".,0.,0.));\n" + kHandEnd,
           "un nombre ou un nom de plus de 400 caractères dans #3 (CARTESIAN_POINT)"},
          {"number.step", solid + "#3=PRODUCT('a','a','',(#99999999999999999999));\n" + kHandEnd,
           "un numéro d'entité invalide « #99999999999999999999 » dans #3 (PRODUCT)"},
      });
  // The four-bar as written reaches the reader: the one put here, which cannot be started.
  const std::string fine = (dir / "fine.step").string();
  WriteText(fine, fixture);
  std::string error;
  EXPECT_FALSE(app->OpenDoc(fine, &error));
  EXPECT_NE(error.find("n'a pas pu être lancé"), std::string::npos) << error;
  SetStepReaderSettings({});
  EXPECT_TRUE(Open(app, fine));
}

// The scan reads numbers with a point under a French user's numeric rules too: a coordinate
// past any design or a number that is not finite is refused all the same.
TEST(StepFile, TheScanReadsNumbersWithAPointWhateverTheLocale) {
  tvk_test::FrenchNumbers french;
  if (!french.Active()) GTEST_SKIP() << "no fr_FR.UTF-8 locale";
  ReaderGuard guard;
  const auto dir = Scratch("hostile-numbers-french");
  const std::string fixture = ReadText(StepFixture("four-bar"));
  const std::string origin = "#12 = CARTESIAN_POINT('',(0.,0.,0.));";
  ASSERT_NE(fixture.find(origin), std::string::npos);
  auto replaced = [&](const std::string& to) { return Rewritten(fixture, {{origin, to}}); };
  StepReaderSettings absent;
  absent.program = (dir / "no-reader").string();
  SetStepReaderSettings(absent);
  auto app = CreateApplication();
  ExpectRefused(app, dir,
                {
                    {"huge.step", replaced("#12 = CARTESIAN_POINT('',(0.,1.5E305,0.));"),
                     "la coordonnée 1.5E305 dépasse la taille de toute conception dans #12 (CARTESIAN_POINT)"},
                    {"infinite.step", replaced("#12 = CARTESIAN_POINT('',(0.,0.,1.5E400));"),
                     "le nombre 1.5E400 n'est pas fini dans #12 (CARTESIAN_POINT)"},
                });
  SetStepReaderSettings({});
}

// A reader that crashes, hangs (its outputs open or closed), answers nonsense or cannot be
// started is stopped and the file refused; the program goes on and opens the next file.
TEST(StepFile, AFailingReaderLeavesTheProgramRunning) {
  ReaderGuard guard;
  const auto dir = Scratch("crash");
  StepReaderSettings stand_in;
  stand_in.program = HelperBeside("tvkstep_crashing_reader");
  stand_in.time_limit_ms = 3000;  // far more than the stand-in needs to answer, even on a loaded machine
  SetStepReaderSettings(stand_in);
  const std::string fixture = ReadText(StepFixture("four-bar"));
  struct Case {
    const char* name;
    const char* word;
    const char* reason;
  };
  auto app = CreateApplication();
  for (const Case& k : {Case{"crash.step", "", "signal"}, Case{"hang.step", "hang", "a mis plus de"},
                        Case{"silent.step", "silent", "a mis plus de"}, Case{"nonsense.step", "nonsense", "inutilisable"}}) {
    const std::string path = (dir / k.name).string();
    WriteText(path, "ISO-10303-21;\n/* " + std::string(k.word) + " */\n" + fixture.substr(14));
    std::string error;
    EXPECT_FALSE(app->OpenDoc(path, &error)) << k.name;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(k.reason), std::string::npos) << error;
  }
  // A reader that is not there: the message names it and the system's reason.
  stand_in.program = (dir / "no-such-reader").string();
  SetStepReaderSettings(stand_in);
  std::string error;
  EXPECT_FALSE(app->OpenDoc(StepFixture("four-bar"), &error));
  EXPECT_NE(error.find(stand_in.program + " n'a pas pu être lancé : " + std::strerror(ENOENT)), std::string::npos) << error;
  SetStepReaderSettings({});
  EXPECT_TRUE(Open(app, StepFixture("slider-crank")));
}

// The stand-in reader put in place of the real one, and the four-bar with the word that tells
// it how to fail, in a folder of its own named after the word.
std::string StandInFile(const std::string& word) {
  StepReaderSettings stand_in;
  stand_in.program = HelperBeside("tvkstep_crashing_reader");
  SetStepReaderSettings(stand_in);
  const std::string path = (Scratch(word) / (word + ".step")).string();
  WriteText(path, "ISO-10303-21;\n/* " + word + " */\n" + ReadText(StepFixture("four-bar")).substr(14));
  return path;
}

// The reader gets standard input, output and error only: not a descriptor the program opened
// without close-on-exec.
TEST(StepFile, TheReaderGetsNoDescriptorOfTheProgram) {
  ReaderGuard guard;
  const std::string path = StandInFile("descriptors");
  const int held = open(path.c_str(), O_RDONLY);  // as a library opens a file, without O_CLOEXEC
  ASSERT_GE(held, 0);
  std::string error;
  EXPECT_FALSE(CreateApplication()->OpenDoc(path, &error));
  close(held);
  EXPECT_NE(error.find("descriptors beyond the three: none"), std::string::npos) << error;
}

// A STEP file saved again while the reader reads it is refused: the hash that the assembly
// file beside would keep must be that of the bytes the parts came from.
TEST(StepFile, AFileChangedWhileReadIsRefused) {
  ReaderGuard guard;
  const std::string path = StandInFile("rewrite");
  auto app = CreateApplication();
  std::string error;
  EXPECT_FALSE(app->OpenDoc(path, &error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("il a changé pendant sa lecture"), std::string::npos) << error;
  // Unchanged since, it opens: the real reader answered for the file as it now stands.
  SetStepReaderSettings({});
  EXPECT_TRUE(Open(app, path));
}


void ExpectSameMass(const std::shared_ptr<MassProperty>& a, const std::shared_ptr<MassProperty>& b,
                    const std::string& what) {
  ASSERT_TRUE(a && b) << what;
  EXPECT_NEAR(a->GetMass(), b->GetMass(), 1e-9 * b->GetMass()) << what;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(a->GetCenterOfMass()[i], b->GetCenterOfMass()[i], 1e-12) << what << " centre " << i;
  }
  const auto ia = a->GetMomentOfInertia(), ib = b->GetMomentOfInertia();
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(ia[i], ib[i], 1e-9 * ib[2]) << what << " inertia " << i;
}

// The four-bar three sub-assemblies deep: each sub-assembly where the product of the frames
// above it puts it, each part where the flat four-bar places it (its placement the product of
// every level's), and the assembly's mass the flat one's.
TEST(StepFile, NestedThreeLevelsComposeEveryPlacement) {
  auto app = CreateApplication();
  auto doc = Open(app, StepFixture("nested-three-levels"));
  auto flat = Open(app, StepFixture("four-bar"));
  ASSERT_TRUE(doc && flat);
  std::vector<std::string> top;
  for (const auto& c : As<AssemblyDoc>(doc)->GetComponents(true)) top.push_back(c->Name());
  EXPECT_EQ(top, (std::vector<std::string>{"Bati-1", "Niveau1-1"}));
  const std::string levels[] = {"", "Niveau1-1", "Niveau1-1/Niveau2-1", "Niveau1-1/Niveau2-1/Niveau3-1"};
  Placement frame = IdentityPlacement();
  for (int level = 1; level <= 3; ++level) {
    frame = ComposePlacements(frame, NestedLevel(level));
    ExpectSamePlacement(PlacementOf(doc, levels[level]), frame, 1e-12, levels[level]);
  }
  const std::pair<std::string, int> parts[] = {{"Bati-1", 0}, {"Balancier-1", 1}, {"Bielle-1", 2}, {"Manivelle-1", 3}};
  for (const auto& [part, level] : parts) {
    const std::string path = level ? levels[level] + "/" + part : part;
    ExpectSamePlacement(PlacementOf(doc, path), PlacementOf(flat, part), 1e-12, path);
    ExpectSameMass(FindComponentByPath(doc, path)->GetModelDoc()->CreateMassProperty(),
                   FindComponentByPath(flat, part)->GetModelDoc()->CreateMassProperty(), path);
  }
  auto deepest = FindComponentByPath(doc, levels[3]);
  ASSERT_TRUE(deepest);
  ASSERT_EQ(deepest->GetChildren().size(), 1u);
  EXPECT_EQ(deepest->GetChildren()[0]->Name(), levels[3] + "/Manivelle-1");
  ExpectSameMass(doc->CreateMassProperty(), flat->CreateMassProperty(), "the whole assembly");
}

// A roller chain of 200 links and 199 pins, two parts written once: each instance a component
// of its own where the file places it, the assembly's mass and centre the closed form's, and
// moving one link moves no other. The contacts give two concentric mates per pin (the pin in
// both plates' holes) and one flat contact per pair of plates pressed together.
TEST(StepFile, OneShapeForHundredsOfInstances) {
  auto app = CreateApplication();
  auto doc = Open(app, StepFixture("chain-200"));
  ASSERT_TRUE(doc);
  const auto components = As<AssemblyDoc>(doc)->GetComponents(true);
  ASSERT_EQ(components.size(), 2u * kChainLinks - 1);
  const double pitch = kChainPitch, r = kChainHoleRadius, t = kChainPlate, w = kChainHalfWidth, rho = kSteelDensity;
  for (int i = 1; i <= kChainLinks; ++i) {
    const Placement p = PlacementOf(doc, "Maillon-" + std::to_string(i));
    EXPECT_NEAR(p[9], pitch * (i - 1), 1e-12) << i;
    EXPECT_NEAR(p[11], t * ((i - 1) % 2), 1e-12) << i;
  }
  EXPECT_NEAR(PlacementOf(doc, "Axe-199")[9], pitch * 199, 1e-12);
  const double link = ((pitch + 2 * w) * 2 * w - 2 * kPi * r * r) * t, pin = kPi * r * r * 2 * t;
  auto first = FindComponentByPath(doc, "Maillon-1")->GetModelDoc()->CreateMassProperty();
  auto last = FindComponentByPath(doc, "Maillon-200")->GetModelDoc()->CreateMassProperty();
  EXPECT_NEAR(first->GetVolume(), link, 1e-9 * link);
  EXPECT_EQ(first->GetVolume(), last->GetVolume());
  const double mass = rho * (200 * link + 199 * pin);
  // Links centred at (i - 1/2) pitch for i = 1..200, pins at i pitch for i = 1..199.
  const double x = rho * (link * pitch * 200 * 200 / 2 + pin * pitch * 199 * 200 / 2) / mass;
  auto whole = doc->CreateMassProperty();
  EXPECT_NEAR(whole->GetMass(), mass, 1e-9 * mass);
  EXPECT_NEAR(whole->GetCenterOfMass()[0], x, 1e-9 * x);

  Placement moved = PlacementOf(doc, "Maillon-2");
  moved[10] += 0.01;
  ASSERT_TRUE(FindComponentByPath(doc, "Maillon-2")->SetPlacement(moved));
  EXPECT_NEAR(PlacementOf(doc, "Maillon-2")[10], 0.01, 1e-15);
  for (const char* other : {"Maillon-1", "Maillon-3", "Maillon-200"}) EXPECT_EQ(PlacementOf(doc, other)[10], 0) << other;
  moved[10] -= 0.01;
  ASSERT_TRUE(FindComponentByPath(doc, "Maillon-2")->SetPlacement(moved));

  const ContactFindings found = FindContactMates(doc);
  int concentric = 0, coincident = 0;
  for (const ContactMate& m : found.mates) (m.type == kMateConcentric ? concentric : coincident)++;
  EXPECT_EQ(concentric, 2 * 199);
  EXPECT_EQ(coincident, 199);
  EXPECT_TRUE(found.unrecognised.empty());
}

// A STEP file of one solid and nothing else; one of three solids in one product, and one of
// two products (one of them two solids), without assembly structure: each solid a part and a
// component of its own, where the file has it.
TEST(StepFile, FilesWithoutAssemblyStructure) {
  auto app = CreateApplication();
  auto single = Open(app, StepFixture("single-solid"));
  ASSERT_TRUE(single);
  ASSERT_EQ(As<AssemblyDoc>(single)->GetComponents(true).size(), 1u);
  ExpectSamePlacement(PlacementOf(single, "Plaque-1"), IdentityPlacement(), 0, "the one solid");
  ExpectPlateWithTwoHolesMass(FindComponentByPath(single, "Plaque-1"));

  auto blocks = Open(app, StepFixture("free-solids"));
  ASSERT_TRUE(blocks);
  std::vector<std::string> names;
  for (const auto& c : As<AssemblyDoc>(blocks)->GetComponents(true)) names.push_back(c->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Blocs Corps1-1", "Blocs Corps2-1", "Blocs Corps3-1"}));
  // Blocks 20, 30 and 40 mm long, 30 mm wide and 10 mm high, 50 mm apart.
  for (int i = 0; i < 3; ++i) {
    auto mass = FindComponentByPath(blocks, names[i])->GetModelDoc()->CreateMassProperty();
    const double length = 0.02 + 0.01 * i;
    EXPECT_NEAR(mass->GetVolume(), length * 0.03 * 0.01, 1e-15) << names[i];
    EXPECT_NEAR(mass->GetCenterOfMass()[0], 0.05 * i + length / 2, 1e-12) << names[i];
  }
  EXPECT_TRUE(OpenNotices(blocks).empty());

  auto products = Open(app, StepFixture("free-products"));
  ASSERT_TRUE(products);
  names.clear();
  for (const auto& c : As<AssemblyDoc>(products)->GetComponents(true)) names.push_back(c->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Plaque-1", "Blocs Corps1-1", "Blocs Corps2-1"}));
  ExpectPlateWithTwoHolesMass(FindComponentByPath(products, "Plaque-1"));
  // The blocks 100 mm above the plate.
  auto second = FindComponentByPath(products, "Blocs Corps2-1")->GetModelDoc()->CreateMassProperty();
  EXPECT_NEAR(second->GetVolume(), 0.03 * 0.03 * 0.01, 1e-15);
  EXPECT_NEAR(second->GetCenterOfMass()[2], 0.105, 1e-12);
}

// Product names as files give them: decoded from the file's encodings, a part without a name
// given one no product has, duplicates told apart, characters the references and the tree
// take for themselves replaced; the same names after saving and opening again.
TEST(StepFile, NamesAsCadSystemsWriteThem) {
  const auto dir = Scratch("names");
  std::filesystem::copy_file(StepFixture("names"), dir / "names.step");
  auto doc = Open(CreateApplication(), (dir / "names.step").string());
  ASSERT_TRUE(doc);
  const std::vector<std::string> expected = {
      "Bâti-1",      "Glissière-1", "Pièce_2-1", "Levier-1",         "Levier_2-1",    "Axe _2 _A_B_ __x_-1",
      "Roue d'engrenage-1", "Bielle-1-1", "Pièce_3-1", "Ωω \xF0\x9F\x94\xA7-1", "Tab_ulation-1", "Pièce-1"};
  std::vector<std::string> names;
  for (const auto& c : As<AssemblyDoc>(doc)->GetComponents(true)) names.push_back(c->Name());
  EXPECT_EQ(names, expected);
  for (const std::string& name : expected) EXPECT_TRUE(FindComponentByPath(doc, name)) << name;
  std::string error;
  ASSERT_TRUE(doc->Save(&error)) << error;
  auto reopened = Open(CreateApplication(), (dir / "names.tvkasm").string());
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(OpenNotices(reopened).empty());
  names.clear();
  for (const auto& c : As<AssemblyDoc>(reopened)->GetComponents(true)) names.push_back(c->Name());
  EXPECT_EQ(names, expected);
}

// Parts that hold no solid, a face alone or nothing: their components are left out and each
// is named in the notices of the opening, then and when the assembly file opens again; a file
// whose only part is a face is refused naming it.
TEST(StepFile, PartsWithoutASolidAreNamed) {
  const auto dir = Scratch("without-solids");
  std::filesystem::copy_file(StepFixture("without-solids"), dir / "without-solids.step");
  auto doc = Open(CreateApplication(), (dir / "without-solids.step").string());
  ASSERT_TRUE(doc);
  std::vector<std::string> names;
  for (const auto& c : As<AssemblyDoc>(doc)->GetComponents(true)) names.push_back(c->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Bati-1", "Manivelle-1", "Bielle-1", "Balancier-1"}));
  const std::vector<std::string> notices = {
      "Composant Etiquette-1 laissé de côté : sa pièce Etiquette n'a pas de solide, seulement des surfaces.",
      "Composant Vide-1 laissé de côté : sa pièce Vide n'a aucune géométrie."};
  EXPECT_EQ(OpenNotices(doc), notices);
  std::string error;
  ASSERT_TRUE(doc->Save(&error)) << error;
  auto reopened = Open(CreateApplication(), (dir / "without-solids.tvkasm").string());
  ASSERT_TRUE(reopened);
  EXPECT_EQ(OpenNotices(reopened), notices);

  EXPECT_FALSE(CreateApplication()->OpenDoc(StepFixture("surfaces-only"), &error));
  EXPECT_NE(error.find("surfaces-only.step refusé : aucun solide dans le fichier : Etiquette n'a que des surfaces"), std::string::npos)
      << error;
}


// The four-bar exported part by part: the assembly's file (mm) places parts kept in files of
// their own beside it, the frame's in inch, the crank's in metres. Each part where the flat
// four-bar places it, with its mass.
TEST(StepFile, PartsInFilesOfTheirOwnInOtherUnits) {
  auto app = CreateApplication();
  auto doc = Open(app, StepFixture("external/four-bar"));
  auto flat = Open(app, StepFixture("four-bar"));
  ASSERT_TRUE(doc && flat);
  EXPECT_EQ(doc->GetLengthUnit(), kUnitMillimetre);
  EXPECT_TRUE(OpenNotices(doc).empty());
  for (const char* part : {"Bati-1", "Manivelle-1", "Bielle-1", "Balancier-1"}) {
    ExpectSamePlacement(PlacementOf(doc, part), PlacementOf(flat, part), 1e-12, part);
    ExpectSameMass(FindComponentByPath(doc, part)->GetModelDoc()->CreateMassProperty(),
                   FindComponentByPath(flat, part)->GetModelDoc()->CreateMassProperty(), part);
  }
}

// A part file that is not beside the assembly's file is said, and its part left out, even
// when the folder the program runs in holds a file of that name (another part's) and the file
// is named by a relative path: parts are read beside the file, never from elsewhere.
TEST(StepFile, APartFileMissingBesideIsSaidNotTakenFromElsewhere) {
  const auto dir = Scratch("missing-part-file");
  for (const char* f : {"four-bar.step", "Bati.stp", "Bielle.stp", "Balancier.stp"}) {
    std::filesystem::copy_file(std::string(TORVIK_SOURCE_DIR) + "/examples/step/external/" + f, dir / f);
  }
  const auto decoy = std::filesystem::current_path() / "Manivelle.stp";
  std::filesystem::copy_file(dir / "Bielle.stp", decoy, std::filesystem::copy_options::overwrite_existing);
  auto doc = Open(CreateApplication(), (dir.filename() / "four-bar.step").string());
  std::filesystem::remove(decoy);
  ASSERT_TRUE(doc);
  std::vector<std::string> names;
  for (const auto& c : As<AssemblyDoc>(doc)->GetComponents(true)) names.push_back(c->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Bati-1", "Bielle-1", "Balancier-1"}));
  EXPECT_EQ(OpenNotices(doc), (std::vector<std::string>{
                                  "Le fichier Manivelle.stp, auquel renvoie le fichier STEP, n'a pas pu être lu : ses "
                                  "pièces n'ont pas de géométrie.",
                                  "Composant Manivelle-1 laissé de côté : sa pièce Manivelle n'a aucune géométrie."}));
}

// A part file the reading names that is a device, which would never end: not read for the
// hash (none for it), the file opens.
TEST(StepFile, APartFileThatIsADeviceIsNotHashed) {
  ReaderGuard guard;
  const std::string path = StandInFile("device");
  auto doc = Open(CreateApplication(), path);
  ASSERT_TRUE(doc);
  EXPECT_EQ(As<AssemblyDoc>(doc)->GetComponents(true).size(), 4u);
}

// The hash the assembly file keeps covers the part files too: one of them changed since the
// save is said when the assembly file opens again.
TEST(StepFile, APartFileChangedSinceTheSaveIsSaid) {
  const auto dir = Scratch("changed-part-file");
  for (const auto& f : std::filesystem::directory_iterator(std::string(TORVIK_SOURCE_DIR) + "/examples/step/external")) {
    std::filesystem::copy_file(f.path(), dir / f.path().filename());
  }
  auto doc = Open(CreateApplication(), (dir / "four-bar.step").string());
  ASSERT_TRUE(doc);
  std::string error;
  ASSERT_TRUE(doc->Save(&error)) << error;
  auto same = Open(CreateApplication(), (dir / "four-bar.tvkasm").string());
  ASSERT_TRUE(same);
  EXPECT_TRUE(OpenNotices(same).empty());
  WriteText((dir / "Manivelle.stp").string(), ReadText((dir / "Manivelle.stp").string()) + "/* saved again */\n");
  auto changed = Open(CreateApplication(), (dir / "four-bar.tvkasm").string());
  ASSERT_TRUE(changed);
  const auto notices = OpenNotices(changed);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("a changé"), std::string::npos) << notices[0];
}

}  // namespace
