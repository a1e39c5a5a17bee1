// Message boxes of the solver answered from the command line's policy and printed on the
// terminal; curve requests answered for the driven motions and loads that use curve files.
#include "host_callbacks.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "platform/texts/encoding.h"
#include "shared/solverhost/solver_host.h"
#include "shared/splines/spline.h"

namespace vorta_run {
namespace {

struct PolicyButton {
  AnswerPolicy policy;
  MessageAnswer answer;
};
// The two "to all" answers have no policy, so they can be given only as a box's default button.
constexpr std::array<PolicyButton, 7> policy_buttons = {{
    {AnswerPolicy::ok, answer_ok},
    {AnswerPolicy::cancel, answer_cancel},
    {AnswerPolicy::yes, answer_yes},
    {AnswerPolicy::no, answer_no},
    {AnswerPolicy::abort, answer_abort},
    {AnswerPolicy::retry, answer_retry},
    {AnswerPolicy::ignore, answer_ignore},
}};

// Set by the constructor and cleared by the destructor; null makes on_message answer OK and
// on_curve return 0.
TerminalHost* active_host = nullptr;

// Curve requests of the solver.
constexpr int32_t request_load = 0;
constexpr int32_t request_evaluate = 1;
constexpr int32_t request_release = 2;

}  // namespace

std::vector<MessageAnswer> box_buttons(int32_t button_codes) {
  std::vector<MessageAnswer> buttons;
  for (const int32_t result : solver_host::BoxButtons(button_codes))
    buttons.push_back(static_cast<MessageAnswer>(result));
  return buttons;
}

// With the buttons OK and Cancel, the policy cancel gives Cancel, while yes falls back to OK. A
// box without buttons is answered OK.
MessageAnswer answer_for(AnswerPolicy policy, const std::vector<MessageAnswer>& buttons) {
  for (const auto& entry : policy_buttons) {
    if (entry.policy != policy) continue;
    if (std::find(buttons.begin(), buttons.end(), entry.answer) != buttons.end()) return entry.answer;
  }
  return buttons.empty() ? answer_ok : buttons.front();
}

const char* message_kind_name(int32_t type) {
  switch (type) {
    case message_avertissement: return "warning";
    case message_erreur: return "error";
    case message_information: return "information";
    case message_confirmation: return "confirmation";
    default: return "message";
  }
}

const char* answer_name(MessageAnswer answer) {
  switch (answer) {
    case answer_ok: return "OK";
    case answer_cancel: return "Cancel";
    case answer_abort: return "Abort";
    case answer_retry: return "Retry";
    case answer_ignore: return "Ignore";
    case answer_yes: return "Yes";
    case answer_no: return "No";
    case answer_no_to_all: return "No to all";
    case answer_yes_to_all: return "Yes to all";
  }
  return "OK";
}

// Line breaks at both ends are dropped and inner ones kept: "\rA\rB\r" becomes "A\nB". A null
// text, or one of breaks alone, gives an empty string.
std::string message_text(const char* text) {
  std::string utf8 = tvk::Windows1252ToUtf8(text ? text : "");
  std::replace(utf8.begin(), utf8.end(), '\r', '\n');
  const auto first = utf8.find_first_not_of('\n');
  const auto last = utf8.find_last_not_of('\n');
  return first == std::string::npos ? std::string() : utf8.substr(first, last - first + 1);
}

TerminalHost::TerminalHost(AnswerPolicy policy, std::ostream& out, std::string curve_folder)
    : policy_(policy), out_(out), curve_folder_(std::move(curve_folder)) {
  active_host = this;
}

TerminalHost::~TerminalHost() {
  // An older host that goes after a newer one was made must not disconnect the newer. Destroying
  // the newer does not bring the older back.
  if (active_host == this) active_host = nullptr;
}

int32_t TerminalHost::on_message(const char* text, int32_t type, int32_t buttons, int32_t) {
  return active_host ? active_host->answer(text, type, buttons) : answer_ok;
}

int32_t TerminalHost::on_curve(courbe_struct* block) {
  return (active_host && block) ? active_host->serve_curve(*block) : 0;
}

void TerminalHost::show_file_as(const std::string& staged, const std::string& shown) {
  // The path is the file system's UTF-8; the solver's messages carry it to Windows-1252 and
  // message_text back, so it is looked for in that form.
  staged_file_ = tvk::Windows1252ToUtf8(tvk::Utf8ToWindows1252(staged));
  shown_file_ = shown;
}

int32_t TerminalHost::answer(const char* text, int32_t type, int32_t buttons) {
  const MessageAnswer given = answer_for(policy_, box_buttons(buttons));
  std::string shown = message_text(text);
  // An empty name would be found at every position, so nothing is replaced until show_file_as has
  // been called.
  if (!staged_file_.empty()) {
    // The search resumes after the inserted name. Should the shown name contain the staged one,
    // searching from the start would find it again without end.
    for (auto at = shown.find(staged_file_); at != std::string::npos;
         at = shown.find(staged_file_, at + shown_file_.size()))
      shown.replace(at, staged_file_.size(), shown_file_);
  }
  messages_.push_back(std::move(shown));
  out_ << "vorta-run: " << message_kind_name(type) << ": " << messages_.back() << " ["
       << answer_name(given) << "]\n";
  // Flushed so that the message is out before control returns to the solver.
  out_.flush();
  return given;
}

// Returns 1 when the request was served and 0 otherwise. A release keeps the curve in curves_:
// references are positions in that list, and removing an entry would shift those after it.
int32_t TerminalHost::serve_curve(courbe_struct& block) {
  switch (block.requete) {
    case request_load: return load_curve(block);
    case request_evaluate: return evaluate_curve(block);
    case request_release: return 1;
    default: return 0;
  }
}

int32_t TerminalHost::load_curve(courbe_struct& block) {
  const std::string name = message_text(solver_host::FieldText(block.fichier, sizeof block.fichier).c_str());
  if (name.empty()) return 0;
  // Zero is the reference evaluate_curve refuses, so a load that fails below cannot leave the
  // block pointing at an earlier curve.
  block.reference = 0;
  std::filesystem::path path(name);
  // A relative path, even one with a subfolder, is taken from curve_folder_; an absolute one is
  // used unchanged.
  if (path.is_relative()) path = std::filesystem::path(curve_folder_) / path;
  std::wstring error;
  auto curve = solver_host::LoadCurve(tvk::Utf8ToWide(path.string()), block, &error);
  if (!curve) {
    out_ << "vorta-run: the curve " << path.string() << " cannot be loaded: " << tvk::WideToUtf8(error) << '\n';
    return 0;
  }
  curves_.push_back(std::move(curve));
  // Read after the push, so the first curve gets reference 1 and sits at index 0.
  block.reference = static_cast<int32_t>(curves_.size());
  return 1;
}

int32_t TerminalHost::evaluate_curve(courbe_struct& block) {
  if (block.reference < 1 || block.reference > static_cast<int32_t>(curves_.size())) return 0;
  CSpline& curve = *curves_[static_cast<std::size_t>(block.reference - 1)];
  // Taken before the call, which is handed the block itself, so that the message names the
  // abscissa the solver asked for.
  const double abscissa = block.abscisse;
  // An abscissa out of the curve's range is only reported; the request still counts as served.
  if (solver_host::EvaluateCurve(curve, block))
    out_ << "vorta-run: " << solver_host::OutOfRangeText(curve, abscissa) << '\n';
  return 1;
}

}  // namespace vorta_run
