/*
 * Checks the two halves of an unpacking job: turning an archive into a folder, and reading the
 * package in that folder into the database. The first half goes through the static unzipArchive,
 * which either leaves a complete folder or none, and can announce a first chapter while the rest
 * is still being written. The second half sets an already unpacked folder on an operation and
 * calls parseEpubInfo, whose results are read back from the eelocal or document row. The last
 * tests call the static query helpers on parsed package trees, with no folder or database
 * involved; their namespace map has to be built from the same tree first. Both halves place their
 * files below one work folder.
 */
#include "src/download/AsyUnzipEpubOperation.h"

#include "tests/data/DataTestSupport.h"
#include "tests/download/ZipFixture.h"
#include "tests/support/TestEnvironment.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "src/download/EpubUnZipperManager.h"
#include "src/epub/UnpackingFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <sys/stat.h>

#include <thread>

namespace asyunzipepuboperationtest {

using namespace ziptest;

namespace {

// Builds a path without creating anything. An empty name gives the work folder itself, ending in a
// slash, which is how the cleanup of unfinished folders is started further down.
QString work(const QString& name) {
    return platform::Paths::home() + QStringLiteral("/work/") + name;
}

// ---- Unpacking an archive ----

TEST(AsyUnzipEpubOperation, UnpacksFilesAndFolders) {
    const QString archive = work(QStringLiteral("book.zip"));
    // The entry "empty/" ends in a slash and stands for a folder. There is no entry for "a" or
    // "a/b", so the unpacker has to create the parents of c.txt by itself.
    ASSERT_TRUE(writeZip(archive, {{"mimetype", "application/epub+zip"},
                                   {"empty/", {}},
                                   {"a/b/c.txt", "deep"},
                                   {"name with blank.txt", "blank"},
                                   {"中文.txt", "utf8 name"}}));
    const QString folder = work(QStringLiteral("book"));
    ASSERT_TRUE(AsyUnzipEpubOperation::unzipArchive(archive, folder));
    EXPECT_EQ(readAll(folder + QStringLiteral("/mimetype")), "application/epub+zip");
    EXPECT_EQ(readAll(folder + QStringLiteral("/a/b/c.txt")), "deep");
    EXPECT_EQ(readAll(folder + QStringLiteral("/name with blank.txt")), "blank");
    EXPECT_EQ(readAll(folder + QStringLiteral("/中文.txt")), "utf8 name");
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/empty")).isDir());
    // The .unzipping path beside the folder belongs to work in progress, so a finished run has to
    // leave none behind, just as the failing runs below do.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".unzipping")));
}

TEST(AsyUnzipEpubOperation, ReplacesWhatTheFolderHeldBefore) {
    const QString archive = work(QStringLiteral("book.zip"));
    ASSERT_TRUE(writeZip(archive, {{"new.txt", "new"}}));
    const QString folder = work(QStringLiteral("book"));
    // The stale file is in no archive entry, so it can only vanish if the old folder is replaced
    // as a whole rather than written over.
    writeFile(folder + QStringLiteral("/stale.txt"), "stale");
    ASSERT_TRUE(AsyUnzipEpubOperation::unzipArchive(archive, folder));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/stale.txt")));
    EXPECT_EQ(readAll(folder + QStringLiteral("/new.txt")), "new");
}

// Every refused archive leaves neither the folder nor anything outside it.
TEST(AsyUnzipEpubOperation, RefusesEntriesThatLeaveTheFolder) {
    const struct {
        const char* label;
        Entry entry;
    } cases[] = {
        {"parent", {"../escaped.txt", "x"}},
        {"deep parent", {"a/../../escaped.txt", "x"}},
        {"absolute", {"/tmp/zozuru-escaped.txt", "x"}},
        {"drive letter", {"C:/escaped.txt", "x"}},
        {"backslash parent", {"..\\escaped.txt", "x"}},
        {"symbolic link", {"link", "/etc/passwd", true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString root = work(QString::fromLatin1(c.label));
        const QString archive = root + QStringLiteral("/in.zip");
        // The refused entry sits between two good ones, so a refusal also has to take back or hold
        // back first.txt, which is fine by itself.
        ASSERT_TRUE(writeZip(archive, {{"first.txt", "ok"}, c.entry, {"last.txt", "ok"}}));
        // The target lies two levels below root so that an escape has somewhere to land: from
        // out/book, "../escaped.txt" and "a/../../escaped.txt" both end at out/escaped.txt. The
        // check on root/escaped.txt covers one level more.
        const QString folder = root + QStringLiteral("/out/book");
        EXPECT_FALSE(AsyUnzipEpubOperation::unzipArchive(archive, folder));
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".unzipping")));
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/out/escaped.txt")));
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/escaped.txt")));
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/zozuru-escaped.txt")));
}

TEST(AsyUnzipEpubOperation, ArchiveThatFailsMidwayLeavesNoFolder) {
    const QString archive = work(QStringLiteral("broken.zip"));
    const QByteArray big(200000, 'x');
    ASSERT_TRUE(writeZip(archive, {{"first.txt", "ok"}, {"big.txt", big}, {"last.txt", "ok"}}));
    // The search finds the name in the entry's local header, which comes before the directory at
    // the end of the archive. The name is 7 bytes long, so an offset of 40 starts 33 bytes past
    // its end, inside the compressed data.
    QByteArray bytes = readAll(archive);
    // Damage the compressed data of the second entry, so its CRC check fails.
    const qsizetype at = bytes.indexOf("big.txt") + 40;
    // XOR with a value other than zero changes each byte it touches, so none of the 20 can stay as
    // it was by chance. The size check keeps the loop inside the array.
    for (qsizetype i = at; i < at + 20 && i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    }
    writeFile(archive, bytes);
    const QString folder = work(QStringLiteral("book"));
    EXPECT_FALSE(AsyUnzipEpubOperation::unzipArchive(archive, folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".unzipping")));
}

TEST(AsyUnzipEpubOperation, NotAnArchiveAndMissingArchiveFail) {
    const QString folder = work(QStringLiteral("book"));
    EXPECT_FALSE(AsyUnzipEpubOperation::unzipArchive(work(QStringLiteral("missing.zip")), folder));
    const QString text = work(QStringLiteral("text.zip"));
    writeFile(text, "this is not a zip archive at all");
    EXPECT_FALSE(AsyUnzipEpubOperation::unzipArchive(text, folder));
    const QString truncated = work(QStringLiteral("truncated.zip"));
    ASSERT_TRUE(writeZip(truncated, epubEntries()));
    // The first 60 bytes still begin like an archive, but the directory that a zip file keeps at
    // its end is cut off. This differs from the text file above, which has no zip structure at
    // all.
    writeFile(truncated, readAll(truncated).left(60));
    EXPECT_FALSE(AsyUnzipEpubOperation::unzipArchive(truncated, folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(AsyUnzipEpubOperation, RefusesArchivesLargerThanTheLimit) {
    const QString archive = work(QStringLiteral("bomb.zip"));
    // Compresses to almost nothing, unpacks to 300,000 bytes.
    ASSERT_TRUE(writeZip(archive,
                         {{"a.txt", QByteArray(100000, 'a')}, {"b.txt", QByteArray(200000, 'b')}}));
    const QString folder = work(QStringLiteral("book"));
    // Neither file alone passes 250,000 bytes, but together they make 100,000 + 200,000 = 300,000,
    // so the limit applies to the sum over the archive.
    EXPECT_FALSE(AsyUnzipEpubOperation::unzipArchive(archive, folder, {}, 250000));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".unzipping")));
    // The limit is inclusive: a total of exactly 300,000 bytes is accepted. The same archive and
    // folder are used again, so the refusal above must leave nothing that blocks a later run.
    EXPECT_TRUE(AsyUnzipEpubOperation::unzipArchive(archive, folder, {}, 300000));
}

// Archives refused from their headers alone: nothing is unpacked (the cancellation check,
// asked before each entry is written, is never reached) and no folder is left.
TEST(AsyUnzipEpubOperation, RefusesImplausibleArchivesBeforeWriting) {
    // Bytes that hardly compress, the same on each run because the seed is fixed. The 32-bit state
    // wraps round, which is defined for unsigned types, and the top byte is taken because the low
    // bits of such a generator repeat after short cycles. The first state is 7 * 1664525 +
    // 1013904223 = 1025555898, whose top byte is 61.
    const QByteArray noise = [] {
        QByteArray bytes(6 * 1024 * 1024, Qt::Uninitialized);
        quint32 state = 7;
        for (char& byte : bytes) {
            state = state * 1664525u + 1013904223u;
            byte = char(state >> 24);
        }
        return bytes;
    }();
    // The archives are written while this table is being filled, so they all exist before the loop
    // starts, and "written" carries the outcome to the assertion there. In the first case the
    // ratio is 2^30 / 1024 = 1048576. In the second it is only 3, but 3 MB is more than the 2 MB
    // ceiling given as the last value.
    const struct {
        const char* label;
        QString archive;
        bool written;
        // Cases that give no limit of their own get the normal one, so their refusal cannot come
        // from a small ceiling.
        qint64 maxBytes = AsyUnzipEpubOperation::kMaxUnpackedBytes;
    } cases[] = {
        // A gigabyte declared for a kilobyte of data (ratio over 1000 on an entry over 1 MB).
        {"bomb", work(QStringLiteral("ratio.zip")),
         writeRawEntryZip(work(QStringLiteral("ratio.zip")), "big.txt", noise.left(1024),
                          quint64(1) << 30)},
        // Plausible ratio, but more than the ceiling in all.
        {"over the ceiling", work(QStringLiteral("ceiling.zip")),
         writeRawEntryZip(work(QStringLiteral("ceiling.zip")), "big.txt", noise.left(1024 * 1024),
                          3 * 1024 * 1024),
         2 * 1024 * 1024},
        // The same name twice (also spelt with a backslash): the last copy would win.
        {"duplicate", work(QStringLiteral("duplicate.zip")),
         writeZip(work(QStringLiteral("duplicate.zip")),
                  {{"a/c.txt", "first"}, {"b.txt", "b"}, {"a/c.txt", "second"}})},
        {"duplicate spelt with a backslash", work(QStringLiteral("backslash.zip")),
         writeZip(work(QStringLiteral("backslash.zip")),
                  {{"a/c.txt", "first"}, {"a\\c.txt", "x"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(c.written);
        const QString folder = work(QStringLiteral("book"));
        int asked = 0;
        // The callback counts its calls and answers false, since the count goes up from 0 and is
        // not below it. A false result therefore comes from the refusal and not from a
        // cancellation.
        EXPECT_FALSE(AsyUnzipEpubOperation::unzipArchive(
            c.archive, folder, [&] { return ++asked < 0; }, c.maxBytes));
        EXPECT_EQ(asked, 0);
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".unzipping")));
    }
    // A large entry that compresses well within the ratio unpacks.
    const QString archive = work(QStringLiteral("fine.zip"));
    // Folding the noise onto 26 letters leaves about 4.7 bits of information in each 8-bit byte,
    // so the entry shrinks to little more than half. That is a real compression on an entry over 1
    // MB, yet far below the ratio that is refused.
    QByteArray letters = noise.left(2 * 1024 * 1024);
    for (char& byte : letters) {
        byte = char('a' + quint8(byte) % 26);
    }
    ASSERT_TRUE(writeZip(archive, {{"text.txt", letters}, {"noise.bin", noise.left(1024 * 1024)}}));
    // The shift is done in 64 bits because 4 << 30 = 4294967296 does not fit a 32-bit int.
    EXPECT_EQ(AsyUnzipEpubOperation::kMaxUnpackedBytes, qint64(4) << 30);
    EXPECT_TRUE(AsyUnzipEpubOperation::unzipArchive(archive, work(QStringLiteral("fine"))));
}

TEST(AsyUnzipEpubOperation, CancellationStopsAndCleansUp) {
    const QString archive = work(QStringLiteral("book.zip"));
    ASSERT_TRUE(writeZip(archive, epubEntries()));
    const QString folder = work(QStringLiteral("book"));
    int asked = 0;
    // The first two questions are answered with false and the third with true, so the stop comes
    // in the middle of the work, when there is already something to clean up.
    EXPECT_FALSE(AsyUnzipEpubOperation::unzipArchive(archive, folder, [&] { return ++asked > 2; }));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".unzipping")));
}

