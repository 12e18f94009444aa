// The drafts box: its order and rows by device, the empty state, deleting with a swipe,
// following the store's notifications, and reopening each type of draft in its composer.

#include "src/app/ScreenFactory.h"
#include "src/community/posts/AddNewTweetVC.h"
#include "src/community/posts/RXTweetTextView.h"
#include "src/community/posts/ReplyCommentVC.h"
#include "src/community/posts/TweetButtomToolbar.h"
#include "src/community/posts/TweetDraftCell.h"
#include "src/community/posts/TweetDraftsVC.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXCommentInfo.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/notes/NoteContentModifyViewController.h"
#include "src/store/reviews/AddBookReviewVC.h"
#include "src/ui/ResultSectionView.h"
#include "src/ui/TitleCell.h"
#include "src/util/DateUtil.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

#include "tests/community/drafts/DraftsTestSupport.h"

#include <gtest/gtest.h>

namespace tweetdraftstest {

using draftstest::Device;
using draftstest::makeDraft;
using draftstest::settle;
using draftstest::Shown;
using draftstest::storeDraft;

// Records the composers the box asks the factory for; the composers are the installed ones.
class RecordingScreens : public ScreenFactory {
public:
    // The drafts handed over, in the order of the calls, so a test can tell which row led to which
    // composer.
    std::vector<std::shared_ptr<TweetDraftInfo>> replies;
    // The delegates passed in, null ones included: the number of entries counts the requests,
    // whatever their value.
    std::vector<AddNewTweetDelegate*> posts;

    // Records first and then lets the base class build the composer, so a test can inspect both
    // the request and the real screen that was pushed.
    std::unique_ptr<platform::ViewController>
    makeReplyCommentVCForDraft(const std::shared_ptr<TweetDraftInfo>& draft) override {
        replies.push_back(draft);
        return ScreenFactory::makeReplyCommentVCForDraft(draft);
    }
    std::unique_ptr<platform::ViewController>
    makeAddNewTweetVC(AddNewTweetDelegate* delegate) override {
        posts.push_back(delegate);
        return ScreenFactory::makeAddNewTweetVC(delegate);
    }
};

// Each test gets a recording factory of its own, so the lists start empty. The static helpers all
// work on a Shown: box() finds the controller, table() its list, and the cell helpers lay the list
// out before they look a row up. Row numbers are those of the table, so on the tablet row 0 is the
// title.
class TweetDraftsTest : public ::testing::Test {
protected:
    void SetUp() override {
        screens_ = std::make_shared<RecordingScreens>();
        ScreenFactory::install(screens_);
    }
    // Takes the recorder out again, so that tests running later do not build their screens through
    // it.
    void TearDown() override { ScreenFactory::install(nullptr); }

