#include "src/commerce/points/AcountScoreManager.h"

#include "src/account/AccountServices.h"
#include "src/account/MeTabNotifications.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/commerce/points/PersonScoreDAO.h"
#include "src/commerce/points/PointsValues.h"
#include "src/commerce/points/QVSignGetScoreModel.h"
#include "src/community/messages/UnReadMessageModel.h"
#include "src/community/messages/UnreadMessageSyncDAO.h"
#include "src/controller/bookshelf/BookshelfSyncManager.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ServerReply.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"
#include "src/util/PrintfFormat.h"
#include "src/util/QEBConstants.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"

#include <QtCore/QObject>

namespace scoremanager {

using pointsvalues::integerOf;
using pointsvalues::valueOf;

constexpr char kGetScoreKey[] = "getScore";
constexpr char kReadTimeKey[] = "read_time";
constexpr char kUnreadMessageKey[] = "unreadMessage";
constexpr char kLoginScoreFormat[] = "恭喜您，登录Quiva账户获得%@积分";
constexpr char kScoreEvent[] = "积分";
constexpr char kLoginLabel[] = "获取积分_登陆获取";
constexpr char kInvitationTitle[] = "感谢您下载Quiva阅读，新用户登录领取积分,可兑换Zest卡";
constexpr char kInvitationCancel[] = "以后再说";
constexpr char kInvitationDone[] = "注册登录";
constexpr double kHudSeconds = 1;

// What a successful claim shows, and the analytics label it records (none for the last).
struct ClaimText {
    const char* functionId;
    const char* hud;
    const char* label;
};
constexpr ClaimText kClaimTexts[] = {
    {PersonScoreDAO::kCommentGetScoreFunction, "恭喜您，添加书评获得%@积分", "获取积分_写书评获取"},
    {PersonScoreDAO::kNotesGetScoreFunction, "恭喜您，添加笔记获得%@积分", "获取积分_做笔记获取"},
    {PersonScoreDAO::kReadTimeGetScoreFunction, "恭喜您，阅读达到时长获得%@积分",
     "获取积分_登陆获取"},
    {PersonScoreDAO::kShareGetScoreFunction, "恭喜您，分享获得%@积分", "获取积分_分享获取"},
    {PersonScoreDAO::kBuyBorrowShareGetScoreFunction, "恭喜您，分享借阅获得%@积分", nullptr},
};

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void post(const char* name, const QVariantMap& userInfo = {}) {
    platform::NotificationCenter::defaultCenter().post(text(name), {}, userInfo);
}

void recordScoreEvent(const char* label) {
    platform::AnalyticsClient::eventsAndPages().event(text(kScoreEvent), text(label));
}

std::unique_ptr<AcountScoreManager>& instance() {
    static std::unique_ptr<AcountScoreManager> manager;
    return manager;
}

} // namespace scoremanager

struct AcountScoreManager::Observers {
    std::shared_ptr<platform::NotificationCenter::ObserverToken> login;
};

AcountScoreManager& AcountScoreManager::sharedInstance() {
    auto& manager = scoremanager::instance();
    if (!manager) {
        manager.reset(new AcountScoreManager());
        AcountScoreManager* self = manager.get();
        manager->observers_->login = platform::NotificationCenter::defaultCenter().addObserver(
            scoremanager::text(QVMsgUserLoginSuccess), nullptr,
            [self](const platform::Notification&) { self->userLoginSuccess(); });
    }
    return *manager;
}

bool AcountScoreManager::exists() {
    return scoremanager::instance() != nullptr;
}

void AcountScoreManager::resetSharedInstance() {
    scoremanager::instance().reset();
}

AcountScoreManager::AcountScoreManager()
    : observers_(std::make_unique<Observers>())
    , keeper_(std::make_unique<QObject>())
    , personScoreDao_(std::make_unique<PersonScoreDAO>())
    , unreadMessageSyncDao_(std::make_unique<UnreadMessageSyncDAO>()) {
    personScoreDao_->setDelegate(this);
    unreadMessageSyncDao_->setDelegate(this);
}

AcountScoreManager::~AcountScoreManager() {
    observers_.reset();
    personScoreDao_->setDelegate(nullptr);
    unreadMessageSyncDao_->setDelegate(nullptr);
    if (observeTimer_) {
        observeTimer_->invalidate();
    }
    if (fadeTimer_) {
        fadeTimer_->invalidate();
    }
    dropSignBtn();
}

