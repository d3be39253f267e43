/*
 * Turns the entry map into the bytes of a preferences file and back. The layout is a text header
 * line, an entry count, the entries, and a CRC-32 over all that precedes it; numbers are
 * little-endian. Decoding checks the header, then the checksum, and only then reads entries
 * through Reader, which stops at the first bad offset. Encoder and decoder must change together,
 * along with the version in the header.
 */
#include "engine/prefs/prefs_codec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace ic {

namespace {

constexpr std::string_view kMagic = "ICPREFS ";
constexpr std::string_view kHeader = "ICPREFS 1\n";
// Also the number of bytes DecodePrefs cuts off the end before it checks the sum.
constexpr size_t kCrcSize = 4;
// Smallest possible entry: type byte, empty key, 4-byte value.
constexpr size_t kMinEntrySize = 1 + 4 + 4;

// Each entry is one byte value run through eight shift steps, low bit first. For 128 the set bit
// reaches the bottom after seven shifts, so the eighth step yields the constant itself.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// Writes the low byte first whatever the machine's byte order: 300 becomes 2C 01 00 00.
void PutU32(std::string& out, uint32_t v) {
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    out.append(bytes, 4);
}

bool PutBytes(std::string& out, std::string_view bytes, std::string_view what, std::string& error) {
    // The length field has 32 bits; a longer text would be stored with a wrapped length and could
    // not be read back.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
        error = std::string(what) + " is too long to store (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    PutU32(out, static_cast<uint32_t>(bytes.size()));
    out.append(bytes);
    return true;
}

// Bounds-checked cursor over the file's bytes; every failure records the offset.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    size_t offset() const { return pos_; }
    // Cannot wrap below zero, because pos_ moves only after a bounds check or, in Skip, by a
    // clamped step.
    size_t remaining() const { return bytes_.size() - pos_; }

    bool U8(uint8_t& v, const char* what) {
        if (!Need(1, what)) return false;
        v = static_cast<uint8_t>(bytes_[pos_++]);
        return true;
    }
    bool U32(uint32_t& v, const char* what) {
        if (!Need(4, what)) return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return true;
    }
    bool Bytes(std::string& v, const char* what) {
        const size_t at = pos_;
        uint32_t length = 0;
        if (!U32(length, what)) return false;
        // Compared with what is left, not as pos_ + length, so a huge length cannot overflow the
        // sum. The error names the offset of the length field.
        if (length > remaining()) {
            Fail(at, std::string(what) + " length " + std::to_string(length) + " runs past the end");
            return false;
        }
        v.assign(bytes_.data() + pos_, length);
        pos_ += length;
        return true;
    }
    void Skip(size_t n) { pos_ += std::min(n, remaining()); }
    void Fail(size_t at, const std::string& message) {
        // Keeps the first message only, as it is the one nearest the cause.
        if (error_.empty()) error_ = message + " at byte " + std::to_string(at);
    }
    const std::string& error() const { return error_; }

  private:
    bool Need(size_t n, const char* what) {
        if (n <= remaining()) return true;
        Fail(pos_, std::string("file ends inside ") + what);
        return false;
    }

    // Only a view: the caller's bytes must outlive the reader.
    std::string_view bytes_;
    size_t pos_ = 0;
    std::string error_;
};

} // namespace

