/*
 * Fills a table with pairs of a user and a book fetched from one resource, and lets the button in
 * a row open, download or cancel its book. A pull on the table runs fetchData, whose reply goes
 * through onLoaded to parseBooksAndUsers. That builds users_ and ebooks_, two lists sharing row
 * numbers, and buyedDownloadDic_, which maps a book ID to its rows. Download events carry a book
 * ID, so they look up the rows there and redraw just the cells on screen. The event handler exists
 * from viewDidAppear to viewDidDisappear.
 */
#include "src/controller/bookshelf/UserAreReadingVC.h"

#include "src/account/UserManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/community/people/PlainUserAreReadingCell.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/download/DownloadEvents.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/net/RXRequest.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"

namespace {

const QString kCountParam = QStringLiteral("count");
const QString kUserKey = QStringLiteral("user");
const QString kBookKey = QStringLiteral("book");

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The object under `key`; empty when it is missing, null or not an object.
QVariantMap objectAt(const QVariantMap& element, const QString& key) {
    const QVariant value = element.value(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

} // namespace

UserAreReadingVC::UserAreReadingVC(const QString& updateURI, QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent)
    , updateURI_(updateURI) {
    setExtendedLayoutIncludesOpaqueBars(true);
    setEdgesForExtendedLayout(EdgeBottom);
    setHidesBottomBarWhenPushed(true);
}

UserAreReadingVC::~UserAreReadingVC() {
    // The notification callbacks capture a plain `this`, so they have to be gone before the object
    // is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (request()) {
        request()->cancel();
    }
}

// ---- Life cycle ----

void UserAreReadingVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(text(kTitle));
    platform::TableView* table = tableView();
    platform::EdgeInsets inset = table->contentInset();
    inset.bottom = kBottomInset;
    table->setContentInset(inset);
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);

    // The QPointer turns null when the controller is destroyed, so a pull reported after that does
    // nothing. The first load is started through the same control as a later pull, which lets
    // stopRefreshing end both in the same way.
    QPointer<UserAreReadingVC> weak(this);
    platform::PullToRefresh::addTo(table, [weak] {
        if (weak) {
            weak->fetchData();
        }
    })->triggerRefresh();

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // The last argument registers `this` as the owner, the handle by which the destructor removes
    // both observers.
    center.addObserver(
        QString::fromLatin1(QVMsgUserLoginSuccess), nullptr,
        [this](const platform::Notification&) { onAccountChanged(); }, this);
    center.addObserver(
        text(LocalBooksVC::kDidDeleteFromBookShelfNotification), nullptr,
        [this](const platform::Notification&) { afterDeleteFromBookShelf(); }, this);
}

void UserAreReadingVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    // The screen can appear many times, for example after a pushed screen is popped, so a handler
    // is made only when none is left from before.
    if (!downloadMsgHandler_) {
        downloadMsgHandler_ = std::make_unique<DownloadMessageHandler>();
        downloadMsgHandler_->setDelegate(this);
    }
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageViewName));
}

void UserAreReadingVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    if (downloadMsgHandler_) {
        // The delegate is cleared first, so the handler has no way back to this screen while it is
        // being destroyed.
        downloadMsgHandler_->setDelegate(nullptr);
        downloadMsgHandler_.reset();
    }
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageViewName));
}

// ---- Loading ----

void UserAreReadingVC::stopRefreshing() {
    if (!isViewLoaded()) {
        return;
    }
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->stopAnimating();
    }
}

