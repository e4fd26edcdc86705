#include "THintSearch.h"

#include <QMetaObject>

#include <new>
#include <system_error>

THintSearch::THintSearch(QObject* Parent) : QObject(Parent) {}

THintSearch::~THintSearch()
{
    {
        const std::lock_guard<std::mutex> hold(Lock);
        Quit = true;
        Stop = true;
    }
    Wake.notify_one();
    // After the join no thread can post to this object; what was posted goes with it.
    if (Worker.joinable()) Worker.join();
}

void THintSearch::Start(const TCells& Position, const TCells& Deal, TDealKnown Known)
{
    Cancel();
    Current = ++LastId;
    if (!Worker.joinable()) {
        try {
            Worker = std::thread([this] { Work(); });
        } catch (const std::system_error&) {
            // No thread now, perhaps one at the next hint.
            QMetaObject::invokeMethod(
                this, [this, id = Current, Position] { Finished(id, Position, {}, true); },
                Qt::QueuedConnection);
            return;
        }
    }
    std::optional<TJob> dropped;
    {
        const std::lock_guard<std::mutex> hold(Lock);
        dropped = std::exchange(Pending, TJob{Current, Position, Deal, Known});
    }
    Wake.notify_one();
    if (dropped)
        QMetaObject::invokeMethod(
            this, [this, id = dropped->Id] { Finished(id, {}, {}, false); }, Qt::QueuedConnection);
}

void THintSearch::Cancel()
{
    if (!Current) return;
    const std::lock_guard<std::mutex> hold(Lock);
    if (Searching == Current) Stop = true;
    Current = 0;
}

void THintSearch::Work()
{
    for (;;) {
        TJob job;
        {
            std::unique_lock<std::mutex> hold(Lock);
            Wake.wait(hold, [this] { return Quit || Pending; });
            if (Quit) return;
            job = *std::exchange(Pending, std::nullopt);
            Searching = job.Id;
            Stop = false;
        }
        THint hint;
        bool failed = false;
        try {
            hint = FindHint(job.Position, job.Deal, job.Known, &Stop);
        } catch (const std::bad_alloc&) {
            // Where the address space is short, a search may not get its memory.
            failed = true;
        }
        {
            const std::lock_guard<std::mutex> hold(Lock);
            Searching = 0;
        }
        QMetaObject::invokeMethod(
            this,
            [this, id = job.Id, position = job.Position, hint, failed] {
                Finished(id, position, hint, failed);
            },
            Qt::QueuedConnection);
    }
}

void THintSearch::Finished(std::uint64_t Id, const TCells& Position, const THint& Hint,
                           bool NoMemory)
{
    if (Id != Current) {
        emit Dropped();
        return;
    }
    Current = 0;
    if (NoMemory)
        emit Failed(Position);
    else
        emit Answered(Position, Hint);
}
