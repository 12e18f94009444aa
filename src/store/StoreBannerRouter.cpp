/*
 * Turns a tap on a banner or tag into a page and slides it in over the owning page. The banner's
 * containsType picks the target, and related links of the web kind go through a second choice by
 * the text of the link. The lucky draw is the one path that keeps state: its link and title are
 * held until a login succeeds, and a newer tap replaces them.
 */
#include "src/store/StoreBannerRouter.h"

#include "src/app/QEBWebViewController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ServerReply.h"
#include "src/store/BSBanner.h"
#include "src/store/BSBooksInfo.h"
#include "src/store/BSTag.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/ViewController.h"

#include <QtCore/QUrl>

namespace {

QString routerText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void recordStoreEvent(const QString& label) {
    platform::AnalyticsClient::eventsAndPages().event(routerText(StoreBannerRouter::kEventCategory),
                                                      label);
}

} // namespace

StoreBannerRouter::StoreBannerRouter(platform::ViewController& page, bool isHomePage)
    : QObject(&page)
    , page_(page)
    , isHomePage_(isHomePage) {}

StoreBannerRouter::~StoreBannerRouter() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void StoreBannerRouter::show(std::unique_ptr<platform::ViewController> page) {
    // A null page shows nothing. The unique_ptr gives up the page in this call, so nothing here
    // deletes it afterwards.
    if (page) {
        RXRightSlide::revealSlideVC(page_, page.release());
    }
}

void StoreBannerRouter::onTapBanner(const std::shared_ptr<BSBanner>& banner) {
    if (!banner) {
        return;
    }
    route(banner);
    // The event is recorded even when route opened nothing. Its label is the name of the books
    // info, not the banner's own name, and is empty without books info.
    const auto& info = banner->booksInfo();
    recordStoreEvent(info ? info->name() : QString());
}

void StoreBannerRouter::route(const std::shared_ptr<BSBanner>& shared) {
    const BSBanner& banner = *shared;
    ScreenFactory& screens = ScreenFactory::shared();
    const QString& name = banner.name();
    const QString& link = banner.relateLink();
    // A more-books list opened from a banner shows its picture, which opens the banner's link.
    auto bannerList = [&](ScreenFactory::MoreBooksList list) {
        list.mayShowImg = true;
        list.relateLink = link;
        show(screens.makeBSMoreBooksVC(list));
    };
    // Lists the books under the banner's own name and function id; a banner without a name opens
    // nothing.
    auto ownList = [&] {
        if (name.isEmpty()) {
            return;
        }
        ScreenFactory::MoreBooksList list;
        list.banner = shared;
        list.booksInfo = banner.booksInfo();
        list.netWorkParams = banner.bookReleteParams();
        list.functionId = banner.sepecialFunctionID();
        list.title = name;
        bannerList(list);
    };
    switch (banner.containsType()) {
    case ReadCard:
        if (!link.isEmpty() && !name.isEmpty()) {
            show(screens.makeReadCardIntroduceVC(QUrl(link), name, QString()));
        }
        break;
    case BorrowList:
        if (isHomePage_ && !link.isEmpty()) {
            show(screens.makeBookAskWebViewController(link, name));
        } else {
            ownList();
        }
        break;
    case CommendList:
        ownList();
        break;
    case PaperBooks:
        if (!name.isEmpty()) {
            show(screens.makeBSPaperBooksVC(name));
        }
        break;
    case RelateList:
    case RelateListToo:
        if (banner.relateType() == kWebRelateType) {
            routeWeb(banner);
        } else if (const auto& info = banner.booksInfo()) {
            // Unlike the banner's own list, this one takes its title from the books info, uses a
            // fixed function id and leaves the list's banner unset.
            ScreenFactory::MoreBooksList list;
            list.booksInfo = info;
            list.netWorkParams = banner.bookReleteParams();
            list.functionId = routerText(kRelateListFunction);
            list.title = info->name();
            bannerList(list);
        }
        break;
    default:
        break;
    }
}

void StoreBannerRouter::routeWeb(const BSBanner& banner) {
    const QString& link = banner.relateLink();
    const QString& name = banner.name();
    const QString luckyPrefix = ServerAddresses::luckyDrawPrefix();
    // The prefix has to be checked for emptiness first: every string starts with the empty string,
    // so each link would otherwise count as a lucky draw.
    if (!luckyPrefix.isEmpty() && link.startsWith(luckyPrefix)) {
        if (UserPinProvider::loggedIn()) {
            openLuckyDraw(link, name);
        } else {
            luckyLinkUrl_ = link;
            luckyTitle_ = name;
            // The link, the title and the observer are in place before the login is asked for, so
            // a login that succeeds during the post is not missed.
            observeLogin();
            platform::NotificationCenter::defaultCenter().post(
                QString::fromLatin1(QVMsgUserNeedLogin));
        }
        return;
    }
    ScreenFactory& screens = ScreenFactory::shared();
    // The marks may stand anywhere in the link and are looked for before the plain web case, which
    // would otherwise load the link as a web page.
    if (link.contains(QLatin1String(kSendBookMark))) {
        show(screens.makeBannerActivityVC(0, kSendBookActivity, kSendBookSource));
    } else if (link.contains(QLatin1String(kOneClickBuyMark))) {
        show(screens.makeBannerActivityVC(0, kOneClickBuyActivity, kOneClickBuySource));
    } else if (!link.isEmpty()) {
        auto web = screens.makeQEBWebViewController(QUrl(link), nullptr);
        // The factory hands back the base type, so the menu option is set only if the cast
        // succeeds. It has to happen before show, which takes the page away.
        if (auto* page = dynamic_cast<QEBWebViewController*>(web.get())) {
            page->setShowOptionsMenu(banner.hasMoreWebOptions());
        }
        show(std::move(web));
    }
}

void StoreBannerRouter::openLuckyDraw(const QString& link, const QString& title) {
    if (link.isNull() || title.isEmpty()) {
        // Stays waiting: the next login tries again.
        return;
    }
    show(ScreenFactory::shared().makeLuckyDrawVC(link, title, true));
    // This also ends a wait left by an earlier tap when the user is already logged in.
    stopObservingLogin();
}

void StoreBannerRouter::observeLogin() {
    // Removing the old observer first keeps at most one, so two taps while logged out lead to one
    // page, that of the later tap.
    stopObservingLogin();
    waitingForLogin_ = true;
    QPointer<StoreBannerRouter> weak(this);
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserLoginSuccess), nullptr,
        [weak](const platform::Notification&) {
            platform::DispatchQueue::after(
                kLuckyDrawDelayMs, platform::DispatchQueue::main(), [weak] {
                    // The router may be gone after the delay, hence the weak pointer. If two login
                    // notices arrive within the delay, two calls are queued; the first one that
                    // opens the page clears the flag and the second does nothing.
                    if (weak && weak->waitingForLogin_) {
                        weak->openLuckyDraw(weak->luckyLinkUrl_, weak->luckyTitle_);
                    }
                });
        },
        this);
}

void StoreBannerRouter::stopObservingLogin() {
    // Removing the observer does not recall a delayed call already queued; the cleared flag is
    // what stops it.
    waitingForLogin_ = false;
    platform::NotificationCenter::defaultCenter().removeObserver(
        this, QString::fromLatin1(QVMsgUserLoginSuccess));
}

void StoreBannerRouter::onTapTag(const std::shared_ptr<BSTag>& tag) {
    if (!tag) {
        return;
    }
    show(ScreenFactory::shared().makeBookStoreCategoryListVC(tag->tagID(), tag->tagName()));
    recordStoreEvent(tag->tagName());
}
