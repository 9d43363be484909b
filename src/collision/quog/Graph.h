// quog::graph_vs: a fixed-capacity directed graph (node and edge stores with free rings,
// per-node adjacency lists) and its A* search, parameterised by a user object that gives
// edge costs, the heuristic and which edges may be used. Index 0 of nodes and edges is
// reserved, so 0 never names a real node or edge.
#pragma once
#include <cstdint>
#include <cstring>

namespace quog
{
// An entry of the open heap and of the closed list: f = h + g.
struct SSearchEntry
{
    int32_t m_iNode;
    int32_t m_iParent; // closed-list index of the parent, -1 for the start
    float m_fH;
    float m_fG;
    float F() const { return m_fH + m_fG; }
};

// Binary min-heap over f with a node-to-position map. Sift up moves an entry above its
// parent only while the parent's f is strictly greater; sift down moves it below its
// smaller child while its f is strictly greater, the right child winning a tie.
void HeapSiftUp(SSearchEntry* heap, int32_t* nodeToHeap, int32_t at);
void HeapSiftDown(SSearchEntry* heap, int32_t* nodeToHeap, int32_t count, int32_t at);

template <class TNode, int NodeCount, class TEdge, int EdgeCount, int EdgesPerNode> class graph_vs
{
    static_assert(NodeCount > 1 && NodeCount < 65536 && EdgeCount > 1 && EdgeCount < 65536);

  public:
    static constexpr int kNodeCount = NodeCount;
    static constexpr int kEdgeCount = EdgeCount;
    static constexpr int kEdgesPerNode = EdgesPerNode;

    class user
    {
      public:
        virtual ~user() = default;
        virtual uint8_t EdgeKind(const TEdge& edge) = 0;
        virtual bool IsEdgeUsable(const TEdge& edge, int32_t goal) = 0;
        virtual float EdgeCost(const TEdge& edge) = 0;
        virtual float Heuristic(const TNode& a, const TNode& b) = 0;
        virtual void MakeEdge(TEdge& out, int32_t source, int32_t target, uint8_t flag, const TNode& a,
                              const TNode& b, uint8_t kind) = 0;
    };

    // One search, kept by its caller. After Search, m_bFound tells whether the goal was
    // reached; the path runs from m_aClosed[m_iClosedCount - 1] back along the parents.
    struct search
    {
        int32_t m_iStart;
        int32_t m_iGoal;
        const graph_vs* m_pGraph;
        int32_t m_iPathCursor;
        int32_t m_iCurrent;
        int32_t m_iExamined;
        SSearchEntry m_candidate;
        uint32_t m_auClosedBits[(NodeCount + 31) / 32];
        SSearchEntry m_aClosed[NodeCount];
        int32_t m_iClosedCount;
        int32_t m_aiNodeToClosed[NodeCount];
        bool m_bFound;
    };

    graph_vs() { Clear(); }

    void Reset()
    {
        // Nodes and edges are only ever taken, so a graph holding just the reserved node
        // and edge has taken nothing since it was emptied: it is empty as it is.
        if (m_iNodesUsed == 1 && m_iEdgesUsed == 1) return;
        Clear();
    }

    // The new node's index, or 0 when the store is full.
    int32_t AddNode(const TNode& node)
    {
        const int32_t index = TakeNode();
        if (index > 0) m_aNodes[index] = node;
        return index;
    }

    // The new edge's index, or 0 when refused: a self edge, node 0, a node not in use, a
    // full adjacency list at either used end, or no free edge.
    int32_t AddEdge(const TEdge& edge, int32_t a, int32_t b, bool bothWays)
    {
        if (a == b || a == 0 || b == 0 || !IsNodeInUse(a) || !IsNodeInUse(b)) return 0;
        if (m_auAdjCount[a] >= EdgesPerNode || (bothWays && m_auAdjCount[b] >= EdgesPerNode)) return 0;
        const int32_t e = TakeEdge();
        if (e <= 0) return 0;
        m_aEdges[e] = edge;
        m_aauAdj[a][m_auAdjCount[a]++] = uint32_t(b) << 16 | uint32_t(e);
        if (bothWays) m_aauAdj[b][m_auAdjCount[b]++] = uint32_t(a) << 16 | uint32_t(e);
        return e;
    }

    bool IsNodeInUse(int32_t i) const
    {
        return i >= 0 && i < NodeCount && (m_auNodeInUse[i >> 5] >> (i & 31) & 1u) != 0;
    }
    // The next node in use after the given index, 0 when there is none.
    int32_t NextNode(int32_t after) const
    {
        for (int32_t i = after < 0 ? 1 : after + 1; i < NodeCount; ++i)
            if (IsNodeInUse(i)) return i;
        return 0;
    }
    const TNode& GetNode(int32_t i) const { return m_aNodes[i >= 0 && i < NodeCount ? i : 0]; }
    const TEdge& GetEdge(int32_t i) const { return m_aEdges[i >= 0 && i < EdgeCount ? i : 0]; }
    int32_t GetNodeCount() const { return m_iNodesUsed; } // the reserved node included
    int32_t GetEdgeCount() const { return m_iEdgesUsed; } // the reserved edge included
    int32_t GetAdjacencyCount(int32_t i) const { return IsNodeInUse(i) ? m_auAdjCount[i] : 0; }
    uint32_t GetAdjacency(int32_t i, int32_t k) const { return m_aauAdj[i][k]; }

    // A* from s.m_iStart to s.m_iGoal. The closed list is bounded by the node count: a
    // search that would close more entries than that fails.
    bool Search(search& s, user& u) const
    {
        std::memset(s.m_auClosedBits, 0, sizeof(s.m_auClosedBits));
        for (int32_t& m : s.m_aiNodeToClosed)
            m = -1;
        s.m_pGraph = this;
        s.m_iClosedCount = 0;
        s.m_iPathCursor = -1;
        s.m_iCurrent = -1;
        s.m_bFound = false;
        s.m_iExamined = -1;
        if (!IsNodeInUse(s.m_iStart) || !IsNodeInUse(s.m_iGoal) || s.m_iStart == 0 || s.m_iGoal == 0)
            return false;
        s.m_iExamined = s.m_iStart;

        SSearchEntry heap[NodeCount];
        int32_t nodeToHeap[NodeCount];
        for (int32_t& m : nodeToHeap)
            m = -1;
        int32_t count = 0;

        SetClosedBit(s, s.m_iStart, true);
        heap[count] = {s.m_iStart, -1, 0.0f, 0.0f};
        nodeToHeap[s.m_iStart] = count++;

        while (count > 0)
        {
            if (s.m_iCurrent == s.m_iGoal) break;
            const SSearchEntry root = heap[0];
            if (s.m_iClosedCount >= NodeCount) return false; // reopened too often
            const int32_t closed = s.m_iClosedCount++;
            s.m_aClosed[closed] = root;
            s.m_iCurrent = root.m_iNode;
            s.m_aiNodeToClosed[root.m_iNode] = closed;
            SetClosedBit(s, root.m_iNode, true);
            nodeToHeap[root.m_iNode] = -1;
            if (--count > 0)
            {
                heap[0] = heap[count];
                nodeToHeap[heap[0].m_iNode] = 0;
                HeapSiftDown(heap, nodeToHeap, count, 0);
            }

            const int32_t current = root.m_iNode;
            for (int32_t k = 0; k < m_auAdjCount[current]; ++k)
            {
                const uint32_t entry = m_aauAdj[current][k];
                const int32_t e = int32_t(entry & 0xFFFFu), n = int32_t(entry >> 16);
                if (n <= 0 || n >= NodeCount || !u.IsEdgeUsable(m_aEdges[e], s.m_iGoal)) continue;
                const SSearchEntry cand = {n, closed, u.Heuristic(m_aNodes[n], m_aNodes[s.m_iGoal]),
                                           u.EdgeCost(m_aEdges[e]) + s.m_aClosed[closed].m_fG};
                s.m_candidate = cand;
                const int32_t at = nodeToHeap[n];
                if (at >= 0 && at < count && heap[at].m_iNode == n)
                {
                    if (cand.F() < heap[at].F())
                    {
                        heap[at] = cand;
                        HeapSiftUp(heap, nodeToHeap, at);
                    }
                    continue;
                }
                if (IsClosed(s, n))
                {
                    const int32_t old = s.m_aiNodeToClosed[n];
                    const float oldF = old >= 0 ? s.m_aClosed[old].F() : -1.0f;
                    if (oldF <= cand.F()) continue;
                    s.m_aiNodeToClosed[n] = -1;
                    SetClosedBit(s, n, false);
                }
                heap[count] = cand;
                nodeToHeap[n] = count;
                HeapSiftUp(heap, nodeToHeap, count++);
            }
        }
        s.m_bFound = s.m_iCurrent == s.m_iGoal;
        if (s.m_bFound) s.m_iPathCursor = s.m_iClosedCount - 1;
        return s.m_bFound;
    }

  private:
    // Every node and edge free, then node 0 and edge 0 reserved.
    void Clear()
    {
        std::memset(m_auNodeInUse, 0, sizeof(m_auNodeInUse));
        std::memset(m_auEdgeInUse, 0, sizeof(m_auEdgeInUse));
        std::memset(m_aNodes, 0, sizeof(m_aNodes));
        std::memset(m_aEdges, 0, sizeof(m_aEdges));
        std::memset(m_auAdjCount, 0, sizeof(m_auAdjCount));
        for (int i = 0; i < NodeCount; ++i)
            m_auNodeRing[i] = uint16_t(i);
        for (int i = 0; i < EdgeCount; ++i)
            m_auEdgeRing[i] = uint16_t(i);
        m_iNodeTake = m_iEdgeTake = 0;
        m_iNodeFree = NodeCount;
        m_iEdgeFree = EdgeCount;
        m_iNodesUsed = m_iEdgesUsed = 0;
        TakeNode();
        TakeEdge();
    }
    static bool IsClosed(const search& s, int32_t n)
    {
        return (s.m_auClosedBits[n >> 5] >> (n & 31) & 1u) != 0;
    }
    static void SetClosedBit(search& s, int32_t n, bool on)
    {
        if (on)
            s.m_auClosedBits[n >> 5] |= 1u << (n & 31);
        else
            s.m_auClosedBits[n >> 5] &= ~(1u << (n & 31));
    }
    int32_t TakeNode()
    {
        if (m_iNodeFree <= 0) return 0;
        const int32_t i = m_auNodeRing[m_iNodeTake];
        m_iNodeTake = (m_iNodeTake + 1) % NodeCount;
        --m_iNodeFree;
        ++m_iNodesUsed;
        m_auNodeInUse[i >> 5] |= 1u << (i & 31);
        m_auAdjCount[i] = 0;
        return i;
    }
    int32_t TakeEdge()
    {
        if (m_iEdgeFree <= 0) return 0;
        const int32_t i = m_auEdgeRing[m_iEdgeTake];
        m_iEdgeTake = (m_iEdgeTake + 1) % EdgeCount;
        --m_iEdgeFree;
        ++m_iEdgesUsed;
        m_auEdgeInUse[i >> 5] |= 1u << (i & 31);
        return i;
    }

    TNode m_aNodes[NodeCount];
    uint16_t m_auNodeRing[NodeCount];
    int32_t m_iNodeTake;
    int32_t m_iNodeFree;
    uint32_t m_auNodeInUse[(NodeCount + 31) / 32];
    int32_t m_iNodesUsed;

    TEdge m_aEdges[EdgeCount];
    uint16_t m_auEdgeRing[EdgeCount];
    int32_t m_iEdgeTake;
    int32_t m_iEdgeFree;
    uint32_t m_auEdgeInUse[(EdgeCount + 31) / 32];
    int32_t m_iEdgesUsed;

    uint32_t m_aauAdj[NodeCount][EdgesPerNode];
    uint8_t m_auAdjCount[NodeCount];
};
} // namespace quog
