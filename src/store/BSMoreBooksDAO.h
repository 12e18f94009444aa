#pragma once
// A paged store book list ("getBookRelate", "smartCommendList", "borrowBookList",
// "topPaperBookList"): sends the given parameters with the page number under `pagePara` and
// "pageSize", gathers the books of every page in `dataArr` (shared BookModel values) and
// knows from "totalPage" whether another page exists. Reports success with no userInfo,
// failure with {"code": the error's code}; a failed page is the next one asked again.
// Main thread.

#include "src/store/BSBaseDAO.h"

#include <QtCore/QList>

class BookModel;

class BSMoreBooksDAO : public BSBaseDAO {
public:
    static constexpr char kBookRelateFunction[] = "getBookRelate";
    static constexpr char kPaperBookListFunction[] = "topPaperBookList";
    // The page parameter of "getBookRelate", and of the other lists.
    static constexpr char kPageParameter[] = "page";
    static constexpr char kCurrentPageParameter[] = "currentPage";
    static constexpr char kPageSizeKey[] = "pageSize";

    // A page count below 2 asks pages of 1.
    BSMoreBooksDAO(qint64 pageCount, const QVariantMap& params, const QString& funcID);

    QVariantMap& fParams() { return fParams_; }
    const QVariantMap& fParams() const { return fParams_; }
    const QString& funcID() const { return funcID_; }
    // The parameter that carries the page number; set before the first fetch.
    const QString& pagePara() const { return pagePara_; }
    void setPagePara(const QString& name) { pagePara_ = name; }
    // The books gathered so far, in order.
    QList<std::shared_ptr<BookModel>> books() const;

    // Fetches `currentPage`.
    void fetchData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    QVariantMap fParams_;
    QString funcID_;
    QString pagePara_;
};
