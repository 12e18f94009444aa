// The advertising-channel report keeps a well-formed hashed advertising id and refuses others.

#include "tests/store-server/StoreServerFixture.h"

namespace storeservertest {
namespace {

class MobileAdChannelTest : public StoreServerTest {};

TEST_F(MobileAdChannelTest, TakesOnlyLowerCaseMd5Hex) {
    struct Case {
        const char* name;
        QString idfa; // null: no "idfa" at all
        bool accepted;
    };
    // Each refused row spoils one property. The "not hex" value, for example, keeps the length of
    // 32 and changes just its last digit to g.
    const Case cases[] = {
        {"32 lower-case hex digits", QStringLiteral("0123456789abcdef0123456789abcdef"), true},
        {"upper case", QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), false},
        {"too short", QStringLiteral("0123456789abcdef"), false},
        {"not hex", QStringLiteral("0123456789abcdef0123456789abcdeg"), false},
        {"missing", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fields fields = deviceFields();
        // A null string leaves the body field out altogether; an empty but non-null one would
        // still send an "idfa" key.
        if (!c.idfa.isNull()) {
            fields.append(
                {QStringLiteral("body"), QStringLiteral("{\"idfa\":\"%1\"}").arg(c.idfa)});
        }
        const Answer answer = postFunction(QStringLiteral("mobileAdChannel"), fields);
        // A refusal is told by the code in the answer, while the HTTP status stays 200.
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.code() == QStringLiteral("0"), c.accepted) << answer.body.toStdString();
    }
}

} // namespace
} // namespace storeservertest
