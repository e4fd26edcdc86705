#pragma once

#include "Hint.h"
#include "Layout.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

// Looks for hints on one worker thread of its own, started at the first
// search and kept for every later one, so that the window answers while it
// searches and a long session holds no more memory than its first hint did.
// One search is under way at a time; its answer comes back on the thread that
// started it.
class THintSearch : public QObject {
    Q_OBJECT
  public:
    explicit THintSearch(QObject* Parent = nullptr);
    // Stops the search still running and waits for the worker to end.
    ~THintSearch() override;

    // Starts a search for Position of the game dealt as Deal, ending the one
    // under way unanswered.
    void Start(const TCells& Position, const TCells& Deal, TDealKnown Known);
    // Ends the search under way, if any: its answer never comes.
    void Cancel();
    bool Running() const { return Current != 0; }

  signals:
    void Answered(const TCells& Position, const THint& Hint);
    // A cancelled search has ended; its answer was dropped.
    void Dropped();
    // The search could not run: no thread could be started for it, or its
    // memory could not be had.
    void Failed(const TCells& Position);

  private:
    struct TJob {
        std::uint64_t Id = 0;
        TCells Position{};
        TCells Deal{};
        TDealKnown Known = TDealKnown::Nothing;
    };
    // The search asked for last, 0 when none is: only its answer is told.
    std::uint64_t Current = 0;
    std::uint64_t LastId = 0;

    // Shared with the worker, under Lock.
    std::mutex Lock;
    std::condition_variable Wake;
    std::optional<TJob> Pending;
    std::uint64_t Searching = 0;
    bool Quit = false;
    // Tells the search under way to end at its next look at the clock.
    std::atomic<bool> Stop{false};
    std::thread Worker;

    void Work();
    void Finished(std::uint64_t Id, const TCells& Position, const THint& Hint, bool NoMemory);
};
