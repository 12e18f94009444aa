#pragma once
// One action of a notes push ("create", "update" or "destroy") applied for its author, and
// the result object the push answers for it: "code" 0 with "success" true and the note's
// "id"; "code" 1 (with "success" false) when the note named by "id" is not the author's, or is
// gone (an update of a deleted note), so that the app drops its copy; "code" 2 for an action
// the server cannot take (unknown action, a value of the wrong kind, a create without a book
// or with a document the author never registered), which the app keeps for a later push.

#include <QtCore/QVariantMap>

namespace storeserver {

class Store;

class NotesPushAction {
public:
    static constexpr int kDone = 0;
    static constexpr int kNoSuchNote = 1;
    static constexpr int kRefused = 2;

    // Applies `action` of the user at the server time `now` (seconds since 1970).
    static QVariantMap apply(Store& store, qint64 userId, const QVariantMap& action, qint64 now);
};

} // namespace storeserver