// A book whose first chapter is wanted early: the package, style sheet, documents and the
// first chapter's picture come first, in the folder under its own name, while a mark beside it
// says it is unfinished and the other pictures are still to come; a reader waiting for one of
// those gets it once it is there.
TEST(AsyUnzipEpubOperation, FirstChapterIsInPlaceBeforeTheRest) {
    const QString archive = work(QStringLiteral("early.epub"));
    const QByteArray picture(64 * 1024, 'p');
    // The order of the entries works against the wanted result: late.png comes before first.png,
    // chapter 2 before chapter 1, and the package and container come last. What is needed first
    // can therefore only be learnt from the spine and from the links inside the first chapter, not
    // from the order in the archive.
    ASSERT_TRUE(writeZip(
        archive,
        {{"mimetype", "application/epub+zip"},
         {"OEBPS/images/late.png", picture},
         {"OEBPS/images/first.png", picture},
         {"OEBPS/chapter2.xhtml", "<html><body><img src=\"images/late.png\"/></body></html>"},
         {"OEBPS/chapter1.xhtml", "<html><head><link rel=\"stylesheet\" href=\"style.css\"/></head>"
                                  "<body><p>One</p><img src=\"images/first.png\"/></body></html>"},
         {"OEBPS/style.css", "p { margin: 0 }"},
         {"OEBPS/content.opf",
          "<package xmlns=\"http://www.idpf.org/2007/opf\"><manifest>"
          "<item id=\"c1\" href=\"chapter1.xhtml\" media-type=\"application/xhtml+xml\"/>"
          "<item id=\"c2\" href=\"chapter2.xhtml\" media-type=\"application/xhtml+xml\"/>"
          "<item id=\"s\" href=\"style.css\" media-type=\"text/css\"/>"
          "<item id=\"p1\" href=\"images/first.png\" media-type=\"image/png\"/>"
          "<item id=\"p2\" href=\"images/late.png\" media-type=\"image/png\"/>"
          "</manifest><spine><itemref idref=\"c1\"/><itemref idref=\"c2\"/></spine></package>"},
         {"META-INF/container.xml",
          "<container><rootfiles><rootfile full-path=\"OEBPS/content.opf\"/></rootfiles>"
          "</container>"}}));
    const QString folder = work(QStringLiteral("early"));
    const QString late = folder + QStringLiteral("/OEBPS/images/late.png");
    int called = 0;
    // The thread is declared out here because the callback starts it, while it has to outlive the
    // callback and be joined after the unpacking has ended.
    std::thread reader;
    bool readerSawLate = false;
    ASSERT_TRUE(AsyUnzipEpubOperation::unzipArchive(
        archive, folder, {}, AsyUnzipEpubOperation::kMaxUnpackedBytes, [&] {
            ++called;
            for (const char* name :
                 {"/mimetype", "/META-INF/container.xml", "/OEBPS/content.opf", "/OEBPS/style.css",
                  "/OEBPS/chapter1.xhtml", "/OEBPS/chapter2.xhtml", "/OEBPS/images/first.png"}) {
                EXPECT_TRUE(QFileInfo::exists(folder + QLatin1String(name))) << name;
            }
            // These checks describe the state halfway. The folder already has its final name, so
            // the folder's existence alone does not mean that a book is complete; the .unfinished
            // mark and isPending tell the difference.
            EXPECT_FALSE(QFileInfo::exists(late));
            EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral(".unfinished")));
            EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".unzipping")));
            EXPECT_TRUE(UnpackingFolders::shared().isPending(late));
            // The wait needs a thread of its own. Inside the callback it would hold up the very
            // unpacking that still has to write the picture.
            reader = std::thread([&] {
                UnpackingFolders::shared().waitUntilReady(late);
                // Comparing the size with all 65,536 bytes shows that the waiter is let go once
                // the picture is whole, not as soon as a file of that name appears.
                readerSawLate = QFileInfo(late).size() == picture.size();
            });
        }));
    // The join comes before readerSawLate is read. It is a plain bool written by the other thread,
    // and the join is what makes that write visible here.
    reader.join();
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(readerSawLate);
    EXPECT_FALSE(UnpackingFolders::shared().isPending(late));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".unfinished")));

    // Stopped after its first chapter, the folder is unfinished: the next launch removes it
    // with its mark.
    ASSERT_FALSE(AsyUnzipEpubOperation::unzipArchive(
        archive, folder, [&] { return called > 1; }, AsyUnzipEpubOperation::kMaxUnpackedBytes,
        [&] { ++called; }));
    // The second run began with called at 1, so its cancellation check, called > 1, stayed false
    // until the first-chapter callback raised the count to 2. The stop thus falls just after the
    // first chapter was announced, and the folder, its mark and the pending state all have to go.
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".unfinished")));
    EXPECT_FALSE(UnpackingFolders::shared().isPending(late));
    // The cancelled run cleaned up after itself, so the leftovers of a process that ended midway
    // are built by hand: a folder under its final name and the mark beside it.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/OEBPS")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral(".unfinished")));
    AsyUnzipEpubOperation::removeUnfinishedUnpacking(work(QString()), 1);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".unfinished")));

    // An archive without a package is unpacked whole before anyone is told.
    const QString plain = work(QStringLiteral("plain.zip"));
    ASSERT_TRUE(writeZip(plain, {{"a.txt", "a"}}));
    // The counter is set back because the runs above raised it. It has to stay 0 here although the
    // unpacking succeeds, so a caller cannot rely on the callback as its sign that the work is
    // done.
    called = 0;
    ASSERT_TRUE(AsyUnzipEpubOperation::unzipArchive(plain, work(QStringLiteral("plain")), {},
                                                    AsyUnzipEpubOperation::kMaxUnpackedBytes,
                                                    [&] { ++called; }));
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(QFileInfo::exists(work(QStringLiteral("plain/a.txt"))));
}

