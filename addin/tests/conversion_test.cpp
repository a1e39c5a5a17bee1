// Tests of the collections' links and loads (weights under the gravity, chains, symmetric
// belts) and of the conversions of older documents (old springs and dampers, moved curve
// files).
#include "addin/host/utility.h"
#include "addin/model/namelists.h"
#include "addin/linksloads/linkkinds.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/cycle.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "addin/services/commands.h"
#include "addin/services/menu_model.h"
#include "addin/ui/delete_confirmation.h"
#include "model_fixtures.h"
#include "platform/texts/encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tvk_model_test {
namespace {

class ConversionTest : public ModelTest {
 protected:
  ConversionTest()
  {
    for (const wchar_t* name : {L"P1", L"P2", L"P3"}) {
      auto part = std::make_shared<CPart>();
      part->SetName(name);
      mechanism->GetParts().Add(part);
      parts.push_back(part.get());
    }
  }

  CLink* AddLink(const std::wstring& name, int kind)
  {
    auto link = std::make_shared<CLink>();
    link->SetName(name);
    link->SetKind(kind, FALSE);
    link->SetPart(0, parts[0]);
    link->SetPart(1, parts[1]);
    mechanism->GetLinks().Add(link);
    return link.get();
  }

  CLoad* AddLoad(const std::wstring& name, int kind, std::vector<CTvkObject*> objects)
  {
    auto load = std::make_shared<CLoad>();
    load->SetName(name);
    load->SetKind(kind, FALSE);
    load->GetData()->SetComponents(objects);
    mechanism->GetLoads().Add(load);
    return load.get();
  }

  int CountKind(int kind) const
  {
    int n = 0;
    for (int i = 0; i < mechanism->GetLoads().GetCount(); ++i) n += mechanism->GetLoads().GetAt(i)->GetKind() == kind;
    return n;
  }

  std::vector<CPart*> parts;
};

TEST_F(ConversionTest, WeightLoadsFollowTheGravity)
{
  parts[0]->SetMass(2.0);
  parts[1]->SetMass(1e-8);
  parts[2]->SetMass(0.5e-8);
  CColLoad& loads = mechanism->GetLoads();
  CGravity& gravity = loads.GetGravity();

  loads.OpenGravityDialog();
  gravity.SetVector(CTvkVector3d(0, 0, -9.81));
  loads.ApplyGravity();
  EXPECT_EQ(CountKind(CLoad::kWeight), 2);  // 2 kg and exactly 1e-8 kg; the lighter part none
  EXPECT_FALSE(mechanism->AreResultsValid());
  CTvkObject* first = loads.GetAt(0);

  loads.OpenGravityDialog();
  EXPECT_EQ(loads.GetNoWeightLoads(), 0);
  gravity.SetVector(CTvkVector3d(0, -9.81, 0));
  loads.ApplyGravity();
  EXPECT_EQ(CountKind(CLoad::kWeight), 2);
  EXPECT_EQ(loads.GetAt(0), first);
  CTvkVector3d force;
  static_cast<CWeightData*>(static_cast<CLoad*>(first)->GetData())->GetForce(force);
  EXPECT_NEAR(force.y, -2 * 9.81, 1e-12);

  loads.OpenGravityDialog();
  gravity.SetVector(CTvkVector3d(0, 0, 0));
  loads.ApplyGravity();
  EXPECT_EQ(CountKind(CLoad::kWeight), 0);
}

TEST_F(ConversionTest, AClosedChainOfThreeLinksHasAnEightPointPolyline)
{
  CCycle chain;
  EXPECT_FALSE(chain.IsVisible());
  EXPECT_EQ(chain.GetName(), L"Chaine ouverte");
  for (int i = 0; i < 3; ++i) {
    CLink* link = AddLink(L"L" + std::to_wstring(i), 14);
    link->SetPoint(CTvkPoint3d(i, 0, 0));
    chain.AddLink(link);
  }
  chain.BuildPolyline();
  EXPECT_EQ(chain.GetPolyline().size(), 6u);
  chain.MarkClosed();
  chain.BuildPolyline();
  ASSERT_EQ(chain.GetPolyline().size(), 8u);
  EXPECT_EQ(chain.GetPolyline()[7].x, 0.0);
  EXPECT_EQ(chain.GetName(), L"Cycle");
  std::wstring text;
  EXPECT_NE(chain.GetProperties(text).find(L"\nType : Fermé (cycle)\nLiaisons :\n - L0\n - L1\n - L2"),
            std::wstring::npos);
  // Its menu: the properties, then both symbol items, nothing between them.
  const std::unique_ptr<CMenuModel> menu = chain.GetContextMenu();
  std::vector<std::uint32_t> ids;
  for (const CMenuItem& item : menu->Items()) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{kCmdProperties, kCmdShowSymbols, kCmdHideSymbols}));
}

