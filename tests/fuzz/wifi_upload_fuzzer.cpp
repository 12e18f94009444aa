// Random request bodies through the Wi-Fi upload server's body reader, in random chunk sizes:
// as multipart bodies (random bytes, and well-formed bodies around a random file with a random
// boundary, whose file must come out byte for byte) and as form bodies. Nothing may read
// outside the chunks, and no temporary file may outlive its connection.

#include "library/wifi/WifiUploadConnection.h"
#include "tests/fuzz/FuzzInput.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString tempFolder() {
    static QTemporaryDir folder;
    return folder.path();
}

bool folderEmpty() {
    return QDir(tempFolder()).entryList(QDir::Files).isEmpty();
}

// Feeds `body` in chunks of the input's sizes (1 to 9000 bytes).
void feed(WifiUploadConnection& connection, const QByteArray& body, FuzzInput& sizes) {
    qsizetype at = 0;
    while (at < body.size()) {
        const qsizetype size =
            sizes.remainingBytes() > 0 ? sizes.consumeIntegralInRange<qsizetype>(1, 9000) : 4096;
        const qsizetype take = std::min(size, body.size() - at);
        // Copies each chunk so that a read past its end is caught.
        const QByteArray chunk = body.mid(at, take);
        connection.handleHTTPRequestBody(chunk.constData(), chunk.size());
        at += take;
    }
}

WifiUploadConnection::Request request(const QByteArray& type, qsizetype length) {
    WifiUploadConnection::Request made;
    made.contentType = type;
    made.contentLength = quint64(length);
    made.userAgent = "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; )";
    return made;
}

void randomBody(FuzzInput& data) {
    const bool multipart = data.consumeBool();
    const QByteArray type =
        multipart ? QByteArray("multipart/form-data; boundary=") + data.consumeString(80)
                  : QByteArray("application/x-www-form-urlencoded");
    const QByteArray body = data.consumeString(20000);
    // Sometimes a declared length longer than what arrives.
    const qsizetype extra = data.consumeIntegralInRange<qsizetype>(0, 3) == 0 ? 7 : 0;
    {
        WifiUploadConnection connection(request(type, body.size() + extra), tempFolder(), nullptr);
        connection.handleHTTPRequestBody();
        feed(connection, body, data);
        const QString path = connection.takeTempFile();
        if (!path.isEmpty()) {
            QFile::remove(path);
        }
    }
    if (!folderEmpty()) {
        std::abort();
    }
}

void wellFormedBody(FuzzInput& data) {
    QByteArray token;
    for (const char c : data.consumeString(40)) {
        if (c != '"' && c != ';' && c != ',' && c != ' ' && c != '\r' && c != '\n') {
            token.append(c);
        }
    }
    if (token.isEmpty()) {
        token = "b";
    }
    const QByteArray content = data.consumeString(30000);
    const QByteArray marker = "\r\n--" + token;
    if (QByteArray(content + marker).indexOf(marker) != content.size()) {
        return; // the content itself would end the file part
    }
    const QByteArray body = "--" + token +
                            "\r\nContent-Disposition: form-data; name=\"newfile\"; "
                            "filename=\"f.epub\"\r\n\r\n" +
                            content + marker +
                            "\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n" +
                            data.consumeString(100) + marker + "--\r\n";
    WifiUploadConnection connection(
        request("multipart/form-data; boundary=\"" + token + "\"", body.size()), tempFolder(),
        nullptr);
    connection.handleHTTPRequestBody();
    feed(connection, body, data);
    const QString path = connection.takeTempFile();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.readAll() != content) {
        std::abort();
    }
    file.remove();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzInput data(bytes, size);
    if (data.consumeBool()) {
        wellFormedBody(data);
    } else {
        randomBody(data);
    }
    return 0;
}
