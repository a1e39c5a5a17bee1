// The export to Velkora of the four-bar example, hosted as the CAD program hosts the add-in
// with the real solver: the file read back to its last byte, the loads and curves it keeps,
// the quality it remembers, and the refusals that leave no file or an earlier file whole.
#include "addin/cad/document_assembly.h"
#include "addin/cad/tessellate.h"
#include "addin/host/fmview.h"
#include "addin/host/torvik_app.h"
#include "addin/host/velkora_export.h"
#include "addin/model/export_items.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "export_file_reader.h"
#include "platform/cad/testing/addin_harness.h"
#include "platform/tests/config_home.h"
#include "platform/texts/encoding.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using namespace torvik_10102006;

namespace tvk_model_test {
namespace {

// Each test loads the add-in library through the harness, opens its own copy of the four-bar
// assembly and runs CVelkoraExport on the mechanism of the active view. The fixture plays the
// user: its chooser records what the export proposes, then answers with the target and quality the
// test picked. What was written is parsed back by ReadExportFile and compared with the live
// mechanism, while refusals are judged by the messages shown and by what is left on disk. SetUp
// must have succeeded before mechanism and view are used, and a test that expects the chooser to
// be reached calls DefineConditions first.
const std::string kLibrary = TORVIK_BINARY_DIR "/lib/libtorvik.so";
// Handed to the exporter as its clock, so that the time in the file can be compared exactly.
constexpr std::int64_t kFixedTime = 1293112800;  // 23/12/2010 14:00 UTC

// A curve of the collection as the curve objects will give it.
class FakeCurve : public CTvkObject, public IExportedCurve {
 public:
  // The kind decides whether the curve is exported: in these tests 66 is kept and 67 is left out.
  // The reference and the plotted object are borrowed from the mechanism and must outlive the
  // curve; the object may be null.
  FakeCurve(const std::wstring& name, std::int32_t kind, const CTvkObject* reference, std::int32_t family,
            const CTvkObject* object)
      : CTvkObject(kTypeCurve), m_reference(reference), m_family(family), m_object(object)
  {
    SetKind(kind);
    SetName(name);
  }
  const CTvkObject* GetReferencePart() const override { return m_reference; }
  std::int32_t GetObjectFamily() const override { return m_family; }
  const CTvkObject* GetPlottedObject() const override { return m_object; }
  std::uint8_t GetFlagByte() const override { return 29; }
  // Not written as it stands: the test reads this 1079 back from the file as 2.
  std::int32_t GetQuantity() const override { return 1079; }
  std::int32_t GetComponent() const override { return 1; }

