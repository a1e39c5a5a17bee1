// The zip archives that hold ".xlsx" and ".ods" workbooks: their directory checked against
// the file before anything is unpacked, and one member unpacked within its declared size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parlux {

struct ZipMember {
  std::string name;
  std::uint16_t method = 0;  ///< 0 stored, 8 deflated
  std::uint32_t packedSize = 0;
  std::uint32_t size = 0;
  std::uint32_t crc = 0;
  std::uint64_t dataOffset = 0;  ///< where the packed bytes start in the archive
};

/// The members of the archive `bytes`, read from its central directory. False when the
/// directory cannot be what the file holds: a member or its local header beyond the end of
/// the file, local and central sizes that differ, a stored member whose sizes differ, a
/// deflated member declaring more than deflate can make of its bytes, methods other than
/// stored and deflated, or more than `kMaxUnpackedBytes` in all (then `tooLarge`, when
/// given, is set). A damaged size field is thus refused before anything is allocated for it.
bool ReadZipDirectory(std::string_view bytes, std::vector<ZipMember>& members, bool* tooLarge = nullptr);

/// The size of a huge page, where the system offers them.
inline constexpr std::size_t kHugePage = 2 * 1024 * 1024;

/// Asks for `size` bytes of fresh memory from `memory` on to be made at once, in huge pages
/// where the system offers them: memory written once, page by page, costs a fault a small page
/// otherwise. Only a wish, which older systems ignore.
void PrepareLargeBlock(void* memory, std::size_t size);

/// Sizes `text` to `size` bytes. A large text is asked for in huge pages where the system
/// offers them: it is written once, page by page, and the first touch of each small page costs
/// more than the unpacking itself.
void SizeLargeText(std::string& text, std::size_t size);

/// Unpacks one member of the archive; false when its bytes do not unpack to its declared
/// size and checksum.
bool UnpackZipMember(std::string_view bytes, const ZipMember& member, std::string& data);

/// Appends a number in 2 or 4 little-endian bytes, as zip and workbook records hold them.
void Put16(std::string& out, unsigned v);
void Put32(std::string& out, std::uint32_t v);

/// Appends the central directory of `members` members and the end record that finds it.
void AppendDirectory(std::string& archive, const std::string& directory, std::size_t members);

/// A zip archive of the members stored (not compressed), with their checksums.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members);

/// The most the members of one workbook may declare in all: a sheet of 70,000 rows and a
/// dozen columns of numbers takes half of it, and every part is read within a second.
inline constexpr std::uint64_t kMaxUnpackedBytes = 96ULL * 1024 * 1024;

}  // namespace parlux
