/*
 * Checks that value trees and Codable models survive the trip through KeyedArchiver to bytes or a
 * file and back through KeyedUnarchiver. A model's encode writes its fields under string keys; on
 * reading, the stored class name selects a factory in CodableRegistry, which rebuilds the object
 * from a KeyedUnarchiver. The registry is shared by the whole process, so cases register what they
 * need and a reset hook clears it afterwards. Failures come back as an empty result plus a
 * StorageError, and many cases feed in damaged bytes or unsupported values to pin down the code
 * reported.
 */
#include "platform/core/ArchiveFormat.h"
#include "platform/core/Codable.h"
#include "platform/core/CodableRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Paths.h"
#include "tests/support/TestIsolation.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSize>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

// Readable values in failure messages.
static void PrintTo(const QVariant& value, std::ostream* os) {
    QString out;
    QDebug(&out) << value;
    *os << out.toStdString();
}
// gtest finds PrintTo by argument-dependent lookup, so both overloads stand in the global
// namespace with the Qt types and not in the unnamed namespace below.
static void PrintTo(const QString& value, std::ostream* os) {
    *os << '"' << value.toStdString() << '"';
}

using platform::ArchivedObject;
using platform::ArchiveFormat;
using platform::Codable;
using platform::CodableRegistry;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using platform::StorageError;

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Small models in the shapes the app archives: a note, a user, a post with its author and
// mentioned users, and a node that can point at itself.
struct Note : Codable {
    qint32 noteID = 0;
    // The -1 holds for a fresh Note only: the decoding constructor overwrites it, and a key
    // missing from the archive reads as 0.
    qint64 serverID = -1;
    QString content; // may be absent (null), which differs from ""
    QDateTime updated;
    bool allowToShare = false;
    double xOffset = 0;
    int skinType = 0; // not archived

    Note() = default;
    // Each key has to match the one in encode exactly; a mismatch raises no error but quietly
    // gives the default for a missing key.
    explicit Note(const KeyedUnarchiver& in)
        : noteID(in.decodeInt32("noteID"))
        , serverID(in.decodeInt64("noteServerID"))
        , content(in.decodeString("note"))
        , updated(in.decodeDate("updateDt"))
        , allowToShare(in.decodeBool("allowToShare"))
        , xOffset(in.decodeDouble("xOffset")) {}

    // This name, not the C++ type name, goes into the archive and selects the factory, so it must
    // equal the name given to registerClass.
    QString className() const override { return "BookNoteItem"; }
    void encode(KeyedArchiver& out) const override {
        out.encodeInt32("noteID", noteID);
        out.encodeInt64("noteServerID", serverID);
        out.encodeString("note", content);
        out.encodeDate("updateDt", updated);
        out.encodeBool("allowToShare", allowToShare);
        // The detour through float cuts the value to single precision: 0.1 is stored as about
        // 0.10000000149, which is why the round trip is compared with double(0.1f).
        out.encodeDouble("xOffset", double(float(xOffset)));
    }
};

struct User : Codable {
    qint64 userID = 0;
    QString nickName;
    qint64 booksAtShelf = 0;

    User() = default;
    User(qint64 id, QString name)
        : userID(id)
        , nickName(std::move(name)) {}
    explicit User(const KeyedUnarchiver& in)
        : userID(in.decodeInt64("userID"))
        , nickName(in.decodeString("nickName"))
        , booksAtShelf(in.decodeInt64("bookAtShelfCount")) {}

    QString className() const override { return "RXUser"; }
    void encode(KeyedArchiver& out) const override {
        out.encodeInt64("userID", userID);
        out.encodeString("nickName", nickName);
        out.encodeInt64("bookAtShelfCount", booksAtShelf);
    }
};

// Covers nesting: a model that may be null, a list of models and a free-form dictionary. When an
// archived Post holds users, their class must be registered as well before the Post can be read.
struct Post : Codable {
    QString guid;
    std::shared_ptr<User> author;
    std::vector<std::shared_ptr<User>> mentions;
    QVariantMap extra;

    Post() = default;
    explicit Post(const KeyedUnarchiver& in)
        : guid(in.decodeString("guid"))
        , author(in.decodeObject<User>("author"))
        , mentions(in.decodeObjects<User>("mentions"))
        , extra(in.decodeDictionary("extra")) {}

