// The assembly file: byte-identical round trips, mate values, streams, markers, refused files
// with their key paths, damaged copies, the locale, and tvkcadcheck's verdicts.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/cad/definition.h"
#include "platform/cad/math.h"
#include "platform/cad/tests/cad_test_support.h"
#include "platform/tests/mutations.h"

namespace {

using namespace tvk::cad;
using tvk_cad_test::ExamplePath;
using tvk_cad_test::OpenExample;
using tvk_cad_test::ReadText;
using tvk_cad_test::Replace;

// Returns the bytes found on disk, not a text made in memory, so the callers compare what was
// really written. The document takes the new path as its own. A failed save is reported, but the
// test goes on.
std::string SaveText(const std::shared_ptr<ModelDoc>& doc, const std::string& path) {
  std::string error;
  EXPECT_TRUE(doc->SaveAs(path, &error)) << error;
  return ReadText(path);
}

TEST(CadFile, LoadSaveLoadSaveGivesIdenticalBytes) {
  for (const char* name : {"four-bar", "slider-crank", "gear-pair", "rack", "cam", "belt", "bielle"}) {
    auto app = CreateApplication();
    auto doc = OpenExample(app, name);
    ASSERT_TRUE(doc);
    // The first save shows what the writer makes of the example, the second what it makes of its
    // own output. Comparing only these two would let a loss on the first load go unseen; the
    // comparison with the example itself catches that. A change to the written form therefore
    // needs the examples rewritten too.
    const std::string first = SaveText(doc, std::string(name) + "-1.tvkasm");
    std::string error;
    auto again = app->OpenDoc(std::string(name) + "-1.tvkasm", &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(SaveText(again, std::string(name) + "-2.tvkasm"), first) << name;
    // The examples are kept in canonical form.
    EXPECT_EQ(ReadText(ExamplePath(name)), first) << name;
  }
}

TEST(CadFile, RackMateValueReadsBackInTheDocumentUnit) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "rack");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->GetLengthUnit(), kUnitMillimetre);
  EXPECT_DOUBLE_EQ(LengthUnitByCode(doc->GetLengthUnit()).to_metres, 0.001);
  auto mate = As<Mate>(doc->FeatureByName("Pignon-crémaillère1")->GetSpecificFeature());
  ASSERT_TRUE(mate);
  EXPECT_EQ(mate->GetType(), kMateRackPinion);
  // Compared exactly, without a tolerance: the value is given in the document's unit as the file
  // states it. A conversion to metres and back that changed the last bit would fail here.
  EXPECT_EQ(mate->GetValue(0), 31.4159);
  // The comma operator saves first and then yields the path, so the file exists by the time
  // OpenDoc is called.
  auto again = app->OpenDoc((SaveText(doc, "rack.tvkasm"), "rack.tvkasm"), nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(As<Mate>(again->FeatureByName("Pignon-crémaillère1")->GetSpecificFeature())->GetValue(0), 31.4159);
  // The gear pair: values 1 and 3 between wheels whose axes are 100 mm apart.
  auto gears = OpenExample(app, "gear-pair");
  auto gear = As<Mate>(gears->FeatureByName("Engrenage1")->GetSpecificFeature());
  EXPECT_EQ(gear->GetValue(0), 1.0);
  EXPECT_EQ(gear->GetValue(1), 3.0);
  // Entity parameters are in metres whatever the document's unit, so the 100 mm between the axes
  // appear as 0.1. Only x and y enter the distance.
  const auto p0 = gear->GetEntity(0)->GetParameters(), p1 = gear->GetEntity(1)->GetParameters();
  EXPECT_NEAR(std::hypot(p1[0] - p0[0], p1[1] - p0[1]), 0.1, 1e-15);
}