 private:
  const CTvkObject* m_reference;
  std::int32_t m_family;
  const CTvkObject* m_object;
};

// Gives a constant point with three different coordinates, so that swapped axes would show when
// the file is read back.
class FakeTrajectory : public CTvkObject, public IExportedTrajectory {
 public:
  FakeTrajectory() : CTvkObject(kTypeTrajectory) { SetName(L"Trajectoire1"); }
  CTvkPoint3d GetExportPoint() const override { return {0.1, 0.2, 0.3}; }
};

class VelkoraExportTest : public ::testing::Test {
 protected:
  // A fresh configuration home comes first because the export remembers its quality there; a value
  // left by another test would spoil the expected first proposal of 100. The folder name joins the
  // process number and the test name, so tests run in parallel processes do not share files.
  VelkoraExportTest()
  {
    UseFreshConfigHome();
    folder = fs::temp_directory_path() / ("tvk-export-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  // The context scope refers to the view's model, so it goes before the harness unloads the
  // add-in. The error codes keep file system failures from throwing out of a destructor, which
  // would end the whole program.
  ~VelkoraExportTest() override
  {
    scope.reset();
    harness.Unload();
    std::error_code ignored;
    // One test takes write permission away from a folder, and its entries could not be deleted
    // until the permission is back. The root is restored first so that it can be walked.
    fs::permissions(folder, fs::perms::owner_all, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(folder, ignored);
  }
  // This work is here and not in the constructor because the ASSERT macros return from the
  // function, which a constructor does not allow; a fatal failure here also keeps the test body
  // from running.
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(harness.Load(kLibrary, &error)) << error;
    const fs::path assembly = folder / "quadrilatere.tvkasm";
    // A copy is opened because the study folder and the proposed target follow from the assembly's
    // place; the source tree stays untouched.
    fs::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/four-bar-mechanism.tvkasm", assembly);
    ASSERT_TRUE(harness.User().Open(assembly.string(), &error)) << error;
    view = TheApplication->GetActiveFMView();
    ASSERT_NE(view, nullptr);
    mechanism = view->GetCurrentMechanism();
    ASSERT_NE(mechanism, nullptr);
    // Kept for the whole test, since the test bodies read and change model objects directly,
    // outside any command of the add-in.
    scope = std::make_unique<ModelContextScope>(view->Context());
  }
  /// The study's conditions: the example's kinematic study (one uniform motion, 36 positions).
  void DefineConditions()
  {
    std::wstring studyFolder, baseName;
    // A failure here returns from this helper only; the calling test goes on and then fails at its
    // export.
    ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, baseName));
    fs::create_directories(fs::path(studyFolder));
    // The conditions are found by name: the study's base name with the extension .vsc, inside the
    // study folder.
    fs::copy_file(TORVIK_SOURCE_DIR "/examples/four-bar/four-bar-kinematic.vsc",
                  fs::path(studyFolder) / fs::path(baseName + L".vsc"));
  }
  /// Runs the export; the chooser answers with the target and the quality, or cancels.
  bool Export(const fs::path& target, int quality, bool confirm = true)
  {
    CVelkoraExport exporter(
        *mechanism,
        [&](std::wstring& path, int& chosen) {
          // Path and quality are both input and output: on entry they hold the proposal, which
          // must be recorded before the answer overwrites it.
          proposed = path;
          proposedQuality = chosen;
          ++asked;
          path = target.wstring();
          // Overwritten even when the answer is to cancel, so the cancelling test can show that a
          // refused quality is not remembered.
          chosen = quality;
          return confirm;
        },
        [] { return kFixedTime; });
    return exporter.Run();
  }
  /// The mesh section as the tessellation writes it alone, at that quality.
  std::vector<std::uint8_t> MeshAlone(int quality)
  {
    const auto& document = view->Context().document;
    // Put back at the end, so that measuring the expected mesh leaves the document as the export
    // left it.
    const int previous = document->GetTessellationQuality();
    document->SetTessellationQuality(quality);
    CDocumentAssembly assembly(document);
    std::vector<std::shared_ptr<tvk::cad::Component>> components;
    std::vector<std::wstring> names;
    // Components and names are filled in step, in the order of the mechanism's parts; entry i of
    // both describes the same part, and the byte comparison depends on that order.
    for (int i = 0; i < mechanism->GetParts().GetCount(); ++i) {
      auto* part = static_cast<CPart*>(mechanism->GetParts().GetAt(i));
      components.push_back(assembly.FindComponent(part->GetComponentName()));
      names.push_back(part->GetName());
    }
    CMemFile memory;
    {
      // The inner block destroys the archive before the bytes are taken, so nothing it may still
      // buffer is missing from them.
      CArchive ar(memory, CArchive::store);
      CPartTesselate(document, components, names).Serialize(ar);
    }
    document->SetTessellationQuality(previous);
    return memory.Bytes();
  }
  // Texts of the messages shown since the harness was created, oldest first; they accumulate over
  // several exports in one test.
  std::vector<std::wstring> MessageTexts()
  {
    std::vector<std::wstring> texts;
    for (const auto& message : harness.Messages().Messages()) texts.push_back(message.text);
    return texts;
  }

