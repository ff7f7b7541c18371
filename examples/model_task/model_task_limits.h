// How long example_model_task gives the programs it starts.
#pragma once
#include <chrono>

namespace modeltask {

// Whatever is still running this long after the start is ended.
constexpr std::chrono::seconds kRunLimit{60};
// Once the task server has ended, the models have this long to follow it.
constexpr std::chrono::seconds kAfterServer{5};

}  // namespace modeltask
