// The waypoint graph: loading ".boyb" files, the edge rules and the A* search.
#include <array>
#include <vector>

#include "navigation/NavTestSupport.h"

namespace
{
class GraphTest : public NavFixture
{
  protected:
    CWaypointGraph& Graph() { return Grid().GetGraph(); }

    // The nodes of a found path, start first; empty when the search fails.
    std::vector<int> Route(int from, int to)
    {
        CWaypointGraph::search s;
        s.m_iStart = from;
        s.m_iGoal = to;
        VyrnUser user;
        std::vector<int> nodes;
        if (!Graph().Search(s, user)) return nodes;
        for (int c = s.m_iClosedCount - 1; c >= 0; c = s.m_aClosed[c].m_iParent)
            nodes.insert(nodes.begin(), s.m_aClosed[c].m_iNode);
        return nodes;
    }
};

// A user that takes edge costs as stored and a node's column as its heuristic, to steer
// the search.
template <class TGraph> class CColumnUser final : public TGraph::user
{
  public:
    uint8_t EdgeKind(const SEdge& e) override { return e.m_uKind; }
    bool IsEdgeUsable(const SEdge& e, int32_t) override { return e.m_uUsable != 0; }
    float EdgeCost(const SEdge& e) override { return e.m_fCost; }
    float Heuristic(const SNodeForGraph& a, const SNodeForGraph&) override { return a.m_uColumn; }
    void MakeEdge(SEdge&, int32_t, int32_t, uint8_t, const SNodeForGraph&, const SNodeForGraph&,
                  uint8_t) override
    {
    }
};
} // namespace

TEST_F(GraphTest, LoadingKeepsTheFilesEdgeRules)
{
    ASSERT_TRUE(Grid().LoadWaypointGraphFor(NavMap("graph").c_str()));
    EXPECT_EQ(Graph().GetNodeCount(), 11); // ten and the reserved node
    EXPECT_EQ(Graph().GetNode(4).m_uColumn, 1);
    EXPECT_EQ(Graph().GetNode(4).m_uRow, 5);
    EXPECT_EQ(Graph().GetAdjacencyCount(1), 1);
    EXPECT_EQ(Graph().GetAdjacencyCount(2), 0);
    EXPECT_EQ(Graph().GetAdjacencyCount(3), 1); // the self edge is refused
    EXPECT_EQ(Graph().GetAdjacencyCount(4), 8); // the ninth neighbour is not read
    EXPECT_EQ(Graph().GetAdjacencyCount(5), 1); // 300 names no node
    EXPECT_EQ(Graph().GetAdjacency(1, 0) >> 16, 2u);
    const SEdge& edge = Graph().GetEdge(Graph().GetAdjacency(1, 0) & 0xFFFF);
    EXPECT_FLOAT_EQ(edge.m_fCost, 16.0f);
    EXPECT_EQ(edge.m_iSource, 1);
    EXPECT_EQ(edge.m_iTarget, 2);
    EXPECT_EQ(edge.m_uUsable, 1);
    EXPECT_EQ(edge.m_uFlag, 1);

    EXPECT_EQ(Route(1, 2), (std::vector<int>{1, 2}));
    EXPECT_TRUE(Route(2, 1).empty()); // one way only
    // 4 -> 5 -> 1 (10 + 2) is cheaper than 4 -> 1 (16) or 4 -> 2 (32).
    EXPECT_EQ(Route(3, 2), (std::vector<int>{3, 4, 5, 1, 2}));
    EXPECT_EQ(Route(10, 1), (std::vector<int>{10, 4, 5, 1}));
    EXPECT_EQ(Route(6, 6), (std::vector<int>{6}));
    EXPECT_TRUE(Route(0, 1).empty());
    EXPECT_TRUE(Route(1, 200).empty());
}

TEST_F(GraphTest, TheNodeStoreStopsAt288)
{
    ASSERT_TRUE(Grid().LoadWaypointGraphFor(NavMap("crowded").c_str()));
    EXPECT_EQ(Graph().GetNodeCount(), 289);
    EXPECT_EQ(Graph().GetAdjacencyCount(1), 1);
    EXPECT_EQ(Graph().GetAdjacency(1, 0) >> 16, 288u);
    EXPECT_FALSE(Graph().IsNodeInUse(289));
    EXPECT_EQ(Graph().AddNode({1, 1, 0}), 0);
}

