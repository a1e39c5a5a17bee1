// The HTML report writer, the chart pages and their images.
#include "curves/htmlreport.h"

#include "shared/pictures/pictures.h"

#include "curves/seams.h"
#include "curves/texts.h"
#include "platform/files/write_guard.h"
#include "platform/files/replacing_file.h"
#include "platform/process/process.h"
#include "platform/texts/encoding.h"
#include "platform/ui/picture_file.h"
#include "shared/pictures/pictures.h"
#include "shared/utility/regkey.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace curvano {

namespace {

std::wstring W(const char* utf8) { return tvk::Utf8ToWide(utf8); }

// Paths become UTF-8 bytes here, and FailureText decodes path.string() from UTF-8 again, so the
// two must keep to the same encoding.
std::filesystem::path FsPath(const std::wstring& path) { return std::filesystem::path(tvk::WideToUtf8(path)); }

// What the user reads under "Impossible de créer le fichier HTML !!!": the file and the reason.
std::wstring FailureText(const std::filesystem::path& path, const std::string& reason) {
  // Path and reason are joined as bytes and decoded together, so the reason must be UTF-8 too.
  // ReportFailureText relies on the path coming first.
  return tvk::Utf8ToWide(path.string() + " : " + reason);
}

// The error_code overload does not throw; a path whose state cannot be read counts as absent.
bool Exists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// The head of every page: declarations, title element and the window's script.
std::wstring PageHead(const std::wstring& title, int width, int height) {
  // The title comes in raw and is escaped here, so a caller must not escape it first. Width and
  // height only reach the script that resizes the window.
  return W("<html>\n<head>\n<meta http-equiv=\"Content-Language\" content=\"fr\">\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\n") +
         L"<title>" + EscapeHtml(title) + L"</title>\n</head>\n" +
         L"<script LANGUAGE=\"JavaScript\" FOR=\"window\" EVENT=\"onload()\">\n<!--\nwindow.moveTo(0,0)\n" +
         L"window.resizeTo(" + std::to_wstring(width) + L", " + std::to_wstring(height) + L")\n//-->\n</script>\n\n";
}

// The picture written whole in place of the file; empty when written, else "FILE : REASON".
std::wstring SavePng(const QImage& image, const std::filesystem::path& path) {
  std::string reason;
  return tvk::ui::WritePicture(image, path, &reason) ? std::wstring() : FailureText(path, reason);
}

// The report's file: the path itself when it already ends in ".htm" or ".html" (in any case),
// else the path with ".htm" added.
std::wstring ReportFilePath(const std::wstring& path) {
  for (const std::wstring extension : {L".htm", L".html"}) {
    // The size test keeps the subtraction from wrapping, which would make substr throw. For
    // "a.HTML" the last four characters "HTML" do not match ".htm", but the last five do match
    // ".html", so the path is kept; "a.txt" becomes "a.txt.htm".
    if (path.size() > extension.size() && FoldCase(path.substr(path.size() - extension.size())) == extension) return path;
  }
  return path + L".htm";
}

// The browser: the command of the store's "htmlfile\shell\open\command" when there is one
// (its "%1" placeholder dropped), else the desktop's opener.
std::vector<std::string> BrowserCommand() {
  std::wstring command;
  CKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, L"htmlfile\\shell\\open\\command")) key.GetStringValue(command, L"");
  std::vector<std::string> argv;
  for (const std::wstring& argument : tvk::process::SplitCommandLine(command)) {
    // Only an argument that is exactly "%1" is dropped, because Show appends the report's path as
    // the last argument. A command "viewer %1" leaves {"viewer"}.
    if (argument != L"%1" && !argument.empty()) argv.push_back(tvk::WideToUtf8(argument));
  }
  if (argv.empty()) argv.emplace_back("xdg-open");
  return argv;
}

}  // namespace

