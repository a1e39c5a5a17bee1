// A long file written in blocks, sent on to the disk by a thread while it is made.
#include "platform/files/block_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace tvk {

void BlockWriter::FreeAligned::operator()(std::uint8_t* p) const { std::free(p); }

BlockWriter::BlockWriter() = default;

BlockWriter::~BlockWriter() { Stop(); }

bool BlockWriter::Start(int fd)
{
  Stop();
  if (fd < 0) return false;
  if (!m_block) {
    // Page-aligned: the kernel copies whole pages.
    m_block.reset(static_cast<std::uint8_t*>(std::aligned_alloc(4096, kBlockSize)));
    if (!m_block) return false;
  }
  m_fd = fd;
  m_nFill = 0;
  m_nBytes = 0;
  m_nNotified = 0;
  m_nError = 0;
  m_nWritten = 0;
  m_bStop = false;
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread: the blocks only go through the cache, and the owner's flush takes them.
  }
  return true;
}

bool BlockWriter::Append(const void* data, std::size_t size)
{
  if (m_fd < 0 || m_nError.load(std::memory_order_relaxed) != 0) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const std::size_t part = std::min(size, kBlockSize - m_nFill);
    std::memcpy(m_block.get() + m_nFill, bytes, part);
    m_nFill += part;
    m_nBytes += static_cast<std::int64_t>(part);
    bytes += part;
    size -= part;
    if (m_nFill == kBlockSize && !WriteOut()) return false;
  }
  return true;
}

bool BlockWriter::WriteOut()
{
  const std::uint8_t* bytes = m_block.get();
  std::size_t size = m_nFill;
  auto offset = static_cast<off_t>(m_nBytes - static_cast<std::int64_t>(m_nFill));
  m_nFill = 0;
  while (size > 0) {
    errno = 0;
    const ssize_t written = ::pwrite(m_fd, bytes, size, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      int expected = 0;
      m_nError.compare_exchange_strong(expected, errno != 0 ? errno : ENOSPC);
      return false;
    }
    bytes += written;
    offset += written;
    size -= static_cast<std::size_t>(written);
  }
  // The thread is woken a megabyte at a time: each wake costs both sides a system call.
  if (m_thread.joinable() && offset - m_nNotified >= kWakeBytes) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_nWritten = offset;
    }
    m_nNotified = offset;
    m_wake.notify_one();
  }
  return m_nError.load(std::memory_order_relaxed) == 0;
}

void BlockWriter::Run()
{
  std::int64_t started = 0;  // bytes whose disk writes were started
  std::int64_t flushed = 0;  // bytes on the disk and out of the cache
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [&] { return m_nWritten > started || m_bStop; });
    if (m_bStop) break;
    const std::int64_t written = m_nWritten;
    lock.unlock();
    // Only the disk's work is waited for here, never the caller's: the writes start at once,
    // and every few megabytes those made are waited for and dropped from the cache.
    ::sync_file_range(m_fd, started, written - started, SYNC_FILE_RANGE_WRITE);
    started = written;
    if (written - flushed >= kFlushBytes) {
      if (::fdatasync(m_fd) != 0) {
        // Kept for the caller: the flush that reports it once reports it here.
        int expected = 0;
        m_nError.compare_exchange_strong(expected, errno != 0 ? errno : EIO);
      } else {
        ::posix_fadvise(m_fd, flushed, written - flushed, POSIX_FADV_DONTNEED);
        flushed = written;
      }
    }
    lock.lock();
  }
}

bool BlockWriter::Finish()
{
  if (m_fd < 0) return false;
  const bool written = m_nError.load() == 0 && (m_nFill == 0 || WriteOut());
  Stop();
  m_fd = -1;
  return written && m_nError.load() == 0;
}

void BlockWriter::Stop()
{
  if (!m_thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = true;
  }
  m_wake.notify_one();
  m_thread.join();
}

}  // namespace tvk
