// The plot area: plot units onto pixels, the frame, the slots' polylines (one run of samples per pixel column where
// there are more samples than columns), one-pixel unantialiased lines into a retained image, and the read-out.
var FULL = 100;           // plot units across and up
var ZERO_AXIS = 50;       // the height of zero current
var PEAK_HEIGHT = 40;     // units from the axis to the peak a slot is scaled by
var VERTICAL_TICK_STEP = 5;
var TIME_TICK_STEP = 25;
var BACKGROUND = [255, 255, 192];
var RED = [255, 0, 0];
var BUTTON_TEXT = [0, 0, 0];
var f32 = Math.fround;

function userToPixel(x, y, geometry) {
  return [x * (geometry.width - 1) / FULL, (FULL - y) * (geometry.height - 1) / FULL];
}

function pixelToUser(px, py, geometry) {
  return [px * FULL / Math.max(1, geometry.width - 1), FULL - py * FULL / Math.max(1, geometry.height - 1)];
}

// What plot units stand for in one graph: NP periods of N samples at f.
function Scale(N, NP, f) {
  this.N = N;
  this.NP = NP;
  this.f = f;
}
Scale.prototype.sampleX = function (k, j) {
  var width = FULL / this.NP;
  return width * (k - 1) + (width * j) / this.N;
};
Scale.prototype.microseconds = function (x) {
  return x / FULL * this.NP * 1e6 / this.f;
};
Scale.prototype.slotAt = function (x) {
  var slot = Math.floor(x / FULL * this.NP);
  if (!(slot > 0)) return 0;
  return Math.min(slot, Math.max(0, this.NP - 1));
};

function currentToY(i, peak) { return (i * PEAK_HEIGHT) / peak + ZERO_AXIS; }
function yToCurrent(y, peak) { return (y - ZERO_AXIS) * peak / PEAK_HEIGHT; }

var FLOAT_MAX = 3.4028234663852886e38;

// One slot's mapping of samples to points, in the order of operations the trace is defined by.
function Slot(iserie, scale, k, peak, geometry) {
  this.iserie = iserie;
  this.scale = scale;
  this.k = k;
  this.peak = peak;
  this.geometry = geometry;
}
Slot.prototype.x = function (j) { return f32(this.scale.sampleX(this.k, j)); };
Slot.prototype.y = function (j) {
  if (this.peak === 0) return f32(ZERO_AXIS);
  var y = currentToY(this.iserie[j], this.peak);
  if (!(Math.abs(y) <= FLOAT_MAX)) {
    var error = new Error("Overflow nel disegno del periodo " + this.k + ": la corrente del campione " + j +
      " supera l'intervallo delle coordinate del disegno una volta scalata.");
    error.fault = true;
    throw error;
  }
  return f32(y);
};
Slot.prototype.pixel = function (j) { return userToPixel(this.x(j), this.y(j), this.geometry); };
Slot.prototype.column = function (j) { return Math.floor(userToPixel(this.x(j), 0, this.geometry)[0]); };

// The first indices of the lowest and the highest of v[from..to].
function scanExtremes(v, from, to, offset) {
  var low = from, high = from, lo = v[from - offset], hi = lo;
  for (var j = from + 1; j <= to; ++j) {
    var value = v[j - offset];
    if (value < lo) { lo = value; low = j; }
    if (value > hi) { hi = value; high = j; }
  }
  return [low, high];
}

// Blocks of precomputed extremes, so that a run of many samples is found without scanning all of them.
var BLOCK = 256;
function BlockExtremes(values) {
  this.values = values;
  this.blocks = [];
  for (var from = 0; from < values.length; from += BLOCK)
    this.blocks.push(scanExtremes(values, from, Math.min(values.length, from + BLOCK) - 1, 0));
}
BlockExtremes.prototype.combine = function (a, b) {
  var v = this.values;
  return [v[b[0]] < v[a[0]] ? b[0] : a[0], v[b[1]] > v[a[1]] ? b[1] : a[1]];
};
BlockExtremes.prototype.query = function (from, to) {
  var firstWhole = Math.ceil(from / BLOCK), lastWhole = Math.floor((to + 1) / BLOCK) - 1;
  if (lastWhole < firstWhole) return scanExtremes(this.values, from, to, 0);
  var r = null;
  if (from < firstWhole * BLOCK) r = scanExtremes(this.values, from, firstWhole * BLOCK - 1, 0);
  for (var b = firstWhole; b <= lastWhole; ++b) r = r ? this.combine(r, this.blocks[b]) : this.blocks[b];
  if ((lastWhole + 1) * BLOCK <= to) r = this.combine(r, scanExtremes(this.values, (lastWhole + 1) * BLOCK, to, 0));
  return r;
};

