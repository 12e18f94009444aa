/*
 * Drives the settings screen: a grouped table with profile, push, lending, cache, rating, contact
 * and account rows, on phone and tablet. Rows are identified by a tag computed from section and
 * row, and both cell building and selection switch on it. On the phone a tap pushes or presents a
 * screen; on the tablet transparent buttons cover some rows, and a remembered tag reopens its
 * detail whenever the row is rebuilt. Server replies set isShowBorrowBookSwitchCell_ and the
 * stored switch state, which the next table reload reads. Cache sizes are counted and disk caches
 * emptied in the background, with results delivered on the main queue.
 */
#include "src/settings/SettingVC.h"

#include "src/account/AccountScreenFactory.h"
#include "src/account/EditProfileViewController.h"
#include "src/account/LoginScreenNotifications.h"
#include "src/app/AppDelegate.h"
#include "src/app/AppDelegateRoots.h"
#include "src/app/AppManager.h"
#include "src/app/MainTabBarController.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/ScreenFactory.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ServerReply.h"
#include "src/settings/ContactVC.h"
#include "src/settings/MessagePushCell.h"
#include "src/settings/ServiceSetup.h"
#include "src/settings/SwitchAccountCell.h"
#include "src/subscription/BuyBorrowStatusDao.h"
#include "src/ui/ModalPopup.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RXExtention.h"
#include "src/ui/RXSimpleListCell.h"
#include "src/ui/SelectedViewCell.h"
#include "src/util/BundleInfo.h"
#include "src/util/QEBConstants.h"
#include "src/util/UIDeviceAddition.h"

#include "platform/components/ImageCache.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpDiskCache.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Switch.h"
#include "platform/views/TableView.h"

#include <array>

namespace {

// Row titles and texts.
constexpr char kTitleKey[] = "Setting";
constexpr char kProfileTitle[] = "修改个人资料";
constexpr char kPushTitle[] = "消息推送";
constexpr char kLendingTitle[] = "用户借阅  互相借阅书籍";
// Number of leading characters of kLendingTitle drawn in the darker head style. It has to follow
// the wording: the title has 12 characters, so 4 go to the head and the remaining 8, spaces
// included, to the tail.
constexpr int kLendingTitleHead = 4;
constexpr char kCacheTitle[] = "清除缓存";
constexpr char kRateTitle[] = "给应用打分";
constexpr char kRateDetailFormat[] = "版本V%1";
constexpr char kContactTitle[] = "联系我们";
constexpr char kSwitchAccountTitle[] = "切换账号";
constexpr char kLoginOrRegisterTitle[] = "登录或注册";
constexpr char kFooterVersionFormat[] = "Quiva阅读 V%1";
constexpr char kCellIdentifierFormat[] = "CustomSeperatorLineCell+%1";

// Analytics.
constexpr char kPageEvent[] = "设置页面_PV";
constexpr char kProfileCentrePage[] = "个人中心";
constexpr char kPageView[] = "我_设置页面_iOS";
constexpr char kEventName[] = "个人中心_子模块";
constexpr char kEditEvent[] = "设置_修改个人资料_PV";
constexpr char kClearEvent[] = "设置_清除缓存_PV";
constexpr char kRateEvent[] = "设置_给应用打分_PV";
constexpr char kContactEvent[] = "设置_联系我们_PV";
constexpr char kAccountEvent[] = "设置_切换账号_PV";

const QColor kPageGrey(242, 242, 242);
const QColor kFooterGrey(179, 179, 179);
const QColor kLendingHeadColor(51, 51, 51);
const QColor kLendingTailColor(165, 165, 165);

constexpr int kSectionCount = 5;
// Rows per section. Section 0 has no rows but still gets a footer, which leaves a gap at the top.
// The lending row is counted even while it is hidden, so the counts stay constant; heightForRow
// folds it to zero height instead.
constexpr std::array<int, kSectionCount> kRowCounts = {0, 1, 2, 3, 1};
// Wait before a tablet message is shown after work or a failed write, used by didClearCaches and
// showBorrowBookSwitchOprationMessage.
constexpr qint64 kTabletHudDelayMs = 300;
constexpr double kLendMessageSeconds = 1;

// Place of a row within its group, passed to setCellPosition. Only is First and Last combined (1 +
// 4 = 5).
enum Position : int { First = 1, Middle = 2, Last = 4, Only = 5 };

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

bool loggedIn() {
    return UserPinProvider::loggedIn();
}

qreal rowHeight() {
    return isPad() ? 48 : 44;
}

// Packs section and row into one number: section 3, row 1 gives 200 + 30 + 1 = 231. The scheme
// holds only while a section has at most ten rows, since row 10 would collide with row 0 of the
// next section.
int tagOf(const platform::IndexPath& indexPath) {
    return 200 + 10 * indexPath.section() + indexPath.row();
}

// Inverse of tagOf: 231 gives section 23 - 20 = 3 and row 1. Both must change together, because
// the targeted row reloads and the lending cell lookup depend on it.
platform::IndexPath pathOf(int tag) {
    return platform::IndexPath(tag / 10 - 20, tag % 10);
}

void sendEvent(const char* label) {
    platform::AnalyticsClient::eventsAndPages().event(text(kEventName), text(label));
}

platform::Label* footerLabel(const QRectF& frame, const QString& line) {
    auto* label = new platform::Label(frame);
    label->setAutoresizingMask(platform::View::FlexibleWidth);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(kFooterGrey);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(platform::systemFont(QEBConstants::timelineMinFontSize()));
    label->setText(line);
    return label;
}

} // namespace

