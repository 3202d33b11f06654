/*
 * Shows the spectrum in a single window that follows the parameter form. Open and Recompute read
 * the form's texts, compute under a progress report and, only on success, hand the result to
 * ShowSpectrum, which refreshes the labels, the chart and the stale state together. The plot owns
 * the chart and a harmonic cursor moved by mouse or keys, and its cursorMoved signal feeds the
 * read-out label. Changing the axis lays the same spectrum out again without computing. Requests
 * from the user go through RunOutsideAutoUpdate, while automatic updates call Recompute directly.
 */
#include "spectrum/spectrum_window.h"

#include "adjust/auto_update.h"
#include "commands/commands.h"
#include "commands/parameter_form.h"
#include "commands/stale_results.h"
#include "core/fault.h"
#include "plot/figure.h"
#include "spectrum/spectrum_figure.h"
#include "view/spectrum_texts.h"
#include "widgets/accessibility.h"
#include "widgets/controls.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::SpectrumWindow)
};

constexpr QColor kCursor(0, 0, 160);
constexpr int kCursorStepsAcross = 10; // Shift+arrow moves the cursor by a tenth of the harmonics

// The QPointer clears itself when the window is destroyed, as it is on closing, so the next Open
// finds null and builds a new one.
QPointer<SpectrumWindow>& CurrentWindow()
{
    static QPointer<SpectrumWindow> window;
    return window;
}

// Reads the fields as a compute command does (a fault there is reported as there) and computes the spectrum under the
// progress dialog, or the reporter of an automatic update; nothing where a fault or a cancel stopped it.
std::optional<Spectrum> ComputeShown(QWidget* parent, const ParameterTexts& texts, std::int32_t K)
{
    std::optional<Spectrum> spectrum;
    RunWithProgress(parent, [&](const ProgressCallback& progress) {
        // The fields are read inside the guarded call, so a fault in them takes the same path as
        // one in the computation and leaves the result empty.
        spectrum = ComputeSpectrum(ReadCircuitParameters(texts), K, progress);
    });
    return spectrum;
}

} // namespace

SpectrumPlot::SpectrumPlot(QWidget* parent)
    : QFrame(parent)
{
    MakeSunkenPicture(*this);
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // follow a hovering mouse.
    setMouseTracking(true);
    setFixedSize(sizeHint());
}

QSize SpectrumPlot::sizeHint() const
{
    // The frame takes its width on both sides: 2 pixels of frame add 4, which leaves exactly the
    // chart's size inside.
    const int border = 2 * frameWidth();
    return kSpectrumChartSize + QSize(border, border);
}

// Replaces the chart and keeps the cursor on its harmonic, or on the last one where the new
// spectrum is shorter: a cursor on 40 goes to 25 when K is 25.
void SpectrumPlot::SetChart(SpectrumChart chart)
{
    m_chart.emplace(std::move(chart));
    const std::optional<std::int32_t> cursor = m_cursor;
    // Cleared first so that MoveCursor sees a move even to the same k and emits cursorMoved, as
    // the values under it may have changed.
    m_cursor.reset();
    if (cursor)
        MoveCursor(std::min(*cursor, m_chart->spectrum().K));
    update();
}

// The one place where the cursor is set, for mouse, keys and a new chart. A k outside 0 to K, or
// no chart, changes nothing.
void SpectrumPlot::MoveCursor(std::int32_t k)
{
    if (!m_chart || k < 0 || k > m_chart->spectrum().K)
        return;
    const bool moved = m_cursor != k;
    m_cursor = k;
    m_readout = QString::fromStdString(HarmonicReadout(m_chart->spectrum(), k));
    setToolTip(m_readout);
    // The mouse calls this for every pixel within a column; comparing the spoken text keeps
    // assistive tools from being notified again of an unchanged value.
    if (const QString spoken = QString::fromStdString(HarmonicReadout(m_chart->spectrum(), k, true));
        spoken != m_spokenReadout) {
        m_spokenReadout = spoken;
        NotifyValueChanged(*this);
    }
    update();
    if (moved)
        emit cursorMoved(k);
}

