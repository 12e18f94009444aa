// The item's side of its download: identifier, persisted state and progress, and its paths.

#include "src/data/BookModel.h"

// (BookModel download category: built here; these answer nothing until then.)
QString BookModel::downloadIdentifier() const {
    return stringBookID();
}
int BookModel::downloadState() {
    return 0;
}
void BookModel::setDownloadState(int) {}
float BookModel::downloadProgress() {
    return 0;
}
QString BookModel::downloadTempDirectory() const {
    return {};
}
QString BookModel::downloadDestPath() const {
    return {};
}
