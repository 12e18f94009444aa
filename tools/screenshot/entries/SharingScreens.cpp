// Screenshot entries of the sharing screens (run with --device for the phone or the tablet):
// `share-panel` and `share-panel-messaging`, the in-app page's share panel (the menu bar on a
// phone, the icon sheet on a tablet) without and with the messaging platform's app;
// `share-composer-picture` (a picture and a text over the limit, the count red),
// `share-composer-text` (no picture) and `share-composer-not-editable` (the dictionary share's
// composer); and `share-publish-prompt`, the "发布成功" prompt after a review is published.

#include "src/app/NKNavigationController.h"
#include "src/app/PortraitNavigationController.h"
#include "src/data/RXTweetInfo.h"
#include "src/share/BookReviewShareManager.h"
#include "src/share/QEBSocialShareUI.h"
#include "src/share/ShareWithImgVC.h"

#include "platform/components/ShareSheet.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace sharingscreensentry {

namespace {

// Draws the share panel, the microblog composer and the publish prompt over a plain titled page.
// Each picture builds its own stage, shows one piece of sharing interface on it without a server,
// runs the pending events and takes the snapshot. The messaging client, the keyboard and the
// review share manager are shared by the whole program, so the stage's destructor or the drawing
// function puts them back for the next entry.
constexpr char kMessagingAppId[] = "wxscreenshot";

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// A window whose root is a navigation controller over a plain page titled `title`.
struct Stage {
    screenshot::StillFrame still;
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // A QPointer turns null when the page is destroyed, so it never dangles once the window and
    // its navigation are gone.
    QPointer<platform::ViewController> page = new platform::ViewController();

    explicit Stage(const char* title) {
        platform::Screen::mainScreen().show();
        page->navigationItem()->setTitle(utf8(title));
        page->view()->setBackgroundColor(QColor(252, 252, 252));
        window->setRootViewController(new NKNavigationController(page));
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        QCoreApplication::processEvents();
    }
    // The window is dropped here by hand rather than with the members, so that events left over
    // from its end are handled now, while the StillFrame still exists. Resetting the client undoes
    // the registration made in panel; otherwise a later panel without messaging could find the app
    // present.
    ~Stage() {
        platform::KeyboardEvents::shared().hide();
        window.reset();
        platform::MessagingPlatformClient::shared().reset();
        QCoreApplication::processEvents();
    }
    QImage snapshot() { return screenshot::snapshot(*window); }
};

QImage panel(bool messaging) {
    Stage stage("网页");
    // This has to come before the panel is made. The list of three destinations below is the same
    // in both cases, and only the client's state decides whether the two messaging ones are
    // offered.
    if (messaging) {
        platform::MessagingPlatformClient& client = platform::MessagingPlatformClient::shared();
        client.registerApp(QString::fromLatin1(kMessagingAppId));
        client.setAppPresence(true, true);
    }
    QEBSocialShareUI share({QEBSocialShareUI::kDestinationSina,
                            QEBSocialShareUI::kDestinationWXChat,
                            QEBSocialShareUI::kDestinationWXCircle},
                           stage.page);
    share.show();
    QCoreApplication::processEvents();
    const QImage image = stage.snapshot();
    // Which of the two exists depends on the device, so both are checked. They are dismissed after
    // the picture and before share, a local object, goes out of scope.
    if (share.shareMenuBar()) {
        share.shareMenuBar()->dismiss();
    }
    if (auto* sheet = qobject_cast<platform::ShareSheet*>(share.shareSheet())) {
        sheet->dismiss(false);
    }
    QCoreApplication::processEvents();
    return image;
}

// A cover-like picture 300 x 400.
platform::Image cover() {
    QImage pixels(600, 800, QImage::Format_ARGB32);
    QPainter painter(&pixels);
    QLinearGradient gradient(0, 0, 0, 800);
    gradient.setColorAt(0, QColor(217, 65, 78));
    gradient.setColorAt(1, QColor(120, 30, 40));
    // A QImage made from a size has undefined pixels; the fill covers them all.
    painter.fillRect(pixels.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(72);
    painter.setFont(font);
    painter.drawText(pixels.rect(), Qt::AlignCenter, utf8("浮生六记"));
    // Closes the painter before the pixels are copied into the result; it would otherwise stay
    // open on them until the function returns.
    painter.end();
    // At scale 2 the 600 x 800 pixels measure 300 x 400, and the 72 pixel title 36.
    return platform::Image(pixels, 2);
}

// Without a picture the composer gets an empty image. It is not dismissed here and goes away with
// the stage.
QImage composer(bool picture, const QString& text, bool notEditable) {
    Stage stage("书籍详情");
    auto* made = new ShareWithImgVC(picture ? cover() : platform::Image(), text,
                                    ShareWithImgVC::kSinaChannel);
    // Set before the composer is presented, so it is already in force when the screen first
    // appears.
    made->setIsCanNotEditor(notEditable);
    auto* navigation = new PortraitNavigationController(made);
    navigation->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::FormSheet);
    stage.page->presentViewController(navigation, false);
    QCoreApplication::processEvents();
    return stage.snapshot();
}

// One copy is 76 characters and would fit the limit of 140; two make 152, which is 12 over and
// turns the count negative.
QString longText() {
    return utf8("我在Quiva阅读读完了《浮生六记》，沈复写闺房之乐、闲情之趣、坎坷之愁、浪游之快，"
                "文字干净，读来不累。芸娘说：“布衣菜饭，可乐终身，不必作远游计矣。”")
        .repeated(2);
}

QImage publishPrompt() {
    Stage stage("写书评");
    // The prompt shows no part of the post; a published review stands for it.
    auto tweet = std::make_shared<RXTweetInfo>();
    tweet->setType(RXTweetInfo::TypeBookReview);
    BookReviewShareManager::sharedInstance().alertShareWithTweet(tweet, stage.page);
    QCoreApplication::processEvents();
    const QImage image = stage.snapshot();
    // The manager outlives the stage and was given its page, so it is reset before the page is
    // destroyed.
    BookReviewShareManager::sharedInstance().reset();
    return image;
}

// An entry's function takes no arguments, so the lambda fixes the one that panel needs.
const screenshot::Entry kPanel("share-panel",
                               "the in-app page's share panel without the messaging platform: "
                               "\"新浪微博\" alone (menu bar on a phone, icon sheet on a tablet)",
                               [] { return panel(false); });
const screenshot::Entry kPanelMessaging(
    "share-panel-messaging",
    "the in-app page's share panel with the messaging platform: \"新浪微博\", \"微信好友\", "
    "\"微信朋友圈\"",
    [] { return panel(true); });
const screenshot::Entry kComposerPicture(
    "share-composer-picture",
    "the microblog composer with a cover at the left and a text over 140 characters: the count "
    "is red and negative",
    [] { return composer(true, longText(), false); });
const screenshot::Entry
    kComposerText("share-composer-text",
                  "the microblog composer without a picture: the text across",
                  [] { return composer(false, utf8("分享网页:浮生六记 - 读书 "), false); });
// The only entry that passes true for notEditable; its text already has the title and the content
// joined by a colon.
const screenshot::Entry kComposerNotEditable(
    "share-composer-not-editable",
    "the composer of a share-back link: picture, \"title:content\", not editable, no keyboard",
    [] { return composer(true, utf8("抽奖:我在Quiva阅读抽中了一本书"), true); });
const screenshot::Entry kPublishPrompt("share-publish-prompt",
                                       "the prompt after a review is published: \"发布成功\", "
                                       "\"是否同步分享到\" and the three destinations",
                                       publishPrompt);

} // namespace

} // namespace sharingscreensentry
