/*
 * Loads one community user's public profile and turns the reply into a table header, counter rows
 * and link rows. viewDidLoad builds the header and bar, and viewWillAppear starts the first load
 * through updateUserInfo. applyProfile then replaces the user, refills the value lists and
 * redraws. Loading and following share the single request slot of the base screen, so starting one
 * cancels the other, and a reply counts only while its request still holds that slot. Row taps go
 * through didSelectRow to an opener, and the openers for the app's own pages end in present.
 * Whether the page is the current user's own is settled once in the constructor, and the rows,
 * observers and header depend on it.
 */
#include "community/people/UserProfileSlideVC.h"

#include "account/AccountServices.h"
#include "account/LoginScreenNotifications.h"
#include "account/MeTabNotifications.h"
#include "account/UserManager.h"
#include "app/CommunityLinkPolicy.h"
#include "app/MainTabBarVCForiPhone.h"
#include "app/RXRightSlide.h"
#include "app/RXRightSlideChild.h"
#include "app/RemoteNotificationsManager.h"
#include "app/ScreenFactory.h"
#include "community/people/DetailedUserHeadView.h"
#include "community/people/HadReadBookListVC.h"
#include "community/people/NotesSortedByBookVC.h"
#include "community/people/RXUsersListVC.h"
#include "community/people/WisthReadBookListVC.h"
#include "data/RXUser.h"
#include "data/ServerValue.h"
#include "data/UserPinProvider.h"
#include "net/RXRequest.h"
#include "net/ServerAddresses.h"
#include "net/ServerReply.h"
#include "store/detail/BookDetailHeadView.h"
#include "ui/RXSimpleListCell.h"

#include "platform/components/BlockAlertView.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/Clock.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationItem.h"

#include <QtCore/QJsonDocument>

using platform::IndexPath;

namespace {

constexpr char kTweetsTitle[] = "随便说说";
constexpr char kReviewsTitle[] = "书评";
constexpr char kNotesTitle[] = "笔记";
constexpr char kFavouritesTitle[] = "收藏";
constexpr char kReadTitle[] = "已读";
constexpr char kWishTitle[] = "喜欢";
constexpr char kFavouritesPageTitle[] = "我的收藏";
constexpr char kFollowingTitle[] = "关注";
constexpr char kFansTitle[] = "粉丝";
constexpr char kSiteTitle[] = "网站";
constexpr char kEmailTitle[] = "邮箱";
constexpr char kSinaTitle[] = "新浪";
constexpr char kDoubanTitle[] = "豆瓣";
constexpr char kQQTitle[] = "腾讯";
constexpr char kUserTweetsPath[] = "/users/user_tweets";
constexpr char kReviewsPath[] = "/users/public_bookcomments";
constexpr char kFavouritesPath[] = "/favourites";
constexpr char kEntitiesKey[] = "entities";
constexpr char kMicroblogPath[] = "/u/";
constexpr char kBookCommunityPath[] = "/people/";
// These three names are matched as text with whoever posts them, so a name changed only here would
// silently stop the own page from reloading on that event.
constexpr char kNoteMineChanged[] = "QV_MSG_LIST_NEED_REFRESH_NOTE_MINE";
constexpr char kTweetFavoured[] = "QV_MSG_LIST_NEED_REFRESH_TWEET_FAVOURED";
constexpr char kTweetDeleted[] = "Did delete single tweet notification";
constexpr char kDeselectCall[] = "deselectRow";
constexpr char kLoginDialogCall[] = "loginDialog";
constexpr double kErrorHudSeconds = 1.0;
constexpr int kGrey = 242;

// The counters of the reply in row order; the favourites only on one's own page.
const char* const kTweetValueKeys[] = {"user_tweet_count", "book_comment_count",
                                       "notes_entities_count", "favourite_count"};
const char* const kBookValueKeys[] = {"read_books_count", "wish_books_count", "document_count"};

// The titles and messages hold Chinese text in UTF-8, so they have to pass through here;
// fromLatin1, which serves for the ASCII paths and names, would garble them.
QString profileText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool profileIsPad() {
    return platform::DeviceProfile::current().isPad();
}

double profileByIdiom(double phone, double tablet) {
    return profileIsPad() ? tablet : phone;
}

void showProfileError(const char* message) {
    platform::ProgressHud::showErrorWithStatus(profileText(message));
    platform::ProgressHud::dismissWithDelay(kErrorHudSeconds);
}

void postProfileNeedLogin() {
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
}

// An empty transparent view that lets touches through, for the gaps between the groups.
platform::View* profileGapView() {
    auto* view = new platform::View(QRectF());
    view->setBackgroundColor(Qt::transparent);
    view->setUserInteractionEnabled(false);
    return view;
}

} // namespace

