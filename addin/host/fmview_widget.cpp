// The Qt tree of a tab: items built from the tab's item model, the user's selection,
// renames, deletions, study switches and context menus handed back to the tab.
#include "addin/host/fmview_widget.h"

#include "addin/model/icons.h"
#include "addin/host/fmview.h"
#include "addin/services/menu_model.h"
#include "addin/model/casestudy.h"
#include "addin/model/tvkobject.h"
#include "addin/ui/image_list.h"
#include "platform/help/help_service.h"
#include "platform/texts/encoding.h"
#include "platform/settings/settings.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QPalette>
#include <QPersistentModelIndex>
#include <QString>
#include <QTreeWidgetItemIterator>

#include <filesystem>
#include <map>
#include <optional>

namespace torvik_10102006 {

const wchar_t* const CTvkTreeWidget::kHomeKey = L"Software\\Brano\\Torvik SolidWorks\\v13\\Home";

namespace {

QString ToQString(const std::wstring& text)
{
  return QString::fromStdWString(text);
}

// The picture with its state overlay; cached, the same few pairs recur.
QIcon ItemIcon(int image, int overlay)
{
  static std::map<std::pair<int, int>, QIcon> icons;
  auto found = icons.find({image, overlay});
  if (found != icons.end()) return found->second;
  QImage picture = TreeImage(image);
  const auto& overlays = TreeImageList().overlays;
  if (auto entry = overlays.find(overlay); !picture.isNull() && entry != overlays.end()) {
    QPainter painter(&picture);
    painter.drawImage(0, 0, TreeImage(entry->second));
  }
  QIcon icon = picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
  icons.emplace(std::make_pair(image, overlay), icon);
  return icon;
}

// The commands run through the tree (`tree`): a sub-menu, like the menu itself, is gone by
// the time a queued command runs.
void AddMenuItems(QMenu& menu, const std::vector<CMenuItem>& items, CFMView& view, QObject* tree)
{
  for (const CMenuItem& item : items) {
    if (item.IsSeparator()) {
      menu.addSeparator();
    } else if (item.IsPopup()) {
      QMenu* popup = menu.addMenu(ToQString(item.text));
      popup->setObjectName(ToQString(item.text));
      AddMenuItems(*popup, item.children, view, tree);
    } else {
      QAction* action = menu.addAction(ToQString(item.text));
      action->setObjectName(QString::number(item.id));
      action->setEnabled(!item.greyed);
      action->setCheckable(item.checked);
      action->setChecked(item.checked);
      const std::uint32_t id = item.id;
      // The command runs once the menu has closed, as a posted command would.
      QObject::connect(action, &QAction::triggered, &menu, [&view, id, tree] {
        QMetaObject::invokeMethod(
            tree, [&view, id] { view.OnTreeCommand(id); }, Qt::QueuedConnection);
      });
    }
  }
}

}  // namespace

CTvkTreeWidget::CTvkTreeWidget(CFMView& view, QWidget* parent)
    : CRichTreeCtrl(parent),
      m_view(view),
      // The item's comment, as the tab words it; the item's object is what the tip describes.
      m_tip(*this,
            [this](const QPoint& at) {
              CTvkObject* object = ObjectOf(itemAt(at));
              return CDelayedTip::Subject{object, ToQString(CFMView::TooltipFor(object))};
            },
            kTipDelayMs, kTipAutoPopMs, kTipMaxWidth)
{
  setObjectName("CTvkTreeCtrl");
  m_tip.Window().setObjectName("treeTip");
  // A name wider than the pane is read by scrolling sideways, as in the CAD program's own
  // tree, never cut short.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { OpenContextMenu(at); });
  std::uint32_t background = kDefaultBackground;
  auto stored = tvk::settings::GetBinary(tvk::settings::Scope::User, kOptionsKey, kBackgroundValue);
  if (stored && stored->size() == 4) {
    background = static_cast<std::uint32_t>((*stored)[0]) | (static_cast<std::uint32_t>((*stored)[1]) << 8) |
                 (static_cast<std::uint32_t>((*stored)[2]) << 16) | (static_cast<std::uint32_t>((*stored)[3]) << 24);
  }
  SetBkColor(background);
  // What the user opens or closes (a click on a button, a double click, a key), not what
  // filling the tree shows: the tab keeps it with the mechanism.
  auto store = [this] {
    if (!m_filling) m_view.StoreExpansion();
  };
  connect(this, &QTreeWidget::itemExpanded, this, store);
  connect(this, &QTreeWidget::itemCollapsed, this, store);
}

CTvkObject* CTvkTreeWidget::ObjectOf(const QTreeWidgetItem* item)
{
  return static_cast<CTvkObject*>(GetItemData(item));
}

void CTvkTreeWidget::ShowItems(const std::vector<CTreeItem>& items)
{
  // The items the tip spoke of go.
  m_tip.Hide();
  m_filling = true;
  DeleteAllItems();
  AddItems(nullptr, items);
  m_filling = false;
}

void CTvkTreeWidget::AddItems(QTreeWidgetItem* parent, const std::vector<CTreeItem>& items)
{
  for (const CTreeItem& source : items) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, ToQString(source.text));
    SetItemData(item, source.object);
    SetItemBold(item, source.bold);
    if (source.colour != CTreeItem::kNoColour) SetItemColor(item, source.colour);
    if (source.image >= 0) item->setIcon(0, ItemIcon(source.image, source.overlay));
    AddItems(item, source.children);
    item->setExpanded(source.expanded);
  }
}

