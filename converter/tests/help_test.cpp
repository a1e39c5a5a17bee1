// The help box: the built-in French page with the version, the error page for a page that
// cannot be found, a long page kept within the screen height less 80 pixels, and F1 in the
// converter's window opening it.
#include "converter/helpdlg.h"
#include "converter/parluxdlg.h"

#include "parlux_test_util.h"
#include "platform/tests/layout_check.h"
#include "shared/pictures/pictures.h"

#include <QStyle>
#include <QGuiApplication>
#include <QLabel>
#include <QToolButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using parlux_test::App;

// The help box and the about box as they open, with the pinned fonts: no text cut or elided,
// no control over another.
TEST(HelpBox, TheHelpAndTheAboutBoxCanBeRead) {
  App();
  CRtfHelpDlg help(nullptr, CRtfHelpDlg::kParluxHelpPage);
  help.SetCaption(QStringLiteral("Aide Vuvedud"));
  CAboutDlg about;
  for (QDialog* dialog : {static_cast<QDialog*>(&help), static_cast<QDialog*>(&about)}) {
    const std::vector<std::string> faults = tvk_test::ShownLayoutFaults(*dialog);
    EXPECT_TRUE(faults.empty()) << dialog->windowTitle().toStdString() << ":\n" << tvk_test::JoinFaults(faults);
  }
}

QImage Shown(const QIcon& icon, int size) { return icon.pixmap(size, size).toImage(); }
QImage Parlux(int id, int size) { return pictures::Bitmap(pictures::PictureOwner::Parlux, id, size).toImage(); }

// The converter's window and its about box take the program icon 128, the help box icon 144,
// big and small; the buttons their icons with the hand cursor, the headings the check images.
TEST(HelpBox, EachWindowAndButtonShowsItsIcon) {
  App();
  CParluxDlg window;
  CRtfHelpDlg help(nullptr, CRtfHelpDlg::kParluxHelpPage);
  CAboutDlg about;
  for (int size : {16, 32}) {
    EXPECT_EQ(Shown(window.windowIcon(), size), Parlux(128, size)) << size;
    EXPECT_EQ(Shown(about.windowIcon(), size), Parlux(128, size)) << size;
    EXPECT_EQ(Shown(help.windowIcon(), size), Parlux(144, size)) << size;
  }
  auto* aboutIcon = about.findChild<QLabel*>(QStringLiteral("128"));
  ASSERT_NE(aboutIcon, nullptr);
  EXPECT_EQ(aboutIcon->pixmap().toImage(), Parlux(128, 32));
  const struct {
    int control, icon, other;
  } buttons[] = {{1000, 138, 139}, {1003, 133, 134}, {9, 141, 144}, {1, 131, 130}, {1013, 148, 0}};
  for (const auto& b : buttons) {
    auto* button = window.findChild<QToolButton*>(QString::number(b.control));
    ASSERT_NE(button, nullptr) << b.control;
    EXPECT_EQ(button->icon().pixmap(32, 32, QIcon::Normal).toImage(), Parlux(b.icon, 32)) << b.control;
    if (b.other != 0) {
      EXPECT_EQ(button->icon().pixmap(32, 32, QIcon::Active).toImage(), Parlux(b.other, 32)) << b.control;
    }
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << b.control;
  }
}

TEST(HelpBox, TheBuiltInPageExplainsParluxInFrench) {
  App();
  CRtfHelpDlg help(nullptr, CRtfHelpDlg::kParluxHelpPage);
  help.SetCaption(QStringLiteral("Aide Vuvedud"));
  help.show();
  const QString text = help.Browser()->toPlainText();
  EXPECT_TRUE(text.contains("Parlux 1.0.0.4"));
  for (const char* words : {"Feuille de calcul", "ligne vide", "abscisses", "ordonnées",
                            "fichier courbe", "titre"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words;
  EXPECT_TRUE(help.Browser()->isReadOnly());
  EXPECT_EQ(help.windowTitle(), "Aide Vuvedud");
}

// The help page laid out as at the first probe, half-way between 100 pixels and the screen's
// width: no wider than that (a box as wide as the screen was a strip of few lines).
TEST(HelpBox, TheHelpPageKeepsTheProportionsOfHalfTheScreen) {
  App();
  CRtfHelpDlg help(nullptr, CRtfHelpDlg::kParluxHelpPage);
  help.show();
  const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
  const int half = (100 + screenWidth) / 2;
  const int frameAndBar = 2 * help.Browser()->frameWidth() + help.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  EXPECT_LE(help.Browser()->width(), half + frameAndBar);
  EXPECT_GT(help.Browser()->width(), half / 2);
  // PARLUX_HELP_PICTURE=file.png keeps a picture of the box, to look at on screens of other
  // sizes (QT_QPA_PLATFORM=xcb under xvfb-run -s "-screen 0 1920x1080x24").
  if (const char* picture = std::getenv("PARLUX_HELP_PICTURE")) help.grab().save(QString::fromLocal8Bit(picture));
}

TEST(HelpBox, APageThatCannotBeFoundShowsTheErrorPage) {
  App();
  const std::pair<int, const char*> cases[] = {
      {999, "Failed to load the help page 999 built into the program, check your code!"},
      {0, "no help page ID set in constructor AND no HTML text supplied, check your code!"}};
  for (const auto& [id, line] : cases) {
    CRtfHelpDlg help(nullptr, id);
    help.show();
    const QString text = help.Browser()->toPlainText();
    EXPECT_TRUE(text.startsWith("HelpDialog Internal Error")) << id;
    EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << id;
  }
}

TEST(HelpBox, ALongPageIsCappedAtTheScreenHeightLess80AndScrolls) {
  App();
  QString html;
  for (int i = 0; i < 400; ++i) html += QStringLiteral("<p>Ligne %1 de la page.</p>").arg(i);
  CRtfHelpDlg help(nullptr, 0);
  help.SetHtml(html);
  help.show();
  const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
  EXPECT_LE(help.Browser()->height(), screenHeight - 80);
  EXPECT_GT(help.Browser()->height(), screenHeight / 2);
  EXPECT_GT(help.Browser()->verticalScrollBar()->maximum(), 0);
}

TEST(HelpBox, AShortPageIsSizedToItsText) {
  App();
  CRtfHelpDlg help(nullptr, 0);
  help.SetHtml(QStringLiteral("<p>Court.</p>"));
  help.show();
  EXPECT_LT(help.Browser()->height(), 100);
  EXPECT_LT(help.Browser()->width(), 300);
  EXPECT_EQ(help.Browser()->verticalScrollBar()->maximum(), 0);
}

TEST(HelpBox, FOneInTheConverterOpensItsHelpBox) {
  App();
  CParluxDlg dialog;
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QString shown;
  QTimer::singleShot(0, [&shown] {
    if (auto* box = dynamic_cast<CRtfHelpDlg*>(QApplication::activeModalWidget())) {
      shown = box->windowTitle();
      box->reject();
    }
  });
  QTest::keyClick(&dialog, Qt::Key_F1);
  EXPECT_EQ(shown, QStringLiteral("Aide Vuvedud"));
}

}  // namespace