// Appends one run of samples per pixel column: its first, lowest, highest and last sample, none repeated.
function appendColumnRuns(points, first, last, column, extremes, pixel) {
  for (var start = first; start <= last;) {
    var here = column(start);
    var end = start, beyond = last + 1;
    while (beyond - end > 1) {
      var middle = end + Math.floor((beyond - end) / 2);
      if (column(middle) <= here) end = middle; else beyond = middle;
    }
    var lh = extremes(start, end);
    var picks = [start, Math.min(lh[0], lh[1]), Math.max(lh[0], lh[1]), end];
    var previous = -1;
    for (var p = 0; p < 4; ++p)
      if (picks[p] !== previous) {
        points.push(pixel(picks[p]));
        previous = picks[p];
      }
    start = end + 1;
  }
}

function drawable(iserie, scale) {
  return scale.N >= 1 && scale.NP >= 1 && iserie.length >= scale.N + 2;
}

// The points of slot k, in pixels.
function slotPolyline(iserie, scale, k, peak, geometry, reduce) {
  var points = [];
  if (!drawable(iserie, scale)) return points;
  var slot = new Slot(iserie, scale, k, peak, geometry);
  var last = scale.N + 1;
  var columns = slot.column(last) - slot.column(1) + 1;
  if (!reduce || last <= 2 * columns) {
    for (var j = 1; j <= last; ++j) points.push(slot.pixel(j));
    return points;
  }
  var blocks = new BlockExtremes(iserie);
  appendColumnRuns(points, 1, last, function (j) { return slot.column(j); },
    function (from, to) { return blocks.query(from, to); },
    function (j) { return slot.pixel(j); });
  return points;
}

// The steady state's slots: one polyline per slot, or one run over all of them where samples outnumber columns.
function steadyStatePolylines(iserie, scale, peak, geometry) {
  if (!drawable(iserie, scale)) return [];
  var perSlot = scale.N + 1;
  var total = perSlot * scale.NP;
  var slots = {};
  var slotOf = function (v) {
    var k = Math.floor(v / perSlot) + 1;
    return slots[k] || (slots[k] = new Slot(iserie, scale, k, peak, geometry));
  };
  var sampleOf = function (v) { return v % perSlot + 1; };
  var column = function (v) { return slotOf(v).column(sampleOf(v)); };
  var pixel = function (v) { return slotOf(v).pixel(sampleOf(v)); };
  var columns = column(total - 1) - column(0) + 1;
  if (total <= 2 * columns) {
    var lines = [];
    for (var k = 1; k <= scale.NP; ++k) lines.push(slotPolyline(iserie, scale, k, peak, geometry, false));
    return lines;
  }
  var period = new BlockExtremes(iserie.subarray(1, 1 + perSlot));
  var whole = period.query(0, perSlot - 1);
  var valueOf = function (v) { return period.values[v % perSlot]; };
  var combine = function (a, b) {
    return [valueOf(b[0]) < valueOf(a[0]) ? b[0] : a[0], valueOf(b[1]) > valueOf(a[1]) ? b[1] : a[1]];
  };
  var shift = function (r, by) { return [r[0] + by, r[1] + by]; };
  var extremes = function (from, to) {
    var first = Math.floor(from / perSlot), lastSlot = Math.floor(to / perSlot);
    if (first === lastSlot) return shift(period.query(from - first * perSlot, to - first * perSlot), first * perSlot);
    var r = shift(period.query(from - first * perSlot, perSlot - 1), first * perSlot);
    if (lastSlot > first + 1) r = combine(r, shift(whole, (first + 1) * perSlot));
    return combine(r, shift(period.query(0, to - lastSlot * perSlot), lastSlot * perSlot));
  };
  var points = [];
  appendColumnRuns(points, 0, total - 1, column, extremes, pixel);
  return [points];
}

