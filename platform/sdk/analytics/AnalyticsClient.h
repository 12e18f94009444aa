#pragma once
// An analytics client: a session started with an app key and a channel, its settings
// (exception reporting, the app's version, sending over Wi-Fi only, the advertising id), events
// (an id, a label, attributes) and page views (begin and end by page name). No collector is
// configured here, so the client keeps the newest records in memory and writes every call as
// one JSON line to its log under the caches folder ("analytics/<name>.log"), where tests and
// people read them back. Safe from any thread.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <mutex>

namespace platform {

class AnalyticsClient {
public:
    // The newest records kept; older ones are dropped.
    static constexpr qsizetype kMaxRecords = 1000;
    static constexpr char kLogFolder[] = "analytics";

    struct Record {
        enum class Kind { Event, PageBegin, PageEnd };
        Kind kind = Kind::Event;
        QString name; // the event id or the page name
        QString label;
        QVariantMap attributes;
    };

    // The session client (events and pages, exception reporting) and the usage-statistics
    // client (page views, version, advertising id).
    static AnalyticsClient& eventsAndPages();
    static AnalyticsClient& pageViews();

    explicit AnalyticsClient(const QString& name);

    QString name() const { return name_; }
    // The log of this client: <caches>/analytics/<name>.log.
    QString logPath() const;
    // The log's lines, decoded (tests).
    QList<QVariantMap> logEntries() const;

    // ---- Session ----
    void startWithAppKey(const QString& appKey, const QString& channel);
    bool isStarted() const;
    QString appKey() const;
    QString channel() const;
    void setChannel(const QString& channel);
    void setCrashReportEnabled(bool enabled);
    bool isCrashReportEnabled() const;
    void setShortAppVersion(const QString& version);
    QString shortAppVersion() const;
    void setLogSendWifiOnly(bool wifiOnly);
    bool isLogSendWifiOnly() const;
    void setAdvertisingId(const QString& advertisingId);
    QString advertisingId() const;

    // ---- Events and pages ----
    void event(const QString& eventId, const QString& label = {},
               const QVariantMap& attributes = {});
    void beginLogPageView(const QString& pageName);
    void endLogPageView(const QString& pageName);

    QList<Record> records() const;
    // Forgets the records, the session and its settings (the log stays).
    void clearRecords();

private:
    void append(Record record);
    // Writes one line; called with the mutex held.
    void writeLog(const QString& call, const QVariantMap& values) const;

    const QString name_;
    mutable std::mutex mutex_;
    QList<Record> records_;
    bool started_ = false;
    QString appKey_;
    QString channel_;
    bool crashReportEnabled_ = false;
    QString shortAppVersion_;
    bool wifiOnly_ = false;
    QString advertisingId_;
};

} // namespace platform
