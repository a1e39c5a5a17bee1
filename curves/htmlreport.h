// HTML reports of curves: a report file (title block, table of values and extremes) and
// chart pages showing a chart as a PNG image, in the report's folder. Pages are written in
// Windows-1252 with CR LF; characters the code page lacks become character references, and
// every text that comes from curves or the user is escaped, so it always shows as text.
#pragma once

#include "platform/files/replacing_file.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace curvano {

/// The e-mail address behind the report's logo, and the maker's notice of its last paragraph
/// (the maker's name, then the notice in smaller type).
inline constexpr const wchar_t* kSupportMail = L"support@torvik.org";
inline constexpr const wchar_t* kMakerName = L"Torvik";
inline constexpr const wchar_t* kMakerNotice = L" - analyse de mécanismes";
/// The folder of the images, inside the report folder.
inline constexpr const wchar_t* kImagesFolder = L"images";
/// Size of the chart images.
inline constexpr int kChartImageWidth = 540, kChartImageHeight = 480;

/// Text with &, <, >, " and ' as character entities.
std::wstring EscapeHtml(const std::wstring& text);
/// Windows-1252 bytes of the text, other characters as "&#N;", each "\n" as CR LF.
std::string HtmlBytes(const std::wstring& text);
/// The folder of a path (what precedes its last '/'; "." without one) and its base name (no
/// folder, no extension).
std::wstring FolderOf(const std::wstring& path);
std::wstring BaseNameOf(const std::wstring& path);
/// A number n (drawn at random) such that no chart page "C<n+i>.htm" nor image
/// "images/C<n+i>.png" exists in the folder for i below count.
unsigned FreeChartNumber(const std::wstring& folder, unsigned count);
/// "Impossible de créer le fichier HTML !!!" with the report's file and what failed (the file
/// that could not be written and the system's reason), for the user.
std::wstring ReportFailureText(const std::wstring& report, const std::wstring& failure);

/// The logo of the reports, drawn by the program.
QImage ReportLogo();

}  // namespace curvano

/// One report file being written: Begin, WriteTableHead, rows, EndTable, End, then Show.
class CHtmlReport {
 public:
  /// The report at path + ".htm" (at path itself when it ends in ".htm" or ".html"); the
  /// browser window the page asks for is width x height.
  explicit CHtmlReport(const std::wstring& path, int width = 800, int height = 600);
  virtual ~CHtmlReport();
  CHtmlReport(const CHtmlReport&) = delete;
  CHtmlReport& operator=(const CHtmlReport&) = delete;

  /// Creates the images folder and the logo (once), opens the report and writes its head
  /// and title block (title shown as "Mécanisme : %s", then the lines that are not empty).
  /// 0 when the report file cannot be created.
  int Begin(const std::wstring& title, const std::wstring& folder, const std::wstring& line1,
            const std::wstring& line2, const std::wstring& line3);
  /// The table and its heading row; links has one entry per heading (empty: no link).
  /// Headings are text; width is the table's width in pixels.
  void WriteTableHead(const std::vector<std::wstring>& headings, const std::vector<std::wstring>& links,
                      unsigned width);
  /// One row; cells are markup (numbers, "<b>...</b>"), one per column (missing ones empty).
  void WriteRow(const std::vector<std::wstring>& cells);
  void EndTable();
  /// The closing part, then the report put in place of any earlier file of its name; false,
  /// the earlier file kept, when anything could not be written. A report never put in place
  /// removes, as it goes, the logo and the (empty) images folder that Begin made for it.
  bool End();
  /// After a failure of Begin or End, the file that could not be written and the system's
  /// reason ("FILE : REASON"); empty otherwise.
  const std::wstring& Failure() const { return m_failure; }
  /// Opens the report in the browser, its path as one argument; true when it started.
  bool Show() const;

  const std::wstring& GetPath() const { return m_path; }
  /// "le %02d-%02d-%04d à %02dh %02dmin %02dsec" of the current local time.
  static std::wstring FormatDate();

 private:
  void Put(const std::wstring& markup);
  void Fail(const std::string& reason);
  /// What Begin made for a report never put in place: the logo, the images folder left empty.
  void RemoveWhatBeginMade();

  int m_width;
  int m_height;
  std::int64_t m_columns = 0;
  std::unique_ptr<tvk::ReplacingFile> m_file;
  std::filesystem::path m_madeImages;  ///< the images folder Begin made (empty: it was there)
  std::filesystem::path m_madeLogo;    ///< the logo Begin wrote (empty: it was there)
  bool m_failed = false;
  std::wstring m_failure;
  std::wstring m_path;
  std::wstring m_headingBackground = L"#C0C0C0";
  std::wstring m_cellBackground = L"#FFFFFF";
  std::wstring m_folder;
  std::wstring m_title;
  std::wstring m_tableFont = L"MS Sans Serif";
  std::wstring m_titleFont = L"Comic Sans MS";
  std::wstring m_lines[3];
  std::vector<std::string> m_browser;
};

/// A chart page: the chart's image under images/ and a page showing it.
class CHtmlCurve {
 public:
  CHtmlCurve(const std::wstring& title, int width, int height);
  virtual ~CHtmlCurve();
  /// Saves the image as images/<base>.png in the folder and writes <base>.htm, each whole;
  /// false, neither left, when either cannot be written (Failure() says which and why).
  bool Write(const std::wstring& folder, const std::wstring& baseName, const QImage& image);
  /// Removes the page <base>.htm and its image (a report that failed after them).
  static void Remove(const std::wstring& folder, const std::wstring& baseName);
  const std::wstring& Failure() const { return m_failure; }

 private:
  std::wstring m_failure;
  std::wstring m_title;
  int m_width;
  int m_height;
};
