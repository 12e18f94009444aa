/*
 * Asks the server for one page of purchases and appends a book for each usable record to the
 * base's row array. fetchData sends the current page, and the blocks set once in the constructor
 * bring the answer to onReply or onFailure, which end the loading state and tell the delegate.
 * reloadData sends nothing itself: it resets the page and marks the rows for replacement, so a
 * fetchData has to follow it.
 */
#include "src/library/AnonymBuyedDao.h"

#include "src/data/BookModel.h"
#include "src/net/RXRequest.h"
#include "src/store/StoreListItems.h"
#include "src/util/ObjectForKeyReturnNil.h"

#include "platform/core/Json.h"

namespace {

constexpr char kUnknownAuthorMark[] = "1";
constexpr char kEpubMeaning[] = "epub";
constexpr char kPdfMeaning[] = "pdf";

QVariant notNull(const QVariantMap& info, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(info, QString::fromLatin1(key));
}

} // namespace

AnonymBuyedDao::AnonymBuyedDao()
    : request_(RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kResource)))
    , self_(std::make_shared<AnonymBuyedDao*>(this)) {
    // request() hands out shared ownership, so the request can outlive this object; a bare this in
    // the blocks would then dangle.
    const std::weak_ptr<AnonymBuyedDao*> weak = self_;
    request_->setCompletionBlock([weak](const QString& reply) {
        if (const auto self = weak.lock()) {
            (*self)->onReply(reply);
        }
    });
    request_->setFailBlock([weak](const QString& message, qint64 code) {
        if (const auto self = weak.lock()) {
            (*self)->onFailure(message, code);
        }
    });
}

AnonymBuyedDao::~AnonymBuyedDao() {
    // Goes before the cancel, so that a block run by cancelling can no longer lock the pointer and
    // reach a half-destroyed object.
    self_.reset();
    request_->cancel();
}

AnonymBuyedDao::Books AnonymBuyedDao::books() const {
    return storelist::itemsOf<BookModel>(dataArr());
}

void AnonymBuyedDao::reloadData() {
    setCurrentPage(1);
    // A failure leaves this set, so the next successful reply still replaces the old rows.
    refresh_ = true;
    request_->cancel();
}

void AnonymBuyedDao::fetchData() {
    setLoadingData(true);
    request_->setParameters(
        {{QStringLiteral("page"), currentPage()}, {QStringLiteral("count"), pageSize()}});
    request_->start();
}

std::shared_ptr<BookModel> AnonymBuyedDao::bookWithRecord(const QVariantMap& record) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(notNull(record, "bookId").toLongLong());
    book->setOrderID(notNull(record, "orderId").toString());
    book->setCoverURL(notNull(record, "imgUrl").toString());
    book->setLargeCoverURL(notNull(record, "largeSizeImgUrl").toString());
    book->setTitle(notNull(record, "title").toString());
    const QVariant author = notNull(record, "author");
    // A missing author and the mark "1" both become the anonymous author's name.
    book->setAuthor(!author.isValid() || author.toString() == QLatin1String(kUnknownAuthorMark)
                        ? QString::fromUtf8(BookModel::kAnonymousAuthor)
                        : author.toString());
    book->setSize(notNull(record, "size").toDouble());
    const QString meaning = notNull(record, "formatMeaning").toString();
    book->setBookFormat(meaning == QLatin1String(kEpubMeaning)  ? BookModel::FormatEPUB
                        : meaning == QLatin1String(kPdfMeaning) ? BookModel::FormatPDF
                                                                : BookModel::FormatNotSet);
    book->setBookSource(BookModel::SourceBoughtWithoutAccount);
    book->setStarLevel(notNull(record, "star").toLongLong());
    book->setIsAlreadyBuy(true);
    book->setPass(true);
    return book;
}

void AnonymBuyedDao::onReply(const QString& reply) {
    setLoadingData(false);
    if (refresh_) {
        dataArr().clear();
        refresh_ = false;
    }
    const QVariantMap decoded = platform::Json::parseObject(reply.toUtf8()).value;
    const qint64 amount = notNull(decoded, "amount").toInt();
    // With 20 records a page and an amount of 45, page 2 gives 40 < 45 and there is more; page 3
    // gives 60 and paging ends. An amount that is no number counts as 0 and ends it too.
    setHasMore(currentPage() * pageSize() < amount);
    const QVariantList records = notNull(decoded, "resultList").toList();
    for (const QVariant& record : records) {
        // Entries that are not objects are skipped, so a page can add fewer rows than it lists.
        if (record.metaType().id() == QMetaType::QVariantMap) {
            dataArr().append(QVariant::fromValue(bookWithRecord(record.toMap())));
        }
    }
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

void AnonymBuyedDao::onFailure(const QString& message, qint64 code) {
    setLoadingData(false);
    if (delegate()) {
        delegate()->didFailDAO(*this, {{QString::fromLatin1(kMessageKey), message},
                                       {QString::fromLatin1(kCodeKey), code}});
    }
}