    QString className() const override { return "RXTweetInfo"; }
    void encode(KeyedArchiver& out) const override {
        out.encodeString("guid", guid);
        out.encodeObject("author", author);
        out.encodeObjects("mentions", mentions);
        out.encodeValue("extra", extra);
    }
};

// Has no decoding constructor and is not registered, so the cases archive a Link but do not read
// one back.
struct Link : Codable {
    std::shared_ptr<Link> next;
    QString className() const override { return "Link"; }
    void encode(KeyedArchiver& out) const override { out.encodeObject("next", next); }
};

// The classes the cases register go again after each case, so none (nor a factory holding a
// case's locals) reaches a later one.
const bool registered = testsupport::addProcessReset([] {
    // A case that registers another name needs it added here, or its factory stays behind for
    // later cases. Probe's factory, for one, holds a reference to a local variable of its test.
    for (const char* name : {"BookNoteItem", "RXUser", "RXTweetInfo", "Probe"}) {
        CodableRegistry::registerClass(QString::fromLatin1(name), {});
    }
    // The range matches the 200 names that the threading case registers, so the two loops have to
    // change together.
    for (int i = 0; i < 200; ++i) {
        CodableRegistry::registerClass(QStringLiteral("Other%1").arg(i), {});
    }
});

// Cases that need a class to be unknown, or a factory of their own, leave this call out and rely
// on the names being unregistered when they start.
void registerModels() {
    CodableRegistry::registerClass<Note>("BookNoteItem");
    CodableRegistry::registerClass<User>("RXUser");
    CodableRegistry::registerClass<Post>("RXTweetInfo");
}

// With authorID 1, booksAtShelf is 9223372036854775806, which no double can hold, so a detour
// through double would show. Numbers in extra are qint64 and double, the types that reading gives
// back, so the maps can be compared directly.
std::shared_ptr<Post> makePost(const QString& guid, qint64 authorID) {
    auto post = std::make_shared<Post>();
    post->guid = guid;
    post->author = std::make_shared<User>(authorID, text("作者 ") + QString::number(authorID));
    post->author->booksAtShelf = std::numeric_limits<qint64>::max() - authorID;
    post->mentions = {std::make_shared<User>(7, text("a+b")), std::make_shared<User>(8, "")};
    post->extra = {{text("空 key%"), qint64(1)}, {"list", QVariantList{true, 2.5}}};
    return post;
}

// An error while archiving is not passed on here: the archiver then returns empty bytes, which the
// unarchiver reports as Malformed in error.
QVariant roundTrip(const QVariant& root, StorageError* error = nullptr) {
    return KeyedUnarchiver::unarchiveObjectWithData(KeyedArchiver::archivedDataWithRootObject(root),
                                                    error);
}

// Writes a length or count the way the archive stores it, high byte first: 1 becomes 00 00 00 01.
// The size 4 is given explicitly because the bytes may include zeros.
QByteArray bigEndian32(quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    return QByteArray(b, 4);
}

// A well-framed archive around a hand-made payload.
QByteArray framed(const QByteArray& payload) {
    // The header is computed from the payload it precedes, so its checks pass and the reader gets
    // as far as the payload's own structure.
    return ArchiveFormat::header(payload) + payload;
}

} // namespace