// The retained drawing: an RGB image the canvas shows, and the strokes kept for the SVG figure.
function Drawing(canvas) {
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
Drawing.prototype.polyline = function (points, color) {
  for (var k = 1; k < points.length; ++k)
    this.line(points[k - 1][0], points[k - 1][1], points[k][0], points[k][1], color, k === 1, k === points.length - 1);
};
Drawing.prototype.userLine = function (x1, y1, x2, y2, color) {
  var a = userToPixel(x1, y1, this.geometry), b = userToPixel(x2, y2, this.geometry);
  this.line(a[0], a[1], b[0], b[1], color, true, true);
};

// Ticks down the left edge and along the bottom in the button-text colour, then the red zero axis.
function frameLines(drawing) {
  var lines = [];
  for (var y = f32(FULL); y >= 1; y = f32(y - VERTICAL_TICK_STEP)) lines.push([0, y, f32(0.2), y, BUTTON_TEXT]);
  for (var x = 0; x <= FULL; x = f32(x + TIME_TICK_STEP)) lines.push([x, 0, x, f32(0.5), BUTTON_TEXT]);
  lines.push([0, ZERO_AXIS, FULL, ZERO_AXIS, RED]);
  return lines;
}
Drawing.prototype.drawFrame = function () {
  var self = this;
  var lines = frameLines(this);
  lines.forEach(function (l) { self.userLine(l[0], l[1], l[2], l[3], l[4]); });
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
  var geometry = this.geometry;
  var out = [];
  var at = function (p) { return (p[0] + left + 0.5).toFixed(3) + "," + (p[1] + top + 0.5).toFixed(3); };
  this.strokes.forEach(function (stroke) {
    if (stroke.frame) {
      stroke.frame.forEach(function (l) {
        var a = userToPixel(l[0], l[1], geometry), b = userToPixel(l[2], l[3], geometry);
        out.push('<polyline fill="none" stroke="' + color(l[4]) + '" stroke-width="1" points="' + at(a) + " " + at(b) + '"/>');
      });
    } else if (stroke.points.length > 0) {
      out.push('<polyline fill="none" stroke="' + color(RED) + '" stroke-width="1" points="' +
        stroke.points.map(at).join(" ") + '"/>');
    }
  });
  return out.join("\n");
};

// What the drawing shows last: the graph that drew a slot last and the peak of each of its slots.
function DrawnGraph(description) {
  this.description = description; // { caption, parameters: {E, R, C, L, f, N, NP, dt}, transient }
  this.slotPeaks = [];
}
DrawnGraph.prototype.scale = function () {
  var p = this.description.parameters;
  return new Scale(p.N, p.NP, p.f);
};
DrawnGraph.prototype.peakAt = function (x) {
  if (this.slotPeaks.length === 0) return null;
  var slot = this.scale().slotAt(x);
  return this.slotPeaks[Math.min(slot, this.slotPeaks.length - 1)];
};

// The read-out for the point (x, y) in plot units, single precision, or "" where it is out of range.
DrawnGraph.prototype.readoutText = function (x, y, format) {
  var peak = this.peakAt(x);
  if (peak === null) return "";
  var t = this.scale().microseconds(x);
  var i = yToCurrent(y, peak);
  if (!isFinite(t) || !isFinite(i)) return "";
  return "t= " + format(t, 0) + "usec" + " ; " + "iserie(t) = " + format(i, 0) + "A";
};

// The read-out in words, for speech: below one ampere in whole milliamperes, which say all the text keeps.
function spokenReadout(shown) {
  var m = /^t= (-?[0-9]+\.[0-9]+)usec ; iserie\(t\) = (-?[0-9]+\.[0-9]+)A$/.exec(shown);
  if (!m) return shown;
  var current = parseFloat(m[2]);
  var milli = current * 1000;
  var spoken = Math.abs(current) < 1 ? String(Math.sign(milli) * Math.round(Math.abs(milli))) + " milliampere" : m[2] + " ampere";
  return "t = " + m[1] + " microsecondi; iserie(t) = " + spoken;
}

export {
FULL, ZERO_AXIS, PEAK_HEIGHT, VERTICAL_TICK_STEP, TIME_TICK_STEP, BACKGROUND, RED,
userToPixel, pixelToUser, Scale, currentToY, yToCurrent, slotPolyline, spokenReadout, steadyStatePolylines,
Drawing, DrawnGraph
};
