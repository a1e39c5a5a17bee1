// A stand-in for the STEP reader helper that fails as a reader might: it crashes, hangs,
// closes its outputs and hangs, answers nonsense, reads a file that changes meanwhile, or
// answers the real reader's reading with a part file that is a device that never ends, as
// the file it is given says ("hang", "silent", "nonsense", "rewrite", "device"; anything else
// crashes); or it refuses the file naming the descriptors it was given beyond its three
// ("descriptors").
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::puts("usage: tvkstep_crashing_reader FILE  (a test helper: stands in for tvkstepread and crashes, hangs or "
              "answers as FILE says)");
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  // The descriptors it was started with beyond standard input, output and error.
  std::string given;
  for (int fd = 3; fd < 1024; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0) given += " " + std::to_string(fd);
  }
  if (given.empty()) given = " none";
  std::ifstream in(argv[argc - 1]);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  if (content.find("hang") != std::string::npos) {
    for (;;) pause();
  }
  if (content.find("silent") != std::string::npos) {
    close(1);
    close(2);
    for (;;) pause();
  }
  if (content.find("nonsense") != std::string::npos) {
    std::fputs("{\"format\": \"tvkstep-reading\", \"version\": 1, \"parts\": 7}", stdout);
    return 0;
  }
  if (content.find("descriptors") != std::string::npos) {
    std::fprintf(stderr, "descriptors beyond the three:%s\n", given.c_str());
    return 1;
  }
  const std::string reader = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tvkstepread").string();
  if (content.find("rewrite") != std::string::npos) {
    // The file saved again as the reading starts: a comment more after its end line, then the
    // real reader beside this program reads it.
    std::ofstream(argv[argc - 1], std::ios::app) << "/* saved again */\n";
    argv[0] = const_cast<char*>(reader.c_str());
    execv(reader.c_str(), argv);
    return 2;
  }
  if (content.find("device") != std::string::npos) {
    // The real reader's reading, which then names /dev/zero as a file the parts were read from.
    int out[2];
    if (pipe(out) != 0) return 2;
    if (fork() == 0) {
      dup2(out[1], 1);
      close(out[0]);
      argv[0] = const_cast<char*>(reader.c_str());
      execv(reader.c_str(), argv);
      _exit(2);
    }
    close(out[1]);
    std::string reading;
    char buffer[65536];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) reading.append(buffer, static_cast<std::size_t>(n));
    if (reading.empty() || reading[0] != '{') return 2;
    std::fputs(("{\"files\": [\"/dev/zero\"], " + reading.substr(1)).c_str(), stdout);
    return 0;
  }
  std::abort();
  return 0;
}
