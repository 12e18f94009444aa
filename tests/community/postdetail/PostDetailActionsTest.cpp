// The post detail page's actions against the store server: sending comments, replies and
// forwards, drafts of failed sends, deleting the post and comments, and the comment menu.

#include "tests/community/postdetail/PostDetailTestSupport.h"

#include "src/community/feed/TimelineNotifications.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/data/TweetDraftInfo.h"
#include "src/ui/QVOptionalToastView.h"

#include "platform/views/AlertController.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Pasteboard.h"
#include "platform/views/PopoverPresentationController.h"

namespace postdetailactionstest {
namespace {

using namespace postdetailtest;

// Runs the detail page's actions against the store server and checks both sides: what the page
// shows, and what the server received or still holds. Each test signs in, puts a post and often
// comments on the server, opens the page on that post's guid and waits until it has loaded before
// acting. Failures are arranged on the server before the action, by holding, dropping or refusing
// a request. Messages, dialogs and drafts are then read from the shared hud, the window's subviews
// and the draft store, so tests clear or wait out what an earlier step left there.
class PostDetailActionsTest : public PostDetailTest {
protected:
    // The dialogs over the window now, by title.
    static QStringList dialogs(const ShownPage& shown) {
        QStringList titles;
        // Dialogs are direct subviews of the window, so one level is searched, and the titles come
        // in the order of the subviews.
        for (platform::View* view : shown.window->subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                titles << toast->title();
            }
        }
        return titles;
    }
    // The last one in subview order is the one added on top. Null when no dialog is shown, which
    // callers assert against before pressing its button.
    static QVOptionalToastView* lastDialog(const ShownPage& shown) {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : shown.window->subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                found = toast;
            }
        }
        return found;
    }
    // Takes any id and name, so a test can also build users that must not be mentioned, such as id
    // 0 or an empty name.
    static std::shared_ptr<RXUser> user(qint64 id, const char* nick) {
        return RXUser::initWithUserInfoDict(
            {{QStringLiteral("id"), id}, {QStringLiteral("name"), utf8(nick)}});
    }
};

TEST_F(PostDetailActionsTest, SendsCarryTheirFieldsAndLengthsAreChecked) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QString guid = addPosts(me, 1).first();
    const qint64 replied = addComment(guid, QStringLiteral("first"));
    ShownPage shown(new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, guid, false));
    ASSERT_TRUE(shown.loaded());
    struct Case {
        const char* name;
        QString content;
        qint64 replyTo;
        qint32 repost;
        DynamicDetailsVC::Users users;
        bool sent;
        QString atUsers;
        const char* hud;
    };
    const auto ann = user(5, "Ann");
    const auto bob = user(12, "Bob");
    // In the users row only "5" may be sent. Bob is not named in the text, the second Ann repeats
    // the first, one user has id 0 and one has no name. Blank text is accepted when repost is 3
    // but refused as a plain comment. At 3001 characters the message gives the excess, 3001 - 3000
    // = 1.
    const Case cases[] = {
        {"reply", QStringLiteral("yes"), replied, 0, {}, true, QString(), "发表成功"},
        {"comment", QStringLiteral("a comment"), -1, 0, {}, true, QString(), "发表成功"},
        {"users",
         QStringLiteral("@Ann hello"),
         -1,
         0,
         {ann, bob, ann, user(0, "Ann"), user(7, "")},
         true,
         QStringLiteral("5"),
         "发表成功"},
        {"empty forward", QStringLiteral("  "), -1, 3, {}, true, QString(), "发表成功"},
        {"blank comment", QStringLiteral(" \n "), -1, 0, {}, false, QString(), "请至少输入1个字符"},
        {"3000", QString(3000, QLatin1Char('x')), -1, 0, {}, true, QString(), "发表成功"},
        {"3001",
         QString(3001, QLatin1Char('x')),
         -1,
         0,
         {},
         false,
         QString(),
         "最多只能输入3000字符，已超出1字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row counts its own requests, so those of the page load and of earlier rows must be
        // gone first.
        server().clearRequestLog();
        shown.page->commentTweet(guid, c.content, c.replyTo, c.repost, QString(), c.users);
        ASSERT_TRUE(shown.loaded());
        EXPECT_EQ(hudText(), utf8(c.hud));
        const auto sent = requestsTo(QStringLiteral("/entity_comments"));
        QList<QVariantMap> posts;
        // Requests to this path need not be sends, so only those that carry a comment's content
        // are counted.
        for (const QVariantMap& fields : sent) {
            if (fields.contains(QStringLiteral("entity_comment[content]"))) {
                posts << fields;
            }
        }
        // A refused text must be stopped on the page: its row expects no request at all, not
        // merely an error in reply.
        ASSERT_EQ(posts.size(), c.sent ? 1 : 0);
        if (!c.sent) {
            continue;
        }
        const QVariantMap& fields = posts[0];
        // A replyTo of -1 means no comment is answered, and the field is then left out instead of
        // being sent as -1.
        EXPECT_EQ(fields.contains(QStringLiteral("entity_comment[reply_to_entity_comment_id]")),
                  c.replyTo > 0);
        EXPECT_EQ(fields.value(QStringLiteral("at_user_ids")).toString(), c.atUsers);
        EXPECT_EQ(fields.value(QStringLiteral("entity_comment[repost]")).toInt(), c.repost);
        // Takes the message down so the next row cannot read this one's text as its own.
        platform::ProgressHud::dismiss();
        settle(600);
    }
}

