// The reply and forward composer: what each repost type shows, the share toggle, the checks
// and the hand-over to the page that sends, the quote of a forward and where it is cut, the
// composer sending a reopened draft itself against the store server, and its drafts.

#include "src/app/ScreenFactory.h"
#include "src/community/posts/CommentInfoView.h"
#include "src/community/posts/RXTweetTextView.h"
#include "src/community/posts/ReplyCommentVC.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXCommentInfo.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/data/TweetDraftInfo.h"

#include "platform/core/Codable.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

#include "tests/community/timeline/TimelineTestSupport.h"

#include <optional>

namespace replycomposertest {
namespace {

using liststest::settle;
using liststest::utf8;

// What the composer handed over.
struct Handed {
    QString guid;
    QString content;
    // Neither default can pass for a real answer: the tests expect 42 or -1 here, and 0 to 3 for
    // the repost type, so a value that was never set fails the comparison.
    qint64 replyTo = 0;
    qint32 repost = -1;
    QString quoted;
    size_t users = 0;
};

// Appends each hand-over instead of keeping the last, so a text sent twice shows as a size of 2.
// The composer gets a plain pointer to it, which is why the tests declare the receiver before the
// Shown: locals die in reverse order, and the receiver outlives the screen.
class Receiver : public QObject, public ReplyCommentDelegate {
public:
    std::vector<Handed> handed;
    void commentTweet(const QString& guid, const QString& content, qint64 replyTo, qint32 repost,
                      const QString& quoted,
                      const std::vector<std::shared_ptr<RXUser>>& users) override {
        handed.push_back(Handed{guid, content, replyTo, repost, quoted, users.size()});
    }
};

std::shared_ptr<RXUser> user(qint64 id, const QString& nick) {
    auto made = RXUser::initWithUserID(id);
    made->setNickName(nick);
    return made;
}

// The author's nickname is what the placeholder "回复｜作者" and the quote's user name are checked
// against. The HTML body and the plain text are set separately, because nothing here derives one
// from the other.
std::shared_ptr<RXTweetInfo> post(const QString& guid = QStringLiteral("g-post")) {
    auto tweet = RXTweetInfo::initWithGuid(guid);
    tweet->setType(RXTweetInfo::TypeUserTweet);
    tweet->setUser(user(3, utf8("作者")));
    tweet->setContent(utf8("<p>正文</p>"));
    tweet->setTweetContentPlainStr(utf8("正文"));
    return tweet;
}

// Carries its own guid, "g-of-comment", while onComment() passes "g-x" beside it. The two differ
// on purpose for the checks: the hand-over and the saved draft must both name the comment's own
// guid.
std::shared_ptr<RXCommentInfo> comment(qint32 id = 42, const QString& content = utf8("评论")) {
    auto made = std::make_shared<RXCommentInfo>();
    made->setCommentID(id);
    made->setGuid(QStringLiteral("g-of-comment"));
    made->setUser(user(4, utf8("评论者")));
    made->setContent(content);
    return made;
}

std::shared_ptr<BookModel> book(qint64 id, const char* title) {
    auto made = std::make_shared<BookModel>();
    made->setBookID(id);
    made->setTitle(utf8(title));
    return made;
}

// A composer in a navigation controller presented over a root page of a window of its own.
struct Shown {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<platform::ViewController> root;
    // A QPointer turns null when the composer is deleted, and the tests read that as "the screen
    // has closed". Check it again after anything that may close the screen.
    QPointer<ReplyCommentVC> composer;