TEST_F(ConversionTest, ASymmetricBeltMirrorsItsType)
{
  for (auto [type, mirrored] : {std::pair{1, 8}, std::pair{8, 1}, std::pair{2, 4}, std::pair{4, 2}, std::pair{3, 3}}) {
    CLink* belt = AddLink(L"Courroie" + std::to_wstring(type), 60);
    static_cast<CCourroieData*>(belt->GetData())->SetBeltType(type);
    *static_cast<CCourroieData*>(belt->GetData())->GetFirstRadius() = 0.05;
    CLink* copy = mechanism->AddSymmetricBelt(belt);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), L"Symétrique de Courroie" + std::to_wstring(type));
    EXPECT_EQ(static_cast<CCourroieData*>(copy->GetData())->GetBeltType(), mirrored);
    EXPECT_EQ(*static_cast<CCourroieData*>(copy->GetData())->GetFirstRadius(), 0.05);
    EXPECT_EQ(copy->GetPart(1), parts[1]);
  }
  EXPECT_EQ(mechanism->AddSymmetricBelt(AddLink(L"Pivot", 14)), nullptr);
}

// The symmetric copy of a belt enters its parts' maps beside the original: deleting one of
// the parts lists both belts and deletes both.
TEST_F(ConversionTest, ASymmetricBeltAndItsOriginalBothGoWithTheirPart)
{
  CLink* belt = AddLink(L"Courroie", 60);
  belt->Register(TRUE);
  ASSERT_NE(mechanism->AddSymmetricBelt(belt), nullptr);
  for (CPart* part : {parts[0], parts[1]}) {
    CDeleteConfirmation confirmation(*mechanism);
    confirmation.SetObjects({part});
    std::vector<std::wstring> listed = confirmation.CurrentDependants();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::wstring>{CDeleteConfirmation::Label(*mechanism->GetLinks().GetAt(0)),
                                                 CDeleteConfirmation::Label(*mechanism->GetLinks().GetAt(1))}))
        << part->GetName();
  }
  CDeleteConfirmation confirmation(*mechanism);
  confirmation.SetObjects({parts[0]});
  EXPECT_EQ(confirmation.Run([](const CDeleteConfirmation&) { return CDeleteConfirmation::kYes; }),
            CDeleteConfirmation::kResultYes);
  EXPECT_EQ(mechanism->GetLinks().GetCount(), 0);
  EXPECT_EQ(mechanism->GetParts().GetCount(), 2);
}

TEST_F(ConversionTest, AnOldSpringBecomesAVariableSpringWithItsValues)
{
  CLoad* old = AddLoad(L"R", 24, {parts[0], parts[1]});
  auto* data = static_cast<CRessortData*>(old->GetData());
  data->SetValues(0.2, 500);
  data->SetAnchorEntityNames({L"Tvk1@A-1", L"Tvk2@B-1"});
  data->SetAnchorPoint(1, CTvkPoint3d(0, 0.3, 0));
  // The old constant spring as the first versions stored it reads back with its two values.
  CLoad read;
  ASSERT_TRUE(LoadAll(read, StoreWithFirstSpringLayout(*old, *old)));
  EXPECT_EQ(static_cast<CRessortData*>(read.GetData())->GetStiffness(), 500.0);

  mechanism->SetResultsValid(TRUE);
  EXPECT_TRUE(mechanism->ConvertOldLoads());
  EXPECT_FALSE(mechanism->AreResultsValid());
  EXPECT_EQ(old->GetKind(), 56);
  auto* spring = dynamic_cast<CRessortVarData*>(old->GetData());
  ASSERT_NE(spring, nullptr);
  EXPECT_EQ(*spring->GetFreeLength(), 0.2);
  EXPECT_EQ(*spring->GetCoefficient(), 500.0);
  EXPECT_EQ(spring->GetComponent(1), parts[1]);
  EXPECT_EQ(spring->GetAnchorEntityNames().size(), 2u);
  EXPECT_EQ(spring->GetAnchorPoint(1).y, 0.3);
  EXPECT_GE(notifier.Count(kCmdRebuildTree), 1);
}

