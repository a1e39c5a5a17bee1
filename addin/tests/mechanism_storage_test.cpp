// A study's mechanism read back with its result file: results valid only with an up-to-date
// file, old constant springs converted (and results made invalid), and any error while
// reading, not only an archive error, refusing the study.
#include "addin/host/studylist.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "addin/model/result_store.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace tvk_model_test {
namespace {

// A result file that answers as scripted; a throwing one stands for any failure inside.
class FakeResultFile : public IResultFile {
 public:
  FakeResultFile(bool upToDate, int kind, bool fail, int records)
      : m_upToDate(upToDate), m_kind(kind), m_fail(fail), m_records(records)
  {
  }
  bool IsUpToDate() override
  {
    if (m_fail) throw std::runtime_error("result file unreadable");
    return m_upToDate;
  }
  int GetAnalysisKind() override { return m_kind; }
  int GetRecordCount() override { return m_records; }
  bool GetFirstPartMotion(std::vector<double>&) override { return false; }

 private:
  bool m_upToDate;
  int m_kind;
  bool m_fail;
  int m_records;
};

class FakeResultStore : public IResultStoreFactory {
 public:
  std::unique_ptr<IResultFile> OpenForReading(CMechanism&) override
  {
    ++opened;
    if (!exists) return nullptr;
    return std::make_unique<FakeResultFile>(upToDate, 3, fail, records);
  }
  std::wstring WhyNotTheStudysResults(CMechanism&, int& fileStamp) override
  {
    fileStamp = refusedStamp;
    return refusal;
  }
  bool exists = true;
  bool upToDate = true;
  bool fail = false;
  int records = 10;
  int opened = 0;
  std::wstring refusal;  // why the file is not the study's
  int refusedStamp = 0;
};

class MechanismStorageTest : public ModelTest {
 protected:
  MechanismStorageTest() { context.results = &store; }

  // A study with two parts and, when asked, an old constant spring between them.
  Bytes StoredStudy(bool withOldSpring)
  {
    CCaseStudy study;
    context.mechanism = &study.GetMechanism();
    std::vector<CTvkObject*> parts;
    for (const wchar_t* name : {L"Bati", L"Bielle"}) {
      auto part = std::make_shared<CPart>();
      part->SetName(name);
      study.GetMechanism().GetParts().Add(part);
      parts.push_back(part.get());
    }
    std::shared_ptr<CLoad> spring;
    if (withOldSpring) {
      spring = std::make_shared<CLoad>();
      spring->SetName(L"Ressort");
      spring->SetKind(24, FALSE);
      spring->GetData()->SetComponents(parts);
      static_cast<CRessortData*>(spring->GetData())->SetValues(0.2, 500);
      study.GetMechanism().GetLoads().Add(spring);
    }
    study.GetMechanism().AttachDocument();
    // A constant spring comes only from the first versions' files, which held its values.
    Bytes bytes = spring != nullptr ? StoreWithFirstSpringLayout(study, *spring) : Store(study);
    context.mechanism = mechanism.get();
    return bytes;
  }

