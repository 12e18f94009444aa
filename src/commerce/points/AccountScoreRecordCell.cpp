/*
 * Lays out one row of the points history when the cell is constructed; after that, setModel()
 * changes just the two label texts. The marker has fixed coordinates that fit the phone row height
 * used by AccountScoreRecordVC. The ring's border follows the theme through a registered block, so
 * a new record does not touch it.
 */
#include "src/commerce/points/AccountScoreRecordCell.h"

#include "src/ui/ListCellStyle.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Screen.h"

AccountScoreRecordCell::AccountScoreRecordCell(CellStyle, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Subtitle, reuseIdentifier) {
    // The row's own background stays clear; the colour fills its background view.
    setBackgroundColor(ListCellStyle::rowGrey());
    setClipsToBounds(true);

    addLine(0);
    auto* ring = new platform::View(QRectF(kRingX, kLineHeight + 1, kRingSide, kRingSide));
    // The border is given in pixels: at scale 3, 6 pixels become 2 points.
    ring->setBorderWidth(kRingBorderPixels / platform::Screen::mainScreen().scale());
    ring->setCornerRadius(kRingSide / 2);
    contentView()->addSubview(ring);
    ring_ = ring;
    addLine(ring->frame().bottom() + 1);
    QEBThemeColor::qeb_updateColorWithBlock<AccountScoreRecordCell>(
        this, [](AccountScoreRecordCell* cell) {
            if (cell->ring_) {
                cell->ring_->setBorderColor(QEBConstants::themeMainColor());
            }
        });

    // A 375-point screen gives 299, so the labels end at 359, 16 short of the edge.
    const qreal width = platform::Screen::mainScreen().bounds().width() - kLabelRightInset;
    auto makeLabel = [&](qreal y, const QColor& color) {
        auto* label = new platform::Label(QRectF(kLabelX, y, width, kLabelHeight));
        label->setFont(platform::systemFont(kFontSize));
        label->setTextColor(color);
        label->setBackgroundColor(Qt::transparent);
        contentView()->addSubview(label);
        return label;
    };
    titleLabel_ = makeLabel(kLabelTop, ListCellStyle::darkGrey());
    createTimeLabel_ = makeLabel(kLabelTop + kLabelHeight, ListCellStyle::lightGrey());
}

platform::View* AccountScoreRecordCell::addLine(qreal y) {
    auto* line = new platform::View(QRectF(kLineX, y, kLineWidth, kLineHeight));
    line->setBackgroundColor(ListCellStyle::lineGrey());
    contentView()->addSubview(line);
    return line;
}

QString AccountScoreRecordCell::titleOf(const AccountScoreRecordModel& model) {
    if (model.store() < 0) {
        // The format supplies the minus sign, hence the negation: -50 is shown as "-50". Both
        // arguments go in with one arg() call, so a "%2" inside a gift name stays text.
        return QString::fromUtf8(kSpentFormat)
            .arg(model.giftName(), QString::number(-model.store()));
    }
    return QString::fromUtf8(kEarnedFormat)
        .arg(model.storeTypeStr(), QString::number(model.store()));
}

void AccountScoreRecordCell::setModel(const AccountScoreRecordModel& model) {
    // model_ is empty in a new cell, so the first record gets through.
    if (model_ && *model_ == model) {
        return;
    }
    model_ = model;
    titleLabel_->setText(titleOf(model));
    createTimeLabel_->setText(model.createdTime());
}
