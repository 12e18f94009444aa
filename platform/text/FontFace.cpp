#include "platform/text/FontFace.h"

#include "platform/text/NominalGlyphMap.h"
#include "platform/text/RawFontCache.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QtEndian>

#include <hb-ot.h>
#include <hb.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

namespace {

// FreeType's library object is not thread-safe; every use goes through this one lock.
struct FreeTypeLibrary {
    std::mutex mutex;
    FT_Library library = nullptr;

    FreeTypeLibrary() { FT_Init_FreeType(&library); }
    ~FreeTypeLibrary() {
        if (library) {
            FT_Done_FreeType(library);
        }
    }

    static FreeTypeLibrary& shared() {
        static FreeTypeLibrary instance;
        return instance;
    }
};

std::uint64_t nextFaceId() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// Bit 0 italic, bit 5 bold, bit 9 oblique of the OS/2 fsSelection field.
constexpr unsigned kSelectionItalic = 0x1;
constexpr unsigned kSelectionBold = 0x20;
constexpr unsigned kSelectionOblique = 0x200;
// A weight class from which a face counts as bold even when it does not say so (semibold up).
constexpr int kBoldWeightThreshold = 600;
constexpr int kNormalWidthClass = 5;
// The lean that counts as a slant of 1.
constexpr double kFullSlantDegrees = 30.0;

QString utf16Name(hb_face_t* face, hb_ot_name_id_t id, hb_language_t language) {
    unsigned length = hb_ot_name_get_utf16(face, id, language, nullptr, nullptr);
    if (length == 0) {
        return {};
    }
    std::vector<uint16_t> buffer(length + 1);
    unsigned size = length + 1;
    hb_ot_name_get_utf16(face, id, language, &size, buffer.data());
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), qsizetype(size));
}

// The English name, else the first name of that id in any language.
QString bestName(hb_face_t* face, hb_ot_name_id_t id) {
    QString english = utf16Name(face, id, hb_language_from_string("en", -1));
    if (!english.isEmpty()) {
        return english;
    }
    unsigned count = 0;
    const hb_ot_name_entry_t* entries = hb_ot_name_list_names(face, &count);
    for (unsigned i = 0; i < count; ++i) {
        if (entries[i].name_id == id) {
            QString name = utf16Name(face, id, entries[i].language);
            if (!name.isEmpty()) {
                return name;
            }
        }
    }
    return {};
}

QList<QByteArray> featureTagsOf(hb_face_t* face) {
    QList<QByteArray> tags;
    for (hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
        unsigned count = hb_ot_layout_table_get_feature_tags(face, table, 0, nullptr, nullptr);
        std::vector<hb_tag_t> raw(count);
        hb_ot_layout_table_get_feature_tags(face, table, 0, &count, raw.data());
        for (unsigned i = 0; i < count; ++i) {
            char text[4];
            hb_tag_to_string(raw[i], text);
            QByteArray tag(text, 4);
            if (!tags.contains(tag)) {
                tags.append(tag);
            }
        }
    }
    return tags;
}

// Path building callbacks for hb_font_get_glyph_shape; y is flipped to grow downwards.
void moveTo(hb_draw_funcs_t*, void* path, hb_draw_state_t*, float x, float y, void*) {
    static_cast<QPainterPath*>(path)->moveTo(x, -y);
}
void lineTo(hb_draw_funcs_t*, void* path, hb_draw_state_t*, float x, float y, void*) {
    static_cast<QPainterPath*>(path)->lineTo(x, -y);
}
void quadraticTo(hb_draw_funcs_t*, void* path, hb_draw_state_t*, float cx, float cy, float x,
                 float y, void*) {
    static_cast<QPainterPath*>(path)->quadTo(cx, -cy, x, -y);
}
void cubicTo(hb_draw_funcs_t*, void* path, hb_draw_state_t*, float c1x, float c1y, float c2x,
             float c2y, float x, float y, void*) {
    static_cast<QPainterPath*>(path)->cubicTo(c1x, -c1y, c2x, -c2y, x, -y);
}
void closePath(hb_draw_funcs_t*, void* path, hb_draw_state_t*, void*) {
    static_cast<QPainterPath*>(path)->closeSubpath();
}

hb_draw_funcs_t* pathDrawFuncs() {
    static hb_draw_funcs_t* funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, moveTo, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, lineTo, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, quadraticTo, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, cubicTo, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, closePath, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

// A blob over bytes that the blob itself keeps alive.
hb_blob_t* blobOwning(const QByteArray& data) {
    auto* held = new QByteArray(data);
    return hb_blob_create(held->constData(), unsigned(held->size()), HB_MEMORY_MODE_READONLY, held,
                          [](void* p) { delete static_cast<QByteArray*>(p); });
}

int faceCountInBlob(hb_blob_t* blob) {
    if (hb_blob_get_length(blob) == 0) {
        return 0;
    }
    auto& ft = FreeTypeLibrary::shared();
    std::lock_guard lock(ft.mutex);
    FT_Face face = nullptr;
    unsigned length = 0;
    const char* bytes = hb_blob_get_data(blob, &length);
    if (FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(bytes), FT_Long(length), -1,
                           &face) != 0) {
        return 0;
    }
    const int count = int(face->num_faces);
    FT_Done_Face(face);
    return count;
}

