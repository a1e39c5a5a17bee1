// The result trees: labels, groups by study kind, rows, selection by data, clicks.
#include "addin/results/result_trees.h"

#include "addin/model/tvkobject.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace torvik_10102006 {

namespace {
// "Dummy" is the sentinel that SetGroup writes into unused item slots. Fill skips a group with
// this label and ends a group's rows at the first item that has it, so no real quantity can use it
// as a label.
bool IsDummy(const std::wstring& label) { return EqualNoCase(label, L"Dummy"); }
QString Q(const std::wstring& s) { return QString::fromStdWString(s); }
}  // namespace

CResultTree::CResultTree(QWidget* parent) : QTreeWidget(parent)
{
  setHeaderHidden(true);
  setColumnCount(1);
  for (auto& group : m_itemLabels)
    for (auto& label : group) label.clear();
}

// The group and the number of items index the arrays directly: group must be below kGroups and
// items may hold at most kItems entries.
void CResultTree::SetGroup(int group, const wchar_t* label,
                           std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> items)
{
  m_groupLabels[group] = label;
  int j = 0;
  for (const auto& item : items) {
    m_itemLabels[group][j] = item.first;
    m_itemUnits[group][j] = item.second;
    ++j;
  }
  // The slots left over get the sentinel. A group with one item, such as the kinetic energy, has
  // slots 1 to 7 marked, while a group of eight has none and Fill stops at m_nItemCount.
  for (; j < kItems; ++j) m_itemLabels[group][j] = L"Dummy";
}

// A null item gives 0, the same value as a group row. An item row never gives 0, because its low
// word starts at 1000.
int CResultTree::ItemData(QTreeWidgetItem* item) { return item == nullptr ? 0 : item->data(0, Qt::UserRole).toInt(); }

void CResultTree::Fill()
{
  // clear() deletes the existing rows, so item pointers taken before a refill are no longer valid
  // and the current selection is lost.
  clear();
  for (int i = 0; i < m_nGroupCount; ++i) {
    if (!m_bEnabled[i] || IsDummy(m_groupLabels[i])) continue;
    auto* group = new QTreeWidgetItem(this, QStringList{Q(m_groupLabels[i])});
    group->setData(0, Qt::UserRole, 0);
    for (int j = 0; j < m_nItemCount; ++j) {
      if (IsDummy(m_itemLabels[i][j])) break;
      auto* item = new QTreeWidgetItem(group, QStringList{Q(m_itemLabels[i][j] + L"(" + m_itemUnits[i][j] + L")")});
      // Item 3 of group 1 becomes (3 << 16) | 1001 = 197609. The offset of 1000 keeps item 0 of
      // group 0 different from the 0 of group rows.
      item->setData(0, Qt::UserRole, static_cast<int>((static_cast<unsigned>(j) << 16) | ((i + 1000) & 0xFFFF)));
    }
  }
}

// Only child rows are compared, and only those built by the last Fill, so the data of an item in a
// disabled group is not found.
bool CResultTree::SelectItemByData(int data)
{
  for (int g = 0; g < topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = topLevelItem(g);
    if (group->childCount() == 0) return false;
    for (int c = 0; c < group->childCount(); ++c) {
      if (ItemData(group->child(c)) == data) {
        setCurrentItem(group->child(c));
        return true;
      }
    }
  }
  return false;
}

std::wstring CResultTree::GetItemLabel(int group, int item) const
{
  // The bounds are the counts this tree uses, not the array sizes. An unused slot inside them
  // still returns its "Dummy" text.
  if (group < 0 || group >= m_nGroupCount || item < 0 || item >= m_nItemCount) return {};
  return m_itemLabels[group][item];
}

std::wstring CResultTree::GetGroupLabel(int group) const
{
  if (group < 0 || group >= m_nGroupCount) return {};
  return m_groupLabels[group];
}

