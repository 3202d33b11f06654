/*
 * Turns text of unknown layout into columns of numbers in SI units, and stops at the first fault
 * with its place. ReadMeasurementTable drives the passes in a fixed order: the encoding check, the
 * choice of delimiter, the split into records, the search for a header, then the data rows. The
 * header, or failing that the caller's column choice, fixes the meaning of the columns; only a
 * header brings unit factors, and headerless values are taken as already in base units.
 * WriteMeasurementTable produces a form that the reader accepts again.
 */
#include "io/measurement_table.h"

#include "platform/portable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace rlc {

namespace {

struct Record {
    std::vector<std::string> fields;
    int line = 0;
    // A record made only of delimiters, such as ";;", counts as blank too, so empty spreadsheet
    // rows are skipped like empty lines.
    bool blank() const
    {
        return std::all_of(fields.begin(), fields.end(), [](const std::string& f) {
            return f.find_first_not_of(" \t") == std::string::npos;
        });
    }
};

[[noreturn]] void Fail(int line, int column, const std::string& reason)
{
    throw MeasurementReadError(line, column, reason);
}

std::string_view Trim(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

/// The text of a field for a message: at most 40 characters, then "…".
std::string Quoted(std::string_view text)
{
    std::string out = "«";
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The cut
        // therefore falls on the first byte of the 41st character and cannot split one in half.
        if ((byte & 0xC0) != 0x80 && ++characters > 40) {
            out += "…";
            break;
        }
        out += text[i];
    }
    return out + "»";
}

/// Checks that the text is UTF-8 without NUL bytes, naming the line of the first fault.
void RequireText(std::string_view text)
{
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0)
            Fail(line, 0, "il file non è un testo (contiene byte nulli)");
        if (byte == '\n')
            ++line;
        std::size_t length = 1;
        if (byte >= 0x80) {
            // The first byte gives the length of the sequence: 0xC3, which begins "è", gives 2.
            // Zero marks a byte that cannot begin one, such as a stray continuation byte or 0xC0
            // and 0xC1. The E0 branch also catches 0xF5 and above, which the next test sets back
            // to zero.
            length = byte >= 0xF0 && byte <= 0xF4 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 && byte < 0xE0 ? 2 : 0;
            if (byte >= 0xF5)
                length = 0;
            // The length is compared with the text's end before the loop reads ahead, so a
            // sequence cut off by the end of the text is refused without reading past it.
            bool valid = length != 0 && i + length <= text.size();
            for (std::size_t k = 1; valid && k < length; ++k)
                valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            if (!valid)
                Fail(line, 0, "il file non è un testo in UTF-8");
        }
        i += length;
    }
}

/// Picks the delimiter from the last line that is not blank, where the data are: tab, then semicolon, then comma.
char FindDelimiter(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t start = text.find_last_of("\r\n", end - 1);
        const std::size_t from = start == std::string_view::npos ? 0 : start + 1;
        const std::string_view line = text.substr(from, end - from);
        if (!Trim(line).empty()) {
            std::array<int, 3> counts{};
            bool quoted = false;
            for (const char c : line) {
                if (c == '"')
                    quoted = !quoted;
                else if (!quoted)
                    counts[0] += c == '\t', counts[1] += c == ';', counts[2] += c == ',';
            }
            return counts[0] > 0 ? '\t' : counts[1] > 0 ? ';' : ',';
        }
        if (start == std::string_view::npos)
            break;
        // The next search ends just before this line break. Between the '\r' and '\n' of a CRLF it
        // finds an empty line, which is passed over like other blank ones.
        end = start;
    }
    return ',';
}

/// Splits the text into records as RFC 4180 says: a quoted field may hold the delimiter, line breaks and "" for ".
std::vector<Record> SplitRecords(std::string_view text, char delimiter)
{
    std::vector<Record> records;
    Record record;
    std::string field;
    int line = 1;
    record.line = 1;
    bool quoted = false, wasQuoted = false;
    // The line where the open quote began is kept for the error, since a missing closing quote is
    // noticed only at the end of the text, perhaps thousands of lines later.
    int quoteLine = 0;
    auto endField = [&] {
        // Blanks inside quotes belong to the field and stay; around an unquoted field they are
        // padding and go.
        record.fields.push_back(wasQuoted ? field : std::string(Trim(field)));
        field.clear();
        wasQuoted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n')
                    ++line;
                field += c;
            }
        } else if (c == '"' && Trim(field).empty()) {
            quoted = wasQuoted = true;
            quoteLine = line;
            field.clear();
        } else if (c == delimiter) {
            endField();
        } else if (c == '\r' || c == '\n') {
            // CRLF is one line break: its '\n' is skipped here, or each row would be followed by a
            // blank record and the line numbers would run double.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            endField();
            records.push_back(std::move(record));
            record = Record{};
            record.line = ++line;
        } else {
            field += c;
        }
    }
    if (quoted)
        Fail(quoteLine, 0, "virgolette aperte e mai chiuse");
    // Text that ends in a line break has nothing left here and adds no record; a last row without
    // one is still kept.
    if (!field.empty() || !record.fields.empty()) {
        endField();
        records.push_back(std::move(record));
    }
    return records;
}

