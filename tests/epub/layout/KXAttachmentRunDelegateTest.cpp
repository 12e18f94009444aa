/*
 * Checks the run delegate that reserves room in a line for an attachment. Its measures are read
 * from the attachment on each call, through a reference that does not keep the object alive.
 */
#include "epub/layout/KXAttachmentRunDelegate.h"

#include "epub/layout/KXTextAttachment.h"

#include <gtest/gtest.h>

namespace kxattachmentrundelegatetest {

namespace {

class OtherObject : public platform::TextAttachment {};

} // namespace

TEST(KXAttachmentRunDelegate, ReservesTheAttachmentWidthAndMargin) {
    auto attachment = std::make_shared<KXTextAttachment>();
    attachment->setOriginalSize({100, 40});
    attachment->setInlineMarginRight(4);
    const auto delegate = makeAttachmentRunDelegate(attachment);
    ASSERT_TRUE(delegate);
    // 100 of original width plus 4 of right margin.
    EXPECT_DOUBLE_EQ(delegate->width(), 104);
    EXPECT_DOUBLE_EQ(delegate->ascent(), attachment->ascentForLayout());
    EXPECT_DOUBLE_EQ(delegate->descent(), attachment->descentForLayout());

    // The delegate follows later size changes of the same object.
    attachment->setDisplaySize({50, 20});
    EXPECT_DOUBLE_EQ(delegate->width(), 54);
}

TEST(KXAttachmentRunDelegate, OtherObjectsReserveAFixedWidth) {
    // The temporary object is gone after this statement, so the fixed 35 cannot depend on it still
    // existing. A null attachment gets the same width.
    const auto delegate = makeAttachmentRunDelegate(std::make_shared<OtherObject>());
    EXPECT_DOUBLE_EQ(delegate->width(), 35);
    EXPECT_DOUBLE_EQ(delegate->ascent(), 0);
    EXPECT_DOUBLE_EQ(delegate->descent(), 0);
    EXPECT_DOUBLE_EQ(makeAttachmentRunDelegate(nullptr)->width(), 35);
}

TEST(KXAttachmentRunDelegate, DoesNotKeepTheAttachmentAlive) {
    auto attachment = std::make_shared<KXTextAttachment>();
    attachment->setOriginalSize({100, 40});
    const auto delegate = makeAttachmentRunDelegate(attachment);
    const std::weak_ptr<KXTextAttachment> watch = attachment;
    attachment.reset();
    EXPECT_TRUE(watch.expired());
    // An expired attachment measures 0, not the 35 given to other objects or null.
    EXPECT_DOUBLE_EQ(delegate->width(), 0);
}

} // namespace kxattachmentrundelegatetest
