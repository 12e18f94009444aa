/*
 * Copies styled text and gives the copy its own KXTextBlock objects. A first pass over the source
 * collects, range by range, lists in which the blocks are exchanged for copies; a second loop
 * writes these lists onto the copied text. A map keyed by the source block's address makes one
 * copy per block, so runs that shared a block still share one.
 */
#include "src/epub/NSMutableAttributedStringCopyWithLayoutObject.h"

#include "src/epub/layout/KXHTMLElement.h"
#include "src/epub/layout/KXTextBlock.h"

#include <QtCore/QHash>

#include <memory>
#include <vector>

platform::AttributedString NSMutableAttributedStringCopyWithLayoutObject::copyWithLayoutObject(
    const platform::AttributedString& text) {
    platform::AttributedString copy = text.mutableCopy();
    QHash<const void*, std::shared_ptr<KXTextBlock>> copies;
    std::vector<std::pair<platform::TextRange, platform::SharedObjectList>> replaced;
    text.enumerateAttribute(
        KXHTMLElement::kTextBlocksKey, {0, text.length()},
        [&](const platform::AttributeValue* value, platform::TextRange range, bool&) {
            if (!value || !value->objects()) {
                return;
            }
            platform::SharedObjectList blocks;
            for (const platform::SharedObjectRef& ref : *value->objects()) {
                const auto block = ref.as<KXTextBlock>();
                if (!block) {
                    // Objects of other types are passed on as they are, which keeps the list's
                    // order and length.
                    blocks.push_back(ref);
                    continue;
                }
                auto& blockCopy = copies[block.get()];
                if (!blockCopy) {
                    blockCopy = block->copy();
                }
                blocks.emplace_back(blockCopy);
            }
            replaced.emplace_back(range, std::move(blocks));
        });
    for (auto& [range, blocks] : replaced) {
        copy.addAttribute(KXHTMLElement::kTextBlocksKey,
                          platform::AttributeValue(std::move(blocks)), range);
    }
    return copy;
}
