// What the curve manager asks of the user through windows that block: modal dialogs, popup
// menus, the printer chooser and the file choosers. Each goes through a replaceable function,
// so that tests answer at once without a window waiting for a user.
#pragma once

#include "shared/controls/modal_windows.h"  // the platform's windows behind the seams

#include <QPoint>
#include <QString>

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace curvano {

struct Seams {
  /// Runs a modal dialog; its result (accepted 1, rejected 0).
  std::function<int(QDialog& dialog)> runDialog{};
  /// Shows a popup menu at a screen point; the action chosen, or null (an enabled action
  /// returned is triggered, as a click on it would).
  std::function<QAction*(QMenu& menu, const QPoint& screenPoint)> popupMenu{};
  /// Lets the user choose and set up the printer; false when cancelled.
  std::function<bool(QPrinter& printer, QWidget* parent)> choosePrinter{};
  /// A file to open (save false) or to save; empty when cancelled.
  std::function<QString(QWidget* parent, const QString& title, const QString& filter, const QString& suffix,
                        bool save)>
      chooseFile{};
  /// A file to save among several filters ("Name (*.ext)"), starting at the initial name;
  /// the filter chosen goes to filterIndex. Empty when cancelled.
  std::function<QString(QWidget* parent, const QString& title, const QStringList& filters, const QString& initial,
                        int& filterIndex)>
      chooseSaveFile{};
  /// A folder, starting at the given one; empty when cancelled.
  std::function<QString(QWidget* parent, const QString& title, const QString& start)> chooseFolder{};
  /// Starts a program with its argument vector (argv[0] the program) without waiting; true
  /// when it started.
  std::function<bool(const std::vector<std::string>& argv)> startProcess{};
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

QString ChooseSaveFile(QWidget* parent, const QString& title, const QStringList& filters, const QString& initial,
                       int& filterIndex);
/// Without a chooser installed: the platform's folder dialog.
QString ChooseFolder(QWidget* parent, const QString& title, const QString& start);
/// Without a starter installed: the platform's process start (no shell).
bool StartProcess(const std::vector<std::string>& argv);

}  // namespace curvano
