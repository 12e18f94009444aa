// The note menu, the share channel menu and the note card of the reading screen: the items and
// where they point, making a note public or private with and without the means to sync, sending
// a note to a social channel, deleting a note the database refuses to let go, and where the card
// points when it fits neither above nor below its note.

#include "tests/controller/bookshelf/read/NoteMarksScreen.h"

#include "controller/bookshelf/read/NotePageLocationInfo.h"
#include "data/Document.h"
#include "data/KQDatabase.h"
#include "data/KQDatabaseQueue.h"
#include "notes/BookStickNoteViewController.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/views/MenuController.h"
#include "platform/views/Pasteboard.h"
#include "share/ShareNoteKit.h"
#include "src/net/ServerReply.h"

#include <gtest/gtest.h>

#include <vector>

namespace readingscreennotemenutest {

using namespace notemarks;

namespace {

// The first page needs text after it: one test runs a note 40 characters past its end, and another
// taps where the page would turn forward.
QStringList longChapters() {
    return {paginationtest::paragraphsHtml(40), paginationtest::paragraphsHtml(40)};
}

std::vector<QString> titles(const std::vector<platform::MenuItem>& items) {
    std::vector<QString> out;
    for (const auto& item : items) {
        out.push_back(item.title);
    }
    return out;
}

// Reads the menu controller shared by the whole process, so it returns whatever menu was set last.
std::vector<QString> menuTitles() {
    return titles(platform::MenuController::sharedMenuController().menuItems());
}

// Gives an empty string while no message is up, so the status of a dismissed one is never taken
// for a current one.
QString hudText() {
    return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                              : QString();
}

// A sharing job that only records what it was asked for, and whether the note was public then.
struct Shared {
    qint64 channel = 0;
    bool notePublic = false;
    int count = 0;
};

// Stands in for a real sharing job: share() sends nothing and writes to the fixture's record
// instead. A new job may be made for each share, while the record adds up over all of them.
class RecordingKit : public ShareNoteKit {
public:
    RecordingKit(std::shared_ptr<BookNoteItem> note, Shared* record)
        : note_(std::move(note))
        , record_(record) {}
    const std::shared_ptr<BookNoteItem>& note() const override { return note_; }
    qint64 channel() const override { return channel_; }
    void setChannel(qint64 channel) override { channel_ = channel; }
    void share() override {
        record_->channel = channel_;
        // Copied at the moment of sharing, so a note made public only afterwards would still be
        // recorded as private. The tests rely on this to check the order.
        record_->notePublic = note_->allowedToShare();
        ++record_->count;
    }

private:
    std::shared_ptr<BookNoteItem> note_;
    // Not owned; the record must outlive every job that points to it.
    Shared* record_;
    qint64 channel_ = 0;
};

// The screen over a long book with one private note of the reader's on the first page, and
// sharing jobs recorded.
struct NoteMenuFixture : ::testing::Test {
    // The screen member already exists when this body runs, but it is opened only in SetUp, so the
    // recording jobs are in place before any action on a note.
    NoteMenuFixture() {
        ShareNoteKit::install(
            [this](std::shared_ptr<BookNoteItem> note, std::shared_ptr<BookModel>) {
                return std::make_shared<RecordingKit>(std::move(note), &shared);
            });
    }
    ~NoteMenuFixture() override {
        // The installed function holds a pointer to this fixture and is kept outside it, so it has
        // to be taken out before the fixture goes.
        ShareNoteKit::install({});
        platform::ProgressHud::dismiss();
    }
    // The ASSERT macros return from the function, which a constructor doesn't allow, so opening
    // the screen happens here. A failure here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(at.shown.open());
        note = at.addOwn(at.noteOver(0, 20, 60), QStringLiteral("my thought"));
        ASSERT_FALSE(at.page().noteRect(*note).isEmpty());
    }
    ReadBookViewController& screen() { return at.screen(); }
    // The stored row of the note.
    std::shared_ptr<BookNoteItem> storedNote() {
        // Searches the database's rows by note ID and returns null when the row is gone, which is
        // how the delete tests see their result.
        for (const auto& row :
             RXDBManager::sharedInstance().allNotesWithEbookID(at.bookID, readernotes::kPin)) {
            if (row->noteID() == note->noteID()) {
                return row;
            }
        }
        return nullptr;
    }

    // Declared before the screen and therefore destroyed after it, so jobs the screen may still
    // hold point to a live record.
    Shared shared;
    NoteMarksScreen at{6201, longChapters()};
    std::shared_ptr<BookNoteItem> note;
};

} // namespace