TEST(CadFile, StreamsComeBackEqual) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  // 1 << 20 is 1,048,576 bytes, which leaves a remainder of 1 when divided by 3, so the base64
  // text of this stream must end in padding.
  std::vector<std::uint8_t> big(1 << 20);
  // The multiplication scatters the bytes while keeping them the same in each run. A constant fill
  // would hide bytes that were swapped or shifted.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  // Opened for writing but never written to: a stream without content must still be saved and keep
  // its place in the list.
  ASSERT_TRUE(doc->OpenStream("Vide", true));
  auto s = doc->OpenStream("TorvikAssembly", true);
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->Write(big.data(), big.size()));
  // Only this stream is released. "Vide" and "Court" are still open when the document is saved,
  // and their content must reach the file all the same.
  doc->ReleaseStream("TorvikAssembly");
  // Opening for writing truncates.
  auto small = doc->OpenStream("Court", true);
  small->Write("abcdef", 6);
  // "abcdef" is replaced, not overwritten in part: with "xy" written, the size read back is 2, not
  // 6.
  small = doc->OpenStream("Court", true);
  small->Write("xy", 2);
  std::string error;
  auto again = app->OpenDoc((SaveText(doc, "streams.tvkasm"), "streams.tvkasm"), &error);
  ASSERT_TRUE(again) << error;
  // Streams come back in the order they were created, not sorted by name, and "Court", opened
  // twice, is listed once.
  EXPECT_EQ(again->GetStreamNames(), (std::vector<std::string>{"Vide", "TorvikAssembly", "Court"}));
  auto empty = again->OpenStream("Vide", false);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetSize(), 0u);
  char byte;
  EXPECT_EQ(empty->Read(&byte, 1), 0u);
  auto read = again->OpenStream("TorvikAssembly", false);
  // Ten bytes more than the stream holds: Read has to stop at the end and return the count it
  // delivered, not the count it was asked for. The buffer is then cut to size for the comparison.
  std::vector<std::uint8_t> back(big.size() + 10);
  EXPECT_EQ(read->Read(back.data(), back.size()), big.size());
  back.resize(big.size());
  EXPECT_EQ(back, big);
  EXPECT_FALSE(read->Write("x", 1));  // opened for reading
  EXPECT_EQ(again->OpenStream("Court", false)->GetSize(), 2u);
}

TEST(CadFile, MarkerOnAFaceSurvivesAReload) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  auto def = app->DefineAttribute("tvkEntityMarquer");
  ASSERT_TRUE(def->AddParameter("tvkEntityType", 0, 0.0, 0));
  ASSERT_TRUE(def->Register());
  auto crank = FindComponentByPath(doc, "Manivelle-1");
  auto face = crank->GetModelDoc()->EntityByName("hole_b");
  auto marker = def->CreateInstance(doc, face, "Tvk17000000000", 0, 2);
  ASSERT_TRUE(marker);
  ASSERT_TRUE(marker->GetParameter("tvkEntityType")->SetDoubleValue(kSelFace));
  // Pointers are compared: the face hands out the very object that CreateInstance returned.
  EXPECT_EQ(face->FindAttribute(def, 0), marker);
  EXPECT_FALSE(def->CreateInstance(doc, face, "Tvk17000000000", 0, 2));  // name taken
  std::string error;
  auto again = app->OpenDoc((SaveText(doc, "marked.tvkasm"), "marked.tvkasm"), &error);
  ASSERT_TRUE(again) << error;
  // Found by its name, as the last feature of the tree...
  const auto features = again->GetFeatures();
  // The marker was created last, and the reloaded tree must keep it behind the features that were
  // there before.
  EXPECT_EQ(features.back()->GetTypeName(), kFeatureAttribute);
  auto feature = again->FeatureByName("Tvk17000000000");
  ASSERT_TRUE(feature);
  auto attribute = As<Attribute>(feature->GetSpecificFeature());
  ASSERT_TRUE(attribute);
  auto entity = attribute->GetEntity();
  ASSERT_TRUE(entity);
  EXPECT_EQ(entity->ModelName(), "hole_b");
  EXPECT_EQ(entity->GetComponent()->Name(), "Manivelle-1");
  EXPECT_EQ(attribute->GetParameter("tvkEntityType")->GetDoubleValue(), kSelFace);
  // ...and from its face.
  auto same_face = FindComponentByPath(again, "Manivelle-1")->GetModelDoc()->EntityByName("hole_b");
  // The same object is reached by two ways, from the marker to its face and from the component's
  // model by name. Code may therefore compare entities by pointer.
  EXPECT_EQ(entity, same_face);
  // The definition was registered with the application before the save, and it still finds the
  // marker in a document opened later.
  EXPECT_EQ(same_face->FindAttribute(def, 0), attribute);
  // Deleting it through the selection.
  ASSERT_TRUE(again->SelectByID("Tvk17000000000", kSelectWordAttribute, 0, 0, 0, false, 0));
  EXPECT_EQ(again->DeleteSelection(), 1);
  EXPECT_FALSE(again->FeatureByName("Tvk17000000000"));
  EXPECT_FALSE(same_face->FindAttribute(def, 0));
}