SettingVC::SettingVC(platform::TableView::Style style)
    : WithRXRequestTableViewController(style)
    , buyBorrowStatusDao_(std::make_unique<BuyBorrowStatusDao>()) {
    setObjectName(QStringLiteral("SettingVC"));
    QEBThemeColor::qeb_updateColorWithBlock<SettingVC>(this, [](SettingVC* screen) {
        MainTabBarVCForiPhone::applyTabItem(screen, MainTabBarController::kSettingsItem);
    });
    // Replies to the lending requests come back through didFinishDAO and didFailDAO, so the
    // delegate has to be set before the first request in viewWillAppear.
    buyBorrowStatusDao_->setDelegate(this);
    setHidesBottomBarWhenPushed(true);
}

SettingVC::~SettingVC() {
    // Observers are registered with this screen as their owner, so one call drops the login
    // observer and, on the tablet, the cancel observer too. Their lambdas hold a raw pointer to
    // the screen and must not outlive it.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    buyBorrowStatusDao_->setDelegate(nullptr);
    // Expires the weak pointers held by background cache work. Those blocks capture the screen as
    // a raw pointer and touch its members only after checking on the main queue that alive_ still
    // exists.
    alive_.reset();
}

// ---- Start-up and appearance ----

void SettingVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    platform::TableView* table = tableView();
    table->setDataSource(this);
    table->setDelegate(this);
    setTitle(platform::LocalizedStrings::mainTable().localizedString(text(kTitleKey)));
    table->setBackgroundView(nullptr);
    view()->setBackgroundColor(kPageGrey);
    table->setBackgroundColor(kPageGrey);
    if (!table->tableFooterView()) {
        buildFooter();
    }
    setupLeftItem();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        QString::fromLatin1(QVMsgUserLoginSuccess), nullptr,
        [this](const platform::Notification&) { onDidUpdateUserSetting(); }, this);
    if (isPad()) {
        // The buttons and the highlight must exist before the table asks for cells, because the
        // tablet branches of the cell builders place them on the rows.
        createRowButtons();
        const qreal screenWidth = platform::DeviceProfile::current().screenBounds().width();
        // As wide as the list column: two fifths of the screen after 64 points are taken off. A
        // 1024 point screen gives 960 * 2 / 5 = 384. setHudOffset uses the same split.
        selectedView_ = new SelectedViewCell(QRectF(0, 0, (screenWidth - 64) * 2 / 5, 48));
        // Parked in the table until a row takes it, so that it goes with the screen.
        selectedView_->setHidden(true);
        table->addSubview(selectedView_);
        // The row that opens by itself: cellForRow treats the row with this tag as tapped, so the
        // detail column starts with the profile editor when logged in and with the login
        // otherwise.
        needSelectSettingCellTag_ = loggedIn() ? TagProfile : TagAccount;
        center.addObserver(
            QString::fromLatin1(QVMSGCANCELLOGINFORIPAD), nullptr,
            [this](const platform::Notification&) { cancelLoginForIpadNotification(); }, this);
    }
    table->setRowHeight(rowHeight());
}

// Builds two centred lines, the version and the legal notice, laid out from the smallest font size
// m. With m = 12 the first line starts at 32 - 9 = 23, the second at 23 + 12 + 8 = 43 and ends at
// 55, inside a footer 96 high.
void SettingVC::buildFooter() {
    platform::TableView* table = tableView();
    const qreal m = QEBConstants::timelineMinFontSize();
    const qreal width = table->bounds().width();
    auto* footer = new platform::View(QRectF(0, 0, width, 2 * m + 72));
    footer->setAutoresizingMask(platform::View::FlexibleWidth);
    const QRectF first(0, 32 - 0.75 * m, width, m);
    footer->addSubview(
        footerLabel(first, text(kFooterVersionFormat).arg(BundleInfo::shortVersion())));
    footer->addSubview(
        footerLabel(first.translated(0, first.height() + 8), ServiceSetup::legalNotice()));
    table->setTableFooterView(footer);
}

