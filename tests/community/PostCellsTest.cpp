// Post rows of the community: the text-to-HTML steps and the safety of the head's page, the
// shared HTML-to-plain-text conversion, the text heights of the timeline, the post toolbar and
// the author line of the base row.

#include "src/community/feed/DynamicPhotoCell.h"
#include "src/community/feed/HomeTimelineCell.h"
#include "src/community/feed/HomeTimelineDynamicCell.h"
#include "src/community/feed/HomeTimelineViewController.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/community/people/UserNameLinkBtn.h"
#include "src/community/posts/TweetButtomToolbar.h"
#include "src/community/posts/TweetContentHeightCaculator.h"
#include "src/community/posts/TweetImageBrowser.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/store/BookCommentInfo.h"
#include "src/ui/YVPPhoto.h"
#include "src/util/HTMLPlainText.h"
#include "src/util/HTMLSanitizer.h"
#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/net/Reachability.h"
#include "platform/views/CollectionView.h"

#include "tests/community/PostCellTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>

#include <cmath>

#include <gtest/gtest.h>

namespace postcellstest {

using postcelltest::Device;
using postcelltest::SeededEntries;

namespace {

// Table cases hold Chinese text in narrow literals, so inputs and expected values both pass
// through this decoder before they are compared.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Builds an entry without a server. What `content` must hold depends on the type: HTML text for a
// user post, the JSON text from review() for a review or share, a wrapped BookNoteItem for a note
// or underline. The author name set here is the one the author line test reads back.
std::shared_ptr<RXTweetInfo> post(qint32 type, const QVariant& content) {
    auto tweet = RXTweetInfo::initWithGuid(QStringLiteral("g"));
    tweet->setType(type);
    tweet->setContent(content);
    tweet->setUser(RXUser::initWithUserInfoDict(
        {{QStringLiteral("id"), 3}, {QStringLiteral("name"), QStringLiteral("读者")}}));
    return tweet;
}

// Reviews and shares keep their text inside a JSON object, so review("x") gives {"content":"x"}.
// An empty text still gives an object with an empty `content`, which is different from an entry
// without content.
QString review(const char* text) {
    return QString::fromUtf8(
        QJsonDocument::fromVariant(QVariantMap{{QStringLiteral("content"), utf8(text)}})
            .toJson(QJsonDocument::Compact));
}

} // namespace

TEST(PostText, LinksAreMadeFromNamesTitlesAndAddresses) {
    const struct {
        const char* input;
        const char* expected;
        // A plain function pointer fits because the three steps are static: they depend only on
        // the text, and no cell has to be built.
        QString (*step)(const QString&);
    } cases[] = {
        {"看 www.example.com/a 吧",
         "看 <a href='http://www.example.com/a'>http://www.example.com/a</a> 吧",
         &HomeTimelineCell::convertURLsWithHyperLink},
        {"找 https://a.cn/x?y=1.", "找 <a href='https://a.cn/x?y=1'>https://a.cn/x?y=1</a>.",
         &HomeTimelineCell::convertURLsWithHyperLink},
        {"@张三, 你好", "<a class='name' href='/users/n/%E5%BC%A0%E4%B8%89'>@张三</a>, 你好",
         &HomeTimelineCell::convertMentionNamesWithHyperLink},
        {"hi @bob_1-x!", "hi <a class='name' href='/users/n/bob_1-x'>@bob_1-x</a>!",
         &HomeTimelineCell::convertMentionNamesWithHyperLink},
        {"读《书》了",
         "读<a class='name' href='/search/books.json/q=%E4%B9%A6%E3%80%8B'>《书》</a>了",
         &HomeTimelineCell::convertBooknameWithHyperLink},
        {"《书》</a>", "《书》</a>", &HomeTimelineCell::convertBooknameWithHyperLink},
        // Nothing is linked inside markup or inside a link already there.
        {"<a href='/x'>@名字 《书》</a> @外",
         "<a href='/x'>@名字 《书》</a> <a class='name' href='/users/n/%E5%A4%96'>@外</a>",
         &HomeTimelineCell::convertMentionNamesWithHyperLink},
        {"<a href=\"http://a.com/\">http://a.com/</a>",
         "<a href=\"http://a.com/\">http://a.com/</a>",
         &HomeTimelineCell::convertURLsWithHyperLink},
        {"", "", &HomeTimelineCell::convertURLsWithHyperLink},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.step(utf8(c.input)), utf8(c.expected)) << c.input;
    }
}

// The prefix belongs to the first line that has text, not to the first line of the input: a
// leading line break is skipped and P lands before the next line. When no line has text the prefix
// is dropped too, so the result is empty rather than a paragraph holding only P.
TEST(PostText, ParagraphsSkipEmptyLinesAndCarryThePrefixFirst) {
    const struct {
        const char* text;
        const char* prefix;
        const char* expected;
    } cases[] = {
        {"一\n\n三", "P", "<p>P一</p><p>三</p>"},
        {"\r\n行\u2028二", "P", "<p>P行</p><p>二</p>"},
        {"\n\n", "P", ""},
        {"", "P", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HomeTimelineCell::convertNewlineToHtml(utf8(c.text), utf8(c.prefix)),
                  utf8(c.expected))
            << c.text;
    }
}