TEST_F(NoteMenuFixture, TheNoteMenuListsItsFourItemsAtTheNotesRect) {
    const QRectF rect = at.page().noteRect(*note);
    // Calls the menu directly with a known rectangle, so the target can be compared exactly
    // without depending on where a tap lands.
    screen().showNoteActionsMenu(note, rect);
    EXPECT_EQ(menuTitles(),
              (std::vector<QString>{QStringLiteral(" 笔记 "), QStringLiteral(" 分享 "),
                                    QStringLiteral(" 复制 "), QStringLiteral(" 删除 ")}));
    const platform::MenuController& menu = platform::MenuController::sharedMenuController();
    EXPECT_EQ(menu.targetRect(), rect);
    EXPECT_EQ(menu.targetView(), &at.page());
    EXPECT_EQ(screen().currentOpNote(), note);

    // Copying takes the note's digest, the quoted words, and not the reader's own text "my
    // thought". It also finishes the action, so the current note is cleared.
    screen().copyNoteQuote(nullptr);
    EXPECT_EQ(platform::Pasteboard::generalPasteboard().string(), note->digest());
    EXPECT_EQ(screen().currentOpNote(), nullptr);
}

// Only the first item depends on the note: a public one can be made private, a private one can go
// to the community. The three channels after it stay the same.
TEST_F(NoteMenuFixture, TheShareMenuStartsWithWhatItDoesToTheNote) {
    const struct {
        bool isPublic;
        const char* first;
    } cases[] = {{true, "设为私密"}, {false, "Quiva阅读"}};
    for (const auto& c : cases) {
        note->setAllowedToShare(c.isPublic);
        // Set anew in each round, since the menu is built for the current note.
        screen().setCurrentOpNote(note);
        screen().chooseShareChannel(nullptr);
        EXPECT_EQ(menuTitles(),
                  (std::vector<QString>{QString::fromUtf8(c.first), QStringLiteral("新浪微博"),
                                        QStringLiteral("微信好友"), QStringLiteral("微信朋友圈")}))
            << c.first;
        EXPECT_EQ(platform::MenuController::sharedMenuController().targetRect(),
                  at.page().noteRect(*note));
        // The share menu keeps the note for its own items.
        EXPECT_EQ(screen().currentOpNote(), note);
    }
}

TEST_F(NoteMenuFixture, APrivateNoteSentToAChannelTurnsPublicFirst) {
    // Member pointers let one loop body run the three handlers, each with the channel number it
    // has to pass on.
    const struct {
        void (ReadBookViewController::*send)(QObject*);
        qint64 channel;
    } cases[] = {{&ReadBookViewController::shareNoteToWX, 5},
                 {&ReadBookViewController::shareNoteToSina, 1},
                 {&ReadBookViewController::shareNoteToWXCircle, 4}};
    for (const auto& c : cases) {
        // The previous round left the note public, in memory and in the database. Both are set
        // back, or later rounds would pass without the handler changing anything.
        note->setAllowedToShare(false);
        ASSERT_TRUE(screen().readerNote_saveNoteToDatabase(note));
        screen().setCurrentOpNote(note);
        (screen().*c.send)(nullptr);
        EXPECT_EQ(shared.channel, c.channel);
        EXPECT_TRUE(shared.notePublic) << "public before the share, channel " << c.channel;
        EXPECT_TRUE(note->allowedToShare());
        ASSERT_TRUE(storedNote());
        // The change must reach the database too, not just the object in memory.
        EXPECT_TRUE(storedNote()->allowedToShare());
        EXPECT_EQ(screen().currentOpNote(), nullptr);
    }
}

// markNotePublic works as a switch: the first call makes the private note public and shares it,
// the second makes it private again.
TEST_F(NoteMenuFixture, MakingANotePublicSharesItWithTheCommunityAndSaysSoLater) {
    screen().setCurrentOpNote(note);
    screen().markNotePublic(nullptr);
    EXPECT_TRUE(note->allowedToShare());
    EXPECT_TRUE(storedNote()->allowedToShare());
    EXPECT_EQ(shared.channel, ShareNoteKit::kChannelAfterMadePublic);
    // The message must not be up at once; it comes only after the delay that the next step lets
    // pass.
    EXPECT_NE(hudText(), QStringLiteral("恭喜客官，已成功分享到社区"));
    // Moves the test's clock forward instead of waiting, then lets the pending events run so the
    // delayed message is shown.
    platform::EventInjector::advance(ReadBookViewController::kSharedToCommunityDelayMs);
    testsupport::processEvents();
    EXPECT_EQ(hudText(), QStringLiteral("恭喜客官，已成功分享到社区"));
    EXPECT_EQ(screen().currentOpNote(), nullptr);

    // The first action cleared the current note, so it has to be set again before the second.
    screen().setCurrentOpNote(note);
    screen().markNotePublic(nullptr);
    EXPECT_FALSE(note->allowedToShare());
    EXPECT_EQ(hudText(), QStringLiteral("已取消分享"));
    // Still one from the first call: taking the note back starts no sharing job.
    EXPECT_EQ(shared.count, 1);
}