TEST(KeyedArchive, ValueTreesRoundTrip) {
    // The surrogate entry starts with a lone low surrogate, which UTF-8 cannot represent, so text
    // must keep its UTF-16 units. The data entry states its length because it begins with a zero
    // byte, and the date carries 123 ms to show that milliseconds survive. NaN is checked apart at
    // the end of the case, as it is unequal to itself and would fail the comparison of whole
    // trees.
    const QVariantMap tree{
        {"null", QVariant()},
        {"true", true},
        {"false", false},
        {"min", std::numeric_limits<qint64>::min()},
        {"max", std::numeric_limits<qint64>::max()},
        {"real", -0.1},
        {"inf", std::numeric_limits<double>::infinity()},
        {"empty text", QStringLiteral("")},
        {text("阅读 key+%20"), text("line\r\nbreak\ttab \x01 control")},
        {"surrogate", QString(QString(QChar(0xDC00)) + text("\xF0\x9F\x93\x96"))},
        {"data", QByteArray("\x00\xff\x10", 3)},
        {"empty data", QByteArray()},
        {"date", QDateTime::fromMSecsSinceEpoch(1'767'225'600'123, Qt::UTC)},
        {"list", QVariantList{qint64(1), QVariantList{}, QVariantMap{{"k", text("v")}}}},
        {"map", QVariantMap{{"", QVariantMap{}}}},
    };
    StorageError error;
    const QVariant back = roundTrip(tree, &error);
    ASSERT_FALSE(error) << error.message.toStdString();
    EXPECT_EQ(back, QVariant(tree));
    const QVariantMap map = back.toMap();
    // Comparing the trees is not enough by itself: numeric variants of different types can be
    // equal, a null QString equals an empty one, and dates are equal when they name the same
    // instant. Type, time zone and nullness are therefore checked apart.
    EXPECT_FALSE(map.value("null").isValid());
    EXPECT_EQ(map.value("max").typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value("date").toDateTime().timeSpec(), Qt::UTC);
    EXPECT_FALSE(map.value("empty text").toString().isNull());

    // A root need not be a container. An invalid QVariant is a legal root too, so an invalid
    // result means failure only when error is set.
    const QVariant roots[] = {QVariant(), QVariant(qint64(3)), QVariant(text("x")),
                              QVariant(QVariantList{})};
    for (const QVariant& root : roots) {
        EXPECT_EQ(roundTrip(root, &error), root);
        EXPECT_FALSE(error);
    }
    // Other integer and real types come back as qint64 and double; dates in UTC.
    const QDateTime offset = QDateTime::fromMSecsSinceEpoch(5'000, Qt::OffsetFromUTC, 3600);
    const QVariantList wide =
        roundTrip(QVariantList{int(-3), uint(4), float(0.5f), QStringList{"s"}, offset}).toList();
    ASSERT_EQ(wide.size(), 5);
    EXPECT_EQ(wide[0], QVariant(qint64(-3)));
    EXPECT_EQ(wide[1], QVariant(qint64(4)));
    EXPECT_EQ(wide[2], QVariant(0.5));
    EXPECT_EQ(wide[3], QVariant(QVariantList{text("s")}));
    // Equal because both name the instant 5 s after the epoch; the one-hour offset itself is not
    // kept.
    EXPECT_EQ(wide[4].toDateTime(), offset);
    EXPECT_EQ(wide[4].toDateTime().timeSpec(), Qt::UTC);
    EXPECT_TRUE(std::isnan(roundTrip(std::numeric_limits<double>::quiet_NaN()).toDouble()));
}

TEST(KeyedArchive, ModelsWithNestedObjectsAndListsRoundTrip) {
    registerModels();
    const std::vector<std::shared_ptr<Post>> timeline{makePost("g1", 1), makePost("g2", 2)};
    timeline[1]->author = nullptr; // a post whose author is unknown

    StorageError error;
    const auto back = Codable::unwrapList<Post>(roundTrip(Codable::wrapList(timeline), &error));
    ASSERT_FALSE(error) << error.message.toStdString();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->guid, "g1");
    ASSERT_TRUE(back[0]->author);
    EXPECT_EQ(back[0]->author->userID, 1);
    EXPECT_EQ(back[0]->author->nickName, text("作者 1"));
    EXPECT_EQ(back[0]->author->booksAtShelf, std::numeric_limits<qint64>::max() - 1);
    ASSERT_EQ(back[0]->mentions.size(), 2u);
    EXPECT_EQ(back[0]->mentions[0]->nickName, "a+b");
    EXPECT_EQ(back[0]->mentions[1]->userID, 8);
    EXPECT_EQ(back[0]->extra, timeline[0]->extra);
    EXPECT_FALSE(back[1]->author);

    // A model straight as the root.
    Note note;
    note.noteID = -5;
    note.serverID = 9'000'000'000;
    note.content = text("想法 <b>");
    note.updated = QDateTime::fromMSecsSinceEpoch(1'500'000'000'123, Qt::UTC);
    note.allowToShare = true;
    note.xOffset = 0.1;
    note.skinType = 3;
    const auto noteBack = Codable::unwrap<Note>(
        KeyedUnarchiver::unarchiveObjectWithData(KeyedArchiver::archivedDataWithRootObject(note)));
    ASSERT_TRUE(noteBack);
    EXPECT_EQ(noteBack->noteID, -5);
    EXPECT_EQ(noteBack->serverID, 9'000'000'000);
    EXPECT_EQ(noteBack->content, note.content);
    EXPECT_EQ(noteBack->updated, note.updated);
    EXPECT_TRUE(noteBack->allowToShare);
    EXPECT_EQ(noteBack->xOffset, double(0.1f));
    // encode skips skinType, so the rebuilt note shows the member's default 0 and not the 3 set
    // above.
    EXPECT_EQ(noteBack->skinType, 0);
}

TEST(KeyedArchive, AbsentTextStaysDistinctFromEmptyText) {
    registerModels();
    // A default Note has null content. isEmpty() is true for null and empty text alike, so only
    // isNull() can show that the archive kept them apart.
    auto absent = std::make_shared<Note>();
    auto empty = std::make_shared<Note>();
    empty->content = QStringLiteral("");
    const auto back = Codable::unwrapList<Note>(
        roundTrip(Codable::wrapList(std::vector<std::shared_ptr<Note>>{absent, empty})));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back[0]->content.isNull());
    EXPECT_FALSE(back[1]->content.isNull());
    EXPECT_TRUE(back[1]->content.isEmpty());
}

