// Studies stored in the assembly document: the tree level of the stream, write-read-write
// identity (in memory and through a save and reopen of a CAD document), older stored
// layouts as byte fixtures, refusals that keep the stored bytes, passwords and menus.
#include "addin/cad/document_assembly.h"
#include "addin/model/icons.h"
#include "addin/host/studylist.h"
#include "addin/host/utility.h"
#include "addin/model/casestudy.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "model_fixtures.h"
#include "study_fixtures.h"
#include "platform/cad/interfaces.h"
#include "platform/cad/memory_model.h"
#include "platform/tests/config_home.h"
#include "platform/tests/mutations.h"
#include "platform/texts/encoding.h"
#include "shared/utility/regkey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tvk_model_test {
namespace {

namespace fs = std::filesystem;

// A context over a document of the in-memory CAD program, with scripted messages and
// dialogs; no assembly view, so stored stamps are not compared with the document's.
class StudyTest : public ::testing::Test {
 protected:
  // Context is filled before the scope is built, since the scope takes it by reference and studies
  // constructed without a context argument have to find these dialogs and messages.
  StudyTest() : messages(std::make_shared<tvk::ui::ScriptedMessageService>())
  {
    // Options written by one test, such as the password option of the menu test, must not reach
    // the next, so each test starts from an empty configuration.
    UseFreshConfigHome();
    folder = fs::absolute("studies");
    // Files left by an earlier run would change what the tests find on disk, so the folder is
    // emptied before it is created again.
    fs::remove_all(folder);
    fs::create_directories(folder);
    context.dialogs = &dialogs;
    context.messages = messages;
    scope = std::make_unique<ModelContextScope>(context);
  }
  // The lists go first, while their context and its scope still stand. The mechanism pointer may
  // lead into one of their studies, so it is cleared before the scope ends.
  ~StudyTest() override
  {
    lists.clear();
    context.mechanism = nullptr;
    scope.reset();
  }

  // Opens an assembly as the context's document: the example as a document never saved
  // (nothing is written beside the example), or a file saved by the test.
  std::shared_ptr<tvk::cad::ModelDoc> OpenExample(const std::string& path = "")
  {
    std::string error;
    context.document = path.empty() ? NewExampleDocument(application) : application->OpenDoc(path, &error);
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function returning
    // void. A failed opening therefore still returns null to the caller.
    EXPECT_NE(context.document, nullptr) << error;
    return context.document;
  }

  // The fixture owns the list until the test ends, so the returned reference stays valid when
  // further lists are added: the vector moves the pointers, not the lists. The lists share one
  // context, hence one current mechanism, and the list loaded or switched last decides it.
  CStudyList& NewList()
  {
    lists.push_back(std::make_unique<CStudyList>(context));
    return *lists.back();
  }

  // Saves the document under a path with a list answering the store event.
  bool SaveAs(CStudyList& list, const fs::path& path) { return SaveDocumentAs(context.document, list, path); }

