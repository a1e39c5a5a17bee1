// Opening libvorta64.so with dlopen, checking its exported version record and binding its
// exports with dlsym; a library that lacks one of them is refused as a whole.
#include "solver_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <filesystem>

namespace vorta_run {
// Handle and address table live and die together: opening first drops any earlier copy, and a
// failure after loading goes through close(), so exports() holds the whole set or only nulls. The
// error text survives that close and has meaning only after open() has returned false.
SolverLibrary::~SolverLibrary() { close(); }

void SolverLibrary::close() {
  exports_ = {};
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

bool SolverLibrary::open(const std::string& path) {
  close();
  // RTLD_NOW makes an unresolved function fail here instead of at its first call during a run.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    error_ = "cannot open the solver library " + path + ": " + dlerror();
    return false;
  }
  // This export is a data record, so dlsym gives its address; it is read before any function is
  // bound.
  const auto* version = static_cast<const vorta64_version_struct*>(dlsym(handle_, "vorta64_version"));
  if (!version || !version_accepted(*version)) {
    error_ = "wrong version of the solver library " + path;
    close();
    return false;
  }
// The return inside the macro leaves open() itself at the first missing name.
#define VORTA_RUN_BIND(name)                                                        \
  exports_.name = reinterpret_cast<decltype(exports_.name)>(dlsym(handle_, #name)); \
  if (!exports_.name) {                                                             \
    error_ = "the solver library " + path + " lacks the export " #name;            \
    close();                                                                        \
    return false;                                                                   \
  }
  VORTA_RUN_EXPORTS(VORTA_RUN_BIND)
#undef VORTA_RUN_BIND
  return true;
}

std::string library_beside(const std::string& program_path) {
  const std::filesystem::path program(program_path);
  // Purely textual: /opt/v/bin/vorta-run gives /opt/v/lib/libvorta64.so.
  return (program.parent_path().parent_path() / "lib" / "libvorta64.so").string();
}

std::string running_program() {
  std::array<char, 4096> buffer{};
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  // readlink adds no terminator, so its length delimits the path; failure gives an empty string.
  return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : std::string();
}

bool version_accepted(const vorta64_version_struct& version) {
  return vorta64_version_acceptee(version);
}

}  // namespace vorta_run