void UserAreReadingVC::fetchData() {
    if (updateURI_.isEmpty()) {
        // No request will be sent, so nothing later would end the spinner that the pull started.
        stopRefreshing();
        return;
    }
    const std::shared_ptr<RXRequest>& running = request();
    // A repeated pull while the same resource is loading joins the running request, whose reply
    // will stop the spinner. A finished request, or one for another resource, is cancelled and
    // replaced below.
    if (running && running->isRunning() && running->resource() == updateURI_) {
        return;
    }
    cancelCurrentRequest();
    auto sent = RXRequest::initWithMethod(RXRequest::GET, updateURI_);
    sent->setParameters({{kCountParam, QEBConstants::pageCount()}});
    QPointer<UserAreReadingVC> weak(this);
    // The request keeps its own callbacks, so a strong pointer captured in them would form a cycle
    // and keep it alive. The weak one also serves as identity: a reply is used only if its request
    // is still the current one, which drops late replies of a replaced request.
    std::weak_ptr<RXRequest> asked = sent;
    sent->setCompletionBlock([weak, asked](const QString& reply) {
        if (weak && weak->request() == asked.lock()) {
            weak->onLoaded(reply);
        }
    });
    // A transport failure has shown the error view and forgotten the request by now.
    sent->setFailBlock([weak, asked](const QString&, qint64) {
        if (!weak) {
            return;
        }
        if (weak->request() == asked.lock()) {
            weak->setRequest(nullptr);
        }
        weak->stopRefreshing();
    });
    // Stored before start(), so that the identity check in the callbacks already matches whenever
    // the reply comes.
    setRequest(sent);
    sent->start();
}

void UserAreReadingVC::onLoaded(const QString& reply) {
    setRequest(nullptr);
    stopRefreshing();
    // A reply that decodes to anything but a list leaves both lists empty, so the user sees the
    // same message as for a list without usable entries.
    parseBooksAndUsers(platform::Json::parse(reply.toUtf8()).value);
    if (ebooks_.empty()) {
        platform::ProgressHud::showErrorWithStatus(text(kNoBooksText));
    }
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

// Builds both lists in locals and swaps them in at the end. A user and a book are added together
// or not at all, which keeps users_[row] and ebooks_[row] a pair; code that indexes both checks
// only the size of ebooks_. Of five elements where the second is the signed-in user and the fourth
// has no book, the first, third and fifth become rows 0, 1 and 2.
void UserAreReadingVC::parseBooksAndUsers(const QVariant& decoded) {
    Users users;
    Ebooks ebooks;
    const qint64 currentUserID = UserManager::currentUserID();
    const QVariantList elements =
        decoded.typeId() == QMetaType::QVariantList ? decoded.toList() : QVariantList();
    for (const QVariant& entry : elements) {
        if (entry.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        const QVariantMap element = entry.toMap();
        const QVariantMap userFields = objectAt(element, kUserKey);
        const QVariantMap bookFields = objectAt(element, kBookKey);
        if (userFields.isEmpty() || bookFields.isEmpty()) {
            continue;
        }
        std::shared_ptr<RXUser> user = RXUser::initWithUserInfoDict(userFields);
        if (!user || user->userID() == currentUserID) {
            continue;
        }
        std::shared_ptr<BookModel> book = BookModel::initAtTweetWithDict(bookFields);
        if (!book) {
            continue;
        }
        // The list's copy says nothing about how the signed-in user holds the book; downloadBook
        // takes that from the database copy instead.
        book->setBookSource(BookModel::SourceNotSet);
        users.push_back(std::move(user));
        ebooks.push_back(std::move(book));
    }
    users_ = std::move(users);
    ebooks_ = std::move(ebooks);

    // The row numbers refer to the lists just stored, so the old map cannot be kept. Several users
    // may have the same book: if rows 0 and 3 both show book 42, its single entry holds {0, 3} and
    // one event redraws both.
    buyedDownloadDic_.clear();
    for (std::size_t row = 0; row < ebooks_.size(); ++row) {
        const qint64 bookID = ebooks_[row]->bookID();
        PCDownloadCellInfo& info = buyedDownloadDic_[bookID];
        info.setBookId(bookID);
        info.nonSearchIndexes().insert(static_cast<int>(row));
    }
}

void UserAreReadingVC::onAccountChanged() {
    // The rows were filtered for the previous account, so they go at once instead of staying up
    // until the new reply. buyedDownloadDic_ keeps its old row numbers until the next parse, and
    // updateDownloadMsgForCellInfo skips those beyond the list.
    ebooks_.clear();
    users_.clear();
    if (!isViewLoaded()) {
        return;
    }
    tableView()->reloadData();
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->triggerRefresh();
    }
}

void UserAreReadingVC::afterDeleteFromBookShelf() {
    if (isViewLoaded()) {
        // The pairs stay as they are; the reload makes the visible cells run updateUser again
        // after the shelf has changed.
        tableView()->reloadData();
    }
}

// ---- Rows ----

int UserAreReadingVC::numberOfRows(platform::TableView*, int) {
    return static_cast<int>(ebooks_.size());
}

std::optional<qreal> UserAreReadingVC::heightForRow(platform::TableView*,
                                                    const platform::IndexPath&) {
    return PlainUserAreReadingCell::CellHeight();
}

platform::TableViewCell* UserAreReadingVC::cellForRow(platform::TableView* tableView,
                                                      const platform::IndexPath& indexPath) {
    const QString identifier = text(kCellIdentifier);
    auto* cell = qobject_cast<PlainUserAreReadingCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new PlainUserAreReadingCell(platform::TableViewCell::CellStyle::Default, identifier);
        // Set once at creation, since a reused cell keeps its delegate.
        cell->setDelegate(this);
    }
    const int row = indexPath.row();
    // The last row's separator starts at the left edge and the others are indented: with three
    // rows, row 2 gets 0. The inset is written on each call because a reused cell still carries
    // the one from its former row.
    const bool last = row == numberOfRows(tableView, indexPath.section()) - 1;
    platform::EdgeInsets inset = cell->separatorInset();
    inset.left = last ? 0 : QEBConstants::singleCellHorizontalMargin();
    cell->setSeparatorInset(inset);
    if (row >= 0 && row < static_cast<int>(ebooks_.size())) {
        cell->updateUser(users_[row], ebooks_[row]);
    }
    return cell;
}

