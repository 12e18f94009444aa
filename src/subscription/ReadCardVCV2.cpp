/*
 * Shows the user's read cards in a table whose sections depend on the data, and starts buying,
 * cancelling and browsing from its rows. The pull-to-refresh handler and the card-change
 * notification both call changeZestCardList; the answer arrives in didFinishDAO, where
 * reloadDataWithArray sorts the cards into four lists and sets dynamicSection_ before the table is
 * reloaded. The methods for row counts, cells, heights and taps all read that state, so they must
 * agree on the same section layout. Cancelling a monthly card goes through the same DAO, and
 * functionId tells the two answers apart.
 */
#include "src/subscription/ReadCardVCV2.h"

#include "src/account/MeTabNotifications.h"
#include "src/account/UserManager.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/commerce/payment/IAPManager.h"
#include "src/commerce/payment/WalletKitObserver.h"
#include "src/commerce/points/AcountScoreManager.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ServerReply.h"
#include "src/subscription/FailedReadCardVCV2.h"
#include "src/subscription/PersonZestCardDAO.h"
#include "src/subscription/ReadCardCell.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"
#include "src/ui/RXSimpleListCell.h"
#include "src/ui/TitleCell.h"
#include "src/util/QEBConstants.h"

#include "platform/components/PullToRefresh.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"

namespace {

QString cardsText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

qreal readCardTextRowHeight() {
    return ListCellStyle::isPad() ? ReadCardVCV2::kPadRowHeight : ReadCardVCV2::kPhoneRowHeight;
}

// A row that opens something: an arrow on a phone, the theme colour on a tablet.
void styleReadCardActionRow(RXSimpleListCell& cell) {
    // Action and inert rows share one reuse identifier, so both style functions set the selection,
    // the accessory and the title colour. If one of them skipped a property, a recycled row would
    // keep the other kind's look.
    cell.setSelectionStyle(platform::TableViewCell::SelectionStyle::Default);
    if (ListCellStyle::isPad()) {
        cell.setAccessoryType(platform::TableViewCell::AccessoryType::None);
        QEBThemeColor::qeb_updateColorWithBlock<platform::Label>(
            cell.textLabel(),
            [](platform::Label* label) { label->setTextColor(QEBConstants::themeMainColor()); });
    } else {
        cell.setAccessoryType(platform::TableViewCell::AccessoryType::DisclosureIndicator);
        QEBThemeColor::qeb_updateColorWithBlock<platform::Label>(
            cell.textLabel(),
            [](platform::Label* label) { label->setTextColor(ListCellStyle::darkGrey()); });
    }
}

// A row that only shows: no selection, no arrow, fixed title colour.
void styleReadCardInertRow(RXSimpleListCell& cell, const QColor& titleColor) {
    cell.setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    cell.setAccessoryType(platform::TableViewCell::AccessoryType::None);
    QEBThemeColor::qeb_updateColorWithBlock<platform::Label>(
        cell.textLabel(),
        [titleColor](platform::Label* label) { label->setTextColor(titleColor); });
}

} // namespace

ReadCardVCV2::ReadCardVCV2(platform::TableView::Style style, QObject* parent)
    : WithRXRequestTableViewController(style, parent)
    , zestReadDAO_(std::make_unique<PersonZestCardDAO>()) {
    setObjectName(QStringLiteral("ReadCardVCV2"));
    setTitle(cardsText(kTitle));
    setHidesBottomBarWhenPushed(true);
    // Purchases made from here are verified by the purchase manager, which must be listening.
    IAPManager::sharedInstance();
    zestReadDAO_->setDelegate(this);
}

ReadCardVCV2::~ReadCardVCV2() {
    // The DAO is a member and is destroyed only after this body, so the delegate is cleared first
    // to keep a late answer from reaching a screen being torn down.
    zestReadDAO_->setDelegate(nullptr);
}

