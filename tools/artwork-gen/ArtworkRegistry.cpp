/*
 * Gathers pictures in one list built on first use, so a static Registrar in another file can add
 * to it during start-up, whichever file initialises first.
 */
#include "tools/artwork-gen/ArtworkRegistry.h"

namespace artwork {

namespace {
std::vector<Artwork>& registry() {
    static std::vector<Artwork> artwork;
    return artwork;
}
} // namespace

Registrar::Registrar(const QString& relativePath, const QSizeF& points, DrawFn draw) {
    registry().push_back({relativePath, points, std::move(draw)});
}

const std::vector<Artwork>& registeredArtwork() {
    return registry();
}

} // namespace artwork