// The user is shared with the caller, so the resets to -1 are seen by other holders of the same
// object too. They mark the counts as not known until a reply brings them.
UserProfileSlideVC::UserProfileSlideVC(std::shared_ptr<RXUser> user, QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Grouped, parent)
    , user_(std::move(user)) {
    setObjectName(QStringLiteral("UserProfileSlideVC"));
    if (user_) {
        user_->setBookReviewCount(-1);
        user_->setReadBookCount(-1);
        user_->setWishReadBookCount(-1);
        user_->setNoteCount(-1);
        user_->setFavCount(-1);
        user_->setBoughtBooksCount(-1);
        user_->setDocumentCount(-1);
        // Decided here and not worked out again when applyProfile swaps the user. The titles
        // below, the observers and the header were all chosen by it, so changing it later would
        // leave them out of step.
        isMyProfile_ = user_->userPin() == UserPinProvider::current();
    }
    titlesForTweetsSection_ = {profileText(kTweetsTitle), profileText(kReviewsTitle), profileText(kNotesTitle)};
    // The favourites title has to stay last: row 3 matches the fourth value key and the fourth
    // opener in didSelectRow. Another user's page has three titles, so that row does not exist
    // there.
    if (isMyProfile_) {
        titlesForTweetsSection_ << profileText(kFavouritesTitle);
    }
    titlesForBooksSection_ = {profileText(kReadTitle), profileText(kWishTitle)};
    setHidesBottomBarWhenPushed(true);
}

// The observers added in observeNotifications capture this page as a bare pointer, so they have to
// be gone before it is.
UserProfileSlideVC::~UserProfileSlideVC() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Life cycle ----

void UserProfileSlideVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    platform::TableView* table = tableView();
    table->setBackgroundColor(QColor(kGrey, kGrey, kGrey));
    // The order matters here. The cell class is registered first, then the flag lets
    // numberOfSections answer 5 instead of 0, and the reload makes the table ask again. Raising
    // the flag earlier could have the table dequeue a cell under an identifier it does not know
    // yet.
    table->registerCellClass<RXSimpleListCell>(QString::fromLatin1(kCellIdentifier));
    cellRegistered_ = true;
    table->reloadData();
    setTitle(profileText(kTitle));

    // One's own page on a tablet gets no header at all, so headView_ stays null there and each
    // later use tests it first.
    if (!(profileIsPad() && isMyProfile_)) {
        // The height without the bio, kept because applyProfile adds a fresh summary height to it.
        // On a phone with a summary 40 high, the header starts at 80 + 40 = 120.
        heightForInit_ = profileByIdiom(80, 160);
        const qreal width = view()->bounds().width();
        headView_ = new DetailedUserHeadView(
            QRectF(0, 0, width,
                   heightForInit_ + DetailedUserHeadView::heightForUserSummary(user_.get())),
            user_);
        headView_->vipImg()->setHidden(true);
        headView_->followerBtn()->addAction(
            [this](platform::Control*, platform::Event*) { onTapFollowerView(); },
            platform::Control::TouchUpInside);
        headView_->followingBtn()->addAction(
            [this](platform::Control*, platform::Event*) { onTapFollowingView(); },
            platform::Control::TouchUpInside);
        table->setTableHeaderView(headView_);
        headView_->updateUserHeadView();
    }

    // Only another user's page gets the message item and a working follow button. A right item
    // that is already in the bar is kept, with a fixed space between it and the new one.
    if (!isMyProfile_) {
        auto* message = new platform::BarButtonItem(
            profileText(kMessageItemTitle), platform::BarButtonItem::Style::Plain,
            [this](platform::BarButtonItem*) { onTapWriteMessageBtn(); }, navigationItem());
        platform::NavigationItem* item = navigationItem();
        if (platform::BarButtonItem* existing = item->rightBarButtonItem()) {
            item->setRightBarButtonItems(
                {existing, platform::BarButtonItem::fixedSpace(profileByIdiom(16, 24), item), message});
        } else {
            item->setRightBarButtonItem(message);
        }
        if (headView_) {
            headView_->followBtn()->addAction(
                [this](platform::Control*, platform::Event*) { onTapFollowBtn(); },
                platform::Control::TouchUpInside);
        }
    }
    observeNotifications();

    // The test runs when the delay of 300 ms is over, not when the view loads, so a login
    // completed in between suppresses the dialog. Without a key window there is nothing to show it
    // on, and it is dropped.
    platform::DelayedCalls::perform(
        this, QString::fromLatin1(kLoginDialogCall), kLoginDialogDelayMs, [this] {
            if (UserPinProvider::loggedIn() ||
                platform::Application::shared().keyWindow() == nullptr) {
                return;
            }
            auto* dialog = new platform::BlockAlertView(profileText(kLoginDialogTitle), QString());
            // The window owns the dialog and may keep it longer than this page lives, so the
            // cancel action holds the page weakly and does nothing once it is gone.
            QPointer<UserProfileSlideVC> weak(this);
            dialog->setCancelButtonWithTitle(profileText(kLoginLater), [weak] {
                if (weak) {
                    RXRightSlideChild::onTapBackItem(*weak);
                }
            });
            dialog->addButtonWithTitle(profileText(kLoginNow), [] { postProfileNeedLogin(); });
            dialog->show(); // the window owns it from here
        });
}

