#include "src/controller/bookshelf/WQReorderableCollectionViewFlowLayout.h"

#include "platform/views/LongPressGestureRecognizer.h"
#include "platform/views/PanGestureRecognizer.h"

WQReorderableCollectionViewFlowLayout::WQReorderableCollectionViewFlowLayout(QObject* parent)
    : platform::FlowLayout(parent) {}

WQReorderableCollectionViewFlowLayout::~WQReorderableCollectionViewFlowLayout() = default;

platform::LongPressGestureRecognizer*
WQReorderableCollectionViewFlowLayout::longPressGestureRecognizer() const {
    return longPressGestureRecognizer_;
}

platform::PanGestureRecognizer*
WQReorderableCollectionViewFlowLayout::panGestureRecognizer() const {
    return panGestureRecognizer_;
}

void WQReorderableCollectionViewFlowLayout::setDeleteOffset(qreal /*offset*/) {}
