// The workbook readers' XML parser over expat: names resolved into namespace and local name
// as Namespaces in XML 1.0 defines, nesting and entity declarations refused, exceptions kept
// out of expat's C frames.
#include "converter/xml_stream.h"

#include <expat.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace parlux {

namespace {

// The namespaces no document declares: the one of the prefix "xml", and the one of the
// declarations themselves.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// The bytes handed to expat at a time: a piece fits the processor's cache.
constexpr std::size_t kFeed = 256 * 1024;

// A document is read in pieces only when each holds at least this much (MinPieceBytes).
std::atomic<std::size_t> minPieceBytes{512 * 1024};

// What the C library adds to each growth of a heap once pieces are read on threads.
constexpr int kHeapPad = 4 * 1024 * 1024;

// The pieces read at once at most (XmlPiecesAtOnce).
std::atomic<std::size_t> piecesAtOnce{std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, kMaxXmlPieces)};

// True when the name's first character may start a name (the parser checked that every
// character of a qualified name may be in one): a local part may not start as a digit, '-',
// '.', a combining mark or an extender does.
bool StartsName(std::string_view name) {
  const auto c = static_cast<unsigned char>(name.front());
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  // U+00B7, U+0300 to U+036F and U+203F to U+2040 in UTF-8.
  const auto c1 = name.size() > 1 ? static_cast<unsigned char>(name[1]) : 0;
  const auto c2 = name.size() > 2 ? static_cast<unsigned char>(name[2]) : 0;
  if (c == 0xC2 && c1 == 0xB7) return false;
  if ((c == 0xCC) || (c == 0xCD && c1 <= 0xAF)) return false;
  if (c == 0xE2 && ((c1 == 0x80 && c2 == 0xBF) || (c1 == 0x81 && c2 == 0x80))) return false;
  return true;
}

// A qualified name split at its colon; false when it is none (a colon first, last or twice,
// or a local part that cannot start a name).
bool SplitQualifiedName(std::string_view name, std::string_view& prefix, std::string_view& local) {
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) {
    prefix = {};
    local = name;
    return true;
  }
  prefix = name.substr(0, colon);
  local = name.substr(colon + 1);
  return !prefix.empty() && !local.empty() && local.find(':') == std::string_view::npos && StartsName(local);
}

// The namespaces in force: the declarations of the open elements, the innermost of a prefix
// hiding the others. A prefix is looked up in a small cache of the last ones asked for (a
// document uses a handful of prefixes over and over), else in a map: a root declaring a
// hundred thousand prefixes costs no scan an element.
class NamespaceScope {
 public:
  // Declares the namespaces of a start tag (its "xmlns" and "xmlns:p" attributes); false when
  // a declaration is one Namespaces in XML 1.0 forbids.
  bool Open(const char** attributes) {
    marks_.push_back(bound_);
    for (const char** pair = attributes; *pair != nullptr; pair += 2) {
      if (pair[0][0] != 'x') continue;  // most names, told apart without measuring them
      const std::string_view name(pair[0]);
      if (!name.starts_with("xmlns")) continue;
      std::string_view prefix;
      if (name.size() == 5) {
        prefix = {};
      } else if (name[5] == ':') {
        prefix = name.substr(6);
      } else {
        continue;  // a name that only starts as "xmlns" does
      }
      if (!Declare(prefix, pair[1])) return false;
    }
    return true;
  }

  // Ends the declarations of the element closing.
  void Close() {
    const std::size_t mark = marks_.back();
    marks_.pop_back();
    if (bound_ == mark) return;
    while (bound_ > mark) {
      const Binding& binding = bindings_.back();
      if (binding.hidden == kNone)
        inForce_.erase(binding.prefix);
      else
        inForce_[binding.prefix] = binding.hidden;
      bindings_.pop_back();
      --bound_;
    }
    cached_ = 0;
    ++generation_;
  }

  // Changes each time the namespaces in force change: what was resolved before another
  // generation may resolve otherwise now.
  std::uint64_t Generation() const { return generation_; }

