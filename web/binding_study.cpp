// The study file as the page opens and saves it, through the one reader and writer of the engine: a study as a plain
// object the page keeps whole (so that what it does not show survives a save), its file's bytes, and the texts of the
// window's title, the offered file name and a refusal.

#include "io/study_file.h"
#include "view/study_texts.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using emscripten::val;

// The longest address a study travels in; a longer one is offered as a file.
constexpr int kStudyLinkMaxLength = 8000;

// Builds a new JavaScript array by one push per text, so the order is kept and an empty vector
// gives an empty array, not null. StringsOf is its inverse.
val TextList(const std::vector<std::string>& texts)
{
    val list = val::array();
    for (const std::string& text : texts)
        list.call<void>("push", text);
    return list;
}

// Reads the length once and then copies each element by index. An element that is not a string
// makes the conversion throw, so no partial list is returned.
std::vector<std::string> StringsOf(const val& list)
{
    std::vector<std::string> texts;
    const auto n = list["length"].as<std::uint32_t>();
    for (std::uint32_t i = 0; i < n; ++i)
        texts.push_back(list[i].as<std::string>());
    return texts;
}

// Lays a study out as nested page objects. StudyOf reads the same keys back, so a key added,
// renamed or dropped here must change there too, or a save after opening loses or fails on that
// value.
val StudyObject(const rlc::Study& study)
{
    val fields = val::object();
    // The table gives both the key (field.name) and the member to read (field.text, a pointer to
    // member), so a field added to the table travels both ways without a change here.
    for (const rlc::ParameterField& field : rlc::kParameterFields)
        fields.set(std::string(field.name), study.fields.*field.text);
    val resonance = val::object();
    resonance.set("from", study.resonance.from);
    resonance.set("to", study.resonance.to);
    resonance.set("points", study.resonance.points);
    val view = val::object();
    view.set("traceVC", study.view.traceVC);
    view.set("traceVL", study.view.traceVL);
    view.set("traceE", study.view.traceE);
    view.set("exactSolution", study.view.exactSolution);
    view.set("commonScale", study.view.commonScale);
    view.set("numberedAxes", study.view.numberedAxes);
    view.set("scope", study.view.scope);
    const rlc::StudyMeasurements& m = study.measurements;
    val measurements = val::object();
    measurements.set("kind", m.kind);
    measurements.set("columns", TextList(m.columns));
    val rows = val::array();
    for (const std::vector<std::string>& row : m.rows)
        rows.call<void>("push", TextList(row));
    measurements.set("rows", rows);
    // A list of its own beside the rows, with its own length: three rows and two flags cross as
    // three and two, with nothing padded or cut.
    val excluded = val::array();
    for (const bool e : m.excluded)
        excluded.call<void>("push", e);
    measurements.set("excluded", excluded);
    measurements.set("measuringResistor", m.measuringResistor);
    measurements.set("reading", m.reading);
    measurements.set("probeFactor", m.probeFactor);
    val fit = val::object();
    fit.set("freeValues", TextList(study.fit.freeValues));
    fit.set("result", TextList(study.fit.result));

    val r = val::object();
    r.set("fields", fields);
    r.set("title", study.title);
    r.set("notes", study.notes);
    r.set("resonance", resonance);
    r.set("view", view);
    r.set("measurements", measurements);
    r.set("fit", fit);
    // Passed through as one text, which the page has to hand back for StudyOf to put it into the
    // saved study.
    r.set("unknown", study.unknown);
    return r;
}

