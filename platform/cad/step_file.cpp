// STEP assemblies in the in-memory model: checks before reading, the reader helper run apart
// with a time limit, the text it hands back (written and checked here), and the merge of a
// reading into a saved assembly file that refers to the STEP file.
#include "platform/cad/step_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <nlohmann/json.hpp>

#include "platform/cad/generators.h"
#include "platform/cad/math.h"
#include "platform/cad/step_scan.h"
#include "platform/files/input_file.h"

// Turns a STEP file into an in-memory assembly without parsing its geometry in this process.
// ReadStepFile checks the file, hashes it, runs a separate helper program under a time and output
// limit, and has ParseStepReading check the JSON the helper prints before a DocumentDef is handed
// back. WriteStepReading produces the same JSON from a model, so writer and parser must change
// together. MergeStepReading puts a fresh reading under a saved assembly, then drops the mates,
// attributes and overrides whose references no longer resolve. The state shared between calls is
// the reader settings, copied in and out under a mutex.
extern char** environ;

namespace tvk::cad {
namespace {

using Json = nlohmann::json;

// Held only while g_settings is copied whole. ReadStepFile takes one copy at the start of a run,
// so settings changed meanwhile apply from the next file on.
std::mutex g_settings_mutex;
StepReaderSettings g_settings;

// WriteStepReading writes this format name and version, and ParseStepReading refuses any other
// value of either. A layout change that the parser could misread needs a new version number.
constexpr const char* kReadingFormat = "tvkstep-reading";
constexpr int kReadingVersion = 1;
// The signature every STEP file starts with and the line it ends with.
constexpr const char* kStepSignature = "ISO-10303-21;";
// The signature also occurs inside this line, from its fifth character. That is why the start
// check compares at the first non-blank character instead of searching for the signature.
constexpr const char* kStepEnd = "END-ISO-10303-21;";
// Bytes read at each end of a file to find them: headers start at once, and nothing but
// blanks and comments follow the end line.
constexpr std::size_t kStepEndWindow = 4096;
// A direction is taken as unit when its length is within this of 1 (the helper normalises
// them; a stand-in answering otherwise is refused).
constexpr double kUnitTolerance = 1e-6;
// Most lines the reader may give on what it left out or the files it read beside the STEP
// file: one per component, of any assembly.
constexpr std::size_t kMaxReadingLines = kMaxComponentInstances;
// How often a helper that closed its outputs is looked at until it ends: short beside the
// time a reading takes, long enough not to keep a core busy.
constexpr std::chrono::milliseconds kExitPollInterval{5};

// ---- SHA-256 -------------------------------------------------------------------------------

class Sha256 {
 public:
  // Bytes gather in block_ and are compressed as soon as 64 are there, so fill_ is between 0 and
  // 63 whenever the loop is done. The input may therefore arrive in pieces of any size.
  void Add(const unsigned char* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      block_[fill_++] = data[i];
      if (fill_ == 64) Compress(), fill_ = 0;
    }
    // This also counts the padding that Hex sends through Add, which is why Hex works out the bit
    // count before its first call.
    length_ += n;
  }
  // Pads the message in place and returns the digest, so the object is spent afterwards: a second
  // call would hash the padding too. For 3 bytes, the 0x80 byte and 52 zeros bring the fill to 56
  // and the 8 length bytes complete one block. For 60 bytes, 0x80 and 3 zeros end the first block,
  // and 56 more zeros lead to the length in a second one.
  std::string Hex() {
    const std::uint64_t bits = length_ * 8;
    const unsigned char one = 0x80, zero = 0;
    Add(&one, 1);
    while (fill_ != 56) Add(&zero, 1);
    // The length goes in most significant byte first: 3 bytes are 24 bits, so seven zero bytes and
    // then 0x18. The eighth byte fills the block, so Add runs the last Compress and h_ is final
    // after the loop.
    for (int i = 7; i >= 0; --i) {
      const auto b = static_cast<unsigned char>(bits >> (8 * i));
      Add(&b, 1);
    }
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    for (std::uint32_t h : h_) {
      for (int i = 7; i >= 0; --i) out += kDigits[(h >> (4 * i)) & 0xf];
    }
    return out;
  }

 private:
  // Valid for n from 1 to 31, since a shift by 32 bits is undefined. The callers here pass
  // constants between 2 and 25.
  static std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
  // Folds the full block into h_: 16 words are expanded to 64, 64 rounds run on a copy of the
  // state, and the result is added to the state. The sums rely on std::uint32_t wrapping modulo
  // 2^32.
  void Compress() {
    static const std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      // Words are read big-endian whatever the machine: bytes 61 62 63 80 (hex) give 0x61626380.
      // Each byte is widened first, because a plain byte promotes to int and a value of 0x80 or
      // more shifted by 24 would not fit.
      w[i] = std::uint32_t{block_[4 * i]} << 24 | std::uint32_t{block_[4 * i + 1]} << 16 |
             std::uint32_t{block_[4 * i + 2]} << 8 | std::uint32_t{block_[4 * i + 3]};
    }
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a[8];
    std::copy(h_.begin(), h_.end(), a);
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t s1 = Rotr(a[4], 6) ^ Rotr(a[4], 11) ^ Rotr(a[4], 25);
      const std::uint32_t ch = (a[4] & a[5]) ^ (~a[4] & a[6]);
      const std::uint32_t t1 = a[7] + s1 + ch + k[i] + w[i];
      const std::uint32_t s0 = Rotr(a[0], 2) ^ Rotr(a[0], 13) ^ Rotr(a[0], 22);
      const std::uint32_t maj = (a[0] & a[1]) ^ (a[0] & a[2]) ^ (a[1] & a[2]);
      const std::uint32_t t2 = s0 + maj;
      // Moves the eight working values down one place, so a[4] now holds the former a[3], to which
      // t1 is added. Both t1 and t2 read the old values and must be computed before this.
      for (int j = 7; j > 0; --j) a[j] = a[j - 1];
      a[4] += t1;
      a[0] = t1 + t2;
    }
    for (int i = 0; i < 8; ++i) h_[i] += a[i];
  }
  // The starting state is set by the member initialisers alone. There is no reset, so each message
  // needs a new object.
  std::array<std::uint32_t, 8> h_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  unsigned char block_[64] = {};
  std::size_t fill_ = 0;
  std::uint64_t length_ = 0;
};

// ---- the helper ----------------------------------------------------------------------------

struct HelperOutcome {
  // While this is false only start_error has a meaning. Once it is true, timed_out and too_long
  // must be looked at before signal, because a helper killed here for either reason also reports
  // SIGKILL.
  bool started = false;
  int start_error = 0;  // why it could not be started (an errno value)
  bool timed_out = false;
  bool too_long = false;  // more output than kMaxStepReadingBytes
  int exit_code = -1;     // when it exited
  int signal = 0;         // when a signal ended it
  std::string out, err;
};

