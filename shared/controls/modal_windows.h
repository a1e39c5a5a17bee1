// The platform's own blocking windows that several libraries put behind replaceable choosers:
// a modal dialog, a popup menu, the printer chooser.
#pragma once

#include <QPoint>
#include <QString>

class QAction;
class QDialog;
class QMenu;
class QPrinter;
class QWidget;

namespace stavelo_ui {

/// Runs the dialog modally: accepted 1, rejected 0.
int ExecModalDialog(QDialog& dialog);

/// Shows the menu at a screen point and waits: the action chosen, or null.
QAction* ExecPopupMenu(QMenu& menu, const QPoint& screenPoint);

/// A choice made without the menu (a test's, a script's) acts as a click would: an enabled
/// action is triggered. Returns the choice.
QAction* TriggerChosenAction(QAction* chosen);

/// The print dialog (no file, selection or page-range choices); on the offscreen platform,
/// where no dialog can be answered, a PDF file of that name in the temporary folder. False
/// when the user cancels.
bool ChoosePrinterWindow(QPrinter& printer, QWidget* parent, const QString& offscreenPdfName);

}  // namespace stavelo_ui
