#pragma once

#include "Hint.h"
#include "Layout.h"

#include <QObject>

#include <atomic>
#include <list>
#include <memory>
#include <thread>

// Looks for a hint on a thread of its own, so that the window answers while it
// searches. One search is under way at a time; its answer comes back on the
// thread that started it.
class THintSearch : public QObject {
    Q_OBJECT
  public:
    explicit THintSearch(QObject* Parent = nullptr);
    // Stops every search still running and waits for it.
    ~THintSearch() override;

    // Starts a search for Position of the game dealt as Deal, ending the one
    // under way unanswered.
    void Start(const TCells& Position, const TCells& Deal, TDealKnown Known);
    // Ends the search under way, if any: its answer never comes.
    void Cancel();
    bool Running() const { return Current != nullptr; }

  signals:
    void Answered(const TCells& Position, const THint& Hint);
    // A cancelled search has ended; its answer was dropped.
    void Dropped();

  private:
    struct TJob {
        std::atomic<bool> Stop{false};
        std::thread Thread;
    };
    // A cancelled search ends at its next look at the clock and is joined
    // when its answer, then dropped, arrives.
    std::list<std::unique_ptr<TJob>> Jobs;
    TJob* Current = nullptr;

    void Finished(TJob* Job, const TCells& Position, const THint& Hint);
};
