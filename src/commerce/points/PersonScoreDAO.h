#pragma once
// The points index of the points page and the points claims, each on a channel of its own:
// "myScoreIndex" (the gifts, appended to dataArr as shared AwardModels, with the total, the
// sign-in state, the lucky draw and the consecutive sign-in record) and the claims for a
// review, a note, reading time, a share and the share of a borrowed book. A new request of a
// kind replaces the running one of that kind; kinds run side by side. Results go to the
// delegate: {"functionId", "code" as received, and "getScore" (0 when absent) for a claim
// with code "0"; for the index "isShowSign", "scoreTotal", "isLottery",
// "signSuccessionResult"}; failures {"functionId", "code" when the reply had one}. A reply
// granting points asks the points manager to fetch the unread flags again. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <memory>

class QVHttpRequest;

class PersonScoreDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kMyScoreIndexFunction[] = "myScoreIndex";
    static constexpr char kCommentGetScoreFunction[] = "commentGetScore";
    static constexpr char kNotesGetScoreFunction[] = "notesGetScore";
    static constexpr char kReadTimeGetScoreFunction[] = "readTimeGetScore";
    static constexpr char kShareGetScoreFunction[] = "shareGetScore";
    static constexpr char kBuyBorrowShareGetScoreFunction[] = "buyBorrowShareGetScore";

    static constexpr char kFunctionIdKey[] = "functionId";
    static constexpr char kCodeKey[] = "code";
    static constexpr char kGetScoreKey[] = "getScore";
    static constexpr char kIsShowSignKey[] = "isShowSign";
    static constexpr char kScoreTotalKey[] = "scoreTotal";
    static constexpr char kIsLotteryKey[] = "isLottery";
    static constexpr char kSignSuccessionResultKey[] = "signSuccessionResult";

    // Gift kinds of the index: never listed, and listed only while the lucky draw is offered.
    static constexpr qint64 kHiddenAwardType = 6;
    static constexpr qint64 kLotteryAwardType = 7;

    PersonScoreDAO();
    ~PersonScoreDAO() override;
    PersonScoreDAO(const PersonScoreDAO&) = delete;
    PersonScoreDAO& operator=(const PersonScoreDAO&) = delete;

    // The book of the next review, note or reading-time claim, and the reading minutes.
    qint64 bookID() const { return bookID_; }
    void setBookID(qint64 bookID) { bookID_ = bookID; }
    qint64 readTime() const { return readTime_; }
    void setReadTime(qint64 readTime) { readTime_ = readTime; }

    // Each starts its kind's request (loadingData true until a reply).
    void getMyScoreIndex();
    void commentGetScore();
    void notesGetScore();
    void readTimeGetScore();
    void shareGetScore();
    void shareBorrowGetScoreWithEbookId(qint64 ebookId);

    // Each cancels the running request of its kind.
    void commentGetScoreReloadData();
    void notesGetScoreReloadData();
    void readTimeGetScoreReloadData();
    void shareGetScoreReloadData();
    void shareBorrowGetScoreReloadData();
    // The base reset (empty gift list, page 1), then the index request is cancelled.
    void reloadData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    void start(QVHttpRequest& channel, const char* functionId, const QVariantMap& params);

    std::shared_ptr<QVHttpRequest> indexRequest_;
    std::shared_ptr<QVHttpRequest> commentRequest_;
    std::shared_ptr<QVHttpRequest> notesRequest_;
    std::shared_ptr<QVHttpRequest> readTimeRequest_;
    std::shared_ptr<QVHttpRequest> shareRequest_;
    std::shared_ptr<QVHttpRequest> borrowShareRequest_;
    qint64 bookID_ = 0;
    qint64 readTime_ = 0;
};
