/*
 * Sends a keyword search one page at a time and gathers the replies as book models in the
 * inherited list. fetchData picks the channel, and the reply handler tells the two channels apart
 * by address and stores the page total that the next fetchData compares with the current page. It
 * then reports to the delegate, goes straight on to the printed books or stays silent. The page
 * number is only read here, so the owner has to advance it between calls.
 */
#include "src/store/SearchResultDAO.h"

#include "src/data/BookModel.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/store/StoreListItems.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

QVariant searchReplyValue(const QVariantMap& reply, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(reply, QString::fromLatin1(key));
}

} // namespace

SearchResultDAO::SearchResultDAO()
    : ebookRequest_(QVHttpRequest::create())
    , paperBookRequest_(QVHttpRequest::create()) {
    ebookRequest_->setDelegate(this);
    paperBookRequest_->setDelegate(this);
}

SearchResultDAO::~SearchResultDAO() {
    // The delegate is taken off before the cancel, so that a callback fired by cancelling cannot
    // reach an object that is being destroyed.
    for (const auto& channel : {ebookRequest_, paperBookRequest_}) {
        channel->setDelegate(nullptr);
        channel->cancel();
    }
}

SearchResultDAO::Books SearchResultDAO::books() const {
    return storelist::itemsOf<BookModel>(dataArr());
}

bool SearchResultDAO::mayContinueIntoPaperBooks() const {
    return isNeedSearchPaperBook_ && searchType_ != kSuggestionType;
}

void SearchResultDAO::fetchData() {
    // With 3 e-book pages, page 4 is the first to ask for printed books. Page 1 or an empty list
    // asks e-books, because a total still at 0 would otherwise read as used up.
    const bool ebooksUsedUp =
        currentPage() != 1 && !dataArr().isEmpty() && searchResultEbookTotalPage_ < currentPage();
    if (mayContinueIntoPaperBooks() && ebooksUsedUp) {
        fetchPaperBookData();
    } else {
        fetchEBookData();
    }
}

void SearchResultDAO::fetchEBookData() {
    setLoadingData(true);
    searchPaperBook_ = 0;
    send(*ebookRequest_, 0);
}

void SearchResultDAO::fetchPaperBookData() {
    setLoadingData(true);
    searchPaperBook_ = 1;
    send(*paperBookRequest_, 1);
}

void SearchResultDAO::send(QVHttpRequest& channel, qint64 searchPaperBook) {
    QVariantMap params{
        {QStringLiteral("pageSize"), QString::number(pageSize())},
        {QStringLiteral("bookType"), QString::number(bookType_)},
        {QStringLiteral("currentPage"), QString::number(currentPage())},
        {QStringLiteral("searchPaperBook"), QString::number(searchPaperBook)},
        {QStringLiteral("sortType"), searchSortType_},
    };
    // A null keyword leaves the parameter out; an empty one that is not null is still sent.
    if (!keyWord_.isNull()) {
        params.insert(QStringLiteral("keyword"), keyWord_);
    }
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(QString::fromLatin1(kSearchFunctionId));
    model->setParams(params);
    model->setRequestMethod(QString::fromLatin1(QVRequestSetupModel::kGET));
    model->waitDailog(false, true);
    channel.startRequestWithSetupModel(model);
}

void SearchResultDAO::reloadData() {
    ebookRequest_->cancel();
    paperBookRequest_->cancel();
}

void SearchResultDAO::appendBooks(const QVariantList& bookList) {
    for (const QVariant& item : bookList) {
        // Entries that are not maps are dropped, so a page can add fewer books than the reply
        // lists.
        if (item.metaType().id() == QMetaType::QVariantMap) {
            dataArr().append(QVariant::fromValue(BookModel::initWithDic(item.toMap())));
        }
    }
}

void SearchResultDAO::reportSuccess() {
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

void SearchResultDAO::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    setLoadingData(false);
    const QVariantList bookList = searchReplyValue(responseData, "bookList").toList();
    const qint64 totalPage = searchReplyValue(responseData, "totalPage").toLongLong();
    const bool paperReply = &request == paperBookRequest_.get();
    if (mayContinueIntoPaperBooks()) {
        if (paperReply) {
            isStartedSearchPaperBook_ = true;
            searchResultPaperBookTotalPage_ = totalPage;
            appendBooks(bookList);
            reportSuccess();
            return;
        }
        searchResultEbookTotalPage_ = totalPage;
        if (totalPage < 1) {
            // No e-book at all: the same page number asks the printed books at once.
            searchResultEbookTotalPage_ = 0;
            // This raises the loading flag again, and the delegate hears nothing until the printed
            // books have answered.
            fetchPaperBookData();
            return;
        }
        if (bookList.isEmpty()) {
            return;
        }
        appendBooks(bookList);
        reportSuccess();
        return;
    }
    // A printed-book reply that arrives while the search may not continue into them is dropped,
    // which keeps the list to e-books.
    if (paperReply) {
        return;
    }
    searchResultEbookTotalPage_ = totalPage;
    if (totalPage < 1 || bookList.isEmpty()) {
        // A full search that does not continue into printed books still reports its end, so
        // that its owner can stop its indicators; suggestions stay silent.
        if (searchType_ != kSuggestionType) {
            reportSuccess();
        }
        return;
    }
    appendBooks(bookList);
    reportSuccess();
}

void SearchResultDAO::httpRequest(QVHttpRequest&, const QVariant&, const NetError& errorMsg) {
    setLoadingData(false);
    // The code replaces that of an earlier failure; a later success does not clear it.
    resultDic_.insert(QString::fromLatin1(kCodeKey), QString::number(errorMsg.code));
    if (delegate()) {
        delegate()->didFailDAO(*this, resultDic_);
    }
}