  std::shared_ptr<tvk::cad::Application> application = tvk::cad::CreateApplication();
  RecordingDialogs dialogs;
  std::shared_ptr<tvk::ui::ScriptedMessageService> messages;
  ModelContext context;
  // Declared after the context it refers to, so that it is also destroyed before it.
  std::unique_ptr<ModelContextScope> scope;
  std::vector<std::unique_ptr<CStudyList>> lists;
  fs::path folder;
  TempFolderScope temporary{fs::absolute("temporary")};
};

// The position of the first byte that differs (the shorter length when one is a prefix).
std::size_t FirstDifference(const Bytes& a, const Bytes& b)
{
  // Equal arrays give a.size(), but so does an array that is a prefix of the other: {1,2} against
  // {1,2,3} gives 2. The callers therefore compare the sizes as well, and use the position to tell
  // where two streams part.
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return a.size() == b.size() && i == a.size() ? a.size() : i;
}

Bytes StoredStudy(CCaseStudy& study, ModelContext& context)
{
  // The study is stored with its own mechanism as the context's current one, and the previous one
  // is put back, so that building the expected bytes leaves the list under test as it was.
  CMechanism* previous = context.mechanism;
  context.mechanism = &study.GetMechanism();
  Bytes bytes = Store(study);
  context.mechanism = previous;
  return bytes;
}

// The first study stands ahead of the count, in the place where a stream from before the study
// layout holds its only study. For three studies the order is study 0, the number 3, studies 1 and
// 2, the current index, then the inter-study curves.
TEST_F(StudyTest, ThreeStudiesAreStoredFirstThenCountThenOthersThenCurrentIndex)
{
  CStudyList& list = NewList();
  // InitTree already gives the list one study, so the two additions below make three.
  list.InitTree();
  list.AddStudy();
  list.AddStudy();
  auto part = std::make_shared<CPart>();
  part->SetName(L"Bati");
  // The part goes into the middle study only, so that a study written or read at the wrong place
  // shows up in the comparison.
  list.GetAt(1)->GetMechanism().GetParts().Add(part);

  // The first and the last valid index of three studies. Index 0 alone would not tell a stored
  // index from a default one.
  for (int current : {0, 2}) {
    list.SetCurrent(current);
    const Bytes stream = list.StoreBytes();
    Bytes expected = StoredStudy(*list.GetAt(0), context);
    ByteBuilder count;
    count.I32(3);
    expected.insert(expected.end(), count.bytes().begin(), count.bytes().end());
    for (int i : {1, 2}) {
      const Bytes study = StoredStudy(*list.GetAt(i), context);
      expected.insert(expected.end(), study.begin(), study.end());
    }
    ByteBuilder tail;
    tail.I32(current);
    expected.insert(expected.end(), tail.bytes().begin(), tail.bytes().end());
    // The curves between studies belong to the list and not to a study, so they close the stream
    // after the index.
    const Bytes curves = Store(list.GetSuperCurves());
    expected.insert(expected.end(), curves.begin(), curves.end());
    EXPECT_EQ(stream, expected) << "current " << current;

    CStudyList& reread = NewList();
    ASSERT_TRUE(reread.LoadBytes(stream));
    EXPECT_EQ(reread.GetCount(), 3);
    EXPECT_EQ(reread.GetCurrentIndex(), current);
    // Loading also makes the mechanism of the current study the context's. The next pass takes it
    // back for the first list with SetCurrent.
    EXPECT_EQ(context.mechanism, &reread.GetAt(current)->GetMechanism());
    EXPECT_EQ(reread.GetAt(1)->GetMechanism().GetParts().GetCount(), 1);
    const Bytes again = reread.StoreBytes();
    EXPECT_EQ(again.size(), stream.size());
    // With the sizes already compared, a result equal to the size means that no byte differs.
    EXPECT_EQ(FirstDifference(again, stream), again.size());
  }
}

TEST_F(StudyTest, WriteReadWriteIsIdenticalAcrossSaveAndReopen)
{
  OpenExample();
  auto assembly = std::make_unique<CDocumentAssembly>(context.document);
  // The context holds a plain pointer while the test owns the assembly, so the pointer has to be
  // replaced or cleared before the owner goes.
  context.assembly = assembly.get();
  CStudyList& list = NewList();
  list.InitTree();
  list.AddStudy()->SetPassword(L"abc");
  list.GetAt(1)->GetLinkedDocuments() = {L"/tmp/notes.txt"};
  ASSERT_TRUE(list.GetAt(1)->SetConfiguration(L"Sans balancier"));
  list.SetCurrent(1);
  // The configuration shown changed the assembly's update stamp, which the assembly keeps
  // across the save: the studies hear of the change before the save, as the add-in's sinks
  // make them (one they never heard of counts as a change at the reopening).
  CMechanism* current = context.mechanism;
  for (int i = 0; i < list.GetCount(); ++i) {
    // Verify is run for each study with its own mechanism as the current one. The loop leaves the
    // last study's behind, so the one saved above is put back before the document is stored.
    context.mechanism = &list.GetAt(i)->GetMechanism();
    context.mechanism->Verify();
  }
  context.mechanism = current;
  const fs::path path = folder / "four-bar.tvkasm";
  ASSERT_TRUE(SaveAs(list, path));
  const Bytes written = list.StoreBytes();

  // The first list stays alive in the fixture, but its mechanism must not remain the current one
  // while another document is opened.
  context.mechanism = nullptr;
  OpenExample(path.string());
  auto reopenedAssembly = std::make_unique<CDocumentAssembly>(context.document);
  context.assembly = reopenedAssembly.get();
  CStudyList& reopened = NewList();
  reopened.InitTree();
  // This reads from the reopened document itself, where the other tests hand the bytes over
  // directly.
  ASSERT_TRUE(reopened.LoadFromDocument());
  EXPECT_EQ(reopened.GetCount(), 2);
  EXPECT_EQ(reopened.GetCurrentIndex(), 1);
  // Setting a password does not lock a study. Reading one that has a password does, so the lock
  // appears only after the reopening.
  EXPECT_TRUE(reopened.GetAt(1)->IsLocked());
  EXPECT_EQ(reopened.GetAt(1)->GetPassword(), L"abc");
  EXPECT_EQ(reopened.GetAt(1)->GetConfigurationName(), L"Sans balancier");
  const Bytes again = reopened.StoreBytes();
  EXPECT_EQ(again.size(), written.size());
  EXPECT_EQ(FirstDifference(again, written), again.size());
  // The lists are destroyed while the assembly is still there and still in the context. Only then
  // is the pointer cleared, ahead of the local owners leaving the scope.
  lists.clear();
  context.assembly = nullptr;
}

TEST_F(StudyTest, ActivatingAStudyShowsItsConfiguration)
{
  OpenExample();
  CStudyList& list = NewList();
  list.InitTree();
  CCaseStudy* study = list.AddStudy();
  ASSERT_TRUE(study->SetConfiguration(L"Sans balancier"));
  // An unknown name is refused and leaves the earlier choice in place, as the activation below
  // shows.
  EXPECT_FALSE(study->SetConfiguration(L"Absente"));
  ASSERT_TRUE(list.SetCurrent(1));
  EXPECT_EQ(context.document->GetActiveConfiguration()->GetName(), "Sans balancier");
  EXPECT_TRUE(messages->Messages().empty());
  ASSERT_TRUE(list.SetCurrent(0));
  // Study 0 was given no configuration by this test, yet returning to it brings back the one the
  // example had before the switch.
  EXPECT_EQ(context.document->GetActiveConfiguration()->GetName(), "Défaut");

  // In a document without that configuration: message 2651, the active one is taken.
  std::string error;
  // The document is exchanged beneath the study, which still names "Sans balancier", a
  // configuration this assembly does not have.
  context.document = application->OpenDoc(std::string(TORVIK_SOURCE_DIR) + "/examples/assemblies/bielle.tvkasm", &error);
  ASSERT_NE(context.document, nullptr) << error;
  study->Activate(TRUE);
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text,
            L"Configuration non trouvée !!!\nLa configuration active est associée à l'étude en cours");
  // The study takes over the name of the active configuration, so it no longer refers to the one
  // that was not found.
  EXPECT_EQ(study->GetConfigurationName(), tvk::Utf8ToWide(context.document->GetActiveConfiguration()->GetName()));
}