TEST(CadFile, PlacementsAndConfigurationsAreSaved) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  // The switch has to come before the move, since the placement goes to the configuration that is
  // active at the time.
  ASSERT_TRUE(doc->ShowConfiguration("Sans balancier"));
  auto crank = FindComponentByPath(doc, "Manivelle-1");
  // A quarter turn about z: the x axis points along y and the y axis along minus x. The numbers
  // are 0, 1 and 0.01, which the file gives back exactly, so the check after the reload needs no
  // tolerance.
  Placement turned = PlacementFromFrame({0, 0, 0.01}, {0, 1, 0}, {-1, 0, 0});
  ASSERT_TRUE(crank->SetPlacement(turned));
  std::string error;
  auto again = app->OpenDoc((SaveText(doc, "moved.tvkasm"), "moved.tvkasm"), &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->GetActiveConfiguration()->GetName(), "Sans balancier");
  EXPECT_EQ(FindComponentByPath(again, "Manivelle-1")->GetPlacement(), turned);
  // The update stamp the changes moved goes on from where the save left it, as the CAD
  // system's does: a program that stored it sees no change that did not happen.
  EXPECT_GT(doc->GetUpdateStamp(), 1);
  EXPECT_EQ(again->GetUpdateStamp(), doc->GetUpdateStamp());
  // The other configuration must still have the unturned placement, which shows that each
  // configuration is saved with placements of its own.
  ASSERT_TRUE(again->ShowConfiguration("Défaut"));
  EXPECT_EQ(FindComponentByPath(again, "Manivelle-1")->GetPlacement(), PlacementFromFrame({0, 0, 0.01}, {1, 0, 0}, {0, 1, 0}));
}

// Sub-assemblies S0 .. S<n-1>, each holding `width` instances of the next.
std::string ChainOfAssemblies(int n, int width) {
  // For n = 2 and width = 1 this gives S0 holding C-1 of S1, S1 holding C-1 of the part P, and
  // Top-1 as an instance of S0. The text grows with n * width, but the instances grow as width to
  // the power n: a small file can ask for 2^30 of them.
  std::string text = R"({"format": "tvkasm", "version": 1, "type": "assembly",
    "parts": [{"name": "P", "bodies": [{"name": "B", "generator": {"kind": "sphere", "radius": 1}}]}],
    "assemblies": [)";
  for (int i = 0; i < n; ++i) {
    text += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) + R"(", "components": [)";
    for (int k = 0; k < width; ++k) {
      text += std::string(k ? "," : "") + R"({"name": "C-)" + std::to_string(k + 1) + "\", " +
              (i + 1 < n ? R"("assembly": "S)" + std::to_string(i + 1) + "\"" : std::string(R"("part": "P")")) + "}";
    }
    text += "]}";
  }
  return text + R"(], "components": [{"name": "Top-1", "assembly": "S0"}]})";
}

// A profile generator with n points on a circle.
std::string ProfileOf(int n) {
  // to_string writes six decimals. With 1,001 points on a circle of radius 1, neighbours lie about
  // 0.006 apart, so rounding does not make two of them equal and the number of points is the
  // reason for the refusal.
  std::string points;
  for (int i = 0; i < n; ++i) {
    points += std::string(i ? ", " : "") + "[" + std::to_string(std::cos(2 * M_PI * i / n)) + ", " +
              std::to_string(std::sin(2 * M_PI * i / n)) + "]";
  }
  return R"({"kind": "profile", "thickness": 0.01, "points": [)" + points + "]}";
}

std::string Nested(int depth) {
  // The arrays are empty and closed correctly: the depth is the only thing wrong with this text.
  return R"({"format": "tvkasm", "version": 1, "type": "assembly", "components": )" + std::string(depth, '[') +
         std::string(depth, ']') + "}";
}

