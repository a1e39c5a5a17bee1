// The stand-in solver's controls, for the tests of the hyperstatism assistant: its degree,
// its solutions and the block it was given.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tvk_model_test {

inline std::string FakeFolder(const std::string& name) { return std::string(TORVIK_BINARY_DIR) + "/fake-solvers/" + name; }

// The stand-in solver's controls, reached through a handle of the test's own (the bridge
// opens the same library, so both see one state).
class FakeSolver {
 public:
  explicit FakeSolver(const std::string& folder)
      : m_module(dlopen((FakeFolder(folder) + "/libvorta64.so").c_str(), RTLD_NOW | RTLD_LOCAL))
  {
  }
  ~FakeSolver()
  {
    if (m_module != nullptr) dlclose(m_module);
  }
  FakeSolver(const FakeSolver&) = delete;
  FakeSolver& operator=(const FakeSolver&) = delete;

  template <class F>
  F Get(const char* name) const
  {
    return reinterpret_cast<F>(dlsym(m_module, name));
  }
  void SetHyperstatism(int degree, int solutions) const
  {
    Get<void (*)(std::int32_t, std::int32_t)>("fake_set_hyperstatism")(degree, solutions);
  }
  void ScriptSolution(int n, int unknowns, int rank, const std::vector<std::int32_t>& codes, bool readable = true) const
  {
    Get<void (*)(std::int32_t, std::int32_t, std::int32_t, const std::int32_t*, std::int32_t)>("fake_script_solution")(
        n, unknowns, rank, codes.data(), readable ? static_cast<std::int32_t>(codes.size()) : -1);
  }
  int Searches() const { return Get<int (*)()>("fake_search_count")(); }
  int Maximum() const { return Get<std::int32_t (*)()>("fake_search_maximum")(); }
  std::vector<std::int32_t> Parameters() const
  {
    const int count = Get<std::int32_t (*)()>("fake_parameter_count")();
    const std::int32_t* values = Get<const std::int32_t* (*)()>("fake_parameters")();
    return std::vector<std::int32_t>(values, values + count);
  }

 private:
  void* m_module;
};

}  // namespace tvk_model_test
