/*
 * Stores a row's tap closure in a named child object of the row, so that Qt's parent ownership
 * destroys the two together.
 */
#include "ui/ALTableViewCellSelectedBlock.h"

#include "platform/views/TableViewCell.h"

#include <QtCore/QObject>

namespace {

const QString kSlotName = QStringLiteral("al_selectedBlock");

// The closure, as a child of the row.
class SelectedBlockSlot : public QObject {
public:
    explicit SelectedBlockSlot(QObject* cell)
        : QObject(cell) {
        setObjectName(kSlotName);
    }
    std::function<void()> block;
};

SelectedBlockSlot* slotOf(const platform::TableViewCell& cell) {
    // The class has no meta-object of its own, so the name alone identifies the slot; no other
    // direct child of a row may use it.
    return cell.findChild<SelectedBlockSlot*>(kSlotName, Qt::FindDirectChildrenOnly);
}

} // namespace

std::function<void()> al_selectedBlock(const platform::TableViewCell& cell) {
    const SelectedBlockSlot* slot = slotOf(cell);
    return slot ? slot->block : std::function<void()>();
}

void setAl_selectedBlock(platform::TableViewCell& cell, std::function<void()> block) {
    SelectedBlockSlot* slot = slotOf(cell);
    if (!slot) {
        slot = new SelectedBlockSlot(&cell);
    }
    // An existing slot is reused, so a row has one closure at most; an empty one switches the tap
    // action off.
    slot->block = std::move(block);
}
