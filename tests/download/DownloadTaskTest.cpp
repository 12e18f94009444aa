// The download task against the store server: the rights service's requests and their
// bodies, the download log, the retry rule and the failures each attempt can meet.

#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/ZODOdevDownloadTask.h"

#include "platform/core/Json.h"

#include "tests/download/DownloadTestSupport.h"

namespace downloadtasktest {

namespace {

using namespace downloadtest;
using storeserver_fields = testsupport::StoreServer::Fields;

// Runs whole downloads through the shared manager and judges them by the item's final state, the
// recorded events and the requests the test server has logged.
class DownloadTaskTest : public DownloadTest {
protected:
    // Queues the item and waits until the work has drained, so callers can check the outcome at
    // once. Tests that must act during a transfer call the manager themselves. A failed wait ends
    // this helper but not the test.
    static void download(const std::shared_ptr<BookModel>& item) {
        ZODOdevDownloadManager::sharedInstance().addDownloadTask(item);
        ASSERT_TRUE(drain());
    }
    // Returns the message only if there was exactly one failure event. Otherwise the text gives
    // the count, such as "(2 failed events)", which matches no expected message, so a missing and
    // a doubled event both fail the comparison.
    static QString failedMessage(const EventRecorder& events) {
        const auto failed = events.named(DownloadEvents::kQVMsgDownloadBookFailed);
        return failed.size() == 1
                   ? failed.front().userInfo.value(QStringLiteral("message")).toString()
                   : QStringLiteral("(%1 failed events)").arg(failed.size());
    }
};

// Builds the body directly, with no server and no login, and compares it as a whole map, so a
// field too many fails as well as one too few.
TEST(DownloadTaskBody, TheContentRequestNamesTheCopyTheAccountHolds) {
    struct Case {
        const char* name;
        qint32 source;
        QVariantMap extra;
        QString orderId;
    };
    const QVariantMap isTobFalse{{QStringLiteral("isTob"), QStringLiteral("false")}};
    // All four books carry the order o-77, but just the bought one sends it. The borrowed copies
    // and the card copy send the book's own number, 1234, and each kind of borrowing adds a flag
    // of its own.
    const Case cases[] = {
        {"borrowed from the store",
         BookModel::SourceStoreBorrow,
         {{QStringLiteral("isBorrow"), QStringLiteral("true")}},
         QStringLiteral("1234")},
        {"borrowed from another buyer",
         BookModel::SourceBuyBorrow,
         {{QStringLiteral("isBorrowBuy"), QStringLiteral("true")}},
         QStringLiteral("1234")},
        {"read on a card", BookModel::SourceSubscription, {}, QStringLiteral("1234")},
        {"bought", BookModel::SourceBought, {}, QStringLiteral("o-77")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BookModel book;
        book.setBookID(1234);
        book.setBookSource(c.source);
        book.setOrderID(QStringLiteral("o-77"));
        book.setUserPin(QStringLiteral("abc"));
        const auto body =
            platform::Json::parseObject(ZODOdevDownloadTask::contentRequestBody(book));
        ASSERT_TRUE(body.ok());
        // The uuid isn't known beforehand, so it is copied from the body to let the maps compare
        // equal; the check further down makes sure it isn't empty.
        QVariantMap expected{{QStringLiteral("userId"), QStringLiteral("abc")},
                             {QStringLiteral("ebookId"), QStringLiteral("1234")},
                             {QStringLiteral("orderId"), c.orderId},
                             {QStringLiteral("uuid"), body.value.value(QStringLiteral("uuid"))},
                             {QStringLiteral("isTob"), QStringLiteral("false")}};
        // Adds the flags of this kind of copy to the common fields; for card and bought copies
        // there is nothing to add.
        expected.insert(c.extra);
        EXPECT_FALSE(body.value.value(QStringLiteral("uuid")).toString().isEmpty());
        EXPECT_EQ(body.value, expected);
    }
}

TEST_F(DownloadTaskTest, GetContentCarriesTheBodyIntactAndWriteLogFollowsOnce) {
    setBookFile(1234, 5000);
    // A pin with the characters a formatted address would break on.
    const QString pin = QStringLiteral("a&b#c=d");
    logIn(pin);
    const auto book = storeBook(1234, BookModel::SourceStoreBorrow);
    EventRecorder events;
    download(book);
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFinished);
    const QVariantList contents = gatewayCalls(QStringLiteral("getContent"));
    // Exactly one call, as a rights request that is sent twice would still end in a finished
    // download. The check is fatal because front() needs an entry.
    ASSERT_EQ(contents.size(), 1);
    const QVariantMap body = contents.front().toMap().value(QStringLiteral("body")).toMap();
    // The pin must arrive whole: cut at its ampersand or hash sign it would name another user.
    EXPECT_EQ(body.value(QStringLiteral("userId")).toString(), pin);
    EXPECT_EQ(body.value(QStringLiteral("ebookId")).toString(), QStringLiteral("1234"));
    // A store-borrowed book has no order to name, so its own number is sent.
    EXPECT_EQ(body.value(QStringLiteral("orderId")).toString(), QStringLiteral("1234"));
    EXPECT_EQ(body.value(QStringLiteral("isBorrow")).toString(), QStringLiteral("true"));
    EXPECT_EQ(body.value(QStringLiteral("isTob")).toString(), QStringLiteral("false"));
    // The log request may still be on its way when the download has drained, so the test waits for
    // it instead of reading the list at once.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return gatewayCalls(QStringLiteral("writeLog")).size() == 1; }));
    const QVariantMap logBody = gatewayCalls(QStringLiteral("writeLog"))
                                    .front()
                                    .toMap()
                                    .value(QStringLiteral("body"))
                                    .toMap();
    EXPECT_EQ(logBody.value(QStringLiteral("userId")).toString(), pin);
    EXPECT_EQ(logBody.value(QStringLiteral("ebookId")).toString(), QStringLiteral("1234"));
    // The address is kept: a second download asks the rights service no more.
    EXPECT_FALSE(RXDBManager::sharedInstance().contentURLWithBookID(1234, pin).isEmpty());
    EXPECT_EQ(events.named(DownloadEvents::kQVMsgDownlaodBookFinished).size(), 1u);
}

// A book from the everybody-reads page that the reader has not bought carries no order: the
// body keeps its empty "orderId" and the rights service takes it as none.
TEST_F(DownloadTaskTest, ABookWithoutAnOrderDownloadsWithAnEmptyOrderId) {
    setBookFile(1235, 5000);
    logIn(QStringLiteral("reader"));
    const auto book = storeBook(1235, BookModel::SourceNotSet);
    // Emptied here so that the test doesn't depend on the order the helper may have given the
    // book.
    book->setOrderID(QString());
    EventRecorder events;
    download(book);
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFinished)
        << failedMessage(events).toStdString();
    const QVariantList contents = gatewayCalls(QStringLiteral("getContent"));
    ASSERT_EQ(contents.size(), 1);
    const QVariantMap body = contents.front().toMap().value(QStringLiteral("body")).toMap();
    // The presence of the key is checked first, because value() on a missing key would also read
    // as an empty string and hide a dropped field.
    ASSERT_TRUE(body.contains(QStringLiteral("orderId")));
    EXPECT_EQ(body.value(QStringLiteral("orderId")).toString(), QString());
    EXPECT_EQ(events.named(DownloadEvents::kQVMsgDownlaodBookFinished).size(), 1u);
}

TEST_F(DownloadTaskTest, ACloudDocumentBuildsItsAddressAndSendsNoLog) {
    const QString pin = QStringLiteral("a&b#c");
    logIn(pin);
    setDocumentFile(88, 3000);
    const auto item = cloudDocument(88, 3000);
    // Sets the pin on the document itself, in addition to the login, since the address is built
    // for the document.
    item->doc()->setUserPin(pin);
    EventRecorder events;
    download(item);
    EXPECT_EQ(item->downloadState(), DownloadAssistant::StateFinished);
    // A cloud document goes straight to the file server and has no rights request before it.
    EXPECT_TRUE(gatewayCalls(QStringLiteral("getContent")).isEmpty());
    const QVariantList files = fileRequests();
    ASSERT_FALSE(files.isEmpty());
    const QVariantMap fields = files.front().toMap().value(QStringLiteral("fields")).toMap();
    // The server has split the query into fields, so getting the full pin back shows that its
    // ampersand and hash sign were encoded in the address.
    EXPECT_EQ(fields.value(QStringLiteral("qv_user_name")).toString(), pin);
    EXPECT_EQ(fields.value(QStringLiteral("document_id")).toString(), QStringLiteral("88"));
    EXPECT_EQ(QFileInfo(item->downloadDestPath()).size(), 3000);
    // Gives a log request that was queued late the chance to go out; without this the empty list
    // below would prove little.
    testsupport::processEvents();
    EXPECT_TRUE(gatewayCalls(QStringLiteral("writeLog")).isEmpty());
    const auto finished = events.named(DownloadEvents::kQVMsgDownlaodBookFinished);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished.front().userInfo.value(QStringLiteral("serverID")).toLongLong(), 88);
    EXPECT_EQ(finished.front().userInfo.value(QStringLiteral("title")).toString(),
              QStringLiteral("Document 88"));
    EXPECT_EQ(finished.front().userInfo.value(QStringLiteral("message")).toString(),
              text("下载完成"));
}

