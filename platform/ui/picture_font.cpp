// The pinned picture fonts: DejaVu's files loaded by path, and the families drawings name
// put over to them through Qt's substitution table, which Qt consults before the system's
// own choice of a replacement.
#include "platform/ui/picture_font.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <map>

namespace tvk::ui {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

/// The family each file loaded so far brought, by path.
std::map<std::string, QString>& LoadedFamilies()
{
    static std::map<std::string, QString> loaded;
    return loaded;
}

}  // namespace

const std::vector<PictureFontFile>& PictureFontFiles()
{
    static const std::vector<std::string> sans = {"Arial", "Helvetica", "Sans Serif", "sans-serif",
                                                  "SansSerif"};
    static const std::vector<std::string> mono = {"Courier", "Courier New", "Monospace",
                                                  "monospace"};
    static const std::string dir = kDejaVu;
    static const std::vector<PictureFontFile> files = {
        {dir + "DejaVuSans.ttf", sans},
        {dir + "DejaVuSans-Bold.ttf", sans},
        {dir + "DejaVuSans-Oblique.ttf", sans},
        {dir + "DejaVuSans-BoldOblique.ttf", sans},
        {dir + "DejaVuSansMono.ttf", mono},
        {dir + "DejaVuSansMono-Bold.ttf", mono},
    };
    return files;
}

std::string PinPictureFont(const std::vector<PictureFontFile>& files)
{
    if (QGuiApplication::instance() == nullptr)
        return "the picture fonts need the application object";
    auto& loaded = LoadedFamilies();
    std::vector<QString> families;
    for (const PictureFontFile& file : files) {
        auto known = loaded.find(file.path);
        if (known == loaded.end()) {
            const QString path = QString::fromStdString(file.path);
            if (!QFile::exists(path))
                return "the font file " + file.path +
                       " is missing (scripts/setup.sh installs the DejaVu fonts)";
            const int id = QFontDatabase::addApplicationFont(path);
            const QStringList names =
                id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (names.isEmpty()) return "the font file " + file.path + " cannot be loaded";
            known = loaded.emplace(file.path, names.front()).first;
        }
        families.push_back(known->second);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        for (const std::string& name : files[i].standsFor) {
            const QString family = QString::fromStdString(name);
            QFont::removeSubstitutions(family);
            QFont::insertSubstitution(family, families[i]);
        }
    }
    if (!families.empty()) {
        QFont font = QGuiApplication::font();
        font.setFamily(families.front());
        QGuiApplication::setFont(font);
    }
    return {};
}

}  // namespace tvk::ui
