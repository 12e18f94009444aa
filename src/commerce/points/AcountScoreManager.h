#pragma once
// The app-wide points manager, made once at launch right after the account manager. After
// every login it claims the login points, checks whether today's sign-in is open, reads the
// reading time that earns points and fetches the unread-message flags. It owns the shelf's
// round "签到" button and runs the sign-in with its result dialog and reward target; it claims
// the points for reading time, reviews, notes and shares; it keeps the four unread flags fresh
// with a 300 s poll; it invites a visitor to log in; and it remembers which kind of share is
// under way so that the share's result claims the right points. Main thread, except that the
// day's sign-in check and the poll step start on global queues.

#include "src/net/QVBaseDAO.h"

#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class PersonScoreDAO;
class QVSignGetScoreModel;
class UnreadMessageSyncDAO;

namespace platform {
class Button;
class Timer;
class ViewController;
} // namespace platform

// Posted after every sign-in result: with {"signGetScoreFail": 1} after a failure, without user
// information after a success.
inline constexpr char QVMsgListNeedRefershScore[] = "QVMsgListNeedRefershScore";

class AcountScoreManager : private DAODelegate {
public:
    static constexpr char kSignGetScoreFailKey[] = "signGetScoreFail";
    static constexpr char kAddSignViewNotification[] = "addSignView";
    // The user default of the day of the last sign-in decision ("%@-canSignKey" with the pin).
    static constexpr char kCanSignKeyFormat[] = "%@-canSignKey";
    // The user default that marks a send-a-book order as shared.
    static constexpr char kSendOrderKeyFormat[] = "isSendOrder_id_%lld";

    static constexpr char kCheckAndSaveLoginScoreFunction[] = "checkAndSaveLoginScore";
    static constexpr char kCheckSignScoreFunction[] = "checkSignScore";
    static constexpr char kSignGetScoreFunction[] = "signGetScore";
    static constexpr char kReadGetTimeFunction[] = "readGetTime";
    static constexpr char kGetUnreadFunction[] = "getUnread";
    // The server's code for "today's sign-in is not open".
    static constexpr qint64 kSignClosedCode = 55;

    // The sign-in's origin: the shelf's button, the community discover entry, the points page.
    enum SignOrigin : qint64 { kShelfOrigin = 2, kCommunityOrigin = 3, kScorePageOrigin = 4 };
    // The share under way.
    enum ShareType : quint64 {
        kOrdinaryShare = 0,
        kBorrowShare = 1,
        kSendBookShare = 2,
        kNoScoreShare = 3
    };
    // Kinds of unread messages (detailType).
    enum UnreadType : qint64 {
        kReadCardUnread = 1,
        kScoreUnread = 3,
        kBuyBorrowUnread = 4,
        kSendBookUnread = 5
    };

    static constexpr qint64 kPollIntervalMs = 300'000;
    static constexpr qint64 kSignButtonLifeMs = 180'000;
    static constexpr qint64 kSignButtonFadeMs = 2'000;
    static constexpr qint64 kInvitationDelayMs = 1'000;

    // The shared instance, made on first use; it observes every login from then on.
    static AcountScoreManager& sharedInstance();
    // Whether the shared instance was made (questions asked before launch made it answer
    // "no" without making it).
    static bool exists();
    // Drops the shared instance (tests); the next sharedInstance() makes a fresh one.
    static void resetSharedInstance();
    ~AcountScoreManager() override;
    AcountScoreManager(const AcountScoreManager&) = delete;
    AcountScoreManager& operator=(const AcountScoreManager&) = delete;

    // ---- The daily sign-in ----
    bool canSign() const { return canSign_; }
    // Stores today as the day of the decision (only a check's outcome does), then opens or
    // closes the sign-in: open shows the button and posts "addSignView", the button fading out
    // 180 s later while canSign stays; closed removes the button.
    void setCanSign(bool canSign);
    // The round sign button, made on first use; dropped when the sign-in closes.
    platform::Button* signBtn();
    platform::Button* existingSignBtn() const;
    // Asks the server whether today's sign-in is open, at most once per calendar day per user
    // (a check that failed for another reason than code 55 is asked again next time).
    void checkTodayCanSignIfNeeded();
    // The daily sign-in from `origin` (2, 3 or 4).
    void signGetScoreWith(qint64 origin);
    // A successful sign-in reply of the sign-in from `origin`: closes today's sign-in, keeps
    // the points, streak result and reward target, and shows the result as the origin asks.
    void signGetScoreSucceeded(qint64 origin, const QVariantMap& reply);
    // The last sign-in's origin, points, consecutive-sign-in result and reward target.
    qint64 type() const { return type_; }
    qint64 getScore() const { return getScore_; }
    const QVariantMap& signSuccessionResult() const { return signSuccessionResult_; }
    const std::shared_ptr<QVSignGetScoreModel>& scoreMsgModel() const { return scoreMsgModel_; }
    // Opens what a reward target names (the slide panel from the shelf for origin 2, else from
    // the community timeline).
    void openRewardTarget(const QVSignGetScoreModel& target, qint64 origin);

