// Output a program reports truthfully: the message naming a file that could not be written and
// why, a text stream written into a replaced file, and standard output checked as a program ends.
#pragma once

#include "platform/files/replacing_file.h"

#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace tvk {

/// "cannot write FILE: REASON", the message every program gives for an output it could not
/// write (the reason as ReplacingFile::Reason and FileErrorReason give it).
std::string CannotWriteMessage(const std::filesystem::path& file, const std::string& reason);

/// Flushes standard output (the C++ stream and the C one) and tells whether everything written
/// to it so far arrived; when not, the reason (standard output to a full disk or /dev/full).
bool StandardOutputDelivered(std::string* reason = nullptr);

/// The exit status of a program about to end with `status`: standard output is flushed and
/// checked, and when it failed while the program thought it had done its work, a message on
/// standard error ("PROGRAM: cannot write standard output: REASON") and `failure`, the
/// program's status for an output it could not write. A status that is already a failure
/// stays as it is.
int FinishStandardOutput(const char* program, int status, int failure = 1);

/// A text stream into a ReplacingFile: nothing reaches the file's place before Commit(), and a
/// stream destroyed uncommitted leaves the previous file as it was. Every write is checked;
/// after a failure the stream is bad and Reason() says why.
class ReplacingStream : public std::ostream {
 public:
  explicit ReplacingStream(std::filesystem::path path);
  ~ReplacingStream() override;
  ReplacingStream(const ReplacingStream&) = delete;
  ReplacingStream& operator=(const ReplacingStream&) = delete;

  /// Creates the temporary; false (Reason() set) when it cannot be.
  bool Open();
  /// Writes what is buffered and puts the file in its place; false, the previous file kept and
  /// the temporary removed, when any write, the flush or the rename failed.
  bool Commit();
  const std::filesystem::path& Path() const { return m_file.Path(); }
  const std::string& Reason() const { return m_file.Reason(); }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(ReplacingFile& file);
    bool Drain();

   protected:
    int_type overflow(int_type c) override;
    int sync() override;

   private:
    ReplacingFile& m_file;
    std::vector<char> m_bytes;
    bool m_failed = false;
  };

  ReplacingFile m_file;
  Buffer m_buffer;
};

}  // namespace tvk
