// Tests of the CAD access layer's names: component name forms and lookup, units, the
// user's selection and the display names of picked entities, markers across save and
// reopen, highlighting and the mechanism's stream.
#include "addin/cad/document_assembly.h"
#include "addin/cad/entity_names.h"
#include "addin/cad/model_doc_data.h"
#include "addin/model/options.h"
#include "cad_fixtures.h"
#include "forwarding_document.h"
#include "platform/archive/archive.h"
#include "platform/tests/mutations.h"
#include "platform/texts/encoding.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <set>

namespace tvk_model_test {
namespace {

// Checks how components and picked entities get names and are found again by them, on documents
// opened from an example or inline JSON text, or newly created. A pick first gets a display name
// such as "Face <1@Bielle-1>", held by a selection manager that can be limited to one or two
// parts. A marker name is held by the document itself, so it outlives the manager and, once saved,
// the session. The later tests chain the two: mark a display name, empty the manager, then get the
// display name back from the marker. The last ones cover highlighting through the selection, the
// release of the add-in's stream and damaged names.
TEST(CadNames, DisplayAndCadForms)
{
  // The round trip loses information for a path: "Sub-1/Pin-3" displays as "Sub<1>", its first
  // component only, and so comes back as "Sub-1". The instance number is what follows the last
  // hyphen, so "My-Part-3" keeps its inner hyphen. A name without a number passes through both
  // ways unchanged, as does the empty one.
  struct Case {
    const wchar_t* cad;
    const wchar_t* display;
    const wchar_t* back;  // the display form turned back
  } cases[] = {
      {L"Bracket-2", L"Bracket<2>", L"Bracket-2"},
      {L"Sub-1/Pin-3", L"Sub<1>", L"Sub-1"},
      {L"/Sub-1/Pin-3", L"Sub<1>", L"Sub-1"},
      {L"My-Part-3", L"My-Part<3>", L"My-Part-3"},
      {L"Bati", L"Bati", L"Bati"},
      {L"", L"", L""},
  };
  // The second conversion takes the result of the first, not the table's display column, so a
  // wrong display form usually fails both checks.
  for (const Case& c : cases) {
    std::wstring display, back;
    CModelDocUtility::CadNameToDisplayName(c.cad, display);
    EXPECT_EQ(display, c.display) << tvk::WideToUtf8(c.cad);
    CModelDocUtility::DisplayNameToCadName(display, back);
    EXPECT_EQ(back, c.back) << tvk::WideToUtf8(c.cad);
  }
}

class CadDocumentTest : public CadFixture {};

TEST_F(CadDocumentTest, PathsAndComponentNamesInTreeOrder)
{
  auto document = OpenExample("four-bar");
  std::vector<std::wstring> names;
  ASSERT_EQ(Data().GetComponentNames(names, COptions::GetData().convertHiddenParts != 0), 1);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Bati<1>", L"Manivelle<1>", L"Bielle<1>", L"Balancier<1>"}));
  // This configuration leaves out Balancier, so three of the four names remain and a lookup of the
  // missing one fails although the document still defines it.
  ASSERT_TRUE(document->ShowConfiguration("Sans balancier"));
  names.clear();
  Data().GetComponentNames(names, COptions::GetData().convertHiddenParts != 0);
  EXPECT_EQ(names.size(), 3u);
  EXPECT_FALSE(Data().FindComponent(L"Balancier<1>"));
  std::shared_ptr<tvk::cad::Component> bielle;
  // The lookup takes the display form, while the component it hands back reports its CAD name:
  // "Bielle<1>" gives "Bielle-1".
  ASSERT_TRUE(Data().FindComponent(L"Bielle<1>", &bielle));
  EXPECT_EQ(bielle->Name(), "Bielle-1");

  // Paths: a first piece that names no child gives null, whatever follows.
  auto small = OpenText(R"({"format": "tvkasm", "version": 1, "type": "assembly",
    "parts": [{"name": "Pin", "bodies": [{"name": "Corps", "generator": {"kind": "cylinder", "radius": 0.005, "length": 0.03}}]}],
    "assemblies": [{"name": "Sub", "components": [{"name": "Pin-3", "part": "Pin"}]}],
    "components": [{"name": "Sub-1", "assembly": "Sub"}]})");
  // A leading slash makes no difference: both spellings reach the pin inside the sub-assembly.
  EXPECT_NE(CModelDocUtility::FindComponentByPath(small, L"Sub-1/Pin-3"), nullptr);
  EXPECT_NE(CModelDocUtility::FindComponentByPath(small, L"/Sub-1/Pin-3"), nullptr);
  // Both names exist, but the order is wrong: Pin-3 is a child of Sub-1, not of the top assembly,
  // so the search stops at the first piece.
  EXPECT_EQ(CModelDocUtility::FindComponentByPath(small, L"Pin-3/Sub-1"), nullptr);
  EXPECT_EQ(CModelDocUtility::FindComponentByPath(small, L"Sub-2/Pin-3"), nullptr);
  std::unique_ptr<double[]> placement;
  EXPECT_EQ(CModelDocUtility::GetComponentTransform(small, L"Sub-1/Pin-3", placement), 1);
  ASSERT_NE(placement, nullptr);
  EXPECT_EQ(placement[0], 1.0);
  // The same pointer is passed again while it still holds the matrix of the successful call, so
  // the next check shows that a failure empties it instead of leaving a stale placement.
  EXPECT_EQ(CModelDocUtility::GetComponentTransform(small, L"Sub-9", placement), 0);
  EXPECT_EQ(placement, nullptr);
}

TEST_F(CadDocumentTest, LengthUnits)
{
  auto document = application->NewDocument(tvk::cad::kDocPart, "Piece1");
  ASSERT_NE(document, nullptr);
  CAssemblyDocData data;
  data.SetModelDoc(document);
  // The factor turns one unit into metres. Units 3 and 5 share both label and factor, so a label
  // alone does not tell which unit number the document holds. The comparison is exact, since the
  // factors are expected as these very constants.
  struct Case {
    int unit;
    const wchar_t* label;
    double factor;
  } cases[] = {{0, L"mm", 0.001}, {1, L"cm", 0.01}, {2, L"m", 1.0},
               {3, L"pouce", 0.0254}, {4, L"pied", 0.3048}, {5, L"pouce", 0.0254}};
  for (const Case& c : cases) {
    document->SetLengthUnit(c.unit);
    std::wstring label;
    EXPECT_EQ(data.GetLengthUnit(label), c.factor) << c.unit;
    EXPECT_EQ(label, c.label) << c.unit;
  }
  // Without a document the data falls back to metres with factor 1.0, so lengths stay unscaled,
  // while the title query reports failure with 0.
  CAssemblyDocData empty;
  std::wstring label;
  EXPECT_EQ(empty.GetLengthUnit(label), 1.0);
  EXPECT_EQ(label, L"m");
  std::wstring title;
  EXPECT_EQ(empty.GetTitle(title), 0);
  // The document set here is a part, so there is no assembly interface to hand out even though a
  // document is present.
  EXPECT_EQ(data.GetAssemblyDoc(), nullptr);
}

TEST_F(CadDocumentTest, SelectedComponentsComeInSelectionOrder)
{
  auto document = OpenExample("four-bar");
  // The first argument tells whether to add to the selection: false starts a new one, true
  // appends. The picks deliberately follow neither tree nor alphabetical order, so only the order
  // of selection can produce the names expected below.
  ASSERT_TRUE(EntityOf(document, "Bielle-1", "top")->Select(false, 0));
  ASSERT_TRUE(EntityOf(document, "Bati-1", "top")->Select(true, 0));
  ASSERT_TRUE(EntityOf(document, "Manivelle-1", "front")->Select(true, 0));
  std::vector<std::wstring> names;
  std::vector<std::shared_ptr<tvk::cad::Component>> components;
  ASSERT_EQ(Data().GetSelectedComponents(names, &components), 1);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Bielle<1>", L"Bati<1>", L"Manivelle<1>"}));
  ASSERT_EQ(components.size(), 3u);
  EXPECT_EQ(components[0]->Name(), "Bielle-1");
  std::wstring last;
  // The singular query answers with the latest pick, not the first: Manivelle was selected last.
  ASSERT_EQ(Data().GetSelectedComponent(last), 1);
  EXPECT_EQ(last, L"Manivelle<1>");

  // A reference plane of the assembly has no component.
  document->ClearSelection();
  // The pick itself succeeds, so the 0 below comes from finding no component behind the plane, not
  // from an empty selection.
  ASSERT_TRUE(document->FeatureByName("Plan de face")->Select(false, 0));
  names.clear();
  EXPECT_EQ(Data().GetSelectedComponents(names), 0);
  EXPECT_TRUE(names.empty());
}

TEST_F(CadDocumentTest, PickedEntitiesGetDisplayNamesAndParts)
{
  auto document = OpenExample("four-bar");
  const auto face1 = EntityOf(document, "Bielle-1", "top");
  const auto face2 = EntityOf(document, "Bielle-1", "bottom");
  const auto face3 = EntityOf(document, "Bielle-1", "hole_a");
  const auto vertex = EntityOf(document, "Bielle-1", "top_0");
  CEntitySelMgr manager(document);
  std::wstring display, part;
  const std::vector<std::pair<std::shared_ptr<tvk::cad::Entity>, std::wstring>> expected{
      {face1, L"Face <1@Bielle-1>"}, {face2, L"Face <2@Bielle-1>"}, {face3, L"Face <3@Bielle-1>"},
      {vertex, L"Sommet <1@Bielle-1>"}, {face1, L"Face <1@Bielle-1>"}};
  // Numbers run separately for each kind of entity, so the vertex gets 1 after three faces. The
  // last entry repeats the first face and must get its old name back, which is why five
  // registrations leave a count of 4.
  for (const auto& [entity, name] : expected) {
    ASSERT_TRUE(manager.RegisterEntity(entity, entity->GetSelectionType(), nullptr, display, part));
    EXPECT_EQ(display, name);
  }
  EXPECT_EQ(manager.GetCount(), 4u);
  std::shared_ptr<tvk::cad::Object> found;
  int type = 0, index = 0;
  ASSERT_TRUE(manager.FindEntity(L"Face <2@Bielle-1>", found, type, index));
  EXPECT_EQ(found, face2);
  EXPECT_EQ(type, 2);
  // The text has to match the registered form exactly: here the space before the bracket is
  // missing. The next two fail on an unknown kind word and on a number that no vertex was given.
  EXPECT_FALSE(manager.FindEntity(L"Face<2@Bielle-1>", found, type, index));
  EXPECT_FALSE(manager.FindEntity(L"Tranche <2@Bielle-1>", found, type, index));
  EXPECT_FALSE(manager.FindEntity(L"Sommet <2@Bielle-1>", found, type, index));

  // The part filter: two parts, a third component refused; the parts swapped flip indexes.
  manager.CollectSelection(L"Bielle<1>", L"Bati<1>");
  EXPECT_EQ(manager.GetCount(), 0u);
  ASSERT_TRUE(manager.RegisterEntity(face1, 2, nullptr, display, part));
  EXPECT_EQ(part, L"Bielle<1>");
  ASSERT_TRUE(manager.RegisterEntity(EntityOf(document, "Bati-1", "top"), 2, nullptr, display, part));
  EXPECT_EQ(part, L"Bati<1>");
  EXPECT_FALSE(manager.RegisterEntity(EntityOf(document, "Manivelle-1", "top"), 2, nullptr, display, part));
  // The same two parts in the other order keep both entries, and only the part index changes.
  // Bielle was the first part and is now the second, so its face reports index 1, counted from
  // zero, and its name stays valid.
  manager.CollectSelection(L"Bati<1>", L"Bielle<1>");
  EXPECT_EQ(manager.GetCount(), 2u);
  ASSERT_TRUE(manager.FindEntity(L"Face <1@Bielle-1>", found, type, index));
  EXPECT_EQ(index, 1);
  ASSERT_TRUE(manager.RegisterEntity(face1, 2, nullptr, display, part));
  EXPECT_EQ(part, L"Bielle<1>");
  // With a single part the earlier entries go, and the second part slot has no name, hence the
  // null.
  manager.CollectPartSelection(L"Bati<1>");
  EXPECT_EQ(manager.GetCount(), 0u);
  EXPECT_EQ(manager.GetPartName(1), nullptr);
}

TEST_F(CadDocumentTest, SketchItemsPlanesAndAxesAreNamedByTheirFeatures)
{
  auto document = OpenText(GalleryAssembly());
  CEntitySelMgr manager(document);
  std::wstring display, part;
  // A sketch item is named by its own id, its sketch and its component, joined by "@", not by a
  // running number as faces are. Id 12 of Esquisse1 therefore always gives
  // "Ligne12@Esquisse1@Plaque-1" between the brackets.
  ASSERT_TRUE(manager.RegisterEntity(EntityOf(document, "Plaque-1", "Esquisse1/12"), 10, nullptr, display, part));
  EXPECT_EQ(display, L"Ligne2D <Ligne12@Esquisse1@Plaque-1>");
  ASSERT_TRUE(manager.RegisterEntity(EntityOf(document, "Plaque-1", "Esquisse1/5"), 11, nullptr, display, part));
  EXPECT_EQ(display, L"Point2D <Point5@Esquisse1@Plaque-1>");
  ASSERT_TRUE(manager.RegisterEntity(EntityOf(document, "Plaque-1", "Plan1"), 4, nullptr, display, part));
  EXPECT_EQ(display, L"Plan <Plan1@Plaque-1>");
  ASSERT_TRUE(manager.RegisterEntity(EntityOf(document, "Plaque-1", "Axe1"), 5, nullptr, display, part));
  EXPECT_EQ(display, L"Axe <Axe1@Plaque-1>");
  std::shared_ptr<tvk::cad::Object> found;
  int type = 0, index = 0;
  // The line was registered with type 10 but is found with type 24, so the type passed in cannot
  // be relied on to come back.
  EXPECT_TRUE(manager.FindEntity(L"Ligne2D <Ligne12@Esquisse1@Plaque-1>", found, type, index));
  EXPECT_EQ(type, 24);
  // A component is not named.
  EXPECT_FALSE(manager.RegisterEntity(tvk::cad::FindComponentByPath(document, "Plaque-1"), 20, nullptr, display, part));
}

// Marks entities, saves, reopens and finds them again.
TEST_F(CadDocumentTest, MarkersLastAcrossSaveAndReopen)
{
  auto document = OpenText(GalleryAssembly());
  const auto face = EntityOf(document, "Boite-1", "top");
  const auto edge = EntityOf(document, "Boite-1", "top_front");
  CEntityMarker marker(document, context.GetEntityMarkerDef());
  std::wstring first, again, second;
  // Marking is idempotent: the second call finds the marker already on the face and returns its
  // name. The list below thus holds two names after three calls, in the order they were made.
  ASSERT_TRUE(marker.MarkEntity(face, 2, nullptr, first));
  ASSERT_TRUE(marker.MarkEntity(face, 2, nullptr, again));
  EXPECT_EQ(first, again);
  ASSERT_TRUE(marker.MarkEntity(edge, 1, nullptr, second));
  EXPECT_NE(first, second);  // made within one second: the counter tells them apart
  EXPECT_EQ(first.rfind(L"Tvk", 0), 0u);
  std::vector<std::wstring> markers;
  ASSERT_TRUE(marker.ListMarkers(markers));
  EXPECT_EQ(markers, (std::vector<std::wstring>{first, second}));

  // A plane gets no generated "Tvk" name. Its feature name and component path already identify it,
  // so the qualified name itself serves as the marker.
  std::wstring plane, line;
  ASSERT_TRUE(marker.MarkEntity(EntityOf(document, "Plaque-1", "Plan1"), 4, nullptr, plane));
  EXPECT_EQ(plane, L"Plan1@Plaque-1");
  const std::wstring lineDisplay = L"Ligne2D <Ligne12@Esquisse1@Plaque-1>";
  // For a sketch item the display name is passed along, and the marker equals the text between its
  // brackets: "Ligne2D <Ligne12@Esquisse1@Plaque-1>" gives "Ligne12@Esquisse1@Plaque-1".
  ASSERT_TRUE(marker.MarkEntity(EntityOf(document, "Plaque-1", "Esquisse1/12"), 24, &lineDisplay, line));
  EXPECT_EQ(line, L"Ligne12@Esquisse1@Plaque-1");

  const std::string path = (std::filesystem::current_path() / "marked.tvkasm").string();
  std::string error;
  ASSERT_TRUE(document->SaveAs(path, &error)) << error;
  // The document is closed before the file is opened again, so the lookups below run on what was
  // read from the file and not on the objects still in memory.
  ASSERT_TRUE(application->CloseDoc(document));
  auto reopened = application->OpenDoc(path, &error);
  ASSERT_NE(reopened, nullptr) << error;

  CEntityMarker after(reopened, context.GetEntityMarkerDef());
  // The type is compared only for names that are found. Axe1, Arc7 and Point5 were never marked,
  // yet they are found, because qualified names are resolved from the document's features and need
  // no marker.
  struct Case {
    std::wstring name;
    bool found;
    int type;
  } cases[] = {
      {first, true, 2},
      {second, true, 1},
      {L"Plan1@Plaque-1", true, 4},
      {L"Axe1@Plaque-1", true, 5},
      {L"Esquisse1@Plaque-1", true, 9},
      {L"Ligne12@Esquisse1@Plaque-1", true, 24},
      {L"Arc7@Esquisse1@Plaque-1", true, 24},
      {L"Point5@Esquisse1@Plaque-1", true, 25},
      {L"Ligne7@Esquisse1@Plaque-1", false, 0},   // 7 is an arc
      {L"Texte12@Esquisse1@Plaque-1", false, 0},  // a text, not a point
      {L"Bidule5@Esquisse1@Plaque-1", false, 0},  // an unknown word
      {L"Ligne12@Esquisse9@Plaque-1", false, 0},
      {L"Plan1@Plaque-9", false, 0},
      {L"Tvk0", false, 0},
  };
  for (const Case& c : cases) {
    std::shared_ptr<tvk::cad::Object> object;
    int type = 0;
    EXPECT_EQ(after.FindByQualifiedName(c.name, object, type), c.found) << tvk::WideToUtf8(c.name);
    if (c.found) {
      EXPECT_EQ(type, c.type) << tvk::WideToUtf8(c.name);
      EXPECT_NE(object, nullptr);
    }
  }
  std::shared_ptr<tvk::cad::Object> object;
  int type = 0;
  // The expected face is taken from the reopened document, since the objects of the closed one are
  // not those the new marker can return.
  ASSERT_TRUE(after.FindByQualifiedName(first, object, type));
  EXPECT_EQ(object, EntityOf(reopened, "Boite-1", "top"));

  // A new marker of this session never takes a name the document holds, and deleted
  // markers are gone.
  std::wstring third;
  ASSERT_TRUE(after.MarkEntity(EntityOf(reopened, "Boite-1", "bottom"), 2, nullptr, third));
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
  // Only the first marker goes: the other two keep their names and their order in the list.
  after.DeleteMarkers({first});
  EXPECT_FALSE(after.FindByQualifiedName(first, object, type));
  after.ListMarkers(markers);
  EXPECT_EQ(markers, (std::vector<std::wstring>{second, third}));
}

// The marker counter starts again with each process: names that an earlier session made
// in the same second are already in the document and are skipped.
TEST_F(CadDocumentTest, NewMarkersSkipNamesTheDocumentHolds)
{
  std::string attributes;
  std::set<std::wstring> held;
  // The names cover this second and the next, in case the clock ticks before the marker is made.
  // With second 1000 they run from Tvk10000 to Tvk1000299, then from Tvk10010 to Tvk1001299, 600
  // in all.
  const long long now = static_cast<long long>(std::time(nullptr));
  for (long long second = now; second <= now + 1; ++second) {
    for (int counter = 0; counter < 300; ++counter) {
      const std::string name = "Tvk" + std::to_string(second) + std::to_string(counter);
      held.insert(tvk::Utf8ToWide(name));
      // Every prepared marker sits on the bottom face. The test marks the top one, which has none,
      // so it cannot be handed an existing name and must get a new one.
      attributes += std::string(attributes.empty() ? "" : ",") + "{\"name\": \"" + name +
                    "\", \"definition\": \"tvkEntityMarquer\", \"entity\": \"Boite-1#bottom\", "
                    "\"parameters\": {\"tvkEntityType\": 2}}";
    }
  }
  auto document = OpenText(R"({"format": "tvkasm", "version": 1, "type": "assembly",
    "parts": [{"name": "Boite", "bodies": [{"name": "Corps", "generator": {"kind": "box", "size_x": 0.1, "size_y": 0.02, "size_z": 0.01}}]}],
    "components": [{"name": "Boite-1", "part": "Boite"}], "attributes": [)" + attributes + "]}");
  ASSERT_NE(document, nullptr);
  CEntityMarker marker(document, context.GetEntityMarkerDef());
  std::wstring name;
  ASSERT_TRUE(marker.MarkEntity(EntityOf(document, "Boite-1", "top"), 2, nullptr, name));
  EXPECT_EQ(held.count(name), 0u) << tvk::WideToUtf8(name);
  std::shared_ptr<tvk::cad::Object> object;
  int type = 0;
  // Finding the top face proves that the new name leads to its own marker and not to one of the
  // 600 on the bottom face.
  ASSERT_TRUE(marker.FindByQualifiedName(name, object, type));
  EXPECT_EQ(object, EntityOf(document, "Boite-1", "top"));
}

