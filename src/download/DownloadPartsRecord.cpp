/*
 * Remembers which remote file a partial download belongs to, as a small JSON file in the
 * download's directory. Validators are taken from response headers, and describesSameFileAs
 * compares two records to tell whether they mean the same file. Reading gives nothing when the
 * file cannot be opened, is too large or does not parse.
 */
#include "src/download/DownloadPartsRecord.h"

#include "platform/core/Json.h"
#include "platform/net/HttpHeaders.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QVariantMap>

namespace {

constexpr char kUrlKey[] = "url";
constexpr char kTotalKey[] = "total";
constexpr char kETagKey[] = "etag";
constexpr char kLastModifiedKey[] = "lastModified";
constexpr char kETagHeader[] = "ETag";
constexpr char kLastModifiedHeader[] = "Last-Modified";
// A record is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxRecordSize = 64 * 1024;

QString pathIn(const QString& directory) {
    return directory + u'/' + QLatin1String(DownloadPartsRecord::kFileName);
}

} // namespace

void DownloadPartsRecord::setValidatorsFrom(const platform::HttpHeaders& headers) {
    etag = headers.valueOr(kETagHeader).trimmed();
    lastModified = headers.valueOr(kLastModifiedHeader).trimmed();
}

// The ETag wins; Last-Modified counts only when there is none.
QByteArray DownloadPartsRecord::validator() const {
    return etag.isEmpty() ? lastModified : etag;
}

// With equal lengths and equal validators the address may differ, so a file that moved still
// matches. When neither record has a validator, the addresses must be equal. An ETag on one side
// and only a date on the other do not match.
bool DownloadPartsRecord::describesSameFileAs(const DownloadPartsRecord& other) const {
    if (totalLength != other.totalLength || validator() != other.validator()) {
        return false;
    }
    return !validator().isEmpty() || url == other.url;
}

std::optional<DownloadPartsRecord>
DownloadPartsRecord::readFromDirectory(const QString& directory) {
    QFile file(pathIn(directory));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecordSize) {
        return std::nullopt;
    }
    const auto object = platform::Json::parseObject(file.readAll());
    if (!object.ok()) {
        return std::nullopt;
    }
    const QVariantMap& values = object.value;
    // Missing keys are not an error: they leave empty texts and a length of 0, so a returned
    // record may be incomplete.
    DownloadPartsRecord record;
    record.url = values.value(QLatin1String(kUrlKey)).toString();
    record.totalLength = values.value(QLatin1String(kTotalKey)).toLongLong();
    record.etag = values.value(QLatin1String(kETagKey)).toString().toUtf8();
    record.lastModified = values.value(QLatin1String(kLastModifiedKey)).toString().toUtf8();
    return record;
}

bool DownloadPartsRecord::writeToDirectory(const QString& directory) const {
    const QVariantMap values{
        {QLatin1String(kUrlKey), url},
        {QLatin1String(kTotalKey), totalLength},
        {QLatin1String(kETagKey), QString::fromUtf8(etag)},
        {QLatin1String(kLastModifiedKey), QString::fromUtf8(lastModified)},
    };
    const auto bytes = platform::Json::serialize(values);
    if (!bytes.ok()) {
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the old record only on commit, so a failed
    // or short write leaves the earlier one in place.
    QSaveFile file(pathIn(directory));
    return file.open(QIODevice::WriteOnly) && file.write(bytes.value) == bytes.value.size() &&
           file.commit();
}
