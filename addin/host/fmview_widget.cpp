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
#include "platform/settings/settings.h"

#include <QColor>
#include <QColorDialog>
#include <QFont>
#include <QHelpEvent>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QPalette>
#include <QString>
#include <QToolTip>

#include <filesystem>
#include <map>
#include <optional>

namespace torvik_10102006 {

const wchar_t* const CTvkTreeWidget::kOptionsKey = L"Software\\Brano\\Torvik SolidWorks\\Options";
const wchar_t* const CTvkTreeWidget::kBackgroundValue = L"couleur du fond de l'arbre";
const wchar_t* const CTvkTreeWidget::kHomeKey = L"Software\\Brano\\Torvik SolidWorks\\v13\\Home";

namespace {

constexpr int kObjectRole = Qt::UserRole + 1;

QString ToQString(const std::wstring& text)
{
  return QString::fromStdWString(text);
}

QColor FromColorRef(std::uint32_t colour)
{
  return QColor(static_cast<int>(colour & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
                static_cast<int>((colour >> 16) & 0xFFu));
}

std::uint32_t ToColorRef(const QColor& colour)
{
  return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
         (static_cast<std::uint32_t>(colour.blue()) << 16);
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

void AddMenuItems(QMenu& menu, const std::vector<CMenuItem>& items, CFMView& view)
{
  for (const CMenuItem& item : items) {
    if (item.IsSeparator()) {
      menu.addSeparator();
    } else if (item.IsPopup()) {
      QMenu* popup = menu.addMenu(ToQString(item.text));
      popup->setObjectName(ToQString(item.text));
      AddMenuItems(*popup, item.children, view);
    } else {
      QAction* action = menu.addAction(ToQString(item.text));
      action->setObjectName(QString::number(item.id));
      action->setEnabled(!item.greyed);
      action->setCheckable(item.checked);
      action->setChecked(item.checked);
      const std::uint32_t id = item.id;
      // The command runs once the menu has closed, as a posted command would.
      QObject::connect(action, &QAction::triggered, &menu, [&view, id, &menu] {
        QMetaObject::invokeMethod(
            menu.parent(), [&view, id] { view.OnTreeCommand(id); }, Qt::QueuedConnection);
      });
    }
  }
}

}  // namespace

CTvkTreeWidget::CTvkTreeWidget(CFMView& view, QWidget* parent) : QTreeWidget(parent), m_view(view)
{
  setObjectName("CTvkTreeCtrl");
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { OnItemChanged(item); });
  connect(this, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { OnItemDoubleClicked(item); });
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { OpenContextMenu(at); });
  std::uint32_t background = kDefaultBackground;
  auto stored = tvk::settings::GetBinary(tvk::settings::Scope::User, kOptionsKey, kBackgroundValue);
  if (stored && stored->size() == 4) {
    background = static_cast<std::uint32_t>((*stored)[0]) | (static_cast<std::uint32_t>((*stored)[1]) << 8) |
                 (static_cast<std::uint32_t>((*stored)[2]) << 16) | (static_cast<std::uint32_t>((*stored)[3]) << 24);
  }
  SetBackgroundColour(background);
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
    if (source.colour != CTreeItem::kNoColour) item->setForeground(0, FromColorRef(source.colour));
    if (source.image >= 0) item->setIcon(0, ItemIcon(source.image, source.overlay));
    if (source.object != nullptr && source.object->CanRename()) item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (source.object != nullptr && dynamic_cast<CCaseStudy*>(source.object) != nullptr) {
      item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    AddItems(item, source.children);
    item->setExpanded(source.expanded);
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
  if (item == nullptr || item->parent() != nullptr || dynamic_cast<CCaseStudy*>(ObjectOf(item)) == nullptr) return;
  const int index = indexOfTopLevelItem(item);
  QMetaObject::invokeMethod(this, [this, index] { m_view.SwitchStudy(index); }, Qt::QueuedConnection);
}

QMenu* CTvkTreeWidget::CreateMenu(const CMenuModel& model)
{
  auto* menu = new QMenu(this);
  menu->setObjectName(QString::number(model.ResourceId()));
  menu->setTitle(ToQString(model.Title()));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  AddMenuItems(*menu, model.Items(), m_view);
  return menu;
}

QMenu* CTvkTreeWidget::OpenContextMenu(const QPoint& position)
{
  QTreeWidgetItem* item = itemAt(position);
  std::unique_ptr<CMenuModel> model;
  if (item != nullptr) {
    // The item alone is the selection, and the tab hears of it once.
    m_filling = true;
    clearSelection();
    m_filling = false;
    item->setSelected(true);
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    model = m_view.ContextMenuFor(ObjectOf(item));
  } else {
    m_filling = true;
    clearSelection();
    m_filling = false;
    model = CFMView::BackgroundMenu();
  }
  if (!model) return nullptr;
  QMenu* menu = CreateMenu(*model);
  menu->popup(viewport()->mapToGlobal(position));
  return menu;
}

void CTvkTreeWidget::SetBackgroundColour(std::uint32_t colour)
{
  m_background = colour;
  QPalette colours = palette();
  colours.setColor(QPalette::Base, FromColorRef(colour));
  setPalette(colours);
  viewport()->update();
}

void CTvkTreeWidget::ChooseBackgroundColour()
{
  auto* dialog = new QColorDialog(FromColorRef(m_background), this);
  dialog->setObjectName("CColorDialog");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& chosen) {
    const std::uint32_t colour = ToColorRef(chosen);
    SetBackgroundColour(colour);
    // Kept only where the options are already kept.
    if (tvk::settings::KeyExists(tvk::settings::Scope::User, kOptionsKey)) {
      tvk::settings::SetBinary(tvk::settings::Scope::User, kOptionsKey, kBackgroundValue,
                               {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                                static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 24)});
    }
  });
  dialog->open();
}

bool CTvkTreeWidget::viewportEvent(QEvent* event)
{
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::wstring tip = CFMView::TooltipFor(ObjectOf(itemAt(help->pos())));
    if (tip.empty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), ToQString(tip), this);
    }
    return true;
  }
  return QTreeWidget::viewportEvent(event);
}

void CTvkTreeWidget::ShowHelp()
{
  // The tree's topic of the general help, beside the program named by "DLLPath".
  const auto folder = tvk::settings::GetString(tvk::settings::Scope::Machine, kHomeKey, L"DLLPath");
  std::filesystem::path file = "generale.hlp";
  if (folder && !folder->empty()) file = std::filesystem::path(*folder) / file;
  tvk::help::CurrentHelpService()->Show({file, L"hlp_arbre_torvik", std::nullopt});
}

void CTvkTreeWidget::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_F1) {
    ShowHelp();
    return;
  }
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
