#pragma once
// What the note editor tests share: a delegate and a set of shell managers that record what
// they are told, and a window in which the editor is presented inside its own navigation, as
// the reading screen shows it.

#include "src/app/ShellManagers.h"
#include "src/community/posts/RXTweetTextView.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/notes/ModifyNoteDelegate.h"
#include "src/notes/NoteContentModifyViewController.h"

#include "platform/components/ProgressHud.h"
#include "platform/views/AlertController.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <vector>

namespace notetest {

inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

inline QString hudText() {
    return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                              : QString();
}

// Everything the editor tells the screen that opened it, in order.
class RecordingDelegate : public QObject, public ModifyNoteDelegate {
public:
    struct Save {
        QString content;
        bool share = false;
        std::size_t notesToDel = 0;
    };
    std::vector<Save> saves;
    int closes = 0;
    // "save" and "close", in the order they came.
    QStringList calls;

    void reset() {
        saves.clear();
        closes = 0;
        calls.clear();
    }

    void didCancelAddNewNote(const std::shared_ptr<BookNoteItem>&) override {
        ++closes;
        calls << QStringLiteral("close");
    }
    void willSaveModificationNote(const std::shared_ptr<BookNoteItem>& note,
                                  const BookNoteItems& notesToDel) override {
        saves.push_back({note->noteContent(), note->allowedToShare(), notesToDel.size()});
        calls << QStringLiteral("save");
    }
    qint64 bookIDWithNoteToMention(const std::shared_ptr<BookNoteItem>&) override { return 42; }
};

// The points claims and note syncs asked for; each claim also notes how many notes of the
// book were stored at that moment.
class RecordingManagers : public ShellManagers {
public:
    struct Claim {
        qint64 bookId = 0;
        std::size_t storedNotes = 0;
    };
    std::vector<Claim> claims;
    std::vector<std::pair<qint64, bool>> syncs;
    QString pin;

    void notesGetScoreWith(qint64 bookId) override {
        claims.push_back(
            {bookId, RXDBManager::sharedInstance().allNotesWithEbookID(bookId, pin).size()});
    }
    void syncEbookNotes(const BookModel& book, bool isFetchRemoteBeforeSync) override {
        syncs.emplace_back(book.ebookIDForDB(), isFetchRemoteBeforeSync);
    }
};

// A root page in a window over which the editor is presented.
class EditorStage {
public:
    static constexpr qint64 kBookID = 42;

    EditorStage() {
        root = new platform::ViewController();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        testsupport::processEvents();
    }
    ~EditorStage() {
        platform::ProgressHud::dismiss();
        advance(2000);
    }

    // Presents the editor for `note` (with `delegate` unless null) for book 42.
    NoteContentModifyViewController* open(const std::shared_ptr<BookNoteItem>& note,
                                          ModifyNoteDelegate* delegate) {
        auto* made = new NoteContentModifyViewController(note);
        made->setDelegate(delegate);
        auto book = std::make_shared<BookModel>();
        book->setBookID(kBookID);
        made->setEbook(book);
        root->presentViewController(new platform::NavigationController(made), false);
        window->layoutIfNeeded();
        testsupport::processEvents();
        window->layoutIfNeeded();
        editor = made;
        // The tool bar comes to rest above the keyboard.
        settle();
        return made;
    }

    bool isOpen() const { return root->presentedViewController() != nullptr; }
    // Lets the deferred save run and the closing animation end.
    void settle() {
        testsupport::processEvents();
        advance(1000);
    }
    void tapDone() { tapItem(editor->navigationItem()->rightBarButtonItem()); }
    void tapCancel() { tapItem(editor->navigationItem()->leftBarButtonItem()); }
    // The leave prompt on screen, or nullptr.
    platform::AlertController* leavePrompt() const {
        return editor ? qobject_cast<platform::AlertController*>(editor->presentedViewController())
                      : nullptr;
    }
    QStringList promptTitles() const {
        QStringList titles;
        if (platform::AlertController* prompt = leavePrompt()) {
            for (platform::AlertAction* action : prompt->actions()) {
                titles << action->title();
            }
        }
        return titles;
    }
    void choose(const char* title) {
        platform::AlertController* prompt = leavePrompt();
        ASSERT_NE(prompt, nullptr);
        for (platform::AlertAction* action : prompt->actions()) {
            if (action->title() == text(title)) {
                prompt->performAction(action);
                // The prompt goes first; what the choice starts runs after it.
                settle();
                advance(600);
                return;
            }
        }
        FAIL() << "no choice " << title;
    }
    void type(const QString& typed) { editor->textInput()->setText(typed); }

    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<platform::ViewController> root;
    QPointer<NoteContentModifyViewController> editor;

private:
    void tapItem(platform::BarButtonItem* item) {
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->customView(), nullptr);
        platform::EventInjector(window.get()).tapView(item->customView());
        settle();
    }
};

// A new highlight of book 42 with the passage `digest` and the note text `content`.
inline std::shared_ptr<BookNoteItem> highlight(const QString& pin, const QString& content = {},
                                               bool share = false) {
    auto note = BookNoteItem::initWithEbookID(EditorStage::kBookID, pin);
    note->setChapterID(1);
    note->setChapterItemRef(QStringLiteral("ch1"));
    note->setNaviTitle(text("第一章"));
    note->setStartParaIdx(2);
    note->setEndParaIdx(2);
    note->setEndOffsetInPara(12);
    note->setDigest(text("天下大势，分久必合，合久必分。\n周末七国分争，并入于秦。"));
    note->setNoteContent(content);
    note->setAllowedToShare(share);
    return note;
}

} // namespace notetest
