#include "tests/login-protocol/LoginProtocolTestSupport.h"

#include "src/login-protocol/UQLoginBase64.h"

#include <gtest/gtest.h>

namespace loginprotocolbase64test {

using loginprotocol::hex;

TEST(UQLoginBase64, EncodingUnderEachOption) {
    // 58 bytes: one full line of 57 input bytes and one byte more.
    const QByteArray twoLines(58, '\xfb');
    const QString line =
        QString(76, QLatin1Char('+')).replace(QStringLiteral("++++"), QStringLiteral("+/v7"));
    const struct {
        qint32 flags;
        QByteArray data;
        QString expected;
    } cases[] = {
        {11, hex("fbff"), QStringLiteral("-_8")},
        {2, hex("fbff"), QStringLiteral("+/8=")},
        {3, hex("fbff"), QStringLiteral("+/8")},
        {10, hex("fbff"), QStringLiteral("-_8=")},
        {2, hex("41"), QStringLiteral("QQ==")},
        {11, hex("41"), QStringLiteral("QQ")},
        {2, hex("414243"), QStringLiteral("QUJD")},
        {2, QByteArray(), QString()},
        {11, QByteArray(), QString()},
        // Without option 2 a line break follows every 57 input bytes but the last.
        {0, twoLines, line + QStringLiteral("\n+w==")},
        {4, twoLines, line + QStringLiteral("\r\n+w==")},
        {6, twoLines, line + QStringLiteral("+w==")},
        {0, QByteArray(57, '\xfb'), line},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UQLoginBase64::base64StringFromData(c.data, c.flags), c.expected)
            << "options " << c.flags << " data " << c.data.toHex().constData();
    }
    // The one-argument form is options 11.
    EXPECT_EQ(UQLoginBase64::base64StringFromData(hex("fbff")), QStringLiteral("-_8"));
}

TEST(UQLoginBase64, DecodingSkipsWhatIsOutsideTheAlphabet) {
    const struct {
        const char* text;
        qint32 flags;
        const char* bytes;
    } cases[] = {
        {"QQ", 2, "41"},
        {"QQ==", 2, "41"},
        {"Q=Q", 2, "41"},
        {"QU\nJ\r\nD", 2, "414243"},
        {"QUJDQQ", 11, "41424341"},
        {"Q", 2, ""}, // a last single character gives nothing
        {"QUJDQ", 2, "414243"},
        {"+/8=", 2, "fbff"},
        {"-_8", 11, "fbff"},
        {"-_8", 2, ""},  // "-" and "_" are strays in the standard alphabet; "8" alone is nothing
        {"+/8", 11, ""}, // and "+" and "/" in the URL-safe one
        {"", 2, ""},
        {"*** !", 2, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UQLoginBase64::dataFromBase64String(QString::fromLatin1(c.text), c.flags),
                  hex(c.bytes))
            << c.text << " options " << c.flags;
    }
    // Any character outside ASCII gives no bytes at all.
    EXPECT_TRUE(UQLoginBase64::dataFromBase64String(QStringLiteral("QUJD中"), 2).isEmpty());
    EXPECT_EQ(UQLoginBase64::dataFromBase64String(QStringLiteral("-_8")), hex("fbff"));
}

TEST(UQLoginBase64, RoundTripsUnderEveryOptionSet) {
    QByteArray data;
    for (int i = 0; i < 300; ++i) {
        data.append(static_cast<char>(i * 7));
    }
    for (qint32 flags = 0; flags < 16; ++flags) {
        for (const qsizetype size : {0, 1, 2, 3, 56, 57, 58, 114, 300}) {
            const QByteArray part = data.left(size);
            EXPECT_EQ(UQLoginBase64::dataFromBase64String(
                          UQLoginBase64::base64StringFromData(part, flags), flags),
                      part)
                << "options " << flags << " size " << size;
        }
    }
}

} // namespace loginprotocolbase64test
