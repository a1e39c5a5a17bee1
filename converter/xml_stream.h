// The one XML parser of the workbook readers: expat, namespace-aware, handing elements by
// namespace and local name and texts as XML defines them, and refusing what no workbook holds.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace parlux {

/// The deepest nesting of elements a workbook's part may have (a sheet nests a dozen);
/// deeper is a file made to exhaust its reader.
inline constexpr int kMaxXmlDepth = 256;

/// A name as the parser resolves it: its namespace (empty for none) and its local name.
struct XmlName {
  std::string_view uri;
  std::string_view local;

  bool Is(std::string_view namespaceUri, std::string_view localName) const {
    return local == localName && uri == namespaceUri;
  }
};

/// The attributes of a start tag, valid during the call that hands them: values with their
/// references replaced and their blanks made spaces, as XML defines an attribute's value.
class XmlAttributes {
 public:
  /// One attribute, its name resolved.
  struct Attribute {
    XmlName name;
    const char* value;
  };
  explicit XmlAttributes(const std::vector<Attribute>& attributes) : attributes_(attributes) {}
  /// The value of the attribute (an unprefixed attribute has no namespace); `found` tells
  /// whether the tag has it.
  std::string_view Value(std::string_view uri, std::string_view local, bool* found = nullptr) const;
  bool Has(std::string_view uri, std::string_view local) const {
    bool found = false;
    Value(uri, local, &found);
    return found;
  }
  /// Every attribute, in the tag's order: a tag of which several attributes are wanted is
  /// looked through once.
  const std::vector<Attribute>& All() const { return attributes_; }

 private:
  const std::vector<Attribute>& attributes_;
};

/// What a reader does with the parts of a document. A handler may stop the parsing (a cap
/// met, damage found) by calling Stop(); nothing is handed after it.
class XmlHandler {
 public:
  XmlHandler() = default;
  XmlHandler(const XmlHandler&) = delete;
  XmlHandler& operator=(const XmlHandler&) = delete;
  virtual ~XmlHandler() = default;

  virtual void Start(const XmlName& name, const XmlAttributes& attributes) = 0;
  virtual void End(const XmlName& name) = 0;
  /// Character data, CDATA sections included, in pieces (a text may come in several).
  virtual void Text(std::string_view text) = 0;

  bool Stopped() const { return stopped_; }
  /// True when the handler stopped where a reading of the whole document stops too (StopAsWhole).
  bool StoppedAsWhole() const { return stoppedAsWhole_; }
  /// True once the handler asked, from Start(), for the rest to be read in pieces.
  bool CutAsked() const { return cutAsked_; }

 protected:
  void Stop() { stopped_ = true; }
  /// Stops where a reading of the whole document would have stopped, here or before (a cap
  /// passed by what this piece read after the least the pieces before it hold): read in
  /// pieces, those after this one are then not read on, those before it are read to their
  /// end, and the parsing ends Stopped. The same as Stop() for the handler of the first piece.
  void StopAsWhole() {
    stopped_ = true;
    stoppedAsWhole_ = true;
  }
  /// Asks, from Start(), that the rest of the document be read in pieces at once, cut before
  /// elements named as the one starting, among the children of its parent (the rows of a
  /// sheet). Heeded only by ParseXml with a piece maker, once, when the rest is large.
  void CutHere() { cutAsked_ = true; }

 private:
  bool stopped_ = false;
  bool stoppedAsWhole_ = false;
  bool cutAsked_ = false;
};

/// How a parsing ended: the whole document read; the document is not well-formed XML, is
/// nested deeper than kMaxXmlDepth or declares entities (no workbook does; refused so that no
/// declaration can make a small part expand); the handler stopped it (or, read in pieces, the
/// handler of a piece stopped as the whole would, every piece before it read whole); or, read
/// in pieces, a piece did not stand for its part of the whole (a cut that was no element's
/// start, a piece that closed its parent, a piece stopped otherwise or damaged): the document
/// is then to be parsed again whole, which alone tells how it reads.
enum class XmlOutcome { Read, Malformed, Stopped, Retry };

/// A value of one of XML's number or boolean types as an attribute or element writes it: the
/// blanks around it dropped, as those types collapse them.
std::string_view CollapsedValue(std::string_view text);
/// True, with the value, when the text (blanks around it aside) is a whole number in decimal
/// digits, without a sign, that a long long holds.
bool WholeNumberValue(std::string_view text, long long& value);
/// True when the text is an xsd:boolean's true: "true" or "1" (blanks around it aside).
bool TrueValue(std::string_view text);

/// Parses the whole document, in the encoding it declares (UTF-8, UTF-16, ISO-8859-1 or
/// US-ASCII), handing every element and text to `handler`. Never throws: an exception out of
/// the handler ends the parsing as Malformed.
XmlOutcome ParseXml(std::string_view document, XmlHandler& handler);

/// The least a piece holds when a document is read in pieces (512 KB unless changed): below
/// it, a parser made for the piece costs more than it saves. The readers' tests and fuzz
/// targets set it small, to compare small documents read in pieces with the same read whole.
std::size_t MinPieceBytes();
void SetMinPieceBytes(std::size_t bytes);

/// A document is cut in at most this many pieces, each read as a document of its own.
/// Pieces smaller than the work shared out let the threads take a piece each in turn, so
/// that a part dense in elements is shared by several threads rather than held by one.
inline constexpr std::size_t kMaxXmlPieceCount = 64;

/// At most this many pieces of a document are read at once, the first one included, and no
/// more than the processor has cores (XmlPiecesAtOnce): a workstation's cores, past which
/// the pieces only wait on the memory they fill.
inline constexpr std::size_t kMaxXmlPieces = 8;

/// The pieces a document is read in at once at most: kMaxXmlPieces, or the processor's cores
/// when it has fewer (two at least), unless changed.
std::size_t XmlPiecesAtOnce();
void SetXmlPiecesAtOnce(std::size_t pieces);

/// Makes the handler of one piece of a document read in pieces (the pieces after the first,
/// in their order).
using XmlPieceMaker = std::function<std::unique_ptr<XmlHandler>()>;

/// ParseXml, the rest of the document read in pieces at once when `handler` asks for it
/// (CutHere) and the rest is large: `handler` reads the document up to the first cut, then
/// the end tags of the cut element's ancestors; each further piece is read, with a handler
/// made by `makePiece` (kept in `pieces`, in order), as a document of its own: the start tags
/// of those ancestors as written, the piece, their end tags (the last piece runs to the end
/// of the document instead). A UTF-8 document without a document type is cut; its pieces are
/// then each well-formed, and none but the last closes the ancestors, exactly when the cuts
/// fall where the whole document has those ancestors open and nothing else: what each
/// handler is handed is then what one handler would be handed of that part of the whole.
/// Otherwise the outcome is Retry.
XmlOutcome ParseXml(std::string_view document, XmlHandler& handler, const XmlPieceMaker& makePiece,
                    std::vector<std::unique_ptr<XmlHandler>>& pieces);

}  // namespace parlux
