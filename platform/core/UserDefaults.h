#pragma once
// Small settings that outlive the process: typed values under exact text keys, kept in one
// XML property list and written through on every change.
//
// standard() is the app's instance over Paths::preferences()/zozuru.plist; other instances
// over other files are plain objects (tests make a second one over the same file to see what
// a restart would read). The file is read on first use. Every change is written at once,
// atomically; when a write fails the value still answers from memory and the next change or
// synchronize() tries again. A file that cannot be read as a dictionary counts as empty and
// is replaced by the next write. Registered defaults answer for keys with no stored value and
// are never written. All members are safe to call from any thread.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <mutex>

namespace platform {

class UserDefaults {
public:
    // The settings kept in the property list at `filePath`.
    explicit UserDefaults(QString filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    static UserDefaults& standard();
    static QString standardFilePath();
    // Points standard() at standardFilePath() as it is now, with nothing read or registered,
    // as a new process would find it; references to standard() stay valid. For test cases,
    // which each get an app home of their own.
    static void resetStandard();
    QString filePath() const;

    // The stored value, else the registered one, else an empty QVariant.
    QVariant objectForKey(const QString& key) const;
    // Numbers and texts such as "YES", "true" or "1" convert; otherwise false.
    bool boolForKey(const QString& key) const;
    // Numbers, booleans and numeric texts convert (reals cut towards zero); otherwise 0.
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    // A text, or a number in text form; otherwise null.
    QString stringForKey(const QString& key) const;
    // These answer only a value of their own kind; otherwise empty.
    QByteArray dataForKey(const QString& key) const;
    QDateTime dateForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;

    // Stores a property-list value (see PropertyList) and writes the file. An empty QVariant
    // removes the key. A value a property list cannot hold is refused and the stored value
    // stays. False when refused or when the file could not be written.
    bool setObject(const QVariant& value, const QString& key);
    bool setBool(bool value, const QString& key);
    bool setInteger(qint64 value, const QString& key);
    bool setDouble(double value, const QString& key);
    // A null text, data or date removes the key, like an empty QVariant.
    bool setString(const QString& value, const QString& key);
    bool setData(const QByteArray& value, const QString& key);
    // Dates are kept to the whole second in UTC, as the file keeps them.
    bool setDate(const QDateTime& value, const QString& key);
    bool setArray(const QVariantList& value, const QString& key);
    bool setDictionary(const QVariantMap& value, const QString& key);
    bool removeObjectForKey(const QString& key);

    // Adds values that answer for keys with nothing stored; later registrations of a key win.
    void registerDefaults(const QVariantMap& defaults);
    // The registered values overlaid with the stored ones.
    QVariantMap dictionaryRepresentation() const;
    // Writes what a failed write left unsaved; true when the file holds every stored value.
    bool synchronize();
    // Forgets the stored values and reads the file again at the next use, as a new process
    // would; registered defaults stay.
    void reload();

private:
    void ensureLoaded() const;
    QVariant lookup(const QString& key) const;
    bool store();

    mutable std::mutex mutex_;
    QString path_; // changes only through resetStandard()
    mutable bool loaded_ = false;
    mutable QVariantMap stored_;
    QVariantMap registered_;
    bool dirty_ = false; // memory holds changes the file lacks
};

} // namespace platform
