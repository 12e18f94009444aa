/*
 * Builds and runs a navigation panel whose root is a segmented controller, and keeps its bars in
 * the reader theme's colours. The factory sets up the root, loadView adds a bottom bar on
 * non-tablets, and applyTheme repaints when the stored theme differs from the current one as the
 * panel appears. After appearing, the panel attaches its pan to the segments' scroll view and
 * opens a page view in analytics, which disappearing closes under the same name.
 */
#include "reader-tools/SSRNavigationController.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/ScrollView.h"
#include "reader-tools/BackToReadToolBar.h"
#include "ui/PopupNavigationBar.h"
#include "ui/QVSegmentedViewController.h"

#include <QtCore/QStringList>

#include <algorithm>

using Key = ReaderManager::ReaderColorKey;

namespace {

QColor readerColor(qint64 key) {
    return ReaderManager::sharedManager().colorWithKey(key);
}

} // namespace

std::unique_ptr<SSRNavigationController> SSRNavigationController::naviControllerForReader() {
    auto panel = std::make_unique<SSRNavigationController>();
    // The segmented controller gets the panel as its QObject parent, and starts without screens,
    // so pageViewName() has no titles to join until the caller adds them.
    auto* segments = new QVSegmentedViewController({}, panel.get());
    segments->setSegmentHighLightTintColor(readerColor(Key::ReaderColorKeyText));
    segments->setSegmentNormalTintColor(readerColor(Key::ReaderColorKeySecondaryText));
    segments->setEdgesForExtendedLayout(platform::ViewController::EdgeBottom);
    segments->setExtendedLayoutIncludesOpaqueBars(true);
    panel->setViewControllers({segments});
    return panel;
}

// Both casts end in nullptr: qobject_cast gives it for an empty left slot as well as for a
// controller of another class, so callers need one check.
SSRNavigationController*
SSRNavigationController::leftPanelOf(const platform::ViewController* screen) {
    const auto* container = platform::SidePanelController::revealSideViewController(screen);
    return container ? qobject_cast<SSRNavigationController*>(
                           container->controllerForSide(platform::SidePanelController::Side::Left))
                     : nullptr;
}

SSRNavigationController::SSRNavigationController(QObject* parent)
    : NKNavigationController(barOfClass<PopupNavigationBar>(), parent) {}

SSRNavigationController::~SSRNavigationController() = default;

// Looks at the bottom of the stack, not the top, so the segments are still found while other
// screens are pushed above them.
QVSegmentedViewController* SSRNavigationController::segmentVC() const {
    const std::vector<platform::ViewController*> stack = viewControllers();
    return stack.empty() ? nullptr : qobject_cast<QVSegmentedViewController*>(stack.front());
}

// The recognizer is a QObject child of the panel, and the panel is its delegate, which is why the
// gesture methods below get to decide about it.
platform::PanGestureRecognizer* SSRNavigationController::dfPanGesture() {
    if (!dfPanGesture_) {
        dfPanGesture_ = new platform::PanGestureRecognizer(this);
        dfPanGesture_->setMinimumNumberOfTouches(kPanTouches);
        dfPanGesture_->setDelegate(this);
    }
    return dfPanGesture_;
}

// Titles are read from the buttons at call time, so the name changes with the segments. Without
// segments the joined part is empty and the result is "阅读__iOS".
QString SSRNavigationController::pageViewName() const {
    QStringList titles;
    if (QVSegmentedViewController* segments = segmentVC()) {
        for (platform::Button* button : segments->titleBtns()) {
            titles.append(button->titleForState(platform::Button::StateNormal));
        }
    }
    return QString::fromUtf8(kPageViewNameFormat)
        .arg(titles.join(QString::fromUtf8(kPageViewTitleSeparator)));
}

bool SSRNavigationController::gestureRecognizerShouldBegin(
    platform::GestureRecognizer* recognizer) {
    // Tests the member and not dfPanGesture(), so a question about another recognizer does not
    // create the pan. Other recognizers fall through to the base class rules.
    return (dfPanGesture_ && recognizer == dfPanGesture_) ||
           NKNavigationController::gestureRecognizerShouldBegin(recognizer);
}

