#pragma once

// Keeps a window that opens inside the free area of its screen, wherever the window system placed it.

class QWidget;

namespace rlc {

/// Moves `window`, each time it is shown, inside its screen's free area (the screen less its panels) when its frame
/// stands partly outside it; a window larger than that area is put at its top left corner.
void KeepInsideScreen(QWidget& window);

/// Moves the top-level `window` inside its screen's free area now, where its frame stands partly outside it (after it
/// has grown, say); a window larger than that area is put at its top left corner.
void MoveInsideScreen(QWidget& window);

} // namespace rlc
