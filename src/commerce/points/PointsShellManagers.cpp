/*
 * Answers the app shell's manager calls by passing them to two shared managers. Calls for the gift
 * manager first ask whether it exists and fall back to a quiet default, so asking too early does
 * not create it. Calls for the points manager go straight to sharedInstance(). This class keeps no
 * state of its own, so what callers read is the managers' current answer.
 */
#include "src/commerce/points/PointsShellManagers.h"

#include "src/commerce/gifts/GiftManager.h"
#include "src/commerce/points/AcountScoreManager.h"
#include "src/store/BannerActivityDAO.h"

#include "platform/views/Button.h"

void PointsShellManagers::installIntoApp() {
    ShellManagers::install(std::make_shared<PointsShellManagers>());
}

void PointsShellManagers::createAcountScoreManager() {
    // The returned reference is dropped; what counts is that the instance exists afterwards, which
    // PersonScoreDAO checks before it asks for unread messages.
    AcountScoreManager::sharedInstance();
}

void PointsShellManagers::createGiftManager() {
    // Once this has run, the gift calls below reach the manager instead of giving their defaults.
    GiftManager::sharedInstance();
}

// ---- Gift manager: "no answer" until launch made it ----

int PointsShellManagers::versionType() const {
    // Before the manager exists the answer is 0, which a caller cannot tell apart from a manager
    // that answers 0 itself.
    return GiftManager::hasSharedInstance() ? GiftManager::sharedInstance().versionType() : 0;
}

bool PointsShellManagers::needShowGiftBagView() const {
    return GiftManager::hasSharedInstance() && GiftManager::sharedInstance().needShowGiftBagView();
}

void PointsShellManagers::showGiftBagView() {
    if (GiftManager::hasSharedInstance()) {
        GiftManager::sharedInstance().showGiftBagView();
    }
}

bool PointsShellManagers::isNeedShowSendBooks() const {
    if (!GiftManager::hasSharedInstance()) {
        return false;
    }
    // The manager may have no activity check to offer; a null pointer counts as nothing to show.
    const BannerActivityDAO* check = GiftManager::sharedInstance().bannerActivityDAO();
    return check && check->isNeedShowSendBooks();
}

// ---- Points manager ----

void PointsShellManagers::showLoginGetScore() {
    AcountScoreManager::sharedInstance().showLoginGetScore();
}

void PointsShellManagers::setSignBtnHidden(bool hidden) {
    // Works on a button that is already there. Without one the call does nothing, and the wish is
    // not remembered here for a button made later, so it has to be repeated then.
    if (platform::Button* button = AcountScoreManager::sharedInstance().existingSignBtn()) {
        button->setHidden(hidden);
    }
}

bool PointsShellManagers::canSign() const {
    return AcountScoreManager::sharedInstance().canSign();
}

platform::View* PointsShellManagers::signBtn() const {
    return AcountScoreManager::sharedInstance().signBtn();
}

void PointsShellManagers::checkTodayCanSignIfNeeded() {
    AcountScoreManager::sharedInstance().checkTodayCanSignIfNeeded();
}

bool PointsShellManagers::hasReadCardUnreadMessage() const {
    return AcountScoreManager::sharedInstance().hasReadCardUnreadMessage();
}

bool PointsShellManagers::hasScoreUnreadMessage() const {
    return AcountScoreManager::sharedInstance().hasScoreUnreadMessage();
}

bool PointsShellManagers::hasUserBuyBorrowUnreadMessage() const {
    return AcountScoreManager::sharedInstance().hasUserBuyBorrowUnreadMessage();
}

bool PointsShellManagers::hasSendBookUnreadMessage() const {
    return AcountScoreManager::sharedInstance().hasSendBookUnreadMessage();
}

qint64 PointsShellManagers::needReadTime() const {
    return AcountScoreManager::sharedInstance().needReadTime();
}

void PointsShellManagers::getReadTimeForScore() {
    AcountScoreManager::sharedInstance().getReadTimeForScore();
}

void PointsShellManagers::readTimeGetScoreWith(qint64 bookId, qint64 needReadTime) {
    // Both arguments are qint64, so the compiler does not notice a swap: the book comes first,
    // then the reading time.
    AcountScoreManager::sharedInstance().readTimeGetScoreWith(bookId, needReadTime);
}

void PointsShellManagers::fetchAllUnreadMessages() {
    // The shell's call has no argument to hand on, so null fills the manager's parameter.
    AcountScoreManager::sharedInstance().fetchAllUnreadMessages(nullptr);
}

void PointsShellManagers::notesGetScoreWith(qint64 bookId) {
    AcountScoreManager::sharedInstance().notesGetScoreWith(bookId);
}

void PointsShellManagers::commentGetScoreWith(qint64 bookId) {
    AcountScoreManager::sharedInstance().commentGetScoreWith(bookId);
}

void PointsShellManagers::setShareTpye(int shareType) {
    // The cast to unsigned keeps values from 0 upwards as they are, but a negative one wraps: -1
    // becomes 18446744073709551615.
    AcountScoreManager::sharedInstance().setShareTpye(quint64(shareType));
}

int PointsShellManagers::shareTpye() const {
    // Narrowed to int: values up to 2147483647 come through unchanged, larger ones do not fit.
    return int(AcountScoreManager::sharedInstance().shareTpye());
}

qint64 PointsShellManagers::shareBookId() const {
    return AcountScoreManager::sharedInstance().shareBookId();
}

qint64 PointsShellManagers::sentOrderId() const {
    return AcountScoreManager::sharedInstance().sentOrderId();
}

void PointsShellManagers::shareGetScore() {
    AcountScoreManager::sharedInstance().shareGetScore();
}

void PointsShellManagers::shareBorrowGetScoreWithEbookId(qint64 bookId) {
    AcountScoreManager::sharedInstance().shareBorrowGetScoreWithEbookId(bookId);
}
