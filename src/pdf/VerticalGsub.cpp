/*
 * Reads a font's GSUB table into a flat list of single-substitution subtables and maps glyph ids
 * through it. The constructor copies the bytes and walks from script to language system, feature,
 * lookups and subtables; finding no language system or feature ends the walk with an empty list. A
 * Subtable holds positions in bytes_ rather than decoded arrays, so substitute reads ids straight
 * from the table. Numbers are read with u16, which answers 0 outside the table, and counts are cut
 * by countFitting before a loop runs over them.
 */
#include "pdf/VerticalGsub.h"

#include "pdf/VerticalGlyphDevice.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcVerticalGsub, "zozuru.pdf.gsub")

const char* const kNoGsubTable = "%s has no GSUB table.";
// These formats go to asprintf, so a placeholder and the type of its argument must change
// together.
const char* const kVersionNotOne = "GSUB Version (=%.1f) is not 1.0";
const char* const kUnknownSubstFormat = "scan_SubTable: unknown SubstFormat (%d).";
const char* const kUnknownCoverageFormat = "scan_Coverage: unknown CoverageFormat (%d).";
const char* const kSubTableCountUnexpected =
    "scan_Lookup: SubTableCount (=%d) is not expected (=%d).";
const char* const kNoVerticalFeature = "%s has no vrt2/vert feature.";
const char* const kInternalError = "get_vert_nth_gid: internal error";

constexpr size_t kHeaderSize = 10;        // version, script, feature and lookup list offsets
constexpr size_t kTagRecordSize = 6;      // tag and offset
constexpr size_t kLanguageSystemSize = 6; // lookup order, required feature, feature count
constexpr size_t kRangeRecordSize = 6;    // start, end, start coverage index
// The version is 16.16 fixed point, so this is 1.0; dividing by 65536 turns it into the number
// logged.
constexpr uint32_t kVersionOne = 0x00010000;

void warn(const QString& message) {
    qCWarning(lcVerticalGsub).noquote() << message;
}

// Whether the four bytes at `at` (inside the table) are `tag`.
bool tagIs(const std::vector<unsigned char>& bytes, size_t at, const char (&tag)[5]) {
    return std::equal(tag, tag + 4, bytes.begin() + std::ptrdiff_t(at));
}

} // namespace

VerticalGsub::VerticalGsub(const unsigned char* data, size_t size, const std::string& family)
    : bytes_(data, data + size) {
    if (bytes_.size() < kHeaderSize) {
        warn(QString::asprintf(kNoGsubTable, family.c_str()));
        return;
    }
    const uint32_t version = uint32_t(u16(0)) << 16 | u16(2);
    if (version != kVersionOne) {
        // Another version is only logged; reading goes on as for 1.0.
        warn(QString::asprintf(kVersionNotOne, double(version) / 65536.0));
    }
    // The header's offsets at 4, 6 and 8 lead to the script, feature and lookup lists, counted
    // from the table's start.
    if (const auto languageSystem = chooseLanguageSystem(u16(4))) {
        if (const auto feature = chooseFeature(u16(6), *languageSystem)) {
            readLookups(u16(8), *feature);
        }
    }
    if (subtables_.empty()) {
        warn(QString::asprintf(kNoVerticalFeature, family.c_str()));
    }
}

uint16_t VerticalGsub::u16(size_t at) const {
    // Big-endian: bytes 01 02 give 258. The 0 given outside the table makes a count there mean no
    // entries.
    return fits(at, 2) ? uint16_t(bytes_[at] << 8 | bytes_[at + 1]) : 0;
}

bool VerticalGsub::fits(size_t at, size_t length) const {
    // Subtracts instead of adding `at` and `length`, which could wrap around. In 10 bytes, 2 fit
    // at 8 but not at 9.
    return at <= bytes_.size() && length <= bytes_.size() - at;
}

uint16_t VerticalGsub::countFitting(size_t at, uint16_t count, size_t recordSize) const {
    if (at > bytes_.size()) {
        return 0;
    }
    // With 20 bytes, a list at 12 that claims 5 records of 6 bytes gets (20 - 12) / 6 = 1.
    return uint16_t(std::min<size_t>(count, (bytes_.size() - at) / recordSize));
}

