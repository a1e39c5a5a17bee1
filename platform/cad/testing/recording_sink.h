// Test kit of the CAD stand-in: an event sink that writes down what it hears and answers
// from a queue, and the user's actions in the CAD window, each firing its events.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/cad/interfaces.h"

namespace tvk::cad::testing {

/// One event heard: its number and its arguments.
struct HeardEvent {
  int dispid = 0;
  std::vector<EventArg> args;
};

/// Records every event and answers from a queue of planned answers (0 once it is empty).
class RecordingSink : public EventSink {
 public:
  long onEvent(int dispid, const std::vector<EventArg>& args) override;
  /// Plans the answer to the next event not yet answered.
  void QueueAnswer(long answer);
  std::size_t PendingAnswers() const { return answers_.size(); }
  const std::vector<HeardEvent>& Events() const { return events_; }
  /// The numbers of the events heard, in order.
  std::vector<int> Dispids() const;
  void Clear() { events_.clear(); }

 private:
  std::vector<HeardEvent> events_;
  std::deque<long> answers_;
};

/// What a user does in the CAD window on one document of an in-memory application: each
/// action changes the model as the CAD program would and fires the events it fires (see
/// EventSource). False when the action could not be done.
class UserActions {
 public:
  UserActions(std::shared_ptr<Application> app, std::shared_ptr<ModelDoc> doc)
      : app_(std::move(app)), doc_(std::move(doc)) {}
  /// Opens a file, which becomes the document acted on (application 1, 5; document 8; its
  /// view 5).
  bool Open(const std::string& path, std::string* error);
  /// A click on an object named as SelectByID takes it, adding to the selection or not (5).
  bool Select(const std::string& name, const std::string& type_word, bool append);
  /// The Delete key on the selection (33 first, which a sink may refuse); answers how many
  /// objects went.
  int Delete();
  bool Rename(const std::string& old_name, const std::string& new_name);
  /// A drag of a component to a new placement (35, then a rebuild: 3).
  bool Move(const std::string& path, const Placement& placement);
  bool Suppress(const std::string& path, bool suppressed);
  bool ShowConfiguration(const std::string& name);
  bool Rebuild();
  /// Save (6, 9) and save-as (7, 9), each before the file is written.
  bool Save(std::string* error);
  bool SaveAs(const std::string& path, std::string* error);
  /// Closes the document (2, its view 6, then 3 on each of its FeatureManager tabs; the
  /// application 5).
  bool Close();
  /// Something uncovers the view and the CAD program repaints it: its view 5 only when the
  /// repaint draws with a GL context (any non-null pointer, never touched).
  bool Repaint(const void* gl_context);
  const std::shared_ptr<ModelDoc>& Document() const { return doc_; }

 private:
  std::shared_ptr<Application> app_;
  std::shared_ptr<ModelDoc> doc_;
};

}  // namespace tvk::cad::testing
