// The reader of the graph descriptions that the demonstration program shows.
#include "graph/description.h"
#include "platform/files/input_file.h"

#include <QString>

#include <fstream>
#include <sstream>
#include <vector>

namespace rerero {

namespace {
// Decodes with the explicit length; Qt puts a replacement character for invalid UTF-8 instead of
// failing.
std::wstring wide(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toStdWString(); }
}  // namespace

// Builds into a local result and moves it to out only at the end, so a malformed line leaves out
// untouched.
bool ParseDescription(const std::string& text, Description& out, std::string& error) {
  Description result;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // The empty test must come first, as w[0] does not exist on a blank line.
    if (w.empty() || w[0][0] == '#') continue;
    if (w[0] == "part" && w.size() == 2) {
      result.parts.emplace_back().name = wide(w[1]);
    } else if (w[0] == "link" && w.size() == 4) {
      CLinkGraf& link = result.links.emplace_back();
      link.name = wide(w[1]);
      link.part1 = wide(w[2]);
      link.part2 = wide(w[3]);
      // Numbered from 0 and apart from the loads: the first link gets 0 whatever lines precede it.
      link.index = static_cast<std::int32_t>(result.links.size() - 1);
    } else if (w[0] == "load" && (w.size() == 3 || w.size() == 4)) {
      CLoadGraf& load = result.loads.emplace_back();
      load.name = wide(w[1]);
      load.object1 = wide(w[2]);
      if (w.size() == 4) load.object2 = wide(w[3]);
      load.index = static_cast<std::int32_t>(result.loads.size() - 1);
    } else {
      error = "line " + std::to_string(number) + ": expected \"part NAME\", \"link NAME PART1 PART2\" or \"load NAME PART1 [PART2]\"";
      return false;
    }
  }
  out = std::move(result);
  return true;
}

bool ReadDescription(const std::string& path, Description& out, std::string& error) {
  if (const std::string problem = tvk::InputFileProblem(path); !problem.empty()) {
    error = path + ": " + problem;
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  // An empty file also ends here, since inserting a buffer that yields no characters sets the fail
  // bit on text.
  if (!file || !text) {
    error = path + ": cannot be read";
    return false;
  }
  Description read;
  if (!ParseDescription(text.str(), read, error)) {
    error = path + ": " + error;
    return false;
  }
  // A file of comments or links alone parses without error, so it is refused here.
  if (read.parts.empty()) {
    error = path + ": no part described";
    return false;
  }
  out = std::move(read);
  return true;
}

// Passes the addresses of the description's own elements. Parts go in before the links and loads
// that refer to them by name, and the evaluation comes last, once everything is there.
void FillWindow(void* handle, Description& description) {
  InitMecanisme(handle);
  for (auto& part : description.parts) AddPart(handle, &part);
  for (auto& link : description.links) AddLink(handle, &link);
  for (auto& load : description.loads) AddLoad(handle, &load);
  EvalueMecanisme(handle);
}

}  // namespace rerero
