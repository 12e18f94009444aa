#pragma once
// A list screen's record of one downloadable item it shows: which item (a store book id or a
// cloud-disk document's server id, the other 0), the last progress the screen noted, and the
// rows the item occupies in the plain list and in the search results, so an event for the
// item redraws only those rows. Main thread only.

#include <QtCore/QtGlobal>

#include <set>
#include <utility>

class PCDownloadCellInfo {
public:
    using IndexSet = std::set<int>;

    qint64 bookId() const { return bookId_; }
    void setBookId(qint64 bookId) { bookId_ = bookId; }
    qint64 serverID() const { return serverID_; }
    void setServerID(qint64 serverID) { serverID_ = serverID; }
    float progress() const { return progress_; }
    void setProgress(float progress) { progress_ = progress; }
    IndexSet& nonSearchIndexes() { return nonSearchIndexes_; }
    const IndexSet& nonSearchIndexes() const { return nonSearchIndexes_; }
    void setNonSearchIndexes(IndexSet indexes) { nonSearchIndexes_ = std::move(indexes); }
    IndexSet& searchIndexes() { return searchIndexes_; }
    const IndexSet& searchIndexes() const { return searchIndexes_; }
    void setSearchIndexes(IndexSet indexes) { searchIndexes_ = std::move(indexes); }

private:
    qint64 bookId_ = 0;
    qint64 serverID_ = 0;
    float progress_ = 0;
    IndexSet nonSearchIndexes_;
    IndexSet searchIndexes_;
};
