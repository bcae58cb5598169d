/*
 * Asks the StepInput first; its false is final and never falls back to services.keyDown.
 */
#include "step_input.h"

namespace bulwark {

bool missionKeyDown(const GameServices& services, int32_t virtualKey) {
    if (services.stepInput) return services.stepInput->keyDown(virtualKey);
    return services.keyDown && services.keyDown(virtualKey);
}

}  // namespace bulwark
