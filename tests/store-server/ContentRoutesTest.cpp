// The book and cloud-document files: getContent's address, ranges with their validators, the
// replaced file, the queued faults, held answers beside running ones, and the request log.

#include "tests/store-server/StoreServerFixture.h"

#include <QtCore/QDeadlineTimer>

#include <httplib.h>

#include <future>

namespace storeservertest {
namespace {

using ContentFile = testsupport::StoreServer::ContentFile;
using ContentFault = testsupport::StoreServer::ContentFault;

// The tests also use the next id, 7002, as a book without a file or as a second file beside this
// one.
constexpr qint64 kBook = 7001;
// With 1000 bytes the last valid offset is 999, which the range tables below count on.
constexpr qint64 kSize = 1000;
constexpr int kHeldWaitMs = 10000;

struct FileAnswer {
    int status = 0; // 0: no complete answer
    QByteArray body;
    QByteArray contentRange;
    QByteArray etag;
    QByteArray lastModified;
    QByteArray acceptRanges;
    QByteArray location;
};

class ContentRoutesTest : public StoreServerTest {
protected:
    // A fault that is still queued would answer a request of the next test, so the queue is
    // emptied before each one, after the fixture's own set-up.
    void SetUp() override {
        StoreServerTest::SetUp();
        ASSERT_TRUE(server().clearContentFaults());
    }

    // A GET over plain HTTP with the headers given (name, value).
    static FileAnswer fetch(const QByteArray& pathAndQuery,
                            const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        const QUrl url = server().httpUrl();
        httplib::Client client(url.host().toStdString(), url.port());
        // Longer than kHeldWaitMs, so a request the server holds back does not time out while a
        // test is still waiting to see it held.
        client.set_read_timeout(30, 0);
        httplib::Headers sent;
        for (const auto& [name, value] : headers) {
            sent.emplace(name.toStdString(), value.toStdString());
        }
        const auto result = client.Get(pathAndQuery.toStdString(), sent);
        FileAnswer answer;
        // Status 0 stays in place when no complete reply arrived, which is how the dropped
        // connection shows up in the fault table.
        if (!result) {
            return answer;
        }
        answer.status = result->status;
        answer.body = QByteArray::fromStdString(result->body);
        answer.contentRange = QByteArray::fromStdString(result->get_header_value("Content-Range"));
        answer.etag = QByteArray::fromStdString(result->get_header_value("ETag"));
        answer.lastModified = QByteArray::fromStdString(result->get_header_value("Last-Modified"));
        answer.acceptRanges = QByteArray::fromStdString(result->get_header_value("Accept-Ranges"));
        answer.location = QByteArray::fromStdString(result->get_header_value("Location"));
        return answer;
    }

    static FileAnswer fetchRange(const QByteArray& path, const QByteArray& range) {
        return fetch(path, {{"Range", range}});
    }

    static QByteArray bookPath(qint64 bookId) {
        return "/content/books/" + QByteArray::number(bookId);
    }

    // The log entries of file requests, oldest first.
    static QVariantList fileRequests() {
        // Entries without a "content" field are left out, so other requests to the server do not
        // shift the indexes the tests use.
        QVariantList entries;
        for (const QVariant& entry : server().requestLog()) {
            if (entry.toMap().contains(QStringLiteral("content"))) {
                entries.append(entry);
            }
        }
        return entries;
    }

    // Asks the server again and again until exactly this many answers are held, and gives up after
    // kHeldWaitMs. A higher number does not count as reached.
    static bool waitForHeld(int count) {
        const QDeadlineTimer deadline(kHeldWaitMs);
        while (!deadline.hasExpired()) {
            if (server()
                    .hook("GET", QStringLiteral("/held"))
                    .json.value(QStringLiteral("held"))
                    .toInt() == count) {
                return true;
            }
        }
        return false;
    }

    static QString hookCode(const QString& path, const Fields& fields) {
        return server().hook("POST", path, fields).json.value(QStringLiteral("code")).toString();
    }

    // The function name stands in the address itself, and the JSON body travels as one more
    // encoded query field after the device fields.
    static Answer getContent(const QString& body, const Fields& device) {
        Fields fields = device;
        fields.append({QStringLiteral("body"), body});
        return get("/rights/client.action?functionId=getContent&" + encodeForm(fields));
    }

