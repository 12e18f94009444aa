/*
 * Runs a table page that has no rows and shows everything through its header view. Loading the
 * page builds the header and a disabled share item, each appearance asks the header to request its
 * figures, and the success notification enables the item. A tap on it takes the picture if there
 * is none yet and offers the destinations, as a sheet on a pad and as a menu bar on a phone. Both
 * end in the same two share methods, which read the stored picture. The header's links open
 * further pages through one shared reveal step.
 */
#include "src/community/experience/ReadExperienceVC.h"

#include "src/account/UserManager.h"
#include "src/app/MainTab.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/community/experience/ReadBookListVC.h"
#include "src/community/experience/ReadExperienceHeadView.h"
#include "src/community/people/NotesSortedByBookVC.h"
#include "src/share/StoreMobileSite.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/Resizable.h"
#include "src/ui/Screenshot.h"
#include "src/ui/UIMenuBarItem.h"

#include "platform/components/ShareSheet.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Screen.h"

#include <QtCore/QBuffer>

namespace readexperiencevc {

const QColor kBackground(252, 252, 252);
const QColor kMenuBarBackground(242, 242, 242);
constexpr qreal kBarHeight = 44;
constexpr qreal kPadInset = 64;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// The buffer writes straight into `data`, which is declared first so that it outlives the buffer.
// A null image writes nothing, and the result is then an empty array.
QByteArray pngData(const platform::Image& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.qimage().save(&buffer, "PNG");
    return data;
}

} // namespace readexperiencevc

ReadExperienceVC::ReadExperienceVC(QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent) {
    setObjectName(QStringLiteral("ReadExperienceVC"));
    setHidesBottomBarWhenPushed(true);
}

// The notification callback captures a bare `this`, so the observer has to go before the page
// does. An open menu also holds the page as its delegate and is detached here.
ReadExperienceVC::~ReadExperienceVC() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    dismissShareMenu();
}

// Worked out anew at each call: three titles while the messaging app is installed, otherwise Sina
// alone. The titles double as keys, since the share code picks images and actions by comparing
// these texts.
QStringList ReadExperienceVC::shareTitles() {
    QStringList titles{readexperiencevc::utf8(kSinaTitle)};
    if (platform::MessagingPlatformClient::shared().isAppInstalled()) {
        titles << readexperiencevc::utf8(kWXSessionTitle)
               << readexperiencevc::utf8(kWXTimelineTitle);
    }
    return titles;
}

void ReadExperienceVC::viewDidLoad() {
    using namespace readexperiencevc;
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(utf8(kTitle));
    view()->setBackgroundColor(kBackground);
    if (isPad()) {
        const QRectF app = platform::Screen::mainScreen().applicationFrame();
        // On a pad the page takes three fifths of the screen width left after the inset, and gives
        // up one bar height. With an application frame 768 wide that is (768 - 64) * 3 / 5 =
        // 422.4.
        QRectF frame = view()->frame();
        frame.setSize(QSizeF((app.width() - kPadInset) * 3 / 5, frame.height() - kBarHeight));
        view()->setFrame(frame);
    }
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    auto* share = new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { onTapShareBtn(); }, QString(),
        QString::fromLatin1(kShareImage));
    // Stays disabled until the success notification, so that no picture is taken of a page without
    // figures.
    share->setEnabled(false);
    shareItem_ = share;
    navigationItem()->setRightBarButtonItem(share);

    platform::TableView* table = tableView();
    table->setBackgroundColor(kBackground);
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    // A phone's table has no width until it is laid out: the header takes the screen's.
    const qreal width = table->bounds().width() > 0
                            ? table->bounds().width()
                            : platform::Screen::mainScreen().applicationFrame().width();
    auto* head = new ReadExperienceHeadView(QRectF(0, 0, width, 0));
    // Taps on the header's two links come back to this page as gotoReadBookList and gotoNotesList.
    head->sectionBtnView()->setDelegate(this);
    headView_ = head;
    table->setTableHeaderView(head);

    // Registered under `this`, the same key the destructor uses to remove it.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ReadExperienceHeadView::kRequestSuccessNotification), nullptr,
        [this](const platform::Notification&) { readExperienceRequestSuccess(); }, this);
}

