/*
 * Builds the personal page: a profile header above a grouped table whose rows open the account's
 * other screens, with a two-row version for a visitor. A tag computed from section and row
 * identifies a row and drives its content, login check, analytics label and target. Answers from
 * the session, the card DAO and the balance and follow-count requests land in members such as
 * user_, days_ and balance_, then go into a visible cell or show after a reload. A phone pushes
 * the target; an iPad moves one shared highlight view onto the row and passes the target to
 * delegate_. There needSelectCellTag_ must be set before the reload, because cellForRow selects
 * the row carrying it.
 */
#include "src/account/UserProfileViewController.h"

#include "src/account/AccountNotifications.h"
#include "src/account/AccountScreenFactory.h"
#include "src/account/AccountServices.h"
#include "src/account/EditProfileViewController.h"
#include "src/account/MeTabNotifications.h"
#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/app/AppManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/QVSplitViewControllerDelegate.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/app/ToB_ThemeImage.h"
#include "src/community/people/ButtonWithComment.h"
#include "src/community/people/DetailedUserHeadView.h"
#include "src/community/people/UserHeadView.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerReply.h"
#include "src/settings/SwitchAccountCell.h"
#include "src/subscription/PersonZestCardDAO.h"
#include "src/subscription/ZestReadCardModel.h"
#include "src/ui/MsgCountIndicator.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RXExtention.h"
#include "src/ui/RXSimpleListCell.h"
#include "src/ui/SelectedViewCell.h"
#include "src/ui/TitleCell.h"
#include "src/util/ObjectForKeyReturnNil.h"
#include "src/util/QEBConstants.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/Clock.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

#include <QtCore/QDateTime>

#include <cmath>

namespace {

// Titles, details and event labels of the rows.
constexpr char kFollowingTitle[] = "关注";
constexpr char kFansTitle[] = "粉丝";
constexpr char kExperienceTitle[] = "阅历";
constexpr char kScoreTitle[] = "积分";
constexpr char kScoreDetail[] = "签到领积分";
constexpr char kHomeTitle[] = "个人主页";
constexpr char kHomeDetail[] = "我的书评、笔记、收藏";
constexpr char kBoughtTitle[] = "已购";
constexpr char kZestTitle[] = "Zest";
constexpr char kZestCardTitle[] = "Zest卡";
// Filled by zestCardDetail, which leaves the whole text out when less than one day remains.
constexpr char kZestCardDetailFormat[] = "还有 %1 天到期";
constexpr char kOrderTitle[] = "订单";
constexpr char kWalletTitle[] = "钱包";
constexpr char kWalletDetailFormat[] = "%1Kora币";
constexpr char kDraftsTitle[] = "草稿箱";
constexpr char kFeedbackTitle[] = "意见反馈";
constexpr char kLoginTitle[] = "登录或注册";
constexpr char kNoNickName[] = "用户昵称";
// Both service titles have to begin with kCustomerServiceName: the grey hours part is cut out by
// that name's length, so a different beginning would colour the wrong characters.
constexpr char kPadServiceTitle[] = "在线Tamtam客服(时间9:00-18:00)";
constexpr char kPhoneServiceTitle[] = "在线Tamtam客服(服务时间 9:00 - 18:00)";
constexpr char kServiceIcon[] = "KK_icon_kolkol";
constexpr char kSwitchToPersonal[] = "切换到个人版";
constexpr char kSwitchToTeam[] = "切换到团队版";
constexpr char kListCellIdentifierFormat[] = "RXSimpleListCell+%1";
constexpr char kTitleCellIdentifier[] = "iBTitleCell";
constexpr char kEventName[] = "个人中心_子模块";
constexpr char kPageEvents[] = "个人中心";
constexpr char kPageViews[] = "个人中心(我)_iOS";
constexpr char kSettingEvent[] = "设置页面_PV";
constexpr char kMessageCenterEvent[] = "通知页面_PV";
constexpr char kNoticeImage[] = "Btn_Bar_Notifiction";
constexpr char kSettingImage[] = "Btn_Bar_Setting";
constexpr char kCardDateFormat[] = "yyyy-MM-dd";
// Stands between the first and last day of a card's useDura, as in "2024-01-01至2024-03-31"; the
// part behind it is read as the expiry date.
constexpr char kCardDateSeparator[] = "至";
constexpr char kConnectionFailureKey[] = "A connection failure occurred";
constexpr char kFollowingsPath[] = "/follows/followings";
constexpr char kFollowersPath[] = "/follows/followers";

const QColor kPageGrey(242, 242, 242);
const QColor kHintGrey(165, 165, 165);
const QColor kSelectedIconGrey(252, 252, 252);

constexpr int kCampusRole = 1020;
constexpr qint64 kUserInfoDelayMs = 300;
constexpr qreal kDotSide = 5;
constexpr qreal kDotY = 18;
constexpr double kHudSeconds = 1;

// The values are not free to choose: tagOf computes them from the table position, so 232 is
// section 3, row 2. Inserting or moving a row means changing these numbers together with
// numberOfRows and the switches over the tag.
enum Tag : int {
    TagFollowing = 210,
    TagFans = 211,
    TagExperience = 220,
    TagScore = 221,
    TagHome = 222,
    TagBought = 230,
    TagZest = 231,
    TagZestCard = 232,
    TagOrder = 233,
    TagWallet = 234,
    TagDrafts = 240,
    TagService = 241,
    TagFeedback = 242,
    TagSwitchEdition = 250,
    TagTeamEndTime = 251,
    TagLogin = 260,
    TagLoggedOutWallet = 261,
};

// Place of a row within its section, passed to setCellPosition. Only is First and Last combined (1
// + 4 = 5), so a single row counts as both ends.
enum Position : int { First = 1, Middle = 2, Last = 4, Only = 5 };

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// The session as the app sees it: the account manager installs itself as the provider.
bool loggedIn() {
    return UserPinProvider::loggedIn();
}

bool customerServiceOn() {
    return AppManager::sharedManager().iSOpenCustomerService();
}

bool isCompanyVersion() {
    const auto team = AppManager::sharedManager().teamInfo();
    return team && team->isCompanyVersion();
}

// Section 4, row 1 gives 200 + 40 + 1 = 241. Callers that need the position back compute tag / 10
// - 20 and tag % 10, which works while a section has at most ten rows.
int tagOf(const platform::IndexPath& indexPath) {
    return 200 + 10 * indexPath.section() + indexPath.row();
}

// Tag 241 is the feedback row while customer service is off.
bool isFeedbackTag(int tag) {
    // With customer service off, section 4 has two rows, so feedback moves up from 242 to 241.
    return tag == TagFeedback || (tag == TagService && !customerServiceOn());
}

// Together with isFeedbackTag this settles what 241 means at this moment. Code that branches on a
// tag asks these two before its switch, since a case label cannot depend on a setting that changes
// at run time.
bool isServiceTag(int tag) {
    return tag == TagService && customerServiceOn();
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The event label a row's target sends ("" for none).
QString eventLabelOf(int tag) {
    if (isServiceTag(tag)) {
        return QStringLiteral("Tamtam客服_PV");
    }
    if (isFeedbackTag(tag)) {
        return QStringLiteral("意见反馈_PV");
    }
    // Rows without a case, such as the drafts and the login row, fall to the empty label, and
    // didSelectRowAtIndexPath then sends no event.
    switch (tag) {
    case TagFollowing:
        return QStringLiteral("关注_PV");
    case TagFans:
        return QStringLiteral("粉丝_PV");
    case TagExperience:
        return QStringLiteral("阅历_PV");
    case TagScore:
        return QStringLiteral("积分_PV");
    case TagHome:
        return QStringLiteral("我的主页_PV");
    case TagBought:
        return QStringLiteral("个人中心_我的已购_PV");
    case TagZest:
        return QStringLiteral("个人中心_我的Zest_PV");
    case TagZestCard:
        return QStringLiteral("Zest卡_PV");
    case TagOrder:
        return QStringLiteral("个人中心_订单_PV");
    case TagWallet:
    case TagLoggedOutWallet:
        return QStringLiteral("钱包_PV");
    default:
        return QString();
    }
}

// The rows that only a logged-in user may open (all of section 4 among them).
bool needsLogin(int tag) {
    // Integer division makes 240 to 249 match, so a row added to section 4 needs a login without
    // further change. Following, fans, the rows of section 2 and the wallet pass without one.
    return tag / 10 == 24 || tag == TagBought || tag == TagZest || tag == TagZestCard ||
           tag == TagOrder;
}

void sendEvent(const QString& label) {
    platform::AnalyticsClient::eventsAndPages().event(text(kEventName), label);
}

void postNeedLogin() {
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
}

int positionOf(int row, int rows) {
    // Has to come before the test for row 0, which would call a lone row First. With three rows
    // the results are First, Middle, Last.
    if (rows == 1) {
        return Only;
    }
    return row == 0 ? First : (row == rows - 1 ? Last : Middle);
}

QString localizedOrEmpty(const QString& key) {
    const platform::LocalizedStrings& table = platform::LocalizedStrings::mainTable();
    // The table is asked first whether it has the key, so a missing translation yields an empty
    // text here, whatever the lookup itself would answer.
    return table.contains(key) ? table.localizedString(key) : QString();
}

// Surrounding blanks are tolerated, but the rest must match the format completely: "2024-03-05 "
// parses, while "2024-03-05 10:00" gives an invalid date. Callers test isValid().
QDate dateOf(const QString& value) {
    return QDate::fromString(value.trimmed(), QString::fromLatin1(kCardDateFormat));
}

} // namespace

UserProfileViewController::UserProfileViewController()
    : WithRXRequestTableViewController(platform::TableView::Style::Grouped)
    , zestReadDAO_(std::make_unique<PersonZestCardDAO>()) {
    // The block gets the screen as its argument and captures nothing, so it can be stored without
    // holding a pointer of its own.
    QEBThemeColor::qeb_updateColorWithBlock<UserProfileViewController>(
        this, [](UserProfileViewController* screen) {
            MainTabBarVCForiPhone::applyTabItem(screen, MainTabBarVCForiPhone::MeTab);
        });
    user_ = UserManager::sharedUserManager().rxUserInfo();
    // The DAO keeps a plain pointer to this screen, which the destructor takes back. From here on
    // its answers can arrive before the view is loaded, hence the isViewLoaded checks in
    // didFinishDAO and reloadTable.
    zestReadDAO_->setDelegate(this);
}

UserProfileViewController::~UserProfileViewController() {
    // The notification handlers capture this without a guard, so they have to be gone before any
    // member is torn down.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    zestReadDAO_->setDelegate(nullptr);
    if (requestFollowCount_) {
        requestFollowCount_->cancel();
    }
    if (request()) {
        request()->cancel();
    }
    // The icons wander between cells. One that sits in a view is deleted with that view; one that
    // is detached at this moment has no owner left and is deleted here. Deleting an attached icon
    // as well would interfere with the view that still holds it.
    for (platform::View* icon : {static_cast<platform::View*>(kk_icon_view_.data()),
                                 static_cast<platform::View*>(kk_icon_selected_view_.data())}) {
        if (icon && !icon->superview()) {
            delete icon;
        }
    }
}

QString UserProfileViewController::userPin() const {
    return UserPinProvider::current();
}

// ---- Start-up and appearance ----

void UserProfileViewController::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    platform::TableView* table = tableView();
    table->setDataSource(this);
    table->setDelegate(this);
    setTitleFromUser();
    // Tests for a null nickname, whereas setTitleFromUser tests for an empty one: an empty but
    // non-null name gets the default title and keeps the left item.
    if (!loggedIn() || !user_ || user_->nickName().isNull()) {
        removeLeftBarItem();
    }
    table->setBackgroundView(nullptr);
    view()->setBackgroundColor(kPageGrey);
    table->setBackgroundColor(kPageGrey);