// Removal takes three forms. Script and style go together with their text; other refused elements,
// such as div, span or an anchor with a refused address, lose the tag and keep the text; a refused
// attribute goes while its element stays. A path from the site root is kept as a link, but one
// starting with two slashes is not, since it names another host.
TEST(PostText, ServerHTMLKeepsOnlyHarmlessMarkup) {
    const struct {
        const char* html;
        const char* expected;
    } cases[] = {
        {"<p>好<b>书</b><br><font color=\"#ff0000\">红</font></p>",
         "<p>好<b>书</b><br><font color=\"#ff0000\">红</font></p>"},
        {"<img src=x onerror=\"alert(1)\">图", "图"},
        {"<iframe src=\"http://evil/\"></iframe>框", "框"},
        {"<a href=\"javascript:alert(1)\">点</a>", "点"},
        {"<a href=\"//evil.com/x\">点</a>", "点"},
        {"<a href=\"/users/n/x\" onclick=\"y()\">人</a>", "<a href=\"/users/n/x\">人</a>"},
        {"<a href=\"https://a.cn/?q=1&amp;r=2\">站</a>",
         "<a href=\"https://a.cn/?q=1&amp;r=2\">站</a>"},
        {"<script>alert(1)</script><style>p{}</style>字", "字"},
        {"<p onclick=\"x\" style=\"color:red\">段</p>", "<p>段</p>"},
        {"<font color=\"red;background:url(x)\">色</font>", "<font>色</font>"},
        {"<div><span>1 &lt; 2 &amp; 3</span></div>", "1 &lt; 2 &amp; 3"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HTMLSanitizer::sanitizedHTML(utf8(c.html)), utf8(c.expected)) << c.html;
    }
}

// Covers webViewHTML for each source of text: a comment, a post's HTML, a review's plain text and
// a note. What gets escaped differs between them, because only posts and comments may bring markup
// of their own.
TEST(PostText, TheHeadPageEscapesPlainTextsAndSanitisesPosts) {
    Device phone("phone");
    HomeTimelineCell cell(375, QStringLiteral("head"), HomeTimelineCell::CellTypeList);

    // A comment is kept as its composer sends it: escaped text and mention anchors. Escaped
    // text stays escaped once in the page, raw markup goes through the sanitizer, and the
    // mention anchor stays the one link on its title.
    auto comment = post(RXTweetInfo::TypeUserTweet, QStringLiteral("<p>原帖</p>"));
    // From here the page is drawn from the comment text under the reply prefix, not from the post
    // content given above.
    comment->setIsCommentTweet(true);
    const struct {
        const char* name;
        const char* stored;
        // Fragments rather than whole pages are compared, so the page template can change without
        // touching these cases. The quotes in them tell the order of the steps: anchors that came
        // with the text leave the sanitizer with double quotes, while links made afterwards keep
        // the single quotes of the linking steps.
        std::vector<const char*> shown;
        // Fragments that would show a step applied wrongly. An ampersand escaped twice, for
        // example, would turn the stored &lt; into &amp;lt; and readers would see the entity
        // instead of the sign.
        std::vector<const char*> absent;
    } comments[] = {
        {"escaped by the composer",
         "&lt;script&gt;alert(1)&lt;/script&gt; &amp; @小明",
         {"<p><font color='#A5A5A5'>回复｜</font>&lt;script&gt;alert(1)&lt;/script&gt; &amp; ",
          "href='/users/n/%E5%B0%8F%E6%98%8E'>@小明</a>"},
         {"<script>", "&amp;lt;", "&amp;amp;"}},
        {"raw script",
         "<script>alert(1)</script>好 & 妙",
         {"回复｜</font>好 &amp; 妙</p>"},
         {"script", "alert"}},
        {"mention anchor",
         "读<a href='/books/more/9'>《书》</a>，看 http://e.com/a",
         {"读<a href=\"/books/more/9\">《书》</a>，看 <a href='http://e.com/a'"},
         {"search/books", "&lt;a"}},
        {"line break", "一&lt;\n二", {"一&lt;</p><p>二</p>"}, {}},
    };
    QString html;
    // One entry and one cell serve all the cases, so a page left over from the previous comment
    // would fail the next one.
    for (const auto& c : comments) {
        SCOPED_TRACE(c.name);
        comment->setCommentContent(utf8(c.stored));
        cell.setTweet(comment);
        html = cell.webViewHTML();
        for (const char* part : c.shown) {
            EXPECT_TRUE(html.contains(utf8(part))) << part << "\n" << html.toStdString();
        }
        for (const char* part : c.absent) {
            EXPECT_FALSE(html.contains(utf8(part))) << part;
        }
        // A comment's page carries no language attribute, while the page of a post, checked below,
        // sets one on its body.
        EXPECT_FALSE(html.contains(QStringLiteral("lang=")));
    }

    // The refused anchor loses its link but keeps its text, and the title after it still becomes a
    // link. Sanitizing therefore has to come before linking.
    cell.setTweet(
        post(RXTweetInfo::TypeUserTweet,
             QStringLiteral("<img src=x onerror=alert(1)><iframe src='http://e/'></iframe>"
                            "<a href='javascript:go()'>看</a> 《书》")));
    html = cell.webViewHTML();
    // These words are searched for in the whole page, so a page template that used one of them
    // would fail here as well.
    EXPECT_FALSE(html.contains(QStringLiteral("onerror")));
    EXPECT_FALSE(html.contains(QStringLiteral("iframe")));
    EXPECT_FALSE(html.contains(QStringLiteral("javascript")));
    EXPECT_TRUE(html.contains(
        utf8("<body lang=\"en\"><p><font color='#A5A5A5'>发表了说说｜</font>看 <a class='name'")));

    // The text of a review is plain, so its tags are shown as typed: the b element comes out
    // escaped instead of being kept as it would be in a post.
    cell.setTweet(post(RXTweetInfo::TypeBookReview, review("好 <b>书</b> & 妙")));
    EXPECT_TRUE(cell.webViewHTML().contains(
        utf8("写了书评｜</font>好 &lt;b&gt;书&lt;/b&gt; &amp; 妙</p>")));

    auto note = std::make_shared<BookNoteItem>();
    note->setDigest(QStringLiteral("划<i>线</i>"));
    // With only a digest set, the quoted passage itself carries the underline prefix, inside the
    // note block.
    cell.setTweet(post(RXTweetInfo::TypeUnderline, platform::Codable::wrap(note)));
    EXPECT_TRUE(cell.webViewHTML().contains(
        utf8("<div class='note'><p><font "
             "color='#A5A5A5'>做了划线｜</font>划&lt;i&gt;线&lt;/i&gt;</p></div>")));
    // The entry shares this note object and the page is built when asked for, so no second
    // setTweet is needed. Once the note has a thought, the thought comes first under the note
    // prefix and the digest follows in its block without one, although the entry's type is still
    // TypeUnderline.
    note->setNoteContent(QStringLiteral("想"));
    EXPECT_TRUE(cell.webViewHTML().contains(
        utf8("<p><font color='#A5A5A5'>写了笔记｜</font>想</p><div class='note'><p>划")));

    // Two entries have nothing to draw: a deleted post, even though its content is still there,
    // and a comment whose comment text was never set. Both give an empty string rather than an
    // empty page.
    auto deleted = post(RXTweetInfo::TypeUserTweet, QStringLiteral("x"));
    deleted->setIsDeleted(true);
    cell.setTweet(deleted);
    EXPECT_TRUE(cell.webViewHTML().isEmpty());
    auto silent = post(RXTweetInfo::TypeUserTweet, QString());
    silent->setIsCommentTweet(true);
    cell.setTweet(silent);
    EXPECT_TRUE(cell.webViewHTML().isEmpty());
}

