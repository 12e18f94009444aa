/*
 * Checks a key-value store that keeps its values in a property list file. Most tests set values
 * through one UserDefaults object, then build a second one on the same path; the second knows only
 * what reached the disk, so it stands for a restarted program. Beneath the stored values lies a
 * layer of registered defaults, which answers when nothing is stored and lives in memory alone.
 * Several tests count on test.plist being absent when they begin, as they compare the whole
 * contents or check that the file does not exist.
 */
#include "platform/core/UserDefaults.h"

#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSize>

#include <gtest/gtest.h>

#include <ostream>

#include <iterator>
#include <thread>
#include <vector>

// Readable values in failure messages.
static void PrintTo(const QVariant& value, std::ostream* os) {
    QString out;
    QDebug(&out) << value;
    *os << out.toStdString();
}
// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads stand in the global
// namespace, beside Qt's own types.
static void PrintTo(const QString& value, std::ostream* os) {
    *os << '"' << value.toStdString() << '"';
}

using platform::PropertyList;
using platform::UserDefaults;

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString defaultsPath() {
    return platform::Paths::preferences() + "/test.plist";
}

// Replaces whatever the file held, which the corrupt-file test needs when its loop comes round
// again. ASSERT_TRUE needs a function returning void, and a failure here leaves this helper, not
// the calling test.
void writeRaw(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(platform::Paths::ensureDirectory(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(UserDefaults, StandardLivesInThePreferencesFolder) {
    EXPECT_EQ(UserDefaults::standardFilePath(), platform::Paths::preferences() + "/zozuru.plist");
    UserDefaults& defaults = UserDefaults::standard();
    EXPECT_EQ(&defaults, &UserDefaults::standard());
    EXPECT_EQ(defaults.filePath(), UserDefaults::standardFilePath());
    ASSERT_TRUE(defaults.setString("2.3.0", "version"));
    EXPECT_EQ(UserDefaults(UserDefaults::standardFilePath()).stringForKey("version"), "2.3.0");
}

TEST(UserDefaults, TypedValuesSurviveARestart) {
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    const QVariantList list{qint64(1), text("二"), QVariantMap{{"k", true}}};
    const QVariantMap dict{{"docID", qint64(42)}};
    const QString keys[] = {
        text("Splash screen last display rowidx"),
        text("user.userPin"),
        text("move_2_document_%@_key"),
        text("isSendOrder_id_+42"),
        text("qapevtuxtcaYQE") + text("pin 用户"),
        text("阅读设置"),
        text(""),
    };
    {
        UserDefaults defaults(defaultsPath());
        EXPECT_TRUE(defaults.setBool(true, keys[0]));
        // Below the 32-bit minimum of -2,147,483,648, so a getter or file format that narrowed the
        // number would be caught.
        EXPECT_TRUE(defaults.setInteger(-9'000'000'000, keys[1]));
        EXPECT_TRUE(defaults.setDouble(0.25, keys[2]));
        EXPECT_TRUE(defaults.setString(text("文字 + % <&>"), keys[3]));
        // The length is given because a plain C string would end at the first byte, which is zero.
        EXPECT_TRUE(defaults.setData(QByteArray("\x00\x01", 2), keys[4]));
        EXPECT_TRUE(defaults.setDate(when, keys[5]));
        EXPECT_TRUE(defaults.setArray(list, keys[6]));
        EXPECT_TRUE(defaults.setDictionary(dict, "dict"));
        EXPECT_TRUE(defaults.setObject(QStringLiteral(""), "empty"));
    }
    // No synchronize(): every set is already on disk.
    const UserDefaults after(defaultsPath());
    EXPECT_TRUE(after.boolForKey(keys[0]));
    EXPECT_EQ(after.integerForKey(keys[1]), -9'000'000'000);
    EXPECT_EQ(after.doubleForKey(keys[2]), 0.25);
    EXPECT_EQ(after.stringForKey(keys[3]), text("文字 + % <&>"));
    EXPECT_EQ(after.dataForKey(keys[4]), QByteArray("\x00\x01", 2));
    EXPECT_EQ(after.dateForKey(keys[5]), when);
    EXPECT_EQ(after.arrayForKey(keys[6]), list);
    EXPECT_EQ(after.dictionaryForKey("dict"), dict);
    EXPECT_FALSE(after.stringForKey("empty").isNull());
    QStringList expectedKeys{std::begin(keys), std::end(keys)};
    expectedKeys << "dict"
                 << "empty";
    // A QVariantMap lists its keys in ascending order, so the expected list has to be sorted the
    // same way.
    expectedKeys.sort();
    EXPECT_EQ(after.dictionaryRepresentation().keys(), expectedKeys);

    // The keys stand in the file as they are.
    QFile file(defaultsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(xml.contains(text("<key>qapevtuxtcaYQEpin 用户</key>")));
    EXPECT_TRUE(xml.contains(text("<key>move_2_document_%@_key</key>")));
}

TEST(UserDefaults, MissingKeysAnswerDefaults) {
    const UserDefaults defaults(defaultsPath());
    // The invalid QVariant tells a missing key from a stored false or 0, which boolForKey and
    // integerForKey cannot.
    EXPECT_FALSE(defaults.objectForKey("nothing").isValid());
    EXPECT_FALSE(defaults.boolForKey("nothing"));
    EXPECT_EQ(defaults.integerForKey("nothing"), 0);
    EXPECT_EQ(defaults.doubleForKey("nothing"), 0.0);
    EXPECT_TRUE(defaults.stringForKey("nothing").isNull());
    EXPECT_TRUE(defaults.dataForKey("nothing").isNull());
    EXPECT_FALSE(defaults.dateForKey("nothing").isValid());
    EXPECT_TRUE(defaults.arrayForKey("nothing").isEmpty());
    EXPECT_TRUE(defaults.dictionaryForKey("nothing").isEmpty());
    EXPECT_FALSE(QFile::exists(defaultsPath())); // reading writes nothing
}

TEST(UserDefaults, GettersConvertBetweenNumbersAndTexts) {
    UserDefaults defaults(defaultsPath());
    // Numbers lose their fraction toward zero: 12.75 gives 12 and -2.5 gives -2, not -3. A text
    // such as YES is true but has no number, so it reads as 0. A bool turns into 1 but into no
    // text, and data bytes convert to nothing, even the byte that spells 1.
    const struct {
        const char* key;
        QVariant stored;
        bool asBool;
        qint64 asInteger;
        double asDouble;
        const char* asString; // nullptr: null
    } cases[] = {
        {"yes", text("YES"), true, 0, 0.0, "YES"},
        {"true", text(" true "), true, 0, 0.0, " true "},
        {"one", text("1"), true, 1, 1.0, "1"},
        {"numeric", text("12.75"), true, 12, 12.75, "12.75"},
        {"no", text("NO"), false, 0, 0.0, "NO"},
        {"bool", true, true, 1, 1.0, nullptr},
        {"integer", qint64(-3), true, -3, -3.0, "-3"},
        {"zero", qint64(0), false, 0, 0.0, "0"},
        {"real", 2.5, true, 2, 2.5, "2.5"},
        {"negative real", -2.5, true, -2, -2.5, "-2.5"},
        {"data", QByteArray("1"), false, 0, 0.0, nullptr},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(defaults.setObject(c.stored, c.key)) << c.key;
    }
    for (const auto& c : cases) {
        EXPECT_EQ(defaults.boolForKey(c.key), c.asBool) << c.key;
        EXPECT_EQ(defaults.integerForKey(c.key), c.asInteger) << c.key;
        EXPECT_EQ(defaults.doubleForKey(c.key), c.asDouble) << c.key;
        if (c.asString) {
            EXPECT_EQ(defaults.stringForKey(c.key), text(c.asString)) << c.key;
        } else {
            EXPECT_TRUE(defaults.stringForKey(c.key).isNull()) << c.key;
        }
    }
    // The kind-bound getters answer only their own kind.
    EXPECT_TRUE(defaults.dataForKey("one").isNull());
    EXPECT_FALSE(defaults.dateForKey("integer").isValid());
    EXPECT_TRUE(defaults.arrayForKey("yes").isEmpty());
    EXPECT_TRUE(defaults.dictionaryForKey("real").isEmpty());
}

TEST(UserDefaults, RemovingAndNullValuesDeleteTheKey) {
    UserDefaults defaults(defaultsPath());
    ASSERT_TRUE(defaults.setString("pin", "user.userPin"));
    ASSERT_TRUE(defaults.setString("name", "user.userName"));
    ASSERT_TRUE(defaults.setDate(QDateTime::fromSecsSinceEpoch(9, Qt::UTC), "date"));
    ASSERT_TRUE(defaults.setData("d", "data"));
    ASSERT_TRUE(defaults.setInteger(1, "count"));

    EXPECT_TRUE(defaults.removeObjectForKey("user.userPin"));
    // A null string, an invalid date, null data and an invalid QVariant hold no value, so setting
    // them acts as a removal and reports success.
    EXPECT_TRUE(defaults.setString(QString(), "user.userName"));
    EXPECT_TRUE(defaults.setDate(QDateTime(), "date"));
    EXPECT_TRUE(defaults.setData(QByteArray(), "data"));
    EXPECT_TRUE(defaults.setObject(QVariant(), "count"));
    EXPECT_TRUE(defaults.removeObjectForKey("never stored"));

    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
    EXPECT_TRUE(UserDefaults(defaultsPath()).dictionaryRepresentation().isEmpty());
}

TEST(UserDefaults, RegisteredDefaultsAnswerButAreNeverWritten) {
    UserDefaults defaults(defaultsPath());
    // QSize has no property list form, so the entry named bad is dropped while the others in the
    // same map are kept.
    defaults.registerDefaults({{"PDF_verticalScroll", true},
                               {"fontSize", 18},
                               {"theme", text("day")},
                               {"bad", QSize(1, 1)}});
    // Registrations merge key by key: fontSize goes from 18 to 20, and PDF_verticalScroll from the
    // first call still answers.
    defaults.registerDefaults({{"fontSize", 20}}); // a later registration wins
    EXPECT_TRUE(defaults.boolForKey("PDF_verticalScroll"));
    EXPECT_EQ(defaults.integerForKey("fontSize"), 20);
    EXPECT_FALSE(defaults.objectForKey("bad").isValid());

    ASSERT_TRUE(defaults.setString("night", "theme"));
    EXPECT_EQ(defaults.stringForKey("theme"), "night");
    EXPECT_EQ(defaults.dictionaryRepresentation(), (QVariantMap{{"PDF_verticalScroll", true},
                                                                {"fontSize", qint64(20)},
                                                                {"theme", text("night")}}));

    // Removing the stored value uncovers the registered one.
    ASSERT_TRUE(defaults.removeObjectForKey("theme"));
    EXPECT_EQ(defaults.stringForKey("theme"), "day");

    ASSERT_TRUE(defaults.setBool(false, "other"));
    EXPECT_EQ(PropertyList::readFile(defaultsPath()), QVariant(QVariantMap{{"other", false}}));
    // Registration belongs to the object, not the file, so a new one answers as if the keys were
    // missing until they are registered again.
    const UserDefaults restarted(defaultsPath());
    EXPECT_FALSE(restarted.objectForKey("fontSize").isValid());
    EXPECT_FALSE(restarted.boolForKey("PDF_verticalScroll"));
}

TEST(UserDefaults, ValuesAPropertyListCannotHoldAreRefused) {
    UserDefaults defaults(defaultsPath());
    ASSERT_TRUE(defaults.setString("kept", "k"));
    // No property list type fits a QSize, XML 1.0 does not allow the control character 7, and the
    // map hides an invalid value one level down, so the check has to look inside containers.
    const QVariant refused[] = {
        QVariant(QSize(1, 2)),
        QVariant(text("bell\x07")),
        QVariant(QVariantMap{{"inner", QVariant()}}),
    };
    for (const QVariant& value : refused) {
        EXPECT_FALSE(defaults.setObject(value, "k"));
        // A refused value must not count as a removal: the earlier one stays.
        EXPECT_EQ(defaults.stringForKey("k"), "kept");
    }
    EXPECT_FALSE(defaults.setBool(true, text("key\x01")));
    EXPECT_EQ(UserDefaults(defaultsPath()).dictionaryRepresentation(),
              (QVariantMap{{"k", text("kept")}}));
}

TEST(UserDefaults, StoredValuesReadTheSameBeforeAndAfterARestart) {
    // Ends in 750 ms, which the store cuts off when the date is set: the value reads as
    // 1,767,225,600 whole seconds before the file is loaded again. Otherwise the answer would
    // change with a restart.
    const QDateTime withMs = QDateTime::fromMSecsSinceEpoch(1'767'225'600'750, Qt::UTC);
    UserDefaults defaults(defaultsPath());
    ASSERT_TRUE(defaults.setDate(withMs, "date"));
    ASSERT_TRUE(defaults.setObject(int(7), "int"));
    ASSERT_TRUE(defaults.setObject(QStringList{"a"}, "list"));
    const QVariantMap before = defaults.dictionaryRepresentation();
    EXPECT_EQ(before.value("date").toDateTime(),
              QDateTime::fromSecsSinceEpoch(1'767'225'600, Qt::UTC));
    defaults.reload();
    EXPECT_EQ(defaults.dictionaryRepresentation(), before);
    for (const QString& key : before.keys()) {
        // QVariant can call an int and a 64-bit integer of the same value equal, so the types are
        // compared too; int 7 and the QStringList must already have their reloaded type when set.
        EXPECT_EQ(defaults.objectForKey(key).typeId(), before.value(key).typeId())
            << key.toStdString();
    }
}

TEST(UserDefaults, ACorruptFileReadsAsEmptyAndTheNextWriteReplacesIt) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"garbage", "\x01\x02 not a plist"},
        {"truncated", PropertyList::write(QVariantMap{{"a", true}, {"b", qint64(2)}}).left(120)},
        {"not a dictionary", PropertyList::write(QVariantList{true})},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        writeRaw(defaultsPath(), c.bytes);
        UserDefaults defaults(defaultsPath());
        EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty()) << c.name;
        ASSERT_TRUE(defaults.setInteger(5, "fresh")) << c.name;
        EXPECT_EQ(PropertyList::readFile(defaultsPath()),
                  QVariant(QVariantMap{{"fresh", qint64(5)}}))
            << c.name;
    }
}

TEST(UserDefaults, AFailedWriteKeepsTheValueAndSynchronizeRetries) {
    // A plain file where the folder should be makes every write fail.
    const QString folder = platform::Paths::home() + "/blocked";
    const QString path = folder + "/prefs.plist";
    writeRaw(folder, "in the way");

    UserDefaults defaults(path);
    // False here means the disk write failed, and the new value still stays in memory. That
    // differs from a value refused by kind, which returns false and leaves the old one in place.
    EXPECT_FALSE(defaults.setString("unsaved", "k"));
    EXPECT_EQ(defaults.stringForKey("k"), "unsaved");
    EXPECT_FALSE(defaults.synchronize());

    ASSERT_TRUE(QFile::remove(folder));
    // The pending change is still remembered, and the missing folder has to be made by the store
    // itself, since the test only removed the file in its way.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(UserDefaults(path).stringForKey("k"), "unsaved");
    EXPECT_TRUE(defaults.synchronize()); // nothing left to write
}

TEST(UserDefaults, WritesFromManyThreadsAllLand) {
    UserDefaults defaults(defaultsPath());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 25; ++i) {
                const QString key = QStringLiteral("thread %1 + key %2").arg(t).arg(i);
                // Values differ from thread to thread: thread 3 with i at 24 writes 324, and i
                // stays below 100, so no two keys share a value.
                defaults.setInteger(t * 100 + i, key);
                defaults.integerForKey(key);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const UserDefaults after(defaultsPath());
    const QVariantMap all = after.dictionaryRepresentation();
    // Four threads of 25 keys. Were an older snapshot saved over a newer one, keys would be
    // missing from the file.
    ASSERT_EQ(all.size(), 100);
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i) {
            EXPECT_EQ(all.value(QStringLiteral("thread %1 + key %2").arg(t).arg(i)),
                      QVariant(qint64(t * 100 + i)));
        }
    }
    // Hidden files are listed too, so a temporary or lock file left behind by a write would show.
    EXPECT_EQ(QDir(platform::Paths::preferences()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"test.plist"});
}