void UserAreReadingVC::didSelectRow(platform::TableView*, const platform::IndexPath& indexPath) {
    const int row = indexPath.row();
    platform::NavigationController* navigation = navigationController();
    if (row < 0 || row >= static_cast<int>(ebooks_.size()) || !navigation) {
        return;
    }
    // release() gives up the smart pointer's hold, so nothing in this method owns the screen after
    // the push.
    navigation->pushViewController(
        ScreenFactory::shared().makeBookSlideVC2(ebooks_[row]->bookID()).release(), true);
}

// ---- A row's button ----

void UserAreReadingVC::OnTabDownload(DownloadBtn*, const std::shared_ptr<BookModel>& bookMolel,
                                     unsigned event) {
    if (!bookMolel) {
        return;
    }
    switch (event) {
    case DownloadBtn::EventRead:
        // Opening is left to whoever observes this notification; the book travels as its object.
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(kWillOpenToReadNotification), bookMolel);
        break;
    case DownloadBtn::EventCancel:
        ZODOdevDownloadManager::sharedInstance().cancelDownloadTask(bookMolel);
        break;
    case DownloadBtn::EventDownload:
        downloadBook(bookMolel);
        break;
    default:
        break;
    }
}

void UserAreReadingVC::downloadBook(const std::shared_ptr<BookModel>& book) {
    ZODOdevDownloadManager& downloads = ZODOdevDownloadManager::sharedInstance();
    // The source of the list's model is unset, so the user's own stored copy decides how to
    // download. Without such a copy the book is simply queued as the list has it.
    const std::shared_ptr<BookModel> held = RXDBManager::sharedInstance().bookModelWithBookID(
        book->bookID(), UserManager::currentUserPin());
    if (!held) {
        downloads.addDownloadTask(book);
        return;
    }
    switch (held->bookSource()) {
    case BookModel::SourceTrial: {
        // The shelf drops the trial copy first; the full book comes after.
        platform::NotificationCenter::defaultCenter().post(
            text(LocalBooksVC::kDeleteWithBookModelNotification), book);
        // The callback holds the book and not this controller, so the download still starts if the
        // screen is closed during the delay.
        platform::DispatchQueue::after(
            kDownloadAfterTrialMs, platform::DispatchQueue::main(),
            [book] { ZODOdevDownloadManager::sharedInstance().addDownloadTask(book); });
        break;
    }
    case BookModel::SourceSubscription:
    case BookModel::SourceStoreBorrow:
        // A card or loan copy stays what it is: it is fetched under the rights it is held by,
        // never turned into a bought one.
        downloads.addDownloadTask(held);
        break;
    default:
        downloads.addDownloadTask(book);
        break;
    }
    // Redraws the book's rows right away, without waiting for a download event.
    refreshRowsOfBook(book->bookID());
}