// The largest font a WOFF 1.0 file may unpack to here.
constexpr quint64 kLargestUnpackedFont = 256 * 1024 * 1024;

// A WOFF 1.0 font unpacked into the plain sfnt font it packs: its tables, each inflated with
// zlib where it was stored compressed, behind a table directory in the file's order. Every
// offset and length is checked against the file; nothing when one does not hold or a table
// does not inflate to its declared length. Unpacked here in one pass, rather than by FreeType
// and put together again, as a book's faces are unpacked each time a book opens.
std::optional<QByteArray> unpackedWoff(const QByteArray& data) {
    constexpr qsizetype kHeader = 44;
    constexpr qsizetype kEntry = 20;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const auto u16 = [bytes](qsizetype at) { return qFromBigEndian<quint16>(bytes + at); };
    const auto u32 = [bytes](qsizetype at) { return qFromBigEndian<quint32>(bytes + at); };
    if (data.size() < kHeader || !data.startsWith("wOFF")) {
        return std::nullopt;
    }
    const int tables = u16(12);
    if (tables == 0 || u16(14) != 0 || data.size() < kHeader + kEntry * tables) {
        return std::nullopt;
    }
    const qsizetype directory = 12 + 16 * qsizetype(tables);
    quint64 total = quint64(directory);
    for (int i = 0; i < tables; ++i) {
        total += (quint64(u32(kHeader + kEntry * i + 12)) + 3) & ~quint64(3);
    }
    if (total > kLargestUnpackedFont) {
        return std::nullopt;
    }
    QByteArray plain(qsizetype(total), '\0');
    auto* out = reinterpret_cast<uchar*>(plain.data());
    int searchRange = 1;
    int entrySelector = 0;
    while (searchRange * 2 <= tables) {
        searchRange *= 2;
        ++entrySelector;
    }
    qToBigEndian(u32(4), out);
    qToBigEndian(quint16(tables), out + 4);
    qToBigEndian(quint16(searchRange * 16), out + 6);
    qToBigEndian(quint16(entrySelector), out + 8);
    qToBigEndian(quint16(tables * 16 - searchRange * 16), out + 10);
    qsizetype at = directory;
    for (int i = 0; i < tables; ++i) {
        const qsizetype entry = kHeader + kEntry * i;
        const quint32 offset = u32(entry + 4);
        const quint32 packed = u32(entry + 8);
        const quint32 length = u32(entry + 12);
        if (packed > length || quint64(offset) + packed > quint64(data.size())) {
            return std::nullopt;
        }
        uchar* record = out + 12 + 16 * i;
        qToBigEndian(u32(entry), record);
        qToBigEndian(u32(entry + 16), record + 4);
        qToBigEndian(quint32(at), record + 8);
        qToBigEndian(length, record + 12);
        if (packed == length) {
            std::copy_n(bytes + offset, length, out + at);
        } else {
            uLongf inflated = length;
            if (uncompress(out + at, &inflated, bytes + offset, packed) != Z_OK ||
                inflated != length) {
                return std::nullopt;
            }
        }
        at += (qsizetype(length) + 3) & ~qsizetype(3);
    }
    return plain;
}

// Whether `data` is a WOFF 1.0 file whose header this reads: it packs one face.
bool isWoffOne(const QByteArray& data) {
    return data.size() >= 44 && data.startsWith("wOFF");
}

// WOFF and WOFF2 fonts are sfnt fonts packed for the web. WOFF 1.0 is unpacked here; FreeType
// unpacks WOFF2 (and a WOFF file this cannot read), its tables put together again as a plain
// font, which HarfBuzz shapes with and QRawFont draws. Other bytes come back unchanged;
// nothing when a web font cannot be unpacked.
QByteArray plainFontBytes(const QByteArray& data, int index) {
    if (!data.startsWith("wOFF") && !data.startsWith("wOF2")) {
        return data;
    }
    if (index == 0) {
        if (std::optional<QByteArray> plain = unpackedWoff(data)) {
            return *std::move(plain);
        }
    }
    auto& ft = FreeTypeLibrary::shared();
    std::lock_guard lock(ft.mutex);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(data.constData()),
                           FT_Long(data.size()), index, &face) != 0) {
        return {};
    }
    QByteArray plain;
    FT_ULong count = 0;
    if (FT_IS_SFNT(face) && FT_Sfnt_Table_Info(face, 0, nullptr, &count) == 0) {
        hb_face_t* builder = hb_face_builder_create();
        bool complete = true;
        for (FT_UInt i = 0; i < count && complete; ++i) {
            FT_ULong tag = 0;
            FT_ULong length = 0;
            complete = FT_Sfnt_Table_Info(face, i, &tag, &length) == 0;
            QByteArray table(qsizetype(length), Qt::Uninitialized);
            complete = complete &&
                       FT_Load_Sfnt_Table(face, tag, 0, reinterpret_cast<FT_Byte*>(table.data()),
                                          &length) == 0;
            if (complete) {
                hb_blob_t* blob = blobOwning(table);
                hb_face_builder_add_table(builder, hb_tag_t(tag), blob);
                hb_blob_destroy(blob);
            }
        }
        if (complete) {
            hb_blob_t* built = hb_face_reference_blob(builder);
            unsigned length = 0;
            const char* bytes = hb_blob_get_data(built, &length);
            plain = QByteArray(bytes, qsizetype(length));
            hb_blob_destroy(built);
        }
        hb_face_destroy(builder);
    }
    FT_Done_Face(face);
    return plain;
}

} // namespace