TEST_F(CadDocumentTest, StoredNameRules)
{
  std::vector<std::wstring> names{L"Pièce1-1/Plan1", L"Tvk12", L"a/b/c"};
  // The last slash is the split point: what follows it moves to the front, so "a/b/c" becomes
  // "c@a/b" and the remaining path keeps its slash. The result is 3 although "Tvk12", which has no
  // slash, stays as it is.
  EXPECT_EQ(CEntityMarker::ConvertLegacyNames(names), 3);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Plan1@Pièce1-1", L"Tvk12", L"c@a/b"}));
  // The stored name equals the old name each time, so the kind alone causes the refusal, and a
  // refused call must leave the text untouched.
  for (int kind : {21, -3, 0}) {
    std::wstring stored = L"Bras<1>";
    EXPECT_FALSE(CEntityMarker::RenameComponent(stored, kind, 2, L"Bras<1>", L"X"));
    EXPECT_EQ(stored, L"Bras<1>");
  }
  std::wstring stored = L"Bras<1>";
  // Kind and old name now fit, and the third argument alone decides: 1 is refused, 2 renames. The
  // refusal leaves the name in place for the call that follows.
  EXPECT_FALSE(CEntityMarker::RenameComponent(stored, 20, 1, L"Bras<1>", L"X"));
  EXPECT_TRUE(CEntityMarker::RenameComponent(stored, 20, 2, L"Bras<1>", L"X"));
  EXPECT_EQ(stored, L"X");
}

