/*
 * Checks how Json turns text into QVariant trees and back, down to the exact type of a number.
 * Parsing and serialising both hand back a result with ok(), value and error, and error is read
 * only once ok() has come out false. The earlier cases decode good and bad text, the later ones
 * serialise and compare bytes. No state is shared, so the cases can run in any order.
 */
#include "platform/core/Json.h"

#include <QtCore/QSize>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace jsontest {

using platform::Json;

TEST(Json, DecodesAServerReply) {
    // The bookID is 2^53 + 1, the first positive whole number a double cannot hold. A decoder that
    // went through double would give 9007199254740992 and fail below.
    const auto reply = Json::parseObject(R"({
        "code": 0, "message": "成功", "ok": true, "ratio": 0.75,
        "data": {"bookList": [{"bookID": 9007199254740993, "title": "三体"}], "cover": null},
        "tags": ["a", "b"]
    })");
    ASSERT_TRUE(reply.ok()) << reply.error->message.toStdString();
    const QVariantMap& map = reply.value;
    EXPECT_EQ(map.value("code").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(map.value("message").toString(), QString::fromUtf8("成功"));
    EXPECT_EQ(map.value("ok").metaType().id(), QMetaType::Bool);
    EXPECT_DOUBLE_EQ(map.value("ratio").toDouble(), 0.75);
    const QVariantMap data = map.value("data").toMap();
    const QVariantMap book = data.value("bookList").toList().at(0).toMap();
    EXPECT_EQ(book.value("bookID").toLongLong(), 9007199254740993LL);
    EXPECT_TRUE(Json::isNull(data.value("cover")));
    EXPECT_EQ(map.value("tags").toStringList(), (QStringList{"a", "b"}));
}

