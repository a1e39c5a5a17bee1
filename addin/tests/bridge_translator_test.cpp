// Parts, links and loads as solver records.
#include "addin/bridge/translator.h"
#include "addin/linksloads/linkkinds.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "model_fixtures.h"
#include "platform/archive/file.h"
#include "platform/texts/encoding.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace tvk_model_test {
namespace {

// Checks the binary records the translator makes from parts, links and loads, mostly by comparing
// numbers at fixed byte offsets. The fixture fills a mechanism with two parts and three pivots;
// table rows then add a link or load, set its data through a small build function, translate it
// into a zeroed record and compare the listed bytes. Link and part tests use the fixture's
// translator, which has no mechanism, while the load table needs one built on the mechanism. The
// remaining tests cover the archived form of a link, the packing of texts and the change of axes
// and origin for inertia.
double At(const void* record, std::size_t offset)
{
  double v;
  std::memcpy(&v, static_cast<const char*>(record) + offset, sizeof v);
  return v;
}
std::int32_t I32At(const void* record, std::size_t offset)
{
  std::int32_t v;
  std::memcpy(&v, static_cast<const char*>(record) + offset, sizeof v);
  return v;
}

// The pointers kept here are borrowed: the objects are handed to the mechanism's collections as
// shared pointers and must stay there while a test uses them.
class TranslatorTest : public ModelTest {
 protected:
  CPart* AddPart(const std::wstring& name)
  {
    auto* part = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
    part->SetName(name);
    return part;
  }
  // The kind is set first, because the type of the data object that GetData returns goes with it.
  CLink* AddLink(const std::wstring& name, int kind, CPart* a, CPart* b)
  {
    auto* link = static_cast<CLink*>(mechanism->GetLinks().Add(std::make_shared<CLink>()));
    link->SetKind(kind, FALSE);
    link->SetName(name);
    link->SetPart(0, a);
    link->SetPart(1, b);
    return link;
  }
  CLoad* AddLoad(const std::wstring& name, int kind)
  {
    auto* load = static_cast<CLoad*>(mechanism->GetLoads().Add(std::make_shared<CLoad>()));
    load->SetKind(kind, FALSE);
    load->SetName(name);
    return load;
  }
  void SetUp() override
  {
    p1 = AddPart(L"Bâti");
    p2 = AddPart(L"Manivelle");
    // Three links, so that a load can refer to the third and its number can be seen to change when
    // the first is inactive.
    l1 = AddLink(L"L1", 14, p1, p2);
    l2 = AddLink(L"L2", 14, p1, p2);
    l3 = AddLink(L"L3", 14, p1, p2);
  }
  CPart* p1 = nullptr;
  CPart* p2 = nullptr;
  CLink* l1 = nullptr;
  CLink* l2 = nullptr;
  CLink* l3 = nullptr;
  // Built without a mechanism, which is enough to translate a part or a link.
  CTvkVortaTranslator translator{nullptr};
};

// One row per behaviour: the link built, then the bytes that must hold.
struct LinkCase {
  const char* what;
  int kind;
  std::function<void(CLink&)> build;
  // Byte offset in the record and the value expected there. Offsets such as 28 and 684 are not
  // multiples of 8, which is why At copies the bytes instead of reading through a double pointer.
  std::vector<std::pair<std::size_t, double>> doubles;
  std::int32_t code;
};

TEST_F(TranslatorTest, LinkRecordsFollowTheKindTable)
{
  // A gear pair of 20 degrees, straight teeth: its radii and whether it is external.
  const auto gear = [](double pinion, double wheel, int external) {
    // Captures by value, since the returned function runs long after the arguments of this call
    // are gone.
    return [=](CLink& l) {
      auto* d = dynamic_cast<CPignonRoueData*>(l.GetData());
      d->SetPressureAngle(20.0);
      d->SetPinionRadius(pinion);
      d->SetWheelRadius(wheel);
      d->SetExternal(external);
      d->SetHelixAngle(0.0);
    };
  };
  // Lengths typed in millimetres arrive in metres: 25 gives 0.025. Inverting the pivot negates the
  // first and third axes (offsets 28 and 92) and keeps the second (60), so the frame stays
  // right-handed. An internal gear sends its wheel radius negative, and when the pinion is the
  // larger one the pressure angle changes sign too. The shortened value of pi matters:
  // EXPECT_DOUBLE_EQ allows only 4 units in the last place, so more digits here would fail.
  const LinkCase cases[] = {
      {"inverted pivot", 14, [](CLink& l) { l.SetFlip(1); }, {{28, -1.0}, {36, 0.0}, {60, 1.0}, {92, -1.0}}, 0},
      {"friction radius 25 mm", 14, [](CLink& l) { l.SetEquivalentRadius(25.0); l.SetEquivalentLength(40.0); },
       {{684, 0.025}, {692, 0.040}, {28, 1.0}, {92, 1.0}}, 0},
      {"gear of 20 degrees", 18, gear(0.01, 0.03, 1),
       {{356, 0.01}, {364, 0.03}, {396, 20 * 3.1415926535897 / 180}}, 9},
      {"internal gear, the wheel the ring", 18, gear(0.04, 0.12, 0),
       {{356, 0.04}, {364, -0.12}, {396, 20 * 3.1415926535897 / 180}}, 9},
      {"internal gear, the pinion the ring", 18, gear(0.12, 0.04, 0),
       {{356, 0.12}, {364, -0.04}, {396, -20 * 3.1415926535897 / 180}}, 9},
      {"cylindrical friction", 37,
       [](CLink& l) {
         // The typed angles must not reach the record: 20 and 15 degrees go in, a right angle in
         // radians and 0 come out.
         auto* d = dynamic_cast<CPignonRoueData*>(l.GetData());
         d->SetPressureAngle(20.0);
         d->SetHelixAngle(15.0);
         d->SetExternal(1);
       },
       {{396, 1.57079632679485}, {404, 0.0}}, 9},
      {"ball joint", 13, [](CLink&) {}, {}, 1},
      {"clamp", 40, [](CLink&) {}, {}, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CLink* link = AddLink(L"T", c.kind, p1, p2);
    // Only a gear, kind 18, is required to have data here; for the other kinds a null is let
    // through.
    ASSERT_NE(link->GetData() == nullptr && c.kind == 18, true);
    c.build(*link);
    liaison_struct record{};
    ASSERT_TRUE(translator.TranslateLink(*link, record)) << tvk::WideToUtf8(translator.GetError());
    EXPECT_EQ(record.code_liaison_hote, c.code);
    for (const auto& [offset, value] : c.doubles) EXPECT_DOUBLE_EQ(At(&record, offset), value) << offset;
    // One byte for the accented letter, where UTF-8 would take two: the record's texts use a
    // single-byte encoding.
    EXPECT_STREQ(record.nom_piece_1, "B\xE2ti");
    EXPECT_STREQ(record.nom_piece_2, "Manivelle");
  }
}

// One row per load: how it is built (given the third link), then the bytes that must hold.
struct LoadCase {
  const char* what;
  int kind;
  // A plain function pointer, so the rows' lambdas cannot capture; whatever they need beyond the
  // load comes in as the third link.
  void (*build)(CLoad&, CLink* third);
  std::vector<std::pair<std::size_t, std::int32_t>> ints;
  std::vector<std::pair<std::size_t, double>> doubles;
  const char* curve1;
  // Makes the first link inactive for this row, which moves the numbers of the links after it.
  bool firstInactive = false;
};

template <class Data>
Data& DataOf(CLoad& load)
{
  auto* data = dynamic_cast<Data*>(load.GetData());
  // Throws because a fatal assertion cannot be used in a function that returns a value; the test
  // framework reports the exception as a failure of the test.
  if (data == nullptr) throw std::logic_error("unexpected load data");
  return *data;
}

// (0, 0, 5) typed as the load's resultant and (3, 4, 0) as its moment.
void TypeVectors(CLoad& load, CLink*)
{
  // Both vectors have length 5. Normalised they become (0, 0, 1) and (0.6, 0.8, 0); the same input
  // serves the row where they must stay as typed.
  CTvkVector3d resultant, moment;
  resultant.SetCoord(0.0, 0.0, 5.0);
  moment.SetCoord(3.0, 4.0, 0.0);
  DataOf<CInconnuData>(load).SetResultant(resultant);
  DataOf<CInconnuData>(load).SetMoment(moment);
}

TEST_F(TranslatorTest, LoadRecordsFollowTheKindTable)
{
  const LoadCase cases[] = {
      {"constant spring", 24, [](CLoad& l, CLink*) { DataOf<CRessortData>(l).SetValues(0.12, 360.5); },
       {{0, 4}, {4, 0}}, {{360, 360.5}, {368, 0.12}}, ""},
      {"curve-defined variable spring", 56,
       [](CLoad& l, CLink*) {
         // With 1 as first argument the curve file is sent and the typed 99.0 is not: offset 360
         // stays 0. With 0, as in the next row, 99.0 is sent and the file name is empty.
         DataOf<CRessortVarData>(l).SetCharacteristic(1, 0.1, 99.0);
         DataOf<CRessortVarData>(l).SetCurveFile(L"raideur.crb");
       },
       {{0, 4}, {4, 1}, {920, 0}}, {{360, 0.0}, {368, 0.1}}, "raideur.crb"},
      {"constant variable spring", 56, [](CLoad& l, CLink*) { DataOf<CRessortVarData>(l).SetCharacteristic(0, 0.1, 99.0); },
       {{4, 0}}, {{360, 99.0}}, ""},
      {"variable force driven by the third link, law mode 0", 22,
       [](CLoad& l, CLink* third) {
         // The driving link goes in as a negative number, -3 for the third link, and component 4
         // arrives as 3.
         DataOf<CVariableData>(l).SetLink(third);
         DataOf<CVariableData>(l).SetMode(0);
         DataOf<CVariableData>(l).SetComponent(4);
       },
       {{0, 0}, {4, 1}, {920, -3}, {924, 3}}, {}, ""},
      {"torsion bar driven by the third link, law mode 0", 48,
       [](CLoad& l, CLink* third) {
         // Same link and same mode as in the row above, but this kind expects -1 at offset 920,
         // not the link's number.
         DataOf<CRessortVarData>(l).SetCharacteristic(1, 0.0, 0.0);
         DataOf<CRessortVarData>(l).SetCurveFile(L"barre.crb");
         DataOf<CRessortVarData>(l).SetLink(third);
         DataOf<CRessortVarData>(l).SetMode(0);
       },
       {{0, 6}, {920, -1}}, {}, "barre.crb"},
      {"torque on the third link, the first inactive", 27,
       [](CLoad& l, CLink* third) {
         // The third link is expected as 2, because the inactive first link is not counted.
         l.GetData()->SetComponents({third});
         DataOf<CMoteurData>(l).SetTorque(12.5);
       },
       {{0, 3}, {400, 2}}, {{376, 12.5}}, "", true},
      {"weight of a part", 32,
       [](CLoad& l, CLink* third) {
         CPart* part = third->GetPart(1);
         // The expected bytes hold the part's centre of gravity as the point of application and 1
         // for this second part; the mass is not among the values checked.
         part->SetMass(2.0);
         CTvkPoint3d centre;
         centre.SetCoord(0.1, 0.2, 0.3);
         part->SetCentreOfGravity(centre);
         l.GetData()->SetComponents({part});
       },
       {{0, 0}, {4, 0}, {404, 1}}, {{8, 0.1}, {16, 0.2}, {24, 0.3}}, ""},
      {"damper, by its name only", 25, [](CLoad&, CLink*) {}, {{0, 0}, {4, 0}}, {}, ""},
      // An unknown load's directions go as unit vectors: (0, 0, 5) and (3, 4, 0) typed.
      {"unknown load, directions normalised", 28, TypeVectors, {},
       {{56, 0.0}, {64, 0.0}, {72, 1.0}, {80, 0.6}, {88, 0.8}, {96, 0.0}}, ""},
      // A known load's vectors are its values, sent as typed.
      {"known load, values as typed", 20, TypeVectors, {},
       {{56, 0.0}, {64, 0.0}, {72, 5.0}, {80, 3.0}, {88, 4.0}, {96, 0.0}}, ""},
  };
  // Loads refer to links and parts by number, so this translator is given the mechanism that holds
  // them.
  CTvkVortaTranslator t(mechanism.get());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set in both directions for each row, as the link is shared and would otherwise stay inactive
    // after the torque row.
    l1->SetInactive(c.firstInactive ? 1 : 0);
    CLoad* load = AddLoad(L"Effort", c.kind);
    c.build(*load, l3);
    effort_struct r{};
    ASSERT_TRUE(t.TranslateLoad(*load, r)) << tvk::WideToUtf8(t.GetError());
    for (const auto& [offset, value] : c.ints) EXPECT_EQ(I32At(&r, offset), value) << offset;
    for (const auto& [offset, value] : c.doubles) EXPECT_DOUBLE_EQ(At(&r, offset), value) << offset;
    EXPECT_STREQ(r.fichier_courbe_1, c.curve1);
    EXPECT_STREQ(r.nom, "Effort");
  }
}

TEST_F(TranslatorTest, WriteLinkOfAPivotMatchesItsBytes)
{
  CTvkPoint3d centre;
  centre.SetCoord(0.5, -1.0, 2.0);
  l1->SetPoint(centre);
  l1->SetDryFriction(0.1);
  l1->SetEquivalentRadius(25.0);
  CMemFile file;
  {
    CArchive ar(file, CArchive::store);
    ASSERT_TRUE(translator.WriteLink(*l1, ar));
  }
  ByteBuilder expected;
  // Unlike the record, the archive keeps names as wide strings. The radius of 25 mm is again
  // expected in metres, as 0.025.
  expected.I32(0).WStr(L"L1").WStr(L"Bâti").WStr(L"Manivelle").Doubles({0.5, -1.0, 2.0}).Identity3x3();
  expected.Doubles({0, 0, 0, 0, 0, 0, 0}).Doubles({0.1, 0.0, 0.025, 0.0});
  for (int i = 0; i < 6; ++i) expected.I32(0);
  EXPECT_EQ(file.Bytes(), expected.bytes());

  // A link that cannot be expressed writes nothing.
  CLink* gear = AddLink(L"G", 18, p1, p2);
  // 130 characters do not fit the record's 128-byte name field, so the translation fails, and it
  // must do so before the first byte is written.
  gear->SetName(std::wstring(130, L'g'));
  CMemFile nothing;
  {
    CArchive ar(nothing, CArchive::store);
    EXPECT_FALSE(translator.WriteLink(*gear, ar));
  }
  EXPECT_TRUE(nothing.Bytes().empty());
}

TEST_F(TranslatorTest, TextsTooLongOrNotEncodableAreRefusedNeverCut)
{
  struct TextCase {
    std::wstring text;
    bool fits;
  };
  // The limit is 127 characters plus the terminator. Letters without a byte in the encoding are
  // refused, while the euro sign has one. The last text has an embedded null, which would end the
  // field early; its length is given explicitly, or the constructor would stop at that null.
  const TextCase cases[] = {{std::wstring(127, L'a'), true}, {std::wstring(128, L'a'), false},
                            {L"Pi\u00e8ce", true}, {L"\u0141\u00f3d\u017a", false}, {L"\u20ac", true},
                            {std::wstring(L"a\0b", 3), false}};
  for (const auto& c : cases) {
    char field[128];
    EXPECT_EQ(PackText(c.text, field, sizeof field), c.fits);
    if (!c.fits) {
      // The field is not cleared by the test, so PackText itself must leave zeros after a refusal
      // and no part of the text.
      EXPECT_EQ(std::string(field, 4), std::string(4, '\0'));
    }
  }
  l1->SetName(std::wstring(200, L'x'));
  liaison_struct r{};
  EXPECT_FALSE(translator.TranslateLink(*l1, r));
  EXPECT_NE(translator.GetError().find(L"Liaison"), std::wstring::npos);
}

TEST_F(TranslatorTest, InertiaIsSentOnTheRecordAxesAboutTheRecordOrigin)
{
  // A full, non-diagonal tensor at the centre of gravity; base frame turned 90° about z and
  // placed away from the centre. Turning the record's matrix back and moving it to the
  // centre as the solver does must give the model's tensor again.
  const double ig[9] = {2.0, -0.3, 0.1, -0.3, 5.0, 0.2, 0.1, 0.2, 1.0};
  CTvkMatrix3x3 inertia;
  inertia.SetValue(ig);
  p2->SetInertia(inertia);
  p2->SetMass(3.0);
  CTvkPoint3d centre;
  centre.SetCoord(0.1, 0.2, 0.3);
  p2->SetCentreOfGravity(centre);
  CTvkPoint3d origin;
  origin.SetCoord(-0.2, 0.0, 0.1);
  p2->SetFramePoint(origin);
  const double axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  CTvkMatrix3x3 frame;
  frame.SetValue(axes);
  p2->SetFrameMatrix(frame);
  piece_struct r{};
  ASSERT_TRUE(translator.TranslatePart(*p2, r));
  // Row k is the record's k-th axis written in global coordinates.
  const double(*a)[3] = r.axes;
  const double m = r.masse;
  double d[3];
  // From the record's origin to the centre of gravity: (0.3, 0.2, 0.2) with the values above.
  for (int i = 0; i < 3; ++i) d[i] = r.centre_gravite[i] - r.origine[i];
  double back[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      // Transposed axes times inertia times axes, which brings the tensor from the record's axes
      // back to the global ones.
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) s += a[k][i] * r.inertie[k][l] * a[l][j];
      back[i][j] = s;
    }
  const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_DOUBLE_EQ(r.inertie[i][j], r.inertie[j][i]);
      // Parallel axis theorem, taken backwards. For the first term d2 is 0.17, so 3 * (0.17 -
      // 0.09) = 0.24 comes off 2.24 and leaves the model's 2.0.
      const double moved = back[i][j] - m * ((i == j ? d2 : 0.0) - d[i] * d[j]);
      EXPECT_NEAR(moved, ig[i * 3 + j], 1e-12) << i << j;
    }
}

}  // namespace
}  // namespace tvk_model_test