// The request goes out at every appearance, so coming back from a pushed list asks again. It needs
// the header made in viewDidLoad. The page view begun here is ended in viewDidDisappear under the
// same name, and the two must stay paired.
void ReadExperienceVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    headView_->requestReadExperience();
    platform::AnalyticsClient::pageViews().beginLogPageView(readexperiencevc::utf8(kPageViewName));
}

void ReadExperienceVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(readexperiencevc::utf8(kPageViewName));
}

int ReadExperienceVC::numberOfRows(platform::TableView*, int) {
    return 0;
}

// May run many times, as each successful request posts the notification. Nothing in this class
// disables the item again, so it stays usable while a later request is under way.
void ReadExperienceVC::readExperienceRequestSuccess() {
    if (shareItem_) {
        shareItem_->setEnabled(true);
    }
}

// ---- Share ----

void ReadExperienceVC::onTapShareBtn() {
    // The first picture is kept for the page's life, even when the figures change later.
    if (shareImg_.isNull() && headView_) {
        shareImg_ = Screenshot::screenshot(*headView_);
    }
    share();
}

// Expects the picture to have been taken already, as onTapShareBtn does. A title that matches
// neither Sina nor the chat title gets the friends-circle image, so a new destination needs its
// own branch in both the pad and the phone part.
void ReadExperienceVC::share() {
    using namespace readexperiencevc;
    const QStringList titles = shareTitles();
    if (isPad()) {
        std::vector<platform::ShareSheet::Item> items;
        // The action runs 500 ms after the tap, and the page may be gone by then. The weak pointer
        // is therefore tested inside the delayed block, not when the item is tapped.
        QPointer<ReadExperienceVC> weak(this);
        for (const QString& title : titles) {
            const char* image = title == utf8(kSinaTitle)        ? "Share_Sina"
                                : title == utf8(kWXSessionTitle) ? "Share_WeChat"
                                                                 : "Share_FriendsCircle";
            items.push_back(
                {platform::Image::named(QString::fromLatin1(image)), title, [weak, title] {
                     platform::DispatchQueue::after(kPadShareDelayMs,
                                                    platform::DispatchQueue::main(), [weak, title] {
                                                        if (!weak) {
                                                            return;
                                                        }
                                                        if (title == utf8(kSinaTitle)) {
                                                            weak->shareToSina(title);
                                                        } else {
                                                            weak->shareToWechatCircle(title);
                                                        }
                                                    });
                 }});
        }
        auto* sheet = new platform::ShareSheet(std::move(items), utf8(kShareToTitle));
        platform::NavigationController* navigation = navigationController();
        sheet->showInView(navigation ? navigation->view() : view());
        return;
    }
    UIMenuBar::Items items;
    for (const QString& title : titles) {
        const QString image = title == utf8(kSinaTitle) ? QStringLiteral("Share_Sina")
                              : title == utf8(kWXSessionTitle)
                                  ? QStringLiteral("Share_WeChat")
                                  : QStringLiteral("Share_FriendsCircle");
        // The callback captures nothing and gets the page back by casting the target it is handed;
        // it returns false if that is not this kind of page. The pressed image is the normal name
        // plus a suffix, for example "Share_Sina_Press".
        items.push_back(std::make_shared<UIMenuBarItem>(
            title, static_cast<QObject*>(this), platform::Image::named(image),
            platform::Image::named(image + QStringLiteral("_Press")),
            [](QObject* target, const QString& itemTitle) {
                auto* page = qobject_cast<ReadExperienceVC*>(target);
                if (!page) {
                    return false;
                }
                if (itemTitle == utf8(kSinaTitle)) {
                    page->shareToSina(itemTitle);
                } else {
                    page->shareToWechatCircle(itemTitle);
                }
                return true;
            }));
    }
    // The old bar goes before the new one is stored. Its delegate is cleared on the way, so its
    // dismissal cannot reset `shareMenuBar_` once that points to the new bar.
    dismissShareMenu();
    auto* bar = new UIMenuBar(QRectF(0, 0, view()->bounds().width(), kMenuBarHeight), items);
    bar->setTitle(utf8(kShareToTitle));
    bar->setBackgroundColor(kMenuBarBackground);
    bar->setDelegate(this);
    shareMenuBar_ = bar;
    bar->show();
}

