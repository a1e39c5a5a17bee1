// The start of a calculation tests its folder by a file of a fresh unique name: a folder
// that cannot be written stops it with message 2948, a study folder that cannot be made
// stops it with a message naming it, and a user's file of any name beside the assembly stays
// as it was; a calculation that starts does so on an empty error list, and one started again
// while the window of the first opens leaves that window's bridge alone.
#include "addin/model/calculation_bridge.h"
#include "four_bar_fixture.h"
#include "study_fixtures.h"
#include "platform/texts/encoding.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace tvk_model_test {
namespace {

class CalculationStartTest : public FourBarTest {};

std::string ReadAll(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(CalculationStartTest, AFolderThatCannotBeWrittenStopsTheStart)
{
  BuildFourBar();
  auto application = tvk::cad::CreateApplication();
  // A document never saved keeps its studies in the temporary folder; here one where no
  // file can be created, whoever runs the test.
  TempFolderScope temporary("/proc/self");
  context.document = NewExampleDocument(application);
  EXPECT_FALSE(mechanism->StartCalculation());
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text,
            L"Le répertoire contenant le modèle n'est pas accessible en écriture\n\nLe calcul est abandonné !");
  EXPECT_EQ(mechanism->GetBridge(), nullptr);
}

// The study folder is made beside the assembly at the start; when a file holds its place the
// start stops with a message naming the folder.
TEST_F(CalculationStartTest, AStudyFolderThatCannotBeMadeStopsTheStartWithItsName)
{
  BuildFourBar();
  const fs::path documentFolder = folder / "taken";
  fs::create_directories(documentFolder);
  const fs::path path = documentFolder / "four-bar.tvkasm";
  fs::copy_file(ExamplePath(), path, fs::copy_options::overwrite_existing);
  auto application = tvk::cad::CreateApplication();
  std::string error;
  context.document = application->OpenDoc(path.string(), &error);
  ASSERT_NE(context.document, nullptr) << error;
  std::wstring studyFolder, base;
  ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, base));
  EXPECT_EQ(fs::path(studyFolder).parent_path(), documentFolder);
  std::ofstream(fs::path(studyFolder)) << "un fichier";
  EXPECT_FALSE(mechanism->StartCalculation());
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_NE(messages->Messages()[0].text.find(studyFolder), std::wstring::npos) << tvk::WideToUtf8(messages->Messages()[0].text);
  EXPECT_EQ(mechanism->GetBridge(), nullptr);
  EXPECT_EQ(ReadAll(fs::path(studyFolder)), "un fichier");
}

TEST_F(CalculationStartTest, TheWritingTestLeavesTheUsersFilesAlone)
{
  BuildFourBar();
  const fs::path documentFolder = folder / "assembly";
  fs::create_directories(documentFolder);
  const fs::path path = documentFolder / "four-bar.tvkasm";
  fs::copy_file(ExamplePath(), path, fs::copy_options::overwrite_existing);
  // Files named as a fixed probe would be named.
  for (const char* name : {"xxx100.tmp", "xxx0100.tmp", "XXX100.TMP"}) {
    std::ofstream(documentFolder / name) << "notes de l'utilisateur";
  }
  auto application = tvk::cad::CreateApplication();
  std::string error;
  context.document = application->OpenDoc(path.string(), &error);
  ASSERT_NE(context.document, nullptr) << error;
  mechanism->StartCalculation();
  EXPECT_TRUE(messages->Messages().empty());
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(documentFolder)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    if (entry.path().filename() != "four-bar.tvkasm" && entry.path().extension() != ".log") {
      EXPECT_EQ(ReadAll(entry.path()), "notes de l'utilisateur") << entry.path();
    }
  }
  // The probe left nothing behind.
  EXPECT_LE(files, 5u);
}

