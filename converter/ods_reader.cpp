// ".ods" workbooks: the archive's "content.xml" read with Qt's XML stream reader. Every cell
// keeps its value as the file types it: numbers, percentages and currencies (office:value)
// are numbers; dates, times, booleans and texts are texts (dates and times as DateText and
// TimeText write them). Formula cells hold their last result in the same attributes.
#include "converter/sheet.h"
#include "converter/zip_archive.h"

#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <optional>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace parlux {

namespace {

constexpr auto kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr auto kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr auto kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
// "2024-07-04" or "2024-07-04T10:30:00[.5][Z]".
bool DateValue(const QString& value, std::string& text) {
  static const QRegularExpression pattern(
      R"(^(-?\d{4,})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2}):(\d{2}(?:\.\d+)?))?)");
  const auto match = pattern.match(value);
  if (!match.hasMatch()) return false;
  const long long seconds = std::llround(match.captured(6).isEmpty() ? 0.0 : match.captured(6).toDouble());
  text = DateText(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                  match.captured(4).toInt(), match.captured(5).toInt(),
                  static_cast<int>(std::min(seconds, 59LL)));
  return true;
}

// "PT10H30M00S", "P1DT2H", "-PT1H" (a duration; negative ones are shown as their size).
bool TimeValue(const QString& value, std::string& text) {
  static const QRegularExpression pattern(
      R"(^-?P(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+(?:\.\d+)?)S)?)?$)");
  const auto match = pattern.match(value);
  if (!match.hasMatch()) return false;
  const double seconds = match.captured(1).toDouble() * 86400.0 + match.captured(2).toDouble() * 3600.0 +
                         match.captured(3).toDouble() * 60.0 + match.captured(4).toDouble();
  if (!std::isfinite(seconds) || seconds > 1e12) return false;
  text = TimeText(std::llround(seconds));
  return true;
}

// The text of a cell: its paragraphs, joined by line feeds, with the spaces, tabs and line
// breaks that the format writes as elements. A text grows no longer than one past the cap, so
// that spaces written as counts cannot make it large; the sheet then refuses it.
QString CellText(QXmlStreamReader& xml) {
  QString text;
  int paragraphs = 0;
  int depth = 1;
  while (depth > 0 && !xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement:
        ++depth;
        if (xml.namespaceUri() == QLatin1String(kText)) {
          const auto name = xml.name();
          if (name == QLatin1String("p") && paragraphs++ > 0) text += '\n';
          if (name == QLatin1String("s"))
            text += QString(std::clamp(xml.attributes().value(kText, "c").toInt(), 1, 1000), ' ');
          if (name == QLatin1String("tab")) text += '\t';
          if (name == QLatin1String("line-break")) text += '\n';
        }
        break;
      case QXmlStreamReader::EndElement: --depth; break;
      case QXmlStreamReader::Characters: text += xml.text(); break;
      default: break;
    }
    if (text.size() > kMaxStringBytes) text.truncate(kMaxStringBytes + 1);
  }
  return text;
}

SheetCell ReadCell(QXmlStreamReader& xml) {
  const QXmlStreamAttributes attributes = xml.attributes();
  const QString type = attributes.value(kOffice, "value-type").toString();
  const QString shown = CellText(xml);
  std::string text;
  if (type == "float" || type == "percentage" || type == "currency") {
    double value = 0.0;
    if (ParseNumber(attributes.value(kOffice, "value").toString().toStdString(), false, value))
      return SheetCell::Number(value);
  } else if (type == "date") {
    if (DateValue(attributes.value(kOffice, "date-value").toString(), text)) return SheetCell::Text(text);
  } else if (type == "time") {
    if (TimeValue(attributes.value(kOffice, "time-value").toString(), text)) return SheetCell::Text(text);
  } else if (type == "boolean") {
    return SheetCell::Text(attributes.value(kOffice, "boolean-value") == QLatin1String("true") ? "VRAI" : "FAUX");
  } else if (type == "string" && attributes.hasAttribute(kOffice, "string-value")) {
    return SheetCell::Text(attributes.value(kOffice, "string-value").toString().toStdString());
  }
  return SheetCell::Text(shown.toStdString());
}

int Repeat(const QXmlStreamAttributes& attributes, const char* name, int limit) {
  const long long count = attributes.value(kTable, name).toLongLong();
  return static_cast<int>(std::clamp(count, 1LL, static_cast<long long>(limit)));
}