// The two kinds of page listen to different things. One's own page follows changes to the user's
// counters, and another user's page only waits for a cancelled login, on which it goes back.
void UserProfileSlideVC::observeNotifications() {
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const auto observe = [&](const QString& name, std::function<void()> action) {
        // Passing this page as the observer is what lets the destructor remove the whole set with
        // one call.
        center.addObserver(
            name, nullptr, [action](const platform::Notification&) { action(); }, this);
    };
    if (isMyProfile_) {
        observe(QString::fromLatin1(RemoteNotificationsManager::kDidUpdateTimelineNotification),
                [this] { setAddFollowerCount(AccountServices::shared().followerNotifCount()); });
        for (const char* name :
             {BookDetailHeadView::kNeedRefreshFocusedNotification, kTweetFavoured, kNoteMineChanged,
              QVMsgListNeedRefershProfile, kTweetDeleted}) {
            observe(QString::fromLatin1(name), [this] { updateUserInfo(); });
        }
        // Following or unfollowing somebody only raises a flag here. viewWillAppear clears it and
        // asks the header for new counts, so several changes made on pages above this one cost a
        // single request.
        for (const char* name : {kDidFollowUserNotification, kDidUnfollowUserNotification}) {
            observe(QString::fromLatin1(name), [this] { isNeedRefreshFollowing_ = true; });
        }
    } else {
        observe(QString::fromLatin1(profileIsPad() ? QVMSGCANCELLOGINFORIPAD : QVMSGCANCELLOGINFORiPhone),
                [this] { RXRightSlideChild::onTapBackItem(*this); });
    }
}

void UserProfileSlideVC::viewWillAppear(bool animated) {
    RightSlideTableViewController::viewWillAppear(animated);
    setAddFollowerCount(AccountServices::shared().followerNotifCount());
    const double now = platform::Clock::current().timeIntervalSince1970();
    // lastUpdate_ is written only at the end of applyProfile, so a failed or unusable reply leaves
    // the page due for another try the next time it appears. With a load at second 1000, appearing
    // at 2800 does not reload, since the difference is exactly 1800, but appearing at 2801 does.
    if (lastUpdate_ <= 0 || now - lastUpdate_ > kReloadAfterSeconds) {
        updateUserInfo();
    }
    if (isNeedRefreshFollowing_) {
        isNeedRefreshFollowing_ = false;
        if (headView_) {
            headView_->requestFollowsCount();
        }
    }
    platform::TableView* table = tableView();
    // A row can still be selected when the user comes back from the page it opened, so the
    // highlight is cleared on return as well as by the timer in didSelectRow.
    const IndexPath selected = table->indexPathForSelectedRow();
    if (selected.isValid()) {
        table->deselectRow(selected, animated);
    }
}

