// The system-font table: what registration reads from font files, which faces the lookups
// find for a PDF font name or a Chinese, Japanese or Korean collection, and the cache that
// loads a face once. The table lives for the process, so every case uses names of its own.

#include "pdf/fontmap.h"
#include "pdf/PdfContext.h"
#include "tests/pdf/SfntFixture.h"

#include <mupdf/fitz.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fontmaptest {

namespace {

using sfnttest::faceNames;
using sfnttest::NameRecord;
using sfnttest::windowsName;
using Names = std::vector<std::pair<std::string, int>>;

// A real font file, so that entries pointing at it by default can be loaded, whatever name they
// are given.
const std::string kDejaVuPath = fonttest::kDejaVuSans.toStdString();

// The calling thread's clone of the reader's shared context, which has the table's hooks.
fz_context* context() {
    return pdf::threadContext(pdf::sharedContext());
}

// A lookup hands its caller a reference, which has to be dropped once. The drop uses the calling
// thread's own context, as one MuPDF context must not be used by two threads at the same time.
struct FontDrop {
    void operator()(fz_font* font) const { fz_drop_font(context(), font); }
};
using Font = std::unique_ptr<fz_font, FontDrop>;

// A loaded font carries the name the table has for it, so entries that all point at one file can
// be told apart. A null font reads as an empty string, which the case tables use for "no face
// found".
std::string nameOf(const Font& font) {
    return font ? fz_font_name(context(), font.get()) : "";
}

// Collects the reported names with their face indexes, in the order they come. Names reported
// before a failure stay in the list, so a case can expect both names and a non-zero result. The
// path need not exist, as the bytes come from `data`, but it still matters: the capitals and
// collection cases depend on it.
Names scan(const QByteArray& data, const std::string& path, int* result = nullptr) {
    Names names;
    const int scanned = fontmap_scan_bytes(
        reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()), path.c_str(),
        [](const char* name, int index, void* user) {
            // The lambda captures nothing, so that it converts to a plain function pointer; the
            // list travels through `user` instead.
            static_cast<Names*>(user)->emplace_back(name, index);
        },
        &names);
    if (result) {
        *result = scanned;
    }
    return names;
}

fontmap_entry entry(const std::string& name, const std::string& path = kDejaVuPath, int index = 0) {
    // The zeroed struct and the `- 1` below keep both fields terminated, since std::string::copy
    // adds no null byte. A longer name or path would be cut without notice.
    fontmap_entry made{};
    made.index = index;
    name.copy(made.name, sizeof made.name - 1);
    path.copy(made.path, sizeof made.path - 1);
    return made;
}

// Every name gets the same file and face 0, so only the name tells which entry a lookup found.
void install(const std::vector<std::string>& names) {
    std::vector<fontmap_entry> entries;
    for (const std::string& name : names) {
        entries.push_back(entry(name));
    }
    fontmap_install(entries.data(), int(entries.size()));
}

// The table's entry of `name`, or an entry with an empty name.
fontmap_entry exported(const std::string& name) {
    fontmap_entry* entries = nullptr;
    int count = 0;
    // The export is an allocated copy that has to be given back with fontmap_free_export. The
    // wanted entry is copied out by value before that, so it outlives the array.
    fontmap_export(&entries, &count);
    fontmap_entry found{};
    for (int at = 0; at < count; ++at) {
        if (name == entries[at].name) {
            found = entries[at];
        }
    }
    fontmap_free_export(entries);
    return found;
}

// Font files in a temporary directory that goes away with this object. The table keeps their paths
// for longer, so a name registered from here stays taken after its file is gone.
class FontFiles {
public:
    std::string write(const QString& name, const QByteArray& data) const {
        const QString path = dir_.filePath(name);
        // `file` is closed, and its bytes flushed, when it goes out of scope on return, so the
        // caller can open the path at once.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path.toStdString();
    }

private:
    QTemporaryDir dir_;
};