// One pass over the source characters, so the "&" of an entity just added is not escaped again:
// "a<b" gives "a&lt;b". Escaping a second time would show the entity itself, so each text must
// pass here once. Quotes are covered because the result also goes inside quoted attributes.
std::wstring EscapeHtml(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'"': out += L"&quot;"; break;
      case L'\'': out += L"&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string HtmlBytes(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    if (c == L'\n') {
      out += "\r\n";
      continue;
    }
    // Converted one character at a time with NUL as the substitute, so a NUL byte for a character
    // other than NUL means the code page lacks it. "é" becomes the single byte E9, while "α"
    // (U+03B1) becomes "&#945;".
    const std::string byte = tvk::WideToWindows1252(std::wstring_view(&c, 1), '\0');
    if (byte.size() == 1 && (byte[0] != '\0' || c == 0)) {
      out += byte;
    } else {
      out += "&#";
      out += std::to_string(static_cast<std::uint32_t>(c));
      out += ';';
    }
  }
  return out;
}

// "/a/r.htm" gives "/a", "/r.htm" gives "/" rather than an empty string, and "r.htm" gives ".".
std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  if (slash == std::wstring::npos) return L".";
  return slash == 0 ? L"/" : path.substr(0, slash);
}

std::wstring BaseNameOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind(L'.');
  // A dot in first place is part of the name, so ".htm" stays whole. Only the last extension goes:
  // "a.b.htm" gives "a.b", and "C12" is unchanged.
  if (dot != std::wstring::npos && dot > 0) name.resize(dot);
  return name;
}

// Starts at a random number and moves up by one until the whole run n to n + count - 1 is free.
// With count 2, an existing C8.htm rules out both 7 and 8. Nothing is reserved: the number is free
// only until someone writes those files.
unsigned FreeChartNumber(const std::wstring& folder, unsigned count) {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  auto n = static_cast<unsigned>(std::rand());
  const std::filesystem::path base = FsPath(folder);
  for (;; ++n) {
    bool free = true;
    for (unsigned i = 0; i < count && free; ++i) {
      std::string name = "C";
      name += std::to_string(n + i);
      // Page and image are both checked, since an image left without its page would otherwise be
      // overwritten.
      free = !Exists(base / (name + ".htm")) && !Exists(base / tvk::WideToUtf8(kImagesFolder) / (name + ".png"));
    }
    if (free) return n;
  }
}

// The report is named in every case. When the failure concerns another file, such as the logo or a
// chart page, its text follows after " : ".
std::wstring ReportFailureText(const std::wstring& report, const std::wstring& failure) {
  std::wstring text = Text(IDS_CANNOT_CREATE_HTML) + L"\n" + report;
  if (failure.empty()) return text;
  // A failure of the report file itself already starts with its name.
  return failure.compare(0, report.size(), report) == 0 ? Text(IDS_CANNOT_CREATE_HTML) + L"\n" + failure
                                                        : text + L" : " + failure;
}

