// The pinned picture fonts: once pinned, the families drawings name come out in DejaVu's
// files, in each style, and the application's font keeps its size; a font file that cannot
// be loaded fails a picture fixture with the file's name.
#include "platform/tests/picture_font.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "picture_font_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct Face {
    const char* requested;
    bool bold;
    bool italic;
    const char* family;
    const char* style;
};

TEST(PictureFont, TheFamiliesDrawingsNameComeOutInThePinnedFiles)
{
    App();
    const qreal size = QApplication::font().pointSizeF();
    ASSERT_EQ(tvk::ui::PinPictureFont(), "");
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(QApplication::font().pointSizeF(), size);

    const Face faces[] = {
        {"Arial", false, false, "DejaVu Sans", "Book"},
        {"Arial", true, false, "DejaVu Sans", "Bold"},
        {"sans-serif", false, true, "DejaVu Sans", "Oblique"},
        {"Sans Serif", true, true, "DejaVu Sans", "Bold Oblique"},
        {"Helvetica", false, false, "DejaVu Sans", "Book"},
        {"DejaVu Sans", false, false, "DejaVu Sans", "Book"},
        {"monospace", false, false, "DejaVu Sans Mono", "Book"},
        {"Courier", true, false, "DejaVu Sans Mono", "Bold"},
    };
    for (const Face& face : faces) {
        QFont font{QString::fromLatin1(face.requested)};
        font.setBold(face.bold);
        font.setItalic(face.italic);
        const QFontInfo info(font);
        EXPECT_EQ(info.family().toStdString(), face.family) << face.requested;
        EXPECT_EQ(info.styleName().toStdString(), face.style) << face.requested;
    }
    // Pinning again loads nothing twice and changes nothing.
    EXPECT_EQ(tvk::ui::PinPictureFont(), "");
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("DejaVu Sans"));
}

TEST(PictureFont, AFixtureWhoseFontFileCannotBeLoadedFailsNamingTheFile)
{
    App();
    EXPECT_NONFATAL_FAILURE(tvk_test::PinPictureFont({{"/nonexistent/NoSuchFont.ttf", {"Arial"}}}),
                            "/nonexistent/NoSuchFont.ttf");
    // A file that is there but holds no font.
    EXPECT_NONFATAL_FAILURE(
        tvk_test::PinPictureFont({{TORVIK_SOURCE_DIR "/platform/tests/picture_font_test.cpp", {"Arial"}}}),
        "platform/tests/picture_font_test.cpp cannot be loaded");
}

}  // namespace
