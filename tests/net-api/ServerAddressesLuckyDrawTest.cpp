// The address that lucky-draw activity pages begin with: a setting of its own, else derived
// from the web domain, else nothing.

#include "src/net/ServerAddresses.h"

#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

namespace luckydrawaddresstest {

// Each step adds a setting that outranks the earlier ones, which stay in place, so the order of
// the steps matters.
TEST(ServerAddressesLuckyDraw, FollowsTheWebDomainUnlessSetOnItsOwn) {
    auto& defaults = platform::UserDefaults::standard();
    // Both sources of the server root are cleared first, so that the empty result does not depend
    // on the surroundings.
    qunsetenv(ServerAddresses::kRootVariable);
    defaults.removeObjectForKey(QString::fromLatin1(ServerAddresses::kRootDefaultsKey));
    EXPECT_EQ(ServerAddresses::luckyDrawPrefix(), QString());

    // The root's closing slash is not doubled when the activity path is joined on.
    qputenv(ServerAddresses::kRootVariable, "https://127.0.0.1:4443/");
    EXPECT_EQ(ServerAddresses::luckyDrawPrefix(),
              QStringLiteral("https://127.0.0.1:4443/activity/luckyDraw"));

    defaults.setString(QStringLiteral("https://web.example/"), QStringLiteral("ServerWebDomain"));
    EXPECT_EQ(ServerAddresses::luckyDrawPrefix(),
              QStringLiteral("https://web.example/activity/luckyDraw"));

    // A setting of its own is used as it stands, with no activity path added.
    defaults.setString(QStringLiteral("https://draw.example/go"),
                       QStringLiteral("ServerLuckyDraw"));
    EXPECT_EQ(ServerAddresses::luckyDrawPrefix(), QStringLiteral("https://draw.example/go"));
    qunsetenv(ServerAddresses::kRootVariable);
}

} // namespace luckydrawaddresstest