TEST(KeyedArchive, TypedAccessorsAnswerDefaultsForMissingKeysAndOtherKinds) {
    struct Probe : Codable {
        QString className() const override { return "Probe"; }
        void encode(KeyedArchiver& out) const override {
            out.encodeString("text", "12");
            out.encodeInt64("big", qint64(1) << 40);
            out.encodeDouble("real", 2.75);
            out.encodeDouble("nan", std::numeric_limits<double>::quiet_NaN());
            out.encodeBool("flag", true);
            out.encodeInt32("zero", 0);
            out.encodeValue("list", QVariantList{qint64(1)});
            out.encodeObject("none", static_cast<const Codable*>(nullptr));
        }
    };
    // Each member starts with a value different from the one expected below, so a read that never
    // happened fails the test instead of passing by luck.
    struct Seen {
        bool containsMissing = true, containsNone = false;
        QStringList keys;
        bool boolOfText = true, boolOfReal = false, boolOfZero = true, boolOfMissing = true;
        qint32 int32OfBig = -1, int32OfFlag = 0;
        qint64 int64OfReal = 0, int64OfText = -1, int64OfNan = -1, int64OfMissing = -1;
        double doubleOfBig = 0, doubleOfText = -1;
        QString stringOfBig = "x", stringOfMissing = "x";
        QByteArray dataOfText = "x";
        QDateTime dateOfReal = QDateTime::fromSecsSinceEpoch(1, Qt::UTC);
        QVariantList listOfText{1};
        QVariantMap mapOfList{{"k", 1}};
        bool objectOfList = true, objectOfMissing = true;
        size_t objectsOfText = 1;
    } seen;
    // The fields are read through the KeyedUnarchiver handed to the factory, so the answers are
    // copied into seen there. The factory runs during unarchiveObjectWithData below, while seen is
    // still alive, and hands back a Probe so that unwrap succeeds.
    CodableRegistry::registerClass("Probe", [&seen](const KeyedUnarchiver& in) {
        seen.containsMissing = in.containsValueForKey("missing");
        seen.containsNone = in.containsValueForKey("none");
        seen.keys = in.allKeys();
        seen.boolOfText = in.decodeBool("text");
        seen.boolOfReal = in.decodeBool("real");
        seen.boolOfZero = in.decodeBool("zero");
        seen.boolOfMissing = in.decodeBool("missing");
        seen.int32OfBig = in.decodeInt32("big");
        seen.int32OfFlag = in.decodeInt32("flag");
        seen.int64OfReal = in.decodeInt64("real");
        seen.int64OfText = in.decodeInt64("text");
        seen.int64OfNan = in.decodeInt64("nan");
        seen.int64OfMissing = in.decodeInt64("missing");
        seen.doubleOfBig = in.decodeDouble("big");
        seen.doubleOfText = in.decodeDouble("text");
        seen.stringOfBig = in.decodeString("big");
        seen.stringOfMissing = in.decodeString("missing");
        seen.dataOfText = in.decodeData("text");
        seen.dateOfReal = in.decodeDate("real");
        seen.listOfText = in.decodeArray("text");
        seen.mapOfList = in.decodeDictionary("list");
        seen.objectOfList = in.decodeObject("list") != nullptr;
        seen.objectOfMissing = in.decodeObject("missing") != nullptr;
        seen.objectsOfText = in.decodeObjects<Codable>("text").size();
        return std::make_shared<Probe>();
    });
    StorageError error;
    EXPECT_TRUE(Codable::unwrap<Probe>(KeyedUnarchiver::unarchiveObjectWithData(
        KeyedArchiver::archivedDataWithRootObject(Probe()), &error)));
    // Asking for a missing key or the wrong kind is no failure: the accessor answers its default
    // and error stays clear.
    ASSERT_FALSE(error) << error.message.toStdString();

    EXPECT_FALSE(seen.containsMissing);
    EXPECT_TRUE(seen.containsNone); // recorded as no value, but recorded
    // Keys come back sorted, not in the order encode wrote them, and keys that were only asked for
    // are not added.
    EXPECT_EQ(seen.keys,
              QStringList({"big", "flag", "list", "nan", "none", "real", "text", "zero"}));
    EXPECT_FALSE(seen.boolOfText);
    EXPECT_TRUE(seen.boolOfReal);
    EXPECT_FALSE(seen.boolOfZero);
    EXPECT_FALSE(seen.boolOfMissing);
    EXPECT_EQ(seen.int32OfBig, 0); // does not fit
    EXPECT_EQ(seen.int32OfFlag, 1);
    // The fraction is cut off, not rounded: 2.75 gives 2. The text "12" below is not parsed as a
    // number, and NaN, which has no integer value, gives 0.
    EXPECT_EQ(seen.int64OfReal, 2);
    EXPECT_EQ(seen.int64OfText, 0);
    EXPECT_EQ(seen.int64OfNan, 0);
    EXPECT_EQ(seen.int64OfMissing, 0);
    EXPECT_EQ(seen.doubleOfBig, double(qint64(1) << 40));
    EXPECT_EQ(seen.doubleOfText, 0.0);
    EXPECT_TRUE(seen.stringOfBig.isNull());
    EXPECT_TRUE(seen.stringOfMissing.isNull());
    EXPECT_TRUE(seen.dataOfText.isEmpty());
    EXPECT_FALSE(seen.dateOfReal.isValid());
    EXPECT_TRUE(seen.listOfText.isEmpty());
    EXPECT_TRUE(seen.mapOfList.isEmpty());
    EXPECT_FALSE(seen.objectOfList);
    EXPECT_FALSE(seen.objectOfMissing);
    EXPECT_EQ(seen.objectsOfText, 0u);
}

