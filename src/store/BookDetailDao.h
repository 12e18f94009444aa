#pragma once
// A book's detail ("newBookDetail"), the books its buyers also bought
// ("bookDetailRecommendListV2") and its recent readers ("getBookRecentlyUserInfos"), each on a
// channel of its own so all can run at once. The
// detail is read into one book model kept for the object's life: a later reply overwrites its
// fields one by one, so a field a reply sets only under a condition keeps the earlier value.
// The detail's success goes to `didFinishDAO` with the "detail" dictionary, its failure to
// `didFailDAO` with the channel's dictionary; the recommendations and readers go to a
// BookDetailDaoDelegate owner, and their failures to nobody. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class BookModel;
class RXUser;

class BookDetailDao : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    using Books = QList<std::shared_ptr<BookModel>>;
    using Users = QList<std::shared_ptr<RXUser>>;

    static constexpr char kDetailFunctionId[] = "newBookDetail";
    static constexpr char kRecommendFunctionId[] = "bookDetailRecommendListV2";
    static constexpr char kRecentUsersFunctionId[] = "getBookRecentlyUserInfos";
    static constexpr char kSpecialPriceType[] = "specialPrice";
    // The reply code of a book that does not exist or was taken off sale, and its text.
    static constexpr qint64 kUnknownBookCode = 80;
    static constexpr char kUnknownBookText[] = "该图书不存在或者已下柜!";
    static constexpr char kNoDataText[] = "您所在的页面暂无数据!";

    BookDetailDao();
    // Detaches from and cancels the channels: nothing is reported afterwards.
    ~BookDetailDao() override;

    void fetchBookDetailWithBookID(const QString& bookId);
    void fetchBookDetailRecommendListWithBookID(const QString& bookId);
    void fetchBookDetailRecentUserListWithBookID(const QString& bookId);
    // The base reset, then the detail request is cancelled.
    void reloadData() override;

    const QString& bookIdString() const { return bookIdString_; }
    const std::shared_ptr<BookModel>& book() const { return book_; }
    const Books& recommendBooks() const { return recommendBooks_; }
    const Users& recentUserInfos() const { return recentUserInfos_; }
    // How many readers the server counts (more than the list may hold).
    qint64 amount() const { return amount_; }
    bool isFromSpecialPrice() const { return fromSpecialPrice_; }
    void setFromSpecialPrice(bool special) { fromSpecialPrice_ = special; }

    // Reads a "detail" dictionary into `book` (the reply's reading, also for tests).
    static void readDetail(BookModel& book, const QVariantMap& detail);

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    void start(QVHttpRequest& channel, const QString& functionId, const QVariantMap& params);

    std::shared_ptr<QVHttpRequest> request_;
    std::shared_ptr<QVHttpRequest> recommandRequest_;
    std::shared_ptr<QVHttpRequest> userListRequest_;
    QString bookIdString_;
    std::shared_ptr<BookModel> book_;
    bool fromSpecialPrice_ = false;
    Books recommendBooks_;
    Users recentUserInfos_;
    qint64 amount_ = 0;
};
