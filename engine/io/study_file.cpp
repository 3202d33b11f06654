/*
 * Saves a study as JSON and reads it back, refusing what it cannot interpret with a message in
 * Italian that says where the trouble is. Reading goes through ReadStudy, which checks size and
 * nesting before parsing; FromJson then checks each entry's type and fills the Study. Errors
 * inside FromJson travel as ReadFailure and become a StudyError at that boundary. Top-level keys
 * the program does not know are carried in Study::unknown, and ToJson starts from them when
 * writing, so they survive a round trip.
 */
#include "io/study_file.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <utility>

namespace rlc {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kFormat = "rlcstudio";

/// What makes reading stop: the message already says what and where.
struct ReadFailure {
    std::string message;
};

std::string Quoted(std::string_view path) { return "«" + std::string(path) + "»"; }

std::string VersionText() { return std::to_string(kStudyMajorVersion) + "." + std::to_string(kStudyMinorVersion); }

[[noreturn]] void Fail(std::string message) { throw ReadFailure{std::move(message)}; }

// Returns a pointer into the object, or null when the key is missing. It is valid only while the
// object lives and keeps that entry.
const Json* Member(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A missing key fails just like a wrong type. FromJson therefore calls Member first for its
// sections, which makes each of them optional.
const Json& ObjectAt(const Json& object, const char* key, const std::string& path)
{
    const Json* value = Member(object, key);
    if (value == nullptr || !value->is_object())
        Fail("la voce " + Quoted(path) + " non è un oggetto JSON");
    return *value;
}

// A missing key gives an empty text, while a key with another type, null included, is an error.
// The key is what gets looked up; the path serves only the message and names the entry from the
// root, as in "campi.R".
std::string TextAt(const Json& object, const char* key, const std::string& path)
{
    const Json* value = Member(object, key);
    if (value == nullptr)
        return {};
    if (!value->is_string())
        Fail("la voce " + Quoted(path) + " non è un testo");
    return value->get<std::string>();
}

bool FlagAt(const Json& object, const char* key, const std::string& path)
{
    const Json* value = Member(object, key);
    if (value == nullptr)
        return false;
    if (!value->is_boolean())
        Fail("la voce " + Quoted(path) + " non è true o false");
    return value->get<bool>();
}

std::vector<std::string> TextsAt(const Json& object, const char* key, const std::string& path)
{
    std::vector<std::string> texts;
    const Json* value = Member(object, key);
    if (value == nullptr)
        return texts;
    if (!value->is_array())
        Fail("la voce " + Quoted(path) + " non è un elenco");
    // The index goes into the path, so a bad item is reported as, say, "vista.tracce[2]", counting
    // from 0.
    for (std::size_t i = 0; i < value->size(); ++i) {
        const Json& item = (*value)[i];
        if (!item.is_string())
            Fail("la voce " + Quoted(path + "[" + std::to_string(i) + "]") + " non è un testo");
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

/// Reads "1.0" as {1, 0}; anything else is not a version.
bool ParseVersion(const std::string& text, int& major, int& minor)
{
    // A point at either end would leave one number empty, so "1." and ".0" are refused here.
    const auto dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
        return false;
    const char* end = text.data() + text.size();
    auto [afterMajor, e1] = std::from_chars(text.data(), text.data() + dot, major);
    auto [afterMinor, e2] = std::from_chars(text.data() + dot + 1, end, minor);
    // Both numbers must fill their side of the point: "1.0.2" fails because the second stops at
    // the next point, and a value too large for an int fails through its error code.
    return e1 == std::errc() && e2 == std::errc() && afterMajor == text.data() + dot && afterMinor == end;
}

/// Turns a byte offset into the line and column a text editor shows, both from 1.
std::string Place(std::string_view bytes, std::size_t offset)
{
    offset = std::min(offset, bytes.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (bytes[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "riga " + std::to_string(line) + ", colonna " + std::to_string(column);
}

// The keys this version writes, at the top and in each section; every other key is kept as it was read.
constexpr const char* kTopKeys[] = {"formato", "versione", "titolo", "note", "campi", "risonanza", "vista", "misure",
                                    "adattamento"};

// The format and version are settled before anything else is read, so a foreign or newer file is
// refused for that reason and not for some entry deep inside it. A higher minor version is
// accepted: only the major one is compared with the program's.
Study FromJson(const Json& root)
{
    Study study;
    if (!root.is_object())
        Fail("il file non contiene un oggetto JSON");
    if (TextAt(root, "formato", "formato") != kFormat)
        Fail("la voce «formato» non è \"rlcstudio\": non è uno studio di questo programma");
    int major = 0, minor = 0;
    const std::string version = TextAt(root, "versione", "versione");
    if (!ParseVersion(version, major, minor))
        Fail("la voce «versione» non è una versione come \"1.0\"");
    if (major > kStudyMajorVersion)
        Fail("lo studio è della versione " + version + ", più recente di quella che questo programma legge (" +
             VersionText() + "): aggiornare il programma");
    if (major < 1)
        Fail("la versione " + version + " non esiste");

    study.title = TextAt(root, "titolo", "titolo");
    study.notes = TextAt(root, "note", "note");
    if (Member(root, "campi") != nullptr) {
        const Json& fields = ObjectAt(root, "campi", "campi");
        // Names and members come from kParameterFields, which ToJson walks too, so both directions
        // use the same keys. A field missing from the file keeps the value a new Study gives it.
        for (const ParameterField& field : kParameterFields) {
            const std::string key(field.name);
            if (Member(fields, key.c_str()) != nullptr)
                study.fields.*field.text = TextAt(fields, key.c_str(), "campi." + key);
        }
    }
    if (Member(root, "risonanza") != nullptr) {
        const Json& resonance = ObjectAt(root, "risonanza", "risonanza");
        study.resonance = {TextAt(resonance, "da", "risonanza.da"), TextAt(resonance, "a", "risonanza.a"),
                           TextAt(resonance, "punti", "risonanza.punti")};
    }
    if (Member(root, "vista") != nullptr) {
        const Json& view = ObjectAt(root, "vista", "vista");
        // Traces are stored as a list of names but held as separate flags. An unknown name stops
        // the reading, since no flag could hold it and it would be lost at the next save.
        for (const std::string& trace : TextsAt(view, "tracce", "vista.tracce")) {
            if (trace == "vC")
                study.view.traceVC = true;
            else if (trace == "vL")
                study.view.traceVL = true;
            else if (trace == "e")
                study.view.traceE = true;
            else
                Fail("la voce «vista.tracce» nomina " + Quoted(trace) + ", che non è vC, vL o e");
        }
        // Once the "vista" section exists, a flag missing from it reads as false; without the
        // section the flags keep the defaults of Study.
        study.view.exactSolution = FlagAt(view, "soluzione_esatta", "vista.soluzione_esatta");
        study.view.commonScale = FlagAt(view, "scala_comune", "vista.scala_comune");
        study.view.numberedAxes = FlagAt(view, "assi_numerati", "vista.assi_numerati");
        study.view.scope = FlagAt(view, "vista_oscilloscopio", "vista.vista_oscilloscopio");
    }
    if (Member(root, "misure") != nullptr) {
        const Json& table = ObjectAt(root, "misure", "misure");
        StudyMeasurements& m = study.measurements;
        m.kind = TextAt(table, "tipo", "misure.tipo");
        if (!m.kind.empty() && m.kind != "risonanza" && m.kind != "forma d'onda")
            Fail("la voce «misure.tipo» è " + Quoted(m.kind) + ", né \"risonanza\" né \"forma d'onda\"");
        m.columns = TextsAt(table, "colonne", "misure.colonne");
        if (const Json* rows = Member(table, "righe")) {
            if (!rows->is_array())
                Fail("la voce «misure.righe» non è un elenco");
            for (std::size_t i = 0; i < rows->size(); ++i) {
                const std::string path = "misure.righe[" + std::to_string(i) + "]";
                // TextsAt looks its list up by key, so the row is wrapped in a small object to
                // reuse its checks. The path passed in makes a bad cell appear as
                // "misure.righe[3][0]".
                Json holder = Json::object();
                holder["r"] = (*rows)[i];
                m.rows.push_back(TextsAt(holder, "r", path));
            }
        }
        // One flag per row is set up before the exclusions are read, so the two lists have equal
        // length even when "escluse" is missing.
        m.excluded.assign(m.rows.size(), false);
        if (const Json* excluded = Member(table, "escluse")) {
            if (!excluded->is_array())
                Fail("la voce «misure.escluse» non è un elenco");
            for (const Json& index : *excluded) {
                // Row numbers count from 0, so with 5 rows the last valid one is 4. Negative
                // numbers and decimals fail the unsigned test, and the range is checked at 64 bits
                // before the value is used as an index.
                if (!index.is_number_unsigned() || index.get<std::uint64_t>() >= m.rows.size())
                    Fail("la voce «misure.escluse» contiene " + index.dump() + ", che non è il numero di una riga");
                m.excluded[index.get<std::size_t>()] = true;
            }
        }
        m.measuringResistor = TextAt(table, "r_misura", "misure.r_misura");
        m.reading = TextAt(table, "lettura", "misure.lettura");
        if (!m.reading.empty() && m.reading != "picco" && m.reading != "picco-picco" && m.reading != "efficace")
            Fail("la voce «misure.lettura» è " + Quoted(m.reading) + ", né \"picco\", né \"picco-picco\", né \"efficace\"");
        if (const Json* probe = Member(table, "sonda")) {
            // The value is compared at 64 bits, so the narrower conversion below receives only 1
            // or 10. Without this entry the factor keeps its default.
            if (!probe->is_number_integer() || (probe->get<std::int64_t>() != 1 && probe->get<std::int64_t>() != 10))
                Fail("la voce «misure.sonda» non è 1 o 10");
            m.probeFactor = probe->get<std::int32_t>();
        }
    }
    if (Member(root, "adattamento") != nullptr) {
        const Json& fit = ObjectAt(root, "adattamento", "adattamento");
        study.fit.freeValues = TextsAt(fit, "liberi", "adattamento.liberi");
        for (const std::string& name : study.fit.freeValues) {
            if (name != "E" && name != "R" && name != "L" && name != "C")
                Fail("la voce «adattamento.liberi» nomina " + Quoted(name) + ", che non è E, R, L o C");
        }
        study.fit.result = TextsAt(fit, "risultato", "adattamento.risultato");
    }

    Json unknown = Json::object();
    // The comparison covers the top level of the file; the known sections are rebuilt from the
    // Study on writing.
    for (const auto& [key, value] : root.items()) {
        bool known = false;
        for (const char* k : kTopKeys)
            known = known || key == k;
        if (!known)
            unknown[key] = value;
    }
    study.unknown = unknown.dump();
    return study;
}

Json ToJson(const Study& study)
{
    // With exceptions turned off, text that does not parse gives a discarded value, which is not
    // an object, so an empty or damaged unknown simply starts a new one. The known keys are
    // assigned afterwards and replace any of the same name.
    Json root = Json::parse(study.unknown, nullptr, false);
    if (!root.is_object())
        root = Json::object();
    root["formato"] = kFormat;
    root["versione"] = VersionText();
    root["titolo"] = study.title;
    root["note"] = study.notes;
    Json fields = Json::object();
    for (const ParameterField& field : kParameterFields)
        fields[std::string(field.name)] = study.fields.*field.text;
    root["campi"] = fields;
    // nlohmann turns a braced list into an object when each element is a pair that starts with a
    // string; otherwise it becomes an array.
    root["risonanza"] = {{"da", study.resonance.from}, {"a", study.resonance.to}, {"punti", study.resonance.points}};
    Json traces = Json::array();
    if (study.view.traceVC)
        traces.push_back("vC");
    if (study.view.traceVL)
        traces.push_back("vL");
    if (study.view.traceE)
        traces.push_back("e");
    root["vista"] = {{"tracce", traces},
                     {"soluzione_esatta", study.view.exactSolution},
                     {"scala_comune", study.view.commonScale},
                     {"assi_numerati", study.view.numberedAxes},
                     {"vista_oscilloscopio", study.view.scope}};
    const StudyMeasurements& m = study.measurements;
    // The section is written only if there is a kind, a row or a column name. The other branch
    // erases the key, in case unknown brought one in.
    if (!m.kind.empty() || !m.rows.empty() || !m.columns.empty()) {
        Json excluded = Json::array();
        // Stopping at the shorter list keeps the written numbers below the row count, as FromJson
        // demands when the file is opened again.
        for (std::size_t i = 0; i < m.excluded.size() && i < m.rows.size(); ++i) {
            if (m.excluded[i])
                excluded.push_back(i);
        }
        root["misure"] = {{"tipo", m.kind},          {"colonne", m.columns}, {"righe", m.rows},
                          {"escluse", excluded},     {"r_misura", m.measuringResistor},
                          {"lettura", m.reading},    {"sonda", m.probeFactor}};
    } else {
        root.erase("misure");
    }
    if (!study.fit.freeValues.empty() || !study.fit.result.empty())
        root["adattamento"] = {{"liberi", study.fit.freeValues}, {"risultato", study.fit.result}};
    else
        root.erase("adattamento");
    return root;
}

// A study is a few levels deep; a file nested deeper would be copied and written by recursion, which a few million
// levels overflow.
constexpr int kMaxNesting = 64;

// Where the nesting of arrays and objects, outside strings, first goes beyond kMaxNesting, if it does.
std::optional<std::size_t> TooDeep(std::string_view bytes)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const char c = bytes[k];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting)
                return k;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

} // namespace

// The replace handler writes U+FFFD for invalid UTF-8 in a text, where the default would throw and
// the save would fail.
std::string WriteStudy(const Study& study)
{
    // nlohmann's object keeps its keys sorted, so equal studies give equal bytes on every front end.
    return ToJson(study).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Takes the bytes already written by WriteStudy and applies the limit that ReadStudy enforces, so
// a file that could not be reopened is caught before saving. An empty result means it fits.
std::string StudyTooLargeToSave(std::string_view bytes)
{
    if (bytes.size() <= kStudyMaxBytes)
        return {};
    // Rounded up, so that one byte over 10 MB is shown as 11 and not as 10, which would contradict
    // the limit in the message.
    const std::uint64_t megabytes = (bytes.size() + (1u << 20) - 1) >> 20;
    return "lo studio occuperebbe " + std::to_string(megabytes) + " MB, oltre i 10 MB che si possono riaprire: "
           "togliere righe dalla tabella delle misure o accorciare le note";
}

// Returns nothing on failure, with the reason in error.message; on success error is left as it
// was.
std::optional<Study> ReadStudy(std::string_view bytes, StudyError& error)
{
    if (bytes.size() > kStudyMaxBytes) {
        error.message = "il file supera i 10 MB: uno studio contiene testi e una tabella di misure, non campioni";
        return std::nullopt;
    }
    // This must come before parsing, because later steps copy and write the tree by recursion.
    if (const std::optional<std::size_t> at = TooDeep(bytes)) {
        error.message = Place(bytes, *at) + ": le voci sono annidate più di " + std::to_string(kMaxNesting) +
                        " livelli: non è uno studio";
        return std::nullopt;
    }
    Json root;
    try {
        root = Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::parse_error& e) {
        // The parser counts bytes from 1 and uses 0 when it has no position, while Place expects
        // an offset from 0; hence the subtraction and its guard.
        error.message = bytes.empty() ? std::string("il file è vuoto")
                                      : Place(bytes, e.byte == 0 ? 0 : e.byte - 1) +
                                            ": il file non è JSON valido o è danneggiato";
        return std::nullopt;
    }
    try {
        return FromJson(root);
    } catch (const ReadFailure& failure) {
        // ReadFailure already carries a complete message. The handler after it turns errors raised
        // by the JSON library itself into a general one, so they do not reach the caller as
        // exceptions.
        error.message = failure.message;
    } catch (const Json::exception&) {
        error.message = "il file non è uno studio leggibile";
    }
    return std::nullopt;
}

} // namespace rlc