TEST(KeyedArchive, TreesMixModelsAndPlainValues) {
    registerModels();
    auto note = std::make_shared<Note>();
    note->noteID = 4;
    const QVariantMap root{
        {"user", Codable::wrap(std::make_shared<User>(3, "u"))},
        {"mixed",
         QVariantList{Codable::wrap(note), text("plain"), QVariant(),
                      Codable::wrap(std::make_shared<User>(5, "v")), Codable::wrap(nullptr)}},
        {"count", qint64(2)},
    };
    StorageError error;
    const QVariantMap back = roundTrip(root, &error).toMap();
    ASSERT_FALSE(error) << error.message.toStdString();
    ASSERT_TRUE(Codable::unwrap<User>(back.value("user")));
    EXPECT_EQ(Codable::unwrap<User>(back.value("user"))->userID, 3);
    EXPECT_EQ(back.value("count"), QVariant(qint64(2)));

    const QVariant mixed = back.value("mixed");
    // The empty element and the wrapped null keep their places, so the list still has five
    // elements. unwrapList then picks by type: one User, one Note, and two for the base Codable;
    // the text and the empty elements are skipped.
    EXPECT_EQ(mixed.toList().size(), 5);
    EXPECT_EQ(mixed.toList().at(1), QVariant(text("plain")));
    const auto users = Codable::unwrapList<User>(mixed);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0]->userID, 5);
    const auto notes = Codable::unwrapList<Note>(mixed);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->noteID, 4);
    EXPECT_EQ(Codable::unwrapList<Codable>(mixed).size(), 2u);
}

TEST(KeyedArchive, AFactoryMayRefuseItsFields) {
    CodableRegistry::registerClass("RXUser", [](const KeyedUnarchiver& in) {
        return in.decodeInt64("userID") > 0 ? std::make_shared<User>(in) : nullptr;
    });
    const std::vector<std::shared_ptr<User>> users{std::make_shared<User>(-1, "bad"),
                                                   std::make_shared<User>(2, "good")};
    StorageError error;
    const QVariant back = roundTrip(Codable::wrapList(users), &error);
    EXPECT_FALSE(error);
    // A refused object leaves an invalid QVariant in its place, so the others keep their index;
    // unwrapList drops the gap.
    ASSERT_EQ(back.toList().size(), 2);
    EXPECT_FALSE(back.toList().at(0).isValid());
    ASSERT_EQ(Codable::unwrapList<User>(back).size(), 1u);
    EXPECT_EQ(Codable::unwrapList<User>(back)[0]->userID, 2);
}

