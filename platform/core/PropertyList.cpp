/*
 * Converts between QVariant trees and XML property lists, in memory or through StoredFile. Writing
 * has two passes: Normalizer checks the whole tree and reduces it to a few value types, then
 * writeValue() turns that result into XML and relies on finding nothing else in it. Reading is one
 * recursive pass by Reader, which builds the same types from the element names. Both directions
 * count nesting the same way against kMaxDepth, and both keep a failure text that the public
 * methods pass on in a StorageError.
 */
#include "platform/core/PropertyList.h"

#include "platform/core/StoredFile.h"
#include "platform/core/VariantInteger.h"
#include <QtCore/QDateTime>

#include <QtCore/QLocale>
#include <QtCore/QStringList>
#include <QtCore/QVariantHash>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace platform {

namespace {

// Deeper trees than this are refused both ways, so a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 256;

constexpr char kDoctype[] = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";

// The date layout of the format: UTC to the second.
const QString& dateLayout() {
    // The quoted T and Z are plain text to the formatter, so the Z does not convert anything: the
    // date must already be in UTC, which normalizeDate() sees to.
    static const QString layout = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'");
    return layout;
}

// True when every character of `text` can be carried by an XML 1.0 document.
bool isXmlText(const QString& text) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        // Of the control characters below 0x20, XML 1.0 allows only tab, line feed and carriage
        // return, and it has no escape for the others.
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') {
            return false;
        }
        if (c == 0xFFFE || c == 0xFFFF) {
            return false;
        }
        // A character beyond 0xFFFF takes two units, high then low: U+1F600 is D83D DE00. The pair
        // is stepped over together, so a low half met on its own in the branch below has no
        // partner.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= size || !QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                return false;
            }
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// For the failure text: the keys and list indexes "items", "0", "name" become "items/0/name" in
// quotes.
QString describePath(const QStringList& path) {
    return path.isEmpty() ? QStringLiteral("the root") : u'"' + path.join(u'/') + u'"';
}

// Brings a value to the types a read gives back, or explains why it cannot be written.
class Normalizer {
public:
    // Use a fresh Normalizer for each run: after a failure path_ still holds the way to the
    // refused value, and a second run would append to it.
    std::optional<QVariant> run(const QVariant& value) { return normalize(value, 0); }
    const QString& failure() const { return failure_; }

private:
    std::optional<QVariant> fail(const QString& what) {
        // path_ is read at the moment of failure, so this must run before any caller takes a part
        // off it.
        failure_ = what + QStringLiteral(" at ") + describePath(path_);
        return std::nullopt;
    }