    // The box as the "me" tab opens it, shown.
    static std::unique_ptr<Shown> showBox() {
        std::unique_ptr<platform::ViewController> made =
            ScreenFactory::shared().makeTweetDraftsVC();
        EXPECT_NE(qobject_cast<TweetDraftsVC*>(made.get()), nullptr);
        // Ownership is released because the screen now lives in the navigation controller that
        // Shown builds. Keeping it here would destroy the box when this function returns.
        return std::make_unique<Shown>(made.release());
    }
    static TweetDraftsVC* box(const Shown& shown) {
        // Null when the root is gone or is another kind of screen. The helpers below use the
        // result unchecked, so they need a box that is still shown.
        return qobject_cast<TweetDraftsVC*>(shown.root.data());
    }
    static platform::TableView* table(const Shown& shown) { return box(shown)->tableView(); }
    static platform::TableViewCell* cell(const Shown& shown, int row) {
        // Changes since the last layout must be in place before the lookup, or the cell could be
        // missing or stale.
        table(shown)->layoutIfNeeded();
        return table(shown)->cellForRow(platform::IndexPath(0, row));
    }
    static TweetDraftCell* draftCell(const Shown& shown, int row) {
        // Null for a row of another class, such as the tablet's title row.
        return qobject_cast<TweetDraftCell*>(cell(shown, row));
    }
    // The text of each draft row, top to bottom.
    static QStringList rowTexts(const Shown& shown) {
        QStringList texts;
        const int rows = table(shown)->numberOfRows(0);
        for (int row = 0; row < rows; ++row) {
            // Rows without a draft cell are skipped, so an index into the result matches the row
            // number only where there is no title row.
            if (TweetDraftCell* shownRow = draftCell(shown, row)) {
                texts << shownRow->contentLb()->text();
            }
        }
        return texts;
    }
    static QPointF rowCentre(const Shown& shown, int row) {
        platform::TableView* list = table(shown);
        // With no target view the point is converted to window coordinates, which the injector of
        // that window expects.
        return list->convertPointToView(list->rectForRow(platform::IndexPath(0, row)).center(),
                                        nullptr);
    }
    static void tapRow(const Shown& shown, int row) {
        shown.injector().tap(rowCentre(shown, row));
        // Long enough for both outcomes of a tap: a pushed composer is on top by then, and a row
        // that opens nothing has been deselected again.
        settle(600);
    }

    std::shared_ptr<RecordingScreens> screens_;
};

TEST_F(TweetDraftsTest, PhoneRowsShowTheNewestFirstWithKindTimeAndPlainText) {
    Device phone("phone");
    auto note = std::make_shared<BookNoteItem>();
    note->setNoteContent(QStringLiteral("<p>a note</p>"));
    // This content must not appear. The row's text comes from the attached note, with its
    // paragraph tags removed, and the test expects "a note".
    auto noteDraft = makeDraft(TweetDraftInfo::TypeNote, QStringLiteral("unused"));
    noteDraft->setBooknote(note);
    // Saved before all the others, so it ends up in the bottom row.
    RXDBManager::sharedInstance().saveTweetDraftToDisk(noteDraft);
    const struct {
        qint64 type;
        qint32 repostType;
        const char* content;
    } stored[] = {
        {TweetDraftInfo::TypePost, 0, "see <a href='/books/more/5'>《Dune》</a> &amp; more"},
        {TweetDraftInfo::TypeReview, 0, "a review"},
        {TweetDraftInfo::TypeReply, 0, "a comment"},
        {TweetDraftInfo::TypeReply, 2, "a forward"},
        {9, 0, "unknown kind"},
    };
    // Saved a second apart and in reverse of the expected rows: the last one, of type 9, becomes
    // row 0. Among the comments the repost type picks the label: 0 reads as a comment and 2 as a
    // forward.
    for (const auto& one : stored) {
        auto draft = makeDraft(one.type, QString::fromUtf8(one.content));
        draft->setRepostType(one.repostType);
        testsupport::testClock().advance(1000);
        RXDBManager::sharedInstance().saveTweetDraftToDisk(draft);
    }
    // Sets the age of the newest draft, which the last check reads as 30 seconds. The box is
    // opened only afterwards, so its time labels are made at that moment.
    testsupport::testClock().advance(30000);
    const auto shown = showBox();
    EXPECT_EQ(box(*shown)->title(), QString::fromUtf8("草稿箱"));
    EXPECT_TRUE(box(*shown)->hidesBottomBarWhenPushed());
    // The optional must hold an explicit false; an empty one would not compare equal.
    EXPECT_EQ(box(*shown)->canDragBackInThisView(), std::optional<bool>(false));
    // The note draft plus the five from the table above.
    ASSERT_EQ(table(*shown)->numberOfRows(0), 6);
    EXPECT_EQ(table(*shown)->rectForRow(platform::IndexPath(0, 0)).height(), 60);

    const struct {
        const char* text;
        const char* kind;
    } rows[] = {
        {"unknown kind", ""}, {"a forward", "转发"},           {"a comment", "评论"},
        {"a review", "书评"}, {"see 《Dune》 & more", "动态"}, {"a note", "笔记"},
    };
    // The store lists the oldest first and the box shows the newest first, so with six drafts row
    // 0 belongs to index 5 and row 5 to index 0.
    const auto drafts = RXDBManager::sharedInstance().cachedTweetDrafts();
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        TweetDraftCell* shownRow = draftCell(*shown, row);
        ASSERT_NE(shownRow, nullptr);
        EXPECT_EQ(shownRow->contentLb()->text(), QString::fromUtf8(rows[row].text));
        EXPECT_EQ(shownRow->bottomToolbar()->leftLbl()->text(), QString::fromUtf8(rows[row].kind));
        EXPECT_EQ(shownRow->bottomToolbar()->rightLbl()->text(),
                  DateUtil::getFommatedDateString(drafts[std::size_t(5 - row)]->savedDt()));
        // Inset separators, the last one across the row.
        const qreal inset = row == 5 ? 0 : 16;
        EXPECT_EQ(shownRow->separatorLineInset(), inset);
        EXPECT_EQ(shownRow->separatorLineTailInset(), inset);
    }
    // The newest was saved 30 s ago.
    EXPECT_EQ(draftCell(*shown, 0)->bottomToolbar()->rightLbl()->text(),
              QString::fromUtf8("30秒前"));
}

