// The share texts: the cuts that never split a character outside the basic plane, and the
// titles and texts of a published post as the prompt after a publish shares them (the
// timeline's rules are the timeline sharer's tests').

#include "tests/share/screens/ScreensTestSupport.h"

#include "src/share/ShareTextCut.h"
#include "src/share/TweetShareText.h"

namespace sharetexttest {

namespace {

using screenstest::utf8;

// "😀" is two UTF-16 units.
const QString kFace = QString::fromUtf8("😀");

TEST(ShareTextCut, CutsCountUnitsAndNeverSplitAPair) {
    const struct {
        const char* name;
        QString text;
        qsizetype limit;
        qsizetype keep;
        QString cut;
    } cases[] = {
        {"empty", QString(), 3, 3, QString()},
        {"at the limit", QStringLiteral("abc"), 3, 3, QStringLiteral("abc")},
        {"one over", QStringLiteral("abcd"), 3, 3, utf8("abc…")},
        {"kept shorter than the limit", QStringLiteral("abcdef"), 5, 2, utf8("ab…")},
        {"a pair at the limit stays whole", QStringLiteral("ab") + kFace, 4, 4,
         QStringLiteral("ab") + kFace},
        {"a pair across the cut goes whole", QStringLiteral("ab") + kFace + QStringLiteral("c"), 3,
         3, utf8("ab…")},
        {"a pair before the cut stays", kFace + QStringLiteral("abc"), 3, 3, kFace + utf8("a…")},
        {"nothing kept", QStringLiteral("abc"), 2, 0, utf8("…")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShareTextCut::cut(c.text, c.limit, c.keep), c.cut);
    }
    // The messaging platform's description: 200 kept whole, 201 cut to 200 and "…".
    const QString two100 = QString(200, u'x');
    EXPECT_EQ(ShareTextCut::cut(two100, 200), two100);
    EXPECT_EQ(ShareTextCut::cut(two100 + u'y', 200), two100 + utf8("…"));
    EXPECT_EQ(ShareTextCut::prefix(QString(199, u'x') + kFace, 200), QString(199, u'x'));
}

TEST(TweetShareText, TitlesFollowTheKindAndTheRating) {
    const struct {
        const char* name;
        std::shared_ptr<RXTweetInfo> tweet;
        const char* title;
    } cases[] = {
        {"comment entry", screenstest::comment(QStringLiteral("x")), "Ann在Quiva阅读发表评论"},
        {"post", screenstest::say(QStringLiteral("hi")), "Ann在Quiva阅读说"},
        {"note", screenstest::note(QString(), QStringLiteral("P")), "《Book》的读书笔记"},
        {"underline", screenstest::note(QString(), QStringLiteral("P"), RXTweetInfo::TypeUnderline),
         "《Book》的读书笔记"},
        {"rating 3", screenstest::review(3), "《Book》★★★☆☆"},
        {"rating 0", screenstest::review(0), "《Book》"},
        {"rating 7", screenstest::review(7), "《Book》★★★★★★★"},
        {"book share rated 1", screenstest::review(1, {}, RXTweetInfo::TypeBookShare),
         "《Book》★☆☆☆☆"},
        {"other kind", screenstest::post(RXTweetInfo::TypeUnknown), "Quiva阅读"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TweetShareText::title(*c.tweet), utf8(c.title));
    }
    // A rating from the server never makes an unbounded row of stars.
    const QString huge = TweetShareText::title(*screenstest::review(2'000'000'000));
    EXPECT_EQ(huge.size(), QStringLiteral("《Book》").size() + TweetShareText::kMaxStars);
}

TEST(TweetShareText, ThePromptsTextsCollapseWhiteSpaceInTheContinuation) {
    const struct {
        const char* name;
        std::shared_ptr<RXTweetInfo> tweet;
        const char* text;
    } cases[] = {
        {"post in a paragraph", screenstest::say(QStringLiteral("<p>Hi</p>")),
         "Ann在@Quiva阅读 说:Hi"},
        {"post over lines", screenstest::say(QStringLiteral("<p>line one</p>\n<p>line  two</p>")),
         "Ann在@Quiva阅读 说:line one line two"},
        // Decoded once: what was escaped twice stays escaped once.
        {"post with entities", screenstest::say(QStringLiteral("a &amp;lt;b&amp;gt; c")),
         "Ann在@Quiva阅读 说:a &lt;b&gt; c"},
        {"review with text", screenstest::review(3, QStringLiteral("<p>good\n\tbook</p>")),
         "Ann在@Quiva阅读 评论《Book》★★★☆☆ good book"},
        {"review without text", screenstest::review(0), "Ann在@Quiva阅读 评论《Book》"},
        {"note without own text", screenstest::note(QString(), QStringLiteral("P  Q")),
         "Ann在@Quiva阅读 分享笔记《Book》「P Q」"},
        {"note with own text", screenstest::note(QStringLiteral("T\r\nU"), QStringLiteral("P")),
         "Ann在@Quiva阅读 分享笔记《Book》T U「P」"},
        // A comment's continuation keeps its own spacing; its markup is converted.
        {"comment entry", screenstest::comment(QStringLiteral("<b>好</b>书 &amp; 真")),
         "Ann在@Quiva阅读 发表评论：好书 & 真"},
        {"other kind: the author only", screenstest::post(RXTweetInfo::TypeUnknown),
         "Ann在@Quiva阅读 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TweetShareText::content(*c.tweet, TweetShareText::Rules::PublishPrompt),
                  utf8(c.text));
    }
    // The prefix keeps an author's name as it is, blanks included.
    auto spaced = screenstest::say(QStringLiteral("x"));
    spaced->user()->setNickName(QStringLiteral("A  B"));
    EXPECT_EQ(TweetShareText::content(*spaced, TweetShareText::Rules::PublishPrompt),
              utf8("A  B在@Quiva阅读 说:x"));
}

} // namespace

} // namespace sharetexttest
