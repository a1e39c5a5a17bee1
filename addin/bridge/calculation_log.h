// The computation log of a document: dated lines appended to "<folder>/<title>.log".
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

/// An append-only text log. Lines are "dd/mm/yyyy - hh:mm:ss \t<text>"; writers on several
/// threads are serialised by the log's lock. A relative path is refused: the log is never
/// written beside the running program.
class CCalculationLog {
 public:
  /// Opens (creating) the file for appending and writes the opening banner; an unusable
  /// path leaves the log closed, and every write then does nothing.
  explicit CCalculationLog(const std::string& path);
  /// Writes the closing banner and closes the file.
  ~CCalculationLog();
  CCalculationLog(const CCalculationLog&) = delete;
  CCalculationLog& operator=(const CCalculationLog&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  const std::string& GetPath() const { return m_path; }
  /// Appends one dated line (UTF-8 text; line breaks inside it are kept as they are).
  void WriteLine(const std::string& text);

  /// The log path of a document: "<folder>/<title>.log"; empty when the folder is not an
  /// absolute path or the title is empty.
  static std::string PathFor(const std::string& folder, const std::string& title);

 private:
  std::FILE* m_file = nullptr;
  std::string m_path;
  std::mutex m_lock;
};

/// Writes a formatted line to a log; nothing when the log is null or closed.
void WriteLogLine(CCalculationLog* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