TEST_F(TweetDraftsTest, TheBoxFollowsSavesAndDeletionsMadeElsewhere) {
    Device phone("phone");
    storeDraft(TweetDraftInfo::TypeReview, QStringLiteral("one"));
    // Kept for its key, by which it is deleted from the store further down.
    const auto second = storeDraft(TweetDraftInfo::TypeReview, QStringLiteral("two"));
    const auto shown = showBox();
    EXPECT_EQ(rowTexts(*shown), (QStringList{QStringLiteral("two"), QStringLiteral("one")}));

    // Saving a draft again keeps its row; a new draft comes first.
    auto again = makeDraft(TweetDraftInfo::TypeReview, QStringLiteral("one again"));
    // The box holds its drafts oldest first although it shows them the other way round, so the
    // front one is "one", the bottom row. Taking over its key makes this separate object a new
    // version of that draft and not a third one.
    again->setGuid(box(*shown)->drafts().front()->guid());
    RXDBManager::sharedInstance().saveTweetDraftToDisk(again);
    // The new text appears in the old place. A save under a known key does not move the draft to
    // the top, even though it is now the latest one saved.
    EXPECT_EQ(rowTexts(*shown), (QStringList{QStringLiteral("two"), QStringLiteral("one again")}));
    storeDraft(TweetDraftInfo::TypePost, QStringLiteral("three"));
    EXPECT_EQ(rowTexts(*shown), (QStringList{QStringLiteral("three"), QStringLiteral("two"),
                                             QStringLiteral("one again")}));

    // Only the store is told. The row disappears because the box follows the notification, with no
    // reload asked for here.
    RXDBManager::sharedInstance().deleteTweetDraft(second->guid());
    EXPECT_EQ(rowTexts(*shown),
              (QStringList{QStringLiteral("three"), QStringLiteral("one again")}));
    // A deletion of a draft the box does not hold changes nothing.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromUtf8(RXDBManager::kDidDeleteTweetDraftNotification), {},
        {{QStringLiteral("draftGuid"), QStringLiteral("unknown")}});
    // Still "three" and "one again": a key that matches no draft must not take some other row
    // away.
    EXPECT_EQ(box(*shown)->drafts().size(), 2u);
}

