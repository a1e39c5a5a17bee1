// What the curve manager asks of the user through windows that block: modal dialogs, popup
// menus, the printer chooser and the file choosers. Each goes through a replaceable function,
// so that tests answer at once without a window waiting for a user.
#pragma once

#include <QPoint>
#include <QString>

#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPrinter;
class QWidget;

namespace curvano {

struct Seams {
  /// Runs a modal dialog; its result (accepted 1, rejected 0).
  std::function<int(QDialog& dialog)> runDialog;
  /// Shows a popup menu at a screen point; the action chosen, or null (an enabled action
  /// returned is triggered, as a click on it would).
  std::function<QAction*(QMenu& menu, const QPoint& screenPoint)> popupMenu;
  /// Lets the user choose and set up the printer; false when cancelled.
  std::function<bool(QPrinter& printer, QWidget* parent)> choosePrinter;
  /// A file to open (save false) or to save; empty when cancelled.
  std::function<QString(QWidget* parent, const QString& title, const QString& filter, const QString& suffix,
                        bool save)>
      chooseFile;
};

/// Installs the seams (an empty function keeps the platform's own window); returns the
/// previous ones.
Seams SetSeams(Seams seams);

int RunDialog(QDialog& dialog);
QAction* PopupMenu(QMenu& menu, const QPoint& screenPoint);
/// Without a chooser installed: the printer dialog, or, on the offscreen platform, a PDF file
/// "curvano-print.pdf" in the temporary folder.
bool ChoosePrinter(QPrinter& printer, QWidget* parent);
QString ChooseFile(QWidget* parent, const QString& title, const QString& filter, const QString& suffix, bool save);

}  // namespace curvano
