/*
 * Checks how string tables are parsed, looked up and used as formats. Text goes through fromText
 * into a table object that a test queries directly, while the free functions localizedString and
 * localizedFormat read a main table found through an environment variable. That variable and the
 * loaded table are shared by the whole process, so TablePackage switches both on construction and
 * puts them back on destruction.
 */
#include "platform/core/LocalizedStrings.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace localizedstringstest {

using platform::LocalizedStrings;

namespace {

// A package folder with a main string table, put in use for the test's lifetime.
class TablePackage {
public:
    // previous_ takes the old variable in the initialiser list, before the body overwrites it. The
    // table is reset last, so that the next lookup reads from the new folder and not from what an
    // earlier test loaded.
    explicit TablePackage(const QByteArray& table)
        : previous_(qgetenv("ZOZURU_BUNDLE")) {
        QFile file(folder_.filePath(QString::fromLatin1(LocalizedStrings::kMainTableName)));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(table);
        }
        qputenv("ZOZURU_BUNDLE", folder_.path().toUtf8());
        LocalizedStrings::resetMainTable();
    }
    // The body runs before folder_ is destroyed, so the variable has stopped naming the folder by
    // the time it is deleted.
    ~TablePackage() {
        qputenv("ZOZURU_BUNDLE", previous_);
        LocalizedStrings::resetMainTable();
    }
    TablePackage(const TablePackage&) = delete;
    TablePackage& operator=(const TablePackage&) = delete;

private:
    QTemporaryDir folder_;
    QByteArray previous_;
};

} // namespace

TEST(LocalizedStrings, ReadsKeyValueLinesInTheirForms) {
    const auto table =
        LocalizedStrings::fromText(QString::fromUtf8("// comment\n"
                                                     "# comment\n"
                                                     "\n"
                                                     "Cancel = 取消\n"
                                                     "\"Done\" = \"完成\";\n"
                                                     "\"Quote \\\"x\\\"\" = \"a \\\"b\\\"\\nc\";\n"
                                                     "Bare = with semicolon;\n"
                                                     "no equals sign here\n"
                                                     " = no key\n"
                                                     "Empty =\n"));
    // Quotes and the closing semicolon are optional, and escapes are resolved inside quotes: \"x\"
    // yields "x" and \n a line break. "Empty =" is stored with an empty value, whereas a key that
    // is absent answers itself.
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"Cancel", "取消"},
        {"Done", "完成"},
        {"Quote \"x\"", "a \"b\"\nc"},
        {"Bare", "with semicolon"},
        {"Empty", ""},
        {"no equals sign here", "no equals sign here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(table.localizedString(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected));
    }
    // Ten lines less two comments, a blank, one without an equals sign and one without a key leave
    // five. The lookup above can't show that the line without an equals sign was dropped, since it
    // would answer itself either way.
    EXPECT_EQ(table.count(), 5);
}

TEST(LocalizedStrings, TheMainTableIsReadOnceAndAMissingKeyAnswersItself) {
    const TablePackage package("\"Continue Reading\" = \"继续阅读\";\n");
    EXPECT_EQ(platform::localizedString(QStringLiteral("Continue Reading")),
              QString::fromUtf8("继续阅读"));
    EXPECT_EQ(platform::localizedString(QStringLiteral("Not in the table")),
              QStringLiteral("Not in the table"));
    // Read once: a change to the file is not seen until the table is read again.
    QFile::remove(qEnvironmentVariable("ZOZURU_BUNDLE") + QLatin1Char('/') +
                  QString::fromLatin1(LocalizedStrings::kMainTableName));
    EXPECT_EQ(platform::localizedString(QStringLiteral("Continue Reading")),
              QString::fromUtf8("继续阅读"));
    LocalizedStrings::resetMainTable();
    EXPECT_EQ(platform::localizedString(QStringLiteral("Continue Reading")),
              QStringLiteral("Continue Reading"));
}

TEST(LocalizedStrings, FormatsFillIntegersAndObjectsInOrder) {
    // A conversion without an argument becomes empty, surplus arguments are ignored, %% gives one
    // percent sign, and an unknown conversion or a lone final % stays as written.
    const struct {
        const char* format;
        QVariantList arguments;
        const char* expected;
    } cases[] = {
        {"%d / %d", {3, 120}, "3 / 120"},
        {"第%ld页 %@", {qlonglong(7), QStringLiteral("完")}, "第7页 完"},
        {"%@ has %lu items, 100%%", {QStringLiteral("Shelf"), 2u}, "Shelf has 2 items, 100%"},
        {"%d and %d", {1}, "1 and "},
        {"no conversions", {1, 2}, "no conversions"},
        {"%x stays, ends with %", {}, "%x stays, ends with %"},
        {"%i", {-4}, "-4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(LocalizedStrings::format(QString::fromUtf8(c.format), c.arguments),
                  QString::fromUtf8(c.expected));
    }
    const TablePackage package("\"Chapter %d\" = \"第%d章\";\n");
    // The format itself is the key: "Chapter %d" is first translated to "第%d章", then filled with
    // 4. An untranslated format, as below, is filled as it stands.
    EXPECT_EQ(platform::localizedFormat(QStringLiteral("Chapter %d"), {4}),
              QString::fromUtf8("第4章"));
    EXPECT_EQ(platform::localizedFormat(QStringLiteral("Page %d of %d"), {2, 9}),
              QStringLiteral("Page 2 of 9"));
}

} // namespace localizedstringstest