// A send still on its way when the page goes ends with its answer.
TEST_F(PostDetailActionsTest, ASendOutlivesItsPage) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QString guid = addPosts(me, 1).first();
    auto shown =
        std::make_unique<ShownPage>(new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, guid, false));
    ASSERT_TRUE(shown->loaded());
    // The server keeps the answer back, so the request is sure to be unfinished when the page is
    // popped.
    fault(QStringLiteral("/entity_comments"), QStringLiteral("hold"));
    shown->page->commentTweet(guid, QStringLiteral("still sent"), -1, 0, QString(), {});
    // Held weakly so that the test does not itself keep the request alive, which is the very thing
    // being tested.
    const std::weak_ptr<RXRequest> sending = shown->page->request();
    // Proves the send had started. An empty pointer would satisfy the wait for its end at once.
    ASSERT_FALSE(sending.expired());
    shown->navigation->popViewControllerAnimated(false);
    settle();
    // Holds in either case: the page is already destroyed, or it is still there but has let go of
    // its request.
    EXPECT_FALSE(shown->page && shown->page->request());
    // The request may not have reached the server yet, so the release is tried again until it has
    // let at least one go.
    ASSERT_TRUE(testsupport::waitUntil([] { return server().releaseHeld() > 0; }, 10000));
    // A request that no longer exists counts as ended, just like one that has stopped running.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const auto request = sending.lock();
            return !request || !request->isRunning();
        },
        15000));
    EXPECT_EQ(ask(RXRequest::GET, QStringLiteral("/entities/") + guid, {}).code, 0);
    // The count kept by the server shows the comment arrived, though no page was left to report
    // it.
    EXPECT_EQ(entity(guid).value(QStringLiteral("comments_count")).toInt(), 1);
}

// A lost connection while sending: no error view over the post, one message, one dialog and
// one draft with the comment answered, the quote and the mentions.
TEST_F(PostDetailActionsTest, ATransportFailureGivesOneDialogAndOneDraft) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QString guid = addPosts(me, 1).first();
    const qint64 replied = addComment(guid, QStringLiteral("first"));
    // The draft store is a shared instance, so drafts of earlier tests would upset the count of
    // one below.
    RXDBManager::sharedInstance().deleteAllTweetDrafts();
    ShownPage shown(new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, guid, false));
    ASSERT_TRUE(shown.loaded());
    // Every attempt of the send is cut off.
    ASSERT_TRUE(server().queueFault({{QStringLiteral("path"), QStringLiteral("/entity_comments")},
                                     {QStringLiteral("kind"), QStringLiteral("drop")},
                                     {QStringLiteral("times"), QStringLiteral("8")}}));
    // Answers a comment, quotes a text and mentions a user all at once, so the draft has each of
    // these to keep.
    shown.page->commentTweet(guid, QStringLiteral("@Ann again"), replied, 0,
                             QStringLiteral("quoted"), {user(5, "Ann")});
    // The page drops its request when the send is finally over, so this waits through the repeated
    // attempts too.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shown.page->request(); }, 15000));
    settle();
    EXPECT_EQ(hudText(), utf8("发表失败"));
    // The error view may never have been made, so its absence is as good as its being hidden.
    EXPECT_TRUE(!shown.page->errView() || shown.page->errView()->isHidden());
    // Comparing the whole list also rules out a second dialog, which a check of the last one would
    // miss.
    EXPECT_EQ(dialogs(shown), QStringList{utf8("添加评论/转发失败，已保存至设置->草稿箱")});
    const auto drafts = RXDBManager::sharedInstance().cachedTweetDrafts();
    // Several attempts were cut off, yet the failed send as a whole leaves a single draft.
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0]->draftType(), TweetDraftInfo::TypeReply);
    EXPECT_EQ(drafts[0]->toReplyTweetGUID(), guid);
    ASSERT_TRUE(drafts[0]->toReplyComment());
    EXPECT_EQ(drafts[0]->toReplyComment()->commentID(), replied);
    EXPECT_EQ(drafts[0]->originalContent(), QStringLiteral("quoted"));
    EXPECT_EQ(drafts[0]->atUsers().size(), 1u);
}