TEST(CadFile, BadFilesAreRefusedWithTheirKeyPath) {
  const std::string good = tvk_cad_test::SmallAssembly();
  // The common start of the two axis cases below. It stops right after x_dir, so the rest of the
  // record, y_dir included, stays as it is in the good text.
  const std::string b1 = R"({"name": "B-1", "part": "Bar", "placement": {"origin": [0, 0, 0.01], "x_dir": [1, 0, 0])";
  struct Case {
    const char* what;
    std::string text;
    const char* message;  // the start of the error
  };
  // The numbers sit close to the limits. [1, 0.001, 0] is too long by only 5e-7, while [0.6, 0.8,
  // 0] has length 1 and so fails at y_dir. Depth: S0 is level 1 and S31 level 32, so its reference
  // to S32 is refused. Instances: counting those nested inside, S15 holds 2^16 - 2 = 65,534 and
  // S14 holds 2^17 - 2 = 131,070, the first above 100,000.
  const Case cases[] = {
      {"wrong type", Replace(good, "\"origin\": [0, 0, 0.01]", "\"origin\": \"up\""),
       "components[1].placement.origin: must be an array of 3 numbers"},
      {"missing part", Replace(good, "\"part\": \"Bar\", \"placement\": {\"origin\": [0, 0, 0.01]",
                               "\"part\": \"Rod\", \"placement\": {\"origin\": [0, 0, 0.01]"),
       "components[1].part: no part named \"Rod\""},
      {"missing face", Replace(good, "B-1#bottom", "B-1#dessous"),
       "mates[1].entities[1]: no face, edge, vertex or feature \"dessous\" in B-1"},
      {"missing component", Replace(good, "B-1#bottom", "C-1#bottom"), "mates[1].entities[1]: no component \"C-1\""},
      {"component name without instance number", Replace(good, "\"name\": \"B-1\"", "\"name\": \"B\""),
       "components[1].name: must read base name, hyphen, instance number"},
      {"duplicate names", Replace(good, "\"name\": \"B-1\"", "\"name\": \"A-1\""),
       "components[1].name: duplicate name \"A-1\""},
      {"non-orthonormal rotation", Replace(good, b1, R"({"name": "B-1", "part": "Bar", "placement": {"origin": [0, 0, 0.01], "x_dir": [1, 0.001, 0])"),
       "components[1].placement.x_dir: not a unit vector"},
      {"axes not perpendicular", Replace(good, b1, R"({"name": "B-1", "part": "Bar", "placement": {"origin": [0, 0, 0.01], "x_dir": [0.6, 0.8, 0])"),
       "components[1].placement.y_dir: not perpendicular to x_dir"},
      {"NaN", Replace(good, "\"origin\": [0, 0, 0.01]", "\"origin\": [0, NaN, 0.01]"),
       "components[1].placement.origin[1]: not valid JSON"},
      {"infinite number", Replace(good, "\"origin\": [0, 0, 0.01]", "\"origin\": [0, 1e999, 0.01]"),
       "components[1].placement.origin[1]: must be a finite number"},
      {"self-containment", Replace(good, "\"part\": \"Pin\", \"placement\"", "\"assembly\": \"Sub\", \"placement\""),
       "assemblies[0].components[0].assembly: \"Sub\" contains itself"},
      {"bad base64", Replace(good, "\"mates\": [", R"("streams": [{"name": "S", "data": "QUJD$A=="}], "mates": [)"),
       "streams[0].data: not valid base64"},
      {"misplaced padding", Replace(good, "\"mates\": [", R"("streams": [{"name": "S", "data": "QU=D"}], "mates": [)"),
       "streams[0].data: not valid base64"},
      {"newer version", Replace(good, "\"version\": 1", "\"version\": 2"),
       "version: 2 is newer than the version this program reads (1)"},
      {"unknown key", Replace(good, "\"child_order\"", "\"childorder\""), "childorder: unknown key"},
      {"duplicate key", Replace(good, "\"child_order\"", "\"mates\": [], \"child_order\""), "mates: duplicate key"},
      {"unknown mate type", Replace(good, "\"type\": \"coincident\"", "\"type\": \"glued\""),
       "mates[1].type: unknown mate type \"glued\""},
      {"hole cutting the outline", Replace(good, "\"hole_radius\": 0.005", "\"hole_radius\": 0.01"),
       "parts[0].bodies[0].generator.holes[0].radius: the hole cuts the outline"},
      {"profile of 1,001 points",
       Replace(good, R"({"kind": "bar", "length": 0.1, "width": 0.02, "thickness": 0.01, "hole_radius": 0.005})",
               ProfileOf(1001)),
       "parts[0].bodies[0].generator.points: more than 1000 points"},
      {"unknown unit", Replace(good, "\"mm\"", "\"furlong\""), "length_unit: unknown unit \"furlong\""},
      {"not an object", "[1, 2]", "(root): must be an object"},
      {"empty file", "", "(root): not valid JSON"},
      {"nested 10,000 deep", Nested(10000), "components[0][0][0]"},
      {"sub-assemblies 40 deep", ChainOfAssemblies(40, 1),
       "assemblies[31].components[0].assembly: sub-assemblies nested deeper than 32"},
      {"2^30 instances", ChainOfAssemblies(30, 2), "assemblies[14].components: more than 100000 component instances"},
  };
  for (const Case& c : cases) {
    auto app = CreateApplication();
    // A document that is already open serves as the witness: a refused file must leave it active,
    // alone in the list and with its stamp unchanged.
    auto open = OpenExample(app, "four-bar");
    ASSERT_TRUE(open);
    const auto stamp = open->GetUpdateStamp();
    std::string error;
    auto doc = OpenDocumentText(app, c.text, "bad", &error);
    EXPECT_FALSE(doc) << c.what;
    // Compares the start of the error only, so the reader may add details after it without
    // breaking the table.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.what << ": " << error;
    // No document was created; the open one is untouched and still active.
    EXPECT_EQ(app->Documents().size(), 1u) << c.what;
    EXPECT_EQ(app->ActiveDoc(), open) << c.what;
    EXPECT_EQ(open->GetUpdateStamp(), stamp) << c.what;
  }
  std::string error;
  auto app = CreateApplication();
  // The table above checks only where the deep text is refused; this checks the reason it gives.
  EXPECT_FALSE(OpenDocumentText(app, Nested(10000), "deep", &error));
  EXPECT_NE(error.find("nested deeper than 64 levels"), std::string::npos) << error;
  EXPECT_FALSE(app->OpenDoc("no-such-file.tvkasm", &error));
  // An error about the file itself, not its content, carries "(file)" in the place of the key
  // path.
  EXPECT_EQ(error.rfind("(file): ", 0), 0u) << error;
}