TEST_F(CadDocumentTest, DocumentMarksNamedEntitiesAndFindsThemBack)
{
  auto document = OpenExample("four-bar");
  EntityOf(document, "Bielle-1", "hole_a")->Select(false, 0);
  EntityOf(document, "Manivelle-1", "hole_b")->Select(true, 0);
  EntityOf(document, "Balancier-1", "top")->Select(true, 0);
  // Takes the current selection into the manager, limited to these two parts, so that the picks
  // can be read as entities next.
  ASSERT_EQ(Data().AddNamedEntity(L"Bielle<1>", L"Manivelle<1>", true), 1);
  std::vector<std::unique_ptr<CTvkEntity>> entities;
  ASSERT_TRUE(Data().GetSelectedEntities(entities, L"Bielle<1>", L"Manivelle<1>"));
  ASSERT_EQ(entities.size(), 2u);  // the third component is not one of the parts
  // The later pick comes first here. Face numbers run across components, so Manivelle's only face
  // is number 2, after Bielle's number 1.
  EXPECT_EQ(entities[0]->GetName(), L"Face <2@Manivelle-1>");
  EXPECT_EQ(entities[0]->GetOwnerName(), L"Manivelle<1>");
  EXPECT_EQ(entities[1]->GetName(), L"Face <1@Bielle-1>");
  EXPECT_EQ(entities[1]->GetKind(), CTvkEntity::kCylinder);

  std::vector<std::wstring> markers;
  // "Face <9@Bielle-1>" was never registered. It is skipped without failing the call, so the
  // markers returned can be fewer than the names given and must not be matched to them by
  // position.
  ASSERT_TRUE(Data().MarkEntities({L"Face <1@Bielle-1>", L"Face <9@Bielle-1>"}, markers));
  ASSERT_EQ(markers.size(), 1u);
  std::vector<std::wstring> listed;
  EXPECT_EQ(Data().ListMarkers(listed), 1);

  // Another dialog: the manager is emptied, the stored name finds the face again.
  Data().AddNamedEntity(nullptr, nullptr, true);
  std::wstring display;
  // This call also registers the face again in the emptied manager, which is why the display name
  // can be used in the lookups that follow. Numbering has restarted, so the face gets 1.
  ASSERT_EQ(Data().GetMarkerName(markers[0], display), 1);
  EXPECT_EQ(display, L"Face <1@Bielle-1>");
  std::unique_ptr<CTvkEntity> entity;
  ASSERT_EQ(Data().GetNamedEntity(display, entity), 1);
  ASSERT_NE(entity, nullptr);
  EXPECT_NEAR(entity->GetRadius(), 0.005, 1e-12);
  std::shared_ptr<tvk::cad::Face> face;
  // The typed getters refuse an entity of another kind: the name that gives a face gives no edge.
  EXPECT_TRUE(Data().GetNamedEntityAsFace(display, face));
  std::shared_ptr<tvk::cad::Edge> edge;
  EXPECT_FALSE(Data().GetNamedEntityAsEdge(display, edge));
  std::shared_ptr<tvk::cad::Object> object;
  int type = 0;
  std::wstring path;
  // The path is in CAD form, "Bielle-1", unlike the owner name "Bielle<1>" reported by the entity
  // above.
  ASSERT_TRUE(Data().GetNamedEntityPath(display, object, type, path));
  EXPECT_EQ(path, L"Bielle-1");
  EXPECT_EQ(Data().GetMarkerName(L"Tvk404", display), 0);

  // Stored feature and sketch item names come back as display names with their records.
  ASSERT_EQ(Data().GetMarkerName(L"Ligne3@Esquisse1@Bati-1", display), 1);
  EXPECT_EQ(display, L"Ligne2D <Ligne3@Esquisse1@Bati-1>");
  ASSERT_EQ(Data().GetNamedEntity(display, entity), 1);
  EXPECT_EQ(entity->GetKind(), CTvkEntity::kLine);
  EXPECT_NEAR(entity->GetLength(), 0.3, 1e-12);
  ASSERT_EQ(Data().GetMarkerName(L"Point2@Esquisse1@Bati-1", display), 1);
  EXPECT_EQ(display, L"Point2D <Point2@Esquisse1@Bati-1>");
  std::shared_ptr<tvk::cad::SketchPoint> point;
  EXPECT_TRUE(Data().GetNamedEntityAsSketchPoint(display, point));

  // Removing the one face marker empties the list, so looking up the sketch names above left no
  // markers of their own in the document.
  Data().DeleteMarkers(markers);
  EXPECT_EQ(Data().ListMarkers(listed), 0);
}

