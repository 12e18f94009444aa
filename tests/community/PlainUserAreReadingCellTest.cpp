// The everybody-reads row: which books get a button, what a tap tells the delegate, what reuse
// puts back, the book view's texts and drawn cover, where the reader's name sits, and the
// price of the cart's book view it builds on.

#include "src/community/people/PlainUserAreReadingCell.h"
#include "src/commerce/BookInCartView.h"
#include "src/community/people/UARBookView.h"
#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/RXUser.h"
#include "src/ui/BookCoverButton.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace plainuserarereadingcelltest {

namespace {

// Checks how a row of the everybody-reads list fills itself from a reader and a book, and how it
// reports a tap on its button. reader and book build small models, ShownCell puts a row into a
// window with a real size, and Taps records what the delegate is told. A test fills the row with
// updateUser and, where it reads frames, lays it out again afterwards. The last test needs neither
// row nor window and looks at BookInCartView alone.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

std::shared_ptr<RXUser> reader(const char* nickName) {
    auto user = std::make_shared<RXUser>();
    user->setNickName(text(nickName));
    return user;
}

// Texts follow from the id: book(3, ...) has the author "Author 3" and, when no title is given,
// the title "Book 3". Tests rely on these strings. No cover address is set.
std::shared_ptr<BookModel> book(qint64 id, qint32 format, const QString& title = {}) {
    auto made = std::make_shared<BookModel>();
    made->setBookID(id);
    made->setBookFormat(format);
    made->setTitle(title.isEmpty() ? QStringLiteral("Book %1").arg(id) : title);
    made->setAuthor(QStringLiteral("Author %1").arg(id));
    return made;
}

// Keeps one entry per call in the order of the calls, so a test can check both that a tap arrived
// and that it arrived once.
struct Taps : BoughtBookOneColCellDelegate {
    struct Tap {
        DownloadBtn* button;
        std::shared_ptr<BookModel> book;
        unsigned event;
    };
    std::vector<Tap> taps;
    void OnTabDownload(DownloadBtn* button, const std::shared_ptr<BookModel>& bookMolel,
                       unsigned event) override {
        taps.push_back({button, bookMolel, event});
    }
};

// A row in a window, laid out at a phone's width and the row height.
struct ShownCell {
    platform::Window window;
    PlainUserAreReadingCell* cell = new PlainUserAreReadingCell(
        platform::TableViewCell::CellStyle::Default, QStringLiteral("UserAreReadingCell"));
    ShownCell() {
        window.makeKeyAndVisible();
        // The width comes from the window and the height from the class, so the row has a valid
        // frame before its first layout, which runs without a book.
        cell->setFrame(
            QRectF(0, 0, window.bounds().width(), PlainUserAreReadingCell::CellHeight()));
        window.addSubview(cell);
        cell->layoutIfNeeded();
    }
};

} // namespace

TEST(PlainUserAreReadingCell, OnlyAStoreBookTheAppCannotOpenHasNoButton) {
    struct Case {
        const char* what;
        qint64 id;
        qint32 format;
        bool hidden;
    };
    // The button is hidden when the id is not 0 and the format is neither EPUB nor PDF. With id 0
    // the format does not matter: FormatNotSet hides the button for id 7 but not for id 0.
    const Case cases[] = {
        {"store EPUB", 7, BookModel::FormatEPUB, false},
        {"store PDF", 7, BookModel::FormatPDF, false},
        {"store book of another format", 7, BookModel::FormatNotSet, true},
        {"imported document", 0, BookModel::FormatNotSet, false},
    };
    ShownCell shown;
    for (const Case& c : cases) {
        // One row serves all the cases, so the imported document also has to bring back the button
        // that the case before it hid.
        shown.cell->updateUser(reader("小林"), book(c.id, c.format));
        EXPECT_EQ(shown.cell->btn()->isHidden(), c.hidden) << c.what;
    }
    // The next book shows its button again.
    shown.cell->updateUser(reader("小林"), book(8, BookModel::FormatEPUB));
    EXPECT_FALSE(shown.cell->btn()->isHidden());
    EXPECT_EQ(shown.cell->btn()->currentTitle(), text(DownloadBtn::kDownloadTitle));
    EXPECT_EQ(shown.cell->btn()->eventState(), unsigned(DownloadBtn::EventDownload));
}