// Picks the left bar item by how the screen was reached. The first screen of a presented
// navigation controller gets a close item, a pushed one gets a back item, and a root that was not
// presented gets none. The presenter is looked up on the navigation controller, as that is what
// gets presented.
void SettingVC::setupLeftItem() {
    platform::NavigationController* navigation = navigationController();
    const bool root = navigation && !navigation->viewControllers().empty() &&
                      navigation->viewControllers().front() == this;
    if (root && navigation->presentingViewController()) {
        ModalPopup::setupLeftCloseItem(
            *navigationItem(), this,
            [this](platform::Control*, platform::Event*) { dismissViewControllerAnimated(true); });
    } else if (navigation && !root) {
        ModalPopup::setupLeftBackItem(
            *navigationItem(), this, [this](platform::Control*, platform::Event*) {
                if (navigationController()) {
                    navigationController()->popViewControllerAnimated(true);
                }
            });
    }
}

// Creates the tablet's transparent row buttons once. coverRow later moves them onto cells, so the
// same button serves a row however often its cell is rebuilt. On the phone these stay unset, which
// coverRow and listCell check for.
void SettingVC::createRowButtons() {
    const auto make = [this](std::function<void()> action) {
        auto* button = new platform::Button(platform::Button::Type::Custom);
        button->setBackgroundColor(Qt::transparent);
        if (action) {
            button->addAction([action](platform::Control*, platform::Event*) { action(); },
                              platform::Control::TouchUpInside);
        }
        // Kept by the screen until a row takes it.
        button->setParent(this);
        return button;
    };
    // The switch rows' buttons only keep taps beside the switch from selecting the row.
    messagePushBtn_ = make({});
    borrowBookBtn_ = make({});
    clearCacheBtn_ = make([this] { clearTweetCache(); });
    applicationRateBtn_ = make([this] { gotoAppStoreHomePage(); });
    loginBtn_ = make([this] { loginNewAccount(); });
}

void SettingVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(text(kPageEvent));
    // The lending state belongs to an account, so it is asked for only when someone is logged in.
    // The answer arrives in didFinishDAO or didFailDAO, and these reload the table.
    if (loggedIn()) {
        buyBorrowStatusDao_->getBuyBorrowStateRequest();
    }
    refreshCacheSize();
}

void SettingVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(text(kProfileCentrePage));
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageView));
    // On the tablet this reload also selects the remembered row again through cellForRow, which
    // hands its detail screen to the delegate once more.
    tableView()->reloadData();
}

void SettingVC::viewWillDisappear(bool animated) {
    WithRXRequestTableViewController::viewWillDisappear(animated);
    platform::AnalyticsClient::eventsAndPages().endLogPageView(text(kPageEvent));
}

void SettingVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageView));
}