    // Half of the ten device fields other gateway functions ask for. getContent and writeLog have
    // to work with just these.
    static Fields fiveDeviceFields() {
        return {{QStringLiteral("screen"), QStringLiteral("750*1334")},
                {QStringLiteral("client"), QStringLiteral("iphone")},
                {QStringLiteral("uuid"), QStringLiteral("device-1")},
                {QStringLiteral("osVersion"), QStringLiteral("12.0")},
                {QStringLiteral("clientVersion"), QStringLiteral("1.0.0")}};
    }
};

TEST_F(ContentRoutesTest, RangesAnswerTheAskedBytesWithTheValidators) {
    const ContentFile file = server().setBookContent(kBook, kSize);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.key, QStringLiteral("book/7001"));
    const QByteArray all = file.bytes();
    // The expected bodies are cut out of these bytes, so a wrong length here would make the
    // comparisons below meaningless.
    ASSERT_EQ(all.size(), kSize);

    // The last 5 bytes of 1000 start at 995, and an end of 5000 is cut to 999, which leaves 100
    // bytes from 900. Two ranges in one header give the whole file with 200. A start of 1000 is
    // one past the end and gives 416 with only the size in Content-Range.
    const struct {
        const char* range; // empty: none
        int status;
        const char* contentRange;
        qint64 first;
        qint64 length;
    } cases[] = {
        {"", 200, "", 0, kSize},
        {"bytes=0-0", 206, "bytes 0-0/1000", 0, 1},
        {"bytes=10-19", 206, "bytes 10-19/1000", 10, 10},
        {"bytes=990-", 206, "bytes 990-999/1000", 990, 10},
        {"bytes=-5", 206, "bytes 995-999/1000", 995, 5},
        {"bytes=900-5000", 206, "bytes 900-999/1000", 900, 100},
        {"bytes=0-1,5-6", 200, "", 0, kSize},
        {"bytes=1000-", 416, "bytes */1000", 0, 0},
    };
    for (const auto& c : cases) {
        // An empty range means that the header is not sent at all, not that it is sent empty.
        const FileAnswer answer =
            *c.range ? fetchRange(bookPath(kBook), c.range) : fetch(bookPath(kBook));
        EXPECT_EQ(answer.status, c.status) << c.range;
        EXPECT_EQ(answer.contentRange, QByteArray(c.contentRange)) << c.range;
        EXPECT_EQ(answer.etag, file.etag) << c.range;
        EXPECT_EQ(answer.lastModified, file.lastModified) << c.range;
        EXPECT_EQ(answer.acceptRanges, QByteArray("bytes")) << c.range;
        // The body of a 416 is not compared; the validators above are expected on it all the same.
        if (c.status != 416) {
            EXPECT_EQ(answer.body, all.mid(c.first, c.length)) << c.range;
        }
    }
    EXPECT_EQ(fetch(bookPath(kBook + 1)).status, 404) << "a book without a file";
}

// A book and a document with the same size and seed must hold the same bytes, so a test can work
// out the expected content without downloading it.
TEST_F(ContentRoutesTest, TheBytesFollowFromTheSeedAlone) {
    const ContentFile first = server().setBookContent(kBook, 64, 42);
    const ContentFile second = server().setDocumentContent(kBook, 64, 42);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first.bytes(), second.bytes());
    EXPECT_EQ(first.bytes(13, 20), first.bytes().mid(13, 20)) << "any offset, any length";
    // Gives the same book a new seed. The first descriptor is expected to go on describing the
    // bytes of seed 42.
    EXPECT_NE(server().setBookContent(kBook, 64, 43).bytes(), first.bytes());
}

