// Output a program reports truthfully: messages naming the file and the reason, a text stream
// into a replaced file, and standard output checked as a program ends.
#include "platform/files/checked_output.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>

namespace fs = std::filesystem;

namespace tvk {

namespace {

// What the stream holds before it writes to its temporary: large enough that a table of
// results goes out in few system calls.
constexpr std::size_t kStreamBufferBytes = 64 * 1024;

// Why standard output refuses what is written to it, when the write that failed was a
// buffer's, long before, and its error number is gone: one more byte written tells it (on an
// output that has already lost some), with SIGPIPE held off so that a closed pipe is told too.
int StandardOutputError()
{
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  errno = 0;
  const int error = ::write(STDOUT_FILENO, "\n", 1) < 0 ? errno : 0;
  ::sigaction(SIGPIPE, &previous, nullptr);
  return error;
}

}  // namespace

std::string CannotWriteMessage(const fs::path& file, const std::string& reason)
{
  return "cannot write " + file.string() + ": " + (reason.empty() ? FileErrorReason(0) : reason);
}

bool StandardOutputDelivered(std::string* reason)
{
  errno = 0;
  std::cout.flush();
  const bool cppDelivered = static_cast<bool>(std::cout);
  const int cppError = errno;
  errno = 0;
  const bool delivered = std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && cppDelivered;
  if (!delivered && reason != nullptr) {
    const int error = errno != 0 ? errno : cppError;
    *reason = FileErrorReason(error != 0 ? error : StandardOutputError());
  }
  return delivered;
}

int FinishStandardOutput(const char* program, int status, int failure)
{
  std::string reason;
  if (StandardOutputDelivered(&reason) || status != 0) return status;
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", program, reason.c_str());
  return failure;
}

ReplacingStream::Buffer::Buffer(ReplacingFile& file) : m_file(file), m_bytes(kStreamBufferBytes)
{
  setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
}

bool ReplacingStream::Buffer::Drain()
{
  const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
  if (pending > 0 && !m_failed && !m_file.Write(pbase(), pending)) m_failed = true;
  setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
  return !m_failed;
}

ReplacingStream::Buffer::int_type ReplacingStream::Buffer::overflow(int_type c)
{
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int ReplacingStream::Buffer::sync() { return Drain() ? 0 : -1; }

ReplacingStream::ReplacingStream(fs::path path) : std::ostream(nullptr), m_file(std::move(path)), m_buffer(m_file)
{
  rdbuf(&m_buffer);
}

ReplacingStream::~ReplacingStream() { m_file.Discard(); }

bool ReplacingStream::Open()
{
  if (m_file.Create()) return true;
  setstate(std::ios::badbit);
  return false;
}

bool ReplacingStream::Commit()
{
  if (!m_buffer.Drain() || !*this || !m_file.Commit()) {
    setstate(std::ios::badbit);
    m_file.Discard();
    return false;
  }
  return true;
}

}  // namespace tvk
