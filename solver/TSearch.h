#pragma once

#include "TPackedPosition.h"
#include "TSolver.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// Best-first search over packed positions with a transposition table. A
// position's priority is GWeight * moves made + HWeight * bound, lowest first,
// and among equals the one with the smaller bound, the nearer to done. With
// equal weights this is A*, which with a consistent bound finds shortest
// solutions; a heavier HWeight trades length for speed. A Bound above zero
// drops every position that cannot lead to a solution of fewer than Bound moves.
//
// A new position is rated by TQuickBound, and by LowerBound only when it comes
// first; if that bound is higher it goes back to wait its turn. Most positions
// never come first, so most are spared the costlier bound. The order stays
// admissible: a position is expanded only when its full, consistent bound
// ranks it lowest, so A* still expands each with the fewest moves to it.
// Below a Bound nearly every position stored comes first in the end, so there
// each is rated in full as it is found, and those the bound drops are never
// stored.
//
// Over kinds (see Kinds.h) the search visits one position for each kind
// arrangement: it tells whether any solved arrangement can be reached at all,
// and its moves mean nothing. It ranks by the quick bound alone.
class TSearch {
  public:
    enum class TOutcome { Found, Exhausted, OutOfStates, OutOfTime };
    enum class TSpace { Positions, Kinds };

    TSearch(int GWeight, int HWeight, int Bound, TSpace Space = TSpace::Positions);

    void Start(const TCells& Cells);

    // Searches on from where the last Run stopped, until a solved position
    // turns up, none is left, States positions are stored or Deadline passes.
    TOutcome Run(std::uint64_t StateLimit, std::chrono::steady_clock::time_point Deadline);

    // The moves from the start to the solved position found by Run.
    std::vector<TMove> Path() const;

    std::uint64_t States() const { return Nodes.size(); }

    // Run ends with OutOfTime once Flag is set, looked at as often as the clock.
    void StopWhen(const std::atomic<bool>* Flag) { Stop = Flag; }

  private:
    static constexpr std::uint32_t NoNode = 0xFFFFFFFFu;
    // Buckets per step of the weighted priority, one for each value of the bound.
    static constexpr int BoundSpan = 64;

    struct TNode {
        TPackedPosition Key;
        std::uint32_t Parent = NoNode;
        std::uint16_t G = 0;
        std::uint8_t H = 0;
        // H is LowerBound's rather than the quick bound's.
        bool Rated = false;
        bool Closed = false;
        std::uint8_t Source = 0;
        std::uint8_t Target = 0;
    };

    // Open addressing; the tag, 32 bits of the hash, spares most look-ups of
    // the node itself.
    struct TSlot {
        std::uint32_t Entry = 0; // node index + 1; 0 marks a free slot
        std::uint32_t Tag = 0;
    };

    struct TChild {
        TPackedPosition Key;
        std::uint64_t Hash;
        int H, Source, Target;
    };

    // The nodes in chunks of fixed size: the store grows without the copy a
    // growing vector makes, which would hold the nodes twice at its height.
    class TNodeStore {
      public:
        // The names of the std::vector it stands in for.
        // NOLINTBEGIN(readability-identifier-naming)
        std::size_t size() const { return Count; }
        void clear()
        {
            Chunks.clear();
            Count = 0;
        }
        void push_back(const TNode& Node)
        {
            if ((Count & ChunkMask) == 0) Chunks.emplace_back(new TNode[ChunkMask + 1]);
            (*this)[Count++] = Node;
        }
        // NOLINTEND(readability-identifier-naming)
        TNode& operator[](std::size_t Index)
        {
            return Chunks[Index >> ChunkBits][Index & ChunkMask];
        }
        const TNode& operator[](std::size_t Index) const
        {
            return Chunks[Index >> ChunkBits][Index & ChunkMask];
        }

      private:
        static constexpr int ChunkBits = 14;
        static constexpr std::size_t ChunkMask = (std::size_t{1} << ChunkBits) - 1;
        std::vector<std::unique_ptr<TNode[]>> Chunks;
        std::size_t Count = 0;
    };

    std::size_t Priority(const TNode& Node) const;
    void Push(std::uint32_t Index);
    std::uint32_t Pop();
    // The node holding Key, or NoNode; Slot receives where it is or would go.
    std::uint32_t Find(const TPackedPosition& Key, std::uint64_t KeyHash, std::size_t& Slot) const;
    // Records node Index in the free Slot that Find gave, growing the table
    // when it gets half full.
    void Enter(std::size_t Slot, std::uint32_t Index, std::uint64_t KeyHash);
    // The legal children of node Current that Bound leaves, in Children.
    std::size_t Expand(std::uint32_t Current, const TCells& Cells, TChild* Children) const;

    int GWeight;
    int HWeight;
    int Bound;
    TSpace Space;
    TPackedPosition SolvedKey;
    TNodeStore Nodes;
    std::vector<TSlot> Table;
    std::vector<std::vector<std::uint32_t>> Buckets;
    std::size_t Lowest = 0;
    std::uint32_t Goal = NoNode;
    const std::atomic<bool>* Stop = nullptr;
};
