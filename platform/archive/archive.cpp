// The archive's byte layout: little-endian numbers, length-prefixed strings, counts, and
// object/class tags with back-references. Every length read is checked against the bytes
// left, so a truncated or corrupt stream ends in CArchiveException, never in a huge allocation.
#include "platform/archive/archive.h"

#include "platform/texts/encoding.h"

#include <bit>
#include <cstring>

namespace {

// Tags of the object stream, as the framework defines them.
constexpr std::uint16_t kNullTag = 0;
// Shares bit 15 with class references, so no short class reference may come out as 0xFFFF; the
// index limit in writeIndexTag ensures that.
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
// The class flag of a 32-bit tag. readTag moves the 16-bit flag up to this bit, so its callers see
// one form whichever size was stored.
constexpr std::uint32_t kBigClassTag = 0x80000000u;
// Escape value: the word 0x7FFF says that the real tag follows as 32 bits.
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
// Keeps indexes below bit 31, which is the class flag in a 32-bit tag.
constexpr std::uint32_t kMaxMapCount = 0x3FFFFFFEu;
// The framework keeps class names in a 64-character buffer: longer names are corrupt data.
constexpr std::size_t kMaxClassNameLength = 63;
// Objects that read objects recurse; a corrupt stream must not exhaust the stack.
constexpr int kMaxObjectDepth = 1000;
// Marker before the length of a UTF-16 string: BYTE 0xFF then WORD 0xFFFE.
constexpr std::uint16_t kUnicodeMarker = 0xFFFE;

// Shifts the value instead of copying its memory, so the stored order does not depend on the host:
// 0x1234 goes out as 34 12. The operators cast signed values to unsigned before they come here.
template <typename T>
void writeLittleEndian(CArchive& ar, T value)
{
    std::uint8_t bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    ar.Write(bytes, sizeof(T));
}

template <typename T>
T readLittleEndian(CArchive& ar)
{
    std::uint8_t bytes[sizeof(T)];
    ar.Read(bytes, sizeof(T));
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        // The byte is widened to T before the shift. Left as a byte it would be promoted to int
        // only, and the shifts of 32 and more needed for 64-bit values would be undefined.
        value = static_cast<T>(value | (static_cast<T>(bytes[i]) << (8 * i)));
    }
    return value;
}

// Counts nesting of ReadObject calls for the lifetime of one call.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : m_depth(depth)
    {
        if (++m_depth > kMaxObjectDepth) {
            // A constructor that throws gets no destructor call, so the count must be taken back
            // here or it would stay one too high on this thread.
            --m_depth;
            throw CArchiveException(CArchiveException::genericException, "objects nested too deeply");
        }
    }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& m_depth;
};

// One count per thread, shared by the archives used on it, so reading through a second archive
// inside a Serialize still adds to the same depth.
thread_local int t_objectDepth = 0;

}  // namespace

CArchiveException::CArchiveException(Cause cause, const std::string& what)
    : std::runtime_error("archive: " + what), m_cause(cause)
{
}

CArchive::CArchive(CFile& file, Mode mode) : m_file(file), m_mode(mode)
{
    // Fills index 0 with an entry that has neither class nor object. It makes tag 0 load as null
    // and lines the table up with m_nMapCount, which starts at 1.
    m_loadArray.push_back(LoadEntry{{nullptr, 0}, nullptr});
}

void CArchive::requireStoring() const
{
    if (!IsStoring()) {
        throw CArchiveException(CArchiveException::readOnly, "writing to a loading archive");
    }
}

void CArchive::requireLoading() const
{
    if (!IsLoading()) {
        throw CArchiveException(CArchiveException::writeOnly, "reading from a storing archive");
    }
}

void CArchive::Write(const void* buffer, std::size_t count)
{
    requireStoring();
    m_file.Write(buffer, count);
}

// A short read throws, but the buffer may by then hold part of the data. A count of 0 succeeds
// without touching the file, even at its end.
void CArchive::Read(void* buffer, std::size_t count)
{
    requireLoading();
    if (count > 0 && m_file.Read(buffer, count) != count) {
        throw CArchiveException(CArchiveException::endOfFile, "unexpected end of data");
    }
}

