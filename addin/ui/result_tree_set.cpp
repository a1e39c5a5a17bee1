// The result trees of one side of a curve dialog.
#include "addin/ui/result_tree_set.h"

#include "addin/linksloads/loaddata.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/results/result_trees.h"

#include <QBoxLayout>
#include <QTreeWidget>

namespace torvik_10102006 {

// Keeps four result trees, for parts, links, loads and trajectories, and shows at most one. The
// index a type maps to is its tree's slot in `m_trees`, so this mapping and the constructor's
// creation order must change together. ShowFor picks the slot from an object; ReadChoice then
// decodes the current item of that tree alone.
int ResultTypeIndex(int type)
{
  switch (type) {
    case kTypePart: return 0;
    case kTypeLink: return 1;
    case kTypeLoad: return 2;
    case kTypeTrajectory: return 3;
    default: return -1;
  }
}

CResultTreeSet::CResultTreeSet(QWidget* parent, QBoxLayout* layout, const int ids[4], int studyKind,
                               std::function<void(int)> clicked)
{
  m_trees[0] = new CPartResultTree(parent);
  m_trees[1] = new CLinkResultTree(parent);
  m_trees[2] = new CLoadResultTree(parent);
  m_trees[3] = new CTrajectoryResultTree(parent);
  for (int i = 0; i < 4; ++i) {
    m_trees[i]->setObjectName(QString::number(ids[i]));
    m_trees[i]->SetAnalysisKind(studyKind);
    m_trees[i]->Fill();
    m_trees[i]->hide();
    // Captured by value, because the handler runs after the constructor's parameter is gone.
    m_trees[i]->SetCommandHandler([clicked](int command, CResultTree*) {
      if (clicked) clicked(command);
    });
    layout->addWidget(m_trees[i]);
  }
}

// A null object or another type hides all four trees and returns false; Current is then null and
// ReadChoice fails.
bool CResultTreeSet::ShowFor(CTvkObject* object)
{
  const int index = object != nullptr ? ResultTypeIndex(static_cast<int>(object->GetType())) : -1;
  if (index == 2) {
    auto* load = dynamic_cast<CLoad*>(object);
    const bool inLink = load != nullptr && load->GetData() != nullptr &&
                        dynamic_cast<CLink*>(load->GetData()->GetComponent(0)) != nullptr;
    static_cast<CLoadResultTree*>(m_trees[2])->ShowLinkFrameGroup(inLink);
  }
  for (int i = 0; i < 4; ++i) m_trees[i]->setVisible(i == index);
  m_nShown = index;
  return index >= 0;
}

CResultTree* CResultTreeSet::Current() const { return m_nShown >= 0 && m_nShown < 4 ? m_trees[m_nShown] : nullptr; }

bool CResultTreeSet::ReadChoice(ResultChoice& choice) const
{
  CResultTree* tree = Current();
  if (tree == nullptr) return false;
  const int data = CResultTree::ItemData(tree->currentItem());
  if (data == 0) return false;
  // The low word holds the group plus 1000, the high word the item: 0x000303EA gives group 1002 -
  // 1000 = 2, item 3.
  choice.data = data;
  choice.group = (data & 0xFFFF) - 1000;
  // Shifting as unsigned keeps an item of 0x8000 or more from coming out negative.
  choice.item = static_cast<int>(static_cast<unsigned>(data) >> 16);
  choice.groupLabel = tree->GetGroupLabel(choice.group);
  choice.itemLabel = tree->GetItemLabel(choice.group, choice.item);
  return true;
}

// Selects in the type's tree even while it is hidden, without showing it.
bool CResultTreeSet::Select(int type, int data)
{
  const int index = ResultTypeIndex(type);
  if (index < 0 || index > 3) return false;
  return m_trees[index]->SelectItemByData(data);
}

void CResultTreeSet::SetEnabled(bool enabled)
{
  for (CResultTree* tree : m_trees) tree->setEnabled(enabled);
}

}  // namespace torvik_10102006