// ---- Download events ----

void UserAreReadingVC::updateDownloadMsgForCellInfo(const PCDownloadCellInfo& info, bool) {
    if (!isViewLoaded()) {
        return;
    }
    platform::TableView* table = tableView();
    for (const int row : info.nonSearchIndexes()) {
        // The map can be older than the lists, as after an account change, so a row number is
        // checked before it is used.
        if (row >= static_cast<int>(ebooks_.size())) {
            continue;
        }
        // A row scrolled out of view has no cell and is skipped; cellForRow fills it from the same
        // lists when it comes back.
        if (auto* cell = qobject_cast<PlainUserAreReadingCell*>(
                table->cellForRow(platform::IndexPath(0, row)))) {
            cell->updateUser(users_[row], ebooks_[row]);
        }
    }
}

void UserAreReadingVC::refreshRowsOfBook(qint64 bookID) {
    // Uses find() and not operator[], because events also arrive for books outside this list and
    // would otherwise add empty entries.
    const auto found = buyedDownloadDic_.find(bookID);
    if (found != buyedDownloadDic_.end()) {
        updateDownloadMsgForCellInfo(found->second, true);
    }
}

void UserAreReadingVC::refreshRowsOfEvent(const QVariantMap& userInfo) {
    const QVariant bookID = userInfo.value(QString::fromLatin1(DownloadEvents::kBookIDKey));
    // An event without a book ID cannot be matched to a row and is ignored.
    if (bookID.isValid()) {
        refreshRowsOfBook(bookID.toLongLong());
    }
}

void UserAreReadingVC::downloadMessageHandlerDownloadWating(DownloadMessageHandler*,
                                                            const QVariantMap& userInfo) {
    refreshRowsOfEvent(userInfo);
}

void UserAreReadingVC::downloadMessageHandlerDownloadProgress(DownloadMessageHandler*,
                                                              const QVariantMap& userInfo) {
    refreshRowsOfEvent(userInfo);
}

void UserAreReadingVC::downloadMessageHandlerDownloadPaused(DownloadMessageHandler*,
                                                            const QVariantMap& userInfo) {
    refreshRowsOfEvent(userInfo);
}

void UserAreReadingVC::downloadMessageHandlerDownloadFinished(DownloadMessageHandler*,
                                                              const QVariantMap& userInfo) {
    refreshRowsOfEvent(userInfo);
}

void UserAreReadingVC::downloadMessageHandlerDownloadFailed(DownloadMessageHandler*,
                                                            const QVariantMap& userInfo) {
    // The message appears for any failed book that has an ID, whether or not it is in this list.
    // The reason is added only when the event carries one. Passing both strings to a single arg()
    // call fills the places in one pass, so a title that itself contains "%1" is shown as it is.
    if (userInfo.contains(QString::fromLatin1(DownloadEvents::kBookIDKey))) {
        const QString message =
            userInfo.value(QString::fromLatin1(DownloadEvents::kMessageKey)).toString();
        platform::ProgressHud::showErrorWithStatus(
            text(kDownloadFailedFormat)
                .arg(userInfo.value(QString::fromLatin1(DownloadEvents::kTitleKey)).toString(),
                     message.isEmpty() ? QString() : text(kFailureMessageFormat).arg(message)));
    }
    refreshRowsOfEvent(userInfo);
}
