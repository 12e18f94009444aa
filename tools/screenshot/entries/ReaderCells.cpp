// Screenshot entries of the reader's themed rows in the day theme and in the night theme side
// by side: a list row, switch rows, font rows (the chosen one, one to download, one at 42 %)
// and a person row.

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXUser.h"
#include "data/ReaderFont.h"
#include "platform/views/Label.h"
#include "platform/views/Switch.h"
#include "platform/views/Window.h"
#include "reader-tools/RDownloadBtn.h"
#include "reader-tools/ReaderDownloadCell.h"
#include "reader-tools/ReaderListCell.h"
#include "reader-tools/ReaderSwitchCell.h"
#include "reader-tools/ReaderUserCell.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "ui/ListCellStyle.h"

namespace readercellsentry {

namespace {

using namespace platform;
using Key = ReaderManager::ReaderColorKey;

const QColor kDivider(165, 165, 165);

// Rows stacked down the window under small captions in the reader's secondary text colour.
class Stack {
public:
    explicit Stack(Window& window)
        : window_(window) {}
    // The colour is looked up once, here, and no binding is registered, so the reader's theme has
    // to be set before the caption is made. The label is 14 high and the cursor moves 18, which
    // leaves 4 points above the row that follows.
    void caption(const QString& text) {
        auto* label = new Label(QRectF(16, y_, window_.bounds().width() - 32, 14));
        label->setFont(systemFont(10));
        label->setTextColor(
            ReaderManager::sharedManager().colorWithKey(Key::ReaderColorKeySecondaryText));
        label->setText(text);
        window_.addSubview(label);
        y_ += 18;
    }
    // Replaces whatever frame the view had, which is why the rows can be constructed without one:
    // x is 0, the width is the window's, and only the height is the caller's choice.
    void add(View* view, qreal height) {
        view->setFrame(QRectF(0, y_, window_.bounds().width(), height));
        window_.addSubview(view);
        y_ += height;
    }
    void gap() { y_ += 12; }

private:
    // Held by reference, so the window must outlive the stack.
    Window& window_;
    // Top of the next item, in points; each method places at it or moves it down. With 44-point
    // rows, the first caption sits at 28, its row runs from 46 to 90, and the gap puts the second
    // caption at 102.
    qreal y_ = 28;
};

// The names are Chinese literals in narrow strings, hence the UTF-8 decoding; Latin-1 would garble
// them.
ReaderFont font(qint64 id, const char* name) {
    ReaderFont f;
    f.setSid(id);
    f.setName(QString::fromUtf8(name));
    return f;
}

// Fills in only the font's details. The caller sets the lock and download button afterwards, and
// Stack::add supplies the frame.
ReaderDownloadCell* fontRow(const ReaderFont& font) {
    auto* cell = new ReaderDownloadCell();
    cell->updateTextLabelWithFontInfo(font);
    return cell;
}

// The rows, made in the theme in force.
void rows(Stack& stack) {
    const qreal h = ListCellStyle::isPad() ? 56 : 44;
    stack.caption(QStringLiteral("ReaderListCell"));
    auto* list = new ReaderListCell();
    list->textLabel()->setText(QStringLiteral("翻页方式"));
    list->detailTextLabel()->setText(QStringLiteral("仿真"));
    stack.add(list, h);
    stack.gap();

    stack.caption(QStringLiteral("ReaderSwitchCell: on, off"));
    for (const bool on : {true, false}) {
        auto* row = new ReaderSwitchCell();
        row->textLabel()->setText(on ? QStringLiteral("音量键翻页") : QStringLiteral("显示状态栏"));
        row->swBtn()->setOn(on);
        stack.add(row, h);
    }
    stack.gap();

    stack.caption(QStringLiteral("ReaderDownloadCell: locked, to download, at 42 %"));
    auto* chosen = fontRow(font(0, "系统字体"));
    chosen->setDownloadBtnShow(false);
    chosen->setLocked(true);
    stack.add(chosen, h);
    auto* toDownload = fontRow(font(2, "方正楷体"));
    toDownload->setDownloadBtnShow(true);
    toDownload->downloadBtn()->setBtnType(DownloadBtn::TypeDownload);
    toDownload->downloadBtn()->setCType(0);
    stack.add(toDownload, h);
    auto* loading = fontRow(font(3, "方正喵呜黑"));
    loading->setDownloadBtnShow(true);
    loading->downloadBtn()->setDownloadProgress(42);
    loading->downloadBtn()->setCType(2);
    stack.add(loading, h);
    stack.gap();

    stack.caption(QStringLiteral("ReaderUserCell"));
    auto* user = new ReaderUserCell();
    RXUser author;
    author.setNickName(QStringLiteral("书页间的猫"));
    user->updateViewWithAuthor(author);
    user->updateNoteCount(12);
    // This row takes its height from its own class instead of the shared h.
    stack.add(user, ReaderUserCell::cellHeight());
}

// Sets the theme before anything is built, because the window background and the captions read
// their colours at creation. The theme stays changed on return; cellsSheet puts it back.
QImage page(qint64 theme) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setReaderTheme(theme);
    Window window;
    window.setBackgroundColor(reader.colorWithKey(Key::ReaderColorKeyFill));
    window.makeKeyAndVisible();
    Stack stack(window);
    rows(stack);
    return screenshot::snapshot(window);
}

QImage cellsSheet() {
    screenshot::StillFrame still;
    ReaderManager& reader = ReaderManager::sharedManager();
    // Both values are read before page() changes the shared manager.
    const bool wasReading = reader.isReadingEpub();
    const qint64 wasTheme = reader.readerTheme();
    // The night palette applies while a book is read.
    reader.setIsReadingEpub(true);
    // A braced list is evaluated left to right, so the day page is finished before the night page
    // switches the theme, and day lands first in the list.
    QImage sheet = screenshot::sideBySide({page(1), page(ReaderManager::kNightTheme)}, kDivider);
    // Restored by plain statements, so a return added above them would leave the night theme and
    // the reading flag set for whatever runs next.
    reader.setReaderTheme(wasTheme);
    reader.setIsReadingEpub(wasReading);
    return sheet;
}

const screenshot::Entry kReaderCells("reader-cells",
                                     "The reader's themed rows, day and night: a list row, "
                                     "switch rows, font rows (chosen, to download, at 42 %) "
                                     "and a person row",
                                     cellsSheet);

} // namespace

} // namespace readercellsentry