/// Reads a field as a number with a decimal point or a decimal comma.
std::optional<double> ReadNumber(std::string_view text)
{
    text = Trim(text);
    if (text.empty() || text.size() > 64)
        return std::nullopt;
    std::string canonical(text);
    const auto commas = std::count(canonical.begin(), canonical.end(), ',');
    if (commas > 1 || (commas == 1 && canonical.find('.') != std::string::npos))
        return std::nullopt;
    std::replace(canonical.begin(), canonical.end(), ',', '.');
    // Limiting the characters keeps out words such as "inf" and "nan", which a floating-point
    // parser may accept as values.
    if (canonical.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return std::nullopt;
    // std::from_chars and readers that follow its rules refuse a leading plus sign, so it is
    // stepped over.
    const char* first = canonical.data() + (canonical.front() == '+' ? 1 : 0);
    double value = 0.0;
    const auto [end, ec] = detail::ReadDouble(first, canonical.data() + canonical.size(), value);
    // The number must use up the whole text: with "1-2" reading stops at the second sign, and the
    // field is refused instead of being read as 1.
    if (ec != std::errc() || end != canonical.data() + canonical.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Changes ASCII letters only and ignores the locale, so the bytes of multi-byte UTF-8 characters
// pass through intact.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

/// A column header split into its name and the unit in brackets or parentheses.
struct HeaderName {
    std::string name; // lower case
    std::string unit; // as written
};

// "VR [mV]" becomes the name "vr" and the unit "mV". The unit keeps its case because m and M are
// different prefixes. Without a closing bracket, the rest of the text is the unit.
HeaderName SplitHeader(std::string_view text)
{
    text = Trim(text);
    const std::size_t open = text.find_first_of("[(");
    if (open == std::string_view::npos)
        return {Lower(text), {}};
    const char close = text[open] == '[' ? ']' : ')';
    std::string_view unit = text.substr(open + 1);
    const std::size_t closeAt = unit.find(close);
    unit = Trim(closeAt == std::string_view::npos ? unit : unit.substr(0, closeAt));
    return {Lower(Trim(text.substr(0, open))), std::string(unit)};
}

// Expects a lower-case name, as SplitHeader gives it. An empty result is not an error here: it
// tells ReadHeader that the record is no header.
std::optional<MeasurementKind> KindNamed(const std::string& name)
{
    if (name == "f" || name == "freq" || name == "frequenza" || name == "frequency")
        return MeasurementKind::Resonance;
    if (name == "t" || name == "tempo" || name == "time")
        return MeasurementKind::Waveform;
    return std::nullopt;
}

std::optional<MeasuredQuantity> QuantityNamed(const std::string& name)
{
    if (name == "i" || name == "iserie" || name == "corrente")
        return MeasuredQuantity::Current;
    if (name == "vr" || name == "v")
        return MeasuredQuantity::ResistorVoltage;
    return std::nullopt;
}

/// Returns the factor that turns a value in `unit` into the base unit `base`, or nothing for another unit.
std::optional<double> UnitFactor(std::string_view unit, std::string_view base)
{
    if (unit.empty())
        return 1.0;
    const bool caseFree = base == "Hz"; // "hz", "HZ" and "KHz" are common in files
    auto same = [&](std::string_view a) { return caseFree ? Lower(a) == Lower(base) : a == base; };
    if (same(unit))
        return 1.0;
    struct Prefix {
        std::string_view text;
        double factor;
    };
    // Micro has three spellings: the letter u, the micro sign U+00B5 and the Greek mu U+03BC. The
    // last two look alike but differ in their bytes, so both are listed.
    static constexpr std::array<Prefix, 10> prefixes = {{{"p", 1e-12},
                                                          {"n", 1e-9},
                                                          {"u", 1e-6},
                                                          {"\xC2\xB5", 1e-6},
                                                          {"\xCE\xBC", 1e-6},
                                                          {"m", 1e-3},
                                                          {"k", 1e3},
                                                          {"K", 1e3},
                                                          {"M", 1e6},
                                                          {"G", 1e9}}};
    for (const Prefix& p : prefixes)
        if (unit.starts_with(p.text) && same(unit.substr(p.text.size())))
            return p.factor;
    return std::nullopt;
}

std::string_view BaseUnit(MeasurementKind kind) { return kind == MeasurementKind::Resonance ? "Hz" : "s"; }
std::string_view BaseUnit(MeasuredQuantity quantity) { return quantity == MeasuredQuantity::Current ? "A" : "V"; }

/// The header, read: the columns, the factors to SI and whether an uncertainty column follows.
struct Header {
    MeasurementColumns columns;
    std::array<double, 3> factor{1.0, 1.0, 1.0};
    std::size_t count = 2;
};

/// Reads a record as the header if its first field names f or t; raises for a header that names them badly.
std::optional<Header> ReadHeader(const Record& record)
{
    if (record.fields.empty())
        return std::nullopt;
    const HeaderName first = SplitHeader(record.fields[0]);
    const auto kind = KindNamed(first.name);
    if (!kind)
        return std::nullopt;
    if (record.fields.size() < 2)
        Fail(record.line, 0, "l'intestazione ha una sola colonna; la seconda è I o VR");
    Header header;
    header.columns.kind = *kind;
    auto unitFactor = [&](const HeaderName& h, std::string_view base, int column) {
        const auto factor = UnitFactor(h.unit, base);
        if (!factor)
            Fail(record.line, column,
                 "l'unità " + Quoted(h.unit) + " non è " + std::string(base) + " con un prefisso del SI");
        return *factor;
    };
    header.factor[0] = unitFactor(first, BaseUnit(*kind), 1);
    const HeaderName second = SplitHeader(record.fields[1]);
    const auto quantity = QuantityNamed(second.name);
    if (!quantity)
        Fail(record.line, 2, Quoted(record.fields[1]) + " non è una colonna nota: si legge I, iserie o VR");
    header.columns.quantity = *quantity;
    header.factor[1] = unitFactor(second, BaseUnit(*quantity), 2);
    std::size_t count = record.fields.size();
    // Empty cells left at the end by a spreadsheet are dropped, but not below two columns:
    // "f,VR,," counts as two.
    while (count > 2 && Trim(record.fields[count - 1]).empty())
        --count;
    if (count > 3)
        Fail(record.line, 4, "colonna in più: se ne leggono al massimo tre (la terza è l'incertezza)");
    if (count == 3) {
        const HeaderName third = SplitHeader(record.fields[2]);
        // The uncertainty is named after its quantity, "dvr" for "vr"; a current called "iserie"
        // may also use the short "di". Its unit is read on its own, so VR in V may go with dVR in
        // mV.
        if (third.name != "d" + second.name && !(second.name == "iserie" && third.name == "di"))
            Fail(record.line, 3, Quoted(record.fields[2]) + " non è l'incertezza d" + second.name);
        header.factor[2] = unitFactor(third, BaseUnit(*quantity), 3);
    }
    header.count = count;
    return header;
}

bool HasLetter(std::string_view s)
{
    return std::any_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
    });
}

} // namespace