// Serves the cases about names and registration. Those that load a face from a file written here
// build it with sfnttest::realFace instead.
QByteArray faceFile(const QString& family, const QString& style, const QString& postScript) {
    return sfnttest::namedFace(faceNames(family, style, postScript));
}

} // namespace

TEST(FontMapNames, RegistersThePostScriptNameAndTheFamilyWithItsStyle) {
    struct Case {
        const char* what;
        std::vector<NameRecord> records;
        Names expected;
    };
    // One byte more than a name may have: 39 bytes are kept, 40 are skipped.
    const QByteArray longName(40, 'L');
    // The PostScript name comes first, then the family joined to its style by a hyphen, with
    // spaces removed and a regular style left out: "Times New Roman" gives "TimesNewRoman". A
    // family that repeats the PostScript name is not reported twice. The length limit counts the
    // joined name: 30 letters, a hyphen and 9 letters make 40, one too many.
    const std::vector<Case> cases = {
        {"bold Arial",
         faceNames("Arial", "Bold", "Arial-BoldMT"),
         {{"Arial-BoldMT", 0}, {"Arial-Bold", 0}}},
        {"regular Times",
         faceNames("Times New Roman", "Regular", "TimesNewRomanPSMT"),
         {{"TimesNewRomanPSMT", 0}, {"TimesNewRoman", 0}}},
        {"family equal to the PostScript name",
         faceNames("Garamond", "regular", "Garamond"),
         {{"Garamond", 0}}},
        {"a -Roman tail counts as equal",
         faceNames("Baskerville", "Regular", "Baskerville-Roman"),
         {{"Baskerville-Roman", 0}}},
        {"no PostScript name",
         {windowsName(1, "Solo Family"), windowsName(2, "Italic")},
         {{"SoloFamily-Italic", 0}}},
        {"Chinese family in UTF-8",
         {windowsName(1, QStringLiteral("宋体"), sfnttest::kChinesePrc)},
         {{"宋体", 0}}},
        {"each language flushes its own names",
         [] {
             // Two languages in one table: the change from English to Chinese ends the first set
             // of names, so both families are reported, not just one of them.
             std::vector<NameRecord> records = faceNames("SimSun", "Regular", "SimSun");
             records.push_back(windowsName(1, QStringLiteral("宋体"), sfnttest::kChinesePrc));
             return records;
         }(),
         {{"SimSun", 0}, {"宋体", 0}}},
        {"other languages are not read",
         {windowsName(1, "Deutsch", 1031), windowsName(6, "EnglishPS")},
         {{"EnglishPS", 0}}},
        {"the first string of an id wins",
         {windowsName(6, "FirstPS"), windowsName(6, "SecondPS")},
         {{"FirstPS", 0}}},
        {"Unicode platform",
         {{0, 3, sfnttest::kEnglishUs, 6, sfnttest::utf16be("UniPS")}},
         {{"UniPS", 0}}},
        {"Macintosh Roman", {{1, 0, sfnttest::kEnglishUs, 6, "MacRomanPS"}}, {{"MacRomanPS", 0}}},
        {"Macintosh Roman of 40 bytes", {{1, 0, sfnttest::kEnglishUs, 6, longName}}, {}},
        {"an unsupported encoding skips only that string",
         {{3, 2, sfnttest::kEnglishUs, 1, "ab"}, windowsName(6, "KeptPS")},
         {{"KeptPS", 0}}},
        {"odd UTF-16", {{3, 1, sfnttest::kEnglishUs, 6, "abc"}}, {}},
        {"a string of 80 bytes is ignored",
         {{3, 1, sfnttest::kEnglishUs, 6, QByteArray(80, 'A')}, windowsName(6, "AfterLong")},
         {{"AfterLong", 0}}},
        {"a name of 40 bytes is skipped, not cut",
         {windowsName(6, QString(40, 'N')), windowsName(1, QString(39, 'F'))},
         {{std::string(39, 'F'), 0}}},
        {"a family and style of 40 bytes together are skipped",
         faceNames(QString(30, 'F'), QString(9, 'S'), "ShortPS"),
         {{"ShortPS", 0}}},
        {"spaces go after the style is joined",
         faceNames("A B", "Semi Bold", ""),
         {{"AB-SemiBold", 0}}},
    };
    for (const Case& c : cases) {
        int result = -1;
        EXPECT_EQ(scan(sfnttest::namedFace(c.records), "/fonts/face.ttf", &result), c.expected)
            << c.what;
        // Skipped strings are no failure: even a face that yields no name at all returns 0 here.
        EXPECT_EQ(result, 0) << c.what;
    }
}

