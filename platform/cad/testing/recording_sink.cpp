// The test kit's recording sink and user actions.
#include "platform/cad/testing/recording_sink.h"

#include "platform/cad/memory_model.h"

namespace tvk::cad::testing {

// The event is recorded before the answer is chosen, so Events() holds it either way. Answers
// leave in the order queued: after QueueAnswer(1) and QueueAnswer(2), three events get 1, 2 and 0.
// Clear() drops the events but keeps the answers still waiting.
long RecordingSink::onEvent(int dispid, const std::vector<EventArg>& args) {
  events_.push_back(HeardEvent{dispid, args});
  if (answers_.empty()) return 0;
  const long answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void RecordingSink::QueueAnswer(long answer) { answers_.push_back(answer); }

std::vector<int> RecordingSink::Dispids() const {
  std::vector<int> out;
  for (const auto& e : events_) out.push_back(e.dispid);
  return out;
}

// A failed open keeps the earlier document as the one acted on. Without an application, *error is
// left untouched.
bool UserActions::Open(const std::string& path, std::string* error) {
  if (!app_) return false;
  auto doc = app_->OpenDoc(path, error);
  if (!doc) return false;
  doc_ = doc;
  return true;
}

bool UserActions::Select(const std::string& name, const std::string& type_word, bool append) {
  return doc_ && doc_->SelectByID(name, type_word, 0, 0, 0, append, 0);
}

// 0 stands both for no document and for a deletion that removed nothing.
int UserActions::Delete() { return doc_ ? doc_->DeleteSelection() : 0; }

bool UserActions::Rename(const std::string& old_name, const std::string& new_name) {
  return RenameFeature(doc_, old_name, new_name);
}

bool UserActions::Move(const std::string& path, const Placement& placement) {
  return UserMoveComponent(doc_, path, placement);
}

bool UserActions::Suppress(const std::string& path, bool suppressed) {
  return SuppressComponent(doc_, path, suppressed);
}

bool UserActions::ShowConfiguration(const std::string& name) { return doc_ && doc_->ShowConfiguration(name); }

// The cad:: is needed: a plain Rebuild would find this member, which takes no argument.
bool UserActions::Rebuild() { return cad::Rebuild(doc_); }

bool UserActions::Save(std::string* error) { return doc_ && doc_->Save(error); }

bool UserActions::SaveAs(const std::string& path, std::string* error) { return doc_ && doc_->SaveAs(path, error); }

// doc_ is not reset here, so a later action needs Open first to act on another document.
bool UserActions::Close() { return app_ && doc_ && app_->CloseDoc(doc_); }

bool UserActions::Repaint(const void* gl_context) { return RepaintView(doc_, gl_context); }

}  // namespace tvk::cad::testing
