// The upload itself: batches of 50 in order, what each carries (sessions, the books read to
// the end, the enterprise ids, the escaped pin), the states that start nothing, and the
// replies that mark nothing.

#include "tests/stats/readingtime/ReadingTimeTestSupport.h"

#include "src/app/AppManager.h"
#include "src/app/ShellManagers.h"
#include "src/data/QVTeamInfoModel.h"

#include "platform/core/Json.h"

namespace readinguploadbatchestest {

namespace {

using readingtimetest::latin;
using readingtimetest::number;
using readingtimetest::Posts;
using readingtimetest::ReadingTimeTest;
using readingtimetest::run;

// The upload's lists travel as JSON text inside a form field, so the field's bytes are parsed
// again here. An absent field is looked up as empty bytes, so a caller that must tell absent from
// empty checks contains() first.
QVariantList listField(const QVariantMap& fields, const char* name) {
    return platform::Json::parseArray(fields.value(latin(name)).toByteArray()).value;
}

// Counts the unsent rows of every reader, not just the one signed in, so a zero also says that no
// other account's row is waiting.
qint64 pending() {
    return number(latin("SELECT COUNT(*) FROM readstats WHERE sync = 0"));
}

class ReadingUploadBatchesTest : public ReadingTimeTest {
protected:
    // The team is held by the shared AppManager and would outlive the test. It is cleared so that
    // the next test's uploads don't carry these company and department ids.
    void TearDown() override {
        AppManager::sharedManager().setTeamInfo(nullptr);
        ReadingTimeTest::TearDown();
    }
};

TEST_F(ReadingUploadBatchesTest, SessionsGoInBatchesOfFiftyInTheirOrder) {
    const struct {
        int sessions;
        QList<int> batches;
    } cases[] = {{0, {}}, {50, {50}}, {51, {50, 1}}, {120, {50, 50, 20}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sessions);
        // Each case gets its own reader, because the server keeps the sessions of earlier ones.
        const QString pin = name("b") + QString::number(c.sessions);
        signIn(pin);
        // uploads() reads the whole request log, so it is emptied to leave only this case's
        // batches in the sizes compared below.
        server().clearRequestLog();
        for (int i = 0; i < c.sessions; ++i) {
            // The sessions rotate through books 700, 701 and 702, so a batch mixes books. Each one
            // moves the test clock on by 7 seconds, which gives every row a later end than the one
            // before.
            read(pin, 700 + i % 3, 7);
        }
        Posts ended(ShellManagers::kReadStatisticDidSyncNotification);
        EXPECT_EQ(upload(), c.sessions > 0);
        EXPECT_EQ(ended.count, c.sessions > 0 ? 1 : 0) << "no upload, no notification";
        QList<int> sizes;
        // Kept outside the loop over requests, so the order is checked across batch boundaries
        // too: the 51st session may not end before the 50th.
        qint64 lastEnd = 0;
        for (const QVariantMap& fields : uploads()) {
            const QVariantList data = listField(fields, "data");
            sizes << int(data.size());
            for (const QVariant& entry : data) {
                const qint64 end = entry.toMap().value(latin("end_time")).toString().toLongLong();
                EXPECT_GE(end, lastEnd) << "oldest end first";
                lastEnd = end;
            }
        }
        EXPECT_EQ(sizes, c.batches);
        EXPECT_EQ(pending(), 0);
    }
}

TEST_F(ReadingUploadBatchesTest, AnEntryCarriesTheSessionAsTheServerReadsIt) {
    const QString pin = name("entry");
    signIn(pin);
    ReadStatistics epub;
    epub.userPin = pin;
    epub.ebookID = 811;
    epub.startDt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // 61.6 seconds shows the rounding: the end falls at 1700000061.6 and is sent as 1700000062,
    // and the length goes as 62. Cutting off the fraction would give 61 in both places.
    epub.endDt = epub.startDt.addMSecs(61'600);
    epub.length = 61.6;
    epub.startChapterItemRef = latin("c1");
    epub.startParaIdx = 3;
    epub.endChapterItemRef = latin("c2");
    epub.endParaIdx = 0;
    const QVariantMap entry = BookReadStatsSyncDelegate::sessionEntry(epub);
    // The whole map is compared, so an additional key fails as well as a missing one. The end
    // paragraph index of 0 must be sent as "0", not dropped as if it were unset.
    EXPECT_EQ(entry, (QVariantMap{{latin("book_id"), latin("811")},
                                  {latin("start_time"), latin("1700000000")},
                                  {latin("end_time"), latin("1700000062")},
                                  {latin("length"), latin("62")},
                                  {latin("start_chapter"), latin("c1")},
                                  {latin("start_para_idx"), latin("3")},
                                  {latin("end_chapter"), latin("c2")},
                                  {latin("end_para_idx"), latin("0")}}));
    ReadStatistics pdf;
    // The local id and the server id differ on purpose: the entry must carry 905, since 5 means
    // something only in this device's database.
    pdf.docID = 5;
    pdf.docServerID = 905;
    pdf.startDt = epub.startDt;
    pdf.endDt = epub.endDt;
    pdf.length = 2;
    pdf.startPage = 4;
    pdf.endPage = 9;
    const QVariantMap page = BookReadStatsSyncDelegate::sessionEntry(pdf);
    EXPECT_EQ(page.value(latin("document_id")), QVariant(latin("905")));
    EXPECT_EQ(page.value(latin("start_pdf_page")), QVariant(qint64(4)));
    EXPECT_EQ(page.value(latin("end_pdf_page")), QVariant(qint64(9)));
    EXPECT_FALSE(page.contains(latin("start_chapter")));
}

TEST_F(ReadingUploadBatchesTest, ABookReadToTheEndIsListedWithItsFraction) {
    const struct {
        double percent;
        bool listed;
    } cases[] = {{0.95, true}, {0.949, false}, {1.0, true}, {0.0, false}};
    qint64 book = 820;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        const QString pin = name("p") + QString::number(book);
        signIn(pin);
        server().clearRequestLog();
        ASSERT_TRUE(run(latin("INSERT INTO ebookprogress (book_id,user_pin,total_percent) VALUES "
                              "(?,?,?)"),
                        {book, pin, c.percent}));
        // Two sessions of one book fit in a single batch, yet the book is listed twice below
        // because the percents aren't merged per book.
        read(pin, book, 10);
        read(pin, book, 10);
        ASSERT_TRUE(upload());
        ASSERT_EQ(uploads().size(), 1);
        const QVariantMap fields = uploads().first();
        EXPECT_EQ(fields.contains(latin("book_percent")), c.listed);
        if (c.listed) {
            // One entry per qualifying session.
            const QVariantList percents = listField(fields, "book_percent");
            ASSERT_EQ(percents.size(), 2);
            EXPECT_EQ(percents.first().toMap().value(latin("book_id")).toLongLong(), book);
            EXPECT_DOUBLE_EQ(percents.first().toMap().value(latin("percent")).toDouble(),
                             c.percent);
        }
        ++book;
    }
}

TEST_F(ReadingUploadBatchesTest, EnterpriseReadersSendTheirIdsAndOthersDoNot) {
    const struct {
        bool company;
        bool sent;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.company);
        const QString pin = name(c.company ? "team" : "personal");
        signIn(pin);
        server().clearRequestLog();
        auto team = std::make_shared<QVTeamInfoModel>();
        team->setIsCompanyVersion(c.company);
        // Both cases set the same ids, so only the company flag can decide whether they are sent.
        team->setCompanyId(77);
        team->setDeptId(7);
        AppManager::sharedManager().setTeamInfo(team);
        read(pin, 830, 10);
        ASSERT_TRUE(upload());
        ASSERT_EQ(uploads().size(), 1);
        const QVariantMap fields = uploads().first();
        // A field that wasn't sent reads as a null string, which equals QString().
        EXPECT_EQ(fields.value(latin("company_id")).toString(), c.sent ? latin("77") : QString());
        EXPECT_EQ(fields.value(latin("dept_id")).toString(), c.sent ? latin("7") : QString());
        EXPECT_EQ(pending(), 0);
    }
}

TEST_F(ReadingUploadBatchesTest, APinWithAmpersandAndPlusReachesTheServerWhole) {
    const QString pin = name("a&b+c");
    signIn(pin);
    read(pin, 840, 12);
    // Unescaped, the ampersand would end the query value and the plus could be read as a space.
    // The expected text is built with the escapes already in it; the prefix that name() adds is
    // plain letters and needs none.
    EXPECT_TRUE(BookReadStatsSyncDelegate::batchAddress(pin).endsWith(latin("?qv_user_name=") +
                                                                      name("a%26b%2Bc")));
    ASSERT_TRUE(upload());
    EXPECT_EQ(pending(), 0) << "the server took the pin as the cookie's user";
    EXPECT_EQ(serverSeconds(pin, "book", 840), 12);
}

TEST_F(ReadingUploadBatchesTest, NothingStartsWithoutNetworkUserOrWhilePushing) {
    const QString pin = name("states");
    // Stored before the refusals are tried, so there is a row to send and each false comes from
    // the state, not from an empty table.
    read(pin, 850, 10);
    signIn(QString());
    EXPECT_FALSE(upload()) << "a visitor";
    signIn(pin);
    platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
    EXPECT_FALSE(upload()) << "no network";
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWWAN);
    // The held reply keeps the upload running until releaseHeld(), which leaves time to make the
    // second calls.
    ASSERT_TRUE(server().queueFault(
        {{latin("path"), latin("/reading_data.json")}, {latin("kind"), latin("hold")}}));
    EXPECT_TRUE(uploader().syncStatistic());
    EXPECT_TRUE(uploader().isPushing()) << "from the call on, while its batches are built";
    EXPECT_FALSE(uploader().syncStatistic()) << "a second call while building";
    // The batch must be built before the next read. Otherwise the new row could go out with it and
    // the final count of one pending row would not hold.
    ASSERT_TRUE(batchesQueued());
    read(pin, 850, 10);
    EXPECT_FALSE(uploader().syncStatistic()) << "a second call while pushing";
    EXPECT_EQ(uploader().queue().requestsCount(), 1) << "and it queued nothing";
    // Polled because there is nothing to release until the request has reached the server.
    EXPECT_TRUE(
        testsupport::waitUntil([] { return ReadingTimeTest::server().releaseHeld() > 0; }, 10000));
    EXPECT_TRUE(uploaded());
    EXPECT_EQ(uploads().size(), 1);
    EXPECT_EQ(pending(), 1) << "only the row that was sent";
}