    // The cast runs in the initialiser, before the body releases the pointer into the navigation
    // controller. If the factory made some other kind of screen, the composer is null from the
    // start and the tests' null checks report it.
    explicit Shown(std::unique_ptr<platform::ViewController> made)
        : composer(qobject_cast<ReplyCommentVC*>(made.get())) {
        root = new platform::ViewController();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->presentViewController(new platform::NavigationController(made.release()), false);
        // Laid out once before settling and once after, so that changes made while the screen
        // comes up have their final frames before a test measures or taps.
        window->layoutIfNeeded();
        settle(1000);
        window->layoutIfNeeded();
    }
    ~Shown() {
        // The HUD is reached through a static call and not through this window, so a message left
        // showing could be read by the next case as its own. The settling runs while the window
        // still exists, since members are destroyed after this body.
        platform::ProgressHud::dismiss();
        settle(2500);
    }
    // The share toggle is there and visible.
    bool toggleShown() const {
        // False covers three states: no composer, no button, or a hidden button. A test that must
        // tell them apart checks shareBtn() itself.
        return composer && composer->shareBtn() && !composer->shareBtn()->isHidden();
    }
    // Replaces the whole text, so a mention has to be inserted after this call, not before it.
    void type(const QString& text) const { composer->textInput()->setText(text); }
    // A tap on "发布" where it shows now (a prompt line moves it).
    void publish() const {
        window->layoutIfNeeded();
        platform::BarButtonItem* item = composer->navigationItem()->rightBarButtonItem();
        // A failed ASSERT returns from this helper only. The calling test runs on, and its own
        // check on what was handed over or sent then fails too.
        ASSERT_NE(item, nullptr);
        auto* button = qobject_cast<platform::Button*>(item->customView());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->currentTitle(), utf8("发布"));
        platform::EventInjector(window.get()).tapView(button);
        settle();
    }
};

class ReplyComposerTest : public timelinetest::TimelineTest {
protected:
    // Drafts go before the base class tears down, and they go even when a test stopped early at a
    // failed ASSERT. Tests that count drafts, such as the one expecting exactly one, rely on
    // starting with none.
    void TearDown() override {
        RXDBManager::sharedInstance().deleteAllTweetDrafts();
        timelinetest::TimelineTest::TearDown();
    }
    // The guid is taken from the post, so the two cannot disagree; a null post gives a null guid.
    // The case with a guid and no post calls the factory directly.
    static std::unique_ptr<platform::ViewController> onPost(std::shared_ptr<RXTweetInfo> tweet,
                                                            qint32 type, Receiver* receiver) {
        const QString guid = tweet ? tweet->guid() : QString();
        return ScreenFactory::shared().makeReplyCommentVC(tweet, guid, type, receiver);
    }
    static std::unique_ptr<platform::ViewController>
    onComment(std::shared_ptr<RXCommentInfo> answered, qint32 type, Receiver* receiver) {
        return ScreenFactory::shared().makeReplyCommentVCForComment(answered, QStringLiteral("g-x"),
                                                                    type, receiver);
    }
};

// Opens the composer once for each row and reads what it shows without typing. Types 0 and 1
// differ only in whether the toggle is on, and so do 2 and 3, where the toggle is hidden but its
// selected state is still checked.
TEST_F(ReplyComposerTest, EachRepostTypeShowsItsTitlePlaceholderToggleAndQuote) {
    enum class Answering { Post, Comment, GuidOnly };
    struct Case {
        const char* name;
        Answering answering;
        qint32 type;
        const char* title;
        const char* placeholder;
        bool toggle;
        bool toggleOn;
        bool quote;
    };
    // A forward of a post has a quote and no visible toggle. A forward of a comment is the
    // reverse: the forward title, an empty placeholder, a visible toggle and no quote. With only a
    // guid there is no author to name, so the placeholder is empty.
    const Case cases[] = {
        {"comment", Answering::Post, 0, "回复", "回复｜作者", true, false, false},
        {"shared comment", Answering::Post, 1, "回复", "回复｜作者", true, true, false},
        {"shared forward", Answering::Post, 2, "转发", "说说转发心得...", false, true, true},
        {"forward", Answering::Post, 3, "转发", "说说转发心得...", false, false, true},
        {"reply", Answering::Comment, 0, "回复", "回复｜评论者", true, false, false},
        {"forward of a comment", Answering::Comment, 3, "转发", "", true, false, false},
        {"a post guid only", Answering::GuidOnly, 0, "回复", "", true, false, false},
    };
    Receiver receiver;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<platform::ViewController> made;
        if (c.answering == Answering::Post) {
            made = onPost(post(), c.type, &receiver);
        } else if (c.answering == Answering::Comment) {
            made = onComment(comment(), c.type, &receiver);
        } else {
            made = ScreenFactory::shared().makeReplyCommentVC(nullptr, QStringLiteral("g-only"),
                                                              c.type, &receiver);
        }
        Shown shown(std::move(made));
        ASSERT_NE(shown.composer, nullptr);
        EXPECT_EQ(shown.composer->title(), utf8(c.title));
        EXPECT_EQ(shown.composer->textInput()->placeholder(), utf8(c.placeholder));
        EXPECT_EQ(shown.toggleShown(), c.toggle);
        // The button must exist even in rows where the toggle is not shown, so there toggleShown()
        // is false because it is hidden, not because it is missing.
        ASSERT_NE(shown.composer->shareBtn(), nullptr);
        EXPECT_EQ(shown.composer->shareBtn()->titleForState(platform::Control::StateNormal),
                  utf8(" 同时分享到社区"));
        EXPECT_EQ(shown.composer->shareBtn()->isSelected(), c.toggleOn);
        EXPECT_EQ(shown.composer->commentInfoView() != nullptr, c.quote);
        EXPECT_EQ(shown.composer->checkBoxView(), nullptr);
        if (c.quote) {
            // Kept as a plain pointer so that the checks after the push and pop can compare
            // identity: an equal-looking quote built anew would fail.
            CommentInfoView* quote = shown.composer->commentInfoView();
            EXPECT_EQ(quote->userName(), utf8("作者"));
            EXPECT_EQ(shown.composer->toolBarAccessoryView(), quote);
            EXPECT_EQ(quote->frame().height(), CommentInfoView::commentInfoViewHight());
            // It stays one quote when the composer shows again after a pushed screen.
            platform::NavigationController* navigation = shown.composer->navigationController();
            // Covering the composer and uncovering it makes it appear a second time, which is when
            // a second quote could be added or the first one replaced.
            navigation->pushViewController(new platform::ViewController(), false);
            settle(500);
            navigation->popViewControllerAnimated(false);
            settle(500);
            ASSERT_NE(shown.composer, nullptr);
            EXPECT_EQ(shown.composer->commentInfoView(), quote);
            EXPECT_EQ(shown.composer->toolBarAccessoryView(), quote);
        }
    }
}