TEST_F(TweetDraftsTest, AnEmptyBoxShowsItsStateAndDeletingTheLastDraftBringsItBack) {
    Device phone("phone");
    auto shown = showBox();
    platform::TableView* list = table(*shown);
    EXPECT_EQ(list->numberOfRows(0), 0);
    // With no drafts the section's footer carries the empty state and takes the full height of the
    // table. As soon as there is a draft its height drops to 0.
    EXPECT_EQ(list->rectForFooterInSection(0).height(), list->bounds().height());
    auto* empty = qobject_cast<ResultSectionView*>(list->footerViewForSection(0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->descriptionLb()->text(),
              QString::fromUtf8("取消发布或发布失败的内容可以保存在草稿箱"));

    // Stored while the box is open, so the switch away from the empty state has to come from the
    // notification.
    storeDraft(TweetDraftInfo::TypePost, QStringLiteral("only"));
    list->layoutIfNeeded();
    EXPECT_EQ(list->numberOfRows(0), 1);
    EXPECT_EQ(list->rectForFooterInSection(0).height(), 0);

    // A swipe shows the delete button; its tap deletes the draft from the store.
    shown->injector().drag(rowCentre(*shown, 0) + QPointF(100, 0),
                           rowCentre(*shown, 0) - QPointF(60, 0), 150, 5);
    // The drag runs from 100 right of the row's centre to 60 left of it, 160 to the left in all.
    // The rest of the test needs the button, so it stops here if the swipe did not reveal it.
    ASSERT_EQ(list->rowShowingDeleteConfirmation(), platform::IndexPath(0, 0));
    // Lets the reveal finish, so that the button is at its final place when it is tapped.
    settle(500);
    platform::Button* remove =
        list->cellForRow(platform::IndexPath(0, 0))->deleteConfirmationButton();
    ASSERT_NE(remove, nullptr);
    shown->injector().tapView(remove);
    settle(500);
    // The store is checked first and the box after it, as the tap must both delete the draft and
    // bring the empty state back.
    EXPECT_TRUE(RXDBManager::sharedInstance().cachedTweetDrafts().empty());
    EXPECT_EQ(list->numberOfRows(0), 0);
    EXPECT_NE(qobject_cast<ResultSectionView*>(list->footerViewForSection(0)), nullptr);
    EXPECT_EQ(list->rectForFooterInSection(0).height(), list->bounds().height());
}

TEST_F(TweetDraftsTest, DeletingARowTheStoreNoLongerHoldsDoesNothing) {
    Device phone("phone");
    storeDraft(TweetDraftInfo::TypePost, QStringLiteral("kept on screen"));
    const auto shown = showBox();
    // Clearing every draft announces nothing: the box still shows the row.
    RXDBManager::sharedInstance().deleteAllTweetDrafts();
    // Confirms the starting point: the store is empty while the box still has a row, which is the
    // mismatch this test is about.
    ASSERT_EQ(table(*shown)->numberOfRows(0), 1);
    int deletions = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(RXDBManager::kDidDeleteTweetDraftNotification), nullptr,
        [&deletions](const platform::Notification&) { ++deletions; });
    // Called directly, in place of the swipe and the tap on its button. The store has nothing
    // under that key, so it announces no deletion, and without an announcement the row stays.
    box(*shown)->commitEditingStyle(table(*shown), platform::TableViewCell::EditingStyle::Delete,
                                    platform::IndexPath(0, 0));
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(table(*shown)->numberOfRows(0), 1);
}

TEST_F(TweetDraftsTest, EditModeFlipsWithItsBarItem) {
    Device phone("phone");
    storeDraft(TweetDraftInfo::TypePost, QStringLiteral("a post"));
    const auto shown = showBox();
    EXPECT_EQ(box(*shown)->navigationItem()->rightBarButtonItem(), nullptr)
        << "no control offers the edit mode";
    // Also called directly, because the bar holds no item until edit mode has been entered once.
    box(*shown)->editDrafts();
    EXPECT_TRUE(table(*shown)->isEditing());
    platform::BarButtonItem* item = box(*shown)->navigationItem()->rightBarButtonItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->title(), QString::fromUtf8("完成"));
    // The item that ends editing is the one just shown. Afterwards the bar is asked again instead
    // of using the old pointer, since leaving edit mode may have put another item there.
    item->trigger();
    EXPECT_FALSE(table(*shown)->isEditing());
    ASSERT_NE(box(*shown)->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(box(*shown)->navigationItem()->rightBarButtonItem()->title(),
              QString::fromUtf8("编辑"));
}

