// Qt's own texts in French: the standard dialogs' and buttons' words ("Regarder dans :",
// "Nom de fichier :", "Enregistrer", "Annuler"...) come from Qt's translation catalogue
// "qtbase_fr", which the package qt6-translations-l10n installs (scripts/setup.sh); the file
// dialogs' type and date columns, which it leaves to the system, are made French here. Part
// of tvkplatform_ui.
#pragma once

#include <QDateTime>
#include <QString>

#include <string>

namespace tvk::ui {

/// Installs Qt's French catalogue in the application (needs a QCoreApplication), once; the
/// programs call it right after creating their application object. Every file dialog drawn
/// by Qt then shows its type column in French ("Dossier", "Fichier crb") and its dates as
/// `FrenchDate` writes them, in a date column wide enough for them and its header. Returns
/// an empty text when the catalogue is installed, else a message naming the catalogue that
/// could not be read (the program then runs with Qt's English words).
std::string InstallQtFrench();

/// Makes the C library write and read numbers with a decimal point ("%lf" gives "0.027778")
/// whatever LANG or LC_ALL say: QApplication takes the numeric rules from the environment,
/// and every number the programs write, show or read follows the point formats. The
/// programs call it right after creating their application object; the rest of the locale
/// (texts, dates) is kept.
void KeepPointDecimals();

/// A file's date as the French file lists write it: "17/12/2026 02:06"; empty when invalid.
QString FrenchDate(const QDateTime& when);

}  // namespace tvk::ui