// ---- Reading the package ----

class PackageReading : public ::testing::Test {
protected:
    // The user is set before each test of this fixture, ahead of the operation and of any look at
    // the eelocal table.
    void SetUp() override { datatest::setCurrentUserPin(QStringLiteral("u")); }

    // Writes an unpacked book and reads it as book 77's job would.
    bool parseBook(const QByteArray& container, const QByteArray& package,
                   const QString& packagePath = QStringLiteral("OEBPS/content.opf")) {
        folder_ = work(QStringLiteral("unpacked"));
        // A null array means that the file is not written, while an empty one that is not null
        // would give an empty file. Files from an earlier call stay in place, so a test that calls
        // this more than once has to clear the folder itself.
        if (!container.isNull()) {
            writeFile(folder_ + QStringLiteral("/META-INF/container.xml"), container);
        }
        if (!package.isNull()) {
            writeFile(folder_ + u'/' + packagePath, package);
        }
        // The archive name is empty because nothing is unpacked here. The folder has to be set
        // before parseEpubInfo, which reads the files from it.
        op_ = AsyUnzipEpubOperation::initWithEpubFileNameEbookEntityID(QString(), 77);
        op_->setUnzippedDirPath(folder_);
        return op_->parseEpubInfo();
    }

    QString column(const char* name) {
        // The column name goes into the statement as text, since SQL cannot bind an identifier as
        // a parameter. It should stay a fixed name written in the test.
        return datatest::text(QStringLiteral("SELECT %1 FROM eelocal WHERE book_id=77")
                                  .arg(QString::fromLatin1(name)));
    }