class FontFace::Data {
public:
    std::uint64_t id = nextFaceId();
    QString filePath;
    int faceIndex = 0;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;

    QString family;
    QString postScriptName;
    QString style;
    QString fullName;
    QList<QString> families;
    std::uint32_t traits = 0;
    int weight = 400;
    double italicAngle = 0;
    int unitsPerEm = 1000;
    int ascender = 0;
    int descender = 0;
    int lineGap = 0;
    int capHeight = 0;
    int xHeight = 0;
    int underlinePosition = 0;
    int underlineThickness = 0;
    QList<QByteArray> features;

    // The bytes QRawFont loads, made on first use.
    mutable std::mutex rawMutex;
    mutable QByteArray rawBytes;

    // The character map pages for shaping, made when text is first set in the face (not for
    // every installed face the font list reads).
    mutable std::mutex glyphMapMutex;
    mutable std::unique_ptr<NominalGlyphMap> glyphMap;
    mutable std::atomic<const NominalGlyphMap*> publishedGlyphMap{nullptr};

    mutable std::once_flag wordShapingOnce;
    mutable std::atomic<qint64> unitsSet{0};
    mutable WordShaping wordShaping = WordShaping::Whole;
    // The glyphs that may be replaced by one that sets a space before them otherwise, found
    // with the word shaping.
    hb_set_t* spaceChangingGlyphs = hb_set_create();
    // The glyphs that set a space before them, or may become one that does.
    hb_set_t* spaceSettingGlyphs = hb_set_create();

    ~Data() {
        hb_set_destroy(spaceChangingGlyphs);
        hb_set_destroy(spaceSettingGlyphs);
        glyphMap.reset();
        hb_font_destroy(hbFont);
        hb_face_destroy(hbFace);
        hb_blob_destroy(blob);
    }

    // Reads names, traits and metrics; false when the bytes hold no such face.
    bool load() {
        unsigned length = 0;
        const char* bytes = hb_blob_get_data(blob, &length);
        if (length == 0) {
            return false;
        }
        {
            auto& ft = FreeTypeLibrary::shared();
            std::lock_guard lock(ft.mutex);
            FT_Face face = nullptr;
            if (FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(bytes),
                                   FT_Long(length), faceIndex, &face) != 0) {
                return false;
            }
            const bool usable = FT_IS_SFNT(face) && FT_IS_SCALABLE(face);
            if (usable) {
                readFreeType(face);
            }
            FT_Done_Face(face);
            if (!usable) {
                return false;
            }
        }
        hbFace = hb_face_create(blob, unsigned(faceIndex));
        hb_face_make_immutable(hbFace);
        hbFont = hb_font_create(hbFace);
        hb_font_set_scale(hbFont, unitsPerEm, unitsPerEm);
        hb_font_make_immutable(hbFont);
        readNames();
        features = featureTagsOf(hbFace);
        if (capHeight <= 0) {
            capHeight = glyphHeight(U'H');
        }
        if (xHeight <= 0) {
            xHeight = glyphHeight(U'x');
        }
        return true;
    }

    void readFreeType(FT_Face face) {
        unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000;
        if (const char* ps = FT_Get_Postscript_Name(face)) {
            postScriptName = QString::fromLatin1(ps);
        }
        if (face->style_name) {
            style = QString::fromUtf8(face->style_name);
        }
        auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        if (hhea && (hhea->Ascender != 0 || hhea->Descender != 0)) {
            ascender = hhea->Ascender;
            descender = -hhea->Descender;
            lineGap = hhea->Line_Gap;
        } else {
            ascender = face->ascender;
            descender = -face->descender;
            lineGap = std::max(0, int(face->height) - ascender - descender);
        }
        unsigned selection = 0;
        int widthClass = kNormalWidthClass;
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFF) {
            weight = os2->usWeightClass;
            widthClass = os2->usWidthClass;
            selection = os2->fsSelection;
            const auto familyClass = std::uint32_t((os2->sFamilyClass >> 8) & 0xF);
            traits |= familyClass << FontTrait::ClassShift;
            if (os2->version >= 2) {
                capHeight = os2->sCapHeight;
                xHeight = os2->sxHeight;
            }
        }
        auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
        const unsigned macStyle = head ? head->Mac_Style : 0;
        auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
        if (post) {
            italicAngle = double(post->italicAngle) / 65536.0;
            underlinePosition = post->underlinePosition;
            underlineThickness = post->underlineThickness;
        }
        if ((selection & kSelectionBold) || (macStyle & 0x1) || weight >= kBoldWeightThreshold) {
            traits |= FontTrait::Bold;
        }
        if ((selection & (kSelectionItalic | kSelectionOblique)) || (macStyle & 0x2)) {
            traits |= FontTrait::Italic;
        }
        if (FT_IS_FIXED_WIDTH(face) || (post && post->isFixedPitch)) {
            traits |= FontTrait::Monospace;
        }
        if (widthClass < kNormalWidthClass) {
            traits |= FontTrait::Condensed;
        } else if (widthClass > kNormalWidthClass) {
            traits |= FontTrait::Expanded;
        }
    }

    void readNames() {
        QString typographic = bestName(hbFace, HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY);
        QString legacy = bestName(hbFace, HB_OT_NAME_ID_FONT_FAMILY);
        family = typographic.isEmpty() ? legacy : typographic;
        QString typographicStyle = bestName(hbFace, HB_OT_NAME_ID_TYPOGRAPHIC_SUBFAMILY);
        if (!typographicStyle.isEmpty()) {
            style = typographicStyle;
        } else if (QString sub = bestName(hbFace, HB_OT_NAME_ID_FONT_SUBFAMILY); !sub.isEmpty()) {
            style = sub;
        }
        fullName = bestName(hbFace, HB_OT_NAME_ID_FULL_NAME);
        if (postScriptName.isEmpty()) {
            postScriptName = bestName(hbFace, HB_OT_NAME_ID_POSTSCRIPT_NAME);
        }
        if (!family.isEmpty()) {
            families.append(family);
        }
        unsigned count = 0;
        const hb_ot_name_entry_t* entries = hb_ot_name_list_names(hbFace, &count);
        for (hb_ot_name_id_t id : {HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY, HB_OT_NAME_ID_FONT_FAMILY}) {
            for (unsigned i = 0; i < count; ++i) {
                if (entries[i].name_id != id) {
                    continue;
                }
                QString name = utf16Name(hbFace, id, entries[i].language);
                if (!name.isEmpty() && !families.contains(name)) {
                    families.append(name);
                }
            }
        }
    }

    int glyphHeight(char32_t codePoint) const {
        hb_codepoint_t glyph = 0;
        hb_glyph_extents_t extents{};
        if (hb_font_get_nominal_glyph(hbFont, codePoint, &glyph) &&
            hb_font_get_glyph_extents(hbFont, glyph, &extents)) {
            return extents.y_bearing;
        }
        return 0;
    }

    // The bytes QRawFont loads. QRawFont always reads face 0, so a face of a collection is
    // rebuilt as a font of its own from its tables.
    QByteArray standaloneBytes() const {
        if (faceIndex == 0) {
            unsigned length = 0;
            const char* bytes = hb_blob_get_data(blob, &length);
            return QByteArray(bytes, qsizetype(length));
        }
        unsigned count = hb_face_get_table_tags(hbFace, 0, nullptr, nullptr);
        std::vector<hb_tag_t> tags(count);
        hb_face_get_table_tags(hbFace, 0, &count, tags.data());
        hb_face_t* builder = hb_face_builder_create();
        for (hb_tag_t tag : tags) {
            hb_blob_t* table = hb_face_reference_table(hbFace, tag);
            hb_face_builder_add_table(builder, tag, table);
            hb_blob_destroy(table);
        }
        hb_blob_t* built = hb_face_reference_blob(builder);
        unsigned length = 0;
        const char* bytes = hb_blob_get_data(built, &length);
        QByteArray result(bytes, qsizetype(length));
        hb_blob_destroy(built);
        hb_face_destroy(builder);
        return result;
    }
};

