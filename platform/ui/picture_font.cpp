// The pinned picture fonts: DejaVu's files loaded by path, the families drawings name put
// over to them through Qt's substitution table, which Qt consults before the system's own
// choice of a replacement, and fontconfig's rules replaced by the project's own.
#include "platform/ui/picture_font.h"

#include <fontconfig/fontconfig.h>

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

/// The fontconfig rules pictures are drawn under. Qt asks fontconfig how to render every font,
/// its own files included (antialiasing, hinting, sub-pixel order, LCD filter), and which
/// installed font draws a character a font lacks. The machine's rules answer differently where
/// other font packages brought rules of their own or another hinting was chosen at install, so
/// pictures are drawn under these alone: the DejaVu folder as the only fonts, grey antialiasing
/// with slight hinting, and DejaVu's own rule of no hinting below 7.5 pixels.
constexpr const char* kPictureFontConfig = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <match target="pattern">
    <edit name="family" mode="append_last"><string>DejaVu Sans</string></edit>
  </match>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
  <match target="font">
    <test name="family" compare="contains"><string>DejaVu</string></test>
    <test name="pixelsize" compare="less"><double>7.5</double></test>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
)";

/// Makes the rules above fontconfig's current configuration, once. Empty when done.
std::string UsePictureFontConfig()
{
    static std::string outcome = [] {
        FcConfig* config = FcConfigCreate();
        if (config == nullptr) return std::string("fontconfig cannot make a configuration");
        const auto* text = reinterpret_cast<const FcChar8*>(kPictureFontConfig);
        if (!FcConfigParseAndLoadFromMemory(config, text, FcTrue) || !FcConfigBuildFonts(config)) {
            FcConfigDestroy(config);
            return std::string("fontconfig refuses the picture fonts' configuration");
        }
        const bool current = FcConfigSetCurrent(config);
        FcConfigDestroy(config);  // fontconfig holds its own reference to its current one
        return current ? std::string() : std::string("fontconfig cannot use the picture fonts' configuration");
    }();
    return outcome;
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
    if (std::string refused = UsePictureFontConfig(); !refused.empty()) return refused;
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