// Which of `limit` indexes the index list at `at` (a count, then the indexes) names.
std::vector<bool> VerticalGsub::listedIndexes(size_t at, uint16_t limit) const {
    std::vector<bool> listed(limit, false);
    const uint16_t count = countFitting(at + 2, u16(at), 2);
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t index = u16(at + 2 + 2 * size_t(i));
        // An index past the limit is dropped, and one listed twice counts once.
        if (index < limit) {
            listed[index] = true;
        }
    }
    return listed;
}

// The 'kana' script's default language system, else its 'JAN ' one.
std::optional<size_t> VerticalGsub::chooseLanguageSystem(size_t scriptList) const {
    std::optional<size_t> chosen;
    const uint16_t scriptCount = countFitting(scriptList + 2, u16(scriptList), kTagRecordSize);
    for (uint16_t i = 0; i < scriptCount; ++i) {
        const size_t record = scriptList + 2 + kTagRecordSize * i;
        if (!tagIs(bytes_, record, "kana")) {
            continue;
        }
        // Offsets count from the structure that holds them: a script list at 10 with a script
        // offset of 8 puts the script at 18.
        const size_t script = scriptList + u16(record + 4);
        if (!fits(script, 4)) {
            continue;
        }
        const uint16_t defaultOffset = u16(script);
        // The first match wins, so a usable default keeps the 'JAN ' records below from being
        // chosen.
        if (defaultOffset != 0 && !chosen && fits(script + defaultOffset, kLanguageSystemSize)) {
            chosen = script + defaultOffset;
        }
        const uint16_t languageCount = countFitting(script + 4, u16(script + 2), kTagRecordSize);
        for (uint16_t k = 0; k < languageCount; ++k) {
            const size_t languageRecord = script + 4 + kTagRecordSize * k;
            const size_t languageSystem = script + u16(languageRecord + 4);
            if (tagIs(bytes_, languageRecord, "JAN ") && !chosen &&
                fits(languageSystem, kLanguageSystemSize)) {
                chosen = languageSystem;
            }
        }
    }
    return chosen;
}

// The 'vrt2' feature the language system lists, else its 'vert' one.
std::optional<size_t> VerticalGsub::chooseFeature(size_t featureList, size_t languageSystem) const {
    const uint16_t featureCount = countFitting(featureList + 2, u16(featureList), kTagRecordSize);
    // The feature count lies 4 bytes in, after the lookup order and required feature fields.
    const std::vector<bool> listed = listedIndexes(languageSystem + 4, featureCount);
    std::optional<size_t> vrt2;
    std::optional<size_t> vert;
    for (uint16_t j = 0; j < featureCount; ++j) {
        const size_t record = featureList + 2 + kTagRecordSize * j;
        const size_t feature = featureList + u16(record + 4);
        if (!listed[j] || !fits(feature, 4)) {
            continue;
        }
        if (tagIs(bytes_, record, "vrt2")) {
            // A later listed record with the same tag replaces an earlier one.
            vrt2 = feature;
        } else if (tagIs(bytes_, record, "vert")) {
            vert = feature;
        }
    }
    return vrt2 ? vrt2 : vert;
}

void VerticalGsub::readLookups(size_t lookupList, size_t feature) {
    const uint16_t lookupCount = countFitting(lookupList + 2, u16(lookupList), 2);
    // Marking the lookups by index means they are read in the lookup list's order, not in the
    // order the feature names them.
    const std::vector<bool> listed = listedIndexes(feature + 2, lookupCount);
    // A subtable reached again (lookups may share them) could never decide a glyph the first
    // one left alone, so it is counted but stored once.
    std::unordered_set<size_t> kept;
    for (uint16_t j = 0; j < lookupCount; ++j) {
        if (listed[j]) {
            readLookup(lookupList + u16(lookupList + 2 + 2 * size_t(j)), kept);
        }
    }
}

// Every lookup is read as single substitution, whatever its type says.
void VerticalGsub::readLookup(size_t lookup, std::unordered_set<size_t>& kept) {
    // Six bytes hold the lookup's type, flag and subtable count.
    if (!fits(lookup, 6)) {
        return;
    }
    const uint16_t expected = u16(lookup + 4);
    const uint16_t present = countFitting(lookup + 6, expected, 2);
    int keptCount = 0;
    for (uint16_t i = 0; i < present; ++i) {
        const size_t at = lookup + u16(lookup + 6 + 2 * size_t(i));
        if (kept.contains(at)) {
            ++keptCount;
            continue;
        }
        Subtable subtable;
        if (readSubtable(at, subtable)) {
            subtables_.push_back(subtable);
            // Only a subtable that could be read is remembered.
            kept.insert(at);
            ++keptCount;
        }
    }
    // Compared with the declared count, so a list cut short by the table's end is reported as
    // well: 3 declared and 2 kept logs both numbers.
    if (keptCount != expected) {
        warn(QString::asprintf(kSubTableCountUnexpected, keptCount, int(expected)));
    }
}

