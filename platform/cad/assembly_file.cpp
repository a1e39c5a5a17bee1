// The assembly file (.tvkasm): JSON read into the definition records with every fault named
// by its key path, and the canonical writer (fixed key order, temporary file renamed).

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

#include "platform/cad/definition.h"
#include "platform/cad/generators.h"
#include "platform/cad/math.h"
#include "platform/files/replacing_file.h"
#include "platform/texts/encoding.h"

namespace tvk::cad {

// The value -1 marks an appearance that was not given. ReadAppearance accepts only values from 0
// to 1, so a file cannot produce the mark by itself.
Appearance NoAppearance() {
  Appearance a;
  a.fill(-1.0);
  return a;
}

// Looks at the first value alone, so an appearance has to be set or left unset as a whole.
bool HasAppearance(const Appearance& a) { return a[0] != -1.0; }

namespace {

using Json = nlohmann::ordered_json;

// A fault found while reading; carries the full message. Never leaves this file.
struct ReadError {
  std::string message;
};

// The place is the file's own keys: quoted as printable, bounded text.
[[noreturn]] void Refuse(const std::string& path, const std::string& what) {
  // Throwing ends the reading at the first fault; ParseAssemblyText catches the error and hands
  // its message to the caller. An empty path stands for the document itself.
  throw ReadError{(path.empty() ? std::string("(root)") : tvk::PrintableText(path, 120)) + ": " + what};
}

// Builds the paths shown in messages together with Index: Key(Index("parts", 0), "name") gives
// "parts[0].name". A top-level key gets no leading dot.
std::string Key(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}
std::string Index(const std::string& path, size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

// ---- base64 --------------------------------------------------------------------------

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes form 24 bits, which are cut into four 6-bit indexes into the alphabet. The bytes 77,
// 97, 110 give the indexes 19, 22, 5, 46, hence "TWFu".
std::string EncodeBase64(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap for an empty or one-byte input.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  // One byte left over gives two characters and "==", two bytes give three characters and "=". The
  // missing bits are zero: the byte 77 alone becomes "TQ==".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const unsigned v = bytes[i] << 16 | (two ? bytes[i + 1] << 8 : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += two ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Strict reading: spaces, line breaks and a length that is not a multiple of four are refused. An
// empty text is valid and gives no bytes, which differs from the empty optional returned for a
// fault.
std::optional<std::vector<std::uint8_t>> DecodeBase64(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    unsigned v = 0;
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      int d;
      if (c == '=') {
        // Padding only at the very end, and at most two.
        if (i + 4 != text.size() || k < 2) return std::nullopt;
        ++pad;
        d = 0;
      } else {
        // Once padding has begun, the group may hold nothing but padding, so "TQ=A" is refused.
        if (pad) return std::nullopt;
        const char* p = std::strchr(kAlphabet, c);
        // strchr also finds the terminating zero of the alphabet, so a zero character in the text
        // needs its own test; otherwise it would pass as index 64.
        if (c == '\0' || !p) return std::nullopt;
        d = static_cast<int>(p - kAlphabet);
      }
      v = v << 6 | static_cast<unsigned>(d);
    }
    // Each padding character removes one byte from the end of the group. "TQ==" gives v = 0x4D0000
    // with pad 2, so only 0x4D is kept.
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

// ---- nesting ---------------------------------------------------------------------------

// Walks the raw text, outside strings, keeping the key path of the current place: keys
// and element counts on the way. Used to refuse a file nested thousands deep before the
// parser sees it (no recursion anywhere), and to name the place of a syntax error.
// Stops at byte `stop`; answers the path there.
std::string ScanPath(const std::string& text, size_t stop, bool check_depth) {
  // One open object or array. An array uses index, an object uses key for the member being read
  // and keys for those already met, which is how a duplicate is noticed.
  struct Level {
    bool object;
    size_t index;
    std::string key;
    std::set<std::string> keys;
  };
  std::vector<Level> stack;
  std::string last_string;
  // Rebuilds the path from the open levels. After {"parts":[{"name": the stack holds an object at
  // "parts", an array at 0 and an object at "name", which gives "parts[0].name".
  auto path = [&stack]() {
    std::string p;
    for (const Level& l : stack) p = l.object ? Key(p, l.key) : Index(p, l.index);
    return p;
  };
  for (size_t i = 0; i < text.size() && i < stop; ++i) {
    const char c = text[i];
    if (c == '"') {
      std::string s;
      // Strings are consumed whole, so brackets, commas and colons inside them do not disturb the
      // levels. The scan may also stop inside a string.
      for (++i; i < text.size() && i < stop && text[i] != '"'; ++i) {
        // Taking the character after the backslash here keeps an escaped quote from ending the
        // string. A backslash at the very end reads the terminating zero of std::string, which is
        // allowed.
        if (text[i] == '\\') s += text[++i];  // an escaped character stands for itself here
        else s += text[i];
      }
      last_string = s;
    } else if (c == ':') {
      if (!stack.empty() && stack.back().object) {
        // The string before a colon is the key. String values also pass through last_string, but
        // the next key replaces them before another colon comes.
        stack.back().key = last_string;
        // The parser would keep one of two equal keys silently: refuse the file instead.
        if (check_depth && !stack.back().keys.insert(last_string).second) Refuse(path(), "duplicate key");
      }
    } else if (c == ',') {
      // Only arrays count commas; in an object the next colon replaces the key.
      if (!stack.empty() && !stack.back().object) ++stack.back().index;
    } else if (c == '{' || c == '[') {
      // Tested before the push, so exactly kMaxNesting levels are accepted. Calls that only locate
      // an error pass check_depth as false, so they cannot replace that error with one of their
      // own.
      if (check_depth && static_cast<int>(stack.size()) >= kMaxNesting) {
        Refuse(path(), "nested deeper than " + std::to_string(kMaxNesting) + " levels");
      }
      stack.push_back(Level{c == '{', 0, std::string(), {}});
    } else if (c == '}' || c == ']') {
      // A surplus closing bracket is ignored here, because the parser is the one to report
      // malformed text.
      if (!stack.empty()) stack.pop_back();
    }
  }
  return path();
}

// ---- typed readers ----------------------------------------------------------------------

const Json& Need(const Json& j, const std::string& path, const char* key) {
  // Returns a reference into the document, valid as long as j is. The error names the missing key
  // itself rather than the object that lacks it.
  auto it = j.find(key);
  if (it == j.end()) Refuse(Key(path, key), "missing");
  return *it;
}

// A misspelt optional key would otherwise read as an absent one and silently give the default.
// Readers call this before they look at single keys, so from there on they may rely on j being an
// object.
void CheckKeys(const Json& j, const std::string& path, std::initializer_list<const char*> keys) {
  if (!j.is_object()) Refuse(path, "must be an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) Refuse(Key(path, it.key()), "unknown key");
  }
}

// Accepts integers as well as decimals, so 10 and 10.0 both read as 10.0.
double Number(const Json& j, const std::string& path) {
  if (!j.is_number()) Refuse(path, "must be a number");
  const double v = j.get<double>();
  if (!std::isfinite(v)) Refuse(path, "must be a finite number");
  return v;
}

int Integer(const Json& j, const std::string& path) {
  // Tests how the number is written, not its value: 5 passes and 5.0 is refused.
  if (!j.is_number_integer()) Refuse(path, "must be an integer");
  const auto v = j.get<std::int64_t>();
  // The limits are symmetric, so -2147483648 is refused although an int could hold it.
  if (v < -2147483647 || v > 2147483647) Refuse(path, "out of range");
  return static_cast<int>(v);
}

bool Boolean(const Json& j, const std::string& path) {
  if (!j.is_boolean()) Refuse(path, "must be true or false");
  return j.get<bool>();
}

std::string Text(const Json& j, const std::string& path) {
  if (!j.is_string()) Refuse(path, "must be a text");
  return j.get<std::string>();
}

// A name of a part, component, feature, face...: not empty, none of the characters that
// entity references and qualified names use as separators.
std::string Name(const Json& j, const std::string& path) {
  std::string s = Text(j, path);
  // NameRefusal answers an empty text for a good name, and otherwise the reason, which goes into
  // the message as it stands.
  if (const std::string why = NameRefusal(s); !why.empty()) Refuse(path, why);
  return s;
}

const Json& Array(const Json& j, const std::string& path) {
  if (!j.is_array()) Refuse(path, "must be an array");
  return j;
}

template <size_t N>
std::array<double, N> Numbers(const Json& j, const std::string& path) {
  // The count must match exactly: a missing or extra number is refused rather than filled up or
  // dropped. Each element is then read by Number, so a fault carries its own index.
  if (!j.is_array() || j.size() != N) Refuse(path, "must be an array of " + std::to_string(N) + " numbers");
  std::array<double, N> v{};
  for (size_t i = 0; i < N; ++i) v[i] = Number(j[i], Index(path, i));
  return v;
}

Vec3 Direction(const Json& j, const std::string& path) {
  Vec3 v = Numbers<3>(j, path);
  // A vector of another length is refused, not normalised, and an accepted one is kept as written.
  // Reading and writing again therefore does not change its digits.
  if (std::fabs(Norm(v) - 1.0) > kOrthonormalTolerance) Refuse(path, "not a unit vector");
  return v;
}

// The unit directions under the keys `first` and `second`, the second refused when it is not
// perpendicular to the first.
std::pair<Vec3, Vec3> PerpendicularDirections(const Json& j, const std::string& path, const char* first,
                                              const char* second) {
  const Vec3 a = Direction(Need(j, path, first), Key(path, first));
  const Vec3 b = Direction(Need(j, path, second), Key(path, second));
  // For two unit vectors the dot product is the cosine of their angle, so it is 0 at a right
  // angle. This holds only because Direction has checked both lengths first. The fault is placed
  // on the second key.
  if (std::fabs(Dot(a, b)) > kOrthonormalTolerance) Refuse(Key(path, second), std::string("not perpendicular to ") + first);
  return {a, b};
}

Appearance ReadAppearance(const Json& j, const std::string& path) {
  const auto v = Numbers<kAppearanceCount>(j, path);
  for (size_t i = 0; i < v.size(); ++i) {
    // The range also shuts out -1, which HasAppearance takes as not given.
    if (v[i] < 0 || v[i] > 1) Refuse(Index(path, i), "must lie between 0 and 1");
  }
  return v;
}

// A frame: origin, x_dir, y_dir (orthonormal), scale kept as given.
Placement ReadPlacement(const Json& j, const std::string& path) {
  CheckKeys(j, path, {"origin", "x_dir", "y_dir", "scale"});
  const Vec3 origin = Numbers<3>(Need(j, path, "origin"), Key(path, "origin"));
  // The third axis is not in the file; PlacementFromFrame gets the origin and the two checked
  // directions.
  const auto [x, y] = PerpendicularDirections(j, path, "x_dir", "y_dir");
  Placement p = PlacementFromFrame(origin, x, y);
  if (j.contains("scale")) {
    // Element 12 of a placement holds the scale, and WritePlacement takes it from the same place.
    // Without the key the value from PlacementFromFrame stays.
    p[12] = Number(j["scale"], Key(path, "scale"));
    if (!(p[12] > 0)) Refuse(Key(path, "scale"), "must be greater than 0");
  }
  return p;
}

Json WritePlacement(const Placement& p) {
  Json j;
  // Only two axes are written because the reader needs no more, and the scale is written even when
  // the file that was read had none.
  const Vec3 o = PlacementOrigin(p), x = PlacementAxis(p, 0), y = PlacementAxis(p, 1);
  j["origin"] = {o[0], o[1], o[2]};
  j["x_dir"] = {x[0], x[1], x[2]};
  j["y_dir"] = {y[0], y[1], y[2]};
  j["scale"] = p[12];
  return j;
}

// Compares exactly, so a placement that differs from the identity by a rounding error is still
// written out.
bool IsIdentity(const Placement& p) { return p == IdentityPlacement(); }

template <class T, class F>
std::vector<T> ReadList(const Json& parent, const std::string& path, const char* key, F read,
                        bool required = false) {
  std::vector<T> out;
  // An absent key gives an empty list, which is what lets WriteList leave empty lists out. With
  // required set, the key must be there, but an empty array still passes.
  if (!parent.contains(key)) {
    if (required) Refuse(Key(path, key), "missing");
    return out;
  }
  const std::string p = Key(path, key);
  const Json& a = Array(parent[key], p);
  // The read function gets each element with its indexed path, so a fault in the third component
  // is reported under "components[2]".
  for (size_t i = 0; i < a.size(); ++i) out.push_back(read(a[i], Index(p, i)));
  return out;
}

// Names unique within one list.
template <class T>
void CheckUnique(const std::vector<T>& items, const std::string& path, const char* list) {
  // Works on records that have a name member. The later of two equal names is the one reported,
  // since the first is already in the set.
  std::set<std::string> seen;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!seen.insert(items[i].name).second) {
      Refuse(Index(Key(path, list), i) + ".name", "duplicate name \"" + items[i].name + "\"");
    }
  }
}

// ---- parts ----------------------------------------------------------------------------

GeneratorDef ReadGenerator(const Json& j, const std::string& path) {
  if (!j.is_object()) Refuse(path, "must be an object");
  GeneratorDef g;
  // The kind is read first because its form decides which other keys are allowed, which are
  // required and whether a profile or triangles belong to it.
  g.kind = Text(Need(j, path, "kind"), Key(path, "kind"));
  const GeneratorForm* form = FindGenerator(g.kind);
  if (!form) Refuse(Key(path, "kind"), "unknown generator \"" + g.kind + "\"");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "kind") continue;
    // Profile and triangle keys are known only to forms that take them, so "points" given to
    // another kind is refused as unknown instead of being ignored.
    if (form->takes_profile && (key == "points" || key == "holes")) continue;
    if (form->takes_triangles && key == "triangles") continue;
    bool known = false;
    for (const char* k : form->required) known = known || key == k;
    for (const auto& [k, v] : form->optional) known = known || key == k;
    if (!known) Refuse(Key(path, key), "unknown key for a " + g.kind);
  }
  // Numbers are stored in the order of the form, required ones first, not in the order of the
  // file. WriteGenerator writes them in stored order, so two files that differ only in key order
  // come out alike.
  for (const char* k : form->required) {
    g.numbers.emplace_back(k, Number(Need(j, path, k), Key(path, k)));
  }
  for (const auto& [k, v] : form->optional) {
    // An absent optional number is not stored at all, so writing the body again does not add the
    // key.
    if (j.contains(k)) g.numbers.emplace_back(k, Number(j[k], Key(path, k)));
  }
  if (form->takes_profile) {
    // A profile must have its "points" key, while holes may be absent.
    g.points = ReadList<std::array<double, 2>>(
        j, path, "points", [](const Json& e, const std::string& p) { return Numbers<2>(e, p); }, true);
    g.holes = ReadList<HoleDef>(j, path, "holes", [](const Json& e, const std::string& p) {
      CheckKeys(e, p, {"name", "centre", "radius"});
      HoleDef h;
      h.name = Name(Need(e, p, "name"), Key(p, "name"));
      const auto c = Numbers<2>(Need(e, p, "centre"), Key(p, "centre"));
      h.x = c[0];
      h.y = c[1];
      h.radius = Number(Need(e, p, "radius"), Key(p, "radius"));
      return h;
    });
    CheckUnique(g.holes, path, "holes");
    // The limits are applied to the lists once read, and the message names the list rather than
    // one element.
    if (g.points.size() > kMaxProfilePoints) Refuse(Key(path, "points"), "more than " + std::to_string(kMaxProfilePoints) + " points");
    if (g.holes.size() > kMaxProfileHoles) Refuse(Key(path, "holes"), "more than " + std::to_string(kMaxProfileHoles) + " holes");
  }
  if (form->takes_triangles) {
    g.triangles = ReadList<std::array<double, 9>>(
        j, path, "triangles", [](const Json& e, const std::string& p) { return Numbers<9>(e, p); }, true);
    if (g.triangles.size() > kMaxMeshTriangles) {
      Refuse(Key(path, "triangles"), "more than " + std::to_string(kMaxMeshTriangles) + " triangles");
    }
  }
  return g;
}

