// Text printing on a QPrinter: pages of lines between the top margin and the rule, the frame
// style's decoration and the footer with the date and the page number.
#include "addin/ui/controls/print_text.h"

#include "addin/ui/dialog_icons.h"
#include "platform/ui/message_service.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextStream>

#include <cmath>

namespace torvik_10102006 {

const wchar_t* const CPrintText::kPrinterError = L"Veuillez vérifier l'état de l'imprimante, s.v.p. !";

namespace {

// Sunday comes first because FormatDate indexes with dayOfWeek() % 7, and Qt numbers Monday 1 to
// Sunday 7, so 7 becomes 0.
const char* const kWeekdays[] = {"Dimanche", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"};
const char* const kMonths[] = {"Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet",
                               "Août", "Septembre", "Octobre", "Novembre", "Décembre"};

// The hook lives in a function-local static, built on first use and returned by reference, so that
// SetPrintDialog can replace it for every later Print.
CPrintText::PrintDialog& DialogSlot()
{
  static CPrintText::PrintDialog dialog = [](QPrinter& printer, QWidget* parent) {
    QPrintDialog box(&printer, parent);
    // No print to file, selection or page range.
    box.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    return box.exec() == QDialog::Accepted;
  };
  return dialog;
}

CPrintText::DefaultPrinter& DefaultPrinterSlot()
{
  // The default does nothing, which leaves the printer as Print constructed it.
  static CPrintText::DefaultPrinter printer = [](QPrinter&) {};
  return printer;
}

CPrintText::Clock& ClockSlot()
{
  static CPrintText::Clock clock = [] { return QDateTime::currentDateTime(); };
  return clock;
}

QPixmap DefaultLogo(int id) { return DialogIcon(id).pixmap(64, 64); }

CPrintText::LogoLoader& LogoSlot()
{
  static CPrintText::LogoLoader loader = DefaultLogo;
  return loader;
}

}  // namespace

CPrintText::LogoLoader CPrintText::SetLogoLoader(LogoLoader loader)
{
  LogoLoader previous = std::move(LogoSlot());
  // A null loader puts DefaultLogo back, so DrawLogo finds a callable loader in the slot.
  LogoSlot() = loader ? std::move(loader) : LogoLoader(DefaultLogo);
  return previous;
}

bool CPrintText::DrawLogo(QPainter& painter, int id, int x, int y, int height)
{
  if (height <= 0) return false;
  const QPixmap picture = LogoSlot()(id);
  if (picture.isNull() || picture.height() <= 0) return false;
  // The width follows the picture's proportions: 64 x 32 drawn 100 high becomes 200 wide. The
  // product is taken in long long so that a large height cannot overflow int before the division.
  const int width = static_cast<int>(static_cast<long long>(picture.width()) * height / picture.height());
  painter.drawPixmap(QRect(x, y, width, height), picture);
  return true;
}

CPrintText::CPrintText(const std::wstring& title) { SetLayout(title, 3, 15, kRule, true); }

CPrintText::CPrintText(const std::wstring& title, int leftMargin, int topMargin, int frameStyle, bool footer, int logo)
{
  SetLayout(title, leftMargin, topMargin, frameStyle, footer, logo);
}

CPrintText::~CPrintText() = default;

// Both margins are in millimetres; PrintOn turns them into pixels once the printer's resolution is
// known.
void CPrintText::SetLayout(const std::wstring& title, int leftMargin, int topMargin, int frameStyle, bool footer,
                           int logo)
{
  m_logo = logo;
  m_title = title;
  m_leftMargin = leftMargin;
  m_topMargin = topMargin;
  m_frameStyle = frameStyle;
  m_footer = footer;
}

CPrintText::PrintDialog CPrintText::SetPrintDialog(PrintDialog dialog)
{
  PrintDialog previous = std::move(DialogSlot());
  DialogSlot() = std::move(dialog);
  return previous;
}

CPrintText::DefaultPrinter CPrintText::SetDefaultPrinter(DefaultPrinter printer)
{
  DefaultPrinter previous = std::move(DefaultPrinterSlot());
  DefaultPrinterSlot() = std::move(printer);
  return previous;
}

CPrintText::Clock CPrintText::SetClock(Clock clock)
{
  Clock previous = std::move(ClockSlot());
  ClockSlot() = std::move(clock);
  return previous;
}

std::vector<QString> CPrintText::SplitLines(const std::wstring& text)
{
  QStringList parts = QString::fromStdWString(text).split(QLatin1Char('\n'));
  // A final newline ends the last line and does not begin another: "a\nb\n" gives two lines,
  // "a\n\n" gives "a" and an empty one, and an empty text gives none.
  if (!parts.isEmpty() && parts.back().isEmpty()) parts.removeLast();
  std::vector<QString> lines;
  for (QString& line : parts) lines.push_back(line.replace(QLatin1Char('\t'), QStringLiteral("    ")));
  return lines;
}

QString CPrintText::FormatDate(const QDateTime& time)
{
  const QDate date = time.date();
  // Hours and minutes are not padded: 09:05 reads "9 h 5 min".
  return QString::fromUtf8("%1, %2 %3 %4 à %5 h %6 min")
      .arg(QString::fromUtf8(kWeekdays[date.dayOfWeek() % 7]))
      .arg(date.day())
      .arg(QString::fromUtf8(kMonths[date.month() - 1]))
      .arg(date.year())
      .arg(time.time().hour())
      .arg(time.time().minute());
}

bool CPrintText::Print(const std::wstring& text, QWidget* parent, bool ask)
{
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromStdWString(m_title));
  if (ask) {
    // Cancelling the dialog returns false before PrintOn runs, so nothing is sent to the printer
    // and no message is shown.
    if (!DialogSlot()(printer, parent)) return false;
  } else {
    DefaultPrinterSlot()(printer);
  }
  return PrintOn(printer, text);
}

bool CPrintText::PrintFile(const std::wstring& path, QWidget* parent, bool ask)
{
  QFile file(QString::fromStdWString(path));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  QTextStream in(&file);
  // readLine strips each line's ending and the loop adds "\n" back; the one after the last line is
  // dropped again by SplitLines.
  std::wstring text;
  while (!in.atEnd()) text += in.readLine().toStdWString() + L"\n";
  return Print(text, parent, ask);
}

bool CPrintText::PrintOn(QPrinter& printer, const std::wstring& text)
{
  // Reset before the painter begins, so a print that fails leaves a count of 0.
  m_pages = 0;
  QPainter painter;
  if (!painter.begin(&printer)) {
    tvk::ui::ShowMessage({kPrinterError, L"Torvik", tvk::ui::MessageIcon::Warning, tvk::ui::ButtonOk});
    return false;
  }
  // Pixels per millimetre: 4000 pixels over 200 mm give 20, so a 3 mm margin is 60 pixels. A
  // printer reporting no width falls back to 1 and avoids a division by zero.
  m_pixelsPerMm = printer.widthMM() > 0 ? static_cast<double>(printer.width()) / printer.widthMM() : 1.0;
  // Half a millimetre, truncated; a result of 0 still draws, since Qt treats it as a one-pixel
  // pen.
  painter.setPen(QPen(Qt::black, static_cast<int>(0.5 * m_pixelsPerMm)));
  m_x0 = static_cast<int>(m_leftMargin * m_pixelsPerMm);
  m_top = static_cast<int>(m_topMargin * m_pixelsPerMm);
  m_lineHeight = QFontMetrics(painter.font(), &printer).boundingRect(QStringLiteral("BRANO")).height();
  m_right = printer.width() - 1;
  // Room below the rule for a 2 mm gap and one line of footer. With 20 pixels per mm, a line
  // height of 100 and a page 6000 high, the footer takes 140, m_bottom is 5859 and m_limit 5659.
  const double footer = m_footer ? 2 * m_pixelsPerMm + m_lineHeight : 0;
  m_bottom = static_cast<int>(printer.height() - 1 - footer);
  m_limit = m_bottom - 2 * m_lineHeight;
  m_page = 1;
  int y = m_top;
  bool firstPage = true;
  for (const QString& line : SplitLines(text)) {
    // y at the top margin means that the current page holds no line yet. Pages are started only
    // when a line needs one, so an empty text draws no page and a text that exactly fills a page
    // adds no blank one. The painter's begin already opened the first sheet, hence newPage only
    // from the second on.
    if (y == m_top) {
      if (!firstPage) printer.newPage();
      firstPage = false;
      ++m_pages;
      StartPage(painter);
    }
    // drawText takes the baseline, so the ascent is added to make y the top of the line.
    painter.drawText(m_x0, y + painter.fontMetrics().ascent(), line);
    y += m_lineHeight;
    // Tested after drawing: a line starting exactly at m_limit is still printed and ends one line
    // height above m_bottom.
    if (y > m_limit) FinishPage(painter, printer, y);
  }
  // Closes a partly filled last page; a full one was already finished in the loop, which put y
  // back to the top.
  if (y != m_top) FinishPage(painter, printer, y);
  painter.end();
  return true;
}

void CPrintText::StartPage(QPainter& painter)
{
  const QPoint topLeft(0, 0), topRight(m_right, 0), bottomRight(m_right, m_bottom), bottomLeft(0, m_bottom);
  switch (m_frameStyle) {
    // A polyline does not close itself, so the first corner is repeated.
    case kFrame: painter.drawPolyline(QPolygon({topLeft, topRight, bottomRight, bottomLeft, topLeft})); break;
    case kTopAndRule:
      painter.drawLine(topLeft, topRight);
      painter.drawLine(bottomRight, bottomLeft);
      break;
    case kTopLine: painter.drawLine(topLeft, topRight); break;
    case kRule: painter.drawLine(bottomRight, bottomLeft); break;
    default: break;
  }
}

// Writes the footer if there is one, then puts y back to the top margin, which is what makes
// PrintOn start a new page for the next line.
void CPrintText::FinishPage(QPainter& painter, QPrinter&, int& y)
{
  if (m_footer) {
    const int footerY = static_cast<int>(2 * m_pixelsPerMm + m_bottom) + painter.fontMetrics().ascent();
    // The clock is read for each page, so m_lastDate keeps the text of the last footer drawn.
    m_lastDate = FormatDate(ClockSlot()());
    painter.drawText(m_x0 + static_cast<int>(5 * m_pixelsPerMm), footerY, m_lastDate);
    const QString page = QString::fromStdWString(m_title) + QStringLiteral(" - p. ") + QString::number(m_page++);
    // Moved left by its own width so that the page number ends at the right edge.
    painter.drawText(m_right - painter.fontMetrics().horizontalAdvance(page), footerY, page);
  }
  y = m_top;
}

}  // namespace torvik_10102006
