// The second phase of a run: the child started from its plan, running its own image.
#pragma once

#include <variant>

#include "tools/process/child.h"
#include "tools/process/plan.h"

namespace process {

// The child once its exec has succeeded, with this process's copies of its descriptors
// closed; or the step that failed, the child then reaped already.
std::variant<Child, StartError> Spawn(Plan& plan);

}  // namespace process
