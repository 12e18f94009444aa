// Feeds random attribute values and declaration blocks to the HTML element: size and id
// attributes, every CSS property the element reads (font, text, paragraph, box, page), a
// nested element inheriting from it, and its styled-text attributes.

#include "epub/layout/KXCoreTextParagraphStyle.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextBlock.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <cstddef>
#include <cstdint>

namespace {

// The properties the element reads; each gets one piece of the input as its value.
const char* const kProperties[] = {
    "font-size",
    "color",
    "background-color",
    "float",
    "clear",
    "font-family",
    "font-style",
    "font-weight",
    "text-decoration",
    "text-align",
    "vertical-align",
    "text-shadow",
    "line-height",
    "margin",
    "margin-top",
    "margin-bottom",
    "margin-left",
    "margin-right",
    "text-indent",
    "font-variant",
    "width",
    "max-width",
    "min-width",
    "height",
    "white-space",
    "display",
    "page-break-before",
    "page-break-after",
    "-webkit-padding-start",
    "padding",
    "padding-left",
    "border",
    "border-width",
    "border-style",
    "border-color",
    "border-top",
    "border-left-width",
    "rx-page-show-pageno",
    "rx-background-img",
    "rx-background-repeat",
    "rx-background-capinset",
    "rx-background-position",
    "rx-page-background-color",
    "before:content",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList parts = text.split(QChar(0));
    // Indexes wrap round, so a short input still fills every value: with two pieces, piece(3) is
    // the second one again. The empty check keeps the remainder from dividing by zero.
    const auto piece = [&parts](qsizetype index) {
        return parts.isEmpty() ? QString() : parts[index % parts.size()];
    };

    // The root is fully set up before the loop below, because each child starts as a copy of it.
    auto root = std::make_shared<KXHTMLElement>();
    root->setTagName(QStringLiteral("body"));
    root->setParagraphStyle(KXCoreTextParagraphStyle::defaultParagraphStyle());
    root->setTextScale(1);
    root->setAttributes({{QStringLiteral("width"), piece(0)},
                         {QStringLiteral("height"), piece(1)},
                         {QStringLiteral("id"), piece(2)}});

    QVariantMap styles;
    // Pieces 0 to 2 went to the root's attributes. The 44 properties take 3 to 46, so adding or
    // moving a property changes what the later pieces of an existing corpus file mean.
    qsizetype index = 3;
    for (const char* property : kProperties) {
        styles.insert(QString::fromLatin1(property), piece(index++));
    }
    // Each tag takes two more pieces, a style string and a text: 47 and 48 for div, 49 and 50 for
    // td, 51 and 52 for img. The property values are the same for all three.
    for (const QString& tag :
         {QStringLiteral("div"), QStringLiteral("td"), QStringLiteral("img")}) {
        auto child = root->copy();
        child->setTagName(tag);
        child->setTextScale(1);
        root->addChild(child);
        child->applyStyleDictionary(styles, true);
        // The style string is parsed onto a child that already carries the dictionary's styles, so
        // the two sources meet on one element.
        child->parseStyleString(piece(index++));
        // The copy is made after the child is styled, and the same dictionary is then applied to
        // it with the other flag value, so both forms of the call run.
        auto grandchild = child->copy();
        grandchild->setTagName(QStringLiteral("p"));
        child->addChild(grandchild);
        grandchild->applyStyleDictionary(styles, false);
        grandchild->setText(piece(index++));
        // An element may have no text block, and then there is no box to work out.
        if (const auto block = grandchild->textBlock()) {
            block->caculateBox(300);
        }
        // Both are taken out again, inner one first, so the next tag starts from a root without
        // this child.
        child->removeChild(grandchild);
        root->removeChild(child);
    }
    return 0;
}
