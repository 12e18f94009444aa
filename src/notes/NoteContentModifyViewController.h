#pragma once
// The note editor: the reader writes or changes a note's text under the quoted passage, decides
// with the tool bar's toggle whether it is shared with the community, and saves with "Done".
// Opened by the reading screen (with a delegate that stores the note) or by the drafts list
// (without one: the editor then stores the note and starts its sync itself). Main thread only.

#include "src/community/posts/VNWriteTextVC.h"
#include "src/notes/ModifyNoteDelegate.h"

#include "platform/views/WeakDelegate.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class BookModel;
class BookNoteItem;

class NoteContentModifyViewController : public VNWriteTextVC {
    Q_OBJECT

public:
    using BookNoteItems = ModifyNoteDelegate::BookNoteItems;

    static constexpr char kSharePrompt[] = "同时分享到社区";
    static constexpr char kTextViewPlaceHolder[] = "写笔记...";
    static constexpr char kSaveContentPrompt[] = "保存笔记";
    static constexpr char kTitleKey[] = "Write a note";
    static constexpr char kDoneKey[] = "Done";
    static constexpr char kOverLimitFormat[] = "最多只能输入%ld字符，已超出%ld字";
    // Shown when the database refuses a note saved without a delegate.
    static constexpr char kSaveFailedText[] = "笔记保存失败，请重试";
    // Characters of text (UTF-16 code units) a note may hold.
    static constexpr qsizetype kMaxContentLength = 3000;

    // `initWithBookNote:`: the editor for `note`, which it changes in place when saving.
    explicit NoteContentModifyViewController(std::shared_ptr<BookNoteItem> note,
                                             QObject* parent = nullptr);
    ~NoteContentModifyViewController() override;

    const std::shared_ptr<BookNoteItem>& note() const { return note_; }
    ModifyNoteDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(ModifyNoteDelegate* delegate) { delegate_.reset(delegate); }
    // The open book; names the book of the points claim and of the sync.
    const std::shared_ptr<BookModel>& ebook() const { return ebook_; }
    void setEbook(std::shared_ptr<BookModel> ebook) { ebook_ = std::move(ebook); }
    // The notes this note replaces; handed back to the delegate on save, untouched.
    const BookNoteItems& mergeNotesToDel() const { return mergeNotesToDel_; }
    void setMergeNotesToDel(BookNoteItems notes) { mergeNotesToDel_ = std::move(notes); }
    // The community draft the editor was opened from; empty when opened from the reader.
    const QString& draftGuid() const { return draftGuid_; }
    void setDraftGuid(const QString& guid) { draftGuid_ = guid; }
    // The drafts list's initial text; the editor shows the note's own text.
    const QString& withContent() const { return withContent_; }
    void setWithContent(const QString& content) { withContent_ = content; }

    // ---- Composer hooks ----
    QString sharePrompt() const override;
    QString textViewPlaceHolder() const override;
    QString saveContentPrompt() const override;
    bool needSaveContent() const override;
    // Runs doneModify; false when it refused, so the composer keeps the editor open.
    bool saveContent() override;
    void reallyDismiss() override;
    void onDidAppEnterBackground() override;

    // "Done": refuses a text over the limit with a message (the editor stays open); else claims
    // the points and saves. True when the note was saved.
    bool doneModify();
    // Writes the text and the share state into the note, then tells the delegate (or stores it)
    // and closes on the next turn.
    void saveNoteAndClose();
    // Puts the quoted passage above the text.
    void setupDigestHeader();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    // The id the points claim names: the store book id when set, else an imported document's
    // server id, else the store book id.
    qint64 scoreBookID() const;
    // Without a delegate: stores the note and starts the book's note sync; false when the
    // database refused the note.
    bool storeNoteWithoutDelegate();
    // The book the note belongs to, for the sync: the open book, else one made from the note.
    std::shared_ptr<BookModel> noteBook() const;

    std::shared_ptr<BookNoteItem> note_;
    platform::WeakDelegate<ModifyNoteDelegate> delegate_;
    std::shared_ptr<BookModel> ebook_;
    BookNoteItems mergeNotesToDel_;
    QString draftGuid_;
    QString withContent_;
};