TEST_F(StudyTest, LinkedDocumentsAreSortedIntoExistingAndMissing)
{
  std::ofstream(folder / "notes.txt") << "x";
  CCaseStudy study;
  const std::wstring existing = (folder / "notes.txt").wstring();
  // Four entries give two results: the empty one is dropped and the repeated one is listed once.
  study.GetLinkedDocuments() = {existing, L"", (folder / "absent.txt").wstring(), existing};
  std::vector<std::wstring> found, missing;
  study.CollectLinkedDocuments(found, missing);
  EXPECT_EQ(found, std::vector<std::wstring>{existing});
  EXPECT_EQ(missing, std::vector<std::wstring>{(folder / "absent.txt").wstring()});
}

TEST_F(StudyTest, ListedFilesAreTheAssemblyFoldersAndOnlyEqualPathsCountAsListed)
{
  OpenExample();
  // The example was never saved and so has no folder of its own. Relative paths need this one to
  // be resolved against.
  context.documentFolder = folder.wstring();
  for (const char* name : {"notes.txt", "notes.txt.old", "loi.crb"}) std::ofstream(folder / name) << "x";
  CCaseStudy study;
  // A longer name listed first does not hide the shorter one; relative paths are the
  // assembly folder's, not the current folder's, and are listed once.
  study.GetLinkedDocuments() = {(folder / "notes.txt.old").wstring(), L"notes.txt", L"./sous/../notes.txt"};
  std::vector<std::wstring> found, missing;
  study.CollectLinkedDocuments(found, missing);
  // The folder "sous" is never created, so the ".." has to be resolved in the text of the path.
  // Both relative spellings then become the same file, and the results keep the order of the
  // entries.
  EXPECT_EQ(found, (std::vector<std::wstring>{(folder / "notes.txt.old").wstring(), (folder / "notes.txt").wstring()}));
  EXPECT_TRUE(missing.empty());

  std::wstring studyFolder, base;
  ASSERT_TRUE(study.GetMechanism().GetStudyFolder(studyFolder, base));
  // GetStudyFolder gives a path and a base name. The folder is created here so that the files can
  // be written, each named after the base plus its extension.
  fs::create_directories(fs::path(studyFolder));
  for (const wchar_t* extension : {L".vsc", L".trs", L".ini"}) std::ofstream(fs::path(studyFolder) / (base + extension)) << "x";
  // One law file that exists, one that does not, values that are not a file name, a repetition and
  // an empty text. Only the first two are reported, one as found and one as absent. "1;0;2"
  // appears in neither list.
  const std::vector<std::wstring> laws{L"loi.crb", L"absent.crb", L"1;0;2", L"loi.crb", L""};
  for (bool withResults : {false, true}) {
    std::vector<std::wstring> files, absent;
    study.GetMechanism().CollectStudyFiles(files, absent, withResults, laws);
    std::vector<std::wstring> expected{(fs::path(studyFolder) / (base + L".vsc")).wstring()};
    // The result file is collected on request only, and its place is between the other two study
    // files, not at the end.
    if (withResults) expected.push_back((fs::path(studyFolder) / (base + L".trs")).wstring());
    expected.push_back((fs::path(studyFolder) / (base + L".ini")).wstring());
    expected.push_back((folder / "loi.crb").wstring());
    EXPECT_EQ(files, expected);
    EXPECT_EQ(absent, std::vector<std::wstring>{(folder / "absent.crb").wstring()});
  }
}

// ---- older layouts ----