QImage ReportLogo() {
  return pictures::Bitmap(pictures::PictureOwner::Curvano, 244).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace curvano

using curvano::EscapeHtml;
using curvano::W;

// --- CHtmlReport ----------------------------------------------------------------------------

CHtmlReport::CHtmlReport(const std::wstring& path, int width, int height)
    : m_width(width), m_height(height), m_path(curvano::ReportFilePath(path)), m_browser(curvano::BrowserCommand()) {}

// A report never put in place takes what Begin made for it along (after the chart pages
// written for it, which their writer removes first).
CHtmlReport::~CHtmlReport() { RemoveWhatBeginMade(); }

// Does nothing without an open file or after a first failed write, so callers can emit markup
// without checking each call; End reports the outcome. The markup goes out as given, so texts must
// be escaped before they get here.
void CHtmlReport::Put(const std::wstring& markup) {
  if (!m_file || m_failed) return;
  const std::string bytes = curvano::HtmlBytes(markup);
  if (!m_file->Write(bytes.data(), bytes.size())) Fail(m_file->Reason());
}

// The first failure is the one kept, as it names the cause. m_failed then stops further writing
// and keeps End from committing.
void CHtmlReport::Fail(const std::string& reason) {
  m_failed = true;
  if (m_failure.empty()) m_failure = curvano::FailureText(curvano::FsPath(m_path), reason);
}

// Prepares the folder and logo, then the file, then the page's opening. On a 0 return the
// destructor takes away what was made. Once the file is open the result is 1 even if a write
// fails; that failure surfaces in End. The folder must be the report's own, because the page
// refers to "images/Logo.png" relative to itself.
int CHtmlReport::Begin(const std::wstring& title, const std::wstring& folder, const std::wstring& line1,
                       const std::wstring& line2, const std::wstring& line3) {
  m_title = title;
  m_folder = folder;
  m_lines[0] = line1;
  m_lines[1] = line2;
  m_lines[2] = line3;
  const std::filesystem::path images = curvano::FsPath(folder) / tvk::WideToUtf8(curvano::kImagesFolder);
  std::error_code made;
  if (!curvano::Exists(images)) {
    // create_directories also returns false when the directory is already there, so only false
    // together with an error code is a failure.
    if (!std::filesystem::create_directories(images, made) && made) {
      m_failure = curvano::FailureText(images, tvk::FileErrorReason(made.value()));
      return 0;
    }
    // Recorded only when this call made the folder, so that cleaning up never touches one that was
    // there before.
    m_madeImages = images;
  }
  const std::filesystem::path logo = images / "Logo.png";
  if (!curvano::Exists(logo)) {
    m_failure = curvano::SavePng(curvano::ReportLogo(), logo);
    if (!m_failure.empty()) return 0;
    m_madeLogo = logo;
  }

  // Asked before the file is created. The refusal is already a complete message, so it is stored
  // as it is, without FailureText.
  if (std::wstring refusal = tvk::WriteRefusal(curvano::FsPath(m_path)); !refusal.empty()) {
    m_failure = refusal;
    return 0;
  }
  m_file = std::make_unique<tvk::ReplacingFile>(curvano::FsPath(m_path));
  if (!m_file->Create()) {
    Fail(m_file->Reason());
    // Without a file, later calls to Put do nothing and End returns false.
    m_file.reset();
    return 0;
  }
  // The window title is the report's base name; the title given to Begin appears only in the body.
  Put(curvano::PageHead(curvano::BaseNameOf(m_path), m_width, m_height));
  Put(L"<body>\n");
  Put(L"<div align=\"center\">\n<center>\n<table border=\"0\" width=\"650\">\n<tr>\n");
  Put(L"<td width=\"90\" align=\"left\"><a href=\"mailto:" + EscapeHtml(curvano::kSupportMail) +
      L"\"><img border=\"0\" src=\"images/Logo.png\" width=\"85\" height=\"100\" alt=\"Envoyer un E-mail au "
      L"support\"></a></td>\n");
  Put(L"<td width=\"560\" align=\"left\">\n");
  const std::wstring paragraph =
      L"<p align=\"center\" style=\"text-indent: 0; line-height: 100%; margin-left: 0; margin-right: 0; ";
  if (!m_title.empty()) {
    Put(paragraph + L"margin-top: 0; margin-bottom: 15\"><font size=\"4\" face=\"" + EscapeHtml(m_titleFont) + L"\">" +
        W("Mécanisme : ") + EscapeHtml(m_title) + L"</font></p>");
  }
  const std::wstring lineStart = paragraph + L"margin-top: 5; margin-bottom: 5\"><font size=\"";
  const std::wstring face = L"\" face=\"" + EscapeHtml(m_titleFont) + L"\">";
  if (!m_lines[0].empty()) Put(lineStart + L"3" + face + EscapeHtml(m_lines[0]) + L"</font></p>\n");
  if (!m_lines[1].empty()) Put(lineStart + L"2" + face + L"<i>" + EscapeHtml(m_lines[1]) + L"</i></font></p>\n");
  if (!m_lines[2].empty()) Put(lineStart + L"1" + face + EscapeHtml(m_lines[2]) + L"</font></p>\n");
  Put(L"</td>\n</tr>\n</table>\n</center>\n</div>\n");
  return 1;
}

// Sets the column count that WriteRow uses, so it must come before the rows. The width is shared
// in whole percent: three columns get 33 each, and no heading at all gives 100 instead of a
// division by zero.
void CHtmlReport::WriteTableHead(const std::vector<std::wstring>& headings, const std::vector<std::wstring>& links,
                                 unsigned width) {
  m_columns = static_cast<std::int64_t>(headings.size());
  const std::wstring cellWidth = std::to_wstring(m_columns > 0 ? 100 / m_columns : 100);
  Put(L"<div align=\"center\"><center>\n<table border=\"1\" width=\"" + std::to_wstring(width) +
      L"\" cellpadding=\"2\" cellspacing=\"0\"><tr>\n");
  for (size_t i = 0; i < headings.size(); ++i) {
    const std::wstring open = L"<td width=\"" + cellWidth + L"%\" align=\"center\" bgcolor=\"" + m_headingBackground +
                              L"\"><font face=\"" + EscapeHtml(m_tableFont) + L"\" size=\"1\"><b>";
    // A links list shorter than the headings is accepted; the remaining headings get no link.
    const std::wstring link = i < links.size() ? links[i] : std::wstring();
    if (!link.empty()) {
      Put(open + L"<a href=\"" + EscapeHtml(link) + L"\">" + EscapeHtml(headings[i]) + L"</a></b></font></td>\n");
    } else {
      Put(open + EscapeHtml(headings[i]) + L"</b></font></td>\n");
    }
  }
  Put(L"</tr>\n");
}

// Cells are written without escaping so that they can hold "<b>" markup; a caller passing plain
// text must escape it first.
void CHtmlReport::WriteRow(const std::vector<std::wstring>& cells) {
  const std::wstring cellWidth = std::to_wstring(m_columns > 0 ? 100 / m_columns : 100);
  Put(L"<tr>\n");
  // Runs over the columns of the heading row, not over the cells: with three columns, two cells
  // leave the third empty, and a fourth cell would be dropped.
  for (std::int64_t i = 0; i < m_columns; ++i) {
    const auto index = static_cast<size_t>(i);
    Put(L"<td width=\"" + cellWidth + L"%\" align=\"center\" bgcolor=\"" + m_cellBackground + L"\"><font face=\"" +
        EscapeHtml(m_tableFont) + L"\" size=\"1\">" + (index < cells.size() ? cells[index] : std::wstring()) +
        L"</font></td>\n");
  }
  Put(L"</tr>\n");
}

void CHtmlReport::EndTable() { Put(L"</table>\n</center>\n</div>\n"); }

// Writes the closing part first, since the commit must come last. Returns false when Begin never
// opened the file.
bool CHtmlReport::End() {
  const std::wstring font = EscapeHtml(m_tableFont);
  Put(L"<div align=\"center\"><center>\n");
  Put(L"<p><font size=\"2\" face=\"" + font + L"\">" + W("Rapport généré ") + FormatDate() + L"</font></p>\n");
  Put(L"<p><font size=\"2\" face=\"" + font + L"\">" + EscapeHtml(curvano::kMakerName) + L"</font><font size=\"1\" face=\"" +
      font + L"\">" + EscapeHtml(curvano::kMakerNotice) + L"</font></p>\n");
  Put(L"</center>\n</div>\n</body>\n</html>\n");
  if (!m_file) return false;
  // Commit is skipped after a failed write, so an incomplete report does not replace the earlier
  // file.
  if (!m_failed && !m_file->Commit()) Fail(m_file->Reason());
  m_file.reset();
  if (m_failed) return false;
  // The report is in place: its logo and images folder are its own now.
  m_madeLogo.clear();
  m_madeImages.clear();
  return true;
}

// The logo goes first because remove deletes a directory only when it is empty; otherwise it fails
// and the error is ignored. Clearing both paths makes a second call harmless.
void CHtmlReport::RemoveWhatBeginMade() {
  std::error_code ignored;
  if (!m_madeLogo.empty()) std::filesystem::remove(m_madeLogo, ignored);
  // Only when nothing else went into it.
  if (!m_madeImages.empty()) std::filesystem::remove(m_madeImages, ignored);
  m_madeLogo.clear();
  m_madeImages.clear();
}

// The path is a single element of the argument list, so spaces in it do not split it.
bool CHtmlReport::Show() const {
  std::vector<std::string> argv = m_browser;
  argv.push_back(tvk::WideToUtf8(m_path));
  return curvano::StartProcess(argv);
}

std::wstring CHtmlReport::FormatDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  const bool known = localtime_r(&now, &local) != nullptr;
  char buffer[96];
  // tm_mon counts from 0 and tm_year from 1900, hence the additions. The two escaped bytes are "à"
  // in UTF-8, decoded below. An unknown time shows zeros for the date and -1 for the hour, minute
  // and second.
  std::snprintf(buffer, sizeof buffer, "le %02d-%02d-%04d \xC3\xA0 %02dh %02dmin %02dsec", known ? local.tm_mday : 0,
                known ? local.tm_mon + 1 : 0, known ? local.tm_year + 1900 : 0, known ? local.tm_hour : -1,
                known ? local.tm_min : -1, known ? local.tm_sec : -1);
  return tvk::Utf8ToWide(buffer);
}

