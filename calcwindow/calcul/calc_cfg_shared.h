// What the calculation window's files share: the seams in force (how modal dialogs and popup
// menus run), and the list of warnings or problems shown under its heading.
#pragma once

#include "calcwindow/calcul/calc_cfg_page.h"
#include "numeric_controls/error_item.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace kinomat {

/// A text as a Qt string; a text of the window's table by its identifier.
QString Q(const std::wstring& text);
QString QText(std::uint32_t id);
/// The seams in force (none set: the dialogs and menus run themselves).
CalcSeams& Seams();
/// Runs a modal dialog through the seams; its result.
int RunDialog(QDialog& dialog);
/// Runs a popup menu at a screen point through the seams; the action chosen, or null.
QAction* PopupMenu(QMenu& menu, const QPoint& at);
/// The list of warnings or problems under its heading, with the messages' help file. The
/// items, allocated with new, are the dialog's: it deletes them and leaves the array empty.
void ShowErrorList(QWidget* owner, std::uint32_t heading, std::vector<CErrorItem*>& items);

}  // namespace kinomat