// The author deletes the post after the dialog: lists hear of it first; a pushed page is then
// popped, a root page stays for its panel to close.
TEST_F(PostDetailActionsTest, DeletingTheOwnPostTellsListsAndLeaves) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    // Each round deletes its post, so each round adds a new one.
    for (const bool pushed : {true, false}) {
        SCOPED_TRACE(pushed ? "pushed" : "root");
        const QString guid = addPosts(me, 1).first();
        // Begins collecting before the page exists, so the notification cannot be missed.
        Posts deleted(kDidDeleteSingleTweetNotification);
        ShownPage shown(new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, guid, false), pushed);
        ASSERT_TRUE(shown.loaded());
        // The author's post has the delete item beside the share item.
        EXPECT_EQ(shown.page->navigationItem()->rightBarButtonItems().size(), 3u);
        shown.page->showDeleteConfirmAction();
        settle(500);
        QVOptionalToastView* dialog = lastDialog(shown);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), utf8("确认"));
        EXPECT_EQ(dialog->subTitle(), utf8("确定删除这条动态？"));
        dialog->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        // The wait is for exactly one notification. The pause after it gives the page time to
        // leave before the top of the stack is checked.
        ASSERT_TRUE(testsupport::waitUntil([&] { return deleted.received.size() == 1; }, 15000));
        settle(1000);
        // The post itself must be gone from the server: asking for it now gives code 1, where a
        // kept post gives 0.
        EXPECT_EQ(ask(RXRequest::GET, QStringLiteral("/entities/") + guid, {}).code, 1);
        // Pushed, the page must no longer be on top, so the comparison is false; as the root it
        // must still be there, so it is true.
        EXPECT_EQ(shown.top() == shown.page.data(), !pushed);
    }
    // Another reader's post has only the share item.
    signIn(name(QStringLiteral("other")));
    ShownPage shown(
        new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, QStringLiteral("long-post"), false));
    ASSERT_TRUE(shown.loaded());
    EXPECT_EQ(shown.page->navigationItem()->rightBarButtonItems().size(), 1u);
}