// Opens a plain forward for each kind of post, since that type shows a quote, and checks which
// text and which picture the quote picks.
TEST_F(ReplyComposerTest, TheQuoteShowsEachKindOfPost) {
    struct Case {
        const char* name;
        qint32 type;
        const char* info;
        // The picture: the photo, the cover, or the author's avatar.
        const char* image;
    };
    const Case cases[] = {
        {"user post", RXTweetInfo::TypeUserTweet, "正文", "photo"},
        {"shared book", RXTweetInfo::TypeBookShare, "分享的理由", "cover"},
        {"review", RXTweetInfo::TypeBookReview, "分享的理由", "cover"},
        {"note", RXTweetInfo::TypeNote, "笔记", "cover"},
        {"underline", RXTweetInfo::TypeUnderline, "划线", "cover"},
        // A comment is HTML as its composer sent it; the quote shows its text.
        {"comment entry", RXTweetInfo::TypeEntityComment, "评论<正文> & 《论语》", "avatar"},
    };
    Receiver receiver;
    const QString photo = QStringLiteral("http://127.0.0.1:1/zqs/p.jpg");
    const QString cover = QStringLiteral("http://127.0.0.1:1/cover.jpg");
    const QString avatar = QStringLiteral("http://127.0.0.1:1/avatar.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tweet = post();
        tweet->setType(c.type);
        // Avatar, book cover and comment text are set in every row, whatever the type. The picture
        // must therefore follow from the type: a user post has a cover available but shows its
        // photo, and a comment entry has one too but shows the avatar.
        tweet->user()->setAvatarURL(QUrl(avatar));
        auto mentioned = book(5, "论语");
        mentioned->setCoverURL(cover);
        tweet->setBook(mentioned);
        // Checks both steps of turning HTML into text: the link tag is dropped with its title
        // kept, and the entities are decoded, so "&lt;正文&gt; &amp;" is shown as "<正文> &".
        tweet->setCommentContent(
            utf8("评论&lt;正文&gt; &amp; <a href='/books/more/5'>《论语》</a>"));
        if (c.type == RXTweetInfo::TypeUserTweet) {
            tweet->setPhotoUrls({photo});
        } else if (c.type == RXTweetInfo::TypeNote || c.type == RXTweetInfo::TypeUnderline) {
            // Both texts are filled in for both types, so the quote has to choose: a note shows
            // its note content, an underline shows its digest.
            auto note = std::make_shared<BookNoteItem>();
            note->setNoteContent(utf8("笔记"));
            note->setDigest(utf8("划线"));
            tweet->setContent(platform::Codable::wrap(note));
        } else if (c.type != RXTweetInfo::TypeEntityComment) {
            // The content of a shared book or a review is JSON here. The quote has to show only
            // the value of "content", not the raw string and not the rating.
            tweet->setContent(utf8(R"({"content":"分享的理由","rating":4})"));
        }
        Shown shown(onPost(tweet, ReplyCommentVC::kRepostForward, &receiver));
        ASSERT_NE(shown.composer->commentInfoView(), nullptr);
        CommentInfoView* quote = shown.composer->commentInfoView();
        EXPECT_EQ(quote->info(), utf8(c.info));
        const QString image = quote->imageUrl();
        if (QLatin1String(c.image) == QLatin1String("photo")) {
            // Only the end of the photo's URL is compared, while a cover or an avatar has to match
            // in full.
            EXPECT_TRUE(image.endsWith(QStringLiteral("zqs/p.jpg"))) << image.toStdString();
        } else {
            EXPECT_EQ(image, QLatin1String(c.image) == QLatin1String("cover") ? cover : avatar);
        }
    }
}

