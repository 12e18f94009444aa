#pragma once
// The placeholder cover drawn for a book or document without a cover picture: the cover
// template in one of five colours picked from the title, with the title on it.

#include "platform/views/Image.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

class BookCover {
public:
    static constexpr const char* kTemplateImageName = "book_cover_template.png";
    static constexpr const char* kUntitled = "未命名";
    static constexpr const char* kTitleFontFamily = "Georgia";

    // A cover of `size` (w x h points) on a canvas w / 0.66 wide; null when no canvas can be
    // made.
    static platform::Image imageWithBookNameAndSize(const QString& name, const QSizeF& size);

    // The title drawn: the name without its extension, trimmed; "未命名" when that is empty.
    static QString titleForBookName(const QString& name);
    // The colour the title picks (from the last byte of its UTF-8 form).
    static QColor colorForTitle(const QString& title);
    // The title font for a canvas `canvasWidth` points wide.
    static QFont titleFont(double canvasWidth);
};
