// A small reader of rich-text (RTF) pages: their text in paragraphs with bold and italic
// runs, enough to show the advice pages; fonts, colours, styles and pictures are skipped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvik_10102006 {

/// A stretch of text of one look.
struct RtfRun {
  std::wstring text;
  bool bold = false;
  bool italic = false;
  bool operator==(const RtfRun&) const = default;
};

/// One paragraph: its runs in order (none for an empty paragraph).
struct RtfParagraph {
  std::vector<RtfRun> runs;
  /// The paragraph's text without its looks.
  std::wstring Text() const;
};

/// Reads a page. Text outside groups and the escapes \'hh (Windows-1252), \uN (with its
/// \ucN fallback characters skipped), \\, \{, \}, \~, \tab, \line, the quotes and dashes are
/// taken; \par ends a paragraph; \b, \i, \plain and groups set the looks. The font, colour
/// and style tables, the document information and every "\*" or unknown destination listed
/// among them are skipped. A text that is not RTF (no "{\rtf" at its start) is taken as
/// Windows-1252 lines. Malformed input never fails: what can be read is kept.
std::vector<RtfParagraph> ReadRtf(std::string_view bytes);

/// What an advice page shows at the most (pages are a few kilobytes): characters, paragraphs
/// and runs of one look, and the longest stretch of characters without a place to break the
/// line. Each keeps the page's layout within a fraction of a second, and leaves room for a
/// long page of 20,000 short paragraphs with a bold word each to show whole.
constexpr std::size_t kMaxAdviceCharacters = 320000;
constexpr std::size_t kMaxAdviceParagraphs = 25000;
constexpr std::size_t kMaxAdviceRuns = 50000;
constexpr std::size_t kMaxUnbrokenCharacters = 80;

/// The note that ends a page cut at one of those bounds.
inline constexpr const wchar_t* kAdvicePageCutText =
    L"(La page est coupée ici : elle dépasse ce qu'une page de conseils peut montrer.)";

/// Makes a page read by ReadRtf fit to be shown: neighbouring runs of one look become one; a
/// word longer than kMaxUnbrokenCharacters gets a break opportunity (a zero-width space) every
/// kMaxUnbrokenCharacters characters; past kMaxAdviceCharacters, kMaxAdviceParagraphs or
/// kMaxAdviceRuns the page is cut and ends with a paragraph of kAdvicePageCutText. True when
/// it was cut.
bool BoundAdvicePage(std::vector<RtfParagraph>& page);

/// The largest advice page read (pages are a few kilobytes).
constexpr std::size_t kMaxAdvicePageBytes = 2 * 1024 * 1024;

/// The bytes of an advice page: a regular file inside the support folder (its path may not
/// climb out of it, through ".." or a link), of at most kMaxAdvicePageBytes. Nothing, with
/// the reason in the product's words in problem, otherwise.
std::optional<std::string> ReadAdvicePage(const std::wstring& folder, const std::wstring& file, std::wstring& problem);

}  // namespace torvik_10102006