// Taps the real button and checks three things that must agree: the composer's type, the button's
// selected state and the type handed over.
TEST_F(ReplyComposerTest, TheShareToggleFlipsTheType) {
    struct Case {
        const char* name;
        bool onComment;
        qint32 opened;
        qint32 flipped;
    };
    // The toggle swaps 0 with 1 and 3 with 2, so a tap never turns a reply into a forward. The
    // forward rows answer a comment, because on a post the forward types hide the toggle and there
    // would be nothing to tap.
    const Case cases[] = {
        {"comment", false, 0, 1},
        {"shared comment", false, 1, 0},
        {"forward of a comment", true, 3, 2},
        {"shared forward of a comment", true, 2, 3},
    };
    // No tap checks the opening state, one tap the flip, and two taps that the flip undoes itself.
    // Opened with 3, the expected types are 3, 2 and 3.
    for (int taps = 0; taps <= 2; ++taps) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " after " << taps << " taps");
            Receiver receiver;
            Shown shown(c.onComment ? onComment(comment(), c.opened, &receiver)
                                    : onPost(post(), c.opened, &receiver));
            for (int tap = 0; tap < taps; ++tap) {
                platform::EventInjector(shown.window.get()).tapView(shown.composer->shareBtn());
            }
            const qint32 expected = taps % 2 ? c.flipped : c.opened;
            EXPECT_EQ(shown.composer->repostType(), expected);
            EXPECT_EQ(shown.composer->shareBtn()->isSelected(),
                      expected == ReplyCommentVC::kRepostSharedComment ||
                          expected == ReplyCommentVC::kRepostSharedForward);
            // Some text is needed in each row, since a blank comment or a blank shared forward is
            // refused and nothing would be handed over.
            shown.type(utf8("好"));
            shown.publish();
            ASSERT_EQ(receiver.handed.size(), 1u);
            EXPECT_EQ(receiver.handed[0].repost, expected);
        }
    }
}