// Paragraphs are joined by one line break with none left at the end, a lone less-than sign
// survives as text, and breaks and spaces around the whole text are trimmed.
TEST(PostText, PlainTextIsOneConversionForPostsAndBookComments) {
    const struct {
        const char* html;
        const char* plain;
    } cases[] = {
        {"<p>第一段</p><p>第二&amp;段</p>", "第一段\n第二&段"},
        {"1 < 2 <b>粗</b>", "1 < 2 粗"},
        {"  <br>纯文本  ", "纯文本"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HTMLPlainText::plainTextFromHTML(utf8(c.html)), utf8(c.plain)) << c.html;
        // Goes through a book comment's own `contents` field, so the two callers cannot drift
        // apart: a change to the conversion has to suit both.
        const auto comment =
            BookCommentInfo::initWithDict({{QStringLiteral("contents"), utf8(c.html)}});
        EXPECT_EQ(comment->plainContent(), utf8(c.plain)) << c.html;
    }
}

// resetText colours the part up to and including the bar only when the words before it are a known
// prefix. Text with a bar after other words is treated like text with no bar at all.
TEST(PostText, PrefixesAreGreyOnlyWhenKnown) {
    Device phone("phone");
    HomeTimelineCell cell(375, QStringLiteral("c"), HomeTimelineCell::CellTypeList);
    platform::RichTextLabel label;
    HomeTimelineCell::setupKryAttrLbl(label);
    const struct {
        const char* text;
        const char* shown;
        // Length of the grey run with the bar counted: five characters and the bar make 6, two and
        // the bar make 3. Zero stands for no known prefix.
        int prefixLength;
    } cases[] = {
        {"发表了说说｜第一行\n\r第二行", "发表了说说｜第一行 第二行", 6},
        {"回复｜好", "回复｜好", 3},
        {"别的｜文字", "别的｜文字", 0},
        {"没有竖线", "没有竖线", 0},
    };
    // The label is reused between cases, so formats from an earlier text must not survive into the
    // next. The first case also shows a run of line break characters becoming a single space.
    for (const auto& c : cases) {
        cell.resetText(utf8(c.text), label);
        const platform::StyledText styled = label.attributedText();
        EXPECT_EQ(styled.text, utf8(c.shown)) << c.text;
        const QColor first = styled.formats.front().format.foreground().color();
        if (c.prefixLength > 0) {
            // Two runs are required before they are indexed below: the prefix in the lighter grey,
            // then the rest in a darker one. Without a prefix the first run has the normal text
            // colour instead.
            ASSERT_EQ(styled.formats.size(), 2) << c.text;
            EXPECT_EQ(styled.formats[0].length, c.prefixLength);
            EXPECT_EQ(first, QColor(165, 165, 165)) << c.text;
            EXPECT_EQ(styled.formats[1].format.foreground().color(), QColor(115, 115, 115));
        } else {
            EXPECT_EQ(first, QColor(51, 51, 51)) << c.text;
        }
    }
}