TEST(KeyedArchive, AnUnregisteredClassReadsAsEmptyWithAnError) {
    // Writing needs no registration, because the archiver gets the name and fields from the
    // object's own className and encode. The case counts on RXTweetInfo and RXUser not being
    // registered yet.
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(
        Codable::wrapList(std::vector<std::shared_ptr<Post>>{makePost("g", 1)}));
    ASSERT_FALSE(archive.isEmpty());

    StorageError error;
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(archive, &error).isValid());
    EXPECT_EQ(error.code, StorageError::Code::UnknownClass);
    EXPECT_TRUE(error.message.contains("RXTweetInfo"));

    // The post is known but its author's class is not: nothing is half-read.
    CodableRegistry::registerClass<Post>("RXTweetInfo");
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(archive, &error).isValid());
    EXPECT_EQ(error.code, StorageError::Code::UnknownClass);
    EXPECT_TRUE(error.message.contains("RXUser"));

    CodableRegistry::registerClass<User>("RXUser");
    EXPECT_EQ(
        Codable::unwrapList<Post>(KeyedUnarchiver::unarchiveObjectWithData(archive, &error)).size(),
        1u);
    // error still held UnknownClass from the read before, so a successful read has to clear it.
    EXPECT_FALSE(error);
}

TEST(KeyedArchive, ArchivesDescribeThemselves) {
    // Read without any class registered: class names and fields are all there.
    const auto tree =
        ArchiveFormat::decode(KeyedArchiver::archivedDataWithRootObject(*makePost("g", 1)));
    ASSERT_TRUE(tree);
    // decode leaves an object as an ArchivedObject with its class name and fields instead of
    // calling a factory; the nested author has the same form.
    ASSERT_EQ(tree->metaType(), QMetaType::fromType<ArchivedObject>());
    const auto post = tree->value<ArchivedObject>();
    EXPECT_EQ(post.className, "RXTweetInfo");
    EXPECT_EQ(post.fields.keys(), QStringList({"author", "extra", "guid", "mentions"}));
    const auto author = post.fields.value("author").value<ArchivedObject>();
    EXPECT_EQ(author.className, "RXUser");
    EXPECT_EQ(author.fields.value("userID"), QVariant(qint64(1)));
    EXPECT_EQ(post.fields.value("mentions").toList().size(), 2);
}

TEST(KeyedArchive, EveryTruncationAndEveryFlippedByteIsAnError) {
    registerModels();
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(Codable::wrapList(
        std::vector<std::shared_ptr<Post>>{makePost("g1", 1), makePost("g2", 2)}));
    ASSERT_FALSE(archive.isEmpty());
    for (qsizetype cut = 0; cut < archive.size(); ++cut) {
        StorageError error;
        ASSERT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(archive.left(cut), &error).isValid())
            << "cut at " << cut;
        ASSERT_EQ(error.code, StorageError::Code::Malformed) << "cut at " << cut;
    }
    for (qsizetype at = 0; at < archive.size(); ++at) {
        QByteArray flipped = archive;
        // XOR with a nonzero mask always changes the byte. When the byte lies inside a class name,
        // the answer must still be Malformed and not UnknownClass, so damage has to be noticed
        // before an unknown name is reported.
        flipped[at] = char(flipped[at] ^ 0x5A);
        StorageError error;
        ASSERT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(flipped, &error).isValid())
            << "flip at " << at;
        ASSERT_EQ(error.code, StorageError::Code::Malformed) << "flip at " << at;
    }
    StorageError error;
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(archive + 'x', &error).isValid());
    EXPECT_EQ(error.code, StorageError::Code::Malformed);
}