// Each row either ends in one hand-over and a closed composer, or in a HUD message, no hand-over
// and a composer that stays open.
TEST_F(ReplyComposerTest, TheTextIsCheckedThenHandedOver) {
    struct Case {
        const char* name;
        bool onComment;
        qint32 type;
        QString typed;
        // Typed after the text: a book mention.
        bool mention;
        // No value means the text is refused. That is kept apart from an empty string, which would
        // mean that empty text was handed over.
        std::optional<QString> handed;
        const char* hud;
    };
    const QString x3000(3000, QLatin1Char('x'));
    // The limit applies to the escaped text, not to what was typed. 2998 letters and one "<" are
    // 2999 characters typed, but "<" becomes "&lt;", so 2998 + 4 = 3002, which is 2 over. Exactly
    // 3000 still passes. Blank covers newlines and the full-width space as well. A type 3 forward
    // with nothing typed is handed over as "转发动态".
    const Case cases[] = {
        {"comment on a post", false, 0, utf8("好书"), false, utf8("好书"), ""},
        {"reply to a comment", true, 0, utf8("同意"), false, utf8("同意"), ""},
        {"blank comment", false, 0, utf8(" \n　"), false, std::nullopt, "请至少输入1个字"},
        {"blank shared forward", false, 2, utf8("  "), false, std::nullopt, "请至少输入1个字"},
        {"empty forward", false, 3, QString(), false, utf8("转发动态"), ""},
        {"3000", false, 0, x3000, false, x3000, ""},
        {"3001", false, 0, x3000 + QLatin1Char('x'), false, std::nullopt,
         "最多只能输入3000字，已超出1字"},
        {"escapes count", false, 0, QString(2998, QLatin1Char('x')) + QLatin1Char('<'), false,
         std::nullopt, "最多只能输入3000字，已超出2字"},
        {"typed markup", false, 0, utf8("<b>&"), false, utf8("&lt;b&gt;&amp;"), ""},
        {"a mention alone", false, 0, QString(), true, utf8("<a href='/books/more/5'>《论语》</a>"),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Receiver receiver;
        Shown shown(c.onComment ? onComment(comment(), c.type, &receiver)
                                : onPost(post(), c.type, &receiver));
        shown.type(c.typed);
        if (c.mention) {
            shown.composer->didSelectBook(book(5, "论语"));
        }
        shown.publish();
        settle(300);
        // For accepted texts the expected message is empty, so this also checks that no HUD shows
        // after a successful hand-over.
        EXPECT_EQ(liststest::hudText(), utf8(c.hud));
        if (!c.handed) {
            EXPECT_TRUE(receiver.handed.empty());
            EXPECT_NE(shown.composer, nullptr) << "the composer stays";
            continue;
        }
        ASSERT_EQ(receiver.handed.size(), 1u);
        const Handed& handed = receiver.handed[0];
        EXPECT_EQ(handed.content, *c.handed);
        EXPECT_EQ(handed.guid,
                  c.onComment ? QStringLiteral("g-of-comment") : QStringLiteral("g-post"));
        // -1 is what the page gets when a post is answered, 42 is the id of the answered comment.
        EXPECT_EQ(handed.replyTo, c.onComment ? 42 : -1);
        EXPECT_EQ(handed.repost, c.type);
        // isNull() is stricter than isEmpty(): an empty but non-null string would fail here.
        EXPECT_TRUE(handed.quoted.isNull()) << "no quote for a comment or a forward of a post";
        EXPECT_EQ(shown.composer, nullptr) << "it closes at once";
    }
}

// Checks the quote handed over with a forward or a shared reply. A "//@" that starts at 200 or
// later ends the quote there, while an earlier one leaves it whole.
TEST_F(ReplyComposerTest, AForwardQuoteIsCutAtAChainFrom200On) {
    // 230 letters, the 5 characters of "//@b:" and 15 more make 250, with the chain starting at
    // index 230. The second string puts the same chain at 150, with 95 characters after it to
    // reach the same length.
    const QString chainAt230 =
        QString(230, QLatin1Char('a')) + QStringLiteral("//@b:") + QString(15, QLatin1Char('c'));
    const QString chainAt150 =
        QString(150, QLatin1Char('a')) + QStringLiteral("//@b:") + QString(95, QLatin1Char('c'));
    // Equal lengths mean that only the position of the chain can explain why one quote is cut and
    // the other is not.
    ASSERT_EQ(chainAt230.size(), 250);
    ASSERT_EQ(chainAt150.size(), 250);
    struct Case {
        const char* name;
        bool onComment;
        qint32 type;
        QString quoted;
        QString handed;
    };
    // The chain at 230 leaves the first 230 characters, without the "//@b:". The one at 150 lies
    // before 200, so all 250 characters are handed over. A plain reply to a comment has no quote
    // at all, even though the comment has text.
    const Case cases[] = {
        {"comment entry, chain at 230", false, 3, chainAt230, chainAt230.left(230)},
        {"comment entry, chain at 150", false, 3, chainAt150, chainAt150},
        {"shared reply to a comment, chain at 230", true, 1, chainAt230, chainAt230.left(230)},
        {"plain reply: no quote", true, 0, chainAt230, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Receiver receiver;
        std::unique_ptr<platform::ViewController> made;
        if (c.onComment) {
            made = onComment(comment(42, c.quoted), c.type, &receiver);
        } else {
            auto entry = post();
            entry->setType(RXTweetInfo::TypeEntityComment);
            entry->setIsCommentTweet(true);
            entry->setCommentContent(c.quoted);
            made = onPost(entry, c.type, &receiver);
        }
        Shown shown(std::move(made));
        // The type 3 forwards are published with nothing typed, so that the default text checked
        // below comes in. The replies need text of their own to pass the check for blank input.
        if (c.type != ReplyCommentVC::kRepostForward) {
            shown.type(utf8("附和"));
        }
        shown.publish();
        ASSERT_EQ(receiver.handed.size(), 1u);
        // QString's == treats null and empty as equal, so the row without a quote accepts either
        // one. The test of the hand-over is the one that insists on null.
        EXPECT_EQ(receiver.handed[0].quoted, c.handed);
        if (c.type == 3) {
            EXPECT_EQ(receiver.handed[0].content, utf8("转发动态"));
        }
    }
}

// Without a delegate there is no page to hand the text to, so the composer makes the request
// itself. The test follows one draft from the disk into the fields the server received, and then
// checks that the draft is gone.
TEST_F(ReplyComposerTest, AReopenedDraftIsSentByTheComposer) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QString guid = addPosts(me, 1).first();
    const QString friendName = name(QStringLiteral("bob"));
    const qint64 friendId = userID(friendName);
    auto draft = std::make_shared<TweetDraftInfo>();
    draft->setDraftType(TweetDraftInfo::TypeReply);
    draft->setToReplyTweetGUID(guid);
    draft->setContent(QStringLiteral("@%1 again").arg(friendName));
    draft->setRepostType(ReplyCommentVC::kRepostSharedForward);
    draft->setAtUsers({user(friendId, friendName)});
    draft->setOriginalContent(utf8("引用的话"));
    // Saved first, so that the check for a missing draft at the end proves a deletion and not
    // merely that it was never stored.
    RXDBManager::sharedInstance().saveTweetDraftToDisk(draft);

    Shown shown(ScreenFactory::shared().makeReplyCommentVCForDraft(draft));
    ASSERT_NE(shown.composer, nullptr);
    EXPECT_EQ(shown.composer->textInput()->text(), draft->content());
    EXPECT_TRUE(shown.composer->textInput()->placeholder().isEmpty()) << "a guid only";
    EXPECT_EQ(shown.composer->commentInfoView(), nullptr);
    EXPECT_TRUE(shown.composer->shareBtn()->isSelected()) << "a shared type";
    EXPECT_FALSE(shown.composer->needSaveContent()) << "nothing changed since the draft";

    // A second tap while the send runs sends nothing more.
    fault(QStringLiteral("/entity_comments"), QStringLiteral("hold"));
    // The fault that holds the answer is set before this tap. That keeps the request pending long
    // enough to look at the locked text field and the disabled button.
    shown.publish();
    ASSERT_NE(shown.composer->request(), nullptr);
    EXPECT_FALSE(shown.composer->textInput()->isUserInteractionEnabled());
    EXPECT_FALSE(shown.composer->navigationItem()->rightBarButtonItem()->isEnabled());
    // Called directly, because a tap on the disabled button would prove only that the button is
    // disabled, not that the composer itself refuses a second send.
    shown.composer->replyComment();
    // Polled, since the request may not have reached the server yet; until then there is nothing
    // held to release.
    ASSERT_TRUE(testsupport::waitUntil([] { return server().releaseHeld() > 0; }, 10000));
    // The composer may be deleted while this waits, so the lambda tests the QPointer before it
    // asks for the request. Either outcome ends the wait, and the check below demands that it
    // closed.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !shown.composer || !shown.composer->request(); }, 15000));
    settle(1000);
    EXPECT_TRUE(shown.composer.isNull()) << "it closes once the server took the text";
    const QList<QVariantMap> sent = requestsTo(QStringLiteral("/entity_comments"));
    // Exactly one request shows that the direct second call sent nothing.
    ASSERT_EQ(sent.size(), 1);
    const QVariantMap& fields = sent[0];
    EXPECT_EQ(fields.value(QStringLiteral("entity_comment[entity_guid]")).toString(), guid);
    EXPECT_EQ(fields.value(QStringLiteral("entity_comment[content]")).toString(), draft->content());
    EXPECT_EQ(fields.value(QStringLiteral("entity_comment[repost]")).toInt(), 2);
    EXPECT_EQ(fields.value(QStringLiteral("entity_comment[orig_content]")).toString(),
              utf8("引用的话"));
    EXPECT_EQ(fields.value(QStringLiteral("at_user_ids")).toString(), QString::number(friendId));
    // The draft names a post and no comment, so the field must be absent, not sent as zero or
    // empty.
    EXPECT_FALSE(fields.contains(QStringLiteral("entity_comment[reply_to_entity_comment_id]")));
    EXPECT_EQ(RXDBManager::sharedInstance().draftWithGUID(draft->guid()), nullptr);
    EXPECT_EQ(entity(guid).value(QStringLiteral("comments_count")).toInt(), 1);
}

// Makes the send fail in three ways: an error code, an answer that is not JSON, and a dropped
// connection. After each one the composer must be usable again with its text intact, and the
// stored draft must still be the only one.
TEST_F(ReplyComposerTest, AFailedSelfSendKeepsTheComposerAndTheDraft) {
    struct Case {
        const char* name;
        const char* kind;
        qint32 type;
        const char* message;
    };
    // The message follows the type, not the kind of failure: 0 and 1 report a failed comment, 2
    // and 3 a failed forward. For the dropped send only the presence of some message is checked.
    const Case cases[] = {
        {"refused comment", "code", 0, "添加评论失败"},
        {"refused forward", "code", 3, "转发动态失败"},
        {"not JSON", "nonjson", 1, "添加评论失败"},
        {"dropped forward", "drop", 2, "转发动态失败"},
    };
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QString guid = addPosts(me, 1).first();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto draft = std::make_shared<TweetDraftInfo>();
        draft->setDraftType(TweetDraftInfo::TypeReply);
        draft->setToReplyTweetGUID(guid);
        draft->setContent(utf8("再试一次"));
        draft->setRepostType(c.type);
        RXDBManager::sharedInstance().saveTweetDraftToDisk(draft);
        Shown shown(ScreenFactory::shared().makeReplyCommentVCForDraft(draft));
        const bool drop = QLatin1String(c.kind) == QLatin1String("drop");
        testsupport::StoreServer::Fields fields{
            {QStringLiteral("path"), QStringLiteral("/entity_comments")},
            {QStringLiteral("kind"), QString::fromLatin1(c.kind)}};
        // Every attempt of a dropped send is cut off (the network layer tries again).
        fields.append(drop ? qMakePair(QStringLiteral("times"), QStringLiteral("8"))
                           : qMakePair(QStringLiteral("code"), QStringLiteral("1")));
        // Queued before the tap so that the very first attempt meets the fault.
        ASSERT_TRUE(server().queueFault(fields));
        shown.publish();
        // Unlike the wait after a successful send, this one needs the composer to be alive: if it
        // closed by mistake, the wait runs out and the test fails here.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return shown.composer && !shown.composer->request(); }, 15000));
        settle(100);
        ASSERT_NE(shown.composer, nullptr) << "it stays open";
        EXPECT_TRUE(shown.composer->textInput()->isUserInteractionEnabled());
        EXPECT_TRUE(shown.composer->navigationItem()->rightBarButtonItem()->isEnabled());
        EXPECT_EQ(shown.composer->textInput()->text(), utf8("再试一次"));
        if (drop) {
            // The screen's own network-failure display comes in addition.
            EXPECT_FALSE(liststest::hudText().isEmpty());
        } else {
            EXPECT_EQ(liststest::hudText(), utf8(c.message));
        }
        ASSERT_NE(RXDBManager::sharedInstance().draftWithGUID(draft->guid()), nullptr);
        EXPECT_EQ(RXDBManager::sharedInstance().tweetDrafts().size(), 1u) << "no new draft";
        // Clears the draft so that the next row's count of one holds again.
        RXDBManager::sharedInstance().deleteAllTweetDrafts();
        // Drops left over go on requests that go nowhere.
        for (int left = 0; drop && left < 8; ++left) {
            // Each request uses up one leftover drop, and the first that does not end in a
            // connection failure shows that none are left. The bound of 8 equals the number
            // queued. Without this, the remaining drops would hit requests made later.
            if (ask(RXRequest::POST, QStringLiteral("/entity_comments"), {}).code !=
                RXRequest::kConnectionFailureCode) {
                break;
            }
        }
    }
}

