#include "pdf/FontNameReader.h"

#include "pdf/fontmap.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <utility>

namespace pdf {

namespace {

constexpr uint32_t tag(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
           uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

constexpr uint32_t kCollectionTag = tag("ttcf");
constexpr uint32_t kNameTag = tag("name");
constexpr uint32_t kOpenTypeVersion = tag("OTTO");
constexpr uint32_t kVersion1 = 0x00010000;
constexpr uint32_t kVersion2 = 0x00020000;
constexpr size_t kHeaderSize = 12;
constexpr size_t kDirectoryEntrySize = 16;
constexpr size_t kNameHeaderSize = 6;
constexpr size_t kNameRecordSize = 12;
// Names go into 40-byte fields with their terminator.
constexpr size_t kNameField = 40;
// Longer strings are no face names worth reading.
constexpr size_t kLongestString = 80;
constexpr uint16_t kEnglishUs = 1033;
constexpr uint16_t kChinesePrc = 2052;
constexpr uint16_t kFamilyId = 1;
constexpr uint16_t kSubfamilyId = 2;
constexpr uint16_t kPostScriptId = 6;

// Thrown inside the reader and turned into the read's failure message at its entry points.
struct ReadFailure {
    std::string message;
};

[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

uint16_t be16(const unsigned char* at) {
    return uint16_t(at[0] << 8 | at[1]);
}

uint32_t be32(const unsigned char* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

bool keptLanguage(int language) {
    return language == kEnglishUs || language == kChinesePrc;
}

bool isUtf16(uint16_t platform, uint16_t encoding) {
    const bool unicode = platform == 0 && (encoding == 0 || encoding == 3);
    const bool microsoft = platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10);
    return unicode || microsoft;
}

} // namespace

FontNameReader::FontNameReader(uint64_t size, Read read, std::string path, Found found, Warn warn)
    : size_(size)
    , read_(std::move(read))
    , path_(std::move(path))
    , found_(std::move(found))
    , warn_(std::move(warn)) {}

std::optional<std::string> FontNameReader::readCollection() const {
    try {
        const std::vector<unsigned char> header = bytes(0, kHeaderSize);
        const uint32_t format = be32(header.data());
        if (format != kCollectionTag) {
            throw ReadFailure{pdf::format("fonterror : wrong format %x", format)};
        }
        const uint32_t version = be32(header.data() + 4);
        if (version != kVersion1 && version != kVersion2) {
            throw ReadFailure{pdf::format("fonterror : invalid version %x", version)};
        }
        // Each face needs its offset in the header, so the file's size bounds the count.
        const uint64_t count = std::min<uint64_t>(be32(header.data() + 8), (size_ - 12) / 4);
        const std::vector<unsigned char> offsets = bytes(kHeaderSize, size_t(count) * 4);
        for (uint64_t face = 0; face < count; ++face) {
            readFace(be32(offsets.data() + face * 4), int(face));
        }
    } catch (const ReadFailure& failure) {
        return failure.message;
    }
    return std::nullopt;
}

std::optional<std::string> FontNameReader::readSingleFace() const {
    try {
        readFace(0, 0);
    } catch (const ReadFailure& failure) {
        return failure.message;
    }
    return std::nullopt;
}

std::vector<unsigned char> FontNameReader::bytes(uint64_t offset, size_t length) const {
    if (offset > size_ || length > size_ - offset) {
        const uint64_t available = offset > size_ ? 0 : size_ - offset;
        throw ReadFailure{pdf::format("safe_read: read %d, expected %d", int(available),
                                      int(std::min<size_t>(length, INT32_MAX)))};
    }
    std::vector<unsigned char> data(length);
    const size_t got = length ? read_(offset, length, data.data()) : 0;
    if (got != length) {
        throw ReadFailure{pdf::format("safe_read: read %d, expected %d", int(got), int(length))};
    }
    return data;
}

void FontNameReader::readFace(uint64_t at, int index) const {
    const std::vector<unsigned char> header = bytes(at, kHeaderSize);
    const uint32_t version = be32(header.data());
    if (version != kVersion1 && version != kOpenTypeVersion) {
        throw ReadFailure{pdf::format("fonterror : invalid font version %x", version)};
    }
    const uint16_t tableCount = be16(header.data() + 4);
    for (uint16_t table = 0; table < tableCount; ++table) {
        const std::vector<unsigned char> entry =
            bytes(at + kHeaderSize + uint64_t(table) * kDirectoryEntrySize, kDirectoryEntrySize);
        const uint32_t entryTag = be32(entry.data());
        if (entryTag == 0) {
            break;
        }
        if (entryTag == kNameTag) {
            readNames(be32(entry.data() + 8), index);
            return;
        }
    }
    throw ReadFailure{"fonterror : nameless font"};
}

void FontNameReader::readNames(uint64_t table, int index) const {
    const std::vector<unsigned char> header = bytes(table, kNameHeaderSize);
    const uint16_t count = be16(header.data() + 2);
    const uint64_t storage = table + be16(header.data() + 4);
    FaceNames names;
    int previousLanguage = -1;
    for (uint16_t at = 0; at < count; ++at) {
        const std::vector<unsigned char> fields =
            bytes(table + kNameHeaderSize + uint64_t(at) * kNameRecordSize, kNameRecordSize);
        const NameRecord record{be16(fields.data()),     be16(fields.data() + 2),
                                be16(fields.data() + 4), be16(fields.data() + 6),
                                be16(fields.data() + 8), be16(fields.data() + 10)};
        if (keptLanguage(previousLanguage) && record.language != previousLanguage) {
            flush(names, index);
        }
        if (keptLanguage(record.language)) {
            std::string* const into = record.nameId == kFamilyId       ? &names.family
                                      : record.nameId == kSubfamilyId  ? &names.subfamily
                                      : record.nameId == kPostScriptId ? &names.postScript
                                                                       : nullptr;
            if (into && into->empty()) {
                try {
                    readString(record, storage, *into);
                } catch (const ReadFailure& failure) {
                    warn_(failure.message);
                    warn_("ignoring face name decoding fonterror");
                }
            }
        }
        previousLanguage = record.language;
    }
    if (keptLanguage(previousLanguage)) {
        flush(names, index);
    }
}

void FontNameReader::readString(const NameRecord& record, uint64_t storage,
                                std::string& into) const {
    if (record.length == 0 || record.length >= kLongestString) {
        return;
    }
    const std::vector<unsigned char> data = bytes(storage + record.offset, record.length);
    if (isUtf16(record.platform, record.encoding)) {
        into = decodeUtf16(data);
    } else if (record.platform == 1 && record.encoding == 0) {
        const std::string raw(data.begin(), data.end());
        if (data.size() >= kNameField) {
            throw ReadFailure{pdf::format("fonterror : overlong fontname: %s", raw.c_str())};
        }
        into = raw.c_str();
    } else {
        throw ReadFailure{pdf::format("fonterror : unsupported encoding (%d/%d)",
                                      int(record.platform), int(record.encoding))};
    }
}

std::string FontNameReader::decodeUtf16(const std::vector<unsigned char>& data) {
    if (data.size() % 2 != 0) {
        throw ReadFailure{"fonterror : invalid unicode string"};
    }
    std::vector<char> littleEndian(data.size());
    for (size_t at = 0; at < data.size(); at += 2) {
        littleEndian[at] = char(data[at + 1]);
        littleEndian[at + 1] = char(data[at]);
    }
    char text[kNameField] = {};
    const int length = charset_convert("UCS-2LE", "UTF-8", text, sizeof text, littleEndian.data(),
                                       littleEndian.size());
    // A name cut to fit could stand for another face, so a name too long is no name.
    if (length == -5) {
        throw ReadFailure{pdf::format("fonterror : overlong fontname: %s", text)};
    }
    if (length <= 0) {
        throw ReadFailure{"fonterror : invalid unicode string"};
    }
    return text;
}

void FontNameReader::flush(FaceNames& names, int index) const {
    if (names.postScript == "ArialMT" &&
        (path_.find("caps") != std::string::npos || path_.find("Caps") != std::string::npos)) {
        throw ReadFailure{pdf::format("ignore %s, as it can't be distinguished from Arial,Regular",
                                      path_.c_str())};
    }
    if (!names.postScript.empty()) {
        registerName(names.postScript, index);
    }
    if (!names.family.empty()) {
        std::string name = names.family;
        if (!names.subfamily.empty() && strcasecmp(names.subfamily.c_str(), "Regular") != 0) {
            name += '-';
            name += names.subfamily;
        }
        std::erase(name, ' ');
        if (fontmap_compare_names(name.c_str(), names.postScript.c_str()) != 0) {
            registerName(name, index);
        }
    }
    names = {};
}

void FontNameReader::registerName(const std::string& name, int index) const {
    // A name cut to its field could stand for another face, so a name too long is skipped.
    if (name.size() < kNameField) {
        found_(name, index);
    }
}

} // namespace pdf
