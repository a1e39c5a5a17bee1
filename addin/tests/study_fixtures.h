// Test support of the study list: the example assembly as a document never saved, the
// store events answered as the assembly's wrapper answers them, a temporary folder of the
// test's own.
#pragma once

#include "addin/host/studylist.h"
#include "platform/cad/interfaces.h"
#include "platform/cad/memory_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tvk_model_test {

using namespace torvik_10102006;

inline std::string ExamplePath()
{
  return std::string(TORVIK_SOURCE_DIR) + "/examples/assemblies/four-bar.tvkasm";
}

/// The example assembly as a document never saved: nothing is written beside the example.
inline std::shared_ptr<tvk::cad::ModelDoc> NewExampleDocument(const std::shared_ptr<tvk::cad::Application>& application)
{
  std::ifstream in(ExamplePath());
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto document = tvk::cad::OpenDocumentText(application, text.str(), "four-bar.tvkasm", &error);
  EXPECT_NE(document, nullptr) << error;
  return document;
}

/// Answers the save notices and the store event of a document with a study list.
class StoreSink : public tvk::cad::EventSink {
 public:
  explicit StoreSink(CStudyList& list) : m_list(list) {}
  long onEvent(int dispid, const std::vector<tvk::cad::EventArg>& args) override
  {
    if ((dispid == 6 || dispid == 7) && !args.empty()) m_list.OnFileSaved(args.front().text);
    if (dispid == 9) m_list.StoreToDocument();
    if (dispid == 10 && !args.empty()) m_list.OnFileWritten(args.front().number == 1);
    return 0;
  }

 private:
  CStudyList& m_list;
};

/// Saves the document under a path, the list answering its store event.
inline bool SaveDocumentAs(const std::shared_ptr<tvk::cad::ModelDoc>& document, CStudyList& list,
                           const std::filesystem::path& path)
{
  std::filesystem::create_directories(path.parent_path());
  auto sink = std::make_shared<StoreSink>(list);
  auto source = tvk::cad::As<tvk::cad::EventSource>(document);
  source->Advise(sink);
  std::string error;
  const bool saved = document->SaveAs(path.string(), &error);
  source->Unadvise(sink);
  EXPECT_TRUE(saved) << error;
  return saved;
}

/// Saves the document where it is, the list answering its store event; the save's outcome.
inline bool SaveDocument(const std::shared_ptr<tvk::cad::ModelDoc>& document, CStudyList& list)
{
  auto sink = std::make_shared<StoreSink>(list);
  auto source = tvk::cad::As<tvk::cad::EventSource>(document);
  source->Advise(sink);
  std::string error;
  const bool saved = document->Save(&error);
  source->Unadvise(sink);
  return saved;
}

/// Points TMPDIR (the temporary folder of documents never saved) at a folder for the life
/// of the scope.
class TempFolderScope {
 public:
  explicit TempFolderScope(const std::filesystem::path& folder)
  {
    const char* previous = std::getenv("TMPDIR");
    m_had = previous != nullptr;
    if (m_had) m_previous = previous;
    std::filesystem::create_directories(folder);
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TempFolderScope()
  {
    if (m_had) {
      setenv("TMPDIR", m_previous.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  TempFolderScope(const TempFolderScope&) = delete;
  TempFolderScope& operator=(const TempFolderScope&) = delete;

 private:
  bool m_had = false;
  std::string m_previous;
};

}  // namespace tvk_model_test
