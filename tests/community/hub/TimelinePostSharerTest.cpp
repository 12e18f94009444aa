// Sharing a timeline post: the titles and texts of every kind of post, the destinations with
// and without WeChat on a phone and a tablet, the picture message WeChat gets and the
// microblog composer.

#include "tests/community/hub/HandMadePosts.h"
#include "tests/community/hub/HubTestSupport.h"

#include "src/app/NKNavigationController.h"
#include "src/community/feed/TimelinePostSharer.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/ui/UIMenuBar.h"
#include "src/ui/UIMenuBarItem.h"

#include "platform/components/ShareSheet.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QImage>

namespace timelinepostsharertest {

namespace {

using hubtest::settle;
using hubtest::utf8;
using Messaging = platform::MessagingPlatformClient;

using handmadeposts::comment;
using handmadeposts::note;
using handmadeposts::post;
using handmadeposts::review;
using handmadeposts::say;

// Checks the sharer of timeline posts in two ways. The text tests pass hand-made posts to its
// static functions and compare whole strings. The panel tests work through Shown, which puts a
// list, its navigation controller and a sharer into a real window; they press share, choose a
// destination and look at what reached the messaging client or which composer was presented. A
// menu bar is there only between a press and a choice, so press() has to come before its items are
// read. The messaging client is one shared object, so the WeChat presence set on it lasts until it
// is set again.
TEST(TimelinePostSharer, TitlesFollowTheKindOfPost) {
    // Ratings from 1 to 5 are padded with hollow stars to five places: 3 gives three filled and
    // two hollow. Zero and -1 give no stars at all, and 7 gives seven filled ones without padding.
    // The comment entry is built on a user's post, so its row also shows that the comment flag
    // decides before the type does.
    const struct {
        const char* name;
        std::shared_ptr<RXTweetInfo> tweet;
        const char* title;
    } cases[] = {
        {"comment entry", comment(QStringLiteral("x")), "Ann在Quiva阅读发表评论"},
        {"say", say(QStringLiteral("hi")), "Ann在Quiva阅读说"},
        {"note", note(QString(), QStringLiteral("P")), "《Book》的读书笔记"},
        {"underline", note(QString(), QStringLiteral("P"), RXTweetInfo::TypeUnderline),
         "《Book》的读书笔记"},
        {"review 3", review(3), "《Book》★★★☆☆"},
        {"review 0", review(0), "《Book》"},
        {"review 5", review(5), "《Book》★★★★★"},
        {"review 7", review(7), "《Book》★★★★★★★"},
        {"review -1", review(-1), "《Book》"},
        {"book share 1", review(1, {}, RXTweetInfo::TypeBookShare), "《Book》★☆☆☆☆"},
        {"other kind", post(RXTweetInfo::TypeUnknown), "Quiva阅读"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimelinePostSharer::shareTitle(*c.tweet), utf8(c.title));
    }
}

// White space runs become one space in the bodies of posts, reviews and notes, so "\n\t" and
// "\r\n" each leave a single space. A comment entry is the exception: its line break stays. The
// unknown kind falls through to the note wording and, having no passage, ends in an empty pair of
// brackets.
TEST(TimelinePostSharer, TextsStartWithTheAuthorAndCollapseWhiteSpace) {
    // The two rows with references differ in depth. A comment is decoded once, so "&amp;lt;" ends
    // as "&lt;". A user's post is decoded twice: "&amp;lt;b&amp;gt;" becomes "&lt;b&gt;" and then
    // "<b>", which stays in the text because it was not yet a tag when tags were taken out.
    const struct {
        const char* name;
        std::shared_ptr<RXTweetInfo> tweet;
        const char* text;
    } cases[] = {
        // A comment entry: prefix and comment with every tag taken out, no body.
        {"comment entry", comment(QStringLiteral("<b>好</b>书\n<i>真</i>")),
         "Ann在@Quiva阅读 发表评论：好书\n真"},
        // The comment as its composer sent it: references decoded after the tags are gone.
        {"comment entry with references",
         comment(QStringLiteral("&lt;i&gt; &amp; <a href='/books/more/1'>B</a>&amp;lt;")),
         "Ann在@Quiva阅读 发表评论：<i> & B&lt;"},
        {"say", say(QStringLiteral("<p>line one\n\tline  two</p>")),
         "Ann在@Quiva阅读 说:line one line two"},
        {"say with entities", say(QStringLiteral("a &amp;lt;b&amp;gt; c")),
         "Ann在@Quiva阅读 说:a <b> c"},
        {"review with text", review(3, QStringLiteral("<p>good\nbook</p>")),
         "Ann在@Quiva阅读 评论《Book》★★★☆☆ good book"},
        {"review without text", review(0), "Ann在@Quiva阅读 评论《Book》"},
        {"note without own text", note(QString(), QStringLiteral("P")),
         "Ann在@Quiva阅读 分享笔记《Book》「P」"},
        {"note with own text", note(QStringLiteral("T"), QStringLiteral("P")),
         "Ann在@Quiva阅读 分享笔记《Book》T「P」"},
        {"note with line breaks", note(QStringLiteral("a\r\nb"), QStringLiteral("c\td")),
         "Ann在@Quiva阅读 分享笔记《Book》a b「c d」"},
        {"other kind without a note", post(RXTweetInfo::TypeUnknown),
         "Ann在@Quiva阅读 分享笔记《Book》「」"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimelinePostSharer::shareContent(*c.tweet), utf8(c.text));
    }
    // A "%1" in a name or a text is text, not a place for the next one.
    auto tricky = note(QStringLiteral("%1"), QStringLiteral("%2"));
    tricky->user()->setNickName(QStringLiteral("%1"));
    // Chained QString::arg calls would fail here: the "%1" brought in by the name would be filled
    // by the next argument. Name, note text and passage must all come out as typed.
    EXPECT_EQ(TimelinePostSharer::shareContent(*tricky),
              utf8("%1在@Quiva阅读 分享笔记《Book》%1「%2」"));
}

// The rows fit a cut at every angle bracket, whichever way it points, that keeps the first, third,
// fifth piece and so on. "1 > 0 < 2" is cut into "1 ", " 0 " and " 2", and the middle one goes,
// which leaves two spaces. "a<<b>>c" gives "a", "", "b", "", "c", so the b survives.
TEST(TimelinePostSharer, RemoveHTMLKeepsThePiecesOutsideTheAngles) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},          {"plain", "plain"},    {"a<b>c</b>d", "acd"},
        {"<p>x</p>", "x"}, {"1 > 0 < 2", "1  2"}, {"a<<b>>c", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(TimelinePostSharer::removeHTML(utf8(c.in)), utf8(c.out));
    }
}

