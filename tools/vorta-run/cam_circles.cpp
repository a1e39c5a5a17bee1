// Circle cams: the option's value, the nearest-point callback of a cylinder, and the cam
// joint's record read back from the mechanism file.
#include "cam_circles.h"
#include "record_fields.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>

namespace vorta_run {
namespace {

constexpr int32_t code_cam = 21;
constexpr int32_t code_rolling_cam = 26;

// The callback receives only an integer and a block, so the circles have to be reachable without
// an object: set_cam_circles fills this list and circle_cam_contact indexes it.
std::vector<CamCircle>& circles() {
  static std::vector<CamCircle> list;
  return list;
}

// Numbers separated by `separator`; empty when one cannot be read whole.
std::optional<std::vector<double>> numbers(const std::string& text, char separator) {
  std::vector<double> values;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  std::string item;
  while (std::getline(in, item, separator)) {
    // Runs of separators count as one, which lets columns be padded with several spaces. Callers
    // check how many values came back.
    if (item.empty()) continue;
    std::istringstream field(item);
    field.imbue(std::locale::classic());
    double value = 0.0;
    if (!(field >> value)) return std::nullopt;
    std::string rest;
    // Text left after the number refuses the whole list: "1.5x" reads 1.5 and leaves "x".
    if (field >> rest) return std::nullopt;
    values.push_back(value);
  }
  return values;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool starts_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// The text after the first ": " of a line.
std::string value_of(const std::string& line) {
  const auto colon = line.find(": ");
  return colon == std::string::npos ? std::string() : line.substr(colon + 2);
}

// The numbers of a line after its label, a unit in parentheses ignored.
std::optional<std::vector<double>> line_numbers(const std::string& line) {
  std::string value = value_of(line);
  const auto unit = value.find('(');
  if (unit != std::string::npos) value.erase(unit);
  return numbers(value, ' ');
}

}  // namespace

// For example "cam1=0,0,0,0.05,0,0,2" gives the joint cam1, centre (0, 0, 0), radius 0.05 and the
// axis (0, 0, 2) scaled to (0, 0, 1). With four numbers the axis keeps its default.
std::optional<CamCircle> parse_cam_circle(const std::string& text) {
  const auto equals = text.find('=');
  if (equals == std::string::npos || equals == 0) return std::nullopt;
  const auto values = numbers(text.substr(equals + 1), ',');
  if (!values || (values->size() != 4 && values->size() != 7)) return std::nullopt;
  CamCircle circle;
  circle.joint = text.substr(0, equals);
  for (int k = 0; k < 3; ++k) circle.centre[k] = (*values)[k];
  circle.radius = (*values)[3];
  // Written as a negation so that NaN is refused along with zero and negative radii.
  if (!(circle.radius > 0.0)) return std::nullopt;
  if (values->size() == 7) {
    for (int k = 0; k < 3; ++k) circle.axis[k] = (*values)[4 + k];
    // circle_cam_contact projects on the axis with a plain dot product, which is a length only if
    // the axis is a unit vector.
    const double length = std::sqrt(dot(circle.axis, circle.axis));
    if (!(length > 0.0)) return std::nullopt;
    for (double& a : circle.axis) a /= length;
  }
  return circle;
}

void set_cam_circles(const std::vector<CamCircle>& list) { circles() = list; }

// Splits the vector from the centre to the point into a part along the axis and a radial part,
// then rescales the radial part to the radius. With centre 0, axis z and radius 2, the point (5,
// 0, 1) gives nearest (2, 0, 1), distance 3 and normal (1, 0, 0). From inside, (1, 0, 1) gives the
// same nearest point, distance 1 and normal (-1, 0, 0): the distance is unsigned and the normal
// turns.
int32_t circle_cam_contact(int32_t reference, void* block) {
  if (reference < 0 || reference >= static_cast<int32_t>(circles().size()) || block == nullptr)
    return 0;
  const CamCircle& circle = circles()[static_cast<std::size_t>(reference)];
  auto* contact = static_cast<bloc_contact_came*>(block);
  double v[3];
  for (int k = 0; k < 3; ++k) v[k] = contact->point[k] - circle.centre[k];
  const double along = dot(v, circle.axis);
  double radial[3];
  for (int k = 0; k < 3; ++k) radial[k] = v[k] - along * circle.axis[k];
  const double rho = std::sqrt(dot(radial, radial));
  // On the axis no direction is nearer than another; the block is left as it came.
  if (!(rho > 0.0)) return 0;
  double nearest[3], gap[3];
  for (int k = 0; k < 3; ++k) {
    nearest[k] = circle.centre[k] + along * circle.axis[k] + circle.radius * radial[k] / rho;
    gap[k] = contact->point[k] - nearest[k];
  }
  const double distance = std::sqrt(dot(gap, gap));
  for (int k = 0; k < 3; ++k) {
    // A point already on the surface has no gap to normalise, so the outward radial direction
    // serves as the normal.
    contact->normale[k] = distance > 0.0 ? gap[k] / distance : radial[k] / rho;
    contact->point[k] = nearest[k];
  }
  contact->distance = distance;
  return 1;
}

// Walks the joints between the "Liaisons" and "Efforts" headings. The line after a name gives the
// kind, the next one the two parts; the frame is searched for further down.
std::optional<liaison_struct> read_cam_record(const std::string& path, const std::string& joint,
                                              int32_t reference, int32_t& number) {
  const std::vector<std::string> lines = lines_of(path);
  std::size_t i = 0;
  while (i < lines.size() && !starts_with(lines[i], "--- Liaisons ---")) ++i;
  number = 0;
  for (; i < lines.size(); ++i) {
    if (starts_with(lines[i], "--- Efforts ---")) break;
    if (!starts_with(lines[i], "Nom : ")) continue;
    // Counts joints of every kind, before the name is compared, so that the number is the place
    // among all joints and not among cams.
    ++number;
    if (value_of(lines[i]) != joint || i + 1 >= lines.size()) continue;
    const std::string kind = value_of(lines[i + 1]);
    // "Came à galet" and "Came avec rsg", Windows-1252.
    const bool cam = kind == "Came \xE0 galet" || kind == "Came avec rsg";
    // The first joint of that name decides: if it is no cam, the search ends without trying later
    // ones.
    if (!cam) return std::nullopt;
    liaison_struct record{};
    record.code_liaison_hote = kind == "Came avec rsg" ? code_rolling_cam : code_cam;
    if (!copy_field(record.nom, joint)) return std::nullopt;
    std::size_t k = i + 2;
    if (k >= lines.size()) return std::nullopt;
    const std::string parts = value_of(lines[k]);
    const auto separator = parts.find(" et ");
    if (separator == std::string::npos || !copy_field(record.nom_piece_1, parts.substr(0, separator)) ||
        !copy_field(record.nom_piece_2, parts.substr(separator + 4)))
      return std::nullopt;
    while (k < lines.size() && !starts_with(lines[k], "Rep\xE8re id\xE9" "al :")) ++k;
    // After the heading come the centre, the three axes and the roller radius, one line each. The
    // heading's literal is split after \xE9 because the following "a" is a hex digit and would be
    // read into the escape.
    if (k + 5 >= lines.size()) return std::nullopt;
    double* rows[4] = {record.centre, record.axes[0], record.axes[1], record.axes[2]};
    for (int r = 0; r < 4; ++r) {
      const auto values = line_numbers(lines[k + 1 + r]);
      if (!values || values->size() != 3) return std::nullopt;
      double row[3] = {(*values)[0], (*values)[1], (*values)[2]};
      std::memcpy(rows[r], row, sizeof row);
    }
    const auto radius = line_numbers(lines[k + 5]);
    if (!radius || radius->size() != 1) return std::nullopt;
    const double roller = (*radius)[0];
    std::memcpy(&record.parametres[1], &roller, sizeof roller);
    // The reference must be the index of this joint's circle in the list given to set_cam_circles,
    // as the callback looks it up there.
    record.reference_came = reference;
    record.contact_came = &circle_cam_contact;
    return record;
  }
  return std::nullopt;
}

}  // namespace vorta_run