    if (isPad()) {
        // The master column is two fifths of the screen after margins: a width of 1024 gives (1024
        // - 64) * 2 / 5 = 384. The height is the summary's own height plus a fixed 160.
        const qreal screenWidth = platform::DeviceProfile::current().screenBounds().width();
        detailHeadView_ = new DetailedUserHeadView(
            QRectF(0, 0, (screenWidth - 64) * 2 / 5,
                   DetailedUserHeadView::heightForUserSummary(user_.get()) + 112 + 48),
            user_);
        detailHeadView_->setDelegate(this);
        // On the iPad the follow counts are the rows of section 1, so the header's two buttons
        // would show the same thing twice.
        detailHeadView_->followerBtn()->setHidden(true);
        detailHeadView_->followingBtn()->setHidden(true);
        detailHeadView_->updateUserHeadView();
        table->setTableHeaderView(detailHeadView_);
        const qreal appWidth = platform::DeviceProfile::current().applicationFrame().width();
        // One overlay serves the whole table: selectCell moves it onto the chosen cell and copies
        // that cell's texts into it. Its height of 48 matches heightForRow on the iPad.
        selectedView_ = new SelectedViewCell(QRectF(0, 0, (appWidth - 44) * 2 / 5, 48));
        // Parked in the table until a row takes it, so that it goes with the screen.
        selectedView_->setHidden(true);
        table->addSubview(selectedView_);
        AccountServices& services = AccountServices::shared();
        // Another screen may have asked for the score or order page before this one existed. The
        // flag is cleared as soon as it is taken, so that one request selects one time; a visitor
        // has neither row and gets no selection.
        if (services.isGoSee()) {
            needSelectCellTag_ = loggedIn() ? TagScore : kNoSelectionTag;
            services.setIsGoSee(false);
        } else if (services.isGoSeeOrder()) {
            needSelectCellTag_ = loggedIn() ? TagOrder : kNoSelectionTag;
            services.setIsGoSeeOrder(false);
        } else {
            // Without a request the iPad opens on the user's home page, so the detail side is not
            // left empty for a logged-in user.
            needSelectCellTag_ = loggedIn() ? TagHome : kNoSelectionTag;
        }
        table->setShowsVerticalScrollIndicator(false);
    } else {
        headView_ = new UserHeadView(QRectF(0, 0, view()->bounds().width(), 80), user_);
        table->setTableHeaderView(headView_);
        headView_->setDelegate(this);
        // The two buttons exist as actions on the phone alone, where numberOfRows gives section 1
        // no rows and the header is the way to the follow lists.
        headView_->followerBtn()->addAction(
            [this](platform::Control*, platform::Event*) { onTapFollowerView(); },
            platform::Control::TouchUpInside);
        headView_->followingBtn()->addAction(
            [this](platform::Control*, platform::Event*) { onTapFollowingView(); },
            platform::Control::TouchUpInside);
        setupTopBarItems();
    }

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Registers a handler that does not need the notification itself. The last argument, this, is
    // the owner by which the destructor removes the observers; the balance change is registered
    // separately because its handler reads the posted value.
    const auto on = [&](const char* name, std::function<void()> handler) {
        center.addObserver(
            QString::fromLatin1(name), nullptr,
            [handler = std::move(handler)](const platform::Notification&) { handler(); }, this);
    };
    on(QVMsgUserLoginSuccess, [this] { onDidLogin(); });
    on(QVMsgUserChangeUserInfoLogined, [this] { onUserInfoUpdate(); });
    on(QVMsgUserChangeUserisKreLineUser, [this] { onUserInfoUpdate(); });
    on(QVMsgListNeedRefershProfile, [this] { onUserInfoUpdate(); });
    on(QVMsgCustomerServiceTypeChange, [this] { reloadTable(); });
    center.addObserver(
        QString::fromLatin1(QV_MSG_USER_CHANGE_BALANCE), nullptr,
        [this](const platform::Notification& notification) { changeAccountBalance(notification); },
        this);
    on(QVMsgUserChangeZestCard, [this] { changeZestCardList(); });
    on(RemoteNotificationsManager::kDidUpdateTimelineNotification, [this] { noticeRefresh(); });
    on(kDidFollowUserNotification, [this] { onDidFollowingsChanged(); });
    on(kDidUnfollowUserNotification, [this] { onDidFollowingsChanged(); });