// Looks for the helper beside the running program: with the program at /opt/app/bin/main it gives
// /opt/app/bin/tvkstepread. If the link cannot be read, the bare name is returned.
std::string DefaultHelper() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("tvkstepread") : (self.parent_path() / "tvkstepread").string();
}

// Whether the process ended before the deadline, looked at every few milliseconds; it is left
// unreaped either way, so that its number stays its own until waited for.
bool ExitedBefore(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    siginfo_t info{};
    // With WNOHANG, waitid also returns 0 when the child is still running and leaves si_pid at 0,
    // so info is zeroed first and si_pid compared. WNOWAIT leaves the exit status for the waitpid
    // in RunHelper.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
      return true;
    }
    // Tested after the look at the process, so a helper that has already ended counts as in time
    // even if the deadline passed while its last output was being read.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kExitPollInterval);
  }
}

// Runs the helper with its standard output and error collected, stopping it (SIGKILL) past
// the time limit or the output cap. Never a shell; the descriptors it gets are its three.
HelperOutcome RunHelper(const std::vector<std::string>& args, int time_limit_ms) {
  HelperOutcome r;
  int out_pipe[2], err_pipe[2];
  // Close-on-exec keeps these ends out of other programs started at the same moment from another
  // thread. A copy of the write end held elsewhere would delay the end of file the loop below
  // waits for. The dup2 actions give the helper its own copies, without the flag, as descriptors 1
  // and 2.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    r.start_error = errno;
    return r;
  }
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    r.start_error = errno;
    close(out_pipe[0]), close(out_pipe[1]);
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The helper's standard input is empty, so a read from it ends at once instead of waiting on the
  // program's own input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  // Descriptors the program opened without close-on-exec (its own files, other helpers'
  // pipes) are not the reader's to hold open while it runs.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which the caller keeps alive during the call. args
  // must hold at least the program, since argv[0] is also the path that is run.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns its error number instead of setting errno, so start_error is taken from
  // the result here and from errno after pipe2.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its copies of the write ends. While it held them, read would not
  // report end of file when the helper finishes, and each run would last until the deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) {
    r.start_error = spawned;
    close(out_pipe[0]), close(err_pipe[0]);
    return r;
  }
  r.started = true;
  // One deadline covers both the reading of the output and the wait for the exit. The steady clock
  // keeps it right when the system time is changed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(time_limit_ms);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_count = 2;
  char buffer[65536];
  // Both pipes are drained in the same loop: if only one were read, a helper filling the other
  // would block on it. The loop ends when both have closed, when time is up or when the output is
  // too long.
  while (open_count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timed_out = true;
      break;
    }
    // The remaining time is worked out anew on each turn and the wait is cut at one second. With
    // 2500 ms left and a silent helper, the waits are about 1000, 1000 and 500 ms.
    const int ready = poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    // After a timeout or an interrupted poll there is no fresh revents to act on, so the
    // descriptors are skipped and the loop goes back to the deadline test.
    for (int i = 0; i < 2 && ready > 0; ++i) {
      // A writer that closed may be reported as POLLHUP without POLLIN. It must still lead to a
      // read, since the read returning 0 is what closes the pipe here.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        // poll ignores negative descriptors, so the closed pipe can keep its place in the array
        // and index 0 still means output and 1 still means error.
        fds[i].fd = -1;
        --open_count;
        continue;
      }
      std::string& sink = i == 0 ? r.out : r.err;
      // Standard error only tells why: its first lines are enough.
      if (i == 1 && sink.size() > 65536) continue;
      sink.append(buffer, static_cast<std::size_t>(n));
      // Tested after the append, so the collected output can pass the cap by at most one buffer,
      // 65536 bytes, before the helper is stopped.
      if (i == 0 && sink.size() > kMaxStepReadingBytes) r.too_long = true;
    }
    if (r.too_long) break;
  }
  for (auto& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  // A helper that closed its outputs may still run: it is given what is left of its time.
  if (!r.timed_out && !r.too_long && !ExitedBefore(pid, deadline)) r.timed_out = true;
  // The child has not been waited for yet, so its number cannot have passed to another process and
  // the signal reaches the helper or its unreaped remains.
  if (r.timed_out || r.too_long) kill(pid, SIGKILL);
  int status = 0;
  // Collects the child on every path where it was started, so no zombie is left behind, and tries
  // again when a signal interrupts the wait.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

// A positive limit in the settings is used as it is, without the cap. Otherwise the limit grows
// with the file: 512 KiB gets the base plus half the per-megabyte time. The cap is applied to the
// double, before the conversion to int, so a huge size cannot overflow it.
int TimeLimitFor(std::uintmax_t bytes, const StepReaderSettings& s) {
  if (s.time_limit_ms > 0) return s.time_limit_ms;
  const double ms = kStepReaderBaseMs + kStepReaderMsPerMegabyte * (static_cast<double>(bytes) / (1 << 20));
  return static_cast<int>(std::min<double>(ms, kStepReaderMostMs));
}

// The helper's own reason, from its standard error: its last non-empty line, printable.
std::string HelperReason(const std::string& err) {
  std::string line, last;
  for (char c : err) {
    if (c == '\n') {
      if (!line.empty()) last = line;
      line.clear();
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      // Control characters are dropped, so a carriage return before the newline disappears. Bytes
      // of 0x80 and above are kept, which lets accented letters in UTF-8 through.
      line += c;
    }
  }
  // A last line without a newline counts as well: "loading\n\nbad header" gives "bad header".
  if (!line.empty()) last = line;
  if (last.size() > 400) last = last.substr(0, 400) + "...";
  return last;
}

// ---- the reading's text ---------------------------------------------------------------------

struct BadReading {
  // Thrown by Bad from the reading functions below and caught in ParseStepReading. It does not
  // derive from std::exception, so it needs the catch clause of its own there.
  std::string message;
};

// The noreturn mark lets Index end in a call to this without a return value. The message puts the
// place first, as in "parts[2].density: must be positive".
[[noreturn]] void Bad(const std::string& where, const std::string& what) { throw BadReading{where + ": " + what}; }

// Returns a reference into j, so j must outlive its use. The key is tested first because
// operator[] on a const Json has no defined result for a missing key.
const Json& At(const Json& j, const char* key, const std::string& where) {
  if (!j.is_object() || !j.contains(key)) Bad(where, std::string("missing \"") + key + "\"");
  return j[key];
}

// Whole numbers are accepted and become doubles. An infinity or NaN in a model is dumped by the
// JSON library as null, so it is refused here as not being a number.
double Num(const Json& j, const std::string& where) {
  if (!j.is_number()) Bad(where, "must be a number");
  const double v = j.get<double>();
  if (!std::isfinite(v)) Bad(where, "must be finite");
  return v;
}

// Zero switches off either count rule. With a multiple of 9, 18 numbers pass as two triangles and
// 20 are refused. An empty array satisfies any multiple, so callers that need points test the size
// themselves.
std::vector<double> Nums(const Json& j, const std::string& where, std::size_t multiple, std::size_t exact = 0) {
  if (!j.is_array()) Bad(where, "must be an array");
  if ((exact && j.size() != exact) || (multiple && j.size() % multiple)) Bad(where, "has a wrong count of numbers");
  std::vector<double> out;
  out.reserve(j.size());
  for (const auto& e : j) out.push_back(Num(e, where));
  return out;
}

Vec3 V3(const Json& j, const std::string& where) {
  const auto v = Nums(j, where, 0, 3);
  return {v[0], v[1], v[2]};
}

// Checks the length and returns the vector as given, without normalising it: (0.6, 0.8, 0) passes,
// while (1, 1, 0) with length about 1.414 is refused.
Vec3 Unit3(const Json& j, const std::string& where) {
  const Vec3 v = V3(j, where);
  if (std::fabs(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) - 1) > kUnitTolerance) Bad(where, "must be a unit vector");
  return v;
}

