// The EPUB package: container and package document, spine and chapter cache, language,
// navigation file, style sheets and embedded fonts, position look-ups, and broken books.

#include "src/epub/EPub.h"

#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/ChapterRecord.h"
#include "src/data/Document.h"
#include "src/data/EBookReadProgress.h"
#include "src/epub/ChapterPagesInfo.h"
#include "src/epub/NaviPoint.h"
#include "src/epub/layout/KXCSSStylesheet.h"
#include "src/epub/layout/KXCoreTextFontCollection.h"
#include "tests/epub/model/EPubFixture.h"
#include "tests/text/FontTestFixtures.h"

#include "platform/core/DeviceProfile.h"

#include <gtest/gtest.h>

namespace epubtest {

using namespace epubtest;

namespace {

// Collects the spine paths in reading order, so a single comparison in a test catches a missing,
// extra or misplaced chapter.
QStringList spinePaths(const EPub& epub) {
    QStringList paths;
    for (const auto& chapter : epub.chapterAry()) {
        paths.append(chapter->spinePath());
    }
    return paths;
}

// Builds a pagination in memory for one read style. Each range is a start and a length, so {0, 4}
// covers the four characters of "abc\n". Nothing is saved here; the caller decides whether it goes
// into a chapter's memory.
std::shared_ptr<ChapterPagesInfo> pagination(qint64 type, std::vector<platform::TextRange> ranges,
                                             const QString& text) {
    auto pagesInfo = ChapterPagesInfo::initWithType(type);
    pagesInfo->setPageRanges(std::move(ranges));
    pagesInfo->setAttriStr(std::make_shared<const platform::AttributedString>(text));
    return pagesInfo;
}

} // namespace

// The book is set up but parse() is not called, so the getters show their state before loading:
// length -1, language unknown and no chapters. Language unknown differs from the "other" class,
// which a parsed book without a language element gets.
TEST(EPub, UnpackedFolderIsThePathWithoutItsExtension) {
    BookFolder folder;
    writeSimpleBook(folder, 1);
    // The path names a file beside the folder, ".../books/book.epub", which does not exist on
    // disk. Dropping the extension gives ".../books/book", the folder the fixture wrote.
    const auto fromFile =
        EPub::initWithEPubPath(folder.path() + QStringLiteral(".epub"), storeBook(7), nullptr);
    EXPECT_EQ(fromFile->unzippedDirPath(), folder.path());
    EXPECT_EQ(fromFile->totalLength(), -1);
    EXPECT_EQ(fromFile->languageType(), EPub::kLanguageUnknown);
    EXPECT_TRUE(fromFile->chapterAry().empty());
    // The ID comes from the BookModel that storeBook() filled with 7, not from anything in the
    // folder.
    EXPECT_EQ(fromFile->ebookEntityID(), 7);
}

TEST(EPub, ContainerLeadsToThePackageAndItsFolder) {
    BookFolder folder;
    writeSimpleBook(folder, 3);
    // Declared before the book, because the book is handed a plain pointer to it. Locals are
    // destroyed in reverse order, so the recorder outlives the book.
    LoadRecorder recorder;
    const auto epub = openBook(folder, 7, &recorder);
    // Exactly one report per parse is expected, which is why the recorder counts calls instead of
    // setting a flag.
    EXPECT_EQ(recorder.loaded, 1);
    EXPECT_EQ(recorder.failed, 0);
    EXPECT_TRUE(epub->opfURL().toLocalFile().endsWith(QStringLiteral("/book/OEBPS/content.opf")));
    // The trailing slash matters for relative references: "Text/ch0.xhtml" resolves below OEBPS/
    // with it, while without it URL resolution would replace the OEBPS segment.
    EXPECT_TRUE(epub->ebookBaseURL().toString().endsWith(QStringLiteral("/book/OEBPS/")));
    EXPECT_EQ(spinePaths(*epub),
              QStringList({QStringLiteral("Text/ch0.xhtml"), QStringLiteral("Text/ch1.xhtml"),
                           QStringLiteral("Text/ch2.xhtml")}));
    const auto chapter = epub->chapterWithChapterID(1);
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->itemRef(), QStringLiteral("c1"));
    // At this point the title is the file name from the manifest href, not the "Chapter 1" that
    // the fixture puts in the document's head.
    EXPECT_EQ(chapter->title(), QStringLiteral("ch1.xhtml"));
    EXPECT_TRUE(chapter->html().contains(QStringLiteral("<p>Text</p>")));
    // These compare shared pointers, so the look-ups by item ref, by spine path and by ID must all
    // give the same chapter object, not equal copies.
    EXPECT_EQ(epub->chapterWithItemRef(QStringLiteral("c2")), epub->chapterWithChapterID(2));
    EXPECT_EQ(epub->chapterWithSpinePath(QStringLiteral("Text/ch0.xhtml")),
              epub->chapterWithChapterID(0));
    EXPECT_EQ(epub->chapterIDWithItemRef(QStringLiteral("c2")), 2);
    // A look-up that returns an ID signals a miss with kNotFound, whereas one that returns a
    // chapter gives null, as the next checks show just past both ends of the range 0 to 2.
    EXPECT_EQ(epub->chapterIDWithItemRef(QStringLiteral("nope")), EPub::kNotFound);
    EXPECT_FALSE(epub->chapterWithChapterID(3));
    EXPECT_FALSE(epub->chapterWithChapterID(-1));
    EXPECT_EQ(epub->firstChapterID(), 0);
    // The last valid ID is the chapter count less one, here 3 - 1 = 2.
    EXPECT_EQ(epub->lastValidateChapterIDInBook(), 2);
    // This book has no navigation file, yet chapter 2 still has a play order index, equal to its
    // place in the spine. ID 9 has no chapter and gives kNotFound.
    EXPECT_EQ(epub->playorderIdxWithChapterID(2), 2);
    EXPECT_EQ(epub->playorderIdxWithChapterID(9), EPub::kNotFound);
}

// Runs one book through the three ways of writing the package elements: in the default namespace,
// with the opf: prefix, and in no namespace. Element look-ups must not depend on which form a book
// uses.
TEST(EPub, PackagesWithAndWithoutTheirNamespaces) {
    for (const Namespace ns : {Namespace::Default, Namespace::Prefixed, Namespace::None}) {
        SCOPED_TRACE(int(ns));
        // Each form gets its own folder and its own book ID, 100 to 102. With a shared ID and the
        // same spine count, a later form could be answered from the cached chapter list of an
        // earlier one.
        BookFolder folder(QStringLiteral("ns%1").arg(int(ns)));
        writeSimpleBook(folder, 2);
        Package package = simplePackage(2);
        package.ns = ns;
        // writeSimpleBook() has already written a default package document; this replaces it and
        // keeps the container and the chapters.
        folder.write(QStringLiteral("OEBPS/content.opf"), packageDocument(package));
        const auto epub = openBook(folder, 100 + int(ns));
        EXPECT_EQ(epub->chapterAry().size(), 2u);
        // The fixture's language defaults to "en-US", so this also shows that the dc:language
        // element is found in each form of the package.
        EXPECT_EQ(epub->languageType(), EPub::kLanguageEnglish);
    }
}

