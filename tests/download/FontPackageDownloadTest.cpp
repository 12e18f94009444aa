// Font packages for PDF documents: the batch that fetches them from the store server's font
// storage and the unpacking into the fonts folder.

#include "download/FontDownload.h"
#include "download/FontDownloadDelegate.h"
#include "download/FontDownloadViewController.h"
#include "tests/download/FontPackageSupport.h"
#include "tests/download/ZipFixture.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace fontpackagedownloadtest {

using namespace ziptest;
using fontpackagetest::filesUnder;

namespace {

// What a batch told, in order.
class Recorder : public FontDownloadDelegate {
public:
    void fontDownloadFinish(FontDownload*, const QStringList& succeeded,
                            const QStringList& failed) override {
        ++finishes;
        // The parameters hide the fields of the same names, so `this->` is needed to reach the
        // fields.
        this->succeeded = succeeded;
        this->failed = failed;
    }
    // Sizes and bytes are added up rather than stored, so a batch of several packages ends with
    // totals over all of them.
    void fontDownloadSizeBy(FontDownload*, qint64 size) override { sizes += size; }
    void fontDownloadReceiveBytes(FontDownload*, qint64 bytes) override {
        received += bytes;
        // The bytes never run ahead of the sizes told before them.
        receivedWithinSizes = receivedWithinSizes && received <= sizes;
    }

    // A count rather than a flag, so that a second end would show as 2. run() waits for it to
    // leave 0.
    int finishes = 0;
    QStringList succeeded;
    QStringList failed;
    qint64 sizes = 0;
    qint64 received = 0;
    // Once false it stays false, because each update is joined with the old value. With sizes at
    // 100, received 60 keeps it true, another 60 makes 120 and turns it false, and a later size
    // cannot hide that.
    bool receivedWithinSizes = true;
};

QString fontsFolder() {
    return FontDownloadViewController::fontsDirectory();
}

// Picks out package requests by the "/font/" in their path. A hook such as "/font-packages" or
// "/content/faults" does not match, so setting up a test cannot change the count.
QStringList fontRequests(const testsupport::StoreServer& server) {
    QStringList paths;
    for (const QVariant& entry : server.requestLog()) {
        const QString path = entry.toMap().value(QStringLiteral("path")).toString();
        if (path.contains(u"/font/")) {
            paths << path;
        }
    }
    return paths;
}

// ---- Names and addresses ----

TEST(FontPackageNames, OnlyPlainNamesBecomeFiles) {
    // A package is stored as its name with .jps added. That is why ".." can pass: it becomes
    // "...jps", an ordinary file name and not the parent folder. Separators, spaces, "%", "#",
    // letters outside ASCII and the empty name are refused.
    const struct {
        const char* name;
        bool file;
    } cases[] = {
        {"EU-XYZ", true}, {"Song_GB2312.v2", true}, {"A+B", true},   {"..", true},
        {"", false},      {"../x", false},          {"a/b", false},  {"a b", false},
        {"a%2Fb", false}, {"字体", false},          {"a\\b", false}, {"a#b", false},
    };
    for (const auto& c : cases) {
        // The table is read as UTF-8 so that the Chinese name reaches the check as its two real
        // characters.
        EXPECT_EQ(FontDownload::isPackageName(QString::fromUtf8(c.name)), c.file) << c.name;
    }
    // ".." stays a file of its own inside the temporary folder.
    EXPECT_EQ(QFileInfo(FontDownload::packagePath(QStringLiteral(".."))).absolutePath(),
              QDir(FontDownload::temporaryDirectory()).absolutePath());
}

TEST(FontPackageNames, NamesAreEscapedInTheAddress) {
    // No package is fetched here. The server runs because packageAddress builds on its host.
    const testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
    // The expected paths begin with a slash of their own, so one left at the end of the host would
    // be doubled.
    const QString host = server.httpsUrl().toString(QUrl::StripTrailingSlash);
    EXPECT_EQ(FontDownload::packageAddress(QStringLiteral("EU-XYZ")).toString(),
              host + QStringLiteral("/fontstore/font/EU-XYZ.jps"));
    // Compared in fully encoded form, since the default text of a QUrl may show escapes decoded
    // and would not prove that they are there.
    EXPECT_EQ(FontDownload::packageAddress(QStringLiteral("A+B")).toString(QUrl::FullyEncoded),
              host + QStringLiteral("/fontstore/font/A%2BB.jps"));
    // The address is built even for a name that isPackageName refuses. Unescaped, "/" would split
    // the path, "#" would begin a fragment and "?" a query; escaped, the whole name stays one path
    // segment.
    EXPECT_EQ(
        FontDownload::packageAddress(QStringLiteral("a/../b#c?d")).toString(QUrl::FullyEncoded),
        host + QStringLiteral("/fontstore/font/a%2F..%2Fb%23c%3Fd.jps"));
}

// ---- The batch ----

// Runs the batch until it has told its end (and a little longer, to see nothing more comes).
void run(FontDownload& batch, const Recorder& recorder) {
    batch.startDownload();
    EXPECT_EQ(recorder.finishes, 0) << "the end comes after the start has returned";
    // A failed ASSERT leaves only this helper. The calling test goes on and fails on its own
    // checks of the recorder.
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.finishes > 0; }));
    // A second end still queued in the event loop would be delivered here, before the caller
    // compares `finishes` with 1.
    testsupport::processEvents();
}

