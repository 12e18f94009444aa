#pragma once
// The reader's back button on a navigation item: the screens the reader opens over its page
// (advanced settings, dictionary downloads, note lists) show a back arrow in the reader's text
// colour at the left of their bar instead of the edition-coloured one.

#include "platform/views/Control.h"
#include "platform/views/NavigationItem.h"

#include <QtCore/QObject>

class ReaderLeftBackBtn {
public:
    static constexpr char kBackImageName[] = "Btn_Bar_Back";

    // Puts an item with the back arrow as `item`'s left bar button item: a tap sends `action`
    // while `target` lives. The arrow takes the reader's text colour now and does not follow
    // the edition's theme colour.
    static void setupLeftBackBtnWithSel(platform::NavigationItem& item,
                                        platform::Control::Action action, QObject* target);
};