// The class is English for "en" with or without a region and in either case, and for the Chinese
// word for English. Other languages and a missing element both give kLanguageOther. The null
// QString makes the fixture leave the element out.
TEST(EPub, LanguageClass) {
    const struct {
        QString language;
        bool dcOnRoot;
        qint32 expected;
    } cases[] = {
        {QStringLiteral("en-US"), false, EPub::kLanguageEnglish},
        {QStringLiteral("EN"), false, EPub::kLanguageEnglish},
        {QStringLiteral("英文"), false, EPub::kLanguageEnglish},
        {QStringLiteral("zh-CN"), false, EPub::kLanguageOther},
        {QString(), false, EPub::kLanguageOther},
        // The Dublin Core prefix declared on the package root only.
        {QStringLiteral("en"), true, EPub::kLanguageEnglish},
        {QStringLiteral("zh-CN"), true, EPub::kLanguageOther},
    };
    // Numbers both the folders, lang0 to lang6, and the book IDs, 200 to 206. It is raised only in
    // the last statement of the loop, so the folder and the ID of one case share a number.
    int n = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.language.toStdString());
        BookFolder folder(QStringLiteral("lang%1").arg(n));
        writeSimpleBook(folder, 1);
        Package package = simplePackage(1);
        package.language = test.language;
        package.dcOnRoot = test.dcOnRoot;
        folder.write(QStringLiteral("OEBPS/content.opf"), packageDocument(package));
        EXPECT_EQ(openBook(folder, 200 + n++)->languageType(), test.expected);
    }
}

// Clearing the href of c2 drops it from the manifest while the spine still names it. The chapter
// is skipped and the indexes close up: c3 becomes chapter 2 and c4 becomes chapter 3, with no gap
// for c2.
TEST(EPub, SpineItemsWithoutAManifestItemAreLeftOut) {
    BookFolder folder;
    writeSimpleBook(folder, 5);
    Package package = simplePackage(5);
    package.items[2].href.clear();
    folder.write(QStringLiteral("OEBPS/content.opf"), packageDocument(package));
    const auto epub = openBook(folder, 7);
    const auto chapters = epub->chapterAry();
    // Must stop the test on a mismatch, because the loop indexes the four expected item refs by
    // chapter position.
    ASSERT_EQ(chapters.size(), 4u);
    const QStringList itemRefs{QStringLiteral("c0"), QStringLiteral("c1"), QStringLiteral("c3"),
                               QStringLiteral("c4")};
    for (size_t i = 0; i < chapters.size(); ++i) {
        EXPECT_EQ(chapters[i]->chapterIndex(), qint64(i));
        EXPECT_EQ(chapters[i]->itemRef(), itemRefs.at(qsizetype(i)));
    }
    // The stored list leaves the skipped item out as well, so a later opening from the cache
    // numbers the chapters the same way.
    EXPECT_EQ(RXDBManager::sharedInstance().chaptersWithEbookEntityID(7).size(), 4u);
}

// The first opening builds the chapter list from the package and stores it; the second takes it
// from the database. The dbID tells them apart: 0 for a freshly built chapter, above 0 for one
// read back from its row.
TEST(EPub, ReopeningTakesTheCachedChapterList) {
    BookFolder folder;
    writeSimpleBook(folder, 5);
    const auto first = openBook(folder, 7);
    ASSERT_EQ(first->chapterAry().size(), 5u);
    EXPECT_EQ(first->chapterAry().front()->dbID(), 0);

    // The manifest changes, the spine count does not: the cached list is used as it is.
    Package package = simplePackage(5);
    package.items[0].href = QStringLiteral("Text/renamed.xhtml");
    // Text/renamed.xhtml does not exist on disk. If the manifest were read again for the chapters,
    // both the spine path and the html check below would fail.
    folder.write(QStringLiteral("OEBPS/content.opf"), packageDocument(package));
    const auto second = openBook(folder, 7);
    const auto chapters = second->chapterAry();
    ASSERT_EQ(chapters.size(), 5u);
    EXPECT_EQ(chapters.front()->spinePath(), QStringLiteral("Text/ch0.xhtml"));
    EXPECT_GT(chapters.front()->dbID(), 0);
    // A cached chapter must be tied to the book that has just been opened. The first book is still
    // alive here, so a link left pointing at it would otherwise go unnoticed.
    EXPECT_EQ(chapters.front()->epubDataSource().get(), second.get());
    EXPECT_TRUE(chapters.front()->html().contains(QStringLiteral("<p>Text</p>")));
}