namespace {

// Reading a face's names and metrics touches pages all over a large font file; the app reads
// every installed face once to list them, so those pages are handed back to the system (the
// mapping is read-only, pages come back from the file when shaping or drawing needs them).
void releaseFilePages(hb_blob_t* blob) {
    unsigned length = 0;
    const char* bytes = hb_blob_get_data(blob, &length);
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    if (bytes != nullptr && page > 0 && quintptr(bytes) % page == 0) {
        madvise(const_cast<char*>(bytes), length, MADV_DONTNEED);
    }
}

struct FileFaceCache {
    std::mutex mutex;
    QHash<QPair<QString, int>, std::shared_ptr<const FontFace>> faces;
    // One mapping per font file, shared by every face of a collection: the faces of a CJK
    // collection share most of their tables, so separate mappings would each bring the same
    // pages into memory again.
    QHash<QString, hb_blob_t*> files;
    // What each mapped file was when it was mapped: a file replaced since (a book unpacked
    // again into the same place) is mapped and read anew rather than answered from the old one.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modifiedNanos = 0;
        bool operator==(const Stamp&) const = default;
    };
    QHash<QString, Stamp> stamps;

    static std::optional<Stamp> stampOf(const QString& canonical) {
        struct stat info {};
        if (stat(QFile::encodeName(canonical).constData(), &info) != 0) {
            return std::nullopt;
        }
        return Stamp{info.st_dev, info.st_ino, info.st_size,
                     std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }

    // Forgets the faces and the mapping of a file that changed since it was mapped (faces in use
    // keep their own reference to the old mapping). Call with the mutex held.
    void forgetIfChanged(const QString& canonical) {
        const auto stamp = stamps.constFind(canonical);
        if (stamp == stamps.constEnd() || stampOf(canonical) == *stamp) {
            return;
        }
        stamps.erase(stamp);
        faces.removeIf([&](const auto& entry) { return entry.key().first == canonical; });
        if (hb_blob_t* blob = files.take(canonical)) {
            hb_blob_destroy(blob);
        }
    }

    ~FileFaceCache() {
        for (hb_blob_t* blob : std::as_const(files)) {
            hb_blob_destroy(blob);
        }
    }

    // A new reference to the file's mapping; null when the file cannot be read. Call with the
    // mutex held.
    hb_blob_t* fileBlob(const QString& canonical) {
        hb_blob_t* blob = files.value(canonical);
        if (!blob) {
            const auto stamp = stampOf(canonical);
            blob = hb_blob_create_from_file_or_fail(QFile::encodeName(canonical).constData());
            if (!blob) {
                return nullptr;
            }
            files.insert(canonical, blob);
            if (stamp) {
                stamps.insert(canonical, *stamp);
            }
        }
        return hb_blob_reference(blob);
    }

    static FileFaceCache& shared() {
        static FileFaceCache instance;
        return instance;
    }
};

} // namespace

