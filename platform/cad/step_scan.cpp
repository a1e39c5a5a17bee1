// The scan of a STEP file's text before its reading: a byte-by-byte pass that tracks strings,
// comments, nesting, numbers, entity names and the references between entities.
#include "platform/cad/step_scan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <locale.h>
#include <string_view>
#include <utility>
#include <vector>

namespace tvk::cad {
namespace {

// Bytes read at a time.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
// Longest number or entity name kept: far longer than any a writer gives.
constexpr std::size_t kMaxTokenBytes = 400;
// Numbers this short without an exponent are finite and below kMaxStepCoordinate.
constexpr std::size_t kShortNumberBytes = 10;
static_assert(kMaxStepCoordinate >= 1e10);
// Largest entity number: beyond what any file of the largest size read could number.
constexpr std::uint64_t kMaxEntityNumber = 1'000'000'000'000'000ULL;
// References kept waiting for their entity before those already defined are dropped.
constexpr std::size_t kPendingBeforeCompaction = std::size_t{1} << 20;

// Entity names of solids, shells and faces, of which a design's parts are made (a file of
// surfaces alone goes to the reader, which names its parts without a solid); the solid
// angle's unit is the one name with "SOLID" in it every file has.
bool NamesAShape(std::string_view name) {
  if (name == "SOLID_ANGLE_UNIT") return false;
  for (std::string_view word : {"BREP", "SOLID", "SHELL", "FACE"}) {
    if (name.find(word) != std::string_view::npos) return true;
  }
  return false;
}
// Entity names of parts kept in files of their own, which the reader reads beside it.
bool NamesAnExternalFile(std::string_view name) { return name == "DOCUMENT_FILE" || name == "EXTERNAL_SOURCE"; }

// A number as a message quotes it: its first 24 characters, then "…".
std::string Shown(const std::string& number) {
  constexpr std::size_t kShownBytes = 24;
  return number.size() <= kShownBytes ? number : number.substr(0, kShownBytes) + "…";
}

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'E' || c == 'e'; }

class Scanner {
 public:
  // Takes the next byte; false once the text is refused (then Refusal() says why).
  bool Take(char c) {
    switch (state_) {
      case State::kString: return TakeInString(c);
      case State::kStringQuote:
        if (c == '\'') {
          state_ = State::kString;
          return CountStringByte();
        }
        state_ = State::kNormal;
        return TakeNormal(c);
      case State::kSlash:
        if (c == '*') {
          state_ = State::kComment;
          return true;
        }
        state_ = State::kNormal;
        return TakeNormal(c);
      case State::kComment:
        if (c == '*') state_ = State::kCommentStar;
        return true;
      case State::kCommentStar:
        state_ = c == '/' ? State::kNormal : c == '*' ? State::kCommentStar : State::kComment;
        return true;
      case State::kEnumeration:
        if (c == '.') state_ = State::kNormal;
        return true;
      case State::kNormal: return TakeNormal(c);
    }
    return true;
  }

  // The end of the text: the references every entity makes, and the solids it holds.
  bool Finish() {
    if (!EndToken()) return false;
    if (!ResolveReference(0)) return false;
    if (!Compact()) return false;
    if (!pending_.empty()) {
      const auto& [ref, from] = pending_.front();
      return Refuse("l'entité #" + std::to_string(ref) + ", à laquelle renvoie #" + std::to_string(from) +
                    ", n'est définie nulle part");
    }
    if (!has_shape_ && !has_external_file_) {
      return Refuse("aucun solide dans le fichier (ni solide, ni coque, ni face, ni pièce dans un fichier à part)");
    }
    return true;
  }

  const std::string& Refusal() const { return refusal_; }

 private:
  enum class State { kNormal, kString, kStringQuote, kSlash, kComment, kCommentStar, kEnumeration };
  enum class Token { kNone, kName, kNumber, kReference };

  bool Refuse(std::string why) {
    refusal_ = std::move(why);
    return false;
  }
  std::string Where() const {
    if (entity_ == 0) return "";
    return " dans #" + std::to_string(entity_) + (entity_name_.empty() ? "" : " (" + entity_name_ + ")");
  }

  bool TakeInString(char c) {
    if (c == '\'') {
      state_ = State::kStringQuote;
      return true;
    }
    return CountStringByte();
  }
  bool CountStringByte() {
    if (++string_bytes_ > kMaxStepStringBytes) {
      return Refuse("une chaîne de plus de " + std::to_string(kMaxStepStringBytes >> 20) + " Mo" + Where());
    }
    return true;
  }

