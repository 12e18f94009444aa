#pragma once
// What the layout of every book needs and no book changes: the installed fonts' list, the faces
// every chapter uses (the system face, the Latin face and the generic families' faces), the
// picture formats' plug-ins and the hyphenation dictionary. start() has them made once per
// process on background threads, so that the first chapter of the first book does not wait for
// them; a thread that needs one of them before it is ready waits for that one alone (or makes
// it itself). It also has the threads' heaps grow in large steps, and converts, shapes and lays
// out a short sample chapter on the pagination's threads, so that the first chapter does not pay
// for what every conversion sets up once. The app starts it at launch; opening a book starts it
// too.

class EngineWarmUp {
public:
    // Starts the warm-up unless it has started; returns at once. Safe from any thread.
    static void start();
    // Waits for a started warm-up to end; returns at once when none has started. Whoever
    // started it waits before the process may end, since the warm-up uses the font and
    // hyphenation tables that go at exit.
    static void waitUntilDone();
};
