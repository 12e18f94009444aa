// The card requests against the store server: the monthly service then the cards in one
// answer, replies missing their parts, a failed first step that ends the fetch, a cancel that
// abandons it, the visitor's cards attached at login (once), and the server keeping each
// user's monthly service and cards to their owner.

#include "src/net/QVHttpRequest.h"
#include "src/net/ServerAddresses.h"
#include "src/subscription/PersonZestCardDAO.h"
#include "src/subscription/SyncAnonymousZestCardDAO.h"
#include "src/subscription/ZestReadCardModel.h"
#include "src/util/ZODOdevUtils.h"

#include "tests/account/AccountTestSupport.h"
#include "tests/support/ClockedWait.h"

#include <gtest/gtest.h>

namespace cardrequeststest {

namespace {

struct Outcomes : DAODelegate {
    std::vector<QVariantMap> finished;
    std::vector<QVariantMap> failed;
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& userInfo) override {
        finished.push_back(userInfo.value_or(QVariantMap()));
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap& userInfo) override {
        failed.push_back(userInfo);
    }
    bool waitFor(int n) {
        return testsupport::waitUntil([&] { return int(finished.size() + failed.size()) >= n; },
                                      15000);
    }
};

class CardRequests : public accounttest::AccountServerTest {
protected:
    void logInPlain() {
        useJointLogin(false);
        manager().loginWithUser(account(accounttest::kPlainUser, accounttest::kPlainPassword));
        ASSERT_TRUE(testsupport::waitUntil([] { return manager().isLoggedIn(); }, 15000));
    }
    void addCard(const QString& number, const QString& ownerKey, const QString& owner, int days) {
        ASSERT_EQ(server_
                      .hook("POST", QStringLiteral("/account/read-card"),
                            {{QStringLiteral("card_no"), number},
                             {ownerKey, owner},
                             {QStringLiteral("amount_type"), QStringLiteral("1")},
                             {QStringLiteral("status"), QStringLiteral("2")},
                             {QStringLiteral("days"), QString::number(days)}})
                      .status,
                  200);
    }
    int sends(const char* function) { return int(logged(QString::fromLatin1(function)).size()); }
    // The user's monthly service in `status`, ending in `days`; its id.
    qint64 setMonthly(const char* user, int status, int days = 20) {
        const auto reply = server_.hook("POST", QStringLiteral("/account/monthly-card"),
                                        {{QStringLiteral("user_name"), QString::fromLatin1(user)},
                                         {QStringLiteral("status"), QString::number(status)},
                                         {QStringLiteral("days"), QString::number(days)}});
        EXPECT_TRUE(reply.ok());
        return reply.json.value(QStringLiteral("serverId")).toLongLong();
    }
    void answer(const char* function, const QString& body) {
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QString::fromLatin1(function)},
                                        {QStringLiteral("kind"), QStringLiteral("body")},
                                        {QStringLiteral("body"), body}}));
    }
    // The cards a fresh fetch delivers ({"cards", "currentTime"}); empty when it failed.
    QVariantMap fetch() {
        PersonZestCardDAO dao;
        Outcomes outcomes;
        dao.setDelegate(&outcomes);
        dao.requestZestCardsDatas();
        EXPECT_TRUE(outcomes.waitFor(1));
        return outcomes.finished.empty() ? QVariantMap() : outcomes.finished.front();
    }
    // A gateway call of the signed-in app: the reply's code ("0" on success).
    static QString call(const char* function, const QVariantMap& params, const QString& base) {
        QString code;
        bool done = false;
        const auto request = QVHttpRequest::create();
        request->startRequestWithFunctionId(
            QString::fromLatin1(function), params, base,
            [&](const QVariantMap&) {
                code = QStringLiteral("0");
                done = true;
            },
            [&](const QVariant&, const NetError& error) {
                code = QString::number(error.code);
                done = true;
            },
            {});
        testsupport::waitUntil([&] { return done; }, 15000);
        return code;
    }
};

QStringList numbersOf(const QVariantList& cards) {
    QStringList numbers;
    for (const QVariant& card : cards) {
        numbers << card.value<ZestReadCardModel>().cardIdString;
    }
    return numbers;
}

} // namespace