FontFace::FontFace(std::unique_ptr<Data> data)
    : d_(std::move(data)) {}

FontFace::~FontFace() = default;

std::shared_ptr<const FontFace> FontFace::fromFile(const QString& path, int index) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || index < 0) {
        return nullptr;
    }
    auto& cache = FileFaceCache::shared();
    std::lock_guard lock(cache.mutex);
    const auto key = qMakePair(canonical, index);
    if (auto found = cache.faces.constFind(key); found != cache.faces.constEnd()) {
        return found.value();
    }
    hb_blob_t* blob = cache.fileBlob(canonical);
    if (!blob) {
        return nullptr;
    }
    auto data = std::make_unique<Data>();
    data->blob = blob;
    data->filePath = canonical;
    data->faceIndex = index;
    if (!data->load()) {
        return nullptr;
    }
    releaseFilePages(blob);
    std::shared_ptr<const FontFace> face(new FontFace(std::move(data)));
    cache.faces.insert(key, face);
    return face;
}

void FontFace::forgetFileIfChanged(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) {
        return;
    }
    auto& cache = FileFaceCache::shared();
    std::lock_guard lock(cache.mutex);
    cache.forgetIfChanged(canonical);
}

std::shared_ptr<const FontFace> FontFace::fromData(const QByteArray& bytes, int index) {
    if (bytes.isEmpty() || index < 0) {
        return nullptr;
    }
    const QByteArray plain = plainFontBytes(bytes, index);
    if (plain.isEmpty()) {
        return nullptr;
    }
    auto data = std::make_unique<Data>();
    data->blob = blobOwning(plain);
    // A web font unpacks into a font of one face.
    data->faceIndex = plain.constData() == bytes.constData() ? index : 0;
    if (!data->load()) {
        return nullptr;
    }
    return std::shared_ptr<const FontFace>(new FontFace(std::move(data)));
}

int FontFace::faceCount(const QString& path) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(QFile::encodeName(path).constData());
    if (!blob) {
        return 0;
    }
    const int count = faceCountInBlob(blob);
    hb_blob_destroy(blob);
    return count;
}

int FontFace::faceCountInData(const QByteArray& data) {
    // A WOFF 1.0 file packs one face; it is unpacked once, when the face is made.
    if (isWoffOne(data)) {
        return 1;
    }
    hb_blob_t* blob = blobOwning(data);
    const int count = faceCountInBlob(blob);
    hb_blob_destroy(blob);
    return count;
}

std::uint64_t FontFace::id() const {
    return d_->id;
}
QString FontFace::familyName() const {
    return d_->family;
}
QString FontFace::postScriptName() const {
    return d_->postScriptName;
}
QString FontFace::styleName() const {
    return d_->style;
}
QString FontFace::fullName() const {
    return d_->fullName;
}
QString FontFace::filePath() const {
    return d_->filePath;
}
int FontFace::faceIndex() const {
    return d_->faceIndex;
}
QList<QString> FontFace::allFamilyNames() const {
    return d_->families;
}
std::uint32_t FontFace::symbolicTraits() const {
    return d_->traits;
}
int FontFace::weight() const {
    return d_->weight;
}
double FontFace::italicAngle() const {
    return d_->italicAngle;
}
double FontFace::slant() const {
    return -d_->italicAngle / kFullSlantDegrees;
}
int FontFace::unitsPerEm() const {
    return d_->unitsPerEm;
}
int FontFace::ascender() const {
    return d_->ascender;
}
int FontFace::descender() const {
    return d_->descender;
}
int FontFace::lineGap() const {
    return d_->lineGap;
}
int FontFace::capHeight() const {
    return d_->capHeight;
}
int FontFace::xHeight() const {
    return d_->xHeight;
}
int FontFace::underlinePosition() const {
    return d_->underlinePosition;
}
int FontFace::underlineThickness() const {
    return d_->underlineThickness;
}
const QList<QByteArray>& FontFace::featureTags() const {
    return d_->features;
}

bool FontFace::hasFeature(const QByteArray& tag) const {
    return d_->features.contains(tag);
}

