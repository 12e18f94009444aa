/*
 * Shows a title row and one row per book under a header with the comparison line and the period
 * segments. Choosing a segment or pulling down resets the DAO, sets its type and fetches;
 * didFinishDAO then copies the gathered books into bookList_, from which the rows are built, and
 * reloads the table. isShowNull_ switches the section footer between the inherited one and the
 * empty message of the current period. viewDidLoad has to run before a scale reply arrives,
 * because setTipsInfo writes to the label created there.
 */
#include "src/community/experience/ReadBookListVC.h"

#include "src/app/RXRightSlideChild.h"
#include "src/community/experience/ReadBookListCell.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RXExtention.h"
#include "src/ui/ResultSectionView.h"
#include "src/ui/TitleCell.h"
#include "src/util/QEBConstants.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/sdk/analytics/AnalyticsClient.h"

#include <QtGui/QTextCharFormat>

namespace readbooklistvc {

const QColor kBackground(242, 242, 242);
const QColor kTipsGrey(165, 165, 165);
constexpr qreal kTipsTop = 32;
constexpr qreal kTipsHeight = 20;
constexpr qreal kSegmentTop = 52;
constexpr qreal kSegmentHeight = 44;
constexpr qreal kItemsTop = 32;
constexpr qreal kPhoneInset = 16;
constexpr qreal kPadInset = 24;
constexpr qreal kFooterLessHeight = 44;
constexpr double kFailureSeconds = 1;
// Cell positions of the separator rows.
constexpr int kPositionFirst = 1;
constexpr int kPositionMiddle = 2;
constexpr int kPositionLast = 4;
constexpr int kPositionOnly = 5;

struct Period {
    const char* segment;
    const char* empty;
};

// Indexed by ReadBookListDAO::Period, so the order must follow Week 0, Month 1, Earlier 2.
// segmentTitle and emptyText bound the index with a literal 3, which has to change with the number
// of entries.
constexpr Period kPeriods[] = {
    {"近一周书单", "暂无近一周内书单"},
    {"近一月书单", "暂无近一月内书单"},
    {"更早", "暂无更早的书单"},
};

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace readbooklistvc

QString ReadBookListVC::segmentTitle(qint64 index) {
    return index >= 0 && index < 3 ? QString::fromUtf8(readbooklistvc::kPeriods[index].segment)
                                   : QString();
}

QString ReadBookListVC::emptyText(qint64 index) {
    return index >= 0 && index < 3 ? QString::fromUtf8(readbooklistvc::kPeriods[index].empty)
                                   : QString();
}

ReadBookListVC::ReadBookListVC(platform::TableView::Style style, QObject* parent)
    : WithRXRequestTableViewController(style, parent)
    , readBookListDAO_(std::make_unique<ReadBookListDAO>()) {
    readBookListDAO_->setDelegate(this);
    setHidesBottomBarWhenPushed(true);
}

ReadBookListVC::~ReadBookListVC() {
    // The DAO is destroyed after this body, and its destructor cancels running requests; with the
    // delegate cleared, nothing is reported to a page that is going away.
    readBookListDAO_->setDelegate(nullptr);
}

void ReadBookListVC::viewDidLoad() {
    using namespace readbooklistvc;
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(QString::fromUtf8(kTitle));
    view()->setBackgroundColor(kBackground);
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);

    const qreal width = RXRightSlideChild::requireWidth(*this);
    auto* head = new platform::View(QRectF(0, 0, width, kHeaderHeight));
    head->setBackgroundColor(kBackground);
    // The label ends at 32 + 20 = 52, where the segments begin; with their height of 44 they end
    // at 96, which is kHeaderHeight.
    auto* tips = new platform::Label(QRectF(0, kTipsTop, width, kTipsHeight));
    tips->setFont(platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), 12));
    tips->setTextAlignment(platform::TextAlignment::Center);
    tips->setTextColor(kTipsGrey);
    tips->setBackgroundColor(Qt::transparent);
    head->addSubview(tips);
    tipsLable_ = tips;
    headView_ = head;
    // Needs headView_ to be set: the control is added only to an existing header, and a later call
    // returns early once the control exists.
    setTopSegementControl();
    selectIndex_ = 0;

    platform::TableView* table = tableView();
    table->setBackgroundColor(kBackground);
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    table->setTableHeaderView(head);
    // The handlers are kept by the scroll components, so they hold a weak pointer and do nothing
    // once the page is gone.
    QPointer<ReadBookListVC> weak(this);
    platform::PullToRefresh::addTo(table, [weak] {
        if (weak) {
            weak->refreshAll();
        }
    });
    platform::InfiniteScroll::addTo(table, [weak] {
        if (weak) {
            weak->loadMore();
        }
    });
    // A theme change reloads the table so that its cells are configured again through cellForRow.
    QEBThemeColor::qeb_updateColorWithBlock<ReadBookListVC>(this, [](ReadBookListVC* page) {
        if (platform::TableView* shown = page->tableView()) {
            shown->reloadData();
        }
    });
}

