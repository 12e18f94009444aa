#pragma once
// A reader's note shown as a community entry ("note-<id>"): what "/notes/show_as_entity" and
// "/entities/note-<id>" answer. Only a live note that is public, or the requester's own.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace storeserver {

struct ApiRequest;
struct ServerContext;

class CommunityNoteEntity {
public:
    // The entry object of note `noteId` as the requester may see it, or nothing.
    static std::optional<QVariantMap> object(const ApiRequest& request, ServerContext& context,
                                             qint64 noteId);
    // The note id a guid "note-<id>" names; 0 for any other guid.
    static qint64 noteIdOf(const QString& guid);
};

} // namespace storeserver