// Two levels of failure are kept apart. Without a usable container path the load fails with a null
// error text, while a bad package document behind a good container still counts as loaded, with no
// chapters.
TEST(EPub, BrokenBooksFailOrLoadAsTheirPartsAllow) {
    LoadRecorder noContainer;
    BookFolder empty(QStringLiteral("empty"));
    // The BookFolder constructor creates the directory and nothing else, so here the container
    // file itself is missing.
    openBook(empty, 1, &noContainer);
    EXPECT_EQ(noContainer.failed, 1);
    EXPECT_TRUE(noContainer.errorWasNull);
    EXPECT_EQ(noContainer.loaded, 0);

    // Each container exists but yields no usable package path. In the "entities" case &c; would
    // grow to 10 x 10 x 10 = 1000 letters inside the path. The "binary" bytes carry an explicit
    // length of 5, because a plain C string would end at the leading zero byte.
    const struct {
        QString name;
        QByteArray container;
    } unreadableContainers[] = {
        {QStringLiteral("notxml"), QByteArrayLiteral("this is not < xml")},
        {QStringLiteral("nopath"), QByteArrayLiteral("<container><rootfiles/></container>")},
        {QStringLiteral("outside"),
         containerDocument(QStringLiteral("../../../../etc/passwd")).toUtf8()},
        {QStringLiteral("absolute"), containerDocument(QStringLiteral("/etc/passwd")).toUtf8()},
        {QStringLiteral("binary"), QByteArray("\x00\xff\xfe<x", 5)},
        // Entities nested a thousandfold, and one that would read a file of the machine.
        {QStringLiteral("entities"),
         QByteArrayLiteral("<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY a \"aaaaaaaaaa\">"
                           "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                           "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><container>"
                           "<rootfiles><rootfile full-path=\"OEBPS/&c;.opf\"/></rootfiles>"
                           "</container>")},
        {QStringLiteral("external"),
         QByteArrayLiteral("<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY x SYSTEM "
                           "\"file:///etc/hostname\">]><container><rootfiles><rootfile "
                           "full-path=\"&x;\"/></rootfiles></container>")},
    };
    for (const auto& test : unreadableContainers) {
        SCOPED_TRACE(test.name.toStdString());
        BookFolder folder(test.name);
        folder.write(QStringLiteral("META-INF/container.xml"), test.container);
        LoadRecorder recorder;
        // All these cases share book ID 2, which works as long as a failed load stores no chapter
        // list for the next case to pick up.
        const auto epub = openBook(folder, 2, &recorder);
        EXPECT_EQ(recorder.failed, 1);
        EXPECT_EQ(recorder.loaded, 0);
        EXPECT_TRUE(epub->chapterAry().empty());
    }

    // A missing or unparsable package, or an empty spine, loads with no chapters.
    const struct {
        QString name;
        std::optional<QString> package;
    } emptySpines[] = {
        {QStringLiteral("missing"), std::nullopt},
        {QStringLiteral("garbage"), QStringLiteral("<package><metadata>")},
        {QStringLiteral("nospine"), packageDocument(simplePackage(0))},
    };
    // Raised before each use, so the cases open as books 11, 12 and 13 and cannot share cached
    // chapters.
    qint64 id = 10;
    for (const auto& test : emptySpines) {
        SCOPED_TRACE(test.name.toStdString());
        BookFolder folder(test.name);
        folder.container();
        // For nullopt no package is written, and the container then names a file that does not
        // exist.
        if (test.package) {
            folder.write(QStringLiteral("OEBPS/content.opf"), *test.package);
        }
        LoadRecorder recorder;
        const auto epub = openBook(folder, ++id, &recorder);
        EXPECT_EQ(recorder.loaded, 1);
        EXPECT_EQ(recorder.failed, 0);
        EXPECT_TRUE(epub->chapterAry().empty());
        // With no chapters the rule "count less one" gives -1, so callers must check the value
        // before using it as a chapter ID.
        EXPECT_EQ(epub->lastValidateChapterIDInBook(), -1);
        EXPECT_EQ(epub->playorderIdxWithChapterID(0), EPub::kNotFound);
        EXPECT_TRUE(epub->allNaviPoints().empty());
        // An empty book has no total to divide by; the position share is expected to be plain 0.
        EXPECT_EQ(epub->percentInBook(0, 0, 0), 0);
        std::shared_ptr<Chapter> chapter;
        // The index 3 lies in no chapter. The result is -1 and the out parameter stays null, so
        // callers have to test one of the two before using the chapter.
        EXPECT_EQ(epub->paraIdxInChapterFromItisInWholeBook(3, &chapter), -1);
        EXPECT_FALSE(chapter);
    }
}

// A chapter whose file cannot be shown keeps its place in the spine, so the numbering of the
// others does not move. Its html is replaced by one of two fixed headings: broken for a file that
// is there but is not XHTML, missing for one that cannot be found or lies outside the book.
TEST(EPub, ChaptersThatAreNotXHTMLOrLieOutsideShowErrorHeadings) {
    BookFolder folder;
    folder.container();
    Package package;
    package.items = {{QStringLiteral("a"), QStringLiteral("Text/plain.txt")},
                     {QStringLiteral("b"), QStringLiteral("Text/missing.xhtml")},
                     {QStringLiteral("c"), QStringLiteral("../../../../../etc/hostname")},
                     {QStringLiteral("d"), QStringLiteral("Text/binary.xhtml")}};
    package.spine = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                QStringLiteral("d")};
    folder.write(QStringLiteral("OEBPS/content.opf"), packageDocument(package));
    folder.write(QStringLiteral("OEBPS/Text/plain.txt"), QStringLiteral("just words"));
    // The explicit length is needed because the data contains a zero byte, at which a C string
    // would end.
    folder.write(QStringLiteral("OEBPS/Text/binary.xhtml"), QByteArray("\xff\xfe\x00\x01", 4));
    const auto epub = openBook(folder, 7);
    ASSERT_EQ(epub->chapterAry().size(), 4u);
    const QString broken = QString::fromUtf8(Chapter::kBrokenFileHTML);
    const QString missing = QString::fromUtf8(Chapter::kMissingFileHTML);
    EXPECT_EQ(epub->chapterWithChapterID(0)->html(), broken);
    EXPECT_EQ(epub->chapterWithChapterID(1)->html(), missing);
    // The path outside the book gets the same heading as a missing file, so the reader is not told
    // whether something exists there.
    EXPECT_EQ(epub->chapterWithChapterID(2)->html(), missing);
    EXPECT_EQ(epub->chapterWithChapterID(3)->html(), broken);
    // Their styled text shows the heading and paginates like any text.
    const auto text = epub->chapterWithChapterID(1)->pagesInfo()->attriStr();
    // The heading text is "chapter file missing" and comes out of the normal layout, so pages and
    // lengths work for such a chapter without a special case.
    EXPECT_TRUE(text->string().contains(QStringLiteral("章节文件缺失")));
    EXPECT_GT(epub->chapterWithChapterID(1)->length(), 0);
}

