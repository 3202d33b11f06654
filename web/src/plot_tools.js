// The plot window's tools on the page: the traces vC, vL and e(t), "Soluzione esatta", "Scala comune", "Assi
// numerati" and the vertical zoom, as toggles in a "Visualizza" group, and the figure laid out as the desktop's. The
// lines, the legend, the numbers, the description's sentences and the figure's layout come from the engine; this file
// puts them in pixels, in SVG and in the page.
import * as RlcPlot from "./plot.js";

var FONT = "bold 11px 'Liberation Sans', 'DejaVu Sans', Arial, sans-serif";
var FONT_FAMILY = "Liberation Sans, DejaVu Sans, Arial, sans-serif";
var BOX_FILL = "rgba(255,255,255,0.9)";
var ZOOMED_TICK = 5, LABEL_GAP = 3, BOX_PADDING = 4, BOX_INSET = 6, SWATCH = 18;
var DASH = 4; // pixels on, then off, of the exact solution's dashes

function rgb(c) { return "rgb(" + c[0] + "," + c[1] + "," + c[2] + ")"; }
function escapeXml(s) {
  return String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

// The font's measures as the figure's layout takes them: advances from the canvas; ascent and descent from the font's
// own table (Liberation Sans and Arial share it: 1854 and 434 of 2048 units), for the canvas gives them only rounded to
// whole pixels, in 64ths of a pixel as the desktop's font engine keeps them; lines a whole number of pixels apart, as
// the desktop's text layout places them.
var FONT_PIXELS = 11, ASCENDER = 1854 / 2048, DESCENDER = 434 / 2048;
// The heading's title: the figure's font half as large again, 16.5 pixels, which the desktop's font engine, hinting
// at whole pixel sizes, measures and draws at 17.
var TITLE_PIXELS = 17, TITLE_FONT = "bold 17px 'Liberation Sans', 'DejaVu Sans', Arial, sans-serif";
function pageMetrics(pixels, font) {
  pixels = pixels || FONT_PIXELS;
  var g = document.createElement("canvas").getContext("2d");
  g.font = font || FONT;
  var sixtyFourths = function (v) { return Math.round(v * 64) / 64; };
  var height = sixtyFourths(ASCENDER * pixels) + sixtyFourths(DESCENDER * pixels);
  return { advance: function (text) { return g.measureText(text).width; }, height: height, lineSpacing: Math.ceil(height) };
}

// A polyline drawn into `drawing` in `colour`, every other DASH pixels left out for a dashed one.
function drawPolyline(drawing, points, colour, dashed) {
  if (!dashed) return drawing.polyline(points, colour);
  var count = 0, plot = drawing.plot;
  drawing.plot = function (x, y, c) {
    if (Math.floor(count++ / DASH) % 2 === 0) plot.call(drawing, x, y, c);
  };
  try {
    // Each polyline's dashes start again, as the desktop's pen starts its pattern again.
    drawing.polyline(points, colour);
  } finally {
    drawing.plot = plot;
  }
}

/// The tools of the plot on the page. `page` gives { engine, drawing, drawn(), view(), viewGeometry(), redraw(),
/// cursors(), plotTools(geometry, options) }.
export function PlotTools(page) {
  this.page = page;
  this.options = { traces: { vC: false, vL: false, e: false }, exact: false, commonScale: false, numbered: false };
  this.result = null; // the engine's lines and texts for the view shown
  this.image = null;  // the drawing with the tools' lines, or null where it is the retained one as it is
  this.strokes = [];  // the tools' lines for the SVG figure: { colour, dashed, points }
  this.asked = 0;
}

PlotTools.prototype.active = function () {
  var o = this.options;
  return o.traces.vC || o.traces.vL || o.traces.e || o.exact || o.commonScale || o.numbered;
};

PlotTools.prototype.set = function (name, on) {
  if (name === "vC" || name === "vL" || name === "e") this.options.traces[name] = on;
  else this.options[name] = on;
  return this.update();
};

/// Forgets the lines of the graph drawn before.
PlotTools.prototype.reset = function () {
  this.result = null;
  this.image = null;
  this.strokes = [];
  ++this.asked;
};

/// Asks the engine that drew the graph for the tools' lines of the view shown, and draws them.
PlotTools.prototype.update = function () {
  var self = this, page = this.page, drawn = page.drawn();
  var asked = ++this.asked;
  if (!drawn || drawn.slotPeaks.length === 0 || (!this.active() && !page.view())) {
    this.result = null;
    this.image = null;
    this.strokes = [];
    page.redraw();
    return Promise.resolve(null);
  }
  var geometry = page.viewGeometry();
  return page.plotTools(geometry, this.options).then(function (r) {
    if (asked !== self.asked) return null;
    self.result = r;
    self.compose(geometry, r);
    page.redraw();
    return r;
  });
};

// The drawing with the tools' lines: over the retained drawing, or, for a view drawn whole, on a fresh one.
PlotTools.prototype.compose = function (geometry, r) {
  var page = this.page, base = page.drawing, engine = page.engine();
  if (!r.replaces && r.traces.length === 0) {
    this.image = null;
    this.strokes = [];
    return;
  }
  var d = new RlcPlot.Drawing(document.createElement("canvas"), base.width, base.height);
  if (r.replaces) {
    var whole = !page.view();
    var frame = engine.frameLines().filter(function (l) { return whole || l[4]; }).map(function (l) {
      var a = engine.userToPixel(l[0], l[1], geometry), b = engine.userToPixel(l[2], l[3], geometry);
      return l[4] ? [0, a[1], base.width - 1, b[1], true] : [a[0], a[1], b[0], b[1], false];
    });
    d.drawFrame(frame);
  } else {
    d.image.data.set(base.image.data);
  }
  var strokes = [];
  r.traces.forEach(function (t) {
    t.lines.forEach(function (points) {
      drawPolyline(d, points, t.colour, t.dashed);
      strokes.push({ colour: t.colour, dashed: t.dashed, points: points });
    });
  });
  this.replaces = r.replaces;
  this.frame = r.replaces ? d.strokes.filter(function (s) { return s.frame; }) : [];
  this.strokes = strokes;
  this.image = d.image;
};

/// Shows over the plot what the window paints over its drawing, the numbers beside the ticks and the legend, as text
/// of the page in `layer` (an element over the canvas), so that it reads at 12 CSS pixels however wide the plot is
/// shown; the ticks of the numbers go into the canvas `g`.
PlotTools.prototype.showOver = function (layer, g, width, height) {
  var r = this.result;
  layer.textContent = "";
  if (!r) return;
  var bottom = height - 1;
  g.save();
  g.strokeStyle = "#000";
  g.lineWidth = 1;
  r.numbers.forEach(function (n) {
    g.beginPath();
    if (n.vertical) { g.moveTo(0, n.at + 0.5); g.lineTo(ZOOMED_TICK, n.at + 0.5); }
    else { g.moveTo(n.at + 0.5, bottom); g.lineTo(n.at + 0.5, bottom - ZOOMED_TICK); }
    g.stroke();
    var label = document.createElement("span");
    label.className = n.vertical ? "axis-number vertical" : "axis-number";
    label.textContent = n.text;
    if (n.vertical) label.style.top = (100 * n.at / height) + "%";
    layer.appendChild(label);
    if (!n.vertical) {
      // Centred under its tick, but never past either edge, as the window writes it.
      var shown = layer.clientWidth, w = label.offsetWidth, x = n.at * shown / width;
      label.style.left = Math.max(LABEL_GAP, Math.min(x - w / 2, shown - w - LABEL_GAP)) + "px";
    }
  });
  g.restore();
  if (r.legend.length === 0) return;
  var box = document.createElement("div");
  box.className = "view-legend";
  r.legend.forEach(function (l) {
    var line = document.createElement("div");
    if (l.colour) {
      var swatch = document.createElement("span");
      swatch.className = "swatch";
      swatch.style.borderColor = rgb(l.colour);
      line.appendChild(swatch);
    }
    line.appendChild(document.createTextNode(l.text));
    box.appendChild(line);
  });
  layer.appendChild(box);
};

function paintLegend(g, lines, width) {
  if (!lines || lines.length === 0) return;
  var lineHeight = 13, ascent = 10;
  var widest = 0;
  lines.forEach(function (l) { widest = Math.max(widest, g.measureText(l.text).width + (l.colour ? SWATCH + LABEL_GAP : 0)); });
  var boxWidth = widest + 2 * BOX_PADDING, boxHeight = lines.length * lineHeight + 2 * BOX_PADDING;
  var left = width - BOX_INSET - boxWidth, top = BOX_INSET;
  g.fillStyle = BOX_FILL;
  g.fillRect(left, top, boxWidth, boxHeight);
  g.strokeStyle = "#000";
  g.lineWidth = 1;
  g.strokeRect(Math.round(left) + 0.5, top + 0.5, Math.round(boxWidth), boxHeight);
  var y = top + BOX_PADDING;
  lines.forEach(function (l) {
    var x = left + BOX_PADDING;
    if (l.colour) {
      g.strokeStyle = rgb(l.colour);
      g.lineWidth = 2;
      g.beginPath();
      g.moveTo(x, y + lineHeight / 2);
      g.lineTo(x + SWATCH, y + lineHeight / 2);
      g.stroke();
      x += SWATCH + LABEL_GAP;
    }
    g.fillStyle = "#000";
    g.fillText(l.text, x, y + ascent);
    y += lineHeight;
  });
}

/// Returns what the plot's description adds for the view shown, in the desktop's words.
PlotTools.prototype.notes = function () {
  var page = this.page, cursors = page.cursors();
  var drawn = page.drawn();
  return page.engine().viewNotes({
    traces: this.options.traces,
    commonScaleDrawn: !!(this.options.commonScale && drawn && drawn.description.transient && !page.view()),
    zoomed: !!page.view(),
    cursorA: !!cursors.A,
    cursorB: !!cursors.B
  });
};

// What the figure is laid out from: the drawing's size, the graph, and the view's numbers and legend lines.
PlotTools.prototype.figureInput = function (legendLines) {
  var page = this.page, drawing = page.drawing, drawn = page.drawn(), r = this.result;
  var input = {
    plotWidth: drawing.width, plotHeight: drawing.height,
    description: drawn ? drawn.description : {}, slotPeaks: drawn ? drawn.slotPeaks : [],
    exact: this.options.exact && !!drawn, commonPeak: r && r.commonPeak !== undefined ? r.commonPeak : null,
    legendLines: (r ? r.figureLines : []).concat(legendLines || [])
  };
  if (r && r.numbers.length > 0) {
    // The view's numbers where the whole view's layout puts them: their pixels in plot units of the whole plot.
    var engine = page.engine(), whole = drawing.geometry;
    input.timeMarks = [];
    input.currentMarks = [];
    r.numbers.forEach(function (n) {
      var user = n.vertical ? engine.pixelToUser(0, n.at, whole) : engine.pixelToUser(n.at, 0, whole);
      if (n.vertical) input.currentMarks.push({ units: user[1], text: n.text });
      else input.timeMarks.push({ units: user[0], text: n.text });
    });
    input.timeStep = r.timeStep;
    input.currentStep = r.currentStep;
  }
  return input;
};

/// Returns the figure's layout, the desktop's, with the page's font measures.
PlotTools.prototype.figureLayout = function (legendLines) {
  return this.page.engine().figureLayout(this.figureInput(legendLines), pageMetrics());
};

/// Returns the open study's heading across a figure `width` wide: { height, lines: [{ text, top, title }] }.
PlotTools.prototype.heading = function (width) {
  var h = this.page.heading(), empty = { height: 0, lines: [], title: "", notes: "" };
  if (!h || (h.title === "" && h.notes === "")) return empty;
  var titleMetrics = pageMetrics(TITLE_PIXELS, TITLE_FONT), notesMetrics = pageMetrics();
  var laid = this.page.engine().figureHeading(h.title, h.notes, width, titleMetrics, notesMetrics);
  var lines = [];
  if (h.title !== "") wrapText(h.title, laid.title, titleMetrics).forEach(function (l) { l.title = true; lines.push(l); });
  if (h.notes !== "") wrapText(h.notes, laid.notes, notesMetrics).forEach(function (l) { lines.push(l); });
  return { height: laid.height, lines: lines, left: laid.title.width > 0 ? laid.title.left : laid.notes.left,
    title: h.title, notes: h.notes };
};

/// The image the plot shows: the tools' drawing, or null for the retained one.
PlotTools.prototype.shownImage = function () { return this.image; };

/// Returns the figure as a canvas: white paper, the drawing with its overlays, the frame, the numbers, the legend.
PlotTools.prototype.figureCanvas = function (shownImage, paintOverlays, legendLines) {
  var layout = this.figureLayout(legendLines);
  var c = document.createElement("canvas");
  c.width = layout.width;
  c.height = layout.height;
  var g = c.getContext("2d");
  g.fillStyle = "#fff";
  g.fillRect(0, 0, c.width, c.height);
  var p = layout.plot;
  g.putImageData(shownImage, p.left, p.top);
  g.save();
  g.translate(p.left, p.top);
  g.beginPath();
  g.rect(0, 0, p.width, p.height);
  g.clip();
  if (paintOverlays) paintOverlays(g);
  if (this.result) paintLegend(setFont(g), this.result.legend, p.width);
  g.restore();
  g.strokeStyle = "#000";
  g.lineWidth = 1;
  g.strokeRect(p.left - 0.5, p.top - 0.5, p.width + 1, p.height + 1);
  layout.outerTicks.forEach(function (t) {
    g.beginPath();
    g.moveTo(t[0], t[1]);
    g.lineTo(t[2], t[3]);
    g.stroke();
  });
  setFont(g);
  g.fillStyle = "#000";
  g.textAlign = "center";
  g.textBaseline = "middle";
  layout.marks.forEach(function (m) { g.fillText(m.text, m.box.left + m.box.width / 2, m.box.top + m.box.height / 2); });
  g.textAlign = "left";
  g.textBaseline = "top";
  wrapped(layout).forEach(function (line) { g.fillText(line.text, layout.legendBox.left, line.top); });
  var heading = this.heading(layout.width);
  if (heading.height === 0) return c;
  // The study's title and notes over the figure, on the same white.
  var headed = document.createElement("canvas");
  headed.width = c.width;
  headed.height = c.height + heading.height;
  var h = headed.getContext("2d");
  h.fillStyle = "#fff";
  h.fillRect(0, 0, headed.width, headed.height);
  h.fillStyle = "#000";
  h.textBaseline = "top";
  heading.lines.forEach(function (line) {
    h.font = line.title ? TITLE_FONT : FONT;
    h.fillText(line.text, heading.left, line.top);
  });
  h.drawImage(c, 0, heading.height);
  return headed;
};

function setFont(g) {
  g.font = FONT;
  return g;
}

// The legend's lines as the layout wrapped them, each with its top: the same breaks as the layout's measures.
function wrapped(layout) { return wrapText(layout.legend, layout.legendBox, pageMetrics()); }

// The lines of `whole` broken between words where they pass `box`'s width in `m`, each with its top.
function wrapText(whole, box, m) {
  var out = [], top = box.top;
  whole.split("\n").forEach(function (text) {
    var words = text.split(" "), line = "";
    words.forEach(function (word) {
      var longer = line ? line + " " + word : word;
      if (line && m.advance(longer) > box.width) {
        out.push({ text: line, top: top });
        top += m.lineSpacing;
        line = word;
      } else {
        line = longer;
      }
    });
    out.push({ text: line, top: top });
    top += m.lineSpacing;
  });
  return out;
}

/// Returns the figure as SVG: the drawing's lines as vectors, clipped to it, the numbers and the legend as text.
PlotTools.prototype.figureSvg = function (baseStrokes, legendLines) {
  var layout = this.figureLayout(legendLines), p = layout.plot;
  var heading = this.heading(layout.width), whole = layout.height + heading.height;
  var parts = ['<?xml version="1.0" encoding="UTF-8"?>',
    '<svg xmlns="http://www.w3.org/2000/svg" width="' + layout.width + '" height="' + whole +
    '" viewBox="0 0 ' + layout.width + " " + whole + '">',
    "<title>" + escapeXml(heading.title || "Corrente in funzione del tempo") + "</title>",
    "<desc>" + escapeXml((heading.notes ? heading.notes + "\n" : "") + layout.legend) + "</desc>",
    '<defs><clipPath id="plot-clip"><rect x="' + p.left + '" y="' + p.top + '" width="' + p.width + '" height="' +
    p.height + '"/></clipPath></defs>',
    '<rect x="0" y="0" width="' + layout.width + '" height="' + whole + '" fill="#ffffff"/>'];
  heading.lines.forEach(function (line) {
    parts.push('<text x="' + heading.left + '" y="' + line.top + '" dominant-baseline="text-before-edge" ' +
      'font-family="' + FONT_FAMILY + '" font-weight="bold" font-size="' + (line.title ? TITLE_PIXELS : FONT_PIXELS) +
      'px" xml:space="preserve">' + escapeXml(line.text) + "</text>");
  });
  parts.push('<g transform="translate(0,' + heading.height + ')">',
    '<rect x="' + p.left + '" y="' + p.top + '" width="' + p.width + '" height="' + p.height + '" fill="rgb(255,255,192)"/>',
    '<g shape-rendering="crispEdges" clip-path="url(#plot-clip)">');
  var at = function (x, y) { return (x + p.left + 0.5).toFixed(3) + "," + (y + p.top + 0.5).toFixed(3); };
  var frameSvg = function (frame) {
    frame.forEach(function (l) {
      parts.push('<polyline fill="none" stroke="' + rgb(l[4] ? RlcPlot.RED : [0, 0, 0]) + '" stroke-width="1" points="' +
        at(l[0], l[1]) + " " + at(l[2], l[3]) + '"/>');
    });
  };
  if (this.image && this.replaces) this.frame.forEach(function (s) { frameSvg(s.frame); });
  else parts.push(baseStrokes(p.left, p.top));
  this.strokes.forEach(function (s) {
    var list = [];
    for (var k = 0; k + 1 < s.points.length; k += 2) list.push(at(s.points[k], s.points[k + 1]));
    parts.push('<polyline fill="none" stroke="' + rgb(s.colour) + '" stroke-width="1"' +
      (s.dashed ? ' stroke-dasharray="4 4"' : "") + ' points="' + list.join(" ") + '"/>');
  });
  parts.push("</g>",
    '<rect x="' + (p.left - 0.5) + '" y="' + (p.top - 0.5) + '" width="' + (p.width + 1) + '" height="' + (p.height + 1) +
    '" fill="none" stroke="#000000" stroke-width="1"/>');
  layout.outerTicks.forEach(function (t) {
    parts.push('<line x1="' + t[0] + '" y1="' + t[1] + '" x2="' + t[2] + '" y2="' + t[3] + '" stroke="#000000" stroke-width="1"/>');
  });
  parts.push('<g font-family="' + FONT_FAMILY + '" font-weight="bold" font-size="11px">');
  layout.marks.forEach(function (m) {
    parts.push('<text x="' + (m.box.left + m.box.width / 2) + '" y="' + (m.box.top + m.box.height / 2) +
      '" text-anchor="middle" dominant-baseline="central">' + escapeXml(m.text) + "</text>");
  });
  wrapped(layout).forEach(function (line) {
    parts.push('<text x="' + layout.legendBox.left + '" y="' + line.top + '" dominant-baseline="text-before-edge" ' +
      'xml:space="preserve">' + escapeXml(line.text) + "</text>");
  });
  if (this.result && this.result.legend.length > 0) {
    parts.push('<g class="view-legend">');
    this.result.legend.forEach(function (l) { parts.push("<desc>" + escapeXml(l.text) + "</desc>"); });
    parts.push("</g>");
  }
  parts.push("</g>", "</g>", "</svg>", "");
  return parts.join("\n");
};

/// Binds the "Visualizza" group's toggles, each by its data-tool, to the tools.
export function bindToggles(tools, root) {
  Array.prototype.forEach.call(root.querySelectorAll("input[data-tool]"), function (box) {
    box.addEventListener("change", function () { tools.set(box.dataset.tool, box.checked); });
  });
}
