// The zip archives that hold ".xlsx" and ".ods" workbooks: their directory checked against
// the file before anything is unpacked, and one member unpacked within its declared size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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
/// stored and deflated, or more than `kMaxUnpackedBytes` in all. A damaged size field is
/// thus refused before anything is allocated for it.
bool ReadZipDirectory(std::string_view bytes, std::vector<ZipMember>& members);

/// Unpacks one member of the archive; false when its bytes do not unpack to its declared
/// size and checksum.
bool UnpackZipMember(std::string_view bytes, const ZipMember& member, std::string& data);

/// The most the members of one workbook may declare in all.
inline constexpr std::uint64_t kMaxUnpackedBytes = 1024ULL * 1024 * 1024;

}  // namespace parlux
