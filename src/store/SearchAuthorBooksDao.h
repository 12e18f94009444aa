#pragma once
// Finds other books by the authors of a book: the store search ("searchBookV2") once per
// author name, keeping only books whose author field really names one of them, and leaving
// out the books the owner names and those already gathered. One-pass mode reads the first
// result page of every name and reports once; batch mode gathers at least ten new books per
// fetch, page after page and name after name. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class BookModel;

class SearchAuthorBooksDao : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    using Books = QList<std::shared_ptr<BookModel>>;

    static constexpr char kSearchFunctionId[] = "searchBookV2";
    static constexpr char kDefaultSortType[] = "sort_sale_desc";
    static constexpr qint64 kPageSize = 10;
    // A batch ends once it holds more than this many new books.
    static constexpr qint64 kBatchLimit = 9;

    SearchAuthorBooksDao();
    // Cancels the channel and detaches from it.
    ~SearchAuthorBooksDao() override;

    // The author names of an author text: what stands inside full-width parentheses is
    // dropped, the rest is split at "，", "、", "；" and ",", and every piece that is exactly
    // "等" is removed (empty pieces stay).
    static QStringList authorNames(const QString& author);
    // Whether two names are the same once every "." and "·" is removed from both.
    static bool isSameAuthorName(const QString& name, const QString& other);

    const QString& searchSortType() const { return searchSortType_; }
    void setSearchSortType(const QString& type) { searchSortType_ = type; }
    bool isAtBookSlideVC2() const { return isAtBookSlideVC2_; }
    void setIsAtBookSlideVC2(bool onePass) { isAtBookSlideVC2_ = onePass; }
    bool isPull() const { return isPull_; }
    void setIsPull(bool pull) { isPull_ = pull; }
    QStringList& keyWordArray() { return keyWordArray_; }
    const QStringList& keyWordArray() const { return keyWordArray_; }
    void setKeyWordArray(const QStringList& names) { keyWordArray_ = names; }
    qint64 bookType() const { return bookType_; }
    void setBookType(qint64 type) { bookType_ = type; }
    qint64 searchIndex() const { return searchIndex_; }
    QList<qint64>& externalFilterByBookID() { return externalFilterByBookID_; }
    QList<qint64>& currentPageOfKeywords() { return currentPageOfKeywords_; }
    const QList<qint64>& currentPageOfKeywords() const { return currentPageOfKeywords_; }
    const QList<qint64>& internalFilterByBookID() const { return internalFilterByBookID_; }
    const Books& temporaryArray() const { return temporaryArray_; }
    // The gathered books (`dataArr`), in acceptance order.
    Books books() const;

    // The base reset, then every list emptied, the first name again and the channel cancelled.
    void reloadData() override;
    // Searches the current name; nothing at all without names.
    void fetchData() override;
    // The request for the name at searchIndex with its page number.
    void fetchEBookData();
    bool isCanAddBookToDataArr(const BookModel& book) const;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    // Appends the acceptable books of a reply (and, in batch mode, to temporaryArray).
    void acceptBooks(const QVariantList& bookList);
    void reportSuccess();
    qint64 currentPageNumber() const;
    bool isLastName() const { return searchIndex_ + 1 >= keyWordArray_.size(); }

    std::shared_ptr<QVHttpRequest> request_;
    QString searchSortType_ = QString::fromLatin1(kDefaultSortType);
    bool isAtBookSlideVC2_ = false;
    bool isPull_ = false;
    QStringList keyWordArray_;
    qint64 bookType_ = 0;
    qint64 searchIndex_ = 0;
    QList<qint64> externalFilterByBookID_;
    QList<qint64> currentPageOfKeywords_;
    QList<qint64> internalFilterByBookID_;
    Books temporaryArray_;
};
