#include "src/app/TabIndicators.h"

#include "src/ui/MsgCountIndicator.h"

#include <QtCore/QPointer>

namespace {

// Counts the dot's showings, so that a fade's end knows whether it was shown again meanwhile.
constexpr char kFadeGenerationProperty[] = "zozuru.fadeGeneration";

int generationOf(const MsgCountIndicator& dot) {
    return dot.property(kFadeGenerationProperty).toInt();
}

} // namespace

void TabIndicators::show(MsgCountIndicator& dot) {
    dot.setProperty(kFadeGenerationProperty, generationOf(dot) + 1);
    dot.setAlpha(1);
    dot.setHidden(false);
}

void TabIndicators::fadeOut(MsgCountIndicator* dot, double seconds) {
    if (!dot || dot->isHidden()) {
        return;
    }
    const QPointer<MsgCountIndicator> guard(dot);
    const int generation = generationOf(*dot);
    platform::View::animate(
        seconds,
        [guard] {
            if (guard) {
                guard->setAlpha(0);
            }
        },
        [guard, generation](bool) {
            if (!guard || generationOf(*guard) != generation) {
                return;
            }
            guard->setHidden(true);
            guard->setAlpha(1);
        });
}
