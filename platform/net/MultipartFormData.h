#pragma once
// A multipart/form-data body as a readable device whose file parts are read from disk as the
// body is read, so a body of any size costs a few buffers of memory. Its length is known once
// it is opened (the files' sizes then); a file that changes length after that makes reading
// fail rather than send a body of the wrong length. Seekable, so a sender may rewind it.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QString>

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

class MultipartFormData : public QIODevice {
    Q_OBJECT

public:
    MultipartFormData();
    ~MultipartFormData() override;

    // ---- Parts, before the first open() ----
    void addField(const QString& name, const QString& value);
    // The file is opened by open(); `contentType` "application/octet-stream" when empty.
    void addFile(const QString& name, const QString& filePath, const QString& fileName,
                 const QByteArray& contentType = {});
    // A file part whose bytes are held in memory (a picture encoded just before the upload).
    void addFileData(const QString& name, const QByteArray& data, const QString& fileName,
                     const QByteArray& contentType = {});

    // "multipart/form-data; boundary=…".
    QByteArray contentType() const;
    const QByteArray& boundary() const { return boundary_; }

    // Opens every file part (read-only only); false, with errorString(), when one cannot be
    // read.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    // The whole body's length once open.
    qint64 size() const override { return size_; }
    bool seek(qint64 pos) override;
    bool atEnd() const override;

    // ---- Encoding shared with other multipart writers ----
    // A fresh boundary of 128 random bits.
    static QByteArray randomBoundary();
    // The delimiter line and headers of a part, up to and including the blank line.
    static QByteArray partHeader(const QByteArray& boundary, const QString& name,
                                 const QString* fileName, const QByteArray& contentType);
    static QByteArray closingDelimiter(const QByteArray& boundary);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    // A run of the body: bytes held in memory, or a whole file.
    struct Segment {
        QByteArray bytes;
        QString filePath;
        std::unique_ptr<QFile> file;
        qint64 offset = 0; // in the body
        qint64 length = 0;
    };

    std::size_t segmentAt(qint64 pos) const;

    QByteArray boundary_;
    std::vector<Segment> segments_;
    qint64 size_ = 0;
    // The closing delimiter has joined the segments (at the first open()).
    bool closed_ = false;
};

} // namespace platform