TEST(CadFile, DamagedCopiesAreReadOrRefusedWithAMessage) {
  const std::string valid = ReadText(ExamplePath("four-bar"));
  tvk_test::Mutator mutator(valid, 18);
  auto app = CreateApplication();
  // Counted so that the test cannot pass on harmless damage alone: at least one of the 1,200
  // copies must be refused.
  int refused = 0;
  for (int i = 0; i < 1200; ++i) {
    const std::string copy = mutator.Next();
    std::string error;
    auto doc = OpenDocumentText(app, copy, "damaged", &error);
    if (doc) {
      // Whatever was accepted can be walked, checked, drawn and written.
      CheckMates(doc);
      std::vector<double> corners, normals;
      for (const auto& c : As<AssemblyDoc>(doc)->GetComponents(false)) {
        for (const auto& b : c->GetBodies()) {
          for (const auto& f : b->GetFaces()) f->GetTessellation(corners, normals);
        }
      }
      // An accepted copy must also be writable, since the writer refuses definitions that the
      // reader would not take back.
      EXPECT_FALSE(WriteAssemblyText(*CurrentDefinition(doc)).empty());
      // Accepted documents are closed here, so the empty list at the end shows that the refused
      // copies left no document behind.
      app->CloseDoc(doc);
    } else {
      ++refused;
      EXPECT_FALSE(error.empty()) << i;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_TRUE(app->Documents().empty());
}

TEST(CadFile, DamagedSubAssembliesAndSketchesAreReadOrRefused) {
  tvk_test::Mutator mutator(tvk_cad_test::SmallAssembly(), 23);
  auto app = CreateApplication();
  for (int i = 0; i < 600; ++i) {
    std::string error;
    auto doc = OpenDocumentText(app, mutator.Next(), "damaged", &error);
    if (!doc) {
      EXPECT_FALSE(error.empty()) << i;
      continue;
    }
    CheckMates(doc);
    // The result is not used, because the damage may have removed the component; the lookup only
    // has to return, with or without one.
    FindComponentByPath(doc, "Sub-1/Pin-3");
    app->CloseDoc(doc);
  }
  EXPECT_TRUE(app->Documents().empty());
}

TEST(CadFile, CommaDecimalLocaleChangesNothing) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  const std::string c_text = SaveText(doc, "c-locale.tvkasm");
  // Kept in a string because the pointer setlocale returns may be overwritten by the next call.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "fr_FR.UTF-8")) GTEST_SKIP() << "no fr_FR.UTF-8 locale";
  char buffer[16];
  // Proves that the comma is in force. Otherwise the rest could pass without testing anything.
  std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
  EXPECT_STREQ(buffer, "0,5");
  std::string error;
  auto again = app->OpenDoc(ExamplePath("four-bar"), &error);
  const std::string fr_text = again ? SaveText(again, "fr-locale.tvkasm") : std::string();
  const double x = again ? FindComponentByPath(again, "Bielle-1")->GetPlacement()[0] : 0;
  std::setlocale(LC_ALL, previous.c_str());
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(fr_text, c_text);
  // A number parser that obeys the locale would stop at the point of "0.714..." and give 0, so
  // this catches a wrong reading that the text comparison might blame on the writer.
  EXPECT_DOUBLE_EQ(x, 0.25 / 0.35);
}

TEST(CadFile, SavingToAnUnwritablePlaceKeepsTheDocument) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "gear-pair");
  std::string error;
  EXPECT_FALSE(doc->SaveAs("no-such-folder/gears.tvkasm", &error));
  EXPECT_EQ(error.rfind("(file): ", 0), 0u) << error;
  // The path changes only with a successful save; after a failed one, a plain Save would still go
  // to the file the document came from.
  EXPECT_EQ(doc->GetPathName(), ExamplePath("gear-pair"));
}

