/*
 * Describes a paragraph style as text and works out where tabs take the pen. Both tab queries go
 * through tabStopAfter(), which tries the explicit stops first and then an endless grid of evenly
 * spaced left-aligned ones, so there is always a next stop.
 */
#include "platform/text/ParagraphStyle.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

namespace platform {

QString ParagraphStyle::description() const {
    QStringList tabs;
    for (const TextTab& tab : tabStops) {
        tabs << QStringLiteral("%1@%2").arg(int(tab.alignment)).arg(tab.location);
    }
    // Each arg() fills the lowest-numbered marker left, so the calls must keep the order of the
    // numbers.
    return QStringLiteral(
               "<ParagraphStyle alignment=%1 lineBreakMode=%2 firstLineHeadIndent=%3 "
               "headIndent=%4 tailIndent=%5 lineHeightMultiple=%6 minimumLineHeight=%7 "
               "maximumLineHeight=%8 lineSpacing=%9 paragraphSpacing=%10 "
               "paragraphSpacingBefore=%11 baseWritingDirection=%12 defaultTabInterval=%13 "
               "tabStops=[%14]>")
        .arg(int(alignment))
        .arg(int(lineBreakMode))
        .arg(firstLineHeadIndent)
        .arg(headIndent)
        .arg(tailIndent)
        .arg(lineHeightMultiple)
        .arg(minimumLineHeight)
        .arg(maximumLineHeight)
        .arg(lineSpacing)
        .arg(paragraphSpacing)
        .arg(paragraphSpacingBefore)
        .arg(int(baseWritingDirection))
        .arg(defaultTabInterval)
        .arg(tabs.join(QLatin1Char(',')));
}

double ParagraphStyle::nextTabStop(double x) const {
    return tabStopAfter(x).location;
}

TextTab ParagraphStyle::tabStopAfter(double x) const {
    // A pen that a right-aligned tab brought to its stop may end a rounding error short of
    // it; that stop is reached, or the next tab would stop there again and add nothing.
    const double reached = x + kReachedTabTolerance;
    // The first match wins, so the stops need to be in ascending order for it to be the nearest.
    for (const TextTab& tab : tabStops) {
        if (tab.location > reached) {
            return tab;
        }
    }
    const double interval = defaultTabInterval > 0 ? defaultTabInterval : kFallbackTabInterval;
    // The next multiple of the interval beyond the pen: with an interval of 28, a pen at 30 goes
    // to (1 + 1) * 28 = 56.
    return TextTab{ParagraphAlignment::Left, (std::floor(reached / interval) + 1) * interval};
}

// `following` is the width of the text to be aligned at the stop. With the pen at 40, a stop at
// 100 and a width of 20, a right tab advances 40 and a centred one 50. Text too wide for the gap
// gives 0, so the pen never moves back.
double ParagraphStyle::tabAdvance(double x, double following) const {
    const TextTab tab = tabStopAfter(x);
    switch (tab.alignment) {
    case ParagraphAlignment::Right:
        return std::max(0.0, tab.location - x - following);
    case ParagraphAlignment::Center:
        return std::max(0.0, tab.location - x - 0.5 * following);
    default:
        return tab.location - x;
    }
}

} // namespace platform
