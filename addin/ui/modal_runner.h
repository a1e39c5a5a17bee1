// The add-in's modal windows run through one replaceable function, so that tests answer them
// at once instead of waiting for a user.
#pragma once

#include <functional>

class QDialog;

namespace torvik_10102006 {

/// Runs a dialog modally and gives its result (the code it ended with).
using ModalRunner = std::function<int(QDialog& dialog)>;

/// Installs the runner (an empty one restores QDialog::exec); returns the previous one.
ModalRunner SetModalRunner(ModalRunner runner);
/// Runs the dialog through the runner in force.
int RunModal(QDialog& dialog);
/// Runs a modal window that a command opens as the add-in's open window: registered while it
/// runs (the menus grey every other window's command, the document waits); refused (nothing
/// shown, QDialog::Rejected) when another window of the add-in, or of the planar edition, is
/// open already.
int RunCommandModal(QDialog& dialog);

}  // namespace torvik_10102006
