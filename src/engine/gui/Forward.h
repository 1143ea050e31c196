#pragma once

// The engine's windows by name alone, for headers that only point at them.
namespace tabulo::engine::gui {
class BrowseWindow;
class RecordFormWindow;
} // namespace tabulo::engine::gui