// ---- The panel ----

// A list at the root of a navigation controller in a window, with its sharer.
struct Shown {
    // The only view object this struct owns directly. The QPointers below keep nothing alive; they
    // turn null when their objects are deleted.
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<platform::ViewController> list;
    QPointer<NKNavigationController> navigation;
    QPointer<TimelinePostSharer> sharer;
    // The expected strings of the panel tests come from this post: four filled stars and one
    // hollow, then the text "fine".
    std::shared_ptr<RXTweetInfo> tweet = review(4, QStringLiteral("fine"));

    // The list is in a visible, laid-out window before the sharer is made for it, so a panel
    // opened later has a real width to fill.
    Shown() {
        list = new platform::ViewController();
        navigation = new NKNavigationController(list, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        sharer = new TimelinePostSharer(list);
        settle();
    }
    // The body of a destructor runs before the members are destroyed, so closing animations and
    // delayed choices get a second to finish while the window and its controllers still exist.
    ~Shown() { settle(1000); }

    // The share button of the post, and the panel it opens.
    void press() {
        // No button is passed as the sender. On a phone the press fills shareMenuBar(); on a
        // tablet that stays null and shareSheet() is filled instead.
        sharer->tweetButtomToolbarClickShareBtn(nullptr, tweet);
        settle();
    }

    // Needs an open menu bar, since the pointer is used unchecked: call it after press() and
    // before a choice.
    QStringList menuTitles() const {
        QStringList titles;
        for (const auto& item : sharer->shareMenuBar()->items()) {
            titles << item->title();
        }
        return titles;
    }
    void tapMenuItem(const char* title) {
        for (const auto& item : sharer->shareMenuBar()->items()) {
            if (item->title() == utf8(title)) {
                item->ontap();
                // Leaves the loop at once, because a choice takes the menu bar away and its items
                // must not be walked any further.
                return;
            }
        }
        // Records a failure without stopping the test, so a missing title shows up here first and
        // then in the checks that follow the tap.
        ADD_FAILURE() << "no item " << title;
    }
    // Null when there is no sheet or when it is of another class, so tests assert on it before
    // use.
    platform::ShareSheet* sheet() const {
        return qobject_cast<platform::ShareSheet*>(sharer->shareSheet());
    }
    // The title under the sheet's icon `index`.
    QString sheetTitle(int index) const {
        // The title is the view tagged 2 inside the item's button. If that view is missing or no
        // label, the result is an empty string, which fails the comparison instead of crashing.
        auto* label =
            qobject_cast<platform::Label*>(sheet()->itemButtonAtIndex(index)->viewWithTag(2));
        return label ? label->text() : QString();
    }
    // The screen presented over the list, if any.
    platform::ViewController* presented() const {
        // Either controller may be the one that reports the presented screen, so both are asked,
        // the list first. The cast gives the braced list a single element type.
        for (platform::ViewController* host :
             {list.data(), static_cast<platform::ViewController*>(navigation)}) {
            if (host && host->presentedViewController()) {
                return host->presentedViewController();
            }
        }
        return nullptr;
    }
};

// WeChat installed (the stand-in) or not.
void setWeChat(bool installed) {
    // Both presence flags move together, and the app is registered in either case, so presence is
    // the only thing that differs between the two settings.
    Messaging& client = Messaging::shared();
    client.registerApp(QStringLiteral("wxzozurutest"));
    client.setAppPresence(installed, installed);
}

TEST(TimelinePostSharer, ThePhonesPanelOffersWeChatOnlyWhenInstalled) {
    hubtest::Device device("phone");
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "installed" : "not installed");
        setWeChat(installed);
        // A new window and sharer for each setting, made after setWeChat(), so nothing from the
        // first panel can show in the second.
        Shown shown;
        shown.press();
        ASSERT_NE(shown.sharer->shareMenuBar(), nullptr);
        EXPECT_EQ(shown.sharer->tweet(), shown.tweet);
        EXPECT_FALSE(shown.sharer->shareImg().isNull());
        UIMenuBar* bar = shown.sharer->shareMenuBar();
        EXPECT_EQ(bar->title(), utf8("分享到"));
        EXPECT_EQ(bar->frame().width(), shown.list->view()->bounds().width());
        const QStringList expected =
            installed ? QStringList{utf8("新浪微博"), utf8("微信好友"), utf8("微信朋友圈")}
                      : QStringList{utf8("新浪微博")};
        EXPECT_EQ(shown.menuTitles(), expected);
        // The static list has to match the bar in order as well as content, since QStringList
        // compares position by position.
        EXPECT_EQ(TimelinePostSharer::shareTitles(), expected);
        for (const auto& item : bar->items()) {
            EXPECT_FALSE(item->imageView()->image().isNull()) << item->title().toStdString();
        }
        // An invalid choice closes the panel without sending, so the next round starts with no bar
        // open.
        shown.sharer->shareToWechatCircle(QVariant());
        EXPECT_EQ(shown.sharer->shareMenuBar(), nullptr);
    }
    // The press is counted.
    EXPECT_FALSE(platform::AnalyticsClient::eventsAndPages().records().empty());
}

