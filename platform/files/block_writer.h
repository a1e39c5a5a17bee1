// A long file written from its start in blocks, sent on to the disk while it is made.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace tvk {

/// Gathers the bytes appended into a block of `kBlockSize` and writes it, at its place from the
/// start of the file, each time it is full: one system call a block, from a block the
/// processor's cache still holds. A thread of the writer sends the written bytes on to the
/// disk behind the writes: every `kFlushBytes` it waits until they are there, the disk's own
/// cache included, and lets the system's cache drop them. A long file's final flush then has
/// little left to do, and the file never fills the cache. Without that thread the caller's
/// writes only go through the cache.
class BlockWriter {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{256} << 10;
  static constexpr std::int64_t kFlushBytes = std::int64_t{8} << 20;
  static constexpr std::int64_t kWakeBytes = std::int64_t{1} << 20;

  BlockWriter();
  /// Leaves what is not written yet; the thread ends after its current step.
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  /// Writes `fd` (opened for writing, not for appending) from offset 0. False when the block
  /// cannot be had.
  bool Start(int fd);
  /// False once a write failed (then nothing more is written) or when not started.
  bool Append(const void* data, std::size_t size);
  /// Writes what is gathered. It is then in the file, not necessarily on the disk: the owner
  /// flushes the file when it must be there. False when any write failed.
  bool Finish();
  /// The error number of the failed write; 0 when none failed.
  int Error() const { return m_nError.load(); }
  /// Bytes appended since the start.
  std::int64_t Size() const { return m_nBytes; }

 private:
  bool WriteOut();
  void Run();
  void Stop();

  struct FreeAligned {
    void operator()(std::uint8_t* p) const;
  };
  std::unique_ptr<std::uint8_t, FreeAligned> m_block;
  int m_fd = -1;
  std::size_t m_nFill = 0;    ///< bytes in the block
  std::int64_t m_nBytes = 0;  ///< bytes appended
  std::int64_t m_nNotified = 0;  ///< bytes in the file when the thread was last woken
  std::atomic<int> m_nError{0};

  // Shared with the thread, under the mutex.
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::int64_t m_nWritten = 0;  ///< bytes in the file
  bool m_bStop = false;
  std::thread m_thread;
};

}  // namespace tvk
