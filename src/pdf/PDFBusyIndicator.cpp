#include "pdf/PDFBusyIndicator.h"

#include <QtGui/QColor>

namespace PDFBusyIndicator {

namespace {
constexpr int kGrey = 252;
} // namespace

platform::ActivityIndicator* make() {
    auto* indicator =
        new platform::ActivityIndicator(platform::ActivityIndicator::Style::WhiteLarge);
    indicator->setColor(QColor(kGrey, kGrey, kGrey));
    return indicator;
}

} // namespace PDFBusyIndicator