Json WriteGenerator(const GeneratorDef& g) {
  Json j;
  j["kind"] = g.kind;
  for (const auto& [k, v] : g.numbers) j[k] = v;
  // The form decides which lists are written, so points or triangles held by a record whose kind
  // does not take them are left out. For an unknown kind only the numbers are written.
  const GeneratorForm* form = FindGenerator(g.kind);
  if (form && form->takes_triangles) {
    j["triangles"] = Json::array();
    for (const auto& t : g.triangles) j["triangles"].push_back(t);
  }
  if (form && form->takes_profile) {
    j["points"] = Json::array();
    for (const auto& p : g.points) j["points"].push_back({p[0], p[1]});
    if (!g.holes.empty()) {
      j["holes"] = Json::array();
      for (const HoleDef& h : g.holes) {
        Json e;
        e["name"] = h.name;
        e["centre"] = {h.x, h.y};
        e["radius"] = h.radius;
        j["holes"].push_back(e);
      }
    }
  }
  return j;
}

BodyDef ReadBody(const Json& j, const std::string& path) {
  CheckKeys(j, path, {"name", "generator", "placement", "appearance", "face_appearances"});
  BodyDef b;
  b.name = Name(Need(j, path, "name"), Key(path, "name"));
  b.generator = ReadGenerator(Need(j, path, "generator"), Key(path, "generator"));
  if (j.contains("placement")) b.placement = ReadPlacement(j["placement"], Key(path, "placement"));
  if (j.contains("appearance")) b.appearance = ReadAppearance(j["appearance"], Key(path, "appearance"));
  if (j.contains("face_appearances")) {
    const std::string p = Key(path, "face_appearances");
    const Json& fa = j["face_appearances"];
    if (!fa.is_object()) Refuse(p, "must be an object");
    // Here the keys are data, not fixed words: each is kept as the name the appearance belongs to,
    // in file order.
    for (auto it = fa.begin(); it != fa.end(); ++it) {
      b.face_appearances.emplace_back(it.key(), ReadAppearance(it.value(), Key(p, it.key())));
    }
  }
  std::string error;
  // The body is generated once just to test it, and the result is dropped. The error text is split
  // at its first colon: "radius: too small" gives a path ending in "generator.radius" and the
  // reason "too small", the + 2 skipping the colon and the space.
  if (!GenerateBody(b, &error)) Refuse(Key(path, "generator") + "." + error.substr(0, error.find(':')),
                                       error.substr(error.find(':') + 2));
  return b;
}

