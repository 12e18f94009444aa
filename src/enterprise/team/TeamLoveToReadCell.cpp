/*
 * Draws a ring chart with a legend and a row of covers from one request's reply. reLoadData sends
 * the request and its answer goes to resetData, which compares the categories with the ring's
 * items and rebuilds ring and legend only when they differ. The ring's item list doubles as the
 * card's state: while it is empty getHeight gives 0, and once it is filled the covers are set and
 * the delegate is told. filledSlots_ carries the number of legend slots in use from resetData to
 * needHiddenSubViews, so it has to be set between emptying the ring and showing the legend.
 */
#include "src/enterprise/team/TeamLoveToReadCell.h"

#include "src/data/BookModel.h"
#include "src/data/ServerValue.h"
#include "src/enterprise/team/BSTeamReadBookCoverCell.h"
#include "src/enterprise/team/TeamPageOpener.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/store/BSBookSetTitleCell.h"
#include "src/store/StoreMetrics.h"
#include "src/ui/QVPieChartDataItem.h"
#include "src/util/PrintfFormat.h"

#include "platform/components/ProgressHud.h"
#include "platform/views/FlowLayout.h"

#include <algorithm>

namespace {

// The sample book's cover on the store's image host, small and large.
constexpr char kLoveSampleCoverPath[] = "/catalogue/cover?id=30221713&scale=2";
constexpr char kLoveSampleLargeCoverPath[] = "/catalogue/cover?id=30221713";

const QColor kLoveTitleColor(51, 51, 51);
const QColor kLovePercentageColor(165, 165, 165);
constexpr double kLoveTitleTop = 7;
// Puts the lower block as far from the ring's bottom as the upper one is from its top: 75 + 13
// (title) + 16 (gap) + 10 (square) = 114, which is 7 short of 121.
constexpr double kLoveLowerTitleTop = 75; // 121 - 7 - 10 - 16 - 13
constexpr double kLoveTitleHeight = 13;
constexpr double kLovePieceGap = 16;
constexpr double kLovePiece = 10;
const QSizeF kLovePercentage(40, 10);

// The label comes back without a parent or a frame; the constructor adds it to the content view
// and layoutSubviews places it.
platform::Label* loveLabel(double fontSize, const QColor& color, bool right) {
    auto* label = new platform::Label();
    label->setBackgroundColor(Qt::transparent);
    label->setFont(platform::systemFont(fontSize));
    label->setTextColor(color);
    label->setTextAlignment(right ? platform::TextAlignment::Right : platform::TextAlignment::Left);
    return label;
}

double loveMargin() {
    return storemetrics::byIdiom(16, 24);
}

} // namespace

// The index is the category's place in the reply. The ring segment and the legend square both take
// their colour from here, which is what ties them together.
const std::array<QColor, TeamLoveToReadCell::kLegendSlots>& TeamLoveToReadCell::colorArr() {
    static const std::array<QColor, kLegendSlots> colours{
        QColor(230, 131, 178), QColor(125, 149, 237), QColor(74, 184, 235), QColor(96, 200, 219)};
    return colours;
}

