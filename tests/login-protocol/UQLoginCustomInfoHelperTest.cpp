// The login client's conversions and the tap guard of the registration screens.

#include "src/login-protocol/UQLoginCustomInfoHelper.h"

#include "platform/core/DateFormatter.h"
#include "platform/net/Reachability.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestIsolation.h"

#include <gtest/gtest.h>

namespace uqlogincustominfohelpertest {

namespace {

// Checks that the static helpers turn versions, dates and IPv4 addresses into the expected values,
// and that the tap guard drops quick repeats. The inputs that would vary on a real device, namely
// the clock, the network status and the time zone, are set by the tests through process-wide
// objects. Since that state and the last accepted tap outlive a single test, a reset for them is
// registered here during static initialisation.
const bool registered = testsupport::addProcessReset([] {
    UQLoginCustomInfoHelper::forgetLastClick();
    platform::Reachability::shared().setOverride(std::nullopt);
    platform::DateFormatter::setDefaultTimeZone(QTimeZone());
});

} // namespace

// Parts are aligned to the top byte: the last part lands in bits 24 to 31 and earlier ones in the
// bytes below. The results therefore do not sort like versions, as "9.3" packs higher than "10.2".
// Empty text and more than four parts give 0.
TEST(UQLoginCustomInfoHelper, PacksDottedVersions) {
    const struct {
        const char* text;
        quint32 value;
    } cases[] = {
        {"9", 9u << 24},
        {"10.2", 34209792u}, // 10·2^16 + 2·2^24
        {"9.3.5", (9u << 8) + (3u << 16) + (5u << 24)},
        {"1.2.3.4", 1u + (2u << 8) + (3u << 16) + (4u << 24)},
        {"", 0},
        {"1.2.3.4.5", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UQLoginCustomInfoHelper::getIntFromString(QString::fromLatin1(c.text),
                                                            QStringLiteral(".")),
                  c.value)
            << c.text;
    }
}

TEST(UQLoginCustomInfoHelper, FastClickedDropsTapsWithinTheInterval) {
    auto& clock = testsupport::testClock();
    EXPECT_FALSE(UQLoginCustomInfoHelper::fastClicked(500)); // 0 ms: the first tap counts
    clock.advance(300);
    EXPECT_TRUE(UQLoginCustomInfoHelper::fastClicked(500)); // 300 ms: dropped, time kept
    clock.advance(300);
    EXPECT_FALSE(UQLoginCustomInfoHelper::fastClicked(500)); // 600 ms after the first
    clock.advance(100);
    // Clock at 700 ms, 100 ms after the tap accepted at 600.
    EXPECT_TRUE(UQLoginCustomInfoHelper::fastClicked()); // 500 by default
    clock.advance(300);
    EXPECT_TRUE(UQLoginCustomInfoHelper::fastClicked(-1)); // negative: 500 as well
    clock.advance(100);
    // At 1100 ms exactly 500 have passed since 600, and a gap equal to the interval is accepted.
    EXPECT_FALSE(UQLoginCustomInfoHelper::fastClicked(-1));
}

TEST(UQLoginCustomInfoHelper, FastClickedAcceptsATapAfterTheClockWasSetBack) {
    auto& clock = testsupport::testClock();
    clock.advance(60'000);
    EXPECT_FALSE(UQLoginCustomInfoHelper::fastClicked(500));
    // The gap becomes minus one hour. Treating it as "too soon" would block taps until the clock
    // caught up, so it is accepted and the earlier time is stored, which is why the next tap, at
    // gap 0, is dropped.
    clock.setWallTime(clock.now().addSecs(-3600));
    EXPECT_FALSE(UQLoginCustomInfoHelper::fastClicked(500));
    EXPECT_TRUE(UQLoginCustomInfoHelper::fastClicked(500));
}

TEST(UQLoginCustomInfoHelper, NamesTheNetworkType) {
    using Status = platform::Reachability::Status;
    auto& reachability = platform::Reachability::shared();
    reachability.setOverride(Status::ReachableViaWiFi);
    EXPECT_EQ(UQLoginCustomInfoHelper::getNetworkType(), u"WIFI");
    reachability.setOverride(Status::ReachableViaWWAN);
    EXPECT_EQ(UQLoginCustomInfoHelper::getNetworkType(), u"3G");
    reachability.setOverride(Status::NotReachable);
    // The match is exact, so this spelling is part of the result callers get.
    EXPECT_EQ(UQLoginCustomInfoHelper::getNetworkType(), u"Newwork Not Connected");
}

TEST(UQLoginCustomInfoHelper, DateTextsAreLocalWallTimeInWholeSeconds) {
    platform::DateFormatter::setDefaultTimeZone(QTimeZone("Asia/Shanghai"));
    const QDateTime instant =
        QDateTime::fromString(QStringLiteral("2026-03-04T05:06:07.890Z"), Qt::ISODateWithMs);
    const QString text = UQLoginCustomInfoHelper::stringFromDate(instant);
    EXPECT_EQ(text, u"2026-03-04 13:06:07");
    // The text has no milliseconds, so the way back loses the 890.
    EXPECT_EQ(UQLoginCustomInfoHelper::dateFromString(text)->toMSecsSinceEpoch(),
              instant.toMSecsSinceEpoch() - 890);
    // Read in another zone, the same text is the same wall-clock time there.
    platform::DateFormatter::setDefaultTimeZone(QTimeZone("Europe/Berlin"));
    // Berlin is at UTC+1 in early March: 13:06:07 there is 12:06:07 UTC.
    EXPECT_EQ(UQLoginCustomInfoHelper::dateFromString(text)->toUTC().time(), QTime(12, 6, 7));

    EXPECT_TRUE(UQLoginCustomInfoHelper::stringFromDate(QDateTime()).isEmpty());
    EXPECT_FALSE(UQLoginCustomInfoHelper::dateFromString(QString()));
    EXPECT_FALSE(UQLoginCustomInfoHelper::dateFromString(QStringLiteral("yesterday")));
}

TEST(UQLoginCustomInfoHelper, ConvertsIPv4Texts) {
    const quint32 value = UQLoginCustomInfoHelper::getIntFromIP4(QStringLiteral("1.2.3.4"));
    // The byte order is left open; only the round trip and a non-zero value are required, as 0
    // marks unreadable text.
    EXPECT_NE(value, 0u);
    EXPECT_EQ(UQLoginCustomInfoHelper::getIP4FromInt(value), u"1.2.3.4");
    EXPECT_EQ(UQLoginCustomInfoHelper::getIntFromIP4(QString()), 0u);
    EXPECT_EQ(UQLoginCustomInfoHelper::getIntFromIP4(QStringLiteral("1.2.3")), 0u);
    EXPECT_EQ(UQLoginCustomInfoHelper::getIntFromIP4(QStringLiteral("300.1.1.1")), 0u);
}

} // namespace uqlogincustominfohelpertest
