/*
 * No-op defaults let a delegate override only the calls it needs, and a call it leaves out simply
 * does nothing.
 */
#include "ui/ZMActionSheetDelegate.h"

void ZMActionSheetDelegate::actionSheetWillPresent(ZMActionSheet*) {}
void ZMActionSheetDelegate::actionSheetDidPresent(ZMActionSheet*) {}
void ZMActionSheetDelegate::actionSheetWillDismiss(ZMActionSheet*) {}
void ZMActionSheetDelegate::actionSheetDidDismiss(ZMActionSheet*) {}
void ZMActionSheetDelegate::actionSheetPressedButtonAtIndexPath(ZMActionSheet*,
                                                                const platform::IndexPath&) {}
