/*
 * Converts comma-separated text to semicolons and decimal commas one character at a time, so a
 * cell or a quote pair may be split between two calls of Write. Unquoted cells gather in m_cell
 * until their terminator, because EndCell must see the whole cell to choose its form; quoted cells
 * go straight into m_pending. Finish has to follow the last Write, or the final cell and the
 * buffered text stay behind. The text 0.5,a;b comes out as 0,5;"a;b".
 */
#include "io/csv_dialect.h"

#include <utility>

namespace rlc {

namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// Each part is consumed in turn and the cell must end where the last one does, so "12 V" fails.
// Digits on both sides of the point share one count: "5." and ".5" pass, "." does not.
bool IsCsvNumber(std::string_view cell) noexcept
{
    std::size_t i = 0;
    if (i < cell.size() && (cell[i] == '+' || cell[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < cell.size() && IsDigit(cell[i])) {
        ++i;
        ++digits;
    }
    if (i < cell.size() && cell[i] == '.') {
        ++i;
        while (i < cell.size() && IsDigit(cell[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < cell.size() && (cell[i] == 'e' || cell[i] == 'E')) {
        ++i;
        if (i < cell.size() && (cell[i] == '+' || cell[i] == '-'))
            ++i;
        std::size_t exponent = 0;
        while (i < cell.size() && IsDigit(cell[i])) {
            ++i;
            ++exponent;
        }
        if (exponent == 0)
            return false;
    }
    return i == cell.size();
}

CsvDialectWriter::CsvDialectWriter(CsvDialect dialect, TextSink out) : m_dialect(dialect), m_out(std::move(out)) {}

void CsvDialectWriter::Write(std::string_view piece)
{
    if (m_dialect == CsvDialect::Plain) {
        m_out(piece);
        return;
    }
    for (const char c : piece) {
        if (m_inQuotes) {
            m_pending += c;
            if (m_quoteSeen) {
                // A quote followed by another is an escaped quote; by anything else, the closing one.
                m_quoteSeen = false;
                if (c != '"') {
                    m_inQuotes = false;
                    // c was added before its role was known; it is taken back here because EndCell
                    // writes the terminator itself, translated to ';' for a comma.
                    m_pending.pop_back();
                    if (c == ',' || c == '\n') {
                        EndCell(c);
                    } else {
                        m_pending += c;
                    }
                }
            } else if (c == '"') {
                m_quoteSeen = true;
            }
            continue;
        }
        if (c == '"' && m_cell.empty() && !m_quoted) {
            m_quoted = true;
            m_inQuotes = true;
            m_pending += c;
        } else if (c == ',' || c == '\n') {
            EndCell(c);
        } else if (m_quoted) {
            m_pending += c; // text after a closing quote belongs to the quoted cell as it stood
        } else {
            m_cell += c;
        }
    }
    if (m_pending.size() >= kFlushBytes)
        Flush();
}

void CsvDialectWriter::EndCell(char terminator)
{
    if (!m_quoted) {
        std::string_view cell = m_cell;
        const bool carriageReturn = !cell.empty() && cell.back() == '\r';
        // In a CRLF text the last cell of a row carries the '\r'. Set aside, it lets "1.5\r" still
        // count as a number, and it goes back outside any added quotes.
        if (carriageReturn)
            cell.remove_suffix(1);
        if (IsCsvNumber(cell)) {
            for (const char c : cell)
                m_pending += c == '.' ? ',' : c;
        } else if (cell.find(';') != std::string_view::npos) {
            m_pending += '"';
            for (const char c : cell) {
                if (c == '"')
                    m_pending += '"';
                m_pending += c;
            }
            m_pending += '"';
        } else {
            m_pending += cell;
        }
        if (carriageReturn)
            m_pending += '\r';
    }
    m_pending += terminator == ',' ? ';' : terminator;
    m_cell.clear();
    m_quoted = false;
}

void CsvDialectWriter::Flush()
{
    if (!m_pending.empty()) {
        m_out(m_pending);
        m_pending.clear();
    }
}

void CsvDialectWriter::Finish()
{
    if (m_dialect == CsvDialect::Plain)
        return;
    // A file that ends on a quoted cell's closing quote has that quote in m_pending already.
    m_inQuotes = m_quoteSeen = false;
    if (!m_cell.empty() || m_quoted) {
        // EndCell appends its terminator to m_pending; '\0' is a placeholder that the next line
        // removes, so no separator follows the last cell.
        EndCell('\0');
        m_pending.pop_back();
    }
    Flush();
}

TextSink CsvDialectWriter::Sink()
{
    return [this](std::string_view piece) { Write(piece); };
}

std::string ToCsvDialect(std::string_view plain, CsvDialect dialect)
{
    std::string result;
    CsvDialectWriter writer(dialect, [&](std::string_view piece) { result += piece; });
    writer.Write(plain);
    writer.Finish();
    return result;
}

} // namespace rlc
