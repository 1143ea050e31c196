#pragma once

// The window host's services by name alone, for headers that only point at them.
namespace tabulo::host::gui {
struct FrameContext;
class WindowOpeners;
} // namespace tabulo::host::gui
