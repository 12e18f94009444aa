#include "platform/crypto/Base64.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace cryptobase64test {

using platform::Base64;

TEST(Base64, EncodesRfc4648Vectors) {
    const struct {
        const char* data;
        const char* standard;
        const char* urlSafe;
    } cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foob", "Zm9vYg==", "Zm9vYg"},
        {"fooba", "Zm9vYmE=", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {"\xfb\xff", "+/8=", "-_8"},
        {"\xfb\xef\xbe", "++++", "----"},
        {"\xff\xff\xff", "////", "____"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::encode(c.data), QLatin1String(c.standard)) << c.standard;
        EXPECT_EQ(Base64::encodeUrlSafe(c.data), QLatin1String(c.urlSafe)) << c.urlSafe;
        EXPECT_EQ(Base64::decode(c.standard), QByteArray(c.data)) << c.standard;
        EXPECT_EQ(Base64::decodeUrlSafe(c.urlSafe), QByteArray(c.data)) << c.urlSafe;
    }
}

TEST(Base64, WrapsAt64ColumnsWithCrLfBetweenLines) {
    const struct {
        qsizetype bytes;
        QList<qsizetype> lineLengths;
    } cases[] = {
        {0, {0}},      {47, {64}}, // 47 bytes: 63 characters plus one "="
        {48, {64}},                // exactly one full line, no line end after it
        {49, {64, 4}}, {100, {64, 64, 8}},
    };
    for (const auto& c : cases) {
        QByteArray data;
        for (qsizetype i = 0; i < c.bytes; ++i) {
            data.append(char(i * 7));
        }
        const QString wrapped = Base64::encodeWrapped(data);
        const QStringList lines = wrapped.split(QStringLiteral("\r\n"));
        QList<qsizetype> lengths;
        for (const QString& line : lines) {
            lengths.append(line.size());
        }
        EXPECT_EQ(lengths, c.lineLengths) << c.bytes;
        EXPECT_FALSE(wrapped.contains(QRegularExpression(QStringLiteral("[^\r]\n|\r[^\n]"))));
        QString joined = wrapped;
        EXPECT_EQ(joined.remove(QStringLiteral("\r\n")), Base64::encode(data));
        EXPECT_EQ(Base64::decode(wrapped), data) << c.bytes;
    }
}

TEST(Base64, DecodingToleratesWhitespaceAndMissingPadding) {
    const struct {
        const char* text;
        const char* data;
    } cases[] = {
        {"Zm9v\r\nYmFy", "foobar"},
        {"  Zm 9v\tYg ==\n", "foob"},
        {"Zm9vYg", "foob"}, // padding left off
        {"Zm9vYmE", "fooba"},
        {"QQ", "A"},
        {"QR==", "A"}, // stray low bits are dropped, as most decoders do
        {" \r\n\t", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::decode(c.text), QByteArray(c.data)) << c.text;
    }
    // Text arrives as QString as well as bytes.
    EXPECT_EQ(Base64::decode(QStringLiteral("Zm9v\nYmFy")), QByteArray("foobar"));
    EXPECT_EQ(Base64::decodeUrlSafe(QStringLiteral("-_8=")), QByteArray("\xfb\xff"));
}

TEST(Base64, DecodingRefusesWhatIsNotBase64) {
    const char* const invalid[] = {
        "Z",         // a lone character cannot hold a byte
        "Zm9vY",     // likewise at the end of longer text
        "Zg=",       // one "=" where two are due
        "Zm8==",     // two where one is due
        "Zg===",     // too many
        "=",         // padding only
        "====",      //
        "Zg==Zg==",  // data after the padding
        "Zm9v!",     // not in the alphabet
        "Zm9v.YmFy", //
        "Zm-_",      // URL-safe characters in standard text
    };
    for (const char* text : invalid) {
        EXPECT_FALSE(Base64::decode(text)) << text;
    }
    EXPECT_FALSE(Base64::decodeUrlSafe("+/8=")) << "standard characters in URL-safe text";
    // Non-ASCII text, whether it comes as UTF-16 or UTF-8.
    EXPECT_FALSE(Base64::decode(QStringLiteral("Zm9v\u00e9")));
    EXPECT_FALSE(Base64::decode(QByteArray("Zm9v\xc3\xa9")));
}

} // namespace cryptobase64test