TEST(Json, NumbersKeepTheirExactValue) {
    // Either integer or real is compared, depending on type; the other is filler. A whole value
    // inside the qint64 range becomes LongLong, so 2.0 reads as 2, while 1e300 and
    // 18446744073709551615 (2^64 - 1) are whole but too large and become Double.
    const struct {
        const char* text;
        int type;
        qint64 integer;
        double real;
    } cases[] = {
        {"9007199254740993", QMetaType::LongLong, 9007199254740993LL, 0},
        {"9223372036854775807", QMetaType::LongLong, std::numeric_limits<qint64>::max(), 0},
        {"-9223372036854775808", QMetaType::LongLong, std::numeric_limits<qint64>::min(), 0},
        {"-42", QMetaType::LongLong, -42, 0},
        {"0", QMetaType::LongLong, 0, 0},
        {"2.0", QMetaType::LongLong, 2, 0},
        {"1.5", QMetaType::Double, 0, 1.5},
        {"-0.001", QMetaType::Double, 0, -0.001},
        {"1e300", QMetaType::Double, 0, 1e300},
        {"18446744073709551615", QMetaType::Double, 0, 18446744073709551615.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Json::parse(c.text);
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(parsed.value.metaType().id(), c.type);
        if (c.type == QMetaType::LongLong) {
            EXPECT_EQ(parsed.value.toLongLong(), c.integer);
        } else {
            EXPECT_DOUBLE_EQ(parsed.value.toDouble(), c.real);
        }
    }
}

TEST(Json, NullStaysApartFromAMissingKey) {
    const auto parsed = Json::parseObject(R"({"data": null, "zero": 0, "empty": "", "list": []})");
    ASSERT_TRUE(parsed.ok());
    const QVariantMap& map = parsed.value;
    EXPECT_TRUE(map.contains("data"));
    EXPECT_TRUE(Json::isNull(map.value("data")));
    // A missing key gives an invalid QVariant, which isNull does not count as null. JSON null is
    // thus a marker value of its own, and objectForKeyNotNull turns both cases into an invalid
    // result.
    EXPECT_FALSE(Json::isNull(map.value("missing")));
    EXPECT_FALSE(Json::isNull(map.value("zero")));

    EXPECT_FALSE(Json::objectForKeyNotNull(map, "data").isValid());
    EXPECT_FALSE(Json::objectForKeyNotNull(map, "missing").isValid());
    EXPECT_EQ(Json::objectForKeyNotNull(map, "zero"), QVariant(qint64(0)));
    EXPECT_EQ(Json::objectForKeyNotNull(map, "empty"), QVariant(QString()));
    EXPECT_TRUE(Json::objectForKeyNotNull(map, "list").isValid());
    EXPECT_TRUE(Json::isNull(Json::null()));
}

TEST(Json, BareScalarsDecode) {
    EXPECT_EQ(Json::parse("  \"text\" ").value, QVariant(QString("text")));
    EXPECT_EQ(Json::parse("true").value, QVariant(true));
    EXPECT_EQ(Json::parse("12").value, QVariant(qint64(12)));
    EXPECT_TRUE(Json::isNull(Json::parse("null").value));
}

TEST(Json, MalformedInputGivesAnErrorWithItsOffset) {
    // Whitespace is consumed before the parser finds nothing, so three spaces give offset 3. In
    // the "a", 3 case the string fills offsets 0 to 2, and the comma at 3 is the first byte left
    // over. The \xff byte cannot occur in UTF-8.
    const struct {
        const char* text;
        qsizetype offset; // -2: any offset
    } cases[] = {
        {"", 0},
        {"   ", 3},
        {"{\"a\": }", -2},
        {"{\"a\": 1", -2},
        {"[1, 2,]", -2},
        {"{\"a\": 1} trailing", -2},
        {"nul", -2},
        {"1 2", -2},
        {"\"a\", 3", 3},
        {"{'a': 1}", -2},
        {"{\"a\": \"\xff\"}", -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Json::parse(c.text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_FALSE(parsed.error->message.isEmpty());
        EXPECT_FALSE(parsed.value.isValid());
        if (c.offset != -2) {
            EXPECT_EQ(parsed.error->offset, c.offset);
        } else {
            EXPECT_GE(parsed.error->offset, 0);
            EXPECT_LE(parsed.error->offset, qsizetype(strlen(c.text)));
        }
    }
}

TEST(Json, TopLevelTypeIsChecked) {
    // These texts are valid JSON with the wrong kind at the top; the lone brace further down fails
    // as syntax.
    EXPECT_FALSE(Json::parseObject("[1]").ok());
    EXPECT_FALSE(Json::parseObject("\"x\"").ok());
    EXPECT_FALSE(Json::parseArray("{}").ok());
    EXPECT_EQ(Json::parseArray("[1, \"b\"]").value, (QVariantList{qint64(1), QString("b")}));
    EXPECT_FALSE(Json::parseObject("{").ok());
}

TEST(Json, SerialisesCompactWithSortedKeys) {
    // Conversions on the way out: a QStringList becomes an array, the space in the URL becomes
    // %20, the bytes in raw are written as UTF-8 text, and an invalid QVariant is written as null,
    // just like Json::null().
    const QVariantMap body{
        {"userPin", "p-1"},
        {"bookID", qint64(9007199254740993LL)},
        {"price", 12.5},
        {"free", false},
        {"cover", Json::null()},
        {"unset", QVariant()},
        {"tags", QStringList{"x", "y"}},
        {"nested", QVariantList{1, QVariantMap{{"k", "v"}}}},
        {"raw", QByteArray("字节")},
        {"link", QUrl("https://example.com/a b")},
        {"count", 3u},
    };
    const auto json = Json::serialize(body);
    ASSERT_TRUE(json.ok());
    EXPECT_EQ(
        json.value,
        QByteArray(R"({"bookID":9007199254740993,"count":3,"cover":null,"free":false,)"
                   R"("link":"https://example.com/a%20b","nested":[1,{"k":"v"}],"price":12.5,)"
                   R"("raw":"字节","tags":["x","y"],"unset":null,"userPin":"p-1"})"));
}

TEST(Json, RoundTripsThroughTextUnchanged) {
    // The text is already compact with its keys in order, which lets the output match byte for
    // byte. In the raw string the backslashes are JSON escapes, and é must come back as plain
    // UTF-8.
    const QByteArray text = R"({"a":[true,false,null,-1,0.5,"é\"\\\n"],"b":{"c":{}},"d":[]})";
    const auto parsed = Json::parse(text);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(Json::serialize(parsed.value).value, text);

    const auto pretty = Json::serialize(parsed.value, Json::Format::Pretty);
    ASSERT_TRUE(pretty.ok());
    EXPECT_TRUE(pretty.value.contains('\n'));
    EXPECT_EQ(Json::parse(pretty.value).value, parsed.value);
}

TEST(Json, SerialisesScalarsBare) {
    EXPECT_EQ(Json::serialize(QString("x")).value, QByteArray("\"x\""));
    EXPECT_EQ(Json::serialize(qint64(-7)).value, QByteArray("-7"));
    EXPECT_EQ(Json::serialize(Json::null()).value, QByteArray("null"));
    EXPECT_EQ(Json::serialize(true, Json::Format::Pretty).value, QByteArray("true"));
}

TEST(Json, UnencodableValuesAreErrors) {
    // JSON has no spelling for NaN or infinity. The largest qulonglong is above the qint64 range
    // and is refused, though parsing the same digits gives a double. The nested infinity shows
    // that one bad leaf fails the whole tree.
    const QVariant cases[] = {
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        QVariantMap{{"deep", QVariantList{std::numeric_limits<double>::infinity()}}},
        QVariant(std::numeric_limits<qulonglong>::max()),
        QVariant(QSize(1, 2)),
    };
    for (const QVariant& value : cases) {
        SCOPED_TRACE(value.metaType().name());
        const auto json = Json::serialize(value);
        ASSERT_FALSE(json.ok());
        EXPECT_FALSE(json.error->message.isEmpty());
        EXPECT_TRUE(json.value.isEmpty());
    }
}

} // namespace jsontest