void SettingVC::reloadTable() {
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

// Redraws only the cache row. A full reload on the tablet would also rebuild the remembered row
// and so run its action again.
void SettingVC::reloadCacheRow() {
    if (isViewLoaded()) {
        tableView()->reloadRows({pathOf(TagCache)}, platform::TableView::RowAnimation::None);
    }
}

// ---- The table ----

int SettingVC::numberOfSections(platform::TableView*) {
    return kSectionCount;
}

int SettingVC::numberOfRows(platform::TableView*, int section) {
    return section >= 0 && section < kSectionCount ? kRowCounts[size_t(section)] : 0;
}

std::optional<qreal> SettingVC::heightForRow(platform::TableView*,
                                             const platform::IndexPath& indexPath) {
    // Folds the lending row away while lending is not offered. lendingCell hides the cell on the
    // same flag, so a change of the flag needs a table reload to reach both.
    if (tagOf(indexPath) == TagLending && !isShowBorrowBookSwitchCell_) {
        return 0;
    }
    return rowHeight();
}

std::optional<qreal> SettingVC::heightForHeader(platform::TableView*, int) {
    return 0;
}

std::optional<qreal> SettingVC::heightForFooter(platform::TableView*, int section) {
    // The last section gets no gap because the table's own footer, with its own top margin,
    // follows it.
    if (section >= kSectionCount - 1) {
        return 0;
    }
    return isPad() ? 48 : 32;
}

platform::View* SettingVC::viewForFooter(platform::TableView* tableView, int section) {
    auto* footer = new platform::View(
        QRectF(0, 0, tableView->bounds().width(), heightForFooter(tableView, section).value_or(0)));
    footer->setBackgroundColor(Qt::transparent);
    footer->setUserInteractionEnabled(false);
    return footer;
}

platform::TableViewCell* SettingVC::cellForRow(platform::TableView* tableView,
                                               const platform::IndexPath& indexPath) {
    const int tag = tagOf(indexPath);
    platform::TableViewCell* cell = nullptr;
    switch (tag) {
    case TagPush:
        cell = pushCell(tableView);
        break;
    case TagLending:
        cell = lendingCell(tableView);
        break;
    case TagAccount:
        // The phone shows a cell with its own button, which reports to OnDidClickLogout. The
        // tablet uses an ordinary list row, so that it can be highlighted like the others while
        // logged out.
        cell = isPad() ? listCell(tableView, tag) : accountCell(tableView);
        break;
    default:
        cell = listCell(tableView, tag);
        break;
    }
    cell->setTag(tag);
    // Rebuilding the remembered row acts as a tap on it, including its analytics event and detail
    // change. The remembered tag must therefore never name a row with a one-off action such as
    // clearing the cache; selectCell is kept from storing those by their selection style of None.
    // The cell is passed along because the table has not received it yet.
    if (isPad() && tag == needSelectSettingCellTag_) {
        didSelectRowAtIndexPath(indexPath, cell);
    }
    return cell;
}

platform::TableViewCell* SettingVC::listCell(platform::TableView* tableView, int tag) {
    // The tag is part of the identifier, so a cell is reused only for its own row. This keeps the
    // theme colour, hidden arrow and covering button of one row from turning up on another.
    const QString identifier = QString::fromLatin1(kCellIdentifierFormat).arg(tag);
    auto* cell = qobject_cast<RXSimpleListCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new RXSimpleListCell(platform::TableViewCell::CellStyle::Value1, identifier);
    }
    platform::Label* title = cell->textLabel();
    platform::Label* detail = cell->detailTextLabel();
    detail->setText(QString());
    bool themeTitle = false;
    int position = Only;
    switch (tag) {
    case TagProfile:
        title->setText(text(kProfileTitle));
        break;
    case TagCache:
        title->setText(text(kCacheTitle));
        detail->setText(cacheSizeText_);
        themeTitle = true;
        position = First;
        break;
    case TagRate:
        title->setText(text(kRateTitle));
        detail->setText(text(kRateDetailFormat).arg(UIDeviceAddition::clientVersion()));
        position = Middle;
        break;
    case TagContact:
        title->setText(text(kContactTitle));
        position = Last;
        break;
    case TagAccount:
        title->setText(text(loggedIn() ? kSwitchAccountTitle : kLoginOrRegisterTitle));
        themeTitle = true;
        break;
    default:
        break;
    }
    if (themeTitle) {
        QEBThemeColor::qeb_updateColorWithBlock<platform::Label>(title, [](platform::Label* label) {
            label->setTextColor(QEBConstants::themeMainColor());
        });
    }
    cell->setCellPosition(position);
    if (!isPad()) {
        return cell;
    }
    using Selection = platform::TableViewCell::SelectionStyle;
    // The list cell's arrow is its accessory view.
    const auto showArrow = [cell](bool shown) {
        if (platform::View* arrow = cell->accessoryView()) {
            arrow->setHidden(!shown);
        }
    };
    switch (tag) {
    case TagProfile:
    case TagContact:
        showArrow(false);
        break;
    case TagCache:
    case TagRate:
        showArrow(false);
        cell->setSelectionStyle(Selection::None);
        coverRow(tag == TagCache ? clearCacheBtn_ : applicationRateBtn_, cell);
        break;
    case TagAccount:
        // One cell serves both login states, so each branch sets the arrow, the selection style
        // and the button in full. Logged in, the button takes the tap and the row is not
        // selectable. Logged out, the button is taken off so that the tap selects the row and the
        // login opens in the detail column.
        if (loggedIn()) {
            showArrow(false);
            cell->setSelectionStyle(Selection::None);
            coverRow(loginBtn_, cell);
        } else {
            showArrow(true);
            cell->setSelectionStyle(Selection::Default);
            if (loginBtn_) {
                loginBtn_->removeFromSuperview();
                loginBtn_->setParent(this);
            }
        }
        break;
    default:
        break;
    }
    if (tag == TagProfile || tag == TagCache || tag == TagRate) {
        cell->setSeparatorLineInset(24);
        cell->setSeparatorLineTailInset(0);
    }
    return cell;
}

platform::TableViewCell* SettingVC::pushCell(platform::TableView* tableView) {
    const QString identifier = QString::fromLatin1(kCellIdentifierFormat).arg(int(TagPush));
    auto* cell = qobject_cast<MessagePushCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new MessagePushCell(platform::TableViewCell::CellStyle::Value1, identifier);
    }
    cell->textLabel()->setText(text(kPushTitle));
    // With the lending row below it, this row is the first of two and draws a separator; otherwise
    // it stands alone in its group. The flag can change between reloads, so the position is set on
    // each build.
    if (isShowBorrowBookSwitchCell_) {
        cell->setCellPosition(First);
        cell->setSeparatorLineInset(isPad() ? 24 : 16);
        cell->setSeparatorLineTailInset(0);
    } else {
        cell->setCellPosition(Only);
    }
    if (isPad()) {
        coverRow(messagePushBtn_, cell);
    }
    return cell;
}

