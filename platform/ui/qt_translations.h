// Qt's own texts in French: the standard dialogs' and buttons' words ("Regarder dans :",
// "Nom de fichier :", "Enregistrer", "Annuler"...) come from Qt's translation catalogue
// "qtbase_fr", which the package qt6-translations-l10n installs (scripts/setup.sh). Part of
// tvkplatform_ui.
#pragma once

#include <string>

namespace tvk::ui {

/// Installs Qt's French catalogue in the application (needs a QCoreApplication), once; the
/// programs call it right after creating their application object. Returns an empty text
/// when it is installed, else a message naming the catalogue that could not be read (the
/// program then runs with Qt's English words).
std::string InstallQtFrench();

}  // namespace tvk::ui
