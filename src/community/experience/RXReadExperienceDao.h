#pragma once
// The logged-in user's reading totals from the community server ("/mark_books/stat"): books
// read to the end, notes, shared notes, shared books, reading seconds and book reviews. Main
// thread.

#include "src/net/QVBaseDAO.h"

#include <memory>

class RXRequest;

class RXReadExperienceDao : public QVBaseDAO {
public:
    static constexpr char kResource[] = "/mark_books/stat";
    // The failure report's keys (the message's key is spelt as the screens read it).
    static constexpr char kCodeKey[] = "code";
    static constexpr char kMessageKey[] = "messgae";

    RXReadExperienceDao();
    ~RXReadExperienceDao() override;

    qint64 readBookCount() const { return readBookCount_; }
    qint64 noteCount() const { return noteCount_; }
    qint64 shareNoteCount() const { return shareNoteCount_; }
    qint64 shareBookCount() const { return shareBookCount_; }
    // Seconds.
    qint64 readingLenght() const { return readingLenght_; }
    qint64 bookCommentCount() const { return bookCommentCount_; }
    const std::shared_ptr<RXRequest>& request() const { return request_; }

    // Sends the request as the logged-in user; a new request replaces one in flight.
    void requestReadExperience();

private:
    void fill(const QVariantMap& reply);
    void fail(const QString& message, qint64 code);

    qint64 readBookCount_ = 0;
    qint64 noteCount_ = 0;
    qint64 shareNoteCount_ = 0;
    qint64 shareBookCount_ = 0;
    qint64 readingLenght_ = 0;
    qint64 bookCommentCount_ = 0;
    std::shared_ptr<RXRequest> request_;
};