// Copies the cells of row `first` to the rows below it, `rows` rows in all (the row counted);
// false when the sheet meets a cap. The copies share the row's texts.
bool RepeatRow(SheetData& sheet, int first, int rows) {
  if (rows <= 1 || sheet.RowIsEmpty(first)) return true;
  std::vector<std::pair<int, SheetCell>> cells;
  const int width = sheet.RowWidth(first);
  for (int c = 0; c < width; ++c)
    if (SheetCell cell = sheet.At(first, c); !cell.IsEmpty()) cells.emplace_back(c, std::move(cell));
  for (int r = 1; r < rows && first + r < SheetData::kMaxRows; ++r)
    for (const auto& [c, cell] : cells)
      if (!sheet.Set(first + r, c, cell)) return false;
  return true;
}

// Reads one table:table element; its cells go to `sheet` unless it is null. False when the
// file ends inside it or the sheet meets a cap (its Limit() tells).
bool ReadTable(QXmlStreamReader& xml, SheetData* sheet) {
  int row = 0;
  int column = 0;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::EndElement && xml.namespaceUri() == QLatin1String(kTable) &&
        xml.name() == QLatin1String("table"))
      return true;
    if (token != QXmlStreamReader::StartElement || xml.namespaceUri() != QLatin1String(kTable)) continue;
    const auto name = xml.name();
    if (name == QLatin1String("table-row")) {
      // A row repeated: the cells of the row are copied to the rows below once it is read.
      const int rows = Repeat(xml.attributes(), "number-rows-repeated", SheetData::kMaxRows);
      const int first = row;
      column = 0;
      while (!xml.atEnd()) {
        const auto inner = xml.readNext();
        if (inner == QXmlStreamReader::EndElement && xml.name() == QLatin1String("table-row")) break;
        if (inner != QXmlStreamReader::StartElement) continue;
        const bool cellElement = xml.name() == QLatin1String("table-cell") ||
                                 xml.name() == QLatin1String("covered-table-cell");
        if (!cellElement) {
          xml.skipCurrentElement();
          continue;
        }
        const int columns = Repeat(xml.attributes(), "number-columns-repeated", SheetData::kMaxColumns);
        SheetCell cell;
        if (xml.name() == QLatin1String("table-cell"))
          cell = ReadCell(xml);
        else
          xml.skipCurrentElement();
        if (!cell.IsEmpty() && sheet != nullptr) {
          for (int i = 0; i < columns && column + i < SheetData::kMaxColumns; ++i)
            if (!sheet->Set(first, column + i, cell)) return false;
        }
        column = std::min(column + columns, SheetData::kMaxColumns);
      }
      if (sheet != nullptr && !RepeatRow(*sheet, first, rows)) return false;
      row = std::min(first + rows, SheetData::kMaxRows);
    }
  }
  return false;
}


// The content read straight from its bytes, token by token as the XML stream reader gives
// them (an empty element is a start and an end), without a text made for every name and
// value: names and values are views of the bytes, characters are decoded only when asked for.
// The names are those the document's root declares; a document that declares namespaces
// elsewhere, or a document type, is left to the XML stream reader (Readable() false).
class ContentBytes {
 public:
  enum class Token { Start, End, Characters, Done, Error };
  struct Attribute {
    std::string_view name;
    std::string_view value;  ///< as written: character references not replaced
  };

  explicit ContentBytes(std::string_view xml) : xml_(xml) { readable_ = ReadRoot(); }

  bool Readable() const { return readable_; }
  /// The qualified name ("table:table-row") of the namespace `uri`'s element `local`.
  std::string QualifiedName(std::string_view uri, std::string_view local) const {
    for (const auto& [prefix, declared] : prefixes_)
      if (declared == uri) return std::string(prefix) + ":" + std::string(local);
    return std::string();
  }