// Accepts 0 to count - 1, and -1 for none only where the caller allows it. With a count of 0 no
// index but that -1 passes. The sign is tested before the cast to size_t, which would turn a
// negative value into a huge one.
int Index(const Json& j, const std::string& where, std::size_t count, bool may_be_none) {
  if (!j.is_number_integer()) Bad(where, "must be an index");
  const auto v = j.get<long long>();
  if ((v == -1 && may_be_none) || (v >= 0 && static_cast<std::size_t>(v) < count)) return static_cast<int>(v);
  Bad(where, "index out of range");
}

// NameRefusal's text is empty for a name that may be used. Otherwise it becomes the reason
// reported for this place.
std::string NameOf(const Json& j, const std::string& where) {
  if (!j.is_string()) Bad(where, "must be a text");
  const std::string n = j.get<std::string>();
  if (const std::string why = NameRefusal(n); !why.empty()) Bad(where, why);
  return n;
}

Json VecJson(const Vec3& v) { return Json::array({v[0], v[1], v[2]}); }

// Points are written end to end: (1,2,3) and (4,5,6) become [1,2,3,4,5,6]. The readers take them
// back three at a time and refuse a length that is not a multiple of 3.
Json FlatJson(const std::vector<Vec3>& points) {
  Json a = Json::array();
  for (const auto& p : points) a.push_back(p[0]), a.push_back(p[1]), a.push_back(p[2]);
  return a;
}

// The key tells the two shapes apart. A circle of radius 5 at the origin is {"circle":[0,0,5]},
// and ReadLoop looks for that key before it asks for "polygon".
Json LoopJson(const Loop2& l) {
  if (l.is_circle) return Json{{"circle", {l.centre[0], l.centre[1], l.radius}}};
  Json a = Json::array();
  for (const auto& p : l.polygon) a.push_back(p[0]), a.push_back(p[1]);
  return Json{{"polygon", a}};
}

Loop2 ReadLoop(const Json& j, const std::string& where) {
  Loop2 l;
  if (j.is_object() && j.contains("circle")) {
    const auto c = Nums(j["circle"], where + ".circle", 0, 3);
    if (!(c[2] > 0)) Bad(where + ".circle", "radius must be positive");
    l.is_circle = true;
    l.centre = {c[0], c[1]};
    l.radius = c[2];
    return l;
  }
  const auto p = Nums(At(j, "polygon", where), where + ".polygon", 2);
  // Two numbers per point, so 6 is the smallest polygon, a triangle. An odd count was already
  // refused by Nums.
  if (p.size() < 6) Bad(where + ".polygon", "needs at least 3 points");
  for (std::size_t i = 0; i + 1 < p.size(); i += 2) l.polygon.push_back({p[i], p[i + 1]});
  return l;
}

// The surface kind is written as the number of its enumerator, so reordering SurfaceKind changes
// the meaning of the text. Loops are written only for planes, where ReadFace demands them.
// Triangles and mesh are left out when empty and are optional on reading.
Json FaceJson(const FaceGeom& f) {
  const SurfaceGeometry& s = f.surface;
  Json j{{"name", f.name}, {"kind", static_cast<int>(s.kind)}, {"origin", VecJson(s.origin)},
         {"axis", VecJson(s.axis)}, {"x_dir", VecJson(s.x_dir)}, {"radius", s.radius}, {"radius2", s.radius2},
         {"half_angle", s.half_angle}, {"reversed", f.reversed}, {"uv", f.uv}, {"area", f.area}, {"edges", f.edges}};
  if (s.kind == SurfaceKind::kPlane) {
    j["outer"] = LoopJson(f.outer);
    j["holes"] = Json::array();
    for (const auto& h : f.holes) j["holes"].push_back(LoopJson(h));
  }
  if (!f.triangles.empty()) j["triangles"] = f.triangles;
  if (!f.mesh.empty()) j["mesh"] = f.mesh;
  return j;
}

// Leaves the face's edge indices unread, because they can be checked only against the number of
// edges. ReadBodyReading fills them in afterwards.
FaceGeom ReadFace(const Json& j, const std::string& where) {
  FaceGeom f;
  f.name = NameOf(At(j, "name", where), where + ".name");
  const Json& kind = At(j, "kind", where);
  // The count passed relies on kMesh having the highest value in SurfaceKind. A kind added after
  // it would be refused until this bound is moved.
  const int k = Index(kind, where + ".kind", static_cast<std::size_t>(SurfaceKind::kMesh) + 1, false);
  SurfaceGeometry& s = f.surface;
  s.kind = static_cast<SurfaceKind>(k);
  s.origin = V3(At(j, "origin", where), where + ".origin");
  s.axis = Unit3(At(j, "axis", where), where + ".axis");
  s.x_dir = Unit3(At(j, "x_dir", where), where + ".x_dir");
  s.radius = Num(At(j, "radius", where), where + ".radius");
  s.radius2 = Num(At(j, "radius2", where), where + ".radius2");
  s.half_angle = Num(At(j, "half_angle", where), where + ".half_angle");
  // Planes and meshes do not need a radius, and a cone may have 0, as it does where its origin is
  // the apex. The remaining kinds must have a positive one.
  if (s.kind != SurfaceKind::kPlane && s.kind != SurfaceKind::kMesh && s.kind != SurfaceKind::kCone && !(s.radius > 0)) {
    Bad(where + ".radius", "must be positive");
  }
  // The limit is a quarter turn, pi/2, at which a cone would flatten into a plane. Negative angles
  // are accepted.
  if (s.kind == SurfaceKind::kCone && !(std::fabs(s.half_angle) < 1.5707963267948966)) Bad(where + ".half_angle", "out of range");
  const Json& reversed = At(j, "reversed", where);
  if (!reversed.is_boolean()) Bad(where + ".reversed", "must be true or false");
  f.reversed = reversed.get<bool>();
  const auto uv = Nums(At(j, "uv", where), where + ".uv", 0, 4);
  std::copy(uv.begin(), uv.end(), f.uv.begin());
  f.area = Num(At(j, "area", where), where + ".area");
  if (s.kind == SurfaceKind::kPlane) {
    f.outer = ReadLoop(At(j, "outer", where), where + ".outer");
    const Json& holes = At(j, "holes", where);
    if (!holes.is_array()) Bad(where + ".holes", "must be an array");
    for (std::size_t i = 0; i < holes.size(); ++i) f.holes.push_back(ReadLoop(holes[i], where + ".holes[" + std::to_string(i) + "]"));
  }
  if (j.contains("triangles")) f.triangles = Nums(j["triangles"], where + ".triangles", 9);
  if (j.contains("mesh")) f.mesh = Nums(j["mesh"], where + ".mesh", 9);
  return f;
}

