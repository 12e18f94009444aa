#pragma once
// Reads the names a font file's faces are known by from their name tables, the way the
// system-font table registers them: the PostScript name, and the family joined with a style
// other than Regular. The bytes are untrusted: every offset and count is checked against the
// file's size before it is followed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pdf {

class FontNameReader {
public:
    // Copies up to `length` bytes at `offset` into `out`; the number of bytes copied.
    using Read = std::function<size_t(uint64_t offset, size_t length, unsigned char* out)>;
    // A name to register (at most 39 bytes of UTF-8) with its face's index in the file.
    using Found = std::function<void(const std::string& name, int index)>;
    using Warn = std::function<void(const std::string& message)>;

    // `path` only feeds the name rules (a capitals variant of Arial is refused by its path).
    FontNameReader(uint64_t size, Read read, std::string path, Found found, Warn warn);

    // A collection: every face in order, stopping at the first that fails. The failure's
    // message, or none when every face was read.
    std::optional<std::string> readCollection() const;
    // A file of one face.
    std::optional<std::string> readSingleFace() const;

private:
    struct NameRecord {
        uint16_t platform = 0;
        uint16_t encoding = 0;
        uint16_t language = 0;
        uint16_t nameId = 0;
        uint16_t length = 0;
        uint16_t offset = 0;
    };
    struct FaceNames {
        std::string family;
        std::string subfamily;
        std::string postScript;
    };

    std::vector<unsigned char> bytes(uint64_t offset, size_t length) const;
    void readFace(uint64_t at, int index) const;
    void readNames(uint64_t table, int index) const;
    void readString(const NameRecord& record, uint64_t storage, std::string& into) const;
    static std::string decodeUtf16(const std::vector<unsigned char>& data);
    void flush(FaceNames& names, int index) const;
    void registerName(const std::string& name, int index) const;

    uint64_t size_;
    Read read_;
    std::string path_;
    Found found_;
    Warn warn_;
};

} // namespace pdf
