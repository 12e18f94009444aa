#include "platform/crypto/SecureRandom.h"

#include <gtest/gtest.h>

namespace securerandomtest {

using platform::SecureRandom;

TEST(SecureRandom, GivesTheAskedNumberOfFreshBytes) {
    for (const qsizetype count : {0, 1, 16, 1000}) {
        const auto bytes = SecureRandom::bytes(count);
        ASSERT_TRUE(bytes) << count;
        EXPECT_EQ(bytes->size(), count);
    }
    // Two 32-byte draws colliding, or one being all zeros, would mean no generator at all.
    const auto first = SecureRandom::bytes(32);
    const auto second = SecureRandom::bytes(32);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_NE(*first, QByteArray(32, '\0'));
}

TEST(SecureRandom, RefusesANegativeCount) {
    EXPECT_FALSE(SecureRandom::bytes(-1));
}

} // namespace securerandomtest