void SpectrumPlot::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = contentsRect();
    // The chart's origin is the corner inside the frame; mouseMoveEvent subtracts the same offset,
    // so the two must change together.
    painter.translate(inside.topLeft());
    if (m_chart)
        m_chart->Paint(painter, m_cursor);
    else
        painter.fillRect(QRect(QPoint(0, 0), inside.size()), Qt::white);
    // The focus frame is drawn in the widget's own coordinates, hence after the shift is undone.
    painter.resetTransform();
    DrawFocusFrame(*this, painter);
}

void SpectrumPlot::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_chart)
        return;
    const std::optional<std::int32_t> k = m_chart->HarmonicAt(event->position().x() - contentsRect().left());
    // Outside the panels the tooltip goes, but the cursor and its read-out stay on the last
    // harmonic.
    if (!k) {
        QToolTip::hideText();
        return;
    }
    MoveCursor(*k);
    QToolTip::showText(event->globalPosition().toPoint(), m_readout, this);
}

void SpectrumPlot::keyPressEvent(QKeyEvent* event)
{
    if (!m_chart) {
        QFrame::keyPressEvent(event);
        return;
    }
    const std::int32_t K = m_chart->spectrum().K;
    // Harmonics 0 to K are K + 1 columns: K = 49 gives a step of 5, while K = 5 gives 6 / 10 = 0,
    // raised to 1 so that the key still moves.
    const std::int32_t step = event->modifiers() & Qt::ShiftModifier ? std::max(1, (K + 1) / kCursorStepsAcross) : 1;
    // The first key starts on the fundamental.
    const std::int32_t here = m_cursor.value_or(1);
    std::int32_t next = here;
    switch (event->key()) {
    // Without a cursor an arrow only places it on k = 1; Home and End go to their ends even then.
    case Qt::Key_Left: next = m_cursor ? here - step : here; break;
    case Qt::Key_Right: next = m_cursor ? here + step : here; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = K; break;
    // Other keys go to the base class and return before the cursor is touched.
    default: QFrame::keyPressEvent(event); return;
    }
    // The attribute Qt sets when focus moves by keyboard; the arrows set it too, since they are
    // keyboard use even after a click.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    // Stops at the ends without wrapping: from 47 with K = 49, Shift+Right asks for 52 and lands
    // on 49.
    MoveCursor(std::clamp(next, 0, K));
}

