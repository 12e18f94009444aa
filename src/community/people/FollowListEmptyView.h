#pragma once
// What the following and fans lists share when empty: the users picture, the small title and
// the red button to the community timeline, and that button's action.

#include "ui/ResultSectionView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

namespace platform {
class ViewController;
}

class FollowListEmptyView {
public:
    static constexpr char kImage[] = "Icon_Users";
    static constexpr char kGoTimelineTitle[] = "去社区逛逛吧";

    // Words `view` once: the picture, `littleTitle` and the button calling `action` of
    // `target`; later calls only change the title.
    template <class T, class M>
    static void word(ResultSectionView& view, const QString& littleTitle, T* target, M action) {
        const bool first = view.redBtn()->isHidden();
        setPicture(view, littleTitle);
        if (first) {
            view.setRedBtnTitle(QString::fromUtf8(kGoTimelineTitle), target, action);
        }
    }
    // Posts the tab switch to the timeline at once and closes `page` on the next turn of the
    // main queue.
    static void gotoTimeline(platform::ViewController& page);

private:
    static void setPicture(ResultSectionView& view, const QString& littleTitle);
};
