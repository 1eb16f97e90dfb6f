/*
 * Keeps a map from a context handle to its parent and its window. The constructor chains the panel
 * to the frame and the frame to the editor, and an unknown context answers 0.
 */
#include "testhost/window_contexts.h"

namespace testhost {

WindowContexts::WindowContexts() {
  set(kPanel, kFrame, 0);
  set(kFrame, kEditor, 0);
  set(kEditor, 0, kEditorWindow);
}

void WindowContexts::set(intptr_t context, intptr_t parent, intptr_t window) {
  nodes_[context] = {parent, window};
}

intptr_t WindowContexts::parentOf(intptr_t context) const {
  auto found = nodes_.find(context);
  return found == nodes_.end() ? 0 : found->second.parent;
}

intptr_t WindowContexts::windowOf(intptr_t context) const {
  auto found = nodes_.find(context);
  return found == nodes_.end() ? 0 : found->second.window;
}

}  // namespace testhost