TEST_F(TweetDraftsTest, TabletShowsATitleRowThenGroupedDraftsNewestFirst) {
    Device pad("tablet");
    // The expected cell position for each draft, top to bottom. A lone draft has 5; of three, the
    // first has 1, the middle one 2 and the last 4.
    const struct {
        int drafts;
        std::vector<int> positions;
    } cases[] = {
        {1, {5}},
        {3, {1, 2, 4}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.drafts);
        // The cases share one store, so the drafts of the first must be gone before those of the
        // second are counted.
        RXDBManager::sharedInstance().deleteAllTweetDrafts();
        for (int i = 0; i < one.drafts; ++i) {
            storeDraft(TweetDraftInfo::TypePost, QStringLiteral("post %1").arg(i));
        }
        const auto shown = showBox();
        platform::TableView* list = table(*shown);
        // One row more than there are drafts, for the title at row 0.
        ASSERT_EQ(list->numberOfRows(0), one.drafts + 1);
        EXPECT_EQ(list->rectForRow(platform::IndexPath(0, 0)).height(), 48);
        EXPECT_NE(qobject_cast<TitleCell*>(cell(*shown, 0)), nullptr);
        // The texts count from 0, so with three drafts the newest is "post 2" and has to be in row
        // 1, right under the title.
        EXPECT_EQ(draftCell(*shown, 1)->contentLb()->text(),
                  QStringLiteral("post %1").arg(one.drafts - 1));
        for (int row = 1; row <= one.drafts; ++row) {
            TweetDraftCell* shownRow = draftCell(*shown, row);
            ASSERT_NE(shownRow, nullptr);
            EXPECT_TRUE(shownRow->csStyle());
            // Draft rows start at 1 and the list of positions at 0, hence the shift by one.
            EXPECT_EQ(shownRow->cellPosition(), one.positions[std::size_t(row - 1)]);
            EXPECT_EQ(shownRow->contentLb()->frame().left(), 56);
        }
        // The title row opens nothing and cannot be deleted.
        tapRow(*shown, 0);
        EXPECT_EQ(shown->top(), shown->root.data());
        EXPECT_FALSE(box(*shown)->canEditRow(list, platform::IndexPath(0, 0)));
        // No composer for a new post was even asked for, which the unchanged top screen alone
        // would not prove.
        EXPECT_TRUE(screens_->posts.empty());
    }
}

TEST_F(TweetDraftsTest, ADraftOfNoComposerOnlyDeselectsItsRow) {
    Device phone("phone");
    storeDraft(TweetDraftInfo::TypeBooklist, QStringLiteral("a list"));
    storeDraft(7, QStringLiteral("unknown"));
    // Notes do have an editor, but this draft has no note attached, so there is nothing to open.
    // As the newest it is row 0, above the unknown type and the book list.
    auto noteless = storeDraft(TweetDraftInfo::TypeNote, QStringLiteral("no note"));
    const auto shown = showBox();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // The helper for tapping a row is not used because its wait of 600 would run past the
        // moment when the row is still selected.
        shown->injector().tap(rowCentre(*shown, row));
        settle(100);
        EXPECT_TRUE(cell(*shown, row)->isSelected());
        // Together with the 100 above this makes 600, by which time the selection must have gone.
        settle(500);
        EXPECT_FALSE(cell(*shown, row)->isSelected());
        EXPECT_EQ(shown->top(), shown->root.data());
    }
}