TEST(FontMapNames, AStringOutsideTheFileIsSkipped) {
    QByteArray table = sfnttest::nameTable({windowsName(6, "Outside"), windowsName(1, "Inside")});
    // The table's header takes 6 bytes, and a record keeps its string offset at its bytes 10 and
    // 11. Setting the high byte makes the offset at least 0x7F00, far beyond this small file. Only
    // that record is lost; "Inside" is still read.
    table[6 + 10] = char(0x7F); // the first string's offset now points past the end
    EXPECT_EQ(scan(sfnttest::face({{"name", table}}), "/fonts/face.ttf"), (Names{{"Inside", 0}}));
}

TEST(FontMapNames, ArialMtInACapitalsFileFailsTheFace) {
    const QByteArray data = faceFile("Arial", "Regular", "ArialMT");
    // Two spellings, since "caps" in the file name is matched without regard to case. The whole
    // face is refused, so its family "Arial" is not reported either; the same bytes under a plain
    // file name give both names.
    for (const std::string path : {"/fonts/ArialCaps.ttf", "/fonts/arial-caps.ttf"}) {
        int result = -1;
        EXPECT_TRUE(scan(data, path, &result).empty()) << path;
        EXPECT_EQ(result, 3) << path;
    }
    EXPECT_EQ(scan(data, "/fonts/Arial.ttf"), (Names{{"ArialMT", 0}, {"Arial", 0}}));
}

