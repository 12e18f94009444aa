/*
 * Holds the one managers object the shell asks, and the defaults that need more than an empty
 * body. Callers go through shared(), which reaches either an installed subclass or a plain
 * instance made on demand. Some defaults pass the call on to the push manager, the cart item or
 * the timeline, while the others answer at once or on a later turn with a fixed result.
 */
#include "src/app/ShellManagers.h"

#include "src/app/QVNewsView.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/commerce/cart/CartNaviItem.h"
#include "src/community/feed/TimelineVC.h"

#include "src/controller/bookshelf/read/LocalUIImageView.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/views/Image.h"

#include <utility>

namespace {
constexpr char kMessagingAppNotInstalled[] = "设备未安装微信";

std::shared_ptr<ShellManagers>& installed() {
    static std::shared_ptr<ShellManagers> managers;
    return managers;
}
} // namespace

// After install(nullptr) the next call makes a fresh default object. The slot holds a shared_ptr,
// so a reference taken here can dangle once install() replaces the object; fetch it again instead
// of keeping it.
ShellManagers& ShellManagers::shared() {
    auto& managers = installed();
    if (!managers) {
        managers = std::make_shared<ShellManagers>();
    }
    return *managers;
}

void ShellManagers::install(std::shared_ptr<ShellManagers> managers) {
    installed() = std::move(managers);
}

void ShellManagers::closeCurrentReadingWithCompletionBlock(platform::ViewController* shelfRoot,
                                                           Completion completion) {
    // Calling an empty std::function throws, hence the check. The completion runs before this
    // method returns.
    if (completion) {
        completion();
    }
}

void ShellManagers::registerCPA(Outcome completion) {
    // A delay of 0 still goes through the clock, so the caller is not re-entered from inside its
    // own call.
    platform::Clock::current().schedule(0, [completion = std::move(completion)] {
        if (completion) {
            completion(false);
        }
    });
}

platform::BarButtonItem* ShellManagers::makeCartNaviItem() {
    return CartNaviItem::cartNaviItem();
}

platform::Image ShellManagers::cachedBookCover(const QString&) const {
    return {};
}

std::unique_ptr<LocalUIImageView> ShellManagers::makeAudioPlayControlImgView(const QRectF& frame,
                                                                             const QString&) {
    return std::make_unique<LocalUIImageView>(frame);
}

void ShellManagers::shareToWechatWithParam(const QVariantMap&) {
    platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(kMessagingAppNotInstalled));
}

bool ShellManagers::hasWaitingPushBanner() const {
    return RemoteNotificationsManager::sharedInstance().hasWaitingBanner();
}

void ShellManagers::showPushBannerWithTime(double duration) {
    // With no banner view the call does nothing.
    if (QVNewsView* banner = RemoteNotificationsManager::sharedInstance().newsView()) {
        banner->showWithTime(duration);
    }
}

void ShellManagers::requestAddZestreadWithBookID(qint64, ZestreadAdded completion) {
    platform::DispatchQueue::main()->async([completion = std::move(completion)] {
        if (completion) {
            // Failure comes with an empty result map and a null card, so completions must accept
            // both.
            completion(false, QVariantMap(), nullptr);
        }
    });
}

void ShellManagers::scrollToTopAndUpdate(platform::ViewController* communityRoot) {
    // A null root, or one that is not a TimelineVC, is ignored.
    if (auto* timeline = qobject_cast<TimelineVC*>(communityRoot)) {
        timeline->scrollToTopAndUpdate();
    }
}