bool VerticalGsub::readSubtable(size_t at, Subtable& subtable) const {
    if (!fits(at, 6)) {
        return false;
    }
    subtable.substFormat = u16(at);
    const uint16_t coverageOffset = u16(at + 2);
    if (subtable.substFormat == 1) {
        subtable.delta = u16(at + 4);
    } else if (subtable.substFormat == 2) {
        subtable.substitutes = at + 6;
        subtable.substituteCount = countFitting(at + 6, u16(at + 4), 2);
    } else {
        // The subtable can still be stored; glyphs it covers then keep their id, and later
        // subtables are not asked.
        warn(QString::asprintf(kUnknownSubstFormat, int(subtable.substFormat)));
    }
    return readCoverage(at + coverageOffset, subtable);
}

bool VerticalGsub::readCoverage(size_t at, Subtable& subtable) const {
    if (!fits(at, 4)) {
        return false;
    }
    subtable.coverageFormat = u16(at);
    subtable.coverage = at + 4;
    if (subtable.coverageFormat == 1) {
        // Format 1 lists single glyph ids of 2 bytes, format 2 lists ranges of 6.
        subtable.coverageCount = countFitting(at + 4, u16(at + 2), 2);
    } else if (subtable.coverageFormat == 2) {
        subtable.coverageCount = countFitting(at + 4, u16(at + 2), kRangeRecordSize);
    } else {
        warn(QString::asprintf(kUnknownCoverageFormat, int(subtable.coverageFormat)));
        return false;
    }
    return true;
}

// The glyph's coverage index in the subtable, none when the subtable does not cover it. Ranges
// count their glyphs from 0 for each subtable.
std::optional<long> VerticalGsub::coverageIndex(const Subtable& subtable, int gid) const {
    if (subtable.coverageFormat == 1) {
        for (uint16_t k = 0; k < subtable.coverageCount; ++k) {
            if (u16(subtable.coverage + 2 * size_t(k)) == gid) {
                return k;
            }
        }
        return std::nullopt;
    }
    long before = 0;
    for (uint16_t r = 0; r < subtable.coverageCount; ++r) {
        const size_t range = subtable.coverage + kRangeRecordSize * r;
        const long start = u16(range);
        const long end = u16(range + 2);
        if (start <= gid && gid <= end) {
            // For ranges 10 to 12 and 20 to 25, glyph 21 has 3 glyphs before its range and gets 3
            // + 21 - 20 = 4.
            return before + gid - start;
        }
        // A range that ends below its start can make this sum negative, hence the lower bound
        // check in substitute.
        before += end - start + 1;
    }
    return std::nullopt;
}

int VerticalGsub::substitute(int gid) const {
    // The first subtable that covers the glyph decides, even if it leaves the id as it was.
    for (const Subtable& subtable : subtables_) {
        const auto index = coverageIndex(subtable, gid);
        if (!index) {
            continue;
        }
        int result = gid;
        if (subtable.substFormat == 2) {
            // A broken font's index past its Substitute array keeps the glyph.
            if (*index >= 0 && *index < subtable.substituteCount) {
                result = u16(subtable.substitutes + 2 * size_t(*index));
            }
        } else if (subtable.substFormat == 1) {
            // The delta is added modulo 65536, which lets it lower an id: 100 with 0xFFFB (-5)
            // gives 95.
            result = (gid + subtable.delta) & 0xFFFF;
        } else {
            warn(QString::fromLatin1(kInternalError));
        }
        // Glyph 0 is the font's missing-glyph shape, so the original is kept instead.
        return result == 0 ? gid : result;
    }
    return gid;
}

int pdf_vertical_glyph_from_gsub(const unsigned char* data, unsigned long size, int gid) {
    // Parses the bytes afresh on each call and keeps nothing, using the same class as
    // pdf_vertical_glyph, so both map alike.
    return VerticalGsub(data, size, std::string()).substitute(gid);
}
