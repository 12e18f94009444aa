// The store activity requests on the store server: the login bridge of each activity type
// (what it sends, what its owner gets), replies that do not belong to the object's type, the
// review check that decides the send-a-book prompt, failures, and an object that goes away
// with a request running.

#include "src/store/BannerActivityDAO.h"

#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace banneractivitytest {

const QString kFunctionIdKey = QString::fromLatin1(BannerActivityDAO::kFunctionIdKey);

class BannerActivityRequests : public storetest::StoreServerTest {
protected:
    // Queues a reply code for the next call of `function` (a failure of the channel).
    void failNext(const char* function, const char* code = "1") {
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QString::fromLatin1(function)},
                                        {QStringLiteral("kind"), QStringLiteral("code")},
                                        {QStringLiteral("code"), QString::fromLatin1(code)}}));
    }
    // Waits for the server to log a call of `function`, then lets events run a while.
    bool waitForCall(const char* function, int count = 1) {
        return testsupport::waitUntil([&] { return sent(function).size() >= count; }, 15000);
    }

    storetest::Reports owner_;
};

struct BridgeCase {
    qint32 type;
    const char* urlValue;
    const char* function;
};

class BannerActivityBridges : public BannerActivityRequests,
                              public ::testing::WithParamInterface<BridgeCase> {};

TEST_P(BannerActivityBridges, SendTheKindAndHandTheReplyOnWithTheFunction) {
    signIn(QStringLiteral("reader"));
    ASSERT_TRUE(server_.clearRequestLog());
    BannerActivityDAO dao(GetParam().type);
    dao.setDelegate(&owner_);
    dao.getThroughLoginWithUrlValue(QString::fromLatin1(GetParam().urlValue));
    ASSERT_TRUE(owner_.waitFor(1));
    const auto& report = owner_.reports.front();
    EXPECT_TRUE(report.success);
    EXPECT_EQ(report.dao, &dao);
    EXPECT_EQ(report.userInfo.value(kFunctionIdKey).toString(),
              QString::fromLatin1(GetParam().function));
    // The reply's own entries come along.
    EXPECT_EQ(report.userInfo.value(QStringLiteral("code")).toString(), QStringLiteral("0"));
    EXPECT_FALSE(report.userInfo.value(QStringLiteral("url")).toString().isEmpty());
    EXPECT_FALSE(report.userInfo.value(QStringLiteral("title")).toString().isEmpty());
    // The one parameter (the log hides the values of keys).
    const QList<QVariantMap> calls = sent(GetParam().function);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.front().keys(), QStringList{QStringLiteral("urlKey")});
}

INSTANTIATE_TEST_SUITE_P(Types, BannerActivityBridges,
                         ::testing::Values(BridgeCase{1, "sendbook", "sentBookLogin"},
                                           BridgeCase{2, "oneClickBuy", "loginBridge"}));

TEST_F(BannerActivityRequests, AnObjectForTheReviewCheckAloneBridgesNothing) {
    ASSERT_TRUE(server_.clearRequestLog());
    BannerActivityDAO dao(BannerActivityDAO::kTypeReviewCheckOnly);
    dao.setDelegate(&owner_);
    dao.getThroughLoginWithUrlValue(QStringLiteral("sendbook"));
    // A later call shows the server has seen everything sent before it.
    BannerActivityDAO other(BannerActivityDAO::kTypeOneClickBuy);
    other.getThroughLoginWithUrlValue(QStringLiteral("oneClickBuy"));
    ASSERT_TRUE(waitForCall(BannerActivityDAO::kOneClickBuyFunction));
    testsupport::processEvents();
    EXPECT_EQ(server_.requestLog().size(), 1);
    EXPECT_TRUE(owner_.reports.empty());
}

