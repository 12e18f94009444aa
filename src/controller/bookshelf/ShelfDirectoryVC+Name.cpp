// The folder's name in a header above the pane: a tap starts renaming, the clear button empties
// the field in edit mode, and the end of editing stores the trimmed name.

#include "src/controller/bookshelf/ShelfDirectoryVC.h"

#include "src/data/BookshelfDirItem.h"
#include "src/data/RXDBManager.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionView.h"
#include "platform/views/Control.h"
#include "platform/views/Label.h"

namespace {

// The header height also sets its columns: the clear button is a square of this side, and the
// field keeps the same distance from both edges. On a phone 320 wide the field runs from x 48 to
// 272.
constexpr qreal kPhoneHeaderHeight = 48;
constexpr qreal kPadHeaderHeight = 64;
// How far above the middle of the screen the header's top stands.
constexpr qreal kPhoneHeaderRise = 100;
constexpr qreal kPadHeaderRise = 150;
constexpr qreal kPhoneFontSize = 16;
constexpr qreal kPadFontSize = 18;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// setIsEditing() sets the same two colours on its own, so a change here has to be made there too.
QColor headerColor(bool editing) {
    return editing ? QColor(0, 0, 0) : QColor(Qt::transparent);
}

} // namespace

platform::Button* ShelfDirectoryVC::nameClearBtn() const {
    return nameClearBtn_;
}

platform::Control* ShelfDirectoryVC::nameTapControl() const {
    return nameTapControl_;
}

// Needs the grid to sit in the folder's pane and the pane in a parent view, which is why
// showInView() calls it after a delay. Without either it builds nothing. It does not look for an
// earlier header; the caller checks nameTextView_ first.
void ShelfDirectoryVC::buildNameHeader() {
    if (!dirItem_ || !collectionView_) {
        return;
    }
    platform::View* pane = collectionView_->superview();
    if (!pane || !pane->superview()) {
        return;
    }
    const qreal h = isPad() ? kPadHeaderHeight : kPhoneHeaderHeight;
    const qreal width = view()->bounds().width();
    const qreal height = view()->bounds().height();
    // On a phone with a view 600 high the top is 300 + 1 - 100 = 201, so the header ends at 249,
    // above the middle where the folder opens.
    const qreal top = height / 2 + 1 - (isPad() ? kPadHeaderRise : kPhoneHeaderRise);

    auto* header = new platform::View(QRectF(0, top, width, h));
    header->setBackgroundColor(headerColor(isEditing_));
    header->setAlpha(0);

    // Leaving h free on the left as well, where no button stands, keeps the centred name in the
    // middle of the screen.
    auto* field = new platform::TextField(QRectF(h, 0, width - 2 * h, h));
    field->setText(dirItem_->dirName());
    field->setBackgroundColor(Qt::transparent);
    field->setFont(platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")),
                                          isPad() ? kPadFontSize : kPhoneFontSize));
    field->setTextColor(Qt::white);
    field->setTextAlignment(platform::TextAlignment::Center);
    field->setReturnKeyType(platform::TextField::ReturnKeyType::Done);
    field->setClearButtonMode(platform::TextField::ViewMode::Never);
    field->setDelegate(this);
    header->addSubview(field);

    auto* clear = new platform::Button(platform::Button::Type::Custom, QRectF(width - h, 0, h, h));
    clear->setImage(platform::Image::named(QString::fromLatin1(kClearImageName)));
    clear->setImage(platform::Image::named(QString::fromLatin1(kClearHighlightedImageName)),
                    platform::Control::StateHighlighted);
    // Empties the field only. The stored name stays, and if nothing is typed afterwards
    // commitName() puts it back.
    clear->addAction(
        [this](platform::Control*, platform::Event*) {
            if (nameTextField_) {
                nameTextField_->setText(QString());
            }
        },
        platform::Control::TouchDown);
    clear->setHidden(!isEditing_);
    header->addSubview(clear);

    nameTextView_ = header;
    nameTextField_ = field;
    nameClearBtn_ = clear;
    pane->superview()->insertSubviewBelow(header, pane);

    // The header lies under the pane, so this clear strip on the screen's own view takes the tap
    // for it. It stops h short of the right edge to leave the clear button's touches alone.
    auto* tap = new platform::Control(QRectF(0, top, width - h, h));
    tap->setBackgroundColor(Qt::transparent);
    tap->addAction([this](platform::Control*, platform::Event*) { onTapNameHeader(); },
                   platform::Control::TouchUpInside);
    view()->addSubview(tap);
    nameTapControl_ = tap;

    platform::View::animate(kHeaderFadeSeconds, 0, platform::AnimationOptions::CurveEaseOut,
                            [header] { header->setAlpha(1); });
}

