/*
 * Shows the wallet page and starts top-ups from it. updateWallet() fetches balance and rules in
 * one request, passes the reply to the top-up observer, sorts the rules and reloads the table,
 * whose rows are computed from balance_ and rules_. A tapped rule is copied into rule_ and goes to
 * gotoBuyRXCoin(), directly for a logged-in user and through an alert for a visitor. The purchase
 * itself runs in the observer, and its outcome comes back through the notifications registered in
 * viewDidLoad(). The request slot of the base class must be emptied when a load ends, or later
 * loads are skipped.
 */
#include "src/commerce/payment/WalletVC.h"

#include "src/account/MeTabNotifications.h"
#include "src/account/UserManager.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/commerce/orders/AccountListVC.h"
#include "src/commerce/payment/WalletKitObserver.h"
#include "src/commerce/payment/WalletSimpleCell.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerReply.h"
#include "src/net/ZODOdevCommunityClient.h"
#include "src/ui/ModalPopup.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RXExtention.h"
#include "src/ui/TitleCell.h"
#include "src/util/ObjectForKeyReturnNil.h"
#include "src/util/QEBConstants.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/components/BlockAlertView.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/sdk/store/PaymentQueue.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

#include <algorithm>

namespace {

constexpr qreal kFooterPhoneLeft = 16;
constexpr qreal kFooterPadLeft = 32;
// Taken off the full width whatever the left edge is: a label starting at 16 ends 26 short of the
// right edge, one starting at 32 ends 10 short.
constexpr qreal kFooterWidthInset = 42;
constexpr qreal kNoteTop = 4;
constexpr qreal kNoteHeight = 22;
constexpr qreal kWarningHeight = 66;
constexpr qreal kFooterFontSize = 12;
constexpr char kFooterFont[] = "HelveticaNeue";

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

QColor grey(int level) {
    return QColor(level, level, level);
}

} // namespace

WalletVC::WalletVC(QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent) {
    setObjectName(QStringLiteral("WalletVC"));
    setHidesBottomBarWhenPushed(true);
}

WalletVC::~WalletVC() = default;

// ---- Set-up ----

void WalletVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    setTitle(utf8(kTitle));
    view()->setBackgroundColor(grey(kBackgroundGrey));
    tableView()->setBackgroundColor(grey(kBackgroundGrey));
    const platform::NavigationController* navigation = navigationController();
    // The close item is set up only when this page is the sole one of a presented navigation
    // stack. With other pages in the stack the wallet was not opened on its own and gets no such
    // item.
    if (navigation && navigation->viewControllers().size() == 1 &&
        navigation->presentingViewController()) {
        QPointer<WalletVC> self(this);
        ModalPopup::setupLeftCloseItem(*navigationItem(), this,
                                       [self](platform::Control*, platform::Event*) {
                                           if (self) {
                                               self->dismiss_from_tab();
                                           }
                                       });
    }
    tableView()->setTableFooterView(makeFooter());

    QPointer<WalletVC> self(this);
    // The handler holds a guarded pointer because the page may be gone when it runs. A pull also
    // has the observer verify unfinished purchases again, so the person can retry a stuck top-up
    // by hand.
    platform::PullToRefresh::addTo(tableView(), [self] {
        if (self) {
            self->updateWallet();
            WalletKitObserver::sharedInstance().refreshTransactions();
        }
    });
    // viewDidLoad() does not call updateWallet() itself: the first load is left to this trigger,
    // so the handler has to be attached before it.
    platform::PullToRefresh::of(tableView())->triggerRefresh();

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Listening starts with the loaded view. The result of a purchase that ended earlier is not
    // replayed here; its effect on the balance comes with the next rules reply.
    center.addObserver(
        QString::fromLatin1(WalletKitObserver::kDidFinishTransactionNotification), nullptr,
        [this](const platform::Notification& notification) { didSuccessBuyRXCoin(notification); },
        this);
    center.addObserver(
        QString::fromLatin1(WalletKitObserver::kCannotBuyNotification), nullptr,
        [this](const platform::Notification& notification) { didFailBuyRXCoin(notification); },
        this);
    center.addObserver(
        QString::fromLatin1(QVMsgUserLoginSuccess), nullptr,
        [this](const platform::Notification&) { onUserDidLogin(); }, this);
}

