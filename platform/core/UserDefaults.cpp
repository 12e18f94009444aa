/*
 * Keeps key-value settings in memory over a property list file. Reads load the file on first use
 * and look in the stored values first, then in the registered defaults, which are not written out.
 * A setter converts its value to the form it would have after a round trip, puts it into the
 * stored map and rewrites the whole file at once. When that write fails the value stays in memory
 * and `dirty_` is set, so that a later change or synchronize() tries again. Private helpers expect
 * the caller to hold `mutex_`; public methods take it.
 */
#include "platform/core/UserDefaults.h"

#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/StorageError.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QtDebug>

#include <cmath>

namespace platform {

namespace {

constexpr char kStandardFileName[] = "zozuru.plist";

// A real cut towards zero when it fits in 64 bits; 0 otherwise.
qint64 truncated(double real) {
    // The upper bound is exclusive because 2^63 itself does not fit in qint64, while -2^63 does.
    // So -2.9 gives -2 and 1e19 gives 0; converting an out-of-range double would be undefined
    // behaviour.
    constexpr double limit = 9223372036854775808.0; // 2^63
    return std::isfinite(real) && real >= -limit && real < limit ? qint64(real) : 0;
}

} // namespace

UserDefaults::UserDefaults(QString filePath)
    : path_(std::move(filePath)) {}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard() {
    static UserDefaults instance(standardFilePath());
    return instance;
}

QString UserDefaults::standardFilePath() {
    return Paths::preferences() + u'/' + QString::fromLatin1(kStandardFileName);
}

// Returns the shared instance to its initial state and works out the path afresh, in case the
// preferences folder has moved. Registered defaults and values not yet written are dropped, and
// the next access loads the file.
void UserDefaults::resetStandard() {
    UserDefaults& defaults = standard();
    const std::lock_guard lock(defaults.mutex_);
    defaults.path_ = standardFilePath();
    defaults.loaded_ = false;
    defaults.stored_.clear();
    defaults.registered_.clear();
    defaults.dirty_ = false;
}

QString UserDefaults::filePath() const {
    const std::lock_guard lock(mutex_);
    return path_;
}

// Loads the file once. It is const so that plain lookups can trigger it.
void UserDefaults::ensureLoaded() const {
    if (loaded_) {
        return;
    }
    // Set before reading, so a missing or malformed file is not read and warned about again on
    // each lookup; reload() clears it.
    loaded_ = true;
    StorageError error;
    const QVariant root = PropertyList::readFile(path_, &error);
    if (error) {
        // No file yet is the normal first start and gets no warning.
        if (error.code != StorageError::Code::NotFound) {
            qWarning().noquote() << "UserDefaults: starting empty, the file is unreadable:"
                                 << error.message;
        }
        stored_.clear();
        return;
    }
    if (root.typeId() != QMetaType::QVariantMap) {
        qWarning().noquote() << "UserDefaults: starting empty, the file holds no dictionary:"
                             << path_;
        stored_.clear();
        return;
    }
    stored_ = root.toMap();
}

// A stored value hides the registered default of the same key. With neither, the result is an
// invalid QVariant, which the typed getters turn into false, 0 or an empty value.
QVariant UserDefaults::lookup(const QString& key) const {
    ensureLoaded();
    const auto it = stored_.constFind(key);
    if (it != stored_.cend()) {
        return *it;
    }
    return registered_.value(key);
}

// Writes the whole stored map, not just the changed key. The folder is ensured first because
// PropertyList::writeFile() needs it to exist.
bool UserDefaults::store() {
    StorageError error;
    const QString folder = QFileInfo(path_).absolutePath();
    if (!Paths::ensureDirectory(folder) || !PropertyList::writeFile(stored_, path_, &error)) {
        qWarning().noquote() << "UserDefaults: could not write" << path_ << error.message;
        // Memory is now ahead of the file; this makes setObject() write even when the value is
        // unchanged.
        dirty_ = true;
        return false;
    }
    dirty_ = false;
    return true;
}

QVariant UserDefaults::objectForKey(const QString& key) const {
    const std::lock_guard lock(mutex_);
    return lookup(key);
}

bool UserDefaults::boolForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0;
    // Text is true when it says yes or true in any letter case, or reads as a nonzero integer:
    // "1.5" gives 1 and so true, "no" gives 0 and so false.
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        return text == u"yes" || text == u"true" || integerForKey(key) != 0;
    }
    default:
        return false;
    }
}

qint64 UserDefaults::integerForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return truncated(value.toDouble());
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Whole numbers are parsed as such first, since a double cannot hold every integer above
        // 2^53. Other numeric text goes through double and is cut: "3.9" gives 3.
        const qint64 whole = text.toLongLong(&ok);
        if (ok) {
            return whole;
        }
        const double real = text.toDouble(&ok);
        return ok ? truncated(real) : 0;
    }
    default:
        return 0;
    }
}

