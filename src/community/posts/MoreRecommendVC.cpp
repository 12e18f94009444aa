/*
 * Lists the likes of one post, one liker to a row. The rows come from recommendArr_: it starts
 * with the likes given to the constructor, a pull replaces it with the first page, and scrolling
 * to the end appends the page before the last like's id. Both requests go to the same path, share
 * the single current-request slot and pass their replies through recommendsOf. Whether a reply is
 * good, garbled or failed, the block stops its spinner and empties that slot if the page still
 * lives.
 */
#include "community/posts/MoreRecommendVC.h"

#include "community/people/RXRecommendInfo.h"
#include "community/people/RXUserCell.h"
#include "net/RXRequest.h"
#include "util/DateUtil.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"

using platform::IndexPath;

namespace {

const QString kRecommendsStopLoadMoreCall = QStringLiteral("stopRecommendsLoadMore");
const QString kRecommendsDeselectCall = QStringLiteral("deselectRecommendRow");

QString likersText(const char* latin1) {
    return QString::fromLatin1(latin1);
}

} // namespace

// The style argument is not used: the table is Plain whatever the caller passes.
MoreRecommendVC::MoreRecommendVC(platform::TableView::Style, const Recommends& recommendArr,
                                 const QString& guid, QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent)
    , recommendArr_(recommendArr)
    , guid_(guid) {
    setHidesBottomBarWhenPushed(true);
}

MoreRecommendVC::~MoreRecommendVC() = default;

void MoreRecommendVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    setTitle(QString::fromUtf8(kTitle));
    platform::TableView* table = tableView();
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    QPointer<MoreRecommendVC> weak(this);
    platform::PullToRefresh::addTo(table, [weak] {
        if (weak) {
            weak->updateRecommends();
        }
    });
    platform::InfiniteScroll::addTo(table, [weak] {
        if (!weak) {
            return;
        }
        // Fewer likes than one page means there are no older ones to ask for. If pageCount_ were
        // 20, 13 likes would send nothing, while 20 would ask for the likes before the id of the
        // 20th.
        if (weak->recommendArr_.size() >= weak->pageCount_) {
            weak->loadMoreRecomments(weak->recommendArr_.last()->recommendID());
            return;
        }
        // With nothing sent, no reply will stop the spinner, so a delayed call does; cancelling
        // first keeps a single such call pending.
        platform::DelayedCalls::cancel(weak.data(), kRecommendsStopLoadMoreCall);
        platform::DelayedCalls::perform(weak.data(), kRecommendsStopLoadMoreCall, kStopLoadMoreMs,
                                        [weak] {
                                            if (weak) {
                                                weak->stopLoadMore();
                                            }
                                        });
    });
}

void MoreRecommendVC::stopRefresh() {
    if (auto* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->stopAnimating();
    }
}

void MoreRecommendVC::stopLoadMore() {
    if (auto* more = platform::InfiniteScroll::of(tableView())) {
        more->stopAnimating();
    }
}

void MoreRecommendVC::showLoadError() {
    showErrViewWithDescription(
        platform::LocalizedStrings::mainTable().localizedString(likersText(kLoadFailedKey)));
}

