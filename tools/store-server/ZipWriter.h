#pragma once
// Writes a zip archive entry by entry (minizip); the archive is closed when the writer goes.

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace storeserver {

class ZipWriter {
public:
    explicit ZipWriter(const QString& path);
    ~ZipWriter();

    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Adds an entry (deflated or stored); false once anything failed.
    bool add(const QByteArray& name, const QByteArray& data, bool compressed = true);
    // Closes the archive; true when every step worked.
    bool close();

private:
    void* zip_ = nullptr;
    bool ok_ = false;
};

} // namespace storeserver
