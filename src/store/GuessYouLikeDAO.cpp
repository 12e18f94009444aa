/*
 * Fetches recommendations page by page through one request object and appends the books to the
 * base class's list. Starting a request raises the loading flag; success and failure both lower it
 * before the delegate is told. The page number belongs to the owner, except that a failure moves
 * it back.
 */
#include "src/store/GuessYouLikeDAO.h"

#include "src/data/BookModel.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/store/StoreListItems.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/ObjectForKeyReturnNil.h"
#include "src/util/QEBConstants.h"

namespace {

constexpr char kGuessFunctionIdKey[] = "functionId";
constexpr char kGuessCodeKey[] = "code";
constexpr char kGuessPageSizeKey[] = "pageSize";
constexpr char kGuessCurrentPageKey[] = "currentPage";
constexpr qint32 kGuessLargePhoneType = 3;

} // namespace

GuessYouLikeDAO::GuessYouLikeDAO()
    : request_(QVHttpRequest::create()) {
    setPageSize(pageSizeForScreen());
    request_->setDelegate(this);
}

GuessYouLikeDAO::~GuessYouLikeDAO() {
    // Detaching comes first, so a callback set off by the cancel cannot reach an object that is
    // being destroyed.
    request_->setDelegate(nullptr);
    request_->cancel();
}

qint64 GuessYouLikeDAO::pageSizeForScreen() {
    // The tablet test comes first, so the device type matters only on phones.
    if (ListCellStyle::isPad()) {
        return kTabletPageSize;
    }
    return QEBConstants::deviceType() == kGuessLargePhoneType ? kLargePhonePageSize
                                                              : kPhonePageSize;
}

void GuessYouLikeDAO::requestGuessYouLikeBookList() {
    // The flag goes up before the start; set afterwards, it would overwrite the lowering done by
    // an answer that came during the start call.
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(QString::fromLatin1(kFunctionId));
    model->setParams(QVariantMap{{QString::fromLatin1(kGuessPageSizeKey), pageSize()},
                                 {QString::fromLatin1(kGuessCurrentPageKey), currentPage()}});
    model->setRequestMethod(QString::fromLatin1(QVRequestSetupModel::kGET));
    request_->startRequestWithSetupModel(model);
}

void GuessYouLikeDAO::reloadData() {
    QVBaseDAO::reloadData();
    request_->cancel();
    // The flag is lowered here because a cancelled request may bring no answer that would do it.
    setLoadingData(false);
}

GuessYouLikeDAO::Books GuessYouLikeDAO::books() const {
    return storelist::itemsOf<BookModel>(dataArr());
}

void GuessYouLikeDAO::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    setLoadingData(false);
    // A missing or null list reads as empty, so the delegate still hears of success, with no books
    // added.
    const QVariantList list = ObjectForKeyReturnNil::objectForKeyNotNull(
                                  responseData, QString::fromLatin1(kResultListKey))
                                  .toList();
    for (const QVariant& item : list) {
        if (item.metaType().id() == QMetaType::QVariantMap) {
            // Books are appended, not replaced: with 18 on each page, the second page brings an
            // empty start to 36. Entries that are not maps are skipped.
            dataArr().append(QVariant::fromValue(BookModel::initWithDic(item.toMap())));
        }
    }
    // The delegate is told last, when the flag is down and the books are in, so it can read
    // books() or ask for the next page from its callback.
    if (delegate()) {
        delegate()->didFinishDAO(*this, QVariantMap{{QString::fromLatin1(kGuessFunctionIdKey),
                                                     QString::fromLatin1(kFunctionId)}});
    }
}

void GuessYouLikeDAO::httpRequest(QVHttpRequest&, const QVariant&, const NetError& errorMsg) {
    setLoadingData(false);
    // The owner raises the page number before each request: stepping back makes the next
    // request ask this page again, the first one included, so no page is skipped.
    if (currentPage() > 0) {
        // If page 3 fails the number returns to 2, and the owner's next raise asks for 3 again.
        // The check above keeps it from going below 0.
        setCurrentPage(currentPage() - 1);
    }
    if (delegate()) {
        // The books of earlier pages stay in dataArr after a failure; the delegate gets the error
        // code along with the function id.
        delegate()->didFailDAO(
            *this, {{QString::fromLatin1(kGuessCodeKey), errorMsg.code},
                    {QString::fromLatin1(kGuessFunctionIdKey), QString::fromLatin1(kFunctionId)}});
    }
}