void ReadCardVCV2::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    const QColor background(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey);
    view()->setBackgroundColor(background);
    tableView()->setBackgroundColor(background);
    tableView()->setContentInset(platform::EdgeInsets(0, 0, kBottomInset, 0));
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);

    // The refresh handler is stored with the table, so it holds a guarded pointer and does nothing
    // once the screen is gone.
    QPointer<ReadCardVCV2> self(this);
    platform::PullToRefresh::addTo(tableView(), [self] {
        if (self) {
            self->changeZestCardList();
            WalletKitObserver::sharedInstance().refreshTransactions();
        }
    });
    // A card change announced elsewhere fetches the list again, but unlike a pull it leaves the
    // store transactions alone.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserChangeZestCard), nullptr,
        [this](const platform::Notification&) { changeZestCardList(); }, this);
}

void ReadCardVCV2::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    // The control was added in viewDidLoad, which runs before the first appearance. Triggering it
    // here refreshes on every appearance, so a card bought on a page opened from this one can show
    // up on return.
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->triggerRefresh();
    }
    if (UserManager::sharedUserManager().isLoggedIn()) {
        AcountScoreManager::sharedInstance().updateUnreadMessageWithType(1);
    }
}

void ReadCardVCV2::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(cardsText(kPageName));
}

void ReadCardVCV2::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(cardsText(kPageName));
}

// ---- Cards ----

void ReadCardVCV2::reloadDataWithArray(const QVariantList& cards) {
    // The answer replaces the lists instead of adding to them; without clearing, every refresh
    // would show each card once more.
    monthlyCardDatas_.clear();
    usingCardDatas_.clear();
    unUsingCardDatas_.clear();
    exceptionCardDatas_.clear();
    for (const QVariant& entry : cards) {
        const ZestReadCardModel card = entry.value<ZestReadCardModel>();
        // Tested before group(), so a monthly card stays out of the other three lists whatever its
        // status. Several may be collected, but the table shows only the first.
        if (card.isMonthlyCard) {
            monthlyCardDatas_.append(card);
            continue;
        }
        switch (card.group()) {
        case ZestReadCardModel::Group::InUse:
            usingCardDatas_.append(card);
            break;
        case ZestReadCardModel::Group::Waiting:
            unUsingCardDatas_.append(card);
            break;
        case ZestReadCardModel::Group::Invalid:
            exceptionCardDatas_.append(card);
            break;
        // Cards of this group appear in no section.
        case ZestReadCardModel::Group::None:
            break;
        }
    }
    // The in-use cards sit at dynamicSection_ and the waiting ones right after it. Without a
    // monthly card that is sections 1 and 2, with section 3 left for the invalid cards; with one,
    // the monthly card takes section 1 and the others move to 2, 3 and 4.
    dynamicSection_ = hasMonthly() ? 2 : 1;
}

void ReadCardVCV2::changeZestCardList() {
    zestReadDAO_->reloadData();
    zestReadDAO_->requestZestCardsDatas();
}

void ReadCardVCV2::changReadCardRulesIntroduce() {
    const QUrl page(ServerAddresses::webDomain() + QString::fromLatin1(kCardPagePath));
    // release() gives up the unique_ptr's hold, so the new screen is handed over as a raw pointer
    // and this method must not use it afterwards.
    RXRightSlide::revealSlideVC(
        *this,
        ScreenFactory::shared().makeReadCardIntroduceVC(page, cardsText(kBuyCard), {}).release());
    platform::AnalyticsClient::eventsAndPages().event(cardsText(kEventCategory),
                                                      cardsText(kBuyEventLabel));
}

void ReadCardVCV2::showfailedReadCardVC() {
    auto* page = new FailedReadCardVCV2(platform::TableView::Style::Plain);
    // The page receives the cards the last fetch sorted as invalid, and gets them before it is
    // revealed.
    page->setExceptionCardDatas(exceptionCardDatas_);
    RXRightSlide::revealSlideVC(*this, page);
}

bool ReadCardVCV2::canCancelMonthly() const {
    // The order matters: front() on an empty list is undefined, so hasMonthly() must be tested
    // first. Both the look of the cancel row and the reaction to a tap on it depend on this
    // answer.
    return hasMonthly() && monthlyCardDatas_.front().cardStatus == kMonthlyInUse;
}

