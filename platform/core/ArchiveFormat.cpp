/*
 * Writes a tree of QVariants as tagged big-endian bytes and reads such bytes back. Encoding walks
 * the tree recursively into one growing buffer, then puts a header computed from the finished
 * payload in front. Decoding tests the header's magic, version, length and checksum in that order
 * before the recursive reader sees the payload. Both sides share the tags and the depth limit, so
 * a change to one node() needs its counterpart in the other. The first failure ends the walk, and
 * its reason reaches the caller's string if one was given.
 */
#include "platform/core/ArchiveFormat.h"

#include "platform/core/VariantInteger.h"

#include <QtCore/QDateTime>
#include <QtCore/QVariantHash>
#include <QtCore/QVariantList>
#include <QtCore/QtEndian>

#include <array>
#include <cstring>
#include <limits>

namespace platform {

namespace {

constexpr char kMagic[4] = {'Z', 'Z', 'K', 'A'};
// Magic, version, payload length and checksum make 14 bytes; decode() reads them at offsets 0, 4,
// 6 and 10.
constexpr qsizetype kHeaderSize = 4 + 2 + 4 + 4;

// One byte before every value says what follows.
enum Tag : char {
    // The letters are part of the stored bytes, so changing one makes existing archives
    // unreadable.
    TagNull = 'N',
    TagTrue = 'T',
    TagFalse = 'F',
    TagInteger = 'I',
    TagDouble = 'D',
    TagString = 'S',
    TagData = 'B',
    TagDate = 'W',
    TagList = 'L',
    TagMap = 'M',
    TagObject = 'O',
};

// Entry n is what byte n leaves after eight shift steps, low bit first, so that crc32() can take a
// whole byte at a time. For n = 128, seven plain shifts leave 1 and the eighth gives 0xEDB88320.
constexpr std::array<quint32, 256> makeCrcTable() {
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

// Appends the tree to out_ depth first. After a failure out_ holds a partial value, so bytes() is
// of use only when run() returned true.
class Encoder {
public:
    bool run(const QVariant& tree) { return node(tree, 0); }
    QByteArray& bytes() { return out_; }
    const QString& failure() const { return failure_; }

private:
    bool fail(const QString& why) {
        failure_ = why;
        return false;
    }

    void tag(Tag t) { out_.append(char(t)); }
    void u32(quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        out_.append(b, 4);
    }
    void i64(qint64 v) {
        char b[8];
        qToBigEndian(v, b);
        out_.append(b, 8);
    }
    // Counts go out as 32 bits, so a larger one is refused instead of being cut. The unit is the
    // caller's: code units for text, bytes for data, entries for lists and maps.
    bool length(qsizetype n) {
        if (n < 0 || quint64(n) > std::numeric_limits<quint32>::max()) {
            return fail(QStringLiteral("a value longer than 4 GiB"));
        }
        u32(quint32(n));
        return true;
    }
    // UTF-16 code units, so any QString (even one with unpaired surrogates) comes back as is.
    bool string(const QString& text) {
        if (!length(text.size())) {
            return false;
        }
        for (const QChar c : text) {
            char b[2];
            qToBigEndian(quint16(c.unicode()), b);
            out_.append(b, 2);
        }
        return true;
    }
    // Writes the pair count, then the pairs in key order, whatever order they were inserted in.
    // Keys carry no tag because they can be nothing but strings. Values lie one level deeper than
    // their container.
    bool fields(const QVariantMap& map, int depth) {
        if (!length(map.size())) {
            return false;
        }
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!string(it.key()) || !node(it.value(), depth + 1)) {
                return false;
            }
        }
        return true;
    }