// The delegate is cleared first so that dismissing does not call back into this page, which
// matters most when the destructor is the caller. Without an open bar, as on a pad, this does
// nothing.
void ReadExperienceVC::dismissShareMenu() {
    if (shareMenuBar_) {
        shareMenuBar_->setDelegate(nullptr);
        shareMenuBar_->dismiss();
    }
    shareMenuBar_ = nullptr;
}

// Closes the menu before presenting the composer. The composer is handed over to the navigation
// controller, which is then presented as a form sheet without animation.
void ReadExperienceVC::shareToSina(const QString&) {
    dismissShareMenu();
    std::unique_ptr<platform::ViewController> composer = ScreenFactory::shared().makeShareWithImgVC(
        shareImg_, readexperiencevc::utf8(kShareText), kSinaChannel, QUrl(),
        QUrl(StoreMobileSite::home()));
    auto* navigation = new PortraitNavigationController(composer.release(), this);
    navigation->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::FormSheet);
    MainTab::presentViewController(navigation, false);
}

// The title picks the scene: "微信朋友圈" gives 1 and "微信好友" gives 0. Any other text, or a value that
// is not a string, makes no message and merely closes the menu.
void ReadExperienceVC::shareToWechatCircle(const QVariant& title) {
    using namespace readexperiencevc;
    if (title.typeId() == QMetaType::QString) {
        const QString text = title.toString();
        if (text == utf8(kWXTimelineTitle)) {
            shareBookToWx(kWXTimelineScene);
        } else if (text == utf8(kWXSessionTitle)) {
            shareBookToWx(kWXSessionScene);
        }
    }
    dismissShareMenu();
}

// Each call replaces the previous message. The full picture goes in as PNG, next to a separate
// thumbnail made at quality 0.8.
void ReadExperienceVC::shareBookToWx(int scene) {
    // The messaging platform takes no messages here; the message is made all the same.
    lastWXMessage_ = WXShareMessage{
        readexperiencevc::utf8(kShareText), readexperiencevc::pngData(shareImg_),
        Resizable::wxThumbDataWithCompressionQuality(shareImg_, kWXThumbQuality), scene};
}

// Sharing is done by the item's own callback; here the bar is just forgotten, so that a later
// dismissShareMenu does not dismiss it again.
void ReadExperienceVC::menuBarDidSelectAtIndex(UIMenuBar*, qint32) {
    shareMenuBar_ = nullptr;
}

void ReadExperienceVC::menuBarDidDismissWithIndex(UIMenuBar*, qint64) {
    shareMenuBar_ = nullptr;
}

// ---- Links ----

void ReadExperienceVC::reveal(std::unique_ptr<platform::ViewController> page) {
    if (navigationController()) {
        RXRightSlide::revealSlideVC(*this, page.release());
    } else if (platform::ViewController* host = RXRightSlideChild::slideParentVC(*this)) {
        // Used when the page sits in no navigation stack, such as inside a slide. With neither a
        // stack nor a slide parent the new page is freed on return and nothing is shown.
        RXRightSlide::revealSlideVC(*host, page.release());
    }
}

void ReadExperienceVC::gotoReadBookList() {
    auto list = std::make_unique<ReadBookListVC>(platform::TableView::Style::Plain);
    // The list inherits this page's slide parent before it is shown, so that it can find the same
    // host for pages it opens itself.
    RXRightSlideChild::setSlideParentVC(*list, RXRightSlideChild::slideParentVC(*this));
    reveal(std::move(list));
}

void ReadExperienceVC::gotoNotesList() {
    openUserPublicNoteTweets();
}

void ReadExperienceVC::openUserPublicNoteTweets() {
    auto notes =
        std::make_unique<NotesSortedByBookVC>(UserManager::sharedUserManager().rxUserInfo());
    RXRightSlideChild::setSlideParentVC(*notes, RXRightSlideChild::slideParentVC(*this));
    reveal(std::move(notes));
}

void ReadExperienceVC::onTabBack() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}
