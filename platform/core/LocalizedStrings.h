#pragma once
// The app's string table: texts looked up by key, as the app package's main table gives them
// (Localizable.strings: one `key = value` a line, UTF-8; keys and values may be quoted with
// `"`, a quoted text takes \" \\ \n and \t, a trailing `;` is allowed, lines starting with
// `//` or `#` and blank lines are skipped). A key without an entry answers itself, so a missing
// translation shows the text the code names.
//
// The main table is read once, on first use, from any thread.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariantList>

namespace platform {

class LocalizedStrings {
public:
    static constexpr const char* kMainTableName = "Localizable.strings";

    LocalizedStrings() = default;
    // A table from the text of a strings file; lines that are not `key = value` are skipped.
    static LocalizedStrings fromText(const QString& text);
    // A table from a UTF-8 file; empty when it cannot be read.
    static LocalizedStrings fromFile(const QString& path);

    // The app package's main table, read on first use.
    static const LocalizedStrings& mainTable();
    // Forgets the main table so the next mainTable() reads the package again (tests).
    static void resetMainTable();

    // The text for `key`, or `key` itself when the table has none.
    QString localizedString(const QString& key) const;
    bool contains(const QString& key) const { return entries_.contains(key); }
    int count() const { return static_cast<int>(entries_.size()); }

    // Fills a format's conversions in order from `arguments`: "%d", "%i", "%ld", "%lld", "%u",
    // "%lu" take integers, "%@" any value as text, "%%" is a percent sign. A conversion without
    // an argument is left out; extra arguments are ignored; other text stays as it is.
    static QString format(const QString& format, const QVariantList& arguments);

private:
    QHash<QString, QString> entries_;
};

// The main table's text for `key` (the key itself when there is none).
QString localizedString(const QString& key);
// The main table's text for `key`, filled with `arguments` by LocalizedStrings::format.
QString localizedFormat(const QString& key, const QVariantList& arguments);

} // namespace platform