Json WriteBody(const BodyDef& b) {
  Json j;
  j["name"] = b.name;
  j["generator"] = WriteGenerator(b.generator);
  // An identity placement and an absent appearance are left out, matching the optional keys in
  // ReadBody.
  if (!IsIdentity(b.placement)) j["placement"] = WritePlacement(b.placement);
  if (HasAppearance(b.appearance)) j["appearance"] = b.appearance;
  if (!b.face_appearances.empty()) {
    Json fa = Json::object();
    for (const auto& [k, v] : b.face_appearances) fa[k] = v;
    j["face_appearances"] = fa;
  }
  return j;
}

MassDef ReadMass(const Json& j, const std::string& path) {
  CheckKeys(j, path, {"mass", "centre", "inertia"});
  MassDef m;
  // Tells a stated mass from an absent one, which the number cannot do because 0 is accepted.
  // WritePart writes the mass only when this is set.
  m.given = true;
  m.mass = Number(Need(j, path, "mass"), Key(path, "mass"));
  if (m.mass < 0) Refuse(Key(path, "mass"), "must not be negative");
  m.centre = Numbers<3>(Need(j, path, "centre"), Key(path, "centre"));
  // All three keys are required together, so a mass cannot come without its centre and inertia.
  m.inertia = Numbers<6>(Need(j, path, "inertia"), Key(path, "inertia"));
  return m;
}

double ReadDensity(const Json& j, const std::string& path) {
  const double d = Number(j, path);
  // Zero is refused, which leaves values not above 0 free to mean no density of its own in a part
  // configuration; WritePart skips those.
  if (!(d > 0)) Refuse(path, "must be positive");
  return d;
}

Json WriteMass(const MassDef& m) {
  Json j;
  j["mass"] = m.mass;
  j["centre"] = m.centre;
  j["inertia"] = m.inertia;
  return j;
}

ReferenceDefs ReadReferences(const Json& j, const std::string& path) {
  // Takes the object that holds the lists, not a list, because parts, sub-assemblies and the top
  // assembly keep these keys beside their others. The caller has to check the keys of that object.
  ReferenceDefs r;
  r.planes = ReadList<PlaneDef>(j, path, "planes", [](const Json& e, const std::string& p) {
    CheckKeys(e, p, {"name", "origin", "normal", "x_dir"});
    PlaneDef d;
    d.name = Name(Need(e, p, "name"), Key(p, "name"));
    d.origin = Numbers<3>(Need(e, p, "origin"), Key(p, "origin"));
    std::tie(d.normal, d.x_dir) = PerpendicularDirections(e, p, "normal", "x_dir");
    return d;
  });
  r.axes = ReadList<AxisDef>(j, path, "axes", [](const Json& e, const std::string& p) {
    CheckKeys(e, p, {"name", "start", "end"});
    AxisDef d;
    d.name = Name(Need(e, p, "name"), Key(p, "name"));
    d.start = Numbers<3>(Need(e, p, "start"), Key(p, "start"));
    d.end = Numbers<3>(Need(e, p, "end"), Key(p, "end"));
    // Equal points would leave the axis without a direction.
    if (Norm(Sub(d.end, d.start)) <= 0) Refuse(Key(p, "end"), "equals start");
    return d;
  });
  r.sketches = ReadList<SketchDef>(j, path, "sketches", [](const Json& e, const std::string& p) {
    CheckKeys(e, p, {"name", "origin", "x_dir", "y_dir", "lines", "arcs", "points"});
    SketchDef s;
    s.name = Name(Need(e, p, "name"), Key(p, "name"));
    s.origin = Numbers<3>(Need(e, p, "origin"), Key(p, "origin"));
    std::tie(s.x_dir, s.y_dir) = PerpendicularDirections(e, p, "x_dir", "y_dir");
    std::set<int> ids;
    auto id = [&ids](const Json& item, const std::string& ip) {
      const int v = Integer(Need(item, ip, "id"), Key(ip, "id"));
      if (v < 0) Refuse(Key(ip, "id"), "must not be negative");
      if (!ids.insert(v).second) Refuse(Key(ip, "id"), "duplicate identifier " + std::to_string(v));
      return v;
    };
    s.lines = ReadList<SketchLineDef>(e, p, "lines", [&](const Json& l, const std::string& lp) {
      CheckKeys(l, lp, {"id", "start", "end"});
      SketchLineDef d;
      d.id = id(l, lp);
      d.start = Numbers<2>(Need(l, lp, "start"), Key(lp, "start"));
      d.end = Numbers<2>(Need(l, lp, "end"), Key(lp, "end"));
      if (d.start == d.end) Refuse(Key(lp, "end"), "equals start");
      return d;
    });
    s.arcs = ReadList<SketchArcDef>(e, p, "arcs", [&](const Json& a, const std::string& ap) {
      CheckKeys(a, ap, {"id", "centre", "start", "end", "clockwise", "full"});
      SketchArcDef d;
      d.id = id(a, ap);
      d.centre = Numbers<2>(Need(a, ap, "centre"), Key(ap, "centre"));
      d.start = Numbers<2>(Need(a, ap, "start"), Key(ap, "start"));
      // Read before the end point because it decides whether one is needed. For a full circle the
      // end is set to the start, and an "end" given in the file is not read.
      if (a.contains("full")) d.full = Boolean(a["full"], Key(ap, "full"));
      d.end = d.full ? d.start : Numbers<2>(Need(a, ap, "end"), Key(ap, "end"));
      if (a.contains("clockwise")) d.clockwise = Boolean(a["clockwise"], Key(ap, "clockwise"));
      const double r0 = std::hypot(d.start[0] - d.centre[0], d.start[1] - d.centre[1]);
      const double r1 = std::hypot(d.end[0] - d.centre[0], d.end[1] - d.centre[1]);
      if (!(r0 > 0)) Refuse(Key(ap, "start"), "equals centre");
      // Start and end must lie at the same distance from the centre. The tolerance is absolute up
      // to radius 1 and relative above it: 1e-9 for a radius of 0.5, 2e-8 for a radius of 20. A
      // full circle passes because both distances are the same.
      if (std::fabs(r0 - r1) > 1e-9 * std::fmax(1.0, r0)) Refuse(Key(ap, "end"), "not on the arc's circle");
      return d;
    });
    s.points = ReadList<SketchPointDef>(e, p, "points", [&](const Json& q, const std::string& qp) {
      CheckKeys(q, qp, {"id", "at"});
      SketchPointDef d;
      d.id = id(q, qp);
      d.at = Numbers<2>(Need(q, qp, "at"), Key(qp, "at"));
      return d;
    });
    return s;
  });
  // Planes, axes and sketches share one namespace: the feature tree's.
  std::set<std::string> names;
  auto add = [&](const std::string& name, const std::string& list, size_t i) {
    if (!names.insert(name).second) Refuse(Index(Key(path, list), i) + ".name", "duplicate name \"" + name + "\"");
  };
  // The order decides where a clash is reported: an axis named like a plane is refused at the
  // axis, a sketch named like either at the sketch.
  for (size_t i = 0; i < r.planes.size(); ++i) add(r.planes[i].name, "planes", i);
  for (size_t i = 0; i < r.axes.size(); ++i) add(r.axes[i].name, "axes", i);
  for (size_t i = 0; i < r.sketches.size(); ++i) add(r.sketches[i].name, "sketches", i);
  return r;
}

