#include "community/people/BookListViewVC.h"

#include "account/UserManager.h"
#include "app/RXRightSlideChild.h"
#include "app/ScreenFactory.h"
#include "data/BookModel.h"
#include "data/RXUser.h"
#include "store/BSBookListTableCell.h"
#include "util/QEBConstants.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/Json.h"
#include "platform/views/NavigationController.h"

#include <cmath>

namespace {

QString text(const char* name) {
    return QString::fromLatin1(name);
}

qint64 milliseconds(double seconds) {
    return qint64(std::llround(seconds * 1000));
}

} // namespace

BookListViewVC::BookListViewVC(const QString& updateURI, const QString& title,
                               std::shared_ptr<RXUser> user, QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent)
    , bookListTitle_(title)
    , updateURI_(updateURI)
    , user_(std::move(user))
    , remoteBookKey_(text(kDefaultBookKey))
    , pageCount_(qint64(QEBConstants::pageCount())) {
    setHidesBottomBarWhenPushed(true);
}

BookListViewVC::~BookListViewVC() {
    platform::DelayedCalls::cancelAll(this);
}

bool BookListViewVC::mayLoad() const {
    return !requireLoggedIn_ || UserManager::sharedUserManager().isLoggedIn();
}

void BookListViewVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    setTitle(bookListTitle_);
    platform::TableView* table = tableView();
    table->registerCellClass<BSBookListTableCell>(
        QString::fromLatin1(BSBookListTableCell::kReuseIdentifier));
    QPointer<BookListViewVC> self(this);
    platform::PullToRefresh* refresher = platform::PullToRefresh::addTo(table, [self] {
        if (self && self->mayLoad()) {
            self->updatePageCount(1);
        }
    });
    platform::InfiniteScroll::addTo(table, [self] {
        if (!self) {
            return;
        }
        if (!self->noMoreToLoad_ && !self->books_.isEmpty()) {
            self->updatePageCount(self->curPage_ + 1);
            return;
        }
        platform::DelayedCalls::perform(
            self, QStringLiteral("stopLoadingMore"), milliseconds(kStopLoadingSeconds), [self] {
                if (auto* more = platform::InfiniteScroll::of(self->tableView())) {
                    more->stopAnimating();
                }
            });
    });
    if (mayLoad()) {
        refresher->triggerRefresh();
    }
}

void BookListViewVC::triggerRefresh() {
    if (!isViewLoaded()) {
        return;
    }
    if (auto* refresher = platform::PullToRefresh::of(tableView())) {
        refresher->triggerRefresh();
    }
}

void BookListViewVC::stopIndicators() {
    if (!isViewLoaded()) {
        return;
    }
    if (auto* refresher = platform::PullToRefresh::of(tableView())) {
        refresher->stopAnimating();
    }
    if (auto* more = platform::InfiniteScroll::of(tableView())) {
        more->stopAnimating();
    }
}

// ---- Pages ----

void BookListViewVC::updatePageCount(qint64 page) {
    if (!mayLoad()) {
        return;
    }
    const std::shared_ptr<RXRequest>& running = request();
    const QString pageKey = text(kPageParam);
    if (running && running->resource() == updateURI_ && running->isRunning() &&
        running->parameters().contains(pageKey) &&
        running->parameters().value(pageKey).toLongLong() >= page) {
        return;
    }
    cancelCurrentRequest();
    QVariantMap params = extraParams();
    params.insert(pageKey, page);
    params.insert(text(kCountParam), pageCount_);
    if (user_) {
        params.insert(text(kUserIdParam), user_->userID());
        if (!user_->userPin().isEmpty()) {
            params.insert(text(kUserPinParam), user_->userPin());
        }
    }
    auto sent = RXRequest::initWithMethod(RXRequest::GET, updateURI_);
    sent->setParameters(params);
    QPointer<BookListViewVC> weak(this);
    std::weak_ptr<RXRequest> asked = sent;
    sent->setCompletionBlock([weak, asked, page](const QString& reply) {
        if (weak && weak->request() == asked.lock()) {
            weak->applyPage(page, reply);
        }
    });
    sent->setFailBlock([weak, asked](const QString&, qint64) {
        if (!weak || weak->request() != asked.lock()) {
            return;
        }
        // A transport failure has already been shown by the shared handling, which stopped
        // both indicators; a refused page stops them too, so nothing keeps turning.
        weak->setRequest(nullptr);
        weak->stopIndicators();
    });
    setRequest(sent);
    sent->start();
}

void BookListViewVC::applyPage(qint64 page, const QString& reply) {
    const QVariantMap decoded = platform::Json::parse(reply.toUtf8()).value.toMap();
    onDidGetReqResponseDict(decoded);
    const QVariantList items = decoded.value(remoteBookKey_).toList();
    if (!items.isEmpty()) {
        curPage_ = page;
    }
    const Books models = parseRemoteBooks(items);
    platform::TableView* table = isViewLoaded() ? tableView() : nullptr;
    if (page == 1) {
        if (auto* refresher = table ? platform::PullToRefresh::of(table) : nullptr) {
            refresher->stopAnimating();
        }
        noMoreToLoad_ = false;
        books_ = models;
        if (table) {
            table->performBatchUpdates(
                [table] { table->reloadSections({0}, platform::TableView::RowAnimation::None); });
        }
        return;
    }
    if (auto* more = table ? platform::InfiniteScroll::of(table) : nullptr) {
        more->stopAnimating();
    }
    if (models.isEmpty()) {
        noMoreToLoad_ = true;
        return;
    }
    std::vector<platform::IndexPath> rows;
    for (qsizetype i = 0; i < models.size(); ++i) {
        rows.emplace_back(0, int(books_.size() + i));
    }
    books_.append(models);
    if (table) {
        table->insertRows(rows, platform::TableView::RowAnimation::None);
    }
}

