// The studies of the analysis conditions: management, motion kinds, validation, parsing,
// components of a link, reports and the two study files.
#include "addin/host/utility.h"
#include "condition_fixtures.h"
#include "platform/archive/archive.h"
#include "platform/archive/file.h"
#include "platform/texts/encoding.h"
#include "platform/tests/file_size_limit.h"
#include "platform/tests/mutations.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tvk_model_test {
namespace {

using Strings = std::vector<std::wstring>;

TEST_F(ConditionTest, StudiesAreDuplicatedRenamedAndDeleted)
{
  AddPart(L"Bâti");
  AddPart(L"Manivelle");
  AddLink(L"A");
  auto c = MakeCondition(1);
  EXPECT_FALSE(c->LoadConditions());  // no file: one default study
  Strings names;
  c->GetStudyNames(names);
  EXPECT_EQ(names, Strings{L"Scénario 1"});
  EXPECT_FALSE(c->DeleteStudy());  // the only study stays

  ASSERT_TRUE(c->RenameStudy(L"Essai"));
  ASSERT_TRUE(c->DuplicateStudy());
  ASSERT_TRUE(c->SelectStudy(0));
  ASSERT_TRUE(c->DuplicateStudy());  // Essai_1 exists
  c->GetStudyNames(names);
  EXPECT_EQ(names, (Strings{L"Essai", L"Essai_1", L"Essai_2"}));
  EXPECT_EQ(c->GetCurrentStudyIndex(), 2);

  EXPECT_FALSE(c->RenameStudy(L"ESSAI"));   // another study's name, any case
  EXPECT_TRUE(c->RenameStudy(L"essai_2"));  // its own name
  EXPECT_TRUE(c->DeleteStudy());            // the last: the previous becomes current
  EXPECT_EQ(c->GetCurrentStudyIndex(), 1);
  c->GetStudyNames(names);
  EXPECT_EQ(names, (Strings{L"Essai", L"Essai_1"}));
  EXPECT_FALSE(c->SelectStudy(2));
}

TEST_F(ConditionTest, UniformOnAFreeMotionKeepsItFreeOutsideDynamicStudies)
{
  AddPart(L"Bâti");
  AddPart(L"Manivelle");
  AddLink(L"A");
  auto c = MakeCondition(1);
  c->LoadConditions();
  CMotionCondition* motion = nullptr;
  c->GetMotion(0, motion);
  ASSERT_NE(motion, nullptr);
  struct Case {
    int studyKind;
    int expected;
  } cases[] = {{1, kMotionFree}, {0, kMotionFree}, {4, kMotionUniform}};
  for (const Case& k : cases) {
    c->SetStudyKind(k.studyKind);
    motion->kind = kMotionFree;
    c->SetMotionKind(0, L"Uniforme");
    EXPECT_EQ(motion->kind, k.expected) << k.studyKind;
  }
  EXPECT_TRUE(c->SetMotionKind(0, L"Pos. Variable"));
  EXPECT_TRUE(c->IsMotionVariable(0));
  EXPECT_FALSE(c->SetMotionKind(0, L"Pos. Variable"));
  EXPECT_FALSE(c->SetMotionKind(5, L"Libre"));  // out of range: nothing happens
  c->GetMotion(5, motion);
  EXPECT_EQ(motion, nullptr);
}

TEST_F(ConditionTest, TwoMotionsOnOneComponentGiveOneErrorWithTheirCount)
{
  AddPart(L"Bâti");
  AddPart(L"Manivelle");
  AddLink(L"A");
  auto c = MakeCondition(2);
  c->LoadConditions();
  std::vector<::CErrorItem*> errors;
  EXPECT_TRUE(c->FindErrors(errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0]->m_message.find(L"est pilotée 2 fois"), std::wstring::npos);
  EXPECT_EQ(errors[0]->m_message.rfind(L"  La composante cinématique Rx ( ", 0), 0u) << errors[0]->m_message;
  EXPECT_NE(errors[0]->m_message.find(L") de la liaison A est pilotée 2 fois ...\n"), std::wstring::npos);
  EXPECT_EQ(errors[0]->m_kind, 1);
  EXPECT_EQ(errors[0]->m_helpContext, -1);
  for (::CErrorItem* e : errors) delete e;
}

// The study file's numbers as "%22.14e" writes them: right-aligned in 22 characters, a small
// "e", two exponent digits at least, a point whatever the locale.
TEST_F(ConditionTest, StudyFileNumbersAreWrittenAsPercent22Point14e)
{
  const std::pair<double, const char*> cases[] = {{90.0, "  9.00000000000000e+01"},
                                                  {-0.5, " -5.00000000000000e-01"},
                                                  {0.0, "  0.00000000000000e+00"},
                                                  {1e-300, " 1.00000000000000e-300"},
                                                  {-1e-300, "-1.00000000000000e-300"},
                                                  {1.0 / 3.0, "  3.33333333333333e-01"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(CAnalyzeCondition::FormatFileNumber(value), text) << value;
    EXPECT_EQ(std::string(text).size(), 22u);
  }
}

TEST_F(ConditionTest, NumbersAreFormulasWithALeadingNumberFallback)
{
  struct Case {
    const wchar_t* text;
    double value;
  } cases[] = {{L"2*pi", 6.283185307179586}, {L"12abc", 12.0}, {L"", 0.0}, {L"Sin(PI/2)", 1.0}, {L"abc", 0.0},
               {L" -3.5 m", -3.5}};
  for (const Case& k : cases) EXPECT_NEAR(CAnalyzeCondition::ParseDouble(k.text), k.value, 1e-15) << k.text;
  // A decimal comma is neither a formula nor a number that a label follows: "-3,2" is not -3.
  for (const wchar_t* text : {L"-3,2", L"2,75", L"0,5 s", L"2,5*2", L"1, 5", L"1 ,5", L"2,"}) EXPECT_FALSE(CAnalyzeCondition::ReadDouble(text)) << text;
  EXPECT_EQ(CAnalyzeCondition::ReadDouble(L" -3.5 m"), -3.5);
  EXPECT_EQ(CAnalyzeCondition::ParseInt(L"-7.9"), -7);
  EXPECT_EQ(CAnalyzeCondition::ParseInt(L"1e12"), 2147483647);
  EXPECT_EQ(CAnalyzeCondition::ParseInt(L"-1e12"), -2147483647 - 1);
}

TEST_F(ConditionTest, APivotDrivesRxAndImposesTheFiveOthers)
{
  AddPart(L"Bâti");
  AddPart(L"Manivelle");
  AddPart(L"Bielle");
  AddPart(L"Balancier");
  CLink* pivot = AddLink(L"A");
  auto c = MakeCondition(1, 1);
  c->LoadConditions();
  std::vector<unsigned int> bits;
  c->GetMotionComponentsOfLink(0, bits);
  EXPECT_EQ(bits, std::vector<unsigned int>{1});
  c->GetHyperComponentsOfLink(0, bits);
  EXPECT_EQ(bits, (std::vector<unsigned int>{2, 4, 8, 16, 32}));
  Strings names;
  c->GetHyperComponentNames(0, names);
  // Each name: the action, then the coordinates of its axis (Y = (1, 0, 0), Z = (0, 1, 0),
  // X = (0, 0, 1)), each number padded to its column width as the system writes numbers.
  auto coordinates = [](double x, double y, double z) {
    return L" ( " + CTvkUtility::Number(x) + L" , " + CTvkUtility::Number(y) + L" , " + CTvkUtility::Number(z) + L")";
  };
  EXPECT_EQ(names, (Strings{L"My" + coordinates(1, 0, 0), L"Mz" + coordinates(0, 1, 0), L"Fx" + coordinates(0, 0, 1),
                            L"Fy" + coordinates(1, 0, 0), L"Fz" + coordinates(0, 1, 0)}));
  Strings driven;
  c->GetMotionComponentNames(0, driven);
  EXPECT_EQ(driven, Strings{L"Rx" + coordinates(0, 0, 1)});
  // The motions grid's "Compos." cell: the whole text, closing parenthesis included.
  std::wstring cell;
  c->GetMotionComponentName(0, cell);
  EXPECT_EQ(cell, L"Rx ( 0.000000e+00    , 0.000000e+00    , 1.000000e+00   )");
  pivot->SetFlip(1);  // inverted axes: the first and third axes are negated
  c->GetHyperComponentNames(0, names);
  EXPECT_EQ(names[0], L"My" + coordinates(1, 0, 0));
  EXPECT_EQ(names[1], L"Mz" + coordinates(0, -1, 0));
  EXPECT_EQ(names[2], L"Fx" + coordinates(0, 0, -1));
  for (const wchar_t* text : {L"fz", L"Tz"}) EXPECT_EQ(c->ParseComponent(text), 32) << text;
  for (const wchar_t* text : {L"Mx", L"Rx"}) EXPECT_EQ(c->ParseComponent(text), 1) << text;
  EXPECT_FALSE(c->SetHyperComponent(0, L"Mq"));  // no such component
  EXPECT_TRUE(c->SetHyperComponent(0, L"Fy"));

  std::wstring report;
  c->GetStaticReport(report);
  EXPECT_NE(report.find(L"Le mécanisme comprend 3 pièce(s)\r\n"), std::wstring::npos);
  EXPECT_NE(report.find(L"   18 équation(s) et\r\n"), std::wstring::npos);
  c->GetMobilityReport(report);
  EXPECT_EQ(report, L"\r\nLe mécanisme est hyperstatique de degré 1\r\net possède un degré de mobilité égal à : 1");
  struct Unit {
    int bit;
    const wchar_t* position;
    const wchar_t* force;
  } units[] = {{1, L"degrés", L"Nm"}, {8, L"m", L"N"}};
  CMotionCondition* motion = nullptr;
  CHyperCondition* entry = nullptr;
  c->GetMotion(0, motion);
  c->GetHyperComponent(0, entry);
  for (const Unit& u : units) {
    motion->component = entry->component = u.bit;
    std::wstring text;
    c->GetMotionPositionUnit(0, text);
    EXPECT_EQ(text, u.position);
    c->GetHyperValueUnit(0, text);
    EXPECT_EQ(text, u.force);
  }
}

TEST_F(ConditionTest, InitialConditionsRoundTripWithTheCurrentStudyFirst)
{
  AddPart(L"Bâti");
  AddPart(L"Manivelle");
  AddLink(L"A");
  auto c = MakeCondition(1);
  c->LoadConditions();
  c->RenameStudy(L"Premier");
  c->SetStudyComment(L"deux\r\nlignes");
  c->DuplicateStudy();
  c->RenameStudy(L"Second");
  c->SetStudyKind(1);
  c->SetPositionCount(36);
  c->SetMotionFinalPosition(0, L"360");
  c->SetMotionInitialVelocity(0, L"60");
  CMotionCondition* motion = nullptr;
  c->GetMotion(0, motion);
  motion->kind = kMotionFree;
  motion->law = L"loi\nsur deux lignes";
  ASSERT_TRUE(c->SaveInitialConditions());
  const std::string text = ReadText(".vsc");
  EXPECT_EQ(text.substr(0, 7), "0x150\r\n");
  EXPECT_NE(text.find("Cin\xe9matique\r\n1\r\nUniforme\r\n1\r\n1\r\n"), std::string::npos);
  EXPECT_NE(text.find("  3.60000000000000e+02     Position finale\r\n"), std::string::npos);
  EXPECT_NE(text.find("loi sur deux lignes\r\n"), std::string::npos);
  EXPECT_NE(text.find("deux  lignes\r\n"), std::string::npos);
  EXPECT_NE(text.find("36\r\n1.000000\r\n0\r\nSecond\r\n"), std::string::npos);

  auto reread = MakeCondition(1);
  ASSERT_TRUE(reread->LoadInitialConditions());
  Strings names;
  reread->GetStudyNames(names);
  EXPECT_EQ(names, (Strings{L"Second", L"Premier"}));
  EXPECT_EQ(reread->GetStudyKind(), 1);
  EXPECT_EQ(reread->GetPositionCount(), 36);
  reread->GetMotion(0, motion);
  EXPECT_EQ(motion->kind, kMotionUniform);
  EXPECT_EQ(motion->finalPosition, 360.0);
  EXPECT_EQ(motion->initialVelocity, 60.0);

  // The ".tsc" file keeps the line breaks.
  ASSERT_TRUE(c->SaveConditions());
  auto fromTsc = MakeCondition(1);
  ASSERT_TRUE(fromTsc->LoadConditions());
  fromTsc->SelectStudy(0);
  EXPECT_EQ(*fromTsc->GetStudyComment(), L"deux\r\nlignes");
  fromTsc->SelectStudy(1);
  fromTsc->GetMotion(0, motion);
  EXPECT_EQ(motion->law, L"loi\nsur deux lignes");
  EXPECT_EQ(motion->kind, kMotionFree);
}

TEST_F(ConditionTest, AnEmptyFirstLineMeansTheOldForm)
{
  AddPart(L"Bâti");
  AddPart(L"Manivelle");
  AddLink(L"A");
  const std::string study =
      "Cin\xe9matique\r\n1\r\nUniforme\r\n1\r\n1\r\n0\r\n360\r\n6.283185307179586\r\n\r\n10\r\n1\r\n0\r\n";
  struct Case {
    const char* tag;
    double velocity;
  } cases[] = {{"\r\n", 60.0}, {"0x150\r\n", 6.283185307179586}, {"0x151\r\n", 6.283185307179586}};
  for (const Case& k : cases) {
    WriteText(".vsc", k.tag + study);
    auto c = MakeCondition(1);
    ASSERT_TRUE(c->LoadInitialConditions()) << k.tag;
    CMotionCondition* motion = nullptr;
    c->GetMotion(0, motion);
    EXPECT_NEAR(motion->initialVelocity, k.velocity, 1e-12) << k.tag;
    Strings names;
    c->GetStudyNames(names);
    EXPECT_EQ(names, Strings{L"Scénario 1"});
  }
}

TEST_F(ConditionTest, DamagedStudyFilesAreReadSafely)
{
  AddPart(L"Bâti");
  AddPart(L"Manivelle");
  AddLink(L"A");
  auto c = MakeCondition(1);
  c->LoadConditions();
  c->DuplicateStudy();
  ASSERT_TRUE(c->SaveInitialConditions());
  ASSERT_TRUE(c->SaveConditions());
  for (const char* extension : {".vsc", ".tsc"}) {
    SCOPED_TRACE(extension);
    tvk_test::Mutator mutator(ReadText(extension), 5);
    for (const std::string& bytes : mutator.Take(300)) {
      WriteText(extension, bytes);
      auto reread = MakeCondition(1);
      if (extension[1] == 'v') {
        std::filesystem::remove(folder / "study.tsc");
        if (reread->LoadInitialConditions()) {
          EXPECT_GE(reread->GetStudyCount(), 1);
        }
      } else {
        std::filesystem::remove(folder / "study.vsc");
        reread->LoadConditions();
        EXPECT_NE(reread->GetCurrentStudy(), nullptr);  // at worst the default study
      }
    }
    ASSERT_TRUE(c->SaveInitialConditions());
    ASSERT_TRUE(c->SaveConditions());
  }
}

TEST_F(ConditionTest, LinkIndicesCountActiveLinksOnly)
{
  AddPart(L"Bâti");
  AddPart(L"Manivelle");
  AddLink(L"Inactive", 14, false);
  AddLink(L"B");
  auto c = MakeCondition(1);
  c->LoadConditions();
  Strings choices;
  c->GetLinkChoices(choices);
  EXPECT_EQ(choices, Strings{L"B"});
  EXPECT_EQ(c->GetLinkCount(), 1);
  ASSERT_TRUE(c->SaveInitialConditions());
  // The motion on B is the solver's joint 1.
  EXPECT_NE(ReadText(".vsc").find("Uniforme\r\n1\r\n1\r\n"), std::string::npos);
  std::wstring name;
  c->GetMotionLinkName(0, name);
  EXPECT_EQ(name, L"B");
}

// A ".tsc" file written by hand: version, link names and references, one study with a
// slider motion from 0 to 100.
std::vector<std::uint8_t> OldTsc(int version, const std::wstring& linkName, std::int32_t creation,
                                 std::int32_t identifier)
{
  ByteBuilder b;
  b.I32(28189).I32(version).I32(1).I32(1).I32(0);
  b.Strings({linkName});
  b.I32(creation).I32(identifier);
  b.I32(0).I32(1).I32(10).WStr(L"").WStr(L"Ancienne").F64(1.0).I32(0);
  b.I32(8).I32(0).F64(100.0).F64(0.0).WStr(L"").I32(0).F64(0.0);
  return b.bytes();
}

TEST_F(ConditionTest, AnOldMotionFileIsConvertedToMetres)
{
  AddPart(L"Bâti");
  AddPart(L"Coulisseau");
  CLink* slider = AddLink(L"G", 16);
  std::int32_t id[2];
  slider->GetIdentifier(id);
  const auto bytes = OldTsc(1, L"G", id[0], id[1]);
  WriteText(".tsc", std::string(bytes.begin(), bytes.end()));
  auto c = MakeCondition(1);
  ASSERT_TRUE(c->LoadConditions());
  CMotionCondition* motion = nullptr;
  c->GetMotion(0, motion);
  ASSERT_NE(motion, nullptr);
  EXPECT_DOUBLE_EQ(motion->finalPosition, 0.1);
  EXPECT_EQ(motion->initialPosition, 0.0);
  ASSERT_EQ(c->GetMessages().size(), 1u);
  EXPECT_NE(c->GetMessages()[0].find(L"converties de millimètres en mètres"), std::wstring::npos);
  // Version 2 keeps the values.
  const auto current = OldTsc(2, L"G", id[0], id[1]);
  WriteText(".tsc", std::string(current.begin(), current.end()));
  auto kept = MakeCondition(1);
  ASSERT_TRUE(kept->LoadConditions());
  kept->GetMotion(0, motion);
  EXPECT_EQ(motion->finalPosition, 100.0);
}

TEST_F(ConditionTest, StoredLinksAreFoundByReferenceThenByName)
{
  std::int32_t id[2];
  LinksAAndB(id);
  struct Case {
    const char* what;
    std::wstring storedName;
    std::int32_t creation;
    bool found;  // else the motion keeps its stored index
  } cases[] = {{"renamed since", L"Ancien nom", id[0], true},
               {"re-created with the same name", L"b", id[0] + 12345, true},
               {"gone", L"Z", id[0] + 12345, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ByteBuilder bb;
    bb.I32(28189).I32(2).I32(1).I32(1).I32(0).Strings({k.storedName}).I32(k.creation).I32(id[1]);
    bb.I32(0).I32(1).I32(10).WStr(L"").WStr(L"Etude").F64(1.0).I32(1);
    bb.I32(1).I32(0).F64(90.0).F64(0.0).WStr(L"").I32(0).F64(0.0);
    WriteText(".tsc", std::string(bb.bytes().begin(), bb.bytes().end()));
    auto c = MakeCondition(1);
    EXPECT_TRUE(c->LoadConditions());
    std::wstring name;
    c->GetMotionLinkName(0, name);
    EXPECT_EQ(name, k.found ? L"B" : L"A");
  }
}

// A hyperstatic entry whose link is gone goes to the end of the list, as a motion does, so that
// a degree that dropped with the link drops it rather than an entry still bound.
TEST_F(ConditionTest, AHyperstaticEntryOfALinkGoneIsTheOneADegreeDropped)
{
  std::int32_t id[2];
  LinksAAndB(id);
  ByteBuilder bb;
  bb.I32(28189).I32(2).I32(2).I32(1).I32(0).Strings({L"Supprimée", L"B"});
  bb.I32(id[0] + 12345).I32(id[1] + 12345).I32(id[0]).I32(id[1]);
  bb.I32(2).I32(1).I32(10).WStr(L"").WStr(L"Etude").F64(1.0).I32(1);
  bb.I32(1).I32(1).F64(90.0).F64(0.0).WStr(L"").I32(0).F64(0.0);
  bb.I32(2).F64(7.0).I32(0);  // the entry of the link gone, first
  bb.I32(3).F64(9.0).I32(1);  // the entry of B
  WriteText(".tsc", std::string(bb.bytes().begin(), bb.bytes().end()));
  auto c = MakeCondition(1, 1);
  EXPECT_TRUE(c->LoadConditions());
  CHyperCondition* entry = nullptr;
  c->GetHyperComponent(0, entry);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->value, 9.0) << "B's entry is kept";
  EXPECT_EQ(entry->link, 1u);
}

}  // namespace
}  // namespace tvk_model_test