  fs::path folder;
  tvk::cad::testing::AddinHarness harness{tvk::cad::CreateApplication()};
  CFMView* view = nullptr;
  CMechanism* mechanism = nullptr;
  // Declared after the harness, so even the implicit destruction of members would release it
  // first.
  std::unique_ptr<ModelContextScope> scope;
  std::wstring proposed;
  // Stays at -1 until the chooser is called, which sets it apart from a real proposal.
  int proposedQuality = -1;
  int asked = 0;
};

TEST_F(VelkoraExportTest, TheFourBarIsWrittenWholeInTheOrderOfTheFile)
{
  DefineConditions();
  // Taken before the export, which has to tessellate at 37 and then give the document its own
  // quality back.
  const int documentQuality = view->Context().document->GetTessellationQuality();
  const fs::path target = folder / "quadrilatere.tdf";
  ASSERT_TRUE(Export(target, 37));
  EXPECT_EQ(proposed, (folder / "quadrilatere.tdf").wstring());
  EXPECT_EQ(proposedQuality, 100);  // nothing kept yet
  EXPECT_EQ(CVelkoraExport::ReadQuality(), 37);
  EXPECT_EQ(view->Context().document->GetTessellationQuality(), documentQuality);

  const std::vector<std::uint8_t> bytes = ReadBytes(target);
  const ExportFile file = ReadExportFile(bytes);
  // No bytes left over means the reader's layout and the writer's agree to the end, not just on
  // the fields compared below.
  EXPECT_EQ(file.bytesLeft, 0u);
  EXPECT_EQ(file.header, L"Torvik Export File");
  EXPECT_EQ(file.version, 20101223.4);
  EXPECT_EQ(file.time, kFixedTime);
  EXPECT_EQ(file.studyName, mechanism->GetOwnerStudy()->GetName());
  EXPECT_EQ(file.folderId, mechanism->GetStudyFolderId());
  EXPECT_EQ(file.baseName, L"quadrilatere");
  EXPECT_EQ(file.changeCounter, mechanism->GetChangeCount());
  // Fatal, because the loop below indexes four entries.
  ASSERT_EQ(file.parts.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(file.parts[i].name, mechanism->GetParts().GetAt(static_cast<int>(i))->GetName());
  ASSERT_EQ(file.links.size(), 4u);
  EXPECT_EQ(file.links[0].name, mechanism->GetLinks().GetAt(0)->GetName());
  ASSERT_EQ(file.loads.size(), 4u);  // one weight per part
  for (const ExportLoad& load : file.loads) EXPECT_EQ(load.weight, 1);
  EXPECT_EQ(file.gravity, (std::array<double, 3>{0.0, -9.81, 0.0}));
  EXPECT_TRUE(file.trajectories.empty());
  EXPECT_TRUE(file.curves.empty());
  EXPECT_EQ(file.study.kind, 1);
  EXPECT_EQ(file.study.positions, 36);
  EXPECT_EQ(file.study.motions, 1);
  EXPECT_EQ(file.study.duration, 1.0);
  // The comparison mesh is built at 37 as well, so a mesh written at the document's own quality
  // would differ wherever the two qualities give different facets.
  EXPECT_EQ(file.meshBytes, MeshAlone(37));
  EXPECT_EQ(file.mesh.partCount, 4);
  EXPECT_TRUE(MessageTexts().empty());
  // Nothing but the target is left beside it.
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Searching backwards from position 0 can only match at the start, so npos means the name does
    // not begin with the dotted form of the target's name, the form a leftover temporary file
    // would have.
    EXPECT_EQ(entry.path().filename().string().rfind(".quadrilatere.tdf", 0), std::string::npos) << entry.path();
  }
}

TEST_F(VelkoraExportTest, InactiveLoadsAndCurvesOfOtherPartsStayOut)
{
  DefineConditions();
  CTvkCollection& parts = mechanism->GetParts();
  CTvkCollection& loads = mechanism->GetLoads();
  // With the first of four loads inactive, three are written and the old second one becomes the
  // first.
  loads.GetAt(0)->SetInactive(1);
  CTvkObject* first = parts.GetAt(0);
  // Left out because its reference is the second part, while the exported curves refer to the
  // first.
  mechanism->GetCurves().Add(new FakeCurve(L"Sur la bielle", 66, parts.GetAt(1), 0, parts.GetAt(2)));
  // Has the right reference but kind 67, so it is left out too.
  mechanism->GetCurves().Add(new FakeCurve(L"Paramétrée", 67, first, 0, parts.GetAt(2)));
  // Load 2 of the mechanism is expected at place 1, since inactive load 0 is not counted.
  mechanism->GetCurves().Add(new FakeCurve(L"Effort", 66, first, 2, loads.GetAt(2)));
  mechanism->GetCurves().Add(new FakeCurve(L"Liaison", 66, first, 1, mechanism->GetLinks().GetAt(3)));
  mechanism->GetCurves().Add(new FakeCurve(L"Autre", 66, first, 7, nullptr));
  mechanism->GetTrajectories().Add(new FakeTrajectory);
  const fs::path target = folder / "quadrilatere.tdf";
  ASSERT_TRUE(Export(target, 100));
  const ExportFile file = ReadExportFile(ReadBytes(target));
  EXPECT_EQ(file.bytesLeft, 0u);
  EXPECT_EQ(file.loads.size(), 3u);
  EXPECT_EQ(file.loads[0].name, loads.GetAt(1)->GetName());
  ASSERT_EQ(file.trajectories.size(), 1u);
  EXPECT_EQ(file.trajectories[0], (std::array<double, 3>{0.1, 0.2, 0.3}));

  struct Expected {
    const wchar_t* name;
    std::int32_t family;
    std::int32_t position;
  };
  // The load's place counts the active loads only; a family beyond the four has no place.
  const Expected expected[] = {{L"Effort", 2, 1}, {L"Liaison", 1, 3}, {L"Autre", 7, -1}};
  // Two of the five curves are dropped; the remaining three keep the order in which they were
  // added.
  ASSERT_EQ(file.curves.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const ExportCurve& curve = file.curves[i];
    EXPECT_EQ(curve.name, expected[i].name);
    EXPECT_EQ(curve.family, expected[i].family) << i;
    EXPECT_EQ(curve.position, expected[i].position) << i;
    // The reference is written as a part index, and the first part is 0.
    EXPECT_EQ(curve.reference, 0);
    EXPECT_EQ(curve.flag, 29);
    EXPECT_EQ(curve.quantity, 2);
    EXPECT_EQ(curve.component, 1);
  }
}

// DefineConditions is not called here. The count of 0 shows that the conditions are checked before
// the chooser opens, so the user is not asked for a file that cannot be made.
TEST_F(VelkoraExportTest, WithoutConditionsNothingIsAskedNorWritten)
{
  ASSERT_FALSE(Export(folder / "quadrilatere.tdf", 50));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{CVelkoraExport::kNoConditionsText});
  EXPECT_FALSE(fs::exists(folder / "quadrilatere.tdf"));
}

TEST_F(VelkoraExportTest, ATargetThatCannotBeWrittenLeavesWhatWasThere)
{
  DefineConditions();
  // A folder nobody can write in; an existing folder in the target's place, which the
  // finished file cannot replace; and, when the test does not run as the administrator, a
  // folder without write permission holding an earlier export.
  const fs::path occupied = folder / "occupe.tdf";
  fs::create_directories(occupied);
  // The folder is not empty, so a rename cannot replace it, and the note shows whether its
  // contents survived.
  std::ofstream(occupied / "notes.txt") << "notes";
  struct Case {
    fs::path target;
    fs::path kept;  // a file that must stay as it was
  };
  // An empty kept path means there is no earlier file to compare. Under /proc/self even the
  // administrator cannot create a file.
  std::vector<Case> cases{{"/proc/self/quadrilatere.tdf", {}}, {occupied, occupied / "notes.txt"}};
  const fs::path locked = folder / "verrouille";
  fs::create_directories(locked);
  std::ofstream(locked / "ancien.tdf") << "ancien export";
  // The administrator is not held back by permission bits, so for that user the export would
  // succeed and the case would prove nothing.
  if (::geteuid() != 0) {
    // Read and execute stay, so the old export can still be read and the folder listed; only
    // creating or replacing entries is barred.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    cases.push_back({locked / "ancien.tdf", locked / "ancien.tdf"});
  }
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> before = c.kept.empty() ? std::vector<std::uint8_t>() : ReadBytes(c.kept);
    // Messages pile up from case to case, so each case checks that exactly one was added.
    const std::size_t shown = harness.Messages().Messages().size();
    EXPECT_FALSE(Export(c.target, 80)) << c.target;
    ASSERT_EQ(harness.Messages().Messages().size(), shown + 1) << c.target;
    // The refusal, then the file and the system's reason.
    const std::wstring text = harness.Messages().Messages().back().text;
    // A result of 0 means that the text begins with this prefix; the system's reason after it
    // varies and is not compared.
    EXPECT_EQ(text.rfind(std::wstring(CVelkoraExport::kCreateErrorText) + L"\n" + c.target.wstring() + L" : ", 0), 0u)
        << tvk::WideToUtf8(text);
    if (!c.kept.empty()) {
      EXPECT_EQ(ReadBytes(c.kept), before) << c.target;
    }
    // No temporary file stays beside the target.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(c.target.parent_path(), ignored)) {
      EXPECT_NE(entry.path().filename().string().rfind(".", 0), 0u) << entry.path();
    }
  }
}

