// Page screenshots per book, user, reading style and theme; the sample books of the package;
// and the size of what the clear-cache setting removes.

#include "tests/data/DataTestSupport.h"

#include "src/data/ReadingStyleProvider.h"

#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace rxdbmanagerscreenshotstest {

using namespace datatest;

namespace {

// Runs manager() against real files: page screenshots, the cache size, and sample books copied out
// of a bundle folder. A screenshot's path comes from the sign and number of the entity id, the
// pin, and a file name made of the style and theme that the installed ReadingStyleProvider
// reports. The fixture installs a provider whose two values a test can change between calls, which
// moves the manager to another file. The sample book tests point ZOZURU_BUNDLE at a temporary
// folder, and the copying also keeps a flag per book in UserDefaults.
const QString kPin = QStringLiteral("alice");

// The manager has to ask for both values at each call, since tests change them while the object is
// installed. The initial 11 and 2 give the file name 11_2.png.
class StyleServices : public ReadingStyleProvider {
public:
    qint64 readStyle() const override { return style; }
    qint64 readerTheme() const override { return theme; }
    qint64 style = 11;
    qint64 theme = 2;
};

// qRgb() colours are fully opaque and PNG is lossless, so a pixel read back from the stored file
// can be compared exactly.
QImage picture(QRgb colour) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QString privateFile(const QString& relative) {
    return platform::Paths::privateDocuments() + u'/' + relative;
}

// Just the size matters to the callers, so the content is filler. The file is closed when the
// function returns, which makes the full size visible to the check that follows.
void writeFile(const QString& path, qint64 bytes) {
    platform::Paths::ensureDirectory(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

class RXDBManagerScreenshots : public ::testing::Test {
protected:
    void SetUp() override { ReadingStyleProvider::install(services); }
    // Takes the provider out again, so that it doesn't stay installed after the test that owns it.
    void TearDown() override { ReadingStyleProvider::install(nullptr); }
    // The fixture keeps its own pointer to the installed object; a change through it is what the
    // manager sees next.
    std::shared_ptr<StyleServices> services = std::make_shared<StyleServices>();
};

} // namespace

TEST_F(RXDBManagerScreenshots, AStoredScreenshotIsFoundUnderItsStyleAndThemeOnly) {
    ASSERT_TRUE(manager().saveScreenShotForEntityID(7, kPin, picture(qRgb(255, 0, 0))));
    EXPECT_TRUE(QFileInfo::exists(
        privateFile(QStringLiteral("ebooks/ebook_7/rx_screenshots/alice/11_2.png"))));
    EXPECT_EQ(manager().lastScreenShotForEbookEntity(7, kPin).pixel(0, 0), qRgb(255, 0, 0));

    // The lookups now go to 12_2.png and then 12_3.png, which don't exist and give a null image.
    // Back at 11 and 2 the first file is found again, so changing the style has not removed it.
    services->style = 12;
    EXPECT_TRUE(manager().lastScreenShotForEbookEntity(7, kPin).isNull());
    services->theme = 3;
    EXPECT_TRUE(manager().lastScreenShotForEbookEntity(7, kPin).isNull());
    services->style = 11;
    services->theme = 2;
    EXPECT_FALSE(manager().lastScreenShotForEbookEntity(7, kPin).isNull());
    EXPECT_TRUE(manager().lastScreenShotForEbookEntity(7, QStringLiteral("bob")).isNull());
}

TEST_F(RXDBManagerScreenshots, ADocumentAndAStoreBookOfTheSameIdKeepSeparateScreenshots) {
    ASSERT_TRUE(manager().saveScreenShotForEntityID(7, kPin, picture(qRgb(255, 0, 0))));
    // The sign picks the folder and the number drops it: 7 lies in ebooks/ebook_7, -7 in
    // local/epub_7. Using the bare number for both would let one overwrite the other.
    ASSERT_TRUE(manager().saveScreenShotForEntityID(-7, kPin, picture(qRgb(0, 0, 255))));
    EXPECT_TRUE(QFileInfo::exists(
        privateFile(QStringLiteral("local/epub_7/rx_screenshots/alice/11_2.png"))));
    EXPECT_EQ(manager().lastScreenShotForEbookEntity(7, kPin).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(manager().lastScreenShotForEbookEntity(-7, kPin).pixel(0, 0), qRgb(0, 0, 255));
}

TEST_F(RXDBManagerScreenshots, SavingWithoutImageRemovesOnlyTheCurrentStylesFile) {
    ASSERT_TRUE(manager().saveScreenShotForEntityID(5, kPin, picture(qRgb(1, 2, 3))));
    services->style = 99;
    ASSERT_TRUE(manager().saveScreenShotForEntityID(5, kPin, picture(qRgb(1, 2, 3))));

    // A null image means delete. The style is 99 at this point, so 99_2.png goes and 11_2.png
    // stays.
    EXPECT_TRUE(manager().saveScreenShotForEntityID(5, kPin, QImage()));
    EXPECT_TRUE(manager().lastScreenShotForEbookEntity(5, kPin).isNull());
    services->style = 11;
    EXPECT_FALSE(manager().lastScreenShotForEbookEntity(5, kPin).isNull());
    // Nothing left to remove.
    services->style = 99;
    // The return value tells whether a file was removed, so the same call that gave true above now
    // gives false.
    EXPECT_FALSE(manager().saveScreenShotForEntityID(5, kPin, QImage()));
}

TEST_F(RXDBManagerScreenshots, EntityZeroAndPinsThatAreNoFileNamesStoreNothing) {
    EXPECT_FALSE(manager().saveScreenShotForEntityID(0, kPin, picture(qRgb(1, 1, 1))));
    // The pin becomes a folder name below rx_screenshots. With "..", the file would land in
    // ebook_3 itself, and "a/b" would make two levels, so such pins are refused both when saving
    // and when looking up.
    for (const QString& pin : {QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("."),
                               QStringLiteral("../../../escape")}) {
        EXPECT_FALSE(manager().saveScreenShotForEntityID(3, pin, picture(qRgb(1, 1, 1))))
            << pin.toStdString();
        EXPECT_TRUE(manager().lastScreenShotForEbookEntity(3, pin).isNull());
    }
    // The refused calls must not leave folders behind either: entity 0 may not create ebook_0.
    EXPECT_FALSE(QFileInfo::exists(privateFile(QStringLiteral("ebooks/ebook_0"))));
    EXPECT_FALSE(QFileInfo::exists(privateFile(QStringLiteral("ebooks/ebook_3/11_2.png"))));
    EXPECT_FALSE(QFileInfo::exists(privateFile(QStringLiteral("ebooks/11_2.png"))));

    // Nobody logged in: the screenshot lies in the screenshot folder itself.
    EXPECT_TRUE(manager().saveScreenShotForEntityID(3, QStringLiteral(""), picture(qRgb(1, 1, 1))));
    // Without a pin the folder level for the user is missing, and the file name follows
    // rx_screenshots directly.
    EXPECT_TRUE(
        QFileInfo::exists(privateFile(QStringLiteral("ebooks/ebook_3/rx_screenshots/11_2.png"))));
}

TEST_F(RXDBManagerScreenshots, ClearingRemovesEveryScreenshotFolderAndNothingElse) {
    ASSERT_TRUE(manager().saveScreenShotForEntityID(7, kPin, picture(qRgb(1, 1, 1))));
    ASSERT_TRUE(manager().saveScreenShotForEntityID(-8, kPin, picture(qRgb(1, 1, 1))));
    writeFile(privateFile(QStringLiteral("screenshots/old.png")), 10);
    // The book file lies right beside rx_screenshots, so clearing may remove that folder but not
    // its parent.
    writeFile(privateFile(QStringLiteral("ebooks/ebook_7/7.QEB")), 10);

    manager().clearAllScreenshots();

    EXPECT_FALSE(QFileInfo::exists(privateFile(QStringLiteral("ebooks/ebook_7/rx_screenshots"))));
    EXPECT_FALSE(QFileInfo::exists(privateFile(QStringLiteral("local/epub_8/rx_screenshots"))));
    EXPECT_FALSE(QFileInfo::exists(privateFile(QStringLiteral("screenshots"))));
    EXPECT_TRUE(QFileInfo::exists(privateFile(QStringLiteral("ebooks/ebook_7/7.QEB"))));
    EXPECT_TRUE(QFileInfo::exists(manager().dbFilePath()));
}

TEST_F(RXDBManagerScreenshots, CacheSizeCountsWhatClearingFreesRecursively) {
    // The search keyword caches carry the pin in their names, and just those of the current user
    // count, so the pin must be set before the size is asked for.
    setCurrentUserPin(kPin);
    EXPECT_EQ(manager().getZOZuruCacheSize(), 0u);

    const QString caches = platform::Paths::caches() + u'/';
    // path, bytes, counted
    const struct {
        QString path;
        qint64 bytes;
        bool counted;
    } files[] = {
        {caches + QStringLiteral("v2.friendsTweets.cahce"), 100, true},
        {caches + QStringLiteral("timelineSearchUserKeywords+alice.cache"), 20, true},
        {caches + QStringLiteral("timelineSearchTweetKeywords+alice.cache"), 21, true},
        {caches + QStringLiteral("timelineAllSearchKeywords+alice.cache"), 22, true},
        {caches + QStringLiteral("timelineAllSearchKeywords+bob.cache"), 1000, false},
        {caches + QStringLiteral("recentMentionUsers.cache"), 3, true},
        {caches + QStringLiteral("recentMentionBooks.cache"), 4, true},
        {caches + QStringLiteral("splashScreen.cache"), 5, true},
        {caches + QStringLiteral("tweetdraft.cache"), 1000, false},
        {privateFile(QStringLiteral("splahscreens/image/12")), 300, true},
        {privateFile(QStringLiteral("screenshots/a/b.png")), 7, true},
        {privateFile(QStringLiteral("ebooks/ebook_1/rx_screenshots/alice/1_1.png")), 50, true},
        {privateFile(QStringLiteral("local/epub_2/rx_screenshots/bob/1_1.png")), 60, true},
        {privateFile(QStringLiteral("ebooks/ebook_1/1.QEB")), 5000, false},
    };
    quint64 expected = 0;
    for (const auto& file : files) {
        writeFile(file.path, file.bytes);
        expected += file.counted ? quint64(file.bytes) : 0;
    }
    // The counted sizes add up to 592.
    EXPECT_EQ(manager().getZOZuruCacheSize(), expected);

    manager().clearAllScreenshots();
    // Clearing screenshots takes away 7 + 50 + 60 = 117 bytes and leaves 475: the splash image and
    // the cache files belong to the size but are not removed by this call.
    EXPECT_EQ(manager().getZOZuruCacheSize(), expected - 7 - 50 - 60);
}

TEST_F(RXDBManagerScreenshots, SampleBooksAreCopiedOnceAndNamesakesAreLeftAlone) {
    // Called before ZOZURU_BUNDLE changes, so that the manager is set up with the bundle in force
    // until then and not with the nearly empty temporary one.
    manager();
    QTemporaryDir bundle;
    ASSERT_TRUE(bundle.isValid());
    qputenv("ZOZURU_BUNDLE", bundle.path().toUtf8());
    const QString samples = bundle.path() + QStringLiteral("/epubs.bundle/");
    writeFile(samples + QStringLiteral("a.epub"), 10);
    writeFile(samples + QStringLiteral("b.epub"), 11);
    writeFile(samples + QStringLiteral("notes.txt"), 12);
    const QString documents = platform::Paths::documents() + u'/';
    // The same name with another size: 99 bytes here against 11 in the bundle shows later which of
    // the two files is in place.
    writeFile(documents + QStringLiteral("b.epub"), 99);

    manager().moveEpubsFromMainBundleToDocument();

    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    EXPECT_EQ(QFileInfo(documents + QStringLiteral("a.epub")).size(), 10);
    EXPECT_EQ(QFileInfo(documents + QStringLiteral("b.epub")).size(), 99);
    EXPECT_FALSE(QFileInfo::exists(documents + QStringLiteral("notes.txt")));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("move_2_document_a.epub_key")));
    // The flag stands for a copy that was made, not for a name that was looked at. Setting it for
    // b.epub here would keep the sample from ever arriving.
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("move_2_document_b.epub_key")));

    // A sample the user deleted stays deleted; one that never arrived is tried again.
    QFile::remove(documents + QStringLiteral("a.epub"));
    QFile::remove(documents + QStringLiteral("b.epub"));
    // a.epub has its flag and is skipped although the file is gone. b.epub has none, and its
    // namesake has been removed, so this time the 11 bytes are copied and the flag is set.
    manager().moveEpubsFromMainBundleToDocument();
    EXPECT_FALSE(QFileInfo::exists(documents + QStringLiteral("a.epub")));
    EXPECT_EQ(QFileInfo(documents + QStringLiteral("b.epub")).size(), 11);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("move_2_document_b.epub_key")));
}

