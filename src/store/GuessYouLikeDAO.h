#pragma once
// The home page's personal recommendations ("guessYouLike"), fetched a page at a time and
// gathered in `dataArr` (shared book models). The page size suits the screen: 30 on a tablet,
// 24 on the 1242-pixel-wide phone, else 18. A failed page steps the page number back, so the
// owner, which raises it before each request, asks the same page again. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QList>

#include <memory>

class BookModel;
class QVHttpRequest;

class GuessYouLikeDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    using Books = QList<std::shared_ptr<BookModel>>;
    static constexpr char kFunctionId[] = "guessYouLike";
    static constexpr char kResultListKey[] = "resultList";
    static constexpr qint64 kTabletPageSize = 30;
    static constexpr qint64 kLargePhonePageSize = 24;
    static constexpr qint64 kPhonePageSize = 18;

    GuessYouLikeDAO();
    // Cancels the channel and detaches from it.
    ~GuessYouLikeDAO() override;

    // The page size of this screen.
    static qint64 pageSizeForScreen();

    // Requests page currentPage().
    void requestGuessYouLikeBookList();
    void fetchData() override { requestGuessYouLikeBookList(); }
    // The base reset, and the running request cancelled.
    void reloadData() override;

    // The books gathered so far.
    Books books() const;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> request_;
};
