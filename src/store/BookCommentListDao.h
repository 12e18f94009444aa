#pragma once
// The reviews of one book, a page at a time ("newBookReview"), either of an e-book or of a
// paper book. The pages accumulate in `dataArr` (BookCommentInfo) until a reload, after which
// the next reply replaces the list. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QList>

#include <memory>

class BookCommentInfo;

class BookCommentListDao : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kReviewFunctionId[] = "newBookReview";
    static constexpr qint64 kPageSize = 20;

    // Nothing is sent yet; the other id stays 0.
    static std::shared_ptr<BookCommentListDao> initWithEbookId(qint64 ebookId);
    static std::shared_ptr<BookCommentListDao> initWithPaperBookId(qint64 paperBookId);
    BookCommentListDao();
    // Cancels the request and detaches from the channel.
    ~BookCommentListDao() override;

    // Sends the page `currentPage`.
    void fetchData() override;
    // The base reset; the next reply replaces the list; the running request is cancelled.
    void reloadData() override;

    bool refresh() const { return refresh_; }
    qint64 eBookId() const { return eBookId_; }
    qint64 paperBookId() const { return paperBookId_; }
    // The accumulated reviews (`dataArr`), in reply order.
    QList<std::shared_ptr<BookCommentInfo>> comments() const;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    bool refresh_ = false;
    std::shared_ptr<QVHttpRequest> request_;
    qint64 eBookId_ = 0;
    qint64 paperBookId_ = 0;
    // The page number the reply in flight answers.
    qint64 sentPage_ = 1;
};
