/*
 * Sorts a path into one state by asking for its type, trying to open it, then reading its size;
 * one function returns that state, the other turns it into words.
 */
#include "platform/files/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tvk {

namespace {

// The state, and for a file that cannot be opened the system's reason.
InputFileState StateOf(const std::string& path, std::string& reason) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // Tested before ec, which a missing path sets too: the other way round it would be reported as
  // Unopenable.
  if (status.type() == fs::file_type::not_found) return InputFileState::Missing;
  if (ec) {
    reason = ec.message();
    return InputFileState::Unopenable;
  }
  if (status.type() == fs::file_type::directory) return InputFileState::Directory;
  // Settled before fopen, which would wait on a named pipe until a writer came.
  if (status.type() != fs::file_type::regular) return InputFileState::NotRegular;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    return InputFileState::Unopenable;
  }
  std::fclose(file);
  // When the size cannot be read, ec is set and the file, already opened once, counts as Readable.
  if (fs::file_size(path, ec) == 0 && !ec) return InputFileState::Empty;
  return InputFileState::Readable;
}

}  // namespace

InputFileState InputFileStateOf(const std::string& path) {
  std::string reason;
  return StateOf(path, reason);
}

std::string InputFileProblem(const std::string& path) {
  std::string reason;
  switch (StateOf(path, reason)) {
    case InputFileState::Readable: return {};
    case InputFileState::Missing: return "no such file";
    case InputFileState::Directory: return "is a directory";
    case InputFileState::NotRegular: return "is not a regular file";
    case InputFileState::Unopenable: return "cannot be opened: " + reason;
    case InputFileState::Empty: return "is empty";
  }
  return {};
}

}  // namespace tvk
