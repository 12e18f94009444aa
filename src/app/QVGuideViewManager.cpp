/*
 * Runs two kinds of overlay on the app's window, each held by QPointers that turn null when the
 * view is deleted. The shelf guide calls back through the delegate methods, first to change to its
 * second step and then to close, which marks the start as finished. A picture guide closes when
 * its picture is tapped. Views are removed and seen marks stored only when a fade has ended, so
 * the completion blocks check what still exists by then.
 */
#include "app/QVGuideViewManager.h"

#include "app/AppDelegate.h"
#include "app/AppManager.h"
#include "app/GuideView.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Window.h"

namespace {

void storeSeen(const QString& key) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBool(true, key);
    defaults.synchronize();
}

bool isPortrait(platform::Application::Orientation orientation) {
    return orientation == platform::Application::Orientation::Portrait ||
           orientation == platform::Application::Orientation::PortraitUpsideDown;
}

} // namespace

QVGuideViewManager& QVGuideViewManager::sharedInstance() {
    static QVGuideViewManager manager;
    return manager;
}

// Deleting the views nulls the guarded pointers to them; the key and the flag have to be cleared
// by hand.
void QVGuideViewManager::resetSharedInstance() {
    QVGuideViewManager& manager = sharedInstance();
    delete manager.guideView_.data();
    delete manager.guideCoverBgView_.data();
    manager.guideKey_.clear();
    manager.isNeedShowBootGuidePage_ = false;
}

platform::Window* QVGuideViewManager::appWindow() {
    if (AppDelegate* delegate = AppDelegate::current(); delegate && delegate->window()) {
        return delegate->window();
    }
    return platform::Application::shared().keyWindow();
}

// ---- The shelf guide ----

void QVGuideViewManager::showGuideView() {
    platform::Window* window = appWindow();
    if (!window) {
        return;
    }
    // Deleting the previous guide first keeps two from lying on the window; with none showing this
    // deletes null, which does nothing.
    delete guideView_.data();
    guideView_ = new GuideView(window->bounds(), this);
    window->addSubview(guideView_);
}

void QVGuideViewManager::showNextGuideView() {
    const QPointer<GuideView> guide = guideView_;
    if (!guide) {
        return;
    }
    // The covers are swapped while the guide is fully transparent, and then its alpha returns to 1
    // in one step. If the guide was deleted during the fade, step 1 is not recorded as seen.
    platform::View::animate(
        kFadeSeconds, [guide] { guide->setAlpha(0); },
        [guide](bool) {
            if (!guide) {
                return;
            }
            if (guide->bookshelfCover()) {
                guide->bookshelfCover()->removeFromSuperview();
            }
            storeSeen(QLatin1String(kBookshelfGuideKey));
            if (guide->bookshelfAddCover()) {
                guide->addSubview(guide->bookshelfAddCover());
            }
            guide->setAlpha(1);
        });
}

void QVGuideViewManager::dismissLastGuideView() {
    const QPointer<GuideView> guide = guideView_;
    if (!guide) {
        return;
    }
    platform::View::animate(
        kFadeSeconds, [guide] { guide->setAlpha(0); },
        [this, guide](bool) {
            if (guide) {
                guide->removeFromSuperview();
            }
            // A guide shown during the fade has already replaced guideView_ and must stay, so the
            // pointer is cleared only if it still names the faded one.
            if (guideView_ == guide) {
                guideView_.clear();
            }
            const bool pad = platform::DeviceProfile::current().isPad();
            // From here on the steps run even if the guide vanished during the fade, so the
            // after-launch prompts are not lost with it. The seen mark and the start flag are set
            // before those prompts begin.
            storeSeen(QLatin1String(pad ? kBookshelfGuideAddPadKey : kBookshelfGuideAddKey));
            AppManager::sharedManager().setIsAppStartFinish(true);
            if (AppDelegate* delegate = AppDelegate::current()) {
                delegate->appDealWithBounced();
            }
        });
}

// ---- Picture guides ----

void QVGuideViewManager::showGuideView(const QString& name) {
    platform::Window* window = appWindow();
    if (!window) {
        return;
    }
    // The manager keeps one picture guide: a new request takes the place of the one showing.
    delete guideCoverBgView_.data();

    const QRectF bounds = window->bounds();
    auto* cover = new platform::View(bounds);
    // The alpha is 255 * 0.3 = 76.5, rounded to 77.
    cover->setBackgroundColor(QColor(0, 0, 0, qRound(255 * kCoverAlpha)));
    window->addSubview(cover);

    // A window that keeps portrait bounds in landscape gets the picture across its long side;
    // one that turned with the status bar is covered as it is.
    QRectF frame = bounds;
    if (!isPortrait(platform::Application::shared().statusBarOrientation()) &&
        bounds.height() > bounds.width()) {
        // Swaps width and height around the same centre. Bounds of 768 x 1024 give x = -128, y =
        // 128 and a size of 1024 x 768, whose centre (384, 512) is the window's own. Bounds of
        // 1024 x 768 fail the height test and are used unchanged.
        frame = QRectF((bounds.width() - bounds.height()) * 0.5,
                       (bounds.height() - bounds.width()) * 0.5, bounds.height(), bounds.width());
    }
    auto* button = new platform::Button(platform::Button::Type::Custom, frame);
    button->setBackgroundColor(Qt::transparent);
    const platform::Image picture = platform::Image::named(name);
    // The same picture serves both states, so it does not change under the finger; the Fill
    // alignments below stretch it over the whole frame.
    button->setImage(picture, platform::Control::StateNormal);
    button->setImage(picture, platform::Control::StateHighlighted);
    button->setContentHorizontalAlignment(platform::Control::ContentHorizontalAlignment::Fill);
    button->setContentVerticalAlignment(platform::Control::ContentVerticalAlignment::Fill);
    button->addTarget(
        window,
        [](platform::Control*, platform::Event*) {
            QVGuideViewManager::sharedInstance().dismissGuideView();
        },
        platform::Control::TouchUpInside);
    cover->addSubview(button);

    guideCoverBgView_ = cover;
    guideCover_ = button;
    // The name is kept because dismissGuideView stores it as the seen key.
    guideKey_ = name;
}

void QVGuideViewManager::dismissGuideView() {
    const QPointer<platform::View> cover = guideCoverBgView_;
    if (!cover) {
        return;
    }
    // Copied now, since another showGuideView(name) during the fade overwrites guideKey_; the
    // guide that was dismissed is the one to be recorded.
    const QString key = guideKey_;
    platform::View::animate(
        kFadeSeconds, [cover] { cover->setAlpha(0); },
        [this, cover, key](bool) {
            storeSeen(key);
            if (cover) {
                cover->removeFromSuperview();
            }
            // If a new picture guide took over during the fade, the old cover is deleted and
            // guideCoverBgView_ names the new one; the test fails and the new guide keeps its
            // view, button and key.
            if (guideCoverBgView_ == cover) {
                guideCoverBgView_.clear();
                guideCover_.clear();
                guideKey_.clear();
            }
        });
}