Json P2(const std::array<double, 2>& p) { return Json::array({p[0], p[1]}); }

// Writes a list under `key` unless it is empty, one object per item.
template <class T, class F>
void WriteList(Json& j, const char* key, const std::vector<T>& items, F write) {
  // Leaving the key out is enough, since ReadList reads an absent key as an empty list.
  if (items.empty()) return;
  Json a = Json::array();
  for (const T& item : items) a.push_back(write(item));
  j[key] = a;
}

void WriteReferences(Json& j, const ReferenceDefs& r) {
  WriteList(j, "planes", r.planes, [](const PlaneDef& d) {
    // Json is the ordered variant, so the order of this list is the order in the file. Moving an
    // entry changes the written text of each document that has planes.
    return Json{{"name", d.name}, {"origin", d.origin}, {"normal", d.normal}, {"x_dir", d.x_dir}};
  });
  WriteList(j, "axes", r.axes, [](const AxisDef& d) {
    return Json{{"name", d.name}, {"start", d.start}, {"end", d.end}};
  });
  WriteList(j, "sketches", r.sketches, [](const SketchDef& s) {
    Json e{{"name", s.name}, {"origin", s.origin}, {"x_dir", s.x_dir}, {"y_dir", s.y_dir}};
    WriteList(e, "lines", s.lines, [](const SketchLineDef& l) {
      return Json{{"id", l.id}, {"start", P2(l.start)}, {"end", P2(l.end)}};
    });
    WriteList(e, "arcs", s.arcs, [](const SketchArcDef& a) {
      Json arc = {{"id", a.id}, {"centre", P2(a.centre)}, {"start", P2(a.start)}};
      // Mirrors the reader: a full circle carries no "end", and the two flags appear only when
      // true because their absence reads as the default.
      if (a.full) arc["full"] = true;
      else arc["end"] = P2(a.end);
      if (a.clockwise) arc["clockwise"] = true;
      return arc;
    });
    WriteList(e, "points", s.points, [](const SketchPointDef& q) { return Json{{"id", q.id}, {"at", P2(q.at)}}; });
    return e;
  });
}

PartDef ReadPart(const Json& j, const std::string& path) {
  CheckKeys(j, path,
            {"name", "bodies", "planes", "axes", "sketches", "mass", "density", "appearance", "configurations"});
  PartDef part;
  part.name = Name(Need(j, path, "name"), Key(path, "name"));
  part.bodies = ReadList<BodyDef>(j, path, "bodies", ReadBody);
  // Body names are checked against each other here; the names of their faces, edges and vertices
  // are compared further down, once the features are known too.
  CheckUnique(part.bodies, path, "bodies");
  part.references = ReadReferences(j, path);
  if (j.contains("mass")) part.mass = ReadMass(j["mass"], Key(path, "mass"));
  if (j.contains("density")) part.density = ReadDensity(j["density"], Key(path, "density"));
  if (j.contains("appearance")) part.appearance = ReadAppearance(j["appearance"], Key(path, "appearance"));
  part.configurations = ReadList<PartConfigDef>(j, path, "configurations", [](const Json& e, const std::string& p) {
    CheckKeys(e, p, {"name", "appearance", "mass", "density"});
    PartConfigDef c;
    c.name = Name(Need(e, p, "name"), Key(p, "name"));
    if (e.contains("appearance")) c.appearance = ReadAppearance(e["appearance"], Key(p, "appearance"));
    if (e.contains("mass")) c.mass = ReadMass(e["mass"], Key(p, "mass"));
    if (e.contains("density")) c.density = ReadDensity(e["density"], Key(p, "density"));
    return c;
  });
  CheckUnique(part.configurations, path, "configurations");
  // A part therefore has at least one configuration after reading. WritePart writes it out, so a
  // file that had none gains this one when saved.
  if (part.configurations.empty()) part.configurations.push_back(MakePartConfig("Défaut"));
  // Entity names are unique across the bodies of a part, and distinct from its features.
  std::set<std::string> names;
  // Feature names go in first without a test, as ReadReferences has already refused repeats among
  // them. A clash is then reported at the body that brings the second use.
  for (const PlaneDef& d : part.references.planes) names.insert(d.name);
  for (const AxisDef& d : part.references.axes) names.insert(d.name);
  for (const SketchDef& d : part.references.sketches) names.insert(d.name);
  for (size_t i = 0; i < part.bodies.size(); ++i) {
    // Generated again to learn the entity names. The result can be used without a test because
    // ReadBody has already refused a body that does not generate.
    const auto geom = GenerateBody(part.bodies[i], nullptr);
    auto check = [&](const std::string& n) {
      if (!names.insert(n).second) {
        Refuse(Index(Key(path, "bodies"), i), "entity name \"" + n + "\" used twice in part \"" + part.name + "\"");
      }
    };
    for (const auto& f : geom->faces) check(f.name);
    for (const auto& e : geom->edges) check(e.name);
    for (const auto& v : geom->vertices) check(v.name);
  }
  return part;
}