// ---- Login ----

void AcountScoreManager::userLoginSuccess() {
    // Closed until the server says otherwise; no day is stored, so the check below decides.
    applyCanSign(false);
    BookshelfSyncManager::sharedInstance().syncBookMarks();
    checkAndSaveLoginScore();
    checkSign();
    getReadTimeForScore();
    getUnreadMessage();
}

void AcountScoreManager::checkAndSaveLoginScore() {
    ZODOdevAPIClient::defaultClient().POST(
        scoremanager::text(kCheckAndSaveLoginScoreFunction), {},
        [](const QVariant& reply) {
            const QVariant score = scoremanager::valueOf(reply.toMap(), scoremanager::kGetScoreKey);
            RXExtention::showSuccessWithStatusDuration(
                PrintfFormat::format(scoremanager::kLoginScoreFormat, {score.toString()}),
                scoremanager::kHudSeconds);
            scoremanager::recordScoreEvent(scoremanager::kLoginLabel);
        },
        {});
}

// ---- Reading time and claims ----

void AcountScoreManager::getReadTimeForScore() {
    ZODOdevAPIClient::defaultClient().POST(
        scoremanager::text(kReadGetTimeFunction), {},
        [this, alive = QPointer<QObject>(keeper_.get())](const QVariant& reply) {
            if (alive) {
                needReadTime_ = scoremanager::integerOf(
                    scoremanager::valueOf(reply.toMap(), scoremanager::kReadTimeKey));
            }
        },
        {});
}

void AcountScoreManager::readTimeGetScoreWith(qint64 bookId, qint64 readTime) {
    personScoreDao_->readTimeGetScoreReloadData();
    personScoreDao_->setBookID(bookId);
    personScoreDao_->setReadTime(readTime);
    personScoreDao_->readTimeGetScore();
}

void AcountScoreManager::commentGetScoreWith(qint64 bookId) {
    personScoreDao_->commentGetScoreReloadData();
    personScoreDao_->setBookID(bookId);
    personScoreDao_->commentGetScore();
}

void AcountScoreManager::notesGetScoreWith(qint64 bookId) {
    personScoreDao_->notesGetScoreReloadData();
    personScoreDao_->setBookID(bookId);
    personScoreDao_->notesGetScore();
}

void AcountScoreManager::shareGetScore() {
    personScoreDao_->shareGetScoreReloadData();
    personScoreDao_->shareGetScore();
}

void AcountScoreManager::shareBorrowGetScoreWithEbookId(qint64 ebookId) {
    personScoreDao_->shareBorrowGetScoreReloadData();
    personScoreDao_->shareBorrowGetScoreWithEbookId(ebookId);
}

bool AcountScoreManager::isSendOrderShared(qint64 orderId) {
    return platform::UserDefaults::standard().boolForKey(
        PrintfFormat::format(kSendOrderKeyFormat, {orderId}));
}

void AcountScoreManager::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    const QVariantMap info = userInfo.value_or(QVariantMap());
    const QString functionId =
        info.value(scoremanager::text(PersonScoreDAO::kFunctionIdKey)).toString();
    if (&dao == unreadMessageSyncDao_.get()) {
        if (functionId != QLatin1String(UnreadMessageSyncDAO::kUpdateUnreadFunction) ||
            scoremanager::integerOf(
                info.value(scoremanager::text(UnreadMessageSyncDAO::kCodeKey))) != 0) {
            return;
        }
        switch (scoremanager::integerOf(
            info.value(scoremanager::text(UnreadMessageSyncDAO::kDetailTypeKey)))) {
        case kReadCardUnread:
            hasReadCardUnreadMessage_ = false;
            break;
        case kScoreUnread:
            hasScoreUnreadMessage_ = false;
            break;
        case kBuyBorrowUnread:
            hasUserBuyBorrowUnreadMessage_ = false;
            break;
        case kSendBookUnread:
            hasSendBookUnreadMessage_ = false;
            break;
        default:
            return;
        }
        scoremanager::post(RemoteNotificationsManager::kDidUpdateTimelineNotification);
        return;
    }
    for (const scoremanager::ClaimText& claim : scoremanager::kClaimTexts) {
        if (functionId != QLatin1String(claim.functionId)) {
            continue;
        }
        const QString score =
            info.value(scoremanager::text(PersonScoreDAO::kGetScoreKey)).toString();
        RXExtention::showSuccessWithStatusDuration(PrintfFormat::format(claim.hud, {score}),
                                                   scoremanager::kHudSeconds);
        if (claim.label) {
            scoremanager::recordScoreEvent(claim.label);
        }
        return;
    }
}