// A height is a number of whole lines times the device's line height, with four lines as the most:
// 4 x 24 = 96 on the phone and 4 x 28 = 112 on the tablet.
TEST(PostText, HeightsAreWholeTimelineLinesUpToTheCap) {
    const QString oneLine = QStringLiteral("短");
    // Seven characters repeated 60 times make 420. Fitting them into four lines of 300 would take
    // 105 to a line, so this text is over the cap on both devices.
    const QString tenLines = QString(QStringLiteral("很长的一行文字")).repeated(60);
    const struct {
        const char* device;
        double line;
    } devices[] = {{"phone", 24}, {"tablet", 28}};
    for (const auto& d : devices) {
        Device device(d.device);
        EXPECT_EQ(TweetContentHeightCaculator::plainTextHeightForTweetContent(oneLine, 300),
                  d.line);
        EXPECT_EQ(TweetContentHeightCaculator::plainTextHeightForTweetContent(tenLines, 300),
                  4 * d.line);
        // An empty text takes no room, but one of only spaces and a line break still counts as one
        // line, not two.
        EXPECT_EQ(TweetContentHeightCaculator::plainTextHeightForTweetContent(QString(), 300), 0);
        EXPECT_EQ(TweetContentHeightCaculator::plainTextHeightForTweetContent(
                      QStringLiteral(" \n "), 300),
                  d.line);
        // The overload with the extra argument keeps to the same four lines when it is given 9.
        EXPECT_EQ(TweetContentHeightCaculator::plainTextHeightForTweetContent(tenLines, 9, 300),
                  4 * d.line);
    }
    // The devices of the loop are gone by now, so the line heights below need a phone of their
    // own.
    Device phone("phone");
    auto deleted = post(RXTweetInfo::TypeBookReview, review(""));
    EXPECT_EQ(TweetContentHeightCaculator::plainTextHeightForTweet(deleted, 300), 0);
    // The review has no text and measures 0, but once it is deleted it shows a notice in place of
    // its text, which takes one line of 24.
    deleted->setIsDeleted(true);
    EXPECT_EQ(TweetContentHeightCaculator::plainTextHeightForTweet(deleted, 300), 24);
    auto note =
        post(RXTweetInfo::TypeUnderline, platform::Codable::wrap(std::make_shared<BookNoteItem>()));
    EXPECT_EQ(TweetContentHeightCaculator::plainTextHeightForTweet(note, 300), 0);
    EXPECT_EQ(TweetContentHeightCaculator::plainTextHeightForTweet(post(7, QString()), 300), 0);
    auto tweet = post(RXTweetInfo::TypeUserTweet, QStringLiteral("<p>x</p>"));
    // The plain text stored on the entry is what gets measured. The one-letter HTML content would
    // give a single line; the result below is the four-line cap, 96.
    tweet->setTweetContentPlainStr(tenLines);
    EXPECT_EQ(TweetContentHeightCaculator::plainTextHeightForTweet(tweet, 300), 96);
}

// Records the toolbar taps it answers: only share and like.
class ShareAndLikeOnly : public TweetButtomToolbarClickDelegate {
public:
    // Forward and comment taps are deliberately not overridden: the test sends all four and
    // expects the base class to take the other two without a record here.
    void tweetButtomToolbarClickShareBtn(TweetButtomToolbarBtn* sender,
                                         const std::shared_ptr<RXTweetInfo>& tweet) override {
        taps.push_back({QStringLiteral("share"), sender, tweet});
    }
    void tweetButtomToolbarClickRecommendBtn(TweetButtomToolbarBtn* sender,
                                             const std::shared_ptr<RXTweetInfo>& tweet) override {
        taps.push_back({QStringLiteral("like"), sender, tweet});
    }
    struct Tap {
        QString what;
        TweetButtomToolbarBtn* sender;
        std::shared_ptr<RXTweetInfo> tweet;
    };
    std::vector<Tap> taps;
};

// A new toolbar starts in label mode with the buttons hidden. The switch to button mode hides the
// count label, and the titles and tints then follow the entry last handed over.
TEST(PostToolbar, ButtonsShowCountsAndReportOnlyAnsweredTaps) {
    Device phone("phone");
    TweetButtomToolbar toolbar(QRectF(0, 0, 320, 44));
    EXPECT_EQ(toolbar.leftLbl()->text(), utf8("0 转发\u30000 评论"));
    EXPECT_TRUE(toolbar.shareBtn()->isHidden());
    toolbar.setIsShowTweetButtomToolbarBtns(true);
    EXPECT_TRUE(toolbar.leftLbl()->isHidden());
    EXPECT_FALSE(toolbar.topLineView()->isHidden());
    // Four buttons share the width of 320, 80 each, so the third starts at 160.
    EXPECT_EQ(toolbar.commentsBtn()->frame(), QRectF(160, 0, 80, 44));

    auto tweet = post(RXTweetInfo::TypeUserTweet, QString());
    toolbar.setCommentWithTweet(tweet);
    // A count of zero shows the action's name; any count checked below replaces it with the number
    // after a space.
    EXPECT_EQ(toolbar.commentsBtn()->titleForState(platform::Control::StateNormal), utf8("评论"));
    EXPECT_EQ(toolbar.recommendBtn()->titleForState(platform::Control::StateNormal), utf8("赞"));
    EXPECT_EQ(toolbar.recommendBtn()->tintColor(), QColor(165, 165, 165));
    tweet->setCommentsNum(12);
    tweet->setRecommendNum(100000);
    tweet->setIsRecommendedByMyself(true);
    // The entry is handed over again after its numbers change, which is what brings the new values
    // to the buttons. The count is written in full, and a like of one's own switches the tint from
    // grey to the theme colour.
    toolbar.setCommentWithTweet(tweet);
    EXPECT_EQ(toolbar.commentsBtn()->titleForState(platform::Control::StateNormal),
              QStringLiteral(" 12"));
    EXPECT_EQ(toolbar.recommendBtn()->titleForState(platform::Control::StateNormal),
              QStringLiteral(" 100000"));
    EXPECT_EQ(toolbar.recommendBtn()->tintColor(), QEBConstants::themeMainColor());

    ShareAndLikeOnly listener;
    toolbar.setDelegate(&listener);
    for (TweetButtomToolbarBtn* button : {toolbar.shareBtn(), toolbar.forwardBtn(),
                                          toolbar.commentsBtn(), toolbar.recommendBtn()}) {
        // Raises the event directly, without a touch. The buttons are tapped in a fixed order, so
        // the share tap must be recorded before the like.
        button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    }
    // Stops the test before the indexing below if a tap is missing or an unanswered one was
    // recorded.
    ASSERT_EQ(listener.taps.size(), 2u);
    EXPECT_EQ(listener.taps[0].what, QStringLiteral("share"));
    EXPECT_EQ(listener.taps[0].sender, toolbar.shareBtn());
    EXPECT_EQ(listener.taps[1].what, QStringLiteral("like"));
    EXPECT_EQ(listener.taps[1].tweet, tweet);
    // The toolbar itself changes nothing on a tap.
    EXPECT_EQ(tweet->recommendNum(), 100000);
}