void ReadCardVCV2::askToCancelMonthly() {
    // Call this only when a monthly card exists. The id is copied now because a refresh may
    // rebuild the list while the question is open, and the answer must still apply to the card the
    // user was asked about.
    const qint64 serverId = monthlyCardDatas_.front().serverId;
    QPointer<ReadCardVCV2> self(this);
    std::unique_ptr<QVOptionalToastView> question(QVBaseToastView::toastViewOptionWithTitle(
        cardsText(kCancelQuestionTitle), cardsText(kCancelQuestion),
        QVToastButtonItem{cardsText(kCancelNo), {}},
        QVToastButtonItem{cardsText(kCancelYes), [self, serverId] {
                              if (self) {
                                  self->zestReadDAO_->cancelMonthlyCardServiceByServerId(serverId);
                              }
                          }}));
    question->show();
    // A shown dialog belongs to its window.
    if (question->superview()) {
        // Ownership is given up only once the dialog sits in a view. One that was not shown is
        // still held by the unique_ptr and deleted when this method returns.
        question.release();
    }
}

void ReadCardVCV2::stopRefreshing() {
    // Answers can arrive before the view is loaded, and then there is no refresh control to stop.
    if (!isViewLoaded()) {
        return;
    }
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->stopAnimating();
    }
}

// ---- Answers ----

void ReadCardVCV2::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    // Answers of another DAO, or those without any information, change nothing here.
    if (&dao != zestReadDAO_.get() || !userInfo) {
        return;
    }
    const QString functionId = userInfo->value(QStringLiteral("functionId")).toString();
    if (functionId == QLatin1String(PersonZestCardDAO::kMyReadCard)) {
        const QVariantList cards = userInfo->value(QStringLiteral("cards")).toList();
        // A non-empty answer rebuilds the lists. An empty one only shows the prompt and leaves the
        // lists as they were.
        if (!cards.isEmpty()) {
            reloadDataWithArray(cards);
        } else {
            RXExtention::showWithPrompt(cardsText(kNoCards));
        }
    } else if (functionId == QLatin1String(PersonZestCardDAO::kCancelServer)) {
        const QVariant code = userInfo->value(QStringLiteral("code"));
        // A missing code counts as success, just like 0; any other number is a refusal. Neither
        // outcome touches the card lists, which change only with the next fetched list.
        if (!code.isValid() || code.toLongLong() == 0) {
            RXExtention::showSuccessWithStatusDuration(cardsText(kCancelled), 0);
        } else {
            RXExtention::showErrorWithStatusDuration(cardsText(kCancelFailed), 0);
        }
    } else {
        // An unknown functionId leaves early, so it neither ends a running refresh nor redraws the
        // table.
        return;
    }
    // A cancel abandons a fetch still in its first step: its refresh ends here too.
    stopRefreshing();
    if (isViewLoaded()) {
        // Must come after the lists are rebuilt, because the table asks for its sections and rows
        // again from them.
        tableView()->reloadData();
    }
}

void ReadCardVCV2::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao != zestReadDAO_.get()) {
        return;
    }
    const QString functionId = userInfo.value(QStringLiteral("functionId")).toString();
    const qint64 code = userInfo.value(QStringLiteral("code")).toLongLong();
    // The message is the same for a failed fetch and a failed cancel. There is no return here,
    // since the refresh still has to be stopped below.
    if (code == NetError::kConnectionFailure) {
        RXExtention::showErrorWithStatusDuration(
            platform::localizedString(QString::fromLatin1(kConnectionFailureKey)), 0);
    }
    stopRefreshing();
    if (functionId == QLatin1String(PersonZestCardDAO::kCancelServer)) {
        // Among failed cancels, just this code gets its own message and a redraw.
        if (code == kCancelledBeforeCode) {
            RXExtention::showErrorWithStatusDuration(cardsText(kCancelledBefore), 0);
            if (isViewLoaded()) {
                tableView()->reloadData();
            }
        }
        return;
    }
    // After a failed fetch the lists still hold the cards of the last good answer, and the redraw
    // shows those.
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