BookListViewVC::Books BookListViewVC::parseRemoteBooks(const QVariantList& items) {
    Books books;
    for (const QVariant& item : items) {
        if (item.typeId() == QMetaType::QVariantMap) {
            books.append(BookModel::initAtTweetWithDict(item.toMap()));
        }
    }
    return books;
}

void BookListViewVC::onDidGetReqResponseDict(const QVariantMap&) {}

void BookListViewVC::onDidLoggedOut(const platform::Notification&) {
    books_.clear();
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

// ---- Rows ----

int BookListViewVC::numberOfRows(platform::TableView*, int) {
    return int(books_.size());
}

platform::TableViewCell* BookListViewVC::cellForRow(platform::TableView* tableView,
                                                    const platform::IndexPath& indexPath) {
    platform::TableViewCell* cell = tableView->dequeueReusableCell(
        QString::fromLatin1(BSBookListTableCell::kReuseIdentifier), indexPath);
    configureCell(cell, books_.at(indexPath.row()));
    return cell;
}

void BookListViewVC::configureCell(platform::TableViewCell* cell,
                                   const std::shared_ptr<BookModel>& book) {
    if (auto* row = qobject_cast<BSBookListTableCell*>(cell)) {
        row->setBook(book);
    }
}

std::optional<qreal> BookListViewVC::heightForRow(platform::TableView*,
                                                  const platform::IndexPath&) {
    return BSBookListTableCell::cellHeight();
}

void BookListViewVC::pushPage(std::unique_ptr<platform::ViewController> page) {
    platform::NavigationController* navigation = navigationController();
    if (!page || !navigation) {
        return;
    }
    RXRightSlideChild::setSlideParentVC(*page, RXRightSlideChild::slideParentVC(*this));
    navigation->pushViewController(page.release(), true);
}

void BookListViewVC::didSelectRow(platform::TableView* tableView,
                                  const platform::IndexPath& indexPath) {
    if (indexPath.row() < books_.size() && books_.at(indexPath.row())->bookID() > 0) {
        pushPage(ScreenFactory::shared().makeBookSlideVC2(books_.at(indexPath.row())->bookID()));
    }
    QPointer<platform::TableView> table(tableView);
    platform::DelayedCalls::perform(this, QStringLiteral("deselect"),
                                    milliseconds(kDeselectSeconds), [table, indexPath] {
                                        if (table) {
                                            table->deselectRow(indexPath, true);
                                        }
                                    });
}

platform::View* BookListViewVC::emptyView() {
    return nullptr;
}

platform::View* BookListViewVC::viewForFooter(platform::TableView*, int) {
    if (!emptyView_) {
        emptyView_ = emptyView();
    }
    return emptyView_;
}

std::optional<qreal> BookListViewVC::heightForFooter(platform::TableView* tableView, int) {
    const std::shared_ptr<RXRequest>& held = request();
    if (held && !held->isRunning() && books_.isEmpty()) {
        return tableView->bounds().height();
    }
    return 0.0;
}

// ---- Deleting ----

bool BookListViewVC::canEditRow(platform::TableView*, const platform::IndexPath&) {
    return !deleteItemURI_.isEmpty();
}

void BookListViewVC::commitEditingStyle(platform::TableView*,
                                        platform::TableViewCell::EditingStyle style,
                                        const platform::IndexPath& indexPath) {
    if (style == platform::TableViewCell::EditingStyle::Delete && indexPath.row() < books_.size()) {
        deleteBook(books_.at(indexPath.row()), indexPath);
    }
}

void BookListViewVC::deleteBook(const std::shared_ptr<BookModel>& book,
                                const platform::IndexPath&) {
    if (deleteItemURI_.isEmpty() || !book) {
        return;
    }
    cancelCurrentRequest();
    auto sent = RXRequest::initWithMethod(RXRequest::POST, deleteItemURI_);
    sent->setParameters({{text(kBookIdParam), book->bookID()}});
    QPointer<BookListViewVC> weak(this);
    std::weak_ptr<RXRequest> asked = sent;
    sent->setCompletionBlock([weak, asked, book](const QString& reply) {
        if (weak && weak->request() == asked.lock()) {
            weak->applyDelete(book, reply);
        }
    });
    sent->setFailBlock([weak, asked](const QString&, qint64) {
        if (weak && weak->request() == asked.lock()) {
            weak->setRequest(nullptr);
        }
        platform::ProgressHud::dismiss();
    });
    setRequest(sent);
    platform::ProgressHud::show(platform::ProgressHud::MaskType::Clear);
    sent->start();
}

void BookListViewVC::applyDelete(const std::shared_ptr<BookModel>& book, const QString& reply) {
    platform::ProgressHud::dismiss();
    setRequest(nullptr);
    const QVariantMap decoded = platform::Json::parse(reply.toUtf8()).value.toMap();
    const qsizetype row = books_.indexOf(book);
    if (!decoded.value(text(kSuccessKey)).toBool() || row < 0) {
        return;
    }
    books_.removeAt(row);
    curPage_ = qint64(std::ceil(double(books_.size()) / double(pageCount_)));
    if (isViewLoaded()) {
        tableView()->deleteRows({platform::IndexPath(0, int(row))},
                                platform::TableView::RowAnimation::Fade);
    }
    if (curPage_ == 1 && books_.size() < pageCount_) {
        updatePageCount(1);
    }
}