    std::optional<QVariant> normalize(const QVariant& value, int depth) {
        // The root has depth 0, so a value at depth 256 still passes and one at 257 is refused.
        // Reader counts alike, so nesting accepted here is also accepted on reading.
        if (depth > kMaxDepth) {
            return fail(QStringLiteral("nesting deeper than %1 levels").arg(kMaxDepth));
        }
        // Integers are settled before the switch, which has no case for them; one that is too
        // large stops the whole write instead of being cut or turned into a real.
        const VariantInteger integer = VariantInteger::of(value);
        if (integer.kind == VariantInteger::Kind::TooLarge) {
            return fail(VariantInteger::tooLargeMessage());
        }
        if (integer.kind == VariantInteger::Kind::Fits) {
            return QVariant(integer.value);
        }
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            return fail(QStringLiteral("a null value"));
        case QMetaType::Bool:
            return QVariant(value.toBool());
        case QMetaType::Double:
        case QMetaType::Float:
            // Both widths leave as double, since writeValue() has a case for Double only.
            return QVariant(value.toDouble());
        case QMetaType::QString: {
            const QString text = value.toString();
            if (!isXmlText(text)) {
                return fail(QStringLiteral("text with characters XML cannot carry"));
            }
            // A null text is written as an empty one and reads back as such.
            return QVariant(text.isNull() ? QStringLiteral("") : text);
        }
        case QMetaType::QByteArray:
            return value;
        case QMetaType::QDateTime:
            return normalizeDate(value.toDateTime());
        case QMetaType::QVariantMap:
            return normalizeMap(value.toMap(), depth);
        // The hash goes through a map, whose keys are sorted, so the order of the output does not
        // depend on the hash order.
        case QMetaType::QVariantHash: {
            const QVariantHash hash = value.toHash();
            QVariantMap map;
            for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
                map.insert(it.key(), it.value());
            }
            return normalizeMap(map, depth);
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            // A QStringList becomes a list of string variants here, and each of its texts then
            // passes the same XML check as a single string.
            return normalizeList(value.toList(), depth);
        // An unlisted type fails by name; letting it through would make writeValue() drop it
        // silently and leave a key without a value.
        default:
            return fail(QStringLiteral("a value of type ") + QString::fromLatin1(value.typeName()));
        }
    }

    std::optional<QVariant> normalizeDate(const QDateTime& date) {
        if (!date.isValid()) {
            return fail(QStringLiteral("an invalid date"));
        }
        const QDateTime utc = date.toUTC();
        // The year is tested after the conversion because the zone can shift it: 9999-12-31 23:30
        // at one hour behind UTC falls in the year 10000 and is refused. The layout has room for
        // four digits.
        if (utc.date().year() < 1 || utc.date().year() > 9999) {
            return fail(QStringLiteral("a date outside the years 1 to 9999"));
        }
        // Whole seconds, rounded down, as the text form keeps them.
        const qint64 ms = utc.toMSecsSinceEpoch();
        // Integer division rounds towards zero, which would move dates before 1970 up. For -1500
        // ms this gives -((1500 + 999) / 1000) = -2, where plain division gives -1; -1000 ms stays
        // at -1.
        const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        return QVariant(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
    }

    std::optional<QVariant> normalizeMap(const QVariantMap& map, int depth) {
        QVariantMap out;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // The key is added before the checks so that a failure names it. The early returns
            // leave it there on purpose for the message; only success takes it off again.
            path_.append(it.key());
            if (!isXmlText(it.key())) {
                return fail(QStringLiteral("a key with characters XML cannot carry"));
            }
            auto value = normalize(it.value(), depth + 1);
            if (!value) {
                return std::nullopt;
            }
            out.insert(it.key(), *value);
            path_.removeLast();
        }
        return QVariant(out);
    }

    std::optional<QVariant> normalizeList(const QVariantList& list, int depth) {
        QVariantList out;
        out.reserve(list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            // List items appear in the path by their index from 0, so a failure points at the very
            // item.
            path_.append(QString::number(i));
            auto value = normalize(list.at(i), depth + 1);
            if (!value) {
                return std::nullopt;
            }
            out.append(*value);
            path_.removeLast();
        }
        return QVariant(out);
    }

    QStringList path_;
    QString failure_;
};

// The words for the special values are spellings that parseReal() accepts, so they survive a write
// and a read.
QString formatReal(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("nan");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("+infinity") : QStringLiteral("-infinity");
    }
    if (value == 0 && std::signbit(value)) {
        return QStringLiteral("-0"); // the shortest form drops the sign of zero
    }
    // The shortest text that reads back as the same double: 0.1 gives "0.1", not a long tail of
    // digits.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Writes a text element. A carriage return goes out as a character reference: a literal one
// would come back as a line feed, since XML parsers normalise line ends.
void writeTextElement(QXmlStreamWriter& xml, const QString& name, const QString& text) {
    xml.writeStartElement(name);
    // Splitting drops the carriage returns, and one reference goes between each two parts: "a\rb"
    // gives a, &#13;, b. A lone "\r" gives two empty parts and thus a single reference.
    const QStringList parts = text.split(u'\r');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            xml.writeEntityReference(QStringLiteral("#13"));
        }
        if (!parts.at(i).isEmpty()) {
            xml.writeCharacters(parts.at(i));
        }
    }
    xml.writeEndElement();
}