// ---- State ----

void UserProfileSlideVC::setFollowType(qint64 followType) {
    followType_ = followType;
    if (headView_) {
        headView_->setFollowType(followType);
    }
}

// The count is stored for either kind of page, because viewWillAppear calls this without asking
// whose page it is, but only one's own header shows it.
void UserProfileSlideVC::setAddFollowerCount(int count) {
    addFollowerCount_ = count;
    if (isMyProfile_ && headView_) {
        headView_->setNotificationCount(count);
    }
}

// Rows come in a fixed order: web site, e-mail, the other accounts in the order of the user's
// list, then QQ. Empty site and e-mail values give no row, and without a user the list is empty.
std::vector<UserProfileSlideVC::ContactRow> UserProfileSlideVC::contactsArray() const {
    std::vector<ContactRow> rows;
    if (!user_) {
        return rows;
    }
    if (!user_->blog().isEmpty()) {
        rows.push_back({profileText(kSiteTitle), user_->blog(), std::nullopt});
    }
    if (!user_->contactEmail().isEmpty()) {
        rows.push_back({profileText(kEmailTitle), user_->contactEmail(), std::nullopt});
    }
    // The QQ account is held back so that its row comes last wherever it stood in the list. If
    // there are several, the last one wins. For accounts sina, qq, douban the rows are sina,
    // douban, qq.
    std::optional<QVariantMap> qq;
    for (const QVariant& entry : user_->publicSocialAccounts()) {
        const QVariantMap account = entry.toMap();
        const QString source = ServerValue::toText(account.value(QStringLiteral("source")));
        const QString name = ServerValue::toText(account.value(QStringLiteral("name")));
        if (source == u"qq") {
            qq = account;
            continue;
        }
        // An account of another network still gets its row, but with an empty title.
        const QString title = source == u"sina"     ? profileText(kSinaTitle)
                              : source == u"douban" ? profileText(kDoubanTitle)
                                                    : QString();
        rows.push_back({title, name, account});
    }
    if (qq) {
        // The account is left out of this row on purpose of its behaviour: openContact opens
        // nothing for a row without one, unless it is the web site.
        rows.push_back(
            {profileText(kQQTitle), ServerValue::toText(qq->value(QStringLiteral("name"))), std::nullopt});
    }
    return rows;
}

// ---- Loading ----

void UserProfileSlideVC::updateUserInfo() {
    cancelCurrentRequest();
    if (!user_) {
        return;
    }
    auto sent = RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kPublicPath));
    // ID and pin are both sent when known. The nick name is a last resort for a user with neither:
    // ID 0, an empty pin and the nick name "Lin" send only nick_name=Lin.
    QVariantMap query;
    if (user_->userID() > 0) {
        query.insert(QStringLiteral("user_id"), user_->userID());
    }
    if (!user_->userPin().isEmpty()) {
        query.insert(QStringLiteral("name"), user_->userPin());
    }
    if (query.isEmpty() && !user_->nickName().isEmpty()) {
        query.insert(QStringLiteral("nick_name"), user_->nickName());
    }
    sent->setParameters(query);
    QPointer<UserProfileSlideVC> weak(this);
    // The blocks belong to the request, so a strong pointer to it inside them would keep it alive
    // in a circle. The weak one is enough to compare it with the current request, and a late
    // answer to a replaced request is ignored.
    std::weak_ptr<RXRequest> asked = sent;
    sent->setCompletionBlock([weak, asked](const QString& reply) {
        if (weak && weak->request() == asked.lock()) {
            weak->applyProfile(reply);
        }
    });
    sent->setFailBlock([weak, asked](const QString&, qint64 code) {
        if (!weak || weak->request() != asked.lock()) {
            return;
        }
        // A user who does not exist gets the error view, which stays until applyProfile hides it.
        // Other failures show a message that goes away after one second and leave the rows as they
        // were.
        if (code == kNoSuchUserCode) {
            weak->showErrViewWithDescription(profileText(kNoSuchUserText));
        } else {
            showProfileError(kLoadFailedText);
        }
        weak->setRequest(nullptr);
    });
    // The request has to take the slot before it starts, because the blocks drop an answer whose
    // request is not the current one.
    setRequest(sent);
    sent->start();
}

