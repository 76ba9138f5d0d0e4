// The shared test folder helpers, under the names these tests use.
#pragma once

#include "support/temp_folder.h"

namespace engine::testing {

class TempFolder : public dd_testing::TempFolder {
 public:
  TempFolder() : dd_testing::TempFolder("dd-l10n") {}
};

using dd_testing::ReadFile;
using dd_testing::WriteFile;

}  // namespace engine::testing
