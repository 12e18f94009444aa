#pragma once
// The attribution client's transport: the three service addresses, the form body in field-name
// order, and the rules that turn a reply into a dictionary or one of the kit's errors.

#include "src/stats/attribution/QVCPAError.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

namespace platform {
struct HttpResponse;
}

class QVCPANetworkUtil {
public:
    static constexpr char kTicketFunction[] = "newCpaTalk";
    static constexpr char kReportFunction[] = "newCpa";
    static constexpr char kUserAgent[] = "iOS QVCPASDK 1.5.0";
    static constexpr char kContentType[] = "application/x-www-form-urlencoded; charset=utf-8";
    static constexpr double kTimeoutSeconds = 60;
    // Settings that name a service's base address outright (else the server root and the
    // scheme's path).
    static constexpr char kProductionDefaultsKey[] = "ServerAttributionGateway";
    static constexpr char kTestDefaultsKey[] = "ServerAttributionTestGateway";
    static constexpr char kBetaDefaultsKey[] = "ServerAttributionBeta";

    // Exactly one of the two is set. Runs on the thread of the call's own queue.
    using Completion = std::function<void(const std::optional<QVariantMap>& reply,
                                          const std::optional<QVCPAError>& error)>;

    static void cpaTalkWithDevelopType(qint64 developType, const QVariantMap& parameters,
                                       Completion completion);
    static void cpaWithDevelopType(qint64 developType, const QVariantMap& parameters,
                                   Completion completion);
    static QString urlStringWithDevelopType(qint64 developType, const QString& functionId);
    // Posts on a queue of its own; the completion runs there.
    static void postWithURL(const QString& url, const QVariantMap& parameters,
                            Completion completion);

    // The form body: fields in ascending name order, names and values percent-encoded as
    // UTF-8, a field without a value written as its name alone.
    static QByteArray formBody(const QVariantMap& parameters);
    // Sends and judges on the calling thread (a worker: it waits for the main thread).
    static std::pair<std::optional<QVariantMap>, std::optional<QVCPAError>>
    postAndWait(const QString& url, const QVariantMap& parameters);
    // The reply rules, in order: no response, status outside 2xx, no JSON object, "code"
    // not "0", a "ticket" that is there but no non-empty text.
    static std::pair<std::optional<QVariantMap>, std::optional<QVCPAError>>
    judge(const platform::HttpResponse& response);
    // The platform's standard text of an HTTP status ("internal server error" for 500).
    static QString statusText(int status);
};
