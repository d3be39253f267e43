// The preferences store's file format, separate from the file handling so it can be
// checked byte by byte.
//
// Layout (all integers little-endian):
//   "ICPREFS 1\n"            magic and format version, readable with `head -1`
//   u32 count                number of entries
//   count x entry:
//     u8  type               'i' int32, 'f' float32 (IEEE bits), 's' bytes
//     u32 key length, key bytes
//     value: i32 | u32 bits | u32 length + bytes
//   u32 crc                  CRC-32 (IEEE 802.3) of every byte before it
// Keys are unique and in ascending byte order; nothing follows the checksum.
#pragma once

#include "engine/prefs/prefs.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ic {

// Fails only when a key or value is 4 GiB or longer; `error` then names it.
bool EncodePrefs(const PrefsEntries& entries, std::string& out, std::string& error);

// Reads a whole file's bytes. On failure `out` is left empty and `error` says what is wrong
// and at which byte offset.
bool DecodePrefs(std::string_view bytes, PrefsEntries& out, std::string& error);

uint32_t Crc32(std::string_view bytes);

} // namespace ic
