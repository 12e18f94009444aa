#pragma once
// The search panel's delegate on behalf of the EPUB reading screen: every call goes to the
// screen. A separate object because the screen already takes the list jumps as itself. Main
// thread only; a child of the screen.

#include "reader-tools/SearchInEpubVCDelegate.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class ReadBookViewController;

class ReadBookSearchDelegate : public QObject, public SearchInEpubVCDelegate {
    Q_OBJECT

public:
    explicit ReadBookSearchDelegate(ReadBookViewController* screen);
    ~ReadBookSearchDelegate() override;

    void currentDisplayingRange(platform::TextRange& range, qint64& chapter) override;
    void gotoChapterIdx(qint64 chapterIdx, qint64 offset, const QString& wordToHighlight) override;
    void revealSearchVC(SearchInEpubVC* searchVC) override;
    void searchResultNavigatorWillBeRemoved() override;

    void jumpToBookPositionWithChapterIdx(qint64 chapterIdx, qint64 offsetInChapter) override;
    void jumpToBookPositionWithChapterRef(const QString& chapterRef, qint64 paraIdx,
                                          qint64 offsetInPara) override;
    void jumpToBookPositionWithOldBookMark(const std::shared_ptr<ReadBookmark>& bookmark) override;
    void gotoLockedPosition() override;
    bool answersGotoLockedPosition() const override;

private:
    QPointer<ReadBookViewController> screen_;
};
