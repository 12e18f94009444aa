#include "src/data/BookModel.h"

#include "tests/data/DataTestSupport.h"

#include "src/data/Document.h"
#include "src/data/EBookReadProgress.h"

#include "platform/core/Json.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <gtest/gtest.h>

namespace bookmodeltest {

using namespace datatest;

namespace {

const QString kAnonymous = QStringLiteral("佚名");

std::shared_ptr<BookModel> documentBook(qint64 id, const QString& path) {
    auto document = Document::initWithDocumentID(id);
    document->setFilePath(path);
    document->setUserPin(QStringLiteral("doc user"));
    return BookModel::initWithDocument(document);
}

QVariantMap json(const char* text) {
    return platform::Json::parseObject(QByteArray(text)).value;
}

} // namespace

TEST(BookModel, FilePathsFollowTheIdAndSource) {
    const QString books =
        platform::Paths::home() + QStringLiteral("/Library/Application Support/Root/Books");
    BookModel store;
    store.setBookID(123);
    store.setBookSource(BookModel::SourceBought);
    EXPECT_EQ(store.fileFullPath(), books + QStringLiteral("/123/123.QEB"));
    store.setBookSource(BookModel::SourceEpubFile);
    EXPECT_EQ(store.fileFullPath(), books + QStringLiteral("/123/123.epub"));

    const auto document = documentBook(7, QStringLiteral("Yun/a b.epub"));
    EXPECT_EQ(document->ebookIDForDB(), -7);
    EXPECT_EQ(document->bookID(), 0);
    EXPECT_EQ(document->fileFullPath(),
              platform::Paths::home() + QStringLiteral("/Documents/Yun/a b.epub"));
    EXPECT_TRUE(documentBook(8, QStringLiteral("../../etc/passwd"))->fileFullPath().isEmpty())
        << "a stored path never leaves the documents folder";
    EXPECT_EQ(store.ebookIDForDB(), 123);
}

TEST(BookModel, InitialValuesDependOnTheConstructor) {
    const BookModel plain;
    EXPECT_EQ(plain.bookSource(), 0);
    EXPECT_EQ(plain.bookFormat(), 0);
    EXPECT_EQ(plain.userPin(), QStringLiteral(""));
    EXPECT_FALSE(plain.userPin().isNull());
    const auto document = documentBook(1, QStringLiteral("a.epub"));
    EXPECT_EQ(document->bookSource(), BookModel::SourceDocument);
    EXPECT_EQ(document->userPin(), QStringLiteral("doc user"));
}

TEST(BookModel, FormatRules) {
    struct Case {
        const char* path;
        qint32 stored;
        qint32 expected;
    };
    for (const Case& c : {Case{"a.PDF", 0, 1}, Case{"a.epub", 0, 2}, Case{"noextension", 0, 2},
                          Case{"a.pdf", 2, 2}}) {
        auto book = documentBook(1, QString::fromLatin1(c.path));
        book->setBookFormat(c.stored);
        EXPECT_EQ(book->bookFormat(), c.expected) << c.path;
    }
    struct Reply {
        const char* format;
        qint32 expected;
    };
    for (const Reply& r : {Reply{"epub", 2}, Reply{"pdf", 1}, Reply{"EPUB", 0}, Reply{"txt", 0}}) {
        const QVariantMap dic{{QStringLiteral("format"), QString::fromLatin1(r.format)},
                              {QStringLiteral("formatMeaning"), QString::fromLatin1(r.format)}};
        EXPECT_EQ(BookModel::initWithDic(dic)->bookFormat(), r.expected) << r.format;
        EXPECT_EQ(BookModel::initWithRXDic(dic)->bookFormat(), r.expected) << r.format;
        EXPECT_EQ(BookModel::initAtTweetWithDict(dic)->bookFormat(), r.expected) << r.format;
    }
    EXPECT_EQ(BookModel::initWithDic({})->bookFormat(), 0);
}

TEST(BookModel, AuthorsThatSayNothingReadAsAnonymous) {
    for (const QString& stored :
         {QStringLiteral("null"), QStringLiteral("1"), QStringLiteral(""), QString()}) {
        BookModel book;
        book.setAuthor(stored);
        EXPECT_EQ(book.author(), kAnonymous) << qPrintable(stored);
    }
    BookModel named;
    named.setAuthor(QStringLiteral("鲁迅"));
    EXPECT_EQ(named.author(), QStringLiteral("鲁迅"));
    EXPECT_TRUE(documentBook(1, QStringLiteral("a.epub"))->author().isNull())
        << "a document without an author has none";

    struct Case {
        const char* reply;
        QString expected;
    };
    const Case cases[] = {
        {R"({})", kAnonymous},
        {R"({"author": null})", kAnonymous},
        {R"({"author": "1"})", kAnonymous},
        {R"({"author": 1})", kAnonymous},
        {R"({"author": "老舍"})", QStringLiteral("老舍")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BookModel::initAtTweetWithDict(json(c.reply))->author(), c.expected) << c.reply;
        EXPECT_EQ(BookModel::initWithSquareTweetDict(json(c.reply))->author(), c.expected)
            << c.reply;
    }
}

TEST(BookModel, StoreRepliesConvertTheirValues) {
    const auto book = BookModel::initWithDic(json(R"({
        "author": "作者", "ebookId": "30120439", "fileSize": 2.5, "format": "epub",
        "imageUrl": "http://c", "info": "a &amp; b &#20320;&#x597d; &bogus; &lt;p&gt;",
        "isAlreadyBuy": "true", "isBorrow": 1, "isEBook": true, "isFluentRead": "0",
        "isFree": "YES", "qvPrice": "12.5", "largeImageUrl": "http://l", "name": "书名",
        "paperBookId": 9007199254740993, "price": 20, "orgQvPrice": null, "publisher": "出版社",
        "star": "4", "adWords": "&quot;hi&quot;"})"));
    EXPECT_EQ(book->bookID(), 30120439);
    EXPECT_TRUE(book->isZestReadCard());
    EXPECT_DOUBLE_EQ(book->size(), 2.5);
    EXPECT_EQ(book->bookDescription(), QStringLiteral("a & b 你好 &bogus; <p>"));
    EXPECT_EQ(book->adWords(), QStringLiteral("\"hi\""));
    EXPECT_TRUE(book->isAlreadyBuy());
    EXPECT_TRUE(book->isStoreBorrow());
    EXPECT_TRUE(book->isEBook());
    EXPECT_FALSE(book->isFluentRead());
    EXPECT_TRUE(book->isFreeBook());
    EXPECT_FLOAT_EQ(book->qvPrice(), 12.5f);
    EXPECT_FLOAT_EQ(book->price(), 20.f);
    EXPECT_FLOAT_EQ(book->orgQvPrice(), 0.f);
    EXPECT_EQ(book->paperBookId(), 9007199254740993);
    EXPECT_EQ(book->starLevel(), 4);
    EXPECT_EQ(book->title(), QStringLiteral("书名"));
    EXPECT_EQ(book->coverURL(), QStringLiteral("http://c"));
    EXPECT_EQ(book->largeCoverURL(), QStringLiteral("http://l"));
    EXPECT_EQ(book->noteCount(), 0) << "reply-built entities do not count notes";

    const auto tweet = BookModel::initAtTweetWithDict(
        json(R"({"bookId": 5, "orderId": 123456789012, "size": 1.5, "star": 3,
                 "isAlreadyBorrow": true, "isCanBuy": "1", "isTryRead": false})"));
    EXPECT_EQ(tweet->orderID(), QStringLiteral("123456789012"));
    EXPECT_DOUBLE_EQ(tweet->size(), 1.5);
    EXPECT_TRUE(tweet->isAlreadyStoreBorrow());
    EXPECT_TRUE(tweet->isCanBuy());
    EXPECT_FALSE(tweet->isTryRead());
    const auto square =
        BookModel::initWithSquareTweetDict(json(R"({"ebookId": 6, "info": "&amp;"})"));
    EXPECT_EQ(square->bookID(), 6);
    EXPECT_EQ(square->bookDescription(), QStringLiteral("&amp;")) << "not decoded";
}

TEST(BookModel, SourceForgetsTheAddressButCopiesKeepIt) {
    BookModel book;
    book.setBookURL(QStringLiteral("http://content"));
    book.setBookSource(BookModel::SourceGift);
    EXPECT_TRUE(book.bookURL().isNull());

    book.setBookURL(QStringLiteral("http://content"));
    book.setBookID(3);
    book.setTitle(QStringLiteral("t"));
    book.setQvPrice(9);
    book.setNoteCount(4);
    book.setOpenErrorCode(BookModel::OpenErrorUnzip);
    const auto copy = book.copy();
    EXPECT_EQ(copy->bookURL(), QStringLiteral("http://content"));
    EXPECT_EQ(copy->bookSource(), BookModel::SourceGift);
    EXPECT_EQ(copy->title(), QStringLiteral("t"));
    EXPECT_EQ(copy->author(), kAnonymous);
    EXPECT_EQ(copy->openErrorCode(), BookModel::OpenErrorUnzip);
    EXPECT_FLOAT_EQ(copy->qvPrice(), 0.f) << "prices start fresh";
    EXPECT_TRUE(copy->isEqual(book));
}

TEST(BookModel, PromotionsSpeakTheStoresCurrency) {
    BookModel book;
    book.setPromotion(QStringLiteral("满100元减20元"));
    EXPECT_EQ(book.promotion(), QStringLiteral("满100Kora币减20Kora币"));
    book.setPromotion(book.promotion());
    EXPECT_EQ(book.promotion(), QStringLiteral("满100Kora币减20Kora币"));
}

TEST(BookModel, Equality) {
    auto a = std::make_shared<BookModel>();
    a->setBookID(1);
    a->setBookSource(10);
    auto sameSource = std::make_shared<BookModel>();
    sameSource->setBookID(1);
    sameSource->setBookSource(10);
    auto otherSource = std::make_shared<BookModel>();
    otherSource->setBookID(1);
    otherSource->setBookSource(13);
    EXPECT_TRUE(a->isEqual(*sameSource));
    EXPECT_EQ(a->hash(), sameSource->hash());
    EXPECT_FALSE(a->isEqual(*otherSource));

    const auto document = documentBook(1, QStringLiteral("a.epub"));
    EXPECT_TRUE(document->isEqual(*document));
    EXPECT_FALSE(document->isEqual(*document->copy())) << "the copy holds another document object";
    const auto sameDocument = BookModel::initWithDocument(document->doc());
    EXPECT_TRUE(document->isEqual(*sameDocument));
    EXPECT_EQ(document->hash(), sameDocument->hash());
}

TEST(BookModel, ArchivesKeepOnlySixFields) {
    BookModel::registerForArchiving();
    BookModel book;
    book.setBookID(9007199254740993);
    book.setTitle(QStringLiteral("标题"));
    book.setCoverURL(QStringLiteral("http://c"));
    book.setPublisher(QStringLiteral("p"));
    book.setBookDescription(QStringLiteral("d"));
    book.setBookSource(BookModel::SourceGift);
    book.setBookFormat(BookModel::FormatPDF);
    book.setOrderID(QStringLiteral("o"));
    const QByteArray archive = platform::KeyedArchiver::archivedDataWithRootObject(book);
    const auto restored = platform::Codable::unwrap<BookModel>(
        platform::KeyedUnarchiver::unarchiveObjectWithData(archive));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->bookID(), 9007199254740993);
    EXPECT_EQ(restored->title(), QStringLiteral("标题"));
    EXPECT_EQ(restored->coverURL(), QStringLiteral("http://c"));
    EXPECT_EQ(restored->author(), kAnonymous) << "archived as text";
    EXPECT_EQ(restored->publisher(), QStringLiteral("p"));
    EXPECT_EQ(restored->bookDescription(), QStringLiteral("d"));
    EXPECT_EQ(restored->bookSource(), 0);
    EXPECT_EQ(restored->bookFormat(), 0);
    EXPECT_TRUE(restored->orderID().isNull());
    EXPECT_EQ(restored->noteCount(), 0);
}

