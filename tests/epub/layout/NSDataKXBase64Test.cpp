/*
 * Exercises the Base64 decoder and encoder, first apart against known pairs and then joined in a
 * round trip. The encoder breaks its output into lines with CR LF, and the decoder has to skip
 * those breaks for the round trip to hold.
 */
#include "epub/layout/NSDataKXBase64.h"

#include <gtest/gtest.h>

namespace nsdatakxbase64test {

namespace {

TEST(NSDataKXBase64, DecodesSkippingWhatIsNotInTheAlphabet) {
    // Blanks, line breaks, '!' and even misplaced '=' are skipped, but a character outside ASCII
    // empties the whole result. A lone "Z" carries only 6 bits, less than a byte, so it gives
    // nothing.
    const struct {
        QString text;
        QByteArray data;
    } cases[] = {
        {QStringLiteral("Zm9v"), QByteArrayLiteral("foo")},
        {QStringLiteral("Zm8="), QByteArrayLiteral("fo")},
        {QStringLiteral("Zg=="), QByteArrayLiteral("f")},
        {QStringLiteral("Zm9v\r\n"), QByteArrayLiteral("foo")},
        {QStringLiteral("Zm 9v"), QByteArrayLiteral("foo")},
        {QStringLiteral("Z"), QByteArray()},
        {QStringLiteral("Zm9v中"), QByteArray()},
        {QStringLiteral("=Z=m=9=v=!"), QByteArrayLiteral("foo")},
        {QString(), QByteArray()},
        {QStringLiteral("////"), QByteArrayLiteral("\xff\xff\xff")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(NSDataKXBase64::dataFromBase64String(c.text), c.data);
    }
}

TEST(NSDataKXBase64, EncodesInLinesOf64) {
    EXPECT_EQ(NSDataKXBase64::base64EncodedString(QByteArrayLiteral("foo")),
              QStringLiteral("Zm9v"));
    EXPECT_EQ(NSDataKXBase64::base64EncodedString(QByteArrayLiteral("fo")), QStringLiteral("Zm8="));
    EXPECT_EQ(NSDataKXBase64::base64EncodedString(QByteArrayLiteral("f")), QStringLiteral("Zg=="));
    EXPECT_EQ(NSDataKXBase64::base64EncodedString(QByteArray()), QString());
    // 48 bytes make 48 / 3 * 4 = 64 characters, exactly one full line. The break is written only
    // when more follows, so the 49th byte brings it.
    const QByteArray line(48, 'x');
    const QString oneLine = NSDataKXBase64::base64EncodedString(line);
    EXPECT_EQ(oneLine.size(), 64);
    EXPECT_FALSE(oneLine.contains(QLatin1Char('\r')));
    EXPECT_EQ(NSDataKXBase64::base64EncodedString(line + 'f'),
              oneLine + QStringLiteral("\r\nZg=="));
}

TEST(NSDataKXBase64, RoundTrip) {
    QByteArray bytes;
    // 37 is odd, so the first 256 steps produce every byte value once. The 300 bytes encode to 400
    // characters, which spread over seven lines.
    for (int i = 0; i < 300; ++i) {
        bytes.append(char(i * 37));
    }
    EXPECT_EQ(NSDataKXBase64::dataFromBase64String(NSDataKXBase64::base64EncodedString(bytes)),
              bytes);
}

} // namespace

} // namespace nsdatakxbase64test
