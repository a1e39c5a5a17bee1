// The force-directed layout engine and its exchange records.
#include "graph/engine.h"

#include "platform/archive/archive.h"
#include "platform/archive/file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Copies at most size - 1 characters and writes the terminator itself, because strncpy leaves none
// when the source fills the target. A null name becomes an empty text.
void copyName(char* target, std::size_t size, const char* name) {
  std::strncpy(target, name ? name : "", size - 1);
  target[size - 1] = '\0';
}
}  // namespace

Graph::Graph(double width, double height, Random random)
    : m_width(width), m_height(height), m_random(std::move(random)) {}

// A node owns the edges in its own list, while an edge's target is a plain reference, so walking
// the nodes and their lists frees each edge once.
Graph::~Graph() {
  Node* node = m_head;
  while (node) {
    Edge* edge = node->edges;
    while (edge) {
      Edge* nextEdge = edge->next;
      delete edge;
      edge = nextEdge;
    }
    Node* next = node->next;
    delete node;
    node = next;
  }
}

// The C library's sequence, cut to the range 0 .. 32767 whatever RAND_MAX is here.
int Graph::random() { return m_random ? m_random() : std::rand() % 32768; }

// The searched name is cut like the stored ones, otherwise a name longer than 10 characters would
// not be found again. Two names with the same first 10 characters are the same node.
Graph::Node* Graph::findByName(const char* name) const {
  char cut[11];
  copyName(cut, sizeof cut, name);
  for (Node* node = m_head; node; node = node->next)
    if (std::strcmp(node->name, cut) == 0) return node;
  return nullptr;
}

int Graph::AddNode(const char* name) {
  if (findByName(name)) return 0;
  auto* node = new Node;
  copyName(node->name, sizeof node->name, name);
  node->id = ++m_count;
  if (m_tail) {
    m_tail->next = node;
  } else {
    m_head = node;
  }
  m_tail = node;
  m_current = node;
  return 1;
}

int Graph::FindNode(const char* name) {
  Node* node = findByName(name);
  if (!node) return 0;
  m_current = node;
  return 1;
}

int Graph::SelectPair(const char* name) {
  Node* node = findByName(name);
  if (!node || !m_current) return 0;
  m_second = node;
  // An edge is stored once, in the list of the node with the smaller id. The swap can change the
  // current node: with node 5 current and node 2 named, node 2 becomes current and 5 second.
  if (m_second->id < m_current->id) std::swap(m_second, m_current);
  return FindEdge();
}

// When the pair has no edge, the walk leaves m_previousEdge on the last edge of the list, or null
// for an empty list, and SetEdge appends there.
int Graph::FindEdge() {
  m_previousEdge = nullptr;
  m_edge = nullptr;
  if (!m_current || !m_current->edges) return 0;
  int result = 1;
  for (Edge* edge = m_current->edges; edge; edge = edge->next) {
    if (edge->target == m_second) {
      m_edge = edge;
      return result;
    }
    result = 2;
    m_previousEdge = edge;
  }
  return 3;
}

void Graph::SetEdge(const char* name, double weight) {
  if (!m_current || !m_second || m_current == m_second) return;
  FindEdge();
  if (m_edge) {
    copyName(m_edge->name, sizeof m_edge->name, name);
    m_edge->weight = weight;
    return;
  }
  auto* edge = new Edge;
  copyName(edge->name, sizeof edge->name, name);
  edge->weight = weight;
  edge->target = m_second;
  if (m_previousEdge) {
    m_previousEdge->next = edge;
  } else {
    m_current->edges = edge;
  }
  m_edge = edge;
}

const Graph::Edge* Graph::EdgeBetween(const Node* a, const Node* b) const {
  if (!a || !b) return nullptr;
  if (b->id < a->id) std::swap(a, b);
  for (const Edge* edge = a->edges; edge; edge = edge->next)
    if (edge->target == b) return edge;
  return nullptr;
}

