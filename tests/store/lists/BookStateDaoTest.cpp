// The book-state request against the store server's "/books/status": the form it posts, the
// four answers of the seeded marks and of a reader's order, replies that overwrite or lack keys,
// failures that keep the answers and report "code" and "messgae", and a book without a store id,
// which sends nothing.

#include "tests/store/StoreTestSupport.h"

#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/store/BookStateDao.h"

#include <QtCore/QJsonDocument>

namespace bookstatetest {

using storetest::Reports;

// Stands in for the app's account. Tests install it through logIn, and since isLoggedIn answers
// true whatever the pin is, a test that needs a logged-out reader can't use it as it stands.
struct Reader : UserPinProvider {
    explicit Reader(QString pin)
        : pin(std::move(pin)) {}
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return true; }
    QString pin;
};

// Lets replies that were (wrongly) still on their way arrive.
void lingerFor(int ms) {
    // The condition is never met, so the wait runs its full length. That is what a test needs to
    // show that nothing arrives: there is no event to wait for, only time to let pass.
    testsupport::waitUntil([] { return false; }, ms);
}

// The four answers expected together. orderID has to tell "no order" (null) from an order with an
// empty id, so cases without an order use QString() and not an empty literal.
struct State {
    bool wished;
    qint64 rating;
    bool bought;
    QString orderID; // null: none
};

void expectState(const BookStateDao& dao, const State& state) {
    EXPECT_EQ(dao.isWished(), state.wished);
    EXPECT_EQ(dao.mineRating(), state.rating);
    EXPECT_EQ(dao.isAlreadyBuy(), state.bought);
    EXPECT_EQ(dao.orderID(), state.orderID);
    // QString compares a null and an empty string as equal, so the line above would accept ""
    // where no order is expected. This line tells the two apart.
    EXPECT_EQ(dao.orderID().isNull(), state.orderID.isNull());
}

// Ties the DAO, the test server and the recorded reports together. A test logs in, may queue one
// special reply, then calls ask, which sends the request and returns the report it led to.
class BookStateDaoTest : public storetest::StoreServerTest {
protected:
    // The provider is installed statically and would outlive the fixture, so it is taken out here,
    // or the next test would start with this test's reader.
    void TearDown() override {
        UserPinProvider::install(nullptr);
        storetest::StoreServerTest::TearDown();
    }
    // The same pin goes to signIn and to the app's provider, so both sides speak of one reader.
    // Changing only one would separate the request's user from the marks and orders the test
    // expects.
    void logIn(const QString& pin) {
        signIn(pin);
        UserPinProvider::install(std::make_shared<Reader>(pin));
    }
    // The next "/books/status" answers `reply` as its JSON text.
    void answerOnce(const QVariantMap& reply) {
        // The path limits the prepared reply to this resource. A failing ASSERT in this helper
        // leaves only the helper, not the test that called it; the same holds for faultOnce.
        ASSERT_TRUE(server_.queueFault(
            {{QStringLiteral("path"), QString::fromLatin1(BookStateDao::kResource)},
             {QStringLiteral("kind"), QStringLiteral("body")},
             {QStringLiteral("body"), QString::fromUtf8(QJsonDocument::fromVariant(reply).toJson(
                                          QJsonDocument::Compact))}}));
    }
    void faultOnce(const testsupport::StoreServer::Fields& fault) {
        // The path is put in front here, so the fault tables below name only the kind of fault and
        // its details.
        testsupport::StoreServer::Fields fields{
            {QStringLiteral("path"), QString::fromLatin1(BookStateDao::kResource)}};
        fields.append(fault);
        ASSERT_TRUE(server_.queueFault(fields));
    }
    // Asks and waits for the report.
    const Reports::Report& ask(BookStateDao& dao) {
        // Reports pile up in owner_ over a whole test, so the wait is for one more than there
        // were. With 2 already recorded it waits for the third; waiting for a fixed 1 would return
        // at once with an old report.
        const std::size_t before = owner_.reports.size();
        dao.requestBookState();
        // Checked before the wait: loading has to begin within requestBookState itself, not when
        // the reply comes.
        EXPECT_TRUE(dao.loadingData());
        EXPECT_TRUE(owner_.waitFor(before + 1));
        EXPECT_FALSE(dao.loadingData());
        // The reference points into owner_.reports, so read it before the next ask adds another
        // report.
        return owner_.reports.back();
    }
    // The "/books/status" calls the server saw.
    QList<QVariantMap> statusCalls() {
        QList<QVariantMap> found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap call = entry.toMap();
            // Only the end of the logged path is compared, so whatever the server's address puts
            // before the resource doesn't matter.
            if (call.value(QStringLiteral("path"))
                    .toString()
                    .endsWith(QLatin1String(BookStateDao::kResource))) {
                found << call;
            }
        }
        return found;
    }

    // The DAOs get a plain pointer to this object. As a fixture member it outlives the DAOs, which
    // are locals of the test bodies.
    Reports owner_;
};

