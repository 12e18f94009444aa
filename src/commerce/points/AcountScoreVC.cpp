#include "src/commerce/points/AcountScoreVC.h"

#include "src/account/AccountNotifications.h"
#include "src/account/MeTabNotifications.h"
#include "src/account/UserManager.h"
#include "src/app/QEBWebViewController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/commerce/points/AccountScoreRecordVC.h"
#include "src/commerce/points/AcountScoreManager.h"
#include "src/commerce/points/GetGiftByScoreDAO.h"
#include "src/commerce/points/PersonScoreDAO.h"
#include "src/commerce/points/ScoreUserHeadView.h"
#include "src/commerce/points/ScoreUserHeadViewForIpad.h"
#include "src/net/ServerAddresses.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"
#include "src/ui/RXSimpleListCell.h"
#include "src/ui/TitleCell.h"
#include "src/util/QEBConstants.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/ImageView.h"
#include "platform/views/TableView.h"

#include <QtGui/QTextCharFormat>

namespace {

QString scorePageText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString scorePageKey(const char* latin1) {
    return QString::fromLatin1(latin1);
}

QString scorePageLocalizedOrEmpty(const char* name) {
    const platform::LocalizedStrings& table = platform::LocalizedStrings::mainTable();
    const QString found = scorePageKey(name);
    return table.contains(found) ? table.localizedString(found) : QString();
}

// A page on the store's web host.
QString scoreWebPage(const char* path) {
    QString host = ServerAddresses::webDomain();
    while (host.endsWith(u'/')) {
        host.chop(1);
    }
    return host.isEmpty() ? QString() : host + scorePageKey(path);
}

// `format` filled with `value`: the scorePageText before the value and after it in grey, the value
// in the theme colour.
platform::StyledText scoreGreyWithThemeValue(const char* format, int prefixLength,
                                             const QString& value, const QFont& font) {
    platform::StyledText shown(scorePageText(format).arg(value));
    QTextCharFormat grey;
    grey.setForeground(ListCellStyle::lightGrey());
    grey.setFont(font);
    QTextCharFormat theme = grey;
    theme.setForeground(QEBConstants::themeMainColor());
    const int length = int(value.size());
    shown.addFormat(0, prefixLength, grey);
    shown.addFormat(prefixLength, length, theme);
    shown.addFormat(prefixLength + length, int(shown.text.size()) - prefixLength - length, grey);
    return shown;
}

void logScoreEvent(const char* label) {
    platform::AnalyticsClient::eventsAndPages().event(scorePageText(AcountScoreVC::kEventName),
                                                      scorePageText(label));
}

} // namespace

AcountScoreVC::AcountScoreVC(platform::TableView::Style style, QObject* parent)
    : WithRXRequestTableViewController(style, parent)
    , personScoreDao_(std::make_unique<PersonScoreDAO>())
    , getGiftByScoreDao_(std::make_unique<GetGiftByScoreDAO>()) {
    getGiftByScoreDao_->setDelegate(this);
    personScoreDao_->setDelegate(this);
    setHidesBottomBarWhenPushed(true);
    setObjectName(QStringLiteral("AcountScoreVC"));
}

AcountScoreVC::~AcountScoreVC() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    personScoreDao_->setDelegate(nullptr);
    getGiftByScoreDao_->setDelegate(nullptr);
}

ScoreHeadView* AcountScoreVC::header() const {
    return header_;
}

platform::Button* AcountScoreVC::lotteryButton() const {
    return lotteryButton_;
}

ScoreUserHeadView* AcountScoreVC::headView() const {
    return qobject_cast<ScoreUserHeadView*>(header_.data());
}

ScoreUserHeadViewForIpad* AcountScoreVC::labelHeadView() const {
    return qobject_cast<ScoreUserHeadViewForIpad*>(header_.data());
}

QString AcountScoreVC::rulesUrl() {
    return scoreWebPage(kRulesPath);
}

QString AcountScoreVC::lotteryUrl() {
    return scoreWebPage(kLotteryPath);
}

// ---- Life cycle ----

void AcountScoreVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(scorePageText(kTitle));
    view()->setBackgroundColor(ListCellStyle::pageGrey());
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);

    platform::TableView* table = tableView();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    if (ListCellStyle::isPad()) {
        header_ =
            new ScoreUserHeadViewForIpad(QRectF(0, 0, ScoreUserHeadViewForIpad::headerWidth(), 0));
    } else {
        header_ = new ScoreUserHeadView(QRectF(0, 0, table->bounds().width(), 0),
                                        UserManager::sharedUserManager().rxUserInfo());
        for (const char* name : {QVMsgUserChangeUserInfoLogined, QVMsgListNeedRefershProfile}) {
            center.addObserver(
                scorePageKey(name), nullptr,
                [this](const platform::Notification&) { onUserInfoUpdate(); }, this);
        }
    }
    header_->setDelegate(this);
    table->setTableHeaderView(header_);

    QPointer<AcountScoreVC> weak(this);
    platform::PullToRefresh::addTo(table, [weak] {
        if (weak) {
            weak->personScoreDao_->reloadData();
            weak->personScoreDao_->getMyScoreIndex();
        }
    });
    // The index has one page: the end of the list only stops its indicator.
    platform::InfiniteScroll::addTo(table, [weak] {
        if (!weak) {
            return;
        }
        if (weak->personScoreDao_->hasMore()) {
            weak->personScoreDao_->fetchMoreData();
        } else if (platform::InfiniteScroll* more =
                       platform::InfiniteScroll::of(weak->tableView())) {
            more->stopAnimating();
        }
    });
    if (awards_.isEmpty()) {
        triggerRefresh();
    }
    for (const char* name : {QVMsgListNeedRefershScore, QVMsgUserLoginSuccess}) {
        center.addObserver(
            scorePageKey(name), nullptr,
            [this](const platform::Notification& posted) { refreshAccountScore(posted.userInfo); },
            this);
    }
    QEBThemeColor::qeb_updateColorWithBlock<AcountScoreVC>(this, [](AcountScoreVC* page) {
        ScoreHeadView* header = page->header_;
        if (!header) {
            return;
        }
        if (page->signSuccessionResult_.value(scorePageKey(kSignSuccessionKey)).toBool()) {
            page->addContinuousSignViews();
        } else {
            header->signInBtn()->bottomLabel()->setTextColor(QEBConstants::themeMainColor());
        }
        header->signInBtn()->topImage()->setTintColor(QEBConstants::themeMainColor());
        header->setTotalScore(header->totalScore());
    });
}

void AcountScoreVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    if (UserManager::sharedUserManager().isLoggedIn()) {
        AcountScoreManager::sharedInstance().updateUnreadMessageWithType(
            AcountScoreManager::kScoreUnread);
    }
}

void AcountScoreVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(scorePageText(kPageViewName));
    platform::AnalyticsClient::pageViews().beginLogPageView(scorePageText(kPageViewName));
}

void AcountScoreVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::eventsAndPages().endLogPageView(scorePageText(kPageViewName));
    platform::AnalyticsClient::pageViews().endLogPageView(scorePageText(kPageViewName));
}

void AcountScoreVC::triggerRefresh() {
    platform::TableView* table = isViewLoaded() ? tableView() : nullptr;
    if (platform::PullToRefresh* refresh = table ? platform::PullToRefresh::of(table) : nullptr) {
        refresh->triggerRefresh();
    }
}

// ---- Actions ----

void AcountScoreVC::OnDidClickSignInBtn() {
    if (header_) {
        header_->signInBtn()->setEnabled(false);
    }
    AcountScoreManager::sharedInstance().signGetScoreWith(AcountScoreManager::kScorePageOrigin);
}

void AcountScoreVC::refreshAccountScore(const QVariantMap& userInfo) {
    if (header_) {
        header_->signInBtn()->setEnabled(true);
    }
    if (userInfo.value(scorePageKey(AcountScoreManager::kSignGetScoreFailKey)).toLongLong() != 0) {
        return;
    }
    triggerRefresh();
}

void AcountScoreVC::onUserInfoUpdate() {
    if (ScoreUserHeadView* phone = headView()) {
        phone->setLoginUser(UserManager::sharedUserManager().rxUserInfo());
        phone->updateHeadImage();
    }
}