    // ---- Claims ----
    void checkAndSaveLoginScore();
    // Minutes of reading that earn points; 0 until the server answered.
    qint64 needReadTime() const { return needReadTime_; }
    void getReadTimeForScore();
    void readTimeGetScoreWith(qint64 bookId, qint64 readTime);
    void commentGetScoreWith(qint64 bookId);
    void notesGetScoreWith(qint64 bookId);
    void shareGetScore();
    void shareBorrowGetScoreWithEbookId(qint64 ebookId);

    // ---- Unread messages ----
    // Fetches the flags, then restarts the 300 s poll.
    void getUnreadMessage();
    // One poll step: stops the poll when nobody is logged in, does nothing while a book is
    // read, else fetches the flags and reloads the community counts.
    void fetchAllUnreadMessages(platform::Timer* timer);
    // Marks one kind (1, 3, 4 or 5) read on the server; the flag clears on its success.
    void updateUnreadMessageWithType(qint64 type);
    bool hasReadCardUnreadMessage() const { return hasReadCardUnreadMessage_; }
    bool hasScoreUnreadMessage() const { return hasScoreUnreadMessage_; }
    bool hasUserBuyBorrowUnreadMessage() const { return hasUserBuyBorrowUnreadMessage_; }
    bool hasSendBookUnreadMessage() const { return hasSendBookUnreadMessage_; }
    // The poll timer; null before the first fetch and after a poll found nobody logged in.
    platform::Timer* observeTimer() const { return observeTimer_.get(); }

    // ---- The login invitation ----
    // 1 s later, for a visitor only: the invitation dialog, and the sign-in opens.
    void showLoginGetScore();

    // ---- Share state ----
    quint64 shareTpye() const { return shareTpye_; }
    void setShareTpye(quint64 shareTpye) { shareTpye_ = shareTpye; }
    qint64 shareBookId() const { return shareBookId_; }
    void setShareBookId(qint64 bookId) { shareBookId_ = bookId; }
    qint64 sentOrderId() const { return sentOrderId_; }
    void setSentOrderId(qint64 orderId) { sentOrderId_ = orderId; }
    qint64 tTime() const { return tTime_; }
    void setTTime(qint64 tTime) { tTime_ = tTime; }
    // Whether the send-a-book order was shared ("isSendOrder_id_%lld").
    static bool isSendOrderShared(qint64 orderId);

    // ---- One-shot requests of the "me" page ----
    bool isGoSee() const { return isGoSee_; }
    void setIsGoSee(bool isGoSee) { isGoSee_ = isGoSee; }
    bool isGoSeeOrder() const { return isGoSeeOrder_; }
    void setIsGoSeeOrder(bool isGoSeeOrder) { isGoSeeOrder_ = isGoSeeOrder; }

    PersonScoreDAO& personScoreDao() const { return *personScoreDao_; }
    UnreadMessageSyncDAO& unreadMessageSyncDao() const { return *unreadMessageSyncDao_; }

private:
    AcountScoreManager();

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // After each login: close the sign-in (no date stored), start the post-login sync, claim
    // the login points, check the sign-in, read the reading time, fetch the unread flags.
    void userLoginSuccess();
    // The user default of the current pin's day of decision.
    static QString canSignKey();
    void checkSign();
    void restartPollTimer();
    void setSignBtnEnabled(bool enabled);
    void dropSignBtn();
    void applyCanSign(bool canSign);
    void showSignResult(const QString& message, const QString& buttonTitle,
                        std::function<void()> action);

    struct Observers;
    std::unique_ptr<Observers> observers_;
    // Holds the sign button while it is in no view.
    std::unique_ptr<QObject> keeper_;
    std::unique_ptr<PersonScoreDAO> personScoreDao_;
    std::unique_ptr<UnreadMessageSyncDAO> unreadMessageSyncDao_;
    std::shared_ptr<platform::Timer> observeTimer_;
    std::shared_ptr<platform::Timer> fadeTimer_;
    QPointer<platform::Button> signBtn_;
    bool canSign_ = false;
    // A day's check is on its way (set and cleared on the main thread).
    bool checking_ = false;
    qint64 needReadTime_ = 0;
    bool hasReadCardUnreadMessage_ = false;
    bool hasScoreUnreadMessage_ = false;
    bool hasUserBuyBorrowUnreadMessage_ = false;
    bool hasSendBookUnreadMessage_ = false;
    bool isGoSee_ = false;
    bool isGoSeeOrder_ = false;
    quint64 shareTpye_ = kOrdinaryShare;
    qint64 shareBookId_ = 0;
    qint64 sentOrderId_ = 0;
    qint64 tTime_ = 0;
    qint64 type_ = 0;
    qint64 getScore_ = 0;
    QVariantMap signSuccessionResult_;
    std::shared_ptr<QVSignGetScoreModel> scoreMsgModel_;
};
