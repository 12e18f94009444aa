#pragma once
// Logs what users search for: every search keyword ("addSearchKeyLog") and the book chosen
// from a search's results ("addSearchBookLog"), with the kind of search (1 store, 2
// community), and taps on the book detail page's send-book button ("sendButtonClickAnalysis"). Each
// kind of log has its own channel; a new log of a kind replaces that kind's log still running. The
// owner hears {"code": …} of each answer and may ignore it. Sent from the main thread without
// waiting; the answers come back there.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QString>

#include <array>
#include <memory>

class AddAnalysisLogDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kKeyWordLogFunctionId[] = "addSearchKeyLog";
    static constexpr char kBookLogFunctionId[] = "addSearchBookLog";
    static constexpr char kSentBookBtnFunctionId[] = "sendButtonClickAnalysis";
    static constexpr char kCodeKey[] = "code";
    static constexpr qint64 kStoreSearchType = 1;
    static constexpr qint64 kCommunitySearchType = 2;

    AddAnalysisLogDAO();
    // Cancels the three channels and detaches from them.
    ~AddAnalysisLogDAO() override;
    AddAnalysisLogDAO(const AddAnalysisLogDAO&) = delete;
    AddAnalysisLogDAO& operator=(const AddAnalysisLogDAO&) = delete;

    qint64 type() const { return type_; }
    void setType(qint64 type) { type_ = type; }

    // Nothing for an empty keyword.
    void submitLogWithKeyWord(const QString& keyWord);
    void submitLogWithKeyWord(const QString& keyWord, qint64 bookId);
    // A tap on the send-book button; its own channel, so it never cancels a search log.
    void submitLogWithSentBookBtn();
    // The base reset, then the three channels cancelled.
    void reloadData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    void send(QVHttpRequest& channel, const char* functionId, const QVariantMap& params);
    std::array<std::shared_ptr<QVHttpRequest>, 3> channels() const {
        return {requestSubmitKeyWord_, requestSubmitBookId_, requestSubmitSentBookBtn_};
    }

    std::shared_ptr<QVHttpRequest> requestSubmitKeyWord_;
    std::shared_ptr<QVHttpRequest> requestSubmitBookId_;
    std::shared_ptr<QVHttpRequest> requestSubmitSentBookBtn_;
    qint64 type_ = 0;
};
