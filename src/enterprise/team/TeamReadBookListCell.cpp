/*
 * Fetches the column, splits the reply into the few rows shown and the full list behind the
 * button, and acts as data source and delegate of its own inner table. The path runs from
 * reLoadData through fetchContentComplete to showColumn, which fills dataArr_, allDataArr_ and
 * isHasMoreData_ and then asks the owner to measure the row again. Height, layout and row
 * callbacks all read that state, so it has to be complete before the refresh.
 */
#include "src/enterprise/team/TeamReadBookListCell.h"

#include "src/enterprise/team/BSReadingBookListTableCell.h"
#include "src/enterprise/team/TeamLookMoreButton.h"
#include "src/enterprise/team/TeamPageOpener.h"
#include "src/enterprise/team/ToB_LMoreRecommendBooksVC.h"
#include "src/net/ZODOdevAPIClient.h"

#include "platform/views/Label.h"

namespace {

constexpr double kColumnTableGap = 20;
constexpr double kColumnBottom = 24;

} // namespace

TeamReadBookListCell::TeamReadBookListCell(CellStyle style, const QString& reuseIdentifier)
    : TeamReadBookBaseCell(style, reuseIdentifier) {
    // Layout gives the inner table room for three rows whatever the count, so with fewer books its
    // frame reaches past the row's height; clipping keeps it inside the card.
    setClipsToBounds(true);
    platform::View* content = contentView();
    content->setClipsToBounds(true);

    auto* title = new TeamReadTimeTitleView();
    title->setBackgroundColor(Qt::transparent);
    content->addSubview(title);
    mainTitleView_ = title;

    auto* table = new platform::TableView(QRectF(), platform::TableView::Style::Plain);
    table->setBackgroundColor(Qt::transparent);
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    // The inner table sits in a row of the page's table and getHeight makes room for every row it
    // has, so it needs no scrolling of its own.
    table->setScrollEnabled(false);
    table->registerCellClass<BSReadingBookListTableCell>(
        QString::fromLatin1(BSReadingBookListTableCell::kReuseIdentifier));
    table->setDataSource(this);
    table->setDelegate(this);
    content->addSubview(table);
    tableView_ = table;

    platform::Button* more = TeamLookMoreButton::make();
    more->addTarget(this, &TeamReadBookListCell::lookMoreBtn, platform::Control::TouchUpInside);
    more->setHidden(true);
    content->addSubview(more);
    lookMoreBtn_ = more;

    // The title stays hidden until showColumn has books, in step with the height of 0 that
    // getHeight reports meanwhile.
    needHiddenSubViews(true);
}

TeamReadBookListCell::~TeamReadBookListCell() {
    cancelTask();
}

void TeamReadBookListCell::cancelTask() {
    if (task_ != 0) {
        platform::HttpClient::shared().cancel(task_);
        task_ = 0;
    }
}

void TeamReadBookListCell::reLoadData() {
    // The reply can arrive after the card is gone, so the callback holds a QPointer and does
    // nothing once that is null.
    QPointer<TeamReadBookListCell> weak(this);
    fetchContentComplete([weak](qint64 code, const QVariant& reply) {
        if (weak) {
            weak->showColumn(code, reply);
        }
    });
}

void TeamReadBookListCell::fetchContentComplete(Completion completion) {
    // task_ holds a single request id, so the earlier request is cancelled before its id is
    // overwritten.
    cancelTask();
    QPointer<TeamReadBookListCell> weak(this);
    task_ = ZODOdevAPIClient::defaultClient().GET(
        QString::fromLatin1(kFunctionId), QVariant(),
        [weak, completion](const QVariant& reply) {
            if (weak) {
                // Cleared before the completion runs, so isLoading() is already false there and a
                // completion that starts a new request keeps the new id.
                weak->task_ = 0;
            }
            if (completion) {
                completion(0, reply);
            }
        },
        [weak, completion](const NetError& error, const QVariant& reply) {
            if (weak) {
                weak->task_ = 0;
            }
            if (completion) {
                // A failure never reads as success, whatever code it carries.
                completion(error.code != 0 ? error.code : ZODOdevAPIClient::kMalformedCode, reply);
            }
        });
}

