#include "src/util/NetworkUtil.h"

#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

namespace networkutiltest {

TEST(NetworkUtil, AnswersFromTheReachabilityMonitorAtEachCall) {
    using Status = platform::Reachability::Status;
    const struct {
        Status status;
        bool wifi;
        bool mobile;
        bool network;
    } cases[] = {
        {Status::NotReachable, false, false, false},
        {Status::ReachableViaWWAN, false, true, true},
        {Status::ReachableViaWiFi, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        platform::Reachability::shared().setOverride(c.status);
        EXPECT_EQ(NetworkUtil::IsEnableWIFI(), c.wifi);
        EXPECT_EQ(NetworkUtil::IsEnable3G(), c.mobile);
        EXPECT_EQ(NetworkUtil::IsEnableNetwork(), c.network);
    }
    platform::Reachability::shared().setOverride(std::nullopt);
}

} // namespace networkutiltest
