// A community post drawn as the picture sharing sends: what each kind of post shows, the stars
// of a review, a long name giving way to the action, a post with nothing but its name line,
// texts cut at the box's height, the markup removed from texts, and the picture itself.

#include "src/share/TweetShareView.h"

#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/ui/RXDisabledRateView.h"

#include "platform/components/RichTextLabel.h"
#include "platform/core/Codable.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tweetshareviewtest {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// What a test post is made of; each builder below fills the fields its kind uses.
struct TestPost {
    qint32 type = RXTweetInfo::TypeUserTweet;
    bool comment = false;
    QString nickName = QStringLiteral("Reader");
    QString content;   // a post's HTML, a review's JSON text, a comment's text
    QString noteText;  // notes: the reader's text
    QString passage;   // notes: the quoted passage
    QString bookTitle; // reviews and notes
};

TestPost userPost(const QString& html, qint32 type = RXTweetInfo::TypeUserTweet) {
    TestPost post;
    post.type = type;
    post.content = html;
    return post;
}

// The type is deliberately that of a review: the flag has to win, so the post shows the comment
// action and text instead of a review's.
TestPost commentPost(const QString& text) {
    TestPost post = userPost(text, RXTweetInfo::TypeBookReview);
    post.comment = true;
    return post;
}

TestPost reviewPost(qint32 type, const QString& json, const QString& title,
                    const QString& nickName = QStringLiteral("Reader")) {
    TestPost post = userPost(json, type);
    post.bookTitle = title;
    post.nickName = nickName;
    return post;
}

// The content stays empty here, because makePost builds it for notes and underlines from the two
// texts.
TestPost notePost(qint32 type, const QString& noteText, const QString& passage,
                  const QString& title) {
    TestPost post = userPost({}, type);
    post.noteText = noteText;
    post.passage = passage;
    post.bookTitle = title;
    return post;
}

// The comment flag is tested before the type, so a comment's text goes into its own field whatever
// the type says.
std::shared_ptr<RXTweetInfo> makePost(const TestPost& post) {
    auto tweet = std::make_shared<RXTweetInfo>();
    tweet->setGuid(QStringLiteral("tw"));
    tweet->setType(post.type);
    auto user = std::make_shared<RXUser>();
    user->setNickName(post.nickName);
    tweet->setUser(user);
    if (post.comment) {
        tweet->setIsCommentTweet(true);
        tweet->setCommentContent(post.content);
    } else if (post.type == RXTweetInfo::TypeNote || post.type == RXTweetInfo::TypeUnderline) {
        // Notes and underlines carry a wrapped note object as their content, where the other kinds
        // carry a plain string.
        auto note = std::make_shared<BookNoteItem>();
        note->setNoteContent(post.noteText);
        note->setDigest(post.passage);
        tweet->setContent(platform::Codable::wrap(note));
    } else {
        tweet->setContent(post.content);
    }
    // An empty title leaves the post without a book, which is how a case asks for no book label.
    if (!post.bookTitle.isEmpty()) {
        tweet->setBook(BookModel::initAtTweetWithDict(
            {{QStringLiteral("bookId"), 7}, {QStringLiteral("title"), post.bookTitle}}));
    }
    return tweet;
}

// The text goes into the JSON unescaped, so it must hold no quotes, backslashes or percent
// placeholders. For example, ("好", 7) gives {"content":"好","rating":7}.
QString review(const char* content, int rating) {
    return QStringLiteral("{\"content\":\"%1\",\"rating\":%2}")
        .arg(QString::fromUtf8(content))
        .arg(rating);
}

class TweetShareViewTest : public ::testing::Test {};

