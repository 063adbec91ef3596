#pragma once
// Long file work (the copy of a recording of a few hundred megabytes) runs on
// a worker thread while the calling thread goes on handling its events, so
// the window keeps painting and answering. The caller still waits where it
// stands for the work to end, so its steps, messages and outcomes keep their
// order.

#include <functional>

// How far the work has got, from 0 to 1.
using TWorkProgress = std::function<void(double)>;
using TWork = std::function<void(const TWorkProgress&)>;
// Runs the work, calls onProgress (where given) on the calling thread, and
// returns when the work has ended.
using TWorkRunner = std::function<void(const TWork& work, const TWorkProgress& onProgress)>;

// The work on the calling thread, as it stands.
inline void RunHere(const TWork& work, const TWorkProgress& onProgress) {
    work([&onProgress](double f) {
        if (onProgress)
            onProgress(f);
    });
}

// The work on a worker thread; meanwhile the calling thread runs its events,
// except what the user types, clicks or closes in the windows open when the
// work began: a second click on Import or a close of the window must not
// start while the first copy is half done. A box opened during the work takes
// its answer as usual.
// Progress arrives on the calling thread, the latest value of a burst only.
// An exception thrown by the work is thrown again here.
void RunOnWorker(const TWork& work, const TWorkProgress& onProgress);
