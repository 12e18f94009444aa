#include "src/util/KXFormatNumbers.h"
#include "src/util/NSStringBackSlash.h"
#include "src/util/NSStringEscaping.h"
#include "src/util/NSStringHelper.h"
#include "src/util/TweetImageURL.h"

#include "platform/core/DeviceProfile.h"

#include <gtest/gtest.h>

namespace nsstringextensionstest {

TEST(NSStringHelper, SubstringTests) {
    const struct {
        const char* text;
        const char* part;
        bool sensitive;
        bool insensitive;
    } cases[] = {
        {"Chinese 英文 book", "英文", true, true},
        {"package rxread marker", "RXREAD", false, true},
        {"en-US", "en", true, true},
        {"abc", "", false, false},
        {"", "a", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const QString part = QString::fromUtf8(c.part);
        EXPECT_EQ(NSStringHelper::hasSubStr(text, part), c.sensitive);
        EXPECT_EQ(NSStringHelper::hasSubStr(text, part, true), c.sensitive);
        EXPECT_EQ(NSStringHelper::hasSubStr(text, part, false), c.insensitive);
    }
}

TEST(NSStringEscaping, EscapesEverySeparator) {
    const struct {
        QString text;
        const char* escaped;
    } cases[] = {
        {QStringLiteral("Text/chapter1.html"), "Text%2Fchapter1.html"},
        {QStringLiteral("=,!$&'()*+;@?"), "%3D%2C%21%24%26%27%28%29%2A%2B%3B%40%3F"},
        {QStringLiteral("\n\"<>#\t :/"), "%0A%22%3C%3E%23%09%20%3A%2F"},
        {QString(QChar(0xFFFC)), "%EF%BF%BC"},
        {QStringLiteral("第一章"), "%E7%AC%AC%E4%B8%80%E7%AB%A0"},
        {QStringLiteral("a-b_c.d~e"), "a-b_c.d~e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(NSStringEscaping::stringWithPercentEscape(c.text),
                  QString::fromLatin1(c.escaped));
    }
}

TEST(NSStringBackSlash, EscapesForTheQueryLanguage) {
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"\\n", "\\\\n"},
        {"line\nnext", "line\\nnext"},
        {"a+b-c&d!e", "a\\+b\\-c\\&d\\!e"},
        {"(x){y}[z]^~*?:", "\\(x\\)\\{y\\}\\[z\\]\\^\\~\\*\\?\\:"},
        {"say \"hi\"/bye", "say \\\"hi\\\"\\/bye"},
        {"\b\f\r\t", "\\b\\f\\r\\t"},
        {"第一章", "第一章"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSStringBackSlash::stringWithSlashEscapes(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.escaped));
    }
}

TEST(TweetImageURL, AsksForASizedPicture) {
    const QString url = QStringLiteral("http://img.example.com/zqs/t1/abc.jpg");
    const struct {
        const char* profile;
        QString url;
        QSizeF box;
        QString expected;
    } cases[] = {
        {"phone", url, QSizeF(60, 60),
         QStringLiteral("http://img.example.com/s160x160_zqs/t1/abc.jpg")},
        {"phone", url, QSizeF(100, 50),
         QStringLiteral("http://img.example.com/s100x50_zqs/t1/abc.jpg")},
        {"phone-large", url, QSizeF(60, 60),
         QStringLiteral("http://img.example.com/s240x240_zqs/t1/abc.jpg")},
        // 44 / 3 * 4 * 2 = 117.3: rounded to tens.
        {"phone", url, QSizeF(44, 44),
         QStringLiteral("http://img.example.com/s120x120_zqs/t1/abc.jpg")},
        {"phone", url, QSizeF(0, 0), url},
        {"phone", QStringLiteral("http://img.example.com/other/abc.jpg"), QSizeF(60, 60),
         QStringLiteral("http://img.example.com/other/abc.jpg")},
        // Only the first segment changes.
        {"phone", QStringLiteral("http://x/zqs/zqs/a.jpg"), QSizeF(100, 50),
         QStringLiteral("http://x/s100x50_zqs/zqs/a.jpg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        const platform::DeviceProfile::Override device(QString::fromLatin1(c.profile));
        EXPECT_EQ(TweetImageURL::rx_preferredImageURL_inBox(c.url, c.box), c.expected);
    }
}

TEST(KXFormatNumbers, ByteCounts) {
    const struct {
        qint64 bytes;
        const char* expected;
    } cases[] = {
        {0, "0 Bytes"},
        {999, "999 Bytes"},
        {1000, "0.9 KB"},
        {1536, "1.5 KB"},
        {1024 * 1024, "1.0 MB"},
        {5LL * 1024 * 1024 * 1024, "5.0 GB"},
        {3LL * 1024 * 1024 * 1024 * 1024, "3.0 TB"},
        {20000LL * 1024 * 1024 * 1024 * 1024, "20000.0 TB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(KXFormatNumbers::stringByFormattingBytes(c.bytes),
                  QString::fromLatin1(c.expected));
    }
}

} // namespace nsstringextensionstest
