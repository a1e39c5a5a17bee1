// The add-in's own settings key: a key of the user's settings below the product key
// "Software\Brano\Torvik SolidWorks", opened (or created) by the name of its sub-key.
#pragma once

#include "shared/utility/regkey.h"

#include <string>

namespace torvik_10102006 {

/// A `CKey` below the product key of the current user. Constructed closed; the destructor
/// closes it. Reads and writes are `CKey`'s (string values, binary values of 4 or 8 bytes).
class CTvkRegistryKey : public CKey {
 public:
  /// The product key under the current user.
  static const wchar_t* const kProductKey;

  CTvkRegistryKey() = default;

  using CKey::Open;
  /// Opens "<product key>\<subKey>"; when it does not exist and `create` is true it is
  /// created. True when a key is open; with `create` false nothing is ever written.
  bool Open(const std::wstring& subKey, bool create);
};

}  // namespace torvik_10102006