void AcountScoreVC::reveal(std::unique_ptr<platform::ViewController> page) {
    if (page) {
        RXRightSlide::revealSlideVC(*this, page.release());
    }
}

void AcountScoreVC::OnDidClickScoreRecord() {
    reveal(std::make_unique<AccountScoreRecordVC>(platform::TableView::Style::Plain));
    logScoreEvent(kRecordsEvent);
}

void AcountScoreVC::OnDidClickConvertInfo() {
    const QString url = rulesUrl();
    if (!url.isEmpty()) {
        reveal(std::make_unique<QEBWebViewController>(url, scorePageText(kRulesTitle)));
    }
    logScoreEvent(kRulesEvent);
}

void AcountScoreVC::OnDidBtnClick() {
    const QString url = lotteryUrl();
    if (!url.isEmpty()) {
        reveal(ScreenFactory::shared().makeLuckyDrawVC(url, scorePageText(kLotteryTitle), false));
    }
    logScoreEvent(kLotteryEvent);
}

void AcountScoreVC::OnClickConvertBtn(platform::Button*, const std::shared_ptr<AwardModel>& award) {
    if (!award || !header_) {
        return;
    }
    if (header_->totalScore() < award->store()) {
        RXExtention::showErrorWithStatusDuration(scorePageText(kTooFewPoints), 0);
        return;
    }
    QPointer<AcountScoreVC> weak(this);
    const QString giftId = award->awardId();
    auto exchange = [weak, giftId] {
        if (weak) {
            weak->getGiftByScoreDao_->setGiftId(giftId);
            weak->getGiftByScoreDao_->reloadData();
            weak->getGiftByScoreDao_->fetchData();
        }
    };
    std::unique_ptr<QVOptionalToastView> dialog(QVBaseToastView::toastViewOptionWithTitle(
        scorePageText(kConfirmTitle),
        scorePageText(kConfirmFormat).arg(award->titleStr(), QString::number(award->store())),
        QVToastButtonItem{scorePageText(kCancelTitle), {}},
        QVToastButtonItem{scorePageText(kConfirmButton), exchange}));
    dialog->show();
    // A shown dialog belongs to its window.
    if (dialog->superview()) {
        dialog.release();
    }
}

// ---- DAOs ----

void AcountScoreVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    if (&dao == getGiftByScoreDao_.get()) {
        const QVariant code =
            userInfo.value_or(QVariantMap()).value(scorePageKey(GetGiftByScoreDAO::kCodeKey));
        if (!code.isValid() || code.toLongLong() == 0) {
            onExchanged();
        }
        return;
    }
    if (&dao != personScoreDao_.get()) {
        return;
    }
    const QVariantMap info = userInfo.value_or(QVariantMap());
    if (info.value(scorePageKey(PersonScoreDAO::kFunctionIdKey)).toString() ==
        QLatin1String(PersonScoreDAO::kMyScoreIndexFunction)) {
        onIndex(info);
    }
    stopIndicatorsAndReload();
}

void AcountScoreVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao == getGiftByScoreDao_.get()) {
        onExchangeRefused(userInfo);
        return;
    }
    if (&dao == personScoreDao_.get()) {
        stopIndicatorsAndReload();
    }
}

void AcountScoreVC::onIndex(const QVariantMap& userInfo) {
    QList<std::shared_ptr<AwardModel>> gifts;
    for (const QVariant& entry : personScoreDao_->dataArr()) {
        if (auto award = entry.value<std::shared_ptr<AwardModel>>()) {
            gifts.append(award);
        }
    }
    if (gifts.isEmpty()) {
        RXExtention::showWithPrompt(scorePageText(kNoGifts));
    } else {
        awards_ = gifts;
    }
    if (header_) {
        header_->setTotalScore(
            userInfo.value(scorePageKey(PersonScoreDAO::kScoreTotalKey)).toLongLong());
        header_->setIsShowSign(
            userInfo.value(scorePageKey(PersonScoreDAO::kIsShowSignKey)).toBool());
    }
    isLottery_ = userInfo.value(scorePageKey(PersonScoreDAO::kIsLotteryKey)).toBool();
    signSuccessionResult_ =
        userInfo.value(scorePageKey(PersonScoreDAO::kSignSuccessionResultKey)).toMap();
    if (signSuccessionResult_.value(scorePageKey(kSignSuccessionKey)).toBool()) {
        addContinuousSignViews();
    } else {
        removeContinuousSignViews();
    }
}

