// Looking the selected text up in the dictionaries.

#include "controller/bookshelf/read/ReadBookViewController.h"

void ReadBookViewController::showCurrPopoverWithFrameToShow(const QRectF& frame,
                                                            const QString& queryWord) {
    (void)frame;
    (void)queryWord;
}
