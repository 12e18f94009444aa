#pragma once
// The unread dots of the root tab controllers: a dot shown again comes back at full opacity; a
// dot hidden fades out first and is then hidden at full opacity, unless it was shown again
// while fading.

class MsgCountIndicator;

class TabIndicators {
public:
    // Shows the dot at full opacity, cancelling a fade under way.
    static void show(MsgCountIndicator& dot);
    // Fades the dot out over `seconds`, then hides it and puts its opacity back; nothing for a
    // missing or hidden dot.
    static void fadeOut(MsgCountIndicator* dot, double seconds);
};