Json WritePart(const PartDef& part) {
  Json j;
  j["name"] = part.name;
  j["bodies"] = Json::array();
  for (const BodyDef& b : part.bodies) j["bodies"].push_back(WriteBody(b));
  WriteReferences(j, part.references);
  if (part.mass.given) j["mass"] = WriteMass(part.mass);
  // Left out when it equals kSteelDensity exactly, so such a file relies on the value a new
  // PartDef starts with.
  if (part.density != kSteelDensity) j["density"] = part.density;
  if (HasAppearance(part.appearance)) j["appearance"] = part.appearance;
  j["configurations"] = Json::array();
  for (const PartConfigDef& c : part.configurations) {
    Json e;
    e["name"] = c.name;
    if (HasAppearance(c.appearance)) e["appearance"] = c.appearance;
    if (c.mass.given) e["mass"] = WriteMass(c.mass);
    // A configuration writes its density only when it has one of its own, and ReadDensity never
    // yields a value that this test would drop.
    if (c.density > 0) e["density"] = c.density;
    j["configurations"].push_back(e);
  }
  return j;
}

// ---- assemblies ----------------------------------------------------------------------

ComponentDef ReadComponent(const Json& j, const std::string& path) {
  CheckKeys(j, path, {"name", "part", "assembly", "placement", "configuration", "suppressed", "hidden", "appearance"});
  ComponentDef c;
  c.name = Name(Need(j, path, "name"), Key(path, "name"));
  // Stricter than Name: the instance number is needed as well. Name runs first, so an empty name
  // or a separator gets its own message.
  if (const std::string why = ComponentNameRefusal(c.name); !why.empty()) Refuse(Key(path, "name"), why);
  const bool part = j.contains("part"), assembly = j.contains("assembly");
  // Equal flags mean that both keys are present or that neither is, and one test refuses both
  // cases.
  if (part == assembly) Refuse(Key(path, "part"), "give either \"part\" or \"assembly\"");
  c.is_assembly = assembly;
  // Only the form of the model's name is checked here. Whether such a part or assembly exists is
  // settled by CheckContainment, when all of them have been read.
  c.model = Name(j[assembly ? "assembly" : "part"], Key(path, assembly ? "assembly" : "part"));
  if (j.contains("placement")) c.state.placement = ReadPlacement(j["placement"], Key(path, "placement"));
  if (j.contains("configuration")) c.state.configuration = Name(j["configuration"], Key(path, "configuration"));
  if (j.contains("suppressed")) c.state.suppressed = Boolean(j["suppressed"], Key(path, "suppressed"));
  if (j.contains("hidden")) c.state.hidden = Boolean(j["hidden"], Key(path, "hidden"));
  if (j.contains("appearance")) c.appearance = ReadAppearance(j["appearance"], Key(path, "appearance"));
  return c;
}

Json WriteComponent(const ComponentDef& c) {
  Json j;
  j["name"] = c.name;
  j[c.is_assembly ? "assembly" : "part"] = c.model;
  // Written even for an identity placement, unlike that of a body.
  j["placement"] = WritePlacement(c.state.placement);
  if (!c.state.configuration.empty()) j["configuration"] = c.state.configuration;
  if (c.state.suppressed) j["suppressed"] = true;
  if (c.state.hidden) j["hidden"] = true;
  if (HasAppearance(c.appearance)) j["appearance"] = c.appearance;
  return j;
}

MateDef ReadMate(const Json& j, const std::string& path) {
  CheckKeys(j, path, {"name", "type", "entities", "values", "flag", "suppressed"});
  MateDef m;
  m.name = Name(Need(j, path, "name"), Key(path, "name"));
  const std::string type = Text(Need(j, path, "type"), Key(path, "type"));
  m.type = MateTypeByName(type);
  // A negative type number is the answer for a name that is not known.
  if (m.type < 0) Refuse(Key(path, "type"), "unknown mate type \"" + type + "\"");
  const std::string ep = Key(path, "entities");
  const Json& e = Array(Need(j, path, "entities"), ep);
  if (e.size() != 2) Refuse(ep, "must name two entities");
  for (size_t i = 0; i < e.size(); ++i) {
    const std::string ref = Text(e[i], Index(ep, i));
    // Checks only that the separator is there; neither the component nor the entity is looked up
    // at this point.
    if (ref.find('#') == std::string::npos) Refuse(Index(ep, i), "must read \"component#entity\"");
    m.entities.push_back(ref);
  }
  m.values = ReadList<double>(j, path, "values", Number);
  // The flag is optional in the record, so false in the file stays apart from no flag at all, and
  // WriteMate writes it back in both given cases. A suppressed state of false, by contrast, is not
  // written.
  if (j.contains("flag")) m.flag = Boolean(j["flag"], Key(path, "flag"));
  if (j.contains("suppressed")) m.suppressed = Boolean(j["suppressed"], Key(path, "suppressed"));
  return m;
}

Json WriteMate(const MateDef& m) {
  Json j;
  j["name"] = m.name;
  j["type"] = MateTypeName(m.type);
  j["entities"] = m.entities;
  if (!m.values.empty()) j["values"] = m.values;
  if (m.flag) j["flag"] = *m.flag;
  if (m.suppressed) j["suppressed"] = true;
  return j;
}

void ReadAssemblyBody(const Json& j, const std::string& path, AssemblyDef& a) {
  // Shared by the top assembly, the sub-assemblies and a document with a STEP source. It does not
  // check for unknown keys, because each caller allows a different set.
  a.components = ReadList<ComponentDef>(j, path, "components", ReadComponent);
  CheckUnique(a.components, path, "components");
  a.mates = ReadList<MateDef>(j, path, "mates", ReadMate);
  CheckUnique(a.mates, path, "mates");
  a.child_order = ReadList<std::string>(j, path, "child_order", Name);
  // When given, the order must be a permutation of the components. Every name must exist and
  // appear once, and the final count catches omissions: with A-1, B-1 and C-1 as components, the
  // order C-1, A-1 is refused because 2 is not 3.
  if (!a.child_order.empty()) {
    std::set<std::string> given;
    for (size_t i = 0; i < a.child_order.size(); ++i) {
      const std::string& n = a.child_order[i];
      bool found = false;
      for (const auto& c : a.components) found = found || c.name == n;
      if (!found) Refuse(Index(Key(path, "child_order"), i), "no component \"" + n + "\"");
      if (!given.insert(n).second) Refuse(Index(Key(path, "child_order"), i), "names \"" + n + "\" twice");
    }
    if (given.size() != a.components.size()) Refuse(Key(path, "child_order"), "must name every component once");
  }
  a.references = ReadReferences(j, path);
}

void WriteAssemblyBody(Json& j, const AssemblyDef& a) {
  WriteReferences(j, a.references);
  j["components"] = Json::array();
  for (const auto& c : a.components) j["components"].push_back(WriteComponent(c));
  // Written only when there is one, so an assembly without a stated order does not acquire one by
  // being saved.
  if (!a.child_order.empty()) j["child_order"] = a.child_order;
  j["mates"] = Json::array();
  for (const auto& m : a.mates) j["mates"].push_back(WriteMate(m));
}

