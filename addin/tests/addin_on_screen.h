// The add-in loaded as the CAD program loads it, an example assembly's copy open, the
// assembly's tab a real (offscreen) window holding the tree.
#pragma once

#include "addin/host/fmview_widget.h"
#include "addin/host/torvik_app.h"
#include "addin/model/mechanism.h"
#include "platform/cad/memory_model.h"
#include "platform/cad/testing/addin_harness.h"
#include "platform/tests/config_home.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class AddinOnScreen : public ::testing::Test {
 protected:
  /// Opens a copy of `examples/assemblies/<example>` in the working folder under `copyName`
  /// with fresh settings (the copy's text changed by `edit` when given); fails the test when
  /// anything is missing.
  void OpenExample(const std::string& example, const std::string& copyName,
                   const std::function<void(std::string&)>& edit = {})
  {
    UseFreshConfigHome();
    tvk::cad::SetTabWindowFactory(application, [this](const std::shared_ptr<tvk::cad::ModelDoc>&, const std::string&) {
      auto* window = new QWidget;
      window->resize(300, 700);
      window->show();
      windows.emplace_back(window);
      return static_cast<void*>(window);
    });
    const auto copy = std::filesystem::current_path() / copyName;
    std::filesystem::copy_file(std::string(TORVIK_SOURCE_DIR "/examples/assemblies/") + example, copy,
                               std::filesystem::copy_options::overwrite_existing);
    if (edit) {
      std::string text;
      {
        std::ifstream in(copy, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
      edit(text);
      std::ofstream(copy, std::ios::binary | std::ios::trunc) << text;
    }
    std::string error;
    ASSERT_TRUE(harness.Load(TORVIK_BINARY_DIR "/lib/libtorvik.so", &error)) << error;
    ASSERT_TRUE(harness.User().Open(copy.string(), &error)) << error;
    view = torvik_10102006::TheApplication->GetActiveFMView();
    ASSERT_NE(view, nullptr);
    mechanism = view->GetCurrentMechanism();
    ASSERT_NE(mechanism, nullptr);
    tree = windows.front()->findChild<torvik_10102006::CTvkTreeWidget*>("CTvkTreeCtrl");
    ASSERT_NE(tree, nullptr);
  }
  void TearDown() override
  {
    harness.Unload();
    windows.clear();
    tvk::cad::SetTabWindowFactory(application, nullptr);
  }

  std::shared_ptr<tvk::cad::Application> application = tvk::cad::CreateApplication();
  std::vector<std::unique_ptr<QWidget>> windows;
  tvk::cad::testing::AddinHarness harness{application};
  torvik_10102006::CFMView* view = nullptr;
  torvik_10102006::CMechanism* mechanism = nullptr;
  torvik_10102006::CTvkTreeWidget* tree = nullptr;
};
