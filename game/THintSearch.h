#pragma once

#include "Hint.h"
#include "Layout.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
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
    // under way unanswered. Where Before is given (the position before the
    // last move) and Position cannot be won, whether Before can is asked too.
    // A search prepared for the same position goes on as this one.
    void Start(const TCells& Position, const TCells& Deal, TDealKnown Known,
               const std::optional<TCells>& Before = std::nullopt);
    // Ends the search under way, if any: its answer never comes. A prepared
    // search ends too, unheard.
    void Cancel();
    bool Running() const { return Current != 0; }

    // Once the worker stands (a hint was asked), searches Position of the
    // game dealt as Deal while nothing else is asked, at a low priority where
    // the system lets the worker have its own back; Prepared tells the answer.
    void Prepare(const TCells& Position, const TCells& Deal);

  signals:
    // UndoWins: Position cannot be won, and Before can.
    void Answered(const TCells& Position, const THint& Hint, bool UndoWins);
    // A cancelled search has ended; its answer was dropped.
    void Dropped();
    // The search could not run: no thread could be started for it, or its
    // memory could not be had.
    void Failed(const TCells& Position);
    void Prepared(const TCells& Position, const TCells& Deal, const THint& Hint);

  private:
    struct TJob {
        std::uint64_t Id = 0;
        TCells Position{};
        TCells Deal{};
        TDealKnown Known = TDealKnown::Nothing;
        std::optional<TCells> Before;
        bool Background = false;
    };
    // The search asked for last, 0 when none is: only its answer is told.
    std::uint64_t Current = 0;
    // The prepared search under way and what it is for, 0 when none is.
    std::uint64_t Preparing = 0;
    TCells PreparingPosition{};
    TCells PreparingDeal{};
    // Ended searches whose end is told to no one.
    std::set<std::uint64_t> Unheard;
    std::uint64_t LastId = 0;

    // Shared with the worker, under Lock.
    std::mutex Lock;
    std::condition_variable Wake;
    std::optional<TJob> Pending;
    std::uint64_t Searching = 0;
    bool SearchingInBackground = false;
    bool Quit = false;
    // Tells the search under way to end at its next look at the clock.
    std::atomic<bool> Stop{false};
    std::thread Worker;
    // The worker's kernel id and usual priority (a nice value), set before its
    // first search.
    std::atomic<int> WorkerId{0};
    std::atomic<int> NormalNice{0};

    bool StartWorker();
    void Queue(const TJob& Job);
    void Work();
    void Finished(std::uint64_t Id, const TCells& Position, const TCells& Deal, const THint& Hint,
                  bool UndoWins, bool NoMemory);
};