// ---- Table ----

int ReadCardVCV2::numberOfSections(platform::TableView*) {
    // The fifth section is the monthly card's, inserted at index 1. This count has to move
    // together with dynamicSection_.
    return hasMonthly() ? 5 : 4;
}

int ReadCardVCV2::numberOfRows(platform::TableView*, int section) {
    // Row 0 is an empty spacer and row 1 the line that can be tapped.
    if (section == 0 || section == invalidSection()) {
        return 2;
    }
    if (hasMonthly() && section == 1) {
        // The title, then the state, the end date and the cancel row.
        return 4;
    }
    if (section == dynamicSection_) {
        // An empty group gives no rows at all, so its title disappears too. Otherwise one row is
        // added for the title: 3 cards make 4 rows.
        return usingCardDatas_.isEmpty() ? 0 : int(usingCardDatas_.size()) + 1;
    }
    if (section == dynamicSection_ + 1) {
        return unUsingCardDatas_.isEmpty() ? 0 : int(unUsingCardDatas_.size()) + 1;
    }
    return 0;
}

platform::TableViewCell* ReadCardVCV2::titleCell(platform::TableView* tableView,
                                                 const QString& text) {
    const QString identifier = QString::fromLatin1(kTitleCellIdentifier);
    // The cast is unchecked and relies on this identifier being used for TitleCell alone. The same
    // holds for the casts in cardCell and listCell, so a new kind of cell needs its own
    // identifier.
    auto* cell = static_cast<TitleCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new TitleCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
    }
    cell->textLabel()->setText(text);
    cell->detailTextLabel()->setText(QString());
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    return cell;
}

platform::TableViewCell* ReadCardVCV2::cardCell(platform::TableView* tableView,
                                                const QString& identifier,
                                                const ZestReadCardModel& card) {
    tableView->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    auto* cell = static_cast<ReadCardCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        // The width counts only at creation, because ReadCardCell lays out its parts in its
        // constructor; a recycled cell just receives a new model.
        cell = ReadCardCell::initWithWidth(tableView->frame().width(), identifier);
    }
    cell->setReadCardModel(card);
    return cell;
}

platform::TableViewCell* ReadCardVCV2::listCell(platform::TableView* tableView,
                                                const platform::IndexPath& indexPath) {
    const QString identifier = QString::fromLatin1(kListCellIdentifier);
    auto* cell = static_cast<RXSimpleListCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new RXSimpleListCell(platform::TableViewCell::CellStyle::Value1, identifier);
    }
    // A recycled cell may have shown the monthly state or end date, so the detail text is emptied
    // before the row is filled.
    cell->detailTextLabel()->setText(QString());
    // A starting value for the buy and invalid-card rows; the monthly rows below replace it with
    // their own.
    cell->setCellPosition(5);
    const int section = indexPath.section();
    if (section == 0 || section == invalidSection()) {
        cell->textLabel()->setText(cardsText(section == 0 ? kBuyCard : kInvalidCards));
        styleReadCardActionRow(*cell);
        return cell;
    }
    // Past the return above, the row belongs to the monthly section, which exists only while the
    // list has a card. That is what makes front() valid here.
    const ZestReadCardModel& monthly = monthlyCardDatas_.front();
    const QColor light = ListCellStyle::lightGrey();
    switch (indexPath.row()) {
    case 1:
    case 2:
        cell->setCellPosition(indexPath.row() == 1 ? 1 : 2);
        cell->textLabel()->setText(cardsText(indexPath.row() == 1 ? kMonthlyState : kMonthlyEnd));
        cell->detailTextLabel()->setText(indexPath.row() == 1 ? monthly.stateType
                                                              : monthly.useDura);
        cell->detailTextLabel()->setTextColor(light);
        styleReadCardInertRow(*cell, ListCellStyle::darkGrey());
        break;
    // Row 3, the cancel row. It stays visible when the card cannot be cancelled, but in light grey
    // and without the look of an action.
    default:
        cell->setCellPosition(4);
        cell->textLabel()->setText(cardsText(kCancelMonthly));
        if (canCancelMonthly()) {
            styleReadCardActionRow(*cell);
        } else {
            styleReadCardInertRow(*cell, light);
        }
        break;
    }
    return cell;
}