TEST_F(CadDocumentTest, HighlightSelectsEachObjectOnce)
{
  auto document = OpenText(R"({"format": "tvkasm", "version": 1, "type": "assembly",
    "parts": [{"name": "Pin", "bodies": [{"name": "Corps", "generator": {"kind": "cylinder", "radius": 0.005, "length": 0.03}}],
               "sketches": [{"name": "Esquisse1", "origin": [0, 0, 0], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0],
                             "lines": [{"id": 1, "start": [0, 0], "end": [0.01, 0]}]}]},
              {"name": "Bar", "bodies": [{"name": "Corps", "generator": {"kind": "box", "size_x": 0.1, "size_y": 0.02, "size_z": 0.01}}]}],
    "assemblies": [{"name": "Sub", "components": [{"name": "Pin-3", "part": "Pin"}]}],
    "components": [{"name": "Sub-1", "assembly": "Sub"}, {"name": "Bar-1", "part": "Bar"}],
    "mates": [{"name": "Coïncidence1", "type": "coincident", "entities": ["Bar-1#top", "Sub-1/Pin-3#bottom"]}]})");
  // Each component is followed by the assembly that holds it. Sub-1 sits in the top assembly,
  // giving "Sub-1@Assem1", and Pin-3 sits in Sub, giving "Pin-3@Sub", where the parent appears
  // without its instance number. The item and sketch names stay in front.
  EXPECT_EQ(CModelDocData::FormatSelectionName(L"Ligne1@Esquisse1@Sub-1/Pin-3", L"Assem1"),
            L"Ligne1@Esquisse1@Sub-1@Assem1/Pin-3@Sub");
  EXPECT_EQ(CModelDocData::FormatSelectionName(L"Ligne1@Esquisse1@Bar-1", L"Assem1"), L"Ligne1@Esquisse1@Bar-1@Assem1");

  auto& data = Data();
  // The component is queued twice on purpose. With the mate and the sketch line that makes four
  // requests but three selected objects, in the order they were added.
  data.AddComponentToHighlight(L"Bar<1>");
  data.AddComponentToHighlight(L"Bar<1>");
  data.AddMateToHighlight(L"Coïncidence1");
  data.AddMarkedEntityToHighlight(L"Ligne1@Esquisse1@Sub-1/Pin-3");
  data.HighlightLists(false);
  const auto selection = document->GetSelectionMgr();
  ASSERT_EQ(selection->GetSelectedObjectCount(), 3);
  EXPECT_EQ(selection->GetSelectedObjectType(0), tvk::cad::kSelComponent);
  EXPECT_EQ(selection->GetSelectedObjectType(1), tvk::cad::kSelMate);
  EXPECT_EQ(selection->GetSelectedObject(2), EntityOf(document, "Sub-1/Pin-3", "Esquisse1/1"));
  // The lists are empty afterwards; appending keeps the selection.
  data.AddMateToHighlight(L"Coïncidence1");
  // The mate queued just before is dropped, so the append that follows has nothing to add and the
  // count stays at 3. Passing false with empty lists then clears the selection.
  data.ClearHighlightLists();
  data.HighlightLists(true);
  EXPECT_EQ(selection->GetSelectedObjectCount(), 3);
  data.HighlightLists(false);
  EXPECT_EQ(selection->GetSelectedObjectCount(), 0);
  // The assembly's entity highlight: the marked entity alone, then nothing.
  CDocumentAssembly assembly(document);
  // Puts a component in the selection first, so the count of 1 below shows that highlighting
  // entities replaces what was selected.
  data.AddComponentToHighlight(L"Bar<1>");
  data.HighlightLists(false);
  assembly.HighlightEntities({L"Ligne1@Esquisse1@Sub-1/Pin-3"}, false);
  ASSERT_EQ(selection->GetSelectedObjectCount(), 1);
  EXPECT_EQ(selection->GetSelectedObject(0), EntityOf(document, "Sub-1/Pin-3", "Esquisse1/1"));
  assembly.HighlightEntities({}, false);
  EXPECT_EQ(selection->GetSelectedObjectCount(), 0);
}

