#include "TSearch.h"

#include "Kinds.h"
#include "MoveRule.h"
#include "Position.h"
#include "TDetourGraph.h"
#include "TQuickBound.h"
#include "TReach.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// How many expansions pass between two looks at the clock.
constexpr unsigned ClockInterval = 128;

// A slot's place in the table comes from its tag, so growing the table needs
// no look at the nodes.
std::uint32_t TagOf(std::uint64_t KeyHash)
{
    return static_cast<std::uint32_t>(KeyHash ^ (KeyHash >> 32));
}

} // namespace

TSearch::TSearch(int AGWeight, int AHWeight, int ABound, TSpace ASpace)
    : GWeight(AGWeight), HWeight(AHWeight), Bound(ABound), Space(ASpace),
      SolvedKey(Pack(HomeCells()))
{
}

int TSearch::Rate(const TCells& Cells) const
{
    return Bound > 0 ? LowerBound(Cells) : RankBound(Cells);
}

std::size_t TSearch::Priority(const TNode& Node) const
{
    return static_cast<std::size_t>(GWeight * Node.G + HWeight * Node.H) * BoundSpan + Node.H;
}

void TSearch::Push(std::uint32_t Index)
{
    const std::size_t p = Priority(Nodes[Index]);
    if (p >= Buckets.size()) Buckets.resize(p + 1);
    Buckets[p].push_back(Index);
    // A heavy HWeight lets a child rank ahead of its parent.
    Lowest = std::min(Lowest, p);
}

std::uint32_t TSearch::Pop()
{
    for (; Lowest < Buckets.size(); ++Lowest) {
        std::vector<std::uint32_t>& bucket = Buckets[Lowest];
        while (!bucket.empty()) {
            const std::uint32_t index = bucket.back();
            bucket.pop_back();
            // A node pushed again with fewer moves leaves a stale entry behind.
            const TNode& node = Nodes[index];
            if (!node.Closed && Priority(node) == Lowest) return index;
        }
    }
    return NoNode;
}

std::uint32_t TSearch::Find(const TPackedPosition& Key, std::uint64_t KeyHash,
                            std::size_t& Slot) const
{
    const std::uint32_t tag = TagOf(KeyHash);
    const std::size_t mask = Table.size() - 1;
    for (Slot = tag & mask; Table[Slot].Entry != 0; Slot = (Slot + 1) & mask) {
        if (Table[Slot].Tag != tag) continue;
        const std::uint32_t index = Table[Slot].Entry - 1;
        const TPackedPosition& known = Nodes[index].Key;
        if (known.Words[0] == Key.Words[0] && known.Words[1] == Key.Words[1] &&
            known.Words[2] == Key.Words[2]) {
            return index;
        }
    }
    return NoNode;
}

void TSearch::Enter(std::size_t Slot, std::uint32_t Index, std::uint64_t KeyHash)
{
    Table[Slot] = {Index + 1, TagOf(KeyHash)};
    if (Nodes.size() * 2 <= Table.size()) return;
    std::vector<TSlot> old = std::move(Table);
    Table.assign(old.size() * 2, TSlot{});
    const std::size_t mask = Table.size() - 1;
    for (const TSlot& entry : old) {
        if (entry.Entry == 0) continue;
        std::size_t slot = entry.Tag & mask;
        while (Table[slot].Entry != 0)
            slot = (slot + 1) & mask;
        Table[slot] = entry;
    }
}

void TSearch::Start(const TCells& Cells)
{
    Nodes.clear();
    Table.assign(1u << 16, TSlot{});
    Buckets.clear();
    Lowest = 0;
    Goal = NoNode;

    TCells cells = Cells;
    if (Space == TSpace::Kinds) SortKinds(cells);
    TNode root;
    root.Key = Pack(cells);
    root.H = static_cast<std::uint8_t>(Rate(cells));
    root.Rated = true;
    std::size_t slot = 0;
    Find(root.Key, Hash(root.Key), slot);
    Nodes.push_back(root);
    Enter(slot, 0, Hash(root.Key));
    if (root.H == 0) {
        Goal = 0;
        return;
    }
    Push(0);
}

