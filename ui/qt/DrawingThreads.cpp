// The threads Qt draws with.
#include "DrawingThreads.h"

#include <memory>

#include <QSemaphore>
#include <QThreadPool>

namespace {

// Qt's raster engine splits a large fill or image conversion over its global
// thread pool and waits for every piece. The pool counts a thread it could not
// start (no room left for its stack) as running, and the piece handed to it
// never runs: the window then waits for ever, and never paints or reads a stop
// signal again. Sized by the core count, the pool would start threads as late
// as a flood, when memory may be short, and let idle ones end after 30 s to be
// started again later. So its threads are started here, while memory is
// plentiful, and never expire; Qt then never starts another. Two is what Qt
// itself takes on a two-core machine, where comline was measured.
constexpr int DrawingThreadCount = 2;
constexpr int StartMilliseconds = 10000;

// Each task keeps its thread until every task has one, so that the pool cannot
// run two of them one after the other on the same thread.
struct Rendezvous {
    QSemaphore arrived;
    QSemaphore released;
};

}

bool StartDrawingThreads()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setMaxThreadCount(DrawingThreadCount);
    // Shared, so that a task that starts only after the wait has given up still finds it.
    const auto rendezvous = std::make_shared<Rendezvous>();
    for (int task = 0; task < DrawingThreadCount; ++task)
        pool->start([rendezvous] {
            rendezvous->arrived.release();
            rendezvous->released.acquire();
        });
    const bool started = rendezvous->arrived.tryAcquire(DrawingThreadCount, StartMilliseconds);
    rendezvous->released.release(DrawingThreadCount);
    return started;
}