TEST_F(BookStateDaoTest, TheSeededMarksAndAnOrderOfTheReader) {
    logIn(QStringLiteral("zozuru"));
    // The order is added before book 6 is asked about. Its number is chosen by the server, so the
    // expected order id is built from the returned value and not written out.
    testsupport::StoreServer::Order bought;
    bought.userName = QStringLiteral("zozuru");
    bought.bookId = 6;
    const qint64 order = server_.addOrder(bought);
    ASSERT_GT(order, 0);
    const struct {
        qint64 bookId;
        State state;
    } cases[] = {
        {5, {true, 0, false, QString()}},
        {6, {true, 5, true, QString::number(order)}},
        {1, {false, 4, false, QString()}},
        {9, {false, 0, false, QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bookId);
        BookStateDao dao(c.bookId);
        dao.setDelegate(&owner_);
        const Reports::Report& report = ask(dao);
        EXPECT_TRUE(report.success);
        EXPECT_EQ(report.dao, &dao);
        EXPECT_TRUE(report.userInfo.isEmpty());
        expectState(dao, c.state);
    }
    // A POST of the book id as a form field, as the reader, marked as needing a login.
    const QList<QVariantMap> sent = statusCalls();
    // One request per case. This has to be an ASSERT because front() below needs an entry; the
    // cases run one after another, so the first entry is the one for book 5.
    ASSERT_EQ(sent.size(), 4);
    const QVariantMap fields = sent.front().value(QStringLiteral("fields")).toMap();
    EXPECT_EQ(sent.front().value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(fields.value(QStringLiteral("book_id")).toString(), QStringLiteral("5"));
    EXPECT_EQ(fields.value(QStringLiteral("qv_user_name")).toString(), QStringLiteral("zozuru"));
}

TEST_F(BookStateDaoTest, EachReplyOverwritesTheAnswersAndMissingKeysReadAsNothing) {
    logIn(QStringLiteral("zozuru"));
    // One object goes through all the cases, so their order matters. After "everything" leaves
    // rating 4 and order 8800123, the reply without buy_info must bring bought back to false and
    // the order id back to null; a fresh object per case would hide a value left over.
    BookStateDao dao(7);
    dao.setDelegate(&owner_);
    const QVariantMap bought{{QStringLiteral("is_already_buy"), true},
                             {QStringLiteral("order_id"), QStringLiteral("8800123")}};
    const struct {
        const char* name;
        QVariantMap reply;
        State state;
    } cases[] = {
        {"everything",
         {{QStringLiteral("code"), 0},
          {QStringLiteral("wish_status"), true},
          {QStringLiteral("rating"), 4},
          {QStringLiteral("buy_info"), bought}},
         {true, 4, true, QStringLiteral("8800123")}},
        {"no buy_info",
         {{QStringLiteral("wish_status"), true}, {QStringLiteral("rating"), 3}},
         {true, 3, false, QString()}},
        {"a numeric order id",
         {{QStringLiteral("buy_info"), QVariantMap{{QStringLiteral("is_already_buy"), true},
                                                   {QStringLiteral("order_id"), 42}}}},
         {false, 0, true, QStringLiteral("42")}},
        {"nulls and a buy_info that is no dictionary",
         {{QStringLiteral("wish_status"), QVariant::fromValue(nullptr)},
          {QStringLiteral("rating"), QVariant::fromValue(nullptr)},
          {QStringLiteral("buy_info"), QStringLiteral("yes")}},
         {false, 0, false, QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerOnce(c.reply);
        // Only the first reply carries a "code". The others must count as successes too, so a
        // reply without that key is not a failure.
        EXPECT_TRUE(ask(dao).success);
        expectState(dao, c.state);
    }
    EXPECT_TRUE(dao.request()->isNeedLogin());
}

TEST_F(BookStateDaoTest, FailuresReportCodeAndMessageAndKeepTheAnswers) {
    logIn(QStringLiteral("zozuru"));
    BookStateDao dao(6);
    dao.setDelegate(&owner_);
    // A good reply first gives the object answers worth keeping. Were they still at false and 0, a
    // failure that cleared them would go unnoticed.
    ASSERT_TRUE(ask(dao).success);
    // Unlike in the first test no order is added here, so book 6 is wished and rated 5 but not
    // bought.
    const State seeded{true, 5, false, QString()};
    expectState(dao, seeded);
    const struct {
        const char* name;
        testsupport::StoreServer::Fields fault;
        quint64 code;
        const char* message;
    } cases[] = {
        {"a reply code",
         {{QStringLiteral("kind"), QStringLiteral("code")},
          {QStringLiteral("code"), QStringLiteral("51")},
          {QStringLiteral("message"), QStringLiteral("书籍不存在")}},
         51,
         "书籍不存在"},
        {"an HTTP status",
         {{QStringLiteral("kind"), QStringLiteral("status")},
          {QStringLiteral("status"), QStringLiteral("503")}},
         quint64(RXRequest::kServerErrorCode),
         RXRequest::kServerErrorText},
        {"a reply that is no JSON",
         {{QStringLiteral("kind"), QStringLiteral("nonjson")}},
         quint64(RXRequest::kServerErrorCode),
         RXRequest::kServerErrorText},
        // The HTTP client sends a request again when a kept connection closes before the reply,
        // so every attempt is dropped (the last case: the drops left over go nowhere).
        {"a dropped connection",
         {{QStringLiteral("kind"), QStringLiteral("drop")},
          {QStringLiteral("times"), QStringLiteral("8")}},
         quint64(RXRequest::kConnectionFailureCode),
         RXRequest::kConnectionFailureText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        faultOnce(c.fault);
        const Reports::Report& report = ask(dao);
        EXPECT_FALSE(report.success);
        EXPECT_EQ(report.dao, &dao);
        EXPECT_EQ(report.userInfo.size(), 2);
        const QVariant code = report.userInfo.value(QString::fromLatin1(BookStateDao::kCodeKey));
        // The stored type is checked as well as the number, since toULongLong would also convert
        // an int or a string and hide a change of type.
        EXPECT_EQ(code.typeId(), QMetaType::ULongLong);
        EXPECT_EQ(code.toULongLong(), c.code);
        EXPECT_EQ(report.userInfo.value(QString::fromLatin1(BookStateDao::kMessageKey)).toString(),
                  QString::fromUtf8(c.message));
        expectState(dao, seeded);
    }
}

TEST_F(BookStateDaoTest, ABookWithoutAStoreIdSendsAndReportsNothing) {
    logIn(QStringLiteral("zozuru"));
    // Zero and a negative number stand for the two kinds of id that are refused, so the check must
    // be for ids above 0, not merely for ids other than 0.
    for (const qint64 bookId : {qint64(0), qint64(-3)}) {
        SCOPED_TRACE(bookId);
        BookStateDao dao(bookId);
        dao.setDelegate(&owner_);
        dao.requestBookState();
        EXPECT_FALSE(dao.loadingData()) << "nothing runs, so nothing is loading";
        lingerFor(500);
        EXPECT_TRUE(owner_.reports.empty());
    }
    EXPECT_TRUE(statusCalls().isEmpty());
}

TEST_F(BookStateDaoTest, AnObjectThatWentHearsNoReply) {
    logIn(QStringLiteral("zozuru"));
    auto dao = std::make_unique<BookStateDao>(5);
    dao->setDelegate(&owner_);
    dao->requestBookState();
    // The object goes while its request is under way, before the test waits for anything. owner_
    // is still alive, so a report sent after this point would be recorded and fail the check
    // below.
    dao.reset();
    lingerFor(500);
    EXPECT_TRUE(owner_.reports.empty());
}

} // namespace bookstatetest