    QString folder_;
    std::shared_ptr<AsyUnzipEpubOperation> op_;
};

TEST_F(PackageReading, RecordsBasePathCoverAndStyleSheets) {
    const QByteArray manifest =
        "<item id=\"cover-image\" href=\"images/cover.JPEG\" media-type=\"image/jpeg\"/>"
        "<item id=\"s1\" href=\"css/a~iphone.css\" media-type=\"text/css\"/>"
        "<item id=\"s2\" href=\"css/a~ipad.css\" media-type=\"text/css\"/>"
        "<item id=\"s3\" href=\"css/b.css\" media-type=\"text/css\"/>"
        "<item id=\"s4\" href=\"css/b.css\" media-type=\"text/css\"/>"
        "<item id=\"s5\" href=\"css/noextension\" media-type=\"text/css\"/>";
    // The base path is the package's folder with its slash, and the cover and sheets are kept
    // relative to it. Of the five sheets, a~iphone and a~ipad fold onto css/a.css, the two b.css
    // items give one entry, and the one without an extension is dropped, which leaves two.
    ASSERT_TRUE(parseBook(containerXml("OEBPS/content.opf"), packageXml(manifest)));
    EXPECT_EQ(column("epub_base_path"), QStringLiteral("OEBPS/"));
    EXPECT_EQ(column("cover_img_path"), QStringLiteral("images/cover.JPEG"));
    EXPECT_EQ(column("css_path"), QStringLiteral("[\"css/a.css\",\"css/b.css\"]"));
    EXPECT_TRUE(RXDBManager::sharedInstance().isUnzippedWithBookID(77));
}

