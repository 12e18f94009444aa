// Reading time reaches the server exactly once: whatever happens between reading and upload
// (the app in the background, a quit, the end page, a restart, a failed batch, a lost reply, a
// session that went on while its batch was under way, the one-time re-upload, a document that
// gets its server id later, two accounts, the PDF screen), the server's total for the reader
// and book ends equal to the local sum and to the seconds read.

#include "tests/stats/readingtime/ReadingTimeTestSupport.h"

#include "src/app/ShellManagers.h"
#include "src/util/DeviceIdentifierHelper.h"

#include <functional>

namespace readingtimeoncetest {

namespace {

using readingtimetest::latin;
using readingtimetest::localSeconds;
using readingtimetest::number;
using readingtimetest::Posts;
using readingtimetest::ReadingTimeTest;
using readingtimetest::run;

class ReadingTimeOnceTest : public ReadingTimeTest {
protected:
    // Uploads until nothing is left (at most a few times), then compares the three figures.
    void expectCountedOnce(const QString& pin, const char* type, qint64 id, qint64 secondsRead) {
        for (int round = 0; round < 4 && upload(); ++round) {
        }
        const qint64 entity = latin(type) == u"book" ? id : -localDocument_;
        EXPECT_EQ(localSeconds(entity, pin), secondsRead) << "local sum";
        EXPECT_EQ(sessionSum(pin, type, id), secondsRead) << "server sessions";
        EXPECT_EQ(serverSeconds(pin, type, id), secondsRead) << "server figure";
        EXPECT_EQ(
            number(latin("SELECT COUNT(*) FROM readstats WHERE sync = 0 AND user_pin=?"), {pin}), 0)
            << "rows left unsent";
    }
    // The local document whose server-side figures a "document" case compares.
    qint64 localDocument_ = 0;
};

struct Scenario {
    const char* name;
    const char* type;
    qint64 id;
    // Reads (and uploads, and breaks things) as the case says; answers the seconds read.
    std::function<qint64(ReadingTimeOnceTest&, const QString& pin)> play;
};

TEST_F(ReadingTimeOnceTest, EveryScenarioCountsEachSecondOnce) {
    using Test = ReadingTimeOnceTest;
    const Scenario scenarios[] = {
        {"plain", "book", 101,
         [](Test&, const QString& pin) {
             read(pin, 101, 30);
             read(pin, 101, 45);
             return qint64(75);
         }},
        {"batch2of3fails", "book", 102,
         [](Test& t, const QString& pin) {
             for (int i = 0; i < 120; ++i) {
                 read(pin, 102, 10);
                 testsupport::testClock().advance(1000);
             }
             Posts failed(ShellManagers::kReadStatisticFailedNotification);
             Posts ended(ShellManagers::kReadStatisticDidSyncNotification);
             t.failUpload(2, "drop");
             EXPECT_TRUE(upload());
             EXPECT_EQ(failed.count, 1);
             EXPECT_EQ(ended.count, 1);
             // The first batch went; the failed one and the one after it wait.
             EXPECT_EQ(number(latin("SELECT COUNT(*) FROM readstats WHERE sync = 0")), 70);
             EXPECT_EQ(t.sessionSum(pin, "book", 102), 500);
             return qint64(1200);
         }},
        {"replylost", "book", 103,
         [](Test& t, const QString& pin) {
             read(pin, 103, 20);
             read(pin, 103, 25);
             t.failUpload(1, "lost");
             EXPECT_TRUE(upload());
             // Stored there, not marked here: the next upload sends them again.
             EXPECT_EQ(t.sessionSum(pin, "book", 103), 45);
             EXPECT_EQ(number(latin("SELECT COUNT(*) FROM readstats WHERE sync = 0")), 2);
             return qint64(45);
         }},
        {"codeanswered", "book", 104,
         [](Test& t, const QString& pin) {
             read(pin, 104, 33);
             t.failUpload(1, "code", "2");
             EXPECT_TRUE(upload());
             EXPECT_EQ(number(latin("SELECT COUNT(*) FROM readstats WHERE sync = 0")), 1);
             return qint64(33);
         }},
        {"extendedinflight", "book", 105,
         [](Test& t, const QString& pin) {
             const auto session = read(pin, 105, 30);
             EXPECT_TRUE(t.server().queueFault(
                 {{latin("path"), latin("/reading_data.json")}, {latin("kind"), latin("hold")}}));
             EXPECT_TRUE(uploader().syncStatistic());
             EXPECT_TRUE(batchesQueued());
             // The reader goes on while the batch (ending at 30 s) is on its way.
             readOn(session, 20);
             EXPECT_TRUE(
                 testsupport::waitUntil([&] { return t.server().releaseHeld() > 0; }, 10000));
             EXPECT_TRUE(uploaded());
             EXPECT_EQ(number(latin("SELECT COUNT(*) FROM readstats WHERE sync = 0")), 1)
                 << "the row moved on since it was sent";
             EXPECT_EQ(t.sessionSum(pin, "book", 105), 30);
             // An upload after the row was sent goes on in a row of its own.
             EXPECT_TRUE(upload());
             readOn(session, 15);
             return qint64(65);
         }},
        {"uploadedthenread", "book", 106,
         [](Test&, const QString& pin) {
             const auto session = read(pin, 106, 40);
             EXPECT_TRUE(upload());
             readOn(session, 12);
             return qint64(52);
         }},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        const QString pin = name(s.name);
        signIn(pin);
        const qint64 seconds = s.play(*this, pin);
        expectCountedOnce(pin, s.type, s.id, seconds);
        ASSERT_TRUE(run(latin("UPDATE readstats SET sync = 1")));
    }
}

TEST_F(ReadingTimeOnceTest, TheOneTimeReuploadOverWiFiCountsOnce) {
    const QString pin = name("wifi");
    signIn(pin);
    read(pin, 201, 40);
    read(pin, 201, 20, 31); // a document session: never made pending again
    ASSERT_TRUE(
        run(latin("INSERT INTO docbind (doc_id,user_pin,server_id) VALUES (31,?,931)"), {pin}));
    ASSERT_TRUE(upload());
    EXPECT_EQ(uploads().size(), 1);

    // Over mobile data the re-upload waits; over Wi-Fi it runs once per device.
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    EXPECT_TRUE(upload());
    EXPECT_EQ(uploads().size(), 2);
    const QVariantList resent =
        platform::Json::parseArray(uploads().last().value(latin("data")).toByteArray()).value;
    ASSERT_EQ(resent.size(), 1);
    EXPECT_EQ(resent.first().toMap().value(latin("book_id")).toString(), latin("201"));
    EXPECT_TRUE(DeviceIdentifierHelper::getKeychainQuery(
                    latin(BookReadStatsSyncDelegate::kMarkAllEbookNotSyncedKey))
                    .toBool());
    EXPECT_FALSE(upload()) << "the marker is set: nothing is made pending again";
    expectCountedOnce(pin, "book", 201, 40);
    localDocument_ = 31;
    expectCountedOnce(pin, "document", 931, 20);
}

TEST_F(ReadingTimeOnceTest, ADocumentIsSentOnceItHasAServerId) {
    const QString pin = name("doc");
    signIn(pin);
    ASSERT_TRUE(
        run(latin("INSERT INTO docbind (doc_id,user_pin,server_id) VALUES (41,?,0)"), {pin}));
    read(pin, 0, 30, 41);
    read(pin, 301, 10);
    EXPECT_TRUE(upload());
    EXPECT_EQ(number(latin("SELECT sync FROM readstats WHERE document_id=41")), 0)
        << "a document without a server id is neither sent nor marked";
    ASSERT_TRUE(
        run(latin("UPDATE docbind SET server_id=941 WHERE doc_id=41 AND user_pin=?"), {pin}));
    localDocument_ = 41;
    expectCountedOnce(pin, "document", 941, 30);
    const QVariantMap sent =
        platform::Json::parseArray(uploads().last().value(latin("data")).toByteArray())
            .value.value(0)
            .toMap();
    EXPECT_EQ(sent.value(latin("document_id")).toString(), latin("941")) << "never the local id";
    expectCountedOnce(pin, "book", 301, 10);
}

TEST_F(ReadingTimeOnceTest, TwoAccountsOnOneDeviceEachCountTheirOwn) {
    const QString first = name("first");
    const QString second = name("second");
    read(first, 401, 30);
    read(second, 401, 20);
    read(first, 401, 5);
    signIn(first);
    expectCountedOnce(first, "book", 401, 35);
    EXPECT_EQ(
        number(latin("SELECT COUNT(*) FROM readstats WHERE sync = 0 AND user_pin=?"), {second}), 1)
        << "the other account's rows wait for it";
    signIn(second);
    expectCountedOnce(second, "book", 401, 20);
    EXPECT_EQ(serverSeconds(first, "book", 401), 35);
}

TEST_F(ReadingTimeOnceTest, WhatWasOnRecordBeforeUploadsStaysInTheFigure) {
    const QString pin = name("history");
    ASSERT_TRUE(server()
                    .hook("POST", latin("/reading-data"),
                          {{latin("user_name"), pin},
                           {latin("book_id"), latin("501")},
                           {latin("total_time_in_seconds"), latin("600")}})
                    .ok());
    signIn(pin);
    read(pin, 501, 30);
    ASSERT_TRUE(upload());
    EXPECT_EQ(serverSeconds(pin, "book", 501), 630);
    EXPECT_EQ(sessionSum(pin, "book", 501), 630);
}

} // namespace

} // namespace readingtimeoncetest
