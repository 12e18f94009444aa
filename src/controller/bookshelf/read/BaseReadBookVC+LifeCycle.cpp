// The base reading screen's answers to its own appearing and disappearing and to the
// application's life cycle: the reading-time clock that earns points, the reader brightness
// and its two-finger drag, the status bar beside the bars, and the cloud progress.

#include "controller/bookshelf/read/BaseReadBookVC.h"

#include "app/ShellManagers.h"
#include "controller/bookshelf/read/OpenBookDelegate.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "data/RXDBManager.h"
#include "data/UserPinProvider.h"
#include "epub/Chapter.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/Screen.h"
#include "platform/views/Slider.h"
#include "platform/views/View.h"
#include "ui/VNThemeObj.h"

#include <QtCore/QPointer>

#include <cmath>

namespace {

// Sync types of the progress synchroniser.
constexpr int kSyncPushProgress = 2;
constexpr int kSyncPullProgress = 3;
constexpr double kSecondsPerMinute = 60;

double nowSeconds() {
    return platform::Clock::current().timeIntervalSince1970();
}

} // namespace

void BaseReadBookVC::viewDidLoad() {
    WithRXRequestViewController::viewDidLoad();
    // Comes early in loading, so the brightness found on opening the book is recorded before the
    // reader's own is applied.
    saveOutSideBrightnessThenChangeToReaders();
    if (const std::shared_ptr<Document> document = doc()) {
        // Gives the document the server ID stored for this user. The pull and push of progress
        // below refuse a document whose ID is less than 1.
        document->setServerID(
            RXDBManager::sharedInstance().docServerIDByDocID(document->documentID(), userPin()));
    }
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Ties a notification to a method that takes no arguments and drops the notification itself.
    // The bookmark change is registered separately below because its answer has to read the
    // notification's object.
    const auto observe = [&](const char* name, void (BaseReadBookVC::*answer)()) {
        center.addObserver(
            QString::fromLatin1(name), nullptr,
            [this, answer](const platform::Notification&) { (this->*answer)(); }, this);
    };
    using App = platform::Application;
    observe(App::kDidEnterBackgroundNotification, &BaseReadBookVC::onDidAppEnterBackground);
    observe(App::kDidBecomeActiveNotification, &BaseReadBookVC::onDidAppEnterForeground);
    observe(App::kWillTerminateNotification, &BaseReadBookVC::onWillAppTerminated);
    observe(App::kDidChangeStatusBarFrameNotification, &BaseReadBookVC::onDidChangeStatusBarFrame);
    observe(App::kWillResignActiveNotification, &BaseReadBookVC::willResignActive);
    center.addObserver(
        QString::fromUtf8(Chapter::kChapterBookmarksDidChangeNotification), nullptr,
        [this](const platform::Notification& notification) { onBookmarkDeletion(notification); },
        this);
    observeGiftMessages();
    observeBookmarkSync();
    setupTopNaviBarItems();
    changeableObjs()->push_back(VNThemeObj::target(view(), &platform::View::setBackgroundColor,
                                                   ReaderManager::ReaderColorKeyBackground));
}

void BaseReadBookVC::viewWillAppear(bool animated) {
    WithRXRequestViewController::viewWillAppear(animated);
    // With the bars hidden, the status bar left by the previous screen may not suit this one, so
    // prefersStatusBarHidden() has to be asked again.
    if (isBarsHidden()) {
        setNeedsStatusBarAppearanceUpdate();
    }
}

void BaseReadBookVC::viewDidAppear(bool animated) {
    WithRXRequestViewController::viewDidAppear(animated);
    ReaderManager::sharedManager().setIsReading(true);
    // The screen neither dims nor locks while a book is read.
    platform::Application::shared().setIdleTimerDisabled(true);
    // Started here and not in viewWillAppear(), because the clock runs only once the view is in a
    // window.
    startReadTimeScoreTimer();
}

void BaseReadBookVC::viewWillDisappear(bool animated) {
    cancelCurrentRequest();
    WithRXRequestViewController::viewWillDisappear(animated);
    // Closes the running stretch but keeps the total, so time read before and after a covering
    // screen adds up.
    endReadTimeScoreTimer();
}

// ---- Status bar ----

int BaseReadBookVC::shelfAnimationStep() const {
    return OpenBookDelegate::kStepReading;
}

// Tablets keep their status bar. On a phone it goes with the bars only while the cover is leaving
// or the book is being read. setBarsHidden() and prefersStatusBarHidden() both ask here, so the
// two cannot disagree about the rule.
bool BaseReadBookVC::statusBarHidesWithBars() const {
    const int step = shelfAnimationStep();
    return !platform::DeviceProfile::current().isPad() &&
           (step == OpenBookDelegate::kStepCoverLeaving || step == OpenBookDelegate::kStepReading);
}

