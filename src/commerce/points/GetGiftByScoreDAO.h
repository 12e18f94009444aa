#pragma once
// Exchanges points for a gift on the general gateway ("getGiftByScore" with the gift's id).
// The server decides from its own ledger whether the exchange goes through. The owner gets
// {"code": the reply's code} on success and on a refusal; after a lost connection the object
// shows the connection-failure HUD itself and hands the owner an empty dictionary. A new
// exchange replaces the one still running. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <memory>

class QVHttpRequest;

class GetGiftByScoreDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kFunctionId[] = "getGiftByScore";
    static constexpr char kGiftIdKey[] = "giftId";
    static constexpr char kCodeKey[] = "code";
    static constexpr char kConnectionFailureKey[] = "A connection failure occurred";
    static constexpr qint64 kConnectionFailureCode = 1;

    GetGiftByScoreDAO();
    ~GetGiftByScoreDAO() override;
    GetGiftByScoreDAO(const GetGiftByScoreDAO&) = delete;
    GetGiftByScoreDAO& operator=(const GetGiftByScoreDAO&) = delete;

    const QString& giftId() const { return giftId_; }
    void setGiftId(const QString& giftId) { giftId_ = giftId; }

    // Sends the exchange of giftId.
    void fetchData() override;
    // The base reset, then a running exchange is cancelled.
    void reloadData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    QString giftId_;
    std::shared_ptr<QVHttpRequest> request_;
};
