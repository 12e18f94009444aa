#pragma once
// Font fixtures for the font tests: paths of the fonts Debian ships in fixed versions, and a
// builder that makes a font no system has installed by renaming (and restyling) DejaVu Sans.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtEndian>

#include <hb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace fonttest {

inline const QString kDejaVuSans =
    QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
inline const QString kDejaVuSansBold =
    QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
inline const QString kDejaVuSansMono =
    QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
inline const QString kNotoSansCjkRegular =
    QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
// Face index of Noto Sans CJK SC in the collection.
inline constexpr int kNotoSansCjkScIndex = 2;

struct FixtureFont {
    QString family = QStringLiteral("Zozuru Fixture Sans");
    QString postScriptName = QStringLiteral("ZozuruFixtureSans-Regular");
    QString style = QStringLiteral("Regular");
    int weight = 400;
    bool italic = false;
    std::uint8_t familyClass = 0; // IBM class, high byte of OS/2 sFamilyClass
};

// A name table (format 0, Windows Unicode English) with family, style, full and PostScript names.
inline QByteArray nameTable(const FixtureFont& font) {
    const std::vector<std::pair<std::uint16_t, QString>> names = {
        {1, font.family},
        {2, font.style},
        {4, font.family + QLatin1Char(' ') + font.style},
        {6, font.postScriptName},
    };
    QByteArray header;
    QByteArray strings;
    auto put16 = [](QByteArray& out, std::uint16_t value) {
        out.append(char(value >> 8)).append(char(value & 0xFF));
    };
    put16(header, 0);
    put16(header, std::uint16_t(names.size()));
    put16(header, std::uint16_t(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        QByteArray utf16be;
        for (QChar c : text) {
            put16(utf16be, c.unicode());
        }
        for (std::uint16_t field : {std::uint16_t(3), std::uint16_t(1), std::uint16_t(0x409), id,
                                    std::uint16_t(utf16be.size()), std::uint16_t(strings.size())}) {
            put16(header, field);
        }
        strings.append(utf16be);
    }
    return header + strings;
}

// The font file at `path` rebuilt table by table: `edit` answers the bytes each table keeps
// (none leaves it out); the `added` tables come after.
inline QByteArray
rebuiltFont(const QString& path,
            const std::function<std::optional<QByteArray>(hb_tag_t, QByteArray)>& edit,
            const std::vector<std::pair<hb_tag_t, QByteArray>>& added = {}) {
    hb_blob_t* source = hb_blob_create_from_file(path.toUtf8().constData());
    hb_face_t* face = hb_face_create(source, 0);
    hb_face_t* builder = hb_face_builder_create();
    const auto add = [builder](hb_tag_t tag, const QByteArray& data) {
        hb_blob_t* table = hb_blob_create(data.constData(), unsigned(data.size()),
                                          HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
        hb_face_builder_add_table(builder, tag, table);
        hb_blob_destroy(table);
    };
    unsigned count = hb_face_get_table_tags(face, 0, nullptr, nullptr);
    std::vector<hb_tag_t> tags(count);
    hb_face_get_table_tags(face, 0, &count, tags.data());
    for (hb_tag_t tag : tags) {
        hb_blob_t* table = hb_face_reference_table(face, tag);
        unsigned length = 0;
        const char* bytes = hb_blob_get_data(table, &length);
        if (const auto kept = edit(tag, QByteArray(bytes, qsizetype(length)))) {
            add(tag, *kept);
        }
        hb_blob_destroy(table);
    }
    for (const auto& [tag, data] : added) {
        add(tag, data);
    }
    hb_blob_t* built = hb_face_reference_blob(builder);
    unsigned length = 0;
    const char* bytes = hb_blob_get_data(built, &length);
    QByteArray result(bytes, qsizetype(length));
    hb_blob_destroy(built);
    hb_face_destroy(builder);
    hb_face_destroy(face);
    hb_blob_destroy(source);
    return result;
}

// DejaVu Sans with the fixture's names, weight, italic bit and family class.
inline QByteArray fixtureFontData(const FixtureFont& font = {}) {
    return rebuiltFont(kDejaVuSans, [&font](hb_tag_t tag, QByteArray data) {
        if (tag == HB_TAG('n', 'a', 'm', 'e')) {
            data = nameTable(font);
        } else if (tag == HB_TAG('O', 'S', '/', '2')) {
            qToBigEndian<quint16>(quint16(font.weight), data.data() + 4);
            data[30] = char(font.familyClass);
            data[31] = 0;
            quint16 selection = qFromBigEndian<quint16>(data.constData() + 62);
            selection = font.italic ? quint16((selection | 0x1) & ~0x40) : selection;
            qToBigEndian<quint16>(selection, data.data() + 62);
        }
        return std::optional<QByteArray>(data);
    });
}

// The same font packed as WOFF 1.0: every table compressed with zlib where that makes it
// smaller, stored as it is otherwise.
inline QByteArray woffFromSfnt(const QByteArray& sfnt) {
    const auto read32 = [&](qsizetype at) {
        return qFromBigEndian<quint32>(sfnt.constData() + at);
    };
    const quint16 count = qFromBigEndian<quint16>(sfnt.constData() + 4);
    constexpr qsizetype kHeaderSize = 44;
    constexpr qsizetype kEntrySize = 20;
    const auto padded = [](qsizetype size) { return (size + 3) & ~qsizetype(3); };
    QByteArray directory;
    QByteArray tables;
    quint32 sfntSize = 12 + 16 * quint32(count);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype entry = 12 + 16 * qsizetype(i);
        const QByteArray table = sfnt.mid(read32(entry + 8), read32(entry + 12));
        QByteArray stored = qCompress(table).mid(4); // a zlib stream without Qt's length prefix
        if (stored.size() >= table.size()) {
            stored = table;
        }
        char fields[kEntrySize];
        qToBigEndian<quint32>(read32(entry), fields);
        qToBigEndian<quint32>(quint32(kHeaderSize + kEntrySize * count + tables.size()),
                              fields + 4);
        qToBigEndian<quint32>(quint32(stored.size()), fields + 8);
        qToBigEndian<quint32>(quint32(table.size()), fields + 12);
        qToBigEndian<quint32>(read32(entry + 4), fields + 16);
        directory.append(fields, kEntrySize);
        tables.append(stored);
        tables.append(QByteArray(padded(stored.size()) - stored.size(), '\0'));
        sfntSize += quint32(padded(table.size()));
    }
    char header[kHeaderSize] = {};
    qToBigEndian<quint32>(0x774F4646, header); // "wOFF"
    qToBigEndian<quint32>(read32(0), header + 4);
    qToBigEndian<quint32>(quint32(kHeaderSize + directory.size() + tables.size()), header + 8);
    qToBigEndian<quint16>(count, header + 12);
    qToBigEndian<quint32>(sfntSize, header + 16);
    qToBigEndian<quint16>(1, header + 20);
    return QByteArray(header, kHeaderSize) + directory + tables;
}

} // namespace fonttest