TeamLoveToReadCell::TeamLoveToReadCell(CellStyle style, const QString& reuseIdentifier)
    : TeamReadBookBaseCell(style, reuseIdentifier) {
    // The row has no height while the ring is empty, but the subviews keep their frames. Without
    // clipping they would draw over the neighbouring cards.
    setClipsToBounds(true);
    platform::View* content = contentView();

    auto* ring = new QVPieChart(QRectF(0, kRingTop, kRingSize, kRingSize));
    ring->setBackgroundColor(Qt::transparent);
    content->addSubview(ring);
    ringView_ = ring;

    for (int slot = 0; slot < kLegendSlots; ++slot) {
        // Slots 0 and 3 stand right of the ring, their texts aligned to the right.
        const bool right = slot == 0 || slot == 3;
        LegendSlot& legend = legend_.at(std::size_t(slot));
        legend.title = loveLabel(13, kLoveTitleColor, right);
        legend.percentage = loveLabel(10, kLovePercentageColor, right);
        auto* piece = new platform::View(QRectF(0, 0, kLovePiece, kLovePiece));
        piece->setBackgroundColor(colorArr().at(std::size_t(slot)));
        legend.colorPiece = piece;
        for (platform::View* part : {static_cast<platform::View*>(legend.title), piece,
                                     static_cast<platform::View*>(legend.percentage)}) {
            content->addSubview(part);
        }
    }

    auto* layout = new platform::FlowLayout();
    layout->setScrollDirection(platform::FlowLayout::ScrollDirection::Horizontal);
    auto* covers = new platform::CollectionView(QRectF(), layout);
    covers->setBackgroundColor(Qt::transparent);
    covers->setShowsHorizontalScrollIndicator(false);
    covers->setShowsVerticalScrollIndicator(false);
    covers->registerCellClass<BSTeamReadBookCoverCell>(
        QString::fromLatin1(BSTeamReadBookCoverCell::kReuseIdentifier));
    covers->setDataSource(this);
    covers->setDelegate(this);
    content->addSubview(covers);
    collectionView_ = covers;

    // Has to come after the ring and the legend are made, since it uses both. Called from a
    // constructor, the virtual function resolves to this class's version.
    needHiddenSubViews(true);
}

TeamLoveToReadCell::~TeamLoveToReadCell() {
    // The answer of a card that is gone is not waited for.
    if (task_ != 0) {
        platform::HttpClient::shared().cancel(task_);
    }
}

void TeamLoveToReadCell::reLoadData() {
    if (task_ != 0) {
        platform::HttpClient::shared().cancel(task_);
    }
    // The callbacks may run after the card is destroyed; the QPointer then reads null and they do
    // nothing.
    QPointer<TeamLoveToReadCell> weak(this);
    task_ = ZODOdevAPIClient::defaultClient().POST(
        QString::fromLatin1(kFunctionId), ServerAddresses::cardService(), QVariant(),
        [weak](const QVariant& reply) {
            if (weak) {
                // Cleared before the reply is drawn, so isLoading is already false when resetData
                // tells the delegate.
                weak->task_ = 0;
                weak->resetData(reply.toMap());
            }
        },
        [weak](const NetError& error, const QVariant&) {
            if (!weak) {
                return;
            }
            weak->task_ = 0;
            // A server's refusal shows nothing; a transport failure says what went wrong.
            if (!error.isQVEAPIError()) {
                platform::ProgressHud::showErrorWithStatus(error.localizedDescription);
            }
        });
}

// A value that is not a list gives no categories, and entries that are not dictionaries are
// dropped. Indexes count the kept entries only: of a dictionary, a text and a dictionary, the last
// one becomes category 1 and takes the second colour and slot.
QVariantList TeamLoveToReadCell::categoriesOf(const QVariant& list) {
    QVariantList categories;
    if (list.typeId() != QMetaType::QVariantList) {
        return categories;
    }
    for (const QVariant& entry : list.toList()) {
        if (entry.typeId() == QMetaType::QVariantMap) {
            categories.append(entry);
        }
    }
    return categories;
}

// Shrinks the shares so that shares and gaps together still make 100. With a gap of 1 and four
// categories the factor is (100 - 4) / 100 = 0.96, so a share of 50 is drawn as 48. A single
// category has no gap and keeps its full share.
double TeamLoveToReadCell::scaleFactor(qsizetype count) const {
    return count >= 2 ? (100 - double(count) * ringView_->blankPercentage()) / 100 : 1.0;
}

