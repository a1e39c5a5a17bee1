// The tests' workbooks, written record by record from the formats' rules.
#include "workbook_writer.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <sstream>

namespace parlux_test {

namespace {

using parlux::Put16;
using parlux::Put32;

// The bit pattern is copied with memcpy, which avoids reading the double through a pointer of
// another type. The low half goes first: 1.0, whose bits are 0x3FF0000000000000, is put as
// 0x00000000 and then 0x3FF00000.
void PutF64(std::string& out, double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  Put32(out, static_cast<std::uint32_t>(bits));
  Put32(out, static_cast<std::uint32_t>(bits >> 32));
}

// Works one character at a time, so the ampersands it adds are not escaped again. Apostrophes stay
// as they are, so the result fits element text and attributes in double quotes, not attributes in
// single quotes.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// The classic locale keeps the decimal separator a point whatever the global locale is. With 17
// significant digits a double reads back unchanged, at the price of longer text: 0.1 is written as
// 0.10000000000000001.
std::string Number(double v) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(17);
  out << v;
  return out.str();
}

// Gives one letter, so c has to lie between 0 (A) and 25 (Z).
std::string ColumnName(std::size_t c) { return std::string(1, static_cast<char>('A' + c)); }

// "A2*2" in the OpenFormula syntax of ".ods": cell references as [.A2].
std::string OdsFormula(const std::string& expression) {
  // "A2*2" comes out as "of:=[.A2]*2".
  std::string out = "of:=";
  for (std::size_t i = 0; i < expression.size(); ++i) {
    // Only a capital directly followed by a digit starts a reference, so the letters of a function
    // name are copied as they stand. Columns are taken to be single letters, as in ColumnName.
    if (expression[i] >= 'A' && expression[i] <= 'Z' && i + 1 < expression.size() &&
        expression[i + 1] >= '0' && expression[i + 1] <= '9') {
      std::size_t end = i + 1;
      while (end < expression.size() && expression[end] >= '0' && expression[end] <= '9') ++end;
      out += "[." + expression.substr(i, end - i) + "]";
      // Stay on the last digit, because the loop's own increment steps past it. For "A2*2", end is
      // 2, i becomes 1, and the next round reads the '*'.
      i = end - 1;
    } else {
      out += expression[i];
    }
  }
  return out;
}

}  // namespace