// Each row takes away one condition and keeps the others, so the message or login request can only
// come from that one.
TEST_F(NoteMenuFixture, WithoutTheMeansToSyncTheNoteStaysPrivate) {
    const struct {
        const char* what;
        bool loggedIn;
        bool online;
        bool unsyncedDocument;
        const char* hud; // nullptr: the login is asked for instead
    } cases[] = {
        {"logged out and online", false, true, false, nullptr},
        {"offline", true, false, false, "网络未连接，暂时无法分享"},
        {"a document the server does not know", true, true, true, "文档尚未同步，暂时无法分享"},
    };
    for (const auto& c : cases) {
        // Takes down the message of the previous round so it can't be read as this round's.
        platform::ProgressHud::dismiss();
        at.account.reader->loggedIn = c.loggedIn;
        platform::Reachability::shared().setOverride(
            c.online ? platform::Reachability::Status::ReachableViaWiFi
                     : platform::Reachability::Status::NotReachable);
        if (c.unsyncedDocument) {
            auto document = std::make_shared<Document>(77);
            // A server ID of zero marks the document as one the server doesn't know yet.
            document->setServerID(0);
            screen().currentEbook()->setDoc(document);
        }
        int loginAsked = 0;
        QObject observer;
        // The handler counts login requests in a variable of this round.
        platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVMsgUserNeedLogin), nullptr,
            [&](const platform::Notification&) { ++loginAsked; }, &observer);

        screen().setCurrentOpNote(note);
        screen().markNotePublic(nullptr);
        // The stored rows are read as the signed-in reader.
        at.account.reader->loggedIn = true;

        EXPECT_FALSE(note->allowedToShare()) << c.what;
        ASSERT_TRUE(storedNote()) << c.what;
        EXPECT_FALSE(storedNote()->allowedToShare()) << c.what;
        // Being logged out asks for the login exactly once, and the other cases must not ask for
        // it at all.
        EXPECT_EQ(loginAsked, c.hud ? 0 : 1) << c.what;
        if (c.hud) {
            EXPECT_EQ(hudText(), QString::fromUtf8(c.hud)) << c.what;
        }
        EXPECT_EQ(screen().currentOpNote(), nullptr) << c.what;
        EXPECT_EQ(shared.count, 0) << c.what;
        // Removes the document again, so the unsynced one can't affect a later round.
        screen().currentEbook()->setDoc(nullptr);
        // The handler refers to loginAsked, which ends with this round, so it must not stay
        // registered.
        platform::NotificationCenter::defaultCenter().removeObserver(&observer);
    }
}