platform::TableViewCell* SettingVC::lendingCell(platform::TableView* tableView) {
    const QString identifier = QString::fromLatin1(kCellIdentifierFormat).arg(int(TagLending));
    auto* cell = qobject_cast<BorrowBookSwitchCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new BorrowBookSwitchCell(platform::TableViewCell::CellStyle::Value1, identifier);
        cell->setDelegate(this);
    }
    // The switch shows the account's last known state until the server answers.
    cell->swBtn()->setOn(BorrowBookSwitchCell::storedSwitchIsOn());
    const QString title = text(kLendingTitle);
    QTextCharFormat head;
    head.setForeground(kLendingHeadColor);
    head.setFont(platform::systemFont(QEBConstants::timelineFontSize()));
    QTextCharFormat tail;
    tail.setForeground(kLendingTailColor);
    tail.setFont(platform::systemFont(isPad() ? 12 : 10));
    platform::StyledText styled(title);
    styled.addFormat(0, kLendingTitleHead, head);
    styled.addFormat(kLendingTitleHead, int(title.size()) - kLendingTitleHead, tail);
    cell->textLabel()->setAttributedText(styled);
    cell->setCellPosition(Last);
    // Together with the zero height from heightForRow this hides the row without changing the row
    // count. On the tablet the covering button follows the same flag.
    cell->setHidden(!isShowBorrowBookSwitchCell_);
    if (isPad()) {
        coverRow(borrowBookBtn_, cell);
        borrowBookBtn_->setHidden(!isShowBorrowBookSwitchCell_);
    }
    return cell;
}

platform::TableViewCell* SettingVC::accountCell(platform::TableView* tableView) {
    const QString identifier = QString::fromLatin1(kCellIdentifierFormat).arg(int(TagAccount));
    auto* cell = qobject_cast<SwitchAccountCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new SwitchAccountCell(platform::TableViewCell::CellStyle::Default, identifier);
    }
    cell->setBtnTitle(text(kSwitchAccountTitle));
    cell->setDelegate(this);
    return cell;
}

// Lays a button over the whole row and lets it grow with the row. Adding it to a cell takes it
// from wherever it was before. A null button, as on the phone, leaves the row untouched.
void SettingVC::coverRow(platform::Button* button, platform::TableViewCell* cell) {
    if (!button) {
        return;
    }
    auto* switchRow = qobject_cast<RXSimpleSwitchCell*>(cell);
    platform::View* control = switchRow ? switchRow->swBtn() : nullptr;
    if (control && control->superview()) {
        // Below the switch, so that the switch itself stays tappable.
        platform::View* holder = control->superview();
        holder->insertSubviewBelow(button, control);
        button->setFrame(holder->bounds());
    } else {
        cell->addSubview(button);
        button->setFrame(cell->bounds());
    }
    button->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
}

// ---- Selection ----

void SettingVC::didSelectRow(platform::TableView*, const platform::IndexPath& indexPath) {
    didSelectRowAtIndexPath(indexPath, nullptr);
}

// Runs a row's action and then settles its look. It is called by the table with no cell after a
// tap, and by cellForRow with the fresh cell when the tablet reopens the remembered row.
void SettingVC::didSelectRowAtIndexPath(const platform::IndexPath& indexPath,
                                        platform::TableViewCell* cell) {
    const int tag = tagOf(indexPath);
    switch (tag) {
    case TagProfile:
        if (loggedIn()) {
            editAccount();
        } else {
            platform::NotificationCenter::defaultCenter().post(
                QString::fromLatin1(QVMsgUserNeedLogin));
        }
        break;
    case TagCache:
        clearTweetCache();
        if (!isPad()) {
            reloadCacheRow();
        }
        break;
    case TagRate:
        gotoAppStoreHomePage();
        break;
    case TagContact:
        contactUs();
        break;
    case TagAccount:
        // The phone's row is its button; the tablet's row opens the login while logged out.
        if (isPad()) {
            loginNewAccount();
        }
        break;
    default:
        break;
    }
    if (!isPad()) {
        // The phone does not keep a row highlighted. Deselecting is queued instead of done inside
        // the table's own callback, and the selected path is looked up only when it runs.
        platform::DelayedCalls::perform(this, QStringLiteral("deselect"), 0, [this] {
            tableView()->deselectRow(tableView()->indexPathForSelectedRow(), true);
        });
        return;
    }
    platform::TableViewCell* shown = cell ? cell : tableView()->cellForRow(indexPath);
    // Rows whose style is None, such as cache and rating on the tablet, perform an action but are
    // not remembered, so a later reload does not repeat it.
    if (shown && shown->selectionStyle() != platform::TableViewCell::SelectionStyle::None) {
        selectCell(shown, tag);
    }
}

// Moves the single highlight view onto the given cell and copies the cell's texts, since the
// highlight lies on top of them. The phone creates no highlight, so nothing happens there.
void SettingVC::selectCell(platform::TableViewCell* cell, int tag) {
    if (!selectedView_) {
        return;
    }
    selectedView_->removeFromSuperview();
    selectedView_->setHidden(false);
    selectedView_->textLabel()->setText(cell->textLabel()->text());
    selectedView_->detailTextLabel()->setText(cell->detailTextLabel()->text());
    cell->addSubview(selectedView_);
    // Remembered so that the next reload, which may build a new cell, puts the highlight and the
    // detail screen back.
    needSelectSettingCellTag_ = tag;
}

// ---- Row actions ----

void SettingVC::changeDetailVCWithSubVC(std::unique_ptr<platform::ViewController> controller,
                                        const QString& mustChangeVC) {
    // Without a delegate the controller is destroyed when this returns, and the detail column
    // stays as it is.
    if (delegate_) {
        delegate_->changeDetailVCWithSubVC(std::move(controller), mustChangeVC);
    }
}

