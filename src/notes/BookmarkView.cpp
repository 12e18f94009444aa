/*
 * Places one right-aligned prompt label in the strip and gives it the reader's text colour
 * whenever the background is set.
 */
#include "notes/BookmarkView.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"

BookmarkView::BookmarkView(const QRectF& frame)
    : View(frame) {
    const qreal inset =
        platform::DeviceProfile::current().isPad() ? kPadPromptInset : kPhonePromptInset;
    // The label is shortened, so right-aligned text ends the inset before the strip's edge: 375
    // wide on a phone leaves 375 - 52 = 323.
    auto* prompt = new platform::Label(QRectF(0, 0, frame.width() - inset, frame.height()));
    prompt->setBackgroundColor(Qt::transparent);
    prompt->setFont(platform::systemFont(kPromptFontSize));
    prompt->setTextAlignment(platform::TextAlignment::Right);
    addSubview(prompt);
    promptLbl_ = prompt;
}

BookmarkView::~BookmarkView() = default;

void BookmarkView::setBackgroundColor(const QColor& color) {
    View::setBackgroundColor(color);
    promptLbl_->setTextColor(
        ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeyText));
}