CArchive& CArchive::operator<<(std::uint8_t v) { return Write(&v, 1), *this; }
CArchive& CArchive::operator<<(char v) { return Write(&v, 1), *this; }
CArchive& CArchive::operator<<(std::uint16_t v) { return writeLittleEndian(*this, v), *this; }
CArchive& CArchive::operator<<(std::int16_t v) { return *this << static_cast<std::uint16_t>(v); }
CArchive& CArchive::operator<<(std::uint32_t v) { return writeLittleEndian(*this, v), *this; }
CArchive& CArchive::operator<<(std::int32_t v) { return *this << static_cast<std::uint32_t>(v); }
CArchive& CArchive::operator<<(std::uint64_t v) { return writeLittleEndian(*this, v), *this; }
CArchive& CArchive::operator<<(std::int64_t v) { return *this << static_cast<std::uint64_t>(v); }
// Floating-point values travel as their bit pattern, so NaN payloads and negative zero are stored
// as they are.
CArchive& CArchive::operator<<(float v) { return *this << std::bit_cast<std::uint32_t>(v); }
CArchive& CArchive::operator<<(double v) { return *this << std::bit_cast<std::uint64_t>(v); }
CArchive& CArchive::operator<<(bool v) { return *this << static_cast<std::uint8_t>(v ? 1 : 0); }

CArchive& CArchive::operator>>(std::uint8_t& v) { return Read(&v, 1), *this; }
CArchive& CArchive::operator>>(char& v) { return Read(&v, 1), *this; }
CArchive& CArchive::operator>>(std::uint16_t& v) { return v = readLittleEndian<std::uint16_t>(*this), *this; }
CArchive& CArchive::operator>>(std::int16_t& v)
{
    return v = static_cast<std::int16_t>(readLittleEndian<std::uint16_t>(*this)), *this;
}
CArchive& CArchive::operator>>(std::uint32_t& v) { return v = readLittleEndian<std::uint32_t>(*this), *this; }
CArchive& CArchive::operator>>(std::int32_t& v)
{
    return v = static_cast<std::int32_t>(readLittleEndian<std::uint32_t>(*this)), *this;
}
CArchive& CArchive::operator>>(std::uint64_t& v) { return v = readLittleEndian<std::uint64_t>(*this), *this; }
CArchive& CArchive::operator>>(std::int64_t& v)
{
    return v = static_cast<std::int64_t>(readLittleEndian<std::uint64_t>(*this)), *this;
}
CArchive& CArchive::operator>>(float& v) { return v = std::bit_cast<float>(readLittleEndian<std::uint32_t>(*this)), *this; }
CArchive& CArchive::operator>>(double& v)
{
    return v = std::bit_cast<double>(readLittleEndian<std::uint64_t>(*this)), *this;
}
// Goes through a byte because a C++ bool may not hold other bit patterns; a stored value other
// than 0 loads as true.
CArchive& CArchive::operator>>(bool& v)
{
    std::uint8_t byte = 0;
    *this >> byte;
    v = byte != 0;
    return *this;
}

// Picks the shortest prefix whose value cannot be mistaken for an escape. The word form stops
// below 0xFFFE because that value is the wide marker: 300 is stored as FF 2C 01, while 65534
// becomes FF FF FF FE FF 00 00.
void CArchive::writeStringLength(std::uint64_t length, bool wide)
{
    if (wide) {
        *this << std::uint8_t{0xFF} << kUnicodeMarker;
    }
    if (length < 0xFF) {
        *this << static_cast<std::uint8_t>(length);
    } else if (length < 0xFFFE) {
        *this << std::uint8_t{0xFF} << static_cast<std::uint16_t>(length);
    } else if (length < 0xFFFFFFFFu) {
        *this << std::uint8_t{0xFF} << std::uint16_t{0xFFFF} << static_cast<std::uint32_t>(length);
    } else {
        *this << std::uint8_t{0xFF} << std::uint16_t{0xFFFF} << std::uint32_t{0xFFFFFFFFu} << length;
    }
}

// Undoes writeStringLength by widening step by step: a field with all bits set means that the next
// larger one follows. For FF FE FF 05 the word is the marker, so wide becomes true and the length
// starts again from the byte 05. The result is not yet checked; readStoredString does that.
std::uint64_t CArchive::readStringLength(bool& wide)
{
    wide = false;
    std::uint8_t byteLength = 0;
    *this >> byteLength;
    if (byteLength < 0xFF) {
        return byteLength;
    }
    std::uint16_t wordLength = 0;
    *this >> wordLength;
    if (wordLength == kUnicodeMarker) {
        wide = true;
        *this >> byteLength;
        if (byteLength < 0xFF) {
            return byteLength;
        }
        *this >> wordLength;
    }
    if (wordLength < 0xFFFF) {
        return wordLength;
    }
    std::uint32_t dwordLength = 0;
    *this >> dwordLength;
    if (dwordLength < 0xFFFFFFFFu) {
        return dwordLength;
    }
    std::uint64_t qwordLength = 0;
    *this >> qwordLength;
    return qwordLength;
}