TEST_F(DownloadTaskTest, ATrialWithoutAnAddressFailsWithoutARequest) {
    // The file does exist on the server, so the failure comes from the trial's missing address and
    // not from a missing file.
    setBookFile(2001, 1000);
    const auto book = storeBook(2001, BookModel::SourceTrial);
    EventRecorder events;
    download(book);
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFailed);
    EXPECT_EQ(failedMessage(events), text("获取试读地址失败"));
    // Shows that a trial isn't sent through the rights service as a fallback: it ends before any
    // request is made.
    EXPECT_TRUE(gatewayCalls(QStringLiteral("getContent")).isEmpty());
    EXPECT_TRUE(fileRequests().isEmpty());
}

// Each fault is set to strike three times, as often as the task tries, so no attempt gets through
// and the request count shows how far each one came.
TEST_F(DownloadTaskTest, EachFailureEndsAsItShould) {
    struct Case {
        const char* name;
        storeserver_fields fault;
        const char* message;
        int fileRequests; // probes and parts
    };
    // A fault on the probe ends an attempt after one request, so three attempts make 3. A wrong
    // range lets the probe pass and spoils the part that follows, which makes two requests an
    // attempt and 6 in all.
    const Case cases[] = {
        {"an unknown total",
         {{QStringLiteral("kind"), QStringLiteral("unknown_total")},
          {QStringLiteral("probe"), QStringLiteral("1")},
          {QStringLiteral("times"), QStringLiteral("3")}},
         "文件大小异常",
         3},
        {"a wrong range, three times",
         {{QStringLiteral("kind"), QStringLiteral("wrong_range")},
          {QStringLiteral("from"), QStringLiteral("0")},
          {QStringLiteral("times"), QStringLiteral("3")}},
         "下载文件请求异常",
         6},
        {"a not-found page for the probe",
         {{QStringLiteral("kind"), QStringLiteral("not_found")},
          {QStringLiteral("probe"), QStringLiteral("1")},
          {QStringLiteral("times"), QStringLiteral("3")}},
         "下载文件请求异常",
         3},
    };
    qint64 id = 3001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log runs on from case to case, so it is emptied to make the count belong to this
        // case alone.
        server_.clearRequestLog();
        setBookFile(id, 4000);
        // Copied because the case is const and the book's number has to be added to its fields.
        auto fault = c.fault;
        fault.append({QStringLiteral("book_id"), QString::number(id)});
        queueFileFault(fault);
        // Moves the number on only after the file and the fault have used it, so the cases run on
        // books 3001, 3002 and 3003.
        const auto book = storeBook(id++);
        EventRecorder events;
        download(book);
        EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFailed);
        EXPECT_EQ(failedMessage(events), text(c.message));
        EXPECT_EQ(fileRequests().size(), c.fileRequests);
        EXPECT_FALSE(QFileInfo::exists(book->downloadDestPath()));
        // A missing file has size 0 too, so this passes whether the part was never created or was
        // left empty.
        EXPECT_LE(QFileInfo(ZODOdevDownloadTask::temporaryPathWithThreadNo(0, *book)).size(), 0);
    }
}

