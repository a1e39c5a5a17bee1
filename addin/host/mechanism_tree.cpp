// The mechanism tree of a tab: the items of the studies with their analysis and results
// nodes and the inter-study results, the context menus the objects build, the tree's own
// menu and commands, the comment tooltips and the verification of every study.
#include "addin/bridge/analyze_condition.h"
#include "addin/host/fmview.h"
#include "addin/host/fmview_widget.h"
#include "addin/host/tree_nodes.h"
#include "addin/host/utility.h"
#include "addin/model/casestudy.h"
#include "addin/model/collections.h"
#include "addin/model/cycle.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/results/curve_items.h"
#include "addin/results/supercurve.h"
#include "addin/services/open_dialog.h"
#include "platform/texts/encoding.h"
#include "shared/preview/avipreview.h"

#include <QTreeWidgetItem>
#include <QWidget>

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <memory>

namespace torvik_10102006 {

CSuperResult::CSuperResult() : CTvkObject(kTypeSuperResult) { m_strName = L"Résultats Inter Etudes"; }

std::wstring TrimTooltip(const std::wstring& text)
{
  std::wstring tip = text.substr(0, std::min<std::size_t>(text.size(), 1023));
  while (!tip.empty() && (tip.back() == L' ' || tip.back() == L'\t' || tip.back() == L'\r' || tip.back() == L'\n')) {
    tip.pop_back();
  }
  return tip;
}

namespace {

// The picture of an object's item: its own, or its third (greyed) one when it is inactive or,
// for a curve, when its quantities are not in results of the study kind of the last results.
int ShownImage(CTvkObject& object, bool active, int studyKind)
{
  if (auto* curve = dynamic_cast<ICurveState*>(&object)) active = active && curve->IsAvailable(studyKind) != FALSE;
  return active ? CTvkUtility::GetImage(&object) : CTvkUtility::GetExpandedImage(&object);
}

CTreeItem ObjectItem(CTvkObject& object)
{
  CTreeItem item;
  object.GetLabel(item.text);
  item.object = &object;
  // An inactive object shows its third picture.
  item.image = object.IsActive() ? CTvkUtility::GetImage(&object) : CTvkUtility::GetExpandedImage(&object);
  item.overlay = CTvkUtility::GetStateImage(&object);
  return item;
}

// A collection's item with one child per object, in the display order given (0 the
// collection's, 1 by name, 2 by family for links and loads); `children` adds each child's
// own items.
template <class Collection, class Children>
CTreeItem CollectionItem(Collection& collection, Children children, std::uint32_t type = 0, int order = 0)
{
  CTreeItem item = ObjectItem(collection);
  std::vector<CTvkObject*> objects;
  collection.GetSortedItems(type, objects, order);
  // An object of no listed family is still shown, after the others.
  for (int i = 0; i < collection.GetCount(); ++i) {
    CTvkObject* object = collection.GetAt(i);
    if (std::find(objects.begin(), objects.end(), object) == objects.end()) objects.push_back(object);
  }
  for (CTvkObject* object : objects) {
    if (object == nullptr) continue;
    CTreeItem child = ObjectItem(*object);
    children(*object, child);
    item.children.push_back(std::move(child));
  }
  return item;
}

void NoChildren(CTvkObject&, CTreeItem&) {}

// A link's two parts under it.
void LinkParts(CTvkObject& object, CTreeItem& item)
{
  auto* link = dynamic_cast<CLink*>(&object);
  if (link == nullptr) return;
  for (int which = 0; which < 2; ++which) {
    if (CPart* part = link->GetPart(which)) item.children.push_back(ObjectItem(*part));
  }
}

// A cycle's links, each with its two parts.
void CycleLinks(CTvkObject& object, CTreeItem& item)
{
  auto* cycle = dynamic_cast<CCycle*>(&object);
  if (cycle == nullptr) return;
  for (const CTvkRef& ref : cycle->GetLinks()) {
    CTvkObject* link = ref.Get();
    if (link == nullptr) continue;
    CTreeItem child = ObjectItem(*link);
    LinkParts(*link, child);
    item.children.push_back(std::move(child));
  }
}

CTreeItem MechanismItem(CMechanism& mechanism)
{
  CTreeItem item = ObjectItem(mechanism);
  item.children.push_back(CollectionItem(mechanism.GetParts(), NoChildren));
  item.children.push_back(CollectionItem(mechanism.GetLinks(), LinkParts, kTypeLink, mechanism.GetLinkDisplayOrder()));
  item.children.push_back(CollectionItem(mechanism.GetLoads(), NoChildren, kTypeLoad, mechanism.GetLoadDisplayOrder()));
  return item;
}

// The results node named after the motion study of the study's conditions ("Résultats
// <Etude 1>"), when the mechanism has links and its conditions can be read; otherwise
// its plain name, so that no study shows another's.
void NameResultNode(CResult& result, CMechanism& mechanism)
{
  std::wstring name = result.GetName();
  const std::size_t bracket = name.find(L'<');
  if (bracket != std::wstring::npos) name.erase(bracket > 0 ? bracket - 1 : 0);
  std::wstring folder, base;
  if (mechanism.GetLinks().GetCount() > 0 && mechanism.GetStudyFolder(folder, base)) {
    CTvkAnalyzeCondition conditions(tvk::PathText(tvk::WidePath(folder) / tvk::WidePath(base)));
    if (conditions.LoadConditionsIfPresent() && conditions.GetCurrentStudy() != nullptr) {
      name += L" <" + conditions.GetCurrentStudy()->name + L">";
    }
  }
  result.SetName(name);
}

CTreeItem ResultItem(CResult& result, CMechanism& mechanism)
{
  NameResultNode(result, mechanism);
  CTreeItem item = ObjectItem(result);
  item.children.push_back(CollectionItem(mechanism.GetCycles(), CycleLinks));
  item.children.push_back(CollectionItem(mechanism.GetTrajectories(), NoChildren));
  const int studyKind = mechanism.GetResultStudyKind();
  item.children.push_back(CollectionItem(mechanism.GetCurves(), [studyKind](CTvkObject& object, CTreeItem& child) {
    child.image = ShownImage(object, object.IsActive() != FALSE, studyKind);
  }));
  return item;
}

// The nodes of a study whose expansion its mechanism keeps, with their flag: the mechanism
// item, its parts, links and loads, the results node, its trajectories, curves and cycles.
struct ExpansionNode {
  std::size_t flag;
  const CTvkObject* object;
};

std::array<ExpansionNode, 8> ExpansionNodes(CMechanism& mechanism, const CResult& result)
{
  return {{{0, &mechanism},
           {1, &mechanism.GetParts()},
           {2, &mechanism.GetLinks()},
           {3, &mechanism.GetLoads()},
           {5, &result},
           {6, &mechanism.GetTrajectories()},
           {7, &mechanism.GetCurves()},
           {8, &mechanism.GetCycles()}}};
}

// Depth first below `item`: the first item of that object; null when none.
CTreeItem* FindItemOf(CTreeItem& item, const CTvkObject* object)
{
  for (CTreeItem& child : item.children) {
    if (child.object == object) return &child;
    if (CTreeItem* found = FindItemOf(child, object)) return found;
  }
  return nullptr;
}

// The study's nodes open as its mechanism's flags say.
void ApplyExpansion(CTreeItem& root, CMechanism& mechanism, const CResult& result)
{
  const auto& flags = mechanism.GetExpansionFlags();
  for (const ExpansionNode& node : ExpansionNodes(mechanism, result)) {
    if (CTreeItem* item = FindItemOf(root, node.object)) item->expanded = flags[node.flag] != 0;
  }
}

// Inter-study curves left without any live member (their curves deleted) leave the collection.
void RemoveEmptySuperCurves(CColSuperMultiCurve& curves)
{
  std::vector<CTvkObject*> empty;
  for (int i = 0; i < curves.GetCount(); ++i) {
    CTvkObject* object = curves.GetAt(i);
    const auto* curve = dynamic_cast<const ISuperCurve*>(object);
    if (curve == nullptr) continue;
    bool member = false;
    for (int m = 0; m < curve->GetMemberCount() && !member; ++m) member = curve->GetMember(m) != nullptr;
    if (!member) empty.push_back(object);
  }
  for (CTvkObject* object : empty) curves.RemoveItem(object);
}

// Object kinds whose comment shows as a tooltip.
bool HasCommentTooltip(std::uint32_t type)
{
  switch (type) {
    case kTypeMechanism: case kTypePart: case kTypeLink: case kTypeLoad: case 32: case kTypeTrajectory:
    case kTypeStudy: case kTypeCycle: case 66: case 67: case 68: case kTypeSuperCurve:
      return true;
    default:
      return false;
  }
}

// The verification's wait window: Stavelo's wait window with the clip of an operation in
// progress (the construction plays 149, loading 4001) and the verification's own caption.
constexpr int kVerificationWaitKind = 1000;
constexpr const wchar_t* kVerificationText = L"Vérification des études...";

}  // namespace

std::vector<CTreeItem> BuildTreeItems(CStudyList& studies, CTreeNodes& nodes)
{
  std::vector<CTreeItem> items;
  for (int i = 0; i < studies.GetCount(); ++i) {
    CCaseStudy* study = studies.GetAt(i);
    CTreeItem root = ObjectItem(*study);
    root.colour = kStudyRootColour;
    root.bold = i == studies.GetCurrentIndex();
    if (root.bold) root.image = CTvkUtility::GetSelectedImage(study);  // the current study's picture
    CMechanism& mechanism = study->GetMechanism();
    root.children.push_back(MechanismItem(mechanism));
    root.children.push_back(ObjectItem(nodes.analyse));
    root.children.push_back(ResultItem(nodes.result, mechanism));
    // Only the current study is open (not while locked), its nodes as its mechanism keeps them.
    if (root.bold) {
      root.expanded = !study->IsLocked();
      ApplyExpansion(root, mechanism, nodes.result);
    }
    items.push_back(std::move(root));
  }
  // After the studies: the inter-study results and their curves; empty curves go. The
  // curves of the studies first take their places in them again, as after reading, so that
  // a mechanism read again ("Restauration...") keeps its inter-study curves.
  CColSuperMultiCurve& curves = studies.GetSuperCurves();
  std::vector<CMechanism*> mechanisms;
  for (int i = 0; i < studies.GetCount(); ++i) mechanisms.push_back(&studies.GetAt(i)->GetMechanism());
  BindInterStudyCurves(mechanisms, curves);
  RemoveEmptySuperCurves(curves);
  CTreeItem super = ObjectItem(nodes.superResult);
  super.bold = true;
  super.colour = kSuperRootColour;
  super.expanded = true;
  CTreeItem collection = CollectionItem(curves, NoChildren);
  collection.expanded = true;
  super.children.push_back(std::move(collection));
  items.push_back(std::move(super));
  return items;
}

CTreeNodes& CFMView::Nodes()
{
  if (!m_nodes) m_nodes = std::make_unique<CTreeNodes>();
  return *m_nodes;
}

std::unique_ptr<CMenuModel> CFMView::ContextMenuFor(CTvkObject* object)
{
  if (!CTvkObject::IsValid(object)) return nullptr;
  // Greyed as the rule says, whichever tab's window is open.
  FollowOpenDialogRule(m_context);
  ModelContextScope scope(m_context);
  if (auto* study = dynamic_cast<CCaseStudy*>(object)) study->SetTreeState(m_studies->GetCount(), GraphFrameOpen());
  if (object == &m_studies->GetSuperCurves()) {
    // Curves can be gathered when a study open to the user has results and curves.
    bool addable = false;
    for (int i = 0; i < m_studies->GetCount(); ++i) {
      CCaseStudy* study = m_studies->GetAt(i);
      addable = addable || (!study->IsLocked() && study->GetMechanism().AreResultsValid() &&
                            study->GetMechanism().GetCurves().GetCount() > 0);
    }
    return m_studies->GetSuperCurves().BuildMenu(addable);
  }
  return object->GetContextMenu();
}

std::unique_ptr<CMenuModel> CFMView::BackgroundMenu()
{
  return std::make_unique<CMenuModel>(17945, L"Options", std::vector<CMenuItem>{{kCmdBackgroundColour, L"Couleur du fond"}});
}

std::wstring CFMView::TooltipFor(CTvkObject* object)
{
  if (!COptions::GetShowComments() || !CTvkObject::IsValid(object)) return {};
  if (!HasCommentTooltip(object->GetType()) && !HasCommentTooltip(static_cast<std::uint32_t>(object->GetKind()))) {
    return {};
  }
  std::wstring text;
  object->GetProperties(text);
  if (text.empty()) return {};
  if (object->GetType() != kTypeStudy) text.erase(0, 1);
  return TrimTooltip(text);
}

bool CFMView::VerifyAllStudies(bool invalidate)
{
  CTvkTreeWidget* widget = Widget();
  std::unique_ptr<CWaitAVIWnd> wait;
  if (widget != nullptr) wait = std::make_unique<CWaitAVIWnd>(widget->parentWidget(), kVerificationWaitKind, kVerificationText);
  ModelContextScope scope(m_context);
  CMechanism* current = m_context.mechanism;
  bool changed = false;
  for (int i = 0; i < m_studies->GetCount(); ++i) {
    CMechanism& mechanism = m_studies->GetAt(i)->GetMechanism();
    m_context.mechanism = &mechanism;
    if (invalidate) mechanism.SetResultsValid(FALSE);
    if (mechanism.Verify() != FALSE) changed = true;
  }
  m_context.mechanism = current;
  if (changed) RebuildTree();
  return changed;
}

std::shared_ptr<void> CFMView::ShowWaitWindow(int animation)
{
  CTvkTreeWidget* widget = Widget();
  if (widget == nullptr) return nullptr;
  return std::make_shared<CWaitAVIWnd>(widget->parentWidget(), animation);
}

void CFMView::RenameResultsNode()
{
  CMechanism* mechanism = m_context.mechanism;
  const int current = m_studies->GetCurrentIndex();
  constexpr std::size_t kResultsChild = 2;  // after the mechanism and the analysis nodes
  if (mechanism == nullptr || current < 0 || static_cast<std::size_t>(current) >= m_items.size() ||
      m_items[static_cast<std::size_t>(current)].children.size() <= kResultsChild) {
    return;
  }
  CResult& result = Nodes().result;
  NameResultNode(result, *mechanism);
  std::wstring label;
  result.GetLabel(label);
  m_items[static_cast<std::size_t>(current)].children[kResultsChild].text = label;
  CTvkTreeWidget* widget = Widget();
  QTreeWidgetItem* root = widget != nullptr ? widget->topLevelItem(current) : nullptr;
  if (root != nullptr && root->childCount() > static_cast<int>(kResultsChild)) {
    root->child(static_cast<int>(kResultsChild))->setText(0, QString::fromStdWString(label));
  }
}

void CFMView::SetObjectItemActive(CTvkObject* object, bool active)
{
  if (!CTvkObject::IsValid(object)) return;
  const int image = ShownImage(*object, active, m_context.mechanism ? m_context.mechanism->GetResultStudyKind() : 0);
  // Every item of the object (a part shows under its links too).
  std::vector<CTreeItem*> pending;
  for (CTreeItem& item : m_items) pending.push_back(&item);
  while (!pending.empty()) {
    CTreeItem* item = pending.back();
    pending.pop_back();
    if (item->object == object) item->image = image;
    for (CTreeItem& child : item->children) pending.push_back(&child);
  }
  if (CTvkTreeWidget* widget = Widget()) widget->SetObjectPicture(object, image, CTvkUtility::GetStateImage(object));
}

void CFMView::KeepNodeOpen(const CTvkObject& collection)
{
  CMechanism* mechanism = m_context.mechanism;
  if (mechanism == nullptr) return;
  for (const ExpansionNode& node : ExpansionNodes(*mechanism, Nodes().result)) {
    if (node.object == &collection) mechanism->GetExpansionFlags()[node.flag] = 1;
  }
}

void CFMView::StoreExpansion()
{
  CTvkTreeWidget* widget = Widget();
  CMechanism* mechanism = m_context.mechanism;
  const int current = m_studies->GetCurrentIndex();
  QTreeWidgetItem* root = widget != nullptr ? widget->topLevelItem(current) : nullptr;
  if (root == nullptr || mechanism == nullptr) return;
  auto& flags = mechanism->GetExpansionFlags();
  for (const ExpansionNode& node : ExpansionNodes(*mechanism, Nodes().result)) {
    const QTreeWidgetItem* item = widget->FindItemByData(root, node.object);
    if (item == nullptr) break;  // a node the tree does not show: the later ones stay as they were
    flags[node.flag] = item->isExpanded() ? 1 : 0;
  }
  // The items keep what the tree shows.
  if (current >= 0 && static_cast<std::size_t>(current) < m_items.size()) {
    ApplyExpansion(m_items[static_cast<std::size_t>(current)], *mechanism, Nodes().result);
  }
}

}  // namespace torvik_10102006
