#pragma once
// The program's look: one style sheet (":/skin/kemo.qss") applied to the whole
// application at start, so that every window, including ones added later, has the same
// buttons, edits, lists and title band without style sheets of its own.

namespace kemo {

// Applies the style sheet to the running QApplication; false when it is missing.
bool apply_program_style();

}  // namespace kemo
