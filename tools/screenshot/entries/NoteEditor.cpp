// The note editor over a reading screen, as the reader opens it: a semi-modal sheet on a phone,
// a form sheet on a tablet. For a new highlight the text is empty with its placeholder and the
// share toggle off; for an existing note its text shows and the toggle is on. The editor keeps
// the app's own light look whatever the reader's theme, so there is no night picture.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "app/NKNavigationController.h"
#include "data/BookNoteItem.h"
#include "notes/NoteContentModifyViewController.h"

#include "platform/components/SemiModalPresenter.h"
#include "platform/core/DeviceProfile.h"

namespace noteeditorentry {

namespace {

const char kDigest[] = "天下大势，分久必合，合久必分。周末七国分争，并入于秦。及秦灭之后，楚、汉"
                       "分争，又并入于汉。汉朝自高祖斩白蛇而起义，一统天下。";
const char kNoteText[] = "开篇一句，道尽兴亡。读到这里想起 @书友甲 说过的话：历史总在重复，"
                         "只是换了人物。";

std::shared_ptr<BookNoteItem> note(bool existing) {
    auto made = BookNoteItem::initWithEbookID(1, QStringLiteral("reader"));
    made->setDigest(QString::fromUtf8(kDigest));
    if (existing) {
        made->setNoteContent(QString::fromUtf8(kNoteText));
        made->setAllowedToShare(true);
    }
    return made;
}

QImage editorOverReader(bool existing) {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    generatedbook::Options options;
    options.chinese = true;
    ReadBookViewController* reader = stage.open(options);
    if (!reader) {
        return {};
    }
    auto* editor = new NoteContentModifyViewController(note(existing));
    auto* navigation = new NKNavigationController(editor);
    if (platform::DeviceProfile::current().isPad()) {
        navigation->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        reader->presentViewController(navigation, false);
    } else {
        platform::SemiModalPresenter::presentSemiViewController(reader, navigation);
    }
    readershots::settleUntil([editor] { return editor->isViewLoaded() && editor->textHeader(); });
    readershots::settleUntil([] { return false; }, 600);
    return stage.snapshot();
}

const screenshot::Entry kNewHighlight("note-editor-new-highlight",
                                      "the note editor for a new highlight: the quoted passage, "
                                      "the empty text with its placeholder, the share toggle off",
                                      [] { return editorOverReader(false); });
const screenshot::Entry kExistingNote("note-editor-existing-note",
                                      "the note editor for an existing public note: its text "
                                      "under the quoted passage, the share toggle on",
                                      [] { return editorOverReader(true); });

} // namespace

} // namespace noteeditorentry