TEST_F(ConversionTest, OldDampersBecomeViscousFrictionOfTheirLinks)
{
  CLink* pivot = AddLink(L"L1", 14);
  CLink* freewheel = AddLink(L"L2", 73);
  CLink* slider = AddLink(L"L3", 16);
  slider->SetViscousFriction(1.0);
  AddLoad(L"A1", 25, {pivot});
  AddLoad(L"A2", 25, {freewheel});
  AddLoad(L"A3", 25, {slider});
  CLoad* orphan = AddLoad(L"A4", 25, {pivot});
  auto damper = [&](int i) {
    return static_cast<CAmortisseurData*>(static_cast<CLoad*>(mechanism->GetLoads().GetAt(i))->GetData());
  };
  damper(0)->SetDampingCoefficient(3.1415926535897e-6);
  damper(2)->SetDampingCoefficient(0.0031415926535897 * 4);
  orphan->GetData()->SetComponents({nullptr});  // its link is gone: it stays

  EXPECT_TRUE(mechanism->ConvertOldLoads());
  EXPECT_NEAR(pivot->GetViscousFriction(), 10.0, 1e-9);
  EXPECT_EQ(pivot->GetEquivalentRadius(), 10.0);
  EXPECT_EQ(pivot->GetEquivalentLength(), 50.0);
  EXPECT_EQ(freewheel->GetEquivalentLength(), 50.0);
  EXPECT_NEAR(slider->GetViscousFriction(), 4.0, 1e-9);
  ASSERT_EQ(mechanism->GetLoads().GetCount(), 1);
  EXPECT_EQ(mechanism->GetLoads().GetAt(0), orphan);
  ASSERT_EQ(mechanism->GetErrors().size(), 1u);
  EXPECT_EQ(mechanism->GetErrors()[0].m_kind, 0);
  EXPECT_NE(mechanism->GetErrors()[0].m_message.find(
                L"Conversion de 3 amortisseurs en frottement visqueux dans les liaisons associées"),
            std::wstring::npos);
  // The slider had a viscous coefficient already: message 2336.
  const auto shown = messages->Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"Attention : coef visqueux existe déjà !!!");
}

