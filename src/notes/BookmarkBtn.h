#pragma once
// The bookmark toggle of the reader's top bar: an outlined bookmark in the text colour while
// the page has none, a filled one in the accent colour while it has one. The pictures are
// tinted anew at every change, so a theme re-application (setTintColor) recolours them.

#include "reader-tools/VNSimpleBtn.h"

class BookmarkBtn : public VNSimpleBtn {
    Q_OBJECT

public:
    static constexpr char kMarkedImageName[] = "Reader_Btn_Bookmark_Marked";
    static constexpr char kNotMarkedImageName[] = "Reader_Btn_Bookmark_Unmark";

    // The pictures in the current theme's accent and text colours.
    static platform::Image markedImage();
    static platform::Image notMarkedImage();

    explicit BookmarkBtn(const QRectF& frame = QRectF());

    bool isMarked() const { return marked_; }
    void setMarked(bool marked);
    // The colour is not used: the picture of the current state is tinted again in its own
    // theme colour.
    void setTintColor(const QColor& color) override;

private:
    bool marked_ = false;
};
