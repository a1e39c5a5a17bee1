// tvkcadcheck: validates assembly files, reports how far each mate is from being satisfied,
// and with --write saves each file back in its canonical form.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cad/interfaces.h"
#include "platform/cad/mate_check.h"
#include "platform/cad/memory_model.h"
#include "platform/files/checked_output.h"

namespace {

// The text goes to standard error when it answers a usage mistake; only --help passes stdout,
// since there the text is the requested output.
void Usage(std::FILE* out = stderr) {
  std::fprintf(out,
               "usage: tvkcadcheck [--write] [--verbose] FILE.tvkasm|FILE.step...\n"
               "  Reads each assembly file (or STEP assembly, .step or .stp in any case), checks\n"
               "  its structure and measures every mate\n"
               "  (tolerances %g m and %g rad). Exits 0 when every file is valid and every\n"
               "  measured mate holds, 1 otherwise, 2 on a usage error.\n"
               "  --write    saves each valid file back in canonical form\n"
               "  --verbose  lists every mate with its residuals\n",
               tvk::cad::kMateDistanceTolerance, tvk::cad::kMateAngleTolerance);
}

// Checks one file; true when it is valid and its mates hold.
bool CheckFile(const std::string& path, bool write, bool verbose) {
  auto app = tvk::cad::CreateApplication();
  std::string error;
  auto doc = app ? app->OpenDoc(path, &error) : nullptr;
  if (!doc) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  // Measured before any save, so the printed result describes the mates as the file was read.
  const auto residuals = tvk::cad::CheckMates(doc);
  int measured = 0, broken = 0;
  for (const auto& r : residuals) {
    const char* type = tvk::cad::MateTypeName(r.type);
    // An unmeasured mate counts in the printed total but is neither measured nor broken, so a file
    // whose mates are all unmeasured still passes.
    if (!r.checked) {
      if (verbose) std::printf("%s: mate %s (%s): not measured\n", path.c_str(), r.name.c_str(), type);
      continue;
    }
    ++measured;
    const bool ok = tvk::cad::Holds(r);
    if (!ok) ++broken;
    // A broken mate is printed even without --verbose, which adds the mates that hold.
    if (!ok || verbose) {
      std::printf("%s: mate %s%s\n", path.c_str(), tvk::cad::DescribeResidual(r).c_str(), ok ? "" : " BROKEN");
    }
  }
  std::printf("%s: %zu mates, %d measured, %d broken\n", path.c_str(), residuals.size(), measured, broken);
  // Broken mates do not stop the save: a file that opens is written back even when its check then
  // returns false. A failed save fails the file even when every mate holds.
  if (write && !doc->Save(&error)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return broken == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool write = false, verbose = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    // Flags are gathered before any file is checked, so "a.tvkasm --write" works like "--write
    // a.tvkasm". Help and unknown options return at once, with no file touched. A lone "-" is
    // taken as a file name.
    if (!std::strcmp(argv[i], "--write")) write = true;
    else if (!std::strcmp(argv[i], "--verbose") || !std::strcmp(argv[i], "-v")) verbose = true;
    else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
      return Usage(stdout), tvk::FinishStandardOutput("tvkcadcheck", 0);
    else if (argv[i][0] == '-' && argv[i][1] != '\0') return Usage(), 2;
    else files.push_back(argv[i]);
  }
  if (files.empty()) return Usage(), 2;
  bool all_ok = true;
  // CheckFile stands left of && so that it runs for each file; with the operands swapped, the
  // first failure would skip all later files.
  for (const auto& f : files) all_ok = CheckFile(f, write, verbose) && all_ok;
  return tvk::FinishStandardOutput("tvkcadcheck", all_ok ? 0 : 1);
}