namespace tvk_model_test {
namespace {

TEST_F(ConditionTest, TheMotionLawsOfEveryStudyAreReadAsStored)
{
  AddPart(L"Bâti");
  AddPart(L"Manivelle");
  AddLink(L"A");
  auto c = MakeCondition(1);
  c->LoadConditions();
  CMotionCondition* motion = nullptr;
  c->GetMotion(0, motion);
  ASSERT_NE(motion, nullptr);
  motion->law = L"courbes/loi.crb";
  ASSERT_TRUE(c->DuplicateStudy());
  ASSERT_EQ(c->GetStudyCount(), 2);
  c->SelectStudy(1);
  c->GetMotion(0, motion);
  motion->law = L"12;0;1";
  ASSERT_TRUE(c->SaveConditions());
  CFile file;
  ASSERT_TRUE(file.Open(folder / "study.tsc", CFile::modeRead));
  CArchive ar(file, CArchive::load);
  auto reader = MakeCondition(0);
  EXPECT_EQ(reader->ReadMotionLaws(ar), (Strings{L"courbes/loi.crb", L"12;0;1"}));
}

TEST_F(ConditionTest, ARefusedStudyFileIsKeptByteForByte)
{
  AddPart(L"Bâti");
  AddPart(L"Manivelle");
  AddLink(L"A");
  auto writer = MakeCondition(1);
  writer->LoadConditions();
  // A cell typed with a decimal comma changes nothing.
  CMotionCondition* motion = nullptr;
  writer->GetMotion(0, motion);
  ASSERT_NE(motion, nullptr);
  const double before = motion->finalPosition;
  EXPECT_FALSE(writer->SetMotionFinalPosition(0, L"359,5"));
  EXPECT_EQ(motion->finalPosition, before);
  writer->SetMotionFinalPosition(0, L"360");
  ASSERT_TRUE(writer->SaveInitialConditions());
  const std::string good = ReadText(".vsc");
  // The study's lines, each ended by CR LF: the format tag, the kind, the count of motions...
  auto lineAt = [&](std::size_t index) {
    std::size_t begin = 0;
    for (std::size_t i = 0; i < index; ++i) begin = good.find("\r\n", begin) + 2;
    return std::pair{begin, good.find("\r\n", begin) - begin};
  };
  const std::string finalLine = "  3.60000000000000e+02     Position finale";
  const std::size_t at = good.find(finalLine);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(good.substr(lineAt(1).first, lineAt(1).second), "G\xE9om\xE9trique");
  ASSERT_EQ(good.substr(lineAt(2).first, lineAt(2).second), "1");
  std::filesystem::remove(folder / "study.tsc");
  {
    // Three exponent digits, as earlier files and the solver write them: the same number.
    std::string older = good;
    older.replace(at, finalLine.size(), " 3.60000000000000e+002     Position finale");
    WriteText(".vsc", older);
    auto c = MakeCondition(1);
    EXPECT_TRUE(c->LoadConditions());
    CMotionCondition* read = nullptr;
    c->GetMotion(0, read);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->finalPosition, motion->finalPosition);
    std::filesystem::remove(folder / "study.tsc");
  }
  // A kind line naming no kind, a count line not starting with a number: no study to read,
  // neither kind 0 nor a count of 0. A number out of range, or with a decimal comma (read
  // as its whole part, "359,5" as 359): refused as well, the line named.
  const struct {
    std::pair<std::size_t, std::size_t> line;
    const char* text;
    const wchar_t* reason;  // null: refused without a line named
  } cases[] = {{lineAt(1), "Pas une \xE9tude", nullptr},
               {lineAt(1), "", nullptr},
               {lineAt(2), "un", nullptr},
               {lineAt(2), "", nullptr},
               {{at, finalLine.size()}, " 1e999     Position finale", L"ne tient pas un nombre fini"},
               {{at, finalLine.size()}, " nan     Position finale", L"ne tient pas un nombre fini"},
               {{at, finalLine.size()}, " -1e400     Position finale", L"ne tient pas un nombre fini"},
               {{at, finalLine.size()}, " 359,5     Position finale", L"tient un nombre à virgule décimale"},
               {{at, finalLine.size()}, " 359, 5     Position finale", L"tient un nombre à virgule décimale"}};
  for (const auto& [line, text, reason] : cases) {
    SCOPED_TRACE(text);
    std::string bad = good;
    bad.replace(line.first, line.second, text);
    WriteText(".vsc", bad);
    auto c = MakeCondition(1);
    EXPECT_FALSE(c->LoadConditions());
    EXPECT_TRUE(c->StudyFileRefused());
    if (reason != nullptr) {
      EXPECT_NE(c->StudyFileProblem().find(reason), std::wstring::npos) << c->StudyFileProblem();
      EXPECT_NE(c->StudyFileProblem().find(L"la ligne "), std::wstring::npos);
    }
    // The window's closing, a run of the default study shown instead: nothing written.
    EXPECT_FALSE(c->SaveConditions());
    EXPECT_FALSE(c->BeginCalculation(10, 1.0, 0, nullptr, nullptr));
    EXPECT_EQ(ReadText(".vsc"), bad);
    EXPECT_FALSE(std::filesystem::exists(folder / "study.tsc"));
    // The next opening refuses it again, never a default study read in its place.
    auto again = MakeCondition(1);
    EXPECT_FALSE(again->LoadConditions());
    EXPECT_TRUE(again->StudyFileRefused());
  }
}

// A refused study file is put aside under a name the message gives, beside the saved file the
// user knows (which stays), and the study shown instead can then be written and computed. A
// second refusal of the same bytes keeps one copy; other bytes take the next name.
TEST_F(ConditionTest, ARefusedStudyFileGoesAsideNamedInTheMessageBesideTheSavedOne)
{
  AddPart(L"Bâti");
  AddPart(L"Manivelle");
  AddLink(L"A");
  auto writer = MakeCondition(1);
  writer->LoadConditions();
  ASSERT_TRUE(writer->SaveInitialConditions());
  std::string bad = ReadText(".vsc");
  const std::string finalLine = "     Position finale";
  const std::size_t end = bad.find(finalLine);
  ASSERT_NE(end, std::string::npos);
  const std::size_t start = bad.rfind('\n', end) + 1;
  bad.replace(start, end - start, " 1e999");
  const std::size_t badLine = static_cast<std::size_t>(std::count(bad.begin(), bad.begin() + start, '\n')) + 1;
  std::filesystem::remove(folder / "study.tsc");
  const std::filesystem::path saved = folder / "saved";
  std::filesystem::create_directories(saved);
  auto bytes = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const struct {
    bool savedFolder;
    const char* variant;  // appended to the bad file: the same bytes or others
    const char* asideName;
  } cases[] = {
      {true, "", "study-refusé.vsc"},
      {true, "", "study-refusé.vsc"},      // the same bytes again: one copy
      {true, "\n", "study-refusé-2.vsc"},  // other bytes: the next name
      {false, "", "study-refusé.vsc"},     // no saved folder: aside in the folder read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asideName);
    const std::string file = bad + c.variant;
    WriteText(".vsc", file);
    if (c.savedFolder) std::ofstream(saved / "study.vsc", std::ios::binary) << file;
    auto condition = MakeCondition(1);
    EXPECT_FALSE(condition->LoadConditions());
    ASSERT_TRUE(condition->StudyFileRefused());
    const std::filesystem::path known = c.savedFolder ? saved : folder;
    ASSERT_TRUE(condition->PutRefusedStudyFileAside(c.savedFolder ? tvk::PathText(saved) : std::wstring()));
    const std::filesystem::path aside = known / std::filesystem::u8path(c.asideName);
    EXPECT_EQ(bytes(aside), file);
    if (c.savedFolder) {
      EXPECT_EQ(bytes(saved / "study.vsc"), file);  // the saved file stays
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "study.vsc"));
    EXPECT_EQ(condition->StudyFileProblem(), L"Fichier d'étude " + tvk::PathText(known / "study.vsc") +
                                                 L" refusé : la ligne " + std::to_wstring(badLine) +
                                                 L" ne tient pas un nombre fini.\nIl est gardé sous le nom " +
                                                 tvk::PathText(aside) +
                                                 L" pour y être corrigé ; l'étude montrée est l'étude par défaut.");
    // The study shown can now be written: the window's run is no longer refused.
    EXPECT_FALSE(condition->StudyFileRefused());
    condition->LoadConditions();
    EXPECT_TRUE(condition->SaveInitialConditions());
    EXPECT_TRUE(std::filesystem::exists(folder / "study.vsc"));
    std::filesystem::remove(folder / "study.vsc");
    std::filesystem::remove(folder / "study.tsc");
  }
  // A line refused for its decimal comma says so once put aside too.
  std::string comma = bad;
  comma.replace(start, std::string(" 1e999").size(), " 0, 5");
  WriteText(".vsc", comma);
  auto commaCondition = MakeCondition(1);
  EXPECT_FALSE(commaCondition->LoadConditions());
  ASSERT_TRUE(commaCondition->PutRefusedStudyFileAside(std::wstring()));
  EXPECT_NE(commaCondition->StudyFileProblem().find(L" refusé : la ligne " + std::to_wstring(badLine) +
                                                    L" tient un nombre à virgule décimale ; le séparateur décimal est le point.\nIl est gardé"),
            std::wstring::npos)
      << commaCondition->StudyFileProblem();
  std::filesystem::remove(folder / std::filesystem::u8path("study-refusé.vsc"));
  // Nothing refused, nothing put aside.
  auto clean = MakeCondition(1);
  clean->LoadConditions();
  EXPECT_FALSE(clean->PutRefusedStudyFileAside(tvk::PathText(saved)));
}