// Sub-assemblies may not contain themselves, however deep; they may not nest deeper than
// kMaxAssemblyDepth, nor make more than kMaxComponentInstances components in all (a few
// lines of file could otherwise ask for billions). Each assembly is visited once; the walk
// never goes deeper than kMaxAssemblyDepth.
void CheckContainment(const DocumentDef& d) {
  // Maps a name to its position in the list. Names are unique by now, as ReadDocument calls
  // CheckUnique on parts and assemblies before this.
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < d.assemblies.size(); ++i) index.emplace(d.assemblies[i].name, i);
  std::set<std::string> parts;
  for (const auto& p : d.parts) parts.insert(p.name);
  // kOpen marks an assembly whose walk is still under way, kDone one whose instance count is final
  // and can be reused.
  enum Colour { kNew, kOpen, kDone };
  std::vector<Colour> colour(d.assemblies.size(), kNew);
  std::vector<double> instances(d.assemblies.size(), 0);  // components one instance makes
  // Faults are named where they stand in the file: in the assembly that holds the component.
  std::function<double(const AssemblyDef&, const std::string&, int)> walk =
      [&](const AssemblyDef& a, const std::string& path, int depth) -> double {
    double count = 0;
    for (size_t i = 0; i < a.components.size(); ++i) {
      const ComponentDef& c = a.components[i];
      const std::string cp = Index(Key(path, "components"), i);
      // A component counts as one, and a sub-assembly adds all that it makes. If A holds 10 parts,
      // three components of A count 3 * (1 + 10) = 33.
      count += 1;
      if (!c.is_assembly) {
        if (!parts.count(c.model)) Refuse(Key(cp, "part"), "no part named \"" + c.model + "\"");
        continue;
      }
      auto it = index.find(c.model);
      if (it == index.end()) Refuse(Key(cp, "assembly"), "no assembly named \"" + c.model + "\"");
      const size_t k = it->second;
      // Meeting an open assembly means the walk came back to one it is still inside, as when A
      // holds B and B holds A. This test must come before its count is used, which is not known
      // yet.
      if (colour[k] == kOpen) Refuse(Key(cp, "assembly"), "\"" + c.model + "\" contains itself");
      if (colour[k] == kNew) {
        if (depth >= kMaxAssemblyDepth) {
          Refuse(Key(cp, "assembly"), "sub-assemblies nested deeper than " + std::to_string(kMaxAssemblyDepth));
        }
        colour[k] = kOpen;
        // The path starts again at the sub-assembly's own entry, so a fault inside it is named
        // there and not under the component that led to it. It must be marked open before this
        // call, or a cycle would recurse without being noticed.
        instances[k] = walk(d.assemblies[k], Index("assemblies", k), depth + 1);
        colour[k] = kDone;
      }
      // Uses the stored count for an assembly walked earlier, so one that is used many times costs
      // a single walk.
      count += instances[k];
    }
    // Checked at each level, so an oversized sub-assembly is refused at its own entry, before its
    // count is added to the one above.
    if (count > kMaxComponentInstances) {
      Refuse(Key(path, "components"), "more than " + std::to_string(kMaxComponentInstances) + " component instances");
    }
    return count;
  };
  // Starts from every assembly not yet visited, so those that no component uses are checked as
  // well.
  for (size_t i = 0; i < d.assemblies.size(); ++i) {
    if (colour[i] != kNew) continue;
    colour[i] = kOpen;
    instances[i] = walk(d.assemblies[i], Index("assemblies", i), 1);
    colour[i] = kDone;
  }
  // By now all sub-assemblies are done, so this walk only looks up the names used by the top
  // assembly and adds up the stored counts. Its empty path makes faults read "components[i]".
  walk(d.top, "", 0);
}

ConfigurationDef ReadConfiguration(const Json& j, const std::string& path) {
  CheckKeys(j, path, {"name", "components"});
  ConfigurationDef c;
  c.name = Name(Need(j, path, "name"), Key(path, "name"));
  if (j.contains("components")) {
    const std::string cp = Key(path, "components");
    const Json& o = j["components"];
    if (!o.is_object()) Refuse(cp, "must be an object");
    for (auto it = o.begin(); it != o.end(); ++it) {
      const std::string p = Key(cp, it.key());
      const Json& e = it.value();
      CheckKeys(e, p, {"placement", "suppressed", "hidden", "configuration"});
      // Only the keys present in the file are set. An explicit "hidden": false therefore overrides
      // the component's own state, while a missing key leaves that state alone.
      ConfigurationDef::Override ov;
      ov.component = it.key();
      if (e.contains("placement")) ov.placement = ReadPlacement(e["placement"], Key(p, "placement"));
      if (e.contains("suppressed")) ov.suppressed = Boolean(e["suppressed"], Key(p, "suppressed"));
      if (e.contains("hidden")) ov.hidden = Boolean(e["hidden"], Key(p, "hidden"));
      if (e.contains("configuration")) ov.configuration = Name(e["configuration"], Key(p, "configuration"));
      c.overrides.push_back(ov);
    }
  }
  return c;
}

Json WriteConfiguration(const ConfigurationDef& c) {
  Json j;
  j["name"] = c.name;
  if (!c.overrides.empty()) {
    Json o = Json::object();
    for (const auto& ov : c.overrides) {
      Json e = Json::object();
      if (ov.placement) e["placement"] = WritePlacement(*ov.placement);
      // Tests whether a value was given, not whether it is true, so an override of false is
      // written too. An override with nothing set still appears, as an empty object.
      if (ov.suppressed) e["suppressed"] = *ov.suppressed;
      if (ov.hidden) e["hidden"] = *ov.hidden;
      if (ov.configuration) e["configuration"] = *ov.configuration;
      o[ov.component] = e;
    }
    j["components"] = o;
  }
  return j;
}

AttributeDefRecord ReadAttribute(const Json& j, const std::string& path) {
  CheckKeys(j, path, {"name", "definition", "entity", "parameters"});
  AttributeDefRecord a;
  a.name = Name(Need(j, path, "name"), Key(path, "name"));
  a.definition = Name(Need(j, path, "definition"), Key(path, "definition"));
  // Read as a plain text because the reference must contain #, which Name would refuse.
  a.entity = Text(Need(j, path, "entity"), Key(path, "entity"));
  if (a.entity.find('#') == std::string::npos) Refuse(Key(path, "entity"), "must read \"component#entity\"");
  if (j.contains("parameters")) {
    const std::string pp = Key(path, "parameters");
    const Json& o = j["parameters"];
    if (!o.is_object()) Refuse(pp, "must be an object");
    for (auto it = o.begin(); it != o.end(); ++it) {
      // Parameters may have any key and must be finite numbers; they are kept in file order.
      a.parameters.emplace_back(it.key(), Number(it.value(), Key(pp, it.key())));
    }
  }
  return a;
}

CurveDef ReadCurve(const Json& j, const std::string& path) {
  CheckKeys(j, path, {"name", "points"});
  CurveDef c;
  c.name = Name(Need(j, path, "name"), Key(path, "name"));
  const std::string pp = Key(path, "points");
  const Json& points = Array(Need(j, path, "points"), pp);
  // The number of points is checked before any is converted, so an oversized list is refused
  // without building it.
  if (points.size() < kMinCurvePoints) Refuse(pp, "fewer than " + std::to_string(kMinCurvePoints) + " points");
  if (points.size() > kMaxCurvePoints) Refuse(pp, "more than " + std::to_string(kMaxCurvePoints) + " points");
  for (size_t i = 0; i < points.size(); ++i) c.points.push_back(Numbers<3>(points[i], Index(pp, i)));
  return c;
}

StreamRecord ReadStream(const Json& j, const std::string& path) {
  CheckKeys(j, path, {"name", "data"});
  StreamRecord s;
  // Read as a text, not as a Name, so separators such as / are allowed in a stream's name; only an
  // empty one is refused.
  s.name = Text(Need(j, path, "name"), Key(path, "name"));
  if (s.name.empty()) Refuse(Key(path, "name"), "must not be empty");
  auto bytes = DecodeBase64(Text(Need(j, path, "data"), Key(path, "data")));
  if (!bytes) Refuse(Key(path, "data"), "not valid base64");
  s.bytes = std::move(*bytes);
  return s;
}

StepSource ReadStepSource(const Json& j, const std::string& path) {
  CheckKeys(j, path, {"file", "sha256"});
  StepSource s;
  s.file = Text(Need(j, path, "file"), Key(path, "file"));
  if (s.file.empty() || s.file.front() == '/') Refuse(Key(path, "file"), "must be a path relative to this file");
  // 64 hexadecimal digits are the 32 bytes of a SHA-256 digest. Capital letters are refused, so a
  // digest has a single spelling and can be compared as text.
  s.sha256 = Text(Need(j, path, "sha256"), Key(path, "sha256"));
  if (s.sha256.size() != 64 || s.sha256.find_first_not_of("0123456789abcdef") != std::string::npos) {
    Refuse(Key(path, "sha256"), "must be 64 lowercase hexadecimal digits");
  }
  return s;
}

