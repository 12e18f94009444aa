// The microblog composer: its bar items and title, the character count (grey up to the limit,
// the red number to remove past it), the picture at the text's left and the text alone, the
// keyboard opened or not, the text moving out of the keyboard's way, a text over the limit
// refused, the login started when the microblog is not authorised, and the close item.

#include "tests/share/screens/ScreensTestSupport.h"

#include "src/app/PortraitNavigationController.h"
#include "src/app/ScreenFactory.h"
#include "src/share/ShareWithImgVC.h"
#include "src/share/SharingScreenFactory.h"
#include "src/share/ZOZuruDelegate.h"
#include "src/ui/NaviBarItem.h"

#include "platform/core/Clock.h"
#include "platform/sdk/microblog/MicroblogAuthorizeController.h"
#include "platform/sdk/microblog/MicroblogClient.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"

namespace composertest {

namespace {

using screenstest::settle;
using screenstest::utf8;

const QColor kGrey(119, 119, 119);

// The composer made through the app's factory and presented over a stage, as callers do.
struct Presented {
    screenstest::Stage stage;
    QPointer<ShareWithImgVC> composer;

    Presented(const platform::Image& image, const QString& content, bool notEditable = false,
              const QUrl& appendImgURL = QUrl(), const QUrl& link = QUrl()) {
        SharingScreenFactory::installIntoApp();
        std::unique_ptr<platform::ViewController> made = ScreenFactory::shared().makeShareWithImgVC(
            image, content, ShareWithImgVC::kSinaChannel, appendImgURL, link);
        composer = qobject_cast<ShareWithImgVC*>(made.get());
        EXPECT_NE(composer, nullptr);
        if (composer) {
            composer->setIsCanNotEditor(notEditable);
        }
        auto* navigation = new PortraitNavigationController(made.release());
        navigation->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        stage.navigation->presentViewController(navigation, true);
        settle(1000);
    }
    ~Presented() { platform::KeyboardEvents::shared().hide(); }

