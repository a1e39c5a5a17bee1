// The rich-text reader: one pass over the bytes with a stack of group states.
#include "addin/services/rtf_reader.h"

#include "platform/texts/encoding.h"
#include "shared/text/textfile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

namespace torvik_10102006 {

namespace {

// Destinations whose content is not page text.
constexpr std::array<std::string_view, 22> kSkippedDestinations = {
    "fonttbl",  "colortbl", "stylesheet", "info",      "pict",         "header",     "footer",    "headerl",
    "headerr",  "footerl",  "footerr",    "listtable", "listoverridetable", "rsidtbl", "generator", "themedata",
    "colorschememapping", "latentstyles", "datastore", "xmlnstbl",     "object",     "fldinst"};

// Words that stand for one character.
struct CharacterWord {
  std::string_view word;
  wchar_t character;
};
constexpr std::array<CharacterWord, 10> kCharacterWords = {{{"tab", L'\t'},
                                                            {"line", L'\u2028'},
                                                            {"emdash", L'\u2014'},
                                                            {"endash", L'\u2013'},
                                                            {"bullet", L'\u2022'},
                                                            {"lquote", L'\u2018'},
                                                            {"rquote", L'\u2019'},
                                                            {"ldblquote", L'\u201C'},
                                                            {"rdblquote", L'\u201D'},
                                                            {"emspace", L' '}}};

// The deepest nesting kept apart; deeper groups share the last state (no recursion anyway).
constexpr std::size_t kMaxDepth = 256;

// What a group inherits and gives back: OpenGroup copies the enclosing state and CloseGroup drops
// the copy, so bold set inside `{\b word}` ends at the brace without a `\b0`.
struct GroupState {
  bool bold = false;
  bool italic = false;
  bool skip = false;
  int fallback = 1;  // characters that stand for a \u character (\uc)
};

// Turns the bytes into paragraphs of runs. Read hands each byte to a handler; what is to be shown
// ends up in Append, the one place that adds text, so skipped groups and changes of format are
// dealt with there. An object reads once, since Read moves its paragraphs out.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

  std::vector<RtfParagraph> Read()
  {
    // Append writes to the last paragraph and State reads the top of the stack, so both need one
    // element before the first byte.
    m_paragraphs.emplace_back();
    m_stack.emplace_back();
    while (m_pos < m_bytes.size()) {
      const char c = m_bytes[m_pos++];
      switch (c) {
        case '{': OpenGroup(); break;
        case '}': CloseGroup(); break;
        case '\\': ControlWord(); break;
        case '\r':
        // Raw line ends only lay out the source: they are not text, do not count as fallback
        // characters and leave m_groupStart as it is.
        case '\n': break;
        default: Byte(c); break;
      }
    }
    FlushSurrogate();
    // A page ends with \par as a rule: no empty paragraph after the last one.
    if (m_paragraphs.size() > 1 && m_paragraphs.back().runs.empty()) m_paragraphs.pop_back();
    return std::move(m_paragraphs);
  }

 private:
  GroupState& State() { return m_stack.back(); }

  void OpenGroup()
  {
    // Beyond the limit only a count is kept, so that each closing brace still matches its own
    // opening one and the outer states are popped at the right place.
    if (m_stack.size() < kMaxDepth) m_stack.push_back(State());
    else ++m_overflow;
    m_groupStart = true;
  }

  void CloseGroup()
  {
    m_groupStart = false;
    // The base state is never popped, so a surplus `}` does no harm to State().
    if (m_overflow > 0) --m_overflow;
    else if (m_stack.size() > 1) m_stack.pop_back();
  }

  void Byte(char c)
  {
    m_groupStart = false;
    if (m_skipFallback > 0) {
      --m_skipFallback;
      return;
    }
    Append(tvk::Windows1252ToWide(std::string_view(&c, 1)));
  }

  void Append(const std::wstring& text)
  {
    if (State().skip || text.empty()) return;
    FlushSurrogate();
    std::vector<RtfRun>& runs = m_paragraphs.back().runs;
    // A new run starts only when the format differs from the last one, so `\b0\b` between two
    // letters leaves them in one run.
    if (runs.empty() || runs.back().bold != State().bold || runs.back().italic != State().italic)
      runs.push_back({{}, State().bold, State().italic});
    runs.back().text += text;
  }

  void FlushSurrogate()
  {
    // A high surrogate without its low half stands for a character that cannot be shown.
    if (m_highSurrogate == 0) return;
    // Cleared before the call, because Append calls this method again and would otherwise recurse
    // without end.
    m_highSurrogate = 0;
    Append(std::wstring(1, L'\uFFFD'));
  }

  void Unicode(long value)
  {
    if (value < 0) value += 65536;
    if (value >= 0xD800 && value < 0xDC00) {
      FlushSurrogate();
      m_highSurrogate = static_cast<wchar_t>(value);
      return;
    }
    if (value >= 0xDC00 && value < 0xE000) {
      if (m_highSurrogate == 0) return;
      // 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, stored as a
      // single wchar_t, which is 32 bits wide on Linux.
      const long code = 0x10000 + ((static_cast<long>(m_highSurrogate) - 0xD800) << 10) + (value - 0xDC00);
      m_highSurrogate = 0;
      Append(std::wstring(1, static_cast<wchar_t>(code)));
      return;
    }
    Append(std::wstring(1, static_cast<wchar_t>(value)));
  }