  Token Next() {
    if (pendingEnd_) {
      pendingEnd_ = false;
      return Token::End;
    }
    while (at_ < xml_.size()) {
      if (xml_[at_] != '<') {
        const std::size_t end = std::min(xml_.find('<', at_), xml_.size());
        text_ = xml_.substr(at_, end - at_);
        at_ = end;
        if (open_.empty()) {
          if (text_.find_first_not_of(" \t\r\n") != std::string_view::npos) return Fail();
          continue;
        }
        cdata_ = false;
        return Token::Characters;
      }
      const std::string_view rest = xml_.substr(at_);
      if (rest.starts_with("<!--")) {
        const std::size_t end = xml_.find("-->", at_ + 4);
        if (end == std::string_view::npos) return Fail();
        at_ = end + 3;
        continue;
      }
      if (rest.starts_with("<?")) {
        const std::size_t end = xml_.find("?>", at_ + 2);
        if (end == std::string_view::npos) return Fail();
        at_ = end + 2;
        continue;
      }
      if (rest.starts_with("<![CDATA[")) {
        const std::size_t end = xml_.find("]]>", at_ + 9);
        if (end == std::string_view::npos || open_.empty()) return Fail();
        text_ = xml_.substr(at_ + 9, end - at_ - 9);
        at_ = end + 3;
        cdata_ = true;
        return Token::Characters;
      }
      if (rest.starts_with("</")) {
        const std::size_t end = xml_.find('>', at_);
        if (end == std::string_view::npos) return Fail();
        std::string_view name = xml_.substr(at_ + 2, end - at_ - 2);
        while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
        at_ = end + 1;
        if (open_.empty() || open_.back() != name) return Fail();
        name_ = name;
        open_.pop_back();
        return Token::End;
      }
      return StartTag();
    }
    return open_.empty() && rootSeen_ ? Token::Done : Fail();
  }

  std::string_view Name() const { return name_; }
  /// The name without its prefix.
  std::string_view LocalName() const {
    const std::size_t colon = name_.find(':');
    return colon == std::string_view::npos ? name_ : name_.substr(colon + 1);
  }
  /// The value of the start tag's attribute of that qualified name, as written.
  std::string_view Value(std::string_view name) const {
    for (const Attribute& attribute : attributes_)
      if (attribute.name == name) return attribute.value;
    return {};
  }
  bool Has(std::string_view name) const {
    for (const Attribute& attribute : attributes_)
      if (attribute.name == name) return true;
    return false;
  }
  /// Appends the characters read, their references replaced; false on a reference unknown.
  bool AppendText(std::string& out) const { return cdata_ ? (out.append(text_), true) : Decode(text_, false, out); }

  /// Passes over the rest of the element the reader stands on; false when the file ends.
  bool Skip() {
    for (int depth = 1; depth > 0;) {
      switch (Next()) {
        case Token::Start: ++depth; break;
        case Token::End: --depth; break;
        case Token::Characters: break;
        default: return false;
      }
    }
    return true;
  }

