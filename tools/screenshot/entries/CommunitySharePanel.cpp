// Screenshot entry `community-share-panel`: the panel a timeline post's share button opens,
// with WeChat present so that all three destinations show: the menu bar along the bottom on a
// phone, the icon sheet on a tablet (run with --device).

#include "app/NKNavigationController.h"
#include "community/feed/TimelinePostSharer.h"
#include "data/BookModel.h"
#include "data/RXTweetInfo.h"
#include "data/RXUser.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"

#include "platform/components/ShareSheet.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"

namespace communitysharepanel {

namespace {

constexpr char kListTitle[] = "朋友圈";
constexpr char kMessagingAppId[] = "wxscreenshot";

// A four-star review of a book, as the list would hand it over.
std::shared_ptr<RXTweetInfo> review() {
    auto tweet = std::make_shared<RXTweetInfo>();
    tweet->setGuid(QStringLiteral("screenshot-review"));
    tweet->setType(RXTweetInfo::TypeBookReview);
    tweet->setContent(QStringLiteral(R"({"rating":4,"content":"文字干净，读来不累。"})"));
    auto user = std::make_shared<RXUser>();
    user->setNickName(QStringLiteral("林间读者"));
    tweet->setUser(user);
    auto book = std::make_shared<BookModel>();
    book->setTitle(QStringLiteral("浮生六记"));
    tweet->setBook(book);
    return tweet;
}

QImage sharePanel() {
    const screenshot::StillFrame still;
    platform::MessagingPlatformClient& messaging = platform::MessagingPlatformClient::shared();
    messaging.registerApp(QString::fromLatin1(kMessagingAppId));
    messaging.setAppPresence(true, true);
    platform::Screen::mainScreen().show();
    auto window = std::make_unique<platform::Window>();
    auto* list = new platform::ViewController();
    list->navigationItem()->setTitle(QString::fromUtf8(kListTitle));
    list->view()->setBackgroundColor(QColor(242, 242, 242));
    window->setRootViewController(new NKNavigationController(list));
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    QCoreApplication::processEvents();

    auto* sharer = new TimelinePostSharer(list);
    const std::shared_ptr<RXTweetInfo> tweet = review();
    sharer->tweetButtomToolbarClickShareBtn(nullptr, tweet);
    QCoreApplication::processEvents();
    const QImage image = screenshot::snapshot(*window);

    // Closed again, the messaging platform as it was.
    sharer->shareToWechatCircle(QVariant());
    if (auto* sheet = qobject_cast<platform::ShareSheet*>(sharer->shareSheet())) {
        sheet->dismiss(false);
    }
    messaging.reset();
    window.reset();
    QCoreApplication::processEvents();
    return image;
}

const bool kRegistered = screenshot::addInBothEditions(
    {{"community-share-panel",
      "the share panel of a timeline post with WeChat present: \"新浪微博\", \"微信好友\" and "
      "\"微信朋友圈\" in the menu bar (phone) or the icon sheet titled \"分享到\" (tablet)",
      sharePanel}});

} // namespace

} // namespace communitysharepanel
