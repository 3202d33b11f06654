#pragma once

// What the automatic update needs of the window a graph is drawn in, so that it never knows the window itself.

namespace rlc {

class GraphDrawing;

/// A window that shows the graph commands' drawing.
class GraphTarget {
public:
    virtual ~GraphTarget() = default;

    /// Returns the graphs drawn into the window's plot area and the model of what it shows.
    virtual GraphDrawing& drawing() const = 0;

    /// Clears the plot area to its empty frame, as a new graph's first slot finds it.
    virtual void ClearToFrame() = 0;
};

} // namespace rlc