void CResultTree::mousePressEvent(QMouseEvent* event)
{
  if (event->button() == Qt::LeftButton && m_handler) {
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // Only a click on the label itself: not on the branch button or the indent.
    if (item != nullptr) {
      const QRect row = visualItemRect(item);
      // The clickable width is the text plus 8 pixels: for a row starting at 40 with 60 pixels of
      // text, x from 40 to 108 counts as a click on the label.
      const int textWidth = fontMetrics().horizontalAdvance(item->text(0)) + 8;
      const int x = event->position().toPoint().x();
      if (x >= row.left() && x <= row.left() + textWidth) m_handler(item->childCount() > 0 ? kGroupClicked : kItemClicked, this);
    }
  }
  // The base class moves the selection only here, so while the handler runs the current item is
  // still the one from before the click. The handler may refill the tree, since the row found
  // above is not used after it.
  QTreeWidget::mousePressEvent(event);
}

CPartResultTree::CPartResultTree(QWidget* parent) : CResultTree(parent)
{
  m_nGroupCount = 5;
  // Item order matters: 0 to 2 are components, 3 their norm, and 4 onwards the rotational ones.
  // CResUtilit::GetResultTable asks for the rotation table when the item is above 3.
  SetGroup(0, L"Position", {{L"Gx", L"m"}, {L"Gy", L"m"}, {L"Gz", L"m"}, {L"Norme", L"m"},
                            {L"Ax", L"rad"}, {L"Ay", L"rad"}, {L"Az", L"rad"}});
  SetGroup(1, L"Vitesse", {{L"Vx", L"m/s"}, {L"Vy", L"m/s"}, {L"Vz", L"m/s"}, {L"Norme", L"m/s"},
                           {L"wx", L"rad/s"}, {L"wy", L"rad/s"}, {L"wz", L"rad/s"}, {L"Norme", L"rad/s"}});
  SetGroup(2, L"Accélération", {{L"Ax", L"m/s²"}, {L"Ay", L"m/s²"}, {L"Az", L"m/s²"}, {L"Norme", L"m/s²"},
                                {L"ax", L"rad/s²"}, {L"ay", L"rad/s²"}, {L"az", L"rad/s²"}, {L"Norme", L"rad/s²"}});
  SetGroup(3, L"Energie cinétique", {{L"Ec", L"J"}});
  SetGroup(4, L"Variation EPP", {{L"Ep", L"J"}});
}

void CPartResultTree::SetAnalysisKind(int kind)
{
  // Kinds 0 and 2 leave only the position; any other value enables all five groups.
  const bool timed = kind != 0 && kind != 2;
  for (int i = 0; i < m_nGroupCount; ++i) m_bEnabled[i] = i == 0 || timed;
}

CTrajectoryResultTree::CTrajectoryResultTree(QWidget* parent) : CResultTree(parent)
{
  m_nGroupCount = 5;
  SetGroup(0, L"Position", {{L"Gx", L"m"}, {L"Gy", L"m"}, {L"Gz", L"m"}});
  SetGroup(1, L"Vitesse", {{L"Vx", L"m/s"}, {L"Vy", L"m/s"}, {L"Vz", L"m/s"}, {L"Norme", L"m/s"}});
  const std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> acceleration = {
      {L"Ax", L"m/s²"}, {L"Ay", L"m/s²"}, {L"Az", L"m/s²"}, {L"Norme", L"m/s²"}};
  SetGroup(2, L"Accélération", acceleration);
  SetGroup(3, L"Accélération normale", acceleration);
  SetGroup(4, L"Accélération tangentielle", acceleration);
  // SetAnalysisKind of this class never clears a flag, so the starting state is set here.
  for (int& enabled : m_bEnabled) enabled = 0;
}

void CTrajectoryResultTree::SetAnalysisKind(int kind)
{
  m_bEnabled[0] = 1;
  if (kind == 0 || kind == 2) return;
  for (int i = 1; i < m_nGroupCount; ++i) m_bEnabled[i] = 1;
}

