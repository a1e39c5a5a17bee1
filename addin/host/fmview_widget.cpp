// The Qt tree of a tab: items built from the tab's item model, the user's selection,
// renames, deletions and study switches handed back to the tab.
#include "addin/host/fmview_widget.h"

#include "addin/host/fmview.h"
#include "addin/model/casestudy.h"
#include "addin/model/tvkobject.h"

#include <QColor>
#include <QFont>
#include <QKeyEvent>
#include <QMetaObject>
#include <QString>

namespace torvik_10102006 {

namespace {

constexpr int kObjectRole = Qt::UserRole + 1;
const QColor kStudyColour(0, 0, 255);  // the studies' roots are blue

QString ToQString(const std::wstring& text)
{
  return QString::fromStdWString(text);
}

}  // namespace

CTvkTreeWidget::CTvkTreeWidget(CFMView& view, QWidget* parent) : QTreeWidget(parent), m_view(view)
{
  setObjectName("CTvkTreeCtrl");
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { OnItemChanged(item); });
  connect(this, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { OnItemDoubleClicked(item); });
}

CTvkObject* CTvkTreeWidget::ObjectOf(const QTreeWidgetItem* item)
{
  return item ? static_cast<CTvkObject*>(item->data(0, kObjectRole).value<void*>()) : nullptr;
}

void CTvkTreeWidget::ShowItems(const std::vector<CTreeItem>& items)
{
  m_filling = true;
  clear();
  AddItems(nullptr, items);
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* root = topLevelItem(i);
    root->setForeground(0, kStudyColour);
    if (!root->font(0).bold()) continue;
    // The current study open down to its collections' members.
    root->setExpanded(true);
    for (int j = 0; j < root->childCount(); ++j) {
      QTreeWidgetItem* node = root->child(j);
      node->setExpanded(true);
      for (int k = 0; k < node->childCount(); ++k) node->child(k)->setExpanded(true);
    }
  }
  m_filling = false;
}

void CTvkTreeWidget::AddItems(QTreeWidgetItem* parent, const std::vector<CTreeItem>& items)
{
  for (const CTreeItem& source : items) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, ToQString(source.text));
    item->setData(0, kObjectRole, QVariant::fromValue(static_cast<void*>(source.object)));
    QFont font = item->font(0);
    font.setBold(source.bold);
    item->setFont(0, font);
    if (source.object != nullptr && source.object->CanRename()) item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (source.object != nullptr && dynamic_cast<CCaseStudy*>(source.object) != nullptr) {
      item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    AddItems(item, source.children);
  }
}

void CTvkTreeWidget::ShowSelection(const std::vector<CTvkObject*>& objects)
{
  m_filling = true;
  clearSelection();
  for (QTreeWidgetItemIterator it(this); *it; ++it) {
    for (CTvkObject* object : objects) {
      if (ObjectOf(*it) == object) (*it)->setSelected(true);
    }
  }
  m_filling = false;
}

void CTvkTreeWidget::OnSelectionChanged()
{
  if (m_filling) return;
  std::vector<CTvkObject*> objects;
  for (QTreeWidgetItem* item : selectedItems()) {
    if (CTvkObject* object = ObjectOf(item)) objects.push_back(object);
  }
  m_view.SelectObjects(objects);
}

void CTvkTreeWidget::OnItemChanged(QTreeWidgetItem* item)
{
  if (m_filling) return;
  CTvkObject* object = ObjectOf(item);
  const std::wstring text = item->text(0).toStdWString();
  // After the edit has ended: accepted or not, the tree shows the model's labels again (a
  // refused name goes back).
  QMetaObject::invokeMethod(
      this,
      [this, object, text] {
        if (!m_view.RenameObject(object, text)) m_view.RebuildTree();
      },
      Qt::QueuedConnection);
}

void CTvkTreeWidget::OnItemDoubleClicked(QTreeWidgetItem* item)
{
  if (item == nullptr || item->parent() != nullptr) return;
  const int index = indexOfTopLevelItem(item);
  QMetaObject::invokeMethod(this, [this, index] { m_view.SwitchStudy(index); }, Qt::QueuedConnection);
}

void CTvkTreeWidget::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
    m_view.DeleteSelectedItems();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void CTvkTreeWidget::focusInEvent(QFocusEvent* event)
{
  m_view.SetFocus(true);
  QTreeWidget::focusInEvent(event);
}

void CTvkTreeWidget::focusOutEvent(QFocusEvent* event)
{
  m_view.SetFocus(false);
  QTreeWidget::focusOutEvent(event);
}

}  // namespace torvik_10102006