void ReadBookListVC::setTopSegementControl() {
    using namespace readbooklistvc;
    if (segmentControl_) {
        return;
    }
    const qreal width = RXRightSlideChild::requireWidth(*this);
    auto* control = new RXCenterSegmentControl(QRectF(0, kSegmentTop, width, kSegmentHeight));
    control->setItemsRect(QRectF(0, kItemsTop, width, kSegmentHeight));
    control->setItems({segmentTitle(ReadBookListDAO::Week), segmentTitle(ReadBookListDAO::Month),
                       segmentTitle(ReadBookListDAO::Earlier)});
    control->setBackgroundColor(kBackground);
    control->addTarget(this, &ReadBookListVC::onSegmentValueChanged,
                       platform::Control::ValueChanged);
    segmentControl_ = control;
    if (headView_) {
        headView_->addSubview(control);
    }
}

void ReadBookListVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    // Runs at each appearance, not just the first, so coming back to the page starts again from
    // page 1 of the selected segment.
    onSegmentValueChanged(segmentControl_);
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->triggerRefresh();
    }
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageViewName));
}

void ReadBookListVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageViewName));
}

void ReadBookListVC::onSegmentValueChanged(RXCenterSegmentControl* control) {
    // Resetting first cancels the call for the previous period before the type changes and the new
    // call starts.
    readBookListDAO_->reloadBookListData();
    bookList_.clear();
    // Without a control, or with an index outside the periods, the choice falls back to Week, so
    // selectIndex_ stays within 0 to 2.
    const qint64 selected = control ? control->selectedIndex() : 0;
    selectIndex_ = selected == ReadBookListDAO::Earlier || selected == ReadBookListDAO::Month
                       ? selected
                       : ReadBookListDAO::Week;
    sectionViewTitle_ = emptyText(selectIndex_);
    readBookListDAO_->setType(selectIndex_);
    readBookListDAO_->fetchData();
}

void ReadBookListVC::setTipsInfo(const QVariant& scale) {
    using namespace readbooklistvc;
    const QString value = scale.toString();
    platform::StyledText styled(QString::fromUtf8(kTipsFormat).arg(value));
    QTextCharFormat grey;
    grey.setForeground(kTipsGrey);
    styled.addFormat(0, static_cast<int>(styled.text.size()), grey);
    QTextCharFormat theme;
    theme.setForeground(QEBConstants::themeMainColor());
    // With scale 85 the text has 12 characters: the prefix takes positions 0 to 6, and the theme
    // format starts at 7 with length 2 + 1, the extra one covering the percent sign. kTipsPrefix
    // must stay the exact start of kTipsFormat, or the coloured range slides off the number.
    styled.addFormat(static_cast<int>(QString::fromUtf8(kTipsPrefix).size()),
                     static_cast<int>(value.size() + 1), theme);
    tipsLable_->setAttributedText(styled);
}

// Both reloads act on the same DAO and page counter, but each cancels just its own request, so the
// scale call sent first survives the list reset and the two run side by side.
void ReadBookListVC::refreshAll() {
    ReadBookListDAO& dao = *readBookListDAO_;
    dao.reloadUserReadScaleData();
    dao.requestUserReadScale();
    dao.reloadBookListData();
    if (selectIndex_ < ReadBookListDAO::Week || selectIndex_ > ReadBookListDAO::Earlier) {
        return;
    }
    dao.setType(selectIndex_);
    dao.fetchData();
}

void ReadBookListVC::loadMore() {
    if (readBookListDAO_->hasMore()) {
        readBookListDAO_->fetchMoreData();
    } else if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(tableView())) {
        // No request goes out on this path, so no callback would stop the spinner; it has to be
        // stopped here.
        more->stopAnimating();
    }
}

void ReadBookListVC::stopAnimations() {
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->stopAnimating();
    }
    if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(tableView())) {
        more->stopAnimating();
    }
}

void ReadBookListVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    // Without userInfo there is no function id to tell the two calls apart, so the reply is
    // ignored.
    if (&dao != readBookListDAO_.get() || !userInfo) {
        return;
    }
    const QString functionId =
        userInfo->value(QString::fromLatin1(ReadBookListDAO::kFunctionIdKey)).toString();
    if (functionId == QLatin1String(ReadBookListDAO::kScaleFunctionId)) {
        // The scale reply touches only the header line; the table and the animations wait for the
        // list reply.
        setTipsInfo(userInfo->value(QString::fromLatin1(ReadBookListDAO::kScaleKey)));
        return;
    }
    if (functionId != QLatin1String(ReadBookListDAO::kBookListFunctionId)) {
        return;
    }
    const ReadBookListDAO::Books books = readBookListDAO_->books();
    isShowNull_ = books.isEmpty();
    if (!books.isEmpty()) {
        bookList_ = books;
    }
    stopAnimations();
    tableView()->reloadData();
}

// A failure of either call ends here, stops the animations and keeps the books already in
// bookList_. A userInfo without a code reads as 0, which differs from kConnectionFailureCode, so
// no message appears then.
void ReadBookListVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    isShowNull_ = false;
    if (&dao == readBookListDAO_.get() &&
        userInfo.value(QString::fromLatin1(ReadBookListDAO::kCodeKey)).toLongLong() ==
            ReadBookListDAO::kConnectionFailureCode) {
        RXExtention::showErrorWithStatusDuration(
            platform::localizedString(QString::fromLatin1(kConnectionFailureText)),
            readbooklistvc::kFailureSeconds);
    }
    stopAnimations();
    tableView()->reloadData();
}

// ---- Table ----

int ReadBookListVC::numberOfRows(platform::TableView*, int) {
    // Row 0 is the title row, so 20 books give 21 rows and row n shows bookList_[n - 1].
    // heightForRow and cellForRow rely on the same shift.
    return static_cast<int>(bookList_.size()) + 1;
}

std::optional<qreal> ReadBookListVC::heightForRow(platform::TableView*,
                                                  const platform::IndexPath& indexPath) {
    if (indexPath.row() == 0) {
        return kTitleRowHeight;
    }
    return readbooklistvc::isPad() ? kPadRowHeight : kPhoneRowHeight;
}

platform::TableViewCell* ReadBookListVC::cellForRow(platform::TableView* tableView,
                                                    const platform::IndexPath& indexPath) {
    using namespace readbooklistvc;
    if (indexPath.row() == 0) {
        const QString identifier = QString::fromLatin1(kTitleCellIdentifier);
        auto* cell = qobject_cast<TitleCell*>(tableView->dequeueReusableCell(identifier));
        if (!cell) {
            cell = new TitleCell(platform::TableViewCell::CellStyle::Value1, identifier);
        }
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        cell->setCellPosition(kPositionOnly);
        cell->setSeparatorLineInset(0);
        cell->setSeparatorLineTailInset(0);
        cell->setDrawHeadLine(true);
        return cell;
    }
    const QString identifier = QString::fromLatin1(kBookCellIdentifier);
    auto* cell = qobject_cast<ReadBookListCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new ReadBookListCell(tableView->bounds().width(), identifier);
    }
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    // Cells are reused, so what an earlier row may have left behind is set again for this one.
    cell->setAccessoryView(nullptr);
    const qsizetype book = indexPath.row() - 1;
    const bool last = book == bookList_.size() - 1;
    // Tested before the first position, so a single book gets kPositionLast and zero insets, not
    // kPositionFirst.
    if (last) {
        cell->setCellPosition(kPositionLast);
        cell->setSeparatorLineInset(0);
        cell->setSeparatorLineTailInset(0);
    } else {
        cell->setCellPosition(book == 0 ? kPositionFirst : kPositionMiddle);
        cell->setSeparatorLineInset(isPad() ? kPadInset : kPhoneInset);
    }
    // A segment change clears bookList_ without reloading the table, so a row from the old count
    // may still be asked for; the check keeps that from reading past the list.
    if (book >= 0 && book < bookList_.size()) {
        cell->setReadBookModel(bookList_[book]);
    }
    return cell;
}

platform::View* ReadBookListVC::viewForFooter(platform::TableView* tableView, int section) {
    // heightForFooter tests the same flag, so the message view and its height have to switch
    // together.
    if (!isShowNull_) {
        return WithRXRequestTableViewController::viewForFooter(tableView, section);
    }
    auto* empty = new ResultSectionView(tableView->frame());
    empty->setImage(platform::Image::named(QString::fromLatin1(kEmptyImage)));
    empty->setLittleTitle(QStringLiteral("\n%1").arg(sectionViewTitle_));
    return empty;
}

std::optional<qreal> ReadBookListVC::heightForFooter(platform::TableView* tableView, int) {
    // A table 600 high gets a footer of 556 for the empty message; with books to show the footer
    // takes no height.
    return isShowNull_ ? tableView->bounds().height() - readbooklistvc::kFooterLessHeight : 0;
}
