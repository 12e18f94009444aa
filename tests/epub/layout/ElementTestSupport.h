#pragma once
// Element fixtures shared by the element tests.

#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "epub/layout/KXCoreTextParagraphStyle.h"
#include "epub/layout/KXHTMLElement.h"

#include <memory>

// A root element as the builder makes one: a font of `size` points, a paragraph style, the
// text scale.
inline std::shared_ptr<KXHTMLElement> makeRoot(double size = 12, double scale = 1) {
    auto root = std::make_shared<KXHTMLElement>();
    root->setTagName(QStringLiteral("body"));
    KXCoreTextFontDescriptor font;
    font.setPointSize(size);
    root->setFontDescriptor(font);
    root->setParagraphStyle(KXCoreTextParagraphStyle::defaultParagraphStyle());
    root->setTextScale(scale);
    return root;
}
