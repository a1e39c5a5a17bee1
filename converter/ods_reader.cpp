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
#include <cmath>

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
      if (sheet != nullptr && !sheet->RowIsEmpty(first)) {
        const int width = sheet->RowWidth(first);
        for (int r = 1; r < rows && first + r < SheetData::kMaxRows; ++r)
          for (int c = 0; c < width; ++c)
            if (!sheet->At(first, c).IsEmpty() && !sheet->Set(first + r, c, sheet->At(first, c))) return false;
      }
      row = std::min(first + rows, SheetData::kMaxRows);
    }
  }
  return false;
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