TEST(FontMapNames, BrokenFacesFail) {
    const QByteArray good = faceFile("Good", "Regular", "GoodPS");
    QByteArray badVersion = good;
    badVersion[0] = 'X';
    // Only the 12-byte header is kept, and its table count at bytes 4 and 5 is set to 65535, so
    // the directory would run past the end at its very first entry.
    QByteArray manyTables = good.left(12);
    manyTables[4] = char(0xFF);
    manyTables[5] = char(0xFF);
    // 0x4F54544F spells "OTTO", the version tag of OpenType fonts with CFF outlines.
    const QByteArray otto =
        sfnttest::face({{"name", sfnttest::nameTable({windowsName(6, "Cff")})}}, 0, 0x4F54544F);
    const QByteArray nameless = sfnttest::face({{"head", QByteArray(54, '\0')}});
    // The zero tag stands before the name table, so a reader that stops there does not get to it
    // and the face counts as having no names table at all.
    const QByteArray zeroTag = sfnttest::face(
        {{QByteArray(4, '\0'), QByteArray(4, 'x')}, {"name", sfnttest::nameTable({})}});
    struct Case {
        const char* what;
        QByteArray data;
        int result;
        Names names;
    };
    // A missing name table fails with 3, while one that is present but holds no records is a
    // success without names.
    const std::vector<Case> cases = {
        {"empty", {}, 3, {}},
        {"short header", good.left(8), 3, {}},
        {"unknown version", badVersion, 3, {}},
        {"OpenType with CFF outlines", otto, 0, {{"Cff", 0}}},
        {"no name table", nameless, 3, {}},
        {"a zero tag ends the directory", zeroTag, 3, {}},
        {"a table count past the end", manyTables, 3, {}},
        {"a name table without records", sfnttest::namedFace({}), 0, {}},
    };
    for (const Case& c : cases) {
        int result = -1;
        EXPECT_EQ(scan(c.data, "/fonts/face.otf", &result), c.names) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
}

TEST(FontMapNames, RecordsPastTheEndFailAfterTheNamesBefore) {
    // 200 records claimed, three present: the strings read as records of another language
    // flush the English names before the reading runs past the end.
    QByteArray table = sfnttest::nameTable(faceNames("Cut", "Bold", "CutPS-Bold"));
    // The record count is big-endian at bytes 2 and 3, so writing the low byte turns 3 into 200.
    table[3] = char(200);
    int result = -1;
    EXPECT_EQ(scan(sfnttest::face({{"name", table}}), "/fonts/cut.ttf", &result),
              (Names{{"CutPS-Bold", 0}, {"Cut-Bold", 0}}));
    EXPECT_EQ(result, 3);
}

// Checks the index twice: as the scanner reports it for a path with an upper-case ending, and as
// the table stores it after a real file is registered.
TEST(FontMapCollections, FacesRegisterWithTheirIndexes) {
    const QByteArray data = sfnttest::collection({
        {{"name", sfnttest::nameTable({windowsName(6, "ZzCollFace0")})}},
        {{"name", sfnttest::nameTable({windowsName(6, "ZzCollFace1")})}},
        {{"name", sfnttest::nameTable({windowsName(6, "ZzCollFace2")})}},
    });
    EXPECT_EQ(scan(data, "/fonts/three.TTC"),
              (Names{{"ZzCollFace0", 0}, {"ZzCollFace1", 1}, {"ZzCollFace2", 2}}));

    const FontFiles files;
    const std::string path = files.write("three.ttc", data);
    EXPECT_EQ(fontmap_register_file(context(), path.c_str()), 0);
    for (int index = 0; index < 3; ++index) {
        const fontmap_entry found = exported("ZzCollFace" + std::to_string(index));
        EXPECT_EQ(found.index, index);
        EXPECT_EQ(std::string(found.path), path);
    }
}

TEST(FontMapCollections, BrokenCollectionsFail) {
    const std::vector<sfnttest::Table> one = {
        {"name", sfnttest::nameTable({windowsName(6, "BrokenCollA")})}};
    const std::vector<sfnttest::Table> two = {
        {"name", sfnttest::nameTable({windowsName(6, "BrokenCollB")})}};
    // A collection starts with its tag at byte 0, the version at 4 and the face count at 8;
    // four-byte face offsets follow from 12. So byte 5 is the major version, bytes 8 to 11 are the
    // count, and the second face's offset is at 16. Each broken copy below changes just one of
    // these.
    const QByteArray good = sfnttest::collection({one, two});
    QByteArray wrongTag = good;
    wrongTag[0] = 'x';
    QByteArray wrongVersion = good;
    wrongVersion[5] = 3;
    QByteArray hugeCount = good; // the file holds two faces, not four billion
    hugeCount.replace(8, 4, QByteArray(4, char(0xFF)));
    QByteArray badSecond = good; // the second face's offset points past the end
    badSecond.replace(16, 4, QByteArray(4, char(0x7F)));
    QByteArray version2 = good;
    version2[5] = 2;
    struct Case {
        const char* what;
        QByteArray data;
        int result;
        Names names;
    };
    const Names both = {{"BrokenCollA", 0}, {"BrokenCollB", 1}};
    // Faces are reported as they are read, so a failure further on returns 3 but does not take
    // back the names before it. The last case shows that a .ttc path calls for a collection: a
    // face that would do as a .ttf fails here.
    const std::vector<Case> cases = {
        {"version 2", version2, 0, both},
        {"not a collection", wrongTag, 3, {}},
        {"unknown version", wrongVersion, 3, {}},
        {"a face count the file cannot hold", hugeCount, 3, both},
        {"a face past the end", badSecond, 3, {{"BrokenCollA", 0}}},
        {"a single face is no collection", sfnttest::namedFace({windowsName(6, "X")}), 3, {}},
    };
    for (const Case& c : cases) {
        int result = -1;
        EXPECT_EQ(scan(c.data, "/fonts/broken.ttc", &result), c.names) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
}

TEST(FontMapRegistration, ResultsSayWhatHappened) {
    const FontFiles files;
    const std::string good =
        files.write("results.Otf", faceFile("Zz Results", "Regular", "ZzResultsPS"));
    const std::string junk = files.write("junk.ttf", "no font in here");
    // This file and the next hold well-formed faces, so the ending of the path is the only ground
    // for refusing them.
    const std::string notFont = files.write("results.pdf", faceFile("ZzNotFont", "Bold", "ZzNF"));
    const std::string dotless = files.write("results", faceFile("ZzDotless", "Bold", "ZzDL"));
    // The file name alone has 244 characters, short enough for common file systems. Whether the
    // full path reaches 256 depends on the temporary directory, so the check below runs only when
    // it does.
    const std::string longPath =
        files.write(QString(240, 'p') + ".ttf", faceFile("ZzLongPath", "Bold", "ZzLongPathPS"));
    struct Case {
        const char* path;
        int result;
    };
    // The results are 0 for success, 1 for a null or empty path, 2 for an ending that is missing
    // or not a font's, and 3 for a file that cannot be read as a font. The ending is matched
    // without regard to case, as "results.Otf" shows.
    const std::vector<Case> cases = {
        {nullptr, 1},         {"", 1},           {notFont.c_str(), 2},
        {dotless.c_str(), 2}, {junk.c_str(), 3}, {"/no/such/font.ttf", 3},
        {good.c_str(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fontmap_register_file(context(), c.path), c.result) << (c.path ? c.path : "NULL");
    }
    EXPECT_EQ(fontmap_has_name("ZzResultsPS"), 1);
    EXPECT_EQ(fontmap_has_name("ZzResults"), 1);
    EXPECT_EQ(fontmap_has_name("ZzNF"), 0);
    EXPECT_EQ(fontmap_has_name("ZzDL"), 0);
    if (longPath.size() >= 256) { // a path too long for its field registers nothing
        EXPECT_EQ(fontmap_register_file(context(), longPath.c_str()), 3);
        EXPECT_EQ(fontmap_has_name("ZzLongPathPS"), 0);
    }
}

TEST(FontMapRegistration, FacesBeforeABrokenFaceStay) {
    const FontFiles files;
    QByteArray data = sfnttest::collection({
        {{"name", sfnttest::nameTable({windowsName(6, "ZzStaysFace0")})}},
        {{"name", sfnttest::nameTable({windowsName(6, "ZzStaysFace1")})}},
        {{"name", sfnttest::nameTable({windowsName(6, "ZzStaysFace2")})}},
    });
    // The third offset is at 12 + 2 x 4 = 20. Offset 1 lies inside the file but no face starts
    // there. The length is passed explicitly because the bytes begin with zeros, which would
    // otherwise end the string.
    data.replace(20, 4, QByteArray("\x00\x00\x00\x01", 4)); // the third face's offset is wrong
    const std::string path = files.write("stays.ttc", data);
    EXPECT_EQ(fontmap_register_file(context(), path.c_str()), 3);
    EXPECT_EQ(fontmap_has_name("ZzStaysFace0"), 1);
    EXPECT_EQ(fontmap_has_name("ZzStaysFace1"), 1);
    EXPECT_EQ(fontmap_has_name("ZzStaysFace2"), 0);
}

TEST(FontMapRegistration, TheFirstRegistrationOfANameWins) {
    const FontFiles files;
    const std::string first = files.write("first.ttf", faceFile("ZzFirstWins", "Bold", ""));
    const std::string second = files.write("second.ttf", faceFile("ZzFirstWins", "Bold", ""));
    EXPECT_EQ(fontmap_register_file(context(), first.c_str()), 0);
    // A name that is already taken is no error: the call returns 0 and the entry stays as it was.
    // fontmap_install below keeps to the same rule, so both path and index must still be those of
    // the first file.
    EXPECT_EQ(fontmap_register_file(context(), second.c_str()), 0);
    const fontmap_entry installed = entry("ZzFirstWins-Bold", kDejaVuPath, 7);
    fontmap_install(&installed, 1);
    const fontmap_entry kept = exported("ZzFirstWins-Bold");
    EXPECT_EQ(std::string(kept.path), first);
    EXPECT_EQ(kept.index, 0);
}

TEST(FontMapRegistration, InstalledEntriesAreExportedAsCopies) {
    fontmap_entry entries[] = {entry("ZzInstalledA", "/fonts/a.ttc", 2),
                               entry("ZzInstalledB", "/fonts/b.ttf", 0), entry("", "/fonts/c.ttf")};
    fontmap_install(entries, 3);
    // Changing the caller's array after the call must not reach the table, which has to hold a
    // copy. The third entry has an empty name and is left out.
    entries[0].index = 9;
    const fontmap_entry a = exported("ZzInstalledA");
    EXPECT_EQ(a.index, 2);
    EXPECT_EQ(std::string(a.path), "/fonts/a.ttc");
    EXPECT_EQ(fontmap_has_name("ZzInstalledB"), 1);
    EXPECT_EQ(fontmap_has_name(""), 0);
    EXPECT_EQ(fontmap_has_name("ZzNeverInstalled"), 0);
}

TEST(FontMapLookup, PdfNamesFindTheirFaces) {
    install({"Arial-BoldMT", "ZzSongA-Bold", "ZzSongB,Bold", "ZzSongC-Bold", "ZzSongC,Bold",
             "ZzSerif-BoldItalic", "ZzSans-Italic", "ZzComma-Bold", "ZzComma2,Bold", "ZzSpacedFace",
             "ZzPlainFace"});
    struct Case {
        const char* pdfName;
        const char* face; // "" when none is found
    };
    // A style run together with the name is tried with a hyphen and with a comma; "ZzSongCBold"
    // has both to choose from and gets the hyphen. A comma in the PDF name may also stand for a
    // hyphen. A subset prefix is dropped only if it is six capitals and a plus sign. A bold name
    // does not fall back to the plain face: "ZzPlainFaceBold" finds nothing.
    const std::vector<Case> cases = {
        {"Helvetica-Bold", "Arial-BoldMT"},
        {"ZzSongABold", "ZzSongA-Bold"},
        {"ZzSongBBold", "ZzSongB,Bold"},
        {"ZzSongCBold", "ZzSongC-Bold"},
        {"ZzSerifBoldItalic", "ZzSerif-BoldItalic"},
        {"ZzSansItalic", "ZzSans-Italic"},
        {"ZzComma,Bold", "ZzComma-Bold"},
        {"ZzComma2,Bold", "ZzComma2,Bold"},
        {"Zz Spaced Face", "ZzSpacedFace"},
        {"ZzPlainFace", "ZzPlainFace"},
        {"ABCDEF+ZzPlainFace", "ZzPlainFace"},
        {"ABCDEF+ZzComma,Bold", "ZzComma-Bold"},
        {"abcdef+ZzPlainFace", ""},
        {"ABCDE+ZzPlainFace", ""},
        {"ZzPlainFaceBold", ""},
        {"ZzMissing", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const Font font(pdf_load_system_font_by_name(context(), c.pdfName));
        EXPECT_EQ(nameOf(font), c.face) << c.pdfName;
    }
}

TEST(FontMapLookup, AChineseNameInGbkFindsItsUtf8Key) {
    const FontFiles files;
    const std::string path = files.write(
        "song.ttf",
        sfnttest::realFace({windowsName(1, QStringLiteral("Zz宋体"), sfnttest::kChinesePrc)}));
    EXPECT_EQ(fontmap_register_file(context(), path.c_str()), 0);
    EXPECT_EQ(fontmap_has_name("Zz宋体"), 1);
    // The four bytes are the GBK form of the two characters in the registered name. The table's
    // key is UTF-8, so a plain byte comparison would miss it; the font found carries the UTF-8
    // key.
    const Font font(pdf_load_system_font_by_name(context(), "Zz\xCB\xCE\xCC\xE5"));
    EXPECT_EQ(nameOf(font), "Zz宋体");
}

TEST(FontMapLookup, ALoadedFaceIsSharedUntilForgotten) {
    const FontFiles files;
    // Both faces have to be loadable, so the tables of two real faces are packed into one
    // collection. This also shows that the cache tells faces of the same file apart.
    const std::string path = files.write(
        "shared.ttc",
        sfnttest::collection(
            {sfnttest::tablesOf(sfnttest::realFace(faceNames("ZzShared0", "Regular", ""))),
             sfnttest::tablesOf(sfnttest::realFace(faceNames("ZzShared1", "Regular", "")))}));
    EXPECT_EQ(fontmap_register_file(context(), path.c_str()), 0);
    const Font first(pdf_load_system_font_by_name(context(), "ZzShared1"));
    ASSERT_TRUE(first);
    EXPECT_NE(fz_font_ft_face(context(), first.get()), nullptr);
    const Font again(pdf_load_system_font_by_name(context(), "ZzShared1"));
    EXPECT_EQ(again.get(), first.get());
    const Font other(pdf_load_system_font_by_name(context(), "ZzShared0"));
    EXPECT_NE(other.get(), first.get());

    // Forgetting drops the cached face, but `first` and `again` still hold references to it. The
    // old font therefore stays alive and its address cannot be reused, which makes the comparison
    // of pointers below meaningful.
    fontmap_forget_loaded(context(), "ZzShared1");
    const Font reloaded(pdf_load_system_font_by_name(context(), "ZzShared1"));
    ASSERT_TRUE(reloaded);
    EXPECT_NE(reloaded.get(), first.get());
}

TEST(FontMapLookup, ThreadsLookingUpOneFaceShareOneLoad) {
    install({"ZzThreadFace"});
    constexpr int kThreads = 6;
    // Sized before the threads start, so each one writes its own element and no lock is needed.
    // The elements are read only after all threads have been joined.
    std::vector<fz_font*> found(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int at = 0; at < kThreads; ++at) {
        threads.emplace_back([&found, at] {
            fz_font* const font = pdf_load_system_font_by_name(context(), "ZzThreadFace");
            found[size_t(at)] = font;
            // The thread gives its reference back at once. The pointer left in `found` is compared
            // as an address and not used as a font.
            fz_drop_font(context(), font);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const Font cached(pdf_load_system_font_by_name(context(), "ZzThreadFace"));
    for (fz_font* font : found) {
        EXPECT_EQ(font, cached.get());
    }
}

TEST(FontMapLookup, AnEntryWhoseFileIsGoneFindsNothing) {
    // Installing does not look at the file, so the entry goes in; the missing file shows only at
    // the lookup, which must answer null.
    const fontmap_entry gone = entry("ZzGoneFace", "/no/such/gone.ttf");
    fontmap_install(&gone, 1);
    EXPECT_FALSE(Font(pdf_load_system_font_by_name(context(), "ZzGoneFace")));
}

TEST(FontMapLookup, CollectionsFindTheirSubstitutes) {
    install({"MingLiU", "KaiTi_GB2312", "Gulim"});
    struct Case {
        int ordering;
        int serif;
        const char* face;
    };
    // The serif flag takes part in the choice: a GB face is found for 0 but not for 1. The values
    // 4 and -1 lie outside MuPDF's four orderings. The empty answers need the table to hold no
    // face that suits them, so a name installed by another case of this process can break them.
    const std::vector<Case> cases = {
        {FZ_ADOBE_CNS, 1, "MingLiU"},
        {FZ_ADOBE_GB, 0, "KaiTi_GB2312"},
        {FZ_ADOBE_KOREA, 0, "Gulim"},
        {FZ_ADOBE_JAPAN, 0, ""},
        {FZ_ADOBE_GB, 1, ""},
        {4, 1, ""},
        {-1, 0, ""},
    };
    for (const Case& c : cases) {
        const Font font(pdf_load_system_cjk_font(context(), c.ordering, c.serif));
        EXPECT_EQ(nameOf(font), c.face) << c.ordering << " " << c.serif;
    }
}

TEST(FontMapLookup, MuPdfAsksTheTableThroughTheHooks) {
    // The three names cover the three ways an answer comes about: a plain lookup by name, a CJK
    // lookup by name, and the substitute for a collection.
    install({"ZzHookFace", "ZzCjkByName", "DFKaiShu-SB-Estd-BF"});
    EXPECT_EQ(nameOf(Font(fz_load_system_font(context(), "ZzHookFace", 0, 0, 0))), "ZzHookFace");
    EXPECT_FALSE(Font(fz_load_system_font(context(), "ZzHookMissing", 1, 0, 0)));
    EXPECT_EQ(nameOf(Font(fz_load_system_cjk_font(context(), "ZzCjkByName", FZ_ADOBE_CNS, 0))),
              "ZzCjkByName");
    // An unknown CJK name falls back to a face for its collection, here the sans one for CNS,
    // whereas an unknown plain name above finds nothing.
    EXPECT_EQ(nameOf(Font(fz_load_system_cjk_font(context(), "ZzCjkMissing", FZ_ADOBE_CNS, 0))),
              "DFKaiShu-SB-Estd-BF");
}

TEST(FontMapCompare, NamesCompareWithoutCaseAndStyleTails) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // What follows a comma is ignored, so "," equals the empty name. Of the hyphenated tails only
    // "-Roman" is dropped; "-Bold" still makes a different name.
    const std::vector<Case> cases = {
        {"Arial", "arial", true},
        {"Arial", "Arial,Bold", true},
        {"Arial,Bold", "ARIAL", true},
        {"Times", "Times-Roman", true},
        {"times-ROMAN", "Times", true},
        {"Arial", "Arial-Bold", false},
        {"Arial", "Arialx", false},
        {"Arial", "Ariel", false},
        {"TimesNewRoman", "TimesNewRomanPSMT", false},
        {"", "", true},
        {"", ",", true},
    };
    for (const Case& c : cases) {
        // As with strcmp, 0 means equal; the sign of other results is not checked.
        EXPECT_EQ(fontmap_compare_names(c.a, c.b) == 0, c.equal) << c.a << " / " << c.b;
    }
}

TEST(FontMapCharset, ConvertsSkipsAndReports) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        // A std::string with its own length, because the UCS-2LE input contains a zero byte that
        // would end a C string early.
        std::string input;
        size_t outputSize;
        int result;
        std::string output;
    };
    // A success returns the number of bytes written, without the terminator, which still needs
    // room: six bytes of UTF-8 fit into 7 but not into 6. In that case the result is -5 and the
    // output keeps the whole characters that fitted, here the first. Empty input gives -1 and an
    // unknown character set -6. Invalid or incomplete bytes are not errors; they just add nothing
    // to the output.
    const std::vector<Case> cases = {
        {"GBK to UTF-8", "GBK", "UTF-8", "\xCB\xCE\xCC\xE5", 40, 6, "宋体"},
        {"just fits", "GBK", "UTF-8", "\xCB\xCE\xCC\xE5", 7, 6, "宋体"},
        {"one byte short", "GBK", "UTF-8", "\xCB\xCE\xCC\xE5", 6, -5, "宋"},
        {"UCS-2LE", "UCS-2LE", "UTF-8", std::string("A\0\x8B\x5B", 4), 40, 4, "A宋"},
        {"invalid bytes are skipped", "UTF-8", "ISO-8859-1",
         "a\xFF"
         "b\xFE",
         40, 2, "ab"},
        {"an incomplete end stops", "UTF-8", "ISO-8859-1", "ab\xE5\xAE", 40, 2, "ab"},
        {"empty input", "GBK", "UTF-8", "", 40, -1, ""},
        {"unknown set", "NO-SUCH-SET", "UTF-8", "abc", 40, -6, ""},
    };
    for (const Case& c : cases) {
        // Zeroed, so that a call that writes nothing reads as an empty string. The size is the
        // largest outputSize among the cases; a case with a larger one needs a larger buffer.
        char output[40] = {};
        EXPECT_EQ(
            charset_convert(c.from, c.to, output, c.outputSize, c.input.data(), c.input.size()),
            c.result)
            << c.what;
        EXPECT_EQ(std::string(output), c.output) << c.what;
    }
}

} // namespace fontmaptest
