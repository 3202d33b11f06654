// The "Misure" panel as a part of the study: a study opened shows its table, its choices, its free values and the
// fit's result, computing nothing, as the measurements window does; a study saved holds what the panel shows.

/// The part of the study the panel `panel` (the measurements module's Start) shows, with the names of the study's
/// file from `engine`. `edited`() hears every change of the panel.
export function MeasurementsPart(panel, engine, edited) {
  var $ = function (id) { return document.getElementById(id); };
  var free = engine.studyFitParameterNames();
  var heldResult = []; // the result the study came with, written back while the panel still shows it
  var keptEmpty = true; // the study opened held no measurements, and the panel has shown none since
  var noFit = true;      // the study opened held no fit: its free values are written once they differ from those shown
  var shownFree = "";
  function freeChosen() { return free.filter(function (p) { return $("meas-free-" + p).checked; }); }
  $("Measurements").addEventListener("change", edited);
  $("Measurements").addEventListener("input", edited);
  return {
    load: function (study) {
      var m = study.measurements;
      keptEmpty = m.kind === "" && m.rows.length === 0;
      heldResult = study.fit.result.slice();
      var waveform = m.kind === engine.studyMeasurementKindName(true);
      var voltage = m.columns.length > 1 && m.columns[1].indexOf("VR") === 0;
      $("meas-probe").value = m.probeFactor === 10 ? "10" : "1";
      $("meas-reading").value = String(engine.studyReadingIndex(m.reading));
      if (!keptEmpty) $("meas-resistor").value = m.measuringResistor;
      if (study.fit.freeValues.length > 0)
        free.forEach(function (p) { $("meas-free-" + p).checked = study.fit.freeValues.indexOf(p) >= 0; });
      noFit = study.fit.freeValues.length === 0 && study.fit.result.length === 0;
      shownFree = freeChosen().join();
      panel.showStudy(waveform ? "t" : "f", voltage ? "VR" : "I", m.rows, m.excluded, heldResult.join("\n"));
    },
    save: function (study) {
      var rows = panel.shownRows();
      if (keptEmpty && rows.length === 0) return;
      var head = $("meas-table").tHead.rows[0];
      var m = {
        kind: engine.studyMeasurementKindName($("meas-kind").value === "t"),
        columns: Array.from(head.cells).slice(1).map(function (c) { return c.textContent; }),
        rows: [], excluded: [],
        measuringResistor: $("meas-resistor").value,
        reading: engine.studyReadingName(Number($("meas-reading").value)),
        probeFactor: $("meas-probe").value === "10" ? 10 : 1
      };
      rows.forEach(function (row) {
        var cells = row.cells.slice();
        while (cells.length > 0 && cells[cells.length - 1] === "") cells.pop();
        if (cells.length === 0) return;
        m.rows.push(cells);
        m.excluded.push(row.excluded);
      });
      study.measurements = m;
      var result = panel.result();
      var shown = $("meas-results").textContent;
      if (noFit && !result && freeChosen().join() === shownFree) return;
      study.fit = {
        freeValues: freeChosen(),
        result: result ? result.lines.slice() : shown !== "" && shown === heldResult.join("\n") ? heldResult.slice() : []
      };
    }
  };
}