    // user_ was read in the constructor, and the manager replaces the profile object rather than
    // changing it when a newer one arrives. This delayed pass picks up a replacement made in the
    // meantime.
    platform::DelayedCalls::perform(this, QStringLiteral("onUserInfoUpdate"), kUserInfoDelayMs,
                                    [this] { onUserInfoUpdate(); });
}

void UserProfileViewController::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    // A phone has no lasting selection, so the pending request is of use on the iPad only.
    if (isPad()) {
        takeGoSeeRequest();
    }
}

void UserProfileViewController::takeGoSeeRequest() {
    AccountServices& services = AccountServices::shared();
    // Records the tag and nothing more. The row is selected when cellForRow next builds it, for
    // instance at the reload that follows the balance reply. The score request is looked at first;
    // an order request set at the same time stays for the next call.
    if (services.isGoSee()) {
        needSelectCellTag_ = loggedIn() ? TagScore : kNoSelectionTag;
        services.setIsGoSee(false);
    } else if (services.isGoSeeOrder()) {
        needSelectCellTag_ = loggedIn() ? TagOrder : kNoSelectionTag;
        services.setIsGoSeeOrder(false);
    }
}

void UserProfileViewController::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    // On the iPad this already asks for the follow counts, so a second request from
    // loadPersonCenterData is dropped by the guard in requestFollowsCount.
    noticeRefresh();
    loadPersonCenterData();
    AccountServices::shared().refreshTransactions();
    // Both analytics clients time the page under their own name; viewDidDisappear ends them with
    // the same two names, and a name changed in one place has to change in the other.
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(text(kPageEvents));
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageViews));
}

void UserProfileViewController::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::eventsAndPages().endLogPageView(text(kPageEvents));
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageViews));
}

void UserProfileViewController::setTitleFromUser() {
    // The stored profile outlives a logout: a visitor never sees the last account's name.
    const bool named = loggedIn() && user_ && !user_->nickName().isEmpty();
    setNavigationTitle(named ? user_->nickName() : text(kNoNickName));
}

void UserProfileViewController::setNavigationTitle(const QString& title) {
    // Only the bar's title: the tab keeps its own ("我" or "我的").
    navigationItem()->setTitle(title);
}

void UserProfileViewController::removeLeftBarItem() {
    navigationItem()->setLeftBarButtonItem(nullptr);
}

void UserProfileViewController::showNoticeItem() {
    // The item is created by setupTopBarItems, which runs on the phone only. The test lets
    // onDidLogin call this on both devices; on the iPad nothing happens.
    if (noticeItem_) {
        noticeItem_->setEnabled(true);
        navigationItem()->setLeftBarButtonItem(noticeItem_);
    }
}

void UserProfileViewController::reloadTable() {
    // DAO answers can come in from the constructor onwards, so a reload asked for before the view
    // is loaded is dropped. Nothing is lost, as the first build of the cells reads the same
    // members.
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

void UserProfileViewController::setupTopBarItems() {
    noticeItem_ = new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { openMessageCenter(); }, QString(),
        QString::fromLatin1(kNoticeImage));
    // The item leaves the bar for a visitor and returns after a login. Making it a child of the
    // screen ties its life to the screen and not to its place in the bar.
    noticeItem_->setParent(this);
    if (!noticeIndicator_) {
        platform::Button* custom = noticeItem_->customView();
        // Half of the 5-point dot hangs over the button's right edge: with a button 30 wide it
        // covers 27.5 to 32.5.
        noticeIndicator_ =
            new MsgCountIndicator(QRectF(custom->bounds().width() - 2.5, 0, kDotSide, kDotSide));
        // Otherwise the dot would swallow taps meant for the button beneath it.
        noticeIndicator_->setUserInteractionEnabled(false);
        custom->addSubview(noticeIndicator_);
    }
    if (loggedIn()) {
        showNoticeItem();
    }
    auto* setting = new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { onTapSettingBtn(); }, QString(),
        QString::fromLatin1(kSettingImage));
    navigationItem()->setRightBarButtonItem(setting);
}

// ---- Data ----

void UserProfileViewController::loadPersonCenterData() {
    // Runs on each appearance, so a session that ended while the screen was covered is noticed
    // here: the last user's name and the notice item go, and no request is sent for a visitor.
    if (!loggedIn()) {
        setNavigationTitle(text(kNoNickName));
        removeLeftBarItem();
        return;
    }
    zestReadDAO_->reloadData();
    zestReadDAO_->requestZestCardsDatas();
    updateWallet();
    if (isNeedRefreshFollowing_) {
        // Cleared before the request goes out. A failed count request is therefore not repeated
        // through this flag until the next follow or unfollow sets it again.
        isNeedRefreshFollowing_ = false;
        if (isPad()) {
            requestFollowsCount();
        } else if (headView_) {
            headView_->requestFollowsCount();
        }
    }
}

