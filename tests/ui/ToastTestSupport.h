/*
 * Drives an option dialog by hand and writes down what it reports. A test makes the window, shows
 * the dialog with showNow(), touches it through tap(), and reads the delegate's calls as text
 * lines in the order they came. RowsSource answers the dialog's questions from public fields that
 * a test can change between calls. The clock is moved through advance(), so animations progress
 * when a test says so.
 */
#pragma once
// What the option-dialog tests share: a key window, moving the test clock, a dialog's rectangles
// in window coordinates, and a delegate and data source that record what they are told.

#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"
#include "src/ui/QVOptionalToastView.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <cmath>
#include <memory>

namespace toasttest {

// The clock moves first and the events are handled after it, so timers that have become due can
// fire before the call returns.
inline void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

inline std::unique_ptr<platform::Window> keyWindow() {
    auto window = std::make_unique<platform::Window>();
    window->makeKeyAndVisible();
    return window;
}

inline QRectF onScreen(const platform::View* view) {
    return view->convertRectToView(view->bounds(), nullptr);
}

inline void tap(platform::Window* window, const platform::View* view) {
    platform::EventInjector(window).tap(onScreen(view).center());
}

// Narrows to float before rounding up, so that noise beyond float precision does not cost a whole
// point: 22.000000001 becomes 22 and stays 22, where rounding the double up would give 23.
inline qreal up(qreal value) {
    return std::ceil(static_cast<float>(value));
}

// Shows the dialog and lets its show animation finish.
inline void showNow(QVOptionalToastView* toast) {
    toast->show();
    advance(500);
}

// Records every call as a line: the operation and its arguments.
class RecordingDelegate : public QObject, public QVOptionalToastViewDelegate {
public:
    QStringList calls;

    void didCancelInToastView(QVBaseToastView*) override { calls << QStringLiteral("cancel"); }
    void didFinishInToastView(QVBaseToastView*) override { calls << QStringLiteral("finish"); }
    void didClickBackgroundInToastView(QVBaseToastView*) override {
        calls << QStringLiteral("background");
    }
    void verifyWithInputCode(const QString& code) override {
        calls << QStringLiteral("code:") + code;
    }
    void inputViewHasCharacter(bool has) override {
        // The flag is written as a number, so true is recorded as hasCharacter:1.
        calls << QStringLiteral("hasCharacter:%1").arg(has);
    }
    void changeVerifyCodeImageInToastView() override { calls << QStringLiteral("captcha"); }
    void toastViewDidFinishWithPassword(QVBaseToastView*, const QString& password) override {
        calls << QStringLiteral("password:") + password;
    }
    void clickedForgetPasswordButton() override { calls << QStringLiteral("forget"); }
    void toastViewDidFinishWithName(QVBaseToastView*, const QString& name,
                                    const QString& idNumber) override {
        // Both values go in with a single arg() call, so a %2 inside the name is left as text and
        // not replaced by the number.
        calls << QStringLiteral("name:%1/%2").arg(name, idNumber);
    }
    void toastViewDidSelectRow(QVBaseToastView*, qint64 row) override {
        calls << QStringLiteral("row:%1").arg(row);
    }
    void toastViewDidSelectItemRow(QVBaseToastView*, qint64 row) override {
        calls << QStringLiteral("item:%1").arg(row);
    }
    void toastViewDidSelectMenuRow(QVBaseToastView*, qint64 row) override {
        calls << QStringLiteral("menu:%1").arg(row);
    }
};

// Rows of every list kind from one list of texts.
class RowsSource : public QVOptionalToastViewDataSource {
public:
    explicit RowsSource(QStringList rows)
        : rows(std::move(rows)) {}
    QStringList rows;
    // Left unset, this and menuRows reach the dialog as an empty optional. menuRows does not
    // follow the size of rows, so a test that wants a menu count sets it itself.
    std::optional<qint64> lineLimit;
    std::optional<qint64> menuRows;
    QList<int> redDots;

    qint64 numberOfRowsInToastView(QVBaseToastView*) override { return rows.size(); }
    // value() gives an empty string for a row outside the list, so asking too far does not fail.
    QString toastViewTitleForRow(QVBaseToastView*, qint64 row) override { return rows.value(row); }
    std::optional<qint64> maxnumOfEachCellTextLineInToastView(QVBaseToastView*) override {
        return lineLimit;
    }
    qint64 numberOfSectionsInToastView(QVBaseToastView*) override { return rows.size(); }
    QString toastViewTitleForSection(QVBaseToastView*, qint64 section) override {
        return rows.value(section);
    }
    QString toastViewDetailForSection(QVBaseToastView*, qint64 section) override {
        // The text twice over, "a" giving "aa", so that a detail can be told from its title.
        return rows.value(section) + rows.value(section);
    }
    qint64 numberOfRowsInSubtitleListToastView(QVBaseToastView*) override { return rows.size(); }
    QString toastViewSubtitleForRow(QVBaseToastView*, qint64 row) override {
        return rows.value(row);
    }
    std::optional<qint64> numberOfRowsInMenuToastView(QVBaseToastView*) override {
        return menuRows;
    }
    std::optional<QString> toastViewTitleForMenuRow(QVBaseToastView*, qint64 row) override {
        return rows.value(row);
    }
    std::optional<bool> toastViewHasRedDotAtRow(QVBaseToastView*, qint64 row) override {
        return redDots.contains(int(row));
    }
};

} // namespace toasttest