// However a file is named to the program, the document knows it by its absolute path (the
// folder beside it is where add-ins keep what belongs to it), and saving under a relative
// name does the same.
TEST(CadFile, DocumentsKnowTheirFileByItsAbsolutePath) {
  namespace fs = std::filesystem;
  const fs::path here = fs::current_path();
  // The inner folder has to exist: one case reaches its file through "inner/..", and the SaveAs at
  // the end writes into it.
  fs::create_directories("named/inner");
  tvk_cad_test::WriteText("named/gears.tvkasm", ReadText(ExamplePath("gear-pair")));
  tvk_cad_test::WriteText("bare-gears.tvkasm", ReadText(ExamplePath("gear-pair")));
  // Three of the four names lead to the same file and must give the same path, with "." and
  // "inner/.." folded away. Two spellings of one file would otherwise give two different path
  // names.
  const struct {
    std::string given;
    fs::path expected;
  } cases[] = {
      {"bare-gears.tvkasm", here / "bare-gears.tvkasm"},
      {"named/gears.tvkasm", here / "named/gears.tvkasm"},
      {"./named/inner/../gears.tvkasm", here / "named/gears.tvkasm"},
      {(here / "named/gears.tvkasm").string(), here / "named/gears.tvkasm"},
  };
  for (const auto& c : cases) {
    auto app = CreateApplication();
    std::string error;
    auto doc = app->OpenDoc(c.given, &error);
    ASSERT_TRUE(doc) << c.given << ": " << error;
    EXPECT_EQ(doc->GetPathName(), c.expected.string()) << c.given;
    EXPECT_EQ(doc->GetTitle(), c.expected.filename().string()) << c.given;
  }
  auto app = CreateApplication();
  auto doc = OpenExample(app, "gear-pair");
  std::string error;
  ASSERT_TRUE(doc->SaveAs("named/inner/./copy.tvkasm", &error)) << error;
  EXPECT_EQ(doc->GetPathName(), (here / "named/inner/copy.tvkasm").string());
  EXPECT_EQ(doc->GetTitle(), "copy.tvkasm");
  fs::remove_all("named");
  fs::remove("bare-gears.tvkasm");
}

// Renames as a user types them: each is refused, or taken exactly when the file's reader
// takes the name; the document saved afterwards always opens again.
TEST(CadFile, ARenameTheReaderWouldRefuseIsRefusedAndASavedFileOpensAgain) {
  struct Case {
    const char* old_name;
    std::string new_name;
    bool taken;
    const char* why;
  };
  // 999999999 fits in 32 bits and is taken, 99999999999 does not and is refused. The byte FF never
  // occurs in UTF-8, and C3 opens a two-byte character that is cut off here. "Pivot A" is accepted
  // because a mate, unlike a component, needs no instance number.
  const Case cases[] = {
      {"Bielle-1", "Bielle", false, "base name, hyphen, instance number"},
      {"Bielle-1", "Bielle-1 ", false, "base name, hyphen, instance number"},
      {"Bielle-1", "Bielle-99999999999", false, "base name, hyphen, instance number"},
      {"Bielle-1", "Bielle-999999999", true, ""},
      {"Bielle-1", "", false, "must not be empty"},
      {"Bielle-1", "a/b-1", false, "must not contain"},
      {"Bielle-1", "Manivelle-1", false, "is taken"},
      {"Bielle-1", "Coupleur\t-1", false, "control characters"},
      {"Bielle-1", std::string("Bielle\xff-1"), false, "UTF-8"},
      {"Bielle-1", "Bielle droite-2", true, ""},
      {"Coaxialité1", "Pivot A", true, ""},
      {"Coaxialité1", "Pivot #1", false, "must not contain"},
      {"Coaxialité1", std::string("Pivot\xc3"), false, "UTF-8"},
  };
  for (const Case& c : cases) {
    auto app = CreateApplication();
    auto doc = OpenExample(app, "four-bar");
    ASSERT_TRUE(doc);
    std::string why;
    EXPECT_EQ(RenameFeature(doc, c.old_name, c.new_name, &why), c.taken) << c.new_name;
    // For an accepted rename the expected text is empty, which is found in any string, so the
    // check only bites on refusals.
    EXPECT_NE(why.find(c.why), std::string::npos) << c.new_name << ": " << why;
    std::string error;
    // Saved after refused renames too: a refusal that had changed the name halfway would show up
    // here or at the reopening.
    ASSERT_TRUE(doc->SaveAs("renamed.tvkasm", &error)) << c.new_name << ": " << error;
    auto again = app->OpenDoc("renamed.tvkasm", &error);
    ASSERT_TRUE(again) << c.new_name << ": " << error;
    // A rename that was taken leaves nothing under the old name; a refused one leaves the old name
    // in place.
    EXPECT_EQ(again->FeatureByName(c.old_name) == nullptr, c.taken) << c.new_name;
  }
}