TEST(FontPackageBatch, ArrivedAndFailedPackagesAreToldOnceAtTheEnd) {
    const testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
    const QString known = fontpackagetest::knownPackage();
    const QString unknown = QStringLiteral("NoSuchFont");
    // Declared before the batch, so it is destroyed after it; the batch is given a plain pointer
    // to it as its delegate.
    Recorder recorder;
    // The unknown package comes first, to show that a failure does not stop the packages after it.
    FontDownload batch({unknown, known});
    batch.setDelegate(&recorder);
    run(batch, recorder);

    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_EQ(recorder.succeeded, QStringList{known});
    EXPECT_EQ(recorder.failed, QStringList{unknown}) << "a 404 page is no package";
    EXPECT_EQ(batch.succeeFonts(), QStringList{known});
    EXPECT_EQ(batch.failFonts(), QStringList{unknown});
    const qint64 size = QFileInfo(FontDownload::packagePath(known)).size();
    EXPECT_GT(size, 0);
    // Both totals equal the size of the one stored file, so the body of the 404 page counts
    // neither as a size nor as received bytes.
    EXPECT_EQ(recorder.sizes, size);
    EXPECT_EQ(recorder.received, size);
    EXPECT_TRUE(recorder.receivedWithinSizes);
    // Nothing of the missing package is kept, neither whole nor in part.
    EXPECT_EQ(filesUnder(FontDownload::temporaryDirectory()),
              QStringList{known + QStringLiteral(".jps")});
    // One request for each name: a package that failed is not asked for again.
    EXPECT_EQ(fontRequests(server).size(), 2);
}

TEST(FontPackageBatch, APackageWhoseNameIsEscapedArrivesUnderItsOwnName) {
    const testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
    // The plus is allowed in a file name but escaped in the address, so the package is requested
    // as Ming%2BLight_1.0.jps and must be stored as Ming+Light_1.0.jps.
    const QString name = QStringLiteral("Ming+Light_1.0");
    ASSERT_TRUE(fontpackagetest::addPackage(server, name, QStringLiteral("Ming.ttf")));
    Recorder recorder;
    FontDownload batch({name});
    batch.setDelegate(&recorder);
    run(batch, recorder);
    EXPECT_EQ(recorder.succeeded, QStringList{name});
    EXPECT_TRUE(QFileInfo::exists(FontDownload::packagePath(name)));
    FontDownloadViewController::updateFontWithFonts({name});
    // The font takes the name of the entry inside the package, not the name of the package.
    EXPECT_EQ(filesUnder(fontsFolder()), QStringList{QStringLiteral("Ming.ttf")});
}