void SettingVC::editAccount() {
    auto editor = std::make_unique<EditProfileViewController>();
    sendEvent(kEditEvent);
    if (isPad()) {
        changeDetailVCWithSubVC(std::move(editor), QStringLiteral("YES"));
    } else if (navigationController()) {
        // Ownership is given up only on this path. If the phone has no navigation controller, the
        // editor is freed at the end of the method.
        navigationController()->pushViewController(editor.release(), true);
    }
}

void SettingVC::contactUs() {
    std::unique_ptr<platform::ViewController> contact = ContactVC::make();
    sendEvent(kContactEvent);
    if (isPad()) {
        changeDetailVCWithSubVC(std::move(contact), QStringLiteral("NO"));
    } else if (navigationController()) {
        navigationController()->pushViewController(contact.release(), true);
    }
}

void SettingVC::gotoAppStoreHomePage() {
    sendEvent(kRateEvent);
    platform::Application::shared().openURL(AppDelegate::appStorePageURL());
}

// Opens the login screen despite its name; the current account stays logged in until another login
// succeeds.
void SettingVC::OnDidClickLogout(platform::Button*) {
    loginNewAccount();
}

// Opens a login in one of two places: in the detail column on a logged-out tablet, or as a form
// sheet over the app's root tab bar otherwise. The analytics event goes out first, so it counts
// attempts even when no login screen or presenter is available.
void SettingVC::loginNewAccount() {
    sendEvent(kAccountEvent);
    const bool joint = AppManager::sharedManager().iSOpenJointLogin();
    // Reached by tapping the account row and also by cellForRow when that row is the remembered
    // one, so it may run on each reload. Replacing the detail is harmless there, while presenting
    // a sheet each time would not be.
    if (isPad() && !loggedIn()) {
        // Shown in the detail column beside the list; nothing is presented.
        auto login = AccountScreenFactory::account().makePushedOutLoginViewController(joint);
        if (login) {
            login->navigationItem()->setTitle(text(kSwitchAccountTitle));
            changeDetailVCWithSubVC(std::move(login), QStringLiteral("NO"));
        }
        return;
    }
    ScreenFactory& factory = ScreenFactory::shared();
    std::unique_ptr<platform::ViewController> login =
        joint ? factory.makeJointLoginViewController() : factory.makeLoginViewController();
    AppDelegateRoots* roots = AppDelegateRoots::current();
    platform::ViewController* presenter =
        !roots ? nullptr
               : (isPad() ? roots->leftSideTabBarVC()
                          : static_cast<platform::ViewController*>(roots->tabBarVC()));
    if (!login || !presenter) {
        return;
    }
    login->navigationItem()->setTitle(text(kSwitchAccountTitle));
    // No logout here: the account changes when the new login succeeds.
    auto* navigation = new PortraitNavigationController(login.release());
    navigation->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::FormSheet);
    // A refused presentation leaves nobody else holding the navigation controller, so it is
    // deleted here.
    if (!presenter->presentViewController(navigation, true)) {
        delete navigation;
    }
}

// ---- Cache size and clearing ----

QString SettingVC::transformedValue(quint64 bytes) {
    static const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB"};
    constexpr int kLastUnit = 4;
    double value = double(bytes);
    int unit = 0;
    while (value > 1024 && unit < kLastUnit) {
        value *= 1.0 / 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 2).arg(QLatin1String(kUnits[unit]));
}

// Counts on the calling thread and returns the text at once, so it can block for as long as the
// folders take to walk. refreshCacheSize does the same sum in the background for the row.
QString SettingVC::getCacheSize() {
    const quint64 pictures = quint64(platform::ImageCache::sharedImageCache().diskSize());
    return transformedValue(pictures + RXDBManager::getZOZuruCacheSize(UserPinProvider::current()));
}

void SettingVC::refreshCacheSize() {
    // The folders may hold many thousands of files: they are counted off the main thread.
    const platform::ImageCache* pictures = &platform::ImageCache::sharedImageCache();
    // The user is read before the work is queued, so the size counted belongs to the account that
    // was current at the start, even if the account changes meanwhile.
    const QString pin = UserPinProvider::current();
    const std::weak_ptr<bool> alive = alive_;
    platform::DispatchQueue::global(platform::DispatchQueue::Priority::Default)
        ->async([this, pictures, pin, alive] {
            const QString shown = transformedValue(quint64(pictures->diskSize()) +
                                                   RXDBManager::getZOZuruCacheSize(pin));
            platform::DispatchQueue::main()->async([this, shown, alive] {
                // Both checks run on the main queue: the first stops when the screen is gone,
                // before any member is read. The second spares a row reload when the text is
                // unchanged, as with 1536 and 1537 bytes, which both read "1.50 KB".
                if (alive.expired() || cacheSizeText_ == shown) {
                    return;
                }
                cacheSizeText_ = shown;
                reloadCacheRow();
            });
        });
}