void CTvkTreeWidget::SetObjectPicture(const CTvkObject* object, int image, int overlay)
{
  for (QTreeWidgetItemIterator it(this); *it; ++it) {
    if (ObjectOf(*it) == object && image >= 0) (*it)->setIcon(0, ItemIcon(image, overlay));
  }
}

void CTvkTreeWidget::RemoveObjectItems(const std::function<bool(const CTvkObject*)>& gone)
{
  // Held by persistent indexes: deleting an item deletes the items below it.
  std::vector<QPersistentModelIndex> doomed;
  for (QTreeWidgetItemIterator it(this); *it; ++it) {
    if (gone(ObjectOf(*it))) doomed.emplace_back(indexFromItem(*it));
  }
  for (const QPersistentModelIndex& index : doomed) {
    if (index.isValid()) DeleteItem(itemFromIndex(index));
  }
}

void CTvkTreeWidget::ShowSelection(const std::vector<CTvkObject*>& objects, bool reveal)
{
  ClearSelection();
  QTreeWidgetItem* first = nullptr;
  for (CTvkObject* object : objects) {
    QTreeWidgetItem* item = object != nullptr ? FindItem(object) : nullptr;
    if (item == nullptr) continue;
    AddToSelection(item);
    if (first == nullptr) first = item;
  }
  // Its closed nodes open as if the user had opened them: the tab keeps them open.
  if (reveal && first != nullptr) scrollToItem(first);
}

bool CTvkTreeWidget::OnSelectionChanged()
{
  std::vector<CTvkObject*> objects;
  for (QTreeWidgetItem* item : GetSelectionInOrder()) {
    if (CTvkObject* object = ObjectOf(item)) objects.push_back(object);
  }
  m_view.SelectObjects(objects);
  return true;
}

int CTvkTreeWidget::CanEditLabel(QTreeWidgetItem* item)
{
  // While a window of the add-in is open (over any document) the objects keep their names.
  if (m_view.DialogOpen()) return 0;
  CTvkObject* object = ObjectOf(item);
  return object != nullptr && (object->CanRename() || dynamic_cast<CCaseStudy*>(object) != nullptr) ? 1 : 0;
}

bool CTvkTreeWidget::ValidateLabelEdit(QTreeWidgetItem* item, const QString& text)
{
  // Accepted or not, the tree shows the model's labels again (a refused name goes back).
  if (m_view.RenameObject(ObjectOf(item), text.toStdWString())) return true;
  m_view.RebuildTree();
  return false;
}

