/*
 * Chooses one of two icons at each draw from whichever model object still lives and paints it
 * centred; no icon is stored, so there is none to keep in step.
 */
#include "controller/bookshelf/read/RXNoteTipButton.h"

#include "controller/bookshelf/read/NotePageLocationInfo.h"
#include "data/BookNoteItem.h"
#include "platform/views/Image.h"

#include <QtGui/QPainter>

#include <cmath>

RXNoteTipButton::RXNoteTipButton(const QRectF& frame)
    : platform::Button(Type::Custom, frame) {}

// Each weak reference is locked into a local, which keeps the object alive during the call. With
// neither alive the answer is false, so the own-note icon is drawn.
bool RXNoteTipButton::isImported() const {
    if (const std::shared_ptr<NotePageLocationInfo> info = noteRangeInfo()) {
        return info->isImported();
    }
    const std::shared_ptr<BookNoteItem> note = noteItem();
    return note && note->isImported();
}

void RXNoteTipButton::draw(QPainter& painter, const QRectF&) {
    const platform::Image image = platform::Image::named(
        QString::fromLatin1(isImported() ? kImportedNoteImage : kOwnNoteImage));
    if (image.isNull()) {
        return;
    }
    // At its own size, centred on whole points (rounded down as single precision floats).
    const QSizeF size = image.size();
    const QRectF area = bounds();
    // A 44-point width and a 19-point icon give 12.5, so x is 12; an icon wider than the button
    // gets a negative offset and overhangs both sides.
    const double x = std::floor(float((area.width() - size.width()) * 0.5));
    const double y = std::floor(float((area.height() - size.height()) * 0.5));
    image.drawAtPoint(painter, area.topLeft() + QPointF(x, y));
}
