/*
 * Ties three things together by index: the child controllers, their title buttons and the page
 * shown. Setting the children rebuilds the buttons and shows the first child; taps and
 * setCurrentPage go through setViewControllers, while swipes ask the data source methods for
 * neighbours. When a change ends, updateSegmentTitleView reads the shown page back and refreshes
 * tints and dot. During a drag, scrollViewDidScroll moves just the dot.
 */
#include "ui/QVSegmentedViewController.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationItem.h"
#include "ui/QVSegmentedTitleView.h"
#include "util/QEBConstants.h"

#include <cstdlib>

namespace {

const QColor kNormalTint(165, 165, 165);
const QColor kTitleColor(51, 51, 51);

} // namespace

QVSegmentedViewController::QVSegmentedViewController(TransitionStyle style,
                                                     NavigationOrientation orientation,
                                                     QObject* parent)
    : PageViewController(style, orientation, 0, parent)
    , keeper_(new QObject(this))
    , normalTint_(kNormalTint)
    , highlightTint_(QEBConstants::themeMainColor()) {
    setDelegate(this);
    setDataSource(this);
}

QVSegmentedViewController::QVSegmentedViewController(const Controllers& rootViewControllers,
                                                     QObject* parent)
    : QVSegmentedViewController(TransitionStyle::Scroll, NavigationOrientation::Horizontal,
                                parent) {
    setRootViewControllers(rootViewControllers);
}

QVSegmentedViewController::~QVSegmentedViewController() {
    // Detaches before the base destructor runs, when this class's delegate and data source methods
    // no longer exist.
    setDelegate(nullptr);
    setDataSource(nullptr);
}

QVSegmentedViewController::Controllers QVSegmentedViewController::rootViewControllers() const {
    Controllers controllers;
    for (const auto& controller : rootViewControllers_) {
        // Children destroyed elsewhere are skipped, so positions in this result can differ from
        // page indexes, which still count the empty slots.
        if (controller) {
            controllers.push_back(controller);
        }
    }
    return controllers;
}

qint64 QVSegmentedViewController::indexOf(const platform::ViewController* controller) const {
    for (std::size_t i = 0; i < rootViewControllers_.size(); ++i) {
        // The null check matters because slots can be null too: without it, a null controller
        // would match the first empty slot instead of giving -1.
        if (controller && rootViewControllers_[i] == controller) {
            return qint64(i);
        }
    }
    return -1;
}

qint64 QVSegmentedViewController::currentPage() const {
    const std::vector<platform::ViewController*> shown = viewControllers();
    // The page is derived from what the container shows, not stored. A shown controller outside
    // the list also gives -1.
    return shown.empty() ? -1 : indexOf(shown.back());
}

platform::ScrollView* QVSegmentedViewController::qebScrollView() {
    // Until a layout has found the scroll view, and again if that one is destroyed, the base
    // class's own is used.
    return qebScrollView_ ? qebScrollView_.data() : scrollView();
}

void QVSegmentedViewController::setPageScrolling(bool enabled) {
    if (platform::ScrollView* scroll = qebScrollView()) {
        scroll->setScrollEnabled(enabled);
    }
}

QVSegmentedTitleView* QVSegmentedViewController::titleView() {
    // A view stored through setTitleView counts as present, so it is returned as it is and not put
    // into the navigation item here.
    if (!titleView_) {
        auto* view = new QVSegmentedTitleView();
        view->setFont(platform::systemFont(platform::DeviceProfile::current().isPad() ? 18 : 16));
        view->setTextColor(kTitleColor);
        view->setTextAlignment(platform::TextAlignment::Center);
        titleView_ = view;
        navigationItem()->setTitleView(view);
    }
    return titleView_;
}

