// The usage logs of the search screens and the book detail page: the send-book tap reaches the
// gateway on a channel of its own, an empty keyword sends nothing, keywords go percent-encoded,
// a new log of a kind replaces that kind's log still running and no other.

#include "tests/stats/usagelogs/UsageLogsTestSupport.h"

#include "src/store/AddAnalysisLogDAO.h"

namespace analysislogtest {

namespace {

using usagelogstest::latin;
using usagelogstest::UsageLogsTest;
using usagelogstest::utf8;

// What the log object told its owner.
struct Owner : DAODelegate {
    QList<QVariantMap> finished;
    QList<QVariantMap> failed;
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& info) override {
        finished.append(info.value_or(QVariantMap()));
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap& info) override { failed.append(info); }
    int answers() const { return int(finished.size() + failed.size()); }
};

class AnalysisLogTest : public UsageLogsTest {
protected:
    void SetUp() override {
        UsageLogsTest::SetUp();
        dao_.setDelegate(&owner_);
        dao_.setType(AddAnalysisLogDAO::kStoreSearchType);
    }
    bool answered(int count) {
        return testsupport::waitUntil([&] { return owner_.answers() >= count; }, 15000);
    }

    Owner owner_;
    AddAnalysisLogDAO dao_;
};

TEST_F(AnalysisLogTest, TheSendBookTapIsLoggedWithTheReader) {
    signIn(latin("sendbookreader"));
    dao_.submitLogWithSentBookBtn();
    EXPECT_TRUE(dao_.loadingData());
    ASSERT_TRUE(answered(1));
    EXPECT_FALSE(dao_.loadingData());
    ASSERT_EQ(owner_.finished.size(), 1);
    EXPECT_EQ(owner_.finished.first().value(latin("code")).toString(), latin("0"));
    const QVariantList logs = take("/usage-logs", "logs");
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs.first().toMap().value(latin("kind")).toString(), latin("sendButtonClick"));
    EXPECT_EQ(logs.first().toMap().value(latin("user")).toString(), latin("sendbookreader"));
    // No parameters: the call carries no body.
    ASSERT_EQ(calls("sendButtonClickAnalysis").size(), 1);
    EXPECT_TRUE(calls("sendButtonClickAnalysis").first().value(latin("body")).toMap().isEmpty());
}

TEST_F(AnalysisLogTest, AFailedLogReachesTheOwnerWithItsCode) {
    ASSERT_TRUE(server().queueFault({{latin("function"), latin("sendButtonClickAnalysis")},
                                     {latin("kind"), latin("code")},
                                     {latin("code"), latin("7")}}));
    dao_.submitLogWithSentBookBtn();
    ASSERT_TRUE(answered(1));
    ASSERT_EQ(owner_.failed.size(), 1);
    EXPECT_EQ(owner_.failed.first().value(latin("code")).toLongLong(), 7);
}

TEST_F(AnalysisLogTest, KeywordsGoPercentEncodedAndAnEmptyOneGoesNowhere) {
    dao_.submitLogWithKeyWord(QString());
    EXPECT_FALSE(dao_.loadingData());
    const struct {
        QString keyword;
        QString sent;
    } cases[] = {
        {latin("two words"), latin("two%20words")},
        {utf8("三体"), latin("%E4%B8%89%E4%BD%93")},
        {latin("a&b=c"), latin("a%26b%3Dc")},
    };
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.toStdString());
        dao_.submitLogWithKeyWord(c.keyword);
        ASSERT_TRUE(answered(++expected));
        const QVariantList logs = take("/search-logs", "logs");
        ASSERT_EQ(logs.size(), 1) << "the empty keyword sent nothing";
        EXPECT_EQ(logs.first().toMap().value(latin("sent")).toString(), c.sent);
        EXPECT_EQ(logs.first().toMap().value(latin("keyword")).toString(), c.keyword);
    }
}

TEST_F(AnalysisLogTest, ANewLogReplacesOnlyItsOwnKindStillRunning) {
    // Answers come through the event loop, so a log started in the same turn is still running.
    dao_.submitLogWithKeyWord(latin("first"));
    dao_.submitLogWithKeyWord(latin("second"));
    dao_.submitLogWithKeyWord(latin("book"), 7);
    dao_.submitLogWithSentBookBtn();
    ASSERT_TRUE(answered(3));
    // One more answer would be the cancelled keyword's; a later log's answer comes first.
    dao_.submitLogWithKeyWord(latin("later"), 8);
    ASSERT_TRUE(answered(4));
    testsupport::processEvents();
    EXPECT_EQ(owner_.finished.size(), 4) << "the first keyword log reported nothing";
    QStringList keywords;
    for (const QVariant& log : take("/search-logs", "logs")) {
        keywords << log.toMap().value(latin("keyword")).toString();
    }
    EXPECT_TRUE(keywords.contains(latin("second")));
    EXPECT_TRUE(keywords.contains(latin("book")));
}

TEST_F(AnalysisLogTest, ReloadingCancelsEveryChannel) {
    dao_.submitLogWithKeyWord(latin("k"));
    dao_.submitLogWithKeyWord(latin("k"), 3);
    dao_.submitLogWithSentBookBtn();
    dao_.reloadData();
    AddAnalysisLogDAO other;
    Owner otherOwner;
    other.setDelegate(&otherOwner);
    other.submitLogWithSentBookBtn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return otherOwner.answers() == 1; }, 15000));
    testsupport::processEvents();
    EXPECT_EQ(owner_.answers(), 0);
}

} // namespace

} // namespace analysislogtest
