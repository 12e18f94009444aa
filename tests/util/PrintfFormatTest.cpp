#include "src/util/PrintfFormat.h"

#include <gtest/gtest.h>

#include <clocale>

namespace printfformattest {

TEST(PrintfFormat, FillsConversionsInOrder) {
    const struct {
        const char* format;
        std::initializer_list<PrintfFormat::Argument> arguments;
        const char* expected;
    } cases[] = {
        {"%ld秒前", {qint64(30)}, "30秒前"},
        {"%d*%d", {qint64(1334), qint64(750)}, "1334*750"},
        {"%lldMB", {qint64(2048)}, "2048MB"},
        {"%@+%ld+%@", {QStringLiteral("key"), qint64(-7), QStringLiteral("pin")}, "key+-7+pin"},
        {"%.1f", {1.5}, "1.5"},
        {"%.0f", {0.5}, "0"},
        {"%.0f", {1.5}, "2"},
        {"%.0f", {2.5}, "2"},
        {"%1.0f Bytes", {999.0}, "999 Bytes"},
        {"%1.1f KB", {0.9}, "0.9 KB"},
        {"%02X:%02X", {qint64(10), qint64(255)}, "0A:FF"},
        {"100%% %s", {QStringLiteral("done")}, "100% done"},
        // A real to an integer conversion is cut; a missing argument writes nothing.
        {"%ld|%ld", {2.9}, "2|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(PrintfFormat::format(c.format, c.arguments), QString::fromUtf8(c.expected));
    }
}

TEST(PrintfFormat, IgnoresTheProcessNumericLocale) {
    // The app's texts always use '.', whatever the C locale says.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(PrintfFormat::format("%.1f", {1.25}), QStringLiteral("1.2"));
    EXPECT_EQ(PrintfFormat::fixed(3.14159, 2), QStringLiteral("3.14"));
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace printfformattest
