// Text printing to a PDF printer: pages of the lines a page holds, never an empty page, the
// footer's date at a fixed clock, tabs as blanks, the message of a printer that cannot start.
#include "addin/ui/controls/print_text.h"
#include "platform/tests/qt_test_app.h"
#include "platform/ui/message_service.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>

using namespace torvik_10102006;

namespace {

// Pages of a PDF file: its page objects.
int PdfPages(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray bytes = file.readAll();
  return static_cast<int>(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

// Printing without the dialog goes to a PDF file; the clock is fixed.
class PdfPrinting : public ::testing::Test {
 protected:
  void SetUp() override
  {
    previousPrinter = CPrintText::SetDefaultPrinter([this](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(file);
    });
    previousClock = CPrintText::SetClock([] { return QDateTime(QDate(2024, 2, 29), QTime(9, 7)); });
  }
  void TearDown() override
  {
    CPrintText::SetDefaultPrinter(previousPrinter);
    CPrintText::SetClock(previousClock);
  }
  static std::wstring Lines(int n)
  {
    std::wstring text;
    for (int i = 0; i < n; ++i) text += L"ligne " + std::to_wstring(i + 1) + L"\n";
    return text;
  }

  QString file = "printed.pdf";
  CPrintText::DefaultPrinter previousPrinter;
  CPrintText::Clock previousClock;
};

}  // namespace

TEST_F(PdfPrinting, PagesHoldTheLinesBetweenTheTopAndTheRule)
{
  CPrintText printer(L"four-bar");
  ASSERT_TRUE(printer.Print(L"une ligne", nullptr, false));
  EXPECT_EQ(printer.GetPageCount(), 1);
  EXPECT_EQ(PdfPages(file), 1);
  // n lines a page: y runs from the top by the line height until it passes the limit.
  const int h = printer.GetLineHeight();
  ASSERT_GT(h, 0);
  const int n = (printer.GetTextLimit() - printer.GetTop()) / h + 1;
  ASSERT_GT(n, 10);
  struct Case {
    int lines, pages;
  };
  for (const Case& c : {Case{n, 1}, Case{n + 1, 2}, Case{2 * n, 2}, Case{2 * n + 1, 3}}) {
    ASSERT_TRUE(printer.Print(Lines(c.lines), nullptr, false)) << c.lines;
    EXPECT_EQ(printer.GetPageCount(), c.pages) << c.lines;
    EXPECT_EQ(PdfPages(file), c.pages) << c.lines;
  }
  EXPECT_EQ(printer.GetLastFooterDate(), QString::fromUtf8("Jeudi, 29 Février 2024 à 9 h 7 min"));
}

TEST(PrintText, LinesSplitAtLineFeedsWithTabsAsFourBlanks)
{
  struct Case {
    const wchar_t* text;
    std::vector<QString> lines;
  };
  for (const Case& c : {Case{L"a\tb", {"a    b"}}, Case{L"a\n", {"a"}}, Case{L"a\n\nb", {"a", "", "b"}}, Case{L"", {}}}) {
    EXPECT_EQ(CPrintText::SplitLines(c.text), c.lines);
  }
  struct Date {
    QDateTime time;
    const char* text;
  };
  for (const Date& d : {Date{QDateTime(QDate(2024, 2, 29), QTime(9, 7)), "Jeudi, 29 Février 2024 à 9 h 7 min"},
                        Date{QDateTime(QDate(2023, 12, 31), QTime(23, 59)), "Dimanche, 31 Décembre 2023 à 23 h 59 min"},
                        Date{QDateTime(QDate(2024, 8, 3), QTime(0, 0)), "Samedi, 3 Août 2024 à 0 h 0 min"}}) {
    EXPECT_EQ(CPrintText::FormatDate(d.time), QString::fromUtf8(d.text));
  }
}

TEST_F(PdfPrinting, APrinterThatCannotStartIsReportedAndACancelledDialogPrintsNothing)
{
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto previous = tvk::ui::SetMessageService(messages);
  file = "/nonexistent-folder/printed.pdf";
  CPrintText printer(L"four-bar");
  EXPECT_FALSE(printer.Print(L"une ligne", nullptr, false));
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, CPrintText::kPrinterError);
  auto previousDialog = CPrintText::SetPrintDialog([](QPrinter&, QWidget*) { return false; });
  EXPECT_FALSE(printer.Print(L"une ligne", nullptr, true));
  EXPECT_EQ(messages->Messages().size(), 1u);
  CPrintText::SetPrintDialog(previousDialog);
  tvk::ui::SetMessageService(previous);
}

// The logo: the layout's logo argument, SetLogo, and DrawLogo drawing the bitmap at its
// height with the width in proportion (a 20 x 10 picture drawn 30 high is 60 wide); a bitmap
// that cannot be loaded draws nothing.
TEST(PrintText, TheLogoIsDrawnAtItsHeightWithItsProportions)
{
  CPrintText printer(L"Mécanisme");
  EXPECT_EQ(printer.GetLogo(), 0);
  printer.SetLayout(L"Mécanisme", 3, 15, CPrintText::kRule, true, 7);
  EXPECT_EQ(printer.GetLogo(), 7);
  printer.SetLogo(8);
  EXPECT_EQ(printer.GetLogo(), 8);
  EXPECT_EQ(CPrintText(L"T", 3, 15, CPrintText::kRule, true, 9).GetLogo(), 9);

  auto previous = CPrintText::SetLogoLoader([](int id) {
    if (id != 7) return QPixmap();
    QPixmap picture(20, 10);
    picture.fill(Qt::red);
    return picture;
  });
  QImage page(200, 100, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    EXPECT_TRUE(printer.DrawLogo(painter, 7, 10, 20, 30));
    EXPECT_FALSE(printer.DrawLogo(painter, 5, 100, 20, 30));
    EXPECT_FALSE(printer.DrawLogo(painter, 7, 100, 20, 0));
  }
  CPrintText::SetLogoLoader(previous);
  struct Case {
    const char* what;
    QPoint at;
    QColor colour;
  };
  for (const Case& c : {Case{"top left", {10, 20}, Qt::red}, Case{"bottom right", {69, 49}, Qt::red},
                        Case{"right of it", {70, 20}, Qt::white}, Case{"below it", {10, 50}, Qt::white},
                        Case{"the unknown bitmap's place", {110, 30}, Qt::white}}) {
    EXPECT_EQ(page.pixelColor(c.at), c.colour) << c.what;
  }
}
