/*
 * Fetches one order and shows it in a two-section table. Loading the view starts the request if a
 * user is logged in; the reply goes to showRecord, which fills the book list, total and time and
 * reloads the table. The reload makes the table ask for its rows and footers again, and
 * viewForFooter is where the total and time reach the head's labels. The order id must be set
 * before loading, since it forms the request's path.
 */
#include "src/commerce/orders/PurchaseRecordVC.h"

#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/commerce/orders/OrderDetailCell.h"
#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerReply.h"
#include "src/net/ZODOdevCommunityClient.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/RXExtention.h"

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"

#include <QtCore/QDateTime>

namespace {

constexpr double kRecordHudSeconds = 1;

QString recordLatin1(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

PurchaseRecordVC::PurchaseRecordVC(platform::TableView::Style style, QObject* parent)
    : WithRXRequestTableViewController(style, parent) {
    setHidesBottomBarWhenPushed(true);
}

PurchaseRecordVC::~PurchaseRecordVC() = default;

QString PurchaseRecordVC::resource() const {
    // Order id 42 gives "/orders/42"; an id never set gives "/orders/0".
    return recordLatin1(kResourceFormat).arg(rxOrderId_);
}

void PurchaseRecordVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(QString::fromUtf8(kTitle));
    view()->setBackgroundColor(ListCellStyle::pageGrey());
    tableView()->setBackgroundColor(ListCellStyle::pageGrey());
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    if (UserPinProvider::loggedIn()) {
        updatePurchaseRecordDatas();
    } else {
        platform::NotificationCenter::defaultCenter().post(recordLatin1(QVMsgUserNeedLogin));
    }
}

void PurchaseRecordVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    // Paired with endLogPageView in viewDidDisappear; both must use the same page name.
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(QString::fromUtf8(kPageName));
}

void PurchaseRecordVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::eventsAndPages().endLogPageView(QString::fromUtf8(kPageName));
}

void PurchaseRecordVC::updatePurchaseRecordDatas() {
    const QString path = resource();
    // The path tells which record is being fetched. Both closures below clear the request when it
    // ends, otherwise a finished one would still match here and block every later refresh of this
    // record.
    if (request() && request()->resource() == path) {
        return;
    }
    // A request still held at this point is for another order id, so it is dropped before the new
    // one takes its place.
    cancelCurrentRequest();
    auto call = RXRequest::initWithMethod(RXRequest::GET, path);
    call->setParameters(
        {{recordLatin1(ZODOdevCommunityClient::kUserNameKey), UserPinProvider::current()}});
    QPointer<PurchaseRecordVC> weak(this);
    // The request keeps its closures, so a shared pointer captured in them would make it own
    // itself and never be freed. The page is watched through a QPointer because it can be closed
    // before the reply comes.
    std::weak_ptr<RXRequest> sent = call;
    call->setFailBlock([weak, sent](const QString&, qint64) {
        if (!weak) {
            return;
        }
        RXExtention::showErrorWithStatusDuration(QString::fromUtf8(kServerFailure),
                                                 kRecordHudSeconds);
        // Clears only the request these closures belong to, so a late end of an older request
        // leaves a newer one in place. If the old one is already freed, lock() gives null, which
        // matches only when nothing is held anyway.
        if (weak->request() == sent.lock()) {
            weak->setRequest(nullptr);
        }
    });
    call->setCompletionBlock([weak, sent](const QString& reply) {
        if (!weak) {
            return;
        }
        weak->showRecord(reply);
        if (weak->request() == sent.lock()) {
            weak->setRequest(nullptr);
        }
    });
    // Stored before it starts, so a closure that ran during start() would already find it as the
    // current request and could clear it.
    setRequest(call);
    call->start();
}

void PurchaseRecordVC::showRecord(const QString& replyText) {
    const QVariant reply = platform::Json::parse(replyText.toUtf8()).value;
    // The record is the first element of an array. A reply of another shape, or an empty array,
    // ends as an empty record: no books, total 0 and time 0.
    const QVariantList list =
        reply.typeId() == QMetaType::QVariantList ? reply.toList() : QVariantList();
    const QVariantMap record = list.isEmpty() ? QVariantMap() : list.first().toMap();
    // The record replaces what was shown, so asking again never lists a book twice.
    purchaseRecordDatas_.clear();
    for (const QVariant& item : record.value(QStringLiteral("order_items")).toList()) {
        const QVariant book = item.toMap().value(QStringLiteral("book"));
        // An item without a "book" object is skipped, so the table can have fewer rows than the
        // order has items.
        if (book.typeId() == QMetaType::QVariantMap) {
            purchaseRecordDatas_.append(BookModel::initWithRXDic(book.toMap()));
        }
    }
    totalPurchase_ = record.value(QStringLiteral("total")).toDouble();
    createdTime_ = record.value(QStringLiteral("created_at")).toLongLong();
    tableView()->reloadData();
}

