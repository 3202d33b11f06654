// The plot area on the page: a retained RGB image the canvas shows, one-pixel unantialiased lines drawn into it as the
// desktop's raster engine draws them, and the strokes kept for the SVG figure. Every point, line and text comes from
// the engine's view library through the binding; this file only puts pixels where it is told.
var BACKGROUND = [255, 255, 192];
var RED = [255, 0, 0];
var BUTTON_TEXT = [0, 0, 0];

// The retained drawing: an RGB image the canvas shows, and the strokes kept for the SVG figure.
// `width` and `height`, where given, size a canvas of its own (the zoomed view's, off the page).
function Drawing(canvas, width, height) {
  if (width) {
    canvas.width = width;
    canvas.height = height;
  }
  this.canvas = canvas;
  this.width = canvas.width;
  this.height = canvas.height;
  this.geometry = { width: this.width, height: this.height };
  this.context = canvas.getContext("2d");
  this.clear();
}
Drawing.prototype.clear = function () {
  this.image = this.context.createImageData(this.width, this.height);
  var d = this.image.data;
  for (var p = 0; p < d.length; p += 4) {
    d[p] = BACKGROUND[0]; d[p + 1] = BACKGROUND[1]; d[p + 2] = BACKGROUND[2]; d[p + 3] = 255;
  }
  this.strokes = [];
  this.show();
};
Drawing.prototype.show = function () { this.context.putImageData(this.image, 0, 0); };
Drawing.prototype.plot = function (x, y, color) {
  if (x < 0 || y < 0 || x >= this.width || y >= this.height) return;
  var p = (y * this.width + x) * 4, d = this.image.data;
  d[p] = color[0]; d[p + 1] = color[1]; d[p + 2] = color[2];
};

// One cosmetic line in 26.6 fixed point, a pixel per row or column, as the desktop's raster engine draws it;
// `capBegin` and `capEnd` stretch it by half a pixel where a polyline starts and ends.
Drawing.prototype.line = function (ax, ay, bx, by, color, capBegin, capEnd) {
  var x1 = Math.trunc(ax * 64), y1 = Math.trunc(ay * 64), x2 = Math.trunc(bx * 64), y2 = Math.trunc(by * 64);
  var dx = Math.abs(x2 - x1), dy = Math.abs(y2 - y1);
  var t, inc, pos, s, e;
  if (dx < dy) {
    if (y1 > y2) {
      t = y1; y1 = y2; y2 = t; t = x1; x1 = x2; x2 = t; t = capBegin; capBegin = capEnd; capEnd = t;
    }
    inc = Math.trunc((x2 - x1) * 65536 / (y2 - y1));
    pos = x1 * 1024;
    if (capBegin) { y1 -= 32; pos -= Math.floor(inc / 2); }
    if (capEnd) y2 += 32;
    s = (y1 + 32) >> 6;
    e = (y2 + 32) >> 6;
    if (s < e) {
      pos += Math.floor((((((y1 + 32) & -64) + 32) - y1) * inc) / 64);
      for (var y = s; y < e; ++y) {
        this.plot(Math.floor(pos / 65536), y, color);
        pos += inc;
      }
    }
  } else {
    if (dx === 0) return;
    if (x1 > x2) {
      t = y1; y1 = y2; y2 = t; t = x1; x1 = x2; x2 = t; t = capBegin; capBegin = capEnd; capEnd = t;
    }
    inc = Math.trunc((y2 - y1) * 65536 / (x2 - x1));
    pos = y1 * 1024;
    if (capBegin) { x1 -= 32; pos -= Math.floor(inc / 2); }
    if (capEnd) x2 += 32;
    s = (x1 + 32) >> 6;
    e = (x2 + 32) >> 6;
    if (s < e) {
      pos += Math.floor((((((x1 + 32) & -64) + 32) - x1) * inc) / 64);
      for (var x = s; x < e; ++x) {
        this.plot(x, Math.floor(pos / 65536), color);
        pos += inc;
      }
    }
  }
};
// A polyline given as x0, y0, x1, y1, ... in pixels.
Drawing.prototype.polyline = function (points, color) {
  var count = points.length / 2;
  for (var k = 1; k < count; ++k)
    this.line(points[2 * k - 2], points[2 * k - 1], points[2 * k], points[2 * k + 1], color, k === 1, k === count - 1);
};

// The frame: its lines in pixels, [x1, y1, x2, y2, zeroAxis] each, the ticks in the button-text colour and the zero
// axis red.
Drawing.prototype.drawFrame = function (lines) {
  var self = this;
  lines.forEach(function (l) { self.line(l[0], l[1], l[2], l[3], l[4] ? RED : BUTTON_TEXT, true, true); });
  this.strokes.push({ frame: lines });
  this.show();
};
Drawing.prototype.drawSlot = function (points) { this.drawSlots([points]); };
// Several slots drawn, then shown once.
Drawing.prototype.drawSlots = function (lines) {
  var self = this;
  lines.forEach(function (points) {
    self.polyline(points, RED);
    self.strokes.push({ points: points });
  });
  this.show();
};

function color(c) { return "rgb(" + c[0] + "," + c[1] + "," + c[2] + ")"; }

// The drawing as SVG elements, each line through the centres of the pixels it fills.
Drawing.prototype.svgStrokes = function (left, top) {
  var out = [];
  var at = function (x, y) { return (x + left + 0.5).toFixed(3) + "," + (y + top + 0.5).toFixed(3); };
  this.strokes.forEach(function (stroke) {
    if (stroke.frame) {
      stroke.frame.forEach(function (l) {
        out.push('<polyline fill="none" stroke="' + color(l[4] ? RED : BUTTON_TEXT) + '" stroke-width="1" points="' +
          at(l[0], l[1]) + " " + at(l[2], l[3]) + '"/>');
      });
    } else if (stroke.points.length > 0) {
      var p = stroke.points, list = [];
      for (var k = 0; k + 1 < p.length; k += 2) list.push(at(p[k], p[k + 1]));
      out.push('<polyline fill="none" stroke="' + color(RED) + '" stroke-width="1" points="' + list.join(" ") + '"/>');
    }
  });
  return out.join("\n");
};

// What the drawing shows last: the graph that drew a slot last and the peak of each of its slots.
function DrawnGraph(description) {
  this.description = description; // { caption, parameters: {E, R, C, L, f, N, NP, dt}, transient }
  this.slotPeaks = [];
}

export { BACKGROUND, RED, Drawing, DrawnGraph };
