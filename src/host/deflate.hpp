// The pieces of a PNG file that need no library: a zlib stream of one fixed-Huffman deflate
// block, and the two checksums; and the way back from any zlib stream, for what the hosts pack
// (a recording's starting table, a recording in a link). Every host writes its pictures with these, so the same screen
// gives the same bytes in the window, in the replay and in the browser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace host {

// CRC-32 as PNG chunks carry it (polynomial 0xEDB88320), continuing from crc (0 to start).
std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0);

// Adler-32 as a zlib stream ends with it (1 to start).
std::uint32_t adler32(const std::uint8_t* data, std::size_t n, std::uint32_t adler = 1);

// A whole zlib stream (header, deflate data, Adler-32) holding data.
std::vector<std::uint8_t> zlib_compress(const std::uint8_t* data, std::size_t n);

// The data a zlib stream holds (stored, fixed and dynamic Huffman blocks), checked against its
// Adler-32; nothing for a stream that is broken, cut short, followed by more bytes, or that would
// give more than max_out bytes (it stops there, never holding more).
std::optional<std::vector<std::uint8_t>> zlib_decompress(const std::uint8_t* data, std::size_t n, std::size_t max_out);

}  // namespace host
