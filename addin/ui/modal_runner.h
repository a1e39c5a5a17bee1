// The add-in's modal windows run through one replaceable function, so that tests answer them
// at once instead of waiting for a user.
#pragma once

#include <functional>
#include <string>

class QDialog;

namespace torvik_10102006 {

/// Runs a dialog modally and gives its result (the code it ended with).
using ModalRunner = std::function<int(QDialog& dialog)>;

/// Installs the runner (an empty one restores QDialog::exec); returns the previous one.
ModalRunner SetModalRunner(ModalRunner runner);
/// Runs the dialog through the runner in force.
int RunModal(QDialog& dialog);
/// When a command's window may open: with the menus (refused while they are unavailable), or
/// always (the symbols' display, whose menu item no update greys).
enum class CommandAvailability { kWithMenus, kAlways };

/// Runs a modal window that a command opens as the add-in's open window: registered while it
/// runs (the mechanism's commands grey, the document waits), over an open sheet too, which
/// has the rule back once it closes. A window opened with the menus is refused (a message
/// naming the open window, QDialog::Rejected) while the open window plays an animation or the
/// planar edition has its dialog open: the menus that lead here are greyed then.
int RunCommandModal(QDialog& dialog, CommandAvailability availability = CommandAvailability::kWithMenus);
/// The open window in a sentence ("la fenêtre « Ajout de liaison »", "une fenêtre de
/// l'édition plane"); empty when no window of the add-in or of the planar edition is open.
std::wstring OpenWindowName();

}  // namespace torvik_10102006