QString& CTvkTreeWidget::GetEditText(QTreeWidgetItem* item, QString& text)
{
  if (CTvkObject* object = ObjectOf(item)) text = ToQString(object->GetName());
  return text;
}

QString& CTvkTreeWidget::GetItemText(QTreeWidgetItem* item, QString& text)
{
  std::wstring label;
  if (CTvkObject* object = ObjectOf(item)) text = ToQString(object->GetLabel(label));
  return text;
}

bool CTvkTreeWidget::DeleteSelectedItems() { return m_view.DeleteSelectedItems(); }

bool CTvkTreeWidget::OnItemDoubleClick(QTreeWidgetItem* item)
{
  if (item->parent() != nullptr || dynamic_cast<CCaseStudy*>(ObjectOf(item)) == nullptr) {
    return CRichTreeCtrl::OnItemDoubleClick(item);
  }
  // A study's root: another study becomes the current one, the current one folds or
  // unfolds, once the click is over.
  const int index = indexOfTopLevelItem(item);
  QMetaObject::invokeMethod(this, [this, index] { m_view.OnStudyDoubleClick(index); }, Qt::QueuedConnection);
  return true;
}

QMenu* CTvkTreeWidget::CreateMenu(const CMenuModel& model)
{
  auto* menu = new QMenu(this);
  menu->setObjectName(QString::number(model.ResourceId()));
  menu->setTitle(ToQString(model.Title()));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  AddMenuItems(*menu, model.Items(), m_view, this);
  return menu;
}

QMenu* CTvkTreeWidget::OpenContextMenu(const QPoint& position)
{
  std::unique_ptr<CMenuModel> model;
  // Only an item's icon or label counts; elsewhere on its row is the tree's background.
  if (QTreeWidgetItem* item = ItemOnIconOrLabel(position)) {
    // The item alone is the selection, and the tab hears of it once. Hearing of it may show
    // the tree again (a change's notice still waiting runs with the selection's notice), which
    // deletes every item: from then on the item is known by its object only.
    CTvkObject* object = ObjectOf(item);
    ClearSelection();
    AddToSelection(item);
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    item = nullptr;
    OnSelectionChanged();
    if (QTreeWidgetItem* shown = FindItem(object); shown != nullptr && currentItem() != shown) {
      setCurrentItem(shown, 0, QItemSelectionModel::NoUpdate);
    }
    // An object the notice deleted has no menu.
    model = m_view.ContextMenuFor(object);
  } else {
    ClearSelection();
    model = CFMView::BackgroundMenu();
  }
  if (!model) return nullptr;
  QMenu* menu = CreateMenu(*model);
  menu->popup(viewport()->mapToGlobal(position));
  return menu;
}

void CTvkTreeWidget::ShowHelp()
{
  // The tree's topic of the general help, beside the program named by "DLLPath".
  const auto folder = tvk::settings::GetString(tvk::settings::Scope::Machine, kHomeKey, L"DLLPath");
  std::filesystem::path file = "generale.hlp";
  if (folder && !folder->empty()) file = tvk::WidePath(*folder) / file;
  tvk::help::CurrentHelpService()->Show({file, L"hlp_arbre_torvik", std::nullopt});
}

void CTvkTreeWidget::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_F1) {
    ShowHelp();
    return;
  }
  CRichTreeCtrl::keyPressEvent(event);
}

void CTvkTreeWidget::focusInEvent(QFocusEvent* event)
{
  m_view.SetFocus(true);
  CRichTreeCtrl::focusInEvent(event);
}

void CTvkTreeWidget::focusOutEvent(QFocusEvent* event)
{
  m_view.SetFocus(false);
  CRichTreeCtrl::focusOutEvent(event);
}

void CTvkTreeWidget::resizeEvent(QResizeEvent* event)
{
  CRichTreeCtrl::resizeEvent(event);
  // The column spans the pane at least, so that a row's highlight does too.
  header()->setMinimumSectionSize(viewport()->width());
}

}  // namespace torvik_10102006