TEST_F(CardRequests, TheCardsComeAfterTheMonthlyServiceWithTheServerDate) {
    logInPlain();
    addCard(QStringLiteral("C-1"), QStringLiteral("user_name"), QStringLiteral("plainuser"), 20);
    addCard(QStringLiteral("C-2"), QStringLiteral("user_name"), QStringLiteral("plainuser"), 5);
    PersonZestCardDAO dao;
    Outcomes outcomes;
    dao.setDelegate(&outcomes);
    dao.requestZestCardsDatas();
    EXPECT_TRUE(dao.loadingData());
    ASSERT_TRUE(outcomes.waitFor(1));
    ASSERT_EQ(outcomes.finished.size(), 1u);
    const QVariantMap reply = outcomes.finished.front();
    EXPECT_EQ(reply.value(QStringLiteral("functionId")), QStringLiteral("myReadCard"));
    EXPECT_EQ(reply.value(QStringLiteral("currentTime")).toString().size(), 10);
    const QVariantList cards = reply.value(QStringLiteral("cards")).toList();
    ASSERT_EQ(cards.size(), 2);
    QStringList numbers;
    for (const QVariant& card : cards) {
        numbers << card.value<ZestReadCardModel>().cardIdString;
        EXPECT_TRUE(card.value<ZestReadCardModel>().useDura.contains(QString::fromUtf8("至")));
    }
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("C-1"), QStringLiteral("C-2")}));
    EXPECT_FALSE(dao.loadingData());
    // Without a reload the next fetch adds to the list; a reload starts it again.
    dao.reloadData();
    EXPECT_TRUE(dao.dataArr().isEmpty());
}

TEST_F(CardRequests, AFailedFirstStepEndsTheFetch) {
    logInPlain();
    ASSERT_TRUE(server_.clearRequestLog());
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("chargeAndCard")},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("5")}}));
    PersonZestCardDAO dao;
    Outcomes outcomes;
    dao.setDelegate(&outcomes);
    dao.requestZestCardsDatas();
    ASSERT_TRUE(outcomes.waitFor(1));
    ASSERT_EQ(outcomes.failed.size(), 1u);
    EXPECT_EQ(outcomes.failed.front().value(QStringLiteral("functionId")),
              QStringLiteral("chargeAndCard"));
    EXPECT_TRUE(outcomes.failed.front().contains(QStringLiteral("code")));
    EXPECT_EQ(sends("myReadCard"), 0);
}

TEST_F(CardRequests, AVisitorsCardsJoinTheAccount) {
    addCard(QStringLiteral("G-1"), QStringLiteral("device_id"), ZODOdevUtils::uuid(), 30);
    logInPlain();
    SyncAnonymousZestCardDAO sync;
    Outcomes outcomes;
    sync.setDelegate(&outcomes);
    sync.syncZestCard();
    ASSERT_TRUE(outcomes.waitFor(1));
    ASSERT_EQ(outcomes.finished.size(), 1u);
    EXPECT_EQ(outcomes.finished.front().value(QStringLiteral("functionId")),
              QStringLiteral("syncCard"));
    EXPECT_EQ(outcomes.finished.front().value(QStringLiteral("code")).toLongLong(), 0);

    PersonZestCardDAO cards;
    cards.setDelegate(&outcomes);
    cards.requestZestCardsDatas();
    ASSERT_TRUE(outcomes.waitFor(2));
    const QVariantList list = outcomes.finished.back().value(QStringLiteral("cards")).toList();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.front().value<ZestReadCardModel>().cardIdString, QStringLiteral("G-1"));
}

TEST_F(CardRequests, TheMonthlyServiceComesFirstWithItsState) {
    logInPlain();
    const qint64 serverId = setMonthly(accounttest::kPlainUser, 1);
    addCard(QStringLiteral("C-9"), QStringLiteral("user_name"), QStringLiteral("plainuser"), 9);
    const QVariantList cards = fetch().value(QStringLiteral("cards")).toList();
    ASSERT_EQ(cards.size(), 2);
    const auto monthly = cards.front().value<ZestReadCardModel>();
    EXPECT_TRUE(monthly.isMonthlyCard);
    EXPECT_EQ(monthly.serverId, serverId);
    EXPECT_EQ(monthly.stateType, accounttest::text("使用中"));
    EXPECT_EQ(monthly.useDura.size(), 10) << "its end date";
    EXPECT_EQ(cards.back().value<ZestReadCardModel>().cardIdString, QStringLiteral("C-9"));
}

TEST_F(CardRequests, RepliesMissingTheirPartsStillDeliver) {
    logInPlain();
    setMonthly(accounttest::kPlainUser, 2);
    addCard(QStringLiteral("C-1"), QStringLiteral("user_name"), QStringLiteral("plainuser"), 9);
    struct Case {
        const char* name;
        const char* function;
        const char* body;
        QStringList numbers; // "" for the monthly entry
        bool serverDate;
    };
    const Case cases[] = {
        {"an empty monthly list",
         "chargeAndCard",
         R"({"code":"0","serverAndCardDetailList":[]})",
         {QStringLiteral("C-1")},
         true},
        {"no monthly list", "chargeAndCard", R"({"code":"0"})", {QStringLiteral("C-1")}, true},
        {"no server date",
         "myReadCard",
         R"({"code":"0","readCardList":[{"cardNo":"X-6",
          "amountType":"6","cardStatus":2,"serveStartTime":"2026-03-01T10:00:00"}]})",
         {QString(), QStringLiteral("X-6")},
         false},
        {"no card list", "myReadCard", R"({"code":"0","sysDate":"2026-03-01"})", {QString()}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.function, QString::fromUtf8(c.body));
        const QVariantMap delivered = fetch();
        EXPECT_EQ(numbersOf(delivered.value(QStringLiteral("cards")).toList()), c.numbers);
        const QString currentTime = delivered.value(QStringLiteral("currentTime")).toString();
        EXPECT_TRUE(delivered.value(QStringLiteral("currentTime")).isValid());
        EXPECT_EQ(currentTime.isEmpty(), !c.serverDate) << currentTime.toStdString();
    }
}