TEST_F(NoteMenuFixture, ARefusedDeleteKeepsTheNote) {
    // The refused round has to come first: the note must survive it to be deleted in the second.
    for (const bool refused : {true, false}) {
        if (refused) {
            // Triggers on both statements make the delete fail whether it removes the row or only
            // changes it.
            RXDBManager::sharedInstance().dbQueue()->inDatabase([](KQDatabase& db) {
                for (const char* change : {"UPDATE", "DELETE"}) {
                    // RAISE(ABORT) makes SQLite fail the statement and undo its changes. Both %1
                    // places take the same word, giving for example refuse_note_UPDATE BEFORE
                    // UPDATE. A failed ASSERT here leaves only the lambda, not the test.
                    ASSERT_TRUE(db.executeUpdate(
                        QStringLiteral("CREATE TRIGGER refuse_note_%1 BEFORE %1 ON ebooknote "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                            .arg(QString::fromLatin1(change))));
                }
            });
        } else {
            RXDBManager::sharedInstance().dbQueue()->inDatabase([](KQDatabase& db) {
                ASSERT_TRUE(db.executeUpdate(QStringLiteral("DROP TRIGGER refuse_note_UPDATE")));
                ASSERT_TRUE(db.executeUpdate(QStringLiteral("DROP TRIGGER refuse_note_DELETE")));
            });
        }
        screen().setCurrentOpNote(note);
        // The cast settles which deleteNote is called, the one taking a QObject pointer like the
        // other menu handlers.
        screen().deleteNote(static_cast<QObject*>(nullptr));

        const auto& notes = at.chapter(0)->notes();
        const bool listed = std::find(notes.begin(), notes.end(), note) != notes.end();
        // Chapter list, database row and page mark must agree: all keep the note when the database
        // refuses, and all lose it otherwise. Dropping it from memory before the database has
        // agreed would break this.
        EXPECT_EQ(listed, refused);
        EXPECT_EQ(storedNote() != nullptr, refused);
        EXPECT_EQ(at.page().noteSelectionRanges().size(), refused ? 1u : 0u);
        EXPECT_EQ(screen().currentOpNote(), nullptr);
    }
}

TEST_F(NoteMenuFixture, ATapWhileTheMenusNoteIsSetOnlyClearsIt) {
    screen().showNoteActionsMenu(note, at.page().noteRect(*note));
    Presented::settle();
    // Taken after the menu is up, so a later difference can only come from the tap.
    const bool barsHidden = screen().isBarsHidden();
    const qint64 pageIdx = screen().curPageIdxInChapter();
    // The right column would turn forward.
    at.tapOnPage(QPointF(at.page().bounds().width() - 10, at.page().bounds().height() / 2));
    EXPECT_EQ(screen().currentOpNote(), nullptr);
    EXPECT_EQ(screen().curPageIdxInChapter(), pageIdx);
    EXPECT_EQ(screen().isBarsHidden(), barsHidden);
}

TEST_F(NoteMenuFixture, ACardTooTallForEitherSideSitsAtHalfTheScreen) {
    RXAttribtedTextView& page = at.page();
    // A short note in the middle of the page: the card points at it.
    const auto shortOne = at.addImported(at.noteOver(0, 300, 320), QStringLiteral("short"));
    const auto shortInfo = page.noteLocationInfoContainsPoint(page.noteRect(*shortOne).center());
    ASSERT_TRUE(shortInfo);
    // The mark was found through a point inside the note's own rectangle, and the card is then
    // placed from that mark.
    screen().showNoteStickPopover(shortInfo);
    Presented::settle();
    platform::PopoverPresenter* popover = screen().noteStickPopover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(popover->isPopoverVisible());
    // The arrow tip is given in window coordinates, so the note's rectangle is converted before
    // the two are compared.
    const QRectF shortRect = page.convertRectToView(page.noteRect(*shortOne), &at.shown.window);
    const double tipY = popover->arrowTipInWindow().y();
    // The card may sit above or below the note, so the tip may touch either edge, within one
    // point.
    EXPECT_TRUE(std::abs(tipY - shortRect.top()) < 1 || std::abs(tipY - shortRect.bottom()) < 1)
        << tipY;

    // Another reader's note over the whole page merges with it: the card fits neither above
    // nor below.
    const qint64 pageEnd = pageRange(*at.chapter(0), 0).end();
    // Both notes are imported, so they merge into one mark. Running 40 characters past the page's
    // end makes sure that the mark reaches the last character, leaving no room for the card on
    // either side.
    at.addImported(at.noteOver(0, 0, pageEnd + 40), QStringLiteral("long"));
    // The earlier mark was found before the merge and holds the short note alone, so it is looked
    // up again at the same point.
    const auto tallInfo = page.noteLocationInfoContainsPoint(page.noteRect(*shortOne).center());
    ASSERT_TRUE(tallInfo);
    ASSERT_EQ(tallInfo->notes().size(), 2u);
    screen().showNoteStickPopover(tallInfo);
    Presented::settle();
    popover = screen().noteStickPopover();
    ASSERT_TRUE(popover->isPopoverVisible());
    const double half = screen().view()->bounds().height() / 2;
    // Half the view's height is taken as a point on the page and converted to the window. Its x of
    // 0 doesn't matter, as only y is compared.
    const QPointF middle = page.convertPointToView(QPointF(0, half), &at.shown.window);
    EXPECT_NEAR(popover->arrowTipInWindow().y(), middle.y(), 1);
    EXPECT_TRUE(screen().isBarsHidden());
}

TEST_F(NoteMenuFixture, TheCardsButtonsActOnTheirNote) {
    const auto info = at.page().noteLocationInfoContainsPoint(at.page().noteRect(*note).center());
    ASSERT_TRUE(info);
    screen().showNoteStickPopover(info);
    Presented::settle();
    ASSERT_NE(screen().noteCard(), nullptr);

    // Offline, the change stands and is said.
    platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
    // Unlike the menu's action, which leaves the note private when offline, the card's button
    // makes and stores the change and only reports the missing connection.
    EXPECT_TRUE(screen().changePoppedNotePublicProperty(note));
    EXPECT_TRUE(note->allowedToShare());
    EXPECT_TRUE(storedNote()->allowedToShare());
    EXPECT_EQ(hudText(), QStringLiteral("网络未连接，请检查网络连接"));
    // The override is shared by the whole process, so it is set back before the delete, which then
    // runs online.
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);

    EXPECT_TRUE(screen().deletePoppedNote(note));
    Presented::settle();
    // The lookup still works after the delete because the fixture holds the note object and so its
    // ID.
    EXPECT_EQ(storedNote(), nullptr);
    EXPECT_TRUE(at.chapter(0)->notes().empty());
    // Deleting from the card must also close it, since its note no longer exists.
    EXPECT_FALSE(screen().noteStickPopover()->isPopoverVisible());
    EXPECT_EQ(screen().currentOpNote(), nullptr);
}

} // namespace readingscreennotemenutest
