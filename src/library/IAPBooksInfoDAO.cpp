/*
 * Turns recorded in-app purchases into listable books. Starting a request sends their ids in one
 * POST and keeps the purchases in orderMap_; the reply handler builds a book from each record,
 * takes its order id from that map, appends it to dataArr and then tells the delegate. books()
 * reads the same array back as typed books, so it has the new ones by the time didFinishDAO is
 * called.
 */
#include "src/library/IAPBooksInfoDAO.h"

#include "src/data/BookModel.h"
#include "src/data/IAPModel.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/store/StoreListItems.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

constexpr char kSuccessCode[] = "0";

QVariant notNull(const QVariantMap& info, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(info, QString::fromLatin1(key));
}

} // namespace

IAPBooksInfoDAO::IAPBooksInfoDAO()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

IAPBooksInfoDAO::~IAPBooksInfoDAO() {
    // The request is held by a shared pointer and may outlive this object, so the delegate is
    // cleared first: neither the cancel nor a late reply can then call back into a destroyed
    // object.
    request_->setDelegate(nullptr);
    request_->cancel();
}

IAPBooksInfoDAO::Books IAPBooksInfoDAO::books() const {
    return storelist::itemsOf<BookModel>(dataArr());
}

void IAPBooksInfoDAO::startRequestWithIAPModels(const Purchases& purchases) {
    // Purchases of an earlier start are dropped, so a record can take its order id only from the
    // purchases asked for now.
    orderMap_.clear();
    orderMap_.reserve(qsizetype(purchases.size()));
    QString idList;
    for (const std::shared_ptr<IAPModel>& purchase : purchases) {
        if (!purchase) {
            continue;
        }
        idList += purchase->bookID + u',';
        // A book id recorded twice is sent twice, but the map keeps only the later purchase and so
        // that one's transaction.
        orderMap_.insert(purchase->bookID, purchase);
    }
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(QString::fromLatin1(kFunctionId));
    model->setParams(QVariantMap{{QStringLiteral("ebookIdList"), idList}});
    model->setRequestMethod(QString::fromLatin1(QVRequestSetupModel::kPOST));
    model->setIsOnlyRequestOnce(true);
    model->waitDailog(false, true);
    request_->startRequestWithSetupModel(model);
}

void IAPBooksInfoDAO::cancel() {
    request_->cancel();
}

std::shared_ptr<BookModel> IAPBooksInfoDAO::bookWithRecord(const QVariantMap& record) const {
    auto book = std::make_shared<BookModel>();
    book->setBookSource(BookModel::SourceBoughtWithoutAccount);
    book->setIsAlreadyBuy(true);
    book->setBookID(notNull(record, "ebookId").toLongLong());
    book->setTitle(notNull(record, "ebookName").toString());
    book->setAuthor(notNull(record, "author").toString());
    book->setSize(notNull(record, "size").toDouble());
    const qint32 format = notNull(record, "fileFormat").toInt();
    // A code that is neither EPUB nor PDF becomes FormatNotSet instead of being stored as an
    // unknown number.
    book->setBookFormat(format == BookModel::FormatEPUB  ? BookModel::FormatEPUB
                        : format == BookModel::FormatPDF ? BookModel::FormatPDF
                                                         : BookModel::FormatNotSet);
    book->setCoverURL(notNull(record, "imgUrl").toString());
    book->setLargeCoverURL(notNull(record, "largeSizeImgUrl").toString());
    // The map is keyed by text, so the numeric id goes back to decimal digits: 123 looks up "123".
    // Without a match the order id is left unset.
    const auto purchase = orderMap_.constFind(QString::number(book->bookID()));
    if (purchase != orderMap_.constEnd()) {
        book->setOrderID((*purchase)->transactionID);
    }
    return book;
}

void IAPBooksInfoDAO::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    if (notNull(responseData, "code").toString() != QLatin1String(kSuccessCode)) {
        return;
    }
    const QVariantList records = notNull(responseData, "resultList").toList();
    for (const QVariant& record : records) {
        // An entry that is not a map is skipped, and the remaining records are still taken.
        if (record.metaType().id() == QMetaType::QVariantMap) {
            dataArr().append(QVariant::fromValue(bookWithRecord(record.toMap())));
        }
    }
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

void IAPBooksInfoDAO::httpRequest(QVHttpRequest&, const QVariant&, const NetError&) {
    if (delegate()) {
        delegate()->didFailDAO(*this, {});
    }
}
