#pragma once
// A store section's header or footer spacer: clear, with no content.

#include "platform/views/CollectionReusableView.h"

class BSSectionHeader : public platform::CollectionReusableView {
    Q_OBJECT

public:
    explicit BSSectionHeader(const QRectF& frame = QRectF());
};