// Saves the same reply twice with a change in between, and checks that the second save overwrites
// the first under the same guid. Then it publishes, which must remove the draft.
TEST_F(ReplyComposerTest, SavingTwiceKeepsOneDraftInPlace) {
    Receiver receiver;
    auto answered = comment();
    Shown shown(onComment(answered, ReplyCommentVC::kRepostSharedComment, &receiver));
    shown.type(utf8("@Bob 第一次"));
    shown.composer->setAtUsers({user(12, QStringLiteral("Bob"))});
    EXPECT_TRUE(shown.composer->needSaveContent());
    ASSERT_TRUE(shown.composer->saveContent());
    // The first save gives the draft its guid. It is kept here to show that the second save reuses
    // it.
    const QString key = shown.composer->draftGuid();
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(shown.composer->withContent(), utf8("@Bob 第一次"));
    EXPECT_TRUE(shown.composer->navigationItem()->prompt().startsWith(utf8("草稿已于 ")));
    EXPECT_FALSE(shown.composer->needSaveContent());

    // A book mention is kept as its plain text.
    shown.composer->textInput()->setSelectedRange(platform::TextRange{0, 0});
    shown.composer->didSelectBook(book(5, "论语"));
    EXPECT_TRUE(shown.composer->needSaveContent());
    ASSERT_TRUE(shown.composer->saveContent());
    EXPECT_EQ(shown.composer->draftGuid(), key);
    EXPECT_EQ(shown.composer->withContent(), utf8("@Bob 第一次")) << "the first save's text";
    EXPECT_TRUE(shown.composer->needSaveContent()) << "leaving asks again";

    const auto drafts = RXDBManager::sharedInstance().tweetDrafts();
    ASSERT_EQ(drafts.size(), 1u);
    // Refers into the list above, so that list has to stay alive as long as this is used.
    const TweetDraftInfo& saved = *drafts[0];
    EXPECT_EQ(saved.guid(), key);
    EXPECT_EQ(saved.content(), utf8("《论语》 @Bob 第一次"));
    EXPECT_EQ(saved.draftType(), TweetDraftInfo::TypeReply);
    EXPECT_EQ(saved.repostType(), ReplyCommentVC::kRepostSharedComment);
    // The guid comes from the answered comment, not from the "g-x" given to the factory. Together
    // with the stored comment and its id of 42, it lets a reopened draft answer the same comment.
    EXPECT_EQ(saved.toReplyTweetGUID(), QStringLiteral("g-of-comment"));
    ASSERT_NE(saved.toReplyComment(), nullptr);
    EXPECT_EQ(saved.toReplyComment()->commentID(), 42);
    ASSERT_EQ(saved.atUsers().size(), 1u);
    EXPECT_EQ(saved.originalContent(), utf8("评论")) << "the quote a resend needs";

    // Handing the text over drops the draft.
    shown.publish();
    ASSERT_EQ(receiver.handed.size(), 1u) << liststest::hudText().toStdString();
    // A shared reply carries the comment's text as its quote. "评论" has no chain in it, so it
    // arrives whole and equals the original content saved in the draft.
    EXPECT_EQ(receiver.handed[0].quoted, utf8("评论"));
    EXPECT_TRUE(RXDBManager::sharedInstance().tweetDrafts().empty());
}

} // namespace
} // namespace replycomposertest