// A reply with a code other than 0 leaves the card as it was and does not tell the delegate. A
// good reply without categories empties a filled ring, which brings the height back to 0.
void TeamLoveToReadCell::resetData(const QVariantMap& reply) {
    if (ServerValue::toInt64(ServerValue::at(reply, QString::fromLatin1(kCodeKey))) != 0) {
        return;
    }
    const QVariantList categories =
        categoriesOf(ServerValue::at(reply, QString::fromLatin1(kScaleListKey)));
    const qsizetype n = categories.size();
    // When this gives true it has already emptied the ring and hidden the legend, so the loop
    // below starts from a blank card and no slot of an earlier reply is left showing.
    if (checkIsDataArrChangedWithArray(categories)) {
        const double factor = scaleFactor(n);
        const double blank = ringView_->blankPercentage();
        std::vector<std::shared_ptr<QVPieChartDataItem>> items;
        // The last category first, each followed by its gap.
        for (qsizetype i = n - 1; i >= 0; --i) {
            const QVariantMap category = categories.at(i).toMap();
            // From the fifth category on the segment is transparent: it still takes up its share
            // of the ring, but has neither a colour nor a legend slot.
            const QColor colour =
                i < kLegendSlots ? colorArr().at(std::size_t(i)) : QColor(Qt::transparent);
            setLableDataWithDic(category, int(i));
            items.push_back(QVPieChartDataItem::dataItemWithValue(
                factor * ServerValue::toFloat(
                             ServerValue::at(category, QString::fromLatin1(kPercentKey))),
                colour,
                ServerValue::toText(
                    ServerValue::at(category, QString::fromLatin1(kCategoryNameKey)))));
            if (n >= 2) {
                items.push_back(QVPieChartDataItem::dataItemWithValue(blank, Qt::transparent));
            }
        }
        ringView_->setDataArr(std::move(items));
        // Set after the check above has reset it to 0 and before needHiddenSubViews(false) below
        // reads it. Six categories fill 4 slots, two fill 2.
        filledSlots_ = int(std::min<qsizetype>(n, kLegendSlots));
        const qint64 total =
            ServerValue::toInt64(ServerValue::at(reply, QString::fromLatin1(kTotalBookKey)));
        ringView_->setTitle(QString::fromUtf8(kRingTitle),
                            PrintfFormat::format(kTotalBookFormat, {total}));
        ringView_->strokeChart();
    }
    // Also runs when the reply matched the ring, and shows the same slots again. With an empty
    // ring the legend stays hidden and the books are left alone.
    if (!ringView_->dataArr().empty()) {
        needHiddenSubViews(false);
        books_ = sampleBooks();
    }
    collectionView_->reloadData();
    setNeedsLayout();
    // Comes last because the table may ask for getHeight in response, and that depends on the
    // ring's items set above.
    refreshDelegate();
}

// More than a query: on a difference it empties the ring, so a caller that gets true has to fill
// it again. The list is compared by number of items, then by name and scaled share.
bool TeamLoveToReadCell::checkIsDataArrChangedWithArray(const QVariantList& list) {
    const QVariantList categories = categoriesOf(list);
    const qsizetype n = categories.size();
    const auto& items = ringView_->dataArr();
    const std::size_t wanted = std::size_t(n >= 2 ? 2 * n : n);
    // Comparing the sizes first also keeps the indexes below in range, since the loop does not run
    // when they differ. Three categories need 6 items, and the highest index read is 4.
    bool changed = items.size() != wanted;
    const double factor = scaleFactor(n);
    for (qsizetype i = 0; i < n && !changed; ++i) {
        // The ring holds the last category first, each with a gap after it.
        const std::size_t at = std::size_t(n >= 2 ? 2 * (n - 1 - i) : 0);
        const QVariantMap category = categories.at(i).toMap();
        const QString name =
            ServerValue::toText(ServerValue::at(category, QString::fromLatin1(kCategoryNameKey)));
        // The ring holds shares already scaled by the factor, so the reply's percentage has to be
        // scaled the same way before the two are compared.
        const double value =
            factor *
            ServerValue::toFloat(ServerValue::at(category, QString::fromLatin1(kPercentKey)));
        changed = !items.at(at) || items.at(at)->textDescription() != name ||
                  items.at(at)->value() != value;
    }
    if (changed) {
        needHiddenSubViews(true);
    }
    return changed;
}