// Writes a normalised value.
void writeValue(QXmlStreamWriter& xml, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        // An empty dictionary is still written, as <dict/>, and readDict() gives an empty map for
        // it.
        if (map.isEmpty()) {
            xml.writeEmptyElement(QStringLiteral("dict"));
            return;
        }
        xml.writeStartElement(QStringLiteral("dict"));
        // Each key comes directly before its value, the strict alternation that readDict()
        // demands. Keys go through writeTextElement() too, since they may hold carriage returns.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            writeTextElement(xml, QStringLiteral("key"), it.key());
            writeValue(xml, it.value());
        }
        xml.writeEndElement();
        return;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        if (list.isEmpty()) {
            xml.writeEmptyElement(QStringLiteral("array"));
            return;
        }
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant& item : list) {
            writeValue(xml, item);
        }
        xml.writeEndElement();
        return;
    }
    case QMetaType::QString:
        writeTextElement(xml, QStringLiteral("string"), value.toString());
        return;
    case QMetaType::LongLong:
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        return;
    case QMetaType::Double:
        // The element name carries the type: 2.0 is written as "2" but inside <real>, so it comes
        // back as a double and not as an integer.
        xml.writeTextElement(QStringLiteral("real"), formatReal(value.toDouble()));
        return;
    case QMetaType::Bool:
        // The value is the element name itself, with no text inside.
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return;
    case QMetaType::QDateTime:
        xml.writeTextElement(QStringLiteral("date"), value.toDateTime().toString(dateLayout()));
        return;
    case QMetaType::QByteArray:
        xml.writeTextElement(QStringLiteral("data"),
                             QString::fromLatin1(value.toByteArray().toBase64()));
        return;
    default:
        return; // normalize() lets nothing else through
    }
}

// Recursive descent over the XML tokens; every failure is a message, never a crash.
class Reader {
public:
    explicit Reader(const QByteArray& bytes)
        : xml_(bytes) {}

    // Accepts a value wrapped in <plist> as well as a bare value as the root element. A reader
    // serves for one document, since it moves through xml_ only forwards.
    std::optional<QVariant> readDocument() {
        if (!nextElement()) {
            return failed(QStringLiteral("no property list element"));
        }
        std::optional<QVariant> value;
        if (xml_.name() == u"plist") {
            if (!nextChild()) {
                return failed(QStringLiteral("an empty property list"));
            }
            value = readValue(0);
            if (!value) {
                return std::nullopt;
            }
            // This step also has to consume the end tag of <plist>. A false answer may mean stray
            // text after the value, which is why failure_ is tested below although value is set.
            if (nextChild()) {
                return failed(QStringLiteral("more than one value in the property list"));
            }
        } else {
            value = readValue(0);
        }
        if (!value || !failure_.isEmpty()) {
            return std::nullopt;
        }
        // Reading to the end catches a truncated tail and anything after the root element.
        while (!xml_.atEnd()) {
            xml_.readNext();
        }
        if (xml_.hasError()) {
            return failed(xml_.errorString());
        }
        return value;
    }

    QString failure() const {
        // The line is where the parser stands now, so ask right after readDocument() has failed.
        return QStringLiteral("line %1: %2").arg(xml_.lineNumber()).arg(failure_);
    }

private:
    std::optional<QVariant> failed(const QString& why) {
        // The first failure wins: callers further out add vaguer messages on the way back, and
        // these must not replace it. An error of the parser itself goes before the given reason,
        // as with a file cut off after a key.
        if (failure_.isEmpty()) {
            failure_ = xml_.hasError() ? xml_.errorString() : why;
        }
        return std::nullopt;
    }

    // Moves to the first start element of the document.
    bool nextElement() {
        while (!xml_.atEnd()) {
            if (xml_.readNext() == QXmlStreamReader::StartElement) {
                return true;
            }
        }
        return false;
    }