namespace {

// Faces with more lookups than this are not searched for the space glyph (large CJK faces,
// whose search would cost more than their words would save): their text shapes in one piece.
constexpr unsigned kMostLookupsSearched = 400;

bool hasTable(hb_face_t* face, hb_tag_t tag) {
    hb_blob_t* table = hb_face_reference_table(face, tag);
    const bool present = hb_blob_get_length(table) > 0;
    hb_blob_destroy(table);
    return present;
}

// Big-endian fields of a font table, read within its bounds.
class TableReader {
public:
    explicit TableReader(hb_blob_t* blob) {
        unsigned length = 0;
        const char* data = hb_blob_get_data(blob, &length);
        bytes_ = reinterpret_cast<const unsigned char*>(data);
        length_ = length;
    }
    std::optional<std::uint32_t> u16(size_t at) const {
        if (!bytes_ || at + 2 > length_) {
            return std::nullopt;
        }
        return std::uint32_t(bytes_[at]) << 8 | bytes_[at + 1];
    }
    std::optional<std::uint32_t> u32(size_t at) const {
        const auto high = u16(at);
        const auto low = u16(at + 2);
        if (!high || !low) {
            return std::nullopt;
        }
        return *high << 16 | *low;
    }

private:
    const unsigned char* bytes_ = nullptr;
    size_t length_ = 0;
};

// The features HarfBuzz applies to horizontal text of the scripts set word by word (see
// WordShapes::scriptShapesWordsApart) when none is asked for: those of every script, of
// horizontal text, of either direction and of fractions; the list ends with none.
constexpr std::array<hb_tag_t, 21> kDefaultFeatures{
    HB_TAG('r', 'v', 'r', 'n'), HB_TAG('a', 'b', 'v', 'm'), HB_TAG('b', 'l', 'w', 'm'),
    HB_TAG('c', 'c', 'm', 'p'), HB_TAG('l', 'o', 'c', 'l'), HB_TAG('m', 'a', 'r', 'k'),
    HB_TAG('m', 'k', 'm', 'k'), HB_TAG('r', 'l', 'i', 'g'), HB_TAG('c', 'a', 'l', 't'),
    HB_TAG('c', 'l', 'i', 'g'), HB_TAG('c', 'u', 'r', 's'), HB_TAG('d', 'i', 's', 't'),
    HB_TAG('k', 'e', 'r', 'n'), HB_TAG('l', 'i', 'g', 'a'), HB_TAG('r', 'c', 'l', 't'),
    HB_TAG('l', 't', 'r', 'a'), HB_TAG('l', 't', 'r', 'm'), HB_TAG('f', 'r', 'a', 'c'),
    HB_TAG('n', 'u', 'm', 'r'), HB_TAG('d', 'n', 'o', 'm'), HB_TAG_NONE};

// The subtables of lookup `lookup` of a GSUB or GPOS table, extension subtables resolved, with
// the lookup's type; nothing when the table cannot be read.
struct LookupSubtables {
    std::uint32_t type = 0;
    std::vector<size_t> offsets;
};

std::optional<LookupSubtables> lookupSubtables(const TableReader& table, unsigned lookup,
                                               std::uint32_t extensionType) {
    const auto lookupList = table.u16(8);
    if (!lookupList) {
        return std::nullopt;
    }
    const auto lookupOffset = table.u16(*lookupList + 2 + 2 * size_t(lookup));
    if (!lookupOffset) {
        return std::nullopt;
    }
    const size_t start = size_t(*lookupList) + *lookupOffset;
    const auto type = table.u16(start);
    const auto count = table.u16(start + 4);
    if (!type || !count) {
        return std::nullopt;
    }
    LookupSubtables subtables;
    subtables.type = *type;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto offset = table.u16(start + 6 + 2 * size_t(i));
        if (!offset) {
            return std::nullopt;
        }
        size_t subtable = start + *offset;
        if (*type == extensionType) {
            const auto extended = table.u16(subtable + 2);
            const auto extensionOffset = table.u32(subtable + 4);
            if (!extended || !extensionOffset || (i > 0 && *extended != subtables.type)) {
                return std::nullopt;
            }
            subtables.type = *extended;
            subtable += *extensionOffset;
        }
        subtables.offsets.push_back(subtable);
    }
    return subtables;
}

// Whether chained substitution subtables (at `offsets`) all replace one glyph by the glyphs
// just before and after it at most: format 3, one input glyph, at most one glyph looked at
// either way.
bool betweenNeighbours(const TableReader& table, const std::vector<size_t>& offsets) {
    constexpr std::uint32_t kCoverageFormat = 3;
    for (const size_t subtable : offsets) {
        const auto format = table.u16(subtable);
        const auto backtrack = table.u16(subtable + 2);
        if (!format || !backtrack || *format != kCoverageFormat || *backtrack > 1) {
            return false;
        }
        const size_t inputAt = subtable + 4 + 2 * size_t(*backtrack);
        const auto input = table.u16(inputAt);
        if (!input || *input != 1) {
            return false;
        }
        const auto lookahead = table.u16(inputAt + 2 + 2 * size_t(*input));
        if (!lookahead || *lookahead > 1) {
            return false;
        }
    }
    return true;
}

// How the glyphs a space may become take part in the lookups of the default features, for any
// script and language.
enum class SpaceUse {
    // In none, or in lookups that change a glyph on its own (single substitutions, single
    // positionings).
    Alone,
    // Also as the first glyph of pair positionings that leave the second glyph where it is,
    // so that a space's place depends on the glyph after it.
    FirstOfPairs,
    // Otherwise (also when a table has too many lookups to search or cannot be read).
    Other,
};

