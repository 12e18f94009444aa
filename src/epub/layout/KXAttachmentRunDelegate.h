#pragma once
// The run delegate that reserves room in a line for an embedded object (picture, video, icon):
// the typesetter sizes the object's character from the object instead of shaping it.

#include "platform/text/RunDelegate.h"
#include "platform/text/TextAttachment.h"

#include <memory>

// The delegate does not keep the object alive: the same run carries the object under the
// attachment key, which does. A KXTextAttachment answers its layout ascent and descent and its
// display width plus its inline right margin; any other object reserves 35 points on the
// baseline.
std::shared_ptr<const platform::RunDelegate>
makeAttachmentRunDelegate(const std::shared_ptr<platform::TextAttachment>& object);
