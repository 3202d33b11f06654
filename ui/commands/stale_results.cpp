/*
 * Compares the texts the fields hold with those the results were computed from, and greys and
 * annotates the registered widgets while they differ. SetComputed and Clear change what is
 * compared against and end in Update, which hands each living widget to Mark and emits
 * staleChanged only when the answer flips. Mark remembers per widget what it put there, so that it
 * can take it away again.
 */
#include "commands/stale_results.h"

#include <QCoreApplication>
#include <QPalette>
#include <QWidget>

#include <utility>

namespace rlc {

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::StaleResults)
};

} // namespace

StaleResults::StaleResults(std::function<ParameterTexts()> fields, QObject* parent)
    : QObject(parent), m_fields(std::move(fields))
{
}

void StaleResults::AddResult(QWidget& result)
{
    m_results.push_back({&result, {}, {}});
    // A result added while the others are stale is marked at once.
    Mark(m_results.back(), m_stale);
}

void StaleResults::SetComputed(const ParameterTexts& texts)
{
    m_computed = texts;
    // A result's own tooltip may have changed with it: the mark is put again over the new one.
    Update();
}

void StaleResults::Clear()
{
    m_computed.reset();
    Update();
}

void StaleResults::Update()
{
    const bool stale = m_computed && m_fields() != *m_computed;
    for (Result& result : m_results)
        if (result.widget)
            Mark(result, stale);
    if (stale == m_stale)
        return;
    // Stored before the signal, so that a slot calling stale() reads the new answer.
    m_stale = stale;
    emit staleChanged(stale);
}

void StaleResults::Mark(Result& result, bool on)
{
    QWidget& widget = *result.widget;
    // The tooltip starts with what the mark added, unless a command has given the result a tooltip of its own since.
    const QString tip = widget.toolTip();
    // An empty addedTip matches any tooltip and removes nothing, so an unmarked widget's whole
    // tooltip counts as its own.
    const QString own = tip.startsWith(result.addedTip) ? tip.mid(result.addedTip.size()) : tip;
    result.addedTip = on ? ComputedFor(*m_computed) + (own.isEmpty() ? QString() : QStringLiteral("\n")) : QString();
    if (tip != result.addedTip + own)
        widget.setToolTip(result.addedTip + own);
    // currentText is set exactly while the mark is on. Without this return, a second marking would
    // save the grey as the colour to restore.
    if (on == result.currentText.has_value())
        return;
    QPalette palette = widget.palette();
    if (on) {
        result.currentText = palette.color(QPalette::WindowText);
        palette.setColor(QPalette::WindowText, kStaleText);
    } else {
        palette.setColor(QPalette::WindowText, *result.currentText);
        result.currentText.reset();
    }
    widget.setPalette(palette);
}

QString StaleResults::ComputedFor(const ParameterTexts& texts)
{
    QStringList values;
    for (const ParameterField& field : kParameterFields) {
        const QString name = QString::fromUtf8(field.name.data(), static_cast<qsizetype>(field.name.size()));
        const QString text = QString::fromStdString(texts.*field.text).trimmed();
        const QString unit = QString::fromUtf8(field.unit.data(), static_cast<qsizetype>(field.unit.size()));
        // Passing the values to one arg call replaces the places in a single pass, so a "%2" typed
        // in a field stays as typed.
        values << (unit.isEmpty() ? Tr::tr("%1 = %2").arg(name, text) : Tr::tr("%1 = %2 %3").arg(name, text, unit));
    }
    return Tr::tr("Calcolato per %1; i campi sono cambiati dopo: il prossimo comando lo aggiorna.")
        .arg(values.join(QStringLiteral("; ")));
}

} // namespace rlc