// A sheet the documents link only as an alternate (a night theme) is left out of the book's
// style; one that some document also links as a plain sheet, or that no document links, stays.
TEST_F(PackageReading, SheetsLinkedOnlyAsAlternatesAreLeftOut) {
    // Each document also links late.css as a plain sheet, but in its body. Only links in the head
    // count, so this must not rescue late.css from being left out.
    const auto document = [](const char* links) -> QByteArray {
        return QByteArray("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>") + links +
               "</head><body><p>x</p><link rel=\"stylesheet\" href=\"../css/late.css\"/></body>"
               "</html>";
    };
    const QString text = QStringLiteral("OEBPS/text/");
    // The documents have to be written before parseBook runs, which adds the container and the
    // package to the same folder without clearing it.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        writeFile(work(QStringLiteral("unpacked/")) + text + QString::fromLatin1(name), bytes);
    };
    const QByteArray manifest =
        "<item id=\"d\" href=\"css/day.css\" media-type=\"text/css\"/>"
        "<item id=\"n\" href=\"css/night.css\" media-type=\"text/css\"/>"
        "<item id=\"b\" href=\"css/both.css\" media-type=\"text/css\"/>"
        "<item id=\"u\" href=\"css/unlinked.css\" media-type=\"text/css\"/>"
        "<item id=\"l\" href=\"css/late.css\" media-type=\"text/css\"/>"
        "<item id=\"c1\" href=\"text/one.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"c2\" href=\"text/two%20b.xhtml\" media-type=\"application/xhtml+xml\"/>";
    folder_ = work(QStringLiteral("unpacked"));
    // The upper-case tag, single quotes and unclosed element show that links are read leniently
    // and that rel ignores case. The plain link to night.css stands inside a comment and must not
    // count, or the night sheet would be kept.
    write("one.xhtml",
          document("<link rel=\"stylesheet\" type=\"text/css\" href=\"../css/day.css\"/>"
                   "<LINK REL='Alternate StyleSheet' href='../css/night.css' title='night'>"
                   "<link rel=\"alternate stylesheet\" href=\"../css/both.css\"/>"
                   "<link rel=\"alternate stylesheet\" href=\"../css/late.css\"/>"
                   "<!-- <link rel=\"stylesheet\" href=\"../css/night.css\"/> -->"));
    // This plain link is what keeps both.css. It is only found if "two%20b.xhtml" in the manifest
    // is unescaped to the real file name and the "#x" is cut from the link.
    write("two b.xhtml", document("<link href=\"../css/both.css#x\" rel=\"stylesheet\"/>"));
    ASSERT_TRUE(parseBook(containerXml("OEBPS/content.opf"), packageXml(manifest)));
    // Day is linked plainly, both is plain in the second document and unlinked is named by no
    // document, so these three stay in manifest order. Night and late are linked in a head only as
    // alternates and are dropped.
    EXPECT_EQ(column("css_path"),
              QStringLiteral("[\"css/day.css\",\"css/both.css\",\"css/unlinked.css\"]"));
}

