/*
 * Checks the path from decoded JSON to typed models and back. ModelValue converts single values
 * and follows key paths, and ModelMapper uses a list of property rules to fill a model, validate
 * it and write it out again. The mapper from bookMapper is used alone, inherited by a derived
 * model and nested in a shelf, so its demand for a positive bookID decides in all three places
 * which books are accepted.
 */
#include "platform/components/ModelMapper.h"

#include "platform/core/Json.h"

#include <gtest/gtest.h>

namespace modelmappertest {

using platform::Json;
using platform::ModelMapper;
using platform::ModelValue;

namespace {

// A default Book is not valid, because bookMapper's validator refuses a bookID of 0; a dictionary
// without a usable id therefore gives no model. The rating starts at -1, so a default that was
// kept can be told from a converted 0.
struct Book {
    qint64 bookID = 0;
    QString title;
    QString coverURL;
    QString largeCoverURL;
    double price = 0;
    bool isFree = false;
    int rating = -1;
};

struct StoreBook : Book {
    QString summary;
};

struct Shelf {
    QString name;
    // Stays null when the nested dictionary is absent or its book is rejected.
    std::shared_ptr<Book> featured;
    std::vector<std::shared_ptr<Book>> books;
    QVariantMap extra;
    QStringList tags;
    QDateTime updated;
    QUrl link;
    // Filled from the key exchange with its sense reversed, so true in the JSON makes this false.
    bool canExchange = true;
};

// Returns a new mapper by value, so a caller can extend or nest its copy without touching
// another's. The validator judges the book after its properties are filled, so an id given as text
// counts once it is converted.
ModelMapper<Book> bookMapper() {
    return ModelMapper<Book>()
        .map(QStringLiteral("bookID"), &Book::bookID)
        .map(QStringLiteral("title"), &Book::title)
        .map(QStringLiteral("coverURL"), &Book::coverURL)
        .map(QStringLiteral("largeCoverURL"), &Book::largeCoverURL)
        .map(QStringLiteral("price"), &Book::price)
        .map(QStringLiteral("isFree"), &Book::isFree)
        .map(QStringLiteral("rating"), &Book::rating)
        .setValidator([](const Book& book, const QVariantMap&) { return book.bookID > 0; });
}

QVariantMap json(const char* text) {
    const auto parsed = Json::parseObject(QByteArray(text));
    // An EXPECT, because the ASSERT macros work only in functions returning void. A bad text is
    // reported and the test goes on with the value returned.
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.value;
}

} // namespace

TEST(ModelValue, ConvertsDecodedValuesToPropertyTypes) {
    const QVariant null = Json::null();
    // Integers.
    EXPECT_EQ(ModelValue::toInteger(qint64(9007199254740993)), 9007199254740993);
    EXPECT_EQ(ModelValue::toInteger(QStringLiteral("9007199254740993")), 9007199254740993);
    // Fractions are cut towards zero for both signs, so -12.9 gives -12 and not -13.
    EXPECT_EQ(ModelValue::toInteger(12.9), 12);
    EXPECT_EQ(ModelValue::toInteger(-12.9), -12);
    EXPECT_EQ(ModelValue::toInteger(QStringLiteral(" 7.5 ")), 7);
    EXPECT_EQ(ModelValue::toInteger(true), 1);
    EXPECT_EQ(ModelValue::toInteger(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(ModelValue::toInteger(null), std::nullopt);
    EXPECT_EQ(ModelValue::toInteger(QVariantMap()), std::nullopt);
    // A 64-bit integer ends near 9.2e18, so this value is refused rather than clamped.
    EXPECT_EQ(ModelValue::toInteger(1e30), std::nullopt);
    // Texts.
    EXPECT_EQ(ModelValue::toText(2.0), QStringLiteral("2"));
    EXPECT_EQ(ModelValue::toText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(ModelValue::toText(qint64(123456789012345)), QStringLiteral("123456789012345"));
    EXPECT_EQ(ModelValue::toText(true), QStringLiteral("1"));
    EXPECT_EQ(ModelValue::toText(null), std::nullopt);
    EXPECT_EQ(ModelValue::toText(QVariantList()), std::nullopt);
    // Booleans.
    const std::vector<std::pair<QVariant, std::optional<bool>>> flags = {
        {true, true},
        {qint64(0), false},
        {2.5, true},
        {QStringLiteral("YES"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("0"), false},
        {QStringLiteral("1"), true},
        {QStringLiteral("maybe"), std::nullopt},
        {null, std::nullopt},
    };
    for (const auto& [value, expected] : flags) {
        EXPECT_EQ(ModelValue::toBool(value), expected) << value.toString().toStdString();
    }
    // Reals, lists, URLs, dates.
    EXPECT_EQ(ModelValue::toReal(QStringLiteral("3.25")), 3.25);
    EXPECT_EQ(ModelValue::toTextList(QVariantList{1, "a"}), (QStringList{"1", "a"}));
    // One entry that cannot become text fails the whole list; it is not just dropped.
    EXPECT_EQ(ModelValue::toTextList(QVariantList{QVariantMap()}), std::nullopt);
    EXPECT_EQ(ModelValue::toUrl(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(ModelValue::toUrl(QStringLiteral("http://a.b/c")),
              QUrl(QStringLiteral("http://a.b/c")));
    // A number is taken as seconds since the epoch, so 86400 is exactly one day.
    EXPECT_EQ(ModelValue::toDate(qint64(86400))->toSecsSinceEpoch(), 86400);
    EXPECT_EQ(ModelValue::toDate(QStringLiteral("2026-03-04 10:20:30"))->time(), QTime(10, 20, 30));
    EXPECT_EQ(ModelValue::toDate(QStringLiteral("yesterday")), std::nullopt);
    // Integral properties refuse values out of their range.
    EXPECT_EQ(ModelValue::convert<int>(qint64(1) << 40), std::nullopt);
    EXPECT_EQ(ModelValue::convert<int>(QStringLiteral("-5")), -5);
}

TEST(ModelValue, KeyPathsReadAndWriteNestedDictionaries) {
    const QVariantMap reply = json(R"({"data":{"bookList":[1],"a.b":2},"x.y":3})");
    EXPECT_EQ(ModelValue::valueForKey(reply, QStringLiteral("data.bookList")).toList().size(), 1);
    // There is no dictionary under x, so this is found because the whole text x.y is itself a key.
    EXPECT_EQ(ModelValue::valueForKey(reply, QStringLiteral("x.y")).toInt(), 3);
    // Paths go through dictionaries only; a number does not index into a list.
    EXPECT_FALSE(ModelValue::valueForKey(reply, QStringLiteral("data.bookList.0")).isValid());
    EXPECT_FALSE(ModelValue::valueForKey(reply, QStringLiteral("missing.key")).isValid());
    QVariantMap out;
    ModelValue::setValueForKey(out, QStringLiteral("a.b.c"), 1);
    // The first call created both missing dictionaries, a and b. This one must add d beside b
    // without replacing what is already under a.
    ModelValue::setValueForKey(out, QStringLiteral("a.d"), 2);
    EXPECT_EQ(out.value("a").toMap().value("b").toMap().value("c").toInt(), 1);
    EXPECT_EQ(out.value("a").toMap().value("d").toInt(), 2);
}

TEST(ModelMapper, FillsPropertiesByNameConvertingTypes) {
    // Nearly every value comes in a type other than its property's: the id, price and flag as
    // text, the title as a number, the rating as a real. The unknown key is ignored.
    const auto book = bookMapper().modelWithDictionary(json(
        R"({"bookID":"30012","title":1984,"price":"12.5","isFree":"true","rating":4.0,"coverURL":null,"unknown":1})"));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->bookID, 30012);
    EXPECT_EQ(book->title, QStringLiteral("1984"));
    EXPECT_EQ(book->price, 12.5);
    EXPECT_TRUE(book->isFree);
    EXPECT_EQ(book->rating, 4);
    EXPECT_TRUE(book->coverURL.isNull());
}

TEST(ModelMapper, KeepsDefaultsForMissingNullAndUnconvertibleValues) {
    Book book;
    book.title = QStringLiteral("kept");
    // Fills an existing object, so the values set beforehand are the defaults. A null, a
    // dictionary for a number and an unreadable price are each skipped without making the call
    // fail; the result is true because bookID is 1.
    EXPECT_TRUE(
        bookMapper().fill(book, json(R"({"bookID":1,"title":null,"rating":{"a":1},"price":"x"})")));
    EXPECT_EQ(book.title, QStringLiteral("kept"));
    EXPECT_EQ(book.rating, -1);
    EXPECT_EQ(book.price, 0);
}

TEST(ModelMapper, RejectsWhatIsNotADictionaryOrFailsValidation) {
    const ModelMapper<Book> mapper = bookMapper();
    EXPECT_FALSE(mapper.modelWithDictionary(QVariant()));
    EXPECT_FALSE(mapper.modelWithDictionary(QVariantList{QVariantMap()}));
    // Text that looks like JSON is not parsed here; the caller has to decode it first.
    EXPECT_FALSE(mapper.modelWithDictionary(QStringLiteral("{}")));
    EXPECT_FALSE(mapper.modelWithDictionary(json(R"({"title":"no id"})")));

    // Of the five entries, the text and the null are not dictionaries and the id 0 fails
    // validation. The other two stay in their order, so one bad entry does not cost the rest.
    const auto list = Json::parse(R"([{"bookID":1},"text",null,{"bookID":0},{"bookID":2}])");
    const auto books = mapper.modelsWithArray(list.value);
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0]->bookID, 1);
    EXPECT_EQ(books[1]->bookID, 2);
    EXPECT_TRUE(mapper.modelsWithArray(QVariantMap()).empty());
}

TEST(ModelMapper, DerivedModelsInheritAndMoveKeys) {
    // The enterprise store's book takes some properties from its own keys.
    const ModelMapper<StoreBook> mapper =
        ModelMapper<StoreBook>()
            .inherit(bookMapper())
            .map(QStringLiteral("summary"), &StoreBook::summary)
            .setKey(QStringLiteral("bookID"), QStringLiteral("ebookId"))
            .setKey(QStringLiteral("title"), QStringLiteral("ebookName"))
            .setKey(QStringLiteral("coverURL"), QStringLiteral("imageUrl"))
            .setKey(QStringLiteral("largeCoverURL"), QStringLiteral("imageUrl"));
    // Both the new and the old id key are present. The result must be 7, not 99, because setKey
    // replaces the old key instead of adding a second one. The price was not redirected and still
    // comes from its own key.
    const auto book = mapper.modelWithDictionary(json(
        R"({"ebookId":7,"ebookName":"书","imageUrl":"u","summary":"s","bookID":99,"price":3})"));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->bookID, 7);
    EXPECT_EQ(book->title, QStringLiteral("书"));
    EXPECT_EQ(book->coverURL, QStringLiteral("u"));
    EXPECT_EQ(book->largeCoverURL, QStringLiteral("u"));
    EXPECT_EQ(book->summary, QStringLiteral("s"));
    EXPECT_EQ(book->price, 3);
    // The base's validator came along.
    EXPECT_FALSE(mapper.modelWithDictionary(json(R"({"bookID":5})")));
}

TEST(ModelMapper, NestedModelsCustomSettersAndWritingBack) {
    // The extra text given to name and books is a key path into the data dictionary; without one,
    // the property's own name is the key.
    const ModelMapper<Shelf> mapper =
        ModelMapper<Shelf>()
            .map(QStringLiteral("name"), &Shelf::name, QStringLiteral("data.shelfName"))
            .mapObject(QStringLiteral("featured"), &Shelf::featured, bookMapper())
            .mapObjects(QStringLiteral("books"), &Shelf::books, bookMapper(),
                        QStringLiteral("data.bookList"))
            .map(QStringLiteral("extra"), &Shelf::extra)
            .map(QStringLiteral("tags"), &Shelf::tags)
            .map(QStringLiteral("updated"), &Shelf::updated)
            .map(QStringLiteral("link"), &Shelf::link)
            .mapWith(QStringLiteral("canExchange"), QStringLiteral("exchange"),
                     [](Shelf& shelf, const QVariant& value) {
                         // A value that cannot be read as a flag leaves the property alone, and
                         // the setter reports by its return value whether it used the value.
                         const auto exchange = ModelValue::toBool(value);
                         if (exchange) {
                             shelf.canExchange = !*exchange;
                         }
                         return exchange.has_value();
                     });
    // In bookList the id -1 fails validation and 3 is not a dictionary, so one of the three
    // entries is left.
    const auto shelf = mapper.modelWithDictionary(json(R"({
        "data": {"shelfName": "我的", "bookList": [{"bookID": 1}, {"bookID": -1}, 3]},
        "featured": {"bookID": 9, "title": "F"},
        "extra": {"k": "v"}, "tags": ["a", 2], "updated": 60, "link": "http://x.y/",
        "exchange": true})"));
    ASSERT_TRUE(shelf);
    EXPECT_EQ(shelf->name, QStringLiteral("我的"));
    ASSERT_TRUE(shelf->featured);
    EXPECT_EQ(shelf->featured->title, QStringLiteral("F"));
    ASSERT_EQ(shelf->books.size(), 1u);
    EXPECT_EQ(shelf->books[0]->bookID, 1);
    EXPECT_EQ(shelf->extra.value("k").toString(), QStringLiteral("v"));
    EXPECT_EQ(shelf->tags, (QStringList{"a", "2"}));
    EXPECT_EQ(shelf->updated.toSecsSinceEpoch(), 60);
    EXPECT_EQ(shelf->link, QUrl(QStringLiteral("http://x.y/")));
    EXPECT_FALSE(shelf->canExchange);

    // A rejected nested model leaves the property empty; the parent still maps.
    const auto bare = mapper.modelWithDictionary(json(R"({"featured": {"bookID": 0}})"));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->featured);

    // Written back under the same keys, and read again to the same model.
    const QVariantMap written = mapper.dictionaryWithModel(*shelf);
    EXPECT_EQ(written.value("data").toMap().value("shelfName").toString(), QStringLiteral("我的"));
    // mapWith was given only a setter, so there is nothing to write this property back with and
    // its key is left out.
    EXPECT_FALSE(written.contains(QStringLiteral("exchange")));
    // The second reading goes through the same key paths, so it also proves that the name and
    // books were nested under data again. canExchange is not compared, since its key was not
    // written.
    const auto again = mapper.modelWithDictionary(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->books.size(), 1u);
    EXPECT_EQ(again->featured->bookID, 9);
    EXPECT_EQ(again->updated, shelf->updated);
    EXPECT_EQ(again->tags, shelf->tags);
}

} // namespace modelmappertest