// Without the switch to buttons the toolbar writes its counts as one line, here comments and
// likes. Only the separator and the place of the right label depend on the device.
TEST(PostToolbar, LabelModeWritesTheCountLinePerDevice) {
    const struct {
        const char* device;
        const char* line;
        // Left edge of the right label in a toolbar 320 wide: the middle on the phone, further
        // left on the tablet.
        qreal rightX;
    } cases[] = {
        {"phone", "3 评论\u3000\u3000 5 赞", 160},
        {"tablet", "3 评论  |  5 赞", 96},
    };
    for (const auto& c : cases) {
        Device device(c.device);
        TweetButtomToolbar toolbar(QRectF(0, 0, 320, 44));
        auto tweet = post(RXTweetInfo::TypeUserTweet, QString());
        tweet->setCommentsNum(3);
        tweet->setRecommendNum(5);
        // Set before the entry, so the check below also shows that handing over an entry leaves
        // this text alone.
        toolbar.setRightText(utf8("刚刚"));
        toolbar.setCommentWithTweet(tweet);
        EXPECT_EQ(toolbar.leftLbl()->text(), utf8(c.line)) << c.device;
        EXPECT_EQ(toolbar.rightLbl()->text(), utf8("刚刚"));
        EXPECT_TRUE(toolbar.shareBtn()->isHidden());
        EXPECT_EQ(toolbar.rightLbl()->frame().x(), c.rightX) << c.device;
        // A new frame lays the labels out again: half of 200 gives the left label 100 on both
        // devices.
        toolbar.setFrame(QRectF(0, 0, 200, 30));
        EXPECT_EQ(toolbar.leftLbl()->frame(), QRectF(0, 0, 100, 30));
    }
}

// Records the author taps of a row.
class AuthorTaps : public TweetCellActionDelegate {
public:
    void onUserBtnPressed(platform::Control* sender, const std::shared_ptr<RXUser>& user) override {
        senders.push_back(sender);
        users.push_back(user);
    }
    std::vector<platform::Control*> senders;
    std::vector<std::shared_ptr<RXUser>> users;
};

// The row's columns come from the device's margins. On the phone the name starts at 60 and the
// right margin is 16, leaving 375 - 60 - 16 = 299; the time takes the last 90 of that, so the name
// gets 209. On the tablet the same sums give 659 and 569.
TEST(PostRow, TheAuthorLineShowsTheEntryAndReportsTaps) {
    const struct {
        const char* device;
        double nameX;
        double timeX;
        double mainWidth;
    } cases[] = {
        {"phone", 60, 375 - 16 - 90, 375 - 60 - 16},
        {"tablet", 85, 768 - 24 - 90, 768 - 85 - 24},
    };
    for (const auto& c : cases) {
        Device device(c.device);
        const double width = c.device[0] == 'p' ? 375 : 768;
        // The device has to be in place before the cell is built, because the columns checked next
        // are already set before any entry arrives.
        HomeTimelineCell cell(width, QStringLiteral("row"), HomeTimelineCell::CellTypeList);
        EXPECT_EQ(cell.mainWidth(), c.mainWidth) << c.device;
        EXPECT_EQ(cell.userNameLinkBtn()->frame().x(), c.nameX) << c.device;
        EXPECT_EQ(cell.timeLbl()->frame().x(), c.timeX) << c.device;
        // The list form has a toolbar, already in button mode, and no web view.
        ASSERT_TRUE(cell.bottomToolbar());
        EXPECT_FALSE(cell.commentContentWebView());
        EXPECT_FALSE(cell.bottomToolbar()->shareBtn()->isHidden());

        AuthorTaps taps;
        cell.setDelegate(&taps);
        // A tap with no entry set has no user to report, so the delegate must not be called.
        cell.userNameLinkBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        EXPECT_TRUE(taps.users.empty()) << "no entry yet";

        auto tweet = post(RXTweetInfo::TypeUserTweet, QString());
        tweet->setCommentsNum(4);
        cell.setTweet(tweet);
        // A null entry is ignored: the row keeps showing, and reporting, the one before it.
        cell.setTweet(nullptr);
        EXPECT_EQ(cell.tweet(), tweet);
        EXPECT_EQ(cell.userNameLinkBtn()->nameLbl()->text(), utf8("读者"));
        EXPECT_EQ(cell.userNameLinkBtn()->frame().width(), c.mainWidth - 90);
        EXPECT_EQ(
            cell.bottomToolbar()->commentsBtn()->titleForState(platform::Control::StateNormal),
            QStringLiteral(" 4"));
        // Avatar and name lead to the same delegate call with the same user; only the sender tells
        // them apart.
        cell.userAvatarBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        cell.userNameLinkBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        ASSERT_EQ(taps.users.size(), 2u);
        EXPECT_EQ(taps.users[0], tweet->user());
        EXPECT_EQ(taps.senders[1], cell.userNameLinkBtn());
        // The base row's height is fixed and does not follow the text, the width or the device.
        EXPECT_EQ(HomeTimelineCell::cellHeightForTweet(tweet, width, 0), 250);
    }
}