  void ControlWord()
  {
    // Kept for the word or symbol about to be read: only the one right after `{` can name a
    // destination.
    const bool groupStart = m_groupStart;
    m_groupStart = false;
    if (m_pos >= m_bytes.size()) return;
    const char first = m_bytes[m_pos];
    // The cast matters: a byte above 127 may be a negative char, for which isalpha is undefined.
    if (!std::isalpha(static_cast<unsigned char>(first))) {
      ++m_pos;
      ControlSymbol(first, groupStart);
      return;
    }
    std::size_t start = m_pos;
    while (m_pos < m_bytes.size() && std::isalpha(static_cast<unsigned char>(m_bytes[m_pos]))) ++m_pos;
    const std::string_view word = m_bytes.substr(start, m_pos - start);
    bool hasParameter = false;
    long parameter = 0;
    bool negative = false;
    if (m_pos < m_bytes.size() && m_bytes[m_pos] == '-') {
      negative = true;
      ++m_pos;
    }
    int digits = 0;
    while (m_pos < m_bytes.size() && std::isdigit(static_cast<unsigned char>(m_bytes[m_pos]))) {
      // Digits past the ninth are consumed but not counted, so a long number cannot overflow and
      // its tail does not show up as text.
      if (digits++ < 9) parameter = parameter * 10 + (m_bytes[m_pos] - '0');
      hasParameter = true;
      ++m_pos;
    }
    if (negative) parameter = -parameter;
    // Just one space belongs to the word; a second one is text.
    if (m_pos < m_bytes.size() && m_bytes[m_pos] == ' ') ++m_pos;  // the delimiter
    Word(word, hasParameter, parameter, groupStart);
  }

  void ControlSymbol(char symbol, bool groupStart)
  {
    switch (symbol) {
      case '\'': {
        if (m_pos + 2 > m_bytes.size()) {
          m_pos = m_bytes.size();
          return;
        }
        const std::string hex(m_bytes.substr(m_pos, 2));
        m_pos += 2;
        char* end = nullptr;
        const long value = std::strtol(hex.c_str(), &end, 16);
        if (end != hex.c_str() + 2) return;
        Byte(static_cast<char>(value));
        break;
      }
      case '*':
        // Nested groups copy the flag, so everything down to the closing brace is left out.
        if (groupStart) State().skip = true;  // an optional destination this reader does not know
        break;
      case '~': Append(L"\u00A0"); break;
      case '_': Append(L"\u2011"); break;
      case '-': break;  // optional hyphen
      case '\r':
      case '\n': NewParagraph(); break;  // "\" at a line end is a \par
      default: Byte(symbol); break;       // \\, \{, \} and any other symbol as itself
    }
  }

  void NewParagraph()
  {
    if (State().skip) return;
    // Before the new paragraph exists, so that the replacement for a lone half lands in the
    // paragraph it belongs to.
    FlushSurrogate();
    m_paragraphs.emplace_back();
  }

  void Word(std::string_view word, bool hasParameter, long parameter, bool groupStart)
  {
    if (groupStart && std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) !=
                          kSkippedDestinations.end()) {
      State().skip = true;
      return;
    }
    // `\b` and `\b1` switch on, `\b0` switches off.
    const bool on = !hasParameter || parameter != 0;
    if (word == "par" || word == "sect" || word == "page") NewParagraph();
    else if (word == "b") State().bold = on;
    else if (word == "i") State().italic = on;
    else if (word == "plain") State().bold = State().italic = false;
    else if (word == "uc") State().fallback = std::clamp<int>(static_cast<int>(parameter), 0, 16);
    else if (word == "u" && hasParameter) {
      Unicode(parameter);
      // Set after the character itself is added; the early return keeps the count from being reset
      // at the end of this method.
      m_skipFallback = State().fallback;
      return;
    } else {
      for (const CharacterWord& character : kCharacterWords) {
        if (character.word == word) Append(std::wstring(1, character.character));
      }
    }
    m_skipFallback = 0;
  }

  std::string_view m_bytes;
  std::size_t m_pos = 0;
  std::vector<GroupState> m_stack;
  std::size_t m_overflow = 0;
  bool m_groupStart = false;
  int m_skipFallback = 0;
  wchar_t m_highSurrogate = 0;
  std::vector<RtfParagraph> m_paragraphs;
};