void AcountScoreVC::onExchanged() {
    personScoreDao_->reloadData();
    personScoreDao_->getMyScoreIndex();
    RXExtention::showSuccessWithStatusDuration(scorePageText(kExchanged), 0);
    logScoreEvent(kExchangedEvent);
    AcountScoreManager::sharedInstance().getUnreadMessage();
}

void AcountScoreVC::onExchangeRefused(const QVariantMap& userInfo) {
    const QVariant code = userInfo.value(scorePageKey(GetGiftByScoreDAO::kCodeKey));
    if (!code.isValid()) {
        return;
    }
    QString message;
    switch (code.toLongLong()) {
    case kUnknownGiftCode:
        message = scorePageText(kUnknownGift);
        break;
    case kTooFewCode:
        message = scorePageText(kTooFewPoints);
        break;
    case kTakenCode:
        message = scorePageText(kAlreadyTaken);
        break;
    case kServerErrorCode:
        message = scorePageLocalizedOrEmpty(kServerErrorKey);
        break;
    default:
        return;
    }
    RXExtention::showErrorWithStatusDuration(message, 0);
}

void AcountScoreVC::addContinuousSignViews() {
    if (!header_) {
        return;
    }
    header_->giftTitle()->setAttributedText(scoreGreyWithThemeValue(
        kDaysLeftFormat, kDaysLeftPrefixLength,
        signSuccessionResult_.value(scorePageKey(kSignSuccessionMsgKey)).toString(),
        header_->giftTitle()->font()));
    if (!AcountScoreManager::sharedInstance().canSign()) {
        platform::Label* caption = header_->signInBtn()->bottomLabel();
        caption->setAttributedText(scoreGreyWithThemeValue(
            kStreakFormat, kStreakPrefixLength,
            QString::number(
                signSuccessionResult_.value(scorePageKey(kSignSuccessionTimesKey)).toLongLong()),
            caption->font()));
    }
    header_->setHiddenGiftTitle(false);
    reattachHeader();
}

void AcountScoreVC::removeContinuousSignViews() {
    if (!header_) {
        return;
    }
    header_->setHiddenGiftTitle(true);
    reattachHeader();
}

void AcountScoreVC::reattachHeader() {
    platform::TableView* table = isViewLoaded() ? tableView() : nullptr;
    if (table && headView()) {
        table->setTableHeaderView(header_);
    }
}

void AcountScoreVC::stopIndicatorsAndReload() {
    platform::TableView* table = isViewLoaded() ? tableView() : nullptr;
    if (!table) {
        return;
    }
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(table)) {
        refresh->stopAnimating();
    }
    if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(table)) {
        more->stopAnimating();
    }
    table->reloadData();
}

// ---- The table ----

int AcountScoreVC::numberOfSections(platform::TableView*) {
    return 2;
}

int AcountScoreVC::numberOfRows(platform::TableView*, int section) {
    if (section == 0) {
        return ListCellStyle::isPad() ? 2 : 0;
    }
    return 1 + int(awards_.size());
}

std::optional<qreal> AcountScoreVC::heightForRow(platform::TableView*,
                                                 const platform::IndexPath& indexPath) {
    if (indexPath.section() == 0) {
        return kEntryRowHeight;
    }
    if (indexPath.row() == 0) {
        return kTitleRowHeight;
    }
    return ListCellStyle::isPad() ? kPadAwardRowHeight : kPhoneAwardRowHeight;
}

platform::View* AcountScoreVC::viewForFooter(platform::TableView*, int) {
    auto* footer = new platform::View();
    footer->setBackgroundColor(Qt::transparent);
    footer->setUserInteractionEnabled(false);
    return footer;
}

std::optional<qreal> AcountScoreVC::heightForFooter(platform::TableView*, int) {
    return 0;
}

platform::TableViewCell* AcountScoreVC::cellForRow(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) {
    if (indexPath.section() == 0) {
        return entryCell(tableView, indexPath.row());
    }
    if (indexPath.row() == 0) {
        return titleCell(tableView);
    }
    return awardCell(tableView, indexPath.row() - 1);
}

