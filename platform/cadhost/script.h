// The script driver of the CAD program: one command per line, run in order on the window.
//   open FILE | new | close | save [FILE] | addin LIBRARY | quit
//   select COMPONENT#ENTITY [append]   select FEATURE [append]   click X Y [ctrl]   clear
//   menu Menu>Item (texts without "&")  key KEY (a shortcut, "Delete")  tab TITLE (an add-in's tab)
//   rename OLD NEW | move COMPONENT DX DY DZ [RZ] | suppress|unsuppress|hide|show COMPONENT
//   configuration NAME | rebuild | view front|top|right|iso|fit | display shaded|wireframe
//   orbit DX DY | pan DX DY (as a mouse drag, pixels) | zoom FACTOR
//   answer ok|yes|no|cancel (the next message box) | capture FILE.png | capture-window FILE.png
//   menus FILE (menus with their states, "-" for standard output)
//   trees FILE (the items of the trees in the add-ins' tabs, bold ones marked " *")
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

/// Runs a script file; 0 when every line succeeds, 1 at the first failing line, which is
/// named on `err` with the reason.
int RunScript(CadWindow& window, const std::string& file, tvk::ui::ScriptedMessageService& messages, std::ostream& err);

}  // namespace tvk::cadhost