platform::TableViewCell* ReadCardVCV2::cellForRow(platform::TableView* tableView,
                                                  const platform::IndexPath& indexPath) {
    const int section = indexPath.section();
    const int row = indexPath.row();
    // Row 0 is a title in every section; in the buy and invalid-card sections its text is empty
    // and it serves as the spacer.
    if (row == 0) {
        if (hasMonthly() && section == 1) {
            return titleCell(tableView, cardsText(kMonthlyTitle));
        }
        if (section == dynamicSection_) {
            return titleCell(tableView, cardsText(kInUseTitle));
        }
        if (section == dynamicSection_ + 1) {
            return titleCell(tableView, cardsText(kWaitingTitle));
        }
        return titleCell(tableView, QString());
    }
    // The title takes row 0, so the card index is row - 1: with 3 cards, rows 1 to 3 show cards 0
    // to 2.
    if (section == dynamicSection_ && row - 1 < usingCardDatas_.size()) {
        return cardCell(tableView, QString::fromLatin1(kInUseCellIdentifier),
                        usingCardDatas_.at(row - 1));
    }
    if (section == dynamicSection_ + 1 && row - 1 < unUsingCardDatas_.size()) {
        return cardCell(tableView, QString::fromLatin1(kWaitingCellIdentifier),
                        unUsingCardDatas_.at(row - 1));
    }
    // What is left are the text rows of the buy, monthly and invalid-card sections.
    return listCell(tableView, indexPath);
}

std::optional<qreal> ReadCardVCV2::heightForRow(platform::TableView*,
                                                const platform::IndexPath& indexPath) {
    const int section = indexPath.section();
    const int row = indexPath.row();
    // Has to follow the same layout as cellForRow, or a card would be squeezed into the height of
    // a text row. The two card sections are settled first, which leaves titles, spacers and text
    // rows.
    if (section == dynamicSection_ || section == dynamicSection_ + 1) {
        return row == 0 ? kTitleRowHeight : ReadCardCell::kHeight;
    }
    if (row == 0) {
        // Only the monthly section has a visible title among the remaining ones; the other first
        // rows are spacers.
        return hasMonthly() && section == 1 ? kTitleRowHeight : kSpacerRowHeight;
    }
    return readCardTextRowHeight();
}

void ReadCardVCV2::didSelectRow(platform::TableView* tableView,
                                const platform::IndexPath& indexPath) {
    // The deselection runs after a delay, when the table may already be gone, so it is held by a
    // guarded pointer.
    QPointer<platform::TableView> shown(tableView);
    platform::DelayedCalls::perform(this, QStringLiteral("deselect"), kDeselectDelayMs,
                                    [shown, indexPath] {
                                        if (shown) {
                                            shown->deselectRow(indexPath, true);
                                        }
                                    });
    const int section = indexPath.section();
    const int row = indexPath.row();
    if (section == 0 && row == 1) {
        // The purchase page opens only for a logged-in user; anyone else is asked to log in, and
        // the page is not opened afterwards from here.
        if (UserManager::sharedUserManager().isLoggedIn()) {
            changReadCardRulesIntroduce();
        } else {
            platform::NotificationCenter::defaultCenter().post(
                QString::fromLatin1(QVMsgUserNeedLogin));
        }
    } else if (hasMonthly() && section == 1 && row == 3 && canCancelMonthly()) {
        // canCancelMonthly() is asked again at the tap, so an inert-looking cancel row does
        // nothing and askToCancelMonthly always finds a card.
        askToCancelMonthly();
    } else if (section == invalidSection() && row == 1) {
        showfailedReadCardVC();
    }
}
