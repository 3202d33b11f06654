/*
 * Shows the peak current against frequency in a window of its own, opened from an action installed
 * in a parameter form. Opening and recomputing follow the same path: the form's texts are read
 * once, PrepareResonanceCurve computes and draws from them, and ShowCurve puts the result on
 * screen. Nothing shown changes until the preparation has succeeded, so a fault or a cancel leaves
 * the previous curve. The pointer to the open window and the list of measured peaks live outside
 * the window, as function statics. The form's window may go before this one, so the form is
 * reached through followedForm.
 */
#include "resonance/resonance_window.h"
#include "view/resonance_texts.h"

#include "adjust/auto_update.h"
#include "analysis/refined_sweep.h"
#include "commands/commands.h"
#include "commands/parameter_form.h"
#include "commands/stale_results.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "plot/figure.h"
#include "resonance/resonance_figure.h"
#include "widgets/accessibility.h"
#include "widgets/controls.h"
#include "widgets/field_write.h"
#include "widgets/screen_placement.h"
#include "widgets/window_menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace rlc {

namespace {

// The window's texts, translated in the window's own context.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::ResonanceWindow)
};

constexpr int kFieldWidth = 140;
constexpr int kReadoutDigits = 4;

// The measured peaks in force, kept outside the window because closing deletes it: a window opened
// later still draws them.
std::vector<MeasuredPeak>& ShownPeaks()
{
    static std::vector<MeasuredPeak> peaks;
    return peaks;
}

// The open window, or null. The QPointer clears itself when the window is destroyed, and it is
// returned by reference so that Open can register a new window in it.
QPointer<ResonanceWindow>& CurrentWindow()
{
    static QPointer<ResonanceWindow> window;
    return window;
}

// The plot told in words, for assistive technology.
QString PlotDescription(const ResonanceCurve& curve)
{
    // The sweep must hold at least one point, since its first and last frequencies are read
    // without a check.
    const std::vector<SweepPoint>& points = curve.sweep.points;
    // The first arg call fills %1 and %2 in one pass; the second then fills the lowest place left,
    // %3, with the number of points.
    QString text = Tr::tr("La corrente iserie di picco a regime in funzione della frequenza f, in scala logaritmica da "
                          "%1 a %2 con %3 punti: in rosso i punti simulati come \"calcola valori\", in blu la curva "
                          "esatta, tratteggiata in verde la prima armonica. Linee verticali segnano fris e la f della "
                          "finestra principale; una linea arancione a metà potenza unisce f1 e f2; dei triangoli "
                          "segnano le sottorisonanze fris/3, fris/5 e seguenti.")
                       .arg(SiText(points.front().f, QStringLiteral("Hz"), kReadoutDigits),
                            SiText(points.back().f, QStringLiteral("Hz"), kReadoutDigits))
                       .arg(points.size());
    // Both optionals are dereferenced, so the sentence on the maximum is added only when both are
    // set.
    if (curve.analysis.fPeak && curve.analysis.exactPeak)
        text += Tr::tr(" Il massimo della curva esatta è %1 a %2.")
                    .arg(SiText(*curve.analysis.exactPeak, QStringLiteral("A"), kReadoutDigits),
                         SiText(*curve.analysis.fPeak, QStringLiteral("Hz"), kReadoutDigits));
    return text + Tr::tr(" Con le frecce sinistra e destra si sceglie un punto (con Maiusc un decimo dei punti, con "
                         "Inizio e Fine gli estremi): il suggerimento dice f e i tre picchi in quel punto.");
}

} // namespace

// The window's actions that its context menus list: all but those of the menu bar alone.
static QList<QAction*> ContextMenuActions(const QWidget& window)
{
    // An action without the property yields an invalid QVariant, which reads as false, so unmarked
    // actions are listed.
    QList<QAction*> actions;
    for (QAction* action : window.actions())
        if (!action->property(kMenuBarOnly).toBool())
            actions.append(action);
    return actions;
}