std::size_t TSearch::Expand(std::uint32_t Current, const TCells& Cells, TChild* Children) const
{
    const TNode& node = Nodes[Current];
    const int g = node.G + 1;
    // The legal moves first: few tiles fit the few empty cells, so most
    // positions need the quick bound for a handful of moves only.
    std::array<std::pair<std::uint8_t, std::uint8_t>, (CellCount - TileCount) * TileCount> legal;
    std::size_t legalCount = 0;
    for (int target = 1; target <= CellCount; ++target) {
        if (Cells[target] >= 0) continue;
        // The rule, asked once for the target: what it takes depends on the
        // cells around it, which no move from here has changed yet.
        const TTakes takes = Takes(Cells, target);
        for (int source = 1; source <= CellCount; ++source) {
            if (Cells[source] < 0) continue;
            // Taking back the move that led here gives the parent, done already.
            if (source == node.Target && target == node.Source) continue;
            if (!takes.Accepts(Cells[source])) continue;
            legal[legalCount++] = {static_cast<std::uint8_t>(source),
                                   static_cast<std::uint8_t>(target)};
        }
    }
    if (legalCount == 0) return 0;
    const TQuickBound quick(Cells);
    std::size_t count = 0;
    for (std::size_t i = 0; i < legalCount; ++i) {
        const int source = legal[i].first;
        const int target = legal[i].second;
        int h = quick.AfterMove(source, target);
        if (Bound > 0 && g + h >= Bound) continue;
        TChild& child = Children[count++];
        if (Space == TSpace::Kinds) {
            TCells moved = Cells;
            std::swap(moved[source], moved[target]);
            SortKind(moved, moved[target]);
            child.Key = Pack(moved);
            // The quick bound of the unsorted child still ranks it well
            // enough, but only the sorted one tells whether it is solved.
            // Sorted, an arrangement with every kind at home is the solved position.
            h = child.Key == SolvedKey ? 0 : std::max(h, 1);
        } else {
            child.Key = AfterMove(node.Key, source, target);
        }
        child.Hash = Hash(child.Key);
        child.H = h;
        child.Source = source;
        child.Target = target;
        __builtin_prefetch(&Table[TagOf(child.Hash) & (Table.size() - 1)]);
    }
    return count;
}

TSearch::TOutcome TSearch::Run(std::uint64_t StateLimit,
                               std::chrono::steady_clock::time_point Deadline)
{
    if (Goal != NoNode) return TOutcome::Found;
    unsigned untilClock = ClockInterval;
    std::array<TChild, (CellCount - TileCount) * TileCount> children;
    for (;;) {
        if (--untilClock == 0) {
            untilClock = ClockInterval;
            if (std::chrono::steady_clock::now() >= Deadline) return TOutcome::OutOfTime;
            if (Stop && Stop->load(std::memory_order_relaxed)) return TOutcome::OutOfTime;
        }
        const std::uint32_t current = Pop();
        if (current == NoNode) return TOutcome::Exhausted;
        const TCells cells = Unpack(Nodes[current].Key);
        // Over kinds the quick bound ranks well enough: most of that search's
        // work goes to showing a position lost, where no order helps.
        if (!Nodes[current].Rated && Space == TSpace::Positions) {
            // Rated by the quick bound so far: the full one may rank it later.
            TNode& node = Nodes[current];
            node.Rated = true;
            const int h = Rate(cells);
            if (h > node.H) {
                node.H = static_cast<std::uint8_t>(h);
                if (Bound <= 0 || node.G + h < Bound) Push(current);
                continue;
            }
        }
        Nodes[current].Closed = true;
        // A dead end leads nowhere: closed, it is never searched beyond. A
        // sorted position stands for its exchanges within kinds, so over kinds
        // only what holds for all of them shows a dead end.
        const TReach reach(cells);
        if (Space == TSpace::Kinds ? reach.LostOverKinds() : reach.Lost()) continue;
        const int g = Nodes[current].G + 1;
        const std::size_t count = Expand(current, cells, children.data());

        for (std::size_t i = 0; i < count; ++i) {
            const TChild& child = children[i];
            std::size_t slot = 0;
            std::uint32_t index = Find(child.Key, child.Hash, slot);
            int h = child.H;
            bool rated = false;
            if (index != NoNode) {
                TNode& known = Nodes[index];
                if (known.Closed || known.G <= g) continue;
                known.G = static_cast<std::uint16_t>(g);
            } else {
                if (Bound > 0) {
                    // Below a bound nearly every stored position is taken out
                    // again, so the full bound costs as much here as later,
                    // and here it spares storing the many it drops.
                    TCells moved = cells;
                    std::swap(moved[child.Source], moved[child.Target]);
                    h = Rate(moved);
                    if (g + h >= Bound) continue;
                    rated = true;
                }
                if (Nodes.size() >= StateLimit) {
                    // Open again, so that a later Run expands it in full.
                    Nodes[current].Closed = false;
                    Push(current);
                    return TOutcome::OutOfStates;
                }
                index = static_cast<std::uint32_t>(Nodes.size());
                TNode node;
                node.Key = child.Key;
                node.G = static_cast<std::uint16_t>(g);
                node.H = static_cast<std::uint8_t>(h);
                node.Rated = rated;
                Nodes.push_back(node);
                Enter(slot, index, child.Hash);
            }
            TNode& node = Nodes[index];
            node.Parent = current;
            node.Source = static_cast<std::uint8_t>(child.Source);
            node.Target = static_cast<std::uint8_t>(child.Target);
            // Under equal weights the parent ranked lowest and the bound is
            // consistent, so no solution is shorter than a solved child: the
            // test need not wait until the child leaves the open list.
            if (h == 0) {
                Goal = index;
                return TOutcome::Found;
            }
            Push(index);
        }
    }
}

std::vector<TMove> TSearch::Path() const
{
    std::vector<TMove> moves;
    for (std::uint32_t i = Goal; i != NoNode && Nodes[i].Parent != NoNode; i = Nodes[i].Parent) {
        moves.push_back({Nodes[i].Source, Nodes[i].Target});
    }
    std::reverse(moves.begin(), moves.end());
    return moves;
}