// The bytes go out unconverted and by size, so embedded zero characters survive.
CArchive& CArchive::operator<<(const std::string& s)
{
    writeStringLength(s.size(), false);
    Write(s.data(), s.size());
    return *this;
}

CArchive& CArchive::operator<<(const std::wstring& s)
{
    // Converted first because the prefix counts UTF-16 units, not characters: a character outside
    // the basic plane counts as 2.
    const std::u16string units = tvk::WideToUtf16(s);
    writeStringLength(units.size(), true);
    for (char16_t unit : units) {
        *this << static_cast<std::uint16_t>(unit);
    }
    return *this;
}

// A string as stored: 8-bit bytes, or UTF-16 units already converted to a wide string.
struct StoredString {
    bool wide = false;
    std::string narrow;
    std::wstring wideText;
};

// Reads a length prefix and the characters it announces.
static StoredString readStoredString(CArchive& ar, std::uint64_t length, bool wide)
{
    StoredString s;
    s.wide = wide;
    const std::uint64_t unitBytes = wide ? 2 : 1;
    // Compares by division, since doubling a corrupt 64-bit length could overflow and pass. With 7
    // bytes left a wide string may have at most 3 units. The check must precede the allocations
    // below.
    if (length > ar.Remaining() / unitBytes) {
        throw CArchiveException(CArchiveException::endOfFile, "string longer than the data left");
    }
    if (!wide) {
        s.narrow.resize(length);
        ar.Read(s.narrow.data(), length);
        return s;
    }
    std::u16string units(length, u'\0');
    for (char16_t& unit : units) {
        std::uint16_t value = 0;
        ar >> value;
        unit = value;
    }
    s.wideText = tvk::Utf16ToWide(units);
    return s;
}

// The prefix, not the target type, decides how the characters are read; conversion comes
// afterwards. The target is assigned last, so it keeps its old value when reading throws.
CArchive& CArchive::operator>>(std::string& s)
{
    bool wide = false;
    const std::uint64_t length = readStringLength(wide);
    StoredString stored = readStoredString(*this, length, wide);
    s = wide ? tvk::WideToWindows1252(stored.wideText) : std::move(stored.narrow);
    return *this;
}

CArchive& CArchive::operator>>(std::wstring& s)
{
    bool wide = false;
    const std::uint64_t length = readStringLength(wide);
    StoredString stored = readStoredString(*this, length, wide);
    s = wide ? std::move(stored.wideText) : tvk::Windows1252ToWide(stored.narrow);
    return *this;
}

CArchive& CArchive::operator<<(const CObject* object)
{
    WriteObject(object);
    return *this;
}

CArchive& CArchive::operator>>(std::shared_ptr<CObject>& object)
{
    object = ReadObject(nullptr);
    return *this;
}

// A count equal to an escape value moves to the next size: 65534 takes one word, 65535 is written
// as FFFF followed by the DWORD 0000FFFF.
void CArchive::WriteCount(std::uint64_t count)
{
    if (count < 0xFFFF) {
        *this << static_cast<std::uint16_t>(count);
        return;
    }
    *this << std::uint16_t{0xFFFF};
    if (count < 0xFFFFFFFFu) {
        *this << static_cast<std::uint32_t>(count);
    } else {
        *this << std::uint32_t{0xFFFFFFFFu} << count;
    }
}

std::uint64_t CArchive::ReadCount(std::size_t minimumElementBytes)
{
    std::uint16_t wordCount = 0;
    *this >> wordCount;
    std::uint64_t count = wordCount;
    if (wordCount == 0xFFFF) {
        std::uint32_t dwordCount = 0;
        *this >> dwordCount;
        count = dwordCount;
        if (dwordCount == 0xFFFFFFFFu) {
            *this >> count;
        }
    }
    // Divides for the same reason as the string check: the product could overflow. With 10 bytes
    // left and 4 per element, at most 2 elements pass. A minimum of 0 turns the check off.
    if (minimumElementBytes > 0 && count > Remaining() / minimumElementBytes) {
        throw CArchiveException(CArchiveException::endOfFile, "count larger than the data left");
    }
    return count;
}

// Storing and loading both take a number here for each new class and each new object, in stream
// order. The two sides must count alike, or back-references would name the wrong entry.
std::uint32_t CArchive::nextMapIndex()
{
    if (m_nMapCount >= kMaxMapCount) {
        throw CArchiveException(CArchiveException::badIndex, "too many objects in one archive");
    }
    return m_nMapCount++;
}