std::vector<platform::Button*> QVSegmentedViewController::titleBtns() const {
    std::vector<platform::Button*> buttons;
    for (const auto& button : titleBtns_) {
        if (button) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

// Replaces the list, rebuilds the titles, then shows the first child without animation. The titles
// come first because the refresh in the completion tints them by index.
void QVSegmentedViewController::setRootViewControllers(const Controllers& controllers) {
    // 1.
    rootViewControllers_.clear();
    for (platform::ViewController* controller : controllers) {
        // Only parentless controllers are adopted; one that already has a parent stays with that
        // owner, and the list merely watches it. Replacing the list does not delete the adopted
        // ones.
        if (controller && !controller->parent()) {
            controller->setParent(keeper_);
        }
        // A null entry keeps its slot, so indexes go on matching those of the title buttons.
        rootViewControllers_.emplace_back(controller);
    }
    setupTitleButtons();
    // 2.
    titleView()->indicator()->setHidden(titleBtns_.size() < 2);
    setPageScrolling(hasSeveralChildren());
    // 3.
    if (rootViewControllers_.empty() || !rootViewControllers_.front()) {
        return;
    }
    // The completion may run after this controller is gone, so it holds a weak pointer and checks
    // it.
    const QPointer<QVSegmentedViewController> weak(this);
    setViewControllers({rootViewControllers_.front()}, NavigationDirection::Forward, false,
                       [weak](bool) {
                           if (weak) {
                               weak->updateSegmentTitleView();
                           }
                       });
    setPageScrolling(hasSeveralChildren());
}

void QVSegmentedViewController::setupTitleButtons() {
    for (const auto& button : titleBtns_) {
        if (button) {
            button->removeFromSuperview();
        }
    }
    std::vector<QPointer<platform::Button>> buttons;
    // Makes one button per slot, even for a null child, whose title stays empty. Button i
    // therefore stands for page i.
    for (const auto& controller : rootViewControllers_) {
        auto* button = new platform::Button(platform::Button::Type::System);
        button->addTarget(
            this,
            [this, button](platform::Control*, platform::Event*) { onTapSegmentButton(button); },
            platform::Control::TouchUpInside);
        QString title;
        if (controller) {
            // The navigation item's title wins; the controller's own title is the fallback when
            // that is empty.
            title = controller->navigationItem()->title();
            if (title.isEmpty()) {
                title = controller->title();
            }
        }
        button->setTitle(title, platform::Control::StateNormal);
        button->setTintColor(normalTint_);
        titleView()->addSubview(button);
        buttons.emplace_back(button);
    }
    titleBtns_ = buttons;
    titleView()->setButtons(buttons);
    // The new buttons have no frames yet; the title view gives them theirs at its next layout.
    titleView()->setNeedsLayout();
}

void QVSegmentedViewController::onTapSegmentButton(platform::Button* button) {
    for (std::size_t i = 0; i < titleBtns_.size(); ++i) {
        // The button is used only as an identity to find its index; a button no longer in the list
        // matches nothing and the tap is dropped.
        if (titleBtns_[i] == button) {
            setCurrentPage(qint64(i), true);
            return;
        }
    }
}

// Wraps the page into the list, so with four children page -1 shows child 3 and page 5 shows child
// 1. Distance and direction use the number as given: going from page 3 to page 4 is one step
// forward, though it lands on child 0.
void QVSegmentedViewController::setCurrentPage(qint64 page, bool animated) {
    // 1.
    const qint64 current = currentPage();
    const qint64 count = qint64(rootViewControllers_.size());
    if (count == 0) {
        return;
    }
    // 2.
    platform::ViewController* target =
        rootViewControllers_[std::size_t(((page % count) + count) % count)];
    if (!target) {
        return;
    }
    // 3. A jump over pages hides the dot rather than sweep it across the titles between.
    platform::View* dot = titleView()->indicator();
    // The earlier state is remembered so that the completion restores it; a dot that was already
    // hidden does not appear because of a jump.
    const bool wasHidden = dot->isHidden();
    if (std::llabs(page - current) > 1) {
        dot->setHidden(true);
    }
    // 4.
    const QPointer<QVSegmentedViewController> weak(this);
    // Asking for the page already shown counts as going back, since the comparison includes
    // equality.
    setViewControllers(
        {target}, current >= page ? NavigationDirection::Reverse : NavigationDirection::Forward,
        animated, [weak, wasHidden](bool) {
            if (weak) {
                weak->titleView()->indicator()->setHidden(wasHidden);
                weak->updateSegmentTitleView();
            }
        });
}

void QVSegmentedViewController::setSegmentNormalTintColor(const QColor& normal,
                                                          const QColor& highlight) {
    normalTint_ = normal;
    highlightTint_ = highlight;
    updateSegmentTitleView();
}

// Reaches just the buttons that exist now; setupTitleButtons gives new ones no font, so set it
// again after changing the children.
void QVSegmentedViewController::setTitleFont(const QFont& font) {
    for (platform::Button* button : titleBtns()) {
        button->titleLabel()->setFont(font);
    }
}

void QVSegmentedViewController::updateSegmentTitleView() {
    // When no child is shown this is -1, which matches no button, and the titles take the normal
    // tint.
    const qint64 page = currentPage();
    for (std::size_t i = 0; i < titleBtns_.size(); ++i) {
        if (titleBtns_[i]) {
            titleBtns_[i]->setTintColor(qint64(i) == page ? highlightTint_ : normalTint_);
        }
    }
    QVSegmentedTitleView* bar = titleView();
    bar->setCurrentPage(page);
    bar->indicator()->setBackgroundColor(highlightTint_);
    // Zero means at rest, with the dot centred under the title. The page has to be stored first,
    // because the position is worked out from it.
    bar->updateIndicatorFrameWithXOffsetPercent(0);
}

// Switches between the row of titles and a single text. Leaving editing sets an empty text, shows
// the buttons again and allows swiping if there are at least two children.
void QVSegmentedViewController::setEditing(bool editing) {
    editing_ = editing;
    // 1.
    for (platform::Button* button : titleBtns()) {
        button->setHidden(editing);
    }
    // 2.
    setPageScrolling(!editing && hasSeveralChildren());
    // 3.
    QString text;
    if (editing) {
        // Same order as for the button titles: navigation item first, then the controller's own
        // title.
        text = navigationItem()->title();
        if (text.isEmpty()) {
            text = title();
        }
    }
    titleView()->setText(text);
    // 4.
    titleView()->indicator()->setHidden(editing || titleBtns_.size() < 2);
}

void QVSegmentedViewController::viewWillAppear(bool animated) {
    PageViewController::viewWillAppear(animated);
    // Tints stored by the single-colour setters since the last refresh show up here.
    updateSegmentTitleView();
}

void QVSegmentedViewController::viewDidLayoutSubviews() {
    PageViewController::viewDidLayoutSubviews();
    for (platform::View* subview : view()->subviews()) {
        // Takes the first scroll view among the direct subviews. Becoming its delegate is what
        // brings in the scrollViewDidScroll calls that move the dot.
        if (auto* scroll = qobject_cast<platform::ScrollView*>(subview)) {
            qebScrollView_ = scroll;
            scroll->setDelegate(this);
            scroll->setScrollEnabled(hasSeveralChildren());
            break;
        }
    }
}

platform::ViewController*
QVSegmentedViewController::pageViewControllerViewControllerBefore(platform::PageViewController*,
                                                                  platform::ViewController* page) {
    const qint64 index = indexOf(page);
    // The first child has nothing before it, and an unknown page (-1) gets no neighbour either.
    // Swiping thus stops at the ends, whereas setCurrentPage wraps round.
    return index > 0 ? rootViewControllers_[std::size_t(index - 1)].data() : nullptr;
}

platform::ViewController*
QVSegmentedViewController::pageViewControllerViewControllerAfter(platform::PageViewController*,
                                                                 platform::ViewController* page) {
    const qint64 index = indexOf(page);
    // The lower bound is needed: an unknown page has index -1, and adding one would wrongly name
    // child 0 as its neighbour.
    return index >= 0 && index + 1 < qint64(rootViewControllers_.size())
               ? rootViewControllers_[std::size_t(index + 1)].data()
               : nullptr;
}

void QVSegmentedViewController::pageViewControllerDidFinishAnimating(
    platform::PageViewController*, bool, const std::vector<platform::ViewController*>&, bool) {
    // Refreshes whether or not the swipe was completed; after an abandoned one the page read back
    // is the old one, and the dot returns to it.
    updateSegmentTitleView();
}

void QVSegmentedViewController::scrollViewDidScroll(platform::ScrollView* scrollView) {
    const qreal width = view()->bounds().width();
    // A view without width yet would mean dividing by zero.
    if (width > 0) {
        // An offset of one view width is the resting place and gives 0. At 600 in a 400-point view
        // the value is 1 - 1.5 = -0.5, which moves the dot half a title to the right.
        titleView()->updateIndicatorFrameWithXOffsetPercent(1 - scrollView->contentOffset().x() /
                                                                    width);
    }
}
