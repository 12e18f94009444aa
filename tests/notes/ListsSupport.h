#pragma once
// Bookmark and note lists as the reading screens show them: rows stored in a fresh database for
// one book whose chapters are in the chapter table, the current user's pin, a side panel
// opened over a page with the list as its segment, a screen that records the jumps asked of
// it, taps on the panel's buttons and the delete question.

#include "controller/bookshelf/read/BookPositionGotoProtocol.h"
#include "data/BookNoteItem.h"
#include "data/ReadBookmark.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "reader-tools/BaseReadSideVC.h"
#include "tests/data/DataTestSupport.h"
#include "tests/reader-tools/SidePanelSupport.h"
#include "tests/ui/ReaderThemeSupport.h"
#include "ui/QVOptionalToastView.h"

#include <QtCore/QStringList>

#include <memory>
#include <vector>

namespace lists {

using sidepanel::Device;
using sidepanel::settle;
using sidepanel::Side;
using sidepanel::Stage;

constexpr qint64 kBook = 42;
inline const QString kPin = QStringLiteral("alice");

// A chapter of the book at `playOrder` in the chapter table.
inline void addChapter(qint64 playOrder, const QString& itemRef) {
    ASSERT_TRUE(datatest::exec(
        QStringLiteral("INSERT INTO chapterinfo (book_id, playorder, itemref) VALUES (?, ?, ?)"),
        {kBook, playOrder, itemRef}));
}

inline std::shared_ptr<ReadBookmark> addBookmark(const QString& itemRef, const QString& title,
                                                 qint64 para, qint64 offset,
                                                 const QString& digest = QStringLiteral("text"),
                                                 qint64 serverID = 0) {
    auto bookmark = ReadBookmark::init();
    bookmark->setUserPin(kPin);
    bookmark->setBookID(kBook);
    bookmark->setChapterItemRef(itemRef);
    bookmark->setChapterTitle(title);
    bookmark->setParaIdx(para);
    bookmark->setOffsetInPara(offset);
    bookmark->setDigest(digest);
    bookmark->setServerID(serverID);
    bookmark->setUpdatedAt(testsupport::testClock().now());
    const quint64 id = datatest::manager().saveBookmarkToDB(*bookmark);
    EXPECT_GT(id, 0u);
    bookmark->setBookmarkID(id);
    return bookmark;
}

inline std::shared_ptr<BookNoteItem> addNote(const QString& itemRef, const QString& title,
                                             quint64 para, quint64 offset,
                                             const QString& digest = QStringLiteral("passage"),
                                             const QString& text = QStringLiteral("thought"),
                                             qint64 serverID = -1) {
    auto note = BookNoteItem::initWithEbookID(kBook, kPin);
    note->setChapterItemRef(itemRef);
    note->setNaviTitle(title);
    note->setStartParaIdx(para);
    note->setStartOffsetInPara(offset);
    note->setEndParaIdx(para);
    note->setEndOffsetInPara(offset + 4);
    note->setDigest(digest);
    note->setNoteContent(text);
    note->setUpdateDt(testsupport::testClock().now());
    EXPECT_TRUE(datatest::manager().saveNoteToDatabase(*note));
    if (serverID > 0) {
        EXPECT_TRUE(datatest::manager().saveNoteServerIDToDatabase(note->noteID(), serverID));
        note->setNoteServerID(serverID);
    }
    return note;
}

// The sections a sectioned list shows: each title, then the texts of its rows as
// `text(list, path)` gives them.
template <class List, class Text>
QStringList sectionsShown(List& list, Text text) {
    QStringList sections;
    platform::TableView* table = list.tableView();
    for (int s = 0; s < table->numberOfSections(); ++s) {
        QStringList rows;
        for (int r = 0; r < table->numberOfRows(s); ++r) {
            rows << text(list, platform::IndexPath(s, r));
        }
        sections << list.naviTitles().value(s) + QStringLiteral(": ") +
                        rows.join(QStringLiteral(", "));
    }
    return sections;
}

// What the lists asked of the reading screen.
class RecordingScreen : public BookPositionGotoProtocol {
public:
    struct Jump {
        QString chapterRef;
        qint64 paraIdx;
        qint64 offsetInPara;
        bool operator==(const Jump&) const = default;
    };
    void jumpToBookPositionWithChapterRef(const QString& chapterRef, qint64 paraIdx,
                                          qint64 offsetInPara) override {
        jumps.push_back({chapterRef, paraIdx, offsetInPara});
    }
    void jumpToBookPositionWithOldBookMark(const std::shared_ptr<ReadBookmark>& bookmark) override {
        oldBookmarks.push_back(bookmark);
    }
    std::vector<Jump> jumps;
    std::vector<std::shared_ptr<ReadBookmark>> oldBookmarks;
};

// Counts one notification's posts while it lives.
class Posts {
public:
    explicit Posts(const char* name)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromUtf8(name), nullptr,
              [this](const platform::Notification& n) { seen.push_back(n); })) {}
    std::vector<platform::Notification> seen;

private:
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

// The current user and a clean reader theme for each case.
class ListTest : public readertheme::ReaderThemeTest {
protected:
    void SetUp() override {
        ReaderThemeTest::SetUp();
        datatest::setCurrentUserPin(kPin);
    }
    void TearDown() override {
        ReaderManager::sharedManager().setIsSimplifiedMode(true);
        UserPinProvider::install(nullptr);
        ReaderThemeTest::TearDown();
    }

    // `list` as the one segment of a panel opened on the left of `stage`'s page.
    static SSRNavigationController* open(Stage& stage, BaseReadSideVC* list) {
        list->setUserPin(kPin);
        SSRNavigationController* panel = stage.build({list}, Side::Left);
        stage.open(panel, Side::Left);
        return panel;
    }

    static void tap(Stage& stage, const platform::View* view) {
        platform::EventInjector(&stage.window()).tapView(view);
        settle();
    }

    // Taps the row (scrolled into view first).
    static void tapRow(Stage& stage, platform::TableView* table, const platform::IndexPath& path) {
        table->scrollToRow(path, platform::TableView::ScrollPosition::Middle, false);
        settle(200);
        tap(stage, table->cellForRow(path));
    }

    // Swipes the row to the left, as a finger shows its delete button.
    static void swipeRow(Stage& stage, platform::TableView* table,
                         const platform::IndexPath& path) {
        const QRectF row = table->convertRectToView(table->rectForRow(path), nullptr);
        platform::EventInjector(&stage.window())
            .drag(row.center() + QPointF(100, 0), row.center() - QPointF(60, 0), 150, 5);
        settle();
    }

    static QVOptionalToastView* shownQuestion(Stage& stage) {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : stage.window().subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                found = toast;
            }
        }
        return found;
    }

    static QString titleOf(platform::Button* button) {
        return button->titleForState(platform::Button::StateNormal);
    }
    static QColor titleColourOf(platform::Button* button) {
        return button->titleColorForState(platform::Button::StateNormal);
    }
};

} // namespace lists