void UserProfileViewController::updateWallet() {
    // Both blocks below empty the slot when they finish, so a request with this resource still in
    // it is one under way. Without that reset the balance could never be asked for a second time.
    if (request() && request()->resource() == QLatin1String(kPayRulesResource)) {
        return; // one balance request at a time
    }
    // The screen has a single slot for its current request; whatever else occupies it is cancelled
    // before the slot is overwritten.
    cancelCurrentRequest();
    auto payRules =
        RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kPayRulesResource));
    setRequest(payRules);
    QVariantMap params{{QStringLiteral("rule_type"), 2}};
    const QString pin = UserPinProvider::current();
    // The server needs to know whose balance is meant: the account's pin, or the device id when
    // there is no pin.
    if (pin.isEmpty()) {
        params.insert(QStringLiteral("device_id"), ZODOdevUtils::uuid());
    } else {
        params.insert(QStringLiteral("qv_user_name"), pin);
    }
    // Merged last, so where specialParams carries a key set above, its value wins.
    params.insert(ZODOdevUtils::specialParams());
    payRules->setParameters(params);
    // The request holds the blocks and may answer after the screen is closed. The guarded pointer
    // turns null by then and the blocks return at once.
    QPointer<UserProfileViewController> weak(this);
    payRules->setFailBlock([weak](const QString& message, qint64) {
        if (!weak) {
            return;
        }
        if (!message.isEmpty()) {
            RXExtention::showErrorWithStatusDuration(message, kHudSeconds);
        }
        // Kept as the last statement: giving up the slot may destroy the request that owns this
        // running block, and weak along with it.
        weak->setRequest(nullptr);
    });
    payRules->setCompletionBlock([weak](const QString& reply) {
        if (!weak) {
            return;
        }
        const QVariantMap rules = platform::Json::parseObject(reply.toUtf8()).value;
        AccountServices::shared().handleRXPayRules(rules);
        weak->balance_ =
            ObjectForKeyReturnNil::objectForKeyDefaultZero(rules, QStringLiteral("balance"))
                .toDouble();
        // The wallet row formats balance_ when its cell is built, so a reload is what brings the
        // new amount on screen. On the iPad the same reload also builds, and so selects, a row
        // still waiting in needSelectCellTag_.
        weak->reloadTable();
        weak->setRequest(nullptr);
    });
    payRules->start();
}

void UserProfileViewController::requestFollowsCount() {
    // The reply carries counts for the current account. If user_ still belongs to another pin,
    // they would be written into the wrong person's profile, so nothing is asked until the profile
    // matches.
    if (!user_ || user_->userPin() != UserPinProvider::current() || !loggedIn()) {
        return;
    }
    // The two blocks below reset the member, so a request for this resource found here has not
    // finished yet and its answer will serve the present caller too.
    if (requestFollowCount_ &&
        (requestFollowCount_->isRunning() ||
         requestFollowCount_->resource() == QLatin1String(kFollowNumberResource))) {
        return;
    }
    if (requestFollowCount_) {
        requestFollowCount_->cancel();
    }
    requestFollowCount_ =
        RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kFollowNumberResource));
    QPointer<UserProfileViewController> weak(this);
    requestFollowCount_->setFailBlock([weak](const QString&, qint64) {
        if (weak) {
            weak->requestFollowCount_.reset();
        }
    });
    requestFollowCount_->setCompletionBlock([weak](const QString& reply) {
        if (!weak) {
            return;
        }
        const QVariantMap counts = platform::Json::parseObject(reply.toUtf8()).value;
        // A reply without these keys, or with unreadable values, counts as 0.
        const int following = counts.value(QStringLiteral("following_count")).toInt();
        const int followers = counts.value(QStringLiteral("follower_count")).toInt();
        if (weak->user_) {
            weak->user_->setFollowingCount(following);
            weak->user_->setFollowerCount(followers);
        }
        platform::TableView* table = weak->tableView();
        const std::pair<int, int> rows[] = {{TagFollowing, following}, {TagFans, followers}};
        for (const auto& [tag, count] : rows) {
            // Writes into the cells that exist instead of reloading. On the iPad a reload would
            // build the selected row again, and with it repeat the selection and replace the
            // detail controller. The position is computed back from the tag: 211 becomes section
            // 1, row 1.
            auto* cell = qobject_cast<RXSimpleListCell*>(
                table->cellForRow(platform::IndexPath(tag / 10 - 20, tag % 10)));
            if (!cell) {
                continue;
            }
            cell->detailTextLabel()->setText(QString::number(count));
            // The overlay covers the cell and shows its own copy of the texts, so a changed count
            // has to be written to both.
            if (weak->selectedView_ && weak->selectedView_->superview() == cell) {
                weak->selectedView_->detailTextLabel()->setText(cell->detailTextLabel()->text());
            }
        }
        weak->requestFollowCount_.reset();
    });
    requestFollowCount_->start();
}

// Computes days_, the whole days until the last card in the list expires. With a useDura of
// "2024-03-01至2024-03-31" and a server time of "2024-03-21" the result is 10. An expiry on the
// same day gives 0 and an earlier one a negative number; both are treated as no running card by
// the tests for days_ > 0 and days_ >= 1.
void UserProfileViewController::getZestCardDateWithCurrentTime(const QString& currentTime) {
    if (zestCardDatas_.isEmpty()) {
        days_ = 0;
        return;
    }
    const ZestReadCardModel last = zestCardDatas_.back().value<ZestReadCardModel>();
    const QStringList parts = last.useDura.split(text(kCardDateSeparator));
    // Splitting returns at least one part even when the separator is missing, so back() is valid;
    // the whole text is then tried as the expiry date.
    const QDate end = dateOf(parts.back());
    QDate reference = dateOf(currentTime);
    if (!reference.isValid()) {
        // No server date: count from today.
        reference = platform::Clock::current().now().toLocalTime().date();
    }
    if (!end.isValid()) {
        days_ = 0;
        return;
    }
    // Both dates are taken at midnight, which keeps the time of day out of the count.
    const qint64 seconds = QDateTime(reference, QTime(0, 0)).secsTo(QDateTime(end, QTime(0, 0)));
    days_ = qint32(seconds) / 86400;
}

void UserProfileViewController::noticeRefresh() {
    AccountServices& services = AccountServices::shared();
    if (headView_) {
        headView_->setNotificationCount(services.followerNotifCount());
    }
    if (isPad()) {
        // A dot exists once its row has been built. Until then there is nothing to update, because
        // listCell reads the same service values when it creates the dot.
        if (fansIndicator_) {
            fansIndicator_->setHidden(services.followerNotifCount() == 0);
        }
        if (scorendicator_) {
            scorendicator_->setHidden(!services.hasScoreUnreadMessage());
        }
        if (zestReadIndicator_) {
            zestReadIndicator_->setHidden(!services.hasReadCardUnreadMessage());
        }
        requestFollowsCount();
        return;
    }
    if (noticeIndicator_) {
        // Only zero or not zero matters, as the dot shows no number. The two yes/no messages count
        // as 1, so a single unread book message is enough to show it. New followers are left out
        // and go to the header instead.
        const int unread =
            services.atMeNotifCount() + services.commentNotifCount() + services.msgNotifCount() +
            services.generalNotifCount() + (services.hasUserBuyBorrowUnreadMessage() ? 1 : 0) +
            (services.hasSendBookUnreadMessage() ? 1 : 0) + services.notReadRemoteCount();
        noticeIndicator_->setHidden(unread == 0);
    }
}

