#pragma once
// The ribbon hanging from the top of a bookmarked page. Its picture is a template, so it
// shows in the view's tint: the app's theme colour, followed through edition switches.

#include "platform/views/ImageView.h"

class BookMarkImageView : public platform::ImageView {
    Q_OBJECT

public:
    static constexpr char kBookMarkImageName[] = "Dropdown_Bookmark_Marked";

    // The ribbon picture, as a template.
    static platform::Image bookMarkImg();

    // Sized to the picture, at the origin.
    BookMarkImageView();

    // Loads the picture again (the page binds it to the reader theme).
    void updateBookMarkImg();
};