// A replacement of the same size cannot be noticed by length, so the ETag and the date have to
// change along with the bytes.
TEST_F(ContentRoutesTest, AReplacedFileKeepsItsSizeAndChangesBytesAndValidators) {
    const ContentFile old = server().setBookContent(kBook, kSize);
    const ContentFile replaced = server().replaceContent(old.key);
    ASSERT_TRUE(replaced.ok());
    EXPECT_EQ(replaced.size, old.size);
    EXPECT_NE(replaced.etag, old.etag);
    EXPECT_NE(replaced.lastModified, old.lastModified);
    EXPECT_NE(replaced.bytes(), old.bytes());

    // If-Range decides between a part and the whole. A current validator gives the 10 bytes asked
    // for with 206. An outdated one gives all 1000 new bytes with 200, which keeps a client from
    // joining parts of two different files.
    const struct {
        const char* what;
        QByteArray ifRange;
        int status;
        QByteArray body;
    } cases[] = {
        {"the current ETag", replaced.etag, 206, replaced.bytes(100, 10)},
        {"the current date", replaced.lastModified, 206, replaced.bytes(100, 10)},
        {"the old ETag", old.etag, 200, replaced.bytes()},
        {"the old date", old.lastModified, 200, replaced.bytes()},
    };
    for (const auto& c : cases) {
        const FileAnswer answer =
            fetch(bookPath(kBook), {{"Range", "bytes=100-109"}, {"If-Range", c.ifRange}});
        EXPECT_EQ(answer.status, c.status) << c.what;
        EXPECT_EQ(answer.body, c.body) << c.what;
        EXPECT_EQ(answer.etag, replaced.etag) << c.what;
    }
    // Only a file that exists can be replaced; an unknown key is refused.
    EXPECT_FALSE(server().replaceContent(QStringLiteral("book/999999")).ok());
}

TEST_F(ContentRoutesTest, FaultsAnswerInsteadOfTheUsualReplyOnce) {
    const ContentFile file = server().setBookContent(kBook, kSize);
    // A bodySize of -1 means that the length is not compared. Those rows either expect an error
    // page or, with status 0, no complete answer at all.
    const struct {
        const char* kind;
        const char* range;
        int status; // 0: the connection is cut
        const char* contentRange;
        qint64 bodySize;
    } cases[] = {
        {"wrong_range", "bytes=10-19", 206, "bytes 11-20/1000", 10},
        {"unknown_total", "bytes=0-0", 206, "bytes 0-0/*", 1},
        {"no_content_range", "bytes=10-19", 206, "", 10},
        {"ignore_range", "bytes=10-19", 200, "", kSize},
        {"not_found", "bytes=10-19", 404, "", -1},
        {"server_error", "bytes=0-0", 500, "", -1},
        {"drop", "bytes=0-499", 0, "", -1},
    };
    for (const auto& c : cases) {
        // One fault is queued per round and used up by the next request, so the rounds do not
        // affect each other. The same after(100) goes with each kind, yet the complete replies
        // still have the sizes in the table.
        ASSERT_TRUE(
            server().queueContentFault(ContentFault(QString::fromLatin1(c.kind)).after(100)));
        const FileAnswer faulty = fetchRange(bookPath(kBook), c.range);
        EXPECT_EQ(faulty.status, c.status) << c.kind;
        EXPECT_EQ(faulty.contentRange, QByteArray(c.contentRange)) << c.kind;
        if (c.bodySize >= 0) {
            EXPECT_EQ(faulty.body.size(), c.bodySize) << c.kind;
        } else if (c.status != 0) {
            EXPECT_TRUE(faulty.body.contains("<html>")) << c.kind << ": an error page";
        }
        // The same range again, now without a fault, must be answered normally.
        const FileAnswer after = fetchRange(bookPath(kBook), c.range);
        EXPECT_EQ(after.status, 206) << c.kind << ": the next request is served";
    }
    const QVariantList log = fileRequests();
    // Seven kinds with two requests each make 14 entries. Even indexes hold the faulty requests
    // and odd ones the normal requests that followed.
    ASSERT_EQ(log.size(), 2 * qsizetype(std::size(cases)));
    EXPECT_EQ(log[0].toMap().value(QStringLiteral("fault")).toString(), u"wrong_range");
    EXPECT_EQ(log[1].toMap().value(QStringLiteral("fault")).toString(), QString());
}

