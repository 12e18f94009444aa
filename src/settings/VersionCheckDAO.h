#pragma once
// The version check: asks the gateway ("version", no parameters) whether the running app is
// the latest one. A reply with "isLatest" reaches didFinishDAO as {"isLatest": bool} and, when
// not latest, the reply's "result" "strategy" and "info" as they came (each only when present);
// a reply without "isLatest" is no answer and tells the delegate nothing; a failure reaches
// didFailDAO with an empty dictionary. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <memory>

class VersionCheckDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kFunctionId[] = "version";
    static constexpr char kIsLatestKey[] = "isLatest";
    static constexpr char kResultKey[] = "result";
    static constexpr char kStrategyKey[] = "strategy";
    static constexpr char kInfoKey[] = "info";

    VersionCheckDAO();
    // Cancels the request: nothing is reported afterwards.
    ~VersionCheckDAO() override;
    VersionCheckDAO(const VersionCheckDAO&) = delete;
    VersionCheckDAO& operator=(const VersionCheckDAO&) = delete;

    const std::shared_ptr<QVHttpRequest>& request() const { return request_; }

    // A reply value read as the platform reads a flag: a number other than 0, or a text whose
    // first sign after blanks, a sign and leading zeros is Y, y, T, t or a digit 1 to 9.
    static bool boolValue(const QVariant& value);

    void fetchData() override;
    // The base's reload, then the request is cancelled.
    void reloadData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> request_;
};