// ---- Events ----

void UserProfileViewController::onDidLogin() {
    // Must precede the reload at the end, which builds the home row and thereby selects it. If the
    // profile has not arrived yet, cellForRow holds the selection back until onUserInfoUpdate
    // reloads again.
    if (isPad()) {
        needSelectCellTag_ = TagHome;
    }
    zestReadDAO_->reloadData();
    zestReadDAO_->requestZestCardsDatas();
    updateWallet();
    showNoticeItem();
    reloadTable();
}

void UserProfileViewController::takeUserFromSession() {
    // Replaces the shared pointer held since the last call, as the manager may have put a new
    // profile object in place.
    user_ = UserManager::sharedUserManager().rxUserInfo();
    if (user_) {
        const auto account = UserManager::sharedUserManager().currentLoginUser();
        // The role is derived from the login account and overwrites what the profile carried; a
        // missing account counts as 0. The profile object is shared, so other holders of it see
        // the role as well.
        user_->setRoleType(account && account->isCollegeKrelineUser() ? kCampusRole : 0);
    }
}

void UserProfileViewController::onUserInfoUpdate() {
    // Comes first, because the header, the title and the reloaded rows below all read user_.
    takeUserFromSession();
    if (detailHeadView_) {
        detailHeadView_->setUser(user_);
        detailHeadView_->updateHeadImage();
        tableView()->setTableHeaderView(detailHeadView_);
    }
    if (headView_) {
        headView_->setUser(user_);
        headView_->updateHeadImage();
    }
    setTitleFromUser();
    reloadTable();
}

// Called by the profile editor. The arguments are ignored and the profile is read from the session
// again, so the editor has to update the session before it calls. The rows are not reloaded, which
// leaves the iPad's selection and detail side as they are.
void UserProfileViewController::profileDidChanged(const QString&, const platform::Image&, qint32,
                                                  const QString&) {
    takeUserFromSession();
    if (detailHeadView_) {
        detailHeadView_->setUser(user_);
        detailHeadView_->updateUserHeadView();
    }
    if (headView_) {
        headView_->setUser(user_);
        headView_->updateHeadImage();
    }
    setTitleFromUser();
}

void UserProfileViewController::changeAccountBalance(const platform::Notification& notification) {
    // The sign decides how the value is read. With 12.50 held, a posted 20 makes the balance 20,
    // while a posted -3 makes it 9.50. A value that is no number reads as 0 and changes nothing.
    const double value = notification.object.value().toDouble();
    if (value > 0) {
        balance_ = value; // a top-up posts the new balance
    } else {
        balance_ += value; // a payment posts the amount paid made negative
    }
    reloadTable();
}

void UserProfileViewController::changeZestCardList() {
    // The new list comes back through didFinishDAO, which recomputes days_ and everything shown
    // from it.
    zestReadDAO_->reloadData();
    zestReadDAO_->requestZestCardsDatas();
}

void UserProfileViewController::onDidFollowingsChanged() {
    // An iPad screen in a window refreshes its counts at once. In the other cases the flag
    // postpones the request to the next viewDidAppear, so a series of follows made elsewhere costs
    // one request.
    if (isPad() && view()->window()) {
        requestFollowsCount();
    } else {
        isNeedRefreshFollowing_ = true;
    }
}

void UserProfileViewController::didFinishDAO(QVBaseDAO& dao,
                                             const std::optional<QVariantMap>& userInfo) {
    // The callback does not say which DAO it belongs to except by the reference, so answers from
    // another one, or without data, are ignored.
    if (&dao != zestReadDAO_.get() || !userInfo) {
        return;
    }
    zestCardDatas_ = userInfo->value(QStringLiteral("cards")).toList();
    // Reads zestCardDatas_, so the list has to be stored first, and sets days_, so the member
    // badge and the row's detail have to follow.
    getZestCardDateWithCurrentTime(userInfo->value(QStringLiteral("currentTime")).toString());
    if (detailHeadView_) {
        detailHeadView_->updateUserIsVipIcon(days_ > 0);
    }
    if (headView_) {
        headView_->updateUserIsVipIcon(days_ > 0);
    }
    // A visitor's table has no card row to update.
    if (!loggedIn() || !isViewLoaded()) {
        return;
    }
    auto* cell = qobject_cast<RXSimpleListCell*>(
        tableView()->cellForRow(platform::IndexPath(TagZestCard / 10 - 20, TagZestCard % 10)));
    // The row may be scrolled out of sight and then has no cell; listCell fills in the same text
    // when it is built.
    if (cell) {
        cell->detailTextLabel()->setText(zestCardDetail());
        cell->detailTextLabel()->setTextColor(QEBConstants::themeMainColor());
    }
}

void UserProfileViewController::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao != zestReadDAO_.get()) {
        return;
    }
    // An entry without a code reads as 0 and shows no message. The table is reloaded in either
    // case.
    if (userInfo.value(QStringLiteral("code")).toLongLong() == 1) {
        RXExtention::showErrorWithStatusDuration(
            localizedOrEmpty(QString::fromLatin1(kConnectionFailureKey)), kHudSeconds);
    }
    reloadTable();
}

// ---- Header, bar items and the edition switch ----

void UserProfileViewController::OnDidClickUserHeadView(bool) {
    // For a visitor the header acts as a login button; the profile editor needs an account to
    // edit.
    if (!loggedIn()) {
        postNeedLogin();
        return;
    }
    auto editor = std::make_unique<EditProfileViewController>();
    editor->setDelegate(this);
    if (!isPad()) {
        if (navigationController()) {
            // release() hands the editor over to the navigation controller. Without one, the
            // unique_ptr deletes it on return.
            navigationController()->pushViewController(editor.release(), true);
        }
        return;
    }
    // The editor belongs to no row, so the overlay goes back to its hidden parking place in the
    // table.
    selectedView_->removeFromSuperview();
    selectedView_->setHidden(true);
    tableView()->addSubview(selectedView_);
    platform::DelayedCalls::perform(this, QStringLiteral("deselect"), 0, [this] {
        tableView()->deselectRow(tableView()->indexPathForSelectedRow(), false);
    });
    // Tags start at 200, so 0 matches no row, and a later reload does not select one and push the
    // editor off the detail side.
    needSelectCellTag_ = 0;
    changeDetailVCWithSubVC(std::move(editor), QStringLiteral("NO"));
}

void UserProfileViewController::OnDidClickLogout(platform::Button*) {
    // In spite of its name this does not end the session: it flips between the team and the
    // personal edition, which a company account alone can do. The reload makes switchAccountCell
    // pick the new button title.
    if (!isCompanyVersion()) {
        return;
    }
    QEBConstants::reverseIsTeamVersion();
    reloadTable();
}

void UserProfileViewController::onTapSettingBtn() {
    auto setting = AccountServices::shared().makeSettingVC();
    sendEvent(text(kSettingEvent));
    // The event is sent whether or not a controller could be made; without one, or without a
    // navigation controller, no screen opens.
    if (setting && navigationController()) {
        navigationController()->pushViewController(setting.release(), true);
    }
}