TEST_F(ConversionTest, AMovedCurveFileIsSoughtUnderTheDocumentFolder)
{
  namespace fs = std::filesystem;
  const fs::path doc = fs::absolute("doc");
  fs::create_directories(doc / "crb");
  { std::ofstream(doc / "crb" / "f.crb") << "0 0\n"; }
  const std::wstring folder = doc.wstring();
  struct Case {
    std::wstring stored;
    int form;
    std::wstring found;  // empty: not found
  };
  const Case cases[] = {
      {L"C:\\Users\\a\\crb\\f.crb", 0, folder + L"/crb/f.crb"},
      {L"/home/a/crb/f.crb", 1, folder + L"/crb/f.crb"},
      {L"C:\\Users\\a\\other\\g.crb", 0, L""},
      {L"f.crb", 2, L""},  // no folder part: not found at once
  };
  for (const Case& c : cases) {
    std::wstring path = c.stored;
    std::wstring message;
    int replaced = -1;
    CTvkUtility::CheckLoadCurveFile(message, c.form, L"Effort1", folder, path, replaced);
    const std::wstring head = c.form <= 1 ? L"Le fichier <" + c.stored + L"> associé à l'effort <Effort1> "
                                          : L"Le fichier <" + c.stored + L"> ";
    if (c.found.empty()) {
      EXPECT_EQ(replaced, 0);
      EXPECT_EQ(path, c.stored);
      EXPECT_EQ(message, head + L"n'a pas été trouvé");
    } else {
      EXPECT_EQ(replaced, 1);
      EXPECT_EQ(path, c.found);
      EXPECT_EQ(message, head + L" a été remplacé par <" + c.found + L">");
    }
  }

  // Reading a variable motor whose file moved: the name is replaced, with a warning; a file
  // found nowhere gives an error, and so does any missing file when the document's folder is
  // not known.
  const struct {
    std::wstring documentFolder;
    std::wstring stored, read;
    int kind;  // of the line added to the error list: 0 warning, 1 error
  } readings[] = {
      {L"", L"C:\\Users\\a\\crb\\f.crb", L"C:\\Users\\a\\crb\\f.crb", 1},
      {folder, L"C:\\Users\\a\\crb\\f.crb", folder + L"/crb/f.crb", 0},
      {folder, L"C:\\Users\\a\\crb\\absent.crb", L"C:\\Users\\a\\crb\\absent.crb", 1},
  };
  for (const auto& r : readings) {
    SCOPED_TRACE(tvk::WideToUtf8(r.documentFolder + L" " + r.stored));
    context.documentFolder = r.documentFolder;
    ByteBuilder b;
    b.Header(42, L"M").Strings({}).I32(0).F64(0).Strings({}).WStr(L"").I32(1).WStr(r.stored).WStr(L"").I32(1);
    CLoad motor;
    const std::size_t before = mechanism->GetErrors().size();
    ASSERT_TRUE(LoadAll(motor, b.bytes()));
    EXPECT_EQ(static_cast<CMoteurVarData*>(motor.GetData())->GetCurveFile(), r.read);
    ASSERT_EQ(mechanism->GetErrors().size(), before + 1);
    EXPECT_EQ(mechanism->GetErrors().back().m_kind, r.kind);
    EXPECT_NE(mechanism->GetErrors().back().m_message.find(L"Le fichier <" + r.stored + L">"), std::wstring::npos)
        << tvk::WideToUtf8(mechanism->GetErrors().back().m_message);
  }
}

TEST_F(ConversionTest, CollectionsCopyTheirLinksAndLoadsDeeply)
{
  CLink* pivot = AddLink(L"L1", 17);
  static_cast<CHelicoidaleData*>(pivot->GetData())->SetPitch(0.004);
  CLoad* spring = AddLoad(L"R", 56, {parts[0], parts[1]});
  static_cast<CRessortVarData*>(spring->GetData())->SetCharacteristic(0, 0.1, 300);

  CColLink links;
  links.CopyFrom(mechanism->GetLinks());
  ASSERT_EQ(links.GetCount(), 1);
  auto* linkCopy = static_cast<CLink*>(links.GetAt(0));
  EXPECT_NE(linkCopy, pivot);
  EXPECT_NE(linkCopy->GetData(), pivot->GetData());
  EXPECT_EQ(*static_cast<CHelicoidaleData*>(linkCopy->GetData())->GetPitch(), 0.004);
  EXPECT_EQ(linkCopy->GetPart(1), parts[1]);

  CColLoad loads;
  loads.CopyFrom(mechanism->GetLoads());
  ASSERT_EQ(loads.GetCount(), 1);
  auto* springCopy = static_cast<CLoad*>(loads.GetAt(0));
  EXPECT_EQ(*static_cast<CRessortVarData*>(springCopy->GetData())->GetCoefficient(), 300.0);
  EXPECT_EQ(springCopy->GetData()->GetComponent(0), parts[0]);

  // The springs' 3-D switch goes to every spring.
  mechanism->GetLoads().OnCommand(kCmdSpringsOff, nullptr);
  EXPECT_EQ(static_cast<CRessortVarData*>(spring->GetData())->GetShow3D(), 0);
  mechanism->GetLoads().OnCommand(kCmdSpringsOn, nullptr);
  EXPECT_EQ(static_cast<CRessortVarData*>(spring->GetData())->GetShow3D(), 1);
}

}  // namespace
}  // namespace tvk_model_test