platform::View* WalletVC::makeFooter() const {
    const qreal width = tableView()->frame().width();
    auto* footer = new platform::View(QRectF(0, 0, width, kFooterHeight));
    footer->setBackgroundColor(Qt::transparent);
    const qreal left = isPad() ? kFooterPadLeft : kFooterPhoneLeft;
    const QFont font =
        platform::fontWithSize(QFont(QString::fromLatin1(kFooterFont)), kFooterFontSize);

    auto* note =
        new platform::Label(QRectF(left, kNoteTop, width - kFooterWidthInset, kNoteHeight));
    note->setFont(font);
    note->setNumberOfLines(1);
    note->setTextColor(grey(kNoteGrey));
    note->setText(utf8(kFooterNote));
    footer->addSubview(note);

    // The warning starts where the note ends: 4 + 22 = 26, and with its height of 66 it ends at
    // 92, inside the footer's 118. A longer text needs both kWarningHeight and kFooterHeight
    // checked.
    auto* warning = new platform::Label(
        QRectF(left, note->frame().bottom(), width - kFooterWidthInset, kWarningHeight));
    warning->setFont(font);
    warning->setNumberOfLines(0);
    warning->setText(utf8(kFooterWarning).arg(QString::fromLatin1(kSupportGroup)));
    QEBThemeColor::qeb_updateColorWithBlock<platform::Label>(warning, [](platform::Label* shown) {
        shown->setTextColor(QEBConstants::themeMainColor());
    });
    footer->addSubview(warning);
    return footer;
}

void WalletVC::viewDidAppear(bool animated) {
    RightSlideTableViewController::viewDidAppear(animated);
    // Done at every appearance, not just the first, so a purchase left unfinished is taken up
    // again when the person comes back to the page.
    WalletKitObserver::sharedInstance().refreshTransactions();
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(utf8(kPageName));
}

void WalletVC::viewDidDisappear(bool animated) {
    RightSlideTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::eventsAndPages().endLogPageView(utf8(kPageName));
}

void WalletVC::dismiss_from_tab() {
    dismissViewControllerAnimated(true);
}

bool WalletVC::onErrorViewWillReload(ErrorView*) {
    updateWallet();
    return true;
}

void WalletVC::onUserDidLogin() {
    updateWallet();
}

// Every new balance goes through here, from a rules reply or a finished top-up, so page and
// profile stay equal. A visitor's balance belongs to the device and stays in the page alone. The
// profile can be null even when logged in, hence the second test.
void WalletVC::setBalance(double balance) {
    balance_ = balance;
    if (UserManager::sharedUserManager().isLoggedIn()) {
        if (const std::shared_ptr<RXUser> user = UserManager::sharedUserManager().rxUserInfo()) {
            user->setBalance(balance);
        }
    }
}

// ---- Loading ----

void WalletVC::stopRefreshing() {
    // A reply can arrive when the page has no view, and there is no table to reach for then.
    if (!isViewLoaded()) {
        return;
    }
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->stopAnimating();
    }
}

void WalletVC::updateWallet() {
    const QString resource = QString::fromLatin1(WalletKitObserver::kRulesResource);
    // The stored request doubles as the "loading" flag. A pull during a load returns here, and the
    // spinner is stopped by the reply of the request already running. A stored request for another
    // resource is cancelled below and replaced.
    if (request() && request()->resource() == resource) {
        return; // one rules request at a time
    }
    cancelCurrentRequest();
    auto rulesRequest = RXRequest::initWithMethod(RXRequest::GET, resource);
    QVariantMap params{{QStringLiteral("rule_type"), kRuleType}};
    // The owner is named by exactly one key, the user name when logged in and the device id
    // otherwise, so a visitor sees the balance of the device.
    if (UserPinProvider::loggedIn()) {
        params.insert(QString::fromLatin1(ZODOdevCommunityClient::kUserNameKey),
                      UserPinProvider::current());
    } else {
        params.insert(QString::fromLatin1(ZODOdevCommunityClient::kDeviceIdKey),
                      ZODOdevUtils::uuid());
    }
    // Inserted last: where a key is in both maps, QMap keeps the value from the special
    // parameters.
    params.insert(ZODOdevUtils::specialParams());
    rulesRequest->setParameters(params);
    QPointer<WalletVC> self(this);
    // The request can outlive the page, so both blocks test the guarded pointer first. A failure
    // with an empty message ends quietly, and the rules and balance shown before stay as they are.
    rulesRequest->setFailBlock([self](const QString& message, qint64) {
        if (!self) {
            return;
        }
        if (!message.isEmpty()) {
            RXExtention::showErrorWithStatusDuration(message, kShortHudSeconds);
        }
        // Without this the test at the top of updateWallet() would take the failed request for a
        // running one and block every later refresh.
        self->setRequest(nullptr);
        self->stopRefreshing();
    });
    rulesRequest->setCompletionBlock([self](const QString& replyText) {
        if (!self) {
            return;
        }
        self->stopRefreshing();
        const QVariantMap reply = platform::Json::parseObject(replyText.toUtf8()).value;
        // The same reply teaches the observer which products are top-ups. It merges the rules on a
        // background queue, so do not count on its product map being complete when this call
        // returns.
        WalletKitObserver::sharedInstance().handleRXPayRules(reply);
        QList<WalletRule> rules;
        for (const QVariant& entry : reply.value(QStringLiteral("rules")).toList()) {
            rules.append(WalletRule(entry.toMap()));
        }
        // Prices 30, 6, 12 become 6, 12, 30. The stable sort keeps the server's order among rules
        // of equal price.
        std::stable_sort(rules.begin(), rules.end(), [](const WalletRule& a, const WalletRule& b) {
            return a.costAmount() < b.costAmount();
        });
        // Rules and balance are both replaced before the reload, because the table reads its row
        // count and texts from them. A reply without "rules" leaves an empty list, which hides the
        // whole top-up section.
        self->rules_ = rules;
        self->setBalance(
            ObjectForKeyReturnNil::objectForKeyDefaultZero(reply, QStringLiteral("balance"))
                .toDouble());
        self->tableView()->reloadData();
        self->setRequest(nullptr);
    });
    // Stored before the start, so that a block clearing the slot cannot run ahead of this line and
    // leave a finished request behind.
    setRequest(rulesRequest);
    rulesRequest->start();
}