    // Moves to the next child element of the current element; false at its end or on an error
    // (failure_ tells them apart). Text other than blanks between elements is an error.
    bool nextChild() {
        // Expects the previous child to have been read up to its end tag; otherwise that tag would
        // be taken for the end of the parent. readText(), readDict() and readArray() all stop
        // there when they succeed.
        for (;;) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::Characters:
                if (!xml_.isWhitespace()) {
                    failed(QStringLiteral("unexpected text between elements"));
                    return false;
                }
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            default:
                failed(QStringLiteral("unexpected end of the document"));
                return false;
            }
        }
    }

    std::optional<QString> readText() {
        // Reads up to the end tag of the element. A child element inside, as in
        // <string><b/></string>, is an error and its text is not merged in.
        QString text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError()) {
            failed(xml_.errorString());
            return std::nullopt;
        }
        // An empty element is an empty text, which is not the same as no text.
        return text.isNull() ? QStringLiteral("") : text;
    }

    std::optional<QVariant> readValue(int depth) {
        if (depth > kMaxDepth) {
            return failed(QStringLiteral("nesting deeper than %1 levels").arg(kMaxDepth));
        }
        // Copied, because name() is only a view of the current token and readText() moves on
        // before the comparisons below.
        const QString name = xml_.name().toString();
        if (name == u"dict") {
            return readDict(depth);
        }
        if (name == u"array") {
            return readArray(depth);
        }
        const auto text = readText();
        if (!text) {
            return std::nullopt;
        }
        if (name == u"string") {
            return QVariant(*text);
        }
        // Blanks around numbers and dates are dropped, while <string> above keeps its text
        // exactly.
        const QString trimmed = text->trimmed();
        if (name == u"integer") {
            bool ok = false;
            // Fails for text outside the signed 64-bit range, such as 9223372036854775808, as well
            // as for anything but decimal digits with a sign.
            const qint64 number = trimmed.toLongLong(&ok, 10);
            return ok ? std::optional(QVariant(number))
                      : failed(QStringLiteral("not an integer: ") + trimmed);
        }
        if (name == u"real") {
            const auto real = parseReal(trimmed);
            return real ? std::optional(QVariant(*real))
                        : failed(QStringLiteral("not a real number: ") + trimmed);
        }
        if (name == u"true" || name == u"false") {
            return trimmed.isEmpty() ? std::optional(QVariant(name == u"true"))
                                     : failed(QStringLiteral("text inside <%1/>").arg(name));
        }
        if (name == u"date") {
            QDateTime date = QDateTime::fromString(trimmed, Qt::ISODate);
            if (!date.isValid()) {
                return failed(QStringLiteral("not a date: ") + trimmed);
            }
            // Only the zone label changes, not the clock: 2024-01-02T03:04:05 becomes 03:04:05
            // UTC. Without this, toUTC() would shift it by the zone of the machine. A date with an
            // offset is converted: 03:00+02:00 gives 01:00 UTC.
            if (date.timeSpec() == Qt::LocalTime) {
                date.setTimeSpec(Qt::UTC); // a date without a zone is meant as UTC
            }
            return QVariant(date.toUTC());
        }
        if (name == u"data") {
            // Files may wrap and indent the data, but the strict decoding below stops at blanks,
            // so they are removed first. Characters outside Latin-1 turn into "?", which Base64
            // does not have, and so are refused.
            QByteArray base64 = text->toLatin1();
            base64.replace(' ', QByteArray()).replace('\t', QByteArray());
            base64.replace('\n', QByteArray()).replace('\r', QByteArray());
            const auto decoded =
                QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
            return decoded ? std::optional(QVariant(*decoded))
                           : failed(QStringLiteral("data that is not Base64"));
        }
        return failed(QStringLiteral("unknown element <%1>").arg(name));
    }

    std::optional<QVariant> readDict(int depth) {
        QVariantMap map;
        while (nextChild()) {
            if (xml_.name() != u"key") {
                return failed(QStringLiteral("<%1> where a <key> belongs").arg(xml_.name()));
            }
            const auto key = readText();
            if (!key) {
                return std::nullopt;
            }
            if (!nextChild()) {
                return failed(QStringLiteral("key \"%1\" without a value").arg(*key));
            }
            auto value = readValue(depth + 1);
            if (!value) {
                return std::nullopt;
            }
            // A repeated key replaces the earlier value, so the last one in the file counts.
            map.insert(*key, *value);
        }
        // nextChild() answers false both at the end tag and on a failure; without this test a
        // broken dictionary would be returned as a complete one.
        if (!failure_.isEmpty()) {
            return std::nullopt;
        }
        return QVariant(map);
    }

    std::optional<QVariant> readArray(int depth) {
        QVariantList list;
        while (nextChild()) {
            auto value = readValue(depth + 1);
            if (!value) {
                return std::nullopt;
            }
            list.append(*value);
        }
        // As in readDict(), the loop may have ended on a failure, and the items read so far must
        // not pass for the whole list.
        if (!failure_.isEmpty()) {
            return std::nullopt;
        }
        return QVariant(list);
    }

    static std::optional<double> parseReal(const QString& text) {
        const QString lower = text.toLower();
        if (lower == u"nan") {
            return std::numeric_limits<double>::quiet_NaN();
        }
        if (lower == u"inf" || lower == u"+inf" || lower == u"infinity" || lower == u"+infinity") {
            return std::numeric_limits<double>::infinity();
        }
        if (lower == u"-inf" || lower == u"-infinity") {
            return -std::numeric_limits<double>::infinity();
        }
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok ? std::optional(value) : std::nullopt;
    }

    QXmlStreamReader xml_;
    // Empty as long as nothing has failed; the loops and readDocument() test it for that.
    QString failure_;
};

} // namespace

