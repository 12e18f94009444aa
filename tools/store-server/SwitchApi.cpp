// The server's feature switches: joint login ("switchInfos") and customer service
// ("checkKolkol"); tests flip them through a hook.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace {

// Each switch is one row of the table, and both gateway functions share one handler shape, built
// by answerSwitch with a row name and a reply field. Registration creates the table and seeds both
// rows with 1. The handler reads its row on each request, so a value flipped through the hook
// shows in later replies.
constexpr char kSwitchInfos[] = "switchInfos";
constexpr char kCheckKolkol[] = "checkKolkol";
constexpr char kJointLogin[] = "joint_login";
constexpr char kCustomerService[] = "customer_service";
constexpr char kSwitchStatusField[] = "switchStatus";
constexpr char kShowField[] = "show";
constexpr int kMaxSwitchName = 64;

qint64 switchValue(ServerContext& context, const char* name) {
    return context.store.integer(QStringLiteral("SELECT value FROM switches WHERE name = ?"),
                                 {QString::fromLatin1(name)});
}

// The lambda copies the two pointers, not the characters, so pass strings that outlive the
// handler, as the constants above do.
Handler answerSwitch(const char* name, const char* field) {
    return [name, field](const ApiRequest&, ServerContext& context) {
        return ApiReply::ok({{QString::fromLatin1(field), switchValue(context, name)}});
    };
}

// POST /__test/switch with "name" and "value".
ApiReply flipSwitch(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto name = fields.text(QStringLiteral("name"), kMaxSwitchName);
    const auto value = fields.integer(QStringLiteral("value"), -1000, 1000);
    // Both fields must have passed before value and name are dereferenced below.
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    // RETURNING yields a row only when the UPDATE matched one, so an unknown name ends as a
    // parameter error, and no new switch is created.
    const auto rows = context.store.query(
        QStringLiteral("UPDATE switches SET value = ? WHERE name = ? RETURNING name"),
        {*value, *name});
    if (!rows || rows->empty()) {
        return ApiReply::parameterError();
    }
    return ApiReply::ok();
}

} // namespace

void registerSwitchApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS switches ("
                                     " name TEXT PRIMARY KEY, value INTEGER NOT NULL)"));
    // OR IGNORE leaves an existing row alone, so seeding again does not reset a switch that was
    // flipped to 0.
    registry.addSeed([](ServerContext& context) {
        return context.store
            .run(QStringLiteral("INSERT OR IGNORE INTO switches (name, value) VALUES"
                                " (?, 1), (?, 1)"),
                 {QString::fromLatin1(kJointLogin), QString::fromLatin1(kCustomerService)})
            .has_value();
    });
    registry.addFunction({}, QString::fromLatin1(kSwitchInfos),
                         answerSwitch(kJointLogin, kSwitchStatusField));
    registry.addFunction({}, QString::fromLatin1(kCheckKolkol),
                         answerSwitch(kCustomerService, kShowField));
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/switch"), flipSwitch);
}

} // namespace storeserver
