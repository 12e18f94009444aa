/*
 * Keeps one process-wide list of font faces behind a mutex. Registration loads every face of a
 * file or byte block before taking the lock, then hands the batch to Private::add, which checks
 * names and appends. Successful additions and removals raise a generation number, while refused
 * ones leave both list and number as they were. Readers receive a copy of the list, not a view of
 * it.
 */
#include "platform/text/FontRegistry.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <mutex>

namespace platform {

class FontRegistry::Private {
public:
    struct Entry {
        std::shared_ptr<const FontFace> face;
        QString sourcePath; // canonical path of the file it came from; empty for data
    };

    mutable std::mutex mutex;
    QList<Entry> entries;
    quint64 generation = 0;

    // The caller must already hold the mutex, as add() does; one thread cannot lock a std::mutex
    // twice.
    bool hasName(const QString& postScriptName) const {
        return std::any_of(entries.cbegin(), entries.cend(), [&](const Entry& entry) {
            return entry.face->postScriptName() == postScriptName;
        });
    }

    // Adds all faces or none: a collection is refused whole when one face clashes by name.
    Result add(const QList<std::shared_ptr<const FontFace>>& faces, const QString& sourcePath) {
        // One lock spans the name check and the append, so two threads cannot both pass the check
        // with the same name.
        std::lock_guard lock(mutex);
        for (const auto& face : faces) {
            // Each face finds itself once, so a count above 1 means a duplicate inside the batch:
            // with names A, B, A the first A counts 2 and the batch is refused.
            const bool clashesWithin =
                std::count_if(faces.cbegin(), faces.cend(), [&](const auto& other) {
                    return other->postScriptName() == face->postScriptName();
                }) > 1;
            if (hasName(face->postScriptName()) || clashesWithin) {
                return {Error::AlreadyRegistered, {}};
            }
        }
        for (const auto& face : faces) {
            entries.append({face, sourcePath});
        }
        ++generation;
        return {Error::None, faces};
    }
};

FontRegistry::FontRegistry()
    : d_(std::make_unique<Private>()) {}

FontRegistry::~FontRegistry() = default;

FontRegistry& FontRegistry::shared() {
    static FontRegistry instance;
    return instance;
}

FontRegistry::Result FontRegistry::registerFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        return {Error::Unreadable, {}};
    }
    const int count = FontFace::faceCount(path);
    if (count <= 0) {
        return {Error::NotAFont, {}};
    }
    FontFace::forgetFileIfChanged(path);
    QList<std::shared_ptr<const FontFace>> faces;
    for (int index = 0; index < count; ++index) {
        auto face = FontFace::fromFile(path, index);
        // Returning here leaves the list untouched, since nothing is added until all faces of the
        // file have loaded.
        if (!face) {
            return {Error::NotAFont, {}};
        }
        faces.append(std::move(face));
    }
    // The canonical path lets unregisterFile() match the same file when it is named through a
    // relative path or a symbolic link.
    return d_->add(faces, info.canonicalFilePath());
}

FontRegistry::Result FontRegistry::registerData(const QByteArray& data) {
    const int count = FontFace::faceCountInData(data);
    if (count <= 0) {
        return {Error::NotAFont, {}};
    }
    QList<std::shared_ptr<const FontFace>> faces;
    for (int index = 0; index < count; ++index) {
        auto face = FontFace::fromData(data, index);
        if (!face) {
            return {Error::NotAFont, {}};
        }
        faces.append(std::move(face));
    }
    // With no source path, these faces can be removed only one at a time through unregisterFace().
    return d_->add(faces, {});
}

FontRegistry::Result FontRegistry::registerFace(const std::shared_ptr<const FontFace>& face) {
    if (!face) {
        return {Error::NotAFont, {}};
    }
    return d_->add({face}, {});
}

FontRegistry::Error FontRegistry::unregisterFile(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    std::lock_guard lock(d_->mutex);
    const auto removed = d_->entries.removeIf([&](const Private::Entry& entry) {
        // An empty canonical path must match nothing, or it would equal the empty sourcePath of
        // faces registered from data and remove those.
        return !canonical.isEmpty() && entry.sourcePath == canonical;
    });
    if (removed == 0) {
        return Error::NotRegistered;
    }
    ++d_->generation;
    return Error::None;
}

FontRegistry::Error FontRegistry::unregisterFace(const std::shared_ptr<const FontFace>& face) {
    std::lock_guard lock(d_->mutex);
    // Matches by pointer, not by name; other faces from the same collection file stay registered.
    const auto removed =
        d_->entries.removeIf([&](const Private::Entry& entry) { return entry.face == face; });
    if (removed == 0) {
        return Error::NotRegistered;
    }
    ++d_->generation;
    return Error::None;
}

QList<std::shared_ptr<const FontFace>> FontRegistry::faces() const {
    std::lock_guard lock(d_->mutex);
    QList<std::shared_ptr<const FontFace>> faces;
    faces.reserve(d_->entries.size());
    for (const auto& entry : d_->entries) {
        faces.append(entry.face);
    }
    return faces;
}

quint64 FontRegistry::generation() const {
    std::lock_guard lock(d_->mutex);
    return d_->generation;
}

} // namespace platform