void UserProfileSlideVC::applyProfile(const QString& reply) {
    hideErrView();
    setRequest(nullptr);
    const QVariantMap fields = platform::Json::parse(reply.toUtf8()).value.toMap();
    const QVariant userValue = fields.value(QStringLiteral("user"));
    // Without a user map in the reply the page keeps its former user and counters, and lastUpdate_
    // is not moved, so this does not count as a load.
    if (userValue.typeId() != QMetaType::QVariantMap) {
        return;
    }
    const QVariantMap userDict = userValue.toMap();
    // A new object replaces the one the page was opened with; the caller's own pointer still
    // refers to the old one. The header is handed the new user further down.
    user_ = RXUser::initWithUserInfoDict(userDict);
    const QString pin = UserPinProvider::current();
    // The pin is compared only when somebody has one, since two empty pins would otherwise make a
    // visitor pass for a user without a pin. The ID is a second way to match and must be above 0
    // for the same reason.
    const bool isCurrent = (!pin.isEmpty() && user_->userPin() == pin) ||
                           (user_->userID() > 0 && user_->userID() == UserManager::currentUserID());
    // The own profile is also passed on to the shared user manager and saved as compact JSON, made
    // from the user part of the reply alone without the counters beside it.
    if (isCurrent) {
        UserManager::sharedUserManager().setRxUserInfo(user_);
        UserManager::saveRXUserInfoWithJsonStr(
            QString::fromUtf8(QJsonDocument::fromVariant(userDict).toJson(QJsonDocument::Compact)));
    }
    const auto count = [&](const char* key) {
        return ServerValue::toInt32(fields.value(QString::fromLatin1(key)));
    };
    user_->setFollowingCount(count("following_users_count"));
    user_->setFollowerCount(count("follower_users_count"));
    if (headView_ && user_->userPin() != pin) {
        headView_->updateFollowingCount(user_->followingCount(), user_->followerCount());
    }
    // Both lists are cleared before they are filled, as valueText finds a value by its row number
    // and a second load would otherwise append behind the old values.
    valuesForTweetsSection_.clear();
    for (const char* key : kTweetValueKeys) {
        valuesForTweetsSection_.append(count(key));
    }
    valuesForBooksSection_.clear();
    for (const char* key : kBookValueKeys) {
        valuesForBooksSection_.append(count(key));
    }
    if (!isMyProfile_) {
        const bool followedBy =
            ServerValue::toBool(fields.value(QStringLiteral("current_user_is_followed_by")));
        const bool following =
            ServerValue::toBool(fields.value(QStringLiteral("current_user_is_following")));
        // The value combines both directions: 0 for no relation, 1 when only they follow the
        // current user, 2 when only the current user follows them, 3 when both do. onTapFollowBtn
        // relies on 2 and 3 meaning that a tap unfollows.
        setFollowType(following ? (followedBy ? 3 : 2) : (followedBy ? 1 : 0));
    }
    if (headView_) {
        // The bio in the reply may be longer or shorter than the one known before, so the height
        // is worked out again. The header goes back to the table only after its frame has changed,
        // so that the table gets the new height.
        QRectF frame = headView_->frame();
        frame.setHeight(DetailedUserHeadView::heightForUserSummary(user_.get()) + heightForInit_);
        headView_->setFrame(frame);
        headView_->setUser(user_);
        tableView()->setTableHeaderView(headView_);
    }
    // The rows have to be read again after user_ is replaced, because the number of link rows
    // comes from the user and may have changed.
    tableView()->reloadData();
    lastUpdate_ = platform::Clock::current().timeIntervalSince1970();
}

