#pragma once
// The seeded audiobook: a short EPUB whose package binds "audio/mpeg" to a play-list document
// listing three tracks, two MP3 files inside the book and one on the server, each with its
// speaker link in the text. The server's track is named by the origin the book is asked on.

#include <QtCore/QString>

namespace storeserver {

struct ServerContext;

class AudiobookEpub {
public:
    // The name of the server's track in the media folder.
    static constexpr char kServerTrack[] = "seed-track.mp3";

    // Writes the book to `path`, its remote track at `<origin>/media/<kServerTrack>`.
    static bool write(const QString& path, const QString& origin);

    // The catalogue lists the book under this seed key (seed/store-books.json).
    static constexpr char kCatalogueKey[] = "chunxiao-audio";
    // When `bookId` is the catalogue's audiobook: its file in the EPUB folder, written for
    // `origin` (again when another origin asks for it). True for every other book, and when
    // the file is there for that origin already; false when it cannot be written.
    static bool writeCatalogueCopy(ServerContext& context, qint64 bookId, const QString& origin);
};

} // namespace storeserver