double UserDefaults::doubleForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double real = value.toString().trimmed().toDouble(&ok);
        return ok ? real : 0.0;
    }
    default:
        return 0.0;
    }
}

QString UserDefaults::stringForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // The shortest text that reads back as the same double, so 0.1 gives "0.1" without
        // trailing digits.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return {};
    }
}

// Unlike the number and string getters, this one and the three below convert nothing: a value of
// another type gives an empty result.
QByteArray UserDefaults::dataForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QDateTime UserDefaults::dateForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

QVariantList UserDefaults::arrayForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

bool UserDefaults::setObject(const QVariant& value, const QString& key) {
    // Storing an invalid QVariant means removing the key, which lets a registered default show
    // through again.
    if (!value.isValid()) {
        return removeObjectForKey(key);
    }
    // Wrapped in a dictionary so that the key is checked along with the value. Normalizing makes a
    // lookup before a reload return the same as one after it: a date at 10.75 s is kept as 10 s.
    const auto normal = PropertyList::normalized(QVariantMap{{key, value}});
    if (!normal) {
        qWarning().noquote() << "UserDefaults: refused a value a property list cannot hold for"
                             << key;
        return false;
    }
    const QVariant stored = normal->toMap().value(key);
    const std::lock_guard lock(mutex_);
    ensureLoaded();
    const auto it = stored_.constFind(key);
    // Skips the write for an unchanged value, but only when nothing is pending: after a failed
    // write the map holds values the file lacks.
    if (!dirty_ && it != stored_.cend() && *it == stored) {
        return true; // the file already says so
    }
    stored_.insert(key, stored);
    return store();
}

bool UserDefaults::setBool(bool value, const QString& key) {
    return setObject(value, key);
}

bool UserDefaults::setInteger(qint64 value, const QString& key) {
    return setObject(value, key);
}

bool UserDefaults::setDouble(double value, const QString& key) {
    return setObject(value, key);
}

bool UserDefaults::setString(const QString& value, const QString& key) {
    // A null string removes the key, whereas an empty one that is not null is stored. setData()
    // draws the same line.
    return setObject(value.isNull() ? QVariant() : QVariant(value), key);
}

bool UserDefaults::setData(const QByteArray& value, const QString& key) {
    return setObject(value.isNull() ? QVariant() : QVariant(value), key);
}

bool UserDefaults::setDate(const QDateTime& value, const QString& key) {
    return setObject(value.isValid() ? QVariant(value) : QVariant(), key);
}

bool UserDefaults::setArray(const QVariantList& value, const QString& key) {
    return setObject(value, key);
}

bool UserDefaults::setDictionary(const QVariantMap& value, const QString& key) {
    return setObject(value, key);
}

bool UserDefaults::removeObjectForKey(const QString& key) {
    const std::lock_guard lock(mutex_);
    ensureLoaded();
    if (!stored_.contains(key)) {
        // Nothing to remove, but an earlier failed write is retried, so true means that the file
        // is up to date.
        return !dirty_ || store();
    }
    stored_.remove(key);
    return store();
}

// Adds to the defaults registered earlier; a repeated key takes the new value. One refused entry
// does not stop the others.
void UserDefaults::registerDefaults(const QVariantMap& defaults) {
    QVariantMap accepted;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        const auto normal = PropertyList::normalized(QVariantMap{{it.key(), it.value()}});
        if (normal) {
            accepted.insert(it.key(), normal->toMap().value(it.key()));
        } else {
            qWarning().noquote() << "UserDefaults: refused a default a property list cannot hold"
                                 << it.key();
        }
    }
    const std::lock_guard lock(mutex_);
    registered_.insert(accepted);
}

QVariantMap UserDefaults::dictionaryRepresentation() const {
    const std::lock_guard lock(mutex_);
    ensureLoaded();
    QVariantMap merged = registered_;
    // Inserted second so that stored values replace defaults of the same key, the same precedence
    // as in lookup().
    merged.insert(stored_);
    return merged;
}

bool UserDefaults::synchronize() {
    const std::lock_guard lock(mutex_);
    ensureLoaded();
    // Writes only if an earlier write failed, since setters save at once.
    return !dirty_ || store();
}

// Drops the stored values, including any not yet written, so the next access reads the file again.
// Registered defaults stay.
void UserDefaults::reload() {
    const std::lock_guard lock(mutex_);
    loaded_ = false;
    dirty_ = false;
    stored_.clear();
}

} // namespace platform