// The limit is the unpacked folder itself, tested with direct paths, with "..", through a symbolic
// link and with escaped slashes. The neighbour's file really exists in each case, so a refusal
// cannot be explained by a missing file.
TEST(EPub, FilesOutsideTheUnpackedFolderAreNeverRead) {
    BookFolder folder;
    writeSimpleBook(folder, 1);
    // The name starts with "book", the name of the folder under test. A plain comparison of path
    // beginnings without a separator would take the neighbour for a part of the book.
    BookFolder neighbour(QStringLiteral("book-secret"));
    neighbour.write(QStringLiteral("secret.txt"), QStringLiteral("secret"));
    const auto epub = openBook(folder, 7);
    EXPECT_TRUE(epub->fileContentAtPath(folder.filePath(QStringLiteral("OEBPS/content.opf"))));
    EXPECT_FALSE(epub->fileContentAtPath(neighbour.filePath(QStringLiteral("secret.txt"))));
    // This path starts with the book's own folder and leaves it again through "..", so it has to
    // be normalised before it is compared.
    EXPECT_FALSE(
        epub->fileContentAtPath(folder.filePath(QStringLiteral("../book-secret/secret.txt"))));
    // A missing file inside the folder gives the same empty result as a forbidden one.
    EXPECT_FALSE(epub->fileContentAtPath(folder.filePath(QStringLiteral("OEBPS/none.xhtml"))));
    // The link lies inside the book but its target does not, so the decision has to rest on the
    // resolved target.
    ASSERT_TRUE(QFile::link(neighbour.filePath(QStringLiteral("secret.txt")),
                            folder.filePath(QStringLiteral("OEBPS/link.txt"))));
    EXPECT_FALSE(epub->fileContentAtPath(folder.filePath(QStringLiteral("OEBPS/link.txt"))));
    // Here %2F hides the slashes from URL resolution. Once decoded, the path climbs from OEBPS/
    // through book/ to books/ and names the neighbour's file, so the check has to come after
    // decoding.
    EXPECT_FALSE(epub->resolvedPathInBook(epub->ebookBaseURL(),
                                          QStringLiteral("..%2F..%2Fbook-secret%2Fsecret.txt")));
    // Leaving OEBPS/ is allowed as long as the path stays in the unpacked folder. The base URL is
    // the starting point for references, not the limit.
    EXPECT_TRUE(epub->resolvedPathInBook(epub->ebookBaseURL(),
                                         QStringLiteral("../META-INF/container.xml")));
}

// Hrefs may hold blanks as %20 or as they are. Both forms must find the file with the blank on
// disk, and both must match between manifest, navigation file and look-ups.
TEST(EPub, NamesWithBlanksAndEscapes) {
    BookFolder folder;
    folder.container();
    Package package;
    package.items = {{QStringLiteral("a"), QStringLiteral("Text/Chapter%201.xhtml")},
                     {QStringLiteral("b"), QStringLiteral("Text/Part 2.xhtml")},
                     {QStringLiteral("ncx"), QStringLiteral("toc file.ncx")}};
    package.spine = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    package.toc = QStringLiteral("ncx");
    folder.write(QStringLiteral("OEBPS/content.opf"), packageDocument(package));
    folder.write(QStringLiteral("OEBPS/Text/Chapter 1.xhtml"),
                 chapterDocument(QStringLiteral("One"), QStringLiteral("<p>one</p>")));
    folder.write(QStringLiteral("OEBPS/Text/Part 2.xhtml"),
                 chapterDocument(QStringLiteral("Two"), QStringLiteral("<p>two</p>")));
    folder.write(QStringLiteral("OEBPS/toc file.ncx"),
                 ncxDocument({{QStringLiteral("One"), QStringLiteral("Text/Chapter%201.xhtml"), 1},
                              {QStringLiteral("Two"), QStringLiteral("Text/Part 2.xhtml"), 2}}));
    const auto epub = openBook(folder, 7);
    ASSERT_EQ(epub->chapterAry().size(), 2u);
    const auto second = epub->chapterWithChapterID(1);
    // The manifest has a bare blank here, but the spine path is kept in escaped form, while the
    // title below is the unescaped file name.
    EXPECT_EQ(second->spinePath(), QStringLiteral("Text/Part%202.xhtml"));
    EXPECT_EQ(second->title(), QStringLiteral("Part 2.xhtml"));
    EXPECT_TRUE(epub->chapterWithChapterID(0)->html().contains(QStringLiteral("<p>one</p>")));
    EXPECT_TRUE(second->html().contains(QStringLiteral("<p>two</p>")));
    // Look-ups accept the unescaped form too and bring it to the stored one before comparing.
    EXPECT_EQ(epub->chapterWithSpinePath(QStringLiteral("Text/Part 2.xhtml")), second);
    const auto points = epub->allNaviPoints();
    ASSERT_EQ(points.size(), 2u);
    // The navigation entries use one escaped and one bare target, and each resolves to the chapter
    // object itself.
    EXPECT_EQ(points[0]->chapter(), epub->chapterWithChapterID(0));
    EXPECT_EQ(points[1]->chapter(), second);
    EXPECT_EQ(points[1]->chapterID(), 1);
}

// Covers the three numbers of an entry. The point ID is its place in document order, the level is
// its nesting depth from 0, and the list itself is sorted by play order.
TEST(EPub, NestedNavigationPointsSortedByPlayOrder) {
    BookFolder folder;
    writeSimpleBook(folder, 3);
    Package package = simplePackage(3);
    package.items.push_back({QStringLiteral("ncx"), QStringLiteral("toc.ncx")});
    package.toc = QStringLiteral("ncx");
    folder.write(QStringLiteral("OEBPS/content.opf"), packageDocument(package));
    // Document order differs from play order; one entry points at a file outside the spine.
    folder.write(
        QStringLiteral("OEBPS/toc.ncx"),
        ncxDocument({{QStringLiteral("Part B"),
                      QStringLiteral("Text/ch2.xhtml"),
                      4,
                      {{QStringLiteral("B.1"), QStringLiteral("Text/ch2.xhtml#b1"), 5}}},
                     {QStringLiteral("Part A"),
                      QStringLiteral("Text/ch0.xhtml"),
                      1,
                      {{QStringLiteral("A.1"), QStringLiteral("Text/ch1.xhtml"), 2},
                       {QStringLiteral("Notes"), QStringLiteral("Text/notes.xhtml"), 3}}}}));
    const auto epub = openBook(folder, 7);
    const auto points = epub->allNaviPoints();
    ASSERT_EQ(points.size(), 5u);
    // Part B comes first in the file, so it has point ID 0 and B.1 has 1, followed by Part A, A.1
    // and Notes with 2 to 4. Sorting by play order then moves Part A, ID 2, to the front while the
    // IDs stay as they were.
    const struct {
        QString title;
        qint32 playOrder;
        quint64 level;
        qint64 pointID;
        qint64 chapterID;
    } expected[] = {
        {QStringLiteral("Part A"), 1, 0, 2, 0},
        {QStringLiteral("A.1"), 2, 1, 3, 1},
        {QStringLiteral("Notes"), 3, 1, 4, NaviPoint::kNotFound},
        {QStringLiteral("Part B"), 4, 0, 0, 2},
        {QStringLiteral("B.1"), 5, 1, 1, 2},
    };
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i]->title(), expected[i].title);
        EXPECT_EQ(points[i]->playOrder(), expected[i].playOrder);
        EXPECT_EQ(points[i]->level(), expected[i].level);
        EXPECT_EQ(points[i]->pointID(), expected[i].pointID);
        EXPECT_EQ(points[i]->chapterID(), expected[i].chapterID);
    }
    // Notes points to a file that is not in the spine. The entry stays in the table but leads to
    // no chapter, so callers must ask before jumping to it.
    EXPECT_FALSE(points[2]->hasChapterContent());
    // The fragment is split from the target: "Text/ch2.xhtml#b1" matches chapter 2 by its path and
    // keeps "b1" as the anchor.
    EXPECT_EQ(points[4]->anchorName(), QStringLiteral("b1"));
    // The table is kept.
    EXPECT_EQ(epub->allNaviPoints().front(), points.front());
}