TEST_F(DownloadTaskTest, AnErrorPageNeverReachesAPart) {
    setBookFile(3101, 6000);
    // Strikes a request that starts at byte 0 and isn't the probe. No repeat count is given, and
    // the statuses below show it striking once.
    queueFileFault({{QStringLiteral("kind"), QStringLiteral("server_error")},
                    {QStringLiteral("from"), QStringLiteral("0")},
                    {QStringLiteral("book_id"), QStringLiteral("3101")}});
    const auto book = storeBook(3101);
    EventRecorder events;
    download(book);
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFinished);
    QList<int> statuses;
    for (const QVariant& entry : fileRequests()) {
        statuses << entry.toMap().value(QStringLiteral("status")).toInt();
    }
    // The first attempt is a probe with 206 and a part with 500; the second repeats both with
    // success. The size of exactly 6000 then shows that none of the error page was kept.
    EXPECT_EQ(statuses, (QList<int>{206, 500, 206, 206}));
    EXPECT_EQ(QFileInfo(book->downloadDestPath()).size(), 6000);
    // A failed attempt that is followed by a good one must stay silent, so listeners aren't told
    // of a failure that was made good.
    EXPECT_TRUE(events.named(DownloadEvents::kQVMsgDownloadBookFailed).empty());
}

TEST_F(DownloadTaskTest, TooLittleSpaceStopsBeforeAByteIsWritten) {
    setBookFile(3201, 50000);
    // Reports 1000 bytes free against a file of 50000. It has to be set before the task starts, as
    // the space is checked before anything is written.
    QEBDownloader::setFreeDiskSpaceOverride(1000);
    const auto book = storeBook(3201);
    EventRecorder events;
    download(book);
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFailed);
    EXPECT_EQ(failedMessage(events), text("磁盘剩余空间不足"));
    EXPECT_EQ(QFileInfo(ZODOdevDownloadTask::temporaryPathWithThreadNo(0, *book)).size(), 0);
}