TEST(KeyedArchive, CorruptPayloadsWithAValidChecksumAreRefused) {
    const QByteArray huge = bigEndian32(0xFFFFFFFFu);
    QByteArray deep;
    // Each round opens a list with one element, 5 bytes at a time, and the final N fills the
    // innermost one. The 500001 bytes are well formed, so a limit on depth has to refuse them; a
    // reader recursing without one could exhaust the stack.
    for (int i = 0; i < 100000; ++i) {
        deep += 'L' + bigEndian32(1);
    }
    deep += 'N';
    const struct {
        const char* name;
        QByteArray payload;
    } cases[] = {
        {"empty payload", QByteArray()},
        {"unknown tag", "?"},
        {"string longer than the archive", 'S' + huge + "ab"},
        {"data longer than the archive", 'B' + huge + "abc"},
        {"list count beyond the archive", 'L' + huge + "NNN"},
        {"map count beyond the archive", 'M' + huge + QByteArray(40, 'N')},
        {"object with a huge field count", 'O' + bigEndian32(1) + QByteArray("\0X", 2) + huge},
        {"object without class name", 'O' + bigEndian32(0) + bigEndian32(0)},
        {"odd string bytes", 'S' + bigEndian32(1) + "a"},
        {"integer cut short", "I\x01\x02"},
        {"two roots", "NN"},
        {"nested far too deep", deep},
    };
    for (const auto& c : cases) {
        StorageError error;
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(framed(c.payload), &error).isValid())
            << c.name;
        EXPECT_EQ(error.code, StorageError::Code::Malformed) << c.name;
    }
    // The same framing around a good payload reads.
    StorageError error;
    // Length 2 means two UTF-16 units, hence the four bytes 00 68 00 69 for "hi"; the explicit
    // size keeps the zeros.
    EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithData(
                  framed('S' + bigEndian32(2) + QByteArray("\0h\0i", 4)), &error),
              QVariant(text("hi")));
    EXPECT_FALSE(error);
}

TEST(KeyedArchive, HeaderProblemsAreRefused) {
    const QByteArray good = KeyedArchiver::archivedDataWithRootObject(text("x"));
    QByteArray otherVersion = good;
    otherVersion[5] = char(2);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"nothing", QByteArray()},
        {"a property list", "<?xml version=\"1.0\"?><plist><true/></plist>"},
        {"wrong magic", "ABCD" + good.mid(4)},
        {"newer version", otherVersion},
        {"header only", good.left(14)},
    };
    for (const auto& c : cases) {
        StorageError error;
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(c.bytes, &error).isValid()) << c.name;
        EXPECT_EQ(error.code, StorageError::Code::Malformed) << c.name;
    }
}

TEST(KeyedArchive, ValuesTheFormatCannotHoldFailTheWholeArchive) {
    registerModels();
    // encode returns nothing, so it cannot report the QSize itself. The archiver has to remember
    // the failure and drop the whole archive, the good field included.
    struct Odd : Codable {
        QString className() const override { return "Odd"; }
        void encode(KeyedArchiver& out) const override {
            out.encodeString("fine", "yes");
            out.encodeValue("size", QSize(1, 2));
        }
    };
    // The bad value sits at the root, inside containers or in a model's field. An unsigned value
    // is fine while it fits qint64, as uint(4) does above, but 2^64 - 1 does not.
    const QVariant roots[] = {
        QVariant(QSize(1, 2)),
        QVariant(QVariantMap{{"a", QVariantList{QSize(1, 2)}}}),
        QVariant(QVariantList{std::numeric_limits<quint64>::max()}),
        QVariant(QVariantList{Codable::wrap(std::make_shared<Odd>())}),
    };
    for (const QVariant& root : roots) {
        StorageError error;
        EXPECT_TRUE(KeyedArchiver::archivedDataWithRootObject(root, &error).isEmpty())
            << root.typeName();
        EXPECT_EQ(error.code, StorageError::Code::UnsupportedValue);
    }
}

TEST(KeyedArchive, ACycleOfModelsFailsInsteadOfRecursingForEver) {
    auto a = std::make_shared<Link>();
    auto b = std::make_shared<Link>();
    a->next = b;
    b->next = a;
    StorageError error;
    // Encoding a leads to b and back to a, so it would not end by itself; the archiver gives up
    // and reports UnsupportedValue.
    EXPECT_TRUE(KeyedArchiver::archivedDataWithRootObject(*a, &error).isEmpty());
    EXPECT_EQ(error.code, StorageError::Code::UnsupportedValue);
    a->next = nullptr;
    b->next = nullptr; // break the cycle so the test does not leak

    // A long but finite chain within the limit is fine.
    auto head = std::make_shared<Link>();
    // Gives 101 links in all, the first head plus one for each round.
    for (int i = 0; i < 100; ++i) {
        auto link = std::make_shared<Link>();
        link->next = head;
        head = link;
    }
    EXPECT_FALSE(KeyedArchiver::archivedDataWithRootObject(*head, &error).isEmpty());
    EXPECT_FALSE(error);
}

