#pragma once
// Wires the host's callback receiver to the windows that show its rewards.
namespace scenes {
void wireNativeHooks();
}  // namespace scenes