TEST_F(DownloadTaskTest, AStalledProbeTimesOutAfterOneAttempt) {
    setBookFile(3301, 1000);
    // Queued three times so that a second probe would stall as well and be counted; one request at
    // the end therefore means there was no retry.
    queueFileFault({{QStringLiteral("kind"), QStringLiteral("stall")},
                    {QStringLiteral("probe"), QStringLiteral("1")},
                    {QStringLiteral("book_id"), QStringLiteral("3301")},
                    {QStringLiteral("times"), QStringLiteral("3")}});
    const auto book = storeBook(3301);
    EventRecorder events;
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
    // The clock may be moved only after the probe has reached the server. Moved earlier, the time
    // would pass before the request had begun to wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return fileRequests().size() == 1; }));
    // The platform's default time-out.
    testsupport::testClock().advance(60 * 1000);
    // The test clock has jumped a full minute, so the stalled request gives up without a real
    // wait.
    ASSERT_TRUE(drain());
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFailed);
    EXPECT_EQ(events.named(DownloadEvents::kQVMsgDownloadBookFailed).size(), 1u);
    EXPECT_EQ(fileRequests().size(), 1) << "a time-out is not tried again";
}

TEST_F(DownloadTaskTest, ACancelDuringATransferPausesWithoutAFailure) {
    setBookFile(3401, 3000000);
    // Four stalls, each after 200000 bytes, hold the transfers open with data already received, so
    // the cancel can't come too late.
    queueFileFault({{QStringLiteral("kind"), QStringLiteral("stall")},
                    {QStringLiteral("from"), QStringLiteral("0")},
                    {QStringLiteral("bytes"), QStringLiteral("200000")},
                    {QStringLiteral("book_id"), QStringLiteral("3401")},
                    {QStringLiteral("times"), QStringLiteral("4")}});
    const auto book = storeBook(3401);
    EventRecorder events;
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
    // Five requests are the probe and the four stalled ones, so at this point the whole transfer
    // is under way.
    ASSERT_TRUE(testsupport::waitUntil([&] { return fileRequests().size() == 5; }));
    // Cancelling has to end the open requests as well, or the drain that follows would wait on the
    // stalled transfers.
    ZODOdevDownloadManager::sharedInstance().cancelDownloadTask(book);
    ASSERT_TRUE(drain());
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StatePaused);
    EXPECT_EQ(events.named(DownloadEvents::kQVMsgDownloadBookPaused).size(), 1u);
    // An aborted request looks much like a network error, so the task has to tell the two apart
    // and report a pause, with neither a failure nor a finish.
    EXPECT_TRUE(events.named(DownloadEvents::kQVMsgDownloadBookFailed).empty());
    EXPECT_TRUE(events.named(DownloadEvents::kQVMsgDownlaodBookFinished).empty());
    // The destination must not exist after a pause, since a file there would pass for a complete
    // book.
    EXPECT_FALSE(QFileInfo::exists(book->downloadDestPath()));
}

} // namespace

} // namespace downloadtasktest
