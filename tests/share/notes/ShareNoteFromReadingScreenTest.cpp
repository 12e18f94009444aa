// A note shared from the reading screen with the note-sharing job installed as the app installs
// it: the passage comes from the open book's chapter, the message goes out, the screen drops the
// job and says so, and the note's share is reported to the community a few seconds later.

#include "tests/controller/bookshelf/read/ReadingScreenNotesSupport.h"
#include "tests/share/notes/ShareNoteKitSupport.h"

#include "src/share/StoreMobileSite.h"

#include "platform/components/ProgressHud.h"

#include <gtest/gtest.h>

namespace sharenotefromreadingscreentest {

using sharenotekitsupport::ShareNoteKitTest;

namespace {

constexpr qint64 kReadBookID = 4343;

// The job as the app makes it, for the length of a test.
struct InstalledJob {
    InstalledJob() { ShareNoteKitJob::install(); }
    ~InstalledJob() { ShareNoteKit::install({}); }
};

} // namespace

TEST_F(ShareNoteKitTest, ANoteSharedFromTheReadingScreenIsDrawnFromItsChapterAndReported) {
    standInForMessagingApp();
    const InstalledJob installed;
    const auto book = paginationtest::makeBook(
        kReadBookID, {readernotes::chapterBody(0), readernotes::chapterBody(1)});
    // A cover the cache does not hold: its lookup answers later, while the screen keeps the job.
    book->bookModel()->setCoverURL(QStringLiteral("https://covers.test/reading-screen.png"));
    readernotes::NoteScreen screen(book);
    const auto note = readernotes::stored(readernotes::noteAt(kReadBookID, 1, 2, 0, 8), 77);

    screen.shareNoteToThirdParty(ShareNoteKit::kChannelWeChatChat, note);
    const auto kit = std::dynamic_pointer_cast<ShareNoteKitJob>(screen.shareNoteKit());
    ASSERT_TRUE(kit);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return platform::MessagingPlatformClient::shared().sentRequests().size() == 1; },
        10000));
    const auto& request = platform::MessagingPlatformClient::shared().sentRequests().front();
    EXPECT_EQ(request.webpageUrl, StoreMobileSite::notePage(77));
    EXPECT_EQ(request.description, QStringLiteral("Chapter1"));
    // The passage of the chapter was drawn: taller than the empty margin alone.
    EXPECT_GT(kit->digestImg().size().height(), ShareNoteKitJob::kDigestBottomMargin + 10);
    // The screen let the job go and said the note was shared.
    EXPECT_FALSE(screen.shareNoteKit());
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(), QString::fromUtf8("笔记已分享"));

    // The note sync manager reports the share 3 s later.
    testsupport::testClock().advance(EbookNoteSyncManager::kShareReportDelayMs);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return !server.hook("GET", QStringLiteral("/shares"))
                        .json.value(QStringLiteral("shares"))
                        .toList()
                        .isEmpty();
        },
        10000));
    const QVariantMap share = server.hook("GET", QStringLiteral("/shares"))
                                  .json.value(QStringLiteral("shares"))
                                  .toList()
                                  .front()
                                  .toMap();
    EXPECT_EQ(share.value(QStringLiteral("source_type")).toString(), QStringLiteral("Note"));
    EXPECT_EQ(share.value(QStringLiteral("source_id")).toString(), QStringLiteral("77"));
}

TEST_F(ShareNoteKitTest, ANoteSharedFromTheReadingScreenToTheMicroblogIsAStatusWithItsPicture) {
    const InstalledJob installed;
    const QString uid = authoriseMicroblog();
    ASSERT_FALSE(uid.isEmpty());
    const auto book = paginationtest::makeBook(
        kReadBookID, {readernotes::chapterBody(0), readernotes::chapterBody(1)});
    readernotes::NoteScreen screen(book);
    const auto note = readernotes::noteAt(kReadBookID, 0, 1, 0, 8);
    note->setNoteContent(QString::fromUtf8("想法"));
    readernotes::stored(note);

    screen.shareNoteToThirdParty(ShareNoteKit::kChannelSinaWeibo, note);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !microblogStatuses(uid).isEmpty(); }, 10000));
    const QVariantMap status = microblogStatuses(uid).front().toMap();
    EXPECT_EQ(status.value(QStringLiteral("text")).toString(),
              ShareNoteKitJob::sinaStatus(*note, book->bookModel()->title()));
    EXPECT_TRUE(status.value(QStringLiteral("text"))
                    .toString()
                    .startsWith(QString::fromUtf8("想法@Quiva阅读 《")));
    EXPECT_EQ(status.value(QStringLiteral("source_path")).toString(),
              QStringLiteral("/2/statuses/upload.json"));
    EXPECT_GT(status.value(QStringLiteral("pic_height")).toInt(), 0);
    EXPECT_FALSE(screen.shareNoteKit());
}

} // namespace sharenotefromreadingscreentest
