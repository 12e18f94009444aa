#pragma once
// Replies a test set in place of what a store function answers (table "store_replies"), by
// kind ("frame", "module", a category request) and an id within the kind. A set reply is a
// JSON object: "{origin}" in its texts becomes the address the client reached, a "picture"
// {kind, text} becomes the drawn picture's addresses, and its "code" and "message" become the
// reply's.

#include "tools/store-server/ApiReply.h"
#include "tools/store-server/ApiRequest.h"

#include <QtCore/QString>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;

class StoreReplies {
public:
    // The largest reply a test may set (a whole frame).
    static constexpr int kMaxReply = 200'000;

    static void registerTable(ApiRegistry& registry);
    // The reply set for that kind and id, or nothing; a server error when it no longer reads.
    static std::optional<ApiReply> replaced(const ApiRequest& request, Store& store,
                                            const QString& kind, qint64 id);
    // Whether a text a test sends reads as a JSON object.
    static bool isObject(const QString& reply);
    // Keeps `reply` for that kind and id; false when it was not stored.
    static bool set(Store& store, const QString& kind, qint64 id, const QString& reply);
    // Forgets the reply of that kind and id, or every reply of the kind.
    static bool clear(Store& store, const QString& kind, std::optional<qint64> id = std::nullopt);
};

} // namespace storeserver
