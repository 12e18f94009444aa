/*
 * Builds, fills and measures a table row that shows a note's time, its quoted passage and, if
 * there is one, the note's own text. The height is computed statically, before a cell exists,
 * while resetBookNote fills a cell and layoutSubviews places its parts. The two paths share the
 * metrics, the content width and the label factory, and have to change together, or the text will
 * not fit the row height.
 */
#include "notes/EpubNoteCell.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookNoteItem.h"
#include "notes/ReaderListSelectionMark.h"
#include "platform/core/DeviceProfile.h"
#include "reader-tools/ReaderCellColors.h"
#include "ui/RichTextLabelHelper.h"
#include "ui/SingleLine.h"
#include "util/ChineseConverter.h"
#include "util/DateUtil.h"

#include <QtCore/QtMath>

using Key = ReaderManager::ReaderColorKey;

namespace {

// A 375 wide phone row leaves 375 - 2 * 16 = 343 for the text.
qreal contentWidth(qreal rowWidth) {
    return rowWidth - 2 * EpubNoteCell::metrics().inset;
}

// Makes both the label that is shown and the throwaway one used for measuring, so font, line
// height and line limit agree. The caller owns the result until it is added to a view.
std::unique_ptr<platform::RichTextLabel> noteTextLabel(const QRectF& frame) {
    const EpubNoteCell::Metrics m = EpubNoteCell::metrics();
    std::unique_ptr<platform::RichTextLabel> label =
        RichTextLabelHelper::initWithFrameNumberOfLines(frame, EpubNoteCell::kNoteLines);
    label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    label->setBackgroundColor(Qt::transparent);
    RichTextLabelHelper::setFontAndLineHeight(*label, platform::systemFont(m.noteFontSize),
                                              m.noteLineHeight);
    return label;
}

} // namespace

EpubNoteCell::Metrics EpubNoteCell::metrics() {
    return platform::DeviceProfile::current().isPad() ? kPadMetrics : kPhoneMetrics;
}

EpubNoteCell::EpubNoteCell(CellStyle style, const QString& reuseIdentifier)
    : ReaderBaseCell(style, reuseIdentifier) {
    const Metrics m = metrics();
    std::unique_ptr<platform::Label> time = SingleLine::initWithFrameFont(
        QRectF(m.inset, m.timeTop, kTimeWidth, 0), platform::systemFont(m.timeFontSize));
    time->setTextColor(ReaderCellColors::color(Key::ReaderColorKeySecondaryText));
    timeLbl_ = time.get();
    // The content view takes ownership here; the members are QPointers, which do not own and turn
    // null if the view is destroyed.
    contentView()->addSubview(time.release());

    auto* digest = new BookDigestView(
        QRectF(m.inset, digestOrigin_y(), contentWidth(bounds().width()), 0), kDigestLines);
    digest->setTextColor(ReaderCellColors::color(Key::ReaderColorKeyText));
    digest->setBorderColor(ReaderCellColors::color(Key::ReaderColorKeyAccent));
    contentView()->addSubview(digest);
    digestView_ = digest;
}

EpubNoteCell::~EpubNoteCell() = default;

// The box starts above its text by its top margin: on a phone, a margin of 8 puts the box at 36
// and the text at 44.
qreal EpubNoteCell::digestOrigin_y() {
    return metrics().digestTextTop - BookDigestView::topTextMargin();
}

qreal EpubNoteCell::cellHeightWithBooknote(const BookNoteItem& note, qreal width) {
    const Metrics m = metrics();
    const qreal content = contentWidth(width);
    // The passage is counted without its box margins, because digestTextTop already points at the
    // text. With 72 of passage text, a phone row without a note is 44 + 72 + 14 = 130 high.
    qreal height = m.digestTextTop + BookDigestView::heightWithoutMarginsForText(
                                         note.digest(), content, kDigestLines);
    const QString text = note.plainNoteContent();
    if (!text.isEmpty()) {
        std::unique_ptr<platform::RichTextLabel> label = noteTextLabel(QRectF(0, 0, content, 0));
        label->setText(text);
        // The label's bottom margin is taken off so that bottomInset is counted from the text. A
        // label 52 high with a margin of 4 adds 16 + 52 - 4 = 64, which makes the row above 194.
        height += m.noteGap +
                  RichTextLabelHelper::sizeThatFitsConstraintsLimitedToNumberOfLines(
                      *label, QSizeF(content, 0), kNoteLines)
                      .height() -
                  RichTextLabelHelper::textBottomMargin(*label);
    }
    return height + m.bottomInset;
}

void EpubNoteCell::resetBookNote(const BookNoteItem& note) {
    timeLbl_->setText(DateUtil::getFommatedDateString(note.updateDt()));
    // A local copy, because the converter changes the string it is given.
    QString digest = note.digest();
    if (!ReaderManager::sharedManager().isSimplifiedMode()) {
        ChineseConverter::converterToHKChinese(digest);
    }
    digestView_->resetText(digest);
    const QString text = note.plainNoteContent();
    if (!text.isEmpty()) {
        if (!noteLabel_) {
            std::unique_ptr<platform::RichTextLabel> label = noteTextLabel(QRectF());
            label->setTextColor(ReaderCellColors::color(Key::ReaderColorKeyText));
            noteLabel_ = label.get();
            contentView()->addSubview(label.release());
        }
        noteLabel_->setText(text);
    } else if (noteLabel_) {
        // A reused cell may still hold the previous note's text. The label is kept for later
        // notes, and layoutSubviews skips it while it is empty.
        noteLabel_->setText(QString());
    }
    setNeedsLayout();
}

void EpubNoteCell::layoutSubviews() {
    ReaderBaseCell::layoutSubviews();
    const Metrics m = metrics();
    // The content narrows while the edit marks show.
    const qreal content = contentWidth(contentView()->bounds().width());
    QRectF digest = digestView_->frame();
    digest.setWidth(content);
    digestView_->setFrame(digest);
    // This has to come before the frame is read below, since the note's position follows from the
    // box's bottom edge.
    digestView_->resetFrame();
    if (noteLabel_ && !noteLabel_->text().isEmpty()) {
        // Steps back over the box's bottom margin to the end of the passage text, then adds the
        // gap, as the height calculation does. A phone box ending at 124 with a margin of 8 puts
        // the note at 124 - 8 + 16 = 132.
        const qreal top =
            digestView_->frame().bottom() - digestView_->textBottomMargin() + m.noteGap;
        // The label takes the rest of the row; the clamp prevents a negative height when the row
        // is still shorter than the passage.
        noteLabel_->setFrame(
            QRectF(m.inset, top, content, qMax<qreal>(0, bounds().height() - top)));
    }
}

void EpubNoteCell::updateEditControlIcon() {
    ReaderListSelectionMark::update(*this);
}
