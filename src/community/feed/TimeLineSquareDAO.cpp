/*
 * Loads the square's reviews one page per request and turns each reply into posts at the end of
 * the shared dataArr() list. The owner sets the page, calls requestSquareDataWithSortType, and
 * hears back through didFinishDAO or didFailDAO after the loading flag has dropped. reloadData
 * merely marks a refresh; the next successful reply empties the list, so the old posts stay
 * readable until then.
 */
#include "src/community/feed/TimeLineSquareDAO.h"

#include "src/data/RXTweetInfo.h"
#include "src/data/ServerValue.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerAddresses.h"
#include "src/util/ObjectForKeyReturnNil.h"

TimeLineSquareDAO::TimeLineSquareDAO()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
    setCurrentPage(1);
    setPageSize(kPageSize);
}

TimeLineSquareDAO::~TimeLineSquareDAO() {
    resultDic_.clear();
    // Detached before cancelling, so nothing the cancel may report reaches an object being
    // destroyed.
    request_->setDelegate(nullptr);
    request_->cancel();
}

void TimeLineSquareDAO::reloadData() {
    setCurrentPage(1);
    refresh_ = true;
    request_->cancel();
}

void TimeLineSquareDAO::requestSquareDataWithSortType(qint32 sortType) {
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(QString::fromLatin1(kFunctionId));
    model->setUrl(ServerAddresses::gateway());
    model->setParams(QVariantMap{{QString::fromLatin1(kSortTypeParam), sortType},
                                 {QString::fromLatin1(kCurrentPageParam), currentPage()},
                                 {QString::fromLatin1(kPageSizeParam), pageSize()}});
    request_->startRequestWithSetupModel(model);
}

TimeLineSquareDAO::Tweets TimeLineSquareDAO::tweets() const {
    Tweets tweets;
    tweets.reserve(dataArr().size());
    for (const QVariant& item : dataArr()) {
        if (auto tweet = item.value<std::shared_ptr<RXTweetInfo>>()) {
            tweets.push_back(std::move(tweet));
        }
    }
    return tweets;
}

void TimeLineSquareDAO::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    setLoadingData(false);
    // A failed request leaves the mark set, so a retry of page 1 still replaces the list rather
    // than adding to it.
    if (refresh_) {
        dataArr().clear();
        refresh_ = false;
    }
    const qint64 totalCount = ServerValue::toInt64(ObjectForKeyReturnNil::objectForKeyNotNull(
        responseData, QString::fromLatin1(kTotalCountKey)));
    // With 20 a page and a total of 45, page 2 gives 40 < 45 and more remains; page 3 gives 60 and
    // paging ends. Pages asked for are counted, not posts kept, so entries skipped below do not
    // matter.
    setHasMore(currentPage() * pageSize() < totalCount);
    const QVariantList list = ObjectForKeyReturnNil::objectForKeyNotNull(
                                  responseData, QString::fromLatin1(kResultListKey))
                                  .toList();
    for (const QVariant& item : list) {
        if (item.metaType().id() != QMetaType::QVariantMap) {
            continue;
        }
        if (auto tweet = RXTweetInfo::initWithSquareTweetDict(item.toMap())) {
            dataArr().append(QVariant::fromValue(tweet));
        }
    }
    if (delegate()) {
        delegate()->didFinishDAO(*this, resultDic_);
    }
}

void TimeLineSquareDAO::httpRequest(QVHttpRequest&, const QVariant&, const NetError& errorMsg) {
    setLoadingData(false);
    resultDic_.insert(QString::fromLatin1(kCodeKey), QString::number(errorMsg.code));
    if (delegate()) {
        delegate()->didFailDAO(*this, resultDic_);
    }
}
