/*
 * Passes the popup's requests for embedded views on to the reading screen with their arguments
 * unchanged, and hands the screen's view back. No view is made or kept here, and without a screen
 * the answer is nullptr.
 */
#include "controller/bookshelf/read/ReadBookFootnoteDelegate.h"

#include "controller/bookshelf/read/ReadBookViewController.h"

// The screen is both parent and target. A QObject clears the guarded pointers to it before it
// deletes its children, so a call arriving that late finds screen_ null instead of a
// half-destroyed screen.
ReadBookFootnoteDelegate::ReadBookFootnoteDelegate(ReadBookViewController* screen)
    : QObject(screen)
    , screen_(screen) {}

ReadBookFootnoteDelegate::~ReadBookFootnoteDelegate() = default;

unsigned ReadBookFootnoteDelegate::answeredCalls() const {
    return AnswersViewForAttachment | AnswersViewForLink;
}

platform::View* ReadBookFootnoteDelegate::attributedTextContentViewViewForAttachment(
    KXAttributedTextContentView* view, const std::shared_ptr<KXTextAttachment>& attachment,
    const QRectF& frame) {
    return screen_ ? screen_->attributedTextContentViewViewForAttachment(view, attachment, frame)
                   : nullptr;
}

platform::View* ReadBookFootnoteDelegate::attributedTextContentViewViewForLink(
    KXAttributedTextContentView* view, const QUrl& url, const QString& identifier,
    const QRectF& frame) {
    return screen_ ? screen_->attributedTextContentViewViewForLink(view, url, identifier, frame)
                   : nullptr;
}

platform::View* ReadBookFootnoteDelegate::attributedTextContentViewViewForFootnote(
    KXAttributedTextContentView* view, const QUrl& url, const QString& identifier,
    const QRectF& frame) {
    return screen_ ? screen_->attributedTextContentViewViewForFootnote(view, url, identifier, frame)
                   : nullptr;
}
