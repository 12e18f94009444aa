#pragma once
// The store pages' flow layout: besides the flow's cells, headers and footers it places one
// background view per section, behind the section's cells, from the first item's top to the
// bottom of the section's footer. The collection's data source gives the view for the kind
// kElementKindSectionBackground.

#include "platform/views/FlowLayout.h"

class GSKSectionBackgroundFlowLayout : public platform::FlowLayout {
    Q_OBJECT

public:
    static constexpr const char* kElementKindSectionBackground = "GSKElementKindSectionBackground";

    explicit GSKSectionBackgroundFlowLayout(QObject* parent = nullptr);
    ~GSKSectionBackgroundFlowLayout() override;

    std::vector<platform::LayoutAttributes>
    layoutAttributesForElementsInRect(const QRectF& rect) const override;
    std::optional<platform::LayoutAttributes>
    layoutAttributesForSupplementaryView(const QString& kind,
                                         const platform::IndexPath& indexPath) const override;

    // The background of a section: behind its cells; a zero frame for a section without items.
    platform::LayoutAttributes backgroundAttributes(int section) const;
};
