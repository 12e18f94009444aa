#include "src/download/DownloadAssistant.h"

#include "src/data/BookModel.h"

// (DownloadAssistant: the bookkeeping is built here; these keep nothing until then.)
QString DownloadAssistant::persistenceKeyWithBook(BookModel& book) {
    return book.stringBookID();
}
void DownloadAssistant::setDownloadStep(int, BookModel&) {}
int DownloadAssistant::downloadStepWithBookModel(BookModel&) {
    return 0;
}
void DownloadAssistant::clearDownloadSetpWithBookModel(BookModel&) {}
void DownloadAssistant::setDownloadState(int, BookModel&) {}
int DownloadAssistant::downloadStateWithBookModel(BookModel&) {
    return 0;
}
void DownloadAssistant::clearDownloadStateWithBookModel(BookModel&) {}
void DownloadAssistant::setDownloadProgress(float, BookModel&) {}
float DownloadAssistant::downloadProgressWithBookModel(BookModel&) {
    return 0;
}
void DownloadAssistant::clearDownloadProgressWithBookModel(BookModel&) {}
void DownloadAssistant::clearDownloadSetpWithBookModel(const BookModel&, const QString&) {}
void DownloadAssistant::clearDownloadStateWithBookModel(const BookModel&, const QString&) {}
void DownloadAssistant::clearDownloadProgressWithBookModel(const BookModel&, const QString&) {}
void DownloadAssistant::resetDownloadStateWithBookModel(const BookModel&, const QString&) {}
void DownloadAssistant::resetBookDownloadsState() {}
void DownloadAssistant::deleteUnusedBookDownloadsState() {}
QString DownloadAssistant::httpExtraParams() {
    return {};
}
void DownloadAssistant::lock() {}
void DownloadAssistant::unlock() {}
