// Links of a post's body and of its comments: what each opens, by one table for both, and the
// comment cell's links on the text without tags.

#include "tests/community/postdetail/PostDetailTestSupport.h"

#include "src/app/QEBWebViewController.h"
#include "src/community/people/UserProfileSlideVC.h"
#include "src/community/posts/SlideTweetCommentCell.h"
#include "src/data/RXUser.h"

namespace postdetaillinkstest {
namespace {

using namespace postdetailtest;

// Follows a link from the two places that report one. A tap in the body arrives as a web view
// request, a tap in a comment goes through the cell to its delegate, the page, and both must end
// on the same screen, which openedBy turns into a short text. The parsing tests compare two
// results for one content, the shown text and the link ranges, which have to agree because the
// ranges count characters of the shown text. The last test covers row heights and the reuse of
// cells.
class PostDetailLinksTest : public PostDetailTest {};

// What a page on top of the stack says it opened: a user's name, a book id, a search or a web
// address; empty when the detail page is still on top.
QString openedBy(const ShownPage& shown) {
    platform::ViewController* top = shown.top();
    // An empty stack and the detail page on top both count as nothing opened.
    if (!top || top == shown.page.data()) {
        return {};
    }
    if (auto* profile = qobject_cast<UserProfileSlideVC*>(top)) {
        return QStringLiteral("user ") +
               (profile->user() ? profile->user()->nickName() : QString());
    }
    if (auto* web = qobject_cast<QEBWebViewController*>(top)) {
        return QStringLiteral("web ") + web->urlToLoad().toString();
    }
    // These two pages are told apart by object name and read through properties, so their classes
    // are not needed here.
    if (top->objectName() == u"BookSlideVC2") {
        return QStringLiteral("book ") + top->property("bookId").toString();
    }
    if (top->objectName() == u"SearchBookToOpenVC") {
        return QStringLiteral("search ") + top->property("bookName").toString();
    }
    // An unexpected page gets a text of its own, so it fails against an empty expectation and
    // names itself.
    return QStringLiteral("other ") + top->objectName();
}

TEST_F(PostDetailLinksTest, BodyAndCommentLinksOpenTheirPages) {
    signIn(name(QStringLiteral("r")));
    const QString web = server().httpsUrl().resolved(QUrl(QStringLiteral("/page.html"))).toString();
    // A link has two spellings because the body resolves it against its base address, while a
    // comment hands over the bare path. %E5%BC%A0 comes back as the name 张, and the closing mark
    // %E3%80%8B after T is dropped from the search. Book 0, an unknown path, a script and a file
    // open nothing.
    struct Case {
        const char* name;
        QString bodyLink;    // as the body's base address resolves it
        QString commentLink; // as the comment's label reports it
        QString opened;
    } cases[] = {
        {"user by name", QStringLiteral("zozuru-post:/users/n/%E5%BC%A0"),
         QStringLiteral("/users/n/%E5%BC%A0"), utf8("user 张")},
        {"book", QStringLiteral("zozuru-post:/books/123"), QStringLiteral("/books/123"),
         QStringLiteral("book 123")},
        {"book zero", QStringLiteral("zozuru-post:/books/0"), QStringLiteral("/books/0"),
         QString()},
        {"search", QStringLiteral("zozuru-post:/search/books.json/q=T%E3%80%8B"),
         QStringLiteral("/search/books.json/q=T"), QStringLiteral("search T")},
        {"other path", QStringLiteral("zozuru-post:/elsewhere"), QString(), QString()},
        {"web", web, web, QStringLiteral("web ") + web},
        {"script", QStringLiteral("javascript:alert(1)"), QStringLiteral("javascript:alert(1)"),
         QString()},
        {"file", QStringLiteral("file:///etc/passwd"), QStringLiteral("file:///etc/passwd"),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner scope ends this page before the comment half makes its own, so each half
            // looks at a fresh stack.
            ShownPage shown(new DynamicDetailsVC(DynamicDetailsVC::ByGuid{},
                                                 QStringLiteral("long-post"), false));
            ASSERT_TRUE(shown.loaded());
            platform::WebViewRequest request;
            request.url = QUrl(c.bodyLink);
            request.urlText = c.bodyLink;
            // The answer is no even for links that open something: the page reacts itself and the
            // body stays where it is.
            EXPECT_FALSE(shown.page->webViewShouldStartLoadWithRequest(
                nullptr, request, platform::WebViewDelegate::NavigationType::LinkClicked));
            settle(500);
            EXPECT_EQ(openedBy(shown), c.opened) << "body";
        }
        if (c.commentLink.isEmpty()) {
            continue;
        }
        ShownPage shown(
            new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, QStringLiteral("long-post"), false));
        ASSERT_TRUE(shown.loaded());
        // The cell stands outside the table; with the page as its delegate, a link reported by its
        // label still reaches the page.
        SlideTweetCommentCell cell(375, QStringLiteral("c"));
        cell.setDelegate(shown.page);
        cell.attributedLabelDidSelectLinkWithURL(cell.basicContentView(), QUrl(c.commentLink));
        settle(500);
        EXPECT_EQ(openedBy(shown), c.opened) << "comment";
    }
}

// The body arrives under its base address and loads nothing else.
TEST_F(PostDetailLinksTest, TheBodyLoadsOnlyItself) {
    DynamicDetailsVC page(RXTweetInfo::initWithGuid(QStringLiteral("g")), false);
    platform::WebViewRequest request;
    for (const auto& [address, allowed] :
         {std::pair{DynamicDetailsVC::bodyBaseURL().toString(), true},
          std::pair{QStringLiteral("about:blank"), true},
          std::pair{QStringLiteral("https://127.0.0.1/x.png"), false},
          std::pair{QStringLiteral("data:text/html,x"), false}}) {
        request.url = QUrl(address);
        // Not a click but a load the content starts by itself, such as an image, so only the base
        // address and the blank page may pass.
        EXPECT_EQ(page.webViewShouldStartLoadWithRequest(
                      nullptr, request, platform::WebViewDelegate::NavigationType::Other),
                  allowed)
            << address.toStdString();
    }
}

// Ranges count UTF-16 units of text, not of content, so an emoji such as 😀 takes two.
struct LinkCase {
    const char* name;
    const char* content;
    const char* text;
    // Each link as "start+length>address".
    QStringList links;
};

// Keeps the order of detection, which the tables rely on. The address goes in last: it can hold
// sequences such as %26, which a later arg call could take for a place marker.
QStringList linksOf(const QString& content) {
    QStringList found;
    for (const auto& link : SlideTweetCommentCell::detectedLinks(content)) {
        found << QStringLiteral("%1+%2>%3")
                     .arg(link.range.location)
                     .arg(link.range.length)
                     .arg(link.url.toString(QUrl::FullyEncoded));
    }
    return found;
}

// Taking the array by reference lets N come from the table, so a new row needs no count.
template <size_t N>
void expectShownWithLinks(const LinkCase (&cases)[N]) {
    for (const LinkCase& c : cases) {
        EXPECT_EQ(SlideTweetCommentCell::displayText(utf8(c.content)), utf8(c.text)) << c.name;
        EXPECT_EQ(linksOf(utf8(c.content)), c.links) << c.name;
    }
}

TEST_F(PostDetailLinksTest, CommentLinksLandOnTheTextWithoutTags) {
    // In 回复@张三：推荐《论语》 the name starts at 2 with its @ and takes 3; the title starts at 8 and takes
    // 4 with its brackets, though the search address leaves them out. Nested anchors are listed as
    // they close, the inner one first. The emoji takes two units and the blank one, which puts the
    // book at 3. Outer blanks are trimmed, while a break and a tab inside become one space each.
    const LinkCase cases[] = {
        {"name and title",
         "回复@张三：推荐《论语》",
         "回复@张三：推荐《论语》",
         {QStringLiteral("2+3>/users/n/%E5%BC%A0%E4%B8%89"),
          QStringLiteral("8+4>/search/books.json/q=%E8%AE%BA%E8%AF%AD")}},
        {"consecutive anchors",
         "a<a href='/books/1'>bc</a>d<a href='/books/2'>ef</A>",
         "abcdef",
         {QStringLiteral("1+2>/books/1"), QStringLiteral("4+2>/books/2")}},
        {"nested anchors",
         "<a href='/o'>x<a href='/i'>y</a>z</a>w",
         "xyzw",
         {QStringLiteral("1+1>/i"), QStringLiteral("0+3>/o")}},
        {"emoji before an anchor",
         "😀 <a href='/books/7'>书</a>",
         "😀 书",
         {QStringLiteral("3+1>/books/7")}},
        {"name over an anchor",
         "<a href='/users/n/ann'>@ann</a> hi",
         "@ann hi",
         {QStringLiteral("0+4>/users/n/ann"), QStringLiteral("0+4>/users/n/ann")}},
        {"white space", "  a\n\tb  ", "a  b", {}},
        {"only blanks", "   ", "", {}},
        {"closing without opening", "x</a>y", "xy", {}},
    };
    expectShownWithLinks(cases);
}

// A comment's content is HTML as the composer sends it: escaped text and mention anchors. The
// row shows the decoded text, and every link stays on its own characters of it.
TEST_F(PostDetailLinksTest, CommentEntitiesAreDecodedUnderTheirLinks) {
    // Anchors are recognised before entities are decoded, so an escaped one stays text, and
    // decoding runs once, so a doubly escaped sign keeps one layer. Ranges follow the decoded
    // text: in "anchor after entities" the letter and two decoded signs fill 0 to 2, so the title
    // starts at 3. An ampersand in a searched title becomes %26, or it would split the query. Hex
    // 4E66 and decimal 20070 are the same character.
    const LinkCase cases[] = {
        {"escaped tag", "&lt;b&gt;粗&lt;/b&gt;", "<b>粗</b>", {}},
        {"ampersand", "a &amp; b", "a & b", {}},
        {"quotes and numbers", "&quot;x&quot; &#39;y&apos; &#x4E66;&#20070;", "\"x\" 'y' 书书", {}},
        {"unknown or broken references stay",
         "&copy; &amp &#0; &#xD800;",
         "&copy; &amp &#0; &#xD800;",
         {}},
        {"escaped ampersand once", "&amp;lt;", "&lt;", {}},
        {"anchor after entities",
         "a&lt;&gt;<a href='/books/more/9'>《书》</a>!",
         "a<>《书》!",
         {QStringLiteral("3+3>/search/books.json/q=%E4%B9%A6"),
          QStringLiteral("3+3>/books/more/9")}},
        {"entities inside an anchor",
         "<a href='/books/more/9'>《A&amp;B》</a>&amp;",
         "《A&B》&",
         {QStringLiteral("0+5>/search/books.json/q=A%26B"), QStringLiteral("0+5>/books/more/9")}},
        {"escaped address of an anchor",
         "<a href='/x?a=1&amp;b=2'>x</a>",
         "x",
         {QStringLiteral("0+1>/x?a=1&b=2")}},
        {"name after entities",
         "&lt;&lt;@张三&amp;你好",
         "<<@张三&你好",
         {QStringLiteral("2+3>/users/n/%E5%BC%A0%E4%B8%89")}},
        {"title after entities, searched decoded",
         "&amp;《A&amp;B》",
         "&《A&B》",
         {QStringLiteral("1+5>/search/books.json/q=A%26B")}},
        {"typed anchor stays text",
         "&lt;a href='/books/1'&gt;书&lt;/a&gt;",
         "<a href='/books/1'>书</a>",
         {}},
        {"typed anchor around a title",
         "&lt;a href=x&gt;《书》&lt;/a&gt;",
         "<a href=x>《书》</a>",
         {QStringLiteral("10+3>/search/books.json/q=%E4%B9%A6")}},
        {"white space around entities", " &lt;\n&gt; ", "< >", {}},
    };
    expectShownWithLinks(cases);
    // The row itself shows the decoded text with the anchor's link on the title.
    auto comment = std::make_shared<RXCommentInfo>();
    comment->setContent(utf8("&lt;b&gt; &amp; <a href='/books/more/9'>《书》</a>"));
    SlideTweetCommentCell cell(375, QStringLiteral("c"));
    cell.resetCommentInfo(comment, false);
    EXPECT_EQ(cell.basicContentView()->text(), utf8("<b> & 《书》"));
    // Without this flag a label lacking the anchor's link would pass, since the loop would check
    // nothing.
    bool anchored = false;
    for (const platform::RichTextLink& link : cell.basicContentView()->links()) {
        if (link.url == QUrl(QStringLiteral("/books/more/9"))) {
            anchored = true;
            // The six characters before the title are the decoded tag of three, a blank, the
            // ampersand and another blank.
            EXPECT_EQ(link.range.location, 6);
            EXPECT_EQ(link.range.length, 3);
        }
    }
    EXPECT_TRUE(anchored);
}

TEST_F(PostDetailLinksTest, RowHeightsAreTheFixedPartAndTheText) {
    auto comment = [](const char* text) {
        auto made = std::make_shared<RXCommentInfo>();
        made->setContent(QString::fromUtf8(text));
        return made;
    };
    // The fixed part is the margin, the avatar and three intervals of the device; a text adds
    // one interval more. The tablet's page is as wide as its slide-in panel.
    struct Case {
        const char* device;
        double width;
        double fixed;
        double interval;
    } cases[] = {{"phone", 375, 66, 6}, {"tablet", 512, 89, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Device device(c.device);
        EXPECT_DOUBLE_EQ(SlideTweetCommentCell::requiredRowHeightInTableView(comment(""), c.width),
                         c.fixed);
        // Blanks are trimmed away, so this row is as high as one without text and gets no extra
        // interval.
        EXPECT_DOUBLE_EQ(
            SlideTweetCommentCell::requiredRowHeightInTableView(comment("   "), c.width), c.fixed);
        const double one =
            SlideTweetCommentCell::requiredRowHeightInTableView(comment("一行"), c.width);
        // One line must exceed 66 + 6 = 72 on the phone and 89 + 8 = 97 on the tablet, so the line
        // itself has to add height.
        EXPECT_GT(one, c.fixed + c.interval);
        const double many = SlideTweetCommentCell::requiredRowHeightInTableView(
            comment(QString(QStringLiteral("很长的一句评论。")).repeated(20).toUtf8().constData()),
            c.width);
        EXPECT_GT(many, one);
        // The text lies under the avatar, inside the cell's width.
        SlideTweetCommentCell cell(c.width, QStringLiteral("c"));
        cell.resetCommentInfo(
            comment(QString(QStringLiteral("很长的一句评论。")).repeated(20).toUtf8().constData()),
            false);
        // The cell is laid out at the very height computed for its text, so a frame that does not
        // fit that height would show.
        cell.setFrame(QRectF(0, 0, c.width, many));
        cell.layoutIfNeeded();
        const QRectF text = cell.basicContentView()->frame();
        EXPECT_DOUBLE_EQ(text.left(), QEBConstants::contentLeftMarginInTweet());
        EXPECT_DOUBLE_EQ(text.right(), c.width - QEBConstants::contentRightMarginInTweet());
        EXPECT_GE(text.top(), QEBConstants::cellMargin() + QEBConstants::avatarWidthInList());
        // A reused cell that showed one line before shows every line of a longer comment.
        SlideTweetCommentCell reused(c.width, QStringLiteral("c"));
        reused.resetCommentInfo(comment("一行"), false);
        // Read before the longer comment comes in, as the same label then takes the new height.
        const double oneLine = reused.basicContentView()->frame().height();
        reused.resetCommentInfo(
            comment(QString(QStringLiteral("很长的一句评论。")).repeated(20).toUtf8().constData()),
            false);
        reused.setFrame(QRectF(0, 0, c.width, many));
        reused.layoutIfNeeded();
        // Equal to the fresh cell's height, so nothing of the one-line layout remains.
        EXPECT_DOUBLE_EQ(reused.basicContentView()->frame().height(), text.height());
        EXPECT_GT(text.height(), 2 * oneLine);
        // The cell shows the comment once: the same object again changes nothing.
        const auto shown = comment("@ann 你好");
        cell.resetCommentInfo(shown, false);
        const auto linkCount = cell.basicContentView()->links().size();
        EXPECT_GE(linkCount, 1u);
        // Serves as a marker: if the second reset with the same object rendered again, the
        // comment's text would replace it.
        cell.basicContentView()->setText(QStringLiteral("changed"));
        cell.resetCommentInfo(shown, false);
        EXPECT_EQ(cell.basicContentView()->text(), QStringLiteral("changed"));
    }
}

} // namespace
} // namespace postdetaillinkstest