TEST(BookModel, ZestReadCardsAndOpenErrorTexts) {
    BookModel book;
    for (qint64 id : {30104683, 30104684, 30104685, 30120439}) {
        book.setBookID(id);
        EXPECT_TRUE(book.isZestReadCard()) << id;
    }
    for (qint64 id : {0, 30104682, 301204390}) {
        book.setBookID(id);
        EXPECT_FALSE(book.isZestReadCard()) << id;
    }
    const std::pair<qint8, const char*> texts[] = {{0, "未知错误"}, {1, "解压失败"},
                                                   {2, "解析失败"}, {3, "未知错误"},
                                                   {4, "已变更"},   {-1, "未知错误"}};
    for (const auto& [code, expected] : texts) {
        book.setOpenErrorCode(code);
        EXPECT_EQ(book.openErrorDescription(), QString::fromUtf8(expected)) << int(code);
    }
}

TEST(BookModel, TheNoteCountIsReadOnceUntilReset) {
    setCurrentUserPin(QStringLiteral("me"));
    auto addNote = [](const char* author, int deleted) {
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebooknote (book_id, author_pin, author_id, "
                                        "deleted) VALUES (5, ?, 77, ?)"),
                         {QString::fromLatin1(author), deleted}));
    };
    addNote("me", 0);
    addNote("me", 0);
    addNote("me", 1);
    addNote("someone", 0);
    BookModel book;
    book.setBookID(5);
    EXPECT_EQ(book.noteCount(), 2);
    addNote("me", 0);
    EXPECT_EQ(book.noteCount(), 2) << "kept";
    book.setNoteCount(5);
    EXPECT_EQ(book.noteCount(), 5);
    book.setNoteCount(-1);
    EXPECT_EQ(book.noteCount(), 3);
    EXPECT_EQ(manager().allLocalNotesCountWithEbookID(5, QStringLiteral("77")), 4)
        << "another author is matched by numeric id";
    EXPECT_EQ(BookModel().noteCount(), 0) << "entity 0 has no notes";
}

TEST(BookModel, UnzippedTimeTellsItsObservers) {
    BookModel book;
    QStringList seen;
    const auto id = book.addUnzippedTimeObserver([&](bool willChange) {
        seen.append(QStringLiteral("%1:%2")
                        .arg(willChange ? QStringLiteral("will") : QStringLiteral("did"))
                        .arg(book.unzippedTime()));
    });
    EXPECT_EQ(book.unzippedTime(), 0.0);
    book.setUnzippedTime(12.5);
    EXPECT_EQ(seen, QStringList({QStringLiteral("will:0"), QStringLiteral("did:12.5")}));
    book.removeUnzippedTimeObserver(id);
    book.setUnzippedTime(1);
    EXPECT_EQ(seen.size(), 2);
}

} // namespace bookmodeltest
