// Reading the zip container of ".xlsx" and ".ods" workbooks: members inflated and checked
// with libdeflate.
#include "converter/zip_archive.h"

#include <libdeflate.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <future>
#include <memory>

namespace parlux {

namespace {

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;  // Linux 5.14
#endif

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
// Deflate makes at most 258 bytes of one 2-bit code: about 1032 bytes out per byte in.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
constexpr std::uint64_t kDeflateSlack = 1024;
// A block this large is made in two halves at once, one on another thread: making the pages
// (the system clears each) takes about as long as unpacking into them.
constexpr std::size_t kHalvedBlock = 16 * 1024 * 1024;

std::uint32_t Get16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
std::uint32_t Get32(std::string_view b, std::size_t at) {
  return Get16(b, at) | Get16(b, at + 2) << 16;
}

// The checksum of `size` bytes.
std::uint32_t Checksum(const char* bytes, std::size_t size) { return libdeflate_crc32(0, bytes, size); }

struct DecompressorFree {
  void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// Inflates the raw deflated `packed` into `data`, sized to what it declares; false when the
// bytes do not unpack to exactly that size.
bool Inflate(std::string_view packed, std::string& data) {
  const std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
  if (!decompressor) return false;
  std::size_t unpacked = 0;
  return libdeflate_deflate_decompress(decompressor.get(), packed.data(), packed.size(), data.data(), data.size(),
                                       &unpacked) == LIBDEFLATE_SUCCESS &&
         unpacked == data.size();
}

// The end-of-directory record: the last one in the file, within the comment's reach.
bool FindEnd(std::string_view bytes, std::size_t& end) {
  if (bytes.size() < kEndSize) return false;
  const std::size_t lowest = bytes.size() > kEndSize + 0xFFFF ? bytes.size() - kEndSize - 0xFFFF : 0;
  for (std::size_t at = bytes.size() - kEndSize + 1; at-- > lowest;) {
    if (Get32(bytes, at) == kEndSignature && at + kEndSize + Get16(bytes, at + 20) == bytes.size()) {
      end = at;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ReadZipDirectory(std::string_view bytes, std::vector<ZipMember>& members, bool* tooLarge) {
  members.clear();
  if (tooLarge != nullptr) *tooLarge = false;
  std::size_t end = 0;
  if (!FindEnd(bytes, end)) return false;
  const std::uint32_t count = Get16(bytes, end + 10);
  const std::uint64_t directorySize = Get32(bytes, end + 12);
  const std::uint64_t directoryOffset = Get32(bytes, end + 16);
  if (Get16(bytes, end + 4) != 0 || Get16(bytes, end + 8) != count ||
      directoryOffset + directorySize > end)
    return false;
  std::uint64_t total = 0;
  std::size_t at = static_cast<std::size_t>(directoryOffset);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (at + kCentralSize > end || Get32(bytes, at) != kCentralSignature) return false;
    ZipMember member;
    const std::uint32_t flags = Get16(bytes, at + 8);
    member.method = static_cast<std::uint16_t>(Get16(bytes, at + 10));
    member.crc = Get32(bytes, at + 16);
    member.packedSize = Get32(bytes, at + 20);
    member.size = Get32(bytes, at + 24);
    const std::size_t nameLength = Get16(bytes, at + 28);
    const std::size_t extraLength = Get16(bytes, at + 30) + Get16(bytes, at + 32);
    const std::uint64_t local = Get32(bytes, at + 42);
    if (at + kCentralSize + nameLength + extraLength > end) return false;
    member.name.assign(bytes.substr(at + kCentralSize, nameLength));
    at += kCentralSize + nameLength + extraLength;

    if ((flags & 1) != 0) return false;  // encrypted
    if (member.method == 0) {
      if (member.size != member.packedSize) return false;
    } else if (member.method == 8) {
      if (member.size > member.packedSize * kMaxDeflateRatio + kDeflateSlack) return false;
    } else {
      return false;
    }
    if (local + kLocalSize > bytes.size() || Get32(bytes, local) != kLocalSignature) return false;
    // The local header repeats the sizes, unless a descriptor after the data gives them.
    const bool descriptor = (flags & 8) != 0;
    for (std::size_t field : {18u, 22u}) {
      const std::uint32_t localValue = Get32(bytes, local + field);
      const std::uint32_t centralValue = field == 18 ? member.packedSize : member.size;
      if (localValue != centralValue && !(descriptor && localValue == 0)) return false;
    }
    member.dataOffset = local + kLocalSize + Get16(bytes, local + 26) + Get16(bytes, local + 28);
    if (member.dataOffset + member.packedSize > bytes.size()) return false;
    total += member.size;
    if (total > kMaxUnpackedBytes) {
      if (tooLarge != nullptr) *tooLarge = true;
      return false;
    }
    members.push_back(std::move(member));
  }
  return true;
}

void PrepareLargeBlock(void* memory, std::size_t size) {
  // The whole huge pages inside the block, then every page made at once rather than one
  // fault at a time; both are only wishes, which older systems ignore.
  const auto begin = reinterpret_cast<std::uintptr_t>(memory);
  const auto start = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (begin + size) & ~(kHugePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = (begin + pageSize - 1) & ~(pageSize - 1);
  const auto last = (begin + size) & ~(pageSize - 1);
  if (last <= first) return;
  const auto populate = [](std::uintptr_t from, std::uintptr_t to) {
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, kPopulateWrite);
  };
  if (last - first < kHalvedBlock) return populate(first, last);
  const auto middle = (first + (last - first) / 2) & ~(kHugePage - 1);
  std::future<void> secondHalf;
  try {
    secondHalf = std::async(std::launch::async, populate, middle, last);
  } catch (...) {
    populate(middle, last);  // no thread to be had
  }
  populate(first, middle);
}

void SizeLargeText(std::string& text, std::size_t size) {
  text.clear();
  if (size >= 2 * kHugePage) {
    text.reserve(size);
    PrepareLargeBlock(text.data(), size);
  }
  text.resize(size);
}

bool UnpackZipMember(std::string_view bytes, const ZipMember& member, std::string& data) {
  if (member.dataOffset + member.packedSize > bytes.size()) return false;
  const std::string_view packed = bytes.substr(member.dataOffset, member.packedSize);
  data.clear();
  if (member.method == 0) {
    data.assign(packed);
  } else if (member.method == 8) {
    SizeLargeText(data, member.size);
    if (!Inflate(packed, data)) return false;
  } else {
    return false;
  }
  return Checksum(data.data(), data.size()) == member.crc;
}

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}

void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string archive, directory;
  for (const auto& [name, data] : members) {
    const std::uint32_t crc = Checksum(data.data(), data.size());
    const auto offset = static_cast<std::uint32_t>(archive.size());
    const auto size = static_cast<std::uint32_t>(data.size());
    // Local header: signature, version, flags, method 0, time, date, crc, sizes, name length, extra.
    Put32(archive, 0x04034b50);
    Put16(archive, 20);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, 0x21);
    Put32(archive, crc);
    Put32(archive, size);
    Put32(archive, size);
    Put16(archive, static_cast<unsigned>(name.size()));
    Put16(archive, 0);
    archive += name;
    archive += data;
    // Central directory entry.
    Put32(directory, 0x02014b50);
    Put16(directory, 20);
    Put16(directory, 20);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0x21);
    Put32(directory, crc);
    Put32(directory, size);
    Put32(directory, size);
    Put16(directory, static_cast<unsigned>(name.size()));
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    Put32(directory, 0);
    Put32(directory, offset);
    directory += name;
  }
  AppendDirectory(archive, directory, members.size());
  return archive;
}

void AppendDirectory(std::string& archive, const std::string& directory, std::size_t members) {
  const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  Put32(archive, kEndSignature);
  Put16(archive, 0);
  Put16(archive, 0);
  Put16(archive, static_cast<unsigned>(members));
  Put16(archive, static_cast<unsigned>(members));
  Put32(archive, static_cast<std::uint32_t>(directory.size()));
  Put32(archive, directoryOffset);
  Put16(archive, 0);
}

}  // namespace parlux