// An EPUB 3 book without an NCX: the navigation document's "toc" list makes the table, nested
// and in document order; other navs (landmarks) and the heading are not entries. With an NCX
// as well, the NCX is read.
TEST(EPub, NavigationDocumentWithoutNCX) {
    BookFolder folder;
    writeSimpleBook(folder, 3);
    // The properties attribute is a list separated by blanks, so "nav" has to be found as one word
    // of "scripted nav". The toc attribute stays unset, which leaves the navigation document as
    // the source of the table.
    Package package = simplePackage(3);
    package.items.push_back(
        {QStringLiteral("nav"), QStringLiteral("nav.xhtml"), QStringLiteral("scripted nav")});
    folder.write(QStringLiteral("OEBPS/content.opf"), packageDocument(package));
    // The markup holds the cases that matter: a landmarks list before the toc list, a label with a
    // line break that must collapse to "Part A", and a span without a link that still becomes an
    // entry and holds a nested one.
    folder.write(
        QStringLiteral("OEBPS/nav.xhtml"),
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
            "xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>N</title></head><body>"
            "<nav epub:type=\"landmarks\"><ol><li><a href=\"Text/ch2.xhtml\">Start</a></li>"
            "</ol></nav>"
            "<nav epub:type=\"toc\" id=\"toc\"><h1>Contents</h1><ol>"
            "<li><a href=\"Text/ch0.xhtml\">Part\n   A</a><ol>"
            "<li><a href=\"Text/ch1.xhtml#s1\">A.1</a></li>"
            "<li><span>Unlinked</span><ol><li><a href=\"Text/ch1.xhtml#s2\">A.1.1</a></li>"
            "</ol></li></ol></li>"
            "<li><a href=\"Text/ch2.xhtml\">Part B</a></li>"
            "</ol></nav></body></html>"));
    const auto epub = openBook(folder, 7);
    const auto points = epub->allNaviPoints();
    ASSERT_EQ(points.size(), 5u);
    // "Unlinked" has no target and so no chapter, but it still counts as a level, which puts A.1.1
    // at level 2.
    const struct {
        QString title;
        quint64 level;
        qint64 chapterID;
    } expected[] = {
        {QStringLiteral("Part A"), 0, 0},
        {QStringLiteral("A.1"), 1, 1},
        {QStringLiteral("Unlinked"), 1, NaviPoint::kNotFound},
        {QStringLiteral("A.1.1"), 2, 1},
        {QStringLiteral("Part B"), 0, 2},
    };
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i]->title(), expected[i].title);
        EXPECT_EQ(points[i]->level(), expected[i].level);
        // A navigation document has no play orders, so they are made from document order: the
        // first entry gets 1, while point IDs start at 0.
        EXPECT_EQ(points[i]->playOrder(), qint32(i + 1));
        EXPECT_EQ(points[i]->pointID(), qint64(i));
        EXPECT_EQ(points[i]->chapterID(), expected[i].chapterID);
    }
    EXPECT_EQ(points[1]->anchorName(), QStringLiteral("s1"));

    // Both: the NCX wins.
    package.items.push_back({QStringLiteral("ncx"), QStringLiteral("toc.ncx")});
    package.toc = QStringLiteral("ncx");
    folder.write(QStringLiteral("OEBPS/content.opf"), packageDocument(package));
    folder.write(QStringLiteral("OEBPS/toc.ncx"),
                 ncxDocument({{QStringLiteral("From NCX"), QStringLiteral("Text/ch0.xhtml"), 1}}));
    // The pointer to the book is a temporary that ends with this statement. The list is a copy,
    // and only the titles of its entries are read afterwards.
    const auto both = openBook(folder, 8)->allNaviPoints();
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both.front()->title(), QStringLiteral("From NCX"));
}

TEST(EPub, WithoutANavigationFileTheTableOfContentsIsEmpty) {
    BookFolder folder;
    writeSimpleBook(folder, 1);
    Package package = simplePackage(1);
    package.items.push_back({QStringLiteral("ncx"), QStringLiteral("toc.ncx")});
    package.toc = QStringLiteral("ncx");
    folder.write(QStringLiteral("OEBPS/content.opf"), packageDocument(package));
    // Named but unreadable, then not named at all.
    const auto unreadable = openBook(folder, 7);
    // The URL comes from the manifest alone. The file is named but was not written, so a set URL
    // does not mean that a table can be read.
    EXPECT_FALSE(unreadable->ncxTocURL().isEmpty());
    EXPECT_TRUE(unreadable->allNaviPoints().empty());
    // Writes the plain package back, without the navigation item and without the toc attribute.
    writeSimpleBook(folder, 1);
    // The same book ID is opened again with an unchanged spine count. The navigation URL still
    // follows the new package, so it is not kept with the cached chapter list.
    EXPECT_TRUE(openBook(folder, 7)->ncxTocURL().isEmpty());
}

// After XML decoding the ID is n'x" and holds both kinds of quote, so neither a single-quoted nor
// a double-quoted literal can carry it as it is. The second navigation item shows whether the
// query picks the right one.
TEST(EPub, TocIdsAreQuotedInTheirQuery) {
    BookFolder folder;
    writeSimpleBook(folder, 1);
    Package package = simplePackage(1);
    package.items.push_back({QStringLiteral("n&apos;x&quot;"), QStringLiteral("toc.ncx")});
    package.items.push_back({QStringLiteral("other"), QStringLiteral("other.ncx")});
    package.toc = QStringLiteral("n&apos;x&quot;");
    folder.write(QStringLiteral("OEBPS/content.opf"), packageDocument(package));
    folder.write(QStringLiteral("OEBPS/toc.ncx"),
                 ncxDocument({{QStringLiteral("One"), QStringLiteral("Text/ch0.xhtml"), 1}}));
    const auto epub = openBook(folder, 7);
    EXPECT_TRUE(epub->ncxTocURL().toLocalFile().endsWith(QStringLiteral("/toc.ncx")));
    EXPECT_EQ(epub->allNaviPoints().size(), 1u);
}