// The documents read for their links are the book's own: one named through "..", by an
// absolute path or through a link out of the book is never opened, nor a pipe (whose read would
// wait for a writer for ever). Each of them links the day sheet as an alternate, which would
// leave it out if it were read.
TEST_F(PackageReading, AlternateSheetScanReadsOnlyRegularFilesInsideTheBook) {
    // The file lies beside the unpacked book, exactly where "../../outside.xhtml" leads from the
    // OEBPS folder, so the first item would reach a real file if it were followed.
    const QString outside = work(QStringLiteral("outside.xhtml"));
    const QString day = work(QStringLiteral("unpacked/OEBPS/css/day.css"));
    // The sheet is linked by its absolute path, so the link means day.css whichever way the
    // document is reached. A relative link could miss the sheet and let the test pass for the
    // wrong reason.
    writeFile(outside, "<html><head><link rel=\"alternate stylesheet\" href=\"" +
                           QFile::encodeName(day) + "\"/></head><body/></html>");
    const QString text = work(QStringLiteral("unpacked/OEBPS/text/"));
    ASSERT_TRUE(QDir().mkpath(text));
    // The link's own name lies inside the book, so a check of the path text alone would accept it.
    // It is refused only if the link is resolved first.
    ASSERT_TRUE(QFile::link(outside, text + QStringLiteral("link.xhtml")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(text + QStringLiteral("pipe.xhtml")).constData(), 0600),
              0);
    // The five documents stand for the ways to be skipped: upward path, absolute path, link, pipe
    // and, last, a folder in place of a file. None of them makes the reading fail; they simply
    // have no say about the sheets.
    const QByteArray manifest =
        "<item id=\"d\" href=\"css/day.css\" media-type=\"text/css\"/>"
        "<item id=\"c1\" href=\"../../outside.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"c2\" href=\"" +
        QFile::encodeName(outside) +
        "\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"c3\" href=\"text/link.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"c4\" href=\"text/pipe.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"c5\" href=\"text\" media-type=\"application/xhtml+xml\"/>";
    ASSERT_TRUE(parseBook(containerXml("OEBPS/content.opf"), packageXml(manifest)));
    EXPECT_EQ(column("css_path"), QStringLiteral("[\"css/day.css\"]"));
}

TEST_F(PackageReading, PackageAtTheTopHasTheSameFolderBasePath) {
    ASSERT_TRUE(
        parseBook(containerXml("content.opf"), packageXml({}), QStringLiteral("content.opf")));
    // A package at the top gives "./" and not an empty string, so the base path can be put in
    // front of a relative name in either case.
    EXPECT_EQ(column("epub_base_path"), QStringLiteral("./"));
    EXPECT_TRUE(column("cover_img_path").isEmpty());
    EXPECT_TRUE(column("css_path").isEmpty());
}

TEST_F(PackageReading, PackageNameWithEscapedBlank) {
    // The container holds the escaped name and the disk the plain one. The stored base path is the
    // unescaped form, ready for use as a file path.
    ASSERT_TRUE(parseBook(containerXml("My%20Book/content.opf"), packageXml({}),
                          QStringLiteral("My Book/content.opf")));
    EXPECT_EQ(column("epub_base_path"), QStringLiteral("My Book/"));
}

