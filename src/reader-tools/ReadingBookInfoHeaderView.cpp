/*
 * Builds a table header from a centred title and an optional author, stacked and wrapped to the
 * width. Laying out the labels also computes the height the header needs, but does not change the
 * header's own frame. That is applied separately, once on installation and later by a refit, so a
 * width change needs a layout first and then a refit.
 */
#include "reader-tools/ReadingBookInfoHeaderView.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"
#include "platform/views/TableView.h"
#include "ui/RichTextLabelHelper.h"

using Key = ReaderManager::ReaderColorKey;

namespace {

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

qreal topInset() {
    return isPad() ? ReadingBookInfoHeaderView::kPadInset
                   : ReadingBookInfoHeaderView::kPhoneTopInset;
}

qreal sideInset() {
    return isPad() ? ReadingBookInfoHeaderView::kPadInset
                   : ReadingBookInfoHeaderView::kPhoneSideInset;
}

qreal bottomInset() {
    return isPad() ? ReadingBookInfoHeaderView::kPadInset
                   : ReadingBookInfoHeaderView::kPhoneBottomInset;
}

platform::RichTextLabel* makeLabel(platform::View& parent, const QString& text, const QFont& font) {
    // A line limit of 0 means no limit, so long titles wrap instead of being cut.
    std::unique_ptr<platform::RichTextLabel> label =
        RichTextLabelHelper::initWithFrameNumberOfLines(QRectF(), 0);
    const qreal lineHeight = isPad() ? ReadingBookInfoHeaderView::kPadLineHeight
                                     : ReadingBookInfoHeaderView::kPhoneLineHeight;
    RichTextLabelHelper::setFontAndLineHeight(*label, font, lineHeight);
    label->setTextAlignment(platform::TextAlignment::Center);
    QColor colour = ReaderManager::sharedManager().colorWithKey(Key::ReaderColorKeyText);
    colour.setAlphaF(ReadingBookInfoHeaderView::kTextAlpha);
    label->setTextColor(colour);
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    // The raw pointer is taken before release, since the parent view takes over the label and the
    // unique_ptr is empty afterwards.
    platform::RichTextLabel* shown = label.get();
    parent.addSubview(label.release());
    return shown;
}

// Gives `label` the width and the height its text needs at `y`; its bottom.
qreal fit(platform::RichTextLabel& label, qreal y, qreal width) {
    // Starts from zero height at the given width; the sizing call then grows the label to its
    // text, and the resulting bottom is where the next label starts.
    label.setFrame(QRectF(sideInset(), y, width, 0));
    RichTextLabelHelper::sizeToFitsConstraintsLimitedToNumberOfLines(label, QSizeF(width, 0), 0);
    return label.frame().bottom();
}

} // namespace

ReadingBookInfoHeaderView::ReadingBookInfoHeaderView(const QRectF& frame, const QString& title,
                                                     const QString& author)
    : FixedTableHeaderView(frame) {
    const bool pad = isPad();
    contentView()->setBackgroundColor(
        ReaderManager::sharedManager().colorWithKey(Key::ReaderColorKeyFill));
    titleLabel_ = makeLabel(*contentView(), title,
                            pad ? platform::boldSystemFont(kPadTitleFontSize)
                                : platform::systemFont(kPhoneTitleFontSize));
    // Without an author no label is made, and layoutLabels then treats the title as the last
    // label.
    if (!author.isEmpty()) {
        authorLabel_ =
            makeLabel(*contentView(), author,
                      platform::systemFont(pad ? kPadAuthorFontSize : kPhoneAuthorFontSize));
    }
    layoutLabels(frame.width());
}

void ReadingBookInfoHeaderView::layoutLabels(qreal width) {
    const qreal labelWidth = width - 2 * sideInset();
    platform::RichTextLabel* last = titleLabel_;
    qreal bottom = fit(*titleLabel_, topInset(), labelWidth);
    if (authorLabel_) {
        bottom = fit(*authorLabel_, bottom, labelWidth);
        last = authorLabel_;
    }
    // The last label's own bottom text margin is taken off so that it does not add to the inset.
    // If that label ends at 90 with a margin of 4 and the inset is 20, the height is 106.
    height_ = bottom - RichTextLabelHelper::textBottomMargin(*last) + bottomInset();
}

QSizeF ReadingBookInfoHeaderView::sizeThatFits(const QSizeF&) const {
    // Keeps the current size whatever size is proposed; the needed height is read through height()
    // instead.
    return bounds().size();
}

void ReadingBookInfoHeaderView::layoutSubviews() {
    FixedTableHeaderView::layoutSubviews();
    // Refreshes the needed height for the current content width but leaves the frame alone;
    // refitIn applies it.
    layoutLabels(contentView()->bounds().width());
}

ReadingBookInfoHeaderView* ReadingBookInfoHeaderView::installIn(platform::TableView& table,
                                                                qreal width, const QString& title,
                                                                const QString& author) {
    // With neither text nothing is installed and the table's present header stays, so callers must
    // handle nullptr.
    if (title.isEmpty() && author.isEmpty()) {
        return nullptr;
    }
    // Made with zero height because the needed height is known only once the constructor has laid
    // out the labels.
    auto* header = new ReadingBookInfoHeaderView(QRectF(0, 0, width, 0), title, author);
    header->setFrame(QRectF(0, 0, width, header->height()));
    table.setTableHeaderView(header);
    return header;
}

void ReadingBookInfoHeaderView::refitIn(platform::TableView& table) {
    const qreal needed = height();
    // Uses the height from the last layout. When it is unchanged the table is left alone;
    // otherwise the header is set again after resizing, so that the table receives it with its new
    // height.
    if (needed != frame().height()) {
        QRectF resized = frame();
        resized.setHeight(needed);
        setFrame(resized);
        table.setTableHeaderView(this);
    }
}
