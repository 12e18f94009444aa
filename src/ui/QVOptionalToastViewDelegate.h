#pragma once
// What an option dialog tells its delegate and asks its data source. Every operation is
// optional: the defaults do nothing, and the data-source operations a dialog sends only when
// they are answered return an empty optional by default.

#include "platform/views/Image.h"

#include <QtCore/QString>

#include <optional>

class QVBaseToastView;

// The three operations every dialog kind sends.
class QVBaseToastViewDelegateProtocol {
public:
    virtual ~QVBaseToastViewDelegateProtocol() = default;
    // The cancel button was tapped.
    virtual void didCancelInToastView(QVBaseToastView* toastView) { Q_UNUSED(toastView); }
    // The done button was tapped in a kind without input fields.
    virtual void didFinishInToastView(QVBaseToastView* toastView) { Q_UNUSED(toastView); }
    // A tap on the dimmed area outside the box ended.
    virtual void didClickBackgroundInToastView(QVBaseToastView* toastView) { Q_UNUSED(toastView); }
};

// The further operations of the input, list, item and menu kinds, sent to the same delegate.
class QVOptionalToastViewDelegate : public QVBaseToastViewDelegateProtocol {
public:
    // Verification code (kind 2).
    virtual void verifyWithInputCode(const QString& code) { Q_UNUSED(code); }
    virtual void inputViewHasCharacter(bool hasCharacter) { Q_UNUSED(hasCharacter); }
    virtual void changeVerifyCodeImageInToastView() {}
    // Password (kind 8).
    virtual void toastViewDidFinishWithPassword(QVBaseToastView* toastView,
                                                const QString& password) {
        Q_UNUSED(toastView);
        Q_UNUSED(password);
    }
    virtual void clickedForgetPasswordButton() {}
    // Legal name and identity number (kind 9).
    virtual void toastViewDidFinishWithName(QVBaseToastView* toastView, const QString& name,
                                            const QString& idNumber) {
        Q_UNUSED(toastView);
        Q_UNUSED(name);
        Q_UNUSED(idNumber);
    }
    // A row of the check-mark list (kind 0), an item (kind 11), a menu row (kind 12).
    virtual void toastViewDidSelectRow(QVBaseToastView* toastView, qint64 row) {
        Q_UNUSED(toastView);
        Q_UNUSED(row);
    }
    virtual void toastViewDidSelectItemRow(QVBaseToastView* toastView, qint64 row) {
        Q_UNUSED(toastView);
        Q_UNUSED(row);
    }
    virtual void toastViewDidSelectMenuRow(QVBaseToastView* toastView, qint64 row) {
        Q_UNUSED(toastView);
        Q_UNUSED(row);
    }
};

// Rows and sections of the list kinds (0, 4, 7) and the menu (12).
class QVOptionalToastViewDataSource {
public:
    virtual ~QVOptionalToastViewDataSource() = default;
    // Check-mark list (kind 0).
    virtual qint64 numberOfRowsInToastView(QVBaseToastView* toastView) {
        Q_UNUSED(toastView);
        return 0;
    }
    virtual QString toastViewTitleForRow(QVBaseToastView* toastView, qint64 row) {
        Q_UNUSED(toastView);
        Q_UNUSED(row);
        return {};
    }
    virtual std::optional<qint64> maxnumOfEachCellTextLineInToastView(QVBaseToastView* toastView) {
        Q_UNUSED(toastView);
        return std::nullopt;
    }
    // Sections (kind 4).
    virtual qint64 numberOfSectionsInToastView(QVBaseToastView* toastView) {
        Q_UNUSED(toastView);
        return 0;
    }
    virtual QString toastViewTitleForSection(QVBaseToastView* toastView, qint64 section) {
        Q_UNUSED(toastView);
        Q_UNUSED(section);
        return {};
    }
    virtual QString toastViewDetailForSection(QVBaseToastView* toastView, qint64 section) {
        Q_UNUSED(toastView);
        Q_UNUSED(section);
        return {};
    }
    // Text rows (kind 7).
    virtual qint64 numberOfRowsInSubtitleListToastView(QVBaseToastView* toastView) {
        Q_UNUSED(toastView);
        return 0;
    }
    virtual QString toastViewSubtitleForRow(QVBaseToastView* toastView, qint64 row) {
        Q_UNUSED(toastView);
        Q_UNUSED(row);
        return {};
    }
    // Menu (kind 12); each is used only when answered.
    virtual std::optional<qint64> numberOfRowsInMenuToastView(QVBaseToastView* toastView) {
        Q_UNUSED(toastView);
        return std::nullopt;
    }
    virtual std::optional<QString> toastViewTitleForMenuRow(QVBaseToastView* toastView,
                                                            qint64 row) {
        Q_UNUSED(toastView);
        Q_UNUSED(row);
        return std::nullopt;
    }
    virtual std::optional<platform::Image> toastViewImageForMenuRow(QVBaseToastView* toastView,
                                                                    qint64 row) {
        Q_UNUSED(toastView);
        Q_UNUSED(row);
        return std::nullopt;
    }
    virtual std::optional<bool> toastViewHasRedDotAtRow(QVBaseToastView* toastView, qint64 row) {
        Q_UNUSED(toastView);
        Q_UNUSED(row);
        return std::nullopt;
    }
};