// The action follows the kind: a shared book reads like a review, and an unknown kind falls back
// to the note's action. A rating of 7 is held to the five stars of a full row.
TEST_F(TweetShareViewTest, EachKindShowsItsActionBookStarsTextAndPassage) {
    struct Case {
        const char* name;
        TestPost post;
        const char* action;
        const char* shownText; // "" when there is no text label
        const char* bookLabel; // "" when there is no book label
        double stars;          // -1 when there is no star row
        const char* passage;   // "" when there is no passage band
    } cases[] = {
        {"comment entry", commentPost(text("<b>好</b>评")), "发表评论", "好评", "", -1, ""},
        {"user post", userPost(QStringLiteral("<p>Hi</p>")), "说", "Hi", "", -1, ""},
        {"review of 3",
         reviewPost(RXTweetInfo::TypeBookReview, review("<p>不错</p>", 3), text("红楼梦")),
         "写了书评", "不错", "《红楼梦》", 3, ""},
        {"shared book, 0 stars",
         reviewPost(RXTweetInfo::TypeBookShare, review("", 0), text("论语")), "写了书评", "",
         "《论语》", 0, ""},
        {"review of 7: a full row",
         reviewPost(RXTweetInfo::TypeBookReview, review("好", 7), text("诗经")), "写了书评", "好",
         "《诗经》", 5, ""},
        {"note",
         notePost(RXTweetInfo::TypeNote, text("<p>想法</p>"), text("学而时习之"), text("论语")),
         "写了笔记", "想法", "《论语》", -1, "学而时习之"},
        {"underline", notePost(RXTweetInfo::TypeUnderline, {}, text("上善若水"), text("道德经")),
         "写了笔记", "", "《道德经》", -1, "上善若水"},
        {"unknown kind", userPost(QStringLiteral("x"), RXTweetInfo::TypeUnknown), "写了笔记", "",
         "", -1, ""},
    };
    for (const Case& c : cases) {
        TweetShareView view(makePost(c.post));
        EXPECT_EQ(view.actionLabel()->text(), text(c.action)) << c.name;
        // A missing label is read as an empty string, which also equals "". That the labels are
        // really absent is checked through null pointers in the case with nothing but a name line.
        EXPECT_EQ(view.textLabel() ? view.textLabel()->text() : QString(), text(c.shownText))
            << c.name;
        EXPECT_EQ(view.bookLabel() ? view.bookLabel()->text() : QString(), text(c.bookLabel))
            << c.name;
        // Stars need a value of their own for absence, because a rating of 0 still draws a row.
        EXPECT_EQ(view.rateView() ? view.rateView()->rate() : -1.0, c.stars) << c.name;
        EXPECT_EQ(view.passageLabel() ? view.passageLabel()->text() : QString(), text(c.passage))
            << c.name;
        EXPECT_EQ(view.frame().width(), TweetShareView::kWidth) << c.name;
    }
}

TEST_F(TweetShareViewTest, PartsStackDownTheBoxInOrder) {
    TweetShareView view(makePost(notePost(RXTweetInfo::TypeNote, QStringLiteral("one line"),
                                          QStringLiteral("a passage"), text("论语"))));
    // The header's height is taken from the view, so the positions below hold whatever size its
    // artwork has.
    const qreal header = view.headerView()->frame().height();
    EXPECT_GT(header, 0);
    EXPECT_EQ(view.nameLabel()->frame().topLeft(), QPointF(30, header + 30));
    // 260 is the box's width of 320 less a margin of 30 on either side.
    EXPECT_EQ(view.bookLabel()->frame(), QRectF(30, header + 62, 260, 16));
    const QRectF textFrame = view.textLabel()->frame();
    EXPECT_EQ(textFrame.topLeft(), QPointF(30, header + 82));
    EXPECT_EQ(textFrame.height(), TweetShareView::kLineHeight);
    // The band begins 20 below the text. With one line of 24 the text ends at header + 106, so the
    // band starts at header + 126.
    const qreal bandTop = textFrame.bottom() + 20;
    const QRectF band = view.passageBand()->frame();
    EXPECT_EQ(band.top(), bandTop);
    // The passage keeps 30 above and 30 below it inside the band.
    EXPECT_EQ(band.height(), view.passageLabel()->frame().height() + 60);
    EXPECT_EQ(view.passageLabel()->frame().topLeft(), QPointF(30, 30));
    // Layout goes on from 50 past the passage's height, which is 10 above the band's lower edge.
    // The footer comes 30 further down, so the visible gap between band and footer is 20.
    const qreal afterBand = bandTop + view.passageLabel()->frame().height() + 50;
    EXPECT_EQ(view.footerView()->frame().top(), afterBand + 30);
    EXPECT_EQ(view.frame().height(), afterBand + 30 + view.footerView()->frame().height() + 30);
    EXPECT_EQ(view.container()->frame(), view.bounds());
}

TEST_F(TweetShareViewTest, NothingButHeaderNameLineAndFooter) {
    // The markup holds no text, so nothing is left once the tags are removed and no text label is
    // made.
    TweetShareView view(makePost(userPost(QStringLiteral("<p></p>"))));
    EXPECT_EQ(view.bookLabel(), nullptr);
    EXPECT_EQ(view.rateView(), nullptr);
    EXPECT_EQ(view.textLabel(), nullptr);
    EXPECT_EQ(view.passageBand(), nullptr);
    const qreal header = view.headerView()->frame().height();
    const qreal footer = view.footerView()->frame().height();
    EXPECT_GT(footer, 0);
    // The name line takes the space down to header + 62, where a book label would otherwise begin;
    // the footer follows 30 lower.
    EXPECT_EQ(view.footerView()->frame(), QRectF(0, header + 62 + 30, 320, footer));
    EXPECT_EQ(view.frame().height(), header + 62 + 30 + footer + 30);
    // A post without an author still draws its name line, empty.
    auto nameless = makePost(userPost({}));
    // makePost gives every post a user, so the author has to be taken away afterwards.
    nameless->setUser(nullptr);
    EXPECT_EQ(TweetShareView(nameless).nameLabel()->text(), QString());
}