TEST_F(TweetDraftsTest, AReviewDraftReopensInTheReviewComposerWithItsRating) {
    Device phone("phone");
    auto book = std::make_shared<BookModel>();
    book->setBookID(42);
    // The draft takes the rating as a double and the composer gives back a float. 4.5 is exact in
    // both, but 3.3 is not, so the expected value has to be a float: 3.3f differs from the double
    // 3.3.
    const struct {
        double rating;
        float expected;
    } ratings[] = {{4.5, 4.5f}, {3.3, 3.3f}};
    for (const auto& one : ratings) {
        SCOPED_TRACE(one.rating);
        RXDBManager::sharedInstance().deleteAllTweetDrafts();
        auto review = makeDraft(TweetDraftInfo::TypeReview,
                                QStringLiteral("<b>good</b> <a href='/books/more/1'>《A》</a>"));
        review->setCommentRaing(one.rating);
        review->setToCommentBook(book);
        review->setJourneyLink(QStringLiteral("/journey/9"));
        // Two mentions, to show that both come back from the file and in the same order.
        review->setAtUsers({RXUser::initWithUserID(12), RXUser::initWithUserID(123)});
        RXDBManager::sharedInstance().saveTweetDraftToDisk(review);
        // The box reads the drafts back from the file.
        RXDBManager::resetSharedInstance();
        const auto shown = showBox();
        tapRow(*shown, 0);
        auto* composer = qobject_cast<AddBookReviewVC*>(shown->top());
        ASSERT_NE(composer, nullptr);
        // An exact comparison: the rating must not be rounded to a half or whole step on the way,
        // or 3.3 would fail.
        EXPECT_EQ(composer->initialRate(), one.expected);
        ASSERT_TRUE(composer->toRateBook());
        EXPECT_EQ(composer->toRateBook()->bookID(), 42);
        // The composer gets plain text: the bold tags are dropped and the link is reduced to the
        // title it encloses.
        EXPECT_EQ(composer->withContent(), QString::fromUtf8("good 《A》"));
        EXPECT_EQ(composer->journeyLink(), QStringLiteral("/journey/9"));
        EXPECT_EQ(composer->draftGuid(), review->guid());
        ASSERT_EQ(composer->atUsers().size(), 2u);
        EXPECT_EQ(composer->atUsers()[1]->userID(), 123);
        // The box itself is the review composer's delegate, unlike the post composer, which is
        // made with none.
        EXPECT_EQ(composer->delegate(), box(*shown));
    }
}

TEST_F(TweetDraftsTest, SavingAReopenedReviewThreeTimesKeepsOneDraftInItsPlace) {
    Device phone("phone");
    auto book = std::make_shared<BookModel>();
    book->setBookID(7);
    auto review = makeDraft(TweetDraftInfo::TypeReview, QStringLiteral("first words"));
    review->setToCommentBook(book);
    review->setCommentRaing(4);
    RXDBManager::sharedInstance().saveTweetDraftToDisk(review);
    storeDraft(TweetDraftInfo::TypePost, QStringLiteral("newer post"));
    const auto shown = showBox();
    // The review is the older of the two, so it sits in row 1, under the post.
    tapRow(*shown, 1);
    auto* composer = qobject_cast<AddBookReviewVC*>(shown->top());
    ASSERT_NE(composer, nullptr);
    for (int save = 1; save <= 3; ++save) {
        composer->textInput()->setText(QStringLiteral("words %1").arg(save));
        // Moves the time on before each save, so that the saved time checked below can only be
        // that of the third one.
        testsupport::testClock().advance(60000);
        EXPECT_TRUE(composer->saveContent());
    }
    const auto drafts = RXDBManager::sharedInstance().cachedTweetDrafts();
    // Three saves must leave two drafts, not four or five, which works only if the composer saves
    // under the key it was opened with.
    ASSERT_EQ(drafts.size(), 2u);
    // Index 0 is the place of the oldest draft. The review keeps it although its saved time is now
    // later than the post's, so the order is that of first saving and not of the latest time.
    EXPECT_EQ(drafts[0]->guid(), review->guid());
    EXPECT_EQ(drafts[0]->content(), QStringLiteral("words 3"));
    // Equal to the present time because the clock has not been moved since the last save.
    EXPECT_EQ(drafts[0]->savedDt(), testsupport::testClock().now());
    // The box, under the composer, followed.
    EXPECT_EQ(rowTexts(*shown),
              (QStringList{QStringLiteral("newer post"), QStringLiteral("words 3")}));
}