TEST_F(BannerActivityRequests, AReplyOfAnotherTypeThanTheObjectsNowIsDropped) {
    BannerActivityDAO dao(BannerActivityDAO::kTypeOneClickBuy);
    dao.setDelegate(&owner_);
    dao.getThroughLoginWithUrlValue(QStringLiteral("oneClickBuy"));
    dao.setBannerActivityType(BannerActivityDAO::kTypeSendBook);
    ASSERT_TRUE(waitForCall(BannerActivityDAO::kOneClickBuyFunction));
    // The review check, sent after, answers after: the bridge reply has been handled by then.
    dao.isExistCommentRequest();
    EXPECT_FALSE(testsupport::waitUntil([&] { return !owner_.reports.empty(); }, 1500));
    EXPECT_TRUE(owner_.reports.empty());
}

TEST_F(BannerActivityRequests, ABridgeFailureTellsOnlyTheFunction) {
    failNext(BannerActivityDAO::kOneClickBuyFunction, "5");
    BannerActivityDAO dao(BannerActivityDAO::kTypeOneClickBuy);
    dao.setDelegate(&owner_);
    dao.getThroughLoginWithUrlValue(QStringLiteral("oneClickBuy"));
    ASSERT_TRUE(owner_.waitFor(1));
    EXPECT_FALSE(owner_.reports.front().success);
    EXPECT_EQ(owner_.reports.front().userInfo,
              (QVariantMap{{kFunctionIdKey, QStringLiteral("loginBridge")}}));
}

TEST_F(BannerActivityRequests, ANewBridgeRequestReplacesTheRunningOne) {
    signIn(QStringLiteral("reader"));
    BannerActivityDAO dao(BannerActivityDAO::kTypeOneClickBuy);
    dao.setDelegate(&owner_);
    dao.getThroughLoginWithUrlValue(QStringLiteral("first"));
    dao.getThroughLoginWithUrlValue(QStringLiteral("oneClickBuy"));
    ASSERT_TRUE(owner_.waitFor(1));
    EXPECT_FALSE(testsupport::waitUntil([&] { return owner_.reports.size() > 1; }, 1000));
    EXPECT_TRUE(owner_.reports.front().success);
}

TEST_F(BannerActivityRequests, TheReviewCheckDecidesThePromptAndAFailureKeepsIt) {
    BannerActivityDAO dao(BannerActivityDAO::kTypeReviewCheckOnly);
    dao.setDelegate(&owner_);
    EXPECT_FALSE(dao.isNeedShowSendBooks());
    // While the send-a-book activity runs the server answers code "0".
    dao.isExistCommentRequest();
    ASSERT_TRUE(testsupport::waitUntil([&] { return dao.isNeedShowSendBooks(); }, 15000));
    EXPECT_TRUE(owner_.reports.empty());
    const auto calls = sent(BannerActivityDAO::kIsExistCommentFunction);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls.front().isEmpty());

    // Once it ends the check fails: the owner hears the function, the answer stays.
    ASSERT_TRUE(server_.setSwitch(QStringLiteral("send_book"), 0));
    dao.isExistCommentRequest();
    ASSERT_TRUE(owner_.waitFor(1));
    EXPECT_FALSE(owner_.reports.front().success);
    EXPECT_EQ(owner_.reports.front().userInfo,
              (QVariantMap{{kFunctionIdKey, QStringLiteral("isExistComment")}}));
    EXPECT_TRUE(dao.isNeedShowSendBooks());
    dao.setIsNeedShowSendBooks(false);
    failNext(BannerActivityDAO::kIsExistCommentFunction);
    dao.isExistCommentRequest();
    ASSERT_TRUE(owner_.waitFor(2));
    EXPECT_FALSE(dao.isNeedShowSendBooks());
}

TEST_F(BannerActivityRequests, AnObjectThatWentAwayHearsNothing) {
    signIn(QStringLiteral("reader"));
    failNext(BannerActivityDAO::kIsExistCommentFunction);
    {
        BannerActivityDAO dao(BannerActivityDAO::kTypeOneClickBuy);
        dao.setDelegate(&owner_);
        dao.getThroughLoginWithUrlValue(QStringLiteral("oneClickBuy"));
        dao.isExistCommentRequest();
    }
    EXPECT_FALSE(testsupport::waitUntil([&] { return !owner_.reports.empty(); }, 1500));
}

} // namespace banneractivitytest