void UserProfileViewController::openMessageCenter() {
    auto center = AccountServices::shared().makeMessageCenterVC();
    sendEvent(text(kMessageCenterEvent));
    if (center && navigationController()) {
        navigationController()->pushViewController(center.release(), true);
    }
}

void UserProfileViewController::onTapFollowingView() {
    openFollowList(false);
}

void UserProfileViewController::onTapFollowerView() {
    openFollowList(true);
}

void UserProfileViewController::openFollowList(bool fans) {
    if (!loggedIn()) {
        postNeedLogin();
        return;
    }
    // Tells the list whether the held profile is the current account's own. It is false while
    // user_ is missing or still belongs to an earlier pin.
    const bool own = user_ && user_->userPin() == UserPinProvider::current();
    auto list = fans ? AccountServices::shared().makeRXFansUserListVC(own)
                     : AccountServices::shared().makeRXFollowingUsersListVC(own);
    if (list && navigationController()) {
        list->setTitle(text(fans ? kFansTitle : kFollowingTitle));
        navigationController()->pushViewController(list.release(), true);
    }
}

void UserProfileViewController::changeDetailVCWithSubVC(
    std::unique_ptr<platform::ViewController> controller, const QString& mustChangeVC) {
    // Ownership passes to the delegate. With no delegate set, the controller is deleted when the
    // parameter goes out of scope.
    if (delegate_) {
        delegate_->changeDetailVCWithSubVC(std::move(controller), mustChangeVC);
    }
}

platform::StyledText UserProfileViewController::getAttributedStringWithString(
    const QString& text, int location, int length, const std::vector<QTextCharFormat>& attributes) {
    platform::StyledText styled(text);
    // The formats are laid over the same range one after another, so they add up and do not split
    // the text among themselves.
    for (const QTextCharFormat& format : attributes) {
        styled.addFormat(location, length, format);
    }
    return styled;
}

// ---- The table ----

int UserProfileViewController::numberOfSections(platform::TableView*) {
    return kSectionCount;
}

int UserProfileViewController::numberOfRows(platform::TableView*, int section) {
    // A visitor sees section 6 alone, with the login and wallet rows; a logged-in user sees the
    // others, as section 6 falls to the default of 0. These counts have to stay in step with the
    // Tag values.
    if (!loggedIn()) {
        return section == 6 ? 2 : 0;
    }
    switch (section) {
    case 1:
        // The phone shows the follow counts in its header instead.
        return isPad() ? 2 : 0;
    case 2:
        return 3;
    case 3:
        return 5;
    case 4:
        return customerServiceOn() ? 3 : 2;
    case 5:
        return isCompanyVersion() ? 2 : 0;
    default:
        return 0;
    }
}

std::optional<qreal> UserProfileViewController::heightForRow(platform::TableView*,
                                                             const platform::IndexPath&) {
    return isPad() ? 48 : 44;
}

std::optional<qreal> UserProfileViewController::heightForHeader(platform::TableView*, int) {
    // The space between sections comes from the footers alone.
    return 0;
}

std::optional<qreal> UserProfileViewController::heightForFooter(platform::TableView*, int section) {
    const qreal gap = isPad() ? 48 : 32;
    if (loggedIn()) {
        // Section 1 is empty on the phone; a gap below it would add to that of section 0 and leave
        // a double space under the header.
        return section == 1 && !isPad() ? 0 : gap;
    }
    // Sections 1 to 5 are empty for a visitor, so their gaps are closed and the two rows of
    // section 6 sit right below the header.
    return section == 0 || section == 6 ? gap : 0;
}

platform::View* UserProfileViewController::viewForFooter(platform::TableView* tableView,
                                                         int section) {
    auto* footer = new platform::View(
        QRectF(0, 0, tableView->bounds().width(), heightForFooter(tableView, section).value_or(0)));
    footer->setBackgroundColor(Qt::transparent);
    footer->setUserInteractionEnabled(false);
    return footer;
}

platform::TableViewCell*
UserProfileViewController::cellForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) {
    const int tag = tagOf(indexPath);
    // The two rows of section 5 have cell classes of their own and take no part in the automatic
    // selection below.
    if (tag == TagSwitchEdition) {
        return switchAccountCell(tableView);
    }
    if (tag == TagTeamEndTime) {
        return teamEndTimeCell(tableView);
    }
    const int rows = numberOfRows(tableView, indexPath.section());
    platform::TableViewCell* cell = listCell(tableView, tag, indexPath.row(), rows);
    // Automatic selection: the row asked for is selected as soon as its cell is built.
    if (isPad() && (user_ || !loggedIn()) && tag == needSelectCellTag_) {
        // The cell is passed along because the table does not have it yet and could not be asked
        // for it. selectCell keeps the tag, so building this row again after a reload selects it
        // again with a fresh controller.
        didSelectRowAtIndexPath(indexPath, cell);
    }
    return cell;
}