bool UserProfileSlideVC::onErrorViewWillReload(ErrorView*) {
    updateUserInfo();
    return true;
}

// ---- Follow, message, counters ----

void UserProfileSlideVC::onTapFollowBtn() {
    if (!user_) {
        return;
    }
    if (!UserPinProvider::loggedIn()) {
        // A visitor is asked to log in and nothing is sent for them.
        showProfileError(kFollowLoginText);
        postProfileNeedLogin();
        return;
    }
    cancelCurrentRequest();
    // With type 1 the other user follows but is not followed back, so the tap still sends a
    // follow. The two paths also name their parameter differently, "id" for unfollowing and "ids"
    // for following.
    const bool unfollow = followType_ == 2 || followType_ == 3;
    auto sent = RXRequest::initWithMethod(
        RXRequest::POST, QString::fromLatin1(unfollow ? kUnfollowPath : kFollowPath));
    sent->setParameters(
        {{unfollow ? QStringLiteral("id") : QStringLiteral("ids"), user_->userID()}});
    QPointer<UserProfileSlideVC> weak(this);
    std::weak_ptr<RXRequest> asked = sent;
    sent->setCompletionBlock([weak, asked, unfollow](const QString&) {
        if (weak && weak->request() == asked.lock()) {
            weak->onFollowDone(unfollow, true);
        }
    });
    sent->setFailBlock([weak, asked, unfollow](const QString&, qint64) {
        if (weak && weak->request() == asked.lock()) {
            weak->onFollowDone(unfollow, false);
        }
    });
    setRequest(sent);
    if (headView_) {
        // Keeps a second tap from cancelling the request that is under way. onFollowDone starts a
        // reload after success and failure alike, and the setFollowType in applyProfile enables
        // the button again.
        headView_->followBtn()->setEnabled(false);
    }
    sent->start();
}

// The follow type is not changed here. The reload at the end fetches the relation from the server,
// so the button shows what the server holds even after a failure.
void UserProfileSlideVC::onFollowDone(bool unfollow, bool succeeded) {
    setRequest(nullptr);
    if (succeeded) {
        // Carries the ID of the user concerned for lists that show the relation. A page of the
        // current user's own that is still open takes it as the sign to refresh its following
        // count.
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(unfollow ? kDidUnfollowUserNotification
                                         : kDidFollowUserNotification),
            {},
            {{QString::fromLatin1(RXUsersListVC::kFollowingChangedUserIDKey), user_->userID()}});
    } else {
        showProfileError(unfollow ? kUnfollowFailedText : kFollowFailedText);
    }
    updateUserInfo();
}

void UserProfileSlideVC::onTapWriteMessageBtn() {
    if (!UserPinProvider::loggedIn()) {
        showProfileError(kMessageLoginText);
        postProfileNeedLogin();
        return;
    }
    present(ScreenFactory::shared().makeMessageDetailVC(user_));
}

void UserProfileSlideVC::onTapFollowingView() {
    openFollowList(false);
}

void UserProfileSlideVC::onTapFollowerView() {
    openFollowList(true);
}

// The factory is told whether the list is one's own, and the user's ID is added only if the page
// made is an RXUsersListVC. The title is set on whatever page comes back.
void UserProfileSlideVC::openFollowList(bool fans) {
    if (!user_) {
        return;
    }
    AccountServices& services = AccountServices::shared();
    auto list = fans ? services.makeRXFansUserListVC(isMyProfile_)
                     : services.makeRXFollowingUsersListVC(isMyProfile_);
    if (!list) {
        return;
    }
    list->setTitle(profileText(fans ? kFansTitle : kFollowingTitle));
    if (auto* users = dynamic_cast<RXUsersListVC*>(list.get())) {
        users->setExtraParams({{QStringLiteral("user_id"), user_->userID()}});
    }
    present(std::move(list));
}

// ---- Rows ----

void UserProfileSlideVC::present(std::unique_ptr<platform::ViewController> page) {
    if (!page) {
        return;
    }
    RXRightSlideChild::setSlideParentVC(*page, RXRightSlideChild::slideParentVC(*this));
    if (navigationController()) {
        RXRightSlide::revealSlideVC(*this, page.release());
    } else if (platform::ViewController* parent = RXRightSlideChild::slideParentVC(*this)) {
        RXRightSlide::revealSlideVC(*parent, page.release());
    }
}