// Bytes of an empty collection as every version writes it.
ByteBuilder& EmptyCollection(ByteBuilder& b, std::int32_t kind, const std::wstring& name)
{
  return b.Header(kind, name).I32(1).Count(0);
}

// The text names the layout in the trace of a failed check, since the loop runs the same checks
// for each version.
struct Layout {
  int version;
  const char* what;
};

// A mechanism body of the given version followed by its collections and, with extended
// data, the study's own items.
Bytes OldStudy(int version, const std::wstring& id, double symbolSize = 99.0)
{
  ByteBuilder b;
  b.Header(1, L"Mécanisme").I32(0);
  // The sign tells the two forms apart. Version 26 writes -26 and then the counter 3, while
  // version 0 writes the 3 alone, so a value that is not negative is the counter itself.
  if (version == 0) {
    b.I32(3);  // the change counter, not a version
  } else {
    b.I32(-version).I32(3);
  }
  // The value is there to be read past: the test expects the symbol size from the options, not
  // this 99.
  if (version >= 4) b.F64(symbolSize);
  const bool extended = version >= 24;
  if (extended) {
    b.I32(1).WStr(id).I32(0).I32(0);
    for (int i = 0; i < 12; ++i) b.I32(i == 0 ? 1 : 0);
  }
  // These three collections are in each layout. Later versions only append after them, so the
  // order of the conditions below is the order of the bytes.
  EmptyCollection(b, 3, L"Pièces");
  EmptyCollection(b, 4, L"Liaisons");
  EmptyCollection(b, 5, L"Efforts");
  if (version >= 1) b.Doubles({0, 0, -9.81}).Identity3x3().Count(0);
  if (version >= 5) EmptyCollection(b, 33, L"Trajectoires");
  if (version >= 9) EmptyCollection(b, 43, L"Courbes");
  // The study's own items come after its collections and grow with the version: a name from 24, a
  // password from 26, a configuration and linked documents from 28. "616263" is "abc" in
  // hexadecimal.
  if (extended) {
    b.Header(61, L"Etude ancienne");
    if (version >= 26) b.I32(1).WStr(L"616263");
    if (version >= 28) b.WStr(L"Défaut").Strings({L"/tmp/liens.txt"});
  }
  return b.bytes();
}

// A whole stream: one study before the layout, else two studies with index 1.
Bytes OldStream(int version)
{
  // Before version 24 the stream is the bare study, without count, index or identifier, so an
  // empty identifier is passed and never written.
  if (version < 24) return OldStudy(version, L"");
  ByteBuilder b;
  b.Raw(OldStudy(version, L"{11111111-2222-3333-4444-555555555555}"));
  // The count includes the study already written, so 2 is followed by one more study.
  b.I32(2);
  b.Raw(OldStudy(version, L"{66666666-2222-3333-4444-555555555555}"));
  b.I32(1);
  if (version >= 47) EmptyCollection(b, 80, L"Courbes");
  return b.bytes();
}

TEST_F(StudyTest, OlderLayoutsAreRead)
{
  // The versions lie on both sides of the changes: 23 and 25 around the study layout, 25 and 26
  // around the password, 46 and 47 around the inter-study curves.
  const Layout layouts[] = {{0, "change counter, nothing else"}, {4, "symbol size skipped"},
                            {23, "no identifier, no study layout"}, {25, "study layout, no password"},
                            {26, "password"}, {28, "configuration and linked documents"},
                            {46, "no inter-study curves"}, {47, "current"}};
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    CStudyList& list = NewList();
    list.InitTree();
    const Bytes stream = OldStream(layout.version);
    ASSERT_TRUE(list.LoadBytes(stream)) << layout.version;
    const bool studyLayout = layout.version >= 24;
    EXPECT_EQ(list.GetCount(), studyLayout ? 2 : 1);
    EXPECT_EQ(list.GetCurrentIndex(), studyLayout ? 1 : 0);
    CCaseStudy& study = *list.GetAt(0);
    CMechanism& mechanism = study.GetMechanism();
    // The version found in the stream is kept apart from the one used for writing, which is 47
    // whatever was read.
    EXPECT_EQ(mechanism.GetFileVersion(), layout.version);
    EXPECT_EQ(mechanism.GetArchiveVersion(), 47);
    EXPECT_EQ(mechanism.GetChangeCount(), 3);
    EXPECT_DOUBLE_EQ(mechanism.GetSymbolSize(), COptions::GetSymbolSize());
    EXPECT_EQ(mechanism.HasExtendedData(), studyLayout ? TRUE : FALSE);
    if (studyLayout) {
      EXPECT_EQ(mechanism.GetStudyFolderId(), L"{11111111-2222-3333-4444-555555555555}");
      EXPECT_EQ(study.GetName(), L"Etude ancienne");
    } else {
      // The length of a GUID as text: 32 digits, 4 hyphens and 2 braces.
      EXPECT_EQ(mechanism.GetStudyFolderId().size(), 38u);  // a fresh identifier
    }
    EXPECT_EQ(study.GetPassword(), layout.version >= 26 ? L"abc" : L"");
    EXPECT_EQ(study.IsLocked(), layout.version >= 26 ? TRUE : FALSE);
    EXPECT_EQ(study.GetLinkedDocuments().size(), layout.version >= 28 ? 1u : 0u);
    EXPECT_EQ(study.GetConfigurationName(), layout.version >= 28 ? L"Défaut" : L"");
    EXPECT_TRUE(messages->Messages().empty());

    // Every byte was used: the study alone reads to the end of its bytes.
    CCaseStudy alone;
    // A study read without a list has to be made current by hand. The pointer is cleared again
    // below because this study ends with the pass.
    context.mechanism = &alone.GetMechanism();
    EXPECT_TRUE(LoadAll(alone, OldStudy(layout.version, L"{x}")));
    context.mechanism = nullptr;
  }
}