DocumentDef ReadDocument(const Json& j) {
  CheckKeys(j, "", {"format", "version", "type", "length_unit", "appearance", "parts", "assemblies", "part",
                    "planes", "axes", "sketches", "components", "child_order", "mates", "configurations",
                    "active_configuration", "curves", "attributes", "streams", "step", "update_stamp"});
  // The format and version are settled before any content is read, so a file of another kind is
  // not reported as a faulty assembly.
  if (Text(Need(j, "", "format"), "format") != "tvkasm") Refuse("format", "must be \"tvkasm\"");
  const int version = Integer(Need(j, "", "version"), "version");
  if (version > kAssemblyFormatVersion) {
    Refuse("version", std::to_string(version) + " is newer than the version this program reads (" +
                          std::to_string(kAssemblyFormatVersion) + ")");
  }
  if (version < 1) Refuse("version", "must be at least 1");
  DocumentDef d;
  const std::string type = Text(Need(j, "", "type"), "type");
  if (type == "assembly") d.type = kDocAssembly;
  else if (type == "part") d.type = kDocPart;
  else Refuse("type", "must be \"assembly\" or \"part\"");
  if (j.contains("length_unit")) {
    const std::string unit = Text(j["length_unit"], "length_unit");
    const LengthUnitInfo* info = LengthUnitByName(unit);
    if (!info) Refuse("length_unit", "unknown unit \"" + unit + "\" (mm, cm, m, in, ft, ft-in)");
    d.length_unit = info->code;
  }
  if (j.contains("appearance")) d.appearance = ReadAppearance(j["appearance"], "appearance");
  // There are three shapes of document: a part file with one "part", an assembly whose models come
  // from a STEP file, and an assembly with its own parts and sub-assemblies. Each branch refuses
  // the keys of the others, so misplaced content is reported rather than dropped.
  if (d.type == kDocPart) {
    for (const char* k :
         {"parts", "assemblies", "components", "child_order", "mates", "planes", "axes", "sketches", "step"}) {
      if (j.contains(k)) Refuse(k, "not allowed in a part file");
    }
    d.part = ReadPart(Need(j, "", "part"), "part");
  } else if (j.contains("step")) {
    // Parts and sub-assemblies come from the STEP file: their components are checked once
    // it is read.
    for (const char* k : {"part", "parts", "assemblies"}) {
      if (j.contains(k)) Refuse(k, "not allowed beside \"step\" (the STEP file holds them)");
    }
    d.step = ReadStepSource(j["step"], "step");
    // CheckContainment is not called on this path, since it would refuse each component whose
    // model is not listed in this file.
    ReadAssemblyBody(j, "", d.top);
  } else {
    if (j.contains("part")) Refuse("part", "only in a part file");
    d.parts = ReadList<PartDef>(j, "", "parts", ReadPart);
    CheckUnique(d.parts, "", "parts");
    d.assemblies = ReadList<AssemblyDef>(j, "", "assemblies", [](const Json& e, const std::string& p) {
      CheckKeys(e, p, {"name", "planes", "axes", "sketches", "components", "child_order", "mates"});
      AssemblyDef a;
      a.name = Name(Need(e, p, "name"), Key(p, "name"));
      ReadAssemblyBody(e, p, a);
      return a;
    });
    CheckUnique(d.assemblies, "", "assemblies");
    // The containment check needs the parts, the sub-assemblies and the top assembly with unique
    // names, so it comes last.
    ReadAssemblyBody(j, "", d.top);
    CheckContainment(d);
  }
  d.configurations = ReadList<ConfigurationDef>(j, "", "configurations", ReadConfiguration);
  CheckUnique(d.configurations, "", "configurations");
  // Guarantees at least one configuration, which the next line relies on when it takes the first
  // as the active one.
  if (d.configurations.empty()) d.configurations.push_back(ConfigurationDef{"Défaut", {}});
  d.active_configuration = d.configurations.front().name;
  if (j.contains("active_configuration")) {
    d.active_configuration = Text(j["active_configuration"], "active_configuration");
    bool found = false;
    for (const auto& c : d.configurations) found = found || c.name == d.active_configuration;
    if (!found) Refuse("active_configuration", "no configuration \"" + d.active_configuration + "\"");
  }
  d.curves = ReadList<CurveDef>(j, "", "curves", ReadCurve);
  CheckUnique(d.curves, "", "curves");
  d.attributes = ReadList<AttributeDefRecord>(j, "", "attributes", ReadAttribute);
  CheckUnique(d.attributes, "", "attributes");
  d.streams = ReadList<StreamRecord>(j, "", "streams", ReadStream);
  CheckUnique(d.streams, "", "streams");
  if (j.contains("update_stamp")) {
    // An absent stamp keeps the value of a new record. WriteAssemblyText leaves out the value 1
    // and writes others.
    d.update_stamp = Integer(j["update_stamp"], "update_stamp");
    if (d.update_stamp < 1) Refuse("update_stamp", "must be at least 1");
  }
  return d;
}

// The canonical layout: two-space indent, one key per line, arrays of plain values on one
// line ("[0.0, 0.0, 0.01]"), scalars as the JSON library writes them (shortest text that
// reads back to the same double, whatever the locale).
void Dump(const Json& j, int indent, std::string& out) {
  // The replace handler puts a replacement character in place of bytes that are not UTF-8; the
  // library's default would throw.
  const auto scalar = [](const Json& v) { return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); };
  // The indent is that of the line holding the opening bracket: members stand two columns further
  // in and the closing bracket returns to it. Each nested call therefore gets indent + 2.
  const std::string pad(static_cast<size_t>(indent + 2), ' ');
  if (j.is_object()) {
    if (j.empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!first) out += ",\n";
      first = false;
      // The key passes through the same function as values, so quotes and control characters in it
      // are escaped.
      out += pad + scalar(Json(it.key())) + ": ";
      Dump(it.value(), indent + 2, out);
    }
    out += "\n" + std::string(static_cast<size_t>(indent), ' ') + "}";
  } else if (j.is_array()) {
    // One nested array or object is enough to spread the list over several lines. The list [[0.0,
    // 0.0], [1.0, 0.0]] gets one line for each pair, while the pairs themselves stay flat. An
    // empty array counts as flat and gives "[]".
    bool flat = true;
    for (const auto& e : j) flat = flat && !e.is_structured();
    if (flat) {
      out += "[";
      for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + scalar(j[i]);
      out += "]";
      return;
    }
    out += "[\n";
    for (size_t i = 0; i < j.size(); ++i) {
      if (i) out += ",\n";
      out += pad;
      Dump(j[i], indent + 2, out);
    }
    out += "\n" + std::string(static_cast<size_t>(indent), ' ') + "]";
  } else {
    out += scalar(j);
  }
}

}  // namespace

