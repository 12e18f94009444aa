// The note model: server objects, keyed archives, copies, the order by place, equality and
// the texts the lists show.

#include "src/data/BookNoteItem.h"
#include "src/data/UserPinProvider.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <gtest/gtest.h>

namespace booknoteitemtest {

namespace {

// Stands in for the signed-in reader; only the authorUID test installs it.
class Pin : public UserPinProvider {
public:
    QString currentUserPin() const override { return QStringLiteral("reader"); }
};

// A complete server object that the tests copy and then alter key by key. Some values are awkward
// on purpose: document_id is a string, the content has blanks and a line break around it, and the
// times carry a +08:00 offset.
QVariantMap serverNote() {
    return {{QStringLiteral("id"), 881},
            {QStringLiteral("book_id"), 30012},
            {QStringLiteral("document_id"), QStringLiteral("0")},
            {QStringLiteral("qv_user_name"), QStringLiteral("someone")},
            {QStringLiteral("user_id"), 1234},
            {QStringLiteral("content"), QStringLiteral("  word\n")},
            {QStringLiteral("chapter_id"), 4},
            {QStringLiteral("chapter_itemref"), QStringLiteral("ch4")},
            {QStringLiteral("chapter_name"), QStringLiteral("第四章")},
            {QStringLiteral("from_para_index"), 7},
            {QStringLiteral("from_offset_in_para"), 2},
            {QStringLiteral("to_para_index"), 8},
            {QStringLiteral("to_offset_in_para"), 11},
            {QStringLiteral("quote_text"), QStringLiteral("quoted")},
            {QStringLiteral("pdf_page"), 0},
            {QStringLiteral("pdf_offset_x"), 1.5},
            {QStringLiteral("pdf_offset_y"), 2.25},
            {QStringLiteral("is_private"), false},
            {QStringLiteral("written_at"), QStringLiteral("2015-03-01T08:30:00+08:00")},
            {QStringLiteral("updated_at"), QStringLiteral("2015-03-02T08:30:00+08:00")}};
}

// Notes made here share book and author and have neither text nor server ID, so two of them differ
// only in the five place values.
std::shared_ptr<BookNoteItem> placed(qint64 chapter, quint64 startPara, quint64 startOffset,
                                     quint64 endPara, quint64 endOffset) {
    auto note = BookNoteItem::initWithEbookID(1, QStringLiteral("reader"));
    note->setChapterID(chapter);
    note->setStartParaIdx(startPara);
    note->setStartOffsetInPara(startOffset);
    note->setEndParaIdx(endPara);
    note->setEndOffsetInPara(endOffset);
    return note;
}

} // namespace

// -1 marks a missing local or server ID. Book and document IDs exclude each other: the factory for
// one leaves the other at 0.
TEST(BookNoteItem, FreshNotesAreUnsavedAndNotUploaded) {
    const BookNoteItem note;
    EXPECT_EQ(note.noteID(), -1);
    EXPECT_EQ(note.noteServerID(), -1);
    const auto ofBook = BookNoteItem::initWithEbookID(12, QStringLiteral("p"));
    EXPECT_EQ(ofBook->ebookID(), 12);
    EXPECT_EQ(ofBook->documentID(), 0);
    const auto ofDocument = BookNoteItem::initWithDocumentID(7, QStringLiteral("p"));
    EXPECT_EQ(ofDocument->ebookID(), 0);
    EXPECT_EQ(ofDocument->documentID(), 7);
    EXPECT_EQ(ofDocument->authorPIN(), QStringLiteral("p"));
}

// The server's id goes to noteServerID, while noteID stays -1 because the note has no local row
// yet. The content is trimmed, so "  word\n" is read as "word".
TEST(BookNoteItem, ReadsAServerNoteObject) {
    const auto note = BookNoteItem::initWithDict(serverNote());
    EXPECT_EQ(note->noteID(), -1);
    EXPECT_EQ(note->noteServerID(), 881);
    EXPECT_EQ(note->ebookID(), 30012);
    EXPECT_EQ(note->authorPIN(), QStringLiteral("someone"));
    EXPECT_EQ(note->authorID(), 1234);
    EXPECT_EQ(note->noteContent(), QStringLiteral("word"));
    EXPECT_EQ(note->chapterID(), 4);
    EXPECT_EQ(note->chapterItemRef(), QStringLiteral("ch4"));
    EXPECT_EQ(note->naviTitle(), QStringLiteral("第四章"));
    EXPECT_EQ(note->startParaIdx(), 7u);
    EXPECT_EQ(note->startOffsetInPara(), 2u);
    EXPECT_EQ(note->endParaIdx(), 8u);
    EXPECT_EQ(note->endOffsetInPara(), 11u);
    EXPECT_EQ(note->digest(), QStringLiteral("quoted"));
    EXPECT_DOUBLE_EQ(note->xOffset(), 1.5);
    EXPECT_TRUE(note->allowedToShare());
    // 08:30 at +08:00 is 00:30 UTC on the same day, and QDateTime compares instants. The expected
    // day is that of written_at; updated_at is a day later and must not end up here.
    EXPECT_EQ(note->updateDt(),
              QDateTime::fromString(QStringLiteral("2015-03-01T00:30:00Z"), Qt::ISODate));
    EXPECT_TRUE(note->remoteUpdateDt().isValid());
    EXPECT_FALSE(note->isDeletedAtRemote());
}

// Covers deleted notes, missing keys, null values and IDs beyond 32 bits.
TEST(BookNoteItem, ServerObjectEdgeCases) {
    QVariantMap deleted = serverNote();
    deleted[QStringLiteral("deleted")] = true;
    const auto gone = BookNoteItem::initWithDict(deleted);
    EXPECT_TRUE(gone->isDeletedAtRemote());
    EXPECT_EQ(gone->noteServerID(), 881);
    // The map still holds the book and the text, but a deleted object is read only for its server
    // ID and remote time; the rest keeps its defaults.
    EXPECT_EQ(gone->ebookID(), 0);
    EXPECT_EQ(gone->documentID(), 0);
    EXPECT_TRUE(gone->noteContent().isNull());
    EXPECT_TRUE(gone->remoteUpdateDt().isValid());

    QVariantMap sparse = serverNote();
    sparse.remove(QStringLiteral("written_at"));
    sparse.remove(QStringLiteral("id"));
    sparse.remove(QStringLiteral("is_private"));
    // 2147483648 is one more than the largest signed 32-bit integer. The document ID must hold it
    // unchanged; for the book ID the test only fixes that this value does not come through.
    sparse[QStringLiteral("book_id")] = qint64(2147483648LL);
    sparse[QStringLiteral("document_id")] = qint64(2147483648LL);
    const auto note = BookNoteItem::initWithDict(sparse);
    // Without written_at the time is the epoch, not an invalid QDateTime. A missing id gives 0,
    // unlike the -1 of a fresh note, and a missing is_private counts as public.
    EXPECT_EQ(note->updateDt(), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    EXPECT_EQ(note->noteServerID(), 0);
    EXPECT_TRUE(note->allowedToShare());
    EXPECT_NE(note->ebookID(), 2147483648LL);
    EXPECT_EQ(note->documentID(), 2147483648LL);

    QVariantMap privateNote = serverNote();
    privateNote[QStringLiteral("is_private")] = true;
    // The key is present but holds an invalid QVariant, which must give the same epoch time as a
    // missing key.
    privateNote[QStringLiteral("written_at")] = QVariant();
    EXPECT_FALSE(BookNoteItem::initWithDict(privateNote)->allowedToShare());
    EXPECT_EQ(BookNoteItem::initWithDict(privateNote)->updateDt(),
              QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
}

TEST(BookNoteItem, ArchiveKeepsIdentityPlaceTextsAndTime) {
    // Registering here keeps the test independent of whether another test has already done it.
    BookNoteItem::registerForArchiving();
    auto note = BookNoteItem::initWithDict(serverNote());
    note->setNoteID(42);
    note->setPdfPage(3);
    // 0.1 has no exact binary form, so its float and double values differ. A value such as 1.5
    // could not show which of the two the archive stores.
    note->setXOffset(0.1);
    // These three are moved off their defaults so that the checks below can tell a dropped field
    // from a kept one.
    note->setSkinType(1);
    note->setIsImported(true);
    note->setIsDeletedAtLocal(true);

    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(*note);
    const auto back = platform::Codable::unwrap<BookNoteItem>(
        platform::KeyedUnarchiver::unarchiveObjectWithData(data));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->noteID(), 42);
    EXPECT_EQ(back->noteServerID(), 881);
    EXPECT_EQ(back->ebookID(), 30012);
    EXPECT_EQ(back->authorPIN(), QStringLiteral("someone"));
    EXPECT_EQ(back->authorID(), 1234);
    EXPECT_EQ(back->chapterItemRef(), QStringLiteral("ch4"));
    EXPECT_EQ(back->naviTitle(), QStringLiteral("第四章"));
    EXPECT_EQ(back->endOffsetInPara(), 11u);
    EXPECT_EQ(back->noteContent(), QStringLiteral("word"));
    EXPECT_EQ(back->updateDt(), note->updateDt());
    EXPECT_TRUE(back->allowedToShare());
    EXPECT_EQ(back->pdfPage(), 3);
    // The offset passes through a float, so it returns as about 0.1000000015. Comparing with plain
    // 0.1 would fail, as the gap is far beyond the few units in the last place that
    // EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(back->xOffset(), double(0.1f));
    // Skin, import flag, local deletion and remote time are not restored from the archive; the
    // note read back has their defaults.
    EXPECT_EQ(back->skinType(), 0);
    EXPECT_FALSE(back->isImported());
    EXPECT_FALSE(back->isDeletedAtLocal());
    EXPECT_FALSE(back->remoteUpdateDt().isValid());
}

// A copy keeps the text and the skin, but starts with author ID 0 and without the local deletion
// mark.
TEST(BookNoteItem, CopyKeepsTheBookKindAndDropsTheAuthorID) {
    auto ofDocument = BookNoteItem::initWithDocumentID(7, QStringLiteral("p"));
    ofDocument->setAuthorID(99);
    ofDocument->setNoteContent(QStringLiteral("text"));
    ofDocument->setSkinType(1);
    ofDocument->setIsDeletedAtLocal(true);
    const auto copy = ofDocument->copy();
    EXPECT_EQ(copy->documentID(), 7);
    EXPECT_EQ(copy->ebookID(), 0);
    EXPECT_EQ(copy->authorID(), 0);
    EXPECT_EQ(copy->noteContent(), QStringLiteral("text"));
    EXPECT_EQ(copy->skinType(), 1);
    EXPECT_FALSE(copy->isDeletedAtLocal());

    const auto ofBook = BookNoteItem::initWithEbookID(12, QStringLiteral("p"))->copy();
    EXPECT_EQ(ofBook->ebookID(), 12);
    EXPECT_EQ(ofBook->documentID(), 0);
}

// Places are compared by chapter, start paragraph, end paragraph and end offset, in that order.
TEST(BookNoteItem, OrderByPlaceIgnoresTheStartOffset) {
    // In each row after the first, one key decides. Row two: chapter 1 comes before chapter 2
    // although its paragraphs are higher. Row three: start 4 beats start 5 despite the later end.
    // Row four: end paragraph 7 outweighs offset 9 in paragraph 6. Row five: only the end offsets
    // 4 and 3 differ.
    const struct {
        std::shared_ptr<BookNoteItem> a;
        std::shared_ptr<BookNoteItem> b;
        int expected;
    } cases[] = {
        {placed(2, 5, 9, 6, 3), placed(2, 5, 1, 6, 3), 0},
        {placed(1, 50, 0, 60, 0), placed(2, 0, 0, 0, 0), -1},
        {placed(2, 4, 0, 9, 9), placed(2, 5, 0, 5, 0), -1},
        {placed(2, 5, 0, 7, 0), placed(2, 5, 0, 6, 9), 1},
        {placed(2, 5, 0, 6, 4), placed(2, 5, 0, 6, 3), 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a->compare(*c.b), c.expected);
        // Swapping the two notes must flip the sign, as sorting needs a consistent order.
        EXPECT_EQ(c.b->compare(*c.a), -c.expected);
    }
}

// Without a server ID or without text a note is not even equal to itself, so isEqual cannot serve
// as a plain identity check.
TEST(BookNoteItem, EqualityNeedsAnUploadedNoteWithText) {
    auto note = placed(1, 2, 3, 4, 5);
    EXPECT_FALSE(note->isEqual(*note));
    note->setNoteServerID(10);
    EXPECT_FALSE(note->isEqual(*note)) << "no text";
    note->setNoteContent(QStringLiteral("x"));
    EXPECT_TRUE(note->isEqual(*note));
    // The copy has to carry the server ID and the text as well as the place, or this comparison
    // would fail.
    auto other = note->copy();
    EXPECT_TRUE(note->isEqual(*other));
    // The start offset changes from 3 to 4. It counts for equality although compare ignores it, so
    // two notes can compare as 0 and still be unequal.
    other->setStartOffsetInPara(4);
    EXPECT_FALSE(note->isEqual(*other));

    // An empty text and a missing one differ, whichever side asks.
    note->setNoteContent(QStringLiteral(""));
    // Copying first leaves the text as the only difference between the two.
    auto textless = note->copy();
    textless->setNoteContent(QString());
    EXPECT_FALSE(note->isEqual(*textless));
    EXPECT_FALSE(textless->isEqual(*note));
}

TEST(BookNoteItem, TextsForListsAndLogs) {
    BookNoteItem note;
    EXPECT_TRUE(note.isContentEmpty());
    note.setNoteContent(QStringLiteral(""));
    EXPECT_TRUE(note.isContentEmpty());
    note.setNoteContent(QStringLiteral(" "));
    // A single blank counts as content: nothing is trimmed here, unlike when a server object is
    // read.
    EXPECT_FALSE(note.isContentEmpty());
    note.setNoteContent(QStringLiteral("a\n\nb\tc"));
    // Each line break or tab becomes one space and runs are not merged, so "\n\n" gives two
    // spaces.
    EXPECT_EQ(note.plainNoteContent(), QStringLiteral("a  b c"));

    note.setChapterItemRef(QStringLiteral("ch1"));
    // The chapter reference selects the form of the description: with one it starts with the user,
    // without one with the numeric chapter ID, here the default 0.
    EXPECT_TRUE(note.description().startsWith(QStringLiteral("BookNoteItem user:")));
    note.setChapterItemRef(QString());
    EXPECT_TRUE(note.description().startsWith(QStringLiteral("BookNoteItem chapter:0 ")));
    note.setPdfPage(4);
    EXPECT_TRUE(note.description().contains(QStringLiteral(" page:4 ")));
}

TEST(BookNoteItem, AuthorUIDIsThePinOfOwnNotesElseTheUserID) {
    UserPinProvider::install(std::make_shared<Pin>());
    auto own = BookNoteItem::initWithEbookID(1, QStringLiteral("reader"));
    // The own note has a numeric author ID too, so this shows that the pin takes precedence over
    // it.
    own->setAuthorID(5);
    EXPECT_EQ(own->authorUID(), QStringLiteral("reader"));
    auto other = BookNoteItem::initWithEbookID(1, QStringLiteral("other"));
    other->setAuthorID(1234);
    EXPECT_EQ(other->authorUID(), QStringLiteral("1234"));
    // The provider is shared by the whole process; left installed, it would leak into later tests.
    UserPinProvider::install(nullptr);
}

} // namespace booknoteitemtest