// The four accepted spellings are built and compared in lower case, so "F,vr" works as well as
// "f,VR", while a space after the comma does not match.
std::optional<MeasurementColumns> ParseMeasurementColumns(std::string_view text)
{
    const std::string lower = Lower(Trim(text));
    for (const auto kind : {MeasurementKind::Resonance, MeasurementKind::Waveform})
        for (const auto quantity : {MeasuredQuantity::Current, MeasuredQuantity::ResistorVoltage}) {
            const std::string name = std::string(kind == MeasurementKind::Resonance ? "f" : "t") + "," +
                                     (quantity == MeasuredQuantity::Current ? "i" : "vr");
            if (lower == name)
                return MeasurementColumns{kind, quantity};
        }
    return std::nullopt;
}

MeasurementReadError::MeasurementReadError(int line, int column, const std::string& reason)
    : std::runtime_error((line > 0 ? "riga " + std::to_string(line) +
                                         (column > 0 ? ", colonna " + std::to_string(column) : std::string()) + ": "
                                   : std::string()) +
                         reason),
      m_line(line), m_column(column), m_reason(reason)
{
}

MeasurementTable ReadMeasurementTable(std::string_view text, std::optional<MeasurementColumns> columns)
{
    // The byte order mark goes first: left in place, it would become part of the first field, and
    // a header starting with f or t would not be recognised.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    RequireText(text);
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        Fail(0, 0, "il file è vuoto");
    const std::vector<Record> records = SplitRecords(text, FindDelimiter(text));

    // The header is the first record that names f or t; before it, a preamble.
    std::optional<Header> header;
    std::size_t first = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].blank())
            continue;
        if ((header = ReadHeader(records[i]))) {
            first = i + 1;
            break;
        }
    }
    if (!header) {
        // No header: a preamble is the lines whose first field is a word, then every line is data.
        first = records.size();
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].blank())
                continue;
            // A first field with a letter marks a preamble line, unless it reads as a number:
            // "1e3" contains a letter and is data all the same. If no record qualifies, first
            // stays at the end and the missing rows are reported below.
            if (!HasLetter(records[i].fields[0]) || ReadNumber(records[i].fields[0])) {
                first = i;
                break;
            }
        }
        if (!columns)
            Fail(0, 0, "mancano i nomi delle colonne (un'intestazione come «f [Hz],VR [V]»): scegliere che cosa "
                       "contengono");
    }

    MeasurementTable table;
    // A header in the text takes precedence over the columns passed by the caller.
    table.columns = header ? header->columns : *columns;
    table.columnsFromHeader = header.has_value();
    std::optional<std::size_t> count;
    if (header)
        count = header->count;
    for (std::size_t i = first; i < records.size(); ++i) {
        const Record& record = records[i];
        if (record.blank())
            continue;
        std::size_t fields = record.fields.size();
        // Trailing empty cells are dropped here as in the header. Where three columns are
        // expected, a row lacking its uncertainty then falls to two and is refused, which keeps
        // the uncertainty list as long as x and y.
        while (fields > 2 && Trim(record.fields[fields - 1]).empty())
            --fields;
        if (!count) {
            if (fields > 3)
                Fail(record.line, 0, std::to_string(fields) + " colonne: se ne leggono due o tre (la terza è l'incertezza)");
            // Without a header the first data row sets the width for the rest. The minimum of two
            // makes a single-field row fail the next test as "1 campo invece di 2".
            count = std::max<std::size_t>(fields, 2);
        }
        if (fields != *count)
            Fail(record.line, 0, std::to_string(fields) + (fields == 1 ? " campo" : " campi") + " invece di " +
                                     std::to_string(*count));
        // Three places are enough: the count is two or three by now, whether it came from the
        // header or from the first row.
        std::array<double, 3> values{};
        for (std::size_t c = 0; c < fields; ++c) {
            const int column = static_cast<int>(c + 1);
            if (Trim(record.fields[c]).empty())
                Fail(record.line, column, "manca il valore");
            const auto value = ReadNumber(record.fields[c]);
            if (!value)
                Fail(record.line, column, Quoted(record.fields[c]) + " non è un numero");
            values[c] = *value * (header ? header->factor[c] : 1.0);
        }
        // Signs are restricted for a resonance table only; a waveform may have negative times and
        // values.
        if (table.columns.kind == MeasurementKind::Resonance && !(values[0] > 0.0))
            Fail(record.line, 1, "la frequenza deve essere maggiore di zero");
        // A peak, a peak-to-peak or an RMS reading is a size: below zero it is a slip, which a fit would take as data.
        if (table.columns.kind == MeasurementKind::Resonance && values[1] < 0.0)
            Fail(record.line, 2, "un picco, un picco-picco o un valore efficace non è negativo");
        if (fields == 3 && !(values[2] > 0.0))
            Fail(record.line, 3, "l'incertezza deve essere maggiore di zero");
        table.x.push_back(values[0]);
        table.y.push_back(values[1]);
        if (fields == 3)
            table.uncertainty.push_back(values[2]);
        table.lines.push_back(record.line);
    }
    if (table.x.empty())
        Fail(0, 0, "nessuna misura: dopo l'intestazione non c'è alcuna riga di numeri");
    return table;
}

// No factors are needed since the table is already in base units. The uncertainty column is
// written for all rows or for none, so its list must be empty or as long as x.
std::string WriteMeasurementTable(const MeasurementTable& table)
{
    const bool resonance = table.columns.kind == MeasurementKind::Resonance;
    const bool current = table.columns.quantity == MeasuredQuantity::Current;
    std::string out = std::string(resonance ? "f [Hz]," : "t [s],") + (current ? "I [A]" : "VR [V]");
    if (!table.uncertainty.empty())
        out += current ? ",dI [A]" : ",dVR [V]";
    out += "\r\n";
    auto append = [&out](double value) {
        // The shortest form of a double that reads back exactly takes at most 24 characters, as in
        // -2.2250738585072014e-308, so 32 leave room.
        std::array<char, 32> buffer{};
        out.append(buffer.data(), detail::WriteShortest(buffer.data(), buffer.data() + buffer.size(), value));
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        append(table.x[i]);
        out += ',';
        append(table.y[i]);
        if (!table.uncertainty.empty()) {
            out += ',';
            append(table.uncertainty[i]);
        }
        out += "\r\n";
    }
    return out;
}

} // namespace rlc