TEST_F(ReadingUploadBatchesTest, RepliesThatAreNoAcceptanceMarkNothing) {
    using Fields = testsupport::StoreServer::Fields;
    const struct {
        const char* name;
        Fields fault;
        // Whether the failure notification is expected: only the broken connection posts it. An
        // answer that arrives, even with status 500, leaves the row pending without it.
        bool failed;
    } cases[] = {
        {"not json", {{latin("kind"), latin("nonjson")}}, false},
        {"no code", {{latin("kind"), latin("body")}, {latin("body"), latin("{}")}}, false},
        {"an array", {{latin("kind"), latin("body")}, {latin("body"), latin("[0]")}}, false},
        {"code 5", {{latin("kind"), latin("code")}, {latin("code"), latin("5")}}, false},
        {"status 500", {{latin("kind"), latin("status")}, {latin("status"), latin("500")}}, false},
        // Broken within the answer (the client sends nothing again by itself).
        {"dropped", {}, true},
    };
    const QString pin = name("replies");
    signIn(pin);
    // One row serves all the cases. It has to stay pending after each, or the next upload() would
    // have nothing to send and answer false.
    read(pin, 860, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty fault stands for the dropped connection, which is set through the batch fault
        // hook instead of the path fault queue.
        if (c.fault.isEmpty()) {
            failUpload(1, "drop");
        } else {
            Fields fault{{latin("path"), latin("/reading_data.json")}};
            fault.append(c.fault);
            ASSERT_TRUE(server().queueFault(fault));
        }
        Posts failed(ShellManagers::kReadStatisticFailedNotification);
        Posts ended(ShellManagers::kReadStatisticDidSyncNotification);
        EXPECT_TRUE(upload());
        EXPECT_EQ(pending(), 1);
        EXPECT_EQ(failed.count, c.failed ? 1 : 0);
        EXPECT_EQ(ended.count, 1);
    }
    // With no fault set, the same row is accepted at last, and the server's figure is 10 seconds
    // although the row was uploaded in each of the six cases before.
    EXPECT_TRUE(upload());
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(serverSeconds(pin, "book", 860), 10);
}

} // namespace

} // namespace readinguploadbatchestest