// ---- Table ----

int WalletVC::numberOfSections(platform::TableView*) {
    return kSections;
}

// Section 0 falls to the default and has no rows; it exists for its 32 point footer, the band
// above the balance. The rules section has one row more than there are rules, for its title: five
// rules give six rows, no rules give none.
int WalletVC::numberOfRows(platform::TableView*, int section) {
    switch (section) {
    case kBalanceSection:
        return 1;
    case kRulesSection:
        return rules_.isEmpty() ? 0 : int(rules_.size()) + 1;
    default:
        return 0;
    }
}

platform::TableViewCell* WalletVC::cellForRow(platform::TableView* table,
                                              const platform::IndexPath& indexPath) {
    if (indexPath.section() == kRulesSection && indexPath.row() == 0) {
        const QString identifier = QString::fromLatin1(kTitleCellIdentifier);
        // The cast is unchecked. It holds because this identifier is used here for TitleCell
        // alone; another cell class needs its own identifier.
        auto* cell = static_cast<TitleCell*>(table->dequeueReusableCell(identifier));
        if (!cell) {
            cell = new TitleCell(platform::TableViewCell::CellStyle::Value1, identifier);
        }
        cell->textLabel()->setText(utf8(kTopUpTitle));
        cell->setCellPosition(5);
        return cell;
    }
    const QString identifier = QString::fromLatin1(WalletSimpleCell::kReuseIdentifier);
    auto* cell = static_cast<WalletSimpleCell*>(table->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new WalletSimpleCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
    }
    // Balance and rule rows share one reuse identifier, so a recycled cell may still show the
    // other kind. Both branches therefore set both labels and the position.
    if (indexPath.section() == kBalanceSection) {
        cell->textLabel()->setText(utf8(kBalanceTitle));
        cell->detailTextLabel()->setText(QString::asprintf(kBalanceFormat, balance_));
        cell->setCellPosition(5);
    } else {
        // Row 0 is the title, so row 1 shows rules_[0]. Keep this offset equal to the one in
        // didSelectRow(), or a tap buys another rule than the one shown.
        const int index = indexPath.row() - 1;
        if (index >= 0 && index < rules_.size()) {
            cell->updateRule(rules_.at(index));
        }
        const int last = int(rules_.size()) - 1;
        // With three rules the indexes 0, 1 and 2 get the positions 1, 2 and 4.
        cell->setCellPosition(index == 0 ? 1 : index == last ? 4 : 2);
    }
    if (isPad()) {
        cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);
    }
    return cell;
}

std::optional<qreal> WalletVC::heightForRow(platform::TableView*,
                                            const platform::IndexPath& indexPath) {
    if (indexPath.section() == kRulesSection && indexPath.row() == 0) {
        return kTopUpRowHeight;
    }
    return isPad() ? kPadRowHeight : kPhoneRowHeight;
}

platform::View* WalletVC::viewForFooter(platform::TableView* table, int section) {
    if (section != 0) {
        return RightSlideTableViewController::viewForFooter(table, section);
    }
    auto* footer = new platform::View(QRectF(0, 0, table->frame().width(), kTopFooterHeight));
    footer->setBackgroundColor(grey(kBackgroundGrey));
    return footer;
}

std::optional<qreal> WalletVC::heightForFooter(platform::TableView* table, int section) {
    if (section != 0) {
        return RightSlideTableViewController::heightForFooter(table, section);
    }
    return kTopFooterHeight;
}

// ---- Selection ----

