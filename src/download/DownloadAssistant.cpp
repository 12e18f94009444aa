/*
 * Keeps an item's step, state and progress in the shared state store, one dictionary per value,
 * indexed by the item's key. The accessors for the item's own key take the store's lock, build the
 * key and go through the small helpers above them, so a change and its save happen in one hold of
 * the lock. The overloads that take a pin build the key from that pin and leave the item
 * untouched. The two launch passes work on whole dictionaries instead: they copy one out, edit it
 * and put it back.
 */
#include "src/download/DownloadAssistant.h"

#include "src/account/UserManager.h"
#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/download/QVStateManager.h"
#include "src/epub/layout/KXNumberParsing.h"
#include "src/util/UIDeviceAddition.h"
#include "src/util/URICode.h"
#include "src/util/ZODOdevUtils.h"

#include <QtCore/QSet>

#include <mutex>
#include <optional>

namespace {

constexpr char kExtraParamsFormat[] = "&screen=%1&client=%2&uuid=%3&osVersion=%4&clientVersion=%5";

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// The store is also the lock: std::lock_guard takes it directly through its lock() and unlock().
QVStateManager& store() {
    return QVStateManager::sharedInstance();
}

// The stored value as a number; nothing for an absent value or one of another type.
std::optional<double> numberOf(const QVariant& value) {
    // Only numeric types and booleans count. A stored string such as "4" gives nothing rather than
    // 4.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

// An absent entry reads the same as a stored 0, which is both StateNone and StepNone. The number
// passes through double and loses its fraction, so 4.7 gives 4.
qint64 integerAt(const QString& key, const char* name) {
    const std::optional<double> number = numberOf(store().stateValueForKey(key, text(name)));
    return number ? qint64(*number) : 0;
}

// Callers hold the store's lock, which keeps the change and its save together.
void setAndSave(const QVariant& value, const QString& key, const char* name) {
    store().setStateValue(value, key, text(name));
    store().save();
}

// Stores an invalid variant, which numberOf takes as absent, so a later read falls back to zero.
void removeAndSave(const QString& key, const char* name) {
    setAndSave({}, key, name);
}

// The number part of the item's key: minus a cloud-disk document's server id, else the book id.
QString numberPart(const BookModel& book) {
    // The sign keeps the two kinds of id apart: book 42 gives "42", while a document with server
    // id 42 gives "-42".
    return QString::number(book.doc() ? -book.doc()->serverID() : book.bookID());
}

// Another account's key: the number part followed by `userPin`.
QString keyForPin(const BookModel& book, const QString& userPin) {
    return numberPart(book) + userPin;
}

void removeIfStored(const BookModel& book, const QString& userPin, const char* name) {
    if (userPin.isEmpty()) {
        return;
    }
    const QString key = keyForPin(book, userPin);
    const std::lock_guard guard(store());
    // Looking first avoids a save when there is nothing to remove. The lookup and the removal
    // share one hold of the lock.
    if (store().stateValueForKey(key, text(name)).isValid()) {
        removeAndSave(key, name);
    }
}

// The current account still has the item a state key names. The pin is cut off only where it
// ends the key, so a book id that contains the pin keeps its digits.
bool currentAccountHasItemOfKey(const QString& key, const QString& pin) {
    const QString numberText = !pin.isEmpty() && key.endsWith(pin) ? key.chopped(pin.size()) : key;
    const qint64 number = KXNumberParsing::integerValue(numberText);
    RXDBManager& database = RXDBManager::sharedInstance();
    // Undoes the sign from numberPart: "-42amy" with the pin "amy" leaves -42, so the document is
    // looked up under server id 42, while "42amy" asks for book 42.
    if (number >= 1) {
        return database.bookModelWithBookID(number, pin) != nullptr;
    }
    return database.documentIDInDocBindWithServerID(-number) != 0;
}

} // namespace

// May write the current pin into the item, which is why the accessors need a non-const book. A pin
// already set is kept even when another account is current. With no pin from either side the key
// is the bare number, such as "42".
QString DownloadAssistant::persistenceKeyWithBook(BookModel& book) {
    if (book.userPin().isEmpty()) {
        const QString currentPin = UserManager::currentUserPin();
        if (!currentPin.isEmpty()) {
            book.setUserPin(currentPin);
        }
    }
    return numberPart(book) + book.userPin();
}

void DownloadAssistant::setDownloadStep(int step, BookModel& book) {
    const std::lock_guard guard(store());
    setAndSave(step, persistenceKeyWithBook(book), kStepStateName);
}

int DownloadAssistant::downloadStepWithBookModel(BookModel& book) {
    const std::lock_guard guard(store());
    return int(integerAt(persistenceKeyWithBook(book), kStepStateName));
}

void DownloadAssistant::clearDownloadSetpWithBookModel(BookModel& book) {
    const std::lock_guard guard(store());
    removeAndSave(persistenceKeyWithBook(book), kStepStateName);
}

void DownloadAssistant::setDownloadState(int state, BookModel& book) {
    const std::lock_guard guard(store());
    setAndSave(state, persistenceKeyWithBook(book), kStateStateName);
}

int DownloadAssistant::downloadStateWithBookModel(BookModel& book) {
    const std::lock_guard guard(store());
    return int(integerAt(persistenceKeyWithBook(book), kStateStateName));
}

void DownloadAssistant::clearDownloadStateWithBookModel(BookModel& book) {
    const std::lock_guard guard(store());
    removeAndSave(persistenceKeyWithBook(book), kStateStateName);
}

void DownloadAssistant::setDownloadProgress(float progress, BookModel& book) {
    const std::lock_guard guard(store());
    setAndSave(double(progress), persistenceKeyWithBook(book), kProgressStateName);
}

float DownloadAssistant::downloadProgressWithBookModel(BookModel& book) {
    const std::lock_guard guard(store());
    // Not read through integerAt, which would cut 37.5 down to 37.
    const std::optional<double> progress =
        numberOf(store().stateValueForKey(persistenceKeyWithBook(book), text(kProgressStateName)));
    return progress ? float(*progress) : 0.0F;
}

void DownloadAssistant::clearDownloadProgressWithBookModel(BookModel& book) {
    const std::lock_guard guard(store());
    removeAndSave(persistenceKeyWithBook(book), kProgressStateName);
}

void DownloadAssistant::clearDownloadSetpWithBookModel(const BookModel& book,
                                                       const QString& userPin) {
    removeIfStored(book, userPin, kStepStateName);
}

void DownloadAssistant::clearDownloadStateWithBookModel(const BookModel& book,
                                                        const QString& userPin) {
    removeIfStored(book, userPin, kStateStateName);
}

void DownloadAssistant::clearDownloadProgressWithBookModel(const BookModel& book,
                                                           const QString& userPin) {
    removeIfStored(book, userPin, kProgressStateName);
}

void DownloadAssistant::resetDownloadStateWithBookModel(const BookModel& book,
                                                        const QString& userPin) {
    if (userPin.isEmpty()) {
        return;
    }
    const QString key = keyForPin(book, userPin);
    const std::lock_guard guard(store());
    // An absent entry reads as 0, so it is not finished and a paused entry gets created, unlike in
    // the clearing overloads, which write only where something is stored. The lock spans the check
    // and the write, so a state set to finished in between cannot be overwritten with paused.
    if (integerAt(key, kStateStateName) != StateFinished) {
        setAndSave(int(StatePaused), key, kStateStateName);
    }
}

void DownloadAssistant::resetBookDownloadsState() {
    const std::lock_guard guard(store());
    // This is a copy that later replaces the whole dictionary, so the lock is held from here to
    // the save; otherwise a state written meanwhile would be lost.
    QVariantMap states = store().stateDictionaryWithStateName(text(kStateStateName));
    bool changed = false;
    for (auto entry = states.begin(); entry != states.end(); ++entry) {
        const std::optional<double> state = numberOf(entry.value());
        // Values that are not numbers are paused too. States 2, 4 and 5 become 3, 4 and 3.
        if (!state || qint64(*state) != StateFinished) {
            entry.value() = int(StatePaused);
            changed = true;
        }
    }
    if (changed) {
        store().setStateDictionary(states, text(kStateStateName));
        store().save();
    }
}

void DownloadAssistant::deleteUnusedBookDownloadsState() {
    // Only keys that have a state entry are examined. A step or progress stored without a state is
    // not found by this pass.
    const std::optional<QStringList> keys = store().allKeysWithStateName(text(kStateStateName));
    if (!keys) {
        return;
    }
    // The database is asked without holding the store's lock.
    const QString pin = UserManager::currentUserPin();
    QSet<QString> unused;
    for (const QString& key : *keys) {
        if (!currentAccountHasItemOfKey(key, pin)) {
            unused.insert(key);
        }
    }
    if (unused.isEmpty()) {
        return;
    }
    const std::lock_guard guard(store());
    for (const char* name : {kStepStateName, kStateStateName, kProgressStateName}) {
        // Read again under the lock, so that entries written while the database was being asked
        // survive, unless their key was already found unused.
        QVariantMap dictionary = store().stateDictionaryWithStateName(text(name));
        const qsizetype before = dictionary.size();
        for (const QString& key : unused) {
            dictionary.remove(key);
        }
        if (dictionary.size() != before) {
            store().setStateDictionary(dictionary, text(name));
        }
    }
    // One save covers all three dictionaries.
    store().save();
}

QString DownloadAssistant::httpExtraParams() {
    // The arg overload with several strings fills the markers in one pass. Chained calls would
    // search the inserted text again and could take the "%2" of an escaped "%2F" in the uuid for a
    // marker.
    return text(kExtraParamsFormat)
        .arg(UIDeviceAddition::resolution(), ZODOdevUtils::clientName(),
             URICode::escapeURIComponent(ZODOdevUtils::uuid()), UIDeviceAddition::OSVersion(),
             UIDeviceAddition::clientVersion());
}

// Takes the same lock as the accessors, so a thread holding it can still call them. Each call
// needs its own unlock().
void DownloadAssistant::lock() {
    store().lock();
}

void DownloadAssistant::unlock() {
    store().unlock();
}