// A name that differs only by case is another file: saved under it, the studies get folders
// of their own, their files named after the new name, and the first file keeps its own.
TEST_F(StudyTest, ASaveUnderANameDifferingByCaseGivesTheStudiesTheirOwnFolders)
{
  OpenExample();
  CStudyList& list = NewList();
  list.InitTree();
  ASSERT_TRUE(SaveAs(list, folder / "fb.tvkasm"));
  // Kept as a copy, because the second save gives the same mechanism another identifier.
  const std::wstring first = list.GetAt(0)->GetMechanism().GetStudyFolderId();
  // The first save has already created the study's folder, since a file stream would not create
  // it.
  std::ofstream(folder / tvk::WidePath(first) / "fb.vsc") << "study";
  ASSERT_TRUE(SaveAs(list, folder / "FB.tvkasm"));
  const std::wstring second = list.GetAt(0)->GetMechanism().GetStudyFolderId();
  EXPECT_NE(second, first);
  EXPECT_TRUE(fs::is_regular_file(folder / tvk::WidePath(second) / "FB.vsc"));
  EXPECT_TRUE(fs::is_regular_file(folder / tvk::WidePath(first) / "fb.vsc"));
}

TEST_F(StudyTest, AnOlderDocumentWithoutIdentifierCopiesItsStudyFilesFromBesideTheAssembly)
{
  OpenExample();
  CStudyList& list = NewList();
  list.InitTree();
  const fs::path path = folder / "bras.tvkasm";
  // The save gives the document a folder and the base name "bras", which decide where the old
  // study files are looked for and what they are called.
  ASSERT_TRUE(SaveAs(list, path));
  for (const char* extension : {".vsc", ".tsc", ".trs", ".ini"}) {
    std::ofstream(folder / (std::string("bras") + extension)) << extension;
  }
  CStudyList& old = NewList();
  // Version 23 stores no identifier. Loading creates one, and with it the folder that receives the
  // copies.
  ASSERT_TRUE(old.LoadBytes(OldStream(23)));
  const fs::path studyFolder = folder / old.GetAt(0)->GetMechanism().GetStudyFolderId();
  for (const char* extension : {".vsc", ".tsc", ".trs", ".ini"}) {
    EXPECT_TRUE(fs::is_regular_file(studyFolder / (std::string("bras") + extension))) << extension;
    EXPECT_TRUE(fs::is_regular_file(folder / (std::string("bras") + extension))) << "the old file stays";
  }
}

// ---- refusals ----

TEST_F(StudyTest, ANewerVersionShowsMessage2399AndKeepsTheStoredBytes)
{
  ByteBuilder b;
  b.Raw(OldStudy(47, L"{a}"));
  b.I32(2);
  // Only the second study is too new. The first one is readable, yet the stream is refused as a
  // whole and none of its studies is kept.
  b.Raw(OldStudy(48, L"{b}"));
  b.I32(0);
  const Bytes stream = b.bytes();
  CStudyList& list = NewList();
  list.InitTree();
  EXPECT_FALSE(list.LoadBytes(stream));
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, CStudyList::kNewerVersionText);
  EXPECT_EQ(list.GetCount(), 1);  // a fresh study
  EXPECT_EQ(list.GetAt(0)->GetMechanism().GetParts().GetCount(), 0);
  // A save without a change writes the stored bytes back.
  EXPECT_EQ(list.StoreBytes(), stream);
  EXPECT_EQ(messages->Messages().size(), 1u);
}