// Answers the reason for a refusal, or an empty text when the name is good, so callers test the
// answer for being empty. The bytes are decoded by hand to accept only well-formed UTF-8.
std::string NameRefusal(const std::string& name) {
  if (name.empty()) return "must not be empty";
  if (name.find_first_of("#@/<>\"") != std::string::npos) return "must not contain any of # @ / < > \"";
  for (size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7f) return "must not contain control characters";
    // UTF-8: the length of the sequence from its first byte, then continuation bytes, the
    // shortest form, no surrogate, nothing past U+10FFFF.
    const size_t n = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
    // A length of 0 comes from a byte that cannot start a sequence, such as a stray continuation
    // byte. The second test catches a sequence cut off by the end of the name, before the loop
    // below reads past it.
    if (n == 0 || i + n > name.size()) return "must be UTF-8 text";
    // The mask keeps the payload bits of the first byte: 0x1f for two bytes, 0x0f for three, 0x07
    // for four. For C3 A9 this gives 3, and the second byte makes it 3 * 64 + 0x29 = 0xE9.
    std::uint32_t code = n == 1 ? c : c & (0x7f >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(name[i + k]);
      if ((b & 0xc0) != 0x80) return "must be UTF-8 text";
      code = code << 6 | (b & 0x3f);
    }
    // The least code point for each length, indexed by n. The bytes C0 AF would decode to 0x2F,
    // the forbidden slash, but a two-byte form must reach 0x80, so they are refused.
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[n] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return "must be UTF-8 text";
    i += n;
  }
  return {};
}

std::string ComponentNameRefusal(const std::string& name) {
  if (std::string why = NameRefusal(name); !why.empty()) return why;
  // The CAD form: a base name, a hyphen and an instance number of 1 to 9 digits ("Bielle-1").
  const size_t hyphen = name.rfind('-');
  // The last hyphen counts, so "Bras-gauche-2" has the base name "Bras-gauche". The test hyphen +
  // 10 < size refuses more than nine digits: "A-123456789" has its hyphen at 1 and size 11, which
  // passes, and one more digit does not.
  if (hyphen == std::string::npos || hyphen == 0 || hyphen + 1 == name.size() || hyphen + 10 < name.size() ||
      name.find_first_not_of("0123456789", hyphen + 1) != std::string::npos) {
    return "must read base name, hyphen, instance number (\"Bielle-1\")";
  }
  return {};
}

std::optional<DocumentDef> ParseAssemblyText(const std::string& text, std::string* error) {
  try {
    // Run for its refusals alone, the path it returns being unused. It has to precede the parser,
    // which would drop duplicate keys and descend into the nesting.
    ScanPath(text, text.size(), true);
    Json j;
    try {
      j = Json::parse(text);
    } catch (const nlohmann::json::out_of_range& e) {
      // A number too large for a double: named by the place of its text.
      const std::string what = e.what();
      // The library's message quotes the offending number, which is cut out and looked up in the
      // text. If there are no quotes, both positions are npos, the token stays empty and the place
      // is given as "(text)".
      const size_t open = what.find('\''), close = what.rfind('\'');
      const std::string token = open < close ? what.substr(open + 1, close - open - 1) : std::string();
      const size_t at = token.empty() ? std::string::npos : text.find(token);
      Refuse(at == std::string::npos ? std::string("(text)") : ScanPath(text, at, false), "must be a finite number");
    } catch (const nlohmann::json::parse_error& e) {
      // The library counts bytes from 1, while positions in the text start at 0.
      const size_t at = e.byte > 0 ? e.byte - 1 : 0;
      const std::string where = ScanPath(text, at, false);
      // The line is one more than the number of line breaks before the fault. The position is
      // limited to the text's size because an error at the end may lie beyond the last byte.
      Refuse(where, "not valid JSON at byte " + std::to_string(e.byte) + " (line " +
                        std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<long>(std::min(at, text.size())), '\n')) + ")");
    }
    return ReadDocument(j);
  } catch (const ReadError& e) {
    // Refusals arrive here with their message complete, including those thrown from the inner
    // handlers. ReadError does not derive from std::exception, so it needs this handler of its
    // own.
    if (error) *error = e.message;
  } catch (const std::exception& e) {
    if (error) *error = std::string("(text): ") + tvk::PrintableText(e.what(), 200);
  }
  return std::nullopt;
}

std::optional<DocumentDef> ReadAssemblyFile(const std::string& path, std::string* error) {
  // Opened as binary so that the byte numbers in error messages match the file on disk.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "(file): cannot open " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Tells a read failure from the end of the file. An empty file gets past this and is refused by
  // the parser.
  if (in.bad()) {
    if (error) *error = "(file): cannot read " + path;
    return std::nullopt;
  }
  return ParseAssemblyText(text.str(), error);
}

std::string WriteAssemblyText(const DocumentDef& d) {
  Json j;
  // Keys appear in the file in the order in which they are assigned here, so moving a statement
  // changes the layout of saved files.
  j["format"] = "tvkasm";
  j["version"] = kAssemblyFormatVersion;
  j["type"] = d.type == kDocPart ? "part" : "assembly";
  j["length_unit"] = LengthUnitByCode(d.length_unit).name;
  if (HasAppearance(d.appearance)) j["appearance"] = d.appearance;
  // Tested before the type, and parts and assemblies are left out on this path, because
  // ReadDocument refuses them beside "step".
  if (d.step) {
    j["step"] = Json{{"file", d.step->file}, {"sha256", d.step->sha256}};
    WriteAssemblyBody(j, d.top);
  } else if (d.type == kDocPart) {
    j["part"] = WritePart(d.part);
  } else {
    j["parts"] = Json::array();
    for (const PartDef& p : d.parts) j["parts"].push_back(WritePart(p));
    if (!d.assemblies.empty()) {
      j["assemblies"] = Json::array();
      for (const AssemblyDef& a : d.assemblies) {
        Json e;
        e["name"] = a.name;
        WriteAssemblyBody(e, a);
        j["assemblies"].push_back(e);
      }
    }
    WriteAssemblyBody(j, d.top);
  }
  j["configurations"] = Json::array();
  for (const auto& c : d.configurations) j["configurations"].push_back(WriteConfiguration(c));
  j["active_configuration"] = d.active_configuration;
  WriteList(j, "curves", d.curves, [](const CurveDef& c) { return Json{{"name", c.name}, {"points", c.points}}; });
  if (!d.attributes.empty()) {
    j["attributes"] = Json::array();
    for (const auto& a : d.attributes) {
      Json e;
      e["name"] = a.name;
      e["definition"] = a.definition;
      e["entity"] = a.entity;
      Json p = Json::object();
      // The parameters object is written even when it is empty, whereas the reader also accepts
      // its absence.
      for (const auto& [k, v] : a.parameters) p[k] = v;
      e["parameters"] = p;
      j["attributes"].push_back(e);
    }
  }
  // A document never changed since it was made keeps the text it always had.
  if (d.update_stamp != 1) j["update_stamp"] = d.update_stamp;
  if (!d.streams.empty()) {
    j["streams"] = Json::array();
    for (const auto& s : d.streams) {
      Json e;
      e["name"] = s.name;
      e["data"] = EncodeBase64(s.bytes);
      j["streams"].push_back(e);
    }
  }
  std::string out;
  Dump(j, 0, out);
  return out + "\n";
}

bool WriteAssemblyFile(const DocumentDef& def, const std::string& path, std::string* error) {
  std::string text;
  try {
    // Building the text can throw, for instance when memory runs out; the caller gets a message
    // and the file on disk has not been touched.
    text = WriteAssemblyText(def);
  } catch (const std::exception& e) {
    if (error) *error = std::string("(write): ") + e.what();
    return false;
  }
  // Never a file that would not open again: the text is read back first.
  std::string refusal;
  // The writer checks no names, limits or references itself, so a record changed in memory into
  // something the reader refuses is caught here. The message keeps the key path of the fault.
  if (!ParseAssemblyText(text, &refusal)) {
    if (error) *error = "(write): " + path + " would not open again: " + refusal;
    return false;
  }
  // Written beside the file and renamed over it once complete, as every save is: a save
  // killed or failing leaves the previous file whole.
  tvk::ReplacingFile file{std::filesystem::path(path)};
  // The tests run in order and stop at the first failure, so Commit is reached only when the whole
  // text has been written.
  if (!file.Create() || !file.Write(text.data(), text.size()) || !file.Commit()) {
    if (error) *error = "(file): impossible d'écrire " + path + " : " + file.Reason();
    return false;
  }
  return true;
}

}  // namespace tvk::cad