// The suffix goes before the last dot of an entry, so css/x.y.css becomes css/x.y~iphone.css,
// which is used even though the plain file does not exist. Where there is no phone variant, as for
// b.css, the entry itself is read.
TEST(EPub, PhoneStyleSheetsArePreferredOnAPhone) {
    BookFolder folder;
    writeSimpleBook(folder, 1);
    folder.write(QStringLiteral("OEBPS/css/a.css"), QStringLiteral("h1{color:red;}"));
    folder.write(QStringLiteral("OEBPS/css/a~iphone.css"), QStringLiteral("h1{color:blue;}"));
    folder.write(QStringLiteral("OEBPS/css/b.css"), QStringLiteral("h2{color:green;}"));
    folder.write(QStringLiteral("OEBPS/css/x.y~iphone.css"), QStringLiteral("h3{color:gray;}"));
    // The list mixes usable entries with an empty one, a missing file and a path outside the book.
    // The unusable ones are skipped without stopping the rest.
    storeStyleSheets(7, QStringLiteral("[\"css/a.css\", \"\", \"css/missing.css\", \"css/b.css\", "
                                       "\"css/x.y.css\", \"../../../../etc/passwd\"]"));
    const auto epub = openBook(folder, 7);
    // The sheets are joined in list order with nothing between them. Order matters, since in CSS a
    // later rule of equal weight wins.
    EXPECT_EQ(epub->localCSSString(),
              QStringLiteral("h1{color:blue;}h2{color:green;}h3{color:gray;}"));
    // The URL is that of the first sheet after the phone variant has been chosen, not of the entry
    // as listed.
    EXPECT_TRUE(epub->cssUrl().toLocalFile().endsWith(QStringLiteral("OEBPS/css/a~iphone.css")));
    EXPECT_EQ(epub->epubCSSString(), epub->localCSSString());
    EXPECT_FALSE(epub->loadRXReadCSS());
}

TEST(EPub, TabletStyleSheetsAreTheEntriesThemselves) {
    // The profile is shared by the whole process, so it has to be put back at the end or later
    // tests would run as a tablet.
    platform::DeviceProfile::setCurrent(QStringLiteral("tablet"));
    BookFolder folder;
    writeSimpleBook(folder, 1);
    folder.write(QStringLiteral("OEBPS/css/a.css"), QStringLiteral("h1{color:red;}"));
    folder.write(QStringLiteral("OEBPS/css/a~iphone.css"), QStringLiteral("h1{color:blue;}"));
    storeStyleSheets(7, QStringLiteral("[\"css/a.css\"]"));
    const auto epub = openBook(folder, 7);
    EXPECT_EQ(epub->localCSSString(), QStringLiteral("h1{color:red;}"));
    // Note excerpts always take the phone variant.
    EXPECT_EQ(epub->localCSSStringForIPhone(), QStringLiteral("h1{color:blue;}"));
    // Reached even when a check above fails, because EXPECT does not leave the function. An ASSERT
    // placed before this line could skip the reset.
    platform::DeviceProfile::resetCurrent();
}

// Checks when the app's paragraph indent is added to the book's sheet: when the book lists no
// sheets, or when its list contains RXRead.css. A book with just its own sheet decides about
// indents itself.
TEST(EPub, StyleSheetOfTheBook) {
    const struct {
        QString name;
        QString list;
        bool expectsIndent;
        bool expectsBookRule;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("[\"css/book.css\"]"), false, true},
        {QStringLiteral("rxread"), QStringLiteral("[\"css/RXRead.css\", \"css/book.css\"]"), true,
         true},
        {QStringLiteral("none"), QString(), true, false},
        // Not JSON: the text is the one entry.
        {QStringLiteral("single"), QStringLiteral("css/book.css"), false, true},
    };
    // The app's own sheet may indent paragraphs already.
    const auto appSheet = ReaderManager::sharedManager().cssStyleSheet();
    // If the app's sheet already indents "p", an indent is expected in all cases, so the expected
    // value is combined with this flag. A null sheet counts as not indenting.
    const bool appIndents =
        appSheet &&
        appSheet->styles().value(QStringLiteral("p")).contains(QStringLiteral("text-indent"));
    qint64 id = 30;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name.toStdString());
        BookFolder folder(test.name);
        writeSimpleBook(folder, 1);
        // Both files are written in all cases, listed or not. What gets loaded must follow the
        // stored list, not what lies in the folder.
        folder.write(QStringLiteral("OEBPS/css/book.css"), QStringLiteral(".zz-book{color:red;}"));
        folder.write(QStringLiteral("OEBPS/css/RXRead.css"), QStringLiteral(".zz-rx{color:red;}"));
        // A null list means no database row at all, which is the "none" case.
        if (!test.list.isNull()) {
            storeStyleSheets(id, test.list);
        }
        // The ID is raised after use, so the sheets stored just above belong to the book opened
        // here, and the next case starts with a fresh ID.
        const auto epub = openBook(folder, id++);
        const auto sheet = epub->cssStyleSheet();
        ASSERT_TRUE(sheet);
        // The second call returns the same object, so the sheet is built once and then kept by the
        // book.
        EXPECT_EQ(sheet, epub->cssStyleSheet());
        EXPECT_EQ(
            sheet->styles().value(QStringLiteral("p")).contains(QStringLiteral("text-indent")),
            test.expectsIndent || appIndents);
        EXPECT_EQ(sheet->styles().contains(QStringLiteral(".zz-book")), test.expectsBookRule);
        EXPECT_EQ(epub->loadRXReadCSS(), test.name == QStringLiteral("rxread"));
    }
}

// Fonts named by @font-face go into a collection shared by the process. They must be added when
// the book's sheet is built and taken out again with the book, or one book's fonts would remain
// for the next.
TEST(EPub, FontFacesInsideTheBookAreRegisteredForItsLifetime) {
    BookFolder folder;
    writeSimpleBook(folder, 1);
    fonttest::FixtureFont font;
    font.family = QStringLiteral("Zozuru Book Face");
    font.postScriptName = QStringLiteral("ZozuruBookFace");
    folder.write(QStringLiteral("OEBPS/fonts/face.ttf"), fonttest::fixtureFontData(font));
    // The stray font is a valid file beside the book. From OEBPS/css/,
    // "../../../elsewhere/stray.ttf" climbs to books/ and reaches it, so its absence below comes
    // from its place and not from a wrong path.
    BookFolder outside(QStringLiteral("elsewhere"));
    fonttest::FixtureFont stray;
    stray.family = QStringLiteral("Zozuru Stray");
    stray.postScriptName = QStringLiteral("ZozuruStray");
    outside.write(QStringLiteral("stray.ttf"), fonttest::fixtureFontData(stray));
    folder.write(
        QStringLiteral("OEBPS/css/book.css"),
        QStringLiteral("@font-face { font-family: \"Face\"; src: url('../fonts/face.ttf'); }"
                       "@font-face { font-family: \"Stray\"; "
                       "src: url('../../../elsewhere/stray.ttf'); }"
                       "p { font-family: Face; }"));
    storeStyleSheets(7, QStringLiteral("[\"css/book.css\"]"));
    auto& collection = KXCoreTextFontCollection::availableFontsCollection();
    {
        // The book and its sheet live only in this inner block, so its end releases them before
        // the last check.
        const auto epub = openBook(folder, 7);
        const auto sheet = epub->cssStyleSheet();
        EXPECT_FALSE(sheet->localFontInfos());
        const auto loaded = collection.loadedFonts();
        // Stops the test before front() is called on an empty list. A count of 1 also shows that
        // the stray font was refused.
        ASSERT_EQ(loaded.size(), 1);
        EXPECT_EQ(loaded.front()->cgFont()->postScriptName(), QStringLiteral("ZozuruBookFace"));
    }
    // The count is absolute, so the test relies on the collection holding no fonts from elsewhere
    // when it starts.
    EXPECT_TRUE(collection.loadedFonts().isEmpty());
}