void WalletVC::didSelectRow(platform::TableView* table, const platform::IndexPath& indexPath) {
    // The highlight stays for 300 ms before it fades. The table is guarded because it may be
    // destroyed within that time.
    QPointer<platform::TableView> shown(table);
    platform::DelayedCalls::perform(this, QStringLiteral("deselect"), qint64(kDeselectDelayMs),
                                    [shown, indexPath] {
                                        if (shown) {
                                            shown->deselectRow(indexPath, true);
                                        }
                                    });
    if (indexPath.section() == kBalanceSection) {
        showHistory();
        return;
    }
    const int index = indexPath.row() - 1;
    // The title row gives index -1 and ends here, as does a row beyond the current rules.
    if (indexPath.section() != kRulesSection || index < 0 || index >= rules_.size()) {
        return;
    }
    // A copy, not a reference into rules_: a refresh may replace the list while the visitor's
    // alert is open, and the alert's button must still buy the rule that was tapped.
    rule_ = rules_.at(index);
    if (UserManager::sharedUserManager().isLoggedIn()) {
        gotoBuyRXCoin(*rule_);
    } else {
        askGuest();
    }
}

void WalletVC::showHistory() {
    auto* page = new AccountListVC();
    RXRightSlideChild::setSlideParentVC(*page, RXRightSlideChild::slideParentVC(*this));
    RXRightSlide::revealSlideVC(*this, page);
    platform::AnalyticsClient::eventsAndPages().event(utf8(kEventCategory),
                                                      utf8(kHistoryEventLabel));
}

// A visitor's top-up stays with this device: the visitor chooses before anything is bought.
void WalletVC::askGuest() {
    auto* alert = new platform::BlockAlertView(QString(), utf8(kGuestAlertText));
    alert->setCancelButtonWithTitle(utf8(kGuestCancel));
    // Only asks for the login and buys nothing. The login handler merely reloads the wallet, so
    // the person has to tap the rule again afterwards.
    alert->addButtonWithTitle(utf8(kGuestLogin), [] {
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
    });
    QPointer<WalletVC> self(this);
    alert->addButtonWithTitle(utf8(kGuestBuy), [self] {
        // Reads the rule at the press, not when the alert was made; didSelectRow() has set it
        // before calling askGuest(). If the page is gone, nothing is bought.
        if (self && self->rule_) {
            self->gotoBuyRXCoin(*self->rule_);
        }
    });
    alert->show();
}

// ---- Buying ----

void WalletVC::gotoBuyRXCoin(const WalletRule& rule) {
    // Both tests come before the progress display, so a rule without a product, or a device on
    // which payments are not possible, gets just the short error and the observer is never called.
    if (rule.iapProductID().isEmpty() || !platform::store::PaymentQueue::canMakePayments()) {
        RXExtention::showErrorWithStatusDuration(
            platform::localizedString(QString::fromLatin1(kCannotBuyItemKey)), kShortHudSeconds);
        return;
    }
    // Shown before the call, so that it cannot cover a result the observer reports at once.
    // buyRXCoin() returns no outcome; that arrives in didSuccessBuyRXCoin() or didFailBuyRXCoin().
    platform::ProgressHud::showWithStatus(platform::localizedString(utf8(kFetchingProductKey)),
                                          platform::ProgressHud::MaskType::Clear);
    WalletKitObserver::sharedInstance().buyRXCoin(rule);
}

// The value under kRuleUserInfoKey is read as a number and taken as the whole new balance, not as
// the amount to add: with 10 on the page and 40 in the notification, the page shows 40.
void WalletVC::didSuccessBuyRXCoin(const platform::Notification& notification) {
    const double balance =
        ObjectForKeyReturnNil::objectForKeyDefaultZero(
            notification.userInfo, QString::fromLatin1(WalletKitObserver::kRuleUserInfoKey))
            .toDouble();
    setBalance(balance);
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
    // Posted after setBalance(), so a listener that reads the user's profile already finds the new
    // amount there. The number is sent along for those that do not.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QV_MSG_USER_CHANGE_BALANCE),
        platform::NotificationObject::fromValue(QVariant(balance)));
}

void WalletVC::didFailBuyRXCoin(const platform::Notification& notification) {
    QString text = platform::localizedString(QString::fromLatin1(kCannotBuyKey));
    const QString error =
        notification.userInfo.value(QString::fromLatin1(WalletKitObserver::kErrorUserInfoKey))
            .toString();
    // The store's own error text, when there is one, follows the general message after a space;
    // otherwise the general message stands alone.
    if (!error.isEmpty()) {
        text += QLatin1Char(' ') + error;
    }
    RXExtention::showErrorWithStatusDuration(text, kResultHudSeconds);
}