Json EdgeJson(const EdgeGeom& e) {
  const CurveGeometry& c = e.curve;
  Json j{{"name", e.name}, {"kind", static_cast<int>(c.kind)}, {"origin", VecJson(c.origin)},
         {"direction", VecJson(c.direction)}, {"x_dir", VecJson(c.x_dir)}, {"radius", c.radius},
         {"radius2", c.radius2}, {"t", {e.t0, e.t1}}, {"v", {e.v0, e.v1}}, {"f", {e.f0, e.f1}}};
  if (!c.points.empty()) j["points"] = FlatJson(c.points);
  return j;
}

// What is required depends on the kind: kOther needs only its points, a line needs a direction,
// and the other curves also need x_dir and a positive radius. Vertices and faces are linked
// separately by ReadEdgeLinks.
EdgeGeom ReadEdge(const Json& j, const std::string& where) {
  EdgeGeom e;
  e.name = NameOf(At(j, "name", where), where + ".name");
  CurveGeometry& c = e.curve;
  // Relies on kOther having the highest value in CurveKind, as the bound for faces does on kMesh.
  c.kind = static_cast<CurveKind>(Index(At(j, "kind", where), where + ".kind", static_cast<std::size_t>(CurveKind::kOther) + 1, false));
  c.origin = V3(At(j, "origin", where), where + ".origin");
  c.radius = Num(At(j, "radius", where), where + ".radius");
  c.radius2 = Num(At(j, "radius2", where), where + ".radius2");
  if (c.kind == CurveKind::kOther) {
    const auto p = Nums(At(j, "points", where), where + ".points", 3);
    // Three numbers per point, so 6 is the shortest polyline, a single segment.
    if (p.size() < 6) Bad(where + ".points", "needs at least 2 points");
    for (std::size_t i = 0; i + 2 < p.size(); i += 3) c.points.push_back({p[i], p[i + 1], p[i + 2]});
  } else {
    c.direction = Unit3(At(j, "direction", where), where + ".direction");
    if (c.kind != CurveKind::kLine) {
      c.x_dir = Unit3(At(j, "x_dir", where), where + ".x_dir");
      if (!(c.radius > 0) || (c.kind == CurveKind::kEllipse && !(c.radius2 > 0))) Bad(where + ".radius", "must be positive");
    }
  }
  const auto t = Nums(At(j, "t", where), where + ".t", 0, 2);
  e.t0 = t[0];
  e.t1 = t[1];
  return e;
}

// Each of the four links may be -1 for none. Other values must fall within the body's own vertex
// and face arrays, so later lookups need to test only for -1.
void ReadEdgeLinks(const Json& j, const std::string& where, std::size_t vertices, std::size_t faces, EdgeGeom& e) {
  const Json& v = At(j, "v", where);
  const Json& f = At(j, "f", where);
  if (!v.is_array() || v.size() != 2 || !f.is_array() || f.size() != 2) Bad(where, "needs two vertices and two faces");
  e.v0 = Index(v[0], where + ".v", vertices, true);
  e.v1 = Index(v[1], where + ".v", vertices, true);
  e.f0 = Index(f[0], where + ".f", faces, true);
  e.f1 = Index(f[1], where + ".f", faces, true);
}

// Unlike the links of an edge, a list has no use for -1: an entry that does not exist is simply
// not listed.
std::vector<int> Indices(const Json& j, const std::string& where, std::size_t count) {
  if (!j.is_array()) Bad(where, "must be an array");
  std::vector<int> out;
  for (const auto& e : j) out.push_back(Index(e, where, count, false));
  return out;
}

// The body must have imported geometry, as it is dereferenced at once. WriteStepReading passes
// only bodies that have it.
Json BodyJson(const BodyDef& b) {
  const BodyGeom& g = *b.imported;
  Json j{{"name", b.name}, {"volume", g.volume}, {"hull", FlatJson(g.hull)}};
  if (HasAppearance(b.appearance)) j["appearance"] = b.appearance;
  if (g.exact_mass) {
    const UnitMass& m = *g.exact_mass;
    j["mass"] = {m.volume, m.centre[0], m.centre[1], m.centre[2], m.inertia[0], m.inertia[1],
                 m.inertia[2], m.inertia[3], m.inertia[4], m.inertia[5]};
  }
  j["faces"] = Json::array();
  for (const auto& f : g.faces) j["faces"].push_back(FaceJson(f));
  j["edges"] = Json::array();
  for (const auto& e : g.edges) j["edges"].push_back(EdgeJson(e));
  j["vertices"] = Json::array();
  for (const auto& v : g.vertices) j["vertices"].push_back(Json{{"name", v.name}, {"point", VecJson(v.point)}, {"edges", v.edges}});
  return j;
}

Appearance ReadAppearanceValues(const Json& j, const std::string& where) {
  const auto v = Nums(j, where, 0, kAppearanceCount);
  Appearance a;
  std::copy(v.begin(), v.end(), a.begin());
  return a;
}

