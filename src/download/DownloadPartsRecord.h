#pragma once
// What the part files of a download were fetched from: the content address, the total length
// and the file's validator (its ETag, else its Last-Modified). Kept beside the parts, so a
// later attempt resumes them only while the server still has the same file; parts of another
// file (a replaced file, a trial and a full copy sharing the folder) are never joined.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace platform {
class HttpHeaders;
}

class DownloadPartsRecord {
public:
    static constexpr char kFileName[] = "parts.json";

    QString url;
    qint64 totalLength = 0;
    QByteArray etag;
    QByteArray lastModified;

    // Takes the validators of an answer about the file.
    void setValidatorsFrom(const platform::HttpHeaders& headers);
    // The ETag, else the Last-Modified; empty when the server gave neither.
    QByteArray validator() const;
    // Whether parts fetched under `other` belong to this file: the same total and validator,
    // and, when there is no validator, the same address.
    bool describesSameFileAs(const DownloadPartsRecord& other) const;

    // The record kept in `directory`; none when there is none or it cannot be read.
    static std::optional<DownloadPartsRecord> readFromDirectory(const QString& directory);
    // Writes it there in one step.
    bool writeToDirectory(const QString& directory) const;
};