TEST_F(RXDBManagerScreenshots, SampleBooksAreKnownByFileNameOnce) {
    manager();
    QTemporaryDir bundle;
    ASSERT_TRUE(bundle.isValid());
    qputenv("ZOZURU_BUNDLE", bundle.path().toUtf8());

    // No list yet: false, and the list is read again at the next call.
    EXPECT_FALSE(manager().isFromMainBundleWithFilePath(QStringLiteral("/x/guide.epub")));
    platform::Paths::ensureDirectory(bundle.path() + QStringLiteral("/epubs.bundle"));
    ASSERT_TRUE(platform::PropertyList::writeFile(
        QVariantList{QStringLiteral("guide.epub"), QStringLiteral("tour.epub")},
        bundle.path() + QStringLiteral("/epubs.bundle/history.plist")));

    EXPECT_TRUE(manager().isFromMainBundleWithFilePath(QStringLiteral("/x/guide.epub")));
    // Just the last part of the path is compared, so the folder makes no difference, while the
    // extension does: guide.pdf is not known.
    EXPECT_TRUE(manager().isFromMainBundleWithFilePath(QStringLiteral("elsewhere/tour.epub")));
    EXPECT_FALSE(manager().isFromMainBundleWithFilePath(QStringLiteral("/x/guide.pdf")));

    // Kept for the life of the process.
    QFile::remove(bundle.path() + QStringLiteral("/epubs.bundle/history.plist"));
    // The file is gone, so this answer can come from nowhere but the list held in memory. A
    // changed history.plist is therefore not noticed once a list has been read.
    EXPECT_TRUE(manager().isFromMainBundleWithFilePath(QStringLiteral("guide.epub")));
}

} // namespace rxdbmanagerscreenshotstest
