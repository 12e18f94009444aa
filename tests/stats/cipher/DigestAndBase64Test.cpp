/*
 * Pins the digests as lower-case hexadecimal text and the Base64 codec in both directions. Digests
 * are checked against known values for the empty text and for "{}". The Base64 tests first fix
 * exact outputs for chosen flags, then exact results for irregular input, and finally send every
 * length below 130 through encoder and decoder with the same flags. Those flags are a bit set that
 * decides padding, line ends and alphabet.
 */
#include "src/stats/attribution/QVCPAHashManager.h"
#include "src/stats/attribution/UQLoginBase64.h"

#include <gtest/gtest.h>

#include <functional>

namespace digestandbase64test {

TEST(AttributionDigests, EmptyTextAndEmptyObject) {
    using Digest = std::function<QString(const QString&)>;
    // Holding each function in a std::function lets one loop put all six digests through the same
    // three inputs.
    const struct {
        const char* name;
        Digest digest;
        const char* ofEmpty;
        const char* ofBraces;
    } cases[] = {
        {"md5", QVCPAHashManager::md5, "d41d8cd98f00b204e9800998ecf8427e",
         "99914b932bd37a50b983c5e7c90ae93b"},
        {"sha1", QVCPAHashManager::sha1, "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "bf21a9e8fbc5a3846fb05b4fa0859e0917b2202f"},
        {"sha224", QVCPAHashManager::sha224,
         "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f",
         "5cdd15a873608087be07a41b7f1a04e96d3a66fe7a9b0faac71f8d05"},
        {"sha256", QVCPAHashManager::sha256,
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
         "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a"},
        {"sha384", QVCPAHashManager::sha384,
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f"
         "14898b95b",
         "d2a23bc783e3aa38f401e13c7488505137c4954a7fd88331f1597c5ff71111dc807c7370a5b282c6da541c5"
         "6ede69f30"},
        {"sha512", QVCPAHashManager::sha512,
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d"
         "2877eec2f63b931bd47417a81a538327af927da3e",
         "27c74670adb75075fad058d5ceaf7b20c4e7786c83bae8a32f626f9782af34c9a33c2046ef60fd2a7878d37"
         "8e29fec851806bbd9a67878f3a9f1cda4830763fd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.digest(QStringLiteral("")), QLatin1String(c.ofEmpty));
        EXPECT_EQ(c.digest(QString()), QLatin1String(c.ofEmpty)); // nothing is the empty text
        EXPECT_EQ(c.digest(QStringLiteral("{}")), QLatin1String(c.ofBraces));
    }
    // UTF-8 bytes are digested, not UTF-16 ones.
    EXPECT_EQ(QVCPAHashManager::md5(QStringLiteral("中")), "aed1dfbc31703955e64806b799b67645");
}

// QVCPAUtil has a validateString too, but that one refuses the empty text, so the two are not
// interchangeable. The number 5 is refused although a QVariant could convert it to text.
TEST(AttributionDigests, TextValidationTakesTheEmptyText) {
    EXPECT_TRUE(QVCPAHashManager::validateString(QStringLiteral("")));
    EXPECT_TRUE(QVCPAHashManager::validateString(QStringLiteral("a")));
    EXPECT_FALSE(QVCPAHashManager::validateString(QVariant()));
    EXPECT_FALSE(QVCPAHashManager::validateString(QVariant(5)));
}

TEST(AttributionBase64, EncodingFlags) {
    // 57 bytes fill a line of exactly 76 characters, so 58 is the shortest input that needs a
    // second line.
    QByteArray fiftyEight(58, '\0');
    for (int i = 0; i < fiftyEight.size(); ++i) {
        // Products above 255 keep their low byte. As 7 is odd, the 58 bytes all differ, and a lost
        // or swapped group would show.
        fiftyEight[i] = static_cast<char>(i * 7);
    }
    // Flag 2 turns line breaks off, and this unbroken text is what the wrapped expectations below
    // are cut from. 58 bytes make 20 groups, hence 80 characters.
    const QString lineOf58 = UQLoginBase64::base64StringFromData(fiftyEight, 2);
    ASSERT_EQ(lineOf58.size(), 80);
    const struct {
        const char* name;
        QByteArray data;
        // Bit 1 drops the padding, 2 the line breaks, 4 makes a line end CR LF and 8 selects the
        // URL-safe alphabet, so 11 is 8 + 2 + 1. FB FF splits into 62, 63 and 60, which is "+/8"
        // or "-_8".
        int flags;
        QString expected;
    } cases[] = {
        {"FB FF, default flags 11", QByteArray::fromHex("fbff"), 11, QStringLiteral("-_8")},
        {"FB FF, one-argument form", QByteArray::fromHex("fbff"), -1, QStringLiteral("-_8")},
        {"FB FF, flags 2", QByteArray::fromHex("fbff"), 2, QStringLiteral("+/8=")},
        {"one byte padded", QByteArray("M"), 2, QStringLiteral("TQ==")},
        {"one byte unpadded", QByteArray("M"), 3, QStringLiteral("TQ")},
        {"empty", QByteArray(), 0, QStringLiteral("")},
        {"58 bytes, flags 0", fiftyEight, 0, lineOf58.left(76) + u'\n' + lineOf58.mid(76)},
        {"58 bytes, flags 4", fiftyEight, 4,
         lineOf58.left(76) + QStringLiteral("\r\n") + lineOf58.mid(76)},
        {"57 bytes: one full line, no line end", fiftyEight.left(57), 0,
         UQLoginBase64::base64StringFromData(fiftyEight.left(57), 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A negative value is only this table's mark for the one-argument form and never reaches
        // the encoder.
        const QString encoded = c.flags < 0 ? UQLoginBase64::base64StringFromData(c.data)
                                            : UQLoginBase64::base64StringFromData(c.data, c.flags);
        EXPECT_EQ(encoded, c.expected);
    }
    EXPECT_TRUE(lineOf58.endsWith(QStringLiteral("==")));
    // Index 76 holds the line feed, so the second line starts at 77. Exactly four characters
    // remain, which rules out a line end after the last line.
    EXPECT_EQ(UQLoginBase64::base64StringFromData(fiftyEight, 0).mid(77).size(), 4);
}

TEST(AttributionBase64, DecodingSkipsAndShortFinalGroups) {
    // A final group gives only whole bytes: three characters carry 18 bits and give two, two carry
    // 12 and give one, a single one carries 6 and gives none. Characters of the other alphabet are
    // skipped, so "+/8=" read as URL-safe leaves a lone "8" and no bytes. A character outside
    // ASCII is not skipped but empties the whole result.
    const struct {
        const char* name;
        QString text;
        int flags;
        QByteArray expected;
    } cases[] = {
        {"group of four", QStringLiteral("AQID"), 2, QByteArray::fromHex("010203")},
        {"followed by a line end", QStringLiteral("AQID\n"), 2, QByteArray::fromHex("010203")},
        {"followed by =", QStringLiteral("AQID="), 2, QByteArray::fromHex("010203")},
        {"final three characters", QStringLiteral("AQIDBAU"), 2, QByteArray::fromHex("0102030405")},
        {"final three with padding", QStringLiteral("AQIDBAU="), 2,
         QByteArray::fromHex("0102030405")},
        {"final two characters", QStringLiteral("AQIDBA=="), 2, QByteArray::fromHex("01020304")},
        {"a single final character", QStringLiteral("AQIDB"), 2, QByteArray::fromHex("010203")},
        {"blanks and breaks inside", QStringLiteral("AQ I\r\nD"), 2, QByteArray::fromHex("010203")},
        {"URL-safe alphabet", QStringLiteral("-_8"), 11, QByteArray::fromHex("fbff")},
        {"standard characters skipped by URL-safe", QStringLiteral("+/8="), 11,
         QByteArray::fromHex("")},
        {"URL-safe characters skipped by standard", QStringLiteral("-_+/8="), 2,
         QByteArray::fromHex("fbff")},
        {"outside ASCII", QStringLiteral("AQID中"), 2, QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // QByteArray compares null and empty as equal, so these cases do not tell which of the two
        // comes back.
        EXPECT_EQ(UQLoginBase64::dataFromBase64String(c.text, c.flags), c.expected);
    }
}

TEST(AttributionBase64, EveryLengthRoundTripsUnderEveryFlag) {
    // Each bit is tried alone and in combination; 15 sets both "no line breaks" and "CR LF".
    for (const int flags : {0, 1, 2, 3, 4, 8, 11, 15}) {
        // The range covers every remainder modulo 3 and passes the full lines at 57 and 114 bytes,
        // where a stray line end would appear.
        for (int length = 0; length < 130; ++length) {
            QByteArray data(length, '\0');
            for (int i = 0; i < length; ++i) {
                // The value turns negative from i = 20 on and the cast keeps its low byte.
                // Starting at FF brings in the last character of the alphabet, which differs
                // between the two.
                data[i] = static_cast<char>(255 - i * 13);
            }
            const QString text = UQLoginBase64::base64StringFromData(data, flags);
            EXPECT_FALSE(text.endsWith(u'\n')) << flags << " " << length;
            // Decoding needs the alphabet bit used for encoding, because the decoder drops the
            // other alphabet's special characters and would lose data without an error.
            EXPECT_EQ(UQLoginBase64::dataFromBase64String(text, flags), data)
                << flags << " " << length;
        }
    }
}

} // namespace digestandbase64test
