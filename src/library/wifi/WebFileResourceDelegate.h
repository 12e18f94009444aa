#pragma once
// What the Wi-Fi upload server asks of the page about its files. Every operation is called on
// one of the server's threads, so an implementation answers from state it guards itself and
// never waits for the main thread. The optional operations have empty defaults.

#include <QtCore/QString>

class WebFileResourceDelegate {
public:
    virtual ~WebFileResourceDelegate() = default;

    virtual qint64 numberOfFiles() = 0;
    // Empty for an index out of range.
    virtual QString fileNameAtIndex(qint64 index) = 0;
    // The full path of a name; empty when the name has none.
    virtual QString filePathForFileName(const QString& name) = 0;
    virtual quint64 fileSizeForFileName(const QString& name) = 0;
    // The name is servable (its kind is one the page takes) and its file exists.
    virtual bool isfileExist(const QString& name) = 0;

    // A complete upload of `name` is in the temporary file `path`; from now on the file is the
    // receiver's to move or remove.
    virtual void newFileDidUpload(const QString& name, const QString& path) {}
    virtual void fileShouldDelete(const QString& name) {}
    virtual quint64 receivedByteForFileName(const QString& name) { return 0; }
    virtual quint64 totalByteForFileName(const QString& name) { return 0; }
    virtual QString uploadingFileName() { return {}; }
    virtual void setUploadingFileName(const QString& name) {}
    // Whether a file of that name is a kind the page takes (by its extension).
    virtual bool canTakeFileName(const QString& name) { return true; }
};
