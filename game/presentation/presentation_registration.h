// Template names and fields of the screen and object effects.
#pragma once

namespace dapple {

void RegisterPresentationComponents();

}  // namespace dapple
