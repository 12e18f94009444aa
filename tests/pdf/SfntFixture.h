#pragma once
// Font files built in code for the system-font table's tests: name tables with any records,
// bare faces holding only a name table, collections of faces, and a real face (DejaVu Sans)
// with its name table replaced, for the cases that load what they register.

#include "tests/text/FontTestFixtures.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtEndian>

#include <hb.h>

#include <cstdint>
#include <vector>

namespace sfnttest {

inline constexpr std::uint16_t kEnglishUs = 1033;
inline constexpr std::uint16_t kChinesePrc = 2052;

struct NameRecord {
    std::uint16_t platform = 3;
    std::uint16_t encoding = 1;
    std::uint16_t language = kEnglishUs;
    std::uint16_t nameId = 1;
    QByteArray bytes; // stored as they are
};

inline void put16(QByteArray& out, std::uint32_t value) {
    out.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
}

inline void put32(QByteArray& out, std::uint32_t value) {
    put16(out, value >> 16);
    put16(out, value & 0xFFFF);
}

inline QByteArray utf16be(const QString& text) {
    QByteArray out;
    for (QChar c : text) {
        put16(out, c.unicode());
    }
    return out;
}

// A Windows Unicode record of `text`.
inline NameRecord windowsName(std::uint16_t nameId, const QString& text,
                              std::uint16_t language = kEnglishUs) {
    return {3, 1, language, nameId, utf16be(text)};
}

// The family, subfamily and PostScript names of one language.
inline std::vector<NameRecord> faceNames(const QString& family, const QString& style,
                                         const QString& postScript,
                                         std::uint16_t language = kEnglishUs) {
    return {windowsName(1, family, language), windowsName(2, style, language),
            windowsName(6, postScript, language)};
}

inline QByteArray nameTable(const std::vector<NameRecord>& records) {
    QByteArray header;
    QByteArray strings;
    put16(header, 0);
    put16(header, std::uint32_t(records.size()));
    put16(header, std::uint32_t(6 + 12 * records.size()));
    for (const NameRecord& record : records) {
        for (std::uint32_t field :
             {std::uint32_t(record.platform), std::uint32_t(record.encoding),
              std::uint32_t(record.language), std::uint32_t(record.nameId),
              std::uint32_t(record.bytes.size()), std::uint32_t(strings.size())}) {
            put16(header, field);
        }
        strings.append(record.bytes);
    }
    return header + strings;
}

struct Table {
    QByteArray tag; // four bytes
    QByteArray data;
};

// A face of the given tables, their offsets counted from `base` (its place in a collection).
inline QByteArray face(const std::vector<Table>& tables, std::uint32_t base = 0,
                       std::uint32_t version = 0x00010000) {
    QByteArray directory;
    QByteArray body;
    put32(directory, version);
    put16(directory, std::uint32_t(tables.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    const std::uint32_t start = base + 12 + 16 * std::uint32_t(tables.size());
    for (const Table& table : tables) {
        directory.append(table.tag);
        put32(directory, 0); // checksum, never read
        put32(directory, start + std::uint32_t(body.size()));
        put32(directory, std::uint32_t(table.data.size()));
        body.append(table.data);
        body.append(QByteArray((4 - body.size() % 4) % 4, '\0'));
    }
    return directory + body;
}

// A face holding nothing but a name table.
inline QByteArray namedFace(const std::vector<NameRecord>& records, std::uint32_t base = 0) {
    return face({{"name", nameTable(records)}}, base);
}

// The face's tables, read back from its directory.
inline std::vector<Table> tablesOf(const QByteArray& sfnt) {
    std::vector<Table> tables;
    const quint16 count = qFromBigEndian<quint16>(sfnt.constData() + 4);
    for (quint16 i = 0; i < count; ++i) {
        const char* entry = sfnt.constData() + 12 + 16 * i;
        tables.push_back({QByteArray(entry, 4), sfnt.mid(qFromBigEndian<quint32>(entry + 8),
                                                         qFromBigEndian<quint32>(entry + 12))});
    }
    return tables;
}

// A collection of faces, each given as its tables.
inline QByteArray collection(const std::vector<std::vector<Table>>& faces) {
    QByteArray header;
    put32(header, 0x74746366); // "ttcf"
    put32(header, 0x00010000);
    put32(header, std::uint32_t(faces.size()));
    QByteArray body;
    const std::uint32_t start = 12 + 4 * std::uint32_t(faces.size());
    for (const std::vector<Table>& tables : faces) {
        const std::uint32_t base = start + std::uint32_t(body.size());
        put32(header, base);
        body.append(face(tables, base));
    }
    return header + body;
}

// DejaVu Sans carrying the given name records: a face MuPDF loads and draws.
inline QByteArray realFace(const std::vector<NameRecord>& records) {
    std::vector<Table> tables = tablesOf(fonttest::fixtureFontData());
    for (Table& table : tables) {
        if (table.tag == "name") {
            table.data = nameTable(records);
        }
    }
    return face(tables);
}

} // namespace sfnttest