// Faces, edges and vertices refer to one another by index, so reading takes several passes. Edge
// links are checked against the sizes of the JSON arrays, known from the start. The faces' edge
// lists follow in a second pass, matched by position with the faces already read.
BodyDef ReadBodyReading(const Json& j, const std::string& where) {
  BodyDef b;
  b.name = NameOf(At(j, "name", where), where + ".name");
  if (j.contains("appearance")) b.appearance = ReadAppearanceValues(j["appearance"], where + ".appearance");
  auto g = std::make_shared<BodyGeom>();
  g->name = b.name;
  g->volume = Num(At(j, "volume", where), where + ".volume");
  const auto hull = Nums(At(j, "hull", where), where + ".hull", 3);
  for (std::size_t i = 0; i + 2 < hull.size(); i += 3) g->hull.push_back({hull[i], hull[i + 1], hull[i + 2]});
  if (j.contains("mass")) {
    // Ten numbers in the order BodyJson writes them: m[0] is the volume, m[1] to m[3] the centre,
    // and m[4] to m[9] the six inertia values.
    const auto m = Nums(j["mass"], where + ".mass", 0, 10);
    UnitMass u;
    u.volume = m[0];
    u.centre = {m[1], m[2], m[3]};
    std::copy(m.begin() + 4, m.end(), u.inertia.begin());
    g->exact_mass = u;
  }
  const Json& faces = At(j, "faces", where);
  const Json& edges = At(j, "edges", where);
  const Json& vertices = At(j, "vertices", where);
  if (!faces.is_array() || !edges.is_array() || !vertices.is_array()) Bad(where, "faces, edges and vertices must be arrays");
  for (std::size_t i = 0; i < faces.size(); ++i) g->faces.push_back(ReadFace(faces[i], where + ".faces[" + std::to_string(i) + "]"));
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const std::string w = where + ".edges[" + std::to_string(i) + "]";
    g->edges.push_back(ReadEdge(edges[i], w));
    ReadEdgeLinks(edges[i], w, vertices.size(), faces.size(), g->edges.back());
  }
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const std::string w = where + ".faces[" + std::to_string(i) + "].edges";
    g->faces[i].edges = Indices(At(faces[i], "edges", w), w, edges.size());
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const std::string w = where + ".vertices[" + std::to_string(i) + "]";
    VertexGeom v;
    v.name = NameOf(At(vertices[i], "name", w), w + ".name");
    v.point = V3(At(vertices[i], "point", w), w + ".point");
    v.edges = Indices(At(vertices[i], "edges", w), w + ".edges", edges.size());
    g->vertices.push_back(v);
  }
  b.imported = g;
  return b;
}

// Only the first 12 values are written. ReadComponentReading sets the element at index 12 to 1
// itself.
Json PlacementJson(const Placement& p) {
  Json a = Json::array();
  for (int i = 0; i < 12; ++i) a.push_back(p[i]);
  return a;
}

ComponentDef ReadComponentReading(const Json& j, const std::string& where) {
  ComponentDef c;
  c.name = NameOf(At(j, "name", where), where + ".name");
  if (const std::string why = ComponentNameRefusal(c.name); !why.empty()) Bad(where + ".name", why);
  // The key gives the kind of component as well as its model, and "assembly" wins if both keys are
  // there.
  c.is_assembly = j.contains("assembly");
  c.model = NameOf(At(j, c.is_assembly ? "assembly" : "part", where), where + ".model");
  const auto p = Nums(At(j, "placement", where), where + ".placement", 0, 12);
  std::copy(p.begin(), p.end(), c.state.placement.begin());
  // Set before the rigidity test, so that the test sees the complete placement and not just the 12
  // values from the text.
  c.state.placement[12] = 1;
  if (!IsRigidPlacement(c.state.placement)) Bad(where + ".placement", "must be a rotation and a translation");
  if (j.contains("appearance")) c.appearance = ReadAppearanceValues(j["appearance"], where + ".appearance");
  return c;
}

Json ComponentJson(const ComponentDef& c) {
  Json j{{"name", c.name}, {c.is_assembly ? "assembly" : "part", c.model}, {"placement", PlacementJson(c.state.placement)}};
  if (HasAppearance(c.appearance)) j["appearance"] = c.appearance;
  return j;
}

std::vector<ComponentDef> ReadComponents(const Json& j, const std::string& where) {
  if (!j.is_array()) Bad(where, "must be an array");
  std::vector<ComponentDef> out;
  std::set<std::string> names;
  for (std::size_t i = 0; i < j.size(); ++i) {
    out.push_back(ReadComponentReading(j[i], where + "[" + std::to_string(i) + "]"));
    // References find a component by its name within a list, so a name may occur once per list.
    // The same name in two different assemblies is accepted.
    if (!names.insert(out.back().name).second) Bad(where, "component \"" + out.back().name + "\" twice");
  }
  return out;
}

// A line of text: what a name may hold, and the characters names may not ("/" of a path).
std::string TextOf(const Json& j, const std::string& where) {
  if (!j.is_string()) Bad(where, "must be a text");
  const std::string text = j.get<std::string>();
  // Only the probe has its path characters replaced. "housing/M4.stp" is tested as
  // "housing_M4.stp" and returned unchanged.
  std::string probe = text;
  for (char& c : probe) {
    // strchr also finds the terminator of the set, so a zero byte would count as one of the
    // allowed characters. It is excluded here and left for NameRefusal to judge.
    if (c != '\0' && std::strchr("#@/<>\"", c)) c = '_';
  }
  if (const std::string why = NameRefusal(probe); !why.empty()) Bad(where, why);
  return text;
}

// Lines of text under `key` (what the reader left out, the files it read beside the STEP
// file), a bounded number of them.
std::vector<std::string> ReadLines(const Json& j, const std::string& key) {
  if (!j.is_array() || j.size() > kMaxReadingLines) {
    Bad(key, "must be an array of at most " + std::to_string(kMaxReadingLines) + " lines");
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < j.size(); ++i) out.push_back(TextOf(j[i], key + "[" + std::to_string(i) + "]"));
  return out;
}

// Components name parts of the reading, and sub-assemblies only those before them (so none
// contains itself); instances in all stay within the model's cap.
void CheckStructure(const DocumentDef& d) {
  std::set<std::string> parts;
  for (const auto& p : d.parts) {
    if (!parts.insert(p.name).second) Bad("parts", "part \"" + p.name + "\" twice");
  }
  std::map<std::string, double> made;  // instances one instance of an assembly makes
  // Counts 1 per component, plus what one instance of a sub-assembly makes. A sub-assembly of 4
  // parts placed 3 times beside 2 loose parts gives 3 * (1 + 4) + 2 = 17. Parts and sub-assemblies
  // are looked up in separate lists, so a part cannot stand in for an assembly of the same name.
  auto count = [&](const std::vector<ComponentDef>& components, const std::string& where) {
    double n = 0;
    for (const auto& c : components) {
      n += 1;
      if (!c.is_assembly) {
        if (!parts.count(c.model)) Bad(where, "no part \"" + c.model + "\"");
        continue;
      }
      auto it = made.find(c.model);
      if (it == made.end()) Bad(where, "no earlier assembly \"" + c.model + "\"");
      n += it->second;
    }
    if (n > kMaxComponentInstances) Bad(where, "more than " + std::to_string(kMaxComponentInstances) + " component instances");
    return n;
  };
  for (std::size_t i = 0; i < d.assemblies.size(); ++i) {
    const auto& a = d.assemblies[i];
    const double n = count(a.components, "assemblies[" + std::to_string(i) + "]");
    // The assembly is entered only after its components were counted, so one that names itself
    // finds no earlier assembly and is refused. The order of the assemblies in the text therefore
    // matters.
    if (!made.emplace(a.name, n).second) Bad("assemblies", "assembly \"" + a.name + "\" twice");
  }
  count(d.top.components, "components");
}

// ---- merging -------------------------------------------------------------------------------

