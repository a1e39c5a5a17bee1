// Text and JSON forms of a built mechanism.
#include "tools/construct/construct_report.h"

#include "addin/linksloads/linkkinds.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "platform/texts/encoding.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

namespace torvik_10102006 {

namespace {

// Names in the model are wide strings. Both reports turn them into UTF-8 here before anything is
// joined or escaped.
std::string Utf8(const std::wstring& text)
{
  return tvk::WideToUtf8(text);
}

/// A number as the text report shows it: nine significant digits.
std::string Number(double value)
{
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.9g", value);
  return buffer;
}

/// A number as JSON carries it: the shortest text that reads back to the same double; null
/// for a value JSON has no number for.
std::string JsonNumber(double value)
{
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  // to_chars writes no terminating zero, so the string is built from the range up to end. Unlike
  // snprintf, it ignores the C locale, so the decimal sign is a point, as JSON requires.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : "null";
}

using NumberForm = std::string (*)(double);

// Reads exactly v[0] to v[2]. The text report passes round brackets and keeps Number; the JSON
// report passes square ones with JsonNumber, which makes the result a JSON array.
std::string Triple(const double* v, const char* open, const char* close, NumberForm number = Number)
{
  return std::string(open) + number(v[0]) + ", " + number(v[1]) + ", " + number(v[2]) + close;
}

// Returns the text with its surrounding quotes, so callers add none. Bytes from 0x80 up pass
// unchanged, which keeps UTF-8 names readable.
std::string JsonText(const std::string& text)
{
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      // The backslash has to be escaped as well as the quote, or a name ending in one would
      // swallow the closing quote.
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

/// The values a link kind carries beyond its frame: radii and contact side of gears,
/// the pinion radius of a rack.
std::vector<double> KindValues(CLink& link)
{
  // A link may have no data: dynamic_cast of a null pointer gives null, so both tests fail and the
  // list stays empty.
  CLinkData* data = link.GetData();
  if (auto* gear = dynamic_cast<CPignonRoueData*>(data)) {
    return {*gear->GetPinionRadius(), *gear->GetWheelRadius(), static_cast<double>(gear->IsExternal())};
  }
  if (auto* rack = dynamic_cast<CPignonCremData*>(data)) return {*rack->GetPinionRadius()};
  return {};
}

// What both reports say of a link, copied out once so that text and JSON start from the same
// values.
struct LinkView {
  std::string name, kind, part1, part2;
  double centre[3];
  double x[3];
  std::vector<double> values;
  std::vector<std::string> mates;
};

LinkView ViewOf(CLink& link)
{
  LinkView view;
  view.name = Utf8(link.GetName());
  view.kind = Utf8(CLink::GetKindName(link.GetKind()));
  view.part1 = Utf8(link.GetPartName(0));
  view.part2 = Utf8(link.GetPartName(1));
  for (int i = 0; i < 3; ++i) {
    view.centre[i] = link.GetPoint()[i];
    // Row 0 of the orientation is the link's X axis; the other rows are not reported.
    view.x[i] = link.GetOrientation()(0, i);
  }
  view.values = KindValues(link);
  if (CLinkData* data = link.GetData()) {
    for (const std::wstring& name : data->GetEntityNames()) view.mates.push_back(Utf8(name));
  }
  return view;
}

// An empty list gives an empty string, which the JSON report places between brackets as [].
std::string JoinNumbers(const std::vector<double>& values, NumberForm number = Number)
{
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) out += (i != 0 ? ", " : "") + number(values[i]);
  return out;
}

}  // namespace

std::string FormatMechanismText(CMechanism& mechanism)
{
  std::string out = "Pièces :\n";
  CColPart& parts = mechanism.GetParts();
  for (int i = 0; i < parts.GetCount(); ++i) {
    auto* part = static_cast<CPart*>(parts.GetAt(i));
    double g[3];
    part->GetCentreOfGravity().GetValue(g);
    // The part at index 0 is reported as the frame, so the order of the collection carries
    // meaning; the JSON report uses the same rule.
    out += "  " + Utf8(part->GetName()) + (i == 0 ? " (bâti)" : "") + "  composant " +
           Utf8(part->GetComponentName()) + "  masse " + Number(part->GetMass()) + " kg  G " + Triple(g, "(", ")") +
           "\n";
  }
  out += "Liaisons :\n";
  CColLink& links = mechanism.GetLinks();
  for (int i = 0; i < links.GetCount(); ++i) {
    const LinkView view = ViewOf(*static_cast<CLink*>(links.GetAt(i)));
    out += "  " + view.name + "  " + view.kind + "  " + view.part1 + " / " + view.part2 + "  centre " +
           Triple(view.centre, "(", ")") + "  X " + Triple(view.x, "(", ")");
    if (!view.values.empty()) out += "  valeurs " + JoinNumbers(view.values);
    out += "  contraintes";
    for (const std::string& mate : view.mates) out += " " + mate;
    out += "\n";
  }
  CColLoad& loads = mechanism.GetLoads();
  if (loads.GetCount() > 0) out += "Efforts :\n";
  for (int i = 0; i < loads.GetCount(); ++i) {
    auto* load = static_cast<CLoad*>(loads.GetAt(i));
    out += "  " + Utf8(load->GetName()) + "  " + Utf8(CLoad::GetKindName(load->GetKind())) + "\n";
  }
  return out;
}

std::string FormatMechanismJson(CMechanism& mechanism)
{
  std::string out = "{\"parts\": [";
  CColPart& parts = mechanism.GetParts();
  for (int i = 0; i < parts.GetCount(); ++i) {
    auto* part = static_cast<CPart*>(parts.GetAt(i));
    double g[3];
    part->GetCentreOfGravity().GetValue(g);
    // The separator goes before each item but the first, so no trailing comma is left. The
    // std::string around it is needed: two plain literals cannot be added.
    out += std::string(i != 0 ? ", " : "") + "{\"name\": " + JsonText(Utf8(part->GetName())) +
           ", \"component\": " + JsonText(Utf8(part->GetComponentName())) + ", \"frame\": " +
           (i == 0 ? "true" : "false") + ", \"mass\": " + JsonNumber(part->GetMass()) +
           ", \"centre_of_gravity\": " + Triple(g, "[", "]", JsonNumber) + "}";
  }
  out += "], \"links\": [";
  CColLink& links = mechanism.GetLinks();
  for (int i = 0; i < links.GetCount(); ++i) {
    const LinkView view = ViewOf(*static_cast<CLink*>(links.GetAt(i)));
    out += std::string(i != 0 ? ", " : "") + "{\"name\": " + JsonText(view.name) + ", \"kind\": " +
           JsonText(view.kind) + ", \"parts\": [" + JsonText(view.part1) + ", " + JsonText(view.part2) +
           "], \"centre\": " + Triple(view.centre, "[", "]", JsonNumber) +
           ", \"x\": " + Triple(view.x, "[", "]", JsonNumber) + ", \"values\": [" + JoinNumbers(view.values, JsonNumber) +
           "], \"mates\": [";
    for (std::size_t m = 0; m < view.mates.size(); ++m) out += (m != 0 ? ", " : "") + JsonText(view.mates[m]);
    out += "]}";
  }
  out += "], \"loads\": [";
  CColLoad& loads = mechanism.GetLoads();
  for (int i = 0; i < loads.GetCount(); ++i) {
    auto* load = static_cast<CLoad*>(loads.GetAt(i));
    out += std::string(i != 0 ? ", " : "") + "{\"name\": " + JsonText(Utf8(load->GetName())) +
           ", \"kind\": " + JsonText(Utf8(CLoad::GetKindName(load->GetKind()))) + "}";
  }
  return out + "]}\n";
}

// The set sorts the names and keeps one copy of a mate that several links share.
std::set<std::string> LinkedMateNames(CMechanism& mechanism)
{
  std::set<std::string> names;
  CColLink& links = mechanism.GetLinks();
  for (int i = 0; i < links.GetCount(); ++i) {
    // The view is a temporary that lives until the loop ends, so its strings can be moved out.
    for (std::string& mate : ViewOf(*static_cast<CLink*>(links.GetAt(i))).mates) names.insert(std::move(mate));
  }
  return names;
}

bool ParseVector(const std::string& text, double out[3])
{
  const char* p = text.c_str();
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    out[i] = std::strtod(p, &end);
    // end == p means no number was found, as in "1,,2". The finite test turns away "nan" and
    // "inf", which strtod accepts, and "1e999", which overflows to infinity.
    if (end == p || !std::isfinite(out[i])) return false;
    p = end;
    if (i < 2) {
      if (*p != ',') return false;
      ++p;
    }
  }
  // Anything after the third number fails, such as a fourth value in "1,2,3,4".
  return *p == '\0';
}

}  // namespace torvik_10102006