// Opens one folder twice, as an imported document and as a store book. The cover path and the
// style sheet list come from the database row, so only the first has them.
TEST(EPub, CoverOfAnImportedDocumentAndItsScaling) {
    BookFolder folder;
    writeSimpleBook(folder, 1);
    folder.write(QStringLiteral("OEBPS/css/book.css"),
                 QStringLiteral(".rx-cover { rx-scale: aspectfill; }"));
    // The row is keyed by document_id and sets no book_id, unlike the rows written by
    // storeStyleSheets().
    RXDBManager::sharedInstance().dbQueue()->inDatabase([](KQDatabase& db) {
        db.executeUpdate(QStringLiteral("INSERT INTO eelocal (document_id, cover_img_path, "
                                        "css_path) VALUES (4, 'images/cover.jpg', "
                                        "'[\"css/book.css\"]')"));
    });
    auto document = std::make_shared<Document>(4);
    auto model = BookModel::initWithDocument(document);
    // An imported document is stored under its negated ID, 4 becoming -4, which keeps it apart
    // from store books with positive IDs.
    ASSERT_EQ(model->ebookIDForDB(), -4);
    // openBook() cannot be used, because it wraps the folder in a store book model.
    const auto imported = EPub::initWithEPubPath(folder.path(), model, nullptr);
    imported->parse();
    // The stored path "images/cover.jpg" is relative to the folder of the package document, hence
    // OEBPS/ in the result. The image was not written, so the URL does not depend on the file
    // being there.
    EXPECT_TRUE(imported->coverImgURL().toLocalFile().endsWith(
        QStringLiteral("/book/OEBPS/images/cover.jpg")));
    // The rule "rx-scale: aspectfill" for .rx-cover gives mode 2; without such a rule the mode is
    // 1, as for the store book below.
    EXPECT_EQ(imported->coverImgContentMode(), 2);

    const auto store = openBook(folder, 7);
    EXPECT_TRUE(store->coverImgURL().isEmpty());
    EXPECT_EQ(store->coverImgContentMode(), 1);
}

