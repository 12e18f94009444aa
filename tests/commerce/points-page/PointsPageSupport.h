#pragma once
// What the points page and records tests share: the store server of the program on loopback
// with a reader's session (the library tests' screen fixture), the reader's points earned with
// records on the server's ledger, gifts, one-shot replies and faults of a gateway function,
// and the device for one case.

#include "tests/library/BorrowYunPanSupport.h"

#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"

namespace pointspagesupport {

using librarytest::hudText;
using librarytest::settle;
using librarytest::text;
using librarytest::until;

// Kinds of ledger records the tests write (the server's "storeType").
inline constexpr int kLoginKind = 1;
inline constexpr int kSignKind = 2;

// The device for one case, with the app's cached screen kind forgotten around it.
class Device {
public:
    explicit Device(bool pad)
        : override_(QString::fromLatin1(pad ? "tablet" : "phone")) {
        QEBConstants::forgetDeviceType();
    }
    ~Device() { QEBConstants::forgetDeviceType(); }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

private:
    platform::DeviceProfile::Override override_;
};

class PointsTest : public librarytest::ScreenTest {
protected:
    // Points earned by `userName` with a record of `kind`, `times` times.
    void earn(const QString& userName, int points, int kind, int times = 1) {
        for (int i = 0; i < times; ++i) {
            const auto reply = server_.hook("POST", QStringLiteral("/points/earn"),
                                            {{QStringLiteral("user_name"), userName},
                                             {QStringLiteral("points"), QString::number(points)},
                                             {QStringLiteral("kind"), QString::number(kind)}});
            ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
        }
    }
    void clearGifts() {
        ASSERT_TRUE(server_
                        .hook("POST", QStringLiteral("/points/gifts"),
                              {{QStringLiteral("clear"), QStringLiteral("1")}})
                        .ok());
    }
    // The next reply of the gateway function is `body`, as it is.
    void replyOnce(const char* functionId, const QByteArray& body) {
        ASSERT_TRUE(
            server_.queueFault({{QStringLiteral("function"), QString::fromLatin1(functionId)},
                                {QStringLiteral("kind"), QStringLiteral("body")},
                                {QStringLiteral("body"), QString::fromUtf8(body)}}));
    }
    // The next `times` requests of the function answer `code`.
    void codeOnce(const char* functionId, const QString& code) {
        ASSERT_TRUE(
            server_.queueFault({{QStringLiteral("function"), QString::fromLatin1(functionId)},
                                {QStringLiteral("kind"), QStringLiteral("code")},
                                {QStringLiteral("code"), code}}));
    }
    // The connection of the next requests of the function drops (three: the channel's budget).
    void dropConnection(const char* functionId) {
        ASSERT_TRUE(
            server_.queueFault({{QStringLiteral("function"), QString::fromLatin1(functionId)},
                                {QStringLiteral("kind"), QStringLiteral("drop")},
                                {QStringLiteral("times"), QStringLiteral("3")}}));
    }
    int calls(const char* name) const { return ScreenTest::calls(QString::fromLatin1(name)); }

    const QString reader_ = QStringLiteral("points_reader");
};

} // namespace pointspagesupport
