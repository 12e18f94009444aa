#pragma once
// The store's memory of the process: when the category tree last came from the server
// (seconds since 1 January 2001; 0: not since launch). Kept in memory only. Main thread.

class BookstoreCacheManager {
public:
    static BookstoreCacheManager& sharedInstance();

    double classificationLastRefreshTime() const { return classificationLastRefreshTime_; }
    void setClassificationLastRefreshTime(double time) { classificationLastRefreshTime_ = time; }

    // Seconds since 1 January 2001 UTC by the platform clock.
    static double referenceDateNow();

private:
    BookstoreCacheManager() = default;

    double classificationLastRefreshTime_ = 0;
};