// The entity names of each part of a reading, and the components of the top assembly and
// of each sub-assembly by name (the last of a name, as a search in order finds it).
using ComponentsByName = std::map<std::string, const ComponentDef*>;
// Holds pointers to the components of the document it was built from. It must not outlive that
// document, and the component lists must not change while it is in use.
struct ReadingIndex {
  std::map<std::string, std::set<std::string>> entities;
  ComponentsByName top;
  std::map<std::string, ComponentsByName> assemblies;
};

ComponentsByName ByName(const std::vector<ComponentDef>& components) {
  ComponentsByName out;
  for (const auto& c : components) out[c.name] = &c;
  return out;
}

ReadingIndex IndexReading(const DocumentDef& d) {
  ReadingIndex x;
  for (const auto& p : d.parts) {
    // The names of all imported bodies of a part go into one set, because a reference names the
    // part's component and the entity but not the body.
    auto& names = x.entities[p.name];
    for (const auto& b : p.bodies) {
      if (!b.imported) continue;
      for (const auto& f : b.imported->faces) names.insert(f.name);
      for (const auto& e : b.imported->edges) names.insert(e.name);
      for (const auto& v : b.imported->vertices) names.insert(v.name);
    }
  }
  x.top = ByName(d.top.components);
  for (const auto& a : d.assemblies) x.assemblies[a.name] = ByName(a.components);
  return x;
}

// Whether a reference "Sub-1/Pin-1#face3" (or a component path without "#") names a
// component, and an entity of its part, in the merged definition.
bool Resolves(const ReadingIndex& x, const std::string& reference) {
  const std::size_t hash = reference.find('#');
  const std::string path = reference.substr(0, hash);
  // Walks down one name at a time. For "Sub-1/Pin-1#face3", Sub-1 is found at the top, the list of
  // its model becomes the level, Pin-1 is found there, and face3 is then looked up among the
  // entities of Pin-1's part.
  const ComponentsByName* level = &x.top;
  const ComponentDef* found = nullptr;
  std::size_t start = 0;
  // The "<=" matters for a path ending in a slash: "Sub-1/" has an empty last name that is looked
  // up too, instead of the path passing as "Sub-1".
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const auto it = level->find(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (it == level->end()) return false;
    found = it->second;
    if (slash == std::string::npos) break;
    auto a = x.assemblies.find(found->model);
    // Only a sub-assembly can be entered, so a path that goes on below a part does not resolve.
    if (!found->is_assembly || a == x.assemblies.end()) return false;
    level = &a->second;
    start = slash + 1;
  }
  if (!found) return false;
  if (hash == std::string::npos) return true;
  auto e = x.entities.find(found->model);
  // An entity belongs to a part, so "Sub-1#face3" fails when Sub-1 is a sub-assembly, even if a
  // part inside it has a face3.
  return !found->is_assembly && e != x.entities.end() && e->second.count(reference.substr(hash + 1));
}

// What a reading holds, by name: its parts and sub-assemblies, and its top components (name
// and model), so that merging an assembly of thousands of components looks each up once.
struct ReadingNames {
  std::set<std::string> parts, assemblies;
  std::set<std::tuple<std::string, std::string, bool>> top;  // name, model, is_assembly

  // Copies the names instead of pointing into the reading, whose parts and assemblies
  // MergeStepReading later moves away.
  explicit ReadingNames(const DocumentDef& reading) {
    for (const auto& p : reading.parts) parts.insert(p.name);
    for (const auto& a : reading.assemblies) assemblies.insert(a.name);
    for (const auto& c : reading.top.components) top.emplace(c.name, c.model, c.is_assembly);
  }
  bool ModelExists(const ComponentDef& c) const { return (c.is_assembly ? assemblies : parts).count(c.model) > 0; }
  // Whether the reading places, among its top components, one of that name and model: the
  // components of an assembly on a STEP file are only those the file places.
  bool PlacedAtTop(const ComponentDef& c) const { return top.count({c.name, c.model, c.is_assembly}) > 0; }
};

// The hash of a file a STEP file keeps parts in: empty unless it is a regular file within the
// size a STEP file may have (a name the file gives may lead to a device that never ends).
std::string PartFileSha256(const std::filesystem::path& path) {
  std::error_code ec;
  // The kind is tested first, so the size is asked only of a regular file. When file_size fails it
  // returns the largest value of its type, which the comparison refuses as well.
  if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > kMaxStepFileBytes || ec) {
    return {};
  }
  return FileSha256(path.string());
}

// The hash an assembly file keeps of its STEP file: the file's own, or for a file that keeps
// parts in files of their own, the hash of its own followed by each of those files' names
// and hashes, a line each (an unreadable file's hash empty).
std::string WithExternalFiles(const std::string& hash, const std::string& path, const std::vector<std::string>& files) {
  // A STEP file without part files keeps its plain hash, so this value equals FileSha256 of the
  // file in that case.
  if (files.empty()) return hash;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::string lines = hash + "\n";
  // Names are taken relative to the STEP file's folder. As each line holds a name and a hash, the
  // result changes when a part file's content, its name or the order of the list changes.
  for (const std::string& name : files) lines += name + " " + PartFileSha256((folder / name).lexically_normal()) + "\n";
  return Sha256Hex(lines);
}

}  // namespace

// Goes by the extension alone, in either case: "Pump.STP" is accepted and "pump.stp.bak" is not.
// The content is left to StepFileProblem.
bool IsStepPath(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // The parameter is an unsigned char because std::tolower is undefined for the negative values a
  // plain char may hold.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".step" || ext == ".stp";
}

void SetStepReaderSettings(const StepReaderSettings& settings) {
  std::lock_guard<std::mutex> lock(g_settings_mutex);
  g_settings = settings;
}

StepReaderSettings GetStepReaderSettings() {
  std::lock_guard<std::mutex> lock(g_settings_mutex);
  return g_settings;
}

namespace {

// Why a file the STEP reader is given cannot be read, said in French as every refusal of a
// STEP file is.
std::string InputFileProblemInFrench(const std::string& path) {
  // An empty text means that the file can be read, a convention StepFileProblem shares. The switch
  // has no default, so a compiler can warn when a new state is not handled.
  switch (tvk::InputFileStateOf(path)) {
    case tvk::InputFileState::Readable: return {};
    case tvk::InputFileState::Missing: return "fichier introuvable";
    case tvk::InputFileState::Directory: return "c'est un dossier";
    case tvk::InputFileState::NotRegular: return "ce n'est pas un fichier ordinaire";
    case tvk::InputFileState::Unopenable: return "impossible de l'ouvrir";
    case tvk::InputFileState::Empty: return "fichier vide";
  }
  return {};
}

}  // namespace