TEST(TimelinePostSharer, WeChatGetsThePictureUnderTheTitleInTheChosenScene) {
    hubtest::Device device("phone");
    setWeChat(true);
    const struct {
        const char* choice;
        qint32 scene;
    } cases[] = {{"微信朋友圈", Messaging::kSceneTimeline}, {"微信好友", Messaging::kSceneSession}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        Messaging::shared().setAppPresence(true, true);
        Shown shown;
        // Counted for each row, because the shared client may still hold the request sent by the
        // row before; back() below is then the new one.
        const std::size_t before = Messaging::shared().sentRequests().size();
        shown.press();
        shown.tapMenuItem(c.choice);
        settle();
        EXPECT_EQ(shown.sharer->shareMenuBar(), nullptr);
        ASSERT_EQ(Messaging::shared().sentRequests().size(), before + 1);
        const Messaging::SendMessageRequest& sent = Messaging::shared().sentRequests().back();
        EXPECT_FALSE(sent.bText);
        EXPECT_EQ(sent.scene, c.scene);
        EXPECT_EQ(sent.title, utf8("《Book》★★★★☆"));
        const QImage picture = QImage::fromData(sent.imageData, "PNG");
        ASSERT_FALSE(picture.isNull());
        // The picture is sent as PNG at its full pixel size; only the thumbnail has a limit, and
        // that is on its encoded bytes.
        EXPECT_EQ(picture.size(), shown.sharer->shareImg().qimage().size());
        EXPECT_FALSE(sent.thumbData.isEmpty());
        EXPECT_LE(sent.thumbData.size(), 32000);
    }
}

