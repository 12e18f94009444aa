/*
 * Builds the run delegate of an embedded object from three callbacks: ascent, descent and width,
 * in that order. For a KXTextAttachment they ask the object at each call, so a later change of its
 * size is seen. Once the object is gone they answer 0.
 */
#include "epub/layout/KXAttachmentRunDelegate.h"

#include "epub/layout/KXTextAttachment.h"

namespace {

// Room an object that is not a text attachment takes in its line.
constexpr double kOtherObjectWidth = 35;

} // namespace

std::shared_ptr<const platform::RunDelegate>
makeAttachmentRunDelegate(const std::shared_ptr<platform::TextAttachment>& object) {
    const auto attachment = std::dynamic_pointer_cast<KXTextAttachment>(object);
    if (!attachment) {
        return std::make_shared<const platform::RunDelegate>([] { return 0.0; }, [] { return 0.0; },
                                                             [] { return kOtherObjectWidth; });
    }
    const std::weak_ptr<KXTextAttachment> weak = attachment;
    return std::make_shared<const platform::RunDelegate>(
        [weak] {
            const auto held = weak.lock();
            return held ? held->ascentForLayout() : 0.0;
        },
        [weak] {
            const auto held = weak.lock();
            return held ? held->descentForLayout() : 0.0;
        },
        [weak] {
            const auto held = weak.lock();
            // A display width of 100 and a right margin of 8 reserve 108.
            return held ? held->displaySize().width() + held->inlineMarginRight() : 0.0;
        });
}