void Graph::Load(CFile& file) {
  CArchive ar(file, CArchive::load);
  char name[32];
  try {
    std::uint32_t magic = 0;
    ar >> magic;
    if (magic != rerero::kExchangeMagic) return;
    std::int64_t count = 0;
    ar >> count;
    // A node takes 16 bytes, two doubles, so a count that the rest of the file can't hold is
    // refused before a node is made: with 160 bytes left, 10 passes and 11 doesn't.
    if (count < 0 || static_cast<std::uint64_t>(count) > ar.Remaining() / 16) return;
    for (std::int64_t i = 0; i < count; ++i) {
      double x = 0, y = 0;
      ar >> x >> y;
      std::snprintf(name, sizeof name, "%lld", static_cast<long long>(i));
      // The name is the node's index in decimal, which Save turns back into a number. If the name
      // already exists, FindNode selects that node and its position is replaced.
      AddNode(name);
      if (FindNode(name)) {
        m_current->x = x;
        m_current->y = y;
      }
    }
    for (std::int64_t i = 0; i < count; ++i) {
      std::snprintf(name, sizeof name, "%lld", static_cast<long long>(i));
      if (!FindNode(name)) return;
      Node* node = m_current;
      std::int32_t n = 0;
      ar >> n;
      for (std::int32_t j = 0; j < n; ++j) {
        std::int32_t b = 0;
        ar >> b;
        char other[32];
        std::snprintf(other, sizeof other, "%d", b);
        // An index naming no node (or the node itself) joins nothing.
        if (b >= 0 && b < count && b != i && findByName(other)) {
          SelectPair(other);
          char edgeName[32];
          std::snprintf(edgeName, sizeof edgeName, "r%d", j);
          SetEdge(edgeName, 3.0);
        }
        // SelectPair may have made the other node current; the next edge must start from this one
        // again.
        m_current = node;
      }
    }
  } catch (const CArchiveException&) {
    // A short record keeps what was read.
  }
}

void Graph::Save(CFile& file) const {
  CArchive ar(file, CArchive::store);
  // The count is written as 32 bits although Load reads 64: Load takes the record of
  // CGrfliaPage::WritePositions, while this one is for CGrfliaPage::ReadPositions.
  ar << rerero::kExchangeMagic << static_cast<std::int32_t>(m_count);
  for (Node* node = m_head; node; node = node->next) ar << node->x << node->y;
  for (Node* node = m_head; node; node = node->next) {
    std::int32_t n = 0;
    for (Edge* edge = node->edges; edge; edge = edge->next) ++n;
    ar << n;
    for (Edge* edge = node->edges; edge; edge = edge->next)
      ar << static_cast<std::int32_t>(std::atoi(edge->target->name));
  }
}

// Places the nodes in list order and, after each one, relaxes those placed so far; c is their
// number, the new one included. A non-zero result of Relax ends the run with the remaining nodes
// not placed.
int Graph::Arrange() {
  const double W = m_width, H = m_height, m = W / 10;
  int c = 1;
  for (Node* node = m_head; node; node = node->next) {
    double ax = 0, ay = 0, bx = 0, by = 0;
    int i = 0, j = 0;
    for (Node* before = m_head; before != node; before = before->next) {
      if (EdgeBetween(before, node)) {
        ax += before->x;
        ay += before->y;
        ++j;
      } else {
        bx += before->x;
        by += before->y;
        ++i;
      }
    }
    if (j) {
      ax /= j;
      ay /= j;
    }
    if (i) {
      bx /= i;
      by /= i;
    }
    double px, py;
    if (i == 0 && j == 0) {
      px = W / 2;
      py = H / 2;
    } else if (j == 0) {
      px = W - bx;
      py = H - by;
    } else if (i == 0) {
      px = ax;
      py = ay;
    } else {
      // Mirrors the mean of the unlinked nodes through the mean of the linked ones, so the node
      // lands on the far side: ax = 300 and bx = 200 give 400.
      px = 2 * ax - bx;
      py = 2 * ay - by;
    }
    // The jitter reaches about half the area either way, divided by c + 5: a twelfth of it for the
    // first node, less for later ones. It also separates nodes that would coincide, as Relax finds
    // no force between those.
    py += (random() - 16383) * (H / 32767) / (c + 5);
    px += (random() - 16383) * (W / 32767) / (c + 5);
    if (px < m) px = 2 * m;
    if (px > W - m) px = W - 2 * m;
    if (py < m) py = 2 * m;
    if (py > H - m) py = H - 2 * m;
    node->x = px;
    node->y = py;
    const int r = Relax(c);
    if (r != 0) return r;
    ++c;
  }
  return 0;
}