// An empty list and nullopt differ: {} or a missing array gives an empty list, meaning no likes,
// while [] or unparsable text gives nullopt, which both callers treat as a failure. Entries that
// are not objects are left out, so the result can be shorter than the array sent.
std::optional<MoreRecommendVC::Recommends>
MoreRecommendVC::recommendsOf(const QString& reply) const {
    const platform::JsonResult<QVariant> parsed = platform::Json::parse(reply.toUtf8());
    if (!parsed.ok() || parsed.value.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    Recommends likes;
    const QVariantList raw = parsed.value.toMap().value(likersText(kRecommendsKey)).toList();
    for (const QVariant& entry : raw) {
        if (entry.typeId() == QMetaType::QVariantMap) {
            likes.append(std::make_shared<RXRecommendInfo>(entry.toMap(), guid_));
        }
    }
    return likes;
}

void MoreRecommendVC::updateRecommends() {
    if (request() && request()->resource() == likersText(kRecommendsPath)) {
        return;
    }
    cancelCurrentRequest();
    auto sent = RXRequest::initWithMethod(RXRequest::GET, likersText(kRecommendsPath));
    sent->setParameters(
        {{likersText(kEntityGuidParam), guid_}, {likersText(kCountParam), pageCount_}});
    QPointer<MoreRecommendVC> weak(this);
    sent->setCompletionBlock([weak](const QString& reply) {
        if (!weak) {
            return;
        }
        weak->stopRefresh();
        std::optional<Recommends> likes = weak->recommendsOf(reply);
        if (!likes) {
            // A garbled reply is a failure: the listed likes stay.
            weak->showLoadError();
            weak->setRequest(nullptr);
            return;
        }
        // The array is replaced before reloadData, because the row callbacks read it.
        weak->recommendArr_ = std::move(*likes);
        weak->tableView()->reloadData();
        weak->hideErrView();
        weak->onDidUpdateNewest(likersText(kZeroResultKey), weak->recommendArr_.isEmpty(),
                                QString::fromUtf8(kNoLikesText));
        platform::ProgressHud::dismiss();
        // The slot has to be emptied, or the path test at the top would turn away later refreshes.
        weak->setRequest(nullptr);
    });
    sent->setFailBlock([weak](const QString&, qint64) {
        if (!weak) {
            return;
        }
        weak->stopRefresh();
        weak->showLoadError();
        weak->setRequest(nullptr);
    });
    // Stored before start(), so that a block running during start() could empty the slot without
    // the finished request being written back into it.
    setRequest(sent);
    sent->start();
}

// Takes the slot from whatever request is current, then asks for one page of likes before
// recommendID.
void MoreRecommendVC::loadMoreRecomments(qint64 recommendID) {
    cancelCurrentRequest();
    auto sent = RXRequest::initWithMethod(RXRequest::GET, likersText(kRecommendsPath));
    sent->setParameters({{likersText(kEntityGuidParam), guid_},
                         {likersText(kCountParam), pageCount_},
                         {likersText(kBeforeIDParam), recommendID}});
    QPointer<MoreRecommendVC> weak(this);
    sent->setCompletionBlock([weak](const QString& reply) {
        if (!weak) {
            return;
        }
        const std::optional<Recommends> likes = weak->recommendsOf(reply);
        if (!likes) {
            weak->stopLoadMore();
            weak->showLoadError();
            weak->setRequest(nullptr);
            return;
        }
        // Appended in reply order, so the last element supplies the id for the next page: 20 likes
        // and a page of 20 make 40, and the next request starts from the 40th.
        weak->recommendArr_.append(*likes);
        weak->hideErrView();
        weak->tableView()->reloadData();
        platform::ProgressHud::dismiss();
        weak->setRequest(nullptr);
        weak->stopLoadMore();
    });
    sent->setFailBlock([weak](const QString&, qint64) {
        if (!weak) {
            return;
        }
        weak->stopLoadMore();
        weak->showLoadError();
        weak->setRequest(nullptr);
    });
    setRequest(sent);
    sent->start();
}

int MoreRecommendVC::numberOfRows(platform::TableView*, int) {
    return int(recommendArr_.size());
}

platform::TableViewCell* MoreRecommendVC::cellForRow(platform::TableView* tableView,
                                                     const IndexPath& indexPath) {
    const QString identifier = likersText(kCellIdentifier);
    // The cast relies on this identifier being used for RXUserCell alone.
    auto* cell = static_cast<RXUserCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        // The delegate and the hidden follow button are set once and stay with the cell through
        // reuse; the user and the date differ by row and are set on each call.
        cell = new RXUserCell(tableView->bounds().width(), identifier);
        cell->setDelegate(this);
        cell->setShowFollowBtn(false);
    }
    const std::shared_ptr<RXRecommendInfo>& like = recommendArr_.at(indexPath.row());
    cell->resetUser(like->user());
    // The row tells when the like was made instead of the liker's summary.
    cell->summaryLbl()->setText(DateUtil::getFommatedDateString(like->creatDt()));
    return cell;
}

std::optional<qreal> MoreRecommendVC::heightForRow(platform::TableView*, const IndexPath&) {
    return RXUserCell::cellHeight();
}

void MoreRecommendVC::didSelectRow(platform::TableView* tableView, const IndexPath& indexPath) {
    // A row past the end of the list reports no user but is still deselected below. No button is
    // behind a row tap, hence the nullptr.
    if (indexPath.row() < recommendArr_.size()) {
        onUserBtnPressed(nullptr, recommendArr_.at(indexPath.row())->user());
    }
    // Held weakly, since the table can be gone when the delayed block runs.
    QPointer<platform::TableView> table(tableView);
    platform::DelayedCalls::cancel(this, kRecommendsDeselectCall);
    platform::DelayedCalls::perform(this, kRecommendsDeselectCall, kDeselectDelayMs,
                                    [table, indexPath] {
                                        if (table) {
                                            table->deselectRow(indexPath, true);
                                        }
                                    });
}
