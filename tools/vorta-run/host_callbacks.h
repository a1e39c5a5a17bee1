// The host side of the solver's callbacks for a terminal program: message boxes answered by
// a policy and printed, and the curve service of driven motions and loads.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "options.h"
#include "vorta64.h"

class CSpline;

namespace vorta_run {

// Modal results the solver expects back from a message box.
enum MessageAnswer : int32_t {
  answer_ok = mr_ok,
  answer_cancel = mr_annuler,
  answer_abort = mr_abandonner,
  answer_retry = mr_reessayer,
  answer_ignore = mr_ignorer,
  answer_yes = mr_oui,
  answer_no = mr_non,
  answer_no_to_all = mr_non_a_tous,
  answer_yes_to_all = mr_oui_a_tous,
};

// The buttons of the box the add-in shows for a sum of solver button codes, default first.
std::vector<MessageAnswer> box_buttons(int32_t button_codes);

// The answer a policy gives to a box with these buttons: the named button when the box has
// it, else the box's default (first) button.
MessageAnswer answer_for(AnswerPolicy policy, const std::vector<MessageAnswer>& buttons);

// Printable words of a message type code and of an answer.
const char* message_kind_name(int32_t type);
const char* answer_name(MessageAnswer answer);

// The solver's message text (Windows-1252, carriage returns as line breaks) as UTF-8 lines.
std::string message_text(const char* text);

// Routes the solver's callbacks to this program. The solver's callbacks carry no user data,
// so the one active host is module state: the host last constructed is the one the two
// functions below reach. Curve files named without a folder are looked up in `curve_folder`.
class TerminalHost {
 public:
  TerminalHost(AnswerPolicy policy, std::ostream& out, std::string curve_folder);
  ~TerminalHost();
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // The functions to register with msg_callback and spl_callback.
  static int32_t on_message(const char* text, int32_t type, int32_t buttons, int32_t help);
  static int32_t on_curve(courbe_struct* block);

  // Every message text shown so far, in order (UTF-8).
  const std::vector<std::string>& messages() const { return messages_; }

  // Messages naming the file `staged` (the copy the solver reads, gone after the run) name
  // `shown` (the user's file) instead.
  void show_file_as(const std::string& staged, const std::string& shown);

 private:
  int32_t answer(const char* text, int32_t type, int32_t buttons);
  int32_t serve_curve(courbe_struct& block);
  int32_t load_curve(courbe_struct& block);
  int32_t evaluate_curve(courbe_struct& block);

  AnswerPolicy policy_;
  std::ostream& out_;
  std::string curve_folder_;
  std::vector<std::string> messages_;
  // The staged file's name as the solver's texts carry it (read as Windows-1252), and the
  // name shown in its place.
  std::string staged_file_;
  std::string shown_file_;
  // Curves the solver had loaded; a block's reference is the index here plus one.
  std::vector<std::unique_ptr<CSpline>> curves_;
};

}  // namespace vorta_run