TEST_F(PackageReading, ContainerWithoutPackageFails) {
    const struct {
        const char* label;
        QByteArray container;
    } cases[] = {
        {"no container", QByteArray()},
        {"no full-path", "<container><rootfiles><rootfile/></rootfiles></container>"},
        {"not XML", "<<<"},
        {"leaves the folder", containerXml("../../outside.opf")},
        {"absolute", containerXml("/etc/passwd")},
        {"other scheme", containerXml("http://example.com/content.opf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this, the first case could find a container left by an earlier run, because
        // parseBook writes nothing when it is given a null array.
        QDir(work(QStringLiteral("unpacked"))).removeRecursively();
        EXPECT_FALSE(parseBook(c.container, QByteArray()));
        // A failed read must not record the book as unzipped, or it would be taken for usable
        // without a package.
        EXPECT_FALSE(RXDBManager::sharedInstance().isUnzippedWithBookID(77));
    }
}

TEST_F(PackageReading, UnreadablePackageStillSucceedsWithBasePathOnly) {
    // Only the container is needed for success: the base path comes from the package's location,
    // not from its contents. A package that cannot be parsed costs the cover and the sheets, yet
    // the book is still recorded as unzipped.
    ASSERT_TRUE(parseBook(containerXml("OEBPS/content.opf"), "not xml <<<"));
    EXPECT_EQ(column("epub_base_path"), QStringLiteral("OEBPS/"));
    EXPECT_TRUE(column("cover_img_path").isEmpty());
    EXPECT_TRUE(RXDBManager::sharedInstance().isUnzippedWithBookID(77));
}

TEST_F(PackageReading, DocumentJobStoresTitleCreatorAndDigest) {
    // The row has to exist before the operation is created, since book() is expected to be set
    // straight afterwards, and the results are later written to this same row.
    datatest::exec(QStringLiteral("INSERT INTO document (id, file_path) VALUES (5, 'd.epub')"));
    const QString folder = work(QStringLiteral("doc"));
    writeFile(folder + QStringLiteral("/META-INF/container.xml"), containerXml("content.opf"));
    const QByteArray package =
        packageXml("<item id=\"cover\" href=\"c.png\" media-type=\"image/png\"/>",
                   "<dc:title>Second Title</dc:title>");
    writeFile(folder + QStringLiteral("/content.opf"), package);
    auto op = AsyUnzipEpubOperation::initWithEpubFileNameDocID(QString(), 5);
    ASSERT_TRUE(op->book());
    op->setUnzippedDirPath(folder);
    int posted = 0;
    // The observer is added before parseEpubInfo so that the notification cannot be missed. It
    // counts its calls, which lets the end of the test ask for exactly one.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(EpubUnZipperManager::kDidGetDocumentInfoNotification), nullptr,
        [&](const platform::Notification& n) {
            EXPECT_EQ(n.userInfo.value(QString::fromLatin1(EpubUnZipperManager::kDocumentIDKey))
                          .toLongLong(),
                      5);
            ++posted;
        });
    ASSERT_TRUE(op->parseEpubInfo());
    EXPECT_EQ(datatest::text(QStringLiteral("SELECT book_name FROM document WHERE id=5")),
              QStringLiteral("Second Title"));
    EXPECT_EQ(datatest::text(QStringLiteral("SELECT author_name FROM document WHERE id=5")),
              QStringLiteral("Someone"));
    // Only the length is checked: an MD5 digest has 128 bits, which makes 32 hexadecimal digits.
    EXPECT_EQ(datatest::text(QStringLiteral("SELECT opf_md5 FROM document WHERE id=5")).size(), 32);
    EXPECT_TRUE(RXDBManager::sharedInstance().isDocumentUnzipped(5));
    // The notification may arrive after parseEpubInfo has returned, so the test waits for the
    // count instead of reading it at once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return posted == 1; }));
}

// ---- Queries on the package tree ----

struct XmlDocFree {
    // libxml2 trees have to be released with xmlFreeDoc, not with delete. A unique_ptr does not
    // call its deleter for null, so a failed parse needs no special case.
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, XmlDocFree>;

// Text that is not well-formed gives a null Doc, which is why tests check the result before
// querying it. The length is passed as an int, so the text has to stay below 2 GB.
Doc parse(const QByteArray& xml) {
    return Doc(xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), nullptr, nullptr, 0));
}

TEST(AsyUnzipEpubOperationQueries, NamespaceMap) {
    // XPath 1.0 has no default namespace: a name without a prefix matches only elements in no
    // namespace. The package's unprefixed namespace is therefore also entered under the made-up
    // prefix rx, which queries can use.
    const Doc defaultNs = parse(packageXml({}));
    const auto map = AsyUnzipEpubOperation::namespaceMap(defaultNs.get());
    EXPECT_EQ(map.value(QStringLiteral("rx")), QStringLiteral("http://www.idpf.org/2007/opf"));
    EXPECT_EQ(map.value(QStringLiteral("opf")), QStringLiteral("http://www.idpf.org/2007/opf"));
    EXPECT_EQ(map.value(QStringLiteral("dc")), QStringLiteral("http://purl.org/dc/elements/1.1/"));

    // The unusual names show that the document's own declarations win over the well-known ones for
    // opf and dc. With no default namespace declared, there is nothing to enter under rx, so code
    // using the map must allow for its absence.
    const Doc prefixed = parse("<opf:package xmlns:opf=\"urn:other-opf\" xmlns:dc=\"urn:other-dc\">"
                               "<opf:metadata><dc:title>T</dc:title></opf:metadata></opf:package>");
    const auto own = AsyUnzipEpubOperation::namespaceMap(prefixed.get());
    EXPECT_EQ(own.value(QStringLiteral("opf")), QStringLiteral("urn:other-opf"));
    EXPECT_EQ(own.value(QStringLiteral("dc")), QStringLiteral("urn:other-dc"));
    EXPECT_FALSE(own.contains(QStringLiteral("rx")));
}

