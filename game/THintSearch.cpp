#include "THintSearch.h"

#include <QMetaObject>

#include <cerrno>
#include <new>
#include <system_error>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The worker's priority while it searches in the background, a nice value.
constexpr int BackgroundNice = 19;

// Linux lets a thread lower its own priority but raise it back only within
// RLIMIT_NICE or with CAP_SYS_NICE (which root in a container may lack):
// true where that holds for Nice.
bool CanRaiseTo(int Nice)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct capabilities[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, capabilities) == 0 &&
        (capabilities[CAP_SYS_NICE / 32].effective & (1u << (CAP_SYS_NICE % 32))))
        return true;
    struct rlimit limit {};
    return ::getrlimit(RLIMIT_NICE, &limit) == 0 &&
           (limit.rlim_cur == RLIM_INFINITY || static_cast<long>(limit.rlim_cur) >= 20 - Nice);
}

} // namespace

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

bool THintSearch::StartWorker()
{
    if (Worker.joinable()) return true;
    try {
        Worker = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // No thread now, perhaps one at the next hint.
        return false;
    }
    return true;
}

void THintSearch::Queue(const TJob& Job)
{
    std::optional<TJob> dropped;
    {
        const std::lock_guard<std::mutex> hold(Lock);
        dropped = std::exchange(Pending, Job);
    }
    Wake.notify_one();
    if (dropped)
        QMetaObject::invokeMethod(
            this, [this, id = dropped->Id] { Finished(id, {}, {}, {}, false, false); },
            Qt::QueuedConnection);
}

void THintSearch::Start(const TCells& Position, const TCells& Deal, TDealKnown Known,
                        const std::optional<TCells>& Before)
{
    if (Preparing && !Before && PreparingPosition == Position && PreparingDeal == Deal) {
        // The player asks what is being prepared: it goes on, at full speed.
        Current = std::exchange(Preparing, 0);
        const std::lock_guard<std::mutex> hold(Lock);
        if (Searching == Current && SearchingInBackground) {
            SearchingInBackground = false;
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(WorkerId.load()), NormalNice.load());
        }
        if (Pending && Pending->Id == Current) Pending->Background = false;
        return;
    }
    Cancel();
    Current = ++LastId;
    if (!StartWorker()) {
        QMetaObject::invokeMethod(
            this, [this, id = Current, Position] { Finished(id, Position, {}, {}, false, true); },
            Qt::QueuedConnection);
        return;
    }
    Queue({Current, Position, Deal, Known, Before, false});
}

void THintSearch::Prepare(const TCells& Position, const TCells& Deal)
{
    if (Current || !Worker.joinable()) return;
    if (Preparing) Unheard.insert(std::exchange(Preparing, 0));
    Preparing = ++LastId;
    PreparingPosition = Position;
    PreparingDeal = Deal;
    Queue({Preparing, Position, Deal, TDealKnown::Nothing, std::nullopt, true});
}

void THintSearch::Cancel()
{
    if (!Current && !Preparing) return;
    std::optional<TJob> unstarted;
    {
        const std::lock_guard<std::mutex> hold(Lock);
        if (Searching && (Searching == Current || Searching == Preparing)) Stop = true;
        // One that has not begun never will; its end is told as any other's.
        if (Pending && (Pending->Id == Current || Pending->Id == Preparing))
            unstarted = std::exchange(Pending, std::nullopt);
    }
    if (Preparing) Unheard.insert(std::exchange(Preparing, 0));
    Current = 0;
    if (unstarted)
        QMetaObject::invokeMethod(
            this, [this, id = unstarted->Id] { Finished(id, {}, {}, {}, false, false); },
            Qt::QueuedConnection);
}

void THintSearch::Work()
{
    const int self = static_cast<int>(::gettid());
    // The priority the game was started with is the worker's own.
    errno = 0;
    const int normal = ::getpriority(PRIO_PROCESS, static_cast<id_t>(self));
    if (errno == 0) NormalNice = normal;
    WorkerId = self;
    const bool lowerable = errno == 0 && CanRaiseTo(normal);
    for (;;) {
        TJob job;
        {
            std::unique_lock<std::mutex> hold(Lock);
            Wake.wait(hold, [this] { return Quit || Pending; });
            if (Quit) return;
            job = *std::exchange(Pending, std::nullopt);
            Searching = job.Id;
            SearchingInBackground = job.Background && lowerable;
            Stop = false;
            // Set under the lock, so that a search the player takes over is raised after this.
            if (lowerable)
                ::setpriority(PRIO_PROCESS, static_cast<id_t>(self),
                              SearchingInBackground ? BackgroundNice : NormalNice.load());
        }
        THint hint;
        bool undoWins = false;
        bool noMemory = false;
        try {
            hint = FindHint(job.Position, job.Deal, job.Known, &Stop);
            if (job.Before && hint.Kind == THint::TKind::NoWinHere)
                undoWins =
                    FindHint(*job.Before, job.Deal, hint.Deal, &Stop).Kind == THint::TKind::Win;
        } catch (const std::bad_alloc&) {
            // Where the address space is short, a search may not get its memory.
            noMemory = true;
        }
        {
            const std::lock_guard<std::mutex> hold(Lock);
            Searching = 0;
        }
        QMetaObject::invokeMethod(
            this,
            [this, job, hint, undoWins, noMemory] {
                Finished(job.Id, job.Position, job.Deal, hint, undoWins, noMemory);
            },
            Qt::QueuedConnection);
    }
}

void THintSearch::Finished(std::uint64_t Id, const TCells& Position, const TCells& Deal,
                           const THint& Hint, bool UndoWins, bool NoMemory)
{
    if (Id == Preparing) {
        Preparing = 0;
        if (!NoMemory) emit Prepared(Position, Deal, Hint);
        return;
    }
    if (Unheard.erase(Id)) return;
    if (Id != Current) {
        emit Dropped();
        return;
    }
    Current = 0;
    if (NoMemory)
        emit Failed(Position);
    else
        emit Answered(Position, Hint, UndoWins);
}