// Sets the default place of later progress messages, as shares of one column's width and of the
// view height plus 44. On a 1024 wide screen the list call with -0.375 gives -0.375 * 640 = -240,
// and the detail call with 0.41 gives 0.41 * 576, about 236. The setting is shared, so callers
// that move it to the list put it back to the detail column afterwards.
void SettingVC::setHudOffset(qreal xShare, qreal yShare, bool detailColumn) {
    const qreal width = platform::DeviceProfile::current().screenBounds().width();
    const qreal height = view()->bounds().height();
    const qreal menu = 2 * (width - 64) / 5;
    const qreal across = detailColumn ? width - 64 - menu : width - menu;
    platform::ProgressHud::setDefaultOffsetFromCenter(
        QPointF(xShare * across, yShare * (height + 44)));
}

// Clears the app's own caches right here, then the picture and URL caches in the background. Each
// step returns the entries it could not remove, and the joined list decides the final message. The
// status shown at the start stays until didClearCaches replaces it.
void SettingVC::clearTweetCache() {
    if (isPad()) {
        setHudOffset(-0.375, -0.032, false);
    }
    platform::ProgressHud::showWithStatus(text(kClearingText));
    RXDBManager& manager = RXDBManager::sharedInstance();
    QStringList remaining;
    remaining += manager.clearAllFriendTweetsCashe();
    remaining += manager.clearRecentMentions();
    remaining += manager.clearAllScreenshots();
    remaining += manager.clearCachedSplashScreens();
    remaining += manager.clearCachedOfBookStore();
    remaining += manager.clearTimelineSearchKeyWordCashe();
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kDidClearCachesNotification));
    platform::ImageCache& pictures = platform::ImageCache::sharedImageCache();
    pictures.clearMemory();
    platform::HttpDiskCache* urlCache = &platform::HttpDiskCache::shared();
    const std::weak_ptr<bool> alive = alive_;
    // The lambda gets its own copy of the list so far and a pointer to the shared URL cache, so it
    // needs nothing from the screen until it is back on the main queue, where alive_ is checked.
    pictures.clearDiskOnCompletion([this, remaining, urlCache, alive](const QStringList& kept) {
        // On the background queue: the system URL cache goes too.
        QStringList left = remaining + kept;
        left += urlCache->removeAllCachedResponses();
        platform::DispatchQueue::main()->async([this, left, alive] {
            if (!alive.expired()) {
                didClearCaches(left);
            }
        });
    });
    sendEvent(kClearEvent);
}

// Reports the result and recounts the size, so it has to come after the deletions. An empty list
// means everything went; a single leftover entry turns the message into the partly cleared one.
void SettingVC::didClearCaches(const QStringList& remaining) {
    const auto finish = [this, remaining] {
        if (remaining.isEmpty()) {
            platform::ProgressHud::showSuccessWithStatus(text(kClearedText));
        } else {
            platform::ProgressHud::showErrorWithStatus(text(kPartlyClearedText));
        }
        refreshCacheSize();
    };
    if (!isPad()) {
        finish();
        return;
    }
    // The message is shown before the offset moves back, so that it uses the list column position
    // set in clearTweetCache while later messages use the detail column.
    platform::DelayedCalls::perform(this, QStringLiteral("cachesCleared"), kTabletHudDelayMs,
                                    [this, finish] {
                                        finish();
                                        setHudOffset(0.41, -0.05, true);
                                        reloadCacheRow();
                                    });
}

// ---- Lending switch ----

void SettingVC::updateBuyBorrowStateRequest(const QString& lendStatus) {
    // Locks the switch before the request goes out, so a second tap cannot start another write and
    // even an immediate answer finds it locked and can unlock it. didFinishDAO and didFailDAO
    // unlock it again.
    setLendingButtonEnabled(false);
    buyBorrowStatusDao_->updateBuyBorrowStateRequest(lendStatus);
}

// Finds the lending cell currently in the table, or null when the view is not loaded or the table
// has no such cell. Callers treat null as nothing to update, since lendingCell reads the stored
// state when it builds the row.
BorrowBookSwitchCell* SettingVC::shownLendingCell() const {
    if (!isViewLoaded()) {
        return nullptr;
    }
    auto* self = const_cast<SettingVC*>(this);
    return qobject_cast<BorrowBookSwitchCell*>(self->tableView()->cellForRow(pathOf(TagLending)));
}

void SettingVC::setLendingButtonEnabled(bool enabled) {
    if (BorrowBookSwitchCell* cell = shownLendingCell()) {
        cell->button()->setEnabled(enabled);
        // A disabled button passes its touches on to the switch below it, which would flip
        // itself: while a write waits, the switch takes no touches either.
        cell->swBtn()->setUserInteractionEnabled(enabled);
    }
}