TEST(AsyUnzipEpubOperationQueries, CoverCandidates) {
    // The cases follow the order of the search: the meta entry's id first, then the cover-image
    // property, then an id such as "cover.jpg". An unsuitable hit moves the search on, as with the
    // svg. An XPath 1.0 string has no escape for quotes, so an id like a'b"c, holding both kinds,
    // cannot be written as one literal and needs its own case.
    const struct {
        const char* label;
        QByteArray manifest;
        QByteArray meta;
        const char* expected; // nullptr: no cover
    } cases[] = {
        {"meta wins over properties",
         "<item id=\"pic\" href=\"pic.jpg\" media-type=\"image/jpeg\"/>"
         "<item id=\"p\" properties=\"cover-image\" href=\"prop.png\" media-type=\"image/png\"/>",
         "<meta name=\"cover\" content=\"pic\"/>", "pic.jpg"},
        {"svg skipped, next candidate",
         "<item id=\"x\" properties=\"cover-image\" href=\"c.svg\" media-type=\"image/svg+xml\"/>"
         "<item id=\"cover.jpg\" href=\"images/cover.jpg\" media-type=\"image/jpeg\"/>",
         {},
         "images/cover.jpg"},
        {"upper-case JPEG",
         "<item id=\"cover\" href=\"COVER.JPEG\" media-type=\"image/jpeg\"/>",
         {},
         "COVER.JPEG"},
        {"quote in the meta id", "<item id=\"it's\" href=\"q.png\" media-type=\"image/png\"/>",
         "<meta name=\"cover\" content=\"it's\"/>", "q.png"},
        {"both quotes in the meta id",
         "<item id=\"a'b&quot;c\" href=\"qq.png\" media-type=\"image/png\"/>",
         "<meta name=\"cover\" content=\"a'b&quot;c\"/>", "qq.png"},
        {"no image",
         "<item id=\"cover\" href=\"cover.xhtml\" media-type=\"text/html\"/>",
         {},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Doc doc = parse(packageXml(c.manifest, c.meta));
        ASSERT_TRUE(doc);
        const auto cover = AsyUnzipEpubOperation::coverImgPath(
            doc.get(), AsyUnzipEpubOperation::namespaceMap(doc.get()));
        // An absent cover is turned into an empty string, so an unexpected miss shows up as a
        // failed comparison instead of an access to an empty optional.
        if (c.expected) {
            EXPECT_EQ(cover.value_or(QString()), QString::fromUtf8(c.expected));
        } else {
            EXPECT_FALSE(cover.has_value());
        }
    }
}

TEST(AsyUnzipEpubOperationQueries, StyleSheetPaths) {
    // All items share the id "x", which does no harm because sheets are chosen by media type and
    // not by id.
    const auto item = [](const char* href) -> QByteArray {
        return QByteArray("<item id=\"x\" href=\"") + href + "\" media-type=\"text/css\"/>";
    };
    // A repeat is dropped only when it directly follows the same path: b, c, b keeps both b
    // entries. The variants are folded before that comparison, so a~iphone, a~ipad and a become
    // three equal neighbours and leave one. The variant mark is looked for in the file name alone,
    // so the folder x~y keeps its tilde.
    const struct {
        const char* label;
        QByteArray manifest;
        QStringList expected;
    } cases[] = {
        {"device variants fold onto one sheet",
         item("css/a~iphone.css") + item("css/a~ipad.css") + item("css/a.css"),
         {QStringLiteral("css/a.css")}},
        {"direct repeats only",
         item("b.css") + item("c.css") + item("b.css"),
         {QStringLiteral("b.css"), QStringLiteral("c.css"), QStringLiteral("b.css")}},
        {"no extension skipped", item("css/plain") + item("d.css"), {QStringLiteral("d.css")}},
        {"tilde in the folder only", item("x~y/e.css"), {QStringLiteral("x~y/e.css")}},
        {"other media types ignored",
         "<item id=\"i\" href=\"i.png\" media-type=\"image/png\"/>",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Doc doc = parse(packageXml(c.manifest));
        ASSERT_TRUE(doc);
        EXPECT_EQ(AsyUnzipEpubOperation::styleSheetPaths(
                      doc.get(), AsyUnzipEpubOperation::namespaceMap(doc.get())),
                  c.expected);
    }
}

} // namespace

} // namespace asyunzipepuboperationtest
