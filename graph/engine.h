// The layout engine of the structure graph: named nodes joined by weighted edges, laid out by
// an incremental force-directed method inside an area, read from and written to the positions
// exchange file.
#pragma once

#include <cstdint>
#include <functional>

class CFile;

namespace rerero {
/// The magic number that opens both records of the positions exchange file.
constexpr std::uint32_t kExchangeMagic = 0x20041001u;
}  // namespace rerero

class Graph {
 public:
  /// A random source of the C library's range (0 .. 32767).
  using Random = std::function<int()>;

  struct Edge;
  struct Node {
    char name[11] = {};
    double x = 0, y = 0, vx = 0, vy = 0, fx = 0, fy = 0;
    int id = 0;
    Node* next = nullptr;
    Edge* edges = nullptr;
  };
  struct Edge {
    char name[16] = {};
    double weight = 0;
    Node* target = nullptr;
    Edge* next = nullptr;
  };

  /// An empty graph over [0, width] x [0, height]; the jitter comes from random (the C
  /// library's rand, reduced to 0 .. 32767, when empty).
  Graph(double width, double height, Random random = {});
  virtual ~Graph();
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  /// 0 when a node of that name exists; else appends a node (name cut to 10 characters),
  /// makes it current and returns 1.
  int AddNode(const char* name);
  /// 1 and the node becomes current, or 0.
  int FindNode(const char* name);
  /// 0 when no node has that name; else orders the pair (current, named) by id and returns
  /// FindEdge's result.
  int SelectPair(const char* name);
  /// 0 the current node has no edges, 1 the first edge joins the pair, 2 a later one, 3 none.
  int FindEdge();
  /// Creates the edge of the selected pair, or overwrites its name and weight.
  void SetEdge(const char* name, double weight);

  /// Reads the page's record from the file's position; a wrong magic or a short record stops
  /// the reading with what was read so far. An index naming no node is skipped.
  void Load(CFile& file);
  /// Writes the engine's record at the file's position.
  void Save(CFile& file) const;

  /// Lays out every node: 0 done, 1 a step diverged, 2 a step did not settle.
  int Arrange();
  /// Force rounds over the first c nodes; same results.
  int Relax(int c);

  int GetNodeCount() const { return m_count; }
  Node* GetHead() const { return m_head; }
  Node* GetCurrent() const { return m_current; }
  double GetWidth() const { return m_width; }
  double GetHeight() const { return m_height; }
  /// The edge joining two nodes, whatever their order; null when none.
  const Edge* EdgeBetween(const Node* a, const Node* b) const;
  /// The largest force magnitude of the last round Relax ran.
  double GetLastMaxForce() const { return m_lastMaxForce; }

 private:
  Node* findByName(const char* name) const;
  int random();

  int m_count = 0;
  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  Node* m_current = nullptr;
  Node* m_second = nullptr;
  Edge* m_edge = nullptr;
  Edge* m_previousEdge = nullptr;
  double m_width;
  double m_height;
  Random m_random;
  double m_lastMaxForce = 0;
};
