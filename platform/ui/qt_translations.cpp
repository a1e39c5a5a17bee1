// Qt's French catalogue, loaded from Qt's translations folder.
#include "platform/ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tvk::ui {

std::string InstallQtFrench()
{
    static QTranslator* installed = nullptr;
    if (installed != nullptr) return {};
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_fr"), folder)) {
        delete translator;
        return "cannot read Qt's French texts (qtbase_fr.qm in " + folder.toStdString() +
               "; package qt6-translations-l10n)";
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return {};
}

}  // namespace tvk::ui
