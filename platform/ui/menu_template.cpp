// Qt menus built from menu templates: actions named by their command identifiers, pop-ups as
// sub-menus owned by their parent menu.
#include "platform/ui/menu_template.h"

#include <QAction>
#include <QMenu>

namespace tvk::ui {

namespace {

void addItems(QMenu& menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (item.IsSeparator()) {
            menu.addSeparator();
        } else if (!item.popup.empty()) {
            QMenu* popup = menu.addMenu(QString::fromStdString(item.text));
            addItems(*popup, item.popup);
        } else {
            QAction* action = menu.addAction(QString::fromStdString(item.text));
            action->setObjectName(QString::number(item.id));
            action->setData(item.id);
        }
    }
}

}  // namespace

void FillMenu(QMenu& menu, const std::vector<MenuItem>& items)
{
    // The menu's own pop-ups go with their items; clear() only removes their actions.
    std::vector<QMenu*> popups;
    for (QAction* action : menu.actions()) {
        if (action->menu() != nullptr && action->menu()->parent() == &menu) {
            popups.push_back(action->menu());
        }
    }
    menu.clear();
    for (QMenu* popup : popups) {
        delete popup;
    }
    addItems(menu, items);
}

}  // namespace tvk::ui