// The plain text is set apart from the HTML content, so rows and summaries show `text` and not the
// x. Photos are numbered from 0, so p1 is the second one; with zero photos the address list is
// empty.
std::shared_ptr<RXTweetInfo> photoPost(int photos, const char* text = "今天读完了") {
    auto tweet = post(RXTweetInfo::TypeUserTweet, QStringLiteral("<p>x</p>"));
    tweet->setTweetContentPlainStr(utf8(text));
    QStringList urls;
    for (int k = 0; k < photos; ++k) {
        urls.append(QStringLiteral("http://127.0.0.1:1/zqs/p%1.jpg").arg(k));
    }
    tweet->setPhotoUrls(urls);
    return tweet;
}

// Expected heights are spelled out as sums so that each part can be followed. For two photos on a
// phone 320 wide the main column is 320 - 60 - 16 = 244, and three tiles with two gaps of 12 make
// a tile (244 - 24) / 3 = 73.33. With the other parts that is 177.33, plus one text line of 24 is
// 201.33, rounded up to 202.
TEST(PhotoRow, HeightsFollowTheTextAndThePhotoRow) {
    const struct {
        const char* device;
        double width;
        qint32 cellType;
        int photos;
        // A negative value marks a cell type outside the two known forms, for which the height is
        // 0.
        double withoutText; // the height less the text height
    } cases[] = {
        {"phone", 375, 0, 0, 98},
        {"phone", 320, 0, 2, 36 + 24 + (244.0 - 24) / 3 + 44},
        {"tablet", 768, 0, 0, 45 + 32 - 8 + 44},
        {"tablet", 768, 0, 3, 45 + 32 + (768.0 - 85 - 24 - 32) / 3 + 44},
        {"phone", 375, 1, 0, 24 + 36},
        {"phone", 375, 1, 1, 24 + 36 + (375.0 - 24 - 24) / 3 + 12},
        {"phone", 375, 7, 1, -1},
    };
    for (const auto& c : cases) {
        Device device(c.device);
        const auto tweet = photoPost(c.photos);
        const double height =
            HomeTimelineDynamicCell::cellHeightForTweet(tweet, c.width, c.cellType);
        if (c.withoutText < 0) {
            EXPECT_EQ(height, 0);
            continue;
        }
        // The detail head's height leaves the post text out, so only the list form adds it. The
        // default text fits on one line, which makes it exactly the device's line height.
        const double text = c.cellType == 0 ? tweet->originalTweetHeight() : 0;
        if (c.cellType == 0) {
            EXPECT_EQ(text, QEBConstants::timelineFontLineHeight()) << c.device;
        }
        EXPECT_EQ(height, std::ceil(text + c.withoutText)) << c.device << " " << c.width;
    }
}

TEST(PhotoRow, TheRowShowsTextPhotosAndDeletedPosts) {
    Device phone("phone");
    // The override sits on a shared object that outlives this test, so it is cleared again further
    // down.
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWWAN);
    HomeTimelineDynamicCell cell(320, utf8(HomeTimelineDynamicCell::kIdentifier),
                                 HomeTimelineCell::CellTypeList);
    // The tile's exact size is 73.333, but the height used for layout is the whole 73.
    EXPECT_EQ(cell.dynamicPhotoCellHeight(), 73);
    EXPECT_NEAR(cell.photoCellSizeInTimeLine(), 73.333, 0.001);

    const auto tweet = photoPost(5, "第一行\n第二行");
    // The frame takes the height computed for this entry first; the text, the strip and the
    // toolbar are then placed inside it at layout.
    cell.setFrame(QRectF(0, 0, 320, HomeTimelineDynamicCell::cellHeightForTweet(tweet, 320, 0)));
    cell.setTweet(tweet);
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.dynamicView()->text(), utf8("发表了说说｜第一行 第二行"));
    platform::CollectionView* row = cell.photoCollectionView();
    EXPECT_FALSE(row->isHidden());
    EXPECT_EQ(row->frame().top(), cell.dynamicView()->frame().bottom() + 6);
    EXPECT_EQ(cell.bottomToolbar()->frame().top(), row->frame().bottom());
    // The strip needs a layout pass of its own before its tiles exist. Three tiles of 73 and two
    // gaps of 12 take 243 of the 244 available, so the fourth photo starts outside.
    row->layoutIfNeeded();
    EXPECT_EQ(row->indexPathsForVisibleItems().size(), 3u) << "five photos, three visible";

    // Off Wi-Fi the tiles ask for the list-size variant; the browser gets the full picture.
    auto* tile =
        dynamic_cast<DynamicPhotoCell*>(row->cellForItem(platform::IndexPath::forItem(1, 0)));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->imageURL(), QStringLiteral("http://127.0.0.1:1/s200x200_zqs/p1.jpg"));
    EXPECT_EQ(tile->originImageURL(), QStringLiteral("http://127.0.0.1:1/zqs/p1.jpg"));
    platform::Reachability::shared().setOverride(std::nullopt);

    const auto plain = photoPost(0);
    // A post without photos hides the strip and gives it no height, but the strip stays with the
    // cell for the next entry.
    cell.setTweet(plain);
    cell.layoutIfNeeded();
    EXPECT_TRUE(row->isHidden());
    EXPECT_EQ(row->frame().height(), 0);
    // Reused for photos once the loop has turned (and let go of views out of the tree): the
    // same strip shows them.
    QCoreApplication::processEvents();
    // Deferred deletions are not delivered by processEvents when no event loop is running, so they
    // are sent here. A strip released instead of hidden would be destroyed at this point, and the
    // pointer check below depends on that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto two = photoPost(2);
    cell.setFrame(QRectF(0, 0, 320, HomeTimelineDynamicCell::cellHeightForTweet(two, 320, 0)));
    cell.setTweet(two);
    cell.layoutIfNeeded();
    ASSERT_EQ(cell.photoCollectionView(), row);
    EXPECT_FALSE(row->isHidden());
    row->layoutIfNeeded();
    EXPECT_EQ(row->indexPathsForVisibleItems().size(), 2u);
    auto deleted = photoPost(2);
    deleted->setIsDeleted(true);
    // The deletion notice replaces the text with no prefix before it, though the entry still has
    // text and photos.
    cell.setTweet(deleted);
    EXPECT_EQ(cell.dynamicView()->text(), utf8("动态已删除"));
}