// Adds the command that opens the window to the form, with its shortcut. The action belongs to the
// form's window and refers to `parameters`, which must live as long as that window does.
void InstallSpectrumEntry(ParameterForm& parameters)
{
    QWidget& form = parameters.formWindow();
    auto* action = new QAction(Tr::tr("Spettro..."), &form);
    action->setObjectName(QStringLiteral("OpenSpectrum"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    action->setShortcutContext(Qt::WindowShortcut);
    form.addAction(action);
    QObject::connect(action, &QAction::triggered, &form, [&form, &parameters] {
        RunOutsideAutoUpdate(form, [&parameters] { SpectrumWindow::Open(parameters); });
    });
}

SpectrumWindow::SpectrumWindow(ParameterForm& form)
    : m_form(&form), m_formWindow(&form.formWindow())
{
    setObjectName(QStringLiteral("SpectrumWindow"));
    // Closing destroys the window, which is what empties the pointer in CurrentWindow.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Tr::tr("Spettro"));
    setWindowIcon(WindowIcon());
    setFont(ControlFont());
    InstallAccessibleInterfaces();

    m_plot = new SpectrumPlot(this);
    m_plot->setObjectName(QStringLiteral("SpectrumPlot"));
    MarkAsTextValue(*m_plot, "readout", QAccessible::Chart);
    m_plot->setAccessibleName(QString::fromUtf8(kSpectrumPlotName));

    auto* controls = new QHBoxLayout;
    auto* caption = new QLabel(Tr::tr("K, armoniche"), this);
    m_harmonics = new QSpinBox(this);
    m_harmonics->setObjectName(QStringLiteral("HarmonicsField"));
    // Half the 32-bit range leaves room for sums such as K + 1 and a cursor step past K.
    m_harmonics->setRange(1, std::numeric_limits<std::int32_t>::max() / 2);
    m_harmonics->setValue(kDefaultHarmonics);
    m_harmonics->setAccessibleName(Tr::tr("K, numero di armoniche"));
    caption->setBuddy(m_harmonics);
    auto* axisCaption = new QLabel(Tr::tr("Asse"), this);
    m_axis = new QComboBox(this);
    m_axis->setObjectName(QStringLiteral("AxisChoice"));
    // The order is relied on: ShowSpectrum and ChangeAxis take index 1 as dB and anything else as
    // linear.
    m_axis->addItem(Tr::tr("lineare"));
    m_axis->addItem(Tr::tr("dB"));
    m_axis->setAccessibleName(Tr::tr("Asse delle ampiezze"));
    axisCaption->setBuddy(m_axis);
    auto* compute = new QPushButton(Tr::tr("Calcola"), this);
    compute->setObjectName(QStringLiteral("ComputeButton"));
    auto* close = new QPushButton(Tr::tr("Esci"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    controls->addWidget(caption);
    controls->addWidget(m_harmonics);
    controls->addSpacing(8);
    controls->addWidget(axisCaption);
    controls->addWidget(m_axis);
    controls->addSpacing(8);
    controls->addWidget(compute);
    controls->addStretch();
    controls->addWidget(close);

    m_readout = MakeNoteLabel("ReadoutLabel", this);
    m_parameters = MakeNoteLabel("ParametersLabel", this);
    m_distortion = MakeNoteLabel("DistortionLabel", this);
    m_estimate = MakeNoteLabel("EstimateLabel", this);
    m_note = MakeNoteLabel("NoteLabel", this);
    m_stale = MakeStaleNoteLabel("StaleLabel", this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_plot, 0, Qt::AlignHCenter);
    layout->addLayout(controls);
    for (QLabel* label : {m_readout, m_distortion, m_estimate, m_parameters, m_note, m_stale})
        layout->addWidget(label);
    layout->addStretch();
    // The window keeps to its layout's size hint, so it grows and shrinks as notes appear and
    // vanish, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(m_plot, m_harmonics);
    setTabOrder(m_harmonics, m_axis);
    setTabOrder(m_axis, compute);
    setTabOrder(compute, close);
    // The arrow keys move the cursor as soon as the window opens.
    m_plot->setFocus();

    AddActions();
    connect(compute, &QPushButton::clicked, this, &SpectrumWindow::RecomputeAsked);
    // editingFinished also comes when the field merely loses focus; comparing with the K on show
    // avoids a computation each time the user tabs through.
    connect(m_harmonics, &QSpinBox::editingFinished, this, [this] {
        if (m_plot->chart() && m_harmonics->value() != m_plot->chart()->spectrum().K)
            RecomputeAsked();
    });
    // Connected after the items are added, because adding the first one already changes the
    // current index.
    connect(m_axis, &QComboBox::currentIndexChanged, this, &SpectrumWindow::ChangeAxis);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(m_plot, &SpectrumPlot::cursorMoved, this, [this] { m_readout->setText(m_plot->readout()); });
    // Gives the texts to compare with those last computed: the form's, or the stored ones where no
    // form is followed, which then count as unchanged.
    m_staleResults = new StaleResults([this] { return followedForm() ? followedForm()->Texts() : m_texts; }, this);
    connect(m_staleResults, &StaleResults::staleChanged, this, &SpectrumWindow::UpdateStaleNote);
    connect(&form.fieldChanges(), &FieldChanges::textsChanged, m_staleResults, &StaleResults::Update);
    // While it is open, the spectrum follows the fields with the results and the graph, under their progress and faults.
    FollowAutoUpdate(*this, form.formWindow(), [this] { Recompute(); });
}

void SpectrumWindow::AddActions()
{
    // Wraps each command so that it does nothing until there is a chart, which spares every `run`
    // that check.
    const auto add = [this](const char* name, const QString& text, QKeySequence::StandardKey key,
                            std::function<void(const SpectrumChart&)> run) {
        return AddWindowCommand(*this, name, text, key, [this, run = std::move(run)] {
            if (m_plot->chart())
                run(*m_plot->chart());
        });
    };
    const QList<QAction*> exports = {
        add("CopyFigure", Tr::tr("Copia immagine"), QKeySequence::Copy,
            [](const SpectrumChart& chart) { CopySpectrumFigure(chart); }),
        add("SaveFigure", Tr::tr("Salva immagine..."), QKeySequence::Save,
            [this](const SpectrumChart& chart) { AskAndSaveSpectrumFigure(chart, this); }),
        add("ExportSamples", Tr::tr("Esporta campioni..."), QKeySequence::UnknownKey,
            [this](const SpectrumChart& chart) { AskAndExportSpectrumCsv(chart.spectrum(), this); }),
        add("PrintFigure", Tr::tr("Stampa..."), QKeySequence::Print,
            [this](const SpectrumChart& chart) { AskAndPrintSpectrumFigure(chart, this); }),
    };
    m_plot->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu offers the very actions that carry the shortcuts, so both run the same code; the
    // position comes in the plot's coordinates.
    connect(m_plot, &QWidget::customContextMenuRequested, this, [this, exports](QPoint position) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("SpectrumMenu"));
        menu.addActions(exports);
        menu.exec(m_plot->mapToGlobal(position));
    });
}

// Computes first and touches the window only on success: a fault or a cancel opens no empty window
// and leaves one already open as it was. An open window's K is used again, otherwise the default.
SpectrumWindow* SpectrumWindow::Open(ParameterForm& form)
{
    const ParameterTexts texts = form.Texts();
    QPointer<SpectrumWindow>& window = CurrentWindow();
    const std::int32_t K = window ? window->m_harmonics->value() : kDefaultHarmonics;
    std::optional<Spectrum> spectrum = ComputeShown(&form.formWindow(), texts, K);
    if (!spectrum)
        return nullptr;
    // Tested again after the computation, since the pointer may have cleared itself meanwhile; the
    // assignment goes through the reference and so registers the new window.
    if (!window)
        window = new SpectrumWindow(form);
    window->m_form = &form;
    window->m_formWindow = &form.formWindow();
    window->ShowSpectrum(std::move(*spectrum), texts);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Null while no window exists; it never creates one.
SpectrumWindow* SpectrumWindow::Instance() { return CurrentWindow(); }

void SpectrumWindow::RecomputeAsked()
{
    RunOutsideAutoUpdate(*this, [this] { Recompute(); });
}

bool SpectrumWindow::Recompute()
{
    // Taken once, so the texts stored with the result are those it was computed from, even if the
    // fields change meanwhile.
    const ParameterTexts texts = followedForm() ? followedForm()->Texts() : m_texts;
    std::optional<Spectrum> spectrum = ComputeShown(this, texts, m_harmonics->value());
    // What is shown, and the texts it is judged stale against, remain those of the last success.
    if (!spectrum)
        return false;
    ShowSpectrum(std::move(*spectrum), texts);
    return true;
}

// Every label reads `spectrum` before it is moved into the chart, so a new line that needs it must
// come before SetChart.
void SpectrumWindow::ShowSpectrum(Spectrum spectrum, const ParameterTexts& texts)
{
    m_texts = texts;
    // Brings the field level with the spectrum, so that a later editingFinished finds no
    // difference and does not compute again.
    m_harmonics->setValue(spectrum.K);
    m_parameters->setText(QString::fromStdString(SpectrumParametersLine(spectrum)));
    m_distortion->setText(QString::fromStdString(DistortionText(spectrum)));
    m_estimate->setText(QString::fromStdString(EstimateLine(spectrum)));
    const QString note = QString::fromStdString(SimulationFaultNote(spectrum));
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    m_plot->setAccessibleDescription(QString::fromStdString(SpectrumDescription(spectrum)));
    const SpectrumAxis axis = m_axis->currentIndex() == 1 ? SpectrumAxis::Decibel : SpectrumAxis::Linear;
    m_plot->SetChart(SpectrumChart(std::move(spectrum), axis));
    // Set here as well because SetChart emits cursorMoved only where there is a cursor.
    m_readout->setText(m_plot->readout());
    m_staleResults->SetComputed(texts);
    // Called outright, so the note is right on first showing without waiting for staleChanged.
    UpdateStaleNote();
}

void SpectrumWindow::ChangeAxis()
{
    // The constructor takes the spectrum by value, so the new chart has its own copy before
    // SetChart replaces the old one. Without a chart the choice waits for ShowSpectrum, which
    // reads it.
    if (const SpectrumChart* chart = m_plot->chart())
        m_plot->SetChart(
            SpectrumChart(chart->spectrum(), m_axis->currentIndex() == 1 ? SpectrumAxis::Decibel : SpectrumAxis::Linear));
}

void SpectrumWindow::UpdateStaleNote()
{
    const bool stale = m_staleResults->stale();
    m_stale->setText(stale ? QString::fromUtf8(kSpectrumStaleNote) : QString());
    m_stale->setVisible(stale);
}

} // namespace rlc
