#pragma once
// The library data's download bookkeeping of another account's copy, kept by DownloadAssistant.

#include "src/data/DownloadStateProvider.h"

class DownloadStateForwarder : public DownloadStateProvider {
public:
    void clearDownloadStateWithBookModel(const BookModel& book, const QString& userPin) override;
    void resetDownloadStateWithBookModel(const BookModel& book, const QString& userPin) override;
    void clearDownloadSetpWithBookModel(const BookModel& book, const QString& userPin) override;
    void clearDownloadProgressWithBookModel(const BookModel& book, const QString& userPin) override;
};