platform::TableViewCell* UserProfileViewController::listCell(platform::TableView* tableView,
                                                             int tag, int row, int rows) {
    // The tag is part of the reuse identifier, so a cell returns to the same tag and a dot or icon
    // left in it does not surface under another row.
    const QString identifier = QString::fromLatin1(kListCellIdentifierFormat).arg(tag);
    auto* cell = qobject_cast<RXSimpleListCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new RXSimpleListCell(platform::TableViewCell::CellStyle::Value1, identifier);
    }
    cell->setTag(tag);
    // A reused cell keeps its last look, and 241 can change from service to feedback. Image and
    // texts are cleared, and the detail font is taken from the title again because the service row
    // shrinks it to 0.1 on the iPad.
    cell->imageView()->setImage(platform::Image());
    platform::Label* title = cell->textLabel();
    platform::Label* detail = cell->detailTextLabel();
    detail->setText(QString());
    detail->setFont(cell->textLabel()->font());
    title->setAttributedText(platform::StyledText());
    bool themeDetail = false;
    MsgCountIndicator* dot = nullptr;
    bool dotShown = false;
    AccountServices& services = AccountServices::shared();
    switch (tag) {
    case TagFollowing:
        title->setText(text(kFollowingTitle));
        // The sign of a stored count is dropped for display; a missing profile shows 0.
        detail->setText(QString::number(user_ ? std::abs(user_->followingCount()) : 0));
        break;
    case TagFans:
        title->setText(text(kFansTitle));
        detail->setText(QString::number(user_ ? std::abs(user_->followerCount()) : 0));
        // Made when the row is first built and kept in the member, which is how noticeRefresh can
        // later show or hide it without touching the table.
        dot = fansIndicator_ ? fansIndicator_.data() : (fansIndicator_ = makeDot()).data();
        dotShown = services.followerNotifCount() != 0;
        break;
    case TagExperience:
        title->setText(text(kExperienceTitle));
        break;
    case TagScore:
        title->setText(text(kScoreTitle));
        detail->setText(text(kScoreDetail));
        themeDetail = true;
        dot = scorendicator_ ? scorendicator_.data() : (scorendicator_ = makeDot()).data();
        dotShown = services.hasScoreUnreadMessage();
        break;
    case TagHome:
        title->setText(text(kHomeTitle));
        detail->setText(text(kHomeDetail));
        themeDetail = true;
        break;
    case TagBought:
        title->setText(text(kBoughtTitle));
        break;
    case TagZest:
        title->setText(text(kZestTitle));
        break;
    case TagZestCard:
        title->setText(text(kZestCardTitle));
        detail->setText(zestCardDetail());
        themeDetail = true;
        dot = zestReadIndicator_ ? zestReadIndicator_.data()
                                 : (zestReadIndicator_ = makeDot()).data();
        dotShown = services.hasReadCardUnreadMessage();
        break;
    case TagOrder:
        title->setText(text(kOrderTitle));
        break;
    case TagWallet:
    case TagLoggedOutWallet:
        title->setText(text(kWalletTitle));
        detail->setText(walletDetail(balance_));
        break;
    case TagDrafts:
        title->setText(text(kDraftsTitle));
        detail->setText(
            QString::number(qint64(RXDBManager::sharedInstance().cachedTweetDrafts().size())));
        break;
    case TagLogin:
        title->setText(text(kLoginTitle));
        break;
    default:
        // 241 is one row or the other depending on the customer service setting, so service and
        // feedback are told apart here by asking instead of by case labels.
        if (isServiceTag(tag)) {
            configureCustomerServiceRow(cell);
        } else if (isFeedbackTag(tag)) {
            title->setText(text(kFeedbackTitle));
            // A cell that last showed the service row still holds its icon. It is removed only if
            // it sits in this very cell; it may already have moved to another one.
            if (kk_icon_view_ && kk_icon_view_->superview() &&
                kk_icon_view_->superview() == cell->contentView()) {
                kk_icon_view_->removeFromSuperview();
            }
        }
        break;
    }
    if (dot) {
        placeDot(dot, cell);
        dot->setHidden(!dotShown);
    }
    if (themeDetail) {
        QEBThemeColor::qeb_updateColorWithBlock<platform::Label>(
            detail,
            [](platform::Label* label) { label->setTextColor(QEBConstants::themeMainColor()); });
    } else {
        // A reused label may still be registered from an earlier build, and the next theme change
        // would then colour a detail text that should stay plain.
        QEBThemeColor::qeb_unregisterUpdateColorBlock(detail);
    }
    cell->setCellPosition(positionOf(row, rows));
    if (isPad()) {
        cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);
        cell->setSeparatorLineTailInset(0);
        // The line under the last row runs the full width to close the section; between rows it is
        // indented by 24.
        cell->setSeparatorLineInset(row == rows - 1 ? 0 : 24);
    }
    return cell;
}

void UserProfileViewController::configureCustomerServiceRow(platform::TableViewCell* cell) {
    const QString name = text(kCustomerServiceName);
    const QString full = text(isPad() ? kPadServiceTitle : kPhoneServiceTitle);
    QTextCharFormat hours;
    hours.setForeground(kHintGrey);
    hours.setFont(platform::systemFont(12));
    // The grey, smaller format covers everything behind the service name: it starts at name.size()
    // and runs for the remaining length of the title.
    cell->textLabel()->setAttributedText(getAttributedStringWithString(
        full, int(name.size()), int(full.size() - name.size()), {hours}));
    if (isPad()) {
        // Invisible: it marks the row for the selection overlay.
        cell->detailTextLabel()->setText(name);
        cell->detailTextLabel()->setFont(platform::systemFont(0.1));
    }
    // A single icon is made and moved to whichever cell shows the row, so it has to leave its old
    // place before it is added again.
    if (!kk_icon_view_) {
        kk_icon_view_ = new platform::ImageView(
            ToB_ThemeImage::force_TemplateImageNamed(QString::fromLatin1(kServiceIcon)));
        kk_icon_view_->sizeToFit();
        QEBThemeColor::qeb_updateColorWithBlock<platform::ImageView>(
            kk_icon_view_,
            [](platform::ImageView* icon) { icon->setTintColor(QEBConstants::themeMainColor()); });
    }
    platform::View* content = cell->contentView();
    kk_icon_view_->removeFromSuperview();
    content->addSubview(kk_icon_view_);
    const QRectF bounds = content->bounds();
    // Centred vertically and placed from the right edge: a phone cell of 320 by 44 puts the centre
    // at (304, 22). The flexible left margin keeps that distance when the cell changes width.
    kk_icon_view_->setCenter(QPointF(bounds.width() - (isPad() ? 7 : 16), bounds.height() / 2));
    kk_icon_view_->setAutoresizingMask(platform::View::FlexibleLeftMargin |
                                       platform::View::FlexibleTopMargin |
                                       platform::View::FlexibleBottomMargin);
}

platform::TableViewCell*
UserProfileViewController::switchAccountCell(platform::TableView* tableView) {
    const QString identifier = QString::fromLatin1(SwitchAccountCell::kReuseIdentifier);
    auto* cell = qobject_cast<SwitchAccountCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new SwitchAccountCell(platform::TableViewCell::CellStyle::Default, identifier);
    }
    cell->setTag(TagSwitchEdition);
    // Names the edition a tap leads to, not the one in use.
    cell->setBtnTitle(text(AppManager::sharedManager().currentIsTeamVesion() ? kSwitchToPersonal
                                                                             : kSwitchToTeam));
    cell->setDelegate(this);
    // The section has two rows, but the end-time row below is transparent text without a frame, so
    // this one is drawn as if it stood alone.
    cell->setCellPosition(Only);
    cell->setCsStyle(true);
    return cell;
}

platform::TableViewCell*
UserProfileViewController::teamEndTimeCell(platform::TableView* tableView) {
    const QString identifier = QString::fromLatin1(kTitleCellIdentifier);
    auto* cell = qobject_cast<TitleCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new TitleCell(platform::TableViewCell::CellStyle::Value1, identifier);
        // This row occurs once in the table, so a single label serves it; it is created with the
        // cell and only gets a new text afterwards.
        if (!endTimeLbl_) {
            const qreal height = isPad() ? 48 : 44;
            endTimeLbl_ = new platform::Label(
                QRectF(0, cell->frame().top(), tableView->bounds().width(), height));
            endTimeLbl_->setTextColor(kHintGrey);
            endTimeLbl_->setTextAlignment(platform::TextAlignment::Center);
            endTimeLbl_->setFont(platform::systemFont(12));
            endTimeLbl_->setBackgroundColor(Qt::transparent);
            cell->addSubview(endTimeLbl_);
        }
    }
    cell->setTag(TagTeamEndTime);
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::transparent);
    if (endTimeLbl_) {
        const auto team = AppManager::sharedManager().teamInfo();
        endTimeLbl_->setText(team ? team->endTime() : QString());
    }
    return cell;
}

MsgCountIndicator* UserProfileViewController::makeDot() {
    auto* dot = new MsgCountIndicator(QRectF(isPad() ? 14 : 10, kDotY, kDotSide, kDotSide));
    // Lets a tap on the dot reach the row.
    dot->setUserInteractionEnabled(false);
    return dot;
}