// Follows the settled state of the bars, so the answer changes only at the end of their animation,
// when setBarsHidden() has it asked for again.
bool BaseReadBookVC::prefersStatusBarHidden() const {
    return isBarsHidden() && statusBarHidesWithBars();
}

// ---- Application life cycle ----

void BaseReadBookVC::willResignActive() {
    endReadTimeScoreTimer();
    // Other applications should not be left with the reader's brightness.
    // onDidAppEnterForeground() applies it again on the return.
    ReaderManager::sharedManager().restoreOutsideBrightness(false);
    // On a phone the bars come back when the application loses focus, unless the book is being
    // read aloud.
    if (!platform::DeviceProfile::current().isPad() &&
        !ShellManagers::shared().isOpenSpeechSynthesis()) {
        showBars();
    }
}

// Answers the application becoming active, so it also runs after a short interruption that never
// reached the background. It undoes what willResignActive() did to the clock and the brightness.
void BaseReadBookVC::onDidAppEnterForeground() {
    startReadTimeScoreTimer();
    // The brightness may have been changed outside in the meantime, so it is recorded anew before
    // the reader's value replaces it.
    saveOutSideBrightnessThenChangeToReaders();
    platform::Application::shared().setIdleTimerDisabled(true);
    if (const std::shared_ptr<BookModel> book = currentEbook()) {
        ShellManagers::shared().syncEbookNotes(*book, false);
    }
    // While a request is still under way, neither a new server ID nor the progress is asked for.
    if (!request()) {
        const std::shared_ptr<Document> document = doc();
        // A document needs a server ID before its progress can be pulled: with ID 0 one is
        // generated, with ID 15 the pull starts. A book without a document goes straight to the
        // pull.
        if (document && document->serverID() < 1) {
            generateServerID(document);
        } else {
            pullReadProgress();
        }
    }
    startToLogStatis();
}

// Stores the settings, the book being read, the position and the reading statistics. The callers
// end the session only afterwards, because endReadingSession() drops the statistics that are saved
// here.
void BaseReadBookVC::saveReading(bool upload) {
    ReaderManager::sharedManager().saveSettings();
    if (const std::shared_ptr<BookModel> book = currentEbook()) {
        RXDBManager::sharedInstance().saveCurrentReading(*book);
    }
    if (upload) {
        saveLocalProgressAndUpload();
    } else {
        saveLocalProgress();
    }
    saveReadStatisticToDB();
}

void BaseReadBookVC::onDidAppEnterBackground() {
    saveReading(true);
    endReadingSession();
}

void BaseReadBookVC::onWillAppTerminated() {
    // No time is left for the cloud.
    saveReading(false);
    endReadingSession();
}

void BaseReadBookVC::endReadingSession() {
    // The time away is no reading: the return starts a session of its own, and a quit (which
    // passes through the background first) finds nothing left to save again.
    setStatis(nullptr);
}

void BaseReadBookVC::onDidChangeStatusBarFrame() {
    resetBarsframe();
}

// ---- Cloud progress ----

void BaseReadBookVC::pullReadProgress() {
    const std::shared_ptr<BookModel> book = currentEbook();
    const std::shared_ptr<Document> document = doc();
    // The ID is tested only if there is a document, so a book without one can still be
    // synchronised.
    if (!book || !UserPinProvider::loggedIn() || (document && document->serverID() < 1)) {
        return;
    }
    ShellManagers::shared().startSyncWithSyneType(kSyncPullProgress, *book);
}

void BaseReadBookVC::pushProgress() {
    const std::shared_ptr<BookModel> book = currentEbook();
    const std::shared_ptr<Document> document = doc();
    if (!book || !UserPinProvider::loggedIn() || (document && document->serverID() < 1)) {
        return;
    }
    ShellManagers::shared().startSyncWithSyneType(kSyncPushProgress, *book);
}

void BaseReadBookVC::saveLocalProgressAndUpload() {
    // Nothing is sent unless the local save reports success.
    if (saveLocalProgress()) {
        pushProgress();
    }
}

// ---- Brightness ----

void BaseReadBookVC::saveOutSideBrightnessThenChangeToReaders() {
    ReaderManager& hub = ReaderManager::sharedManager();
    // Must come before the reader's brightness is applied, or the reader's own value would be
    // stored as the system's and later restored as such.
    hub.setSavedSystemBrightness(platform::Screen::mainScreen().brightness());
    hub.adaptToReaderBrightness();
}

// The change is relative to what the screen shows now, not to the stored setting, and is counted
// in shares of the full range: 0.1 adds a tenth.
void BaseReadBookVC::updateBrightness(double delta) {
    updateBrightnessTo(platform::Screen::mainScreen().brightness() + delta);
}

void BaseReadBookVC::updateBrightness(platform::Slider* sender) {
    updateBrightnessTo(sender->value());
}

