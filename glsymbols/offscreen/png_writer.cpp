// A minimal PNG encoder for 8-bit RGB images: signature, IHDR, one zlib-compressed
// IDAT and IEND, each chunk with its CRC.
#include "offscreen_gl.h"

#include "platform/files/replacing_file.h"

#include <zlib.h>


namespace lumetra_offscreen {

namespace {

// Builds the complete PNG in memory and only then hands it over to be written, so a failure to
// encode leaves the disk untouched. The helpers append to the end of a byte vector, integers with
// the high byte first as PNG requires. writePng() checks the picture size, puts a filter byte
// before each row, compresses the result and joins the chunks in the order IHDR, IDAT, IEND.
void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

/// Appends a chunk: length, type, data and the CRC of type and data.
void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC starts at the type and leaves out the length field. typeAt is an offset and not a
    // pointer because the inserts may move the buffer.
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    putBigEndian32(out, static_cast<std::uint32_t>(crc));
}

} // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
              std::string* reason)
{
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    const auto unencoded = [reason] {
        if (reason != nullptr) *reason = "the picture cannot be encoded as PNG";
        return false;
    };
    // A 2 x 2 picture has rows of 6 bytes and needs exactly 12. The sign tests come first, since
    // row has already wrapped around for a negative width.
    if (width <= 0 || height <= 0 || rgb.size() != row * static_cast<std::size_t>(height))
        return unencoded();
    std::vector<std::uint8_t> raw;
    raw.reserve((row + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);   // filter type None
        const auto start = rgb.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y));
        raw.insert(raw.end(), start, start + static_cast<std::ptrdiff_t>(row));
    }
    // packedSize is the buffer's capacity going into compress2() and the compressed length coming
    // out, hence the resize after the call.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return unencoded();
    packed.resize(packedSize);

    std::vector<std::uint8_t> header;
    putBigEndian32(header, static_cast<std::uint32_t>(width));
    putBigEndian32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});   // 8-bit depth, truecolour, no interlace

    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});
    return tvk::ReplacingFile::WriteWhole(path, file.data(), file.size(), reason);
}

} // namespace lumetra_offscreen
