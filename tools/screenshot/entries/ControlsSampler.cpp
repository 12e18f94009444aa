// Screenshot entries of the controls, drawn on the device's screen: the text controls (labels,
// buttons, text fields, a search bar, a text view), the value controls (switches, a slider,
// segments, page dots, wheels, progress bars), and a field editing with marked text.

#include "platform/core/DeviceProfile.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/Label.h"
#include "platform/views/PageControl.h"
#include "platform/views/ProgressView.h"
#include "platform/views/Screen.h"
#include "platform/views/SearchBar.h"
#include "platform/views/SegmentedControl.h"
#include "platform/views/Slider.h"
#include "platform/views/Switch.h"
#include "platform/views/TextField.h"
#include "platform/views/TextView.h"
#include "platform/views/Window.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>

#include <algorithm>
#include <memory>

namespace controlssamplerentry {

namespace {

using screenshot::snapshot;

using namespace platform;

// Draws sample controls in three windows: text controls, value controls, and a text field in the
// middle of a composition. Each sheet creates a window and a Column, which hands out vertical
// positions as captions, single views and rows are added, so the order of the calls is the order
// on the screen. Sizes come from the caller and positions from the Column. States that a user
// would bring about, such as a pressed button or a focused field, are set in code before the
// picture is taken.
const QColor kBackground(239, 239, 244);
const QColor kCaption(109, 109, 114);
const QColor kAccent(241, 83, 83);

// A picture drawn in code: a rounded square with a bookmark, 2x.
Image bookmarkPicture(const QColor& color) {
    // 44 pixels at 2x make a picture of 22 by 22 points; the path below is in pixels.
    QImage pixels(44, 44, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter p(&pixels);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPainterPath mark;
    mark.moveTo(10, 4);
    mark.lineTo(34, 4);
    mark.lineTo(34, 40);
    // The notch of the ribbon: the middle of the lower edge is pulled up from 40 to 30.
    mark.lineTo(22, 30);
    mark.lineTo(10, 40);
    mark.closeSubpath();
    p.drawPath(mark);
    return Image(pixels, 2);
}

// A stretchable rounded button background, 2x.
Image pillPicture(const QColor& color) {
    QImage pixels(40, 40, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter p(&pixels);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // A radius of 10 pixels is 5 points at 2x, in a picture 20 points wide.
    p.drawRoundedRect(QRectF(0, 0, 40, 40), 10, 10);
    // The edges of 8 keep their size and the middle stretches, so one small picture can back a
    // button 120 wide without pulling its round corners out of shape.
    return Image(pixels, 2).resizableImage(EdgeInsets::uniform(8), Image::ResizingMode::Stretch);
}

// Stacks samples down the window under small captions.
class Column {
public:
    // Leaves a margin of 16 on each side but stops growing at 520, and centres the result. A
    // window 375 wide gives a width of 343 at x 16; one 1024 wide gives 520 at x 252.
    Column(Window& window, qreal top)
        : window_(window)
        , y_(top) {
        const qreal width = window.bounds().width();
        width_ = std::min<qreal>(width - 32, 520);
        x_ = (width - width_) / 2;
    }

    // Callers need this before adding a view, since add() and row() keep the size a view already
    // has.
    qreal width() const { return width_; }

    void caption(const QString& text) {
        auto* label = new Label(QRectF(x_, y_, width_, 16));
        label->setFont(systemFont(11));
        label->setTextColor(kCaption);
        label->setText(text);
        window_.addSubview(label);
        // The label's height of 16 and a space of 2 before the control it describes.
        y_ += 18;
    }

    // Places `view` at the left of the column (keeping its size) and moves down.
    template <class V>
    V* add(V* view, qreal gap = 12) {
        // Only the size of the old frame is kept, which is why the sheets create their views at
        // (0, 0). The size has to be final by now, as the next position is worked out from it.
        view->setFrame(QRectF(QPointF(x_, y_), view->frame().size()));
        window_.addSubview(view);
        y_ += view->frame().height() + gap;
        return view;
    }

    // Places views side by side on one row.
    void row(std::initializer_list<View*> views, qreal gap = 12) {
        // Views are aligned at their tops with 16 between them. Nothing wraps, so the caller must
        // see to it that the widths and spaces fit the column; `gap` is the space below the row,
        // not between the views.
        qreal x = x_;
        qreal tallest = 0;
        for (View* view : views) {
            view->setFrame(QRectF(QPointF(x, y_), view->frame().size()));
            window_.addSubview(view);
            x += view->frame().width() + 16;
            tallest = std::max(tallest, view->frame().height());
        }
        // The tallest view decides where the next line starts, so a row of a 30 and a 36 high
        // button moves down by 36 plus the gap.
        y_ += tallest + gap;
    }

private:
    // A reference, so the window must outlive the column; each sheet declares the window first.
    Window& window_;
    qreal x_ = 16;
    qreal y_;
    qreal width_ = 0;
};

QImage textControlsSheet() {
    Window window;
    window.setBackgroundColor(kBackground);
    window.makeKeyAndVisible();
    // The first caption starts at 28, below the top edge of the screen.
    Column column(window, 28);
    const qreal width = column.width();

    column.caption(QStringLiteral("Label: fonts, CJK, truncation, lines"));
    auto* title = new Label(QRectF(0, 0, width, 24));
    title->setFont(boldSystemFont(18));
    title->setText(QStringLiteral("三体 · The Three-Body Problem"));
    column.add(title, 4);
    auto* tail = new Label(QRectF(0, 0, width, 20));
    tail->setFont(systemFont(14));
    tail->setTextColor(QColor(60, 60, 67));
    tail->setText(QStringLiteral(
        "文化大革命如火如荼进行的同时，军方探寻外星文明的绝秘计划“红岸工程”取得了突破性进展"));
    column.add(tail, 4);
    auto* middle = new Label(QRectF(0, 0, width, 20));
    middle->setFont(systemFont(14));
    // Shortens the path in the middle, so both its beginning and the file extension stay readable.
    middle->setLineBreakMode(LineBreakMode::TruncateMiddle);
    middle->setText(
        QStringLiteral("/Documents/Inbox/a-very-long-file-name-of-a-book-someone-sent.epub"));
    column.add(middle, 4);
    auto* lines = new Label(QRectF(0, 0, width, 60));
    lines->setFont(systemFont(13));
    // The text is meant to need more than these three lines, so that the last one shows how it is
    // cut.
    lines->setNumberOfLines(3);
    lines->setTextColor(QColor(100, 100, 100));
    lines->setText(QStringLiteral(
        "在一个晴朗的夜晚，她抬头仰望星空，忽然意识到宇宙的寂静并非空无一物，而是所有文明都在沉默中"
        "倾听。Three lines at most, then the last one ends with an ellipsis when the text runs "
        "on."));
    column.add(lines);
    // Curly quotes take the Latin face in Latin text and stay full-width in Chinese; a word
    // coloured inside Arabic and Devanagari keeps the joining and clusters of the whole text.
    auto* quotes = new Label(QRectF(0, 0, width, 20));
    quotes->setFont(systemFont(14));
    quotes->setText(QString::fromUtf8("Chapter 75. The Right Whale\u2019s Head \u2014 "
                                      "\u201CThe Carpet-Bag\u201D \u00B7 "
                                      "\u201C\u7EA2\u5CB8\u5DE5\u7A0B\u201D"));
    column.add(quotes, 4);
    auto* coloured = new Label(QRectF(0, 0, width, 24));
    coloured->setFont(systemFont(16));
    const QString scripts = QString::fromUtf8(
        "\u0633\u0644\u0627\u0645\u0639\u0644\u064a\u0643\u0645 \u00B7 "
        "\u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f \u0927\u0930\u094d\u092e");
    StyledText colouredText(scripts);
    QTextCharFormat red;
    red.setForeground(kAccent);
    // The arguments are a start and a length in UTF-16 units. The first range colours units 2 to
    // 4, inside the Arabic word. The string has 25 units, so the second starts at 22 and colours
    // the last three, which join into one cluster.
    colouredText.addFormat(2, 3, red);
    colouredText.addFormat(int(scripts.size()) - 3, 3, red);
    coloured->setAttributedText(colouredText);
    column.add(coloured, 4);

    column.caption(QStringLiteral("Button: system, custom, image, disabled, glyphs"));
    auto* system = new Button(Button::Type::System, QRectF(0, 0, 80, 30));
    system->setTitle(QStringLiteral("完成"));
    auto* custom = new Button(Button::Type::Custom, QRectF(0, 0, 120, 36));
    // The accent picture is stretched from 20 by 20 points to the button's 120 by 36.
    custom->setBackgroundImage(pillPicture(kAccent));
    custom->setTitle(QStringLiteral("立即购买"));
    custom->titleLabel()->setFont(boldSystemFont(15));
    auto* withImage = new Button(Button::Type::Custom, QRectF(0, 0, 96, 36));
    withImage->setImage(bookmarkPicture(kAccent));
    withImage->setTitle(QStringLiteral("书签"));
    withImage->setTitleColor(QColor(51, 51, 51));
    // Keeps the title a little away from the picture beside it.
    withImage->setTitleEdgeInsets(EdgeInsets(0, 6, 0, 0));
    auto* disabled = new Button(Button::Type::System, QRectF(0, 0, 70, 30));
    disabled->setTitle(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    // Three buttons take 80 + 120 + 96 and two spaces of 16, 328 in all, which fits a column of
    // 343. The disabled one would bring it to 414, so it goes into the next row.
    column.row({system, custom, withImage}, 8);
    // The factory returns an owning pointer. release() gives that ownership up, and row() below
    // puts the button into the window's view tree.
    auto* info = Button::buttonWithType(Button::Type::InfoDark).release();
    auto* add = Button::buttonWithType(Button::Type::ContactAdd).release();
    auto* pressed = new Button(Button::Type::Custom, QRectF(0, 0, 120, 36));
    pressed->setBackgroundImage(pillPicture(kAccent));
    pressed->setTitle(QStringLiteral("Highlighted"));
    // No finger is on the button, so the pressed look is set by hand.
    pressed->setHighlighted(true);
    column.row({info, add, pressed, disabled});

    column.caption(QStringLiteral("TextField: placeholder, text, clear button, secure"));
    auto* empty = new TextField(QRectF(0, 0, width, 32));
    empty->setBorderStyle(TextField::BorderStyle::RoundedRect);
    empty->setPlaceholder(QStringLiteral("请输入手机号"));
    column.add(empty, 8);
    auto* filled = new TextField(QRectF(0, 0, width, 32));
    filled->setBorderStyle(TextField::BorderStyle::RoundedRect);
    // The field is not being edited here, so a mode tied to editing would leave the clear button
    // out of the picture.
    filled->setClearButtonMode(TextField::ViewMode::Always);
    filled->setText(QStringLiteral("reader@example.com"));
    column.add(filled, 8);
    auto* secure = new TextField(QRectF(0, 0, width, 32));
    secure->setBorderStyle(TextField::BorderStyle::Line);
    secure->setSecureTextEntry(true);
    // Sample text is needed for the field to have something to mask.
    secure->setText(QStringLiteral("password"));
    column.add(secure);

    column.caption(QStringLiteral("SearchBar with cancel, TextView"));
    auto* search = new SearchBar(QRectF(0, 0, width, SearchBar::kHeight));
    search->setPlaceholder(QStringLiteral("搜索书名、作者"));
    search->setShowsCancelButton(true);
    column.add(search, 8);
    auto* text = new TextView(QRectF(0, 0, width, 70));
    text->setBackgroundColor(Qt::white);
    text->setFont(systemFont(14));
    text->setTextContainerInset(EdgeInsets(8, 6, 8, 6));
    // The line break starts a second paragraph, so the view shows both Chinese and Latin text.
    text->setText(QStringLiteral(
        "写笔记：书中最打动我的是那段关于黑暗森林的描写。\nA second paragraph in Latin script."));
    column.add(text);

    // The picture is returned by value, so the window and its controls can go when the function
    // ends.
    return snapshot(window);
}

QImage valueControlsSheet() {
    Window window;
    window.setBackgroundColor(kBackground);
    window.makeKeyAndVisible();
    Column column(window, 28);
    const qreal width = column.width();

    column.caption(QStringLiteral("Switch, Slider, SegmentedControl"));
    auto* off = new Switch();
    auto* on = new Switch();
    on->setOn(true);
    // Takes what two switches and the two spaces of 16 in the row leave, so the row ends exactly
    // at the column's right edge.
    auto* slider = new Slider(QRectF(0, 0, width - 2 * Switch::kWidth - 32, Slider::kHeight));
    slider->setValue(0.35f);
    column.row({off, on, slider}, 8);
    auto* segments = new SegmentedControl(
        {QStringLiteral("最新"), QStringLiteral("最热"), QStringLiteral("好评")},
        QRectF(0, 0, width, SegmentedControl::kHeight));
    // Indexes start at zero, so this selects the middle segment.
    segments->setSelectedSegmentIndex(1);
    column.add(segments, 8);
    auto* reader = new Slider(QRectF(0, 0, width, Slider::kHeight));
    // The pictures at both ends share the slider's width with the track; the grey one marks the
    // minimum and the dark one the maximum.
    reader->setMinimumValueImage(bookmarkPicture(QColor(142, 142, 147)));
    reader->setMaximumValueImage(bookmarkPicture(QColor(51, 51, 51)));
    reader->setMinimumTrackTintColor(kAccent);
    reader->setValue(0.7f);
    column.add(reader, 8);
    auto* tinted = new Switch();
    tinted->setOnTintColor(kAccent);
    tinted->setOn(true);
    // The same sum as in the first row, but with one switch and one space.
    auto* frozen = new Slider(QRectF(0, 0, width - Switch::kWidth - 16, Slider::kHeight));
    frozen->setValue(0.5f);
    frozen->setEnabled(false);
    column.row({tinted, frozen}, 8);
    auto* modes = new SegmentedControl({QStringLiteral("日"), QStringLiteral("夜")},
                                       QRectF(0, 0, 120, SegmentedControl::kHeight));
    modes->setTintColor(QColor(51, 51, 51));
    modes->setSelectedSegmentIndex(0);
    auto* partly = new SegmentedControl(
        {QStringLiteral("全部"), QStringLiteral("已购"), QStringLiteral("下载")},
        QRectF(0, 0, 180, SegmentedControl::kHeight));
    // Turns off the third segment only; the control and its first segment stay usable, so both
    // looks stand side by side.
    partly->setEnabledForSegmentAtIndex(false, 2);
    partly->setSelectedSegmentIndex(0);
    // 120 + 16 + 180 makes 316, within a column of 343.
    column.row({modes, partly});

    column.caption(QStringLiteral("PageControl, ActivityIndicator, ProgressView"));
    auto* dots = new PageControl(QRectF(0, 0, 120, PageControl::kHeight));
    dots->setNumberOfPages(5);
    // Zero-based as well: the third of the five dots is the current one.
    dots->setCurrentPage(2);
    dots->setPageIndicatorTintColor(QColor(0, 0, 0, 50));
    dots->setCurrentPageIndicatorTintColor(kAccent);
    auto* gray = new ActivityIndicator(ActivityIndicator::Style::Gray);
    // The indicators are never started, and a stopped one would hide itself without this.
    gray->setHidesWhenStopped(false);
    auto* large = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge);
    large->setColor(QColor(90, 90, 90));
    large->setHidesWhenStopped(false);
    column.row({dots, gray, large}, 8);
    auto* progress = new ProgressView(QRectF(0, 0, width, ProgressView::kHeight));
    progress->setProgress(0.6f);
    column.add(progress, 8);
    // Uses its own height of 4 in place of the standard one, to show the bar in another thickness.
    auto* downloading = new ProgressView(QRectF(0, 0, width, 4));
    downloading->setProgressTintColor(kAccent);
    downloading->setProgress(0.25f);
    column.add(downloading);

    return snapshot(window);
}

QImage editingSheet() {
    Window window;
    window.setBackgroundColor(kBackground);
    window.makeKeyAndVisible();
    Column column(window, 40);
    const qreal width = column.width();
    column.caption(QStringLiteral("Editing with a composition in progress (marked text)"));
    auto* field = new TextField(QRectF(0, 0, width, 36));
    field->setBorderStyle(TextField::BorderStyle::RoundedRect);
    field->setClearButtonMode(TextField::ViewMode::WhileEditing);
    field->setFont(systemFont(16));
    column.add(field);
    // The field gets its place in the window before it takes the focus.
    window.layoutIfNeeded();
    field->becomeFirstResponder();
    // The text goes in before the marked text, because setting it afterwards would replace the
    // composition. The field ends up with 我想读 as settled text and `santi` as the part still being
    // composed.
    field->setText(QStringLiteral("我想读"));
    field->setMarkedText(QStringLiteral("santi"));
    // Read after the field took the focus. The caption prints the frame's width, height and top
    // edge, so the numbers can be compared with the grey area below.
    column.caption(QStringLiteral("Keyboard frame: ") +
                   QStringLiteral("%1 x %2 at y %3")
                       .arg(KeyboardEvents::shownFrame().width())
                       .arg(KeyboardEvents::shownFrame().height())
                       .arg(KeyboardEvents::shownFrame().top()));
    // A plain grey view marks the area the keyboard takes. The frame is used as it is, which fits
    // because the window and the frame share the same origin.
    auto* keyboard = new View(KeyboardEvents::shownFrame());
    keyboard->setBackgroundColor(QColor(209, 212, 217));
    // Added last, so it lies over anything in the column that reaches that far down.
    window.addSubview(keyboard);
    const QImage image = snapshot(window);
    // Comes after the picture, which needs the field in its editing state; it also keeps the focus
    // from passing on to the next entry.
    field->resignFirstResponder();
    return image;
}

// As with the other entries, only the function is stored here, and the controls are created when
// the entry is drawn.
const screenshot::Entry kTextControls("controls-text",
                                      "Labels, buttons, text fields, a search bar, a text view",
                                      textControlsSheet);
const screenshot::Entry
    kValueControls("controls-values",
                   "Switches, a slider, segments, page dots, wheels, progress bars",
                   valueControlsSheet);
const screenshot::Entry kEditing("controls-editing", "A text field editing, with marked text",
                                 editingSheet);

} // namespace

} // namespace controlssamplerentry