// Unhides the slot as it fills it. Indexes from 4 up do occur, because resetData calls this for
// each category, and they are ignored.
void TeamLoveToReadCell::setLableDataWithDic(const QVariantMap& category, int index) {
    if (index < 0 || index >= kLegendSlots) {
        return;
    }
    const LegendSlot& slot = legend_.at(std::size_t(index));
    for (platform::View* part :
         {static_cast<platform::View*>(slot.title), static_cast<platform::View*>(slot.colorPiece),
          static_cast<platform::View*>(slot.percentage)}) {
        part->setHidden(false);
    }
    slot.title->setText(
        ServerValue::toText(ServerValue::at(category, QString::fromLatin1(kCategoryNameKey))));
    // The legend shows the percentage as the reply gives it, not the share scaled down for the
    // gaps. The format rounds to a whole number, so 45.6 reads 46%.
    const double percent =
        ServerValue::toFloat(ServerValue::at(category, QString::fromLatin1(kPercentKey)));
    slot.percentage->setText(PrintfFormat::format(kPercentageFormat, {percent}));
}

// Hiding discards the ring's items, so passing false later does not bring them back; it only shows
// as many slots as filledSlots_ says. The ring view and the covers are not hidden themselves: the
// height of 0 and the clipping take them out of sight.
void TeamLoveToReadCell::needHiddenSubViews(bool hidden) {
    if (hidden) {
        ringView_->setDataArr({});
        filledSlots_ = 0;
    }
    showLegendSlots(hidden ? 0 : filledSlots_);
}

// With 2 filled, slots 0 and 1 are shown and 2 and 3 hidden; 0 hides the whole legend.
void TeamLoveToReadCell::showLegendSlots(int filled) {
    // A slot without a category stays hidden rather than showing a colour beside no name.
    for (int slot = 0; slot < kLegendSlots; ++slot) {
        const LegendSlot& legend = legend_.at(std::size_t(slot));
        for (platform::View* part : {static_cast<platform::View*>(legend.title),
                                     static_cast<platform::View*>(legend.colorPiece),
                                     static_cast<platform::View*>(legend.percentage)}) {
            part->setHidden(slot >= filled);
        }
    }
}

QList<std::shared_ptr<BookModel>> TeamLoveToReadCell::sampleBooks() {
    QList<std::shared_ptr<BookModel>> books;
    for (int i = 0; i < kSampleBookCount; ++i) {
        auto book = std::make_shared<BookModel>();
        book->setTitle(QString::fromUtf8(kSampleBookTitle));
        book->setBookID(kSampleBookId);
        book->setIsEBook(true);
        book->setAuthor(QString::fromUtf8(kSampleBookAuthor));
        book->setCoverURL(ServerAddresses::root() + QString::fromLatin1(kLoveSampleCoverPath));
        book->setLargeCoverURL(ServerAddresses::root() +
                               QString::fromLatin1(kLoveSampleLargeCoverPath));
        books.append(book);
    }
    return books;
}

// The part above the covers is 32 + 121 + 24 = 177 points. The sum has to match layoutSubviews,
// which starts the covers at the same 177 and gives them the same height; otherwise the row would
// cut them off or leave a gap.
double TeamLoveToReadCell::getHeight() const {
    if (ringView_->dataArr().empty()) {
        return 0;
    }
    return kRingTop + kRingSize + kRingCoversGap +
           BSTeamReadBookCoverCell::itemSizeInsize(QSizeF()).height();
}

