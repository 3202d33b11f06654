// The plot's "Visualizza" choices as a part of the study: the traces vC, vL and e(t), "Soluzione esatta", "Scala
// comune" and "Assi numerati" shown from a study opened and written into one saved, as the plot window keeps them.

// The study's keys of its view, each with the toggle's name in the plot's tools.
var KEYS = [["traceVC", "vC"], ["traceVL", "vL"], ["traceE", "e"], ["exactSolution", "exact"],
  ["commonScale", "commonScale"], ["numberedAxes", "numbered"]];

/// The part of the study the toggles under `root` (inputs with data-tool) show through `tools` (PlotTools). The
/// oscilloscope's view, which the page does not show, is left as the study has it. `edited`() hears every change.
export function ViewTogglesPart(tools, root, edited) {
  function box(name) { return root.querySelector('input[data-tool="' + name + '"]'); }
  KEYS.forEach(function (key) { box(key[1]).addEventListener("change", edited); });
  return {
    load: function (study) {
      // Checked as the window's actions are; the tools redraw the graph shown, if any, and compute nothing new.
      KEYS.forEach(function (key) {
        var on = study.view[key[0]];
        box(key[1]).checked = on;
        if (key[1] === "vC" || key[1] === "vL" || key[1] === "e") tools.options.traces[key[1]] = on;
        else tools.options[key[1]] = on;
      });
      tools.update();
    },
    save: function (study) {
      KEYS.forEach(function (key) { study.view[key[0]] = box(key[1]).checked; });
    }
  };
}
