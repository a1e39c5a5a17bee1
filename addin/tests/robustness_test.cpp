// Damaged stored collections: every damaged copy is read or refused with an archive error,
// and a refused one leaves its collection empty.
#include "addin/linksloads/linkkinds.h"
#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "model_fixtures.h"
#include "platform/tests/mutations.h"

#include <gtest/gtest.h>

namespace tvk_model_test {
namespace {

using ModelRobustnessTest = ModelTest;

Bytes StoredSample()
{
  CColPart parts;
  for (const wchar_t* name : {L"Bati", L"Bielle"}) {
    auto part = std::make_shared<CPart>();
    part->SetName(name);
    part->SetComponentName(std::wstring(name) + L"<1>");
    part->AddLoad(part.get());
    parts.Add(part);
  }
  CColLoad loads;
  loads.GetGravity().SetVector(CTvkVector3d(0, 0, -9.81));
  loads.GetGravity().SetEntityNames({L"Tvk1", L"Plan1@Bati-1"});
  Bytes bytes = Store(parts);
  const Bytes more = Store(loads);
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

// Reads parts then loads; true when both were read, false when refused with an archive
// error. Any other exception fails the test.
bool ReadSample(const std::string& data)
{
  CColPart parts;
  CColLoad loads;
  CMemFile file(Bytes(data.begin(), data.end()));
  CArchive ar(file, CArchive::load);
  try {
    parts.Serialize(ar);
    loads.Serialize(ar);
    return true;
  } catch (const CArchiveException&) {
    EXPECT_TRUE(parts.GetCount() == 0 || loads.GetCount() == 0);
    return false;
  }
}

TEST_F(ModelRobustnessTest, DamagedStoredCollectionsAreReadOrRefused)
{
  const Bytes valid = StoredSample();
  ASSERT_TRUE(ReadSample(std::string(valid.begin(), valid.end())));
  tvk_test::Mutator mutator(std::string(valid.begin(), valid.end()), 23);
  int refused = 0;
  for (const std::string& copy : mutator.Take(1500)) refused += ReadSample(copy) ? 0 : 1;
  EXPECT_GT(refused, 0);
}

TEST_F(ModelRobustnessTest, EveryByteSetToExtremesIsReadOrRefused)
{
  const Bytes valid = StoredSample();
  for (std::size_t i = 0; i < valid.size(); ++i) {
    for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
      Bytes damaged = valid;
      damaged[i] = value;
      ReadSample(std::string(damaged.begin(), damaged.end()));
    }
  }
}

// One link of each kind and one load of each kind, stored one after the other.
Bytes StoredLinksAndLoads()
{
  Bytes bytes;
  for (const LinkKindInfo& info : CLink::KindTable()) {
    CLink link;
    link.SetKind(info.code, FALSE);
    link.GetData()->SetEntityNames({L"Tvk1@A-1"});
    const Bytes one = Store(link);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  for (const LoadKindInfo& info : CLoad::KindTable()) {
    CLoad load;
    load.SetKind(info.code, FALSE);
    // The constant spring is only read, from the first versions' files, which held its values.
    const Bytes one = info.code == 24 ? StoreWithFirstSpringLayout(load, load) : Store(load);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

// Reads as many links then loads as were stored; false when refused with an archive error.
bool ReadLinksAndLoads(const std::string& data)
{
  CMemFile file(Bytes(data.begin(), data.end()));
  CArchive ar(file, CArchive::load);
  try {
    for (std::size_t i = 0; i < CLink::KindTable().size(); ++i) {
      CLink link;
      link.Serialize(ar);
    }
    for (std::size_t i = 0; i < CLoad::KindTable().size(); ++i) {
      CLoad load;
      load.Serialize(ar);
    }
    return true;
  } catch (const CArchiveException&) {
    return false;
  }
}

TEST_F(ModelRobustnessTest, DamagedLinksAndLoadsAreReadOrRefused)
{
  const Bytes valid = StoredLinksAndLoads();
  ASSERT_TRUE(ReadLinksAndLoads(std::string(valid.begin(), valid.end())));
  tvk_test::Mutator mutator(std::string(valid.begin(), valid.end()), 24);
  int refused = 0;
  for (const std::string& copy : mutator.Take(800)) refused += ReadLinksAndLoads(copy) ? 0 : 1;
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace tvk_model_test