void UserProfileViewController::placeDot(MsgCountIndicator* dot, platform::TableViewCell* cell) {
    // Moves the dot when the row is now shown by a different cell and leaves it alone otherwise.
    if (dot->superview() != cell->contentView()) {
        dot->removeFromSuperview();
        cell->contentView()->addSubview(dot);
    }
}

QString UserProfileViewController::zestCardDetail() const {
    // A value of 1 still reads "还有 1 天到期"; 0 and negative values give no text.
    return days_ >= 1 ? text(kZestCardDetailFormat).arg(days_) : QString();
}

QString UserProfileViewController::walletDetail(double balance) {
    // Two decimals are always shown: 12.5 becomes "12.50Kora币".
    return text(kWalletDetailFormat).arg(balance, 0, 'f', 2);
}

// ---- Selection ----

void UserProfileViewController::didSelectRow(platform::TableView*,
                                             const platform::IndexPath& indexPath) {
    // After a tap the cell is already in the table, so it is looked up there.
    didSelectRowAtIndexPath(indexPath, nullptr);
}

void UserProfileViewController::didSelectRowAtIndexPath(const platform::IndexPath& indexPath,
                                                        platform::TableViewCell* cell) {
    const int tag = tagOf(indexPath);
    AccountServices& services = AccountServices::shared();
    std::unique_ptr<platform::ViewController> target;
    bool chosen = true;
    // These rows are not offered to a visitor, but the session can end while the old rows are
    // still on screen; the tap then asks for a login instead of opening the page.
    if (needsLogin(tag) && !loggedIn()) {
        postNeedLogin();
        chosen = false;
    } else if (isServiceTag(tag)) {
        target = services.makeKKOdersViewController();
    } else if (isFeedbackTag(tag)) {
        target = services.makeFeedBackVC();
    } else {
        const bool own = user_ && user_->userPin() == UserPinProvider::current();
        switch (tag) {
        case TagFollowing:
            target = services.makeRXFollowingUsersListVC(own);
            if (target) {
                target->setTitle(text(kFollowingTitle));
            }
            break;
        case TagFans:
            target = services.makeRXFansUserListVC(own);
            if (target) {
                target->setTitle(text(kFansTitle));
            }
            break;
        case TagExperience:
            target = services.makeReadExperienceVC();
            break;
        case TagScore:
            target = services.makeAcountScoreVC();
            break;
        case TagHome:
            target = services.makeUserProfileSlideVC(user_);
            break;
        case TagBought:
            target = services.makeBoughtEbooksVC();
            break;
        case TagZest:
            target = services.makeZestReadBooksVC();
            break;
        case TagZestCard:
            target = services.makeReadCardVCV2();
            break;
        case TagOrder:
            target = isPad() ? services.makeOrderVCForIpad() : services.makeOrderVC();
            break;
        case TagWallet:
        case TagLoggedOutWallet:
            target = services.makeWalletVC();
            break;
        case TagDrafts:
            target = services.makeTweetDraftsVC();
            break;
        case TagLogin:
            // A login is not counted as a page visit. The iPad shows the login form on the detail
            // side, while the phone leaves it to whoever listens for the notification.
            chosen = false;
            if (isPad()) {
                target = AccountScreenFactory::account().makePushedOutLoginViewController(
                    AppManager::sharedManager().iSOpenJointLogin());
            } else {
                postNeedLogin();
            }
            break;
        default:
            // Reached by the rows of section 5, which open nothing; the edition button reports
            // through its cell's delegate.
            chosen = false;
            break;
        }
    }
    const QString label = eventLabelOf(tag);
    if (chosen && !label.isEmpty()) {
        sendEvent(label);
    }
    if (!isPad()) {
        if (target && navigationController()) {
            navigationController()->pushViewController(target.release(), true);
        }
        // Also runs when no screen could be opened, so the row does not stay highlighted. The
        // delay of 0 lets the table finish its own selection first.
        platform::DelayedCalls::perform(this, QStringLiteral("deselect"), 0, [this] {
            tableView()->deselectRow(tableView()->indexPathForSelectedRow(), true);
        });
        return;
    }
    // The edition rows take no overlay and leave the detail side unchanged.
    if (indexPath.section() == 5) {
        return;
    }
    platform::TableViewCell* shown = cell ? cell : tableView()->cellForRow(indexPath);
    // A row scrolled out of sight has no cell to carry the overlay; the target made above is then
    // deleted by its unique_ptr.
    if (!shown) {
        return;
    }
    selectCell(shown, tag, std::move(target));
}

void UserProfileViewController::selectCell(platform::TableViewCell* cell, int tag,
                                           std::unique_ptr<platform::ViewController> target) {
    // The overlay may come from the service row; its icon must not stay on when the next row is
    // highlighted.
    if (kk_icon_selected_view_) {
        kk_icon_selected_view_->removeFromSuperview();
    }
    selectedView_->removeFromSuperview();
    selectedView_->setHidden(false);
    cell->addSubview(selectedView_);
    // On the iPad the service row carries the service name as an invisible detail text, which no
    // other row does. This test recognises the row by its content, so the detail text set in
    // configureCustomerServiceRow must stay equal to that name.
    if (cell->detailTextLabel()->text() == text(kCustomerServiceName)) {
        if (!kk_icon_selected_view_) {
            kk_icon_selected_view_ = new platform::ImageView(
                ToB_ThemeImage::force_TemplateImageNamed(QString::fromLatin1(kServiceIcon)));
            kk_icon_selected_view_->sizeToFit();
            kk_icon_selected_view_->setTintColor(kSelectedIconGrey);
        }
        platform::View* content = selectedView_->contentView();
        content->addSubview(kk_icon_selected_view_);
        const QRectF bounds = content->bounds();
        kk_icon_selected_view_->setCenter(QPointF(bounds.width() - 24, bounds.height() / 2));
        const QString name = text(kCustomerServiceName);
        const QString full = text(kPadServiceTitle);
        QTextCharFormat hours;
        hours.setForeground(kHintGrey);
        hours.setFont(platform::systemFont(12));
        selectedView_->textLabel()->setAttributedText(getAttributedStringWithString(
            full, int(name.size()), int(full.size() - name.size()), {hours}));
        // The overlay's label has a normal font, so the marker text would become visible if it
        // were copied like other details.
        selectedView_->detailTextLabel()->setText(QString());
    } else {
        // Clears the two-coloured service title before the plain text is set.
        selectedView_->textLabel()->setAttributedText(platform::StyledText());
        selectedView_->textLabel()->setText(cell->textLabel()->text());
        selectedView_->detailTextLabel()->setText(cell->detailTextLabel()->text());
    }
    // Remembered so that a reload, which builds new cells, puts the overlay back on the same row.
    needSelectCellTag_ = tag;
    // These three controllers are the ones made from the held profile: two depend on whether it is
    // the current account's, the third takes user_ itself.
    const bool mustChange = tag == TagFollowing || tag == TagFans || tag == TagHome;
    changeDetailVCWithSubVC(std::move(target),
                            mustChange ? QStringLiteral("YES") : QStringLiteral("NO"));
}
