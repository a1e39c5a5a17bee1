// Printing of a plain text: one printed line per line of the text, a rule across the bottom
// of the text area, and on every page a footer with the date and time of printing and the
// title with the page number.
#pragma once

#include <QDateTime>
#include <QPixmap>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

namespace torvik_10102006 {

/// Prints texts on a printer. The print dialog and the clock are seams: tests answer the
/// dialog (and choose a PDF file as the printer) and fix the time of the footer.
class CPrintText {
 public:
  /// The print dialog: true when the user chose to print (the printer is set up).
  using PrintDialog = std::function<bool(QPrinter& printer, QWidget* parent)>;
  /// The time of printing.
  using Clock = std::function<QDateTime()>;
  /// The printer used without the dialog (the default printer).
  using DefaultPrinter = std::function<void(QPrinter& printer)>;

  /// Frame styles: the page decoration drawn when a page starts.
  enum FrameStyle : int { kFrame = 1, kTopAndRule = 2, kTopLine = 3, kRule = 4 };

  /// The message shown when the printer cannot start the document.
  static const wchar_t* const kPrinterError;

  /// The picture of a logo's bitmap identifier (a null picture when there is none).
  using LogoLoader = std::function<QPixmap(int id)>;

  explicit CPrintText(const std::wstring& title);
  CPrintText(const std::wstring& title, int leftMargin, int topMargin, int frameStyle, bool footer, int logo = 0);
  virtual ~CPrintText();

  virtual void SetLayout(const std::wstring& title, int leftMargin, int topMargin, int frameStyle, bool footer,
                         int logo = 0);
  void SetFrameStyle(int style) { m_frameStyle = style; }
  /// The logo's bitmap identifier (0: no logo).
  void SetLogo(int id) { m_logo = id; }
  int GetLogo() const { return m_logo; }
  /// Draws the bitmap of that identifier at (x, y), `height` pixels high and as wide as its
  /// proportions make it; false (nothing drawn) when it cannot be loaded or the height is not
  /// positive.
  virtual bool DrawLogo(QPainter& painter, int id, int x, int y, int height);
  /// Replaces the loader of the logos' bitmaps (by default the add-in's own pictures);
  /// the previous one. Null restores the default.
  static LogoLoader SetLogoLoader(LogoLoader loader);

  /// Prints the text: with `ask`, after the print dialog (owned by `parent`) was accepted;
  /// without, on the default printer. True when a document was sent; false when the dialog
  /// was cancelled or the document could not start (then the message above is shown).
  bool Print(const std::wstring& text, QWidget* parent, bool ask);
  /// Prints a text file line by line; false when it cannot be read.
  bool PrintFile(const std::wstring& path, QWidget* parent, bool ask);

  /// Replaces the process's print dialog, default printer and clock; the previous ones.
  static PrintDialog SetPrintDialog(PrintDialog dialog);
  static DefaultPrinter SetDefaultPrinter(DefaultPrinter printer);
  static Clock SetClock(Clock clock);

  /// The lines printed for a text: split at line feeds (a final one makes no empty line),
  /// each tab as four blanks.
  static std::vector<QString> SplitLines(const std::wstring& text);
  /// "%s, %d %s %d à %d h %d min" with the French weekday and month names.
  static QString FormatDate(const QDateTime& time);

  /// What the last print laid out: pages, line height, top of the text, text limit (pixels).
  int GetPageCount() const { return m_pages; }
  int GetLineHeight() const { return m_lineHeight; }
  int GetTop() const { return m_top; }
  int GetTextLimit() const { return m_limit; }
  /// The date text of the last footer printed.
  const QString& GetLastFooterDate() const { return m_lastDate; }

 protected:
  /// Ends a page: the footer (when on), then the position back to the top.
  virtual void FinishPage(QPainter& painter, QPrinter& printer, int& y);

 private:
  bool PrintOn(QPrinter& printer, const std::wstring& text);
  void StartPage(QPainter& painter);

  std::wstring m_title;
  int m_logo = 0;
  int m_leftMargin = 3;
  int m_topMargin = 15;
  double m_pixelsPerMm = 0;
  int m_frameStyle = kRule;
  bool m_footer = true;
  // The page's layout while printing.
  int m_x0 = 0, m_right = 0, m_bottom = 0, m_page = 1;
  int m_pages = 0, m_lineHeight = 0, m_top = 0, m_limit = 0;
  QString m_lastDate;
};

}  // namespace torvik_10102006
