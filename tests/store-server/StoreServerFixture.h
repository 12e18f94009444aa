#pragma once
// A store server per test suite and small helpers to call it: the ten device fields, forms
// encoded the way the app encodes them, gateway and community calls, replies read as JSON.

#include "tests/support/StoreServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <gtest/gtest.h>

#include <memory>

namespace storeservertest {

using Fields = testsupport::StoreServer::Fields;

struct Answer {
    int status = 0; // 0: no reply (transport failure)
    QByteArray contentType;
    QByteArray location;
    QByteArray serverTiming; // the "Server-Timing" header
    QByteArray body;
    QVariantMap json; // empty when the body is not a JSON object
    bool isJson = false;
    QList<QByteArray> setCookies; // every "Set-Cookie" header

    QString code() const { return json.value(QStringLiteral("code")).toString(); }
};

// Each device parameter with a plain value, "uuid" as given.
Fields deviceFields(const QString& uuid = QStringLiteral("device-1"));
// "k=v&…" with every key and value percent-escaped as UTF-8.
QByteArray encodeForm(const Fields& fields);
// `body` with `name` set to `value`, or without `name` when `value` is invalid: the rows of a
// table of bad input made from one good body.
QVariantMap withValue(QVariantMap body, const char* name, const QVariant& value);

class StoreServerTest : public ::testing::Test {
public:
    static testsupport::StoreServer& server();

    // Requests over plain HTTP; `cookie` is sent as the "Cookie" header when not empty.
    static Answer get(const QByteArray& pathAndQuery, const QByteArray& cookie = {});
    static Answer post(const QByteArray& path, const QByteArray& body,
                       const QByteArray& cookie = {},
                       const char* contentType = "application/x-www-form-urlencoded");
    static Answer del(const QByteArray& path);

    // A gateway call: POST to /client.action?functionId=<id> with the fields as form.
    static Answer postFunction(const QString& functionId, const Fields& fields,
                               const QByteArray& cookie = {});
    // A gateway call by GET, every field in the query.
    static Answer getFunction(const QString& functionId, const Fields& fields,
                              const QByteArray& cookie = {});
    // A gateway call by GET, as the store's requests are sent: the device fields and `body`
    // as the JSON "body".
    static Answer getFunctionBody(const QString& functionId, const QVariantMap& body,
                                  const QByteArray& cookie = {});
    // A community GET of `path` with the fields in the query.
    static Answer getCommunity(const QString& path, const Fields& fields,
                               const QByteArray& cookie = {});

    // Signs a user in through the test hook; answers the cookie ("name=value").
    static QByteArray signIn(const QString& userName);
    // The "name=value" part of a "Set-Cookie" header of the answer with that name, or empty.
    static QByteArray cookieNamed(const Answer& answer, const QByteArray& name);

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

private:
    static std::unique_ptr<testsupport::StoreServer>& instance();
};

} // namespace storeservertest
