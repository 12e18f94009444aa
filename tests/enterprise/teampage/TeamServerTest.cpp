// The store server's team figures through the app's API client: each organisation's own head,
// categories and recommended column, ids a client sends changing nothing, the refusals of a
// visitor and of a reader of no running team edition, and the hooks that set the figures.

#include "tests/enterprise/teampage/TeamPageTestSupport.h"

namespace teamservertest {

using namespace teampagetest;

using TeamServer = TeamServerTest;

// Takes the nested "info" map out of a head reply. A failed call gives an empty map, whose values
// read as 0 and empty text, so the tests assert the reply first to fail with a clear cause.
QVariantMap info(const Call& reply) {
    return reply.reply ? reply.reply->value(QStringLiteral("info")).toMap() : QVariantMap();
}

// Collects one text per entry in list order. An entry without the key adds an empty string, so the
// result is as long as the list and a missing name shows up in a comparison.
QStringList names(const QVariantList& list, const char* key) {
    QStringList found;
    for (const QVariant& entry : list) {
        found << entry.toMap().value(QString::fromLatin1(key)).toString();
    }
    return found;
}

// No call here passes parameters, so the signed-in member is all that tells the server whose
// figures to send. The two rows differ in every figure, so a reply for the wrong organisation
// cannot pass.
TEST_F(TeamServer, EachOrganisationGetsItsOwnFigures) {
    struct Case {
        const char* member;
        const char* shortName;
        qint64 days;
        qint64 persons;
        qint64 books;
        int categories;
        qint64 totalBook;
        int columnBooks;
    };
    const Case cases[] = {
        {kStarMember, "星河科技", 365, 12, 1288, 4, 326, 4},
        {kPineMember, "青松出版", 730, 36, 2950, 2, 512, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        signIn(text(c.member));
        const Call head = call(kHeadFunction);
        // Stops the test on a failed call and prints the error's own text, as everything below
        // reads from the reply.
        ASSERT_TRUE(head.reply) << head.error.localizedDescription.toStdString();
        const QVariantMap figures = info(head);
        EXPECT_EQ(figures.value(QStringLiteral("shortName")).toString(), text(c.shortName));
        EXPECT_EQ(figures.value(QStringLiteral("days")).toLongLong(), c.days);
        EXPECT_EQ(figures.value(QStringLiteral("personCount")).toLongLong(), c.persons);
        EXPECT_EQ(figures.value(QStringLiteral("bookCount")).toLongLong(), c.books);
        EXPECT_FALSE(figures.value(QStringLiteral("bookCountDesc")).toString().isEmpty());
        EXPECT_TRUE(figures.value(QStringLiteral("logo")).toString().startsWith(u"https://"));

        const Call scale = call(kScaleFunction);
        ASSERT_TRUE(scale.reply);
        const QVariantList categories = scale.reply->value(QStringLiteral("scaleList")).toList();
        EXPECT_EQ(categories.size(), c.categories);
        // The shares of the categories are in hundredths and must make up the whole.
        // EXPECT_DOUBLE_EQ leaves room for the rounding that adding reals brings.
        double sum = 0;
        for (const QVariant& category : categories) {
            sum += category.toMap().value(QStringLiteral("percent")).toDouble();
        }
        EXPECT_DOUBLE_EQ(sum, 100);
        // A figure of its own, not the head's bookCount: the first organisation has 326 here
        // against 1288 there.
        EXPECT_EQ(scale.reply->value(QStringLiteral("totalBook")).toLongLong(), c.totalBook);

        // The same helper, but another route: call() picks GET on the general gateway for this
        // name and POST on the card service for the other two.
        const Call column = call(kColumnFunction);
        ASSERT_TRUE(column.reply);
        const QVariantList books = column.reply->value(QStringLiteral("bookList")).toList();
        EXPECT_EQ(books.size(), c.columnBooks);
        EXPECT_FALSE(column.reply->value(QStringLiteral("columnName")).toString().isEmpty());
        for (const QVariant& entry : books) {
            const QVariantMap book = entry.toMap();
            EXPECT_GT(book.value(QStringLiteral("ebookId")).toLongLong(), 0);
            EXPECT_FALSE(book.value(QStringLiteral("ebookName")).toString().isEmpty());
            EXPECT_TRUE(book.value(QStringLiteral("imageUrl")).toString().startsWith(u"https://"));
            // A text that does not fit the pattern gives an invalid QDateTime, so this pins the
            // exact date format the reply uses.
            EXPECT_TRUE(QDateTime::fromString(book.value(QStringLiteral("created")).toString(),
                                              QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            .isValid());
            // Unlike the categories' percent, this is a share from 0 to 1: the book's readers
            // divided by the organisation's persons, so 3 readers among 12 give 0.25. Both sides
            // are cast to double, as whole-number division would give 0.
            const double reading = book.value(QStringLiteral("readingPercent")).toDouble();
            EXPECT_DOUBLE_EQ(reading, double(book.value(QStringLiteral("reading")).toLongLong()) /
                                          double(c.persons));
            EXPECT_GE(book.value(QStringLiteral("readedPercent")).toDouble(), 0);
            EXPECT_LE(book.value(QStringLiteral("readedPercent")).toDouble(), 1);
        }
    }
}

// The replies without parameters serve as the yardstick, and the same member then asks again with
// the other organisation's ids. Were the ids obeyed, the scale would come back with the star
// organisation's 4 categories instead of 2.
TEST_F(TeamServer, IdsTheClientSendsChangeNothing) {
    signIn(text(kPineMember));
    const Call plain = call(kScaleFunction);
    const Call plainHead = call(kHeadFunction);
    const Call plainColumn = call(kColumnFunction);
    // All three replies are dereferenced in the loop below, so the test must stop here if one is
    // missing.
    ASSERT_TRUE(plain.reply && plainHead.reply && plainColumn.reply);
    // The star organisation's ids, under every name a client might try.
    const QVariantMap other{{QStringLiteral("companyId"), kStar},
                            {QStringLiteral("company_id"), kStar},
                            {QStringLiteral("deptId"), 100101}};
    for (const char* function : {kScaleFunction, kHeadFunction, kColumnFunction}) {
        SCOPED_TRACE(function);
        const Call asked = call(function, other);
        ASSERT_TRUE(asked.reply);
        // Picks the earlier reply for the same function. The names are wrapped in QLatin1String to
        // compare their characters, since comparing the bare pointers would compare addresses.
        const Call& before = QLatin1String(function) == QLatin1String(kScaleFunction) ? plain
                             : QLatin1String(function) == QLatin1String(kHeadFunction)
                                 ? plainHead
                                 : plainColumn;
        QVariantMap got = *asked.reply;
        QVariantMap expected = *before.reply;
        // Comparing the whole replies as JSON text catches an added or missing key as well as a
        // changed value, without listing the fields here.
        EXPECT_EQ(json(got), json(expected));
    }
}

// Each reader is tried on all three functions, nine refusals in all, since the column goes through
// a different gateway from the other two and must refuse in the same way.
TEST_F(TeamServer, RefusesVisitorsAndReadersOfNoRunningTeamEdition) {
    struct Case {
        const char* who; // "" a visitor
        const char* code;
    };
    const Case cases[] = {{"", "3"}, {kSoloReader, "20"}, {kHarborMember, "20"}};
    for (const Case& c : cases) {
        signIn(text(c.who));
        for (const char* function : {kHeadFunction, kScaleFunction, kColumnFunction}) {
            SCOPED_TRACE(std::string(c.who) + " " + function);
            const Call refused = call(function);
            // Checked before the code, because Call::code() reads the reply if there is one and
            // turns to the failed reply only without it.
            EXPECT_FALSE(refused.reply);
            EXPECT_TRUE(refused.error.isQVEAPIError());
            EXPECT_EQ(refused.code(), text(c.code));
        }
    }
}

// The first calls expect the star organisation's figures without signing in here, so they rest on
// the reader the fixture starts with. The second half signs in a member of the other organisation
// to show that its figures stayed as they were.
TEST_F(TeamServer, HooksSetOneOrganisationsFiguresOnly) {
    // The hook's field names differ from the reply's: person_count comes back as personCount,
    // total_books as the scale's totalBook. Zero and the empty description are sent on purpose, as
    // values to be stored like others.
    setFigures(kStar, {{QStringLiteral("days"), QStringLiteral("3")},
                       {QStringLiteral("person_count"), QStringLiteral("7")},
                       {QStringLiteral("book_count"), QStringLiteral("0")},
                       {QStringLiteral("book_count_desc"), QString()},
                       {QStringLiteral("total_books"), QStringLiteral("9")}});
    // The scale goes in as a list and replaces the former categories as a whole: the one entry
    // sent is the only one read back. Its "name" returns under "secondCatidName".
    setScale(kStar, {QVariantMap{{QStringLiteral("name"), text("诗歌")},
                                 {QStringLiteral("percent"), 100}}});
    const Call head = call(kHeadFunction);
    ASSERT_TRUE(head.reply);
    EXPECT_EQ(info(head).value(QStringLiteral("days")).toLongLong(), 3);
    EXPECT_EQ(info(head).value(QStringLiteral("personCount")).toLongLong(), 7);
    EXPECT_EQ(info(head).value(QStringLiteral("bookCount")).toLongLong(), 0);
    EXPECT_EQ(info(head).value(QStringLiteral("bookCountDesc")).toString(), QString());
    const Call scale = call(kScaleFunction);
    ASSERT_TRUE(scale.reply);
    EXPECT_EQ(names(scale.reply->value(QStringLiteral("scaleList")).toList(), "secondCatidName"),
              QStringList{text("诗歌")});
    EXPECT_EQ(scale.reply->value(QStringLiteral("totalBook")).toLongLong(), 9);

    // Still 36 persons and 2 categories, the same values as in the table of the first test,
    // although the other organisation's were just changed.
    signIn(text(kPineMember));
    const Call pine = call(kHeadFunction);
    ASSERT_TRUE(pine.reply);
    EXPECT_EQ(info(pine).value(QStringLiteral("personCount")).toLongLong(), 36);
    EXPECT_EQ(call(kScaleFunction).reply->value(QStringLiteral("scaleList")).toList().size(), 2);
}

// The hook is given no column name, and the reply must then lack the columnName key altogether,
// not carry an empty text.
TEST_F(TeamServer, TheColumnHookSetsBooksAndAnUnnamedColumn) {
    // Only the id, the date and the reader counts are sent. The title checked below is not among
    // them, so the server has to find it by the book's id.
    const QVariantList books{
        QVariantMap{{QStringLiteral("bookId"), 30221713},
                    {QStringLiteral("created"), QStringLiteral("2016-05-03 14:20:00")},
                    {QStringLiteral("reading"), 12},
                    {QStringLiteral("readed"), 12}}};
    const auto set = server().hook("POST", QStringLiteral("/enterprise/column"),
                                   {{QStringLiteral("company_id"), QString::number(kStar)},
                                    {QStringLiteral("books"), json(books)}});
    ASSERT_TRUE(set.ok()) << set.body.toStdString();
    const Call column = call(kColumnFunction);
    ASSERT_TRUE(column.reply);
    EXPECT_FALSE(column.reply->contains(QStringLiteral("columnName")));
    const QVariantList list = column.reply->value(QStringLiteral("bookList")).toList();
    ASSERT_EQ(list.size(), 1);
    const QVariantMap book = list.first().toMap();
    EXPECT_EQ(book.value(QStringLiteral("ebookId")).toLongLong(), 30221713);
    EXPECT_EQ(book.value(QStringLiteral("ebookName")).toString(),
              text("移动社交电商：电子商务的下一个风口"));
    // The share is worked out from the count sent: 12 readers among the star organisation's 12
    // persons give 1.0.
    EXPECT_DOUBLE_EQ(book.value(QStringLiteral("readingPercent")).toDouble(), 1.0);

    // Hooks refuse what is not a column: an unknown book, a broken date, an unknown company.
    const QString unknownBook = json(QVariantList{
        QVariantMap{{QStringLiteral("bookId"), 999999999},
                    {QStringLiteral("created"), QStringLiteral("2016-05-03 14:20:00")}}});
    const QString brokenDate = json(QVariantList{QVariantMap{
        {QStringLiteral("bookId"), 30221713}, {QStringLiteral("created"), QStringLiteral("May")}}});
    // Each pair breaks one thing only. The third sends a JSON object where a list is expected, and
    // the last sends the good list from above with an unknown company, so the company alone can
    // cause its refusal.
    const std::pair<QString, QString> refused[] = {
        {QString::number(kStar), unknownBook},
        {QString::number(kStar), brokenDate},
        {QString::number(kStar), QStringLiteral("{\"not\":\"a list\"}")},
        {QStringLiteral("4242"), json(books)},
    };
    // Within this loop "list" is the JSON text being sent and hides the list of books read back
    // above.
    for (const auto& [company, list] : refused) {
        SCOPED_TRACE(list.toStdString());
        EXPECT_FALSE(
            server()
                .hook("POST", QStringLiteral("/enterprise/column"),
                      {{QStringLiteral("company_id"), company}, {QStringLiteral("books"), list}})
                .ok());
    }
    // The column set at the start still has its one book, so a refused hook neither emptied it nor
    // added to it.
    EXPECT_EQ(call(kColumnFunction).reply->value(QStringLiteral("bookList")).toList().size(), 1);
}

} // namespace teamservertest