// Takes the lending status from a server reply, sets the visible switch and saves the state under
// the current user's key, so that each account keeps its own. Any status other than kTurnOnStatus,
// a missing one included, counts as off.
void SettingVC::storeLendSwitch(const QVariantMap& userInfo) {
    const bool on =
        userInfo.value(QString::fromLatin1(BuyBorrowStatusDao::kLendStatusKey)).toString() ==
        QLatin1String(BorrowBookSwitchCell::kTurnOnStatus);
    if (BorrowBookSwitchCell* cell = shownLendingCell()) {
        cell->swBtn()->setOn(on);
    }
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setString(QString::fromLatin1(on ? BorrowBookSwitchCell::kSwitchOn
                                              : BorrowBookSwitchCell::kSwitchOff),
                       BorrowBookSwitchCell::switchStateKey(UserPinProvider::current()));
    defaults.synchronize();
}

void SettingVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    if (&dao != buyBorrowStatusDao_.get() || !userInfo) {
        return;
    }
    const QString function =
        userInfo->value(QString::fromLatin1(BuyBorrowStatusDao::kFunctionIdKey)).toString();
    // Compared as text, so the reply matches whether it carries the code as the number 0 or as the
    // string "0".
    const bool ok = userInfo->value(QStringLiteral("code")).toString() == u"0";
    if (function == QLatin1String(BuyBorrowStatusDao::kGetFunctionId)) {
        if (ok) {
            // On a read, status tells whether lending is offered at all, while the switch position
            // comes from the lend status key. The position is stored before the reload below
            // because lendingCell takes it from storage. A reply with another code leaves the
            // row's visibility as it was.
            if (userInfo->value(QStringLiteral("status")).toBool()) {
                storeLendSwitch(*userInfo);
                isShowBorrowBookSwitchCell_ = true;
            } else {
                isShowBorrowBookSwitchCell_ = false;
            }
        }
        reloadTable();
        return;
    }
    if (ok) {
        storeLendSwitch(*userInfo);
        isShowBorrowBookSwitchCell_ = true;
    }
    setLendingButtonEnabled(true);
}

// Handles refused reads and writes. The switch is unlocked first, whatever the code, so that no
// failure leaves it dead.
void SettingVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao != buyBorrowStatusDao_.get()) {
        return;
    }
    setLendingButtonEnabled(true);
    const QString function =
        userInfo.value(QString::fromLatin1(BuyBorrowStatusDao::kFunctionIdKey)).toString();
    const QString code = userInfo.value(QStringLiteral("code")).toString();
    if (function == QLatin1String(BuyBorrowStatusDao::kGetFunctionId)) {
        // Only this code carries a usable status for a read; for the others the row stays as it
        // was shown last.
        if (code == u"-1") {
            isShowBorrowBookSwitchCell_ = userInfo.value(QStringLiteral("status")).toBool();
        }
        reloadTable();
        return;
    }
    // Code 23 is handled like a successful write: the status in the reply is stored and shown.
    // Code 24 removes the row, which needs a reload because the row above changes its position
    // too. Any other code only shows a message.
    if (code == u"23") {
        storeLendSwitch(userInfo);
        isShowBorrowBookSwitchCell_ = true;
    } else if (code == u"24") {
        isShowBorrowBookSwitchCell_ = false;
        reloadTable();
    } else {
        showBorrowBookSwitchOprationMessage(text(kLendFailedText));
    }
}

// The phone shows a timed error message. The tablet aims the message at the list column first,
// shows it after the delay, and then points the default back at the detail column.
void SettingVC::showBorrowBookSwitchOprationMessage(const QString& message) {
    if (!isPad()) {
        RXExtention::showErrorWithStatusDuration(message, kLendMessageSeconds);
        return;
    }
    setHudOffset(-0.375, -0.18, false);
    platform::DelayedCalls::perform(this, QStringLiteral("lendMessage"), kTabletHudDelayMs,
                                    [this, message] {
                                        platform::ProgressHud::showInfoWithStatus(message);
                                        setHudOffset(0.41, -0.05, true);
                                    });
}

// ---- Events ----

void SettingVC::onDidUpdateUserSetting() {
    if (isPad() && needSelectSettingCellTag_ == TagAccount) {
        // Must happen before the reload below: with the account row still remembered, cellForRow
        // would call loginNewAccount for a user who is now logged in, and that presents a login
        // sheet.
        needSelectSettingCellTag_ = TagProfile;
    }
    if (BorrowBookSwitchCell* cell = shownLendingCell()) {
        cell->swBtn()->setOn(BorrowBookSwitchCell::storedSwitchIsOn());
    }
    // The stored switch state shown meanwhile belongs to the new account; the reply then corrects
    // it and decides whether the row appears.
    buyBorrowStatusDao_->getBuyBorrowStateRequest();
    reloadTable();
}

// Returns the tablet to the account row when a login was cancelled and nobody is logged in. The
// reload selects that row through cellForRow, which puts the login back in the detail column.
void SettingVC::cancelLoginForIpadNotification() {
    if (loggedIn()) {
        return;
    }
    needSelectSettingCellTag_ = TagAccount;
    reloadTable();
}
