// Screenshot entry of the store's tag, cover-strip and special-collection cells and of the
// special-price countdown, counting and ended. The pictures are drawn here and loaded from
// files, as the cells load any picture. In both editions ("-enterprise": theme blue).

#include "data/BookModel.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "store/BSBasicModule.h"
#include "store/BSBookSet.h"
#include "store/BSBooksInfo.h"
#include "store/BSFatTagCell.h"
#include "store/BSScrollBookCoverCell.h"
#include "store/BSSpecialCollectionCell.h"
#include "store/BSTag.h"
#include "store/BSTagCell.h"
#include "store/RXTimeLabelView.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "ui/ListCellStyle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QPainter>

namespace storestripcellsentry {

namespace {

using namespace platform;

// Long enough for the pictures of one sheet to come from disk.
constexpr int kPictureWaitMs = 3000;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Pictures drawn for the sheet: a colour field with one character on it.
class Pictures {
public:
    // Fills an image, centres `mark` on it in white, saves it as a PNG in the temporary directory
    // and returns the file's URL for a model to carry. The file is named after `name`, so a
    // repeated name would overwrite the earlier picture; callers keep names apart with "tag-1",
    // "cover-0" or the collection's own name.
    QString draw(const QString& name, const QSize& size, const QColor& colour,
                 const QString& mark) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        QPainter painter(&image);
        painter.setPen(Qt::white);
        // The mark scales with the picture: 32 for a tag of height 96, 40 for a collection picture
        // of height 120.
        QFont font = systemFont(size.height() / 3.0);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, mark);
        painter.end();
        const QString path = dir_.filePath(name + QStringLiteral(".png"));
        image.save(path);
        return QUrl::fromLocalFile(path).toString();
    }

private:
    // Deletes the directory and its pictures when destroyed, so the object must outlive the
    // loading of every URL it handed out.
    QTemporaryDir dir_;
};