// An object whose stored form is one integer.
class CStoredNumber : public CObject {
 public:
  // Storing and loading must move the same type: a std::int32_t takes four bytes, which is what
  // makes the one-byte stream in the test below too short.
  void Serialize(CArchive& ar) override
  {
    if (ar.IsStoring()) {
      ar << value;
    } else {
      ar >> value;
    }
  }
  std::int32_t value = 0;
};

// A document that counts the stream names opened and released.
class StreamSpyDocument : public ForwardingDocument {
 public:
  using ForwardingDocument::ForwardingDocument;
  // The name is noted before the call is passed on, so an opening that yields no stream is counted
  // too.
  std::shared_ptr<tvk::cad::Stream> OpenStream(const std::string& name, bool for_writing) override
  {
    opened.push_back(name);
    return inner->OpenStream(name, for_writing);
  }
  void ReleaseStream(const std::string& name) override
  {
    released.push_back(name);
    inner->ReleaseStream(name);
  }

  std::vector<std::string> opened, released;
};

TEST_F(CadDocumentTest, StreamIsReleasedOnEveryPath)
{
  auto spy = std::make_shared<StreamSpyDocument>(OpenExample("four-bar"));
  // The wrapped document is kept at hand so that the test can alter the stream directly without
  // adding to the spy's lists.
  const auto document = spy->inner;
  CAssemblyDocData data;
  data.SetModelDoc(spy);
  CStoredNumber number;
  // The opening fails but still counts, and its name has to be released like the others.
  EXPECT_FALSE(data.SerializeStorage(number, false));  // no stream yet
  number.value = 42;
  ASSERT_TRUE(data.SerializeStorage(number, true));
  CStoredNumber read;
  ASSERT_TRUE(data.SerializeStorage(read, false));
  EXPECT_EQ(read.value, 42);
  // A stream too short for the object: the archive's error reaches the caller, and the
  // stream name is free again.
  auto stream = document->OpenStream("TorvikAssembly", true);
  ASSERT_NE(stream, nullptr);
  stream->Write("\x01", 1);
  stream.reset();
  document->ReleaseStream("TorvikAssembly");
  EXPECT_THROW(data.SerializeStorage(read, false), CArchiveException);
  // Writing and reading again after the exception works only if the failed read gave the name
  // back.
  ASSERT_TRUE(data.SerializeStorage(number, true));
  ASSERT_TRUE(data.SerializeStorage(read, false));
  EXPECT_EQ(read.value, 42);
  // Six is one opening for each SerializeStorage call: the read without a stream, the write and
  // read of 42, the read that throws, and the final write and read.
  EXPECT_EQ(spy->opened, std::vector<std::string>(6, "TorvikAssembly"));
  EXPECT_EQ(spy->released, spy->opened);  // every opening released, the failures included
}