    bool node(const QVariant& value, int depth) {
        // The root is at depth 0, so a value inside 256 containers still passes and one inside 257
        // does not.
        if (depth > ArchiveFormat::kMaxDepth) {
            return fail(QStringLiteral("values nested deeper than %1 levels (a cycle of models?)")
                            .arg(ArchiveFormat::kMaxDepth));
        }
        // A custom type has no constant to use as a case in the switch below, so it is recognised
        // by its metatype first.
        if (value.metaType() == QMetaType::fromType<ArchivedObject>()) {
            const auto object = value.value<ArchivedObject>();
            tag(TagObject);
            return string(object.className) && fields(object.fields, depth);
        }
        // Integers are settled before the switch, which therefore has no case for them. One
        // reported as too large fails the whole archive rather than being stored altered.
        const VariantInteger integer = VariantInteger::of(value);
        if (integer.kind == VariantInteger::Kind::TooLarge) {
            return fail(VariantInteger::tooLargeMessage());
        }
        if (integer.kind == VariantInteger::Kind::Fits) {
            tag(TagInteger);
            i64(integer.value);
            return true;
        }
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            tag(TagNull);
            return true;
        case QMetaType::Bool:
            tag(value.toBool() ? TagTrue : TagFalse);
            return true;
        case QMetaType::Double:
        case QMetaType::Float: {
            // A float is widened and reads back as a double. The bit pattern travels as an
            // integer, which gives it a fixed byte order and keeps details such as negative zero.
            const double real = value.toDouble();
            qint64 bits = 0;
            std::memcpy(&bits, &real, sizeof bits);
            tag(TagDouble);
            i64(bits);
            return true;
        }
        case QMetaType::QString: {
            const QString text = value.toString();
            if (text.isNull()) {
                tag(TagNull); // no text, as distinct from the empty text
                return true;
            }
            tag(TagString);
            return string(text);
        }
        case QMetaType::QByteArray: {
            // Unlike a null string, a null byte array is written as data of length 0 and not as
            // TagNull.
            const QByteArray data = value.toByteArray();
            tag(TagData);
            if (!length(data.size())) {
                return false;
            }
            out_.append(data);
            return true;
        }
        case QMetaType::QDateTime: {
            const QDateTime date = value.toDateTime();
            // An invalid date has no instant to store, so it becomes null. For a valid one the
            // instant is kept and the zone is dropped.
            if (!date.isValid()) {
                tag(TagNull);
                return true;
            }
            tag(TagDate);
            i64(date.toMSecsSinceEpoch());
            return true;
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            // A string list is written as a plain list whose items are strings, so it reads back
            // as a QVariantList.
            const QVariantList list = value.toList();
            tag(TagList);
            if (!length(list.size())) {
                return false;
            }
            for (const QVariant& item : list) {
                if (!node(item, depth + 1)) {
                    return false;
                }
            }
            return true;
        }
        case QMetaType::QVariantMap:
            tag(TagMap);
            return fields(value.toMap(), depth);
        case QMetaType::QVariantHash: {
            const QVariantHash hash = value.toHash();
            // A hash's order can differ from run to run; going through a sorted map makes the
            // bytes repeatable. The shared tag means it reads back as a QVariantMap.
            QVariantMap map;
            for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
                map.insert(it.key(), it.value());
            }
            tag(TagMap);
            return fields(map, depth);
        }
        default:
            return fail(QStringLiteral("a value of type ") + QString::fromLatin1(value.typeName()));
        }
    }

    QByteArray out_;
    QString failure_;
};

// Reads one value tree from a payload it does not own. pos_ is the next unread byte and moves only
// after a check that enough bytes remain, so it stays within bytes_. A nullopt from a reading
// method means that failure_ is set, and callers just pass it up.
class Decoder {
public:
    explicit Decoder(QByteArrayView bytes)
        : bytes_(bytes) {}

    std::optional<QVariant> run() {
        auto tree = node(0);
        // The tree must use up the payload: a 'T' followed by one more byte is refused although
        // the value itself was read.
        if (tree && pos_ != bytes_.size()) {
            return fail(QStringLiteral("bytes after the archived value"));
        }
        return tree;
    }
    const QString& failure() const { return failure_; }

private:
    std::nullopt_t fail(const QString& why) {
        // Keeps the first reason given. The position counts from the start of the archive, header
        // included: an unknown tag in the first payload byte is reported at byte 15, as byte() has
        // already stepped over it.
        if (failure_.isEmpty()) {
            failure_ = QStringLiteral("at byte %1: %2").arg(pos_ + kHeaderSize).arg(why);
        }
        return std::nullopt;
    }

    qsizetype remaining() const { return bytes_.size() - pos_; }

