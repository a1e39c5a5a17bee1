// Tests of the name lists (stored form, binding to live objects) and of the CAD name rules.
#include "addin/cad/entity_names.h"
#include "addin/model/namelists.h"
#include "addin/model/part.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

namespace tvk_model_test {
namespace {

using ModelNamesTest = ModelTest;

TEST_F(ModelNamesTest, UnknownNamesStayWithoutObjectAndCaseVariantsBindOneObject)
{
  auto part = std::make_shared<CPart>();
  part->SetName(L"Bielle");
  mechanism->GetParts().Add(part);
  CNameMap names;
  ArrayToMapKeys({L"Bielle", L"BIELLE", L"Absent"}, names);
  ResolvePartNames(names);
  // The map keeps each spelling as its own key, even though two of them bind to the same part
  // below.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[L"Bielle"].Get(), part.get());
  EXPECT_EQ(names[L"BIELLE"].Get(), part.get());
  EXPECT_TRUE(names[L"Absent"].IsNull());
}

TEST_F(ModelNamesTest, ABoundNameForgetsAnObjectThatIsGone)
{
  auto part = std::make_shared<CPart>();
  part->SetName(L"Bielle");
  mechanism->GetParts().Add(part);
  CNameMap names;
  ArrayToMapKeys({L"Bielle"}, names);
  ResolvePartNames(names);
  mechanism->GetParts().RemoveByName(L"Bielle");
  // The test's own shared pointer would keep the part alive after its removal from the list, so it
  // must go too before the name can lose its object.
  part.reset();
  EXPECT_EQ(names[L"Bielle"].Get(), nullptr);
}

TEST_F(ModelNamesTest, EmptyMapAndArrayGoBothWays)
{
  // Both targets start with one entry, so the checks prove that old content is cleared and not
  // merely that nothing is added.
  std::vector<std::wstring> array{L"x"};
  MapKeysToArray(array, CNameMap());
  EXPECT_TRUE(array.empty());
  CNameMap map{{L"y", CTvkRef()}};
  ArrayToMapKeys({}, map);
  EXPECT_TRUE(map.empty());
  // An empty map with a null object list must simply return; there is no result to check.
  ResolveNames(map, nullptr);
}

TEST_F(ModelNamesTest, StoredNameListIsACountThenTheStrings)
{
  CNameMap map;
  // The names go in as b, a and are stored as a, b, because the map's key order decides and not
  // the array's.
  ArrayToMapKeys({L"b", L"a"}, map);
  CMemFile file;
  {
    // The inner block ends the archive before the file's bytes are compared.
    CArchive ar(file, CArchive::store);
    SerializeNameMap(ar, map);
  }
  EXPECT_EQ(file.Bytes(), ByteBuilder().Strings({L"a", L"b"}).bytes());
}

TEST(ModelEntityNames, Rules)
{
  std::vector<std::wstring> names{L"Pièce1-1/Plan1", L"Tvk12", L"a/b/c"};
  // The result is 3 although L"Tvk12" stays as it is, so it does not count changed names. The
  // split is at the last slash: a/b/c becomes c@a/b.
  EXPECT_EQ(CEntityMarker::ConvertLegacyNames(names), 3);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Plan1@Pièce1-1", L"Tvk12", L"c@a/b"}));
  EXPECT_EQ(CEntityMarker::GetComponentPart(L"Ligne12@Esquisse1@Pièce1-1"), L"Pièce1-1");
  EXPECT_EQ(CEntityMarker::ExtractInstance(L"Ligne<Ligne12@Esquisse1>"), L"Ligne12@Esquisse1");
  std::wstring stored = L"Bras<1>";
  // The refused calls with 21 and -3 must leave the stored name alone, or the accepted call with
  // 20 would no longer find L"Bras<1>" to replace.
  EXPECT_FALSE(CEntityMarker::RenameComponent(stored, 21, 2, L"Bras<1>", L"X"));
  EXPECT_FALSE(CEntityMarker::RenameComponent(stored, -3, 2, L"Bras<1>", L"X"));
  EXPECT_TRUE(CEntityMarker::RenameComponent(stored, 20, 2, L"Bras<1>", L"X"));
  EXPECT_EQ(stored, L"X");
  std::wstring display;
  CModelDocUtility::CadNameToDisplayName(L"Sous-1/Bras-12", display);
  EXPECT_EQ(display, L"Sous<1>");  // a sub-component shows as its top-level component
  // A name without slash or instance number passes unchanged, and it must replace the earlier
  // result still held in the output string.
  CModelDocUtility::CadNameToDisplayName(L"Bras", display);
  EXPECT_EQ(display, L"Bras");
}

}  // namespace
}  // namespace tvk_model_test