bool SSRNavigationController::gestureRecognizerShouldReceiveTouch(
    platform::GestureRecognizer* recognizer, platform::Touch* touch) {
    return (dfPanGesture_ && recognizer == dfPanGesture_) ||
           NKNavigationController::gestureRecognizerShouldReceiveTouch(recognizer, touch);
}

bool SSRNavigationController::gestureRecognizerShouldRecognizeSimultaneously(
    platform::GestureRecognizer* recognizer, platform::GestureRecognizer* other) {
    // The pan may be on either side of the question, so both arguments are compared.
    if (dfPanGesture_ && (recognizer == dfPanGesture_ || other == dfPanGesture_)) {
        return true;
    }
    return NKNavigationController::gestureRecognizerShouldRecognizeSimultaneously(recognizer,
                                                                                  other);
}

void SSRNavigationController::loadView() {
    // The base class comes first because the bar is placed in the bounds of the view it sets up.
    NKNavigationController::loadView();
    if (platform::DeviceProfile::current().isPad()) {
        return;
    }
    platform::View* root = view();
    const QRectF bounds = root->bounds();
    auto* bar = new BackToReadToolBar(QRectF(0, bounds.height() - BackToReadToolBar::kHeight,
                                             bounds.width(), BackToReadToolBar::kHeight));
    // The flexible top margin keeps the bar at the bottom edge when the root view changes height,
    // and the flexible width lets it follow rotation.
    bar->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleTopMargin);
    root->addSubview(bar);
    btrToolBar_ = bar;
}

void SSRNavigationController::viewWillAppear(bool animated) {
    NKNavigationController::viewWillAppear(animated);
    if (curTheme_ != ReaderManager::sharedManager().readerTheme()) {
        applyTheme();
    }
}

// Needs a loaded view. The bars are optional and checked one by one, and the theme is recorded at
// the end so that the next appearance can skip the work.
void SSRNavigationController::applyTheme() {
    ReaderManager& reader = ReaderManager::sharedManager();
    if (QVSegmentedViewController* segments = segmentVC()) {
        segments->setSegmentNormalTintColor(readerColor(Key::ReaderColorKeySecondaryText),
                                            readerColor(Key::ReaderColorKeyText));
    }
    const platform::Image background = ReaderManager::imageNamed(
        QString::fromLatin1(kBarBackgroundImage), Key::ReaderColorKeyBackground);
    if (auto* bar = qobject_cast<PopupNavigationBar*>(navigationBar())) {
        bar->setBGImage(background);
    }
    if (btrToolBar_) {
        btrToolBar_->setBGImage(background);
    }
    view()->setBackgroundColor(readerColor(Key::ReaderColorKeyBackground));
    curTheme_ = reader.readerTheme();
}

void SSRNavigationController::viewDidAppear(bool animated) {
    NKNavigationController::viewDidAppear(animated);
    if (QVSegmentedViewController* segments = segmentVC()) {
        if (platform::ScrollView* pages = segments->qebScrollView()) {
            const std::vector<platform::GestureRecognizer*> present = pages->gestureRecognizers();
            // The panel can appear many times with the same scroll view, so the pan is added just
            // when it is not among the recognizers already there.
            if (std::find(present.begin(), present.end(), dfPanGesture()) == present.end()) {
                pages->addGestureRecognizer(dfPanGesture());
            }
        }
    }
    // Stored before reporting, because segment titles may change while the panel is visible and
    // the end must carry the name of the start.
    loggedPageName_ = pageViewName();
    platform::AnalyticsClient::pageViews().beginLogPageView(loggedPageName_);
}

void SSRNavigationController::viewDidDisappear(bool animated) {
    NKNavigationController::viewDidDisappear(animated);
    // A name built from the format is not null, so null means that no page view is open. Clearing
    // it keeps a second disappearance from ending the same view twice.
    if (!loggedPageName_.isNull()) {
        platform::AnalyticsClient::pageViews().endLogPageView(loggedPageName_);
        loggedPageName_ = QString();
    }
}