TEST_F(ContentRoutesTest, FaultsKeepToTheirFileTheirOffsetOrTheProbe) {
    server().setBookContent(kBook, kSize);
    server().setBookContent(kBook + 1, kSize);
    const QByteArray probe = "bytes=0-0";
    // A fault that does not match a request stays queued. The probe and the range from 0 pass it
    // by, and the range starting at 500 is the one that takes it.
    ASSERT_TRUE(
        server().queueContentFault(ContentFault(QStringLiteral("server_error")).startingAt(500)));
    EXPECT_EQ(fetchRange(bookPath(kBook), probe).status, 206) << "not the probe";
    EXPECT_EQ(fetchRange(bookPath(kBook), "bytes=0-499").status, 206) << "starts before 500";
    EXPECT_EQ(fetchRange(bookPath(kBook), "bytes=500-999").status, 500);

    // The range 0-9 is no probe and does not use up a turn. The two probes that follow do,
    // although they ask for different files, so the third probe sees the real total of 1000 again.
    ASSERT_TRUE(server().queueContentFault(
        ContentFault(QStringLiteral("unknown_total")).repeated(2).probeOnly()));
    EXPECT_EQ(fetchRange(bookPath(kBook), "bytes=0-9").contentRange, QByteArray("bytes 0-9/1000"));
    EXPECT_EQ(fetchRange(bookPath(kBook), probe).contentRange, QByteArray("bytes 0-0/*"));
    EXPECT_EQ(fetchRange(bookPath(kBook + 1), probe).contentRange, QByteArray("bytes 0-0/*"))
        << "twice, any file";
    EXPECT_EQ(fetchRange(bookPath(kBook), probe).contentRange, QByteArray("bytes 0-0/1000"));

    // The key "book/7002" is kBook + 1. The request for kBook must pass without using the fault
    // up.
    ASSERT_TRUE(server().queueContentFault(
        ContentFault(QStringLiteral("not_found")).forContent(QStringLiteral("book/7002"))));
    EXPECT_EQ(fetchRange(bookPath(kBook), probe).status, 206) << "another file";
    EXPECT_EQ(fetchRange(bookPath(kBook + 1), probe).status, 404);

    // Five repeats are queued and none may remain after the clearing, so a single normal answer is
    // enough to show it.
    ASSERT_TRUE(server().queueContentFault(ContentFault(QStringLiteral("not_found")).repeated(5)));
    ASSERT_TRUE(server().clearContentFaults());
    EXPECT_EQ(fetchRange(bookPath(kBook), probe).status, 206) << "cleared";
}

TEST_F(ContentRoutesTest, ARedirectFaultSendsTheClientElsewhere) {
    server().setBookContent(kBook, kSize);
    const QString elsewhere = QStringLiteral("http://127.0.0.1:1/content/books/7001");
    ASSERT_TRUE(server().queueContentFault(ContentFault(QStringLiteral("redirect")).to(elsewhere)));
    // httplib does not follow redirects unless told to, so the 302 and its Location can be read
    // here and nothing has to listen at the other address.
    const FileAnswer answer = fetchRange(bookPath(kBook), "bytes=0-0");
    EXPECT_EQ(answer.status, 302);
    EXPECT_EQ(answer.location, elsewhere.toLatin1());
    EXPECT_EQ(hookCode(QStringLiteral("/content/faults"), {{"kind", "redirect"}}), u"1")
        << "a redirect needs its location";
}

TEST_F(ContentRoutesTest, FaultHooksRefuseWhatTheyCannotApply) {
    // One broken rule per row: an unknown kind, no kind, zero repeats, a book and a document at
    // once, and a negative start.
    const Fields bad[] = {
        {{"kind", "teapot"}},
        {},
        {{"kind", "drop"}, {"times", "0"}},
        {{"kind", "drop"}, {"book_id", "1"}, {"document_id", "2"}},
        {{"kind", "drop"}, {"from", "-3"}},
    };
    for (const Fields& fields : bad) {
        EXPECT_EQ(hookCode(QStringLiteral("/content/faults"), fields), u"1");
    }
    // A file needs exactly one owner, so neither id and both ids are refused alike. The size may
    // not be negative and the seed has to be a number.
    const Fields badFiles[] = {
        {{"size", "10"}},
        {{"book_id", "1"}, {"document_id", "1"}, {"size", "10"}},
        {{"book_id", "1"}, {"size", "-1"}},
        {{"book_id", "1"}, {"size", "10"}, {"seed", "x"}},
    };
    for (const Fields& fields : badFiles) {
        EXPECT_EQ(hookCode(QStringLiteral("/content/file"), fields), u"1");
    }
}