// --- CHtmlCurve -----------------------------------------------------------------------------

CHtmlCurve::CHtmlCurve(const std::wstring& title, int width, int height)
    : m_title(title), m_width(width), m_height(height) {}

CHtmlCurve::~CHtmlCurve() = default;

// The image is written before the page, so a page in place has its picture. The base name should
// be one no other page uses, as FreeChartNumber finds, because a failed page write removes both
// files of that name.
bool CHtmlCurve::Write(const std::wstring& folder, const std::wstring& baseName, const QImage& image) {
  const std::filesystem::path images = curvano::FsPath(folder) / tvk::WideToUtf8(curvano::kImagesFolder);
  std::error_code made;
  if (!curvano::Exists(images) && !std::filesystem::create_directories(images, made) && made) {
    m_failure = curvano::FailureText(images, tvk::FileErrorReason(made.value()));
    return false;
  }
  // Drops an extension if there is one, so "C12" and "C12.htm" name the same pair of files.
  const std::wstring name = curvano::BaseNameOf(baseName);
  const std::filesystem::path picture = images / (tvk::WideToUtf8(name) + ".png");
  // A successful save also clears the failure text of an earlier call.
  m_failure = curvano::SavePng(image, picture);
  if (!m_failure.empty()) return false;
  const std::filesystem::path page = curvano::FsPath(folder) / (tvk::WideToUtf8(name) + ".htm");
  const std::string bytes = curvano::HtmlBytes(
      curvano::PageHead(m_title, m_width, m_height) + L"<body>\n<p><img border=\"0\" src=\"images/" + EscapeHtml(name) +
      L".png\" width=\"540\" height=\"480\"></p>\n</body>\n</html>\n");
  std::string reason;
  if (std::wstring refusal = tvk::WriteRefusal(page); !refusal.empty()) {
    m_failure = refusal;
    // The image is already on disk at this point and would otherwise stay behind without a page.
    Remove(folder, baseName);
    return false;
  }
  if (tvk::ReplacingFile::WriteWhole(page, bytes.data(), bytes.size(), &reason)) return true;
  m_failure = curvano::FailureText(page, reason);
  Remove(folder, baseName);
  return false;
}

// Accepts the base name or the page's file name, such as the link "C12.htm" that the report keeps.
// A file that is not there is no error.
void CHtmlCurve::Remove(const std::wstring& folder, const std::wstring& baseName) {
  const std::string name = tvk::WideToUtf8(curvano::BaseNameOf(baseName));
  std::error_code ignored;
  std::filesystem::remove(curvano::FsPath(folder) / (name + ".htm"), ignored);
  std::filesystem::remove(curvano::FsPath(folder) / tvk::WideToUtf8(curvano::kImagesFolder) / (name + ".png"), ignored);
}