void AcountScoreManager::didFailDAO(QVBaseDAO&, const QVariantMap&) {}

// ---- Unread messages ----

void AcountScoreManager::getUnreadMessage() {
    ZODOdevAPIClient::defaultClient().POST(
        scoremanager::text(kGetUnreadFunction), {},
        [this, alive = QPointer<QObject>(keeper_.get())](const QVariant& reply) {
            if (!alive) {
                return;
            }
            hasReadCardUnreadMessage_ = false;
            hasScoreUnreadMessage_ = false;
            hasUserBuyBorrowUnreadMessage_ = false;
            hasSendBookUnreadMessage_ = false;
            for (const QVariant& entry :
                 scoremanager::valueOf(reply.toMap(), scoremanager::kUnreadMessageKey).toList()) {
                switch (UnReadMessageModel(entry.toMap()).detailType()) {
                case kReadCardUnread:
                    hasReadCardUnreadMessage_ = true;
                    break;
                case kScoreUnread:
                    hasScoreUnreadMessage_ = true;
                    break;
                case kBuyBorrowUnread:
                    hasUserBuyBorrowUnreadMessage_ = true;
                    break;
                case kSendBookUnread:
                    hasSendBookUnreadMessage_ = true;
                    break;
                default:
                    break;
                }
            }
            if (hasReadCardUnreadMessage_) {
                scoremanager::post(QVMsgUserChangeZestCard);
            }
            scoremanager::post(RemoteNotificationsManager::kDidUpdateTimelineNotification);
            restartPollTimer();
        },
        [this, alive = QPointer<QObject>(keeper_.get())](const NetError&, const QVariant&) {
            if (alive) {
                restartPollTimer();
            }
        });
}

void AcountScoreManager::restartPollTimer() {
    if (observeTimer_) {
        observeTimer_->invalidate();
    }
    observeTimer_ = platform::Timer::scheduled(
        kPollIntervalMs, true, [this](platform::Timer& timer) { fetchAllUnreadMessages(&timer); },
        keeper_.get());
}

void AcountScoreManager::fetchAllUnreadMessages(platform::Timer*) {
    if (!UserPinProvider::loggedIn()) {
        // Polling stops until the next fetch (the next login asks for one).
        if (observeTimer_) {
            observeTimer_->invalidate();
            observeTimer_.reset();
        }
        return;
    }
    QPointer<QObject> alive = keeper_.get();
    platform::DispatchQueue::global(platform::DispatchQueue::Priority::Background)
        ->async([this, alive] {
            // A book open in the reader is left undisturbed.
            if (ReaderManager::sharedManager().isReading()) {
                return;
            }
            platform::DispatchQueue::main()->async([this, alive] {
                if (!alive) {
                    return;
                }
                getUnreadMessage();
                AccountServices::shared().updateTimelineNotification();
            });
        });
}

void AcountScoreManager::updateUnreadMessageWithType(qint64 type) {
    unreadMessageSyncDao_->updateUnreadMessageWithType(type);
}

// ---- The invitation ----

void AcountScoreManager::showLoginGetScore() {
    QPointer<QObject> alive = keeper_.get();
    platform::DispatchQueue::after(
        kInvitationDelayMs, platform::DispatchQueue::main(), [this, alive] {
            if (!alive || !UserPinProvider::current().isEmpty()) {
                return;
            }
            QVBaseToastView::toastViewOptionWithTitle(
                scoremanager::text(scoremanager::kInvitationTitle),
                QVToastButtonItem{scoremanager::text(scoremanager::kInvitationCancel), {}},
                QVToastButtonItem{scoremanager::text(scoremanager::kInvitationDone),
                                  [] { scoremanager::post(QVMsgUserNeedLogin); }})
                ->show();
            // The visitor sees the sign button on the shelf all the same.
            setCanSign(true);
        });
}