void CArchive::writeIndexTag(std::uint32_t index, std::uint32_t classFlag)
{
    // Index 0x7FFF must already use the long form: as a word it would equal the escape, and with
    // the class flag it would equal the new-class tag. Class index 5 is written as 0x8005, class
    // index 0x7FFF as 7FFF followed by 0x80007FFF.
    if (index < kBigObjectTag) {
        *this << static_cast<std::uint16_t>((classFlag != 0 ? kClassTag : 0) | index);
    } else {
        *this << kBigObjectTag << (classFlag | index);
    }
}

void CArchive::WriteClass(const CRuntimeClass& runtimeClass)
{
    requireStoring();
    // Classes are recognised by the address of their runtime class, in the same map and numbering
    // as objects.
    const auto known = m_storeMap.find(&runtimeClass);
    if (known != m_storeMap.end()) {
        writeIndexTag(known->second, kBigClassTag);
        return;
    }
    const std::size_t nameLength = std::strlen(runtimeClass.m_lpszClassName);
    if (nameLength > kMaxClassNameLength) {
        throw CArchiveException(CArchiveException::badClass, "class name too long");
    }
    *this << kNewClassTag << static_cast<std::uint16_t>(runtimeClass.m_wSchema)
          << static_cast<std::uint16_t>(nameLength);
    Write(runtimeClass.m_lpszClassName, nameLength);
    m_storeMap[&runtimeClass] = nextMapIndex();
}

// Objects are recognised by address, so one must stay alive and in place until the archive is
// finished; a different object at a reused address would be written as a back-reference to the
// first.
void CArchive::WriteObject(const CObject* object)
{
    requireStoring();
    if (object == nullptr) {
        *this << kNullTag;
        return;
    }
    const auto known = m_storeMap.find(object);
    if (known != m_storeMap.end()) {
        writeIndexTag(known->second, 0);
        return;
    }
    WriteClass(object->GetRuntimeClass());
    // The number is taken after the class and before Serialize. An object that refers back to
    // itself, directly or through others, then finds its entry and writes an index instead of
    // recursing without end.
    m_storeMap[object] = nextMapIndex();
    // Serialize is also used for loading and so is not const; the cast lets storing accept const
    // objects.
    const_cast<CObject*>(object)->Serialize(*this);
}

std::uint32_t CArchive::readTag(bool& isClass, bool& isNew)
{
    std::uint16_t wordTag = 0;
    *this >> wordTag;
    std::uint32_t tag = 0;
    if (wordTag == kBigObjectTag) {
        *this >> tag;
    } else {
        // Moves flag bit 15 to bit 31 and keeps the low 15 bits: 0x8005 becomes 0x80000005, which
        // is returned as index 5 with isClass true.
        tag = (static_cast<std::uint32_t>(wordTag & kClassTag) << 16) | (wordTag & ~kClassTag & 0xFFFFu);
    }
    isClass = (tag & kBigClassTag) != 0;
    // Tested on the word itself, since 0xFFFF also sets isClass. The index returned with it is
    // meaningless, and readClassTag ignores it for a new class.
    isNew = wordTag == kNewClassTag;
    return tag & ~kBigClassTag;
}