// Rebuilds the study from an object shaped as StudyObject makes it. Keys are read with no
// defaults, so the page must pass the whole object, including groups it does not show.
rlc::Study StudyOf(const val& object)
{
    rlc::Study study;
    const val fields = object["fields"];
    for (const rlc::ParameterField& field : rlc::kParameterFields)
        study.fields.*field.text = fields[std::string(field.name)].as<std::string>();
    study.title = object["title"].as<std::string>();
    study.notes = object["notes"].as<std::string>();
    const val resonance = object["resonance"];
    // Filled by position, so from, to and points must stay in the order the struct declares them;
    // all three are texts, and a swap would compile unnoticed.
    study.resonance = {resonance["from"].as<std::string>(), resonance["to"].as<std::string>(),
                       resonance["points"].as<std::string>()};
    const val view = object["view"];
    // The designators must follow the declaration order of the members, as C++20 requires.
    study.view = {.traceVC = view["traceVC"].as<bool>(), .traceVL = view["traceVL"].as<bool>(),
                  .traceE = view["traceE"].as<bool>(), .exactSolution = view["exactSolution"].as<bool>(),
                  .commonScale = view["commonScale"].as<bool>(), .numberedAxes = view["numberedAxes"].as<bool>(),
                  .scope = view["scope"].as<bool>()};
    const val m = object["measurements"];
    study.measurements.kind = m["kind"].as<std::string>();
    study.measurements.columns = StringsOf(m["columns"]);
    const val rows = m["rows"];
    const auto n = rows["length"].as<std::uint32_t>();
    // Each row is converted with its own length, so rows of two and three cells stay that way.
    for (std::uint32_t i = 0; i < n; ++i)
        study.measurements.rows.push_back(StringsOf(rows[i]));
    const val excluded = m["excluded"];
    const auto k = excluded["length"].as<std::uint32_t>();
    for (std::uint32_t i = 0; i < k; ++i)
        study.measurements.excluded.push_back(excluded[i].as<bool>());
    study.measurements.measuringResistor = m["measuringResistor"].as<std::string>();
    study.measurements.reading = m["reading"].as<std::string>();
    // Crosses as an integer, unlike the measuring resistor and the resonance values, which stay
    // texts.
    study.measurements.probeFactor = m["probeFactor"].as<std::int32_t>();
    const val fit = object["fit"];
    study.fit = {StringsOf(fit["freeValues"]), StringsOf(fit["result"])};
    study.unknown = object["unknown"].as<std::string>();
    return study;
}

// A file's bytes (a Uint8Array, or a text as UTF-8) read as a study: { ok, study } or { ok: false, message }.
val ReadStudyBytes(const std::string& bytes)
{
    rlc::StudyError error;
    const std::optional<rlc::Study> study = rlc::ReadStudy(bytes, error);
    val r = val::object();
    // Tells the page which other key exists: study when true, message when false, never both.
    r.set("ok", study.has_value());
    if (study)
        r.set("study", StudyObject(*study));
    else
        r.set("message", error.message);
    return r;
}

} // namespace

EMSCRIPTEN_BINDINGS(study)
{
    // A default-constructed study goes through StudyObject like an opened one, so a new study
    // already has every key that studyWrite will read.
    emscripten::function("studyDefault", +[] { return StudyObject(rlc::Study{}); });
    emscripten::function("studyRead", &ReadStudyBytes);
    emscripten::function("studyWrite", +[](const val& study) { return rlc::WriteStudy(StudyOf(study)); });
    emscripten::function("studyNameOfFile", +[](const std::string& fileName) { return rlc::StudyNameOfFile(fileName); });
    emscripten::function("studyWindowTitle", +[](const std::string& caption, const std::string& name, bool changed) {
        return rlc::StudyWindowTitle(caption, name, changed);
    });
    emscripten::function("studyFileName", +[](const std::string& title) { return rlc::StudyFileNameOfTitle(title); });
    emscripten::function("studyOpenRefusal", +[](const std::string& shownName, const std::string& reason) {
        return rlc::StudyOpenRefusal(shownName, reason);
    });
    emscripten::function("studyLinkMaxLength", +[] { return kStudyLinkMaxLength; });
    // Cast to double so that the page gets an ordinary JavaScript number, not a BigInt, whatever
    // integer type the constant has.
    emscripten::function("studyMaxBytes", +[] { return static_cast<double>(rlc::kStudyMaxBytes); });
}
