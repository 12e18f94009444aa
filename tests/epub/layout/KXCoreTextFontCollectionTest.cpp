/*
 * Runs the font collection against the installed fonts and against fonts that a temporary book
 * folder supplies through @font-face rules. A loading test writes fixture fonts to disk, turns CSS
 * text into a list of font-face blocks, hands that list and the style sheet's URL to
 * loadLocalFonts, then checks the loaded fonts, the override names and the fonts that descriptors
 * match. The collection, the font registry and the descriptor's override table are shared by the
 * whole process. For that reason the loading tests unload their faces before they end, and
 * override entries outlast the unload until the name map is reset.
 */
#include "epub/layout/KXCoreTextFontCollection.h"

#include "epub/layout/KXCSSStylesheet.h"

#include "platform/text/FontMatcher.h"
#include "platform/text/FontRegistry.h"
#include "tests/text/FontTestFixtures.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace kxcoretextfontcollectiontest {

namespace {

// A book folder with a style sheet in css/ and fonts in fonts/.
class BookFonts {
public:
    // Only fonts/ is made on disk. The css/ folder exists just as part of a URL, since the tests
    // pass the CSS as text and need the URL merely as the base for relative sources.
    BookFonts() { QDir(dir_.path()).mkpath(QStringLiteral("fonts")); }

