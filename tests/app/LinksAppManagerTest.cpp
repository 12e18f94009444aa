// Links of the app's own scheme in the app manager: which links are accepted, what the link
// context holds, and what a "communication" link does (tab switches, a partner's books, a book's
// detail page through the push router).

#include "src/app/AppManager.h"
#include "src/data/BookModel.h"

#include "tests/app/LinkTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

namespace linksappmanagertest {

namespace {

using linktest::PostedNames;
using linktest::RoutingServices;

// The notifications a link's launching may post.
struct LaunchingNotifications : PostedNames {
    // All four names share one recorder, which keeps their order relative to each other. The login
    // request can so be shown to come before the shelf, and an unexpected switch appears as an
    // extra entry.
    LaunchingNotifications()
        : PostedNames({"RXWillOpenBookStoreNotification_", "RXWillOpenMineNotification_",
                       "RXWillOpenBookShelfNotification_", "QVMsgUserNeedLogin"}) {}
};

// A link of the app's scheme: the function, then the one parameter written as the partner apps
// write it (single quotes) and percent-escaped as a link requires.
QUrl link(const QString& function, const QString& json = {}) {
    QString text = QStringLiteral("zurozad.oruzoza://") + function;
    // Tests for null and not for empty: without a second argument the link has no query at all,
    // while an empty text would still add "?params=".
    if (!json.isNull()) {
        // The encoded text is plain ASCII, so the conversion from Latin-1 loses nothing. For
        // example {'type':'21'} becomes %7B%27type%27%3A%2721%27%7D.
        text += QStringLiteral("?params=") + QString::fromLatin1(QUrl::toPercentEncoding(json));
    }
    // Strict parsing does not repair a malformed text, so a mistake in a case cannot turn silently
    // into a different link.
    return QUrl(text, QUrl::StrictMode);
}

// Works on a manager of its own instead of the shared one. Cases follow the order the manager
// needs: handleOpenURL fills the context from the link, then handleLaunching acts on what the
// context holds.
class LinksAppManagerTest : public ::testing::Test {
protected:
    // Has to be declared before manager, since members are initialised in this order and the
    // manager is built from it.
    std::shared_ptr<RoutingServices> services = std::make_shared<RoutingServices>();
    AppManager manager{services};
};

TEST_F(LinksAppManagerTest, LinksOfTwentyToAThousandCharactersAreAccepted) {
    const QString start = QStringLiteral("zurozad.oruzoza://");
    // The prefix has 18 characters. With two more the link reaches the lower limit of 20, and 18 +
    // 3 + 979 makes the upper limit of 1000; both limits are accepted, while 19 and 1001 are not.
    const struct {
        QString text;
        bool accepted;
    } cases[] = {
        {start + QStringLiteral("a"), false},                                   // 19 characters
        {start + QStringLiteral("ab"), true},                                   // 20
        {start + QStringLiteral("ab/") + QString(979, QLatin1Char('x')), true}, // 1000
        {start + QStringLiteral("ab/") + QString(980, QLatin1Char('x')), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        // Planted before each link to show that a refused link empties the context as well.
        manager.handleOpenURLContext().insert(QStringLiteral("stale"), 1);
        EXPECT_EQ(manager.handleOpenURL(QUrl(c.text)), c.accepted);
        EXPECT_FALSE(manager.handleOpenURLContext().contains(QStringLiteral("stale")))
            << "the context is emptied first, always";
        // A refused link leaves no function id, so a later handleLaunching finds no function to
        // act on.
        EXPECT_EQ(manager.handleOpenURLContext().contains(AppManager::kFunctionIDKey), c.accepted);
    }
    ASSERT_TRUE(manager.handleOpenURL(QUrl(start + QStringLiteral("ab"))));
    EXPECT_EQ(manager.handleOpenURLContext().value(AppManager::kFunctionIDKey),
              QStringLiteral("ab"));
    // An empty address is too short as well and is refused like the others.
    EXPECT_FALSE(manager.handleOpenURL(QUrl()));
}

TEST_F(LinksAppManagerTest, ACommunicationLinkOfTypeTwentyOneSwitchesToTheStore) {
    LaunchingNotifications posted;
    ASSERT_TRUE(manager.handleOpenURL(
        link(QStringLiteral("communication"), QStringLiteral("{'type':'21'}"))));
    // Compared as a whole: the members of the JSON object lie next to the function id, with
    // nothing else added. The quoted type stays text here.
    EXPECT_EQ(manager.handleOpenURLContext(),
              (QVariantMap{{AppManager::kFunctionIDKey, QStringLiteral("communication")},
                           {QStringLiteral("type"), QStringLiteral("21")}}));
    manager.handleLaunching();
    EXPECT_EQ(posted.posted, QStringList{"RXWillOpenBookStoreNotification_"});
}

// The type may be a number (26) or text ('28'). An unknown type does nothing, and neither does 21
// under another function, although it opens the store in a communication link.
TEST_F(LinksAppManagerTest, EachTypeActsOnlyForCommunicationLinks) {
    const struct {
        const char* function;
        const char* json;
        QStringList posted;
    } cases[] = {
        {"communication", "{'type':26}", {"RXWillOpenMineNotification_"}},
        {"communication", "{'type':'28'}", {"RXWillOpenBookShelfNotification_"}},
        {"communication", "{'type':99}", {}},
        {"communication", nullptr, {}}, // no parameter: the missing type does nothing
        {"loginFromSafari", "{'type':21}", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        LaunchingNotifications posted;
        // A null json is passed on as a null QString, so link() leaves the parameter out.
        ASSERT_TRUE(manager.handleOpenURL(
            link(QLatin1String(c.function), c.json ? QLatin1String(c.json) : QString())));
        manager.handleLaunching();
        EXPECT_EQ(posted.posted, c.posted);
    }
}

TEST_F(LinksAppManagerTest, AParameterThatIsNoJsonObjectMergesNothing) {
    // In order: an object that breaks off, an array, a bare number, and an object whose key has no
    // quotes. Each link is still accepted, with only its function id in the context.
    const char* values[] = {"{'type':", "['type',21]", "21", "{type:21}"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(
            manager.handleOpenURL(link(QStringLiteral("communication"), QLatin1String(value))));
        EXPECT_EQ(manager.handleOpenURLContext(),
                  (QVariantMap{{AppManager::kFunctionIDKey, QStringLiteral("communication")}}));
    }
    // "+" stands for a space; values keep their escaped characters once decoded.
    ASSERT_TRUE(manager.handleOpenURL(QUrl(QStringLiteral(
        "zurozad.oruzoza://communication?p=%7B%27title%27%3A%27a+b%E4%B9%A6%2B%27%7D"))));
    // The plain "+" in a+b becomes a space while %2B stays a plus sign. So "+" has to be replaced
    // before the escapes are decoded; the other way round, both would end up as spaces. The
    // parameter is called p here and is read all the same.
    EXPECT_EQ(manager.handleOpenURLContext().value(QStringLiteral("title")),
              QString::fromUtf8("a b书+"));
}

TEST_F(LinksAppManagerTest, PartnerBooksOfAnotherUserAskForLoginAndStillOpenTheShelf) {
    // The current user is alice, who owns the first book in both rows, so only the owner of the
    // second book makes the difference. The ids are given once as a number and once as text.
    const struct {
        const char* lastUser;
        QStringList posted;
    } cases[] = {
        {"bob", {"QVMsgUserNeedLogin", "RXWillOpenBookShelfNotification_"}},
        {"alice", {"RXWillOpenBookShelfNotification_"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastUser);
        LaunchingNotifications posted;
        ASSERT_TRUE(manager.handleOpenURL(
            link(QStringLiteral("communication"),
                 QStringLiteral("{'type':32,'bookList':[{'bookId':1,'userName':'alice'},"
                                "{'bookId':'2','userName':'%1'}]}")
                     .arg(QLatin1String(c.lastUser)))));
        manager.handleLaunching();
        // The order counts: the login request is posted first, and the shelf is opened without
        // waiting for its outcome.
        EXPECT_EQ(posted.posted, c.posted);
        // Still two in the second pass, so a new list replaces the books of the link before
        // instead of being added to them.
        ASSERT_EQ(manager.partnerNeedDownloadBooks().size(), 2u);
        EXPECT_EQ(manager.partnerNeedDownloadBooks().back()->bookID(), 2);
        EXPECT_EQ(manager.partnerNeedDownloadBooks().back()->userPin(), QLatin1String(c.lastUser));
    }

    // An empty list does nothing and keeps the books handed over before.
    LaunchingNotifications posted;
    ASSERT_TRUE(manager.handleOpenURL(
        link(QStringLiteral("communication"), QStringLiteral("{'type':32,'bookList':[]}"))));
    manager.handleLaunching();
    // The type alone is not enough to open the shelf; the link has to bring at least one book.
    EXPECT_TRUE(posted.posted.isEmpty());
    EXPECT_EQ(manager.partnerNeedDownloadBooks().size(), 2u);
}

TEST_F(LinksAppManagerTest, TypeOneHundredRoutesTheDetailPageOfTheLastBook) {
    ASSERT_TRUE(manager.handleOpenURL(
        link(QStringLiteral("communication"),
             QStringLiteral("{'type':100,'bookList':[{'bookId':11},{'bookId':12},"
                            "{'bookId':30012}]}"))));
    manager.handleLaunching();
    // Asserted before front() is called, which needs a list that is not empty.
    ASSERT_EQ(services->routed.size(), 1);
    const QVariantMap payload = services->routed.front().toMap();
    EXPECT_EQ(payload.value(QStringLiteral("aps")).toMap(),
              (QVariantMap{{QStringLiteral("alert"), QStringLiteral("bookid")}}));
    EXPECT_EQ(payload.value(QStringLiteral("lx")).toInt(), 0);
    EXPECT_EQ(payload.value(QStringLiteral("area")).toInt(), 0);
    // Of the ids 11, 12 and 30012 only the last is routed, and it travels as text.
    EXPECT_EQ(payload.value(QStringLiteral("source")), QStringLiteral("30012"));

    // Without books nothing is routed.
    ASSERT_TRUE(manager.handleOpenURL(
        link(QStringLiteral("communication"), QStringLiteral("{'type':100,'bookList':null}"))));
    manager.handleLaunching();
    // The list is not cleared in between, so the count of 1 is the payload from the first link.
    EXPECT_EQ(services->routed.size(), 1);
}

TEST_F(LinksAppManagerTest, PartnerEntriesBecomeBookModels) {
    QVariantList list;
    // One entry for each download type from 0 to 5. The ids run from 40 to 45 and the format
    // alternates, so a model that ends up in the wrong place is noticed.
    for (int dlType = 0; dlType <= 5; ++dlType) {
        list.append(QVariantMap{
            {QStringLiteral("bookId"), 40 + dlType},
            {QStringLiteral("bookName"), QStringLiteral("Title")},
            {QStringLiteral("author"), QStringLiteral("Writer")},
            {QStringLiteral("picUrl"), QStringLiteral("http://p/s.png")},
            {QStringLiteral("bigPicUrl"), QStringLiteral("http://p/b.png")},
            {QStringLiteral("userName"), QStringLiteral("carol")},
            {QStringLiteral("orderId"), QStringLiteral("order-7")},
            {QStringLiteral("format"), QString::fromLatin1(dlType % 2 ? "pdf" : "epub")},
            {QStringLiteral("dlType"), dlType}});
    }
    const auto books = AppManager::booksFromPartnerList(list);
    ASSERT_EQ(books.size(), 6u);
    // Types 2 and 3 replace the partner's order id with the book's own id, 40 + 2 and 40 + 3; the
    // others keep "order-7". Types 0 and 5 leave the source unset.
    const struct {
        qint32 source;
        bool bought;
        bool storeBorrowed;
        const char* orderID;
    } expected[] = {
        {BookModel::SourceNotSet, false, false, "order-7"},
        {BookModel::SourceBought, true, false, "order-7"},
        {BookModel::SourceSubscription, false, false, "42"},
        {BookModel::SourceStoreBorrow, false, true, "43"},
        {BookModel::SourceTrial, false, false, "order-7"},
        {BookModel::SourceNotSet, false, false, "order-7"},
    };
    for (size_t i = 0; i < books.size(); ++i) {
        SCOPED_TRACE(i);
        const BookModel& book = *books[i];
        EXPECT_EQ(book.bookID(), qint64(40 + i));
        EXPECT_EQ(book.title(), QStringLiteral("Title"));
        EXPECT_EQ(book.author(), QStringLiteral("Writer"));
        EXPECT_EQ(book.coverURL(), QStringLiteral("http://p/s.png"));
        EXPECT_EQ(book.largeCoverURL(), QStringLiteral("http://p/b.png"));
        EXPECT_EQ(book.userPin(), QStringLiteral("carol"));
        // Odd entries were sent as "pdf" and expect 1, even ones as "epub" and expect 2.
        EXPECT_EQ(book.bookFormat(), i % 2 ? 1 : 2);
        EXPECT_EQ(book.bookSource(), expected[i].source);
        EXPECT_EQ(book.isAlreadyBuy(), expected[i].bought);
        EXPECT_EQ(book.isAlreadyStoreBorrow(), expected[i].storeBorrowed);
        EXPECT_EQ(book.orderID(), QLatin1String(expected[i].orderID));
    }
    // A format that is no text, or an unknown one.
    const auto odd = AppManager::booksFromPartnerList(
        QVariantList{QVariantMap{{QStringLiteral("format"), 1}},
                     QVariantMap{{QStringLiteral("format"), QStringLiteral("mobi")}}});
    // Entries with an unusable format, and without any other field, still become models; their
    // format is 0.
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_EQ(odd[0]->bookFormat(), 0);
    EXPECT_EQ(odd[1]->bookFormat(), 0);
    // A value that is not a list gives no books.
    EXPECT_TRUE(AppManager::booksFromPartnerList(QStringLiteral("none")).empty());
}

} // namespace

} // namespace linksappmanagertest
