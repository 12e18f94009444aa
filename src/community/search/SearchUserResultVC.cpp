/*
 * Lists the users found for one search text and fetches further numbered pages as the reader nears
 * the end. takeKeyword changes the text, the page counter, the extra parameters and the empty-list
 * wording together, for both the constructor and resetKeyword. curPage_ is the last page received:
 * loadMoreSearchResult asks for the one after it, and a refresh arriving in onDidUpdateUsers sets
 * it back to 1. The base list's request slot is shared by refreshes and page loads, which is how
 * one notices the other.
 */
#include "community/search/SearchUserResultVC.h"

#include "net/RXRequest.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/Json.h"
#include "platform/views/Image.h"

namespace {

const QString kUserSearchStopLoadMoreCall = QStringLiteral("stopEmptySearchLoadMore");

QString userSearchPathFor(const QString& keyword) {
    return keyword.isEmpty() ? QString() : QString::fromLatin1(SearchUserResultVC::kSearchPath);
}

} // namespace

SearchUserResultVC::SearchUserResultVC(const QString& keyword, Users results, QObject* parent)
    : RXUsersListVC(std::move(results), userSearchPathFor(keyword.trimmed()), QString(), parent) {
    // The base is built before keyword_ exists, so the path above comes from the argument, trimmed
    // just as takeKeyword trims it.
    takeKeyword(keyword);
    setLoadingWhenDidAppear(false);
    setShowRelationship(true);
}

SearchUserResultVC::~SearchUserResultVC() = default;

void SearchUserResultVC::takeKeyword(const QString& text) {
    keyword_ = text.trimmed();
    curPage_ = 1;
    setExtraParams({{QString::fromLatin1(kNickNameParam), keyword_}});
    setEmptyResultsText(QString::fromUtf8(kEmptyResultsFormat).arg(keyword_));
}

void SearchUserResultVC::resetKeyword(const QString& text) {
    // Goes first because the path below is derived from keyword_.
    takeKeyword(text);
    setHasInitUpdate(false);
    resetUpdateURI(userSearchPathFor(keyword_));
}

void SearchUserResultVC::viewDidLoad() {
    RXUsersListVC::viewDidLoad();
    view()->setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    platform::InfiniteScroll::addTo(tableView(), [this] {
        if (!allUsers().empty()) {
            loadMoreSearchResult();
            return;
        }
        // With no rows there is no next page, so the spinner is just stopped after a delay;
        // cancelling first keeps one stop pending.
        platform::DelayedCalls::cancel(this, kUserSearchStopLoadMoreCall);
        platform::DelayedCalls::perform(this, kUserSearchStopLoadMoreCall, kEmptyLoadMoreStopMs,
                                        [this] { stopLoadMore(); });
    });
}

void SearchUserResultVC::stopLoadMore() {
    if (auto* more = platform::InfiniteScroll::of(tableView())) {
        more->stopAnimating();
    }
}

void SearchUserResultVC::loadMoreSearchResult() {
    if (request() && request()->resource() == updateURI()) {
        return;
    }
    cancelCurrentRequest();
    auto sent = RXRequest::initWithMethod(RXRequest::GET, updateURI());
    QVariantMap params = extraParams();
    params.insert(QString::fromLatin1(kPageParam), curPage_ + 1);
    sent->setParameters(params);
    QPointer<SearchUserResultVC> weak(this);
    // Held weakly because the request keeps these blocks. The comparison in forget stops a late
    // answer from clearing a newer request out of the slot.
    std::weak_ptr<RXRequest> asked = sent;
    const auto forget = [weak, asked] {
        if (weak && weak->request() == asked.lock()) {
            weak->setRequest(nullptr);
        }
    };
    sent->setCompletionBlock([weak, forget](const QString& reply) {
        if (!weak) {
            return;
        }
        const QVariantList raw = weak->getRawReaults(reply);
        weak->stopLoadMore();
        // An empty page leaves the counter alone: after page 3, an empty page 4 means the next
        // scroll asks for page 4 again.
        if (!raw.isEmpty()) {
            ++weak->curPage_;
            weak->onDidLoadMoreUsers(usersOfReply(raw));
        }
        forget();
    });
    sent->setFailBlock([weak, forget](const QString&, qint64) {
        if (!weak) {
            return;
        }
        weak->stopLoadMore();
        weak->tableView()->reloadData();
        forget();
    });
    setRequest(sent);
    sent->start();
}

QVariantList SearchUserResultVC::getRawReaults(const QString& reply) const {
    return platform::Json::parse(reply.toUtf8()).value.toList();
}

void SearchUserResultVC::onDidUpdateUsers(Users users) {
    curPage_ = 1;
    // Read before the move below empties the list.
    const bool empty = users.empty();
    RXUsersListVC::onDidUpdateUsers(std::move(users));
    onDidUpdateNewest(QString(), empty, QString::fromUtf8(kEmptyResultsFormat).arg(keyword_));
}

platform::View* SearchUserResultVC::viewForFooter(platform::TableView* tableView, int) {
    if (!footer_) {
        footer_ = new ResultSectionView();
    }
    footer_->setFrame(QRectF(QPointF(0, 0), tableView->bounds().size()));
    if (!keyword_.isEmpty()) {
        footer_->setImage(platform::Image::named(QString::fromLatin1(kNoUsersImage)));
        footer_->setLittleTitle(QString::fromUtf8(kNoUsersText));
    }
    return footer_;
}