TEST(EPub, LocalLinks) {
    BookFolder folder;
    writeSimpleBook(folder, 1);
    const auto epub = openBook(folder, 7);
    // A link is local when its file lies in the unpacked folder or when it is a bare fragment such
    // as "#note". The last case adds "-other" to the folder's name, so a comparison of path
    // beginnings alone would wrongly accept it.
    const struct {
        QUrl url;
        bool local;
    } cases[] = {
        {QUrl::fromLocalFile(folder.filePath(QStringLiteral("OEBPS/Text/ch0.xhtml"))), true},
        {QUrl(QStringLiteral("https://example.com/a.html")), false},
        {QUrl(QStringLiteral("#note")), true},
        {QUrl(QStringLiteral("mailto:")), false},
        {QUrl::fromLocalFile(folder.path() + QStringLiteral("-other/x.html")), false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(epub->isBookLocalURL(test.url), test.local) << test.url.toString().toStdString();
    }
}

TEST(EPub, PositionsAcrossTheBook) {
    BookFolder folder;
    writeSimpleBook(folder, 3);
    Package package = simplePackage(3);
    package.items.push_back({QStringLiteral("ncx"), QStringLiteral("toc.ncx")});
    package.toc = QStringLiteral("ncx");
    folder.write(QStringLiteral("OEBPS/content.opf"), packageDocument(package));
    folder.write(QStringLiteral("OEBPS/toc.ncx"),
                 ncxDocument({{QStringLiteral("First"), QStringLiteral("Text/ch0.xhtml"), 1},
                              {QStringLiteral("Second"), QStringLiteral("Text/ch0.xhtml#s"), 2},
                              {QStringLiteral("Third"), QStringLiteral("Text/ch2.xhtml"), 3}}));
    const auto epub = openBook(folder, 7);
    // The texts below are set for the current read style, since pagination data is held per style
    // and the look-ups work with the current one.
    const qint64 style = ReaderManager::sharedManager().readStyle();
    // Chapter texts of 3 + 4 paragraphs, 1 + ... set directly, with an anchor table.
    const auto c0 = epub->chapterWithChapterID(0);
    const auto c1 = epub->chapterWithChapterID(1);
    const auto c2 = epub->chapterWithChapterID(2);
    // 15 characters in three paragraphs that start at 0, 5 and 10. The anchor "s" set below at 10
    // is therefore the start of the third paragraph.
    c0->chapterPagesInfoWithType(style)->setAttriStr(
        std::make_shared<const platform::AttributedString>(QStringLiteral("aaaa\nbbbb\ncccc\n")));
    c0->chapterPagesInfoWithType(style)->setAnchorPositionsDict({{QStringLiteral("s"), 10}});
    // 8 characters in four paragraphs, starting at 0, 2, 4 and 6.
    c1->chapterPagesInfoWithType(style)->setAttriStr(
        std::make_shared<const platform::AttributedString>(QStringLiteral("a\nb\nc\nd\n")));
    c2->chapterPagesInfoWithType(style)->setAttriStr(
        std::make_shared<const platform::AttributedString>(QStringLiteral("0123456789\n")));
    // The 11 characters of the single paragraph fall on two pages, 0 to 4 and 5 to 10.
    c2->chapterPagesInfoWithType(style)->setPageRanges(
        std::vector<platform::TextRange>{{0, 5}, {5, 6}});

    // Table-of-contents entries and titles of positions.
    EXPECT_FALSE(epub->naviPointWithChapter(0, 0) == nullptr);
    // Two entries point into chapter 0, one at its start and one at anchor position 10. The last
    // entry at or before the position wins, so 3 gives First and 12 gives Second.
    EXPECT_EQ(epub->naviPointWithChapter(0, 3)->title(), QStringLiteral("First"));
    EXPECT_EQ(epub->naviPointWithChapter(0, 12)->title(), QStringLiteral("Second"));
    EXPECT_FALSE(epub->naviPointWithChapter(1, 0));
    EXPECT_EQ(epub->naviTitleOfChapter(c0, 11), QStringLiteral("Second"));
    // Chapter 1 has no entry: its head title.
    EXPECT_EQ(epub->naviTitleOfChapter(c1, 0), QStringLiteral("Chapter 1"));

    // Whole-book paragraph indexes: the stored counts are 3, 4 and 1.
    std::shared_ptr<Chapter> chapter;
    // Chapter 0 takes indexes 0 to 2, so 5 - 3 = 2 lies in chapter 1. Likewise 7 - 3 - 4 = 0 is
    // the start of chapter 2, and 50, past the total of 8, ends in the last chapter instead of
    // failing.
    EXPECT_EQ(epub->paraIdxInChapterFromItisInWholeBook(5, &chapter), 2);
    EXPECT_EQ(chapter, c1);
    EXPECT_EQ(epub->paraIdxInChapterFromItisInWholeBook(7, &chapter), 0);
    EXPECT_EQ(chapter, c2);
    EXPECT_EQ(epub->paraIdxInChapterFromItisInWholeBook(50, &chapter), 0);
    EXPECT_EQ(chapter, c2);
    // The count of chapter 1 is now in the database, so the look-ups above also leave the
    // paragraph counts stored for later.
    EXPECT_EQ(RXDBManager::sharedInstance().savedChapterParasCount(c1->record(), 7), 4);

    EBookReadProgress progress;
    // No chapter is set, so 4 is taken as an index in the whole book. The update rewrites the
    // object in place: 4 - 3 = 1, the second paragraph of c1.
    progress.setParaIdx(4);
    EXPECT_TRUE(epub->updateReadProgress(progress));
    EXPECT_EQ(progress.chapterItemRef(), QStringLiteral("c1"));
    EXPECT_EQ(progress.paraIdx(), 1);

    // Percentages: the position's share of the book, and exactly 1 on the last page.
    EXPECT_DOUBLE_EQ(epub->percentInBook(1, 2, 0), 1.0 / 3 + (4.0 / 8) / 3);
    // Offset 6 lies on the last page, which starts at 5, so the result is 1 and not the plain
    // share of 6/11. Offset 1 below is on the first page and gets its plain share, about 0.697.
    EXPECT_DOUBLE_EQ(epub->percentInBook(2, 0, 6), 1.0);
    EXPECT_DOUBLE_EQ(epub->percentInBook(2, 0, 1), 2.0 / 3 + (1.0 / 11) / 3);
}

TEST(EPub, PaginationStateAndFreeingFarPaginations) {
    BookFolder folder;
    writeSimpleBook(folder, 10);
    const auto epub = openBook(folder, 7);
    const qint64 style = ReaderManager::sharedManager().readStyle();
    // Nothing is paginated yet, so both questions report unfinished work. They turn around
    // together once each chapter has a complete pagination for the current style.
    EXPECT_TRUE(epub->hasUncalculatedChapters(style));
    EXPECT_FALSE(epub->hasCompletePagesInfoCalculation());
    for (const auto& chapter : epub->chapterAry()) {
        auto pagesInfo = chapter->chapterPagesInfoWithType(style);
        pagesInfo->setAttriStr(
            std::make_shared<const platform::AttributedString>(QStringLiteral("abc\n")));
        // One page of 4 characters covers the whole text "abc\n", which makes the pagination
        // complete.
        pagesInfo->setPageRanges(std::vector<platform::TextRange>{{0, 4}});
        chapter->savePagesInfo(pagesInfo);
    }
    EXPECT_FALSE(epub->hasUncalculatedChapters(style));
    EXPECT_TRUE(epub->hasCompletePagesInfoCalculation());
    // The state belongs to one style; finished pages for the current style say nothing about
    // another.
    EXPECT_TRUE(epub->hasUncalculatedChapters(style + 1));

    // Chapter 8 holds an unfinished pagination: it stays.
    epub->chapterWithChapterID(8)->chapterPagesInfoWithType(style)->setPageRanges(
        std::vector<platform::TextRange>{{0, 2}});
    // Keeps chapter 5 and one neighbour on each side, 4 to 6. Chapter 8 lies outside but has pages
    // for only 2 of its 4 characters, so dropping it would lose work in progress.
    epub->unloadChapterPagesInfoExcept(5, 1);
    for (qint64 i = 0; i < 10; ++i) {
        const bool kept = (i >= 4 && i <= 6) || i == 8;
        // This asks about memory only; the finished paginations of the dropped chapters were saved
        // in the loop above.
        EXPECT_EQ(epub->chapterWithChapterID(i)->hasLoadPagesInfoInMemory(style), kept) << i;
    }
}

// With a centre of 0 and no neighbours, chapter 1 would be outside the kept range. In a book this
// small nothing is dropped at all, unlike in the ten-chapter book above.
TEST(EPub, FewChaptersKeepTheirPaginations) {
    BookFolder folder;
    writeSimpleBook(folder, 2);
    const auto epub = openBook(folder, 7);
    const qint64 style = ReaderManager::sharedManager().readStyle();
    for (const auto& chapter : epub->chapterAry()) {
        chapter->setPagesInfoIntoMemory(pagination(style, {{0, 4}}, QStringLiteral("abc\n")));
    }
    epub->unloadChapterPagesInfoExcept(0, 0);
    EXPECT_TRUE(epub->chapterWithChapterID(1)->hasLoadPagesInfoInMemory(style));
}

// The book's rule for "p" sets only the indent. It must be merged with the block behaviour of
// paragraphs and not replace it, or "one" and "two" would run together on one line.
TEST(EPub, BookParagraphRulesKeepParagraphsApart) {
    BookFolder folder;
    writeSimpleBook(folder, 1, QStringLiteral("<p>one</p><p>two</p><div>three</div>"));
    folder.write(QStringLiteral("OEBPS/css/book.css"), QStringLiteral("p { text-indent: 0; }"));
    storeStyleSheets(7, QStringLiteral("[\"css/book.css\"]"));
    const auto epub = openBook(folder, 7);
    const QString text = epub->chapterWithChapterID(0)->pagesInfo()->attriStr()->string();
    EXPECT_TRUE(text.contains(QStringLiteral("one\ntwo\nthree"))) << text.toStdString();
}

} // namespace epubtest
