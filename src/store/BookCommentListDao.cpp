/*
 * Loads a book's reviews page by page over one request channel. fetchData sends the current page
 * and remembers its number, and the reply handlers use that number to tell whether more pages
 * follow or to step back after a failure. A reload keeps the old reviews in place until the next
 * successful reply.
 */
#include "src/store/BookCommentListDao.h"

#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/store/BookCommentInfo.h"
#include "src/store/StoreListItems.h"
#include "src/util/ObjectForKeyReturnNil.h"

std::shared_ptr<BookCommentListDao> BookCommentListDao::initWithEbookId(qint64 ebookId) {
    auto dao = std::make_shared<BookCommentListDao>();
    dao->eBookId_ = ebookId;
    return dao;
}

std::shared_ptr<BookCommentListDao> BookCommentListDao::initWithPaperBookId(qint64 paperBookId) {
    auto dao = std::make_shared<BookCommentListDao>();
    dao->paperBookId_ = paperBookId;
    return dao;
}

BookCommentListDao::BookCommentListDao()
    : request_(QVHttpRequest::create()) {
    setPageSize(kPageSize);
    request_->setDelegate(this);
}

BookCommentListDao::~BookCommentListDao() {
    // Detached before the cancel so that the channel cannot call back into an object being
    // destroyed.
    request_->setDelegate(nullptr);
    request_->cancel();
}

QList<std::shared_ptr<BookCommentInfo>> BookCommentListDao::comments() const {
    return storelist::itemsOf<BookCommentInfo>(dataArr());
}

void BookCommentListDao::fetchData() {
    setLoadingData(true);
    QVariantMap params{{QStringLiteral("currentPage"), currentPage()},
                       {QStringLiteral("pageSize"), pageSize()}};
    // The e-book id wins if both are set; with neither, the request carries no book id.
    if (eBookId_ > 0) {
        params.insert(QStringLiteral("eBookId"), eBookId_);
    } else if (paperBookId_ > 0) {
        params.insert(QStringLiteral("paperBookId"), paperBookId_);
    }
    // Remembered apart from currentPage, which may change before the reply arrives.
    sentPage_ = currentPage();
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(QString::fromLatin1(kReviewFunctionId));
    model->setParams(params);
    model->waitDailog(false, true);
    request_->startRequestWithSetupModel(model);
}

void BookCommentListDao::reloadData() {
    QVBaseDAO::reloadData();
    // A flag instead of clearing at once: the list keeps its rows while the reply is awaited. A
    // failed reply leaves the flag set, so the next successful one still replaces the list.
    refresh_ = true;
    request_->cancel();
}

void BookCommentListDao::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    setLoadingData(false);
    if (refresh_) {
        dataArr().clear();
        refresh_ = false;
    }
    const QVariantMap reviews =
        ObjectForKeyReturnNil::objectForKeyNotNull(responseData, QStringLiteral("reviews")).toMap();
    const qint32 totalCount =
        qint32(ObjectForKeyReturnNil::objectForKeyNotNull(reviews, QStringLiteral("totalCount"))
                   .toLongLong());
    // Counts whole pages, not the reviews received: with 45 in total, page 2 gives 40 < 45 and
    // there is more, page 3 gives 60 and there is not.
    setHasMore(sentPage_ * pageSize() < totalCount);
    for (const QVariant& item :
         ObjectForKeyReturnNil::objectForKeyNotNull(reviews, QStringLiteral("list")).toList()) {
        // Elements that are not dictionaries are skipped, so they add no blank reviews.
        if (item.metaType().id() == QMetaType::QVariantMap) {
            dataArr().append(QVariant::fromValue(BookCommentInfo::initWithDict(item.toMap())));
        }
    }
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

void BookCommentListDao::httpRequest(QVHttpRequest&, const QVariant&, const NetError& errorMsg) {
    setLoadingData(false);
    // The failed page was never received: the next scroll asks for it again instead of
    // skipping it.
    if (currentPage() == sentPage_ && sentPage_ > 1) {
        // If page 3 fails the current page becomes 2, and moving on asks for 3 again. Page 1 has
        // nothing to step back to, and a page number changed since sending is left alone.
        setCurrentPage(sentPage_ - 1);
    }
    if (delegate()) {
        delegate()->didFailDAO(*this, {{QStringLiteral("code"), errorMsg.code}});
    }
}