TEST(PlainUserAreReadingCell, ATapTellsTheDelegateTheButtonTheBookAndTheEvent) {
    ShownCell shown;
    Taps taps;
    // The first send meets a row without a delegate, the second a row with a delegate but no book.
    // Neither may report anything.
    shown.cell->btn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    shown.cell->setDelegate(&taps);
    shown.cell->btn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_TRUE(taps.taps.empty()) << "a row without a book tells nobody";

    const std::shared_ptr<BookModel> shownBook = book(9, BookModel::FormatEPUB);
    shown.cell->updateUser(reader("阿青"), shownBook);
    // Set after updateUser, which leaves a store EPUB in the download state. A value other than
    // that one shows that the delegate gets the button's current state.
    shown.cell->btn()->setEventState(DownloadBtn::EventCancel);
    // Unlike the direct sends above, this goes through the window, so the button must also be
    // placed where a touch can reach it.
    platform::EventInjector(&shown.window).tapView(shown.cell->btn());
    testsupport::processEvents();
    ASSERT_EQ(taps.taps.size(), 1u);
    EXPECT_EQ(taps.taps[0].button, shown.cell->btn());
    EXPECT_EQ(taps.taps[0].book, shownBook);
    EXPECT_EQ(taps.taps[0].event, unsigned(DownloadBtn::EventCancel));
}

TEST(PlainUserAreReadingCell, ReuseEnablesTheButtonAndClearsTheLoanFlag) {
    ShownCell shown;
    // Both values are first moved away from what reuse should restore; otherwise the checks would
    // pass even if prepareForReuse did nothing.
    shown.cell->btn()->setEnabled(false);
    shown.cell->setBorrowed(true);
    shown.cell->prepareForReuse();
    EXPECT_TRUE(shown.cell->btn()->isEnabled());
    EXPECT_FALSE(shown.cell->borrowed());
}

TEST(PlainUserAreReadingCell, TheRowPlacesTheBookTheButtonAndTheReadersName) {
    ShownCell shown;
    shown.cell->updateUser(reader("书友老周"), book(3, BookModel::FormatEPUB, text("论语")));
    shown.cell->layoutIfNeeded();
    UARBookView* view = shown.cell->bookView();
    // The book view places its own labels, cover and name button, so it needs its own layout pass
    // before their frames are read.
    view->layoutIfNeeded();
    const qreal width = shown.cell->bounds().width();
    const qreal height = PlainUserAreReadingCell::CellHeight();
    EXPECT_DOUBLE_EQ(height, QEBConstants::bookHeightInList() + 32);
    // For a row 320 wide the book view is 320 - 32 - 44 = 244 wide and ends at 260. The 44 wide
    // button is centred at 282, so it ends at 304 and leaves 16 on the right, the same as on the
    // left.
    EXPECT_EQ(view->frame(), QRectF(16, 0, width - 32 - 44, height));
    EXPECT_EQ(shown.cell->btn()->frame().size(), QSizeF(44, 44));
    EXPECT_DOUBLE_EQ(shown.cell->btn()->frame().center().x(), view->frame().right() + 22);
    EXPECT_DOUBLE_EQ(shown.cell->btn()->frame().center().y(), height / 2);

    EXPECT_EQ(view->title()->text(), text("论语"));
    EXPECT_EQ(view->author()->text(), QStringLiteral("Author 3"));
    EXPECT_EQ(view->nameBtn()->currentTitle(), text("书友老周"));
    EXPECT_FALSE(view->cover()->imgView()->image().isNull()) << "a cover drawn from the title";
    EXPECT_TRUE(view->cover()->url().isEmpty());
    EXPECT_EQ(view->cover()->frame().left(), 0);
    const QRectF name = view->nameBtn()->frame();
    // Text as tall as the font size, centred at this height, ends half a cell interval above the
    // bottom of the cover.
    EXPECT_DOUBLE_EQ(name.center().y(), view->cover()->frame().bottom() -
                                            QEBConstants::cellInterval() / 2 -
                                            QEBConstants::labelFontSize() / 2);
    // The name button shares the width and the centre of the title, so both stand in one column
    // beside the cover.
    EXPECT_DOUBLE_EQ(name.width(), view->title()->frame().width());
    EXPECT_DOUBLE_EQ(name.center().x(), view->title()->frame().center().x());
}

TEST(BookInCartView, ShowsThePriceWhereTheAuthorWas) {
    // A price is shown with two decimals, so 12.5 becomes 12.50, while 0 gives a word and no
    // number.
    const std::pair<float, const char*> cases[] = {{12.5f, "12.50 Kora币"}, {0.0f, "免费"}};
    for (const auto& [price, shownText] : cases) {
        BookInCartView view(QRectF(0, 0, 320, 112));
        const std::shared_ptr<BookModel> priced = book(4, BookModel::FormatEPUB);
        priced->setQvPrice(price);
        view.setBook(priced);
        // The book does have an author, "Author 4", so an empty label shows that this view clears
        // it.
        EXPECT_TRUE(view.author()->text().isEmpty());
        EXPECT_EQ(view.recommendation()->text(), text(shownText)) << shownText;
    }
}

} // namespace plainuserarereadingcelltest
