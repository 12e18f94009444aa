#pragma once
// Loads the square's pages of community book reviews from the gateway
// ("eBookCommuntiyComments"), by time or by popularity, gathering them in `dataArr` (shared
// posts). The owner pages by setting currentPage itself: 1 after reloadData, one more while
// hasMore. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <memory>
#include <vector>

class QVHttpRequest;
class RXTweetInfo;

class TimeLineSquareDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    using Tweets = std::vector<std::shared_ptr<RXTweetInfo>>;

    static constexpr char kFunctionId[] = "eBookCommuntiyComments";
    static constexpr char kSortTypeParam[] = "sortType";
    static constexpr char kCurrentPageParam[] = "currentPage";
    static constexpr char kPageSizeParam[] = "pageSize";
    static constexpr char kTotalCountKey[] = "totalCount";
    static constexpr char kResultListKey[] = "resultList";
    static constexpr char kCodeKey[] = "code";
    static constexpr qint64 kPageSize = 20;

    TimeLineSquareDAO();
    // Cancels the request in flight and detaches from it.
    ~TimeLineSquareDAO() override;

    bool refresh() const { return refresh_; }
    void setRefresh(bool refresh) { refresh_ = refresh; }
    const QVariantMap& resultDic() const { return resultDic_; }

    // Back to page 1; the next reply starts a new list. Sends nothing.
    void reloadData() override;
    // Asks for page currentPage() in `sortType` order (0 by time, 1 by popularity).
    void requestSquareDataWithSortType(qint32 sortType);
    // The posts gathered so far, in order.
    Tweets tweets() const;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> request_;
    bool refresh_ = false;
    QVariantMap resultDic_;
};
