// The request signature: the signed text of the ticket call, "sv", "st" on the platform
// clock, the selection of the two keys, and what the attribution server recomputes.

#include "src/stats/attribution/QVCPAUtil.h"
#include "src/stats/attribution/QVSignCryptManager.h"
#include "src/stats/attribution/QVSignService.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <set>

namespace signaturetest {

namespace {

const QStringList kFiveKeys{"functionId", "body", "openudid", "client", "clientVersion"};

QVariantMap ticketValues(const QString& openudid) {
    return {{"functionId", "newCpaTalk"},
            {"body", "{}"},
            {"openudid", openudid},
            {"client", "cpasdk"},
            {"clientVersion", "1.5.0"}};
}

} // namespace

TEST(AttributionSignature, TheTicketCallsSignedText) {
    EXPECT_EQ(QVSignService::signedText(ticketValues("OPEN-1"), kFiveKeys, "1700000000123"),
              "functionId=newCpaTalk&body={}&openudid=OPEN-1&client=cpasdk&clientVersion=1.5.0"
              "&st=1700000000123");
    // Nothing is escaped or sorted; an empty value is still a pair, a missing one is skipped.
    const struct {
        const char* name;
        QVariantMap values;
        QStringList keys;
        QString expected;
    } cases[] = {
        {"as given", {{"b", "x&y=z"}, {"a", "中"}}, {"b", "a"}, "b=x&y=z&a=中&st=T"},
        {"empty value", {{"a", ""}, {"b", "1"}}, {"a", "b"}, "a=&b=1&st=T"},
        {"missing value", {{"b", "1"}}, {"a", "b"}, "b=1&st=T"},
        {"nothing present", {}, {"a", "b"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QVSignService::signedText(c.values, c.keys, "T"), c.expected);
    }
}

TEST(AttributionSignature, SignatureFieldsAndTheServersCheck) {
    std::set<QString> versions;
    for (int i = 0; i < 64; ++i) {
        const QVariantMap signature = QVSignService::getSignWithDic(ticketValues("O"), kFiveKeys);
        ASSERT_EQ(signature.size(), 3);
        const QString st = signature.value("st").toString();
        const QString sv = signature.value("sv").toString();
        EXPECT_TRUE(QRegularExpression("^[0-9]{13}$").match(st).hasMatch()) << st.toStdString();
        EXPECT_EQ(st.toLongLong(), testsupport::testClock().currentMSecsSinceEpoch());
        ASSERT_TRUE(QRegularExpression("^1[01][01]$").match(sv).hasMatch()) << sv.toStdString();
        versions.insert(sv);
        // What the server does: rebuild the text, recompute with the bits "sv" names.
        const QString text = QVSignService::signedText(ticketValues("O"), kFiveKeys, st);
        const QString sign = signature.value("sign").toString();
        EXPECT_EQ(sign,
                  QVSignService::signatureOf(text, sv.mid(1, 1).toInt(), sv.mid(2, 1).toInt()));
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(sign).hasMatch());
        // Another device id does not pass.
        EXPECT_NE(sign, QVSignService::signatureOf(
                            QVSignService::signedText(ticketValues("P"), kFiveKeys, st),
                            sv.mid(1, 1).toInt(), sv.mid(2, 1).toInt()));
    }
    EXPECT_GE(versions.size(), 3U); // the two bits are drawn afresh

    // "st" follows the clock.
    const QString before =
        QVSignService::getSignWithDic(ticketValues("O"), kFiveKeys).value("st").toString();
    testsupport::testClock().advance(7);
    const QString after =
        QVSignService::getSignWithDic(ticketValues("O"), kFiveKeys).value("st").toString();
    EXPECT_EQ(after.toLongLong() - before.toLongLong(), 7);
}

TEST(AttributionSignature, KeySelection) {
    EXPECT_EQ(QVSignCryptManager::indexFromPartion(0, 0),
              QVSignCryptManager::indexFromPartion(1, 1));
    EXPECT_EQ(QVSignCryptManager::indexFromPartion(0, 1),
              QVSignCryptManager::indexFromPartion(1, 0));
    EXPECT_NE(QVSignCryptManager::indexFromPartion(0, 0),
              QVSignCryptManager::indexFromPartion(0, 1));
    // Out of range counts as 0, negatives included.
    EXPECT_EQ(QVSignCryptManager::indexFromPartion(-1, 5),
              QVSignCryptManager::indexFromPartion(0, 0));
    EXPECT_EQ(QVSignCryptManager::routineOfIndex(0), 3);
    EXPECT_EQ(QVSignCryptManager::routineOfIndex(1), 9);
    // Both keys round-trip texts of every length through their routines.
    for (const qint64 p : {0, 1}) {
        for (int length = 0; length < 40; ++length) {
            const QString text = QString(length, u'签');
            const QString ciphered = QVSignCryptManager::cryptWithPartion(p, 0, text, true);
            EXPECT_EQ(QVSignCryptManager::cryptWithPartion(p, 0, ciphered, false), text);
        }
    }
}

TEST(AttributionSignature, SignedFieldsOfARequest) {
    // Missing arguments count as "": all five pairs are always signed.
    const auto five = QVCPAUtil::rsaDictionaryFromFunctionId("newCpaTalk", QString(), QString(),
                                                             QString(), QString());
    ASSERT_TRUE(five.has_value());
    EXPECT_EQ(five->keys(), (QStringList{"sign", "st", "sv"}));
    const QString sv = five->value("sv").toString();
    const QString text = QVSignService::signedText({{"functionId", "newCpaTalk"},
                                                    {"body", ""},
                                                    {"openudid", ""},
                                                    {"client", ""},
                                                    {"clientVersion", ""}},
                                                   kFiveKeys, five->value("st").toString());
    EXPECT_EQ(text.count(u'='), 6);
    EXPECT_EQ(five->value("sign").toString(),
              QVSignService::signatureOf(text, sv.mid(1, 1).toInt(), sv.mid(2, 1).toInt()));
    // The three-field form wants all three.
    EXPECT_TRUE(QVCPAUtil::rsaDictionaryFromFunctionId("f", "{}", "o").has_value());
    EXPECT_FALSE(QVCPAUtil::rsaDictionaryFromFunctionId("f", QString(), "o").has_value());
}

} // namespace signaturetest
