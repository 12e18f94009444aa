#pragma once
// The reader settings that pagination derives from: the reading-style key that names one
// pagination, the factor on the text size, the spacing factors, the page insets, and the app's
// style sheets books start from. The reader settings hub installs its own
// (ReaderManager::installIntoApp); until then style 0, factors of 1, no insets and no style
// sheets. Any thread, the pagination's background operations included.

#include "src/util/InstalledProvider.h"

#include "platform/core/EdgeInsets.h"

#include <QtCore/QtGlobal>

#include <memory>

class KXCSSStylesheet;

class ReaderLayoutProvider : public InstalledProvider<ReaderLayoutProvider> {
public:
    virtual ~ReaderLayoutProvider() = default;

    virtual qint64 readStyle() const { return 0; }
    virtual double textScale() const { return 1; }
    virtual double lineHeightScale() const { return 1; }
    virtual double paraMarginScale() const { return 1; }
    virtual platform::EdgeInsets pageInsets() const { return {}; }
    // The package's "main" sheet, and its "external" sheet for imported documents.
    virtual std::shared_ptr<const KXCSSStylesheet> cssStyleSheet() const { return nullptr; }
    virtual std::shared_ptr<const KXCSSStylesheet> externalCSSStyleSheet() const { return nullptr; }
};