  FakeResultStore store;
};

TEST_F(MechanismStorageTest, ResultsAreValidOnlyWithAnUpToDateResultFile)
{
  const Bytes bytes = StoredStudy(false);
  const struct {
    bool exists;
    bool upToDate;
    BOOL valid;
  } cases[] = {{true, true, TRUE}, {true, false, FALSE}, {false, true, FALSE}};
  for (const auto& c : cases) {
    store.exists = c.exists;
    store.upToDate = c.upToDate;
    CCaseStudy study;
    context.mechanism = &study.GetMechanism();
    ASSERT_TRUE(LoadAll(study, bytes));
    EXPECT_EQ(study.GetMechanism().AreResultsValid(), c.valid);
    if (c.exists) {
      EXPECT_EQ(study.GetMechanism().GetResultStudyKind(), 3);
    }
    context.mechanism = mechanism.get();
  }
  context.results = nullptr;  // no result store: nothing opens
  CCaseStudy study;
  context.mechanism = &study.GetMechanism();
  ASSERT_TRUE(LoadAll(study, bytes));
  EXPECT_FALSE(study.GetMechanism().AreResultsValid());
  context.mechanism = mechanism.get();
}

// Results refused when the study is read are told, never offered; those of changes never
// saved can never be taken for a later change's: the change count goes past their stamp.
TEST_F(MechanismStorageTest, RefusedResultsAreToldAndNoLaterChangeTakesThemForItsOwn)
{
  const Bytes bytes = StoredStudy(false);
  CCaseStudy stored;
  context.mechanism = &stored.GetMechanism();
  ASSERT_TRUE(LoadAll(stored, bytes));
  const int saved = stored.GetMechanism().GetChangeCount();
  const struct {
    int stamp;
    int count;  // the change count once read
  } cases[] = {{saved + 1, saved + 2}, {saved + 7, saved + 8}, {saved - 1, saved}, {saved, saved}};
  for (const auto& c : cases) {
    store.refusal = L"Les résultats du fichier x.trs ne sont pas proposés : la raison.";
    store.refusedStamp = c.stamp;
    CCaseStudy study;
    context.mechanism = &study.GetMechanism();
    const std::size_t shown = Texts().size();
    ASSERT_TRUE(LoadAll(study, bytes));
    EXPECT_FALSE(study.GetMechanism().AreResultsValid()) << c.stamp;
    EXPECT_EQ(study.GetMechanism().GetChangeCount(), c.count) << c.stamp;
    ASSERT_EQ(Texts().size(), shown + 1) << c.stamp;
    EXPECT_EQ(Texts().back(), store.refusal);
  }
  store.refusal.clear();
  context.mechanism = mechanism.get();
}

// An assembly changed since the study was saved (its update stamp moved): the results the
// file held for the study are not offered, and the user is told; an unchanged one, no word.
TEST_F(MechanismStorageTest, AnAssemblyChangedSinceTheSaveVoidsTheResultsAloud)
{
  const Bytes bytes = StoredStudy(false);
  for (const int stamp : {assembly.stamp + 3, assembly.stamp}) {
    const int saved = std::exchange(assembly.stamp, stamp);
    CCaseStudy study;
    context.mechanism = &study.GetMechanism();
    const std::size_t shown = Texts().size();
    ASSERT_TRUE(LoadAll(study, bytes));
    const bool changed = stamp != saved;
    EXPECT_EQ(study.GetMechanism().AreResultsValid(), changed ? FALSE : TRUE) << stamp;
    ASSERT_EQ(Texts().size(), shown + (changed ? 1 : 0)) << stamp;
    if (changed) {
      EXPECT_NE(Texts().back().find(L"ne sont pas proposés : l'assemblage a été modifié depuis l'enregistrement de "
                                    L"l'étude"),
                std::wstring::npos);
    }
    assembly.stamp = saved;
  }
  context.mechanism = mechanism.get();
}

// A study read back with its results shows every n-th position, n as their number calls for
// (the factory thresholds 100, 500 and 1000).
TEST_F(MechanismStorageTest, AStudyReadWithItsResultsTakesTheIncrementOfTheirPositions)
{
  const Bytes bytes = StoredStudy(false);
  for (const auto& [records, increment] : {std::pair{99, 1}, std::pair{100, 2}, std::pair{500, 3}, std::pair{999, 3},
                                           std::pair{1000, 5}}) {
    store.records = records;
    CCaseStudy study;
    context.mechanism = &study.GetMechanism();
    ASSERT_TRUE(LoadAll(study, bytes));
    EXPECT_EQ(study.GetMechanism().GetDisplayIncrement(), increment) << records << " records";
    context.mechanism = mechanism.get();
  }
}

TEST_F(MechanismStorageTest, AnOldConstantSpringIsReadAsAVariableSpringAndVoidsTheResults)
{
  const Bytes bytes = StoredStudy(true);
  CCaseStudy study;
  context.mechanism = &study.GetMechanism();
  ASSERT_TRUE(LoadAll(study, bytes));
  CMechanism& read = study.GetMechanism();
  ASSERT_EQ(read.GetLoads().GetCount(), 1);
  auto* load = static_cast<CLoad*>(read.GetLoads().GetAt(0));
  EXPECT_EQ(load->GetKind(), 56);
  EXPECT_EQ(*static_cast<CRessortVarData*>(load->GetData())->GetCoefficient(), 500.0);
  EXPECT_EQ(load->GetData()->GetComponent(1), read.GetParts().GetAt(1));
  EXPECT_FALSE(read.AreResultsValid());
  context.mechanism = mechanism.get();
}

TEST_F(MechanismStorageTest, AnyErrorWhileReadingRefusesTheStudy)
{
  CStudyList list(context);
  list.InitTree();
  const Bytes stream = list.StoreBytes();
  store.fail = true;
  CStudyList reread(context);
  reread.InitTree();
  EXPECT_FALSE(reread.LoadBytes(stream));
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, CStudyList::kDamagedText);
  EXPECT_EQ(reread.StoreBytes(), stream);
  context.mechanism = mechanism.get();
}

}  // namespace
}  // namespace tvk_model_test