void TeamReadBookListCell::showColumn(qint64 code, const QVariant& reply) {
    // A failure or a reply that is no dictionary leaves the card as it was: a first load stays at
    // height 0, and a later one keeps its rows.
    if (code != 0 || reply.typeId() != QMetaType::QVariantMap) {
        return;
    }
    const QVariantMap column = reply.toMap();
    const TeamReadBookModel::Books books =
        TeamReadBookModel::initWithArray(column.value(QString::fromLatin1(kBookListKey)));
    if (!books.isEmpty()) {
        dataArr_.clear();
        // The whole column is this reply's: a second answer replaces it rather than doubling
        // the books the full list shows.
        allDataArr_ = books;
    }
    // With 5 books, dataArr_ takes the first 3, allDataArr_ keeps all 5 and the button appears;
    // with exactly 3 the button stays hidden.
    isHasMoreData_ = books.size() > kShownBooks;
    dataArr_.append(books.mid(0, kShownBooks));
    lookMoreBtn_->setHidden(!isHasMoreData_);

    const QVariant name = column.value(QString::fromLatin1(kColumnNameKey));
    mainTitleView_->setTitleLabText(name.typeId() == QMetaType::QString
                                        ? name.toString()
                                        : QString::fromUtf8(kDefaultColumnName));
    needHiddenSubViews(dataArr_.isEmpty());
    tableView_->reloadData();
    setNeedsLayout();
    // Comes last because the owner answers by asking getHeight, which reads the rows and the flag
    // set above.
    refreshDelegate();
}

double TeamReadBookListCell::getHeight() const {
    if (dataArr_.isEmpty()) {
        return 0;
    }
    // For 3 rows out of 5 books this is the title's height and top gap, 20, three cell heights,
    // the button's height and 24. The gaps and row heights must match those in layoutSubviews, or
    // the card is cut off or leaves a blank strip.
    return TeamReadTimeTitleView::teamReadTimeTitleViewHeight() +
           TeamReadTimeTitleView::kTopInCell + kColumnTableGap +
           double(dataArr_.size()) * BSReadingBookListTableCell::cellHeight() +
           (isHasMoreData_ ? TeamLookMoreButton::kSize.height() : 0) + kColumnBottom;
}

void TeamReadBookListCell::needHiddenSubViews(bool hidden) {
    // Only the title's subviews are switched; the table has no rows without books, and the button
    // follows isHasMoreData_ instead.
    for (platform::View* part : mainTitleView_->subviews()) {
        part->setHidden(hidden);
    }
}

void TeamReadBookListCell::layoutSubviews() {
    TeamReadBookBaseCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    mainTitleView_->placeInWidth(width);
    const double tableTop = mainTitleView_->frame().bottom() + kColumnTableGap;
    tableView_->setFrame(
        QRectF(0, tableTop, width, kShownBooks * BSReadingBookListTableCell::cellHeight()));
    const QSizeF button = TeamLookMoreButton::kSize;
    // The button sits below the third row slot. It shows only when there are more than three
    // books, so all three slots are filled then and no gap opens above it.
    lookMoreBtn_->setFrame(
        QRectF(QPointF((width - button.width()) / 2, tableView_->frame().bottom()), button));
}

void TeamReadBookListCell::lookMoreBtn(platform::Button*) {
    TeamPageOpener::showFromFirstTab(std::make_unique<ToB_LMoreRecommendBooksVC>(
        allDataArr_, mainTitleView_->titleLab()->text()));
}

// ---- The rows ----

int TeamReadBookListCell::numberOfRows(platform::TableView*, int) {
    return int(dataArr_.size());
}

platform::TableViewCell* TeamReadBookListCell::cellForRow(platform::TableView* tableView,
                                                          const platform::IndexPath& indexPath) {
    auto* row = static_cast<BSReadingBookListTableCell*>(tableView->dequeueReusableCell(
        QString::fromLatin1(BSReadingBookListTableCell::kReuseIdentifier), indexPath));
    const int index = indexPath.row();
    // An index outside dataArr_ gives the row a null book rather than reading past the list.
    row->setBook(index >= 0 && index < dataArr_.size() ? dataArr_.at(index) : nullptr);
    return row;
}

std::optional<qreal> TeamReadBookListCell::heightForRow(platform::TableView*,
                                                        const platform::IndexPath&) {
    return BSReadingBookListTableCell::cellHeight();
}

void TeamReadBookListCell::didSelectRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) {
    tableView->deselectRow(indexPath, true);
    const int index = indexPath.row();
    if (index >= 0 && index < dataArr_.size() && dataArr_.at(index)) {
        TeamPageOpener::showBookDetail(dataArr_.at(index)->ebookId());
    }
}
