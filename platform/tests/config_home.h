// Test helper: points TORVIK_CONFIG_HOME at an empty folder of the test's own, so tests
// that run at the same time never share a settings file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path UseFreshConfigHome()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("config-") + info->test_suite_name() + "-" + info->name();
    for (char& c : name) {
        c = c == '/' ? '_' : c;
    }
    const std::filesystem::path folder = std::filesystem::absolute(name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    setenv("TORVIK_CONFIG_HOME", folder.c_str(), 1);
    return folder;
}