// On a disk that takes nothing, the copy beside the saved file cannot be written: the refused
// file stays where it was, the copy put aside earlier stays byte for byte, no part of a new
// copy is left, and the message names the copy that could not be written and why.
TEST_F(ConditionTest, ARefusedStudyFileThatCannotBeCopiedAsideStaysAndTheMessageSaysWhy)
{
  AddPart(L"Bâti");
  AddPart(L"Manivelle");
  AddLink(L"A");
  const std::filesystem::path saved = folder / "saved-full";
  std::filesystem::create_directories(saved);
  const std::string earlier = "une copie mise de côté plus tôt";
  std::ofstream(saved / std::filesystem::u8path("study-refusé.vsc"), std::ios::binary) << earlier;
  const std::string refused = "0x151\r\nGéométrique\r\nun\r\n";
  WriteText(".vsc", refused);
  auto condition = MakeCondition(1);
  EXPECT_FALSE(condition->LoadConditions());
  ASSERT_TRUE(condition->StudyFileRefused());
  bool put = true;
  {
    FileSizeLimit full(0);
    put = condition->PutRefusedStudyFileAside(tvk::PathText(saved));
  }
  EXPECT_FALSE(put);
  EXPECT_TRUE(condition->StudyFileRefused());
  EXPECT_EQ(ReadText(".vsc"), refused);
  std::ifstream in(saved / std::filesystem::u8path("study-refusé.vsc"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), earlier);
  std::vector<std::wstring> left;
  for (const auto& entry : std::filesystem::directory_iterator(saved)) left.push_back(tvk::PathText(entry.path().filename()));
  EXPECT_EQ(left, std::vector<std::wstring>{L"study-refusé.vsc"});
  const std::wstring problem = condition->StudyFileProblem();
  EXPECT_NE(problem.find(L"Il ne peut pas être gardé à part : impossible d'écrire " +
                         tvk::PathText(saved / std::filesystem::u8path("study-refusé-2.vsc")) + L" : "),
            std::wstring::npos)
      << tvk::WideToUtf8(problem);
  EXPECT_NE(problem.find(L"trop volumineux"), std::wstring::npos) << tvk::WideToUtf8(problem);
}

}  // namespace
}  // namespace tvk_model_test
