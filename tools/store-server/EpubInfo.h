#pragma once
// The title, author and language an EPUB file names in its package document.

#include <QtCore/QString>

#include <optional>

namespace storeserver {

struct EpubInfo {
    QString title;
    QString author;
    QString language;

    // Nothing when the file is not a zip with a container file naming a readable package
    // document that has a title.
    static std::optional<EpubInfo> read(const QString& path);
};

} // namespace storeserver