int Graph::Relax(int c) {
  const double W = m_width, H = m_height, m = W / 10;
  int k = 0;
  for (Node* node = m_head; node && k < c; node = node->next, ++k) node->vx = node->vy = 0;
  // A round advances t by 0.1, so about 100 rounds per node, plus 100, are tried before giving up.
  const double T = 10.0 * (m_count + 1);
  double t = 0.0;
  const double unit = W / 3.5 / 10;
  while (t < T) {
    k = 0;
    for (Node* node = m_head; node && k < c; node = node->next, ++k) node->fx = node->fy = 0;
    k = 0;
    for (Node* p = m_head; p && k < c; p = p->next, ++k) {
      int l = k + 1;
      for (Node* q = p->next; q && l < c; q = q->next, ++l) {
        const Edge* edge = EdgeBetween(p, q);
        // The distance the pair tends to. With W = 700, a link of weight 3 gives 7 * 20 + 100 =
        // 240 and an unlinked pair 300; closer pairs repel, farther ones attract.
        const double L = (10 - (edge ? edge->weight : 0.0)) * unit + W / 7;
        const double dx = p->x - q->x, dy = p->y - q->y;
        double h = std::sqrt(dx * dx + dy * dy);
        // The floor prevents a division by zero and limits the push between near nodes.
        if (h < 10) h = 10;
        const double fx = (L - h) / h * dx / c, fy = (L - h) / h * dy / c;
        p->fx += fx;
        p->fy += fy;
        q->fx -= fx;
        q->fy -= fy;
      }
    }
    double largest = 0;
    // w rises from 0 towards 0.3, so the share kept of the old velocity falls from 0.4 to 0.1, and
    // the share of the force likewise, which calms the later rounds.
    const double w = 0.30000000000000004 * t / T;
    k = 0;
    for (Node* n = m_head; n && k < c; n = n->next, ++k) {
      if (n->x < 0) {
        // Outside the area the push back is the margin plus 80 per unit: x = -2 with m = 70 gives
        // 230. Inside the margin it shrinks to 0 at the margin's inner edge.
        n->fx += m - 80 * n->x;
      } else if (n->x < m) {
        n->fx += m - n->x;
      }
      if (n->x > W) {
        n->fx += -m - 80 * (n->x - W);
      } else if (n->x > W - m) {
        n->fx += (W - n->x) - m;
      }
      if (n->y < 0) {
        n->fy += m - 80 * n->y;
      } else if (n->y < m) {
        n->fy += m - n->y;
      }
      if (n->y > H) {
        n->fy += -m - 80 * (n->y - H);
      } else if (n->y > H - m) {
        n->fy += (H - n->y) - m;
      }
      const double oldVx = n->vx, oldVy = n->vy;
      n->vx = (1 - (w + 0.6)) * oldVx + (0.4 - w) * n->fx;
      n->vy = (1 - (w + 0.6)) * oldVy + (0.4 - w) * n->fy;
      n->x += 0.5 * (oldVx + n->vx);
      n->y += 0.5 * (oldVy + n->vy);
      largest = std::max(largest, std::sqrt(n->fx * n->fx + n->fy * n->fy));
    }
    m_lastMaxForce = largest;
    if (largest < 2) return 0;
    if (largest > 500) return 1;
    t += 0.1;
  }
  return 2;
}