// Empty input gives 0, since the start value and the final XOR cancel out. Changing either makes
// every stored file fail its checksum.
uint32_t Crc32(std::string_view bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes)
        c = kCrcTable[(c ^ static_cast<uint8_t>(ch)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Map order makes equal contents give equal bytes. An int 5 under "hp" takes 1 + 4 + 2 + 4 = 11
// bytes, so that store is 10 + 4 + 11 + 4 = 29 bytes long. On failure `out` holds an unfinished
// file and must be dropped.
bool EncodePrefs(const PrefsEntries& entries, std::string& out, std::string& error) {
    out.clear();
    out.append(kHeader);
    if (entries.size() > std::numeric_limits<uint32_t>::max()) {
        error = "too many entries to store";
        return false;
    }
    PutU32(out, static_cast<uint32_t>(entries.size()));
    for (const auto& [key, value] : entries) {
        if (const int* i = std::get_if<int>(&value)) {
            out.push_back('i');
            if (!PutBytes(out, key, "a key", error)) return false;
            PutU32(out, static_cast<uint32_t>(*i));
        } else if (const float* f = std::get_if<float>(&value)) {
            out.push_back('f');
            if (!PutBytes(out, key, "a key", error)) return false;
            uint32_t bits = 0;
            // Copies the bit pattern, so NaN and -0 come back exactly as they were.
            std::memcpy(&bits, f, sizeof bits);
            PutU32(out, bits);
        } else {
            out.push_back('s');
            if (!PutBytes(out, key, "a key", error)) return false;
            if (!PutBytes(out, std::get<std::string>(value), "the text of a key", error)) return false;
        }
    }
    // The sum is computed before PutU32 appends it, so it covers everything but itself.
    PutU32(out, Crc32(out));
    return true;
}

bool DecodePrefs(std::string_view bytes, PrefsEntries& out, std::string& error) {
    out.clear();
    if (bytes.substr(0, kMagic.size()) != kMagic) {
        error = bytes.empty() ? "file is empty" : "not a preferences file (bad header at byte 0)";
        return false;
    }
    const size_t lineEnd = bytes.find('\n');
    if (lineEnd == std::string_view::npos || bytes.substr(0, lineEnd + 1) != kHeader) {
        // The magic has matched and holds no newline, so lineEnd is at least 8 and the subtraction
        // cannot wrap. "ICPREFS 2" gives 9 - 8 = 1 character, "2"; a longer version is cut to 8
        // characters.
        const std::string_view version =
            bytes.substr(kMagic.size(), std::min<size_t>(lineEnd, 16) - kMagic.size());
        error = lineEnd == std::string_view::npos
                    ? "header line is cut off at byte " + std::to_string(bytes.size())
                    : "unsupported format version \"" + std::string(version) + "\" at byte " +
                          std::to_string(kMagic.size());
        return false;
    }
    // The smallest valid file is an empty store: 10 + 4 + 4 = 18 bytes. The check also keeps the
    // subtraction below from wrapping.
    if (bytes.size() < kHeader.size() + 4 + kCrcSize) {
        error = "file is cut off at byte " + std::to_string(bytes.size());
        return false;
    }
    const std::string_view body = bytes.substr(0, bytes.size() - kCrcSize);
    uint32_t stored = 0;
    Reader crcReader(bytes.substr(body.size()));
    crcReader.U32(stored, "the checksum");
    if (stored != Crc32(body)) {
        error = "checksum mismatch (file cut off or damaged; " + std::to_string(bytes.size()) + " bytes)";
        return false;
    }

    // The checksum holds, so what follows only fails for a file this code did not write.
    Reader r(body);
    r.Skip(kHeader.size());
    uint32_t count = 0;
    PrefsEntries entries;
    bool ok = r.U32(count, "the entry count");
    // Rejects an impossible count before any entry is read: with 20 bytes left, at most 20 / 9 = 2
    // entries fit, so a count of 3 fails.
    if (ok && count > r.remaining() / kMinEntrySize) {
        r.Fail(kHeader.size(), "entry count " + std::to_string(count) + " is larger than the file");
        ok = false;
    }
    for (uint32_t n = 0; ok && n < count; ++n) {
        // Remembers where the entry starts, so that an unknown type or duplicate key is reported
        // there and not at the reader's current position.
        const size_t at = r.offset();
        uint8_t type = 0;
        std::string key;
        ok = r.U8(type, "an entry") && r.Bytes(key, "a key");
        if (!ok) break;
        PrefsValue value;
        if (type == 'i' || type == 'f') {
            uint32_t raw = 0;
            ok = r.U32(raw, "a value");
            if (type == 'i') {
                value = static_cast<int>(static_cast<int32_t>(raw));
            } else {
                float f = 0;
                std::memcpy(&f, &raw, sizeof f);
                value = f;
            }
        } else if (type == 's') {
            std::string text;
            ok = r.Bytes(text, "a text value");
            value = std::move(text);
        } else {
            r.Fail(at, "unknown entry type " + std::to_string(type));
            ok = false;
        }
        if (!ok) break;
        // emplace leaves an existing key alone and returns false, so a repeated key fails the file
        // instead of silently picking one value.
        if (!entries.emplace(std::move(key), std::move(value)).second) {
            r.Fail(at, "duplicate key");
            ok = false;
        }
    }
    if (ok && r.remaining() != 0) {
        r.Fail(r.offset(), std::to_string(r.remaining()) + " unexpected bytes after the last entry");
        ok = false;
    }
    if (!ok) {
        error = r.error();
        return false;
    }
    // Handed over only after every check; on any failure `out` stays empty.
    out = std::move(entries);
    return true;
}

} // namespace ic
