/*
 * Parses `key = value` text into a hash, looks texts up in it and fills formats with arguments.
 * fromText() takes the text line by line and has readPart() read the key and then the value,
 * passing one position along. mainTable() loads the app's table through fromFile() on first use
 * and keeps it in a slot guarded by a mutex; the free functions at the end work on that table.
 * Nothing here reports an error: an unreadable file gives an empty table, a malformed line is
 * skipped, and an unknown key answers itself.
 */
#include "platform/core/LocalizedStrings.h"

#include "platform/core/Paths.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <memory>
#include <mutex>

namespace platform {

namespace {

struct MainTable {
    std::mutex mutex;
    // Null means not loaded yet. A file that could not be read still leaves a non-null empty
    // table, so it is not tried again on each lookup.
    std::shared_ptr<const LocalizedStrings> table;
};

MainTable& mainSlot() {
    static MainTable slot;
    return slot;
}

// Reads a key or a value starting at `pos`: a quoted text with escapes, else the bare text up
// to `stop` (or the end), trimmed. Leaves `pos` after what it read.
QString readPart(const QString& line, qsizetype& pos, QChar stop) {
    while (pos < line.size() && line.at(pos).isSpace()) {
        ++pos;
    }
    if (pos < line.size() && line.at(pos) == u'"') {
        QString out;
        for (++pos; pos < line.size(); ++pos) {
            const QChar c = line.at(pos);
            if (c == u'"') {
                ++pos;
                return out;
            }
            // Taking the next character here keeps an escaped quote from ending the text. Apart
            // from n and t, an escaped character stands for itself; a backslash at the very end of
            // the line is kept as it is.
            if (c == u'\\' && pos + 1 < line.size()) {
                const QChar next = line.at(++pos);
                out += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
            } else {
                out += c;
            }
        }
        // The closing quote is missing, so the rest of the line is the text. For a key, the caller
        // then finds no `=` and skips the line.
        return out;
    }
    const qsizetype end = stop.isNull() ? -1 : line.indexOf(stop, pos);
    const QString bare = (end < 0 ? line.mid(pos) : line.mid(pos, end - pos)).trimmed();
    // Stops on the stop character, not after it, so that fromText() can check that the `=` is
    // there.
    pos = end < 0 ? line.size() : end;
    return bare;
}

} // namespace

LocalizedStrings LocalizedStrings::fromText(const QString& text) {
    LocalizedStrings strings;
    for (const QString& raw : text.split(u'\n')) {
        // Trimming also removes the carriage return of CRLF files and lets comment lines be
        // indented.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(QStringLiteral("//"))) {
            continue;
        }
        qsizetype pos = 0;
        const QString key = readPart(line, pos, u'=');
        // Needed after a quoted key, which ends right behind its closing quote; a bare key already
        // stops at the `=`.
        while (pos < line.size() && line.at(pos).isSpace()) {
            ++pos;
        }
        if (key.isEmpty() || pos >= line.size() || line.at(pos) != u'=') {
            continue;
        }
        ++pos;
        // Found out before reading, because the value comes back without its quotes. In `a = "x;"`
        // the semicolon belongs to the text and stays, while the bare `a = x ;` is read as `x ;`
        // and cut down to `x`.
        const bool quoted = line.mid(pos).trimmed().startsWith(u'"');
        QString value = readPart(line, pos, QChar());
        if (!quoted && value.endsWith(u';')) {
            value.chop(1);
            value = value.trimmed();
        }
        // When a key occurs twice, the later line wins.
        strings.entries_.insert(key, value);
    }
    return strings;
}

LocalizedStrings LocalizedStrings::fromFile(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return fromText(QString::fromUtf8(file.readAll()));
}

const LocalizedStrings& LocalizedStrings::mainTable() {
    MainTable& slot = mainSlot();
    // Held while the file is read, so threads that arrive together wait for one load.
    const std::lock_guard lock(slot.mutex);
    if (!slot.table) {
        slot.table = std::make_shared<const LocalizedStrings>(
            fromFile(Paths::bundleResource(QString::fromLatin1(kMainTableName))));
    }
    // The table stays alive until the next reset; the app never resets it.
    return *slot.table;
}

void LocalizedStrings::resetMainTable() {
    MainTable& slot = mainSlot();
    const std::lock_guard lock(slot.mutex);
    // The slot owns the table, so references handed out by mainTable() must not be used after
    // this.
    slot.table.reset();
}

QString LocalizedStrings::localizedString(const QString& key) const {
    const auto it = entries_.constFind(key);
    // Presence decides, not content: an entry with an empty text gives the empty text, not the
    // key.
    return it == entries_.constEnd() ? key : it.value();
}

QString LocalizedStrings::format(const QString& format, const QVariantList& arguments) {
    QString out;
    out.reserve(format.size());
    qsizetype next = 0;
    // Hands out the arguments in order, and null once they run out; the conversion then adds
    // nothing. "%d of %d" with the single argument 3 gives "3 of ".
    const auto take = [&]() -> const QVariant* {
        return next < arguments.size() ? &arguments.at(next++) : nullptr;
    };
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != u'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        if (format.at(j) == u'%') {
            out += u'%';
            // Left on the conversion's last character, since the loop's own step moves past it.
            // "%%" uses up no argument.
            i = j;
            continue;
        }
        if (format.at(j) == u'@') {
            if (const QVariant* value = take()) {
                out += value->toString();
            }
            i = j;
            continue;
        }
        // The number of l's does not matter, because integers are read as 64 bits either way.
        while (j < format.size() && format.at(j) == u'l') {
            ++j;
        }
        if (j < format.size() && (format.at(j) == u'd' || format.at(j) == u'i')) {
            if (const QVariant* value = take()) {
                out += QString::number(value->toLongLong());
            }
            i = j;
        } else if (j < format.size() && format.at(j) == u'u') {
            if (const QVariant* value = take()) {
                out += QString::number(value->toULongLong());
            }
            i = j;
        } else {
            // Only the percent sign is copied and i stays put, so the characters after it pass as
            // plain text: "%5d" comes out unchanged and takes no argument.
            out += c;
        }
    }
    return out;
}

QString localizedString(const QString& key) {
    return LocalizedStrings::mainTable().localizedString(key);
}

QString localizedFormat(const QString& key, const QVariantList& arguments) {
    // A key without an entry serves as the format itself, so its conversions are still filled.
    return LocalizedStrings::format(localizedString(key), arguments);
}

} // namespace platform