// The handlers below keep references to the form and its window. Their connections end with the
// window or the field they are bound to, so `parameters` has to live as long as those widgets can
// emit.
void InstallResonanceEntry(ParameterForm& parameters)
{
    QWidget& form = parameters.formWindow();
    auto* action = new QAction(Tr::tr("Curva di risonanza..."), &form);
    action->setObjectName(QStringLiteral("ResonanceCurve"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    action->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window both makes its shortcut work there and puts it in actions(),
    // from which the context menus are filled.
    form.addAction(action);
    QObject::connect(action, &QAction::triggered, &form, [&form, &parameters] {
        RunOutsideAutoUpdate(form, [&parameters] { ResonanceWindow::Open(parameters); });
    });
    // Labels and pictures leave the event to the window behind them, so one menu serves all three; it holds every
    // action of the window, this one and those added after it.
    form.setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built afresh at each request, so it picks up actions added since. It does not
    // own the actions it lists, and they survive its destruction.
    QObject::connect(&form, &QWidget::customContextMenuRequested, &form, [&form](QPoint position) {
        QMenu menu(&form);
        menu.setObjectName(QStringLiteral("FormMenu"));
        menu.addActions(ContextMenuActions(form));
        menu.exec(form.mapToGlobal(position));
    });
    for (const ParameterField& field : kParameterFields) {
        QLineEdit* edit = &parameters.Field(field.text);
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(edit, &QWidget::customContextMenuRequested, edit, [edit, &form](QPoint position) {
            // Qt hands the standard edit menu over to the caller, so the unique_ptr frees it once
            // exec has returned.
            const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
            menu->setObjectName(QStringLiteral("FieldMenu"));
            menu->addSeparator();
            menu->addActions(ContextMenuActions(form));
            menu->exec(edit->mapToGlobal(position));
        });
    }
}

// Builds the widgets and their connections but computes nothing: the plot has no curve until Open
// calls ShowCurve. The window has no parent widget, so its life ends by its own closing and not
// with the form's window.
ResonanceWindow::ResonanceWindow(ParameterForm& form)
    : m_form(&form), m_formWindow(&form.formWindow())
{
    setObjectName(QStringLiteral("ResonanceWindow"));
    // Closing deletes the window, which empties CurrentWindow and makes the next Open build a new
    // one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Tr::tr("Curva di risonanza"));
    setWindowIcon(WindowIcon());
    setFont(ControlFont());
    InstallAccessibleInterfaces();

    m_plot = new ResonancePlot(this);
    m_plot->setObjectName(QStringLiteral("ResonancePlot"));
    MarkAsTextValue(*m_plot, "readout", QAccessible::Chart);
    m_plot->setAccessibleName(Tr::tr("Curva di risonanza: iserie di picco in funzione di f"));

    auto* controls = new QHBoxLayout;
    // Takes the member pointer by reference and sets it to the new edit. The caption becomes the
    // edit's buddy, and Return in any of the three fields computes as the button does.
    const auto addField = [&](const char* name, const QString& label, QLineEdit*& edit) {
        auto* caption = new QLabel(label, this);
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setFixedWidth(kFieldWidth);
        edit->setAccessibleName(label);
        caption->setBuddy(edit);
        controls->addWidget(caption);
        controls->addWidget(edit);
        connect(edit, &QLineEdit::returnPressed, this, &ResonanceWindow::RecomputeAsked);
    };
    addField("FromField", Tr::tr("da [Hz]"), m_from);
    addField("ToField", Tr::tr("a [Hz]"), m_to);
    addField("PointsField", Tr::tr("punti"), m_points);
    // The count has a default from the start; the two bounds stay empty until a study or the first
    // curve fills them.
    m_points->setText(QString::number(kDefaultResonancePoints));
    auto* compute = new QPushButton(Tr::tr("Calcola"), this);
    compute->setObjectName(QStringLiteral("ComputeButton"));
    m_use = new QPushButton(Tr::tr("Usa questa frequenza"), this);
    m_use->setObjectName(QStringLiteral("UseFrequencyButton"));
    m_use->setToolTip(Tr::tr("Scrive la f del cursore nel campo f della finestra principale"));
    // There is no cursor yet, hence no frequency to use; cursorMoved and ShowCurve set the state
    // from then on.
    m_use->setEnabled(false);
    auto* close = new QPushButton(Tr::tr("Esci"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    controls->addSpacing(8);
    controls->addWidget(compute);
    controls->addWidget(m_use);
    controls->addStretch();
    controls->addWidget(close);

    m_readout = MakeNoteLabel("ReadoutLabel", this);
    m_parameters = MakeNoteLabel("ParametersLabel", this);
    m_band = MakeNoteLabel("BandLabel", this);
    m_note = MakeNoteLabel("NoteLabel", this);
    m_peakNote = MakeNoteLabel("PeakNoteLabel", this);
    m_stale = MakeStaleNoteLabel("StaleLabel", this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_plot, 0, Qt::AlignHCenter);
    layout->addLayout(controls);
    for (QLabel* label : {m_readout, m_parameters, m_band, m_note, m_peakNote, m_stale})
        layout->addWidget(label);
    layout->addStretch();
    // The window is held at its layout's size hint, so it grows and shrinks as the notes below the
    // plot are shown and hidden, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each call places its second widget right after its first, so the calls have to run along the
    // chain from plot to close button.
    setTabOrder(m_plot, m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_points);
    setTabOrder(m_points, compute);
    setTabOrder(compute, m_use);
    setTabOrder(m_use, close);
    m_plot->setFocus();

    // Needs m_plot already built, because the actions' menus are connected to it.
    AddActions();
    KeepInsideScreen(*this);
    connect(compute, &QPushButton::clicked, this, &ResonanceWindow::RecomputeAsked);
    connect(m_use, &QPushButton::clicked, this, &ResonanceWindow::UseCursorFrequency);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    // A cursor that moves stands on a point, so the button can be enabled without asking for
    // cursorPoint.
    connect(m_plot, &ResonancePlot::cursorMoved, this, [this] {
        m_use->setEnabled(true);
        m_readout->setText(m_plot->readout());
    });
    // Supplies the texts to compare with those of the curve. Once the form's window is gone there
    // are no fields to read, and the curve's own texts stand in for them.
    m_staleResults = new StaleResults([this] { return followedForm() ? followedForm()->Texts() : m_texts; }, this);
    for (QLabel* result : {m_readout, m_band})
        m_staleResults->AddResult(*result);
    connect(m_staleResults, &StaleResults::staleChanged, this, &ResonanceWindow::UpdateStaleNote);
    // The receiver is a child of this window, so Qt drops the connection when the window is
    // deleted, even though the form lives on.
    connect(&form.fieldChanges(), &FieldChanges::textsChanged, m_staleResults, &StaleResults::Update);
    // While it is open, the curve follows the fields with the results and the graph, under their progress and faults.
    FollowAutoUpdate(*this, form.formWindow(), [this] { Recompute(); });
}

void ResonanceWindow::RecomputeAsked()
{
    RunOutsideAutoUpdate(*this, [this] { Recompute(); });
}

// The same QAction objects serve the menu bar and the plot's context menu, so a scale ticked in
// one is ticked in the other. The constructor calls this once.
void ResonanceWindow::AddActions()
{
    // A command of the chart shown, once there is one.
    const auto add = [this](const char* name, const QString& text, QKeySequence::StandardKey key,
                            std::function<void(const ResonanceChart&)> run) {
        // The chart is looked up when the command runs, not when it is made: the actions exist
        // before the first curve, and each new curve replaces the chart.
        return AddWindowCommand(*this, name, text, key, [this, run = std::move(run)] {
            if (m_plot->chart())
                run(*m_plot->chart());
        });
    };
    // The order here is the order in both the File menu and the context menu.
    const QList<QAction*> exports = {
        add("CopyFigure", Tr::tr("Copia immagine"), QKeySequence::Copy,
            [](const ResonanceChart& chart) { CopyResonanceFigure(chart); }),
        add("SaveFigure", Tr::tr("Salva immagine..."), QKeySequence::Save,
            [this](const ResonanceChart& chart) { AskAndSaveResonanceFigure(chart, this); }),
        add("ExportSamples", Tr::tr("Esporta campioni..."), QKeySequence::UnknownKey,
            [this](const ResonanceChart& chart) { AskAndExportResonanceCsv(chart.curve(), this); }),
        add("PrintFigure", Tr::tr("Stampa..."), QKeySequence::Print,
            [this](const ResonanceChart& chart) { AskAndPrintResonanceFigure(chart, this); }),
    };
    auto* range = new QAction(Tr::tr("Intervallo e punti..."), this);
    range->setObjectName(QStringLiteral("AskRange"));
    connect(range, &QAction::triggered, this, [this] { RunOutsideAutoUpdate(*this, [this] { AskRange(); }); });
    auto* use = new QAction(Tr::tr("Usa questa frequenza"), this);
    use->setObjectName(QStringLiteral("UseFrequency"));
    connect(use, &QAction::triggered, this, &ResonanceWindow::UseCursorFrequency);
    // With this policy a right click on the plot emits customContextMenuRequested; without it the
    // handler connected below would not run.
    m_plot->setContextMenuPolicy(Qt::CustomContextMenu);
    m_menus = new WindowMenus(*this);
    for (QAction* action : exports)
        m_menus->Add(MenuName::File, action);
    m_menus->Add(MenuName::View, range);
    m_menus->AddSeparator(MenuName::Tools);
    m_menus->Add(MenuName::Tools, use);
    // The cursor can come or go between two openings, so the entry's state is brought up to date
    // just before the menu appears.
    connect(m_menus->menu(MenuName::Tools), &QMenu::aboutToShow, this,
            [this, use] { use->setEnabled(m_plot->cursorPoint().has_value()); });
    // The axes' scales: f logarithmic or linear, the current linear or in dB below the peak.
    const auto scale = [this](const char* name, const QString& text) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        return action;
    };
    QAction* linear = scale("LinearFrequency", Tr::tr("Frequenza in scala lineare"));
    QAction* decibel = scale("DecibelCurrent", Tr::tr("Corrente in dB"));
    // SetAxes takes both scales together, so either toggle reads both actions and keeps the
    // other's choice. The frequency entry is inverted: with "LinearFrequency" ticked and
    // "DecibelCurrent" not, logFrequency and decibel are both false.
    for (QAction* action : {linear, decibel})
        connect(action, &QAction::toggled, this, [this, linear, decibel] {
            m_plot->SetAxes({.logFrequency = !linear->isChecked(), .decibel = decibel->isChecked()});
        });
    m_menus->AddSeparator(MenuName::View);
    m_menus->Add(MenuName::View, linear);
    m_menus->Add(MenuName::View, decibel);
    // The captures are copies, since the local variables are gone by the time a menu is asked for.
    connect(m_plot, &QWidget::customContextMenuRequested, this, [this, exports, range, use, linear, decibel](QPoint position) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("ResonanceMenu"));
        menu.addActions(exports);
        menu.addSeparator();
        menu.addAction(range);
        // This menu does not pass through the Tools menu's aboutToShow, so it has to refresh the
        // entry itself.
        use->setEnabled(m_plot->cursorPoint().has_value());
        menu.addAction(use);
        menu.addSeparator();
        menu.addAction(linear);
        menu.addAction(decibel);
        // The main window's entries that belong with the curve too ("Misure..."), theirs to run.
        if (m_formWindow) {
            bool first = true;
            for (QAction* shared : m_formWindow->actions())
                if (shared->property(kSharedWithCurveMenu).toBool()) {
                    // std::exchange returns the old value, true just the first time. Two shared
                    // actions thus give one separator and two entries, and none gives no
                    // separator.
                    if (std::exchange(first, false))
                        menu.addSeparator();
                    menu.addAction(shared);
                }
        }
        menu.exec(m_plot->mapToGlobal(position));
    });
}

ResonanceWindow* ResonanceWindow::Open(ParameterForm& form)
{
    // One copy of the texts goes both to the computation and to ShowCurve, so the curve is
    // labelled with what it was computed from even if a field changes meanwhile.
    const ParameterTexts texts = form.Texts();
    // As a reference to the shared pointer, it shows its present state when tested again after the
    // preparation, and assigning to it registers the new window for Instance and
    // ShowMeasuredPeaks.
    QPointer<ResonanceWindow>& window = CurrentWindow();
    // An open window's count is kept for the new curve. A count that cannot be read falls back to
    // the default here instead of stopping the opening, whereas Recompute lets it count as a
    // fault.
    const std::int32_t points = [&] {
        if (!window)
            return kDefaultResonancePoints;
        try {
            return ParseCount(window->m_points->text().toStdString(), "punti", 2);
        } catch (const Fault&) {
            return kDefaultResonancePoints;
        }
    }();
    // A study's range, from its file or from the window that held it, is the first curve's; otherwise the bounds as
    // the range fields will show them, so that "Calcola" computes the same curve again.
    const StudyResonance saved =
        !window && form.studySession() ? form.studySession()->Capture().resonance : StudyResonance{};
    // Called back by the preparation, because the default bounds need fris, which is known only
    // then. Each value is chosen by itself: a saved "from" of 200 with no saved "to" gives a range
    // from 200 to fris times the factor. With a window already open `saved` is empty, so its count
    // is kept but its bounds are replaced by ones around the new fris.
    const ResonanceRange range = [points, saved](const ResonanceFigures& resonance) {
        const double from = saved.from.empty() ? WrittenFieldValue(resonance.fris / kResonanceRangeFactor)
                                               : ParseNumber(saved.from, "da");
        const double to = saved.to.empty() ? WrittenFieldValue(resonance.fris * kResonanceRangeFactor)
                                           : ParseNumber(saved.to, "a");
        return CheckLogSpacedRange(from, to, saved.points.empty() ? points : ParseCount(saved.points, "punti", 2));
    };
    // A new window's plot draws at its screen's ratio, which is the main window's until it is shown elsewhere.
    const CurveLook look{.measured = ShownPeaks(),
                         .axes = window ? window->m_plot->axes() : ResonanceAxes{},
                         .ratio = window ? window->m_plot->devicePixelRatioF() : form.formWindow().devicePixelRatioF()};
    // Runs before any window is made, so a failed first opening leaves no empty window behind, and
    // a failed later one leaves the open window as it was.
    std::optional<PreparedCurve> curve = PrepareResonanceCurve(ProgressRunner(&form.formWindow()), texts, range, look);
    if (!curve)
        return nullptr;
    if (!window) {
        window = new ResonanceWindow(form);
        // Done once for each window, on its creation, and before ShowCurve, which then writes the
        // range really computed into the fields.
        window->m_studyPart.Attach(form.studySession());
    }
    // The two pointers are set as a pair: followedForm hands out m_form on the strength of
    // m_formWindow being alive, so they must belong to the same form.
    window->m_form = &form;
    window->m_formWindow = &form.formWindow();
    window->ShowCurve(std::move(*curve), texts);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

ResonanceWindow* ResonanceWindow::Instance() { return CurrentWindow(); }

ResonanceWindow::~ResonanceWindow() = default;

void ResonanceWindow::SaveInto(Study& study) const
{
    // A field left as the study's opening showed it keeps the file's text, empty or not, so that a study opened and
    // saved keeps "punti" empty rather than writing the default the box shows.
    const auto kept = [](const QLineEdit& field, const QString& shown, const std::string& file) {
        return field.text() == shown ? file : field.text().toStdString();
    };
    // The braces build the whole new value before it is assigned, so each call still reads the
    // study's old texts.
    study.resonance = {kept(*m_from, m_shownTexts[0], study.resonance.from),
                       kept(*m_to, m_shownTexts[1], study.resonance.to),
                       kept(*m_points, m_shownTexts[2], study.resonance.points)};
}

void ResonanceWindow::LoadFrom(const Study& study)
{
    // A bound missing from the study leaves its field alone, while a missing count resets its
    // field to the default.
    if (!study.resonance.from.empty())
        m_from->setText(QString::fromStdString(study.resonance.from));
    if (!study.resonance.to.empty())
        m_to->setText(QString::fromStdString(study.resonance.to));
    m_points->setText(study.resonance.points.empty() ? QString::number(kDefaultResonancePoints)
                                                     : QString::fromStdString(study.resonance.points));
    // Has to come last: it records what the fields now show, including a bound left alone, and
    // SaveInto tells by it whether a field has changed since.
    m_shownTexts = {m_from->text(), m_to->text(), m_points->text()};
}

void ShowMeasuredPeaks(std::vector<MeasuredPeak> peaks)
{
    // Stored before the window is looked for, so that peaks set while none is open are drawn by
    // the next one.
    ShownPeaks() = std::move(peaks);
    const QPointer<ResonanceWindow>& window = CurrentWindow();
    if (!window || !window->plot()->chart())
        return;
    // Works on a copy, since SetCurve replaces the chart that holds the original. Just the
    // measured peaks change, so the sweep need not be computed again.
    ResonanceCurve curve = window->plot()->chart()->curve();
    curve.measured = ShownPeaks();
    window->plot()->SetCurve(std::move(curve));
}

bool ResonanceWindow::Recompute()
{
    // With the form's window gone, the texts of the last curve are used, so the range and the
    // points can still be changed.
    const ParameterTexts texts = followedForm() ? followedForm()->Texts() : m_texts;
    // Copied out of the widgets before the preparation starts, so the callback below works on
    // fixed strings and touches no field.
    const std::string from = m_from->text().toStdString(), to = m_to->text().toStdString(),
                      points = m_points->text().toStdString();
    const CurveLook look{.measured = ShownPeaks(), .axes = m_plot->axes(), .ratio = m_plot->devicePixelRatioF()};
    // The figures are ignored here, unlike in Open: the range is what the fields say. The texts
    // are parsed inside the callback, so that one that cannot be read stops the preparation like
    // its other faults.
    std::optional<PreparedCurve> curve = PrepareResonanceCurve(ProgressRunner(this), texts, [&](const ResonanceFigures&) {
        const double f1 = ParseNumber(from, "da");
        const double f2 = ParseNumber(to, "a");
        // The count is read and its memory checked here; the range's frequencies are made where Annulla is heard.
        return CheckLogSpacedRange(f1, f2, ParseCount(points, "punti", 2));
    }, look);
    // Leaving before ShowCurve keeps the curve, its notes and m_texts in step with one another.
    if (!curve)
        return false;
    ShowCurve(std::move(*curve), texts);
    return true;
}

// Brings the fields, notes, plot and stale state in line with one computed curve. Open and
// Recompute both end here, and the sweep must have at least one point.
void ResonanceWindow::ShowCurve(PreparedCurve prepared, const ParameterTexts& texts)
{
    m_texts = texts;
    // Refers into prepared.chart, which is moved into the plot further down, so whatever reads
    // `curve` has to stand before that move.
    const ResonanceCurve& curve = prepared.chart.curve();
    const std::vector<SweepPoint>& points = curve.sweep.points;
    // The fields take the ends and the count of the sweep really computed, so they describe the
    // curve shown whatever was typed.
    WriteFieldText(*m_from, FieldNumberText(points.front().f));
    WriteFieldText(*m_to, FieldNumberText(points.back().f));
    WriteFieldText(*m_points, QString::number(points.size()));
    m_parameters->setText(Tr::tr("La curva è calcolata per: %1.").arg(ParametersLine(curve.sweep.parameters)));
    m_band->setText(BandLine(curve));
    const QString note = MissingPointsNote(curve);
    m_note->setText(note);
    // A hidden label takes no room in the layout, so the fixed-size window closes up when there is
    // nothing to note.
    m_note->setVisible(!note.isEmpty());
    const QString peak = SimulationPeakNote(curve);
    m_peakNote->setText(peak);
    m_peakNote->setVisible(!peak.isEmpty());
    m_plot->setAccessibleDescription(PlotDescription(curve));
    // Drawn again here only where the plot's screen or the measured peaks changed while it was prepared.
    if (prepared.image.devicePixelRatio() == m_plot->devicePixelRatioF() &&
        SameMeasuredPeaks(curve.measured, ShownPeaks()) && prepared.chart.mapping().axes() == m_plot->axes())
        m_plot->SetChart(std::move(prepared.chart), std::move(prepared.image));
    else {
        // The prepared picture no longer fits the plot's state, so the curve is copied, given the
        // peaks in force now and drawn by the plot itself. Peaks set during the preparation reach
        // the new curve this way.
        ResonanceCurve drawn = prepared.chart.curve();
        drawn.measured = ShownPeaks();
        m_plot->SetCurve(std::move(drawn));
    }
    // Asked of the plot again, because the new chart may have changed whether there is a cursor
    // and what it reads.
    m_use->setEnabled(m_plot->cursorPoint().has_value());
    m_readout->setText(m_plot->readout());
    // Must precede UpdateStaleNote, which reads the stale state that follows from these texts.
    m_staleResults->SetComputed(texts);
    UpdateStaleNote();
}

// Runs on staleChanged and at the end of ShowCurve, so the note is also right for a curve just
// computed.
void ResonanceWindow::UpdateStaleNote()
{
    const bool stale = m_staleResults->stale();
    m_stale->setText(stale ? Tr::tr("I campi della finestra principale sono cambiati: la curva resta quella dei "
                                    "parametri elencati qui sopra finché non si preme \"Calcola\".")
                           : QString());
    m_stale->setVisible(stale);
}

void ResonanceWindow::UseCursorFrequency()
{
    // The cursor is an index into the sweep's points, not a frequency. The button and the menu
    // entries all lead here, so the checks cover a missing cursor or chart and a form whose window
    // has gone, where nothing is written.
    const std::optional<std::size_t> k = m_plot->cursorPoint();
    if (!k || !m_plot->chart() || !followedForm())
        return;
    const double f = m_plot->chart()->curve().sweep.points[*k].f;
    WriteFieldText(followedForm()->Field(&ParameterTexts::f), FieldNumberText(f));
}

void ResonanceWindow::AskRange()
{
    // A child of this window whose fields bear the same object names as the window's own, so while
    // it is open a search by name from the window can meet two of each.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("RangeDialog"));
    dialog.setWindowTitle(Tr::tr("Intervallo e punti"));
    auto* form = new QFormLayout(&dialog);
    // Starts each edit from the window's present text, so accepting the dialog unchanged asks for
    // the same range.
    const auto field = [&](const char* name, const QString& label, const QLineEdit* from) {
        auto* edit = new QLineEdit(from->text(), &dialog);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(label);
        form->addRow(label, edit);
        return edit;
    };
    QLineEdit* from = field("FromField", Tr::tr("da [Hz]"), m_from);
    QLineEdit* to = field("ToField", Tr::tr("a [Hz]"), m_to);
    QLineEdit* points = field("PointsField", Tr::tr("punti"), m_points);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Cancelling leaves the window's fields untouched, since the dialog edits copies.
    if (dialog.exec() != QDialog::Accepted)
        return;
    WriteFieldText(*m_from, from->text());
    WriteFieldText(*m_to, to->text());
    WriteFieldText(*m_points, points->text());
    // The texts are checked here and not in the dialog: if one cannot be read, the fields keep it
    // and the old curve stays. The action that opens the dialog already runs outside the automatic
    // update, so plain Recompute is enough.
    Recompute();
}

} // namespace rlc