TEST(FontPackageBatch, AnErrorPageOfAKnownPackageFailsIt) {
    const testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
    const QString known = fontpackagetest::knownPackage();
    // The server does hold this package, so the status of the answer alone makes it fail. The
    // fault must be queued before the batch starts, as it applies to the next request.
    ASSERT_TRUE(fontpackagetest::failNextPackage(server, known, 500));
    Recorder recorder;
    FontDownload batch({known});
    batch.setDelegate(&recorder);
    run(batch, recorder);
    EXPECT_TRUE(recorder.succeeded.isEmpty());
    EXPECT_EQ(recorder.failed, QStringList{known});
    EXPECT_TRUE(filesUnder(FontDownload::temporaryDirectory()).isEmpty());
}

TEST(FontPackageBatch, NamesThatCannotBeFilesFailWithoutARequest) {
    const testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
    // One name would leave the temporary folder, one has a space and one is empty. All three come
    // back as failed, in the order given.
    const QStringList names = {QStringLiteral("../x"), QStringLiteral("a b"), QString()};
    Recorder recorder;
    FontDownload batch(names);
    batch.setDelegate(&recorder);
    // Even with nothing to fetch the end must come through the event loop, because run() checks
    // that no end was told when startDownload returns.
    run(batch, recorder);
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_TRUE(recorder.succeeded.isEmpty());
    EXPECT_EQ(recorder.failed, names);
    EXPECT_TRUE(fontRequests(server).isEmpty());
    // The whole storage root is searched and not just the temporary folder, so a file that "../x"
    // had put one level higher would be found.
    EXPECT_TRUE(filesUnder(platform::Paths::applicationSupportRoot()).isEmpty());
}

TEST(FontPackageBatch, ACancelledOrReleasedBatchTellsNothing) {
    const testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
    const QString known = fontpackagetest::knownPackage();
    for (const bool release : {false, true}) {
        SCOPED_TRACE(release ? "released" : "cancelled");
        Recorder recorder;
        // Held by pointer so that one round can destroy the batch while its request is still
        // running.
        auto batch = std::make_unique<FontDownload>(QStringList{known});
        batch->setDelegate(&recorder);
        batch->startDownload();
        if (release) {
            batch.reset();
        } else {
            batch->cancelDownload();
        }
        // There is no event to wait for when nothing should come, so twenty turns of the loop give
        // a late answer the chance to show itself.
        for (int i = 0; i < 20; ++i) {
            testsupport::processEvents();
        }
        EXPECT_EQ(recorder.finishes, 0);
    }
    // A batch whose end already waits in the event loop when it is cancelled tells nothing.
    Recorder recorder;
    // This name is refused without a request, so its end is already queued when startDownload
    // returns.
    FontDownload batch({QStringLiteral("../x")});
    batch.setDelegate(&recorder);
    batch.startDownload();
    // No events may be processed between start and cancel, or the end would be delivered before
    // the cancel could withdraw it.
    batch.cancelDownload();
    testsupport::processEvents();
    EXPECT_EQ(recorder.finishes, 0);
}

// ---- Unpacking ----

class FontPackageUnpacking : public ::testing::Test {
protected:
    // Puts a package where a finished batch would have left it, so the unpacking can be tested
    // without a server.
    static void placePackage(const QString& name, const std::vector<Entry>& entries) {
        ASSERT_TRUE(writeZip(FontDownload::packagePath(name), entries));
    }
};