void UserProfileSlideVC::openAllUserTweets() {
    present(ScreenFactory::shared().makeRightSlideTweetsVC(QString::fromLatin1(kUserTweetsPath),
                                                           QString::fromLatin1(kUserTweetsPath),
                                                           profileText(kTweetsTitle), user_));
}

void UserProfileSlideVC::openUserBookReviewTweets() {
    present(ScreenFactory::shared().makeRightSlideTweetsVC(QString::fromLatin1(kReviewsPath),
                                                           QString::fromLatin1(kReviewsPath),
                                                           profileText(kReviewsTitle), user_));
}

void UserProfileSlideVC::openUserPublicNoteTweets() {
    present(std::make_unique<NotesSortedByBookVC>(user_));
}

void UserProfileSlideVC::openMineFavTweets() {
    present(ScreenFactory::shared().makeMineFavVC(
        QString::fromLatin1(kFavouritesPath), QString::fromLatin1(kFavouritesPath),
        profileText(kFavouritesPageTitle), QString::fromLatin1(kEntitiesKey)));
}

void UserProfileSlideVC::openUserHadReadBooks() {
    present(std::make_unique<HadReadBookListVC>(user_));
}

void UserProfileSlideVC::openUserWishReadBooks() {
    present(std::make_unique<WisthReadBookListVC>(user_));
}

// An address for which the link rules give an empty URL opens nothing, and no message is shown.
void UserProfileSlideVC::openInWebView(const QString& address) {
    const QUrl url = CommunityLinkPolicy::siteURL(address);
    if (!url.isEmpty()) {
        onHyperLinkPressed(url);
    }
}

// Only three kinds of row lead anywhere: the web site, sina and douban. E-mail and QQ rows carry
// no account and end at the first return.
void UserProfileSlideVC::openContact(const ContactRow& row) {
    if (!row.social) {
        if (row.title == profileText(kSiteTitle)) {
            openInWebView(row.detail);
        }
        return;
    }
    const QString source = ServerValue::toText(row.social->value(QStringLiteral("source")));
    const QString uid = ServerValue::toText(row.social->value(QStringLiteral("uid")));
    if (uid.isEmpty()) {
        return;
    }
    // The ID comes from the server and becomes part of a path, so characters such as "/" or "?"
    // have to be escaped or they would change the address. A douban ID "a/b" gives
    // "/people/a%2Fb/".
    const QString escaped = QString::fromLatin1(QUrl::toPercentEncoding(uid));
    if (source == u"sina") {
        openInWebView(ServerAddresses::microblogProfiles() + QLatin1String(kMicroblogPath) +
                      escaped);
    } else if (source == u"douban") {
        openInWebView(ServerAddresses::bookCommunityProfiles() + QLatin1String(kBookCommunityPath) +
                      escaped + u'/');
    }
}

// Until the first reply both lists are empty, so the rows already stand there with their titles
// and no number. A section other than the posts is read as the books, so link rows must not be
// asked for here.
QString UserProfileSlideVC::valueText(int section, int row) const {
    const QVariantList& values =
        section == kTweetsSection ? valuesForTweetsSection_ : valuesForBooksSection_;
    return row < values.size() ? values.at(row).toString() : QString();
}

int UserProfileSlideVC::numberOfSections(platform::TableView*) {
    // The base screen lays its table out as it makes it, before the rows' cell is registered.
    return cellRegistered_ ? 5 : 0;
}

// Sections 0 and 1 fall to the default and have no rows. The link count is taken from the same
// list that cellForRow and didSelectRow build, which keeps row numbers and contacts in step.
int UserProfileSlideVC::numberOfRows(platform::TableView*, int section) {
    if (!user_) {
        return 0;
    }
    switch (section) {
    case kTweetsSection:
        return int(titlesForTweetsSection_.size());
    case kBooksSection:
        return int(titlesForBooksSection_.size());
    case kLinksSection:
        return int(contactsArray().size());
    default:
        return 0;
    }
}

