// A stand-in for the STEP reader helper that fails as a reader might: it crashes, hangs or
// answers nonsense, as the file it is given says ("hang", "nonsense"; anything else crashes).
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::ifstream in(argv[argc - 1]);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  if (content.find("hang") != std::string::npos) {
    for (;;) pause();
  }
  if (content.find("nonsense") != std::string::npos) {
    std::fputs("{\"format\": \"tvkstep-reading\", \"version\": 1, \"parts\": 7}", stdout);
    return 0;
  }
  std::abort();
  return 0;
}