// Each filled cell carries its value twice: typed in the attributes, and as the text a reader
// would see. Dates and times come from isoValue here, while the two Excel writers take them from
// value, so a caller that compares formats has to fill both consistently.
std::string OdsWorkbook(const std::string& sheetName, const Rows& rows) {
  std::string body;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    body += "<table:table-row>";
    for (const Cell& cell : rows[r]) {
      switch (cell.kind) {
        // Cells have no address in this format and their column follows from their position, so an
        // empty cell must still be written or the rest of its row would move left.
        case Cell::Kind::Empty: body += "<table:table-cell/>"; break;
        case Cell::Kind::Number:
          body += "<table:table-cell office:value-type=\"float\" office:value=\"" + Number(cell.value) +
                  "\"><text:p>" + Number(cell.value) + "</text:p></table:table-cell>";
          break;
        case Cell::Kind::Text:
          body += "<table:table-cell table:style-name=\"ceText\" office:value-type=\"string\"><text:p>" +
                  Escape(cell.text) + "</text:p></table:table-cell>";
          break;
        case Cell::Kind::Date:
          body += "<table:table-cell table:style-name=\"ceDate\" office:value-type=\"date\" "
                  "office:date-value=\"" + cell.isoValue + "\"><text:p>" + cell.isoValue +
                  "</text:p></table:table-cell>";
          break;
        case Cell::Kind::Time:
          body += "<table:table-cell table:style-name=\"ceTime\" office:value-type=\"time\" "
                  "office:time-value=\"" + cell.isoValue + "\"><text:p>" + cell.isoValue +
                  "</text:p></table:table-cell>";
          break;
        // The attribute keeps the fraction and only the displayed text is scaled: 0.25 is stored
        // as 0.25 and shown as "25 %".
        case Cell::Kind::Percent:
          body += "<table:table-cell table:style-name=\"cePercent\" office:value-type=\"percentage\" "
                  "office:value=\"" + Number(cell.value) + "\"><text:p>" + Number(cell.value * 100) +
                  " %</text:p></table:table-cell>";
          break;
        case Cell::Kind::Formula:
          body += "<table:table-cell table:formula=\"" + OdsFormula(cell.text) +
                  "\" office:value-type=\"float\" office:value=\"" + Number(cell.value) + "\"><text:p>" +
                  Number(cell.value) + "</text:p></table:table-cell>";
          break;
      }
    }
    body += "</table:table-row>";
  }
  // The number styles an office suite writes for dates, times, percentages and texts.
  const std::string styles =
      "<office:automatic-styles>"
      "<number:date-style style:name=\"N37\"><number:day number:style=\"long\"/><number:text>/</number:text>"
      "<number:month number:style=\"long\"/><number:text>/</number:text><number:year/></number:date-style>"
      "<number:time-style style:name=\"N40\"><number:hours number:style=\"long\"/><number:text>:</number:text>"
      "<number:minutes number:style=\"long\"/><number:text>:</number:text><number:seconds number:style=\"long\"/>"
      "</number:time-style>"
      "<number:percentage-style style:name=\"N11\"><number:number number:decimal-places=\"2\" "
      "number:min-integer-digits=\"1\"/><number:text>%</number:text></number:percentage-style>"
      "<number:text-style style:name=\"N100\"><number:text-content/></number:text-style>"
      "<style:style style:name=\"ceDate\" style:family=\"table-cell\" style:data-style-name=\"N37\"/>"
      "<style:style style:name=\"ceTime\" style:family=\"table-cell\" style:data-style-name=\"N40\"/>"
      "<style:style style:name=\"cePercent\" style:family=\"table-cell\" style:data-style-name=\"N11\"/>"
      "<style:style style:name=\"ceText\" style:family=\"table-cell\" style:data-style-name=\"N100\"/>"
      "</office:automatic-styles>";
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">" +
      styles + "<office:body><office:spreadsheet><table:table table:name=\"" + Escape(sheetName) +
      "\">" + body + "</table:table></office:spreadsheet></office:body></office:document-content>";
  // OpenDocument wants "mimetype" as the package's first member, so the order of this list
  // matters.
  return StoredZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