platform::TableViewCell* UserProfileSlideVC::cellForRow(platform::TableView* tableView,
                                                        const IndexPath& indexPath) {
    // The cast holds because RXSimpleListCell is the class viewDidLoad registered under this
    // identifier; registering another class there means changing this line too.
    auto* cell = static_cast<RXSimpleListCell*>(
        tableView->dequeueReusableCell(QString::fromLatin1(kCellIdentifier), indexPath));
    const int section = indexPath.section();
    const int row = indexPath.row();
    const int rows = numberOfRows(tableView, section);
    if (section == kLinksSection) {
        const std::vector<ContactRow> contacts = contactsArray();
        cell->textLabel()->setText(contacts.at(row).title);
        cell->detailTextLabel()->setText(contacts.at(row).detail);
    } else {
        const QStringList& titles =
            section == kTweetsSection ? titlesForTweetsSection_ : titlesForBooksSection_;
        cell->textLabel()->setText(titles.at(row));
        cell->detailTextLabel()->setText(valueText(section, row));
    }
    // First row 1, last row 4, rows between 2. The first test wins, so a group with a single row
    // gets 1.
    cell->setCellPosition(row == 0 ? 1 : row == rows - 1 ? 4 : 2);
    const bool arrow = !profileIsPad() || RXRightSlideChild::slideParentVC(*this) != nullptr;
    cell->setAccessoryType(arrow ? platform::TableViewCell::AccessoryType::DisclosureIndicator
                                 : platform::TableViewCell::AccessoryType::None);
    cell->adjustCSStyleWithVC(this);
    return cell;
}

std::optional<qreal> UserProfileSlideVC::heightForRow(platform::TableView*, const IndexPath&) {
    return profileByIdiom(44, 48);
}

std::optional<qreal> UserProfileSlideVC::heightForHeader(platform::TableView*, int section) {
    // Only section 0 has a header, which makes the gap above the first group. The gaps after the
    // groups come from the footers of sections 2 to 4, so the two empty sections add no further
    // space.
    return section == 0 ? profileByIdiom(32, 48) : 0.0;
}

std::optional<qreal> UserProfileSlideVC::heightForFooter(platform::TableView*, int section) {
    return section >= kTweetsSection ? profileByIdiom(32, 48) : 0.0;
}

platform::View* UserProfileSlideVC::viewForHeader(platform::TableView*, int) {
    return profileGapView();
}

platform::View* UserProfileSlideVC::viewForFooter(platform::TableView*, int) {
    return profileGapView();
}

void UserProfileSlideVC::didSelectRow(platform::TableView* tableView, const IndexPath& indexPath) {
    // The table may be gone when the delayed call runs, for instance if the page was closed
    // meanwhile, so it is held weakly.
    QPointer<platform::TableView> table(tableView);
    platform::DelayedCalls::perform(this, QString::fromLatin1(kDeselectCall), kDeselectDelayMs,
                                    [table, indexPath] {
                                        if (table) {
                                            table->deselectRow(indexPath, true);
                                        }
                                    });
    const int row = indexPath.row();
    switch (indexPath.section()) {
    case kTweetsSection: {
        // The openers stand in the order of the titles. The test is against the titles and not the
        // array: on another user's page there are three, so row 3 cannot reach the favourites,
        // which belong to the current user.
        const std::function<void()> openers[] = {
            [this] { openAllUserTweets(); }, [this] { openUserBookReviewTweets(); },
            [this] { openUserPublicNoteTweets(); }, [this] { openMineFavTweets(); }};
        if (row < titlesForTweetsSection_.size()) {
            openers[row]();
        }
        break;
    }
    case kBooksSection:
        if (row == 0) {
            openUserHadReadBooks();
        } else if (row == 1) {
            openUserWishReadBooks();
        }
        break;
    case kLinksSection: {
        // The list is built again for the tap and the row checked against it, because at() throws
        // when the row is out of range.
        const std::vector<ContactRow> contacts = contactsArray();
        if (row < int(contacts.size())) {
            openContact(contacts.at(row));
        }
        break;
    }
    default:
        break;
    }
}