// One paragraph for each line, without formatting, a `\r` before the line end removed.
std::vector<RtfParagraph> PlainLines(std::string_view bytes)
{
  std::vector<RtfParagraph> paragraphs;
  std::size_t start = 0;
  // `<=` lets a last pass run after a final line end; the empty paragraph it adds is popped below.
  // "a\nb\n" gives two paragraphs, and empty input gives none.
  while (start <= bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    RtfParagraph paragraph;
    if (!line.empty()) paragraph.runs.push_back({tvk::Windows1252ToWide(line), false, false});
    paragraphs.push_back(std::move(paragraph));
    start = end + 1;
  }
  if (!paragraphs.empty() && paragraphs.back().runs.empty()) paragraphs.pop_back();
  return paragraphs;
}

}  // namespace

std::wstring RtfParagraph::Text() const
{
  std::wstring text;
  for (const RtfRun& run : runs) text += run.text;
  return text;
}

std::vector<RtfParagraph> ReadRtf(std::string_view bytes)
{
  // The test is on the very first bytes: a blank before the brace is enough for the page to be
  // read as plain lines.
  if (bytes.substr(0, 5) != "{\\rtf") return PlainLines(bytes);
  return Reader(bytes).Read();
}

// Copies the page up to the limits on paragraphs, runs and characters. A limit cuts only when
// something more follows, so a page that just reaches it stays whole. The closing notice comes on
// top of the limits.
bool BoundAdvicePage(std::vector<RtfParagraph>& page)
{
  std::vector<RtfParagraph> bounded;
  std::size_t characters = 0, runs = 0;
  bool cut = false;
  for (RtfParagraph& paragraph : page) {
    if (bounded.size() >= kMaxAdviceParagraphs) {
      cut = true;
      break;
    }
    RtfParagraph kept;
    // Counted across the runs of a paragraph, since a change to bold in mid-word gives the line no
    // place to break.
    std::size_t unbroken = 0;  // characters since the last place the line may break
    for (RtfRun& run : paragraph.runs) {
      if (kept.runs.empty() || kept.runs.back().bold != run.bold || kept.runs.back().italic != run.italic) {
        if (runs >= kMaxAdviceRuns) {
          cut = true;
          break;
        }
        ++runs;
        kept.runs.push_back(RtfRun{std::wstring(), run.bold, run.italic});
      }
      std::wstring& text = kept.runs.back().text;
      for (wchar_t c : run.text) {
        if (characters >= kMaxAdviceCharacters) {
          cut = true;
          break;
        }
        const bool breaks = c == L' ' || c == L'\t' || c == L'\n' || c == L'-' || c == L'\u200B';
        unbroken = breaks ? 0 : unbroken + 1;
        if (unbroken > kMaxUnbrokenCharacters) {
          // A zero-width space lets the line break here. It is not counted in `characters`, and
          // the count restarts at 1 because `c` already follows the break.
          text += L'\u200B';
          unbroken = 1;
        }
        text += c;
        ++characters;
      }
      if (cut) break;
    }
    // The character limit may strike just after a run was opened, which would leave it empty.
    if (!kept.runs.empty() && kept.runs.back().text.empty()) kept.runs.pop_back();
    bounded.push_back(std::move(kept));
    if (cut) break;
  }
  if (cut) bounded.push_back(RtfParagraph{{RtfRun{kAdvicePageCutText, false, true}}});
  page = std::move(bounded);
  return cut;
}

std::optional<std::string> ReadAdvicePage(const std::wstring& folder, const std::wstring& file, std::wstring& problem)
{
  namespace fs = std::filesystem;
  const std::wstring named = L"La page de conseils « " + file + L" » ";
  std::error_code error;
  const fs::path root = fs::weakly_canonical(stavelo::PathFromWide(folder), error);
  const fs::path page = fs::weakly_canonical(stavelo::PathFromWide(folder + L"/" + file), error);
  // Compared element by element, not as strings: `conseils2/a.rtf` does not begin with the folder
  // `conseils`. pageAt at its end means the path is the folder itself.
  const auto [rootEnd, pageAt] = std::mismatch(root.begin(), root.end(), page.begin(), page.end());
  if (error || file.empty() || rootEnd != root.end() || pageAt == page.end()) {
    problem = named + L"n'est pas dans le dossier des conseils.";
    return std::nullopt;
  }
  const fs::file_status status = fs::status(page, error);
  if (error || !fs::exists(status)) {
    problem = named + L"est introuvable.";
    return std::nullopt;
  }
  // Checked before opening, as opening a pipe could wait for a writer.
  if (!fs::is_regular_file(status)) {
    problem = named + (fs::is_directory(status) ? L"est un dossier." : L"n'est pas un fichier.");
    return std::nullopt;
  }
  const std::uintmax_t size = fs::file_size(page, error);
  // Tested before the buffer of that size is allocated; a page of exactly the limit is accepted.
  if (error || size > kMaxAdvicePageBytes) {
    problem = named + L"est trop grande pour être une page de conseils (plus de " +
              std::to_wstring(kMaxAdvicePageBytes / (1024 * 1024)) + L" Mo).";
    return std::nullopt;
  }
  std::ifstream in(page, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // A file that has shrunk since its size was taken makes the read fail, so no page padded with
  // zeros is returned.
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    problem = named + L"ne peut pas être lue.";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace torvik_10102006