platform::TableViewCell* AcountScoreVC::entryCell(platform::TableView* tableView, int row) {
    const QString identifier = scorePageKey(kListCellIdentifier);
    auto* cell = qobject_cast<RXSimpleListCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new RXSimpleListCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
    }
    cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);
    if (cell->accessoryView()) {
        cell->accessoryView()->setHidden(true);
    }
    cell->setShouldDrawSeperatorLine(true);
    if (row == 0) {
        cell->textLabel()->setText(scorePageText(kRecordsRow));
        cell->setCellPosition(1);
        cell->setSeparatorLineInset(kPadGiftInset);
    } else {
        cell->textLabel()->setText(scorePageText(kRulesRow));
        cell->setCellPosition(4);
    }
    return cell;
}

platform::TableViewCell* AcountScoreVC::titleCell(platform::TableView* tableView) {
    // Made anew each time: the lucky-draw button belongs to this one row.
    auto* cell = new TitleCell(platform::TableViewCell::CellStyle::Subtitle,
                               scorePageKey(kTitleCellIdentifier));
    cell->textLabel()->setText(scorePageText(kGiftsTitle));
    cell->textLabel()->setTextColor(ListCellStyle::lightGrey());
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::transparent);
    const bool pad = ListCellStyle::isPad();
    if (pad) {
        cell->setCellPosition(5);
    } else {
        cell->setSeparatorLineInset(0);
        cell->setSeparatorLineTailInset(0);
        cell->setDrawHeadLine(true);
    }
    lotteryButton_ = nullptr;
    if (isLottery_) {
        cell->detailTextLabel()->setText(scorePageText(kLotteryTitle));
        if (cell->accessoryView()) {
            cell->accessoryView()->setHidden(false);
        }
        const qreal inset = pad ? kPadLotteryButtonInset : kPhoneLotteryButtonInset;
        auto* button = new platform::Button(platform::Button::Type::Custom,
                                            QRectF(view()->bounds().width() - inset, 0,
                                                   kLotteryButtonWidth, cell->bounds().height()));
        button->setBackgroundColor(Qt::transparent);
        button->addTarget(this, &AcountScoreVC::OnDidBtnClick, platform::Control::TouchUpInside);
        cell->contentView()->addSubview(button);
        lotteryButton_ = button;
    } else if (cell->accessoryView()) {
        cell->accessoryView()->setHidden(true);
    }
    return cell;
}

platform::TableViewCell* AcountScoreVC::awardCell(platform::TableView* tableView, int index) {
    const QString identifier = scorePageKey(kAwardCellIdentifier);
    auto* cell = qobject_cast<AwardInfoCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new AwardInfoCell(platform::TableViewCell::CellStyle::Default, identifier);
    }
    if (index >= 0 && index < awards_.size()) {
        cell->setAwardModel(awards_.at(index));
    }
    cell->setDelegate(this);
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    if (cell->accessoryView()) {
        cell->accessoryView()->setHidden(true);
    }
    cell->setShouldDrawSeperatorLine(true);
    const qreal inset = ListCellStyle::isPad() ? kPadGiftInset : kPhoneGiftInset;
    cell->setSeparatorLineInset(inset);
    cell->setSeparatorLineTailInset(0);
    const int last = int(awards_.size()) - 1;
    if (index == 0) {
        cell->setCellPosition(1);
    } else if (index == last) {
        cell->setCellPosition(4);
        cell->setSeparatorLineInset(0);
        cell->setSeparatorLineTailInset(0);
    } else {
        cell->setCellPosition(2);
    }
    return cell;
}

void AcountScoreVC::didSelectRow(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) {
    if (!ListCellStyle::isPad() || indexPath.section() != 0) {
        return;
    }
    if (indexPath.row() == 0) {
        OnDidClickScoreRecord();
    } else if (indexPath.row() == 1) {
        OnDidClickConvertInfo();
    }
    QPointer<platform::TableView> table(tableView);
    platform::DispatchQueue::after(kDeselectDelayMs, platform::DispatchQueue::main(),
                                   [table, indexPath] {
                                       if (table) {
                                           table->deselectRow(indexPath, true);
                                       }
                                   });
}