// Stored names come from study files: damaged ones are found or not, never more.
TEST_F(CadDocumentTest, DamagedStoredNamesAreRefusedQuietly)
{
  auto document = OpenText(GalleryAssembly());
  CEntityMarker marker(document, context.GetEntityMarkerDef());
  // One valid name per line, covering sketch items, features, the older slash form and a full
  // display name, so that the mutations start from each form the functions accept.
  const std::string valid =
      "Ligne12@Esquisse1@Plaque-1\nPoint5@Esquisse1@Plaque-1\nPlan1@Plaque-1\nAxe1@Plaque-1\n"
      "Esquisse1@Plaque-1\nArc7@Esquisse1@Plaque-1\nPlaque-1/Plan1\nLigne2D <Ligne12@Esquisse1@Plaque-1>\n";
  tvk_test::Mutator mutator(valid, 21);
  int found = 0;
  for (int i = 0; i < 600; ++i) {
    const std::string text = mutator.Next();
    std::size_t start = 0;
    // Splits the text at line breaks. Without a further break, find gives npos and min turns it
    // into the text's length, so the last piece is still handled. The "<=" also lets an empty
    // piece through: "a\n" yields "a" and then an empty name.
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      const std::wstring name = tvk::Utf8ToWide(text.substr(start, end - start));
      start = end + 1;
      std::shared_ptr<tvk::cad::Object> object;
      int type = 0;
      if (marker.FindByQualifiedName(name, object, type)) {
        EXPECT_NE(object, nullptr);
        ++found;
      }
      std::wstring display;
      // The results of these calls are ignored, because a damaged name may or may not resolve.
      // What counts is that each call returns without throwing or crashing.
      Data().GetMarkerName(name, display);
      CModelDocData::FormatSelectionName(name, L"Assem1");
      std::vector<std::wstring> names{name};
      CEntityMarker::ConvertLegacyNames(names);
      std::wstring cad;
      CModelDocUtility::DisplayNameToCadName(name, cad);
      CModelDocUtility::CadNameToDisplayName(name, cad);
    }
  }
  // Some mutated texts must still hold a valid name. Otherwise the loop would have exercised only
  // the refusals, and the check on found objects would never have run.
  EXPECT_GT(found, 0);
}

}  // namespace
}  // namespace tvk_model_test
