// The script driver of the CAD program: one command per line, run in order on the window.
//   open FILE | new | close | save [FILE] | addin LIBRARY | quit
//   (close and quit ask "Enregistrer les modifications apportées à TITLE ?" of a modified
//   document, a modal window "saveQuestion" the next lines answer: "window press Oui|Non|
//   Annuler"; "Annuler" keeps the document, the program and the script going)
//   select COMPONENT#ENTITY [append]   select FEATURE [append]   click X Y [ctrl]   clear
//   menu Menu>Item (texts without "&")  key KEY (a shortcut, "Delete")  tab TITLE (an add-in's tab, in
//   the pane of the document shown)
//   rename OLD NEW | move COMPONENT DX DY DZ [RZ] | suppress|unsuppress|hide|show COMPONENT
//   configuration NAME | rebuild | view front|top|right|iso|fit | display shaded|wireframe
//   orbit DX DY | pan DX DY (as a mouse drag, pixels) | zoom FACTOR
//   answer ok|yes|no|cancel (the next message box) | capture FILE.png | capture-window FILE.png
//   menus FILE (menus with their states, "-" for standard output)
//   trees FILE (the items of the trees in the add-ins' tabs, bold ones marked " *")
//   selection FILE (the active document's selection: each object's component name, "-" for
//   none, and its selection type, one a line)
//   treemenu ITEM (the context menu of the first item of that text in the add-ins' trees, as
//   a right click on it opens it, its folded parents unfolded; when no item has the whole
//   text, "PARENT>ITEM" names the child of the first PARENT; the menu is then the window on
//   top)
//   treedouble ITEM (a double click on that item, found as treemenu finds it: press, release,
//   double click and release on its middle)
//   treeedit ITEM TEXT (that item renamed in place: its edit box opened as F2 opens it, TEXT
//   typed at the end of what the box shows, then Return)
//   documents FILE (the open documents, one a line: the file's path, else "(sans nom) TITLE";
//   the active one ends with " *")
//   poke SEED (one action a person could take, drawn from the seed among what the window on
//   top shows, the main window when there is none (and now and then while the window on top
//   holds nothing modal): a button pressed, a box ticked, a field, spin box or combo box
//   filled with an absurd value or random text, a list's, tree's or table's row clicked,
//   double-clicked, right-clicked or ticked, a tab, a scroll bar, a slider, a click in a view,
//   any enabled item of the menu bar (the program's "Fichier" too, "Quitter" aside) or of the
//   popup menu on top, a key (Escape, Return, Tab, Delete, F1, arrows...), the window closed;
//   a file dialog answered with a name of the working folder or a new one. What it does is
//   written on the error stream first, "poke SEED: WHAT in WINDOW": the same line on the same
//   windows does it again)
//   timeout SECONDS (the time limit of the following lines; 60 s until set)
//   shown FILE (every window shown so far, in order: objectName and "title", one a line;
//   named windows shown inside another, such as an add-in's wait window, among them)
// While a popup menu or a modal window holds the main window, the lines a person gives through
// the main window (open, new, close, save, select, click, clear, menu, tab, key, rename, move,
// suppress, unsuppress, hide, show, configuration, rebuild, view, orbit, pan, zoom, display,
// treemenu, treedouble, treeedit) fail naming that window: a person cannot reach them then.
// The window commands act on the window on top (a popup menu, else the modal window, else the
// window shown last that is still open: an add-in's open dialog), or with a NAME on the open
// top-level window of that objectName or title. A CONTROL is found by objectName (a dialog's
// numeric control identifier), else by its caption (a button's text without "&", a group's
// title, else the first line of its tooltip); in a popup menu, by the item's text; a tab by
// its text. They wait for their window to open, within the line's time limit.
//   window [NAME] press CONTROL (a click; a menu item chosen; a tab made current)
//   window [NAME] type CONTROL TEXT (typed into an edit, chosen in a list or a combo box (a
//   list holding several rows adds it to its selection), set in a number box; in a table,
//   TEXT is "ROW COLUMN TEXT", from 0, set as an edit of that cell sets it)
//   window [NAME] tick CONTROL | untick CONTROL (a check box, else a list's item by its text)
//   window [NAME] close (a dialog's cancel, like its title bar's cross)
//   window [NAME] capture FILE.png | dump FILE (its controls, a list's rows, "-" for standard output;
//   a control's accessible description, when it has one, in braces after its text)
//   window [NAME] wait [CONTROL enabled|disabled|shown|hidden|ticked|unticked]
//   window [NAME] wait closed (until that window, or the one on top now, has gone)
//   window [NAME] key KEY (a key pressed where the window has its keyboard focus: "F1")
//   window [NAME] click CONTROL ROW COLUMN (a click on a table's cell, from 0: made current,
//   its owner hears of the click)
//   window [NAME] rightclick CONTROL (a right click as this platform makes one: the button
//   pressed, a context-menu event, the button released; its menu is then the window on top)
//   window [NAME] file PATH (a file dialog answered: the path chosen, with the name filter of
//   its extension, as "Open" or "Save" would; saving over a file that exists, the dialog's
//   question "... existe déjà. Voulez-vous le remplacer ?" is answered by the next line,
//   "window press Oui|Non" (Yes|No); any other line, or none, fails the line naming the
//   question, and "Non" fails it too: nothing was chosen)
// A line that opens a modal window (or a popup menu) ends when the window goes; the next
// lines run meanwhile, so that they can answer it. Every message box answered is printed on
// the standard output: message "CAPTION" -> ANSWER: TEXT (following lines indented).
// A line that has not ended within the time limit (the limit runs again whenever a line
// starts or ends) fails the script, so that a script always ends; windows still open then
// are closed.
// A line starting with "try" is an attempt: when it fails, or its window or condition is not
// there within 0.1 s, the reason is noted on the error stream ("skipped: ...") and the script
// goes on (the tests' random-action scripts are made of such lines).
// Words are separated by blanks ("quoted words" keep theirs); the menu path and the
// configuration name are the rest of the line. Blank lines and lines starting with "#" are
// skipped.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace tvk::ui {
class ScriptedMessageService;
}

namespace tvk::cadhost {

class CadWindow;

/// Runs a script file from an event loop of its own; 0 when every line succeeds, 1 at the
/// first failing line (or a line that did not end in time), which is named on `err` with the
/// reason. The messages answered before the script starts are printed as well when
/// `printEarlier` (those of the files the command line opened: "déjà ouvert...").
int RunScript(CadWindow& window, const std::string& file, tvk::ui::ScriptedMessageService& messages, std::ostream& err,
              bool printEarlier = false);

}  // namespace tvk::cadhost