// Goes from the cheapest check to the dearest: the state of the file, its size, then at most 4096
// bytes at each end. What lies between is not looked at here, and an empty text means no problem
// was found.
std::string StepFileProblem(const std::string& path) {
  if (std::string problem = InputFileProblemInFrench(path); !problem.empty()) return problem;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return "impossible de lire sa taille";
  if (size > kMaxStepFileBytes) {
    return "plus grand que les " + std::to_string(kMaxStepFileBytes >> 20) + " Mo qu'un fichier STEP peut avoir";
  }
  std::ifstream in(path, std::ios::binary);
  std::string head(std::min<std::uintmax_t>(size, kStepEndWindow), '\0');
  if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) return "illisible";
  // Only blanks and line ends may come before the signature. A comment or a byte order mark ahead
  // of it makes the file refused.
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || head.compare(first, std::strlen(kStepSignature), kStepSignature) != 0) {
    return "pas un fichier STEP (il ne commence pas par ISO-10303-21;)";
  }
  std::string tail(std::min<std::uintmax_t>(size, kStepEndWindow), '\0');
  // A file of 10000 bytes is read again from 5904. Below 8192 bytes the two windows overlap, and
  // up to 4096 both are the whole file.
  in.seekg(static_cast<std::streamoff>(size - tail.size()));
  if (!in.read(tail.data(), static_cast<std::streamsize>(tail.size()))) return "illisible";
  if (tail.find(kStepEnd) == std::string::npos) return "tronqué : il ne finit pas par END-ISO-10303-21;";
  return {};
}

std::string Sha256Hex(const std::string& bytes) {
  Sha256 h;
  h.Add(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return h.Hex();
}

std::string FileSha256(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  Sha256 h;
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and sets the fail state, yet its bytes count. gcount
    // gives their number, 0 when the file ended exactly at a buffer's edge.
    h.Add(reinterpret_cast<const unsigned char*>(buffer.data()), static_cast<std::size_t>(in.gcount()));
  }
  // Tells a real read error from the ordinary end of the file. An error gives an empty text, while
  // an empty file still gets the hash of no bytes.
  if (in.bad()) return {};
  return h.Hex();
}

std::optional<DocumentDef> ReadStepFile(const std::string& path, std::string* error) {
  // Each refusal goes through here, so the messages share one French opening that names the file.
  // The error pointer may be null.
  auto refuse = [&](const std::string& why) {
    if (error) *error = "Fichier STEP " + path + " refusé : " + why;
    return std::nullopt;
  };
  if (std::string problem = StepFileProblem(path); !problem.empty()) return refuse(problem);
  // What no design holds, and what would hurt the reader, is refused before it starts.
  if (std::string problem = StepTextProblem(path); !problem.empty()) return refuse(problem);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // Taken before the helper starts and compared again after it has finished, which shows whether
  // the file changed in between.
  const std::string hash = FileSha256(path);
  if (hash.empty()) return refuse("illisible");
  const StepReaderSettings settings = GetStepReaderSettings();
  const std::string program = settings.program.empty() ? DefaultHelper() : settings.program;
  const std::uint64_t memory = kStepReaderBaseMemory + kStepReaderMemoryPerByte * size;
  const int limit = TimeLimitFor(size, settings);
  // The memory limit grows with the file and is passed in MiB: 1073741824 bytes become "1024". The
  // path is a single argument and no shell is involved, so spaces in it need no quoting.
  const HelperOutcome run = RunHelper({program, "--memory-limit", std::to_string(memory >> 20), path}, limit);
  if (!run.started) {
    return refuse("le lecteur STEP " + program + " n'a pas pu être lancé : " + std::strerror(run.start_error));
  }
  if (run.timed_out) {
    // Whole seconds are shown as such: 90000 gives "90 s", while 1500 gives "1500 ms".
    const std::string span = limit % 1000 ? std::to_string(limit) + " ms" : std::to_string(limit / 1000) + " s";
    return refuse("le lecteur STEP a mis plus de " + span + " et a été arrêté");
  }
  if (run.too_long) return refuse("le lecteur STEP a rendu plus que le modèle ne peut prendre");
  if (run.signal) {
    const std::string reason = HelperReason(run.err);
    return refuse("le lecteur STEP s'est arrêté sur le signal " + std::to_string(run.signal) + (reason.empty() ? "" : " (" + reason + ")"));
  }
  if (run.exit_code != 0) {
    const std::string reason = HelperReason(run.err);
    // A reason given by the helper is shown by itself. The exit code appears only when its
    // standard error held nothing usable.
    return refuse(reason.empty() ? "le lecteur STEP a échoué (code " + std::to_string(run.exit_code) + ")" : reason);
  }
  std::string why;
  auto def = ParseStepReading(run.out, &why);
  if (!def) return refuse("la réponse du lecteur STEP est inutilisable : " + why);
  // The hash must be that of the bytes the helper read: for a file saved again meanwhile,
  // the assembly file saved beside would name bytes other than those its parts came from.
  if (FileSha256(path) != hash) return refuse("il a changé pendant sa lecture ; ouvrez-le de nouveau");
  // ParseStepReading sets step only when the reading has notices or files, so it may be absent
  // here. What it holds is kept and the file's name, hash and path are added.
  StepSource source = def->step.value_or(StepSource{});
  source.file = std::filesystem::path(path).filename().string();
  // Combined with the part files only now, because the comparison above needs the plain hash of
  // the STEP file itself.
  source.sha256 = WithExternalFiles(hash, path, source.external_files);
  std::error_code abs_ec;
  const auto absolute = std::filesystem::absolute(path, abs_ec);
  source.path = abs_ec ? path : absolute.lexically_normal().string();
  def->step = source;
  return def;
}