  bool TakeNormal(char c) {
    if (token_ != Token::kNone) {
      if ((token_ == Token::kName && IsNameChar(c)) || (token_ == Token::kNumber && IsNumberChar(c)) ||
          (token_ == Token::kReference && c >= '0' && c <= '9')) {
        if (text_.size() >= kMaxTokenBytes) return Refuse("un nombre ou un nom de plus de 400 caractères" + Where());
        text_ += c;
        return true;
      }
      if (!EndToken()) return false;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return true;
    // A reference read just before: "#12 =" at the top level defines entity 12.
    if (!ResolveReference(c)) return false;
    switch (c) {
      case '\'':
        state_ = State::kString;
        string_bytes_ = 0;
        return true;
      case '/': state_ = State::kSlash; return true;
      case '.':
        state_ = State::kEnumeration;
        return true;
      case '(':
        if (++depth_ > kMaxStepNesting) {
          return Refuse("des parenthèses imbriquées sur plus de " + std::to_string(kMaxStepNesting) + " niveaux" +
                        Where());
        }
        return true;
      case ')':
        if (depth_ == 0) return Refuse("une parenthèse fermée sans avoir été ouverte" + Where());
        --depth_;
        return true;
      case ';':
        if (depth_ != 0) return Refuse("une parenthèse ouverte et jamais fermée" + Where());
        entity_ = 0;
        entity_name_.clear();
        return true;
      case '#': token_ = Token::kReference; break;
      default:
        if ((c >= '0' && c <= '9') || c == '+' || c == '-') token_ = Token::kNumber;
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') token_ = Token::kName;
        else return true;
    }
    text_.assign(1, c);
    return true;
  }

  bool EndToken() {
    const Token token = std::exchange(token_, Token::kNone);
    switch (token) {
      case Token::kNone: return true;
      case Token::kName: return EndName();
      case Token::kNumber: return EndNumber();
      case Token::kReference: return EndReference();
    }
    return true;
  }

  bool EndName() {
    if (entity_ != 0 && entity_name_.empty()) entity_name_ = text_;
    has_shape_ = has_shape_ || NamesAShape(text_);
    has_external_file_ = has_external_file_ || NamesAnExternalFile(text_);
    return true;
  }

  bool EndNumber() {
    // Without an exponent, ten characters make a number below kMaxStepCoordinate: only
    // longer ones, or those with an exponent, may be too large or not finite.
    if (text_.size() <= kShortNumberBytes && text_.find_first_of("Ee") == std::string::npos) return true;
    // Read with a point whatever the process locale (STEP writes one).
    static const locale_t point = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const double v = point != static_cast<locale_t>(nullptr) ? strtod_l(text_.c_str(), &end, point)
                                                              : std::strtod(text_.c_str(), &end);
    if (end == text_.c_str() || *end != '\0') return true;  // not a number: the reader says so
    if (!std::isfinite(v)) return Refuse("le nombre " + Shown(text_) + " n'est pas fini" + Where());
    if (entity_name_ == "CARTESIAN_POINT" && std::fabs(v) > kMaxStepCoordinate) {
      return Refuse("la coordonnée " + Shown(text_) + " dépasse la taille de toute conception" + Where());
    }
    return true;
  }

  bool EndReference() {
    if (text_.size() < 2 || text_.size() > 17) return Refuse("un numéro d'entité invalide « " + text_ + " »" + Where());
    const std::uint64_t number = std::strtoull(text_.c_str() + 1, nullptr, 10);
    if (number == 0 || number > kMaxEntityNumber) return Refuse("un numéro d'entité invalide « " + text_ + " »" + Where());
    reference_ = number;
    return true;
  }

  // A reference read, placed by the next character: "=" at the top level defines it, any
  // other (or the end, 0) makes it a reference from the entity being read.
  bool ResolveReference(char next) {
    const std::uint64_t number = std::exchange(reference_, 0);
    if (number == 0) return true;
    if (next == '=' && depth_ == 0) {
      entity_ = number;
      entity_name_.clear();
      sorted_ = sorted_ && (defined_.empty() || defined_.back() < number);
      defined_.push_back(number);
      return true;
    }
    if (sorted_ && !defined_.empty() && number <= defined_.back() &&
        std::binary_search(defined_.begin(), defined_.end(), number)) {
      return true;
    }
    pending_.emplace_back(number, entity_);
    return pending_.size() < kPendingBeforeCompaction || Compact();
  }

  // Sorts the entities defined so far (refusing one defined twice) and keeps, of the
  // references waiting, one for each entity still undefined.
  bool Compact() {
    if (!sorted_) {
      std::sort(defined_.begin(), defined_.end());
      sorted_ = true;
    }
    if (const auto twice = std::adjacent_find(defined_.begin(), defined_.end()); twice != defined_.end()) {
      return Refuse("l'entité #" + std::to_string(*twice) + " est définie deux fois");
    }
    std::erase_if(pending_, [&](const auto& p) { return std::binary_search(defined_.begin(), defined_.end(), p.first); });
    std::stable_sort(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    pending_.erase(std::unique(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                   pending_.end());
    return true;
  }

  State state_ = State::kNormal;
  Token token_ = Token::kNone;
  std::string text_;
  std::size_t string_bytes_ = 0;
  int depth_ = 0;
  std::uint64_t entity_ = 0;  // the entity being read; 0 between entities
  std::string entity_name_;
  std::uint64_t reference_ = 0;  // a reference read, not yet placed
  std::vector<std::uint64_t> defined_;
  bool sorted_ = true;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pending_;  // entity referred to, by which
  bool has_shape_ = false;
  bool has_external_file_ = false;
  std::string refusal_;
};

}  // namespace

std::string StepTextProblem(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "illisible";
  Scanner scanner;
  std::vector<char> chunk(kChunkBytes);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto n = static_cast<std::size_t>(in.gcount());
    for (std::size_t i = 0; i < n; ++i) {
      if (!scanner.Take(chunk[i])) return scanner.Refusal();
    }
  }
  if (in.bad()) return "illisible";
  return scanner.Finish() ? std::string() : scanner.Refusal();
}

}  // namespace tvk::cad