  // The namespace of a prefix (the default namespace for none; empty when no default is
  // declared); false for a prefix no open element declares.
  bool Resolve(std::string_view prefix, std::string_view& uri) {
    if (prefix == "xml") {
      uri = kXmlNamespace;
      return true;
    }
    for (std::size_t i = 0; i < cached_; ++i) {
      if (cache_[i].prefix == prefix) {
        uri = cache_[i].uri;
        return true;
      }
    }
    const auto found = inForce_.find(std::string(prefix));
    if (found == inForce_.end() || bindings_[found->second].uri.empty()) {
      if (!prefix.empty()) return false;
      uri = {};
      return true;
    }
    uri = bindings_[found->second].uri;
    if (cached_ < cache_.size()) cache_[cached_++] = {found->first, uri};
    return true;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Binding {
    std::string prefix;
    std::string uri;
    std::size_t hidden;  // the binding of the same prefix it hides, or kNone
  };
  struct Cached {
    std::string_view prefix;  // views of the bindings in force: the cache is emptied when they change
    std::string_view uri;
  };

  bool Declare(std::string_view prefix, std::string_view uri) {
    // "xmlns" is no prefix to declare; "xml" only for its own namespace, which no other
    // prefix may take, nor any the declarations' namespace; "xmlns:p" may not undeclare.
    if (prefix == "xmlns" || uri == kXmlnsNamespace) return false;
    if ((prefix == "xml") != (uri == kXmlNamespace)) return false;
    if (!prefix.empty() && uri.empty()) return false;
    if (prefix == "xml") return true;
    std::string key(prefix);
    const auto found = inForce_.find(key);
    bindings_.push_back({key, std::string(uri), found == inForce_.end() ? kNone : found->second});
    inForce_[std::move(key)] = bound_++;
    cached_ = 0;
    ++generation_;
    return true;
  }

  std::deque<Binding> bindings_;  // a deque: the views of a binding's namespace stay valid while it is in force
  std::size_t bound_ = 0;         // its size, asked at every tag (a deque's costs a dozen steps)
  std::unordered_map<std::string, std::size_t> inForce_;  // prefix: its binding in force
  std::vector<std::size_t> marks_;                        // of each open element: the bindings before its own
  std::array<Cached, 8> cache_{};
  std::size_t cached_ = 0;
  std::uint64_t generation_ = 0;
};

// The attribute names met, resolved, found again by the address of the name the parser hands
// (expat hands every occurrence of an attribute name from one table of names) and checked
// byte for byte: a workbook's tags use a handful of names over and over, and a name found
// again costs no splitting and no look-up of its prefix. A name resolved under namespaces no
// longer in force is resolved again.
class AttributeNames {
 public:
  struct Resolved {
    std::string_view uri;
    std::size_t localAt = 0;  // where the local name lies in the qualified name
    std::size_t localSize = 0;
    bool declaration = false;  // "xmlns" or "xmlns:p"
    bool prefixed = false;
  };

  // The name resolved when it was met under the namespaces in force; null otherwise.
  const Resolved* Find(const char* qualified, std::uint64_t generation) const {
    const Entry& entry = entries_[Slot(qualified)];
    if (entry.address != qualified || entry.generation != generation ||
        std::strncmp(qualified, entry.qualified.c_str(), entry.qualified.size() + 1) != 0)
      return nullptr;
    return &entry.resolved;
  }

  // Keeps a name resolved.
  const Resolved& Keep(const char* qualified, std::uint64_t generation, const Resolved& resolved) {
    Entry& entry = entries_[Slot(qualified)];
    entry.address = qualified;
    entry.generation = generation;
    entry.qualified = qualified;
    entry.resolved = resolved;
    return entry.resolved;
  }

 private:
  struct Entry {
    const char* address = nullptr;
    std::uint64_t generation = 0;
    std::string qualified;
    Resolved resolved;
  };
  static constexpr std::size_t kSlots = 64;
  static std::size_t Slot(const char* address) { return (reinterpret_cast<std::uintptr_t>(address) >> 3) % kSlots; }

  std::array<Entry, kSlots> entries_{};
};

// An open element's name as resolved at its start: its namespace, and where its local name
// lies in its qualified name (the same at its end).
struct OpenName {
  std::string_view uri;
  std::size_t localAt = 0;
  std::size_t localSize = 0;
};

// Where an open element's start tag lies in the document.
struct OpenTag {
  std::size_t at = 0;
  std::size_t size = 0;
};

// The parser and its handler, handed to expat's callbacks.
struct Session {
  XML_Parser parser = nullptr;
  XmlHandler* handler = nullptr;
  int depth = 0;
  bool malformed = false;  // too deep, an entity declared, or the handler threw
  bool aborted = false;    // nothing more is handed
  // Read as a piece: its place among the pieces, and the first piece not needed any more
  // (one before it failed, or stopped as the whole does).
  std::size_t piece = 0;
  const std::atomic<std::size_t>* abandonedFrom = nullptr;
  NamespaceScope namespaces;
  AttributeNames attributeNames;
  std::vector<OpenName> names;                       // of the open elements
  std::vector<XmlAttributes::Attribute> attributes;  // the current tag's, resolved

