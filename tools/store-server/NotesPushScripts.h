#pragma once
// Replies that tests script for the next notes pushes, in the order queued. A push is applied
// as usual; its script then reshapes the reply: a "code" on every result, a "success" on every
// result (true, false, or none to remove it), objects laid over single results (a null value
// removes that key), the number of results (cut, or padded with plain successes) and the HTTP
// status.

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;
struct ApiReply;

class NotesPushScripts {
public:
    static void registerTables(ApiRegistry& registry);

    // Queues `script` ({"code", "success", "results", "count", "status"}, each optional) for
    // the next `times` pushes. False when the store fails.
    static bool add(Store& store, const QVariantMap& script, int times);
    // The script for this push, taken from the queue, or nothing.
    static std::optional<QVariantMap> take(Store& store);
    static bool clear(Store& store);

    // The reply of a push whose results are `results`, shaped by `script`.
    static ApiReply reply(QVariantList results, const QVariantMap& script);
};

} // namespace storeserver
