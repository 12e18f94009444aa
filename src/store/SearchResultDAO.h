#pragma once
// The store search ("searchBookV2"), a page at a time: a full search lists the e-book results
// and then, once their pages are used up, the printed books under the same running page
// number; suggestions (type 2) stay with e-books. Two channels, one per kind of page, both
// cancelled and let go of when the object goes. The owner resets the list, the page, the
// totals and the printed-book flag before a new search. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class BookModel;

class SearchResultDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    using Books = QList<std::shared_ptr<BookModel>>;

    static constexpr char kSearchFunctionId[] = "searchBookV2";
    static constexpr char kDefaultSortType[] = "sort_sale_desc";
    static constexpr char kCodeKey[] = "code";
    static constexpr qint64 kSuggestionType = 2;
    static constexpr qint64 kFullSearchType = 3;

    SearchResultDAO();
    // Cancels both channels and detaches from them.
    ~SearchResultDAO() override;
    SearchResultDAO(const SearchResultDAO&) = delete;
    SearchResultDAO& operator=(const SearchResultDAO&) = delete;

    const QString& keyWord() const { return keyWord_; }
    void setKeyWord(const QString& keyWord) { keyWord_ = keyWord; }
    const QString& searchSortType() const { return searchSortType_; }
    void setSearchSortType(const QString& type) { searchSortType_ = type; }
    bool isStartedSearchPaperBook() const { return isStartedSearchPaperBook_; }
    void setIsStartedSearchPaperBook(bool started) { isStartedSearchPaperBook_ = started; }
    bool isNeedSearchPaperBook() const { return isNeedSearchPaperBook_; }
    void setIsNeedSearchPaperBook(bool need) { isNeedSearchPaperBook_ = need; }
    qint64 searchType() const { return searchType_; }
    void setSearchType(qint64 type) { searchType_ = type; }
    qint64 bookType() const { return bookType_; }
    void setBookType(qint64 type) { bookType_ = type; }
    qint64 searchResultEbookTotalPage() const { return searchResultEbookTotalPage_; }
    void setSearchResultEbookTotalPage(qint64 total) { searchResultEbookTotalPage_ = total; }
    qint64 searchResultPaperBookTotalPage() const { return searchResultPaperBookTotalPage_; }
    void setSearchResultPaperBookTotalPage(qint64 total) {
        searchResultPaperBookTotalPage_ = total;
    }
    // 0 while the request in flight (or the last one sent) asks e-books, 1 printed books.
    qint64 searchPaperBook() const { return searchPaperBook_; }
    const QVariantMap& resultDic() const { return resultDic_; }
    // The gathered books (`dataArr`), in arrival order.
    Books books() const;

    // The next page: printed books once the e-book pages are used up, else e-books.
    void fetchData() override;
    void fetchEBookData();
    void fetchPaperBookData();
    // Cancels both channels; the list, page and totals stay as they are.
    void reloadData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    bool mayContinueIntoPaperBooks() const;
    void send(QVHttpRequest& channel, qint64 searchPaperBook);
    void appendBooks(const QVariantList& bookList);
    void reportSuccess();

    std::shared_ptr<QVHttpRequest> ebookRequest_;
    std::shared_ptr<QVHttpRequest> paperBookRequest_;
    QString keyWord_;
    QString searchSortType_ = QString::fromLatin1(kDefaultSortType);
    bool isStartedSearchPaperBook_ = false;
    bool isNeedSearchPaperBook_ = true;
    qint64 searchType_ = 0;
    qint64 bookType_ = 0;
    qint64 searchResultEbookTotalPage_ = 0;
    qint64 searchResultPaperBookTotalPage_ = 0;
    qint64 searchPaperBook_ = 0;
    QVariantMap resultDic_;
};