// Adding the header to this view takes it out of the pane's parent and puts it over the tap strip,
// so the field gets its own touches. textFieldDidEndEditing() sends it back through
// placeHeaderBelowPane().
void ShelfDirectoryVC::onTapNameHeader() {
    if (!nameTextField_ || !nameTextView_) {
        return;
    }
    // While the name is edited the header stands in front of everything on this screen.
    view()->addSubview(nameTextView_);
    nameTextField_->becomeFirstResponder();
}

// Does nothing when the grid no longer sits in a pane with a parent; the header then stays where
// it is.
void ShelfDirectoryVC::placeHeaderBelowPane() {
    platform::View* pane = collectionView_ ? collectionView_->superview() : nullptr;
    if (nameTextView_ && pane && pane->superview()) {
        pane->superview()->insertSubviewBelow(nameTextView_, pane);
    }
}

// Changes the look alone, never isEditing_, so a rename outside edit mode can borrow the black
// header and the clear button for as long as it lasts.
void ShelfDirectoryVC::showHeaderEditingLook(bool editing) {
    if (nameTextView_) {
        nameTextView_->setBackgroundColor(headerColor(editing));
    }
    if (nameClearBtn_) {
        nameClearBtn_->setHidden(!editing);
    }
}

void ShelfDirectoryVC::textFieldDidBeginEditing(platform::TextField* textField) {
    if (!isEditing_) {
        QPointer<ShelfDirectoryVC> self(this);
        platform::View::animate(kHeaderFadeSeconds, [self] {
            if (self) {
                self->showHeaderEditingLook(true);
            }
        });
    }
    if (textField->text() == QString::fromUtf8(kUnnamedDirName)) {
        textField->setText(QString());
    }
}

bool ShelfDirectoryVC::textFieldShouldReturn(platform::TextField* textField) {
    textField->resignFirstResponder();
    // In edit mode the header keeps its black look after the rename; otherwise it fades back to
    // transparent.
    if (isEditing_) {
        showHeaderEditingLook(true);
    } else {
        QPointer<ShelfDirectoryVC> self(this);
        platform::View::animate(kHeaderFadeSeconds, [self] {
            if (self) {
                self->showHeaderEditingLook(false);
            }
        });
    }
    return true;
}

void ShelfDirectoryVC::textFieldDidEndEditing(platform::TextField* /*textField*/) {
    commitName();
    if (!isEditing_ && nameClearBtn_) {
        nameClearBtn_->setHidden(true);
    }
    placeHeaderBelowPane();
}

// Also called straight from onFolderClosing() when the field is not being edited, so it must bear
// repeated calls: an unchanged name writes nothing. "  Novels " is stored as "Novels", and a field
// of blanks counts as no change.
void ShelfDirectoryVC::commitName() {
    if (!nameTextField_ || !dirItem_) {
        return;
    }
    const QString name = nameTextField_->text().trimmed();
    if (name.isEmpty() || name == dirItem_->dirName()) {
        nameTextField_->setText(dirItem_->dirName());
        return;
    }
    // The database goes first. The item and the field take the new name only if it was stored;
    // otherwise the field returns to the old one, so all three agree.
    if (RXDBManager::sharedInstance().renameBookShelfDirName(dirItem_->dbID(), name)) {
        dirItem_->setDirName(name);
        nameTextField_->setText(name);
    } else {
        nameTextField_->setText(dirItem_->dirName());
    }
}
