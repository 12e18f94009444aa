#pragma once
// Builds small GSUB tables for the vertical-substitution tests: one script with one language
// system listing every feature, features naming lookups by index, lookups of single
// substitution subtables in either format with either coverage format.

#include <QtCore/QByteArray>

#include <cstdint>
#include <utility>
#include <vector>

namespace gsubtest {

struct Subtable {
    uint16_t substFormat = 2;
    uint16_t delta = 0;                // format 1
    std::vector<uint16_t> substitutes; // format 2
    uint16_t coverageFormat = 1;
    std::vector<uint16_t> glyphs;                      // coverage format 1
    std::vector<std::pair<uint16_t, uint16_t>> ranges; // coverage format 2
    // Writes 0 as every range's StartCoverageIndex (which the reader does not use) instead of
    // the glyphs counted before it, as a font validator would want.
    bool zeroStartIndexes = false;
};

struct Feature {
    QByteArray tag;
    std::vector<uint16_t> lookups;
};

struct Table {
    uint32_t version = 0x00010000;
    QByteArray script = "kana";
    // Empty: the language system is the script's default one.
    QByteArray languageTag;
    std::vector<Feature> features;
    std::vector<std::vector<Subtable>> lookups;
};

inline void put16(QByteArray& out, uint32_t value) {
    out.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
}

// A table of offsets to the parts that follow it, each offset from the table's start.
inline QByteArray withParts(QByteArray head, const std::vector<QByteArray>& parts,
                            const std::vector<int>& offsetAt) {
    int at = int(head.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        head[offsetAt[i]] = char((at >> 8) & 0xFF);
        head[offsetAt[i] + 1] = char(at & 0xFF);
        at += int(parts[i].size());
    }
    for (const QByteArray& part : parts) {
        head.append(part);
    }
    return head;
}

inline QByteArray coverage(const Subtable& subtable) {
    QByteArray out;
    put16(out, subtable.coverageFormat);
    if (subtable.coverageFormat == 2) {
        put16(out, uint32_t(subtable.ranges.size()));
        uint32_t counted = 0;
        for (const auto& [start, end] : subtable.ranges) {
            put16(out, start);
            put16(out, end);
            put16(out, subtable.zeroStartIndexes ? 0 : counted);
            counted += uint32_t(end - start + 1);
        }
    } else {
        put16(out, uint32_t(subtable.glyphs.size()));
        for (uint16_t glyph : subtable.glyphs) {
            put16(out, glyph);
        }
    }
    return out;
}

inline QByteArray subtableBytes(const Subtable& subtable) {
    QByteArray head;
    put16(head, subtable.substFormat);
    put16(head, 0); // coverage offset
    if (subtable.substFormat == 1) {
        put16(head, subtable.delta);
    } else {
        put16(head, uint32_t(subtable.substitutes.size()));
        for (uint16_t glyph : subtable.substitutes) {
            put16(head, glyph);
        }
    }
    return withParts(head, {coverage(subtable)}, {2});
}

// `head` followed by one record per part (its tag, when there are tags, and its offset), then
// the parts.
inline QByteArray withRecords(QByteArray head, const std::vector<QByteArray>& parts,
                              const std::vector<QByteArray>& tags = {}) {
    std::vector<int> offsets;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!tags.empty()) {
            head.append(tags[i]);
        }
        offsets.push_back(int(head.size()));
        put16(head, 0);
    }
    return withParts(head, parts, offsets);
}

inline QByteArray lookupBytes(const std::vector<Subtable>& subtables) {
    QByteArray head;
    put16(head, 1); // single substitution
    put16(head, 0);
    put16(head, uint32_t(subtables.size()));
    std::vector<QByteArray> parts;
    for (const Subtable& subtable : subtables) {
        parts.push_back(subtableBytes(subtable));
    }
    return withRecords(head, parts);
}

inline QByteArray scriptList(const Table& table) {
    QByteArray languageSystem;
    put16(languageSystem, 0);
    put16(languageSystem, 0xFFFF);
    put16(languageSystem, uint32_t(table.features.size()));
    for (size_t i = 0; i < table.features.size(); ++i) {
        put16(languageSystem, uint32_t(i));
    }
    QByteArray script;
    if (table.languageTag.isEmpty()) {
        put16(script, 4);
        put16(script, 0);
        script.append(languageSystem);
    } else {
        put16(script, 0);
        put16(script, 1);
        script.append(table.languageTag);
        put16(script, 10);
        script.append(languageSystem);
    }
    QByteArray head;
    put16(head, 1);
    head.append(table.script);
    put16(head, 0);
    return withParts(head, {script}, {6});
}

inline QByteArray featureList(const Table& table) {
    QByteArray head;
    put16(head, uint32_t(table.features.size()));
    std::vector<QByteArray> parts;
    std::vector<QByteArray> tags;
    for (const Feature& feature : table.features) {
        tags.push_back(feature.tag);
        QByteArray part;
        put16(part, 0);
        put16(part, uint32_t(feature.lookups.size()));
        for (uint16_t lookup : feature.lookups) {
            put16(part, lookup);
        }
        parts.push_back(part);
    }
    return withRecords(head, parts, tags);
}

inline QByteArray lookupList(const Table& table) {
    QByteArray head;
    put16(head, uint32_t(table.lookups.size()));
    std::vector<QByteArray> parts;
    for (const auto& lookup : table.lookups) {
        parts.push_back(lookupBytes(lookup));
    }
    return withRecords(head, parts);
}

inline QByteArray gsubBytes(const Table& table) {
    QByteArray head;
    put16(head, table.version >> 16);
    put16(head, table.version & 0xFFFF);
    put16(head, 0);
    put16(head, 0);
    put16(head, 0);
    return withParts(head, {scriptList(table), featureList(table), lookupList(table)}, {4, 6, 8});
}

} // namespace gsubtest
