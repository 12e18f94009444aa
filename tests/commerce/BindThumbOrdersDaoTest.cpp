// Binding a visitor's orders to the account that logs in, against the store server.

#include "src/commerce/BindThumbOrdersDao.h"
#include "src/account/AccountRequestServices.h"
#include "src/util/ZODOdevUtils.h"

#include "tests/account/AccountTestSupport.h"

#include <gtest/gtest.h>

namespace bindthumbordersdaotest {

namespace {

// Stands in as the delegate of a DAO: successes are just counted, while failures keep their
// details in order of arrival, so the first one can be read for its code and message.
struct Outcomes : DAODelegate {
    int finished = 0;
    std::vector<QVariantMap> failed;
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>&) override { ++finished; }
    void didFailDAO(QVBaseDAO&, const QVariantMap& userInfo) override {
        failed.push_back(userInfo);
    }
};

class BindThumbOrders : public accounttest::AccountServerTest {
protected:
    // Asks the server which orders the account holds now, so the test sees the result of the
    // binding and not just that a request went out. A reply without orders gives an empty list,
    // which lets the caller poll.
    QVariantList boundOrders() {
        return server_
            .hook("GET", QStringLiteral("/account/guest-orders"),
                  {{QStringLiteral("user_name"), QStringLiteral("plainuser")}})
            .json.value(QStringLiteral("orders"))
            .toList();
    }
};

} // namespace

TEST_F(BindThumbOrders, TheFirstLoginOnTheDeviceBindsTheVisitorsOrders) {
    // The order is filed under this device's id before anyone logs in. The bind request sends the
    // same id, which is how the server can match the two.
    ASSERT_EQ(server_
                  .hook("POST", QStringLiteral("/account/guest-order"),
                        {{QStringLiteral("device_id"), ZODOdevUtils::uuid()},
                         {QStringLiteral("order_id"), QStringLiteral("7001")}})
                  .status,
              200);
    AccountServices::install(std::make_shared<AccountRequestServices>());
    useJointLogin(false);
    manager().loginWithUser(account(accounttest::kPlainUser, accounttest::kPlainPassword));
    ASSERT_TRUE(testsupport::waitUntil([] { return manager().isLoggedIn(); }, 15000));
    // The binding is a request of its own that may end after the login does, so it gets a separate
    // wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !boundOrders().isEmpty(); }, 15000));
    EXPECT_EQ(boundOrders().front().toString(), QStringLiteral("7001"));
    // Counts the bind requests in the log and checks the device id of each on the way; a single
    // login must lead to exactly one.
    const auto sent = [&] {
        int count = 0;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("path"))
                    .toString()
                    .endsWith(u"/orders/bind_thumb_orders")) {
                ++count;
                EXPECT_EQ(
                    map.value(QStringLiteral("fields")).toMap().value(QStringLiteral("device_id")),
                    ZODOdevUtils::uuid());
            }
        }
        return count;
    };
    EXPECT_EQ(sent(), 1);
    AccountServices::install(nullptr);
}

TEST_F(BindThumbOrders, AFailureReachesTheDelegateWithCodeAndMessage) {
    BindThumbOrdersDao dao;
    // This first request must be over before the fault is queued, or it could take the fault meant
    // for the second one.
    dao.requestbindThumbOrders(); // no delegate: only the flag changes
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dao.loadingData(); }, 15000));
    Outcomes outcomes;
    dao.setDelegate(&outcomes);
    ASSERT_TRUE(
        server_.queueFault({{QStringLiteral("path"), QStringLiteral("/orders/bind_thumb_orders")},
                            {QStringLiteral("kind"), QStringLiteral("code")},
                            {QStringLiteral("code"), QStringLiteral("7")},
                            {QStringLiteral("message"), QStringLiteral("no")}}));
    dao.requestbindThumbOrders();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !outcomes.failed.empty(); }, 15000));
    EXPECT_EQ(outcomes.failed.front().value(QStringLiteral("code")).toLongLong(), 7);
    EXPECT_EQ(outcomes.failed.front().value(QStringLiteral("message")), QStringLiteral("no"));
    // A failure must not be reported as finished too; the earlier request ended before the
    // delegate was set, so it adds nothing here.
    EXPECT_EQ(outcomes.finished, 0);
}

} // namespace bindthumbordersdaotest