// Waits until every picture view under `root` shows a picture, or the wait runs out.
void waitForPictures(View& root) {
    const QDeadlineTimer deadline(kPictureWaitMs);
    // Walks the view tree with an explicit stack and stops at the first picture still missing. The
    // walk also goes into the subviews of hidden views, since only the picture view itself is
    // asked whether it is hidden.
    const auto missing = [&root] {
        std::vector<View*> pending{&root};
        while (!pending.empty()) {
            View* view = pending.back();
            pending.pop_back();
            // Picture views 30 wide or less are not waited for. A view without a size yet falls
            // under this too, so the tree has to be laid out before the wait starts.
            if (auto* picture = qobject_cast<ImageView*>(view); picture && !picture->isHidden() &&
                                                                picture->image().isNull() &&
                                                                picture->bounds().width() > 30) {
                return true;
            }
            for (View* sub : view->subviews()) {
                pending.push_back(sub);
            }
        }
        return false;
    };
    // Returns at once if nothing is missing. Running out of time is not reported: the caller then
    // draws the sheet with the pictures that did arrive.
    while (missing() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Builds one tag whose picture shows the first character of its name, "历" for "历史哲学". The id also
// names the picture file, so each tag of a sheet needs its own.
std::shared_ptr<BSTag> tag(Pictures& pictures, qint64 id, const char* name, const QColor& colour) {
    auto made = std::make_shared<BSTag>();
    made->setSid(id);
    made->setTagName(text(name));
    made->setImgUri(
        pictures.draw(QStringLiteral("tag-%1").arg(id), QSize(96, 96), colour, text(name).left(1)));
    return made;
}

// Builds the chain the cover strip reads from: a module of the special-price type, holding a book
// set, holding the set's info and six books.
std::shared_ptr<BSBasicModule> specialPrices(Pictures& pictures) {
    const char* titles[] = {"论语", "道德经", "孙子兵法", "庄子", "诗经", "楚辞"};
    const QColor colours[] = {QColor(120, 84, 60), QColor(60, 96, 120),  QColor(130, 50, 50),
                              QColor(70, 110, 70), QColor(110, 90, 140), QColor(150, 110, 50)};
    QList<std::shared_ptr<BookModel>> books;
    // Titles and colours are read by the same index and the bound is written out, so another book
    // means changing both arrays and the 6. The third book, at 2, gets id 3, price 34 and special
    // price 11.9.
    for (int at = 0; at < 6; ++at) {
        auto book = std::make_shared<BookModel>();
        book->setBookID(at + 1);
        book->setTitle(text(titles[at]));
        book->setPrice(30 + 2 * at);
        book->setQvPrice(9.9f + at);
        book->setCoverURL(pictures.draw(QStringLiteral("cover-%1").arg(at), QSize(204, 272),
                                        colours[at], text(titles[at]).left(1)));
        books.append(book);
    }
    auto info = std::make_shared<BSBooksInfo>();
    info->setName(text("限时特价"));
    auto set = std::make_shared<BSBookSet>();
    set->setBooksInfo(info);
    set->setBooks(books);
    auto module = std::make_shared<BSBasicModule>();
    module->setModuleType(BSBasicModule::kTypeSpecialPrices);
    module->setBookset(set);
    return module;
}

// Builds a book set with only its info filled, no books. The name doubles as the picture's file
// name, so two collections on one sheet need different names.
std::shared_ptr<BSBookSet> collection(Pictures& pictures, const char* name, const char* note,
                                      const QColor& colour) {
    auto info = std::make_shared<BSBooksInfo>();
    info->setName(text(name));
    info->setNote(text(note));
    info->setImgUri(pictures.draw(text(name), QSize(120, 120), colour, text(name).left(1)));
    auto set = std::make_shared<BSBookSet>();
    set->setBooksInfo(info);
    return set;
}

// Stacks the captioned rows from top to bottom, lays the window out, waits for the pictures and
// takes the snapshot. `pictures` is declared before `window` and so destroyed after it, which
// keeps the files on disk as long as the views.
QImage stripCells() {
    screenshot::StillFrame still;
    Pictures pictures;
    Window window;
    window.setBackgroundColor(ListCellStyle::pageGrey());
    window.makeKeyAndVisible();
    const double width = window.bounds().width();
    const bool pad = ListCellStyle::isPad();
    // Top of the next free row. `caption` and `band` both place at it and move it down, so the
    // order of their calls is the order on the sheet.
    double y = 24;
    const auto caption = [&](const char* name) {
        auto* label = new Label(QRectF(16, y, width - 32, 14));
        label->setFont(systemFont(10));
        label->setTextColor(ListCellStyle::lightGrey());
        label->setText(QString::fromLatin1(name));
        window.addSubview(label);
        y += 18;
    };
    // Adds a full-width row and returns it as the parent for cells. Cells are therefore framed
    // relative to the row, not to the window.
    const auto band = [&](double height) {
        auto* row = new View(QRectF(0, y, width, height));
        row->setBackgroundColor(ListCellStyle::rowGrey());
        window.addSubview(row);
        y += height;
        return row;
    };

    // A row of four tags as the pages lay them out: on a tablet the outer two are the wide
    // ones and the first keeps its picture towards the inside.
    caption("BSTagCell, BSFatTagCell");
    const EdgeInsets insets = BSTagCell::edgeInsets();
    const QSizeF tagSize = BSTagCell::itemSizeInsize(QSizeF());
    View* tags = band(tagSize.height() + insets.top + insets.bottom);
    const char* names[] = {"小说", "历史哲学", "诗词", "儿童文学与童话"};
    const QColor colours[] = {QColor(217, 65, 78), QColor(70, 120, 170), QColor(90, 150, 90),
                              QColor(200, 140, 40)};
    // Shares the width left over by four cells among the three gaps between them; on a tablet the
    // extra width of the two wide cells comes off first. With a width of 375, insets of 15 and
    // tags 75 wide, the gap is (375 - 30 - 300) / 3 = 15.
    const double gap =
        (width - insets.left - insets.right - 4 * tagSize.width() -
         (pad ? 2 * (BSFatTagCell::itemSizeInsize(QSizeF()).width() - tagSize.width()) : 0)) /
        3;
    double x = insets.left;
    for (int at = 0; at < 4; ++at) {
        const bool fat = pad && (at == 0 || at == 3);
        BSTagCell* cell = fat ? new BSFatTagCell() : new BSTagCell();
        const QSizeF size = fat ? BSFatTagCell::itemSizeInsize(QSizeF()) : tagSize;
        cell->setFrame(QRectF(QPointF(x, insets.top), size));
        cell->setObj(
            std::static_pointer_cast<BSBasicObject>(tag(pictures, at + 1, names[at], colours[at])));
        cell->setRightAlignment(pad && at == 0);
        tags->addSubview(cell);
        // Advances by this cell's own width, as wide and plain cells mix. In the example above the
        // cells start at 15, 105, 195 and 285, and the last ends at 360, exactly the right inset
        // from the edge.
        x += size.width() + gap;
    }

    caption("BSScrollBookCoverCell");
    const QSizeF stripSize = BSScrollBookCoverCell::itemSizeInsize(QSizeF(width, 0));
    auto* strip = new BSScrollBookCoverCell();
    strip->setFrame(QRectF(QPointF(0, 0), stripSize));
    band(stripSize.height())->addSubview(strip);
    strip->setModule(specialPrices(pictures));

    caption("BSSpecialCollectionCell");
    const auto sets = {collection(pictures, "唐诗三百首", "历代传诵的名篇", QColor(150, 80, 60)),
                       collection(pictures, "四大名著", "古典小说的高峰", QColor(60, 110, 150))};
    const QSizeF rowSize = BSSpecialCollectionCell::itemSizeInsize(QSizeF(width, 0));
    int row = 0;
    for (const auto& set : sets) {
        auto* cell = new BSSpecialCollectionCell();
        cell->setFrame(QRectF(QPointF(0, 0), rowSize));
        cell->updateViewWithBSBookSet(set);
        // `row` is raised before the comparison, so of two sets the first gets 1 < 2 and a line,
        // the last 2 < 2 and none.
        cell->setDrawUnderLine(++row < int(sets.size()));
        band(rowSize.height())->addSubview(cell);
    }

    caption("RXTimeLabelView: counting, ended");
    for (const bool ended : {false, true}) {
        View* line = band(32);
        auto* countdown = new RXTimeLabelView(QRectF(16, 4, 120, 24));
        countdown->setBackgroundColor(Qt::transparent);
        countdown->stopLabel()->setText(text("本轮特价已结束"));
        countdown->setTime(ended ? 1 : 3725);
        // The ended state is forced by stopping the countdown here, so the sheet does not have to
        // wait for it to run down.
        if (ended) {
            countdown->stopCountDown();
        }
        line->addSubview(countdown);
    }

    // Layout comes first because the wait skips picture views that have no width yet.
    window.layoutIfNeeded();
    waitForPictures(window);
    return screenshot::snapshot(window);
}

// The flag exists for its initialiser, which registers the entry during static initialisation.
const bool kStoreStripCellsRegistered = screenshot::addInBothEditions({
    {"store-cells-strip",
     "The store's tag cells, special-price cover strip, special collection rows and the "
     "countdown, counting and ended",
     stripCells},
});

} // namespace

} // namespace storestripcellsentry