  /// An attribute's value with its references replaced and blanks made spaces, as the XML
  /// reader gives it; false on a reference unknown.
  static bool Decode(std::string_view raw, bool attribute, std::string& out) {
    for (std::size_t at = 0; at < raw.size();) {
      const std::size_t special = raw.find_first_of(attribute ? "&\t\n\r" : "&\r", at);
      out.append(raw.substr(at, std::min(special, raw.size()) - at));
      if (special == std::string_view::npos) break;
      at = special + 1;
      if (raw[special] == '\r') {
        if (!attribute && at < raw.size() && raw[at] == '\n') ++at;
        out += attribute ? ' ' : '\n';
        continue;
      }
      if (raw[special] != '&') {
        out += ' ';
        continue;
      }
      const std::size_t semicolon = raw.find(';', at);
      if (semicolon == std::string_view::npos) return false;
      const std::string_view entity = raw.substr(at, semicolon - at);
      at = semicolon + 1;
      if (entity == "lt") out += '<';
      else if (entity == "gt") out += '>';
      else if (entity == "amp") out += '&';
      else if (entity == "quot") out += '"';
      else if (entity == "apos") out += '\'';
      else if (entity.size() > 1 && entity[0] == '#') {
        const bool hex = entity[1] == 'x';
        unsigned long code = 0;
        const std::string_view digits = entity.substr(hex ? 2 : 1);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        if (ec != std::errc() || end != digits.data() + digits.size() || code == 0 || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
          return false;
        const auto character = static_cast<char32_t>(code);
        out += QString::fromUcs4(&character, 1).toStdString();
      } else {
        return false;
      }
    }
    return true;
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  Token Fail() {
    at_ = xml_.size();
    open_.clear();
    return Token::Error;
  }

  // A start tag: its name and attributes; an empty element leaves its end for the next call.
  Token StartTag() {
    std::size_t p = at_ + 1;
    const std::size_t nameStart = p;
    while (p < xml_.size() && !IsBlank(xml_[p]) && xml_[p] != '>' && xml_[p] != '/') ++p;
    if (p == nameStart || p >= xml_.size()) return Fail();
    name_ = xml_.substr(nameStart, p - nameStart);
    attributes_.clear();
    while (true) {
      while (p < xml_.size() && IsBlank(xml_[p])) ++p;
      if (p >= xml_.size()) return Fail();
      if (xml_[p] == '>' || xml_[p] == '/') break;
      const std::size_t attributeStart = p;
      while (p < xml_.size() && xml_[p] != '=' && !IsBlank(xml_[p]) && xml_[p] != '>') ++p;
      const std::string_view attributeName = xml_.substr(attributeStart, p - attributeStart);
      while (p < xml_.size() && IsBlank(xml_[p])) ++p;
      if (p >= xml_.size() || xml_[p] != '=') return Fail();
      ++p;
      while (p < xml_.size() && IsBlank(xml_[p])) ++p;
      if (p >= xml_.size() || (xml_[p] != '"' && xml_[p] != '\'')) return Fail();
      const std::size_t valueEnd = xml_.find(xml_[p], p + 1);
      if (valueEnd == std::string_view::npos) return Fail();
      const std::string_view value = xml_.substr(p + 1, valueEnd - p - 1);
      if (value.find('<') != std::string_view::npos) return Fail();
      attributes_.push_back({attributeName, value});
      p = valueEnd + 1;
    }
    const bool empty = xml_[p] == '/';
    if (empty && (p + 1 >= xml_.size() || xml_[p + 1] != '>')) return Fail();
    at_ = p + (empty ? 2 : 1);
    if (open_.empty() && rootSeen_) return Fail();  // a second root
    rootSeen_ = true;
    if (empty)
      pendingEnd_ = true;
    else
      open_.push_back(name_);
    return Token::Start;
  }

  // The root's namespace declarations; false when the document needs the XML reader.
  bool ReadRoot() {
    if (xml_.find("<!DOCTYPE") != std::string_view::npos) return false;
    ContentBytes probe(*this, 0);
    Token token;
    while ((token = probe.Next()) == Token::Characters) {}
    if (token != Token::Start) return false;
    for (const Attribute& attribute : probe.attributes_) {
      if (attribute.name == "xmlns") return false;
      if (attribute.name.starts_with("xmlns:")) {
        std::string uri;
        if (!Decode(attribute.value, true, uri)) return false;
        // Two prefixes for one namespace: names would no longer compare as bytes.
        for (const auto& [prefix, declared] : prefixes_)
          if (declared == uri) return false;
        prefixes_.emplace_back(std::string(attribute.name.substr(6)), std::move(uri));
      }
    }
    // Declarations below the root would change what a prefix names.
    const std::size_t rootEnd = probe.at_;
    return xml_.find("xmlns", rootEnd) == std::string_view::npos;
  }
  ContentBytes(const ContentBytes& other, int) : xml_(other.xml_) {}

  std::string_view xml_;
  std::size_t at_ = 0;
  std::string_view name_;
  std::string_view text_;
  bool cdata_ = false;
  bool pendingEnd_ = false;
  bool rootSeen_ = false;
  bool readable_ = false;
  std::vector<Attribute> attributes_;
  std::vector<std::string_view> open_;
  std::vector<std::pair<std::string, std::string>> prefixes_;  // prefix, namespace
};

// The qualified names the content's cells are read by.
struct ContentNames {
  explicit ContentNames(const ContentBytes& xml)
      : table(xml.QualifiedName(kTable, "table")),
        tableName(xml.QualifiedName(kTable, "name")),
        tableRow(xml.QualifiedName(kTable, "table-row")),
        rowsRepeated(xml.QualifiedName(kTable, "number-rows-repeated")),
        columnsRepeated(xml.QualifiedName(kTable, "number-columns-repeated")),
        valueType(xml.QualifiedName(kOffice, "value-type")),
        value(xml.QualifiedName(kOffice, "value")),
        dateValue(xml.QualifiedName(kOffice, "date-value")),
        timeValue(xml.QualifiedName(kOffice, "time-value")),
        booleanValue(xml.QualifiedName(kOffice, "boolean-value")),
        stringValue(xml.QualifiedName(kOffice, "string-value")),
        paragraph(xml.QualifiedName(kText, "p")),
        spaces(xml.QualifiedName(kText, "s")),
        spaceCount(xml.QualifiedName(kText, "c")),
        tab(xml.QualifiedName(kText, "tab")),
        lineBreak(xml.QualifiedName(kText, "line-break")) {}
  std::string table, tableName, tableRow, rowsRepeated, columnsRepeated, valueType, value, dateValue, timeValue,
      booleanValue, stringValue, paragraph, spaces, spaceCount, tab, lineBreak;
};

// An attribute's value read as a whole number, 0 when it is none (as the XML reader's values
// convert).
long long WholeNumber(std::string_view text) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

int RepeatOf(const ContentBytes& xml, const std::string& name, int limit) {
  if (name.empty() || !xml.Has(name)) return 1;
  return static_cast<int>(std::clamp(WholeNumber(xml.Value(name)), 1LL, static_cast<long long>(limit)));
}

// CellText from the bytes; false when the file ends or is damaged inside the cell.
bool CellTextOf(ContentBytes& xml, const ContentNames& names, std::string& text) {
  int paragraphs = 0;
  for (int depth = 1; depth > 0;) {
    switch (xml.Next()) {
      case ContentBytes::Token::Start: {
        ++depth;
        const std::string_view name = xml.Name();
        if (name == names.paragraph && paragraphs++ > 0) text += '\n';
        if (name == names.spaces) {
          const long long count = names.spaceCount.empty() ? 0 : WholeNumber(xml.Value(names.spaceCount));
          text.append(static_cast<std::size_t>(std::clamp(count, 1LL, 1000LL)), ' ');
        }
        if (name == names.tab) text += '\t';
        if (name == names.lineBreak) text += '\n';
        break;
      }
      case ContentBytes::Token::End: --depth; break;
      case ContentBytes::Token::Characters:
        if (!xml.AppendText(text)) return false;
        break;
      default: return false;
    }
    if (text.size() > static_cast<std::size_t>(kMaxStringBytes)) text.resize(static_cast<std::size_t>(kMaxStringBytes) + 1);
  }
  return true;
}

// ReadCell from the bytes: the value the attributes give, else the cell's text. The element's
// content is read only when its text is what the cell holds.
bool CellOf(ContentBytes& xml, const ContentNames& names, SheetCell& cell) {
  const std::string_view type = xml.Value(names.valueType);
  std::string value;
  auto attribute = [&](const std::string& name) {
    value.clear();
    return !name.empty() && xml.Has(name) && ContentBytes::Decode(xml.Value(name), true, value);
  };
  std::string text;
  bool done = false;
  if (type == "float" || type == "percentage" || type == "currency") {
    double number = 0.0;
    const std::string_view raw = xml.Value(names.value);
    if (raw.find('&') == std::string_view::npos ? ParseNumber(raw, number)
                                                : attribute(names.value) && ParseNumber(value, false, number)) {
      cell = SheetCell::Number(number);
      done = true;
    }
  } else if (type == "date") {
    done = attribute(names.dateValue) && DateValue(QString::fromStdString(value), text);
  } else if (type == "time") {
    done = attribute(names.timeValue) && TimeValue(QString::fromStdString(value), text);
  } else if (type == "boolean") {
    text = xml.Value(names.booleanValue) == "true" ? "VRAI" : "FAUX";
    done = true;
  } else if (type == "string" && attribute(names.stringValue)) {
    text = std::move(value);
    done = true;
  }
  if (done) {
    if (!cell.IsNumber()) cell = SheetCell::Text(std::move(text));
    return xml.Skip();
  }
  if (!CellTextOf(xml, names, text)) return false;
  cell = SheetCell::Text(std::move(text));
  return true;
}

// ReadTable from the bytes. False when the file ends or is damaged inside the table, or the
// sheet meets a cap (its Limit() tells).
bool TableOf(ContentBytes& xml, const ContentNames& names, SheetData* sheet) {
  using Token = ContentBytes::Token;
  int row = 0;
  while (true) {
    const Token token = xml.Next();
    if (token == Token::Done || token == Token::Error) return false;
    if (token == Token::End && xml.Name() == names.table) return true;
    if (token != Token::Start || xml.Name() != names.tableRow) continue;
    const int rows = RepeatOf(xml, names.rowsRepeated, SheetData::kMaxRows);
    const int first = row;
    int column = 0;
    while (true) {
      const Token inner = xml.Next();
      if (inner == Token::Done || inner == Token::Error) return false;
      if (inner == Token::End && xml.LocalName() == "table-row") break;
      if (inner != Token::Start) continue;
      const std::string_view local = xml.LocalName();
      const bool cellElement = local == "table-cell" || local == "covered-table-cell";
      if (!cellElement) {
        if (!xml.Skip()) return false;
        continue;
      }
      const int columns = RepeatOf(xml, names.columnsRepeated, SheetData::kMaxColumns);
      SheetCell cell;
      if (!(local == "table-cell" ? CellOf(xml, names, cell) : xml.Skip())) return false;
      if (!cell.IsEmpty() && sheet != nullptr) {
        for (int i = 0; i < columns && column + i < SheetData::kMaxColumns; ++i)
          if (!sheet->Set(first, column + i, cell)) return false;
      }
      column = std::min(column + columns, SheetData::kMaxColumns);
    }
    if (sheet != nullptr && !RepeatRow(*sheet, first, rows)) return false;
    row = std::min(first + rows, SheetData::kMaxRows);
  }
}

// The named sheet of the content read from its bytes; nullopt when the content needs the XML
// reader.
std::optional<SheetReading> ReadContentBytes(std::string_view content, const std::string& sheetName) {
  ContentBytes xml(content);
  if (!xml.Readable()) return std::nullopt;
  const ContentNames names(xml);
  SheetReading reading;
  bool found = false;
  while (true) {
    const ContentBytes::Token token = xml.Next();
    if (token == ContentBytes::Token::Done) break;
    if (token == ContentBytes::Token::Error) return SheetReading();
    if (token != ContentBytes::Token::Start || names.table.empty() || xml.Name() != names.table) continue;
    std::string name;
    if (!names.tableName.empty() && xml.Has(names.tableName) &&
        !ContentBytes::Decode(xml.Value(names.tableName), true, name))
      return SheetReading();
    const bool wanted = !found && SameSheetName(name, sheetName);
    found = found || wanted;
    reading.sheetNames.push_back(name);
    if (!TableOf(xml, names, wanted ? &reading.sheet : nullptr))
      return reading.sheet.Limit() != SheetLimit::None ? TooLargeReading(reading.sheet.Limit()) : SheetReading();
  }
  if (reading.sheetNames.empty()) return SheetReading();
  reading.status = found ? ReadStatus::Ok : ReadStatus::NoSuchSheet;
  return reading;
}

}  // namespace

SheetReading ReadOds(const std::string& bytes, const std::string& sheetName) {
  SheetReading reading;
  std::vector<ZipMember> members;
  if (!ReadZipDirectory(bytes, members)) return reading;
  const auto content = std::find_if(members.begin(), members.end(),
                                    [](const ZipMember& m) { return m.name == "content.xml"; });
  std::string xmlText;
  if (content == members.end() || !UnpackZipMember(bytes, *content, xmlText) || !XmlNestingWithin(xmlText))
    return reading;
  if (std::optional<SheetReading> direct = ReadContentBytes(xmlText, sheetName)) return std::move(*direct);
  QXmlStreamReader xml(QByteArray::fromRawData(xmlText.data(), static_cast<qsizetype>(xmlText.size())));
  bool found = false;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.namespaceUri() != QLatin1String(kTable) || xml.name() != QLatin1String("table")) continue;
    const std::string name = xml.attributes().value(kTable, "name").toString().toStdString();
    const bool wanted = !found && SameSheetName(name, sheetName);
    found = found || wanted;
    reading.sheetNames.push_back(name);
    if (!ReadTable(xml, wanted ? &reading.sheet : nullptr))
      return reading.sheet.Limit() != SheetLimit::None ? TooLargeReading(reading.sheet.Limit()) : SheetReading();
  }
  if (xml.hasError() || reading.sheetNames.empty()) return SheetReading();
  reading.status = found ? ReadStatus::Ok : ReadStatus::NoSuchSheet;
  return reading;
}

}  // namespace parlux