// Random renames of every example's components and mates, drawn from good and bad names: a
// name is taken exactly when the reader takes it, and the saved file always opens again.
TEST(CadFile, RandomRenamesOfEveryExampleAlwaysSaveAFileThatOpens) {
  const std::vector<std::string> bases = {"Bielle", "Bielle-", "-1", "Bielle-1 ", " Bielle-1", "Bielle-0012",
                                          "Pièce-3", "Pièce 3-4", "x-99999999999", "a<b-1", "Bielle-1a",
                                          "Rotule", "Coaxialité9", "é-1", "\x7f-1", "\xe2\x82-1"};
  // A fixed start gives the same renames in each run, so a failure can be repeated. The 32-bit
  // state wraps around by design, and the low eight bits are dropped because in such a generator
  // they repeat after short periods.
  std::uint32_t state = 59;
  auto next = [&state](std::size_t n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<std::size_t>((state >> 8) % n);
  };
  for (const char* name : {"four-bar", "slider-crank", "gear-pair", "rack", "cam", "belt", "bielle"}) {
    auto app = CreateApplication();
    auto doc = OpenExample(app, name);
    ASSERT_TRUE(doc);
    for (int round = 0; round < 12; ++round) {
      // Read anew in each round, because an accepted rename changes the names to draw from.
      const auto def = CurrentDefinition(doc);
      ASSERT_TRUE(def);
      struct Named {
        std::string name;
        bool component, assembly;
      };
      std::vector<Named> names;
      for (const ComponentDef& comp : def->top.components) names.push_back({comp.name, true, comp.is_assembly});
      for (const MateDef& mate : def->top.mates) names.push_back({mate.name, false, false});
      if (names.empty()) break;  // a part: nothing to rename
      const auto [old_name, component, assembly] = names[next(names.size())];
      std::string new_name = bases[next(bases.size())];
      // Half of the draws get a number appended, which turns "Bielle" into a valid component name
      // such as "Bielle-417" and "Bielle-" into "Bielle--417".
      if (next(2) == 0) new_name += "-" + std::to_string(next(1000));
      // Asked before the rename, as it would find the feature itself afterwards. Drawing a
      // feature's own name counts as taken, so that rename is expected to be refused.
      const bool free = doc->FeatureByName(new_name) == nullptr;
      // Components need base name, hyphen and instance number; mates only have to pass the general
      // rule for names. The prediction uses the same two functions for each kind.
      const bool readable = (component ? ComponentNameRefusal(new_name) : NameRefusal(new_name)).empty();
      std::string why;
      const bool renamed = RenameFeature(doc, old_name, new_name, &why);
      // A sub-assembly keeps its name whatever is typed.
      EXPECT_EQ(renamed, free && readable && !assembly) << name << ": " << old_name << " -> " << new_name << ": " << why;
      std::string error;
      ASSERT_TRUE(doc->SaveAs(std::string(name) + "-renamed.tvkasm", &error)) << name << ": " << error;
      auto again = app->OpenDoc(std::string(name) + "-renamed.tvkasm", &error);
      ASSERT_TRUE(again) << name << " after " << old_name << " -> " << new_name << ": " << error;
      app->CloseDoc(again);
    }
  }
}

// A definition whose text the reader would refuse is never written, and a save's temporary
// left by a killed process goes at the next save.
TEST(CadFile, AFileTheReaderWouldRefuseIsNotWrittenAndStaleTemporariesGo) {
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  ASSERT_TRUE(doc);
  auto def = CurrentDefinition(doc);
  ASSERT_TRUE(def);
  // A name without an instance number breaks the rule for components. The change stays in this
  // definition: the document itself is saved and opened again further down.
  def->top.components[0].name = "Bati";
  // Clears what an earlier run may have left, so that the file's absence afterwards is due to the
  // refused write.
  std::remove("refused.tvkasm");
  std::string error;
  EXPECT_FALSE(WriteAssemblyFile(*def, "refused.tvkasm", &error));
  EXPECT_NE(error.find("would not open again"), std::string::npos) << error;
  EXPECT_NE(error.find("base name, hyphen, instance number"), std::string::npos) << error;
  EXPECT_FALSE(std::ifstream("refused.tvkasm").good());
  // No process has the number 999999999 (above the kernel's limit); another file's temporary
  // is left alone.
  std::ofstream("kept.tvkasm.tmp-999999999") << "{";
  // The name differs only in the file it belongs to, so a clean-up that took every temporary in
  // the folder would be caught.
  std::ofstream("other.tvkasm.tmp-999999999") << "{";
  ASSERT_TRUE(doc->SaveAs("kept.tvkasm", &error)) << error;
  EXPECT_FALSE(std::ifstream("kept.tvkasm.tmp-999999999").good());
  EXPECT_TRUE(std::ifstream("other.tvkasm.tmp-999999999").good());
  EXPECT_TRUE(app->OpenDoc("kept.tvkasm", &error)) << error;
}

// ---- tvkcadcheck ---------------------------------------------------------------------------

struct CheckRun {
  // The tool's exit code, or -1 if it could not be started or did not exit normally.
  int status;
  std::string output;
};

