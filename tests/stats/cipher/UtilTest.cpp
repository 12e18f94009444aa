/*
 * Pins the helpers that turn JSON data into dictionaries and back, test values before use and
 * store values under a key. They take QVariant, so much of what is checked is how a wrong type, a
 * null or an empty value is treated. Conversions answer such input with an empty optional,
 * validators with false, and the storing helper with an empty text.
 */
#include "src/stats/attribution/QVCPAUtil.h"

#include <gtest/gtest.h>

namespace utiltest {

// Only a QByteArray holding a JSON object is accepted. An empty object is a success with no keys,
// which callers must keep apart from the empty optional of a failure.
TEST(AttributionUtil, DictionariesFromData) {
    const struct {
        const char* name;
        QVariant data;
        bool dictionary;
        // Read only when a dictionary is expected; the 0 in the other rows has no meaning.
        int keys;
    } cases[] = {
        {"an empty object", QByteArray("{}"), true, 0},
        {"an object", QByteArray("{\"code\":\"0\",\"ticket\":\"t\"}"), true, 2},
        {"an array", QByteArray("[]"), false, 0},
        {"a bare number", QByteArray("5"), false, 0},
        {"a bare string", QByteArray("\"x\""), false, 0},
        {"broken JSON", QByteArray("{\"code\":"), false, 0},
        {"empty data", QByteArray(), false, 0},
        {"a text instead of data", QStringLiteral("{}"), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = QVCPAUtil::dictionaryFromData(c.data);
        ASSERT_EQ(read.has_value(), c.dictionary);
        if (read) {
            EXPECT_EQ(read->size(), c.keys);
        }
    }
}

TEST(AttributionUtil, JsonOfDictionariesIsCompact) {
    // QVariantMap keeps its keys sorted, so "head" comes before "info" whatever the order of
    // insertion, and the text can be compared exactly. The slash and the Chinese character must
    // come out unescaped.
    const QVariantMap map{{QStringLiteral("head"), QStringLiteral("a+b/c==")},
                          {QStringLiteral("info"), QStringLiteral("中")}};
    EXPECT_EQ(QVCPAUtil::jsonFromDictionary(map),
              QStringLiteral("{\"head\":\"a+b/c==\",\"info\":\"中\"}"));
    EXPECT_EQ(QVCPAUtil::jsonFromDictionary(QVariantMap()), QStringLiteral("{}"));
    // The text is valid JSON, but the check is on the type held, not on what it would parse to.
    EXPECT_FALSE(QVCPAUtil::jsonFromDictionary(QVariant(QStringLiteral("{}"))).has_value());
    EXPECT_FALSE(QVCPAUtil::dataFromDictionary(QVariant()).has_value());
    EXPECT_TRUE(QVCPAUtil::jsonFromDictionary(map, QVCPAUtil::kPrettyPrinted)->contains(u'\n'));
}

TEST(AttributionUtil, Validation) {
    const QVariantMap signature{{QStringLiteral("sign"), QStringLiteral("s")},
                                {QStringLiteral("st"), QStringLiteral("1")},
                                {QStringLiteral("sv"), QStringLiteral("100")}};
    // The copy still has the key "sv" and only its value is empty, so the presence of the three
    // keys does not make a signature.
    QVariantMap noSv = signature;
    noSv.insert(QStringLiteral("sv"), QStringLiteral(""));
    // Emptiness is judged by type: an empty dictionary is valid, while empty text and empty data
    // are not. A signature also counts as a plain dictionary.
    const struct {
        const char* name;
        QVariant value;
        bool string;
        bool dictionary;
        bool data;
        bool signature;
    } cases[] = {
        {"nothing", QVariant(), false, false, false, false},
        {"empty text", QStringLiteral(""), false, false, false, false},
        {"text", QStringLiteral("a"), true, false, false, false},
        {"number", QVariant(3), false, false, false, false},
        {"empty dictionary", QVariantMap(), false, true, false, false},
        {"signature", signature, false, true, false, true},
        {"signature with empty sv", noSv, false, true, false, false},
        {"empty data", QByteArray(), false, false, false, false},
        {"data", QByteArray("x"), false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QVCPAUtil::validateString(c.value), c.string);
        EXPECT_EQ(QVCPAUtil::validateDicitonary(c.value), c.dictionary);
        EXPECT_EQ(QVCPAUtil::validateData(c.value), c.data);
        EXPECT_EQ(QVCPAUtil::validateSignDictionary(c.value), c.signature);
    }
}

TEST(AttributionUtil, SafeStoringNeverLeavesAKeyMissing) {
    QVariantMap map;
    QVCPAUtil::setSafetyObject(map, QString(), QStringLiteral("v"));
    EXPECT_TRUE(map.isEmpty());
    // An invalid value and a null text are both stored as "", so the key still appears when the
    // map is written out.
    QVCPAUtil::setSafetyObject(map, QStringLiteral("missing"), QVariant());
    QVCPAUtil::setSafetyObject(map, QStringLiteral("nullText"), QString());
    // False is a real value and must not be replaced by the empty text.
    QVCPAUtil::setSafetyObject(map, QStringLiteral("flag"), false);
    QVCPAUtil::setSafetyObject(map, QStringLiteral("text"), QStringLiteral("t"));
    // For an absent key, value() would return an invalid QVariant, which does not equal one
    // holding "", so this also proves the key exists.
    EXPECT_EQ(map.value(QStringLiteral("missing")), QVariant(QStringLiteral("")));
    EXPECT_EQ(map.value(QStringLiteral("nullText")), QVariant(QStringLiteral("")));
    EXPECT_EQ(map.value(QStringLiteral("flag")), QVariant(false));
    EXPECT_EQ(map.value(QStringLiteral("text")), QVariant(QStringLiteral("t")));
    // Four of the five calls added a key; the one with a null key left the map alone.
    EXPECT_EQ(map.size(), 4);
}

} // namespace utiltest
