/*
 * Walks through the author names one request at a time, with searchIndex_ marking the name and
 * currentPageOfKeywords_ the page for each. Every good reply passes through acceptBooks, which
 * filters and stores its books, and then httpRequest either sends the next request or reports to
 * the delegate. One fetchData call can therefore cause many requests but ends in one report. Call
 * reloadData before setting names and filters, since it clears them, and fetchData after.
 */
#include "src/store/SearchAuthorBooksDao.h"

#include "src/data/BookModel.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/store/StoreListItems.h"
#include "src/util/ObjectForKeyReturnNil.h"

#include <QtCore/QRegularExpression>

namespace {

const QString kCodeKey = QStringLiteral("code");

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

SearchAuthorBooksDao::SearchAuthorBooksDao()
    : request_(QVHttpRequest::create()) {
    setPageSize(kPageSize);
    request_->setDelegate(this);
}

SearchAuthorBooksDao::~SearchAuthorBooksDao() {
    // Detached before cancelling, so that nothing the cancel sets off can call back into an object
    // being destroyed.
    request_->setDelegate(nullptr);
    request_->cancel();
}

QStringList SearchAuthorBooksDao::authorNames(const QString& author) {
    QString outside = author;
    outside.replace(utf8("（"), QStringLiteral("$")).replace(utf8("）"), QStringLiteral("$"));
    const QStringList pieces = outside.split(QLatin1Char('$'));
    QString kept;
    // Both parentheses have become "$", so with paired ones the even pieces lie outside and the
    // odd ones inside. "A（B）C，D" splits into "A", "B" and "C，D"; joining the even pieces gives
    // "AC，D", and so the names "AC" and "D".
    for (int at = 0; at < pieces.size(); at += 2) {
        kept += pieces[at];
    }
    for (const char* separator : {"，", "、", "；", ","}) {
        kept.replace(utf8(separator), QStringLiteral("^"));
    }
    QStringList names = kept.split(QLatin1Char('^'));
    names.removeAll(utf8("等"));
    return names;
}

bool SearchAuthorBooksDao::isSameAuthorName(const QString& name, const QString& other) {
    // The class holds the full stop and the middle dot U+00B7, so "J.K" and "J·K" both compare as
    // "JK".
    static const QRegularExpression dots(QStringLiteral("[.\\x{00B7}]"));
    return QString(name).remove(dots) == QString(other).remove(dots);
}

SearchAuthorBooksDao::Books SearchAuthorBooksDao::books() const {
    return storelist::itemsOf<BookModel>(dataArr());
}

// The sort type, book type and mode flags survive; names, page numbers and both filters do not.
void SearchAuthorBooksDao::reloadData() {
    QVBaseDAO::reloadData();
    keyWordArray_.clear();
    externalFilterByBookID_.clear();
    internalFilterByBookID_.clear();
    currentPageOfKeywords_.clear();
    temporaryArray_.clear();
    searchIndex_ = 0;
    request_->cancel();
}

void SearchAuthorBooksDao::fetchData() {
    if (keyWordArray_.isEmpty()) {
        return;
    }
    setHasMore(true);
    fetchEBookData();
}

qint64 SearchAuthorBooksDao::currentPageNumber() const {
    // An owner that gave fewer page numbers than names gets page 1 for the others.
    return searchIndex_ < currentPageOfKeywords_.size() ? currentPageOfKeywords_[searchIndex_] : 1;
}

void SearchAuthorBooksDao::fetchEBookData() {
    if (searchIndex_ >= keyWordArray_.size()) {
        return;
    }
    // Gives every name a page entry before the request goes out, because the reply handler writes
    // to the entry at searchIndex_ and would otherwise index past the end.
    while (currentPageOfKeywords_.size() < keyWordArray_.size()) {
        currentPageOfKeywords_.append(1);
    }
    setLoadingData(true);
    const QVariantMap params{
        {QStringLiteral("keyword"), keyWordArray_[searchIndex_]},
        {QStringLiteral("pageSize"), QString::number(kPageSize)},
        {QStringLiteral("bookType"), QString::number(bookType_)},
        {QStringLiteral("currentPage"), QString::number(currentPageNumber())},
        {QStringLiteral("searchPaperBook"), 0},
        {QStringLiteral("sortType"), searchSortType_},
    };
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(QString::fromLatin1(kSearchFunctionId));
    model->setParams(params);
    model->setRequestMethod(QString::fromLatin1(QVRequestSetupModel::kGET));
    model->waitDailog(false, true);
    request_->startRequestWithSetupModel(model);
}

// The id filters come first; after that, one match between any of the book's authors and any
// searched name is enough, not just the name being searched now.
bool SearchAuthorBooksDao::isCanAddBookToDataArr(const BookModel& book) const {
    if (externalFilterByBookID_.contains(book.bookID()) ||
        internalFilterByBookID_.contains(book.bookID())) {
        return false;
    }
    for (const QString& name : authorNames(book.author())) {
        for (const QString& searched : keyWordArray_) {
            if (isSameAuthorName(name, searched)) {
                return true;
            }
        }
    }
    return false;
}

void SearchAuthorBooksDao::acceptBooks(const QVariantList& bookList) {
    for (const QVariant& item : bookList) {
        if (item.metaType().id() != QMetaType::QVariantMap) {
            continue;
        }
        const std::shared_ptr<BookModel> book = BookModel::initWithDic(item.toMap());
        if (!isCanAddBookToDataArr(*book)) {
            continue;
        }
        dataArr().append(QVariant::fromValue(book));
        // Recorded at once, so a second entry with the same id later in this reply is refused too.
        internalFilterByBookID_.append(book->bookID());
        if (!isAtBookSlideVC2_) {
            temporaryArray_.append(book);
        }
    }
}

void SearchAuthorBooksDao::reportSuccess() {
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

void SearchAuthorBooksDao::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    setLoadingData(false);
    acceptBooks(ObjectForKeyReturnNil::objectForKeyNotNull(responseData, QStringLiteral("bookList"))
                    .toList());
    if (isAtBookSlideVC2_) {
        if (!isLastName()) {
            // Raised before the request, which takes its keyword and page from this index.
            ++searchIndex_;
            fetchEBookData();
            return;
        }
        reportSuccess();
        return;
    }
    // The page number is left alone, so the next fetchData asks for this page again. Its gathered
    // books are then turned away by the internal filter, and the walk carries on from there.
    if (temporaryArray_.size() > kBatchLimit) {
        temporaryArray_.clear();
        reportSuccess();
        return;
    }
    const qint64 page = currentPageNumber();
    const qint64 totalPage =
        ObjectForKeyReturnNil::objectForKeyNotNull(responseData, QStringLiteral("totalPage"))
            .toLongLong();
    // A total that does not convert to a number counts as 0 and ends this name.
    if (page < totalPage) {
        currentPageOfKeywords_[searchIndex_] = page + 1;
        // Set ahead of the last page's reply, because that reply may fill the batch and return
        // above without reaching the end of this method.
        if (isLastName() && page + 1 == totalPage) {
            setHasMore(false);
        }
        fetchEBookData();
        return;
    }
    if (!isLastName()) {
        ++searchIndex_;
        fetchEBookData();
        return;
    }
    setHasMore(false);
    reportSuccess();
}

// Index, page and gathered books stay, so another fetchData repeats the failed request.
void SearchAuthorBooksDao::httpRequest(QVHttpRequest&, const QVariant&, const NetError& errorMsg) {
    setLoadingData(false);
    if (delegate()) {
        delegate()->didFailDAO(*this, {{kCodeKey, errorMsg.code}});
    }
}
