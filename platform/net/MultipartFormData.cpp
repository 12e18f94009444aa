/*
 * Presents a multipart body as one seekable stream without loading its files. The add methods
 * append segments, each either bytes in memory or a path; open() adds the closing delimiter, opens
 * the files and gives each segment its offset and length. readData() then finds the segment under
 * the current position through segmentAt() and copies across segment borders. Parts must be added
 * before the first open(), or they would land behind the closing delimiter. close() lets go of the
 * files but keeps the segments, so the body can be opened again.
 */
#include "platform/net/MultipartFormData.h"

#include <QtCore/QRandomGenerator>

#include <algorithm>

namespace platform {

namespace {

constexpr char kDefaultFileType[] = "application/octet-stream";
constexpr char kLineEnd[] = "\r\n";

// A quoted parameter of Content-Disposition: quotes and line breaks escaped the way browsers
// do, so a name can neither end the quote nor the header.
QByteArray quoted(const QString& text) {
    QByteArray out = text.toUtf8();
    out.replace("\"", "%22").replace("\r", "%0D").replace("\n", "%0A");
    return '"' + out + '"';
}

} // namespace

MultipartFormData::MultipartFormData()
    : boundary_(randomBoundary()) {}

MultipartFormData::~MultipartFormData() = default;

QByteArray MultipartFormData::randomBoundary() {
    // 16 bytes are four quint32 values; as hex they make 32 characters, 39 with the prefix, within
    // the 70 a boundary may have.
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / int(sizeof(quint32)));
    return "zozuru-" + bytes.toHex();
}

QByteArray MultipartFormData::partHeader(const QByteArray& boundary, const QString& name,
                                         const QString* fileName, const QByteArray& contentType) {
    QByteArray out = "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(name);
    // A null fileName marks a plain field, while an empty one still gives a file part with
    // filename="" and a content type.
    if (fileName) {
        out += "; filename=" + quoted(*fileName);
        out += "\r\nContent-Type: " +
               (contentType.isEmpty() ? QByteArray(kDefaultFileType) : contentType);
    } else if (!contentType.isEmpty()) {
        out += "\r\nContent-Type: " + contentType;
    }
    return out + "\r\n\r\n";
}

QByteArray MultipartFormData::closingDelimiter(const QByteArray& boundary) {
    return "--" + boundary + "--\r\n";
}

QByteArray MultipartFormData::contentType() const {
    return "multipart/form-data; boundary=" + boundary_;
}

void MultipartFormData::addField(const QString& name, const QString& value) {
    Segment segment;
    segment.bytes = partHeader(boundary_, name, nullptr, {}) + value.toUtf8() + kLineEnd;
    segments_.push_back(std::move(segment));
}

void MultipartFormData::addFile(const QString& name, const QString& filePath,
                                const QString& fileName, const QByteArray& contentType) {
    Segment header;
    header.bytes = partHeader(boundary_, name, &fileName, contentType);
    // The file takes a segment of its own between its header and its line end, as its length is
    // not known before open().
    segments_.push_back(std::move(header));
    Segment file;
    file.filePath = filePath;
    segments_.push_back(std::move(file));
    Segment end;
    end.bytes = kLineEnd;
    segments_.push_back(std::move(end));
}

void MultipartFormData::addFileData(const QString& name, const QByteArray& data,
                                    const QString& fileName, const QByteArray& contentType) {
    Segment part;
    part.bytes = partHeader(boundary_, name, &fileName, contentType) + data + kLineEnd;
    segments_.push_back(std::move(part));
}

bool MultipartFormData::open(OpenMode mode) {
    if ((mode & WriteOnly) || isOpen()) {
        return false;
    }
    if (!closed_) {
        Segment closing;
        closing.bytes = closingDelimiter(boundary_);
        segments_.push_back(std::move(closing));
        closed_ = true;
    }
    qint64 offset = 0;
    for (Segment& segment : segments_) {
        // Offsets are running sums: lengths 100, 5000 and 2 give offsets 0, 100 and 5100, and the
        // next segment starts at 5102.
        segment.offset = offset;
        if (segment.filePath.isEmpty()) {
            segment.length = segment.bytes.size();
        } else {
            segment.file = std::make_unique<QFile>(segment.filePath);
            if (!segment.file->open(QIODevice::ReadOnly)) {
                setErrorString(QStringLiteral("Cannot read %1: %2")
                                   .arg(segment.filePath, segment.file->errorString()));
                segment.file.reset();
                // Files opened before this one stay open until close() or the next open(), so a
                // caller that gives up should still call close().
                return false;
            }
            segment.length = segment.file->size();
        }
        offset += segment.length;
    }
    size_ = offset;
    // Unbuffered keeps QIODevice from reading ahead, which readData() relies on when it takes
    // pos() as the place to read from.
    return QIODevice::open(mode | Unbuffered);
}

void MultipartFormData::close() {
    for (Segment& segment : segments_) {
        segment.file.reset();
    }
    QIODevice::close();
}

bool MultipartFormData::seek(qint64 pos) {
    return pos >= 0 && pos <= size_ && QIODevice::seek(pos);
}

bool MultipartFormData::atEnd() const {
    return pos() >= size_;
}

std::size_t MultipartFormData::segmentAt(qint64 pos) const {
    // Finds the last segment that starts at or before pos. The first offset is 0, so for pos >= 0
    // stepping back one stays in range. An empty file shares its offset with the segment after it
    // and is passed over: with offsets 0, 100, 100, 102, pos 100 gives index 2, the line end.
    const auto it = std::upper_bound(
        segments_.begin(), segments_.end(), pos,
        [](qint64 value, const Segment& segment) { return value < segment.offset; });
    return static_cast<std::size_t>(std::distance(segments_.begin(), it)) - 1;
}

qint64 MultipartFormData::readData(char* data, qint64 maxSize) {
    qint64 at = pos();
    qint64 done = 0;
    while (done < maxSize && at < size_) {
        // With offsets 0, 100 and 5100, a read of 4096 bytes at 90 takes 10 from memory and 4086
        // from the file's start.
        Segment& segment = segments_[segmentAt(at)];
        const qint64 inside = at - segment.offset;
        const qint64 wanted = std::min(maxSize - done, segment.length - inside);
        if (wanted <= 0) {
            break;
        }
        if (!segment.file) {
            std::copy_n(segment.bytes.constData() + inside, wanted, data + done);
        } else {
            // A file that shrank since open() would leave the body short of its length.
            if (!segment.file->seek(inside) || segment.file->read(data + done, wanted) != wanted) {
                setErrorString(
                    QStringLiteral("%1 changed while it was sent").arg(segment.filePath));
                return -1;
            }
        }
        done += wanted;
        at += wanted;
    }
    return done;
}

qint64 MultipartFormData::writeData(const char*, qint64) {
    return -1;
}

} // namespace platform
