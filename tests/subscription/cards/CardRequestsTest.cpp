// The card requests against the store server: the monthly service then the cards in one
// answer, a failed first step that ends the fetch, and the visitor's cards attached at login.

#include "src/subscription/PersonZestCardDAO.h"
#include "src/subscription/SyncAnonymousZestCardDAO.h"
#include "src/subscription/ZestReadCardModel.h"
#include "src/util/ZODOdevUtils.h"

#include "tests/account/AccountTestSupport.h"

#include <gtest/gtest.h>

namespace cardrequeststest {

namespace {

// Keeps answers in order of arrival, with successes and failures apart. One recorder can serve
// several requests in turn, as the last test does.
struct Outcomes : DAODelegate {
    std::vector<QVariantMap> finished;
    std::vector<QVariantMap> failed;
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& userInfo) override {
        finished.push_back(userInfo.value_or(QVariantMap()));
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap& userInfo) override {
        failed.push_back(userInfo);
    }
    // The count covers both lists and everything since the recorder was made. A second request on
    // the same recorder therefore waits for 2, and a failure ends the wait as well, so callers
    // check afterwards which list grew.
    bool waitFor(int n) {
        return testsupport::waitUntil([&] { return int(finished.size() + failed.size()) >= n; },
                                      15000);
    }
};

class CardRequests : public accounttest::AccountServerTest {
protected:
    // The login is answered later, so the helper waits until the manager reports it; requests sent
    // earlier would go out as a visitor's.
    void logInPlain() {
        useJointLogin(false);
        manager().loginWithUser(account(accounttest::kPlainUser, accounttest::kPlainPassword));
        ASSERT_TRUE(testsupport::waitUntil([] { return manager().isLoggedIn(); }, 15000));
    }
    // ownerKey picks whose card it is: "user_name" files it under an account, "device_id" under a
    // device that nobody has logged in on.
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
    // Counts the logged requests for one function. The log covers more than the last call, so a
    // test that needs an exact number clears it first.
    int sends(const char* function) { return int(logged(QString::fromLatin1(function)).size()); }
};

} // namespace

TEST_F(CardRequests, TheCardsComeAfterTheMonthlyServiceWithTheServerDate) {
    logInPlain();
    addCard(QStringLiteral("C-1"), QStringLiteral("user_name"), QStringLiteral("plainuser"), 20);
    addCard(QStringLiteral("C-2"), QStringLiteral("user_name"), QStringLiteral("plainuser"), 5);
    PersonZestCardDAO dao;
    Outcomes outcomes;
    dao.setDelegate(&outcomes);
    dao.requestZestCardsDatas();
    // Read straight after the call, before any answer can be waited for: the flag must already be
    // up while the two requests run.
    EXPECT_TRUE(dao.loadingData());
    ASSERT_TRUE(outcomes.waitFor(1));
    ASSERT_EQ(outcomes.finished.size(), 1u);
    const QVariantMap reply = outcomes.finished.front();
    EXPECT_EQ(reply.value(QStringLiteral("functionId")), QStringLiteral("myReadCard"));
    // The date depends on the day of the run, so its length is checked and not its value.
    EXPECT_EQ(reply.value(QStringLiteral("currentTime")).toString().size(), 10);
    const QVariantList cards = reply.value(QStringLiteral("cards")).toList();
    ASSERT_EQ(cards.size(), 2);
    QStringList numbers;
    for (const QVariant& card : cards) {
        // The list holds models wrapped in QVariant. If the wrapped type were different, value()
        // would give a default model and the number would not match.
        numbers << card.value<ZestReadCardModel>().cardIdString;
        EXPECT_TRUE(card.value<ZestReadCardModel>().useDura.contains(QString::fromUtf8("至")));
    }
    // Sorting keeps the order of the server's list out of the comparison.
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("C-1"), QStringLiteral("C-2")}));
    EXPECT_FALSE(dao.loadingData());
    // Without a reload the next fetch adds to the list; a reload starts it again.
    dao.reloadData();
    EXPECT_TRUE(dao.dataArr().isEmpty());
}

TEST_F(CardRequests, AFailedFirstStepEndsTheFetch) {
    logInPlain();
    // Cleared after the login, so that the count at the end belongs to this fetch.
    ASSERT_TRUE(server_.clearRequestLog());
    // Makes the monthly service request, the first of the two, answer with an error code instead
    // of its data.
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
    // The cards request must not be sent at all once the first step has failed.
    EXPECT_EQ(sends("myReadCard"), 0);
}

TEST_F(CardRequests, AVisitorsCardsJoinTheAccount) {
    // The card is filed under the app's own device id before anyone logs in, which is the state a
    // visitor's purchase leaves behind.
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
    // The sync's answer is already recorded as the first one, so the cards' answer is the second
    // and back() picks it out.
    ASSERT_TRUE(outcomes.waitFor(2));
    const QVariantList list = outcomes.finished.back().value(QStringLiteral("cards")).toList();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.front().value<ZestReadCardModel>().cardIdString, QStringLiteral("G-1"));
}

} // namespace cardrequeststest