TEST_F(VelkoraExportTest, AnUntranslatablePartIsToldAndTheExportGoesOn)
{
  DefineConditions();
  // A name the solver's 8-bit records cannot hold.
  mechanism->GetParts().GetAt(2)->SetName(L"Bielle \u4e2d");
  const fs::path target = folder / "quadrilatere.tdf";
  ASSERT_TRUE(Export(target, 100));
  const std::vector<std::wstring> texts = MessageTexts();
  // Searched for rather than compared with the whole list, so other messages may accompany it.
  EXPECT_NE(std::find(texts.begin(), texts.end(), CMechanism::kPartsExportErrorText), texts.end());
  const ExportFile file = ReadExportFile(ReadBytes(target));
  EXPECT_EQ(file.bytesLeft, 0u);
  // The part is missing from the solver's records only; the mesh below still holds all four.
  EXPECT_EQ(file.parts.size(), 3u);
  EXPECT_EQ(file.mesh.partCount, 4);
}

// An export whose name is a symbolic link goes to the file the link points to, and the link
// stays; a link whose target's folder does not exist is refused naming both, writing nothing.
TEST_F(VelkoraExportTest, AnExportNamedByALinkGoesToTheFileItPointsTo)
{
  DefineConditions();
  fs::create_directories(folder / "exports");
  std::ofstream(folder / "exports" / "quadrilatere.tdf") << "ancien export";
  const fs::path link = folder / "quadrilatere.tdf";
  // A relative link is resolved from the folder holding the link, not from the working directory,
  // so it leads to the file in exports.
  fs::create_symlink(fs::path("exports") / "quadrilatere.tdf", link);
  ASSERT_TRUE(Export(link, 37));
  // Renaming a finished file onto the link's own path would have turned the link into a plain
  // file.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadExportFile(ReadBytes(folder / "exports" / "quadrilatere.tdf")).header, L"Torvik Export File");

  const fs::path dangling = folder / "perdu.tdf";
  fs::create_symlink(folder / "absent" / "perdu.tdf", dangling);
  const std::size_t shown = harness.Messages().Messages().size();
  EXPECT_FALSE(Export(dangling, 37));
  ASSERT_EQ(harness.Messages().Messages().size(), shown + 1);
  const std::wstring text = harness.Messages().Messages().back().text;
  // The message starts with the name the user chose, the link; the missing folder is looked for
  // separately below.
  EXPECT_EQ(text.rfind(std::wstring(CVelkoraExport::kCreateErrorText) + L"\n" + dangling.wstring() + L" : ", 0), 0u)
      << tvk::WideToUtf8(text);
  EXPECT_NE(text.find((folder / "absent").wstring()), std::wstring::npos) << tvk::WideToUtf8(text);
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_FALSE(fs::exists(folder / "absent"));
}

TEST_F(VelkoraExportTest, CancellingWritesNothing)
{
  DefineConditions();
  EXPECT_FALSE(Export(folder / "quadrilatere.tdf", 10, false));
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(fs::exists(folder / "quadrilatere.tdf"));
  // The chooser set 10 before cancelling, yet the proposal for the next time is still 100.
  EXPECT_EQ(CVelkoraExport::ReadQuality(), 100);
}

}  // namespace
}  // namespace tvk_model_test