// Bodies without imported geometry are left out. Assemblies keep their order, which the parser
// depends on, since a sub-assembly must come before its use.
std::string WriteStepReading(const DocumentDef& d) {
  Json j{{"format", kReadingFormat}, {"version", kReadingVersion}, {"length_unit", LengthUnitByCode(d.length_unit).name}};
  j["parts"] = Json::array();
  for (const auto& p : d.parts) {
    Json e{{"name", p.name}, {"density", p.density}, {"bodies", Json::array()}};
    if (HasAppearance(p.appearance)) e["appearance"] = p.appearance;
    for (const auto& b : p.bodies) {
      if (b.imported) e["bodies"].push_back(BodyJson(b));
    }
    j["parts"].push_back(e);
  }
  j["assemblies"] = Json::array();
  for (const auto& a : d.assemblies) {
    Json e{{"name", a.name}, {"components", Json::array()}};
    for (const auto& c : a.components) e["components"].push_back(ComponentJson(c));
    j["assemblies"].push_back(e);
  }
  j["components"] = Json::array();
  for (const auto& c : d.top.components) j["components"].push_back(ComponentJson(c));
  if (d.step && !d.step->notices.empty()) j["notices"] = d.step->notices;
  if (d.step && !d.step->external_files.empty()) j["files"] = d.step->external_files;
  // Written compactly on one line. Bytes that are not valid UTF-8 are replaced, where the library
  // would by default throw.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<DocumentDef> ParseStepReading(const std::string& text, std::string* error) {
  // The document is built in a local and returned only when complete, so a failure never hands
  // back part of one. Errors of the JSON library itself end up in the second catch.
  try {
    const Json j = Json::parse(text);
    if (!j.is_object() || j.value("format", std::string()) != kReadingFormat) Bad("format", "not a STEP reading");
    if (At(j, "version", "") != kReadingVersion) Bad("version", "not one this program reads");
    DocumentDef d;
    d.type = kDocAssembly;
    const Json& unit = At(j, "length_unit", "");
    const LengthUnitInfo* info = unit.is_string() ? LengthUnitByName(unit.get<std::string>()) : nullptr;
    if (!info) Bad("length_unit", "unknown unit");
    d.length_unit = info->code;
    const Json& parts = At(j, "parts", "");
    if (!parts.is_array()) Bad("parts", "must be an array");
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const std::string w = "parts[" + std::to_string(i) + "]";
      PartDef p;
      p.name = NameOf(At(parts[i], "name", w), w + ".name");
      p.density = Num(At(parts[i], "density", w), w + ".density");
      if (!(p.density > 0)) Bad(w + ".density", "must be positive");
      if (parts[i].contains("appearance")) p.appearance = ReadAppearanceValues(parts[i]["appearance"], w + ".appearance");
      const Json& bodies = At(parts[i], "bodies", w);
      if (!bodies.is_array()) Bad(w + ".bodies", "must be an array");
      // Declared outside the loop over bodies, so an entity name may occur once in the whole part.
      // Resolves looks entities up by part and could not tell two bodies' faces apart.
      std::set<std::string> entity_names;
      for (std::size_t b = 0; b < bodies.size(); ++b) {
        p.bodies.push_back(ReadBodyReading(bodies[b], w + ".bodies[" + std::to_string(b) + "]"));
        const BodyGeom& g = *p.bodies.back().imported;
        auto unique = [&](const std::string& n) {
          if (!entity_names.insert(n).second) Bad(w, "entity name \"" + n + "\" twice");
        };
        for (const auto& f : g.faces) unique(f.name);
        for (const auto& e : g.edges) unique(e.name);
        for (const auto& v : g.vertices) unique(v.name);
      }
      p.configurations.push_back(MakePartConfig("Défaut"));
      d.parts.push_back(std::move(p));
    }
    const Json& assemblies = At(j, "assemblies", "");
    if (!assemblies.is_array()) Bad("assemblies", "must be an array");
    for (std::size_t i = 0; i < assemblies.size(); ++i) {
      const std::string w = "assemblies[" + std::to_string(i) + "]";
      AssemblyDef a;
      a.name = NameOf(At(assemblies[i], "name", w), w + ".name");
      a.components = ReadComponents(At(assemblies[i], "components", w), w + ".components");
      d.assemblies.push_back(std::move(a));
    }
    d.top.components = ReadComponents(At(j, "components", ""), "components");
    // An empty list at the top would leave an assembly with nothing in it, whatever parts the
    // reading describes, so it is refused.
    if (d.top.components.empty()) Bad("components", "the file places no solid");
    if (j.contains("notices") || j.contains("files")) {
      d.step = StepSource{};
      if (j.contains("notices")) d.step->notices = ReadLines(j["notices"], "notices");
      if (j.contains("files")) d.step->external_files = ReadLines(j["files"], "files");
    }
    // Runs once parts, assemblies and top components are all read, because it checks the names
    // that link them.
    CheckStructure(d);
    d.configurations.push_back(ConfigurationDef{"Défaut", {}});
    // Must be the name of the configuration added just above, or the document would point to one
    // it does not have.
    d.active_configuration = "Défaut";
    return d;
  } catch (const BadReading& e) {
    if (error) *error = e.message;
  } catch (const std::exception& e) {
    if (error) *error = std::string("(text): ") + e.what();
  }
  return std::nullopt;
}

void MergeStepReading(DocumentDef& saved, DocumentDef reading, std::vector<std::string>* notices) {
  auto tell = [&](const std::string& line) {
    if (notices) notices->push_back(line);
  };
  // Built before the reading's parts and assemblies are moved into the saved document, as the loop
  // below tests against them.
  const ReadingNames names(reading);
  std::vector<ComponentDef> kept;
  std::set<std::string> kept_names;
  for (auto& c : saved.top.components) {
    if (!names.ModelExists(c)) {
      tell("Composant " + c.name + " retiré : " + (c.is_assembly ? "le sous-assemblage " : "la pièce ") + c.model +
           " n'est plus dans le fichier STEP.");
    } else if (!names.PlacedAtTop(c)) {
      tell("Composant " + c.name + " retiré : le fichier STEP ne le place plus à cet endroit.");
    } else {
      kept_names.insert(c.name);
      // The saved component is kept, not the reading's, so its saved placement and other state
      // survive the merge. Kept components stay in their saved order and new ones follow.
      kept.push_back(std::move(c));
    }
  }
  for (const auto& c : reading.top.components) {
    // The insert both tests and records the name. If Pin-1 now has another model, the saved one
    // was dropped above and its name not recorded, so the reading's Pin-1 is added here: one line
    // tells of the removal and one of the addition.
    if (kept_names.insert(c.name).second) {
      kept.push_back(c);
      tell("Composant " + c.name + " ajouté depuis le fichier STEP.");
    }
  }
  saved.top.components = std::move(kept);
  saved.top.child_order.clear();
  saved.parts = std::move(reading.parts);
  saved.assemblies = std::move(reading.assemblies);
  // Must follow the three replacements above, since it points into the saved document's new
  // components. Only mates, attributes and overrides change after it, so the pointers stay valid.
  const ReadingIndex index = IndexReading(saved);
  auto& mates = saved.top.mates;
  mates.erase(std::remove_if(mates.begin(), mates.end(),
                             [&](const MateDef& m) {
                               // One entity that no longer resolves is enough to remove the mate.
                               // The search stops there, so the notice names just the first one
                               // missing.
                               for (const auto& e : m.entities) {
                                 if (!Resolves(index, e)) {
                                   tell("Contrainte " + m.name + " retirée : " + e + " n'existe plus.");
                                   return true;
                                 }
                               }
                               return false;
                             }),
              mates.end());
  auto& attributes = saved.attributes;
  attributes.erase(std::remove_if(attributes.begin(), attributes.end(),
                                  [&](const AttributeDefRecord& a) {
                                    // An attribute may refer to a component alone or to an entity
                                    // with "#". Resolves accepts both forms.
                                    if (Resolves(index, a.entity)) return false;
                                    tell("Repère " + a.name + " retiré : " + a.entity + " n'existe plus.");
                                    return true;
                                  }),
                   attributes.end());
  for (auto& cfg : saved.configurations) {
    auto& ov = cfg.overrides;
    // Overrides go by component path. Unlike mates and attributes, those removed here leave no
    // notice.
    ov.erase(std::remove_if(ov.begin(), ov.end(),
                            [&](const ConfigurationDef::Override& o) { return !Resolves(index, o.component); }),
             ov.end());
  }
}

}  // namespace tvk::cad
