#pragma once
// An analytics client: events (an id, a label, attributes) and page views (begin and end by
// page name). No collector exists here, so the client keeps the newest records in memory,
// where tests read them back. Safe from any thread.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <mutex>

namespace platform {

class AnalyticsClient {
public:
    // The newest records kept; older ones are dropped.
    static constexpr qsizetype kMaxRecords = 1000;

    struct Record {
        enum class Kind { Event, PageBegin, PageEnd };
        Kind kind = Kind::Event;
        QString name; // the event id or the page name
        QString label;
        QVariantMap attributes;
    };

    // The event-and-page client and the page-view client.
    static AnalyticsClient& eventsAndPages();
    static AnalyticsClient& pageViews();

    void event(const QString& eventId, const QString& label = {},
               const QVariantMap& attributes = {});
    void beginLogPageView(const QString& pageName);
    void endLogPageView(const QString& pageName);

    QList<Record> records() const;
    void clearRecords();

private:
    void append(Record record);

    mutable std::mutex mutex_;
    QList<Record> records_;
};

} // namespace platform