TEST(KeyedArchive, FilesAreWrittenAtomicallyAndReadBack) {
    registerModels();
    const QString folder = platform::Paths::caches();
    // The archiver does not create missing folders, as the next case shows, so the folder must
    // exist first.
    ASSERT_TRUE(platform::Paths::ensureDirectory(folder));
    const QString path = folder + "/v2.friendsTweets.cahce";
    const auto timeline = std::vector<std::shared_ptr<Post>>{makePost("g1", 1)};

    StorageError error;
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(Codable::wrapList(timeline), path, &error))
        << error.message.toStdString();
    auto back = Codable::unwrapList<Post>(KeyedUnarchiver::unarchiveObjectWithFile(path, &error));
    ASSERT_FALSE(error) << error.message.toStdString();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->author->nickName, text("作者 1"));

    // A failed archive leaves the old file whole.
    EXPECT_FALSE(KeyedArchiver::archiveRootObject(QVariant(QSize(1, 1)), path, &error));
    EXPECT_EQ(error.code, StorageError::Code::UnsupportedValue);
    EXPECT_EQ(Codable::unwrapList<Post>(KeyedUnarchiver::unarchiveObjectWithFile(path)).size(), 1u);

    // A model as the root replaces it; no temporary file is left behind.
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(User(4, "solo"), path, &error));
    const auto user = Codable::unwrap<User>(KeyedUnarchiver::unarchiveObjectWithFile(path));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userID, 4);
    // Hidden and system files are listed too, so a leftover temporary file with a leading dot
    // would show. The exact match also needs a caches folder that nothing else has written to.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"v2.friendsTweets.cahce"});
}

TEST(KeyedArchive, FileErrorsAreValues) {
    const QString folder = platform::Paths::caches();
    ASSERT_TRUE(platform::Paths::ensureDirectory(folder));
    StorageError error;

    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(folder + "/missing", &error).isValid());
    EXPECT_EQ(error.code, StorageError::Code::NotFound);

    EXPECT_FALSE(KeyedArchiver::archiveRootObject(true, folder + "/no/folder/file", &error));
    EXPECT_EQ(error.code, StorageError::Code::WriteFailed);

    const QString truncated = folder + "/truncated.cache";
    const QByteArray archive =
        KeyedArchiver::archivedDataWithRootObject(QVariantList{text("a"), text("b")});
    QFile file(truncated);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive.left(archive.size() - 3));
    // Closing flushes the buffered bytes; reading before that could find a shorter file than the
    // one meant here.
    file.close();
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(truncated, &error).isValid());
    EXPECT_EQ(error.code, StorageError::Code::Malformed);
    EXPECT_TRUE(error.message.contains(truncated));
}

TEST(KeyedArchive, UnarchivingRunsOnManyThreadsAtOnce) {
    registerModels();
    std::vector<std::shared_ptr<Post>> timeline;
    for (int i = 0; i < 20; ++i) {
        // Post i gets author i + 1, so posts[19] must have author 20, which the threads check.
        timeline.push_back(makePost(QString::number(i), i + 1));
    }
    const QByteArray archive =
        KeyedArchiver::archivedDataWithRootObject(Codable::wrapList(timeline));
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The lambda holds references to archive and good, so both must outlive the threads.
        // archive is only read, and good is atomic because all four threads add to it.
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                const auto posts =
                    Codable::unwrapList<Post>(KeyedUnarchiver::unarchiveObjectWithData(archive));
                if (posts.size() == 20 && posts[19]->author && posts[19]->author->userID == 20) {
                    ++good;
                }
            }
        });
    }
    // Registering other classes meanwhile does not disturb the readers.
    for (int i = 0; i < 200; ++i) {
        // Runs on the main thread while the readers look up their factories, so the registry must
        // allow both at once.
        CodableRegistry::registerClass<User>(QStringLiteral("Other%1").arg(i));
    }
    // A std::thread destroyed while joinable ends the program, so nothing between the start of the
    // threads and this loop may leave the test early, an ASSERT included.
    for (auto& thread : threads) {
        thread.join();
    }
    // 4 threads times 50 rounds; a round that read a wrong list is not counted.
    EXPECT_EQ(good.load(), 200);
}
