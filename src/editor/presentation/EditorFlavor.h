#pragma once

namespace ostrel {

// Which program shows the editor: the application's window, or a plug-in inside a DAW, whose
// editor carries its own history controls and command menu in place of a menu bar.
enum class EditorFlavor { application, plugin };

} // namespace ostrel