// The WeChat handler acts on exact titles only. Nothing, a number, the shortened "微信" and the
// microblog's own title all close the panel and send no request.
TEST(TimelinePostSharer, OtherChoicesShareNothing) {
    hubtest::Device device("phone");
    setWeChat(true);
    Shown shown;
    for (const QVariant& choice :
         {QVariant(), QVariant(1), QVariant(QStringLiteral("微信")), QVariant(utf8("新浪微博"))}) {
        SCOPED_TRACE(choice.toString().toStdString());
        // Pressed again in each round, since the choice of the round before closed the panel.
        shown.press();
        ASSERT_NE(shown.sharer->shareMenuBar(), nullptr);
        shown.sharer->shareToWechatCircle(choice);
        settle();
        EXPECT_EQ(shown.sharer->shareMenuBar(), nullptr);
        EXPECT_TRUE(Messaging::shared().sentRequests().empty());
    }
    // Without WeChat a send goes nowhere.
    Messaging::shared().setAppPresence(false, false);
    // Calls the send step directly, past the panel that would not have offered WeChat, so the
    // missing app has to be noticed by the send itself.
    shown.sharer->shareBookToWx(Messaging::kSceneSession);
    EXPECT_TRUE(Messaging::shared().sentRequests().empty());
}

TEST(TimelinePostSharer, TheMicroblogComposerGetsTheTextAndTheLink) {
    hubtest::Device device("phone");
    Shown shown;
    shown.press();
    shown.tapMenuItem("新浪微博");
    settle(1000);
    EXPECT_EQ(shown.sharer->shareMenuBar(), nullptr);
    // The composer comes wrapped in a navigation controller. The cast gives null both when nothing
    // was presented and when something else was.
    auto* presented = dynamic_cast<platform::NavigationController*>(shown.presented());
    ASSERT_NE(presented, nullptr);
    platform::ViewController* composer = presented->topViewController();
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->objectName(), u"ShareWithImgVC");
    // The same wording shareContent() gives a review: author, book, stars, then the text without
    // its markup.
    EXPECT_EQ(composer->property("content").toString(),
              utf8("Ann在@Quiva阅读 评论《Book》★★★★☆ fine"));
    EXPECT_EQ(composer->property("channel").toInt(), 1);
    EXPECT_TRUE(composer->property("appendImgURL").toUrl().isEmpty());
    const QUrl link = composer->property("linkURL").toUrl();
    EXPECT_TRUE(link.isValid());
    // Only the end of the path is fixed, so the test does not depend on the host that serves the
    // page.
    EXPECT_TRUE(link.path().endsWith(QStringLiteral("/edm.html"))) << link.toString().toStdString();
    EXPECT_EQ(presented->modalPresentationStyle(),
              platform::ViewController::ModalPresentationStyle::FormSheet);
}

TEST(TimelinePostSharer, TheTabletsSheetRunsTheChoiceHalfASecondLater) {
    hubtest::Device device("tablet");
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "installed" : "not installed");
        setWeChat(installed);
        Shown shown;
        shown.press();
        EXPECT_EQ(shown.sharer->shareMenuBar(), nullptr);
        platform::ShareSheet* sheet = shown.sheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isVisible());
        ASSERT_EQ(sheet->numberOfItems(), installed ? 3 : 1);
        EXPECT_EQ(shown.sheetTitle(0), utf8("新浪微博"));
        // Without WeChat there is one icon and no scene to check, so the sheet is closed
        // unanimated and no choice is made.
        if (!installed) {
            sheet->dismiss(false);
            continue;
        }
        EXPECT_EQ(shown.sheetTitle(2), utf8("微信朋友圈"));
        sheet->selectItemAtIndex(2);
        // The two waits stand on either side of the half second: nothing may be sent after 400 ms,
        // and the request must be there after 600 ms.
        settle(400);
        EXPECT_TRUE(Messaging::shared().sentRequests().empty()) << "not before half a second";
        settle(200);
        ASSERT_EQ(Messaging::shared().sentRequests().size(), 1u);
        EXPECT_EQ(Messaging::shared().sentRequests().front().scene, Messaging::kSceneTimeline);
    }
}

} // namespace

} // namespace timelinepostsharertest
