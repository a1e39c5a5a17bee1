// The helpers of CUtility and CMessage that work on windows: the ancestor of a window by class
// and menus loaded from a resource module. Built into libstavelo_ui, which has Qt.
#include "platform/ui/menu_template.h"
#include "shared/utility/message.h"
#include "shared/utility/utility.h"

#include <QMenu>
#include <QWidget>

QWidget* CUtility::GetParent(QWidget* w, const QMetaObject* c)
{
  if (w == nullptr || c == nullptr) return nullptr;
  for (QWidget* parent = w->parentWidget(); parent != nullptr; parent = parent->parentWidget())
    if (parent->metaObject()->inherits(c)) return parent;
  return nullptr;
}

bool CMessage::LoadMenu(QMenu& menu, std::uint32_t id)
{
  CResourceHelper scope;
  for (HINSTANCE module : {tvk::GetResourceHandle(), m_module}) {
    const std::vector<tvk::MenuItem>* items = module != nullptr ? module->Menu(id) : nullptr;
    if (items != nullptr) {
      tvk::ui::FillMenu(menu, *items);
      return true;
    }
  }
  return false;
}