// Builds each member's text from its head, count pieces and tail, compressing as it goes. The
// unpacked text is never held whole, only about a mebibyte of it at a time, while the packed bytes
// do stay in memory until the archive is returned.
std::string DeflatedZip(const std::vector<StreamedMember>& members) {
  std::string archive;
  // Central directory entries are gathered alongside the members, since a ZIP file places them
  // after the last member's data.
  std::string directory;
  for (const StreamedMember& member : members) {
    z_stream stream{};
    // Negative window bits give raw deflate data, without zlib's header and checksum, which is
    // what a ZIP member holds.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string packed;
    uLong crc = crc32(0L, Z_NULL, 0);
    std::uint64_t size = 0;
    std::string chunk;
    // Compresses whatever chunk holds and empties it. The checksum and size are taken here, before
    // compression, because the ZIP headers describe the unpacked bytes. Pass finish once per
    // member, on the last call, since it ends the deflate stream.
    auto feed = [&](bool finish) {
      crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
      size += chunk.size();
      stream.next_in = reinterpret_cast<Bytef*>(chunk.data());
      stream.avail_in = static_cast<uInt>(chunk.size());
      char out[1 << 16];
      int result = Z_OK;
      do {
        stream.next_out = reinterpret_cast<Bytef*>(out);
        stream.avail_out = sizeof out;
        // A completely filled output buffer means deflate may have more to hand over, so it is
        // called again. When finishing, that test is not enough: the loop goes on until
        // Z_STREAM_END, or the member's end would be cut off.
        result = deflate(&stream, finish ? Z_FINISH : Z_NO_FLUSH);
        packed.append(out, sizeof out - stream.avail_out);
      } while (stream.avail_out == 0 || (finish && result != Z_STREAM_END));
      chunk.clear();
    };
    chunk = member.head;
    for (long long i = 0; i < member.count; ++i) {
      chunk += member.piece(i);
      // Compress once a mebibyte has piled up. Chunk can exceed that by at most the piece just
      // added, or by a longer head.
      if (chunk.size() >= (1u << 20)) feed(false);
    }
    chunk += member.tail;
    // This call is needed even when chunk is empty, because it writes the closing block of the
    // deflate data.
    feed(true);
    deflateEnd(&stream);
    // Taken before the local header is appended, so it is the position of that header, which the
    // directory entry must point at.
    const auto offset = static_cast<std::uint32_t>(archive.size());
    // Writes the local header or the directory entry. The two share most fields in the same order;
    // the directory entry adds one version field in front, and the comment length, disk number,
    // attributes and offset behind. Sizes and offsets are 32 bits wide, so members and archive
    // have to stay below 4 GiB.
    auto header = [&](std::string& out, bool central) {
      Put32(out, central ? 0x02014b50 : 0x04034b50);
      if (central) Put16(out, 20);
      Put16(out, 20);
      Put16(out, 0);
      Put16(out, 8);
      Put32(out, 0);  // time and date
      Put32(out, static_cast<std::uint32_t>(crc));
      Put32(out, static_cast<std::uint32_t>(packed.size()));
      Put32(out, static_cast<std::uint32_t>(size));
      Put16(out, static_cast<unsigned>(member.name.size()));
      Put16(out, 0);
      if (central) {
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, 0);
        Put32(out, offset);
      }
      out += member.name;
    };
    // The local header can hold the final checksum and sizes because the member was compressed
    // into packed beforehand. That is why the flags are 0 and no data descriptor follows the data.
    header(archive, false);
    archive += packed;
    header(directory, true);
  }
  parlux::AppendDirectory(archive, directory, members.size());
  return archive;
}

std::string XlsxWorkbook(const std::string& sheetName, const Rows& rows) {
  // Cell formats: 0 general, 1 a date (numbered format 14), 2 a time (21, h:mm:ss), 3 a
  // percentage (10), 4 text (49), 5 a date with its time spelt out (164).
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  std::string shared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst " + ns + ">";
  // Index of the next shared string. Every text cell appends its own entry, repeated texts
  // included, so the counter always equals the number of entries written to shared.
  int strings = 0;
  std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + ns + "><sheetData>";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    sheet += "<row r=\"" + std::to_string(r + 1) + "\">";
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const Cell& cell = rows[r][c];
      // Row numbers start at 1: r = 2 and c = 1 give B3. Since each cell names its own place,
      // empty cells can be left out below without moving their neighbours.
      const std::string ref = "r=\"" + ColumnName(c) + std::to_string(r + 1) + "\"";
      switch (cell.kind) {
        case Cell::Kind::Empty: break;
        case Cell::Kind::Number: sheet += "<c " + ref + "><v>" + Number(cell.value) + "</v></c>"; break;
        case Cell::Kind::Text:
          // With t="s" the value is an index into the shared strings and not the text itself, so
          // this line and the next must stay together.
          sheet += "<c " + ref + " s=\"4\" t=\"s\"><v>" + std::to_string(strings++) + "</v></c>";
          shared += "<si><t>" + Escape(cell.text) + "</t></si>";
          break;
        case Cell::Kind::Date:
          // A serial without a fraction is a plain date and gets format 1; one with a fraction
          // also carries a time and gets format 5. So 45000 is shown as a day, and 45000.5 as the
          // same day at 12:00:00.
          sheet += "<c " + ref + (cell.value == static_cast<long long>(cell.value) ? " s=\"1\"" : " s=\"5\"") +
                   "><v>" + Number(cell.value) + "</v></c>";
          break;
        case Cell::Kind::Time: sheet += "<c " + ref + " s=\"2\"><v>" + Number(cell.value) + "</v></c>"; break;
        case Cell::Kind::Percent: sheet += "<c " + ref + " s=\"3\"><v>" + Number(cell.value) + "</v></c>"; break;
        case Cell::Kind::Formula:
          // The formula is stored without a leading equals sign, next to its cached result, so a
          // reader that does not calculate still finds a value.
          sheet += "<c " + ref + "><f>" + cell.text + "</f><v>" + Number(cell.value) + "</v></c>";
          break;
      }
    }
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  shared += "</sst>";
  // The s attributes of the cells are positions in cellXfs, so its entries must keep the order 0
  // to 5. A new format belongs at the end, with the count raised.
  const std::string styles =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet " + ns + ">"
      "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\\ hh:mm:ss\"/></numFmts>"
      "<fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
      "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
      "<borders count=\"1\"><border/></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
      "<cellXfs count=\"6\">"
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
      "<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
      "<xf numFmtId=\"21\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
      "<xf numFmtId=\"10\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
      "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
      "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
      "</cellXfs></styleSheet>";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
  const std::string main = "application/vnd.openxmlformats-officedocument.spreadsheetml";
  const std::string workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + ns +
                               " xmlns:r=\"" + rel + "\"><sheets><sheet name=\"" + Escape(sheetName) +
                               "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  // rId1 is the id the workbook's sheet element refers to. Targets are relative to the xl folder,
  // where the workbook lies.
  const std::string workbookRels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + pkg + "\">"
      "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>"
      "<Relationship Id=\"rId3\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
      "</Relationships>";
  const std::string rootRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + pkg +
                               "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                               "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  const std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + main + ".sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + main + ".worksheet+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + main + ".styles+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + main + ".sharedStrings+xml\"/></Types>";
  // The member names have to agree with the part names in types and with the targets of both
  // relationship parts; renaming one means changing all of them.
  return StoredZip({{"[Content_Types].xml", types},
                    {"_rels/.rels", rootRels},
                    {"xl/workbook.xml", workbook},
                    {"xl/_rels/workbook.xml.rels", workbookRels},
                    {"xl/styles.xml", styles},
                    {"xl/sharedStrings.xml", shared},
                    {"xl/worksheets/sheet1.xml", sheet}});
}