TEST_F(ContentRoutesTest, AStalledAnswerWaitsForTheReleaseWhileOthersAreServed) {
    const ContentFile file = server().setBookContent(kBook, kSize);
    ASSERT_TRUE(server().queueContentFault(
        ContentFault(QStringLiteral("stall")).startingAt(500).after(100)));
    // The request blocks until the release, so it needs a thread of its own. With a deferred
    // launch it would not start before get() and nothing would ever be held.
    auto stalled =
        std::async(std::launch::async, [] { return fetchRange(bookPath(kBook), "bytes=500-999"); });
    // Without this wait the checks below could run before the first request has reached the
    // server, and there would be nothing to release.
    ASSERT_TRUE(waitForHeld(1));
    const FileAnswer beside = fetchRange(bookPath(kBook), "bytes=0-499");
    EXPECT_EQ(beside.body, file.bytes(0, 500)) << "served while the other is held";
    // A timeout after zero seconds only asks whether the request is still running, without waiting
    // for it.
    EXPECT_EQ(stalled.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    // The hook answers how many requests it let go, and here that is the one stalled above.
    EXPECT_EQ(server().releaseHeld(), 1);
    const FileAnswer released = stalled.get();
    EXPECT_EQ(released.status, 206);
    // All 500 bytes must have arrived in order, so the pause may neither lose nor repeat any.
    EXPECT_EQ(released.body, file.bytes(500, 500)) << "the rest follows the release";
}

// One request with both headers and one with none, read back from the log in the order they were
// sent.
TEST_F(ContentRoutesTest, TheLogKeepsRangeAndIfRange) {
    const ContentFile file = server().setBookContent(kBook, kSize);
    fetch(bookPath(kBook), {{"Range", "bytes=3-4"}, {"If-Range", file.etag}});
    fetch(bookPath(kBook));
    const QVariantList log = fileRequests();
    ASSERT_EQ(log.size(), 2);
    const QVariantMap ranged = log[0].toMap();
    EXPECT_EQ(ranged.value(QStringLiteral("path")).toString(), u"/content/books/7001");
    EXPECT_EQ(ranged.value(QStringLiteral("content")).toString(), u"book/7001");
    EXPECT_EQ(ranged.value(QStringLiteral("range")).toString(), u"bytes=3-4");
    EXPECT_EQ(ranged.value(QStringLiteral("ifRange")).toByteArray(), file.etag);
    EXPECT_EQ(ranged.value(QStringLiteral("status")).toInt(), 206);
    EXPECT_EQ(ranged.value(QStringLiteral("contentRange")).toString(), u"bytes 3-4/1000");
    const QVariantMap whole = log[1].toMap();
    // A header that was not sent reads as an empty string in the log.
    EXPECT_EQ(whole.value(QStringLiteral("range")).toString(), QString());
    EXPECT_EQ(whole.value(QStringLiteral("status")).toInt(), 200);
}

TEST_F(ContentRoutesTest, GetContentNamesTheFileRouteOfABookThatHasAFile) {
    server().setBookContent(kBook, kSize);
    // The slash at the end is removed because the paths appended below bring their own.
    const QString origin = server().httpUrl().toString(QUrl::StripTrailingSlash);
    // The book id alone decides the address: the order and the user may be empty, and the id may
    // come as a string or as a number. A book without a file is no error and gives code 0 with no
    // address, while a missing or malformed id gives code 1.
    const struct {
        const char* what;
        QString body;
        QString code;
        QString address; // empty: none
    } cases[] = {
        {"a generated file",
         QStringLiteral(
             R"({"userId":"abc","ebookId":"7001","orderId":"7001","uuid":"device-1" ,"isBorrow":"true","isTob":"false"})"),
         QStringLiteral("0"), origin + QStringLiteral("/content/books/7001")},
        {"an empty order, as for a book not bought",
         QStringLiteral(
             R"({"userId":"abc","ebookId":"7001","orderId":"","uuid":"device-1" ,"isTob":"false"})"),
         QStringLiteral("0"), origin + QStringLiteral("/content/books/7001")},
        {"a visitor's download, with no user",
         QStringLiteral(
             R"({"userId":"","ebookId":"7001","orderId":"20160000001","uuid":"device-1","isTob":"false"})"),
         QStringLiteral("0"), origin + QStringLiteral("/content/books/7001")},
        {"a catalogue EPUB", QStringLiteral(R"({"userId":"abc","ebookId":1})"), QStringLiteral("0"),
         origin + QStringLiteral("/content/books/1")},
        {"a book without a file",
         QStringLiteral(R"({"userId":"abc","ebookId":"999999"})"),
         QStringLiteral("0"),
         {}},
        {"no book id", QStringLiteral(R"({"userId":"abc"})"), QStringLiteral("1"), {}},
        {"a book id that is no number",
         QStringLiteral(R"({"ebookId":"x1"})"),
         QStringLiteral("1"),
         {}},
    };
    for (const auto& c : cases) {
        const Answer answer = getContent(c.body, fiveDeviceFields());
        EXPECT_EQ(answer.code(), c.code) << c.what;
        // A missing address reads as an empty string, which equals the empty expectation in the
        // table.
        EXPECT_EQ(answer.json.value(QStringLiteral("ebookAddress")).toString(), c.address)
            << c.what;
    }
    const FileAnswer epub = fetch(bookPath(1));
    EXPECT_EQ(epub.status, 200);
    // An EPUB is a ZIP archive, and these four bytes are the signature of its first entry.
    EXPECT_TRUE(epub.body.startsWith("PK\x03\x04")) << "the catalogue's EPUB";
    EXPECT_EQ(fetchRange(bookPath(1), "bytes=0-3").body, epub.body.left(4));

    // A device parameter that comes is still checked.
    Fields tooLong = fiveDeviceFields();
    // Fewer parameters are accepted, but one that is sent must still be valid, and 300 characters
    // are too many for this one.
    tooLong.append({QStringLiteral("model"), QString(300, u'x')});
    EXPECT_EQ(getContent(QStringLiteral(R"({"ebookId":"7001"})"), tooLong).code(), u"1");
    // Other gateway functions still want all ten.
    EXPECT_EQ(getFunction(QStringLiteral("switchInfos"), fiveDeviceFields()).code(), u"1");
}

TEST_F(ContentRoutesTest, WriteLogIsAnsweredAndLogged) {
    Fields fields = fiveDeviceFields();
    fields.append({QStringLiteral("body"),
                   QStringLiteral(R"({"userId":"abc","ebookId":"1234","uuid":"device-1"})")});
    const Answer answer = get("/rights/client.action?functionId=writeLog&" + encodeForm(fields));
    EXPECT_EQ(answer.code(), u"0");
    const QVariantList log = server().requestLog();
    // Counts the whole log and not only file requests, so the log has to be empty when the test
    // starts.
    ASSERT_EQ(log.size(), 1);
    const QVariantMap entry = log[0].toMap();
    EXPECT_EQ(entry.value(QStringLiteral("functionId")).toString(), u"writeLog");
    EXPECT_EQ(entry.value(QStringLiteral("service")).toString(), u"rights");
    // The body was sent as one encoded JSON string, and the log holds it parsed, so its fields can
    // be read by name.
    EXPECT_EQ(
        entry.value(QStringLiteral("body")).toMap().value(QStringLiteral("ebookId")).toString(),
        u"1234");
}

// The download names its document by id and carries the user name in the query. The name has
// characters that would break the query unescaped: "&" would start a new field and "#" would end
// the query.
TEST_F(ContentRoutesTest, DocumentsAreServedByIdWithTheUserNameAsSent) {
    const ContentFile file = server().setDocumentContent(55, kSize);
    ASSERT_EQ(file.key, QStringLiteral("document/55"));
    // The name as the app escapes it: "a&b#c".
    const QByteArray path =
        "/community/user_document_files/download?qv_user_name=a%26b%23c&document_id=55&uuid=d";
    const FileAnswer answer = fetchRange(path, "bytes=10-19");
    EXPECT_EQ(answer.status, 206);
    EXPECT_EQ(answer.body, file.bytes(10, 10));
    const QVariantList log = fileRequests();
    ASSERT_EQ(log.size(), 1);
    // The log holds the decoded name, so %26 and %23 must come back as "&" and "#".
    EXPECT_EQ(log[0]
                  .toMap()
                  .value(QStringLiteral("fields"))
                  .toMap()
                  .value(QStringLiteral("qv_user_name"))
                  .toString(),
              u"a&b#c");

    // A complete request for a document without a file gives 404. A missing parameter or a
    // negative id gives 400, even for document 55, which has a file.
    const struct {
        const char* query;
        int status;
    } cases[] = {
        {"qv_user_name=abc&document_id=56", 404},
        {"qv_user_name=abc", 400},
        {"document_id=55", 400},
        {"qv_user_name=abc&document_id=-55", 400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fetch(QByteArray("/community/user_document_files/download?") + c.query).status,
                  c.status)
            << c.query;
    }
}

} // namespace
} // namespace storeservertest