namespace {
// The array behind a list at namespace scope lives as long as the list itself, so the constructors
// below can read it at any later time.
const std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> kForces = {
    {L"Fxi", L"N"}, {L"Fyi", L"N"}, {L"Fzi", L"N"}, {L"Norme", L"N"},
    {L"Mxi", L"N.m"}, {L"Myi", L"N.m"}, {L"Mzi", L"N.m"}, {L"Norme", L"N.m"}};
const std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> kLoadForces = {
    {L"Fx", L"N"}, {L"Fy", L"N"}, {L"Fz", L"N"}, {L"Norme", L"N"},
    {L"Mx", L"N.m"}, {L"My", L"N.m"}, {L"Mz", L"N.m"}, {L"Norme", L"N.m"}};
}  // namespace

CLinkResultTree::CLinkResultTree(QWidget* parent) : CResultTree(parent)
{
  m_nGroupCount = 7;
  SetGroup(0, L"Position", {{L"d1", L"m"}, {L"d2", L"m"}, {L"d3", L"m"}, {L"Norme", L"m"},
                            {L"a1", L"rad"}, {L"a2", L"rad"}, {L"a3", L"rad"}});
  SetGroup(1, L"Vitesse", {{L"V1", L"m/s"}, {L"V2", L"m/s"}, {L"V3", L"m/s"}, {L"Norme", L"m/s"},
                           {L"wx", L"rad/s"}, {L"wy", L"rad/s"}, {L"wz", L"rad/s"}, {L"Norme", L"rad/s"}});
  SetGroup(2, L"Accélération", {{L"A1", L"m/s²"}, {L"A2", L"m/s²"}, {L"A3", L"m/s²"}, {L"Norme", L"m/s²"},
                                {L"ax", L"rad/s²"}, {L"ay", L"rad/s²"}, {L"az", L"rad/s²"}, {L"Norme", L"rad/s²"}});
  SetGroup(3, L"Centre", {{L"X", L"m"}, {L"Y", L"m"}, {L"Z", L"m"}, {L"Norme", L"m"}});
  SetGroup(4, L"Puissance", {{L"P", L"W"}});
  SetGroup(5, L"Effort (base globale)", kForces);
  SetGroup(6, L"Effort (base locale)", kForces);
}

void CLinkResultTree::SetAnalysisKind(int kind)
{
  // All flags are cleared first, so a change of kind leaves no group from the earlier one. Kind 0
  // then shows groups 0 and 3, kind 1 groups 0 to 3, kind 2 groups 0, 3, 5 and 6, and other kinds
  // all seven.
  for (int i = 0; i < m_nGroupCount; ++i) m_bEnabled[i] = 0;
  m_bEnabled[0] = m_bEnabled[3] = 1;
  if (kind == 1) m_bEnabled[1] = m_bEnabled[2] = 1;
  else if (kind == 2) m_bEnabled[5] = m_bEnabled[6] = 1;
  else if (kind != 0)
    for (int i = 0; i < m_nGroupCount; ++i) m_bEnabled[i] = 1;
}

CLoadResultTree::CLoadResultTree(QWidget* parent) : CResultTree(parent)
{
  m_nGroupCount = 3;
  SetGroup(0, L"Puissance", {{L"P", L"W"}});
  SetGroup(1, L"Compos. base générale", kLoadForces);
  SetGroup(2, L"Compos. base liaison", kLoadForces);
}

void CLoadResultTree::SetAnalysisKind(int kind)
{
  const bool loads = kind < 0 || kind > 1;
  for (int i = 0; i < m_nGroupCount; ++i) m_bEnabled[i] = loads ? 1 : 0;
}

void CLoadResultTree::ShowLinkFrameGroup(bool show)
{
  // SetAnalysisKind overwrites this flag as well, so call this after it.
  m_bEnabled[2] = show ? 1 : 0;
  Fill();
}

}  // namespace torvik_10102006