// Records the photo taps of a row.
class PhotoTaps : public TweetCellActionDelegate {
public:
    // Keeps the tapped tile itself, because the photo browser below works out its first page from
    // that tile.
    void onTweetImageClicked(RXTweetImageThumbnailDisplayer* displayer,
                             const std::shared_ptr<RXTweetInfo>& tweet, QSizeF box) override {
        displayers.push_back(displayer);
        boxes.push_back(box);
    }
    std::vector<RXTweetImageThumbnailDisplayer*> displayers;
    std::vector<QSizeF> boxes;
};

TEST(PhotoRow, ATileTapOpensThatPhotoAndAGapSelectsTheRow) {
    Device phone("phone");
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    HomeTimelineDynamicCell cell(320, QStringLiteral("d"), HomeTimelineCell::CellTypeList);
    const auto tweet = photoPost(3);
    cell.setFrame(QRectF(0, 0, 320, HomeTimelineDynamicCell::cellHeightForTweet(tweet, 320, 0)));
    cell.setTweet(tweet);
    cell.layoutIfNeeded();
    PhotoTaps taps;
    cell.setDelegate(&taps);
    platform::CollectionView* row = cell.photoCollectionView();
    row->layoutIfNeeded();
    // Calls the selection callback directly. Item 2 is the third photo, and the box reported is
    // the whole tile size, 73 by 73.
    cell.didSelectItem(row, platform::IndexPath::forItem(2, 0));
    ASSERT_EQ(taps.displayers.size(), 1u);
    EXPECT_EQ(taps.boxes[0], QSizeF(73, 73));
    EXPECT_EQ(taps.displayers[0]->originImageURL(),
              QStringLiteral("http://127.0.0.1:1/zqs/p2.jpg"));

    // Between the first and second tiles (73 wide, 12 apart).
    const QPointF gap = row->convertPointToView(QPointF(73 + 6, 30), &cell);
    EXPECT_EQ(cell.hitTest(gap, nullptr), cell.contentView());

    // One photo is made per address, opening at the one the tapped tile shows. The thumbnails use
    // the list-size address even on Wi-Fi.
    const TweetImageBrowser::Photos photos =
        TweetImageBrowser::photosForTweet(*taps.displayers[0], *tweet, QSizeF(75, 75));
    ASSERT_EQ(photos.photos.size(), 3u);
    EXPECT_EQ(photos.startIndex, 2);
    EXPECT_EQ(photos.photos[0]->thumbUrl(),
              QStringLiteral("http://127.0.0.1:1/s200x200_zqs/p0.jpg"));
    EXPECT_EQ(photos.photos[2]->url(), QStringLiteral("http://127.0.0.1:1/zqs/p2.jpg"));
    // An entry that is not an address is left out, and the tapped photo keeps its page.
    tweet->setPhotoUrls({QString(), QStringLiteral("http://127.0.0.1:1/zqs/p1.jpg"),
                         QStringLiteral("http://127.0.0.1:1/zqs/p2.jpg")});
    // The tile still holds p2. With the empty first address dropped, p2 moves from index 2 to page
    // 1, so the start page has to be counted among the photos kept and not taken from the entry's
    // list.
    const TweetImageBrowser::Photos skipped =
        TweetImageBrowser::photosForTweet(*taps.displayers[0], *tweet, QSizeF(75, 75));
    EXPECT_EQ(skipped.photos.size(), 2u);
    EXPECT_EQ(skipped.startIndex, 1);
    platform::Reachability::shared().setOverride(std::nullopt);
}

// The entry's type picks which half of a note is summarised: the thought for a note, the digest
// for an underline, even when the note has both. The head page above differs here, as it goes by
// whether a thought is present.
TEST(PostSummary, OneLinePerKind) {
    auto note = std::make_shared<BookNoteItem>();
    note->setNoteContent(QStringLiteral("想法"));
    note->setDigest(QStringLiteral("原文"));
    auto comment = photoPost(1);
    // A comment's summary is its own text without a prefix, and the post it belongs to does not
    // appear. Stored entities are decoded and anchors reduced to their text.
    comment->setIsCommentTweet(true);
    comment->setCommentContent(QStringLiteral("评论"));
    auto escaped = photoPost(1);
    escaped->setIsCommentTweet(true);
    escaped->setCommentContent(utf8("&lt;b&gt; &amp; <a href='/books/more/1'>《书》</a>"));
    auto deleted = post(RXTweetInfo::TypeBookReview, review("x"));
    // Deletion wins over the type and the remaining content. An entry of type 6 without content
    // gets the same words.
    deleted->setIsDeleted(true);
    const struct {
        std::shared_ptr<RXTweetInfo> tweet;
        const char* summary;
    } cases[] = {
        {photoPost(0, "正文"), "发表了说说｜正文"},
        {post(RXTweetInfo::TypeBookShare, review("分享")), "分享了书籍｜分享"},
        {post(RXTweetInfo::TypeBookReview, review("好")), "写了书评｜好"},
        {post(RXTweetInfo::TypeNote, platform::Codable::wrap(note)), "写了笔记｜想法"},
        {post(RXTweetInfo::TypeUnderline, platform::Codable::wrap(note)), "做了划线｜原文"},
        {comment, "评论"},
        {escaped, "<b> & 《书》"},
        {deleted, "动态已删除"},
        {post(6, QString()), "动态已删除"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HomeTimelineViewController::generateCellContentWith(c.tweet), utf8(c.summary))
            << c.summary;
    }
}

