/*
 * Pins how a partition and a cipher id choose a cipher routine and key, and that text put through
 * the choice comes back unchanged. The scheme supplies key seeds and selection tables.
 * QVCPACryptManager adds the two numbers to find a selection entry, runs the routine on the UTF-8
 * bytes and carries the result as Base64. The first two tests cover the scheme itself, because the
 * later ones read their expected entries from the shared instance.
 */
#include "src/stats/attribution/QVCPACryptManager.h"
#include "src/stats/attribution/QVCPAScheme.h"
#include "src/stats/attribution/QVCPAUtil.h"

#include <gtest/gtest.h>

namespace cryptmanagertest {

TEST(AttributionCryptManager, TheSchemeOfThePackageIsRead) {
    const QVCPAScheme& scheme = QVCPAScheme::shared();
    ASSERT_TRUE(scheme.isValid());
    // Only the lengths are compared, so a different seed of equal length would pass. The array
    // needs one length for each of the kCryptRoutines seeds, because the loop indexes it up to
    // that bound.
    const int seedLengths[] = {13, 13, 11, 13, 16, 14, 10, 13, 13, 10};
    for (int n = 0; n < QVCPAScheme::kCryptRoutines; ++n) {
        EXPECT_EQ(scheme.cryptKeySeed(n).size(), seedLengths[n]) << n;
    }
    EXPECT_EQ(scheme.signKeySeed(0).size(), 14);
    EXPECT_EQ(scheme.signKeySeed(1).size(), 11);
    EXPECT_EQ(scheme.clientToken().size(), 24);
}

TEST(AttributionCryptManager, ABrokenSchemeIsRefused) {
    const QVariantMap good{
        {QStringLiteral("clientToken"), QStringLiteral("token")},
        {QStringLiteral("cryptKeySeeds"),
         QVariantList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
        {QStringLiteral("cryptSelection"), QVariantList{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {QStringLiteral("signKeySeeds"), QVariantList{"x", "y"}},
        {QStringLiteral("signSelection"), QVariantList{0, 1}},
    };
    // The base map has to be accepted first, otherwise the refusals below could come from a fault
    // they all share.
    EXPECT_TRUE(QVCPAScheme::fromMap(good).isValid());
    // The first row still has ten entries, all within 0 to 9, but 0 comes twice and 1 is missing,
    // so checking count and range is not enough. In the second, 2 is out of range because two sign
    // seeds allow only 0 and 1.
    const struct {
        const char* name;
        const char* key;
        QVariant value;
    } broken[] = {
        {"a selection entry twice", "cryptSelection", QVariantList{0, 0, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"an entry out of range", "signSelection", QVariantList{0, 2}},
        {"nine seeds", "cryptKeySeeds", QVariantList{"a", "b", "c", "d", "e", "f", "g", "h", "i"}},
        {"a seed that is no text", "signKeySeeds", QVariantList{"x", 5}},
        {"no client token", "clientToken", QString()},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one fault from hiding behind another; insert replaces
        // the good value under that key.
        QVariantMap map = good;
        map.insert(QLatin1String(c.key), c.value);
        EXPECT_FALSE(QVCPAScheme::fromMap(map).isValid());
    }
}

TEST(AttributionCryptManager, SelectionOfRoutines) {
    const QVCPAScheme& scheme = QVCPAScheme::shared();
    // The entry is the sum modulo 10, after a number outside 0 to 9 has been taken as 0. So 9 and
    // 4 give 13 and entry 3, while 12 and 2 give 0 + 2 = 2, not 14 and entry 4.
    const struct {
        qint64 partion;
        qint64 cryptId;
        int entry;
    } cases[] = {
        {3, 4, 7}, {9, 4, 3}, {12, 2, 2}, {-1, 3, 3}, {0, 0, 0}, {5, 9, 4}, {5, 10, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.partion << ", " << c.cryptId);
        EXPECT_EQ(QVCPACryptManager::indexFromPartion(c.partion, c.cryptId),
                  scheme.cryptSelection(c.entry));
    }
    // The crypt manager holds the cipher id to 0 to 4: 7 counts as 0.
    const QString content = QStringLiteral("{\"a\":\"b\"}");
    // Without that limit 2 + 7 would pick entry 9 instead of entry 2. The limit belongs to
    // cryptWithPartion, since indexFromPartion accepts 9 as a cipher id above.
    EXPECT_EQ(QVCPACryptManager::cryptWithPartion(2, 7, content, true),
              QVCPACryptManager::cryptWithPartion(2, 0, content, true));
    EXPECT_NE(QVCPACryptManager::cryptWithPartion(2, 4, content, true),
              QVCPACryptManager::cryptWithPartion(2, 0, content, true));
    EXPECT_EQ(QVCPACryptManager::cryptWithPartion(-3, 1, content, true),
              QVCPACryptManager::cryptWithPartion(0, 1, content, true));

    // The values sit on both sides of each limit: partitions run from 0 to 9, cipher ids from 0 to
    // 4, so 5 is valid only as a partition.
    const struct {
        qint64 value;
        bool partion;
        bool cryptId;
    } validity[] = {{0, true, true},  {4, true, true},    {5, true, false},
                    {9, true, false}, {10, false, false}, {-1, false, false}};
    for (const auto& v : validity) {
        EXPECT_EQ(QVCPACryptManager::validatePartion(v.value), v.partion) << v.value;
        EXPECT_EQ(QVCPACryptManager::validateCryptID(v.value), v.cryptId) << v.value;
    }
}

TEST(AttributionCryptManager, KeysAreTheDigestsOfTheSeeds) {
    for (qint64 n = 0; n < 10; ++n) {
        const QByteArray key = QVCPACryptManager::keyFromIndex(n);
        // The terminating NUL is part of the array's size: 32 characters of key text plus one.
        // QByteArray's own hidden terminator would not be counted.
        ASSERT_EQ(key.size(), 33);
        EXPECT_EQ(key.back(), '\0');
    }
    EXPECT_EQ(QVCPACryptManager::keyFromIndex(10), QVCPACryptManager::keyFromIndex(0));
    EXPECT_NE(QVCPACryptManager::keyFromIndex(1), QVCPACryptManager::keyFromIndex(0));
}

TEST(AttributionCryptManager, EveryPartitionAndCipherIdRoundTrips) {
    QString longText;
    for (int i = 0; i < 40; ++i) {
        longText += QStringLiteral("读书%1,").arg(i);
    }
    // The lengths reach different paths: no bytes, a tail alone, a block of 8 with a tail of 2,
    // and multi-byte characters. The long text has 350 bytes, which is no multiple of 8, 16 or 24.
    const QString contents[] = {QStringLiteral(""), QStringLiteral("a"),
                                QStringLiteral("0123456789"), QStringLiteral("中文与ASCII混排"),
                                longText};
    for (qint64 p = 0; p < 10; ++p) {
        for (qint64 c = 0; c < 5; ++c) {
            for (const QString& content : contents) {
                SCOPED_TRACE(testing::Message() << p << ", " << c << ": " << content.size());
                const QString ciphered = QVCPACryptManager::cryptWithPartion(p, c, content, true);
                // The long text's 350 bytes become 468 Base64 characters, well past a 76-character
                // line, so wrapping would show here.
                EXPECT_FALSE(ciphered.contains(u'\n'));
                EXPECT_EQ(QVCPACryptManager::cryptWithPartion(p, c, ciphered, false), content);
            }
            // Ten UTF-8 bytes give 16 characters ending in "==" whatever the routine.
            const QString ten = QVCPACryptManager::cryptWithPartion(p, c, contents[2], true);
            // This also shows that no routine pads its input: padding to a 16-byte block would
            // give 24 characters.
            EXPECT_EQ(ten.size(), 16);
            EXPECT_TRUE(ten.endsWith(QStringLiteral("==")));
        }
    }
}

TEST(AttributionCryptManager, DecipheringWhatIsNoUtf8GivesNull) {
    // Base64 of bytes that no routine turns into valid UTF-8 is unlikely; find one per routine
    // entry by deciphering random-looking Base64 and check that invalid results are null.
    int nullResults = 0;
    // With cipher id 0 the partition is the entry itself, and a selection holds no entry twice, so
    // the ten passes run ten different routines.
    for (qint64 p = 0; p < 10; ++p) {
        const QString deciphered =
            QVCPACryptManager::cryptWithPartion(p, 0, QStringLiteral("/////////////w=="), false);
        if (deciphered.isNull()) {
            ++nullResults;
        } else {
            EXPECT_EQ(QVCPAUtil::utf8Text(deciphered.toUtf8()), deciphered);
        }
    }
    // At least one null is required, or the loop would never have shown how invalid bytes are
    // reported.
    EXPECT_GT(nullResults, 0);
    // C3 opens a two-byte sequence and nothing follows it.
    EXPECT_TRUE(QVCPAUtil::utf8Text(QByteArray::fromHex("c3")).isNull());
    EXPECT_EQ(QVCPAUtil::utf8Text(QByteArray()), QStringLiteral(""));
    // QString compares null and empty as equal, so only isNull can tell valid empty input from a
    // failed conversion.
    EXPECT_FALSE(QVCPAUtil::utf8Text(QByteArray()).isNull());
}

} // namespace cryptmanagertest