// Name and action share one line of 260 points with 5 between them. The action keeps its full
// width and the name gets at most what is left.
TEST_F(TweetShareViewTest, LongNameGivesWayToTheAction) {
    struct Case {
        const char* name;
        bool narrowed;
    } cases[] = {
        {"短名", false},
        {"一个非常非常非常非常非常非常长的读者昵称", true},
    };
    for (const Case& c : cases) {
        TweetShareView view(makePost(
            reviewPost(RXTweetInfo::TypeBookReview, review("", 4), text("论语"), text(c.name))));
        const QRectF name = view.nameLabel()->frame();
        const QRectF action = view.actionLabel()->frame();
        EXPECT_EQ(action.left(), 30 + name.width() + 5) << c.name;
        EXPECT_EQ(action.top(), name.top()) << c.name;
        if (c.narrowed) {
            // If the action were 60 wide, the name would get 260 - 60 - 5 = 195. The action would
            // then start at 30 + 195 + 5 = 230 and end at 290, exactly on the right margin.
            EXPECT_EQ(name.width(), 260 - action.width() - 5) << c.name;
            EXPECT_EQ(action.right(), 290) << c.name;
        } else {
            // A name that fits keeps the width its own text asks for, and the action ends short of
            // the margin.
            EXPECT_EQ(name.width(), view.nameLabel()->sizeThatFits(QSizeF()).width()) << c.name;
            EXPECT_LT(action.right(), 290) << c.name;
        }
    }
}

TEST_F(TweetShareViewTest, TextsAreCutAtTheBoxHeight) {
    // 2000 characters are far more than eight lines of this width can hold, so both the text and
    // the passage have to be cut.
    const QString longText = QStringLiteral("word ").repeated(400);
    TweetShareView view(
        makePost(notePost(RXTweetInfo::TypeNote, longText, longText, text("论语"))));
    // Whole lines of 24 points, as many as fit in 200.
    EXPECT_EQ(view.textLabel()->frame().height(), 8 * TweetShareView::kLineHeight);
    EXPECT_EQ(view.passageLabel()->frame().height(), 8 * TweetShareView::kLineHeight);
    EXPECT_EQ(view.textLabel()->truncationTokenStringAttributes().foregroundColor,
              QColor(179, 179, 179));
}

// A tag needs both its brackets: the lone ones in "3 > 2" and "x < y" stay as text. What stands
// between tags is kept, even inside a script element.
TEST_F(TweetShareViewTest, RemoveHTMLKeepsTheTextBetweenTags) {
    struct Case {
        const char* html;
        const char* plain;
    } cases[] = {
        {"<p>Hi</p>", "Hi"},
        {"a<b>c</b>d", "acd"},
        {"<p>第一段</p><p>第二段</p>", "第一段第二段"},
        {"<script>alert(1)</script> & 其他", "alert(1) & 其他"},
        {"<a href='/users/n/%E6%9E%97'>@林</a>, 你好", "@林, 你好"},
        {"3 > 2", "3 > 2"},
        {"x < y", "x < y"},
        {"Tom &amp; Jerry &lt;b&gt;", "Tom & Jerry <b>"},
        {"&#20320;&#x597D;&nbsp;!", "你好 !"},
        {"&bogus; &#0; &#xD800;", "&bogus; &#0; &#xD800;"},
        {"", ""},
    };
    // Entities are decoded after the tags are removed; the other way round, &lt;b&gt; would become
    // a tag and vanish. Numbers may be decimal or hexadecimal: &#20320; is 你 and &#x597D; is 好. An
    // unknown name, the number 0 and half a surrogate pair (D800) stay as written.
    for (const Case& c : cases) {
        EXPECT_EQ(TweetShareView::removeHTML(text(c.html)), text(c.plain)) << c.html;
    }
}

TEST_F(TweetShareViewTest, ShareImageIsThePictureOfTheView) {
    TweetShareView view(makePost(userPost(QStringLiteral("<p>Hi</p>"))));
    const platform::Image image = view.shareImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), view.bounds().size());
    const QImage pixels = image.qimage();
    // The picture can have more pixels than the view has points. At a scale of 2, for instance,
    // the point 5 from the left is looked up at pixel 10.
    const qreal scale = pixels.width() / view.bounds().width();
    // The background between the name line and the footer, and the header's artwork on top.
    const QPointF background(5, view.footerView()->frame().top() - 10);
    // The point lies left of the 30 margin and inside the gap of 30 above the footer, so no text
    // or artwork can cover it.
    EXPECT_EQ(pixels.pixelColor((background * scale).toPoint()), QColor(252, 252, 252));
    // Without this check a picture filled with nothing but the background colour would pass.
    EXPECT_NE(pixels.pixelColor(QPoint(2, 2)), QColor(252, 252, 252));
}

} // namespace
} // namespace tweetshareviewtest