TEST_F(StudyTest, TheFirstChangeAfterARefusedStreamAsksBeforeReplacingIt)
{
  // A bare study is enough here: the version stands near its front and is refused before a count
  // or an index is looked for.
  const Bytes stream = OldStudy(48, L"{b}");
  for (bool replace : {false, true}) {
    // A new service for each pass, so that the message counts start from zero again. The context
    // needs the new pointer too, as it holds its own.
    messages = std::make_shared<tvk::ui::ScriptedMessageService>();
    context.messages = messages;
    CStudyList& list = NewList();
    list.InitTree();
    ASSERT_FALSE(list.LoadBytes(stream));
    auto part = std::make_shared<CPart>();
    part->SetName(L"Bati");
    list.GetCurrent()->GetMechanism().GetParts().Add(part);
    // The answer is queued before the store, which asks its question while it runs.
    messages->QueueAnswer(replace ? tvk::ui::ButtonYes : tvk::ui::ButtonNo);
    const Bytes written = list.StoreBytes();
    // One message from the refused load and one question from the store.
    ASSERT_EQ(messages->Messages().size(), 2u);
    EXPECT_EQ(messages->Messages()[1].text, CStudyList::kReplaceStoredText);
    if (replace) {
      EXPECT_NE(written, stream);
      CStudyList& reread = NewList();
      // Once the replacement is accepted, the new bytes form a readable stream holding the added
      // part.
      ASSERT_TRUE(reread.LoadBytes(written));
      EXPECT_EQ(reread.GetAt(0)->GetMechanism().GetParts().GetCount(), 1);
    } else {
      EXPECT_EQ(written, stream);
      EXPECT_EQ(list.StoreBytes(), stream);  // asked once only
      EXPECT_EQ(messages->Messages().size(), 2u);
    }
  }
}

TEST_F(StudyTest, EveryPrefixOfAStoredStreamGivesOneMessage)
{
  CStudyList& source = NewList();
  source.InitTree();
  source.AddStudy();
  source.SetCurrent(1);
  const Bytes stream = source.StoreBytes();
  // No shorter length is valid, not even one that ends exactly after the first study. That would
  // be a whole stream before version 24, but this study carries the current version, so a count
  // has to follow.
  for (std::size_t length = 0; length < stream.size(); ++length) {
    messages = std::make_shared<tvk::ui::ScriptedMessageService>();
    context.messages = messages;
    // A local list instead of NewList, since one is needed for each byte of the stream and the
    // fixture would keep them all until the end.
    CStudyList list(context);
    list.InitTree();
    const Bytes prefix(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length));
    ASSERT_FALSE(list.LoadBytes(prefix)) << length;
    ASSERT_EQ(messages->Messages().size(), 1u) << length;
    EXPECT_EQ(messages->Messages()[0].text, CStudyList::kDamagedText);
    EXPECT_EQ(list.GetCount(), 1);
    // The bytes stay for the next save; an empty stream has nothing to keep.
    if (!prefix.empty()) {
      EXPECT_EQ(list.StoreBytes(), prefix);
    }
  }
}

