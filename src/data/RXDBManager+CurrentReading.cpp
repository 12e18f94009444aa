// The book that was open when the app last left the foreground, kept in memory and in the
// user defaults so the shelf can reopen it at the next start.

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"

#include "platform/core/UserDefaults.h"

namespace {

// Keeps one small record of the open book in currentReadingDict_ and its twin in the user
// defaults, both changed under currentReadingMutex_. loadCurrentReading must run first, as
// currentReadingDict reads memory alone.
const QString kCurrentReadingKey = QStringLiteral("Current reading dict info key");
const QString kClearReadDataNextTime = QStringLiteral("clear_readdata_nexttime");
const QString kDocIDEntry = QStringLiteral("docID");
const QString kEbookIDEntry = QStringLiteral("ebookID");

} // namespace

void RXDBManager::loadCurrentReading() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const std::lock_guard lock(currentReadingMutex_);
    // The flag asks for one forgotten record: it is cleared along with the record, so the next
    // load reads the defaults again.
    if (defaults.boolForKey(kClearReadDataNextTime)) {
        currentReadingDict_.clear();
        defaults.removeObjectForKey(kCurrentReadingKey);
        defaults.setBool(false, kClearReadDataNextTime);
        defaults.synchronize();
    } else {
        currentReadingDict_ = defaults.dictionaryForKey(kCurrentReadingKey);
    }
}

// Hands out a copy made under the lock, so callers keep a steady record.
QVariantMap RXDBManager::currentReadingDict() const {
    const std::lock_guard lock(currentReadingMutex_);
    return currentReadingDict_;
}

// The record has exactly one entry, docID for a document or ebookID otherwise, and it replaces the
// previous record in whole, so the two never stand together.
void RXDBManager::saveCurrentReading(const BookModel& book) {
    QVariantMap record;
    if (book.doc()) {
        record.insert(kDocIDEntry, book.doc()->documentID());
    } else {
        record.insert(kEbookIDEntry, book.bookID());
    }
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const std::lock_guard lock(currentReadingMutex_);
    currentReadingDict_ = record;
    defaults.setDictionary(record, kCurrentReadingKey);
    defaults.synchronize();
}

void RXDBManager::deleteCurrentReading() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const std::lock_guard lock(currentReadingMutex_);
    currentReadingDict_.clear();
    defaults.removeObjectForKey(kCurrentReadingKey);
    defaults.synchronize();
}