// The reference returned points into m_loadArray and is invalid once another entry is added, so
// callers must take what they need at once.
const CArchive::LoadedClass& CArchive::readClassTag(std::uint32_t tag, bool isNew,
                                                    const CRuntimeClass* requested)
{
    const LoadedClass* loaded = nullptr;
    if (isNew) {
        std::uint16_t schema = 0;
        std::uint16_t nameLength = 0;
        *this >> schema >> nameLength;
        // Both limits are tested before the name is allocated and read.
        if (nameLength > kMaxClassNameLength || nameLength > Remaining()) {
            throw CArchiveException(CArchiveException::badClass, "corrupt class name");
        }
        std::string name(nameLength, '\0');
        Read(name.data(), nameLength);
        const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(name);
        if (runtimeClass == nullptr) {
            throw CArchiveException(CArchiveException::badClass, "unknown class " + name);
        }
        const bool versionable = (runtimeClass->m_wSchema & VERSIONABLE_SCHEMA) != 0;
        // The flag is masked out because the stream holds the bare schema number. A versionable
        // class accepts another stored schema and can adapt through GetObjectSchema; other classes
        // need an exact match.
        if ((runtimeClass->m_wSchema & ~VERSIONABLE_SCHEMA) != schema && !versionable) {
            throw CArchiveException(CArchiveException::badSchema, "schema of " + name + " not supported");
        }
        // Called for its count and its limit; the entry pushed next gets that same index.
        nextMapIndex();
        m_loadArray.push_back(LoadEntry{{runtimeClass, schema}, nullptr});
        loaded = &m_loadArray.back().loadedClass;
    } else {
        // Entries for objects and the null entry have no runtime class, so a class tag that names
        // one is rejected.
        if (tag == 0 || tag >= m_loadArray.size() || m_loadArray[tag].loadedClass.runtimeClass == nullptr) {
            throw CArchiveException(CArchiveException::badIndex, "class reference out of range");
        }
        loaded = &m_loadArray[tag].loadedClass;
    }
    if (requested != nullptr && !loaded->runtimeClass->IsDerivedFrom(*requested)) {
        throw CArchiveException(CArchiveException::badClass, "object of an unexpected class");
    }
    // Leaves the stored schema for the object's Serialize to fetch. A versionable object read
    // inside it overwrites the value, so Serialize must call GetObjectSchema before it reads
    // nested objects.
    if ((loaded->runtimeClass->m_wSchema & VERSIONABLE_SCHEMA) != 0) {
        m_nObjectSchema = loaded->schema;
    }
    return *loaded;
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested)
{
    requireLoading();
    bool isClass = false;
    bool isNew = false;
    const std::uint32_t tag = readTag(isClass, isNew);
    if (!isClass) {
        throw CArchiveException(CArchiveException::badIndex, "class expected");
    }
    return readClassTag(tag, isNew, requested).runtimeClass;
}

std::shared_ptr<CObject> CArchive::ReadObject(const CRuntimeClass* requested)
{
    requireLoading();
    DepthGuard depth(t_objectDepth);
    bool isClass = false;
    bool isNew = false;
    const std::uint32_t tag = readTag(isClass, isNew);
    if (!isClass) {
        // The opposite test to the one for class tags: an index that names a class is refused.
        // Index 0 passes, and its empty entry yields null.
        if (tag >= m_loadArray.size() || m_loadArray[tag].loadedClass.runtimeClass != nullptr) {
            throw CArchiveException(CArchiveException::badIndex, "object reference out of range");
        }
        std::shared_ptr<CObject> object = m_loadArray[tag].object;
        if (object != nullptr && requested != nullptr && !object->IsKindOf(*requested)) {
            throw CArchiveException(CArchiveException::badClass, "object of an unexpected class");
        }
        return object;
    }
    // Copies the class pointer out of the table entry, because the push_back below may move the
    // table.
    const CRuntimeClass* runtimeClass = readClassTag(tag, isNew, requested).runtimeClass;
    std::shared_ptr<CObject> object = runtimeClass->CreateObject();
    if (object == nullptr) {
        throw CArchiveException(CArchiveException::badClass, "class cannot be created");
    }
    nextMapIndex();
    // The object enters the table before its contents are read, matching the order in WriteObject,
    // so references back to it from inside Serialize resolve. Such a reference can deliver an
    // object that is only partly loaded. The table also shares ownership while the archive exists.
    m_loadArray.push_back(LoadEntry{{nullptr, 0}, object});
    object->Serialize(*this);
    return object;
}

std::uint32_t CArchive::GetObjectSchema()
{
    const std::uint32_t schema = m_nObjectSchema;
    m_nObjectSchema = 0xFFFFFFFFu;
    return schema;
}

void SerializeStringArray(CArchive& ar, std::vector<std::wstring>& strings)
{
    if (ar.IsStoring()) {
        ar.WriteCount(strings.size());
        for (const std::wstring& s : strings) {
            ar << s;
        }
        return;
    }
    // Every string takes at least its one-byte length.
    const std::uint64_t count = ar.ReadCount(1);
    // Loads into a separate vector, so the caller's strings stay unchanged if an element throws.
    std::vector<std::wstring> loaded(count);
    for (std::wstring& s : loaded) {
        ar >> s;
    }
    strings = std::move(loaded);
}

void SerializeObjectArray(CArchive& ar, std::vector<std::shared_ptr<CObject>>& objects)
{
    if (ar.IsStoring()) {
        ar.WriteCount(objects.size());
        for (const auto& object : objects) {
            // An object held in several slots is written once and then by index, so after loading
            // those slots share one object again. Empty slots are stored as null.
            ar << object.get();
        }
        return;
    }
    // Every object takes at least its two-byte tag.
    const std::uint64_t count = ar.ReadCount(2);
    std::vector<std::shared_ptr<CObject>> loaded(count);
    for (auto& object : loaded) {
        ar >> object;
    }
    objects = std::move(loaded);
}