    std::optional<char> byte() {
        if (remaining() < 1) {
            return fail(QStringLiteral("truncated"));
        }
        return bytes_[pos_++];
    }
    std::optional<quint32> u32() {
        if (remaining() < 4) {
            return fail(QStringLiteral("truncated"));
        }
        const quint32 v = qFromBigEndian<quint32>(bytes_.data() + pos_);
        pos_ += 4;
        return v;
    }
    std::optional<qint64> i64() {
        if (remaining() < 8) {
            return fail(QStringLiteral("truncated"));
        }
        const qint64 v = qFromBigEndian<qint64>(bytes_.data() + pos_);
        pos_ += 8;
        return v;
    }
    // A count of items each at least `minItemSize` bytes long; refused when the bytes left
    // could not hold that many.
    std::optional<qsizetype> count(qsizetype minItemSize) {
        const auto n = u32();
        if (!n) {
            return std::nullopt;
        }
        // Dividing the bytes left avoids a product that could overflow. With 12 bytes left and
        // items of at least 5, a count of 2 is accepted and 3 is refused before anything is
        // allocated.
        if (qint64(*n) > remaining() / minItemSize) {
            return fail(QStringLiteral("a length of %1 beyond the end").arg(*n));
        }
        return qsizetype(*n);
    }
    std::optional<QString> string() {
        const auto n = count(2);
        if (!n) {
            return std::nullopt;
        }
        // count(2) has shown that 2 * n bytes remain, so the loop can read without further checks.
        QString text(*n, Qt::Uninitialized);
        for (qsizetype i = 0; i < *n; ++i) {
            text[i] = QChar(qFromBigEndian<quint16>(bytes_.data() + pos_ + 2 * i));
        }
        pos_ += 2 * *n;
        return text;
    }
    // Key and value pairs; a key given twice keeps its last value.
    std::optional<QVariantMap> fields(int depth) {
        const auto n = count(5); // an empty key (4 bytes) and a one-byte value at the least
        if (!n) {
            return std::nullopt;
        }
        QVariantMap map;
        for (qsizetype i = 0; i < *n; ++i) {
            auto key = string();
            if (!key) {
                return std::nullopt;
            }
            auto value = node(depth + 1);
            if (!value) {
                return std::nullopt;
            }
            map.insert(*key, *value);
        }
        return map;
    }

    std::optional<QVariant> node(int depth) {
        if (depth > ArchiveFormat::kMaxDepth) {
            return fail(QStringLiteral("values nested deeper than %1 levels")
                            .arg(ArchiveFormat::kMaxDepth));
        }
        const auto t = byte();
        if (!t) {
            return std::nullopt;
        }
        switch (*t) {
        case TagNull:
            // An empty QVariant inside the optional is a null that was read; nullopt would mean
            // failure.
            return QVariant();
        case TagTrue:
            return QVariant(true);
        case TagFalse:
            return QVariant(false);
        case TagInteger: {
            const auto v = i64();
            return v ? std::optional(QVariant(*v)) : std::nullopt;
        }
        case TagDouble: {
            const auto bits = i64();
            if (!bits) {
                return std::nullopt;
            }
            double real = 0;
            std::memcpy(&real, &*bits, sizeof real);
            return QVariant(real);
        }
        case TagString: {
            auto text = string();
            return text ? std::optional(QVariant(*text)) : std::nullopt;
        }
        case TagData: {
            const auto n = count(1);
            if (!n) {
                return std::nullopt;
            }
            // Copies the bytes, so the result does not depend on the decoded buffer staying alive.
            QByteArray data(bytes_.data() + pos_, *n);
            pos_ += *n;
            return QVariant(data);
        }
        case TagDate: {
            const auto ms = i64();
            if (!ms) {
                return std::nullopt;
            }
            const QDateTime date = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
            // A 64-bit count can lie beyond what QDateTime represents; it is refused here rather
            // than turned into a null.
            if (!date.isValid()) {
                return fail(QStringLiteral("a date out of range"));
            }
            return QVariant(date);
        }
        case TagList: {
            // The shortest value is a lone tag byte, as for null, so the floor is one byte per
            // item.
            const auto n = count(1);
            if (!n) {
                return std::nullopt;
            }
            QVariantList list;
            for (qsizetype i = 0; i < *n; ++i) {
                auto item = node(depth + 1);
                if (!item) {
                    return std::nullopt;
                }
                list.append(*item);
            }
            return QVariant(list);
        }
        case TagMap: {
            auto map = fields(depth);
            return map ? std::optional(QVariant(*map)) : std::nullopt;
        }
        case TagObject: {
            ArchivedObject object;
            auto className = string();
            if (!className) {
                return std::nullopt;
            }
            if (className->isEmpty()) {
                return fail(QStringLiteral("a model without a class name"));
            }
            auto map = fields(depth);
            if (!map) {
                return std::nullopt;
            }
            object.className = *className;
            object.fields = *map;
            return QVariant::fromValue(object);
        }
        default:
            // The cast to quint8 stops a byte above 0x7F from being sign-extended: 0xFF is shown
            // as 0xff, not 0xffffffff.
            return fail(
                QStringLiteral("an unknown tag 0x%1").arg(uint(quint8(*t)), 2, 16, QChar(u'0')));
        }
    }

