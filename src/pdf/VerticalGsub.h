#pragma once
// The single substitutions a font's GSUB table gives vertical writing: read once from the
// table's bytes (the 'kana' script, its default or 'JAN ' language system, 'vrt2' over 'vert'),
// then asked for one glyph at a time. Broken tables never read outside their bytes; what
// cannot be read substitutes nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class VerticalGsub {
public:
    // Substitutes nothing.
    VerticalGsub() = default;
    // Reads `size` bytes of a GSUB table (copied); `family` names the face in warnings.
    VerticalGsub(const unsigned char* data, size_t size, const std::string& family);

    // The glyph to draw for `gid`: the first kept subtable covering it decides; `gid` itself
    // when none does or the substitute would be glyph 0.
    int substitute(int gid) const;
    // The number of subtables kept.
    size_t subtableCount() const { return subtables_.size(); }

private:
    struct Subtable {
        uint16_t substFormat = 0;
        uint16_t delta = 0;     // format 1
        size_t substitutes = 0; // format 2: position of the Substitute array
        uint16_t substituteCount = 0;
        uint16_t coverageFormat = 0;
        size_t coverage = 0;        // position of the glyph array or the range records
        uint16_t coverageCount = 0; // glyphs or ranges present in the bytes
    };

    uint16_t u16(size_t at) const;
    bool fits(size_t at, size_t length) const;
    // How many of `count` records of `recordSize` bytes from `at` lie inside the bytes.
    uint16_t countFitting(size_t at, uint16_t count, size_t recordSize) const;

    std::vector<bool> listedIndexes(size_t at, uint16_t limit) const;
    // Positions of the chosen language system's feature-index count and of the used
    // feature's lookup-index count.
    std::optional<size_t> chooseLanguageSystem(size_t scriptList) const;
    std::optional<size_t> chooseFeature(size_t featureList, size_t languageSystem) const;
    void readLookups(size_t lookupList, size_t feature);
    void readLookup(size_t lookup, std::unordered_set<size_t>& kept);
    bool readSubtable(size_t at, Subtable& subtable) const;
    bool readCoverage(size_t at, Subtable& subtable) const;
    std::optional<long> coverageIndex(const Subtable& subtable, int gid) const;

    std::vector<unsigned char> bytes_;
    std::vector<Subtable> subtables_;
};
