/*
 * Checks that values written as an XML property list read back unchanged, that documents laid out
 * differently are understood, and that bad input is refused as a whole. A failure is reported as
 * an invalid QVariant, an empty byte array or false, with the reason in an optional StorageError.
 * One sample tree feeds the round trip, truncation and file tests. Type ids are compared beside
 * values in places, because QVariant treats numbers of different types as equal.
 */
#include "platform/core/PropertyList.h"

#include "platform/core/Paths.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtCore/QVariantHash>

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

// Readable values in failure messages.
static void PrintTo(const QVariant& value, std::ostream* os) {
    QString out;
    // The temporary QDebug flushes into out when it is destroyed at the end of this statement, so
    // out is complete on the next line.
    QDebug(&out) << value;
    *os << out.toStdString();
}
// The quotes make empty texts and blanks at either end visible.
static void PrintTo(const QString& value, std::ostream* os) {
    *os << '"' << value.toStdString() << '"';
}

using platform::PropertyList;
using platform::StorageError;

namespace {

// Decodes the literal as UTF-8, which the keys and values with Chinese text or emoji need.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Whole seconds in UTC, the form in which dates survive a write; finer times are cut, as the
// normalized test shows.
QDateTime utc(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

QByteArray allBytes() {
    QByteArray bytes;
    // Covers each byte value once, including zero, so data that stops at a null or mangles high
    // bytes fails to compare.
    for (int i = 0; i < 256; ++i) {
        bytes.append(char(i));
    }
    return bytes;
}

// A tree with every kind of value and the keys the app really uses.
QVariantMap sampleTree() {
    // Integers are qint64 because that is the type the reader returns and the round trip compares
    // types. The text with \r\n and a lone \r matters because an XML parser turns raw carriage
    // returns into line feeds, so they survive only if written as character references.
    return QVariantMap{
        {text("Current reading dict info key"), QVariantMap{{"docID", qint64(42)}}},
        {text("user.userPin"), text("p+1%20")},
        {text("阅读设置 字号"), qint64(18)},
        {text("a+b%c d"), true},
        {text(""), false},
        {text("<&>\"'"), text("<&amp;>\"'")},
        {text("lines"), text("one\r\ntwo\rthree\n\tfour  ")},
        {text("emoji"), text("书 \xF0\x9F\x93\x96 end")},
        {text("empty string"), QStringLiteral("")},
        {text("min"), std::numeric_limits<qint64>::min()},
        {text("max"), std::numeric_limits<qint64>::max()},
        {text("real"), 0.1},
        {text("tiny"), -2.5e-300},
        {text("whole real"), 3.0},
        {text("date"), utc(2026, 1, 2, 3, 4, 5)},
        {text("old date"), utc(1901, 12, 13, 20, 45, 52)},
        {text("data"), allBytes()},
        {text("empty data"), QByteArray()},
        {text("empty array"), QVariantList()},
        {text("empty dict"), QVariantMap()},
        {text("nested"),
         QVariantList{qint64(1), text("two"), QVariantList{QVariantMap{{"x", 1.5}}}, false}},
    };
}

} // namespace

TEST(PropertyList, RoundTripKeepsEveryValueAndKeyExactly) {
    StorageError error;
    const QByteArray xml = PropertyList::write(sampleTree(), &error);
    ASSERT_FALSE(error) << error.message.toStdString();
    const QVariant back = PropertyList::read(xml, &error);
    ASSERT_FALSE(error) << error.message.toStdString();
    const QVariantMap map = back.toMap();
    const QVariantMap expected = sampleTree();
    // QVariantMap keeps its keys sorted, so the two lists can be compared directly. The check is
    // fatal because the loop below looks values up by these keys.
    ASSERT_EQ(map.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        EXPECT_EQ(map.value(it.key()), it.value()) << it.key().toStdString();
        // The value check alone would let an integer 18 come back as a real 18.0.
        EXPECT_EQ(map.value(it.key()).typeId(), it.value().typeId()) << it.key().toStdString();
    }
    // An empty text stays a text, distinct from no value.
    EXPECT_FALSE(map.value("empty string").toString().isNull());
    // QDateTime compares moments, so a date returned in local time would pass the loop above; the
    // time spec is checked on its own.
    EXPECT_EQ(map.value("date").toDateTime().timeSpec(), Qt::UTC);
}

TEST(PropertyList, WritesTheStandardXmlLayout) {
    const QByteArray xml = PropertyList::write(QVariantMap{
        {text("a b+%c"), qint64(42)},
        {text("d"), utc(2026, 1, 2, 3, 4, 5)},
        {text("e"), true},
        {text("f"), QByteArray("hi")},
        {text("g"), QVariantList()},
        {text("h"), text("x\ry")},
    });
    const QString doc = QString::fromUtf8(xml);
    EXPECT_TRUE(doc.startsWith(text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))) << xml.data();
    EXPECT_TRUE(doc.contains(text("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">")));
    // The pieces are searched for one by one, which leaves indentation and line breaks free to
    // change. The bytes of hi become aGk= in base64, and the carriage return between x and y
    // becomes the reference &#13;.
    for (const char* piece :
         {"<plist version=\"1.0\">", "<dict>", "<key>a b+%c</key>", "<integer>42</integer>",
          "<date>2026-01-02T03:04:05Z</date>", "<true/>", "<data>aGk=</data>", "<array/>",
          "<string>x&#13;y</string>", "</plist>"}) {
        EXPECT_TRUE(doc.contains(text(piece))) << piece << "\n" << xml.data();
    }
}

TEST(PropertyList, ReadsDocumentsOfOtherWriters) {
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<!-- written by hand -->
<plist version="1.0">
<dict>
	<key>data</key>
	<data>
	AAEC
	AwQ=
	</data>
	<key>empty</key><string/>
	<key>entity</key><string>a &amp; b &lt; c &#x4E66;</string>
	<key>cdata</key><string><![CDATA[<raw>]]></string>
	<key>int</key><integer> -17 </integer>
	<key>plus</key><integer>+5</integer>
	<key>real</key><real>1.5e3</real>
	<key>nan</key><real>nan</real>
	<key>inf</key><real>-infinity</real>
	<key>offset date</key><date>2015-03-01T08:30:00+08:00</date>
	<key>bare date</key><date>2015-03-01T00:30:00</date>
	<key>dict</key><dict/>
	<key>dup</key><integer>1</integer>
	<key>dup</key><integer>2</integer>
</dict>
</plist>
)";
    StorageError error;
    // The error is checked after the read, since toMap() turns an invalid value into an empty map
    // that looks like an empty dictionary.
    const QVariantMap map = PropertyList::read(xml, &error).toMap();
    ASSERT_FALSE(error) << error.message.toStdString();
    // AAEC gives the bytes 0, 1, 2 and AwQ= gives 3, 4, so the line break and tabs within the data
    // must be skipped. The length 5 is passed because the first byte is zero and would otherwise
    // end the literal.
    EXPECT_EQ(map.value("data").toByteArray(), QByteArray("\x00\x01\x02\x03\x04", 5));
    // A self-closed string element is an empty text, not a missing value.
    EXPECT_EQ(map.value("empty").typeId(), QMetaType::QString);
    EXPECT_EQ(map.value("entity").toString(), text("a & b < c 书"));
    EXPECT_EQ(map.value("cdata").toString(), text("<raw>"));
    // Blanks around a number are allowed, as is a plus sign in the next case.
    EXPECT_EQ(map.value("int"), QVariant(qint64(-17)));
    EXPECT_EQ(map.value("plus"), QVariant(qint64(5)));
    EXPECT_EQ(map.value("real"), QVariant(1500.0));
    EXPECT_TRUE(std::isnan(map.value("nan").toDouble()));
    EXPECT_EQ(map.value("inf").toDouble(), -std::numeric_limits<double>::infinity());
    // 08:30 at eight hours ahead of UTC is 00:30 UTC.
    EXPECT_EQ(map.value("offset date").toDateTime(), utc(2015, 3, 1, 0, 30, 0));
    // A date without a zone is read as UTC, not as local time.
    EXPECT_EQ(map.value("bare date").toDateTime(), utc(2015, 3, 1, 0, 30, 0));
    EXPECT_EQ(map.value("dict"), QVariant(QVariantMap()));
    // When a key is repeated, the last value wins.
    EXPECT_EQ(map.value("dup"), QVariant(qint64(2)));
}

TEST(PropertyList, SpecialRealsRoundTrip) {
    const QVariantList reals{std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -0.0,
                             1e300,
                             std::numeric_limits<double>::denorm_min()};
    const QVariantList back = PropertyList::read(PropertyList::write(reals)).toList();
    ASSERT_EQ(back.size(), reals.size());
    EXPECT_EQ(back[0].toDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(back[1].toDouble(), -std::numeric_limits<double>::infinity());
    // NaN is unequal even to itself, so it cannot be compared like the others.
    EXPECT_TRUE(std::isnan(back[2].toDouble()));
    // Negative zero equals positive zero, so only the sign bit shows whether the sign was kept.
    EXPECT_TRUE(std::signbit(back[3].toDouble()));
    EXPECT_EQ(back[4].toDouble(), 1e300);
    // The smallest positive double; it would come back as zero or fail to parse if the writer or
    // reader did not handle subnormal numbers.
    EXPECT_EQ(back[5].toDouble(), std::numeric_limits<double>::denorm_min());
}

TEST(PropertyList, RootMayBeAnyValue) {
    // The root may be a list, a text, a number or a truth value; a dictionary is not required.
    const QVariant roots[] = {QVariant(QVariantList{qint64(3), qint64(1)}),
                              QVariant(text("只是文字")), QVariant(qint64(7)), QVariant(true)};
    for (const QVariant& root : roots) {
        StorageError error;
        EXPECT_EQ(PropertyList::read(PropertyList::write(root), &error), root);
        EXPECT_FALSE(error) << error.message.toStdString();
    }
}

TEST(PropertyList, MalformedDocumentsReadAsEmptyWithAnError) {
    // Each case breaks one rule: the outer structure, the pairing of keys and values, stray
    // content, the form of a value, or the closing of elements. Integers must be decimal and fit
    // 64 signed bits, so 0x10 and 99999999999999999999 are both refused rather than guessed at or
    // clamped.
    const struct {
        const char* name;
        QByteArray xml;
    } cases[] = {
        {"empty", QByteArray()},
        {"not xml", "garbage \x01\x02"},
        {"binary", QByteArray("bplist00\xd1\x01\x02", 11)},
        {"empty plist", "<plist version=\"1.0\"/>"},
        {"two values", "<plist><true/><false/></plist>"},
        {"unknown element", "<plist><dict><key>a</key><uid>1</uid></dict></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"value without key", "<plist><dict><string>a</string></dict></plist>"},
        {"text in dict", "<plist><dict>stray<key>a</key><true/></dict></plist>"},
        {"text in array", "<plist><array>stray</array></plist>"},
        {"element in string", "<plist><string>a<b/></string></plist>"},
        {"bad integer", "<plist><integer>12a</integer></plist>"},
        {"integer overflow", "<plist><integer>99999999999999999999</integer></plist>"},
        {"hex", "<plist><integer>0x10</integer></plist>"},
        {"bad real", "<plist><real>one</real></plist>"},
        {"bad date", "<plist><date>2026-13-40T00:00:00Z</date></plist>"},
        {"bad base64", "<plist><data>@@@@</data></plist>"},
        {"text in true", "<plist><true>yes</true></plist>"},
        {"unclosed", "<plist><dict><key>a</key><string>b</string>"},
        {"mismatched", "<plist><array></dict></plist>"},
        {"trailing element", "<plist><true/></plist><plist/>"},
    };
    for (const auto& c : cases) {
        StorageError error;
        const QVariant value = PropertyList::read(c.xml, &error);
        // An invalid QVariant means failure and so differs from an empty text, list or dictionary,
        // which are proper results. No part of the document read before the fault is returned.
        EXPECT_FALSE(value.isValid()) << c.name;
        EXPECT_EQ(error.code, StorageError::Code::Malformed) << c.name;
        EXPECT_FALSE(error.message.isEmpty()) << c.name;
    }
}

TEST(PropertyList, EveryTruncationOfAFileIsAnError) {
    const QByteArray xml = PropertyList::write(sampleTree());
    ASSERT_FALSE(xml.isEmpty());
    // Cutting inside the trailing line break still leaves a whole document.
    const qsizetype whole = xml.lastIndexOf("</plist>") + qsizetype(qstrlen("</plist>"));
    // Starts with no bytes at all and ends one byte short of the closing tag's last character, so
    // each prefix tried is incomplete.
    for (qsizetype cut = 0; cut < whole; ++cut) {
        StorageError error;
        const QVariant value = PropertyList::read(xml.left(cut), &error);
        // Fatal, so a reader that accepts cut documents reports the first bad cut instead of
        // thousands.
        ASSERT_FALSE(value.isValid()) << "cut at " << cut;
        ASSERT_TRUE(error) << "cut at " << cut;
    }
}

TEST(PropertyList, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    const int depth = 100000;
    QByteArray xml = "<plist>";
    // The tags are balanced, so depth is the one reason to refuse this document. A reader that
    // recursed for each level without a limit could run out of stack here.
    xml += QByteArray("<array>").repeated(depth);
    xml += QByteArray("</array>").repeated(depth);
    xml += "</plist>";
    StorageError error;
    // Called without an error pointer, which must make no difference to the refusal.
    EXPECT_FALSE(PropertyList::read(xml).isValid());
    PropertyList::read(xml, &error);
    EXPECT_EQ(error.code, StorageError::Code::Malformed);

    QVariant deep = QVariantList();
    // Wraps the empty list 300 times, giving 301 nested lists, so the writer's depth limit has to
    // lie below that.
    for (int i = 0; i < 300; ++i) {
        deep = QVariantList{deep};
    }
    EXPECT_TRUE(PropertyList::write(deep, &error).isEmpty());
    // The same excess of depth is Malformed when read but UnsupportedValue when written.
    EXPECT_EQ(error.code, StorageError::Code::UnsupportedValue);
}

TEST(PropertyList, ValuesAPropertyListCannotHoldAreRefused) {
    // A null anywhere refuses the whole value instead of dropping the entry. Control characters
    // such as \x07 have no place in XML 1.0, not even as references, and a lone surrogate has no
    // UTF-8 form. Unsigned numbers are refused only when they exceed the signed 64-bit range; the
    // next test accepts uint(6).
    const struct {
        const char* name;
        QVariant value;
    } cases[] = {
        {"null root", QVariant()},
        {"null in dict", QVariantMap{{"a", QVariant()}}},
        {"null in array", QVariantList{qint64(1), QVariant()}},
        {"other type", QVariantMap{{"size", QSize(1, 2)}}},
        {"control character", QVariantMap{{"a", text("bell\x07")}}},
        {"control character in key", QVariantMap{{text("k\x01"), true}}},
        {"unpaired surrogate", QVariantList{QString(QChar(0xD800))}},
        {"invalid date", QVariantList{QDateTime()}},
        {"unsigned above int64", QVariantList{std::numeric_limits<quint64>::max()}},
    };
    for (const auto& c : cases) {
        StorageError error;
        EXPECT_TRUE(PropertyList::write(c.value, &error).isEmpty()) << c.name;
        EXPECT_EQ(error.code, StorageError::Code::UnsupportedValue) << c.name;
        // normalized must refuse the same values as write, so it can be used to check a value
        // without producing XML.
        EXPECT_FALSE(PropertyList::normalized(c.value)) << c.name;
    }
}

TEST(PropertyList, NormalizedIsWhatAWriteReadsBack) {
    const QDateTime withMs = QDateTime::fromMSecsSinceEpoch(1'767'225'600'999, Qt::UTC);
    // One and a half seconds before the epoch. It must become -2, the earlier whole second, where
    // plain integer division would give -1.
    const QDateTime beforeEpoch = QDateTime::fromMSecsSinceEpoch(-1'500, Qt::UTC);
    const QVariantHash hash{{"h", 1}};
    // Holds types that the reader never returns itself, to pin down what each turns into. A null
    // QString is accepted as an empty text, unlike a null QVariant.
    const QVariantList input{int(5),
                             uint(6),
                             short(-7),
                             float(0.5f),
                             QStringList{"a", "b"},
                             hash,
                             withMs,
                             beforeEpoch,
                             withMs.toOffsetFromUtc(3600),
                             QString()};
    const auto normal = PropertyList::normalized(input);
    ASSERT_TRUE(normal);
    // Integers widen to qint64 and the float to double; 0.5 is exact in both. The string list and
    // the hash become a plain list and map, converted inside as well. Dates lose their
    // milliseconds, 1767225600999 ms becoming 1767225600 s, and the one with an hour's offset is
    // the same moment in UTC.
    const QVariantList expected{qint64(5),
                                qint64(6),
                                qint64(-7),
                                0.5,
                                QVariantList{text("a"), text("b")},
                                QVariantMap{{"h", qint64(1)}},
                                QDateTime::fromSecsSinceEpoch(1'767'225'600, Qt::UTC),
                                QDateTime::fromSecsSinceEpoch(-2, Qt::UTC),
                                QDateTime::fromSecsSinceEpoch(1'767'225'600, Qt::UTC),
                                QStringLiteral("")};
    EXPECT_EQ(*normal, QVariant(expected));
    const QVariant readBack = PropertyList::read(PropertyList::write(input));
    EXPECT_EQ(readBack, QVariant(expected));
    // The list comparison above accepts an int in place of a qint64, so types are compared entry
    // by entry; i names the entry that differs.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(normal->toList().at(i).typeId(), expected.at(i).typeId()) << i;
        EXPECT_EQ(readBack.toList().at(i).typeId(), expected.at(i).typeId()) << i;
    }
}

TEST(PropertyList, FilesAreWrittenAtomicallyAndReadBack) {
    const QString folder = platform::Paths::home() + "/plists";
    ASSERT_TRUE(platform::Paths::ensureDirectory(folder));
    // The blank and the Chinese characters check that the file name reaches the file system
    // unchanged.
    const QString path = folder + text("/Reader Settings 设置.plist");

    StorageError error;
    ASSERT_TRUE(PropertyList::writeFile(sampleTree(), path, &error)) << error.message.toStdString();
    EXPECT_EQ(PropertyList::readFile(path, &error), QVariant(sampleTree()));
    // error is passed on from call to call, so a success must leave it clear.
    EXPECT_FALSE(error);

    // A refused value leaves the old file whole.
    EXPECT_FALSE(PropertyList::writeFile(QVariantMap{{"a", QVariant()}}, path, &error));
    EXPECT_EQ(error.code, StorageError::Code::UnsupportedValue);
    EXPECT_EQ(PropertyList::readFile(path), QVariant(sampleTree()));

    // Replacing leaves no temporary file behind.
    ASSERT_TRUE(PropertyList::writeFile(QVariantMap{{"b", true}}, path));
    EXPECT_EQ(PropertyList::readFile(path), QVariant(QVariantMap{{"b", true}}));
    // Hidden and system files are counted too, so a temporary file with a leading dot would show.
    // The count is exact, so the folder must hold nothing else at this point; the next test leaves
    // truncated.plist in a folder of the same name.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
}

TEST(PropertyList, FileErrorsAreValues) {
    const QString folder = platform::Paths::home() + "/plists";
    ASSERT_TRUE(platform::Paths::ensureDirectory(folder));
    StorageError error;

    EXPECT_FALSE(PropertyList::readFile(folder + "/missing.plist", &error).isValid());
    EXPECT_EQ(error.code, StorageError::Code::NotFound);

    // Missing parent folders are not created; the caller has to ensure the folder first.
    EXPECT_FALSE(PropertyList::writeFile(true, folder + "/no/such/folder.plist", &error));
    EXPECT_EQ(error.code, StorageError::Code::WriteFailed);
    EXPECT_FALSE(QFile::exists(folder + "/no/such/folder.plist"));

    EXPECT_FALSE(PropertyList::readFile(folder, &error).isValid()); // a folder, not a file
    // Only the presence of an error is required here; its code is left open.
    EXPECT_TRUE(error);

    const QString truncated = folder + "/truncated.plist";
    QFile file(truncated);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray xml = PropertyList::write(sampleTree());
    file.write(xml.left(xml.size() / 2));
    // Closing flushes the half document to disk before it is read back.
    file.close();
    EXPECT_FALSE(PropertyList::readFile(truncated, &error).isValid());
    EXPECT_EQ(error.code, StorageError::Code::Malformed);
    // The message names the file, which the byte-based read cannot know, so readFile has to add
    // the path.
    EXPECT_TRUE(error.message.contains(truncated));
}