    // Writes a fixture font under fonts/. The ASSERT inside leaves this helper and not the calling
    // test, so after a failed open the test is marked failed but goes on without the file.
    void addFont(const QString& fileName, const fonttest::FixtureFont& font) {
        QFile file(QDir(dir_.path()).filePath(QStringLiteral("fonts/") + fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray data = fonttest::fixtureFontData(font);
        // The suffix test is case-sensitive and picks the container: web.woff is wrapped as WOFF,
        // while bold.ttf, heavy.TTF and alias.otf get the plain sfnt bytes.
        file.write(fileName.endsWith(QStringLiteral(".woff")) ? fonttest::woffFromSfnt(data)
                                                              : data);
    }
    // A file with a font's name that holds no font, or only the start of one.
    void addBrokenFont(const QString& fileName, const QByteArray& bytes) {
        // The bytes are written exactly as given, so an empty array leaves a file that exists with
        // a length of zero, which is a different case from a missing file.
        QFile file(QDir(dir_.path()).filePath(QStringLiteral("fonts/") + fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Against this base, ../fonts/bold.ttf climbs out of css/ and resolves to fonts/bold.ttf in
    // the book folder.
    QUrl styleSheetUrl() const {
        return QUrl::fromLocalFile(QDir(dir_.path()).filePath(QStringLiteral("css/book.css")));
    }

private:
    // Deletes the folder and its fonts when the BookFonts object goes out of scope, so the object
    // has to live for as long as a test loads from it.
    QTemporaryDir dir_;
};

// The family and PostScript names given here are the ones stored in the font, and the tests mostly
// pair them with a different CSS name. Fields not set here keep the defaults of FixtureFont.
fonttest::FixtureFont fixture(const QString& family, const QString& postScriptName,
                              int weight = 400) {
    fonttest::FixtureFont font;
    font.family = family;
    font.postScriptName = postScriptName;
    font.weight = weight;
    return font;
}

// CSS that yields no font-face information becomes an empty list, so a failed parse shows up as a
// wrong block or font count rather than as a read of an empty optional.
QVariantList fontFaces(const QString& css) {
    return KXCSSStylesheet(css).localFontInfos().value_or(QVariantList());
}

TEST(KXCoreTextFontCollection, DescribesTheInstalledFonts) {
    auto& collection = KXCoreTextFontCollection::availableFontsCollection();
    // Both calls have to return the same object, because the other tests load through one
    // reference and expect that state to be shared.
    EXPECT_EQ(&collection, &KXCoreTextFontCollection::availableFontsCollection());
    EXPECT_FALSE(collection.fontDescriptors().isEmpty());
    QStringList families = collection.fontFamilyNames();
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans")));
    // Sorted by QString's own comparison, which goes by code units and so puts capitals before
    // small letters.
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    // removeDuplicates changes the list and returns how many entries it took out, so 0 means that
    // each family was listed once.
    EXPECT_EQ(families.removeDuplicates(), 0);
}

TEST(KXCoreTextFontCollection, MatchesByFamilyPrefixAndTraits) {
    auto& collection = KXCoreTextFontCollection::availableFontsCollection();
    KXCoreTextFontDescriptor wanted;
    // Differs from the installed "DejaVu Serif" in case and in accents, so the match holds only if
    // both are ignored.
    wanted.setFontFamily(QStringLiteral("déjàvu serif"));
    wanted.setBoldTrait(true);
    wanted.setItalicTrait(true);
    wanted.setPointSize(21);
    const auto match = collection.matchingFontDescriptorForFontDescriptor(wanted);
    ASSERT_TRUE(match);
    EXPECT_TRUE(match->fontFamily().startsWith(QStringLiteral("DejaVu Serif")));
    EXPECT_TRUE(match->boldTrait());
    EXPECT_TRUE(match->italicTrait());
    EXPECT_EQ(match->pointSize(), 21);
    // The cached answer carries the size of each request.
    wanted.setPointSize(9);
    EXPECT_EQ(collection.matchingFontDescriptorForFontDescriptor(wanted)->pointSize(), 9);
    // The collection answers an unknown family with nothing. Falling back to an installed face is
    // left to the descriptor's newMatchingFont.
    wanted.setFontFamily(QStringLiteral("No Such Family"));
    EXPECT_FALSE(collection.matchingFontDescriptorForFontDescriptor(wanted));
}

TEST(KXCoreTextFontCollection, LoadsABooksFontFaces) {
    BookFonts book;
    // None of the four fixtures carries the family name that the CSS gives it, so a match by CSS
    // name has to go through the override entries made while loading. The first two both have
    // weight 700 and will share one CSS family.
    book.addFont(QStringLiteral("bold.ttf"), fixture(QStringLiteral("Zozuru Book Bold"),
                                                     QStringLiteral("ZozuruBook-Bold"), 700));
    book.addFont(QStringLiteral("heavy.TTF"), fixture(QStringLiteral("Zozuru Book Heavy"),
                                                      QStringLiteral("ZozuruBook-Heavy"), 700));
    book.addFont(QStringLiteral("alias.otf"),
                 fixture(QStringLiteral("Zozuru Book Real"), QStringLiteral("ZozuruBook-Real")));
    book.addFont(QStringLiteral("web.woff"),
                 fixture(QStringLiteral("Zozuru Book Web"), QStringLiteral("ZozuruBook-Web")));
    // The rules vary in quoting, in the format hint, in the case of SRC and of the file suffix,
    // and in the container. The last two cannot load: one names a file that was never written and
    // the other has no source.
    const QVariantList blocks = fontFaces(QStringLiteral(R"(
        @font-face { font-family: "BookFace"; font-weight: bold; src: url('../fonts/bold.ttf') format('truetype'); }
        @font-face { font-family: BookFace; font-weight: 700; src: url(../fonts/heavy.TTF); }
        @font-face { font-family: Alias; SRC: url("../fonts/alias.otf"); }
        @font-face { font-family: Web; src: url(../fonts/web.woff); }
        @font-face { font-family: Missing; font-style: italic; src: url(../fonts/missing.ttf); }
        @font-face { font-family: NoSource; }
    )"));
    // The parser keeps all six rules, even the one without a source. Dropping the unusable ones is
    // the work of loadLocalFonts, which is why the next count is 4 and not 6.
    ASSERT_EQ(blocks.size(), 6);

    auto& collection = KXCoreTextFontCollection::availableFontsCollection();
    collection.loadLocalFonts(blocks, book.styleSheetUrl());
    EXPECT_EQ(collection.loadedFonts().size(), 4);
    // Loading leaves two kinds of entry: one from the CSS family to the font's real family,
    // checked here, and one from family, bold and italic to a PostScript name, checked next.
    EXPECT_EQ(
        KXCoreTextFontDescriptor::overrideFontFamilyNameForCSSFontFamilyName(QStringLiteral("Web")),
        QStringLiteral("Zozuru Book Web"));
    EXPECT_EQ(KXCoreTextFontDescriptor::overrideFontNameforFontFamily(QStringLiteral("BookFace"),
                                                                      true, false),
              QStringLiteral("ZozuruBook-Bold"));
    // A weight of 700 is not the word bold.
    EXPECT_EQ(KXCoreTextFontDescriptor::overrideFontNameforFontFamily(QStringLiteral("BookFace"),
                                                                      false, false),
              QStringLiteral("ZozuruBook-Heavy"));
    EXPECT_EQ(KXCoreTextFontDescriptor::overrideFontFamilyNameForCSSFontFamilyName(
                  QStringLiteral("Alias")),
              QStringLiteral("Zozuru Book Real"));
    // Asked for as italic because that is the style its rule declares. A file that did not load
    // must leave no entry that points to a font nobody can find.
    EXPECT_TRUE(KXCoreTextFontDescriptor::overrideFontNameforFontFamily(QStringLiteral("Missing"),
                                                                        false, true)
                    .isEmpty());

    // The fonts match through their entries.
    KXCoreTextFontDescriptor bold;
    // No font is really called BookFace, so this match succeeds only through the bold entry. The
    // alias below does the same through the regular one.
    bold.setFontFamily(QStringLiteral("BookFace"));
    bold.setBoldTrait(true);
    const auto boldFont = bold.newMatchingFont();
    ASSERT_TRUE(boldFont);
    EXPECT_EQ(boldFont->postScriptName(), QStringLiteral("ZozuruBook-Bold"));
    KXCoreTextFontDescriptor alias;
    alias.setFontFamily(QStringLiteral("Alias"));
    const auto aliasFont = alias.newMatchingFont();
    ASSERT_TRUE(aliasFont);
    EXPECT_EQ(aliasFont->postScriptName(), QStringLiteral("ZozuruBook-Real"));

    // Unloading empties the collection's own list and the shared registry alike. The matches above
    // have to come first, while the faces are still registered.
    collection.unloadLocalFonts();
    EXPECT_TRUE(collection.loadedFonts().isEmpty());
    EXPECT_TRUE(platform::FontRegistry::shared().faces().isEmpty());
    // The entries stay until the next reset.
    EXPECT_EQ(KXCoreTextFontDescriptor::overrideFontNameforFontFamily(QStringLiteral("BookFace"),
                                                                      true, false),
              QStringLiteral("ZozuruBook-Bold"));
}

TEST(KXCoreTextFontCollection, FamilyListsTakeTheFirstFamilyThatExists) {
    BookFonts book;
    // One face has a CSS name that differs from its real family and the other has the same name in
    // both places, so the list lookup is tried with and without an alias.
    book.addFont(QStringLiteral("old.woff"), fixture(QStringLiteral("Zozuru Old Standard"),
                                                     QStringLiteral("ZozuruOldStandard")));
    book.addFont(QStringLiteral("same.ttf"),
                 fixture(QStringLiteral("Zozuru Same Name"), QStringLiteral("ZozuruSameName")));
    const QVariantList blocks = fontFaces(QStringLiteral(R"(
        @font-face { font-family: 'OldStandard'; src: url(../fonts/old.woff) format('woff'); }
        @font-face { font-family: 'Zozuru Same Name'; src: url(../fonts/same.ttf); }
    )"));
    auto& collection = KXCoreTextFontCollection::availableFontsCollection();
    collection.loadLocalFonts(blocks, book.styleSheetUrl());
    ASSERT_EQ(collection.loadedFonts().size(), 2);

    // Gives the family that the font matcher substitutes for a name on this machine, or a null
    // string if it has none. Expected values built with it do not depend on which substitutes are
    // installed.
    const auto substitute = [](const char* family) {
        const auto face = platform::FontMatcher::substituteFace(QString::fromUtf8(family));
        return face ? face->familyName() : QString();
    };
    // The first family that can be found wins, and the result is the name as the list wrote it:
    // 'OldStandard' and not "Zozuru Old Standard". In "'No Such Face', 'OldStandard'" the unknown
    // name is skipped, while in "DejaVu Serif, 'OldStandard'" the installed family comes first and
    // hides the book's. Known names without a face of their own, such as Georgia, give their
    // substitute, the generic monospace also sets the flag, and an empty list gives no family.
    const struct {
        const char* list;
        QString family;
        bool monospace;
    } cases[] = {
        {"'OldStandard', serif", QStringLiteral("OldStandard"), false},
        {"\"Zozuru Same Name\", sans-serif", QStringLiteral("Zozuru Same Name"), false},
        {"'No Such Face', 'OldStandard'", QStringLiteral("OldStandard"), false},
        {"DejaVu Serif, 'OldStandard'", QStringLiteral("DejaVu Serif"), false},
        {"'No Such Face', monospace", substitute("monospace"), true},
        {"'Times New Roman', Times, serif", substitute("Times New Roman"), false},
        {"Georgia", substitute("Georgia"), false},
        {"", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const auto chosen = collection.fontFamilyForCSSFontFamilyList(QString::fromUtf8(c.list));
        EXPECT_EQ(chosen.family, c.family);
        EXPECT_EQ(chosen.monospace, c.monospace);
        // Checked for each list on its own, because a substitute taken from the machine could
        // otherwise be a CJK family and still equal the expected value.
        EXPECT_FALSE(chosen.family.contains(QStringLiteral("CJK")));
    }

    // The book's face is the font the chosen family matches.
    KXCoreTextFontDescriptor old;
    // The chosen name is a CSS name, so it must still lead a descriptor to the book's font through
    // the override entries.
    old.setFontFamily(
        collection.fontFamilyForCSSFontFamilyList(QStringLiteral("'OldStandard', serif")).family);
    const auto font = old.newMatchingFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->postScriptName(), QStringLiteral("ZozuruOldStandard"));

    collection.unloadLocalFonts();
    // The unload removes the faces but not the override entries or the matched fonts kept in the
    // cache. Both are cleared here so that the next lookup starts without any trace of the book.
    KXCoreTextFontDescriptor::clearFontCache();
    KXCoreTextFontDescriptor::resetFontNameMapWithNames(std::nullopt);
    // Without the book's faces the list falls through to its generic family.
    EXPECT_EQ(
        collection.fontFamilyForCSSFontFamilyList(QStringLiteral("'OldStandard', serif")).family,
        substitute("serif"));
}

TEST(KXCoreTextFontCollection, LoadsNothingWithoutABaseOrFromElsewhere) {
    BookFonts book;
    book.addFont(QStringLiteral("a.ttf"),
                 fixture(QStringLiteral("Zozuru Book A"), QStringLiteral("ZozuruBook-A")));
    const QVariantList blocks =
        fontFaces(QStringLiteral("@font-face { font-family: A; src: url(../fonts/a.ttf) }"));
    auto& collection = KXCoreTextFontCollection::availableFontsCollection();
    // With an empty base the relative source cannot be resolved to a file, so nothing loads even
    // though the font is there.
    collection.loadLocalFonts(blocks, QUrl());
    EXPECT_TRUE(collection.loadedFonts().isEmpty());
    // The base is valid this time but the source is an absolute http URL, which a book's face may
    // not come from.
    const QVariantList remote = fontFaces(
        QStringLiteral("@font-face { font-family: A; src: url(http://127.0.0.1:9/a.ttf) }"));
    collection.loadLocalFonts(remote, book.styleSheetUrl());
    EXPECT_TRUE(collection.loadedFonts().isEmpty());
    // The first blocks with the right base do load. This shows that the empty results above came
    // from the base and the URL, not from the font or the CSS.
    collection.loadLocalFonts(blocks, book.styleSheetUrl());
    EXPECT_EQ(collection.loadedFonts().size(), 1);
    collection.unloadLocalFonts();
}

TEST(KXCoreTextFontCollection, BrokenFaceFilesAreIgnoredAndTheTextFallsBack) {
    BookFonts book;
    book.addFont(QStringLiteral("good.ttf"),
                 fixture(QStringLiteral("Zozuru Book Good"), QStringLiteral("ZozuruBook-Good")));
    // A valid font is built first and then cut to 40 bytes: the 12-byte sfnt header, one 16-byte
    // table record and 12 bytes of the next. It starts like a font but its tables are gone.
    const QByteArray whole = fonttest::fixtureFontData(
        fixture(QStringLiteral("Zozuru Book Cut"), QStringLiteral("ZozuruBook-Cut")));
    // Four kinds of damage: a cut font, plain text, an empty file, and a right WOFF signature with
    // nothing valid behind it.
    book.addBrokenFont(QStringLiteral("cut.otf"), whole.left(40));
    book.addBrokenFont(QStringLiteral("text.ttf"), QByteArrayLiteral("not a font at all"));
    book.addBrokenFont(QStringLiteral("empty.ttf"), QByteArray());
    book.addBrokenFont(QStringLiteral("web.woff"), QByteArrayLiteral("wOFF broken"));
    const QVariantList blocks = fontFaces(QStringLiteral(R"(
        @font-face { font-family: Cut; src: url(../fonts/cut.otf); }
        @font-face { font-family: Text; font-style: italic; src: url(../fonts/text.ttf); }
        @font-face { font-family: Empty; src: url(../fonts/empty.ttf); }
        @font-face { font-family: Web; src: url(../fonts/web.woff); }
        @font-face { font-family: Good; src: url(../fonts/good.ttf); }
    )"));
    auto& collection = KXCoreTextFontCollection::availableFontsCollection();
    collection.loadLocalFonts(blocks, book.styleSheetUrl());
    // The broken files are passed over; the good face after them is used once registered.
    ASSERT_EQ(collection.loadedFonts().size(), 1);
    EXPECT_EQ(collection.loadedFonts().front()->cgFont()->postScriptName(),
              QStringLiteral("ZozuruBook-Good"));
    KXCoreTextFontDescriptor good;
    good.setFontFamily(QStringLiteral("Good"));
    const auto goodFont = good.newMatchingFont();
    ASSERT_TRUE(goodFont);
    EXPECT_EQ(goodFont->postScriptName(), QStringLiteral("ZozuruBook-Good"));
    // A broken face's family comes to an installed face, as an unknown family does.
    for (const QString& family : {QStringLiteral("Cut"), QStringLiteral("Text")}) {
        // The prefix test below rejects ZozuruBook-Good as well as the broken face's own name, so
        // neither a half-read font nor the book's other face may stand in.
        KXCoreTextFontDescriptor broken;
        broken.setFontFamily(family);
        const auto font = broken.newMatchingFont();
        ASSERT_TRUE(font) << family.toStdString();
        EXPECT_FALSE(font->postScriptName().startsWith(QStringLiteral("ZozuruBook")))
            << family.toStdString();
    }
    collection.unloadLocalFonts();
    EXPECT_TRUE(platform::FontRegistry::shared().faces().isEmpty());
}

namespace {

// The messages logged while `work` runs.
template <typename Work>
QStringList messagesDuring(const Work& work) {
    // Static because Qt takes the handler as a plain function pointer, and a lambda converts to
    // one only if it captures nothing. Calls must therefore not be nested, as they would share
    // this pointer.
    static QStringList* sink = nullptr;
    QStringList messages;
    sink = &messages;
    // While this handler is installed, messages go to the list instead of to the previous handler.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            sink->append(message);
        });
    work();
    // The old handler goes back before sink is cleared; in the other order a message in between
    // would be written through a null pointer.
    qInstallMessageHandler(previous);
    sink = nullptr;
    return messages;
}

} // namespace

TEST(KXCoreTextFontCollection, TheRealFamilyOfABookFaceIsADebugLogLine) {
    // Loading a book's face under another family name writes nothing by default; with the
    // debug level of the fonts category switched on it logs the real family.
    BookFonts book;
    book.addFont(QStringLiteral("logged.ttf"), fixture(QStringLiteral("Zozuru Logged Real"),
                                                       QStringLiteral("ZozuruLogged-Regular")));
    const QVariantList blocks = fontFaces(
        QStringLiteral("@font-face { font-family: Logged; src: url(../fonts/logged.ttf); }"));
    auto& collection = KXCoreTextFontCollection::availableFontsCollection();
    const struct {
        const char* rules;
        bool logged;
    } cases[] = {{"", false}, {"zozuru.epub.fonts.debug=true", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rules);
        // Each call replaces the rules set before, so the empty string in the first case runs with
        // the default levels.
        QLoggingCategory::setFilterRules(QString::fromUtf8(c.rules));
        const QStringList messages =
            messagesDuring([&] { collection.loadLocalFonts(blocks, book.styleSheetUrl()); });
        // Unloads between the cases so that the second one loads the face anew and has a reason to
        // log.
        collection.unloadLocalFonts();
        // QStringList::contains compares whole entries, so one message has to be exactly this
        // text. Other messages are allowed and are printed if the check fails.
        EXPECT_EQ(messages.contains(QStringLiteral("family name Zozuru Logged Real")), c.logged)
            << messages.join(QLatin1Char('|')).toStdString();
    }
    // Filter rules hold for the whole process, so the debug level is switched off again here.
    QLoggingCategory::setFilterRules(QString());
}

TEST(KXCoreTextFontCollection, AFaceWithOneStyleServesEveryStyleOfItsFamily) {
    // The book declares its face regular only, under a family name the face does not have:
    // italic and bold text stays in the book's face (italic slanted, bold thickened) rather
    // than in the system's face.
    BookFonts book;
    book.addFont(QStringLiteral("lone.ttf"),
                 fixture(QStringLiteral("Zozuru Lone Real"), QStringLiteral("ZozuruLone-Regular")));
    // Both properties say normal, so the family has a regular entry and the three other styles
    // have none of their own.
    const QVariantList blocks = fontFaces(QStringLiteral(
        "@font-face { font-family: 'Lone Serif'; font-style: normal; font-weight: normal; "
        "src: url(../fonts/lone.ttf); }"));
    auto& collection = KXCoreTextFontCollection::availableFontsCollection();
    collection.loadLocalFonts(blocks, book.styleSheetUrl());
    ASSERT_EQ(collection.loadedFonts().size(), 1);

    const struct {
        bool bold;
        bool italic;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bold " << c.bold << " italic " << c.italic);
        KXCoreTextFontDescriptor wanted;
        wanted.setFontFamily(QStringLiteral("Lone Serif"));
        wanted.setBoldTrait(c.bold);
        wanted.setItalicTrait(c.italic);
        wanted.setPointSize(17);
        const auto font = wanted.newMatchingFont();
        ASSERT_TRUE(font);
        // The same font is expected in all four cases; a fallback to the system face would show
        // here as another name.
        EXPECT_EQ(font->postScriptName(), QStringLiteral("ZozuruLone-Regular"));
        EXPECT_EQ(font->pointSize(), 17);
        // Slant and thickening are independent: {false, true} gives shear without synthetic bold,
        // {true, false} the reverse, and {true, true} both on one font.
        EXPECT_EQ(font->shear() != 0, c.italic);
        EXPECT_EQ(font->isSyntheticBold(), c.bold);
    }
    collection.unloadLocalFonts();
    // The four matched fonts are held in the cache under "Lone Serif", and unloading the face does
    // not by itself show that they are gone.
    KXCoreTextFontDescriptor::clearFontCache();
}

} // namespace

} // namespace kxcoretextfontcollectiontest