// Both the slider and the drag end here. Setting a brightness by hand also stops the reader from
// using the system's.
void BaseReadBookVC::updateBrightnessTo(double value) {
    platform::Screen& screen = platform::Screen::mainScreen();
    screen.setBrightness(value);
    ReaderManager& hub = ReaderManager::sharedManager();
    hub.setUseSystemBrightness(false);
    // What the screen took (it keeps the brightness within its range) is what is stored.
    hub.settings().insert(QString::fromLatin1(ReaderManager::kReaderScreenBrightnessKey),
                          screen.brightness());
    hub.saveSettings();
}

// Returns 1 for a drag to the right, -1 for one to the left and 0 for neither. The drag must be
// more sideways than upright, and both distances together must exceed the threshold. A move of
// (60, -20) counts 80 and gives 1 if the threshold is below 80, while (20, 60) always gives 0.
int BaseReadBookVC::twoFingerDragPanel(const QPointF& translation) {
    const double dx = std::abs(translation.x());
    const double dy = std::abs(translation.y());
    if (dx <= dy || dx + dy <= kTwoFingerPanelDistance) {
        return 0;
    }
    return translation.x() > 0 ? 1 : -1;
}

void BaseReadBookVC::handleTwoFingerPanGesture(platform::PanGestureRecognizer* gesture) {
    platform::View* in = gesture->view();
    const QPointF translation = gesture->translationInView(in);
    switch (gesture->state()) {
    case platform::GestureRecognizer::State::Began:
        // The fingers have moved a little before the drag is recognised: that stretch counts
        // as the first step, so a drag brightens by its whole share of the height.
        tmpPanPositionY_ = 0;
        [[fallthrough]];
    case platform::GestureRecognizer::State::Changed:
        // Steps that are mainly sideways belong to the panels and leave the brightness alone. The
        // height test also keeps the division below from dividing by zero.
        if (std::abs(translation.x()) < std::abs(translation.y()) && in &&
            in->bounds().height() > 0) {
            // Dragging up brightens.
            updateBrightness((tmpPanPositionY_ - translation.y()) / in->bounds().height());
            tmpPanPositionY_ = translation.y();
        }
        break;
    case platform::GestureRecognizer::State::Ended:
        // The panels are decided only when the fingers lift, from the whole distance: right opens
        // the catalogue, left the notes. A cancelled drag opens neither.
        if (const int panel = twoFingerDragPanel(translation); panel > 0) {
            onTapCatalogBtn();
        } else if (panel < 0) {
            onTapNotesButton();
        }
        break;
    default:
        break;
    }
}

// ---- Reading time ----

qint64 BaseReadBookVC::readTimeBookID() const {
    if (const std::shared_ptr<Document> document = doc()) {
        // The server's ID is preferred, and the local one stands in while the document has none.
        // With neither a document nor a book the result is 0, which getReadTimeScore() turns away.
        return document->serverID() != 0 ? document->serverID() : document->documentID();
    }
    return currentEbook() ? currentEbook()->bookID() : 0;
}

void BaseReadBookVC::startReadTimeScoreTimer() {
    ShellManagers& managers = ShellManagers::shared();
    // The minutes needed for a score are asked for only while they are not known yet.
    if (managers.needReadTime() <= 0) {
        managers.getReadTimeForScore();
    }
    // A screen that is loaded but not in a window is not being read, so its clock stays still when
    // the application becomes active.
    if (isViewLoaded() && view()->window()) {
        readTimeStart_ = nowSeconds();
    }
}

void BaseReadBookVC::endReadTimeScoreTimer() {
    if (readTimeStart_ > 0) {
        readTimeTotal_ += nowSeconds() - readTimeStart_;
        // Marks the clock as stopped, so a second call adds nothing. A stretch from 1000 to 1090
        // adds 90 seconds once, even if losing focus and disappearing both end it.
        readTimeStart_ = -1;
    }
}

void BaseReadBookVC::getReadTimeScore() {
    // Closes the running stretch first, so the time up to this moment counts too. With 5 minutes
    // asked for, a total of 300 seconds is refused and 301 is accepted.
    endReadTimeScoreTimer();
    const qint64 id = readTimeBookID();
    const qint64 needReadTime = ShellManagers::shared().needReadTime();
    // The total must exceed the minutes asked for: exactly that long earns nothing.
    if (id == 0 || needReadTime < 1 || readTimeTotal_ <= double(needReadTime) * kSecondsPerMinute) {
        return;
    }
    // The claim outlives the screen, which closes now.
    platform::Clock::current().schedule(kReadTimeClaimDelayMs, [id, needReadTime] {
        // The login is checked when the delay is over, not when the claim is scheduled, so a user
        // who has logged out by then claims nothing.
        if (UserPinProvider::loggedIn()) {
            ShellManagers::shared().readTimeGetScoreWith(id, needReadTime);
        }
    });
}
