// Menus from menu templates: a template of a resource module turned into the actions and
// pop-ups of a Qt menu. Part of tvkplatform_ui.
#pragma once

#include "platform/texts/string_table.h"

#include <vector>

class QMenu;

namespace tvk::ui {

/// Empties the menu, then adds the items in order: a command becomes an action whose
/// objectName is its identifier in decimal and whose data is the identifier; a pop-up becomes a
/// sub-menu holding its items; a separator a separator.
void FillMenu(QMenu& menu, const std::vector<MenuItem>& items);

}  // namespace tvk::ui