int PurchaseRecordVC::numberOfSections(platform::TableView*) {
    // Section 0 has no rows and exists for its footer, the head, which therefore sits above the
    // books in section 1.
    return 2;
}

int PurchaseRecordVC::numberOfRows(platform::TableView*, int section) {
    return section == 1 ? int(purchaseRecordDatas_.size()) : 0;
}

platform::TableViewCell* PurchaseRecordVC::cellForRow(platform::TableView* tableView,
                                                      const platform::IndexPath& indexPath) {
    const QString identifier = recordLatin1(kCellIdentifier);
    // The cast gives null both when there is no cell to reuse and when the reused one is of
    // another class; either way a new cell is made.
    auto* cell = qobject_cast<OrderDetailCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new OrderDetailCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
    }
    const int row = indexPath.row();
    // value() gives a null book for a row past the end, where at() would not allow it.
    cell->setBookModel(purchaseRecordDatas_.value(row));
    cell->setDrawHeadLine(row == 0);
    const bool last = row + 1 == int(purchaseRecordDatas_.size());
    // The last row's line runs the full width, the others are inset by 30 on a tablet and 16 on a
    // phone. Both insets are set on every call because a reused cell still has those of its former
    // row.
    const qreal inset =
        last ? 0 : (ListCellStyle::isPad() ? kPadSeparatorInset : kPhoneSeparatorInset);
    cell->setSeparatorLineInset(inset);
    cell->setSeparatorLineTailInset(inset);
    return cell;
}

std::optional<qreal> PurchaseRecordVC::heightForRow(platform::TableView*,
                                                    const platform::IndexPath&) {
    return kRowHeight;
}

platform::View* PurchaseRecordVC::viewForFooter(platform::TableView* tableView, int section) {
    if (section != 0) {
        return WithRXRequestTableViewController::viewForFooter(tableView, section);
    }
    // The head is watched, not owned: if it gets deleted, the pointer turns null and the next call
    // builds a new one and fills it from the stored values.
    if (!footerView_) {
        footerView_ = new PurchaseRecordHeadView(
            QRectF(0, 0, platform::Screen::mainScreen().bounds().width(), kHeadHeight));
    }
    // Until a reply arrives both values are 0 and the labels stay blank instead of showing a zero
    // amount or a date in 1970. A total of 12.5 is written as "12.50Kora币".
    if (totalPurchase_ > 0) {
        footerView_->orderAmount()->setText(QString::asprintf(kAmountFormat, totalPurchase_));
    }
    if (createdTime_ > 0) {
        // The stored time counts seconds, not milliseconds, and is shown in the device's time
        // zone.
        footerView_->orderOfTime()->setText(
            QDateTime::fromSecsSinceEpoch(createdTime_).toString(recordLatin1(kTimeFormat)));
    }
    return footerView_;
}

std::optional<qreal> PurchaseRecordVC::heightForFooter(platform::TableView* tableView,
                                                       int section) {
    return section == 0 ? std::optional<qreal>(kHeadHeight)
                        : WithRXRequestTableViewController::heightForFooter(tableView, section);
}

void PurchaseRecordVC::didSelectRow(platform::TableView* tableView,
                                    const platform::IndexPath& indexPath) {
    // The list can change between drawing a row and the tap on it, so the index is checked before
    // at(), which requires a valid one.
    if (indexPath.section() != 1 || indexPath.row() < 0 ||
        indexPath.row() >= purchaseRecordDatas_.size()) {
        return;
    }
    const std::shared_ptr<BookModel>& book = purchaseRecordDatas_.at(indexPath.row());
    // release() gives up ownership of the new screen and passes on a bare pointer.
    RXRightSlide::revealSlideVC(*this,
                                ScreenFactory::shared().makeBookSlideVC2(book->bookID()).release());
}