    QByteArrayView bytes_;
    qsizetype pos_ = 0;
    QString failure_;
};

void setFailure(QString* out, const QString& why) {
    // The string is optional for callers of encode() and decode(), so null means the reason is
    // dropped.
    if (out) {
        *out = why;
    }
}

} // namespace

// Starts from all ones, since from zero any leading zero bytes would leave the sum unchanged and
// go unnoticed. For each byte the low eight bits pick the table entry and the rest shift down.
// Empty input gives 0.
quint32 ArchiveFormat::crc32(QByteArrayView bytes) {
    static constexpr auto table = makeCrcTable();
    quint32 c = 0xFFFFFFFFu;
    for (const char b : bytes) {
        c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

// The payload size is cast to 32 bits here, so the caller must have checked it first, as encode()
// does.
QByteArray ArchiveFormat::header(QByteArrayView payload) {
    QByteArray out(kMagic, 4);
    char b[4];
    qToBigEndian(kVersion, b);
    out.append(b, 2);
    qToBigEndian(quint32(payload.size()), b);
    out.append(b, 4);
    qToBigEndian(crc32(payload), b);
    out.append(b, 4);
    return out;
}

std::optional<QByteArray> ArchiveFormat::encode(const QVariant& tree, QString* failure) {
    Encoder encoder;
    if (!encoder.run(tree)) {
        setFailure(failure, encoder.failure());
        return std::nullopt;
    }
    // Single counts were checked on the way, but not their sum, and a string takes two bytes for
    // each unit counted.
    if (quint64(encoder.bytes().size()) > std::numeric_limits<quint32>::max()) {
        setFailure(failure, QStringLiteral("an archive larger than 4 GiB"));
        return std::nullopt;
    }
    // For the value true the payload is the single byte 'T' and the archive is 15 bytes long.
    return header(encoder.bytes()) + encoder.bytes();
}

std::optional<QVariant> ArchiveFormat::decode(QByteArrayView bytes, QString* failure) {
    // The size test comes first because it is what permits the comparison and the reads at fixed
    // offsets below.
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        setFailure(failure, QStringLiteral("not a keyed archive"));
        return std::nullopt;
    }
    const quint16 version = qFromBigEndian<quint16>(bytes.data() + 4);
    // Tested before length and checksum are read, as their places are known for this version only.
    if (version != kVersion) {
        setFailure(failure, QStringLiteral("archive version %1 is not read").arg(version));
        return std::nullopt;
    }
    const quint32 length = qFromBigEndian<quint32>(bytes.data() + 6);
    const quint32 checksum = qFromBigEndian<quint32>(bytes.data() + 10);
    const QByteArrayView payload = bytes.sliced(kHeaderSize);
    // A cut-off archive and one with bytes added both stop here, with a more telling message than
    // a checksum mismatch.
    if (payload.size() != qsizetype(length)) {
        setFailure(failure, QStringLiteral("the archive holds %1 bytes where %2 were written")
                                .arg(payload.size())
                                .arg(length));
        return std::nullopt;
    }
    // The checksum catches accidental damage but does not show that the tree is well formed, so
    // the decoder still makes its own checks.
    if (crc32(payload) != checksum) {
        setFailure(failure, QStringLiteral("the archive's checksum does not match"));
        return std::nullopt;
    }
    Decoder decoder(payload);
    auto tree = decoder.run();
    if (!tree) {
        setFailure(failure, decoder.failure());
    }
    return tree;
}

} // namespace platform
