/*
 * Records analytics calls in memory and in a log file of JSON lines. Each setter changes its field
 * and writes a log line under one hold of mutex_, so the log's order matches the order of the
 * changes; events and page views do the same through append(). The mutex is not recursive: code
 * that holds it must call writeLog(), which does not lock, and not a public method that does.
 * logEntries() reads the file back.
 */
#include "platform/sdk/analytics/AnalyticsClient.h"

#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace platform {

namespace {

constexpr char kCallKey[] = "call";
// Indexed by Record::Kind in append(), so the order must follow that enum, and a new kind needs a
// name here.
constexpr char kKindNames[][16] = {"event", "pageBegin", "pageEnd"};

QString key(const char* latin1) {
    return QString::fromLatin1(latin1);
}

} // namespace

AnalyticsClient::AnalyticsClient(const QString& name)
    : name_(name) {}

AnalyticsClient& AnalyticsClient::eventsAndPages() {
    // The name picks the log file, so the two shared clients write to separate logs, session.log
    // and usage.log.
    static AnalyticsClient client(QStringLiteral("session"));
    return client;
}

AnalyticsClient& AnalyticsClient::pageViews() {
    static AnalyticsClient client(QStringLiteral("usage"));
    return client;
}

QString AnalyticsClient::logPath() const {
    return Paths::caches() + u'/' + key(kLogFolder) + u'/' + name_ + QStringLiteral(".log");
}

QList<QVariantMap> AnalyticsClient::logEntries() const {
    QList<QVariantMap> entries;
    QFile file(logPath());
    // A log that does not exist yet reads as an empty list, and lines that are not a JSON object
    // are skipped.
    if (!file.open(QIODevice::ReadOnly)) {
        return entries;
    }
    while (!file.atEnd()) {
        const QJsonDocument line = QJsonDocument::fromJson(file.readLine());
        if (line.isObject()) {
            entries.append(line.object().toVariantMap());
        }
    }
    return entries;
}

void AnalyticsClient::writeLog(const QString& call, const QVariantMap& values) const {
    const QString path = logPath();
    // Opening for append creates the file but not its folders. Doing this on each call also lets
    // the log go on after the folder has been deleted.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A log that cannot be opened loses this line only; the callers are not told and keep their
    // change in memory.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return;
    }
    QVariantMap entry = values;
    // Inserted last, so it wins over a value of the same key. Event attributes cannot clash with
    // it, as append() nests them under a key of their own.
    entry.insert(key(kCallKey), call);
    // The compact form holds no line breaks, which logEntries() relies on to read one entry per
    // line. An event "tap" without label or attributes becomes {"call":"event","name":"tap"}.
    file.write(QJsonDocument(QJsonObject::fromVariantMap(entry)).toJson(QJsonDocument::Compact));
    file.write("\n");
}

void AnalyticsClient::startWithAppKey(const QString& appKey, const QString& channel) {
    const std::lock_guard lock(mutex_);
    started_ = true;
    appKey_ = appKey;
    channel_ = channel;
    writeLog(QStringLiteral("start"),
             {{QStringLiteral("appKey"), appKey}, {QStringLiteral("channel"), channel}});
}

bool AnalyticsClient::isStarted() const {
    const std::lock_guard lock(mutex_);
    return started_;
}

QString AnalyticsClient::appKey() const {
    const std::lock_guard lock(mutex_);
    return appKey_;
}

QString AnalyticsClient::channel() const {
    const std::lock_guard lock(mutex_);
    return channel_;
}

void AnalyticsClient::setChannel(const QString& channel) {
    const std::lock_guard lock(mutex_);
    channel_ = channel;
    writeLog(QStringLiteral("channel"), {{QStringLiteral("channel"), channel}});
}

void AnalyticsClient::setCrashReportEnabled(bool enabled) {
    const std::lock_guard lock(mutex_);
    crashReportEnabled_ = enabled;
    writeLog(QStringLiteral("crashReport"), {{QStringLiteral("enabled"), enabled}});
}

bool AnalyticsClient::isCrashReportEnabled() const {
    const std::lock_guard lock(mutex_);
    return crashReportEnabled_;
}

void AnalyticsClient::setShortAppVersion(const QString& version) {
    const std::lock_guard lock(mutex_);
    shortAppVersion_ = version;
    writeLog(QStringLiteral("version"), {{QStringLiteral("version"), version}});
}

QString AnalyticsClient::shortAppVersion() const {
    const std::lock_guard lock(mutex_);
    return shortAppVersion_;
}

void AnalyticsClient::setLogSendWifiOnly(bool wifiOnly) {
    const std::lock_guard lock(mutex_);
    wifiOnly_ = wifiOnly;
    writeLog(QStringLiteral("wifiOnly"), {{QStringLiteral("wifiOnly"), wifiOnly}});
}

bool AnalyticsClient::isLogSendWifiOnly() const {
    const std::lock_guard lock(mutex_);
    return wifiOnly_;
}

void AnalyticsClient::setAdvertisingId(const QString& advertisingId) {
    const std::lock_guard lock(mutex_);
    advertisingId_ = advertisingId;
    writeLog(QStringLiteral("advertisingId"), {{QStringLiteral("advertisingId"), advertisingId}});
}

QString AnalyticsClient::advertisingId() const {
    const std::lock_guard lock(mutex_);
    return advertisingId_;
}

void AnalyticsClient::event(const QString& eventId, const QString& label,
                            const QVariantMap& attributes) {
    // The braces fill Record by position: kind, name, label, attributes. Reordering its fields
    // would change what these three calls mean.
    append({Record::Kind::Event, eventId, label, attributes});
}

void AnalyticsClient::beginLogPageView(const QString& pageName) {
    append({Record::Kind::PageBegin, pageName, {}, {}});
}

void AnalyticsClient::endLogPageView(const QString& pageName) {
    append({Record::Kind::PageEnd, pageName, {}, {}});
}

QList<AnalyticsClient::Record> AnalyticsClient::records() const {
    const std::lock_guard lock(mutex_);
    // Hands out a copy made under the lock, so the caller can walk it while other threads append.
    return records_;
}

// Puts the fields back to their initial values without writing a log line, so the reset does not
// show in the log.
void AnalyticsClient::clearRecords() {
    const std::lock_guard lock(mutex_);
    records_.clear();
    started_ = false;
    appKey_.clear();
    channel_.clear();
    crashReportEnabled_ = false;
    shortAppVersion_.clear();
    wifiOnly_ = false;
    advertisingId_.clear();
}

void AnalyticsClient::append(Record record) {
    const std::lock_guard lock(mutex_);
    QVariantMap values{{QStringLiteral("name"), record.name}};
    if (!record.label.isEmpty()) {
        values.insert(QStringLiteral("label"), record.label);
    }
    if (!record.attributes.isEmpty()) {
        values.insert(QStringLiteral("attributes"), record.attributes);
    }
    // Must come before the move below, which empties the record.
    writeLog(key(kKindNames[int(record.kind)]), values);
    records_.append(std::move(record));
    // Each call adds one record, so dropping one is enough: the 1001st pushes out the first and
    // 1000 remain. The log file is not trimmed.
    if (records_.size() > kMaxRecords) {
        records_.removeFirst();
    }
}

} // namespace platform