  // Cutting: while `tracking`, the start tags of the open elements are followed; the handler's
  // first CutHere records where and under which ancestors.
  bool tracking = false;
  std::vector<OpenTag> open;
  bool cut = false;
  std::size_t cutAt = 0;
  std::vector<OpenTag> ancestors;
  // The depth of the cut elements' parent (-1 before a cut) and how often it closed since.
  int parentDepth = -1;
  int parentClosings = 0;

  // Ends the parsing at once; expat hands nothing more.
  void Abort(bool damage) {
    if (damage) malformed = true;
    aborted = true;
    XML_StopParser(parser, XML_FALSE);
  }

  // Runs one of the handler's calls; a stop or an exception ends the parsing.
  template <typename Call>
  void Hand(Call call) {
    try {
      call();
    } catch (...) {
      Abort(true);
      return;
    }
    if (handler->Stopped() || (abandonedFrom != nullptr && piece >= abandonedFrom->load(std::memory_order_relaxed)))
      Abort(false);
  }
};

// An element's name resolved; false when it is no qualified name or its prefix is not declared.
bool ResolveElement(NamespaceScope& namespaces, std::string_view qualified, XmlName& name) {
  std::string_view prefix;
  return SplitQualifiedName(qualified, prefix, name.local) && namespaces.Resolve(prefix, name.uri);
}

// An attribute's name resolved, or found resolved; null when it is no qualified name or its
// prefix is not declared.
const AttributeNames::Resolved* ResolveAttributeName(NamespaceScope& namespaces, AttributeNames& names,
                                                     const char* qualified) {
  const std::uint64_t generation = namespaces.Generation();
  if (const AttributeNames::Resolved* found = names.Find(qualified, generation)) return found;
  const std::string_view name(qualified);
  std::string_view prefix;
  std::string_view local;
  if (!SplitQualifiedName(name, prefix, local)) return nullptr;
  AttributeNames::Resolved resolved;
  resolved.localAt = static_cast<std::size_t>(local.data() - qualified);
  resolved.localSize = local.size();
  resolved.declaration = name == "xmlns" || prefix == "xmlns";
  resolved.prefixed = !prefix.empty();
  if (!resolved.declaration && resolved.prefixed && !namespaces.Resolve(prefix, resolved.uri)) return nullptr;
  return &names.Keep(qualified, generation, resolved);
}

// True when no two of the attributes have one name.
bool DistinctNames(const std::vector<XmlAttributes::Attribute>& attributes) {
  for (std::size_t i = 1; i < attributes.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (attributes[i].name.Is(attributes[j].name.uri, attributes[j].name.local)) return false;
  return true;
}

// A tag's attributes but its declarations, resolved (an unprefixed attribute is in no
// namespace); false when a name is no qualified name, a prefix is not declared, or two
// attributes resolve to one name.
bool ResolveAttributes(NamespaceScope& namespaces, AttributeNames& names, const char** pairs,
                       std::vector<XmlAttributes::Attribute>& out) {
  out.clear();
  bool prefixed = false;
  for (const char** pair = pairs; *pair != nullptr; pair += 2) {
    const AttributeNames::Resolved* resolved = ResolveAttributeName(namespaces, names, pair[0]);
    if (resolved == nullptr) return false;
    if (resolved->declaration) continue;
    prefixed = prefixed || resolved->prefixed;
    out.push_back({{resolved->uri, std::string_view(pair[0] + resolved->localAt, resolved->localSize)}, pair[1]});
  }
  // The parser refused two attributes of one qualified name; two prefixes of one namespace
  // can still make one name of two. A tag has a few attributes: each is compared with those
  // before it; a tag of many is sorted.
  constexpr std::size_t kCompared = 16;
  if (!prefixed || out.size() < 2) return true;
  if (out.size() <= kCompared) return DistinctNames(out);
  std::vector<XmlName> sorted;
  sorted.reserve(out.size());
  for (const XmlAttributes::Attribute& attribute : out) sorted.push_back(attribute.name);
  const auto before = [](const XmlName& a, const XmlName& b) { return std::tie(a.uri, a.local) < std::tie(b.uri, b.local); };
  std::sort(sorted.begin(), sorted.end(), before);
  return std::adjacent_find(sorted.begin(), sorted.end(), [](const XmlName& a, const XmlName& b) {
           return a.uri == b.uri && a.local == b.local;
         }) == sorted.end();
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* session = static_cast<Session*>(data);
  if (session->aborted) return;
  if (++session->depth > kMaxXmlDepth) {
    session->Abort(true);
    return;
  }
  if (session->tracking) {
    session->open.push_back({static_cast<std::size_t>(XML_GetCurrentByteIndex(session->parser)),
                             static_cast<std::size_t>(XML_GetCurrentByteCount(session->parser))});
  }
  XmlName element;
  if (!session->namespaces.Open(attributes) || !ResolveElement(session->namespaces, name, element) ||
      !ResolveAttributes(session->namespaces, session->attributeNames, attributes, session->attributes)) {
    session->Abort(true);
    return;
  }
  session->names.push_back({element.uri, static_cast<std::size_t>(element.local.data() - name), element.local.size()});
  session->Hand([&] { session->handler->Start(element, XmlAttributes(session->attributes)); });
  if (session->tracking && session->handler->CutAsked()) {
    session->tracking = false;
    session->cut = true;
    session->cutAt = session->open.back().at;
    session->open.pop_back();
    session->ancestors = std::move(session->open);
    session->parentDepth = session->depth - 1;
  }
}

// An end tag names its element as its start tag does: its name is the one resolved then.
void XMLCALL OnEnd(void* data, const XML_Char* name) {
  auto* session = static_cast<Session*>(data);
  if (session->aborted) return;
  if (session->tracking && !session->open.empty()) session->open.pop_back();
  if (--session->depth == session->parentDepth - 1) ++session->parentClosings;
  const OpenName open = session->names.back();
  session->names.pop_back();
  const XmlName element{open.uri, std::string_view(name + open.localAt, open.localSize)};
  session->Hand([&] { session->handler->End(element); });
  session->namespaces.Close();
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  auto* session = static_cast<Session*>(data);
  if (session->aborted) return;
  session->Hand([&] { session->handler->Text(std::string_view(text, static_cast<std::size_t>(length))); });
}

// A document type that declares an entity, or refers to one it cannot know, is refused.
void XMLCALL OnEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*) {
  static_cast<Session*>(data)->Abort(true);
}

void XMLCALL OnSkippedEntity(void* data, const XML_Char*, int) { static_cast<Session*>(data)->Abort(true); }

// A document in another encoding than UTF-8, or with a document type, is not cut: its pieces
// would not read as the whole does.
void XMLCALL OnDeclaration(void* data, const XML_Char*, const XML_Char* encoding, int) {
  if (encoding == nullptr) return;
  std::string_view name(encoding);
  if (name.size() != 5 || (name[0] | 0x20) != 'u' || (name[1] | 0x20) != 't' || (name[2] | 0x20) != 'f' ||
      name[3] != '-' || name[4] != '8')
    static_cast<Session*>(data)->tracking = false;
}

void XMLCALL OnDocumentType(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  static_cast<Session*>(data)->tracking = false;
}

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using Parser = std::unique_ptr<XML_ParserStruct, ParserFree>;

// A namespace-aware parser handing its events to the session.
Parser MakeParser(Session& session) {
  Parser parser(XML_ParserCreate(nullptr));
  if (!parser) return parser;
  session.parser = parser.get();
  XML_SetUserData(parser.get(), &session);
  XML_SetElementHandler(parser.get(), OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser.get(), OnText);
  XML_SetEntityDeclHandler(parser.get(), OnEntityDeclaration);
  XML_SetSkippedEntityHandler(parser.get(), OnSkippedEntity);
  XML_SetXmlDeclHandler(parser.get(), OnDeclaration);
  XML_SetStartDoctypeDeclHandler(parser.get(), OnDocumentType);
  return parser;
}

// Hands `bytes` to the parser a piece at a time: expat copies what it is given into its own
// buffer, and a piece at a time keeps that buffer small and warm instead of a copy of the
// whole part (a token longer than a piece is parsed once whole: expat defers parsing it
// again). `last` ends the document. Stops at the first piece that fails, or, when `until` is
// given, once it says so (checked after each piece).
template <typename Until>
bool Feed(XML_Parser parser, std::string_view bytes, bool last, Until until) {
  // Pieces smaller than a feed are cut only from the bytes fed after the cut is asked for.
  const std::size_t feed = std::clamp<std::size_t>(minPieceBytes.load(std::memory_order_relaxed) / 4, 16, kFeed);
  std::size_t at = 0;
  do {
    const std::size_t length = std::min(feed, bytes.size() - at);
    const bool final = last && at + length == bytes.size();
    if (XML_Parse(parser, bytes.data() + at, static_cast<int>(length), final ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
      return false;
    at += length;
  } while (at < bytes.size() && !until(at));
  return true;
}

bool Feed(XML_Parser parser, std::string_view bytes, bool last) {
  return Feed(parser, bytes, last, [](std::size_t) { return false; });
}

XmlOutcome OutcomeOf(const Session& session, bool parsed) {
  if (session.malformed) return XmlOutcome::Malformed;
  if (session.handler->Stopped()) return XmlOutcome::Stopped;
  return parsed ? XmlOutcome::Read : XmlOutcome::Malformed;
}

// The qualified name of the element whose start tag begins at `at`.
std::string_view RawName(std::string_view document, std::size_t at) {
  const std::size_t end = document.find_first_of(" \t\r\n/>", at + 1);
  return document.substr(at + 1, (end == std::string_view::npos ? document.size() : end) - at - 1);
}

// The first start tag of the qualified name `name` at or after `from`.
std::size_t FindStartTag(std::string_view document, std::string_view name, std::size_t from) {
  for (std::size_t at = document.find(name, from); at != std::string_view::npos; at = document.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    if (at > 0 && document[at - 1] == '<' && end < document.size() &&
        std::string_view(" \t\r\n/>").find(document[end]) != std::string_view::npos)
      return at - 1;
  }
  return std::string_view::npos;
}

}  // namespace

std::size_t XmlPiecesAtOnce() { return piecesAtOnce.load(std::memory_order_relaxed); }

void SetXmlPiecesAtOnce(std::size_t pieces)
{
  piecesAtOnce.store(std::clamp<std::size_t>(pieces, 1, kMaxXmlPieces), std::memory_order_relaxed);
}

namespace {

// The places the rest of the document is cut: each at least MinPieceBytes() past the one
// before, the first not before `fed` (what the first piece's parser already holds).
std::vector<std::size_t> Cuts(std::string_view document, std::size_t cutAt, std::size_t fed) {
  std::vector<std::size_t> cuts;
  const std::size_t rest = document.size() - cutAt;
  const std::size_t least = std::max<std::size_t>(minPieceBytes.load(std::memory_order_relaxed), 1);
  const std::size_t count = std::min(kMaxXmlPieceCount, rest / least);
  const std::string_view name = RawName(document, cutAt);
  for (std::size_t i = 1; i < count; ++i) {
    std::size_t from = std::max(cutAt + rest / count * i, fed);
    if (!cuts.empty()) from = std::max(from, cuts.back() + least);
    if (from >= document.size()) break;
    const std::size_t at = FindStartTag(document, name, from);
    if (at == std::string_view::npos) break;
    cuts.push_back(at);
  }
  return cuts;
}

// One piece read as a document of its own: the ancestors' start tags, the piece, their end
// tags (none for the last piece, which runs to the document's end). Retry when a piece that
// is not the last closed the ancestors' innermost (it crossed into another parent); Stopped
// when its handler stopped as the whole does before the piece left its parent.
XmlOutcome ReadPiece(const std::string& head, std::string_view body, const std::string& tail, int parentDepth,
                     XmlHandler& handler, std::size_t piece, const std::atomic<std::size_t>& abandonedFrom) {
  Session session;
  session.handler = &handler;
  session.piece = piece;
  session.abandonedFrom = &abandonedFrom;
  session.parentDepth = parentDepth;
  const Parser parser = MakeParser(session);
  if (!parser) return XmlOutcome::Retry;
  const bool last = tail.empty();
  const bool parsed = Feed(parser.get(), head, false) && Feed(parser.get(), body, last) &&
                      (last || Feed(parser.get(), tail, true));
  const XmlOutcome outcome = OutcomeOf(session, parsed);
  if (outcome == XmlOutcome::Stopped && handler.StoppedAsWhole() && session.parentClosings == 0) return outcome;
  if (outcome != XmlOutcome::Read || (!last && session.parentClosings != 1)) return XmlOutcome::Retry;
  return outcome;
}

// Reads the pieces after the first, in their order, on as many threads as pieces may be read
// at once (the first piece's reader among them, once its piece is read): a thread takes the
// next piece not yet taken, so that a piece dense in elements holds one thread while the
// others go on, and a piece no longer needed when its turn comes is not read at all. The
// threads are joined when it goes.
class PieceReaders {
 public:
  PieceReaders(std::string_view document, const Session& first, const std::vector<std::size_t>& cuts,
               const XmlPieceMaker& makePiece, std::vector<std::unique_ptr<XmlHandler>>& pieces)
      : document_(document), cuts_(cuts), pieces_(pieces), parentDepth_(first.parentDepth) {
    for (const OpenTag& tag : first.ancestors) head_.append(document.substr(tag.at, tag.size));
    for (auto tag = first.ancestors.rbegin(); tag != first.ancestors.rend(); ++tag)
      tail_ += "</" + std::string(RawName(document, tag->at)) + ">";
    outcomes_.assign(cuts.size(), XmlOutcome::Retry);
    try {
      for (std::size_t i = 0; i < cuts.size(); ++i) pieces.push_back(makePiece());
    } catch (...) {
      Abandon();  // a handler short: the pieces made are abandoned
      return;
    }
    // Each thread allocates from a heap of its own, which the C library grows by what is
    // asked plus a pad; each growth changes the process's mappings and holds up every other
    // thread's page faults. Grown a few megabytes at a time, texts kept by the pieces no
    // longer stall the threads every few allocations.
    static const bool padded = mallopt(M_TOP_PAD, kHeapPad) == 1;
    static_cast<void>(padded);
    try {
      const std::size_t threads = std::min(cuts.size(), std::max<std::size_t>(XmlPiecesAtOnce(), 2) - 1);
      for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { ReadPieces(); });
    } catch (...) {
      // A thread short: the threads made and the caller's read the pieces.
    }
  }
  PieceReaders(const PieceReaders&) = delete;
  PieceReaders& operator=(const PieceReaders&) = delete;
  ~PieceReaders() { Join(); }

  const std::string& Tail() const { return tail_; }
  void Abandon() { AbandonFrom(0); }
  /// Reads, on the calling thread too, the pieces no thread has taken yet, then waits for the
  /// others. Read when every piece was read whole; Stopped when a piece stopped as the whole
  /// does and every piece before it was read whole; Retry otherwise.
  XmlOutcome Join() {
    if (pieces_.size() == cuts_.size()) ReadPieces();  // every piece's handler made
    for (std::thread& thread : threads_)
      if (thread.joinable()) thread.join();
    if (abandonedFrom_ == 0) return XmlOutcome::Retry;
    for (const XmlOutcome outcome : outcomes_)
      if (outcome != XmlOutcome::Read) return outcome == XmlOutcome::Stopped ? outcome : XmlOutcome::Retry;
    return XmlOutcome::Read;
  }

 private:
  // Takes the next piece and reads it, until none is left; a piece taken once no longer
  // needed is left unread (Retry).
  void ReadPieces() noexcept {
    static const std::string kNoTail;
    for (std::size_t i = next_.fetch_add(1); i < cuts_.size(); i = next_.fetch_add(1)) {
      if (i >= abandonedFrom_.load()) continue;
      const bool last = i + 1 == cuts_.size();
      const std::string_view body = document_.substr(cuts_[i], (last ? document_.size() : cuts_[i + 1]) - cuts_[i]);
      try {
        outcomes_[i] = ReadPiece(head_, body, last ? kNoTail : tail_, parentDepth_, *pieces_[i], i, abandonedFrom_);
      } catch (...) {
        outcomes_[i] = XmlOutcome::Retry;  // no memory for its parser: the whole is read again
      }
      // After a piece stopped as the whole does, the pieces after it are not needed; after
      // any other end but a whole reading of a piece still needed, none is.
      if (outcomes_[i] == XmlOutcome::Stopped)
        AbandonFrom(i + 1);
      else if (outcomes_[i] != XmlOutcome::Read && i < abandonedFrom_.load())
        Abandon();
    }
  }

  void AbandonFrom(std::size_t piece) {
    std::size_t from = abandonedFrom_.load();
    while (piece < from && !abandonedFrom_.compare_exchange_weak(from, piece)) {
    }
  }

  std::string_view document_;
  const std::vector<std::size_t>& cuts_;
  std::vector<std::unique_ptr<XmlHandler>>& pieces_;
  int parentDepth_;
  std::string head_;
  std::string tail_;
  std::atomic<std::size_t> abandonedFrom_{static_cast<std::size_t>(-1)};
  std::atomic<std::size_t> next_{0};
  std::vector<XmlOutcome> outcomes_;
  std::vector<std::thread> threads_;
};

}  // namespace

std::string_view XmlAttributes::Value(std::string_view uri, std::string_view local, bool* found) const {
  if (found != nullptr) *found = false;
  for (const Attribute& attribute : attributes_) {
    if (attribute.name.Is(uri, local)) {
      if (found != nullptr) *found = true;
      return attribute.value;
    }
  }
  return {};
}

std::string_view CollapsedValue(std::string_view text) {
  // XML's four blanks, looked for a character at a time: a value is a few characters, and
  // looking for a set of four costs a search of the set at each one.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t first = 0;
  std::size_t end = text.size();
  while (first < end && blank(text[first])) ++first;
  while (end > first && blank(text[end - 1])) --end;
  return text.substr(first, end - first);
}

bool WholeNumberValue(std::string_view text, long long& value) {
  text = CollapsedValue(text);
  if (text.empty() || text.front() == '-' || text.front() == '+') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool TrueValue(std::string_view text) {
  text = CollapsedValue(text);
  return text == "true" || text == "1";
}

std::size_t MinPieceBytes() { return minPieceBytes.load(std::memory_order_relaxed); }

void SetMinPieceBytes(std::size_t bytes) { minPieceBytes.store(bytes, std::memory_order_relaxed); }

XmlOutcome ParseXml(std::string_view document, XmlHandler& handler) {
  std::vector<std::unique_ptr<XmlHandler>> pieces;
  return ParseXml(document, handler, nullptr, pieces);
}

XmlOutcome ParseXml(std::string_view document, XmlHandler& handler, const XmlPieceMaker& makePiece,
                    std::vector<std::unique_ptr<XmlHandler>>& pieces) {
  pieces.clear();
  if (document.size() > static_cast<std::size_t>(INT_MAX)) return XmlOutcome::Malformed;
  Session session;
  session.handler = &handler;
  // A document in UTF-16 (its mark first) is not cut either.
  session.tracking = makePiece && !document.starts_with("\xFE\xFF") && !document.starts_with("\xFF\xFE");
  const Parser parser = MakeParser(session);
  if (!parser) return XmlOutcome::Malformed;
  std::size_t fed = 0;  // the bytes handed when the handler asked for the cut
  const bool parsedToCut = Feed(parser.get(), document, true, [&](std::size_t at) {
    fed = session.cut ? at : 0;
    return session.cut;
  });
  if (fed == 0 || !parsedToCut) return OutcomeOf(session, parsedToCut);
  // Cut: the rest of the document goes to the pieces, this parser reads up to the first cut.
  const std::vector<std::size_t> cuts = Cuts(document, session.cutAt, fed);
  if (cuts.empty()) {
    session.parentDepth = -1;
    return OutcomeOf(session, Feed(parser.get(), document.substr(fed), true));
  }
  PieceReaders readers(document, session, cuts, makePiece, pieces);
  if (!Feed(parser.get(), document.substr(fed, cuts.front() - fed), false)) {
    readers.Abandon();
    return OutcomeOf(session, false);  // damage before the first cut: the whole is damaged there
  }
  const XmlOutcome first = OutcomeOf(session, Feed(parser.get(), readers.Tail(), true));
  if (first != XmlOutcome::Read || session.parentClosings != 1) {
    readers.Abandon();
    readers.Join();
    return XmlOutcome::Retry;
  }
  return readers.Join();
}

}  // namespace parlux