namespace {

// The length counts the data alone, without the four bytes of type and length. Data is not split
// into CONTINUE records, so it has to fit BIFF8's limit of 8224 bytes per record.
void Record(std::string& out, unsigned type, const std::string& data) {
  Put16(out, type);
  Put16(out, static_cast<unsigned>(data.size()));
  out += data;
}

// A BIFF8 string of one byte per character (the tests' texts are ASCII).
std::string Biff8String(const std::string& text, bool longCount) {
  std::string out;
  // The count takes two bytes in shared strings and number formats, but one byte in font and sheet
  // names, which limits those to 255 characters.
  if (longCount) Put16(out, static_cast<unsigned>(text.size()));
  else out += static_cast<char>(text.size());
  // The option byte; 0 says that one byte per character follows. "Arial" with a short count
  // becomes 05 00 and then its five letters.
  out += '\0';
  return out + text;
}

// Opens a substream: the caller passes 0x0005 for the workbook globals and 0x0010 for a worksheet.
// 0x0600 marks the version as BIFF8.
std::string Bof(unsigned kind) {
  std::string d;
  Put16(d, 0x0600); Put16(d, kind); Put16(d, 0x0DBB); Put16(d, 0x07CC); Put32(d, 0); Put32(d, 0x0206);
  return d;
}

// The formula tokens of "A2*2" and "1/3": references (tRef), small integers (tInt), * and /.
std::string FormulaTokens(const std::string& expression) {
  // BIFF stores formulas in postfix order, so an operator is held back until its right operand is
  // out: "A2*2" yields the reference, the integer 2, then the multiplication. Operators apply
  // strictly from left to right, without precedence or brackets.
  std::string tokens;
  std::size_t i = 0;
  char pending = 0;
  auto operand = [&](const std::string& t) {
    tokens += t;
    if (pending == '*') tokens += '\x05';
    if (pending == '/') tokens += '\x06';
    pending = 0;
  };
  while (i < expression.size()) {
    const char c = expression[i];
    if (c >= 'A' && c <= 'Z') {
      std::size_t end = i + 1;
      while (end < expression.size() && std::isdigit(static_cast<unsigned char>(expression[end]))) ++end;
      std::string t(1, '\x24');
      // Rows count from 0 in the file, so A2 is stored as row 1.
      Put16(t, static_cast<unsigned>(std::stoi(expression.substr(i + 1, end - i - 1)) - 1));
      Put16(t, static_cast<unsigned>(c - 'A') | 0xC000);  // relative row and column
      operand(t);
      i = end;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      std::size_t end = i;
      while (end < expression.size() && std::isdigit(static_cast<unsigned char>(expression[end]))) ++end;
      std::string t(1, '\x1E');
      // tInt holds an unsigned 16-bit number, so constants must lie between 0 and 65535.
      Put16(t, static_cast<unsigned>(std::stoi(expression.substr(i, end - i))));
      operand(t);
      i = end;
    } else {
      // Any other character replaces the pending operator, so expressions are to be written
      // without spaces and with * and / only.
      pending = c;
      ++i;
    }
  }
  return tokens;
}

}  // namespace

