// The analytics clients keep what they are told in their logs under the caches folder; the
// messaging platform's client registers the app and says its app is not installed.

#include "platform/sdk/analytics/AdvertisingIdentifier.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"

#include "platform/core/Paths.h"

#include "tests/support/TestIsolation.h"

#include <QtCore/QUuid>

#include <gtest/gtest.h>

namespace sdkclientstest {

namespace {

using platform::AnalyticsClient;

// Exercises the two shared analytics clients, the advertising identifier and the messaging
// client's registration. An analytics call both updates what the client reports about itself and
// adds an entry to that client's own log, which the test reads back in order. These objects live
// as long as the process, so the reset registered here clears the analytics records and the
// messaging state.
const bool registered = testsupport::addProcessReset([] {
    AnalyticsClient::eventsAndPages().clearRecords();
    AnalyticsClient::pageViews().clearRecords();
    platform::MessagingPlatformClient::shared().reset();
});

TEST(AnalyticsClient, EveryCallGoesToItsOwnLog) {
    AnalyticsClient& session = AnalyticsClient::eventsAndPages();
    AnalyticsClient& usage = AnalyticsClient::pageViews();
    EXPECT_EQ(session.logPath(),
              platform::Paths::caches() + QStringLiteral("/analytics/session.log"));
    // Each client needs its own file, or the entry counts below would mix the calls of both.
    EXPECT_NE(session.logPath(), usage.logPath());
    EXPECT_TRUE(session.logEntries().isEmpty());

    // Made before the start on purpose: it is logged all the same and must come first in the list
    // of calls.
    session.setCrashReportEnabled(true);
    session.startWithAppKey(QStringLiteral("7DFDF13E6CC9D39C605CB23CB017612F"),
                            QStringLiteral("itunes"));
    session.event(QStringLiteral("open_book"), QStringLiteral("shelf"),
                  {{QStringLiteral("id"), 7}});
    session.beginLogPageView(QStringLiteral("Shelf"));
    session.endLogPageView(QStringLiteral("Shelf"));
    usage.setShortAppVersion(QStringLiteral("3.2"));
    // Starts without a channel; the later setChannel supplies the one that is reported.
    usage.startWithAppKey(QStringLiteral("c4e07a2d85"), QString());
    usage.setLogSendWifiOnly(true);
    usage.setAdvertisingId(QStringLiteral("ID"));
    usage.setChannel(QStringLiteral("iOS_AppStore_iPhone"));

    EXPECT_TRUE(session.isStarted());
    EXPECT_TRUE(session.isCrashReportEnabled());
    EXPECT_EQ(session.channel(), QStringLiteral("itunes"));
    EXPECT_EQ(usage.appKey(), QStringLiteral("c4e07a2d85"));
    EXPECT_EQ(usage.channel(), QStringLiteral("iOS_AppStore_iPhone"));
    EXPECT_TRUE(usage.isLogSendWifiOnly());
    EXPECT_EQ(usage.shortAppVersion(), QStringLiteral("3.2"));
    EXPECT_EQ(usage.advertisingId(), QStringLiteral("ID"));

    const QList<QVariantMap> sessionLog = session.logEntries();
    QStringList calls;
    for (const QVariantMap& entry : sessionLog) {
        calls << entry.value(QStringLiteral("call")).toString();
    }
    // The log keeps the order of the calls, and the checks below rely on it: index 1 is the start
    // with its key, index 2 the event with its attributes.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("crashReport"), QStringLiteral("start"),
                                  QStringLiteral("event"), QStringLiteral("pageBegin"),
                                  QStringLiteral("pageEnd")}));
    EXPECT_EQ(sessionLog[1].value(QStringLiteral("appKey")).toString(),
              QStringLiteral("7DFDF13E6CC9D39C605CB23CB017612F"));
    EXPECT_EQ(sessionLog[2].value(QStringLiteral("attributes")).toMap().value(QStringLiteral("id")),
              7);
    // One entry for each of the five calls made on this client, setters included.
    EXPECT_EQ(usage.logEntries().size(), 5);

    // Clearing forgets the session; the log stays for whoever reads it.
    session.clearRecords();
    EXPECT_FALSE(session.isStarted());
    EXPECT_TRUE(session.records().isEmpty());
    EXPECT_EQ(session.logEntries().size(), 5);
}

TEST(AdvertisingIdentifier, MadeOnceAndKept) {
    const QString first = platform::AdvertisingIdentifier::uuidString();
    // Text that is no UUID parses to a null one, so this checks the format as well as the presence
    // of a value.
    EXPECT_FALSE(QUuid::fromString(first).isNull());
    EXPECT_EQ(first, first.toUpper());
    // A second request must return the stored identifier and not make a new one.
    EXPECT_EQ(platform::AdvertisingIdentifier::uuidString(), first);
}

TEST(MessagingPlatformClient, RegistersButIsNeverInstalled) {
    platform::MessagingPlatformClient& client = platform::MessagingPlatformClient::shared();
    EXPECT_FALSE(client.isRegistered());
    // An id of spaces alone is refused, so a client cannot become registered under a blank name.
    EXPECT_FALSE(client.registerApp(QStringLiteral("  ")));
    EXPECT_TRUE(client.registerApp(QStringLiteral("wx3f2b7a9c41d08e65")));
    EXPECT_EQ(client.registeredAppId(), QStringLiteral("wx3f2b7a9c41d08e65"));
    // Registering says nothing about the platform's app: without setAppPresence it counts as
    // absent, and its API as unsupported.
    EXPECT_FALSE(client.isAppInstalled());
    EXPECT_FALSE(client.isAppSupportApi());
    client.reset();
}

} // namespace

} // namespace sdkclientstest