// Entries as the store server sends them, read as the signed-in "zozuru".
class SeededPosts : public SeededEntries {};

TEST_F(SeededPosts, EverySeededKindBecomesItsEntry) {
    ASSERT_TRUE(server_->isRunning()) << server_->startError().toStdString();
    const struct {
        const char* guid;
        qint32 type;
        bool comment;
        bool deleted;
        // For some comment entries this is -1, which leaves the number of photos unchecked.
        int photos;
    } cases[] = {
        {"tw01", RXTweetInfo::TypeUserTweet, false, false, 0},
        {"tw04", RXTweetInfo::TypeUserTweet, false, false, 3},
        {"tw05", RXTweetInfo::TypeBookShare, false, false, 0},
        {"tw07", RXTweetInfo::TypeBookReview, false, false, 0},
        {"tw11", RXTweetInfo::TypeNote, false, false, 0},
        {"tw12", RXTweetInfo::TypeUnderline, false, false, 0},
        {"tw13", RXTweetInfo::TypeUnderline, false, false, 0},
        {"tw14", RXTweetInfo::TypeNote, false, false, 0},
        {"tw22", RXTweetInfo::TypeUserTweet, true, false, -1},
        {"tw24", RXTweetInfo::TypeBookReview, true, false, 0},
        {"tw26", RXTweetInfo::TypeUnderline, true, false, 0},
        {"tw29", RXTweetInfo::TypeUserTweet, true, true, -1},
    };
    for (const auto& c : cases) {
        // Every case makes its own request, so the parsing is tested on exactly what the server
        // sends for that guid.
        const QVariantMap dict = entity(QString::fromLatin1(c.guid));
        const auto tweet = RXTweetInfo::initWithDict(dict);
        ASSERT_TRUE(tweet) << c.guid;
        EXPECT_EQ(tweet->type(), c.type) << c.guid;
        EXPECT_EQ(tweet->isCommentTweet(), c.comment) << c.guid;
        EXPECT_EQ(tweet->isDeleted(), c.deleted) << c.guid;
        if (c.photos >= 0) {
            EXPECT_EQ(tweet->photoUrls().size(), c.photos) << c.guid;
        }
        // A comment has to name the entry it belongs to and that entry's author, even when the
        // commented post has been deleted.
        if (c.comment) {
            EXPECT_TRUE(tweet->originUser()) << c.guid;
            EXPECT_FALSE(tweet->commentOriginGuid().isEmpty()) << c.guid;
        }
        // Every kind in the table has a summary, the deleted one included, so a list never shows a
        // blank line for them.
        EXPECT_FALSE(HomeTimelineViewController::generateCellContentWith(tweet).isEmpty());
    }
    // This note is on a document outside the store: its book has id 0 and a file name as title, so
    // an id of 0 must not be read as having no book.
    const auto document = RXTweetInfo::initWithDict(entity(QStringLiteral("tw14")));
    ASSERT_TRUE(document->book());
    EXPECT_EQ(document->book()->bookID(), 0);
    EXPECT_EQ(document->book()->title(), utf8("我的读书报告.pdf"));
    // Unknown guids are refused with a code and a message, and yield no entry.
    const QVariantMap missing = entity(QStringLiteral("nope"));
    EXPECT_NE(missing.value(QStringLiteral("code")).toString(), QStringLiteral("0"));
    EXPECT_FALSE(RXTweetInfo::initWithDict(missing));
}

TEST_F(SeededPosts, SeededPostsDrawSafelyAndMeasureOnBothDevices) {
    ASSERT_TRUE(server_->isRunning());
    const auto hostile = RXTweetInfo::initWithDict(entity(QStringLiteral("tw18")));
    ASSERT_TRUE(hostile);
    Device phone("phone");
    HomeTimelineCell head(375, QStringLiteral("h"), HomeTimelineCell::CellTypeList);
    head.setTweet(hostile);
    // Lowered first so that tags and attributes written in mixed case are found as well.
    const QString html = head.webViewHTML().toLower();
    for (const char* banned : {"onerror", "<iframe", "javascript:", "<script", "<img"}) {
        EXPECT_FALSE(html.contains(QLatin1String(banned))) << banned;
    }
    const auto comment = RXTweetInfo::initWithDict(entity(QStringLiteral("tw42")));
    ASSERT_TRUE(comment);
    head.setTweet(comment);
    // The same cell now shows a comment, whose text reaches the page by the comment path instead
    // of the post path.
    EXPECT_FALSE(head.webViewHTML().contains(QStringLiteral("<script")));

    for (const char* device : {"phone", "tablet"}) {
        Device shown(device);
        const double width = device[0] == 'p' ? 375 : 768;
        for (const char* guid : {"tw01", "tw03", "tw16"}) {
            const auto tweet = RXTweetInfo::initWithDict(entity(QString::fromLatin1(guid)));
            ASSERT_TRUE(tweet) << guid;
            // Measured again for each device, because both the column width and the line height
            // change with it.
            const double height = HomeTimelineDynamicCell::cellHeightForTweet(tweet, width, 0);
            const double text = tweet->originalTweetHeight();
            EXPECT_GT(text, 0) << guid;
            // The remainder must be exactly zero: text heights are whole lines, and a partial one
            // would cut a line in the row.
            EXPECT_EQ(std::fmod(text, QEBConstants::timelineFontLineHeight()), 0) << guid;
            EXPECT_LE(text, 4 * QEBConstants::timelineFontLineHeight()) << guid;
            // The row also has to hold the author line and the toolbar, so it is taller than its
            // text.
            EXPECT_GT(height, text) << guid;
        }
    }
}

} // namespace postcellstest