QVariant PropertyList::read(const QByteArray& xml, StorageError* error) {
    // Answered before the parser runs, so the message names the real reason and not an XML syntax
    // error.
    if (xml.startsWith("bplist")) {
        reportStorageError(error, {StorageError::Code::Malformed,
                                   QStringLiteral("binary property lists are not read")});
        return {};
    }
    Reader reader(xml);
    auto value = reader.readDocument();
    // A failed read gives an invalid QVariant, which no successful read does, since the format has
    // no null value.
    if (!value) {
        reportStorageError(error, {StorageError::Code::Malformed, reader.failure()});
        return {};
    }
    reportStorageError(error, {});
    return *value;
}

QVariant PropertyList::readFile(const QString& path, StorageError* error) {
    return StoredFile::readDecoded(
        path, error, [](const QByteArray& bytes, StorageError* e) { return read(bytes, e); });
}

QByteArray PropertyList::write(const QVariant& value, StorageError* error) {
    Normalizer normalizer;
    // The whole tree is checked before the first byte is produced, so a refused value deep inside
    // leaves no partial output.
    const auto normal = normalizer.run(value);
    if (!normal) {
        reportStorageError(error, {StorageError::Code::UnsupportedValue, normalizer.failure()});
        return {};
    }
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1); // one tab per level
    xml.writeStartDocument();
    xml.writeDTD(QString::fromLatin1(kDoctype));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writeValue(xml, *normal);
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError()) {
        reportStorageError(error, {StorageError::Code::UnsupportedValue,
                                   QStringLiteral("the XML writer refused the tree")});
        return {};
    }
    reportStorageError(error, {});
    return bytes;
}

bool PropertyList::writeFile(const QVariant& value, const QString& path, StorageError* error) {
    const QByteArray bytes = write(value, error);
    // Even an empty dictionary yields a header and a <plist> element, so no bytes can only mean
    // failure. write() has reported the error already, and the file at path is not touched.
    if (bytes.isEmpty()) {
        return false;
    }
    return StoredFile::writeAtomically(bytes, path, error);
}

std::optional<QVariant> PropertyList::normalized(const QVariant& value) {
    // Gives the tree as write() would encode it, for instance with floats as doubles and dates cut
    // to whole seconds, or nothing when write() would refuse it; the reason is dropped.
    return Normalizer().run(value);
}

} // namespace platform