// For a width of 375 and a margin of 16 the ring runs from 127 to 248. Titles on the left then run
// from 16 to 111 and those on the right from 264 to 359, each 95 wide. Upper titles start at 32 +
// 7 = 39, lower ones at 32 + 75 = 107.
void TeamLoveToReadCell::layoutSubviews() {
    TeamReadBookBaseCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double g = loveMargin();
    const QRectF ring((width - kRingSize) / 2, kRingTop, kRingSize, kRingSize);
    ringView_->setFrame(ring);

    // Each slot's title runs between the cell's edge and the ring; the square and the
    // percentage sit under it at the outer edge.
    for (int slot = 0; slot < kLegendSlots; ++slot) {
        const bool right = slot == 0 || slot == 3;
        const bool lower = slot >= 2;
        const LegendSlot& legend = legend_.at(std::size_t(slot));
        const double top = ring.top() + (lower ? kLoveLowerTitleTop : kLoveTitleTop);
        const double left = right ? ring.right() + g : g;
        const double titleRight = right ? width - g : ring.left() - g;
        // A cell that has no width yet, or is narrower than the ring and its margins, would give a
        // negative title width; it is held at 0.
        const QRectF title(left, top, std::max(0.0, titleRight - left), kLoveTitleHeight);
        legend.title->setFrame(title);
        const double pieceTop = title.bottom() + kLovePieceGap;
        // The right side mirrors the left. In the example above the right square starts at 359 -
        // 10 = 349 and its percentage at 349 - 16 - 40 = 293; on the left they start at 16 and 42.
        const QRectF piece(right ? title.right() - kLovePiece : title.left(), pieceTop, kLovePiece,
                           kLovePiece);
        legend.colorPiece->setFrame(piece);
        legend.percentage->setFrame(
            QRectF(QPointF(right ? piece.left() - g - kLovePercentage.width() : piece.right() + g,
                           pieceTop),
                   kLovePercentage));
    }

    const double coverHeight = BSTeamReadBookCoverCell::itemSizeInsize(QSizeF()).height();
    collectionView_->setFrame(QRectF(0, ring.bottom() + kRingCoversGap, width, coverHeight));
}

// ---- The cover row ----

int TeamLoveToReadCell::numberOfItems(platform::CollectionView*, int) {
    // 0 until a reply with at least one category has filled the books.
    return int(books_.size());
}

platform::CollectionViewCell*
TeamLoveToReadCell::cellForItem(platform::CollectionView* collectionView,
                                const platform::IndexPath& indexPath) {
    // Relies on the constructor having registered the cell class under this same identifier; the
    // cast gives nullptr for a cell of another type.
    auto* cell = qobject_cast<BSTeamReadBookCoverCell*>(collectionView->dequeueReusableCell(
        QString::fromLatin1(BSTeamReadBookCoverCell::kReuseIdentifier), indexPath));
    if (cell && indexPath.item() < books_.size()) {
        cell->setBook(books_.at(indexPath.item()));
    }
    return cell;
}

std::optional<QSizeF> TeamLoveToReadCell::sizeForItem(platform::CollectionView* collectionView,
                                                      platform::CollectionViewLayout*,
                                                      const platform::IndexPath&) {
    // Sized from the collection view's bounds, so the covers follow the frame that layoutSubviews
    // sets.
    return BSTeamReadBookCoverCell::itemSizeInsize(collectionView->bounds().size());
}

std::optional<platform::EdgeInsets>
TeamLoveToReadCell::insetForSection(platform::CollectionView*, platform::CollectionViewLayout*,
                                    int) {
    // The same margin as the legend uses, so the covers line up with its outer edge.
    const double g = loveMargin();
    return platform::EdgeInsets{0, g, 0, g};
}

std::optional<qreal>
TeamLoveToReadCell::minimumLineSpacingForSection(platform::CollectionView*,
                                                 platform::CollectionViewLayout*, int) {
    // Along a horizontal row the gap between neighbouring covers is the line spacing.
    return BSBookSetTitleCell::minimumInteritemSpacing() / 2;
}

std::optional<qreal>
TeamLoveToReadCell::minimumInteritemSpacingForSection(platform::CollectionView*,
                                                      platform::CollectionViewLayout*, int) {
    // In a horizontal flow this is the gap between covers stacked in one column. The row is one
    // cover high, so the line spacing above is what sets the covers apart.
    return BSBookSetTitleCell::minimumInteritemSpacing() / 2;
}

void TeamLoveToReadCell::didSelectItem(platform::CollectionView*,
                                       const platform::IndexPath& indexPath) {
    const int item = indexPath.item();
    // Guards against an index outside the current books and against a null entry; such a tap opens
    // nothing.
    if (item >= 0 && item < books_.size() && books_.at(item)) {
        TeamPageOpener::showBookDetail(books_.at(item)->bookID());
    }
}
