/*
 * Shows tab bar items as table rows and redraws them when the items, the colours or the selection
 * change. setItems() stores weak pointers and reloads; cellForRow() hands an item to an ItemCell,
 * which passes it with the bar's colours to an ItemView that paints it. Which row is selected is
 * held by the table, not here: selectedItem() reads it back, and a cell goes by its own
 * isSelected().
 */
#include "platform/components/VerticalTabBar.h"

#include "platform/views/Label.h"
#include "platform/views/TabBarItem.h"
#include "platform/views/TableViewCell.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace platform {

namespace {

const QString kCellIdentifier = QStringLiteral("VerticalTabBarCell");
constexpr qreal kTitleGap = 6;

// Draws one item: its image over its title, centred, in the colours of its state.
class ItemView : public View {
public:
    explicit ItemView(const QRectF& frame)
        : View(frame) {
        setUserInteractionEnabled(false);
    }
    void show(TabBarItem* item, bool selected, const QColor& normal, const QColor& tint) {
        item_ = item;
        selected_ = selected;
        normal_ = normal;
        tint_ = tint;
        setNeedsDisplay();
    }

protected:
    void draw(QPainter& painter, const QRectF&) override {
        if (!item_) {
            return;
        }
        const QRectF box = bounds();
        const QColor color = selected_ ? tint_ : normal_;
        const Image image = selected_ ? item_->selectedImage() : item_->image();
        const QFont font = systemFont(VerticalTabBar::kTitleFontSize);
        const qreal titleHeight = item_->title().isEmpty() ? 0 : fontLineHeight(font);
        const qreal imageSide = image.isNull() ? 0 : VerticalTabBar::kImageSide;
        // The gap counts only when both parts are there. With an image and a title 13 high the
        // total is 30 + 6 + 13 = 49, so in a row 93 tall the drawing starts 22 below the top.
        const qreal total =
            imageSide + titleHeight + (imageSide > 0 && titleHeight > 0 ? kTitleGap : 0);
        qreal y = box.top() + (box.height() - total) / 2;
        if (!image.isNull()) {
            QSizeF size = image.size();
            size.scale(QSizeF(imageSide, imageSide), Qt::KeepAspectRatio);
            const QRectF target(box.center().x() - size.width() / 2, y, size.width(),
                                size.height());
            image.draw(painter, target, 1, color);
            // Moves by the full square, not by the drawn height: a 60 x 30 image is drawn 30 x 15
            // at the top of its square, and the title still starts 36 below that top.
            y += imageSide + kTitleGap;
        }
        if (titleHeight > 0) {
            painter.setFont(font);
            painter.setPen(color);
            painter.drawText(QRectF(box.left(), y, box.width(), titleHeight),
                             Qt::AlignHCenter | Qt::AlignTop, item_->title());
        }
    }

private:
    QPointer<TabBarItem> item_;
    bool selected_ = false;
    QColor normal_;
    QColor tint_;
};

class ItemCell : public TableViewCell {
public:
    explicit ItemCell(VerticalTabBar* bar)
        : TableViewCell(CellStyle::Default, kCellIdentifier)
        , bar_(bar)
        , item_(new ItemView(contentView()->bounds())) {
        // The selected look is the background colour set in refresh(), so the cell's own selection
        // style is turned off.
        setSelectionStyle(SelectionStyle::None);
        setBackgroundColor(QColor(0, 0, 0, 0));
        item_->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        contentView()->addSubview(item_);
    }
    void show(TabBarItem* item) {
        itemModel_ = item;
        refresh();
    }
    void setSelected(bool selected, bool animated) override {
        // The base class goes first because refresh() reads isSelected(), which has to give the
        // new state by then.
        TableViewCell::setSelected(selected, animated);
        refresh();
    }

private:
    void refresh() {
        if (!bar_) {
            return;
        }
        setBackgroundColor(isSelected() ? bar_->selectedBackgroundColor() : QColor(0, 0, 0, 0));
        item_->show(itemModel_, isSelected(), bar_->normalTintColor(), bar_->selectedTintColor());
    }

    QPointer<VerticalTabBar> bar_;
    ItemView* item_;
    QPointer<TabBarItem> itemModel_;
};

} // namespace

VerticalTabBar::VerticalTabBar(const QRectF& frame)
    : TableView(frame) {
    setRowHeight(kDefaultRowHeight);
    setSeparatorStyle(TableViewCell::SeparatorStyle::None);
    setBackgroundColor(QColor(0, 0, 0, 0));
    setShowsVerticalScrollIndicator(false);
    setAlwaysBounceVertical(false);
    setBounces(false);
    // cellForRow() casts to ItemCell without a check, which relies on this factory being the one
    // registered for kCellIdentifier.
    registerClass(kCellIdentifier, [this](const QString&) { return new ItemCell(this); });
    setDataSource(this);
}

VerticalTabBar::~VerticalTabBar() {
    // The TableViewDataSource base is destroyed before the TableView base, so the table has to
    // lose this pointer before its own destructor runs.
    setDataSource(nullptr);
}

// An item destroyed since setItems() leaves a null entry, so the positions still agree with the
// rows.
std::vector<TabBarItem*> VerticalTabBar::items() const {
    std::vector<TabBarItem*> out;
    for (const auto& item : items_) {
        out.push_back(item);
    }
    return out;
}

void VerticalTabBar::setItems(const std::vector<TabBarItem*>& items) {
    items_.assign(items.begin(), items.end());
    reloadData();
}

TabBarItem* VerticalTabBar::selectedItem() const {
    const IndexPath selected = indexPathForSelectedRow();
    if (!selected.isValid() || selected.row() >= static_cast<int>(items_.size())) {
        return nullptr;
    }
    return items_[static_cast<size_t>(selected.row())];
}

// The old selection is cleared first, so a null or unlisted item ends with no row selected. An
// item listed twice selects its first row.
void VerticalTabBar::setSelectedItem(TabBarItem* item) {
    for (const IndexPath& path : indexPathsForSelectedRows()) {
        deselectRow(path, false);
    }
    for (size_t i = 0; item && i < items_.size(); ++i) {
        if (items_[i] == item) {
            selectRow(IndexPath::forRow(static_cast<int>(i), 0), false, ScrollPosition::None);
            return;
        }
    }
}

// Cells take the bar's colours only in refresh(), so a new colour needs a reload to reach the rows
// already made.
void VerticalTabBar::setNormalTintColor(const QColor& color) {
    normalTint_ = color;
    reloadData();
}

void VerticalTabBar::setSelectedTintColor(const QColor& color) {
    selectedTint_ = color;
    reloadData();
}

void VerticalTabBar::setSelectedBackgroundColor(const QColor& color) {
    selectedBackground_ = color;
    reloadData();
}

int VerticalTabBar::numberOfRows(TableView*, int) {
    return static_cast<int>(items_.size());
}

TableViewCell* VerticalTabBar::cellForRow(TableView*, const IndexPath& indexPath) {
    auto* cell = static_cast<ItemCell*>(dequeueReusableCell(kCellIdentifier, indexPath));
    const size_t row = static_cast<size_t>(indexPath.row());
    cell->show(row < items_.size() ? items_[row].data() : nullptr);
    return cell;
}

} // namespace platform
