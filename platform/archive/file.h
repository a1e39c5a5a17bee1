// Byte streams under the archive: the abstract file, a growable memory file and a file on disk.
// They stand in for the framework's CFile and CMemFile; read errors become archive errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

// A seekable byte stream. Read returns how many bytes it could read (fewer at the end);
// Write writes all bytes or throws CArchiveException.
class CFile {
public:
    enum OpenFlags : unsigned { modeRead = 0x0000, modeWrite = 0x0001, modeCreate = 0x1000 };

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens a file on disk: modeRead, or modeCreate | modeWrite (truncates). False on failure.
    bool Open(const std::filesystem::path& path, unsigned flags);
    // Closes the file on disk (flushing it); further reads and writes throw.
    virtual void Close();

    virtual std::size_t Read(void* buffer, std::size_t count);
    virtual void Write(const void* buffer, std::size_t count);
    virtual std::uint64_t GetLength() const;
    virtual std::uint64_t GetPosition() const;
    // Bytes left between the position and the end: the archive checks lengths read from a
    // stream against it before allocating.
    std::uint64_t Remaining() const;

private:
    std::FILE* m_file = nullptr;
};

// A file held in memory: written bytes grow the buffer; reading starts at position 0.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    // A memory file holding a copy of the given bytes, positioned at its start.
    explicit CMemFile(std::vector<std::uint8_t> bytes);

    void Close() override;
    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    std::uint64_t GetLength() const override;
    std::uint64_t GetPosition() const override;

    // Goes back to the first byte, e.g. to read what was just written.
    void SeekToBegin() { m_position = 0; }
    // The bytes held.
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};
