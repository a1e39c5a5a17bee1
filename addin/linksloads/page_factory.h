// The factory a link or load data makes its property page by: the windows install it, and the
// data asks for a page by its class name without knowing the windows.
#pragma once

#include <utility>

namespace torvik_10102006 {

/// Holds the factory of `Page`s by class name; none until one is installed.
template <class Page>
class CPageFactorySlot {
 public:
  using Factory = Page* (*)(const char* pageClass);

  /// Installs a factory (null for none); returns the previous one.
  Factory Set(Factory factory) { return std::exchange(m_factory, factory); }
  /// A new page of that class; null without a factory or when it makes none.
  Page* Make(const char* pageClass) const { return m_factory != nullptr ? m_factory(pageClass) : nullptr; }

 private:
  Factory m_factory = nullptr;
};

}  // namespace torvik_10102006