// The lookups of the default features in the face's `table`.
hb_set_t* defaultLookups(hb_face_t* face, hb_tag_t table) {
    hb_set_t* lookups = hb_set_create();
    hb_ot_layout_collect_lookups(face, table, nullptr, nullptr, kDefaultFeatures.data(), lookups);
    return lookups;
}

bool intersects(const hb_set_t* a, const hb_set_t* b) {
    for (hb_codepoint_t glyph = HB_SET_VALUE_INVALID; hb_set_next(a, &glyph);) {
        if (hb_set_has(b, glyph)) {
            return true;
        }
    }
    return false;
}

// Also collects into `changing` the glyphs that the default substitutions may replace and that
// may so become (or stay) a glyph a space before them is set by.
// and into `feeding` the glyphs that may so become or are such a glyph.
SpaceUse spaceUse(hb_face_t* face, hb_codepoint_t space, hb_set_t* changing, hb_set_t* feeding) {
    constexpr std::uint32_t kSingleSubstitution = 1;
    constexpr std::uint32_t kChainedSubstitution = 6;
    constexpr std::uint32_t kSubstitutionExtension = 7;
    constexpr std::uint32_t kSinglePositioning = 1;
    constexpr std::uint32_t kPairPositioning = 2;
    constexpr std::uint32_t kPositioningExtension = 9;
    if (hb_ot_layout_table_get_lookup_count(face, HB_OT_TAG_GSUB) > kMostLookupsSearched ||
        hb_ot_layout_table_get_lookup_count(face, HB_OT_TAG_GPOS) > kMostLookupsSearched) {
        return SpaceUse::Other;
    }
    hb_set_t* forms = hb_set_create();
    hb_set_add(forms, space);
    hb_set_t* before = hb_set_create();
    hb_set_t* input = hb_set_create();
    hb_set_t* after = hb_set_create();
    hb_set_t* output = hb_set_create();
    // The glyphs after a space that kern it or choose its form, and each substitution's input
    // and output glyphs.
    hb_set_t* neighbours = hb_set_create();
    std::vector<std::pair<hb_set_t*, hb_set_t*>> substitutions;
    SpaceUse use = SpaceUse::Alone;
    for (const hb_tag_t tag : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
        hb_set_t* lookups = defaultLookups(face, tag);
        hb_blob_t* blob = hb_face_reference_table(face, tag);
        const TableReader reader(blob);
        const bool substituting = tag == HB_OT_TAG_GSUB;
        for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID;
             use != SpaceUse::Other && hb_set_next(lookups, &lookup);) {
            hb_set_clear(before);
            hb_set_clear(input);
            hb_set_clear(after);
            hb_set_clear(output);
            hb_ot_layout_lookup_collect_glyphs(face, tag, lookup, before, input, after, output);
            if (substituting) {
                substitutions.emplace_back(hb_set_copy(input), hb_set_copy(output));
            }
            if (intersects(forms, before) || intersects(forms, after)) {
                use = SpaceUse::Other;
                continue;
            }
            if (!intersects(forms, input)) {
                continue;
            }
            const auto subtables = lookupSubtables(
                reader, lookup, substituting ? kSubstitutionExtension : kPositioningExtension);
            if (!subtables) {
                use = SpaceUse::Other;
            } else if (substituting && subtables->type == kSingleSubstitution) {
                // A space may become another glyph, whatever stands around it.
                hb_ot_layout_lookup_substitute_closure(face, lookup, forms);
            } else if (substituting && subtables->type == kChainedSubstitution &&
                       betweenNeighbours(reader, subtables->offsets)) {
                // A space may become another glyph by the glyphs just before and after it.
                hb_ot_layout_lookup_substitute_closure(face, lookup, forms);
                hb_set_union(neighbours, after);
                use = SpaceUse::FirstOfPairs;
            } else if (!substituting && subtables->type == kSinglePositioning) {
                continue;
            } else if (!substituting && subtables->type == kPairPositioning) {
                for (const size_t subtable : subtables->offsets) {
                    const auto secondValueFormat = reader.u16(subtable + 6);
                    if (!secondValueFormat || *secondValueFormat != 0) {
                        use = SpaceUse::Other;
                    }
                }
                if (use != SpaceUse::Other) {
                    // The lookup's first and second glyphs together.
                    hb_set_union(neighbours, input);
                    use = SpaceUse::FirstOfPairs;
                }
            } else {
                use = SpaceUse::Other;
            }
        }
        hb_blob_destroy(blob);
        hb_set_destroy(lookups);
    }
    // The glyphs that may become one of the neighbours: the inputs of substitutions whose
    // outputs are, and so on back (a few rounds; what is left after them counts too).
    constexpr int kRounds = 8;
    hb_set_union(feeding, neighbours);
    bool grew = true;
    for (int round = 0; round < kRounds && grew; ++round) {
        grew = false;
        for (const auto& [from, to] : substitutions) {
            if (intersects(to, feeding) && !hb_set_is_subset(from, feeding)) {
                hb_set_union(feeding, from);
                grew = true;
            }
        }
    }
    // Of the glyphs substitutions replace, those feeding the neighbours (all of them when the
    // rounds did not settle it).
    for (const auto& [from, to] : substitutions) {
        hb_set_union(changing, from);
        hb_set_destroy(from);
        hb_set_destroy(to);
    }
    if (grew) {
        // Unsettled: every glyph counts.
        hb_set_invert(feeding);
    } else {
        hb_set_intersect(changing, feeding);
    }
    hb_set_destroy(neighbours);
    hb_set_destroy(before);
    hb_set_destroy(input);
    hb_set_destroy(after);
    hb_set_destroy(output);
    hb_set_destroy(forms);
    return use;
}

} // namespace