TEST_F(CardRequests, ACancelDuringTheFirstStepAbandonsTheFetch) {
    logInPlain();
    const qint64 serverId = setMonthly(accounttest::kPlainUser, 1);
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("chargeAndCard")},
                                    {QStringLiteral("kind"), QStringLiteral("hold")}}));
    PersonZestCardDAO dao;
    Outcomes outcomes;
    dao.setDelegate(&outcomes);
    dao.requestZestCardsDatas();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return server_.hook("GET", QStringLiteral("/held"))
                       .json.value(QStringLiteral("held"))
                       .toInt() == 1;
        },
        15000));
    dao.cancelMonthlyCardServiceByServerId(serverId);
    ASSERT_TRUE(outcomes.waitFor(1));
    EXPECT_EQ(server_.releaseHeld(), 1);
    testsupport::waitUntilWithClock([] { return false; },
                                    [] { testsupport::testClock().advance(100); }, 300);
    ASSERT_EQ(outcomes.finished.size(), 1u);
    EXPECT_TRUE(outcomes.failed.empty());
    EXPECT_EQ(outcomes.finished.front(),
              (QVariantMap{{QStringLiteral("functionId"), QStringLiteral("cancelServer")},
                           {QStringLiteral("code"), QStringLiteral("0")}}));
    EXPECT_EQ(sends("myReadCard"), 0);

    // Cancelled once; the second time the server answers 54 and changes nothing.
    dao.cancelMonthlyCardServiceByServerId(serverId);
    ASSERT_TRUE(outcomes.waitFor(2));
    ASSERT_EQ(outcomes.failed.size(), 1u);
    EXPECT_EQ(outcomes.failed.front().value(QStringLiteral("code")).toString(),
              QStringLiteral("54"));
    const QVariantList cards = fetch().value(QStringLiteral("cards")).toList();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.front().value<ZestReadCardModel>().stateType, accounttest::text("已取消"));
}

TEST_F(CardRequests, TheServerKeepsServicesAndPagesToTheirOwner) {
    const qint64 othersService = setMonthly(accounttest::kPhoneUser, 1);
    const qint64 ownService = setMonthly(accounttest::kPlainUser, 2);
    logInPlain();
    const QString order = ServerAddresses::orderService();
    struct Case {
        const char* name;
        const char* function;
        QVariantMap params;
        const char* code;
    };
    const Case cases[] = {
        {"somebody else's service",
         "cancelServer",
         {{QStringLiteral("serverId"), othersService}},
         "1"},
        {"a malformed id",
         "cancelServer",
         {{QStringLiteral("serverId"), QStringLiteral("7x")}},
         "1"},
        {"no id", "cancelServer", {}, "1"},
        {"a service in arrears", "cancelServer", {{QStringLiteral("serverId"), ownService}}, "2"},
        {"a malformed page",
         "chargeAndCard",
         {{QStringLiteral("currentPage"), QStringLiteral("x")}},
         "1"},
        {"a page out of range", "chargeAndCard", {{QStringLiteral("pageSize"), 0}}, "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.function, c.params, order), QString::fromLatin1(c.code)) << c.name;
    }
    // The other user's service is still in use.
    manager().logout();
    logIn(accounttest::kPhoneUser, accounttest::kPhonePassword);
    const QVariantList cards = fetch().value(QStringLiteral("cards")).toList();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.front().value<ZestReadCardModel>().cardStatus, 1);
}

TEST_F(CardRequests, AVisitorsCardsMoveOnceAndASyncWithoutCodeIsZero) {
    addCard(QStringLiteral("G-2"), QStringLiteral("device_id"), ZODOdevUtils::uuid(), 30);
    logInPlain();
    SyncAnonymousZestCardDAO sync;
    Outcomes outcomes;
    sync.setDelegate(&outcomes);
    sync.syncZestCard();
    ASSERT_TRUE(outcomes.waitFor(1));
    // Another account on the same device finds nothing left to take.
    manager().logout();
    logIn(accounttest::kPhoneUser, accounttest::kPhonePassword);
    sync.syncZestCard();
    ASSERT_TRUE(outcomes.waitFor(2));
    EXPECT_TRUE(fetch().value(QStringLiteral("cards")).toList().isEmpty());
    answer("syncCard", QStringLiteral(R"({"syncCount":0})"));
    sync.syncZestCard();
    ASSERT_TRUE(outcomes.waitFor(3));
    ASSERT_EQ(outcomes.finished.size(), 3u);
    EXPECT_EQ(outcomes.finished.back().value(QStringLiteral("code")), QVariant(qint64(0)));
}

} // namespace cardrequeststest