TEST_F(PostDetailActionsTest, TheCommentMenuOffersDeleteOnlyForOwnCommentsAndCopies) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    // The post belongs to a third account, so the reader owns one comment but not the post. Delete
    // offered on b's comment, or missing on the reader's own, would then show up.
    const QString guid = addPosts(name(QStringLiteral("a")), 1).first();
    const qint64 mine = addComment(guid, QStringLiteral("mine"));
    signIn(name(QStringLiteral("b")));
    // Comments are kept as the composer sends them: escaped text.
    addComment(guid, QStringLiteral("&lt;b&gt; &amp; theirs"));
    // Back to the first account before any page opens, since "own" is judged against the user
    // signed in.
    signIn(me);
    // A phone shows the menu as a sheet from the bottom; a tablet as a popover from the row.
    for (const char* name : {"phone", "tablet"}) {
        SCOPED_TRACE(name);
        Device device(name);
        // Read after the device is set, so it tells which of the two forms this round has to show.
        const bool pad = platform::DeviceProfile::current().isPad();
        ShownPage shown(new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, guid, false));
        ASSERT_TRUE(shown.loaded());
        ASSERT_EQ(shown.page->allComments().size(), 2u);
        for (int row = 0; row < 2; ++row) {
            const auto comment = shown.page->allComments()[size_t(row)];
            // Decided by id and not by row, so the test does not depend on the order in which the
            // page lists comments.
            const bool own = comment->commentID() == mine;
            const platform::IndexPath path(DynamicDetailsVC::CommentSection, row);
            // Brings the row into view before the menu opens, because the tablet's popover is
            // anchored to the row's cell and that cell is looked up below.
            shown.page->tableView()->scrollToRow(path, platform::TableView::ScrollPosition::Middle,
                                                 false);
            shown.window->layoutIfNeeded();
            shown.page->showCommentPopoverMenu(path);
            settle(500);
            platform::AlertController* sheet = shown.page->commentActionSheet();
            ASSERT_TRUE(sheet);
            QStringList titles;
            for (platform::AlertAction* action : sheet->actions()) {
                titles << action->title();
            }
            // Compared as whole lists, so the order of the buttons matters as well as which ones
            // there are.
            const QStringList expected = own ? QStringList{utf8("删除"), utf8("复制"), utf8("取消")}
                                             : QStringList{utf8("复制"), utf8("取消")};
            EXPECT_EQ(titles, expected) << row;
            EXPECT_EQ(sheet->isPopoverSheet(), pad);
            if (pad) {
                platform::TableViewCell* cell = shown.page->tableView()->cellForRow(path);
                ASSERT_TRUE(cell);
                EXPECT_EQ(sheet->popoverPresentationController()->sourceView(), cell);
                // The rectangle is given in the cell's own coordinates, hence its bounds and not
                // its frame.
                EXPECT_EQ(sheet->popoverPresentationController()->sourceRect(), cell->bounds());
            }
            // The page remembers which comment the menu is for. That holds only while the menu is
            // open: after the copy it has to be null again.
            EXPECT_EQ(shown.page->commentToShowMenu(), comment);
            // A tap on "复制", as the reader gives it (a popover's dismissal must not count as
            // its cancel).
            platform::AlertAction* copy = nullptr;
            for (platform::AlertAction* action : sheet->actions()) {
                if (action->title() == utf8("复制")) {
                    copy = action;
                }
            }
            ASSERT_TRUE(copy);
            sheet->performAction(copy);
            settle(300);
            // The text as the row shows it, not its markup.
            EXPECT_EQ(platform::Pasteboard::generalPasteboard().string(),
                      own ? QStringLiteral("mine") : QStringLiteral("<b> & theirs"));
            EXPECT_EQ(hudText(), utf8("内容已复制"));
            EXPECT_FALSE(shown.page->commentToShowMenu());
            // Both rows end with the same message, so the pause lets this one go before the next
            // is checked.
            settle(1500);
        }
    }
}

// The row goes at once; after a failed delete the refresh brings it back at its place, after
// a deletion it stays gone.
TEST_F(PostDetailActionsTest, AFailedCommentDeleteBringsTheRowBack) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QString guid = addPosts(me, 1).first();
    const qint64 first = addComment(guid, QStringLiteral("one"));
    ShownPage shown(new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, guid, false));
    ASSERT_TRUE(shown.loaded());
    ASSERT_EQ(commentIds(*shown.page), QList<qint64>{first});
    // The failing round has to come first: it leaves the comment in place for the second round,
    // whose delete really removes it.
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "fails" : "succeeds");
        // The address carries the comment's id, for example /entity_comments/7 for id 7, so the
        // fault is tied to this one comment.
        const QString path = QStringLiteral("/entity_comments/%1").arg(first);
        if (fails) {
            // The server still answers here, with code 5, so this is a refused delete and not a
            // lost connection.
            fault(path, QStringLiteral("code"), QStringLiteral("5"));
        }
        shown.page->showCommentPopoverMenu(
            platform::IndexPath(DynamicDetailsVC::CommentSection, 0));
        settle(300);
        // Takes the sheet down and hands the chosen title to the page directly, instead of
        // performing the action as the copy test does. The page tells the buttons apart by that
        // title.
        shown.page->commentActionSheet()->dismissViewControllerAnimated(false);
        shown.page->actionSheetDidDismissWithButtonTitle(utf8("删除"));
        settle(300);
        QVOptionalToastView* dialog = lastDialog(shown);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), utf8("确定删除这条评论吗？"));
        // Nothing waits between this press and the check after it, so the row must be removed by
        // the press itself and not by the server's answer.
        dialog->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        // Gone before any answer is read.
        EXPECT_TRUE(shown.page->allComments().empty());
        ASSERT_TRUE(shown.loaded());
        settle();
        // Only now, with the page loaded again, do the two rounds differ: the same id is back
        // after the refusal, and the list stays empty after the deletion.
        if (fails) {
            EXPECT_EQ(hudText(), utf8("删除评论失败，请稍后重试。"));
            EXPECT_EQ(commentIds(*shown.page), QList<qint64>{first});
        } else {
            EXPECT_TRUE(shown.page->allComments().empty());
        }
        platform::ProgressHud::dismiss();
        // Lets the message and the dialog go before the next round looks for its own.
        settle(1500);
    }
}

} // namespace
} // namespace postdetailactionstest
