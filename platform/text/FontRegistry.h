#pragma once
// Fonts registered for this process only (a book's embedded fonts): faces from a file or from
// bytes that FontMatcher finds by name and family until they are unregistered. Nothing is
// installed for other processes. Safe from any thread.

#include "platform/text/FontFace.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace platform {

class FontRegistry {
public:
    // The codes of the font manager's errors, so callers that log or compare codes see the
    // same numbers as elsewhere.
    enum class Error {
        None = 0,
        Unreadable = 1,          // the file cannot be read
        NotAFont = 2,            // the bytes are no font FreeType can read
        AlreadyRegistered = 105, // a registered face already has this PostScript name
        NotRegistered = 201,     // unregistering something that is not registered
    };

    struct Result {
        Error error = Error::None;
        // The faces now registered (every face of a collection file).
        QList<std::shared_ptr<const FontFace>> faces;
        bool ok() const { return error == Error::None; }
    };

    static FontRegistry& shared();

    // Registers every face of a font file.
    Result registerFile(const QString& path);
    // Registers every face in font bytes.
    Result registerData(const QByteArray& data);
    // Registers one face already loaded.
    Result registerFace(const std::shared_ptr<const FontFace>& face);

    // Unregisters every face registered from that file.
    Error unregisterFile(const QString& path);
    Error unregisterFace(const std::shared_ptr<const FontFace>& face);

    // The registered faces, in registration order.
    QList<std::shared_ptr<const FontFace>> faces() const;
    // Bumped on every change, so caches of matches can tell they are stale.
    quint64 generation() const;

    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

private:
    FontRegistry();
    ~FontRegistry();
    class Private;
    std::unique_ptr<Private> d_;
};

} // namespace platform