TEST_F(StudyTest, BadCountsAndIndexesAreRefusedBeforeAllocating)
{
  const Bytes study = OldStudy(47, L"{a}");
  // A count must be at least 1 and an index must lie from 0 to count - 1, so with one study both 1
  // and -1 are refused. Two thousand million studies cannot fit in the few bytes that follow.
  struct Case {
    std::int32_t count;
    std::int32_t index;
    const char* what;
  } cases[] = {{0, 0, "no study"}, {-3, 0, "negative count"}, {2000000000, 0, "count beyond the bytes"},
               {1, 1, "index past the end"}, {1, -1, "negative index"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages = std::make_shared<tvk::ui::ScriptedMessageService>();
    context.messages = messages;
    ByteBuilder b;
    // With a count of 1 no further study comes between the count and the index. The curves added
    // below complete the stream, so that the wrong number is the only reason to refuse it.
    b.Raw(study).I32(c.count).I32(c.index);
    EmptyCollection(b, 80, L"Courbes");
    CStudyList list(context);
    list.InitTree();
    EXPECT_FALSE(list.LoadBytes(b.bytes()));
    EXPECT_EQ(messages->Messages().size(), 1u);
  }
}

TEST_F(StudyTest, AStoredInterStudyCurveReadsBackWhole)
{
  ByteBuilder b;
  b.Raw(OldStudy(47, L"{a}")).I32(1).I32(0);
  // The same header as the empty collection, but with a count of one. The object is preceded by
  // its class name and then gives its own header with the name "Courbe1".
  b.Header(80, L"Courbes").I32(2).Count(1).NewClass("CSuperMultiCurve", 1).Header(79, L"Courbe1");
  CStudyList list(context);
  list.InitTree();
  EXPECT_TRUE(list.LoadBytes(b.bytes()));
  EXPECT_TRUE(messages->Messages().empty());
  ASSERT_EQ(list.GetSuperCurves().GetCount(), 1);
  EXPECT_EQ(list.GetSuperCurves().GetAt(0)->GetName(), L"Courbe1");
}

TEST_F(StudyTest, DamagedStreamsAreReadOrRefusedWithOneMessage)
{
  CStudyList& source = NewList();
  source.InitTree();
  source.AddStudy()->SetPassword(L"abc");
  auto part = std::make_shared<CPart>();
  part->SetName(L"Bati");
  source.GetAt(0)->GetMechanism().GetParts().Add(part);
  const Bytes stream = source.StoreBytes();
  tvk_test::Mutator mutator(std::string(stream.begin(), stream.end()), 25);
  int refused = 0;
  for (const std::string& copy : mutator.Take(600)) {
    messages = std::make_shared<tvk::ui::ScriptedMessageService>();
    context.messages = messages;
    CStudyList list(context);
    list.InitTree();
    // Either outcome is accepted, because a changed byte may fall in a name and still be readable.
    // What must hold is one message for a refusal, none for a success, and at least one study in
    // the list afterwards.
    const bool read = list.LoadBytes(Bytes(copy.begin(), copy.end()));
    EXPECT_EQ(messages->Messages().size(), read ? 0u : 1u);
    EXPECT_GE(list.GetCount(), 1);
    refused += read ? 0 : 1;
  }
  // Without a single refusal the damaged copies would have tested nothing.
  EXPECT_GT(refused, 0);
  // Single bytes flipped.
  for (std::size_t i = 0; i < stream.size(); ++i) {
    Bytes damaged = stream;
    // Inverts the eight bits, so the byte differs from the stored one whatever its value was.
    damaged[i] ^= 0xFF;
    CStudyList list(context);
    list.InitTree();
    list.LoadBytes(damaged);
    EXPECT_GE(list.GetCount(), 1);
  }
}

// ---- studies ----

TEST_F(StudyTest, AStudyIsNamedAfterTheLocalTime)
{
  const char* previous = std::getenv("TZ");
  // The text is copied at once, because the pointer from getenv may no longer be valid after
  // setenv.
  const std::string saved = previous != nullptr ? previous : "";
  setenv("TZ", "UTC", 1);
  tzset();
  std::tm when{};
  // In a tm the years count from 1900 and the months from 0, so 108 and 2 stand for March 2008.
  // The expected name puts the day first.
  when.tm_year = 2008 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 7;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 3;
  // timegm reads the fields as UTC while the name uses local time. With the zone set to UTC above,
  // the two agree on any machine.
  EXPECT_EQ(CCaseStudy::NameForTime(timegm(&when)), L"Etude 07/03/2008 09:05:03");
  // A variable that was not set is removed again rather than set to an empty text, which would
  // select another time zone than the system's default.
  if (previous != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST_F(StudyTest, PasswordsAreStoredAsHexadecimal)
{
  // Each character becomes two upper-case digits.
  EXPECT_EQ(EncodePasswordHex(L"abc"), L"616263");
  EXPECT_EQ(EncodePasswordHex(L"\u00e9\u0141"), L"E941");  // only the low byte of U+0141
  const struct {
    std::wstring hex;
    // An odd number of digits gives an empty password, not the part that could be read. Within a
    // pair, reading stops at the first invalid character and keeps the value so far: "6G" gives 6,
    // "G1" gives 0.
    std::wstring password;
  } cases[] = {{L"616263", L"abc"},
               {L"61626", L""},
               {L"", L""},
               {L"6G62", std::wstring(1, L'\x06') + L"b"},  // a pair stops at "G"
               {L"G1", std::wstring(1, L'\0')},
               {L"6a", std::wstring(1, L'\x06')}};  // lower case is not read
  for (const auto& c : cases) EXPECT_EQ(DecodePasswordHex(c.hex), c.password);
}

// One study of version 28 whose stored password is the given hexadecimal text.
Bytes StudyWithPassword(const std::wstring& hex)
{
  ByteBuilder s;
  // The fields follow the order of OldStudy for version 28, with the password text left to the
  // caller.
  s.Header(1, L"Mécanisme").I32(0).I32(-28).I32(3).F64(1.0).I32(1).WStr(L"{a}").I32(0).I32(0);
  for (int i = 0; i < 12; ++i) s.I32(0);
  EmptyCollection(s, 3, L"Pièces");
  EmptyCollection(s, 4, L"Liaisons");
  EmptyCollection(s, 5, L"Efforts");
  s.Doubles({0, 0, 0}).Identity3x3().Count(0);
  EmptyCollection(s, 33, L"Trajectoires");
  EmptyCollection(s, 43, L"Courbes");
  s.Header(61, L"Etude").I32(1).WStr(hex).WStr(L"").Strings({});
  return s.bytes();
}

TEST_F(StudyTest, AnOddLengthPasswordLeavesTheStudyUnlocked)
{
  // Five digits decode to an empty password, and a study without a password is not locked when it
  // is read.
  for (const auto& [hex, locked] : {std::pair{L"61626", false}, std::pair{L"616263", true}}) {
    CCaseStudy study;
    context.mechanism = &study.GetMechanism();
    ASSERT_TRUE(LoadAll(study, StudyWithPassword(hex)));
    EXPECT_EQ(study.IsLocked() != 0, locked);
    context.mechanism = nullptr;
  }
}

TEST_F(StudyTest, APasswordAboveLatin1IsRefusedWhenSet)
{
  CCaseStudy study;
  // The stored form keeps only the low byte of a character: U+0141 would come back as "A" and the
  // password typed at first would never match again. It is refused before it is set.
  dialogs.QueueText(L"\u0141ukasz");
  EXPECT_FALSE(study.EditPassword());
  EXPECT_EQ(study.GetPassword(), L"");
  EXPECT_EQ(messages->Messages().size(), 1u);
  dialogs.QueueText(L"abc");
  EXPECT_TRUE(study.EditPassword());
  EXPECT_EQ(study.GetPassword(), L"abc");
  EXPECT_FALSE(study.IsLocked());  // locked the next time the document is read
}

TEST_F(StudyTest, ALockedStudyIsUnlockedByItsPassword)
{
  CStudyList& list = NewList();
  list.InitTree();
  list.GetAt(0)->SetPassword(L"abc");
  CStudyList& reread = NewList();
  // The list goes through its bytes because a study is locked by reading it, not by setting its
  // password.
  ASSERT_TRUE(reread.LoadBytes(list.StoreBytes()));
  CCaseStudy& study = *reread.GetAt(0);
  ASSERT_TRUE(study.IsLocked());
  // On a locked study the same call asks for the password and compares it, where on an unlocked
  // one it sets a new password. A wrong text leaves the lock in place.
  dialogs.QueueText(L"abd");
  EXPECT_FALSE(study.EditPassword());
  EXPECT_TRUE(study.IsLocked());
  dialogs.QueueText(L"abc");
  EXPECT_TRUE(study.EditPassword());
  EXPECT_FALSE(study.IsLocked());
}

TEST_F(StudyTest, TheStudyMenuFollowsLockAndStudyCount)
{
  CKey key;
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, L"Software\\Brano\\Torvik SolidWorks\\Options", true));
  // Four bytes wide, to match the length passed to SetBinaryValue below.
  std::int32_t on = 1;
  key.SetBinaryValue(&on, 4, L"handle passwords");
  key.Close();

  CStudyList& list = NewList();
  list.InitTree();
  list.AddStudy()->SetPassword(L"abc");
  CStudyList& reread = NewList();
  ASSERT_TRUE(reread.LoadBytes(list.StoreBytes()));
  EXPECT_EQ(reread.GetAt(1)->GetStateOverlay(), CCaseStudy::kLockedOverlay);
  EXPECT_EQ(reread.GetAt(0)->GetStateOverlay(), 1);
  // The tree's icons: the lock overlay on the locked study only.
  EXPECT_EQ(CTvkIconManager::GetStateOverlay(reread.GetAt(1)), 5);
  EXPECT_EQ(CTvkIconManager::GetStateOverlay(reread.GetAt(0)), 1);
  EXPECT_EQ(CTvkUtility::GetStateImage(reread.GetAt(1)), 5);
  EXPECT_EQ(CTvkUtility::GetImage(reread.GetAt(1)), 138);
  EXPECT_EQ(CTvkUtility::GetSelectedImage(reread.GetAt(1)), 139);
  EXPECT_EQ(CTvkUtility::GetExpandedImage(reread.GetAt(1)), 140);
  auto locked = reread.GetAt(1)->GetContextMenu();
  ASSERT_NE(locked->Find(kCmdStudyPassword), nullptr);
  EXPECT_EQ(locked->Find(kCmdStudyPassword)->text, L"Débloquer...");
  EXPECT_TRUE(locked->Find(kCmdStudyDuplicate)->greyed);
  EXPECT_TRUE(locked->Find(kCmdStudyDelete)->greyed);
  // In the locked study the item is shown but greyed, while in the current study below it is left
  // out altogether.
  EXPECT_TRUE(locked->Find(kCmdStudyActivate)->greyed);
  auto current = reread.GetAt(0)->GetContextMenu();
  EXPECT_FALSE(current->Contains(kCmdStudyActivate));
  // Deleting is possible here because a second study would remain. In the list with one study
  // below, both deleting and merging are greyed.
  EXPECT_FALSE(current->Find(kCmdStudyDelete)->greyed);

  CStudyList& single = NewList();
  single.InitTree();
  auto alone = single.GetAt(0)->GetContextMenu();
  EXPECT_TRUE(alone->Find(kCmdStudyDelete)->greyed);
  EXPECT_TRUE(alone->Find(kCmdStudyMerge)->greyed);
  EXPECT_EQ(alone->Find(kCmdStudyPassword)->text, L"Mot de passe");

  UseFreshConfigHome();  // no option: no password item
  CCaseStudy plain;
  const auto withoutPassword = plain.GetContextMenu();
  EXPECT_FALSE(withoutPassword->Contains(kCmdStudyPassword));
  // "&Supprimer" ends the menu, without the separator that stood before "Mot de passe".
  ASSERT_FALSE(withoutPassword->Items().empty());
  EXPECT_EQ(withoutPassword->Items().back().id, kCmdStudyDelete);
}

}  // namespace
}  // namespace tvk_model_test