bool WriteXlsWorkbook(const std::string& path, const std::string& sheetName, const Rows& rows) {
  // The shared strings first: every text of the sheet.
  std::vector<std::string> strings;
  // This walk, row by row and left to right, must match the order in which the cells are written
  // below, because nextString numbers the texts by counting them again.
  for (const auto& row : rows)
    for (const Cell& cell : row)
      if (cell.kind == Cell::Kind::Text) strings.push_back(cell.text);
  // Cell formats as in the ".xlsx": 15 style formats, then 0 general (15), date (16), time
  // (17), percentage (18), text (19), date and time spelt out (20).
  std::string globals;
  Record(globals, 0x0809, Bof(0x0005));
  { std::string d; Put16(d, 1200); Record(globals, 0x0042, d); }  // code page: UTF-16
  { std::string d; Put16(d, 0); Record(globals, 0x0022, d); }     // dates from 1900
  {
    std::string d;
    // The height is in twentieths of a point, so 200 means 10 points; 400 is the normal weight.
    Put16(d, 200); Put16(d, 0); Put16(d, 0x7FFF); Put16(d, 400); Put16(d, 0); d += '\0'; d += '\0';
    d += '\0'; d += '\0';
    d += Biff8String("Arial", false);
    for (int i = 0; i < 5; ++i) Record(globals, 0x0031, d);  // fonts 0-3 and 5 (4 is skipped)
  }
  { std::string d; Put16(d, 164); d += Biff8String("dd/mm/yyyy hh:mm:ss", true); Record(globals, 0x041E, d); }
  // 0xFFF5 marks a style format, which has no parent; 0x0001 marks a locked cell format whose
  // parent is style format 0. The 14 zero bytes bring the record to the 20 bytes BIFF8 expects.
  auto xf = [&globals](unsigned format, bool style) {
    std::string d;
    Put16(d, 0); Put16(d, format); Put16(d, style ? 0xFFF5 : 0x0001);
    d += std::string(14, '\0');
    Record(globals, 0x00E0, d);
  };
  for (int i = 0; i < 15; ++i) xf(0, true);
  // Formats are numbered by their order in the stream, so these six become 15 to 20, the numbers
  // the cell records use. Adding or moving an entry changes those numbers.
  for (unsigned format : {0u, 14u, 21u, 10u, 49u, 164u}) xf(format, false);
  const std::size_t boundSheetAt = globals.size();
  {
    std::string d;
    // The sheet's offset is not known yet; four zero bytes keep its place, so filling it in later
    // does not move anything.
    Put32(d, 0); d += '\0'; d += '\0';
    d += Biff8String(sheetName, false);
    Record(globals, 0x0085, d);
  }
  {
    std::string d;
    // The first number counts the uses of strings in the workbook, the second the entries in the
    // table. They are equal because repeated texts are not merged.
    Put32(d, static_cast<std::uint32_t>(strings.size())); Put32(d, static_cast<std::uint32_t>(strings.size()));
    for (const std::string& s : strings) d += Biff8String(s, true);
    Record(globals, 0x00FC, d);
  }
  Record(globals, 0x000A, "");
  // The sheet's records start right after the globals; BOUNDSHEET gives their offset.
  const auto sheetAt = static_cast<std::uint32_t>(globals.size());
  // The extra 4 skips the record's own type and length. The lowest byte goes first: an offset of
  // 0x0234 is stored as 34 02 00 00.
  for (int i = 0; i < 4; ++i) globals[boundSheetAt + 4 + i] = static_cast<char>(sheetAt >> (8 * i) & 0xFF);

  std::string sheet;
  Record(sheet, 0x0809, Bof(0x0010));
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.size());
  {
    std::string d;
    // Both ends are given as one past the last used row and column, so 3 rows of 2 cells give 0,
    // 3, 0, 2. Without rows all of them are 0.
    Put32(d, 0); Put32(d, static_cast<std::uint32_t>(rows.size())); Put16(d, 0);
    Put16(d, static_cast<unsigned>(width)); Put16(d, 0);
    Record(sheet, 0x0200, d);
  }
  std::size_t nextString = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const Cell& cell = rows[r][c];
      std::string d;
      // Every cell record begins with row and column, and the cases then add the format number.
      // Text and formula cells write their own records and continue; the cases that break share
      // the number record after the switch.
      Put16(d, static_cast<unsigned>(r)); Put16(d, static_cast<unsigned>(c));
      switch (cell.kind) {
        case Cell::Kind::Empty: continue;
        case Cell::Kind::Text:
          Put16(d, 19); Put32(d, static_cast<std::uint32_t>(nextString++));
          Record(sheet, 0x00FD, d);
          continue;
        case Cell::Kind::Formula: {
          // The cached result follows the format number, then the option flags and a reserved
          // field, both 0. The token length has to come directly before the tokens.
          Put16(d, 15); PutF64(d, cell.value); Put16(d, 0); Put32(d, 0);
          const std::string tokens = FormulaTokens(cell.text);
          Put16(d, static_cast<unsigned>(tokens.size()));
          Record(sheet, 0x0006, d + tokens);
          continue;
        }
        case Cell::Kind::Number: Put16(d, 15); break;
        case Cell::Kind::Date: Put16(d, cell.value == static_cast<long long>(cell.value) ? 16 : 20); break;
        case Cell::Kind::Time: Put16(d, 17); break;
        case Cell::Kind::Percent: Put16(d, 18); break;
      }
      PutF64(d, cell.value);
      Record(sheet, 0x0203, d);
    }
  }
  Record(sheet, 0x000A, "");
  // The sheet must follow the globals without a gap, since the offset stored in BOUNDSHEET is the
  // length of globals.
  std::string stream = globals + sheet;
  // Streams under 4096 bytes would go to the compound file's small-block stream; workbooks
  // are written at least that large.
  if (stream.size() < 4096) stream.resize(4096, '\0');

  gsf_init();
  GsfOutput* file = gsf_output_stdio_new(path.c_str(), nullptr);
  if (file == nullptr) return false;
  GsfOutfile* ole = gsf_outfile_msole_new(file);
  // The compound file holds its own reference to the output, so ours can be dropped at once, also
  // on the failure path below.
  g_object_unref(file);
  if (ole == nullptr) return false;
  GsfOutput* workbook = gsf_outfile_new_child(ole, "Workbook", FALSE);
  bool written = workbook != nullptr &&
                 gsf_output_write(workbook, stream.size(), reinterpret_cast<const guint8*>(stream.data()));
  if (workbook != nullptr) {
    // The close stands before the && so that it runs even after a failed write. The stream has to
    // be closed before the compound file that contains it.
    written = gsf_output_close(workbook) && written;
    g_object_unref(workbook);
  }
  // Closing completes the compound file on disk, so its result counts towards success as much as
  // that of the write. On failure a partial file may remain at path.
  written = gsf_output_close(GSF_OUTPUT(ole)) && written;
  g_object_unref(ole);
  return written;
}

}  // namespace parlux_test
