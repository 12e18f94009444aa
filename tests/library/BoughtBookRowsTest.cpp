// The library lists' book rows: what each kind of book shows (button, prompt, detail line),
// a document row with and without its record, the row's frames and height on both idioms, and
// the button's taps reaching the delegate.

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/library/BoughtBookOneColCell.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace boughtbookrowstest {

namespace {

// Puts one row in a window, hands it books that differ from a common base and reads back its
// labels, button and frames. book() makes the base, a test changes the property it is about, and
// ShownRow::show() updates the row and lays it out before anything is read. The first test sends
// its cases through a single row, so what one book leaves behind would show up in the next. Loans
// carry their own current time, which keeps their detail lines independent of the day the tests
// run.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Both flags start as true, so a case that needs a refused book must switch one off itself. Title
// and author are derived from the id, which lets a test tell whose texts the row shows.
std::shared_ptr<BookModel> book(qint64 id, qint32 format, qint32 source) {
    auto made = std::make_shared<BookModel>();
    made->setBookID(id);
    made->setBookFormat(format);
    made->setBookSource(source);
    made->setTitle(QStringLiteral("Book %1").arg(id));
    made->setAuthor(QStringLiteral("Author %1").arg(id));
    made->setSize(1.5);
    made->setPass(true);
    made->setIsFluentRead(true);
    return made;
}

struct Taps : BoughtBookOneColCellDelegate {
    // Holds the same shared book the row passed, so a test can compare identity and not just ids.
    std::vector<std::pair<std::shared_ptr<BookModel>, unsigned>> taps;
    void OnTabDownload(DownloadBtn*, const std::shared_ptr<BookModel>& bookMolel,
                       unsigned event) override {
        taps.emplace_back(bookMolel, event);
    }
};

// A row in a window as wide as the screen.
struct ShownRow {
    platform::Window window;
    BoughtBookOneColCell* cell = nullptr;
    ShownRow() {
        window.makeKeyAndVisible();
        // The row takes its width from the window, so frame checks have to compute from the row's
        // bounds and not from a fixed number.
        cell = new BoughtBookOneColCell(window.bounds().width(), QStringLiteral("bookOneColCell"));
        window.addSubview(cell);
        cell->layoutIfNeeded();
    }
    void show(const std::shared_ptr<BookModel>& shown) {
        cell->updateBookModel(shown);
        // Lays out at once, so frames can be read right after show() without running the event
        // loop.
        cell->layoutIfNeeded();
    }
};

TEST(BoughtBookRows, EachKindOfBookShowsItsButtonPromptAndDetail) {
    const QDateTime now(QDate(2026, 12, 16), QTime(10, 0));
    // Builds a loan that ends a whole number of hours after `now`: 72 gives an end 259200 seconds
    // later and the text for 3 days, -2 gives an end at 08:00, which is already past.
    const auto loan = [&](qint32 source, qint32 format, qint64 hoursLeft) {
        auto made = book(7, format, source);
        made->setCurrentTime(now);
        const QDateTime end = now.addSecs(hoursLeft * 3600);
        // Each kind of loan has its own end time, and the end has to go in the one that belongs to
        // the source.
        if (source == BookModel::SourceStoreBorrow) {
            made->setStoreBorrowEndTime(end);
        } else {
            made->setBuyBorrowEndTime(end);
        }
        return made;
    };
    auto gift = book(8, BookModel::FormatEPUB, BookModel::SourceGift);
    gift->setSentor(text("阿木"));
    // Two ways for a card book to be refused: this one loses its pass flag, the next one its
    // fluent-read flag. Both must end with no button and the same detail text.
    auto withdrawnCard = book(9, BookModel::FormatEPUB, BookModel::SourceSubscription);
    withdrawnCard->setPass(false);
    auto notOnCard = book(9, BookModel::FormatPDF, BookModel::SourceSubscription);
    notOnCard->setIsFluentRead(false);
    auto document = book(-3, BookModel::FormatNotSet, BookModel::SourceDocument);
    // An empty record is enough here. With none at all the row would keep the texts of the case
    // before it.
    document->setDoc(std::make_shared<Document>());

    struct Case {
        const char* what;
        std::shared_ptr<BookModel> shown;
        bool button;
        bool prompt;
        QString detail;
    };
    // The card product is built like the bought EPUB except for its id and the texts made from it,
    // so the id alone must take its button away. Format 0 hides the button of a bought book but
    // not that of a store loan, which shows button and prompt together.
    const Case cases[] = {
        {"bought EPUB", book(1, BookModel::FormatEPUB, BookModel::SourceBought), true, false, {}},
        {"bought PDF", book(1, BookModel::FormatPDF, BookModel::SourceBought), true, false, {}},
        {"format 0", book(2, BookModel::FormatNotSet, BookModel::SourceBought), false, true, {}},
        {"a card product",
         book(30104683, BookModel::FormatEPUB, BookModel::SourceBought),
         false,
         false,
         {}},
        {"a document", document, true, false, {}},
        {"a gift", gift, true, false, text("阿木 赠送")},
        {"a withdrawn card book", withdrawnCard, false, false, text("暂不支持Zest")},
        {"a card book the card cannot open", notOnCard, false, false, text("暂不支持Zest")},
        {"a card book",
         book(9, BookModel::FormatEPUB, BookModel::SourceSubscription),
         true,
         false,
         {}},
        {"a store loan of format 0", loan(BookModel::SourceStoreBorrow, 0, 10), true, true,
         text("还剩10 小时")},
        {"a loan from a reader, 3 days", loan(BookModel::SourceBuyBorrow, 2, 72), true, false,
         text("还可借阅3 天")},
        {"a loan that ended", loan(BookModel::SourceBuyBorrow, 2, -2), true, false, text("到期")},
        {"a loan ending now", loan(BookModel::SourceStoreBorrow, 2, 0), true, false, text("到期")},
    };
    // Shared by all cases on purpose: the plain card book follows two refused ones, and its empty
    // detail line proves that their text was cleared.
    ShownRow row;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        row.show(c.shown);
        EXPECT_EQ(row.cell->bookModel(), c.shown);
        EXPECT_EQ(!row.cell->downloadBtn()->isHidden(), c.button);
        EXPECT_EQ(!row.cell->rightPromptLb()->isHidden(), c.prompt);
        if (c.prompt) {
            EXPECT_EQ(row.cell->rightPromptLb()->text(), text("请在PC上阅读"));
        }
        EXPECT_EQ(row.cell->detailLbl()->text(), c.detail);
    }

    // Less than an hour left.
    auto soon = loan(BookModel::SourceBuyBorrow, 2, 0);
    // loan() counts in whole hours, so the half hour is set afterwards. 1800 seconds left must
    // read as about to end, while 0 seconds left already reads as ended.
    soon->setBuyBorrowEndTime(now.addSecs(30 * 60));
    row.show(soon);
    EXPECT_EQ(row.cell->detailLbl()->text(), text("马上到期"));
}

TEST(BoughtBookRows, StoreBooksAndDocumentsFillTheirTexts) {
    ShownRow row;
    auto stored = book(5, BookModel::FormatEPUB, BookModel::SourceBought);
    row.show(stored);
    EXPECT_EQ(row.cell->titleLbl()->text(), QStringLiteral("Book 5"));
    EXPECT_EQ(row.cell->authorLbl()->text(), QStringLiteral("Author 5"));
    EXPECT_EQ(row.cell->miscLbl()->text(), QStringLiteral("1.50MB"));
    EXPECT_TRUE(row.cell->coverImg()->url().isEmpty()) << "no address: a drawn cover";
    // The cover image must be there even though book() sets no cover address.
    EXPECT_FALSE(row.cell->coverImg()->imgView()->image().isNull());

    // A document without its record keeps what the row showed.
    auto bare = book(-1, BookModel::FormatNotSet, BookModel::SourceDocument);
    row.show(bare);
    EXPECT_EQ(row.cell->titleLbl()->text(), QStringLiteral("Book 5"));
    EXPECT_EQ(row.cell->miscLbl()->text(), QStringLiteral("1.50MB"));
    // A bought book with this format shows the prompt, a document must not.
    EXPECT_TRUE(row.cell->rightPromptLb()->isHidden());

    auto document = std::make_shared<Document>();
    document->setBookName(text("笔记"));
    document->setAuthorName(text("我"));
    // A document's size is in bytes, a store book's in megabytes: 3670016 / 1048576 = 3.5, shown
    // as 3.50MB.
    document->setYunFileSize(3 * 1048576 + 524288);
    bare->setDoc(document);
    // The same BookModel object as before, now with a record, so the row must fill its texts again
    // even though the pointer has not changed.
    row.show(bare);
    EXPECT_EQ(row.cell->titleLbl()->text(), text("笔记"));
    EXPECT_EQ(row.cell->authorLbl()->text(), text("我"));
    EXPECT_EQ(row.cell->miscLbl()->text(), QStringLiteral("3.50MB"));
}

TEST(BoughtBookRows, FramesAndHeightOnBothIdioms) {
    struct Case {
        const char* profile;
        double height;
        double side;
        double cover;
    };
    for (const Case& c : {Case{"phone", 112, 10, 60}, Case{"tablet", 152, 20, 90}}) {
        SCOPED_TRACE(c.profile);
        const platform::DeviceProfile::Override device(QString::fromLatin1(c.profile));
        // The device type is remembered once asked for, so it must be forgotten after the override
        // is in place and before any height or frame is computed.
        QEBConstants::forgetDeviceType();
        EXPECT_EQ(BookOneColCell::cellHeight(), c.height);
        ShownRow row;
        row.show(book(1, BookModel::FormatEPUB, BookModel::SourceBought));
        const double width = row.cell->bounds().width();
        EXPECT_EQ(row.cell->bounds().height(), c.height);
        EXPECT_EQ(row.cell->downloadBtn()->frame(), QRectF(width - 60 - c.side, 0, 60, c.height));
        EXPECT_EQ(row.cell->downloadBtn()->superview(), row.cell) << "above the content view";
        EXPECT_EQ(row.cell->coverImg()->frame(), QRectF(16, 16, c.cover, c.height - 32));
        // Left margin, cover, then a gap of 16: the texts start at 92 on the phone (16 + 60 + 16)
        // and at 122 on the tablet (16 + 90 + 16).
        const double x = 16 + 16 + c.cover;
        EXPECT_EQ(row.cell->titleLbl()->frame(), QRectF(x, 16, width - x - 60, 20));
        EXPECT_EQ(row.cell->detailLbl()->frame().width(), row.cell->titleLbl()->frame().width());
        EXPECT_LT(row.cell->detailLbl()->frame().bottom(), row.cell->miscLbl()->frame().bottom());
        EXPECT_FALSE(row.cell->showIndicatorView());
        // Forgets the overridden type, or the next case and later tests would go on with this
        // one's sizes.
        QEBConstants::forgetDeviceType();
    }
}

TEST(BoughtBookRows, TheButtonTellsTheDelegateTheBookAndTheEvent) {
    ShownRow row;
    Taps taps;
    row.cell->setDelegate(&taps);
    // Sends the control event directly, with no touch involved, while the row has no book yet.
    row.cell->downloadBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_TRUE(taps.taps.empty()) << "a row without a book tells nobody";

    const auto shown = book(4, BookModel::FormatEPUB, BookModel::SourceBought);
    row.show(shown);
    // A touch through the window this time, so the button must also be reachable at its place on
    // screen. Exactly one report may come of it.
    platform::EventInjector(&row.window).tapView(row.cell->downloadBtn());
    testsupport::processEvents();
    ASSERT_EQ(taps.taps.size(), 1u);
    EXPECT_EQ(taps.taps[0].first, shown);
    EXPECT_EQ(taps.taps[0].second, unsigned(DownloadBtn::EventDownload));
}

} // namespace

} // namespace boughtbookrowstest
