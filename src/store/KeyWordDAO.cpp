/*
 * Fetches keyword lists through one request object and gathers them in the base class's array. A
 * caller picks the type, calls fetchData, and hears the outcome through the delegate once the
 * paging state and the list are up to date. reloadData only marks the list as stale and cancels
 * the request; the fetch is a separate call.
 */
#include "src/store/KeyWordDAO.h"

#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/ui/ListCellStyle.h"

namespace {

constexpr int kHotWordStoreTotal = 10;
constexpr int kHotWordCommunityPhone = 6;
constexpr int kHotWordCommunityPad = 8;
constexpr char kHotWordPlatformPhone[] = "6";
constexpr char kHotWordPlatformPad[] = "3";

} // namespace

KeyWordDAO::KeyWordDAO()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

KeyWordDAO::~KeyWordDAO() {
    // The delegate goes first, so cancelling cannot call back into an object that is being
    // destroyed.
    request_->setDelegate(nullptr);
    request_->cancel();
}

QStringList KeyWordDAO::words() const {
    QStringList found;
    for (const QVariant& word : dataArr()) {
        found.append(word.toString());
    }
    return found;
}

QVariantMap KeyWordDAO::requestParams() const {
    const bool pad = ListCellStyle::isPad();
    const bool community = type_ == QLatin1String(kCommunityType);
    const int total =
        community ? (pad ? kHotWordCommunityPad : kHotWordCommunityPhone) : kHotWordStoreTotal;
    QVariantMap params{
        {QStringLiteral("total"), QString::number(total)},
        {QStringLiteral("clientPlatform"),
         QString::fromLatin1(pad ? kHotWordPlatformPad : kHotWordPlatformPhone)},
    };
    // The store search sends no "type" at all, rather than an empty one.
    if (community) {
        params.insert(QStringLiteral("type"), type_);
    }
    return params;
}

void KeyWordDAO::reloadData() {
    setIsReloading(true);
    setCurrentPage(1);
    request_->cancel();
}

void KeyWordDAO::fetchData() {
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(QString::fromLatin1(kFunctionId));
    model->setParams(requestParams());
    model->waitDailog(false, true);
    request_->startRequestWithSetupModel(model);
}

void KeyWordDAO::emptyWhenReloading() {
    // Runs on success and on failure alike, so a failed reload also leaves the list empty.
    // Clearing the flag lets later answers append.
    if (isReloading()) {
        dataArr().clear();
        setIsReloading(false);
    }
}

void KeyWordDAO::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    setLoadingData(false);
    emptyWhenReloading();
    setCurrentPage(responseData.value(QStringLiteral("currentPage")).toLongLong());
    setPageCount(responseData.value(QStringLiteral("totalPage")).toLongLong());
    // Both numbers must be stored before this. An answer without them reads as 0 of 0, which means
    // no more pages.
    setHasMore(currentPage() < pageCount());
    const QVariantList words = responseData.value(QStringLiteral("keywords")).toList();
    if (words.isEmpty()) {
        setEmpty(true);
    }
    for (const QVariant& word : words) {
        dataArr().append(word.toString());
    }
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

void KeyWordDAO::httpRequest(QVHttpRequest&, const QVariant&, const NetError&) {
    setLoadingData(false);
    emptyWhenReloading();
    if (delegate()) {
        delegate()->didFailDAO(*this, {});
    }
}