FontFace::WordShaping FontFace::wordShaping() const {
    std::call_once(d_->wordShapingOnce, [this] {
        hb_codepoint_t space = 0;
        if (!hb_font_get_nominal_glyph(d_->hbFont, U' ', &space) || space == 0) {
            return;
        }
        hb_face_t* face = d_->hbFace;
        for (const hb_tag_t legacy : {HB_TAG('k', 'e', 'r', 'n'), HB_TAG('k', 'e', 'r', 'x'),
                                      HB_TAG('m', 'o', 'r', 'x'), HB_TAG('m', 'o', 'r', 't')}) {
            if (hasTable(face, legacy)) {
                return;
            }
        }
        if (hb_ot_layout_get_glyph_class(face, space) == HB_OT_LAYOUT_GLYPH_CLASS_MARK) {
            return;
        }
        switch (spaceUse(face, space, d_->spaceChangingGlyphs, d_->spaceSettingGlyphs)) {
        case SpaceUse::Alone:
            d_->wordShaping = WordShaping::Apart;
            break;
        case SpaceUse::FirstOfPairs:
            d_->wordShaping = WordShaping::WithNextCharacter;
            break;
        case SpaceUse::Other:
            break;
        }
    });
    return d_->wordShaping;
}

FontFace::WordShaping FontFace::wordShapingAfterSetting(qint64 units) const {
    if (d_->unitsSet.load(std::memory_order_relaxed) < kUnitsBeforeWords &&
        d_->unitsSet.fetch_add(units, std::memory_order_relaxed) + units < kUnitsBeforeWords) {
        return WordShaping::Whole;
    }
    return wordShaping();
}

FontFace::SpaceBefore FontFace::spaceBefore(std::uint32_t glyph) const {
    wordShaping();
    if (!hb_set_has(d_->spaceSettingGlyphs, glyph)) {
        return SpaceBefore::Untouched;
    }
    return hb_set_has(d_->spaceChangingGlyphs, glyph) ? SpaceBefore::Unknown
                                                      : SpaceBefore::SetByGlyph;
}

const NominalGlyphMap& FontFace::glyphMap() const {
    if (const NominalGlyphMap* map = d_->publishedGlyphMap.load(std::memory_order_acquire)) {
        return *map;
    }
    const std::lock_guard lock(d_->glyphMapMutex);
    if (!d_->glyphMap) {
        d_->glyphMap = std::make_unique<NominalGlyphMap>(d_->hbFont);
        d_->publishedGlyphMap.store(d_->glyphMap.get(), std::memory_order_release);
    }
    return *d_->glyphMap;
}

std::uint32_t FontFace::glyphForCodePoint(char32_t codePoint) const {
    std::uint32_t glyph = 0;
    glyphMap().glyph(codePoint, &glyph);
    return glyph;
}

bool FontFace::covers(char32_t codePoint) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(d_->hbFont, codePoint, &glyph) && glyph != 0;
}

int FontFace::glyphAdvance(std::uint32_t glyph) const {
    return hb_font_get_glyph_h_advance(d_->hbFont, glyph);
}

QPainterPath FontFace::glyphPathInUnits(std::uint32_t glyph) const {
    QPainterPath path;
    hb_font_get_glyph_shape(d_->hbFont, glyph, pathDrawFuncs(), &path);
    return path;
}

hb_font_t* FontFace::hbFont() const {
    return d_->hbFont;
}
hb_font_t* FontFace::shapingFont() const {
    return glyphMap().shapingFont();
}
hb_face_t* FontFace::hbFace() const {
    return d_->hbFace;
}

QRawFont FontFace::rawFont(double pixelSize) const {
    // A QRawFont's font engine keeps glyph caches that are not guarded against other threads,
    // so every thread draws with fonts of its own.
    RawFontCache& cache = RawFontCache::forThisThread();
    const RawFontCache::Key key{d_->id, pixelSize};
    if (const QRawFont* found = cache.find(key)) {
        return *found;
    }
    QByteArray bytes;
    {
        std::lock_guard lock(d_->rawMutex);
        if (d_->rawBytes.isEmpty()) {
            d_->rawBytes = d_->standaloneBytes();
        }
        bytes = d_->rawBytes;
    }
    QRawFont font(bytes, pixelSize, QFont::PreferNoHinting);
    if (font.isValid()) {
        cache.insert(key, font);
    }
    return font;
}

FontDescriptor FontFace::descriptor(double pointSize) const {
    FontDescriptor::FaceDetails details;
    details.family = d_->family;
    details.postScriptName = d_->postScriptName;
    details.style = d_->style;
    details.fullName = d_->fullName;
    details.filePath = d_->filePath;
    details.faceIndex = d_->faceIndex;
    details.weight = d_->weight;
    details.slant = slant();
    details.symbolicTraits = d_->traits;
    details.faceId = d_->id;
    return FontDescriptor::forFace(details, pointSize);
}

} // namespace platform
