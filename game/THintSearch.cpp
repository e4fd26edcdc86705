#include "THintSearch.h"

#include <QMetaObject>

THintSearch::THintSearch(QObject* Parent) : QObject(Parent) {}

THintSearch::~THintSearch()
{
    for (const std::unique_ptr<TJob>& job : Jobs)
        job->Stop = true;
    // After the joins no thread can post to this object; what was posted goes with it.
    for (const std::unique_ptr<TJob>& job : Jobs)
        job->Thread.join();
}

void THintSearch::Start(const TCells& Position, const TCells& Deal, TDealKnown Known)
{
    Cancel();
    TJob* job = Jobs.emplace_back(std::make_unique<TJob>()).get();
    Current = job;
    job->Thread = std::thread([this, job, Position, Deal, Known] {
        const THint hint = FindHint(Position, Deal, Known, &job->Stop);
        QMetaObject::invokeMethod(
            this, [this, job, Position, hint] { Finished(job, Position, hint); },
            Qt::QueuedConnection);
    });
}

void THintSearch::Cancel()
{
    if (!Current) return;
    Current->Stop = true;
    Current = nullptr;
}

void THintSearch::Finished(TJob* Job, const TCells& Position, const THint& Hint)
{
    const bool answered = Job == Current;
    if (answered) Current = nullptr;
    for (auto it = Jobs.begin(); it != Jobs.end(); ++it) {
        if (it->get() != Job) continue;
        // It has posted its last word: the join does not wait for the search.
        (*it)->Thread.join();
        Jobs.erase(it);
        break;
    }
    if (answered)
        emit Answered(Position, Hint);
    else
        emit Dropped();
}
