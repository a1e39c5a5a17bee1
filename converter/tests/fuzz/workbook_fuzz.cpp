// The workbook fuzz targets' sheets, their writers in many spellings, and the checks of
// what the readers give back.
#include "workbook_fuzz.h"

#include "converter/xml_stream.h"
#include "hostile_workbooks.h"
#include "workbook_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <tuple>

namespace parlux_fuzz {

using parlux::SheetCell;
using parlux::SheetReading;

namespace {

// The characters texts are made of: XML's special ones, blanks, and UTF-8 of every length.
const char* const kAlphabet[] = {"a", "Z", "0", "7", ".", "-", " ", "  ", "&", "<", ">", "\"", "'", "]]>", "]",
                                 "\t", "\n", "\r", "\r\n", "\u00e9", "\u20ac", "\U0001D11E", "e", "+", ";"};

// Aborts rather than returning an error, because an abort is what libFuzzer records as a failing
// input; the message goes to standard error first, since nothing after the abort would run.
[[noreturn]] void Fail(const char* how, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", how, what.c_str());
  std::abort();
}

// Seventeen significant digits are enough for a finite double to be read back to the same bits,
// which the checks compare: 0.1 is written 0.10000000000000001. The longest such text is 24
// characters, so the buffer has room to spare.
std::string NumberText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// A text with XML's special characters escaped, a carriage return as a reference (a literal
// one would be read as a line end), and, when `references`, other characters as references.
std::string Escaped(const std::string& text, Choices& spelling, bool references) {
  // The "]]>" test below sees only what this call has put out, so a caller that passes one
  // character at a time has to look at its own text before a ">". A digit's reference is its
  // character code in decimal: '7' becomes "&#55;".
  std::string out;
  for (const char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += out.ends_with("]]") || spelling.Flag() ? "&gt;" : ">";  // "]]>" may not stand in a text
    else if (c == '"') out += "&quot;";
    else if (c == '\r') out += "&#13;";
    else if (references && (c == '\t' || c == '\n')) out += c == '\t' ? "&#9;" : "&#xA;";
    else if (references && c >= '0' && c <= '9' && spelling.Flag()) out += "&#" + std::to_string(c) + ";";
    else out += c;
  }
  return out;
}

// Element content for a text: escaped, or in CDATA sections (a "]]>" split between two), or
// split by a comment.
std::string Content(const std::string& text, Choices& spelling) {
  switch (spelling.Below(3)) {
    case 0: {
      if (text.find('\r') != std::string::npos) break;  // a CDATA section keeps no lone CR
      std::string out = "<![CDATA[";
      for (std::size_t at = 0; at < text.size(); ++at) {
        // The section is closed after the two brackets and a new one opened before the ">":
        // "a]]>b" gives one section holding "a]]" and one holding ">b". With the loop's own step,
        // the jump of 2 passes all three characters.
        if (text.compare(at, 3, "]]>") == 0) {
          out += "]]]]><![CDATA[>";
          at += 2;
        } else {
          out += text[at];
        }
      }
      return out + "]]>";
    }
    case 1: {
      // The cut only moves forward, past UTF-8 continuation bytes (10xxxxxx), so it can reach the
      // end: a lone three-byte character has its half at 1 and its cut at 3, leaving nothing after
      // the comment.
      const std::size_t half = text.size() / 2;
      // Not inside a character of several bytes.
      std::size_t cut = half;
      while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
      return Escaped(text.substr(0, cut), spelling, false) + "<!-- c -->" + Escaped(text.substr(cut), spelling, false);
    }
    default: break;
  }
  // Also reached from the CDATA case when the text holds a carriage return, which can then be
  // written as a reference.
  return Escaped(text, spelling, true);
}

// A short text put before another by appending: GCC 12 warns, wrongly, of an overlapping copy
// when a literal is added before a temporary string in an optimised build.
std::string Prefixed(const char* head, const std::string& tail) {
  std::string whole = head;
  whole += tail;
  return whole;
}

// An attribute's value between either quote, tabs and line feeds as references (XML makes
// literal ones spaces).
std::string Quoted(const std::string& value, Choices& spelling) {
  // Double quotes are already "&quot;" after this, so the double-quoted form needs no more work.
  // Only the single-quoted form has to replace apostrophes, and none of the references written by
  // Escaped contains one.
  const std::string escaped = Escaped(value, spelling, true);
  if (spelling.Flag()) return "\"" + escaped + "\"";
  std::string single;
  for (const char c : escaped) single += c == '\'' ? std::string("&apos;") : std::string(1, c);
  return "'" + single + "'";
}

// Takes a column counted from 0. The letters have no zero digit, so the loop works on a number
// counted from 1 and subtracts 1 at each step: 0 is "A", 25 is "Z", and 26 becomes 27, giving 'A',
// then 1, giving another 'A': "AA".
std::string ColumnLetters(int column) {
  std::string letters;
  for (++column; column > 0; column = (column - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  return letters;
}

}  // namespace

// Eight bytes taken as a bit pattern, highest first, reach negative zero, subnormals and the
// extremes as easily as ordinary values. Infinities and NaNs cannot be cell values here, so their
// top 53 bits are used as a whole number, which a double holds exactly.
double Choices::Number() {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | Byte();
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return std::isfinite(value) ? value : static_cast<double>(bits >> 11);
}

std::string Choices::Text(int most) {
  std::string text;
  // Counts alphabet entries, not bytes or characters: "]]>" is one entry. Starting from 1 keeps a
  // text cell from holding an empty string.
  const int length = 1 + Below(most);
  for (int i = 0; i < length; ++i) text += kAlphabet[Below(static_cast<int>(std::size(kAlphabet)))];
  return text;
}

// The order of the draws is what ties an input to its sheet: a draw added, removed or moved here
// gives saved inputs another meaning.
FuzzSheet DescribeSheet(Choices& choices) {
  const int rows = 1 + choices.Below(6);
  const int columns = 1 + choices.Below(6);
  // All rows get the same length. WriteOds relies on this when it compares two rows using the
  // width of the first.
  FuzzSheet sheet(static_cast<std::size_t>(rows), std::vector<FuzzCell>(static_cast<std::size_t>(columns)));
  for (auto& row : sheet) {
    for (FuzzCell& cell : row) {
      switch (choices.Below(3)) {
        case 0: break;
        case 1:
          cell.kind = FuzzCell::Kind::Number;
          cell.number = choices.Number();
          break;
        default:
          cell.kind = FuzzCell::Kind::Text;
          cell.text = choices.Text(8);
          break;
      }
    }
  }
  return sheet;
}

std::string WriteXlsx(const FuzzSheet& sheet, Choices& spelling) {
  // Worksheet elements carry this prefix, or none when the namespace is the default one. The
  // shared strings part keeps the default namespace either way, so its elements are written
  // without the prefix.
  const std::string p = spelling.Flag() ? "x:" : "";
  const std::string declaration = p.empty() ? "xmlns" : "xmlns:x";
  const bool inlineStrings = spelling.Flag();
  std::string strings;
  int stringCount = 0;
  std::string data;
  for (std::size_t r = 0; r < sheet.size(); ++r) {
    const bool rowNumbered = spelling.Flag() || r == 0;  // the first row of a part is row 1 either way
    // Each row is written, even one with only empty cells, so a row without its number still falls
    // directly after the one before it.
    data += "<" + p + "row" + (rowNumbered ? " r=" + Quoted(std::to_string(r + 1), spelling) : "") + ">";
    // Cells with their positions may come in any order; without, in column order, each
    // empty one written.
    const bool placed = spelling.Flag();
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < sheet[r].size(); ++c) {
      const FuzzCell& cell = sheet[r][c];
      const std::string position = placed ? " r=" + Quoted(ColumnLetters(static_cast<int>(c)) + std::to_string(r + 1), spelling) : "";
      if (cell.kind == FuzzCell::Kind::Empty) {
        if (!placed) cells.push_back("<" + p + "c/>");
      } else if (cell.kind == FuzzCell::Kind::Number) {
        // Blanks around the number must not change how it is read. Content may further split it
        // with a comment or put it in a CDATA section.
        const std::string blank = spelling.Flag() ? " " : "";
        cells.push_back("<" + p + "c" + position + "><" + p + "v>" + Content(blank + NumberText(cell.number) + blank, spelling) +
                        "</" + p + "v></" + p + "c>");
      } else if (inlineStrings) {
        cells.push_back("<" + p + "c" + position + " t=\"inlineStr\"><" + p + "is><" + p + "t>" + Content(cell.text, spelling) +
                        "</" + p + "t></" + p + "is></" + p + "c>");
      } else {
        // The entry is added in the same step that uses its index, so the index is the entry's
        // place in the list. Equal texts are not merged: each cell gets its own entry.
        strings += "<si><t>" + Content(cell.text, spelling) + "</t></si>";
        cells.push_back("<" + p + "c" + position + " t=" + Quoted("s", spelling) + "><" + p + "v>" +
                        std::to_string(stringCount++) + "</" + p + "v></" + p + "c>");
      }
    }
    // Only cells with positions may be reversed, as the others are placed by their order. The
    // shared string indexes are already written into the cells, so they stay right.
    if (placed && spelling.Flag()) std::reverse(cells.begin(), cells.end());
    for (const std::string& cell : cells) data += cell + (spelling.Flag() ? "<!---->" : "");
    data += "</" + p + "row>";
  }
  const std::string worksheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + p + "worksheet " + declaration +
                                "=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><" + p + "sheetData>" +
                                data + "</" + p + "sheetData></" + p + "worksheet>";
  const std::string shared = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                             strings + "</sst>";
  return parlux_test::XlsxParts({{"xl/worksheets/sheet1.xml", worksheet}, {"xl/sharedStrings.xml", shared}});
}

std::string WriteOds(const FuzzSheet& sheet, Choices& spelling) {
  const std::string t = spelling.Flag() ? "table:" : "tb:";
  const std::string o = spelling.Flag() ? "office:" : "of:";
  const std::string x = spelling.Flag() ? "text:" : "tx:";
  // The prefix is kept with its colon for element names, so the colon is cut off for the
  // declaration: "tb:" is declared as "xmlns:tb".
  const std::string tableNamespace = " xmlns:" + t.substr(0, t.size() - 1) + "=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"";
  // The declaration may stand on the table element itself, whose own name already uses the prefix;
  // a reader has to take in a tag's declarations before resolving its name.
  const bool tableDeclaredOnTable = spelling.Flag();
  const std::string root = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + o + "document-content xmlns:" +
                           o.substr(0, o.size() - 1) + "=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" xmlns:" +
                           x.substr(0, x.size() - 1) + "=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"" +
                           (tableDeclaredOnTable ? "" : tableNamespace) + ">";
  std::string rows;
  for (std::size_t r = 0; r < sheet.size();) {
    // Equal rows after this one may be written as a repeat.
    std::size_t repeat = 1;
    // Each further row needs another flag, so a run of equal rows may be written as one repeat, as
    // several, or singly. For rows A, A, B with the flag set, repeat ends at 2 and the outer loop
    // goes on at B.
    while (spelling.Flag() && r + repeat < sheet.size()) {
      bool same = true;
      for (std::size_t c = 0; c < sheet[r].size(); ++c) {
        const FuzzCell& a = sheet[r][c];
        const FuzzCell& b = sheet[r + repeat][c];
        // Numbers are compared by their bits, because == would merge a row holding 0.0 with one
        // holding -0.0 and lose the sign.
        same = same && a.kind == b.kind && a.text == b.text &&
               (a.kind != FuzzCell::Kind::Number || std::memcmp(&a.number, &b.number, sizeof a.number) == 0);
      }
      if (!same) break;
      ++repeat;
    }
    rows += "<" + t + "table-row" +
            (repeat > 1 ? " " + t + "number-rows-repeated=" + Quoted(Prefixed(spelling.Flag() ? " " : "", std::to_string(repeat)), spelling)
                        : "") +
            ">";
    for (const FuzzCell& cell : sheet[r]) {
      if (cell.kind == FuzzCell::Kind::Empty) {
        rows += "<" + t + "table-cell/>";
      } else if (cell.kind == FuzzCell::Kind::Number) {
        const std::string blank = spelling.Flag() ? " " : "";
        // The paragraph differs from the value on purpose: a reader that took the shown text
        // instead of the value attribute would fail the check.
        rows += "<" + t + "table-cell " + o + "value-type=" + Quoted("float", spelling) + " " + o + "value=" +
                Quoted(blank + NumberText(cell.number) + blank, spelling) + "><" + x + "p>shown</" + x + "p></" + t +
                "table-cell>";
      } else if (spelling.Flag()) {
        rows += "<" + t + "table-cell " + o + "value-type=\"string\" " + o + "string-value=" + Quoted(cell.text, spelling) +
                "><" + x + "p>shown</" + x + "p></" + t + "table-cell>";
      } else {
        // The text as paragraphs, tabs and line breaks as elements or characters.
        std::string paragraphs = "<" + x + "p>";
        for (std::size_t at = 0; at < cell.text.size();) {
          // One character, of one to four bytes.
          std::size_t length = 1;
          while (at + length < cell.text.size() && (static_cast<unsigned char>(cell.text[at + length]) & 0xC0) == 0x80) ++length;
          const std::string c = cell.text.substr(at, length);
          at += length;
          // A line feed ends in one of the first two branches and is never written as a character.
          // The last branch checks for "]]" itself, since Escaped is given a single character and
          // cannot see what stands before it.
          if (c == "\n" && spelling.Flag()) paragraphs += "</" + x + "p><" + x + "p>";
          else if (c == "\n") paragraphs += "<" + x + "line-break/>";
          else if (c == "\t" && spelling.Flag()) paragraphs += "<" + x + "tab/>";
          else if (c == " " && spelling.Flag()) paragraphs += "<" + x + "s/>";
          else if (spelling.Flag()) paragraphs += "<" + x + "span>" + Content(c, spelling) + "</" + x + "span>";
          else paragraphs += c == ">" && paragraphs.ends_with("]]") ? std::string("&gt;") : Escaped(c, spelling, false);
        }
        // Closes the paragraph still open, either the first or the one begun by the last line
        // feed, so a text ending in a line feed gives an empty last paragraph.
        rows += "<" + t + "table-cell>" + paragraphs + "</" + x + "p></" + t + "table-cell>";
      }
    }
    rows += "</" + t + "table-row>";
    r += repeat;
  }
  // The sheet name must stay the one ReadBothWays asks for.
  const std::string content = root + "<" + o + "body><" + o + "spreadsheet><" + t + "table" +
                              (tableDeclaredOnTable ? tableNamespace : "") + " " + t + "name=" + Quoted("Mesures", spelling) +
                              ">" + rows + "</" + t + "table></" + o + "spreadsheet></" + o + "body></" + o + "document-content>";
  // OpenDocument packages have their mimetype entry first, so the order of this list matters.
  return parlux_test::StoredZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

void CheckSameCells(const FuzzSheet& sheet, const SheetReading& reading, const char* how) {
  if (reading.status != parlux::ReadStatus::Ok) Fail(how, "not read: status " + std::to_string(static_cast<int>(reading.status)));
  long long expected = 0;
  for (std::size_t r = 0; r < sheet.size(); ++r) {
    for (std::size_t c = 0; c < sheet[r].size(); ++c) {
      const FuzzCell& cell = sheet[r][c];
      const SheetCell read = reading.sheet.At(static_cast<int>(r), static_cast<int>(c));
      const std::string where = Prefixed("(", std::to_string(r)) + ", " + std::to_string(c) + ")";
      if (cell.kind == FuzzCell::Kind::Empty && !read.IsEmpty()) Fail(how, where + " not empty");
      // A comparison of bits, so that -0.0 read as 0.0 is a failure.
      if (cell.kind == FuzzCell::Kind::Number &&
          (!read.IsNumber() || std::memcmp(&read.number, &cell.number, sizeof read.number) != 0))
        Fail(how, where + " " + NumberText(cell.number) + " read as " + (read.IsNumber() ? NumberText(read.number) : read.text.str()));
      if (cell.kind == FuzzCell::Kind::Text && (read.kind != SheetCell::Kind::Text || read.text != cell.text))
        Fail(how, where + " \"" + cell.text + "\" read as \"" + read.text.str() + "\"");
      if (cell.kind != FuzzCell::Kind::Empty) ++expected;
    }
  }
  // The loop above looks only inside the described grid. Counting what the reading holds also
  // catches a cell put outside it: three filled cells and one stray give 4 against 3.
  long long held = 0;
  reading.sheet.ForEach([&held](int, int, const SheetCell&) { ++held; });
  if (held != expected) Fail(how, std::to_string(held) + " cells read for " + std::to_string(expected));
}

void CheckSameReadings(const SheetReading& a, const SheetReading& b, const char* how) {
  if (a.status != b.status || a.limit != b.limit || a.sheetNames != b.sheetNames)
    Fail(how, "the readings end differently: status " + std::to_string(static_cast<int>(a.status)) + " and " +
                  std::to_string(static_cast<int>(b.status)));
  // The number is kept as its bits, because as doubles 0.0 and -0.0 would pass as equal and a NaN
  // would differ from itself. The vectors are compared in order, so both readings must also give
  // their cells in the same order.
  std::vector<std::tuple<int, int, int, std::uint64_t, std::string>> cells[2];
  for (int i = 0; i < 2; ++i) {
    (i == 0 ? a : b).sheet.ForEach([&cells, i](int row, int column, const SheetCell& cell) {
      std::uint64_t bits = 0;
      std::memcpy(&bits, &cell.number, sizeof bits);
      cells[i].emplace_back(row, column, static_cast<int>(cell.kind), bits, cell.text.str());
    });
  }
  if (cells[0] != cells[1]) Fail(how, "the readings hold different cells");
}

SheetReading ReadBothWays(const std::string& bytes, SheetReading (*read)(const std::string&, const std::string&)) {
  // The piece size is a setting that outlasts this call, so the value found here is put back once
  // both readings are done.
  const std::size_t usual = parlux::MinPieceBytes();
  // No document reaches this size, so the first reading is not cut.
  parlux::SetMinPieceBytes(std::numeric_limits<std::size_t>::max());
  SheetReading whole = read(bytes, "Mesures");
  // Pieces of 64 bytes or more: a small document is cut in every place it may be.
  parlux::SetMinPieceBytes(64);
  const SheetReading pieces = read(bytes, "Mesures");
  parlux::SetMinPieceBytes(usual);
  CheckSameReadings(whole, pieces, "whole and in pieces");
  return whole;
}

// The first choice picks the kind of input. A raw part has no known cells to compare with, so
// whatever status it ends in is accepted as long as both readings agree; a described sheet must
// also come back cell for cell.
int FuzzOneInput(const std::uint8_t* data, std::size_t size, SheetReading (*read)(const std::string&, const std::string&),
                 std::string (*write)(const FuzzSheet&, Choices&), std::string (*wrapPart)(const std::string&)) {
  Choices choices(data, size);
  if (choices.Flag()) {
    // The part is the input from its second byte on. This needs the flag to be false for an empty
    // input, as size - 1 would wrap around.
    ReadBothWays(wrapPart(std::string(reinterpret_cast<const char*>(data) + 1, size - 1)), read);
    return 0;
  }
  // The sheet is drawn before the writer runs, and the writer takes its spelling from the choices
  // that follow in the same input.
  const FuzzSheet sheet = DescribeSheet(choices);
  CheckSameCells(sheet, ReadBothWays(write(sheet, choices), read), "round trip");
  return 0;
}

}  // namespace parlux_fuzz