    bool open() const { return stage.presentedRoot<ShareWithImgVC>() != nullptr; }
};

QString buttonTitle(platform::BarButtonItem* item) {
    auto* button = item ? qobject_cast<platform::Button*>(item->customView()) : nullptr;
    return button ? button->currentTitle() : QString();
}

// The microblog authorised until an hour from now.
void authorise() {
    platform::MicroblogClient& client = ZOZuruDelegate::sharedInstance().sina();
    client.setAccessToken(QStringLiteral("composer-token"));
    client.setUserID(QStringLiteral("1001"));
    client.setExpirationDate(platform::Clock::current().now().addSecs(3600));
}

TEST(ShareWithImgVC, ItIsTitledAndHasCloseAndSend) {
    screenstest::Device device("phone");
    Presented shown(platform::Image(), QStringLiteral("text"));
    ShareWithImgVC* composer = shown.composer;
    ASSERT_TRUE(shown.open());
    EXPECT_EQ(composer->title(), utf8("分享到新浪微博"));
    EXPECT_EQ(composer->maxWordCont(), 140);
    EXPECT_NE(composer->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_EQ(buttonTitle(composer->navigationItem()->rightBarButtonItem()), utf8("发送"));
    EXPECT_EQ(composer->view()->backgroundColor(), QColor(252, 252, 252));
    EXPECT_EQ(composer->edgesForExtendedLayout(), platform::ViewController::EdgeBottom);
    EXPECT_TRUE(composer->extendedLayoutIncludesOpaqueBars());
    // Another channel counts to 300 and has no title.
    ShareWithImgVC other(platform::Image(), QString(), 2);
    EXPECT_EQ(other.maxWordCont(), 300);
    other.view();
    EXPECT_TRUE(other.title().isEmpty());

    // The close item dismisses.
    auto* close = qobject_cast<platform::Button*>(
        composer->navigationItem()->leftBarButtonItem()->customView());
    ASSERT_NE(close, nullptr);
    close->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle(1000);
    EXPECT_FALSE(shown.open());
}

TEST(ShareWithImgVC, TheCountIsGreyUpToTheLimitAndRedPastIt) {
    screenstest::Device device("phone");
    const struct {
        const char* name;
        QString text;
        const char* count;
        bool red;
    } cases[] = {
        {"empty", QString(), "0", false},
        {"140", QString(140, u'字'), "140", false},
        {"141", QString(141, u'字'), "-1", true},
        {"150", QString(150, u'a'), "-10", true},
        // A character outside the basic plane counts as the two units the microblog counts.
        {"139 and a face", QString(139, u'a') + utf8("😀"), "-1", true},
    };
    Presented shown{platform::Image(), QString()};
    ShareWithImgVC* composer = shown.composer;
    ASSERT_NE(composer, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        composer->textView()->setText(c.text);
        composer->checkWordCount();
        EXPECT_EQ(composer->wordCountLbl()->text(), utf8(c.count));
        EXPECT_EQ(composer->wordCountLbl()->textColor(), c.red ? QColor(Qt::red) : kGrey);
    }
    // Typing counts as it goes.
    composer->textView()->setText(QString(140, u'a'));
    composer->checkWordCount();
    composer->textView()->insertText(QStringLiteral("b"));
    EXPECT_EQ(composer->wordCountLbl()->text(), QStringLiteral("-1"));
}

TEST(ShareWithImgVC, ThePictureSitsLeftOfTheTextInAQuarterOfTheWidth) {
    const struct {
        const char* device;
        QSizeF picture; // empty: none
        QRectF image;
        QRectF text; // x and width; y is the margin
    } cases[] = {
        // A phone 320 wide, margin 10: the quarter width 75 decides, 18.75 becomes 19.
        {"phone-small", {400, 100}, {10, 10, 75, 19}, {90, 10, 220, 0}},
        // A tall picture: the picture view's height decides.
        {"phone-small", {100, 400}, {10, 10, 38, 150}, {53, 10, 257, 0}},
        // A small picture grows to the quarter width.
        {"phone-small", {15, 10}, {10, 10, 75, 50}, {90, 10, 220, 0}},
        {"phone-small", {}, {}, {10, 10, 300, 0}},
        // The tablet's form sheet is 540 wide, margin 20: floor(500 / 4) = 125.
        {"tablet", {400, 100}, {20, 20, 125, 31}, {150, 20, 370, 0}},
        {"tablet", {}, {}, {20, 20, 500, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2x%3")
                         .arg(QLatin1String(c.device))
                         .arg(c.picture.width())
                         .arg(c.picture.height())
                         .toStdString());
        screenstest::Device device(c.device);
        const platform::Image picture = c.picture.isEmpty()
                                            ? platform::Image()
                                            : platform::Image::filled(Qt::green, c.picture, 2);
        Presented shown(picture, QStringLiteral("<p>a &amp; b</p>"), true);
        ShareWithImgVC* composer = shown.composer;
        ASSERT_NE(composer, nullptr);
        EXPECT_EQ(composer->textView()->text(), QStringLiteral("a & b"));
        EXPECT_EQ(composer->imgView()->isHidden(), c.picture.isEmpty());
        if (!c.picture.isEmpty()) {
            EXPECT_EQ(composer->imgView()->frame(), c.image);
            EXPECT_EQ(composer->imgView()->image(), picture);
        }
        const QRectF text = composer->textView()->frame();
        EXPECT_EQ(text.x(), c.text.x());
        EXPECT_EQ(text.y(), c.text.y());
        EXPECT_EQ(text.width(), c.text.width());
        // The count right under the text, as wide.
        const QRectF count = composer->wordCountLbl()->frame();
        EXPECT_EQ(count.x(), text.x());
        EXPECT_EQ(count.width(), text.width());
        EXPECT_EQ(count.y(), text.bottom());
    }
}

TEST(ShareWithImgVC, AnEditableComposerOpensTheKeyboardAndMakesRoomForIt) {
    screenstest::Device device("phone");
    {
        Presented shown(platform::Image(), QStringLiteral("text"), true);
        ShareWithImgVC* composer = shown.composer;
        ASSERT_NE(composer, nullptr);
        EXPECT_FALSE(composer->textView()->isEditable());
        EXPECT_FALSE(composer->textView()->isFirstResponder());
        EXPECT_FALSE(platform::KeyboardEvents::shared().isVisible());
    }
    settle(1000);
    Presented shown(platform::Image(), QStringLiteral("text"));
    ShareWithImgVC* composer = shown.composer;
    ASSERT_NE(composer, nullptr);
    EXPECT_TRUE(composer->textView()->isEditable());
    EXPECT_TRUE(composer->textView()->isFirstResponder());
    settle(1000);
    ASSERT_TRUE(platform::KeyboardEvents::shared().isVisible());
    // A presented composer on a phone: the view's height less the keyboard's, less the count
    // and a margin.
    const qreal keyboard = platform::KeyboardEvents::shownFrame().height();
    const qreal margin = 10;
    const qreal countHeight = composer->wordCountLbl()->frame().height();
    const qreal textHeight = composer->view()->frame().height() - keyboard - countHeight - margin;
    EXPECT_EQ(composer->textView()->frame(), QRectF(margin, margin, 375 - 2 * margin, textHeight));
    EXPECT_EQ(composer->wordCountLbl()->frame().top(), margin + textHeight);
    // Leaving gives the keyboard up.
    composer->close();
    settle(1000);
    EXPECT_FALSE(composer && composer->textView()->isFirstResponder());
}

TEST(ShareWithImgVC, OnATabletTheTextEndsAboveTheKeyboardInTheFormSheet) {
    screenstest::Device device("tablet");
    Presented shown(platform::Image(), QStringLiteral("text"));
    ShareWithImgVC* composer = shown.composer;
    ASSERT_NE(composer, nullptr);
    settle(1000);
    ASSERT_TRUE(platform::KeyboardEvents::shared().isVisible());
    // The room is the keyboard's top less the sheet's top on the screen and the view's in the
    // sheet; the count ends right there, a margin above the keyboard.
    const platform::View* sheet = composer->navigationController()->view();
    const qreal sheetTop = sheet->convertPointToView(QPointF(), nullptr).y();
    const qreal room =
        platform::KeyboardEvents::shownFrame().top() - sheetTop - composer->view()->frame().y();
    ASSERT_LT(room, composer->view()->frame().height());
    const qreal margin = 20;
    const QRectF count = composer->wordCountLbl()->frame();
    EXPECT_EQ(composer->textView()->frame().height(), room - count.height() - margin);
    EXPECT_EQ(count.bottom(), room);
    EXPECT_LE(count.bottom(), composer->view()->bounds().height());
}

TEST(ShareWithImgVC, PushedRatherThanPresentedTheRoomIsTheKeyboardsTop) {
    screenstest::Device device("phone");
    screenstest::Stage stage;
    auto* composer =
        new ShareWithImgVC(platform::Image(), QStringLiteral("text"), ShareWithImgVC::kSinaChannel);
    stage.navigation->pushViewController(composer, false);
    settle(1000);
    ASSERT_TRUE(platform::KeyboardEvents::shared().isVisible());
    const qreal margin = 10;
    const qreal room = platform::KeyboardEvents::shownFrame().top();
    const qreal countHeight = composer->wordCountLbl()->frame().height();
    EXPECT_EQ(composer->textView()->frame().height(), room - countHeight - margin);
    platform::KeyboardEvents::shared().hide();
    settle(500);
}

TEST(ShareWithImgVC, SendRefusesATextOverTheLimitAndStaysOpen) {
    screenstest::Device device("phone");
    authorise();
    Presented shown(platform::Image(), QString(141, u'a'), true);
    ShareWithImgVC* composer = shown.composer;
    ASSERT_NE(composer, nullptr);
    composer->send();
    settle();
    EXPECT_EQ(screenstest::hudText(), utf8("最多可以输入140字"));
    EXPECT_TRUE(shown.open());
}

TEST(ShareWithImgVC, SendWithoutAuthorisationStartsTheLoginAndStaysOpen) {
    screenstest::Device device("phone");
    Presented shown(platform::Image(), QStringLiteral("text"), true);
    ShareWithImgVC* composer = shown.composer;
    ASSERT_NE(composer, nullptr);
    platform::MicroblogClient& client = ZOZuruDelegate::sharedInstance().sina();
    client.setAccessToken(QString());
    ASSERT_FALSE(client.isAuthValid());
    composer->send();
    settle(1000);
    EXPECT_NE(client.authorizeController(), nullptr);
    EXPECT_TRUE(shown.open());
    EXPECT_TRUE(screenstest::hudText().isEmpty());
    if (platform::MicroblogAuthorizeController* page = client.authorizeController()) {
        page->deleteLater();
    }
    settle(1000);
}

} // namespace

} // namespace composertest
