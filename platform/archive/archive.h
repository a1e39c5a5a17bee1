// The archive: writes and reads numbers, strings, counts and objects in the framework's
// byte layout (little-endian), so stored streams and files stay byte-compatible.
#pragma once

#include "platform/archive/file.h"
#include "platform/archive/object.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

// The one error that archive operations throw: truncated or corrupt input, unknown classes,
// a wrong schema, or use of a loading archive for storing and the reverse.
class CArchiveException : public std::runtime_error {
public:
    enum Cause { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };

    CArchiveException(Cause cause, const std::string& what);
    Cause m_cause;
};

// An archive over a file, either storing (writing) or loading (reading).
// Strings: 8-bit strings (std::string) carry a length prefix of 1, 3, 7 or 15 bytes; wide
// strings (std::wstring) are written as UTF-16 after the marker FF FE FF and the same prefix
// counted in UTF-16 units. Either reader accepts either form (8-bit texts are Windows-1252).
// Objects: a new class is written as FFFF, schema, name length and name; a class already
// written as 0x8000 | its index; an object already written as its index; null as 0.
class CArchive {
public:
    enum Mode { load = 1, store = 0 };

    CArchive(CFile& file, Mode mode);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    CFile* GetFile() const { return &m_file; }
    // Nothing is buffered: kept for callers written against the framework's interface.
    void Flush() {}
    void Close() {}

    // Raw bytes.
    void Write(const void* buffer, std::size_t count);
    // Reads exactly count bytes or throws endOfFile.
    void Read(void* buffer, std::size_t count);

    // Numbers: BYTE, char, WORD, short, DWORD/UINT, LONG/int/BOOL (4 bytes), 64-bit
    // integers, float, double, and bool (one byte, as the framework writes C++ bool).
    CArchive& operator<<(std::uint8_t v);
    CArchive& operator<<(char v);
    CArchive& operator<<(std::uint16_t v);
    CArchive& operator<<(std::int16_t v);
    CArchive& operator<<(std::uint32_t v);
    CArchive& operator<<(std::int32_t v);
    CArchive& operator<<(std::uint64_t v);
    CArchive& operator<<(std::int64_t v);
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(bool v);
    CArchive& operator>>(std::uint8_t& v);
    CArchive& operator>>(char& v);
    CArchive& operator>>(std::uint16_t& v);
    CArchive& operator>>(std::int16_t& v);
    CArchive& operator>>(std::uint32_t& v);
    CArchive& operator>>(std::int32_t& v);
    CArchive& operator>>(std::uint64_t& v);
    CArchive& operator>>(std::int64_t& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(bool& v);

    // Strings (see the class comment).
    CArchive& operator<<(const std::string& s);
    CArchive& operator<<(const char* s) { return *this << std::string(s); }
    CArchive& operator<<(const std::wstring& s);
    CArchive& operator<<(const wchar_t* s) { return *this << std::wstring(s); }
    CArchive& operator>>(std::string& s);
    CArchive& operator>>(std::wstring& s);

    // Objects: ar << pOb is WriteObject, ar >> pOb is ReadObject(nullptr).
    CArchive& operator<<(const CObject* object);
    CArchive& operator>>(std::shared_ptr<CObject>& object);

    // Element counts of arrays: a WORD, or FFFF then a DWORD, or FFFF FFFFFFFF then a QWORD.
    void WriteCount(std::uint64_t count);
    // Reads a count and checks it against the bytes left, given the smallest size of one
    // element in the stream; an impossible count throws endOfFile before anything is allocated.
    std::uint64_t ReadCount(std::size_t minimumElementBytes = 1);

    // Writes an object with its class (or a back-reference to either). Null writes tag 0.
    void WriteObject(const CObject* object);
    // Reads an object written by WriteObject: a new one, the one a back-reference names, or
    // null. When requested is given, the object must be of that class or derived (badClass).
    std::shared_ptr<CObject> ReadObject(const CRuntimeClass* requested);
    // Writes a class tag alone (new class or back-reference).
    void WriteClass(const CRuntimeClass& runtimeClass);
    // Reads a class tag written by WriteClass; requested, when given, must be a base.
    const CRuntimeClass* ReadClass(const CRuntimeClass* requested = nullptr);
    // The schema stored for the object being read, when its class is versionable; else
    // 0xFFFFFFFF. Reading it resets it, as the framework does.
    std::uint32_t GetObjectSchema();

    // Bytes left to read in the underlying file.
    std::uint64_t Remaining() const { return m_file.Remaining(); }

private:
    struct LoadedClass {
        const CRuntimeClass* runtimeClass;
        std::uint32_t schema;
    };
    // One entry of the load table: a class (with its stored schema) or an object.
    struct LoadEntry {
        LoadedClass loadedClass;
        std::shared_ptr<CObject> object;
    };

    void requireStoring() const;
    void requireLoading() const;
    void writeStringLength(std::uint64_t length, bool wide);
    std::uint64_t readStringLength(bool& wide);
    std::uint32_t readTag(bool& isClass, bool& isNew);
    const LoadedClass& readClassTag(std::uint32_t tag, bool isNew, const CRuntimeClass* requested);
    void writeIndexTag(std::uint32_t index, std::uint32_t classFlag);
    std::uint32_t nextMapIndex();

    CFile& m_file;
    Mode m_mode;
    // Storing: index given to each class and object already written (index 0 is null).
    std::unordered_map<const void*, std::uint32_t> m_storeMap;
    // Loading: entry per index, index 0 is null.
    std::vector<LoadEntry> m_loadArray;
    std::uint32_t m_nMapCount = 1;
    std::uint32_t m_nObjectSchema = 0xFFFFFFFFu;
};

// Arrays as the framework's CStringArray and CObArray write them: WriteCount, then each
// string, or each object through WriteObject.
void SerializeStringArray(CArchive& ar, std::vector<std::wstring>& strings);
void SerializeObjectArray(CArchive& ar, std::vector<std::shared_ptr<CObject>>& objects);