// A solver that is there and whose window opens.
class ReadyBridge : public ICalculationBridge {
 public:
  bool IsReady() const override { return true; }
  bool OpenCalculationWindow(void*) override { return true; }
  bool IsWindowOpen() const override { return false; }
  int GetStudyKind() const override { return 1; }
  CTvkVorta* GetVorta() override { return nullptr; }
  int GetChainCounts(int&, int&) override { return 0; }
  int GetSimpleStructure(int, std::vector<std::int32_t>&) override { return -1; }
  static std::shared_ptr<ICalculationBridge> Make(CMechanism*, const std::string&, const std::wstring&)
  {
    return std::make_shared<ReadyBridge>();
  }
};

// Messages an earlier command left (a restored mechanism's conversions) are not shown at the
// end of the next calculation as if it had met them.
TEST_F(CalculationStartTest, TheCalculationStartsOnAnEmptyErrorList)
{
  BuildFourBar();
  auto application = tvk::cad::CreateApplication();
  context.document = NewExampleDocument(application);
  mechanism->AddWarning(L"Conversion de 2 amortisseurs en frottement visqueux dans les liaisons associées", -1);
  ASSERT_EQ(mechanism->GetErrors().size(), 1u);
  const ICalculationBridge::Factory previous = ICalculationBridge::SetFactory(&ReadyBridge::Make);
  const BOOL started = mechanism->StartCalculation();
  ICalculationBridge::SetFactory(previous);
  EXPECT_TRUE(started);
  EXPECT_TRUE(mechanism->GetErrors().empty());
}

// A solver whose window, while it opens, lets "Calcul mécanique..." through again, as the
// event loop of its start questions would: the bridges made and alive, and what the second
// start answered.
class ReenteringBridge : public ICalculationBridge {
 public:
  explicit ReenteringBridge(CMechanism* mechanism) : m_mechanism(mechanism)
  {
    ++made;
    ++alive;
  }
  ~ReenteringBridge() override { --alive; }
  bool IsReady() const override { return true; }
  bool OpenCalculationWindow(void*) override
  {
    m_opening = true;
    if (made == 1) restarted = m_mechanism->StartCalculation();
    m_open = true;  // the window is this bridge's: it must still stand here
    return true;
  }
  bool IsWindowOpen() const override { return m_opening || m_open; }
  int GetStudyKind() const override { return 1; }
  CTvkVorta* GetVorta() override { return nullptr; }
  int GetChainCounts(int&, int&) override { return 0; }
  int GetSimpleStructure(int, std::vector<std::int32_t>&) override { return -1; }
  static std::shared_ptr<ICalculationBridge> Make(CMechanism* mechanism, const std::string&, const std::wstring&)
  {
    return std::make_shared<ReenteringBridge>(mechanism);
  }

  static inline int made = 0;
  static inline int alive = 0;
  static inline BOOL restarted = -1;

 private:
  CMechanism* m_mechanism;
  bool m_opening = false;
  bool m_open = false;
};

TEST_F(CalculationStartTest, AStartWhileTheWindowOpensLeavesItsBridgeAlone)
{
  BuildFourBar();
  auto application = tvk::cad::CreateApplication();
  context.document = NewExampleDocument(application);
  const ICalculationBridge::Factory previous = ICalculationBridge::SetFactory(&ReenteringBridge::Make);
  const BOOL started = mechanism->StartCalculation();
  EXPECT_TRUE(started);
  EXPECT_FALSE(ReenteringBridge::restarted);
  EXPECT_EQ(ReenteringBridge::made, 1);
  EXPECT_EQ(ReenteringBridge::alive, 1);
  // While the window is open the command does nothing either; once it closed, it starts anew.
  EXPECT_FALSE(mechanism->StartCalculation());
  EXPECT_EQ(ReenteringBridge::made, 1);
  mechanism->EndCalculation(FALSE);
  EXPECT_EQ(ReenteringBridge::alive, 0);
  EXPECT_TRUE(mechanism->StartCalculation());
  EXPECT_EQ(ReenteringBridge::made, 2);
  mechanism->EndCalculation(FALSE);
  ICalculationBridge::SetFactory(previous);
}

}  // namespace
}  // namespace tvk_model_test
