// The script's "poke SEED": one action a person could take on what a window shows, drawn from
// the seed among its visible, enabled controls, its menu bar, its keys and its closing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace tvk::cadhost {

/// An action drawn on a window: what it does, in words, and the doing of it. `run` may open a
/// modal window (or a popup menu) and return only when it goes; it answers why it could not
/// be done, empty when it was.
struct PokeAction {
  std::string what;
  std::function<std::string()> run;
};

/// Draws from `seed` one action on the window on top, `top` (the main window `main` when it is
/// null; while `top` holds nothing modal, now and then the main window all the same, as a
/// person goes back to the model with a sheet open): a button pressed, a box ticked, a field typed
/// into (a value no field takes, or random text), a spin box stepped or typed into, a combo
/// box's item chosen, a list's, tree's or table's row clicked, double-clicked or right-clicked
/// (or its box ticked), a tab made current, a scroll bar or slider moved, a click in a view of
/// the program's own, an item of the menu bar or of the popup menu on top chosen, a key
/// pressed where the focus is (Escape, Return, Tab, Delete, F1, arrows...), or the window
/// closed (never the main one). A file dialog is answered with a name of the working folder,
/// one that does not exist, or cancelled. The same seed on the same windows draws the same
/// action. "Quitter" is left to the script's own ending.
PokeAction DrawPokeAction(QWidget* top, QWidget* main, std::uint32_t seed);

}  // namespace tvk::cadhost