TEST_F(GraphTest, EdgesAreRefusedByTheirRules)
{
    CWaypointGraph& g = Graph();
    g.Reset();
    const int a = g.AddNode({0, 0, 0}), b = g.AddNode({3, 4, 0});
    ASSERT_EQ(a, 1);
    SEdge e = {};
    VyrnUser user;
    user.MakeEdge(e, a, b, 1, g.GetNode(a), g.GetNode(b), 0);
    EXPECT_FLOAT_EQ(e.m_fCost, 25.0f);
    EXPECT_EQ(g.AddEdge(e, a, a, false), 0);
    EXPECT_EQ(g.AddEdge(e, 0, b, false), 0);
    EXPECT_EQ(g.AddEdge(e, a, 9, false), 0);
    EXPECT_EQ(g.AddEdge(e, a, b, true), 1);
    EXPECT_EQ(g.GetAdjacencyCount(b), 1);
    EXPECT_EQ(g.GetAdjacency(b, 0), uint32_t(a) << 16 | 1u);
    // At most eight edges leave a node.
    for (int i = 0; i < 10; ++i)
        g.AddEdge(e, a, b, false);
    EXPECT_EQ(g.GetAdjacencyCount(a), 8);
    EXPECT_EQ(g.AddEdge(e, a, b, false), 0);

    // A reset empties the graph; another on the empty graph leaves it empty and usable.
    g.Reset();
    g.Reset();
    EXPECT_EQ(g.GetNodeCount(), 1);
    EXPECT_EQ(g.GetEdgeCount(), 1);
    EXPECT_FALSE(g.IsNodeInUse(b));
    EXPECT_EQ(g.AddNode({5, 5, 0}), 1);
    EXPECT_EQ(g.GetAdjacencyCount(1), 0);
    EXPECT_EQ(g.GetNode(1).m_uColumn, 5);
}

// Adds nodes with the given columns (node i + 1 gets columns[i]) and one-way edges
// { from, to, cost }, searches 1 -> goal with CColumnUser; the route and its cost.
template <class TGraph>
bool SearchEdges(TGraph& g, const std::vector<int>& columns, const std::vector<std::array<float, 3>>& edges,
                 int goal, std::vector<int>& nodes, float& cost)
{
    g.Reset();
    for (int column : columns)
        g.AddNode({uint8_t(column), 0, 0});
    for (const auto& edge : edges)
    {
        SEdge e = {};
        e.m_uUsable = 1;
        e.m_fCost = edge[2];
        g.AddEdge(e, int(edge[0]), int(edge[1]), false);
    }
    static typename TGraph::search s;
    s.m_iStart = 1;
    s.m_iGoal = goal;
    CColumnUser<TGraph> user;
    if (!g.Search(s, user)) return false;
    for (int c = s.m_iClosedCount - 1; c >= 0; c = s.m_aClosed[c].m_iParent)
        nodes.insert(nodes.begin(), s.m_aClosed[c].m_iNode);
    cost = s.m_aClosed[s.m_iClosedCount - 1].m_fG;
    return true;
}

TEST_F(GraphTest, ACheaperWayReplacesAnOpenEntry)
{
    // 3 is opened through 1 at g 2, then reached through 4 at g 1.5.
    std::vector<int> nodes;
    float cost = 0.0f;
    ASSERT_TRUE(SearchEdges(Graph(), {0, 0, 0, 0, 0},
                            {{1, 3, 2.0f}, {1, 4, 1.0f}, {4, 3, 0.5f}, {3, 5, 10.0f}}, 5, nodes, cost));
    EXPECT_EQ(nodes, (std::vector<int>{1, 4, 3, 5}));
    EXPECT_FLOAT_EQ(cost, 11.5f);
}

TEST_F(GraphTest, ReopeningIsBoundedByTheClosedList)
{
    // A misleading heuristic (node 3's column) closes 2 and 4 early and reopens both: seven
    // closings over five nodes.
    const std::vector<int> columns = {0, 0, 50, 0, 0};
    const std::vector<std::array<float, 3>> edges = {
        {1, 2, 10.0f}, {1, 3, 1.0f}, {3, 2, 1.0f}, {2, 4, 1.0f}, {4, 5, 100.0f}};
    static quog::graph_vs<SNodeForGraph, 8, SEdge, 20, 8> roomy;
    static quog::graph_vs<SNodeForGraph, 6, SEdge, 20, 8> tight;
    std::vector<int> nodes;
    float cost = 0.0f;
    ASSERT_TRUE(SearchEdges(roomy, columns, edges, 5, nodes, cost));
    EXPECT_EQ(nodes, (std::vector<int>{1, 3, 2, 4, 5}));
    EXPECT_FLOAT_EQ(cost, 103.0f);
    // With room for six closed entries the seventh closing fails the search.
    nodes.clear();
    EXPECT_FALSE(SearchEdges(tight, columns, edges, 5, nodes, cost));
}