TEST_F(FontPackageUnpacking, ArrivedPackagesJoinTheFontsFolderAndGo) {
    writeFile(fontsFolder() + QStringLiteral("/Kept.ttf"), "kept");
    writeFile(fontsFolder() + QStringLiteral("/Old.ttf"), "old");
    // Old.ttf is already in the fonts folder and must be replaced, while Deep.otf must keep its
    // subfolder.
    placePackage(QStringLiteral("One"), {{"Old.ttf", "new"}, {"sub/Deep.otf", "deep"}});
    placePackage(QStringLiteral("Two"), {{"Two.ttf", "two"}});
    placePackage(QStringLiteral("NotAsked"), {{"NotAsked.ttf", "x"}});
    // "Missing" has no package file and stands between the other two, so "Two" arrives only if a
    // missing package is passed over.
    FontDownloadViewController::updateFontWithFonts(
        {QStringLiteral("One"), QStringLiteral("Missing"), QStringLiteral("Two")});
    // The list is in the order filesUnder sorts it, by character code, which puts capitals before
    // "sub".
    EXPECT_EQ(filesUnder(fontsFolder()),
              (QStringList{QStringLiteral("Kept.ttf"), QStringLiteral("Old.ttf"),
                           QStringLiteral("Two.ttf"), QStringLiteral("sub/Deep.otf")}));
    EXPECT_EQ(readAll(fontsFolder() + QStringLiteral("/Old.ttf")), "new");
    EXPECT_EQ(readAll(fontsFolder() + QStringLiteral("/Kept.ttf")), "kept");
    // Packages that were asked for are deleted after unpacking; one that was not named is left
    // alone.
    EXPECT_EQ(filesUnder(FontDownload::temporaryDirectory()),
              QStringList{QStringLiteral("NotAsked.jps")});
}

TEST_F(FontPackageUnpacking, ARefusedOrBrokenPackageAddsNothingAndGoes) {
    writeFile(fontsFolder() + QStringLiteral("/Kept.ttf"), "kept");
    // The refused entry stands between two good ones. Neither the one before it nor the one after
    // may remain, so a package is taken whole or not at all.
    placePackage(QStringLiteral("Escaping"),
                 {{"Good.ttf", "good"}, {"../x", "outside"}, {"Late.ttf", "late"}});
    placePackage(QStringLiteral("Linked"), {{"Link.ttf", "/etc/passwd", true}});
    writeFile(FontDownload::packagePath(QStringLiteral("Broken")), "not a zip");
    FontDownloadViewController::updateFontWithFonts(
        {QStringLiteral("Escaping"), QStringLiteral("Linked"), QStringLiteral("Broken")});
    EXPECT_EQ(filesUnder(fontsFolder()), QStringList{QStringLiteral("Kept.ttf")});
    // Nothing reached the storage root beside the two folders, nor their parent.
    EXPECT_TRUE(filesUnder(FontDownload::temporaryDirectory()).isEmpty());
    const QString root = platform::Paths::applicationSupportRoot();
    EXPECT_EQ(filesUnder(root), QStringList{QStringLiteral("fonts/Kept.ttf")});
    // filesUnder lists files only, so this also notices a folder named x. From the fonts folder
    // "../x" leads here; from the root itself it leads to the parent, which is checked next.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/x")));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(root).absolutePath() + QStringLiteral("/x")));
}

TEST_F(FontPackageUnpacking, AServedPackageWithAnEntryOutsideWritesNothingOutside) {
    const testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
    ASSERT_TRUE(
        fontpackagetest::addPackage(server, QStringLiteral("Escape"), QStringLiteral("../x")));
    Recorder recorder;
    FontDownload batch({QStringLiteral("Escape")});
    batch.setDelegate(&recorder);
    run(batch, recorder);
    // The batch does not look inside a package, so this one counts as arrived. Refusing it is left
    // to the unpacking.
    ASSERT_EQ(recorder.succeeded, QStringList{QStringLiteral("Escape")});
    FontDownloadViewController::updateFontWithFonts(recorder.succeeded);
    const QString root = platform::Paths::applicationSupportRoot();
    // Only files are counted, so an empty fonts folder may exist, but the package itself must be
    // gone from the temporary folder.
    EXPECT_TRUE(filesUnder(root).isEmpty()) << qPrintable(filesUnder(root).join(u' '));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(root).absolutePath() + QStringLiteral("/x")));
}

TEST_F(FontPackageUnpacking, TheFontsFolderIsMadeWhenMissing) {
    // Makes sure that the folder found below was made by the call and was not there before.
    ASSERT_FALSE(QFileInfo::exists(fontsFolder()));
    // An empty list unpacks nothing, yet the folder must still be made.
    FontDownloadViewController::updateFontWithFonts({});
    EXPECT_TRUE(QFileInfo(fontsFolder()).isDir());
}

} // namespace

} // namespace fontpackagedownloadtest
