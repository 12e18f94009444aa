#include "platform/sdk/analytics/AnalyticsClient.h"

namespace platform {

AnalyticsClient& AnalyticsClient::eventsAndPages() {
    static AnalyticsClient client;
    return client;
}

AnalyticsClient& AnalyticsClient::pageViews() {
    static AnalyticsClient client;
    return client;
}

void AnalyticsClient::event(const QString& eventId, const QString& label,
                            const QVariantMap& attributes) {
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
    return records_;
}

void AnalyticsClient::clearRecords() {
    const std::lock_guard lock(mutex_);
    records_.clear();
}

void AnalyticsClient::append(Record record) {
    const std::lock_guard lock(mutex_);
    records_.append(std::move(record));
    if (records_.size() > kMaxRecords) {
        records_.removeFirst();
    }
}

} // namespace platform