CheckRun RunCheck(const std::string& args) {
  // The shell splits args at spaces, which lets one string carry several files. Standard error is
  // joined to standard output, so messages and results arrive in one text.
  const std::string command = std::string(TORVIK_BINARY_DIR) + "/bin/tvkcadcheck " + args + " 2>&1";
  CheckRun run{-1, {}};
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  // Called once the output has been read to its end; pclose then waits for the tool and returns a
  // wait status, from which the exit code has to be extracted.
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(CadCheck, EveryExampleHoldsAndAMovedRodBreaksItsMates) {
  std::string files;
  for (const char* name : {"four-bar", "slider-crank", "gear-pair", "rack", "cam", "belt", "bielle"}) {
    files += ' ';
    files += ExamplePath(name);
  }
  // One run checks all seven files, so a single broken mate in any of them would make the exit
  // code nonzero.
  const CheckRun ok = RunCheck(files);
  EXPECT_EQ(ok.status, 0) << ok.output;
  EXPECT_NE(ok.output.find("four-bar.tvkasm: 8 mates, 8 measured, 0 broken"), std::string::npos) << ok.output;

  // Bielle-1 moved by 1 mm along x: both of its pivots break, nothing else.
  auto app = CreateApplication();
  auto doc = OpenExample(app, "four-bar");
  auto rod = FindComponentByPath(doc, "Bielle-1");
  Placement p = rod->GetPlacement();
  p[9] += 0.001;
  ASSERT_TRUE(rod->SetPlacement(p));
  SaveText(doc, "four-bar-moved.tvkasm");
  const CheckRun broken = RunCheck("four-bar-moved.tvkasm");
  // The exit code is 1 both for broken mates and for a file that is refused, and 2 when no file is
  // given.
  EXPECT_EQ(broken.status, 1) << broken.output;
  EXPECT_NE(broken.output.find("mate Coaxialité2 (concentric): axis offset 0.001 m"), std::string::npos) << broken.output;
  EXPECT_NE(broken.output.find("mate Coaxialité3 (concentric): axis offset 0.001 m"), std::string::npos) << broken.output;
  // The coincidences still hold after the shift along x, and mates that hold are not named in the
  // output.
  EXPECT_EQ(broken.output.find("Coïncidence"), std::string::npos) << broken.output;
  EXPECT_NE(broken.output.find("8 mates, 8 measured, 2 broken"), std::string::npos) << broken.output;

  tvk_cad_test::WriteText("bad.tvkasm", Replace(ReadText(ExamplePath("four-bar")), "\"version\": 1", "\"version\": 9"));
  const CheckRun bad = RunCheck("bad.tvkasm");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("bad.tvkasm: version: 9 is newer"), std::string::npos) << bad.output;

  // --write brings a hand-written file to canonical form.
  tvk_cad_test::WriteText("small.tvkasm", tvk_cad_test::SmallAssembly());
  EXPECT_EQ(RunCheck("--write small.tvkasm").status, 0);
  const std::string canonical = ReadText("small.tvkasm");
  // If the hand-written text were already canonical, the second run below would prove nothing.
  EXPECT_NE(canonical, tvk_cad_test::SmallAssembly());
  // The second run must leave the file as the first one wrote it, byte for byte.
  EXPECT_EQ(RunCheck("--write small.tvkasm").status, 0);
  EXPECT_EQ(ReadText("small.tvkasm"), canonical);
  EXPECT_EQ(RunCheck("").status, 2);
}

// Cam and tangent mates are measured by the minimum distance of their faces.
TEST(CadCheck, CamAndTangentMatesAreMeasuredByTheirContactGap) {
  const CheckRun ok = RunCheck(ExamplePath("cam"));
  EXPECT_EQ(ok.status, 0) << ok.output;
  EXPECT_NE(ok.output.find("cam.tvkasm: 5 mates, 5 measured, 0 broken"), std::string::npos) << ok.output;
  // The first round puts back the type the file already has; the second turns the same mate into a
  // tangent one. Geometry and mate name stay the same, so both types must measure the same gap.
  for (const char* type : {"cam_follower", "tangent"}) {
    auto app = CreateApplication();
    std::string error;
    auto doc = OpenDocumentText(
        app, Replace(ReadText(ExamplePath("cam")), "\"type\": \"cam_follower\"", std::string("\"type\": \"") + type + "\""),
        "cam", &error);
    ASSERT_TRUE(doc) << error;
    auto follower = FindComponentByPath(doc, "Poussoir-1");
    Placement p = follower->GetPlacement();
    // Element 10 is the y of the origin, in metres. The lift runs along the direction of contact,
    // so the gap equals the full 2 mm.
    p[10] += 0.002;  // lifted by 2 mm off the cam
    ASSERT_TRUE(follower->SetPlacement(p));
    // Without this flag a list that lacks "Came1" would pass, as the checks in the loop would
    // never run.
    bool seen = false;
    for (const MateResidual& r : CheckMates(doc)) {
      if (r.name != "Came1") continue;
      seen = true;
      EXPECT_TRUE(r.checked) << type;
      EXPECT_NEAR(r.distance, 0.002, 1e-9) << type;
      EXPECT_EQ(r.note, "contact gap");
    }
    EXPECT_TRUE(seen) << type;
  }
}

}  // namespace
