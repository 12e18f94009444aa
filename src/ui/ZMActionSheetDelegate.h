/*
 * Declares callbacks that each receive the sheet, so one delegate can serve several sheets and
 * tell them apart; a press also brings the index path of the button.
 */
#pragma once
// What an action sheet tells its delegate; every operation is optional.

#include "platform/views/IndexPath.h"

class ZMActionSheet;

class ZMActionSheetDelegate {
public:
    virtual ~ZMActionSheetDelegate() = default;
    virtual void actionSheetWillPresent(ZMActionSheet* sheet);
    virtual void actionSheetDidPresent(ZMActionSheet* sheet);
    virtual void actionSheetWillDismiss(ZMActionSheet* sheet);
    virtual void actionSheetDidDismiss(ZMActionSheet* sheet);
    virtual void actionSheetPressedButtonAtIndexPath(ZMActionSheet* sheet,
                                                     const platform::IndexPath& indexPath);
};
