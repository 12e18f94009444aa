#pragma once
// What the team-page tests share beside the reading-room support: one call of a gateway
// function through the app's API client, waited for on the test clock, and the store server's
// hooks of the team figures.

#include "src/net/NetError.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"

#include "tests/enterprise/room/RoomTestSupport.h"

#include <optional>

namespace teampagetest {

using namespace roomtest;

inline constexpr char kHeadFunction[] = "tobCompanyInfoAndBookCount";
inline constexpr char kScaleFunction[] = "tobBookScale";
inline constexpr char kColumnFunction[] = "getColumnBookList";

// How one call ended: the reply on success, else the error and what came with it.
struct Call {
    bool done = false;
    std::optional<QVariantMap> reply;
    NetError error;
    QVariantMap failedReply;

    QString code() const {
        return reply ? reply->value(QStringLiteral("code")).toString()
                     : failedReply.value(QStringLiteral("code")).toString();
    }
};

// Calls the function (POST on the card service, GET on the general gateway for the column)
// with `parameters` and waits for its end.
inline Call call(const char* function, const QVariant& parameters = QVariant()) {
    auto result = std::make_shared<Call>();
    const auto success = [result](const QVariant& reply) {
        result->reply = reply.toMap();
        result->done = true;
    };
    const auto failure = [result](const NetError& error, const QVariant& reply) {
        result->error = error;
        result->failedReply = reply.toMap();
        result->done = true;
    };
    const QString name = QString::fromLatin1(function);
    if (name == QLatin1String(kColumnFunction)) {
        ZODOdevAPIClient::manager().GET(name, parameters, success, failure);
    } else {
        ZODOdevAPIClient::manager().POST(name, ServerAddresses::cardService(), parameters, success,
                                         failure);
    }
    waitFor([result] { return result->done; });
    return *result;
}

class TeamServerTest : public RoomTest {
protected:
    void setFigures(qint64 company, const testsupport::StoreServer::Fields& figures) {
        testsupport::StoreServer::Fields fields{
            {QStringLiteral("company_id"), QString::number(company)}};
        fields.append(figures);
        const auto reply =
            server().hook("POST", QStringLiteral("/enterprise/team-figures"), fields);
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    void setScale(qint64 company, const QVariantList& scale) {
        const auto reply = server().hook("POST", QStringLiteral("/enterprise/book-scale"),
                                         {{QStringLiteral("company_id"), QString::number(company)},
                                          {QStringLiteral("scale"), json(scale)}});
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
};

} // namespace teampagetest
