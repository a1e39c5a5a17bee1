// Byte streams under the archive: a file on disk through stdio and a growable memory file.
// Failures to write become archive errors so that callers catch one error type.
#include "platform/archive/file.h"

#include "platform/archive/archive.h"

#include <algorithm>
#include <cstring>

// Closes the handle directly instead of through Close, which may throw; a failed close goes
// unreported here, so code that must know its bytes were flushed calls Close first.
CFile::~CFile()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

bool CFile::Open(const std::filesystem::path& path, unsigned flags)
{
    // Reopening drops the previous file first, and this may throw when that file cannot be closed.
    Close();
    // modeCreate counts only together with modeWrite: 0x1001 gives "wb", 0x0001 gives "r+b" on an
    // existing file, and 0x1000 alone gives "rb".
    const char* mode = (flags & modeWrite) != 0 ? ((flags & modeCreate) != 0 ? "wb" : "r+b") : "rb";
    m_file = std::fopen(path.c_str(), mode);
    return m_file != nullptr;
}

void CFile::Close()
{
    if (m_file != nullptr) {
        const bool failed = std::fclose(m_file) != 0;
        // Cleared before the throw, so the destructor cannot close the same handle twice.
        m_file = nullptr;
        if (failed) {
            throw CArchiveException(CArchiveException::genericException, "file could not be closed");
        }
    }
}

std::size_t CFile::Read(void* buffer, std::size_t count)
{
    if (m_file == nullptr) {
        throw CArchiveException(CArchiveException::genericException, "file is not open");
    }
    return std::fread(buffer, 1, count, m_file);
}

void CFile::Write(const void* buffer, std::size_t count)
{
    if (m_file == nullptr || std::fwrite(buffer, 1, count, m_file) != count) {
        throw CArchiveException(CArchiveException::genericException, "file could not be written");
    }
}

std::uint64_t CFile::GetLength() const
{
    if (m_file == nullptr) {
        return 0;
    }
    // Measures by seeking to the end and back, so the caller's position is restored.
    const long here = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_END);
    const long end = std::ftell(m_file);
    std::fseek(m_file, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

std::uint64_t CFile::GetPosition() const
{
    const long here = m_file == nullptr ? 0 : std::ftell(m_file);
    return here < 0 ? 0 : static_cast<std::uint64_t>(here);
}

std::uint64_t CFile::Remaining() const
{
    const std::uint64_t length = GetLength();
    const std::uint64_t position = GetPosition();
    // Both calls are virtual, so this serves memory files too. The comparison keeps the unsigned
    // subtraction from wrapping: position 12 in 10 bytes gives 0.
    return position < length ? length - position : 0;
}

CMemFile::CMemFile(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

void CMemFile::Close()
{
    m_bytes.clear();
    m_position = 0;
}

std::size_t CMemFile::Read(void* buffer, std::size_t count)
{
    // The position stays within the buffer, so the subtraction cannot wrap. With 10 bytes and
    // position 8, a request for 5 yields 2.
    const std::size_t n = std::min(count, m_bytes.size() - m_position);
    if (n > 0) {
        std::memcpy(buffer, m_bytes.data() + m_position, n);
    }
    m_position += n;
    return n;
}

void CMemFile::Write(const void* buffer, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // Overwrites from the position and grows only past the end: 5 bytes at position 8 of 10 make
    // 13.
    const std::size_t end = m_position + count;
    if (end > m_bytes.size()) {
        m_bytes.resize(end);
    }
    std::copy(bytes, bytes + count, m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position));
    m_position = end;
}

std::uint64_t CMemFile::GetLength() const { return m_bytes.size(); }

std::uint64_t CMemFile::GetPosition() const { return m_position; }