TEST_F(TweetDraftsTest, ANoteDraftReopensInTheNoteEditor) {
    Device phone("phone");
    auto note = std::make_shared<BookNoteItem>();
    note->setNoteContent(QStringLiteral("<p>my &lt;note&gt;</p>"));
    // The draft has no text of its own, so what the editor shows can only come from the note.
    auto draft = makeDraft(TweetDraftInfo::TypeNote, QString());
    draft->setBooknote(note);
    RXDBManager::sharedInstance().saveTweetDraftToDisk(draft);
    const auto shown = showBox();
    tapRow(*shown, 0);
    auto* editor = qobject_cast<NoteContentModifyViewController*>(shown->top());
    ASSERT_NE(editor, nullptr);
    // The tags are removed and the entities decoded, in that order. Decoding first would turn the
    // escaped word into something like a tag, and it would be lost with the real ones.
    EXPECT_EQ(editor->withContent(), QStringLiteral("my <note>"));
    EXPECT_EQ(editor->draftGuid(), draft->guid());
    // The editor works on a copy: the draft's note stays as it was.
    EXPECT_NE(editor->note().get(), note.get());
}

// Four drafts are saved a second apart and then opened one after another from a single box.
// Between them they cover a forward with its post attached, a reply to a comment, a comment that
// knows only its post's key, and a plain post.
TEST_F(TweetDraftsTest, PostAndCommentDraftsReopenInTheirComposersAsPlainText) {
    Device phone("phone");
    auto book = std::make_shared<BookModel>();
    book->setBookID(5);
    auto post = makeDraft(TweetDraftInfo::TypePost,
                          QStringLiteral("read <a href='/books/more/5'>《Dune》</a> &lt;3"));
    post->setAtUsers({RXUser::initWithUserID(12)});
    post->setMentionBooks({book});
    // Saved first, so it is the oldest and ends up in row 3, the last to be reopened.
    RXDBManager::sharedInstance().saveTweetDraftToDisk(post);
    // A comment that failed in the timeline: only the post's guid.
    auto bare = makeDraft(TweetDraftInfo::TypeReply, QStringLiteral("bare comment"));
    bare->setToReplyTweetGUID(QStringLiteral("tweet-1"));
    testsupport::testClock().advance(1000);
    RXDBManager::sharedInstance().saveTweetDraftToDisk(bare);
    // A reply to a comment, sent with a book link, a quote and a mention.
    auto reply = makeDraft(TweetDraftInfo::TypeReply,
                           QStringLiteral("see <a href='/books/more/5'>《Dune》</a>"));
    // The reply carries a comment but no post object, while the forward below carries a post
    // object but no comment. Each composer is checked for the one its draft has.
    reply->setRepostType(1);
    reply->setToReplyTweetGUID(QStringLiteral("tweet-2"));
    auto answered = std::make_shared<RXCommentInfo>();
    answered->setCommentID(77);
    reply->setToReplyComment(answered);
    reply->setOriginalContent(QStringLiteral("quoted"));
    reply->setAtUsers({RXUser::initWithUserID(12), RXUser::initWithUserID(123)});
    testsupport::testClock().advance(1000);
    RXDBManager::sharedInstance().saveTweetDraftToDisk(reply);
    auto forward = makeDraft(TweetDraftInfo::TypeReply, QStringLiteral("a forward"));
    forward->setRepostType(3);
    forward->setToReplyTweetGUID(QStringLiteral("tweet-3"));
    // Both the key and a post object are set. The object is what the composer is expected to hand
    // back, here with nothing but its key filled in.
    forward->setToReplyTweet(RXTweetInfo::initWithGuid(QStringLiteral("tweet-3")));
    testsupport::testClock().advance(1000);
    RXDBManager::sharedInstance().saveTweetDraftToDisk(forward);

    const auto shown = showBox();
    // Works only while the box is on top, so back() has to run before the next row is opened.
    const auto reopen = [&](int row) {
        tapRow(*shown, row);
        return shown->top();
    };
    const auto back = [&] {
        // Popped without animation and then given time to settle, so that the box is in place
        // again for the next tap.
        shown->navigation->popViewControllerAnimated(false);
        settle(600);
    };
    // Rows: the forward, the reply, the bare comment, the post.
    auto* forwarding = qobject_cast<ReplyCommentVC*>(reopen(0));
    ASSERT_NE(forwarding, nullptr);
    // Exactly one request, and for the newest draft, shows that the tap on row 0 was matched to
    // the right entry of a list kept in the opposite order.
    ASSERT_EQ(screens_->replies.size(), 1u);
    EXPECT_EQ(screens_->replies[0]->guid(), forward->guid());
    EXPECT_EQ(forwarding->repostType(), 3);
    ASSERT_TRUE(forwarding->tweet());
    EXPECT_EQ(forwarding->tweet()->guid(), QStringLiteral("tweet-3"));
    EXPECT_EQ(forwarding->withContent(), QStringLiteral("a forward"));
    EXPECT_EQ(forwarding->draftGuid(), forward->guid());
    back();

    auto* replying = qobject_cast<ReplyCommentVC*>(reopen(1));
    ASSERT_NE(replying, nullptr);
    ASSERT_TRUE(replying->comment());
    EXPECT_EQ(replying->comment()->commentID(), 77);
    EXPECT_EQ(replying->repostType(), 1);
    EXPECT_EQ(replying->withContent(), QString::fromUtf8("see 《Dune》"));
    // The text is checked twice: as handed to the composer, and as it actually stands in the input
    // field.
    EXPECT_EQ(replying->textInput()->text(), QString::fromUtf8("see 《Dune》"));
    EXPECT_EQ(replying->draftOriginalContent(), QStringLiteral("quoted"));
    // Stops the test on a wrong count, because the next line reads the second mention by index.
    ASSERT_EQ(replying->atUsers().size(), 2u);
    EXPECT_EQ(replying->atUsers()[1]->userID(), 123);
    EXPECT_EQ(replying->draftGuid(), reply->guid());
    back();

    auto* bareReply = qobject_cast<ReplyCommentVC*>(reopen(2));
    ASSERT_NE(bareReply, nullptr);
    // The draft has its post's key but no post object, and the composer opens all the same with
    // neither post nor comment. Code that uses this composer has to allow for both being null.
    EXPECT_FALSE(bareReply->tweet());
    EXPECT_FALSE(bareReply->comment());
    EXPECT_EQ(bareReply->repostType(), 0);
    EXPECT_EQ(bareReply->withContent(), QStringLiteral("bare comment"));
    back();

    auto* posting = qobject_cast<AddNewTweetVC*>(reopen(3));
    ASSERT_NE(posting, nullptr);
    // Just one request after four composers: the three comment drafts went through the other
    // factory method.
    ASSERT_EQ(screens_->posts.size(), 1u);
    // The entry is there but null: a reopened post gets no delegate.
    EXPECT_EQ(screens_->posts[0], nullptr);
    // The link is reduced to its title, and the escaped sign comes out as "<3" without being taken
    // for the start of a tag.
    EXPECT_EQ(posting->withContent(), QString::fromUtf8("read 《Dune》 <3"));
    EXPECT_EQ(posting->draftGuid(), post->guid());
    ASSERT_EQ(posting->atUsers().size(), 1u);
    EXPECT_EQ(posting->atUsers()[0]->userID(), 12);
}

} // namespace tweetdraftstest
