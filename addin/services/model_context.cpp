// The injected context of the model, and its recording doubles.
#include "addin/services/model_context.h"
#include "platform/texts/encoding.h"

#include <algorithm>
#include <filesystem>

namespace torvik_10102006 {

namespace {
// None of these pointers is owned: whoever installs an object keeps it alive until it is replaced.
ModelContext* g_context = nullptr;
IResultStoreFactory* g_defaultResults = nullptr;
UnscopedContextHandler g_unscoped = nullptr;
}  // namespace

IResultStoreFactory* DefaultResultStoreFactory() { return g_defaultResults; }

void SetDefaultResultStoreFactory(IResultStoreFactory* factory) { g_defaultResults = factory; }

std::wstring DocumentFolderOf(const std::string& documentPath)
{
  if (documentPath.empty()) return {};
  const std::filesystem::path path = std::filesystem::u8path(documentPath);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // Normalising before taking the parent resolves dots in the text alone, without following links:
  // parts/../arm.doc under /work gives /work. If the absolute path cannot be formed, the parent of
  // the path as given is used.
  return tvk::PathText((error ? path : absolute.lexically_normal()).parent_path());
}

ModelContext& CurrentModelContext()
{
  // One shared instance serves all calls, so a change made through the reference is still there at
  // the next. It is built on the first call, even with a context installed, and takes its result
  // factory from the default set at that moment.
  static ModelContext empty;
  if (g_context != nullptr) return *g_context;
  // The handler's answer is not installed, so it is asked again at each call without a context.
  ModelContext* substitute = g_unscoped != nullptr ? g_unscoped() : nullptr;
  return substitute != nullptr ? *substitute : empty;
}

UnscopedContextHandler SetUnscopedContextHandler(UnscopedContextHandler handler)
{
  UnscopedContextHandler previous = g_unscoped;
  g_unscoped = handler;
  return previous;
}

ModelContext* SetModelContext(ModelContext* context)
{
  ModelContext* previous = g_context;
  g_context = context;
  return previous;
}

tvk::ui::MessageButton ModelContext::ShowMessage(const std::wstring& text, tvk::ui::MessageIcon icon,
                                                 std::uint32_t buttons) const
{
  tvk::ui::Message message{text, L"Torvik", icon, buttons};
  return messages != nullptr ? messages->Show(message) : tvk::ui::ShowMessage(message);
}

void RecordingNotifier::Send(std::uint32_t code, CTvkObject* object)
{
  notices.push_back(Notice{code, object, {}, false, false});
}

void RecordingNotifier::SendMap(std::uint32_t code, const CMapPtrToWord& objects)
{
  Notice notice{code, nullptr, {}, false, false};
  // Only the keys are kept, and object stays null, so Count with an object does not match these
  // notices.
  for (const auto& [key, order] : objects) notice.objects.push_back(key);
  notices.push_back(std::move(notice));
}

void RecordingNotifier::Post(std::uint32_t code, CTvkObject* object)
{
  notices.push_back(Notice{code, object, {}, true, false});
}

void RecordingNotifier::PostParam(std::uint32_t code, std::intptr_t param)
{
  notices.push_back(Notice{code, nullptr, {}, true, false, param});
}

void RecordingNotifier::SendToOpenDialog(std::uint32_t code)
{
  notices.push_back(Notice{code, nullptr, {}, false, true});
}

int RecordingNotifier::Count(std::uint32_t code, const CTvkObject* object) const
{
  return static_cast<int>(std::count_if(notices.begin(), notices.end(), [&](const Notice& n) {
    return n.code == code && (object == nullptr || n.object == object);
  }));
}

int RecordingDialogs::Open(const DialogRequest& request)
{
  // The copy holds the caller's text pointer, not the text, so that pointer is usable only while
  // the string lives.
  requests.push_back(request);
  // A queued text is handed over whatever the answer below, even IDCANCEL; a request without a
  // text leaves the queue untouched.
  if (request.text != nullptr && !texts.empty()) {
    *request.text = texts.front();
    texts.pop_front();
  }
  if (answers.empty()) return IDOK;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

int RecordingDialogs::Count(const std::wstring& dialog) const
{
  return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                        [&](const DialogRequest& r) { return r.dialog == dialog; }));
}

}  // namespace torvik_10102006
