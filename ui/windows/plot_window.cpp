/*
 * Shows the current graph in a single window and lets the user zoom, pan, place cursors and add
 * traces on it. PlotSteadyState and PlotWithTransient fetch the window with Load, tell it with
 * SetForm which main window asked, and draw through its GraphDrawing, whose signals refresh the
 * overlays, the view and the description. What the user has chosen to see is held in m_view:
 * handlers change a copy and pass it to SetView, which bounds it, brings the menu entries into
 * line and calls UpdateView. The actions are made before AddMenus, which hands them to the menu
 * bar.
 */
#include "windows/plot_window.h"
#include "view/figure_texts.h"
#include "view/plot_tools.h"

#include "widgets/accessibility.h"
#include "adjust/adjustments_window.h"
#include "adjust/auto_update.h"
#include "commands/commands.h"
#include "commands/parameter_form.h"
#include "widgets/controls.h"
#include "plot/exact_overlay.h"
#include "plot/measured_overlay.h"
#include "core/fault.h"
#include "plot/axis_numbers.h"
#include "plot/graph_drawing.h"
#include "plot/plot_area.h"
#include "export/plot_export.h"
#include "widgets/screen_placement.h"
#include "widgets/scrolling_client.h"
#include "widgets/window_menus.h"
#include "plot/scope_view.h"
#include "plot/view_drawing.h"
#include "export/view_figure.h"
#include "spectrum/spectrum_window.h"

#include <QCoreApplication>
#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace rlc {

namespace {

// At 96 pixels to the inch, 15 twips a pixel, this is a client area of 1090 by 639 pixels.
constexpr int kClientWidth = 16350;  // twips
constexpr int kClientHeight = 9585;  // twips
constexpr QRect kPicture1(QPoint(240, 120), kPlotAreaTwips);
constexpr QRect kLabel1(6405, 9135, 2880, 225); // 135 twips wider than first drawn, so the longer caption fits
constexpr QRect kCommand1(15225, 2940, 855, 435);
constexpr double kWheelZoom = 1.25;     // one notch of the wheel
constexpr double kKeyZoom = 2.0;        // + and −
constexpr double kWheelNotch = 120.0;   // eighths of a degree
constexpr double kMinimumSamples = 4.0; // the narrowest zoom still shows a few samples
constexpr double kMinimumHeight = 0.5;  // plot units: eighty times the whole height
constexpr int kAxesEdge = 4;            // pixels between the widest number of the vertical axis and the window's edge
// The order counts: the names and keys in AddViewActions, the entries of m_traces, the array in
// SetView and the indexes in SaveInto and LoadFrom all follow vC, vL, e.
constexpr std::array<SampleColumn, 3> kExtraTraces{SampleColumn::vC, SampleColumn::vL, SampleColumn::e};

// The one plot window. It deletes itself on closing, and the QPointer then turns null by itself,
// so Load knows to make a new one and Instance reports none.
QPointer<PlotWindow>& CurrentWindow()
{
    static QPointer<PlotWindow> window;
    return window;
}

// "Regolazioni nel grafico", a choice of the view kept for the run: a plot window opened again docks the panel too.
bool& AdjustmentsDocked()
{
    static bool docked = false;
    return docked;
}

// What the plot area shows, in words, for assistive technology; an empty caption is a blank area.
QString PlotDescription(const QString& caption, std::int32_t NP, const QString& notes = {})
{
    // Qualified with the namespace because this helper has the same name and would otherwise be
    // found first and hide the function meant.
    return QString::fromStdString(rlc::PlotDescription(caption.toStdString(), NP, notes.toStdString()));
}

// What the view adds to the drawing, in words: the extra traces with their colours, the cursors, the zoom, the scale.
QString ViewNotes(const PlotView& view, const PlotDecoration& decoration)
{
    std::vector<SampleColumn> shown;
    for (const SampleColumn c : kExtraTraces)
        if (view.Shows(c))
            shown.push_back(c);
    // The common scale is mentioned when the view really paints in place of the image and shows
    // the whole graph; a zoomed view is described as zoomed instead.
    return QString::fromStdString(ViewDescriptionNotes(shown, view.commonScale && decoration.replacesImage && view.window.whole(),
                                                       !view.window.whole(), view.cursorA.has_value(),
                                                       view.cursorB.has_value(), decoration.axesSpans.toStdString()));
}

} // namespace

// Builds the plot area first, then connects the drawing's signals, then makes the actions and
// menus. Some handlers use m_exact or m_commonScale, which do not exist yet when they are
// connected; that works because nothing is drawn before the constructor is done.
PlotWindow::PlotWindow()
{
    setObjectName(QStringLiteral("Form2"));
    // Closing destroys the window with its view, cursors and samples. The choice to dock the
    // adjustments survives, being kept in a static outside it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Corrente in funzione del tempo"));
    setWindowIcon(WindowIcon());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);
    auto* client = new ScrollingClient(Twips(QSize(kClientWidth, kClientHeight)), *this);
    m_client = client;
    QWidget* content = client->content();

    InstallAccessibleInterfaces();
    const QRect picture = Twips(kPicture1);
    m_picture1 = new PlotArea(picture.size(), content);
    MarkAsTextValue(*m_picture1, "readout", QAccessible::Chart);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->move(picture.topLeft());
    m_picture1->setFont(ControlFont());
    m_picture1->setAccessibleName(tr("Grafico della corrente iserie in funzione del tempo"));
    m_picture1->setAccessibleDescription(PlotDescription(QString(), 0));

    // The text is a placeholder until the drawing sends its first caption.
    m_label1 = new QLabel(QStringLiteral("Label1"), content);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(Twips(kLabel1));
    m_label1->setFont(ControlFont());
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label1->setWordWrap(true);

    auto* command1 = new WrappingButton(tr("Esci"), content);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setGeometry(Twips(kCommand1));
    command1->setFont(ControlFont());

    setTabOrder(m_picture1, command1);
    // The plot starts with the focus, so its arrow keys and the Enter shortcuts for the cursors
    // work at once.
    m_picture1->setFocus();

    m_drawing = new GraphDrawing(*m_picture1, this);
    m_samples = std::make_unique<GraphSamples>(m_drawing->drawn());
    connect(m_drawing, &GraphDrawing::captionShown, m_label1, &QLabel::setText);
    connect(m_drawing, &GraphDrawing::graphShown, this, &PlotWindow::UpdateDescription);
    // A new graph starts on the whole view without cursors; its traces and scale stay as chosen.
    connect(m_drawing, &GraphDrawing::frameDrawn, this, [this] {
        // Starts from the present view and resets just the window and the two cursors, which
        // belong to the old graph's times.
        PlotView view = m_view;
        view.window = {};
        view.cursorA.reset();
        view.cursorB.reset();
        SetView(view);
    });
    connect(m_drawing, &GraphDrawing::graphShown, this, [this](const DrawnGraph& drawn) {
        // The samples and lines kept from the former graph must go before UpdateView runs, as it
        // builds the decoration from both.
        m_samples->Reset();
        m_lines.Reset();
        // The entry can be used with a transient graph. It is disabled for the other kind but not
        // unticked, so the choice is back with the next transient.
        m_commonScale->setEnabled(drawn.description.kind == GraphKind::Transient);
        UpdateView();
        UpdateScope();
    });
    m_viewUpdate.setSingleShot(true);
    // With a zero interval the timer fires when control returns to the event loop. Several slots
    // drawn in one go restart the same timer and cost one repaint of the view instead of one each.
    m_viewUpdate.setInterval(0);
    connect(&m_viewUpdate, &QTimer::timeout, this, &PlotWindow::UpdateView);
    connect(m_drawing, &GraphDrawing::slotDrawn, this, [this] {
        // The default view adds nothing to the drawing, so a slot needs no repaint for it.
        if (m_view != PlotView{})
            m_viewUpdate.start();
    });
    // Lets the exact curve grow with the drawing. The slot asked for is the number of slots drawn
    // so far: after the third, slotPeaks holds three entries and just the third slot's lines are
    // appended to those of the first two.
    connect(m_drawing, &GraphDrawing::slotDrawn, this, [this](const DrawnGraph& drawn) {
        if (!m_exact->isChecked())
            return;
        // A graph's first slot starts its overlay; each slot after it adds its own.
        if (drawn.slotPeaks.size() == 1)
            m_exactPolylines.clear();
        for (QPolygonF& points :
             ExactPolylines(drawn, m_picture1->plotGeometry(), static_cast<std::int32_t>(drawn.slotPeaks.size())))
            m_exactPolylines.push_back(std::move(points));
        m_picture1->SetOverlay(m_exactPolylines);
    });

    // The Misure window's fitted waveform, over every steady-state graph.
    connect(m_drawing, &GraphDrawing::slotDrawn, this, &PlotWindow::UpdateMeasuredOverlay);
    connect(&MeasuredWaveformBoard::Instance(), &MeasuredWaveformBoard::changed, this,
            &PlotWindow::UpdateMeasuredOverlay);
    // The board is shared by the program and may already hold a waveform from before this window
    // opened; no signal would come for that one.
    UpdateMeasuredOverlay();

    // AddMenus must come last of these, since it passes on what the others made. AddSpectrumAction
    // must precede it too: its loop compares entries with m_spectrumAction, and while that is null
    // the null entries meant as separators would be skipped.
    AddViewActions();
    AddScopeAction();
    AddSpectrumAction();
    AddExportActions();
    AddMenus();
    client->FitWindowToScreen();
    KeepInsideScreen(*this);
    connect(m_picture1, &PlotArea::cursorPlaced, this, &PlotWindow::PlaceCursor);
    connect(m_picture1, &PlotArea::dragged, this, &PlotWindow::Pan);
    connect(m_picture1, &PlotArea::wheelTurned, this, [this](QPointF pixel, int eighths, bool vertical) {
        // The factor grows with the turn: one notch of 120 gives 1.25, two notches give 1.25
        // squared or 1.5625, and one notch back gives 0.8. Turning forth and back thus cancels
        // out, as long as no bound cuts in.
        Zoom(std::pow(kWheelZoom, eighths / kWheelNotch), pixel, vertical);
    });
    connect(command1, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(m_picture1, &PlotArea::pointerMoved, this, &PlotWindow::UpdateHoverReadout);
}

// Makes the commands that copy, save, export and print the figure, the "Soluzione esatta" entry,
// and the plot's context menu. The commands fetch the graph and the view when they run, not when
// they are made.
void PlotWindow::AddExportActions()
{
    // Never inside an automatic update, which would go on drawing into the figure being written.
    const auto add = [this](const char* name, const QString& text, QKeySequence::StandardKey key,
                            std::function<void()> run) { return AddWindowCommand(*this, name, text, key, std::move(run)); };
    // Each figure shows the view as it is when its command runs.
    const auto extras = [this] {
        // The scope view, when it is what the window shows, is what the figure shows.
        if (ScopeShown()) {
            // Brought up to date first, so that the figure gets the scope drawing at the plot's
            // present size.
            UpdateScope();
            return ScopeFigureExtras(*m_picture1, m_scope->drawing());
        }
        return ViewFigureExtras(*m_picture1, m_drawing->drawn());
    };
    const QList<QAction*> actions = {
        add("CopyFigure", tr("Copia immagine"), QKeySequence::Copy,
            [this, extras] {
                // Held in a local variable because its address is passed on; it lives until the
                // call has returned.
                const FigureExtras shown = extras();
                CopyFigure(*m_picture1, m_drawing->drawn(), &shown);
            }),
        add("SaveFigure", tr("Salva immagine..."), QKeySequence::Save,
            [this, extras] {
                const FigureExtras shown = extras();
                AskAndSaveFigure(*m_picture1, m_drawing->drawn(), this, &shown, ScopeShown());
            }),
        add("ExportSamples", tr("Esporta campioni..."), QKeySequence::UnknownKey,
            [this] { AskAndExportSamples(m_drawing->drawn(), this, m_exact->isChecked()); }),
        add("PrintFigure", tr("Stampa..."), QKeySequence::Print,
            [this, extras] {
                const FigureExtras shown = extras();
                AskAndPrintFigure(*m_picture1, m_drawing->drawn(), this, &shown);
            }),
    };
    m_exportActions = actions;
    m_exact = new QAction(tr("Soluzione esatta"), this);
    m_exact->setObjectName(QStringLiteral("ExactSolution"));
    m_exact->setCheckable(true);
    connect(m_exact, &QAction::toggled, this, &PlotWindow::UpdateExactOverlay);
    m_picture1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built afresh at each opening and goes away when exec() returns, while the
    // actions in it belong to the window. m_viewActions is read at that moment, so entries
    // appended after this connection appear as well.
    connect(m_picture1, &QWidget::customContextMenuRequested, this, [this, actions](QPoint position) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("PlotMenu"));
        menu.addActions(actions);
        menu.addSeparator();
        menu.addAction(m_exact);
        for (QAction* action : m_viewActions)
            if (action)
                menu.addAction(action);
            else
                menu.addSeparator();
        menu.exec(m_picture1->mapToGlobal(position));
    });
}

// Fills the File and View menus with the actions made earlier, adds the two cursor entries and the
// docking entry, and puts the status bar with its hint under the client area.
void PlotWindow::AddMenus()
{
    m_menus = new WindowMenus(*this);
    for (QAction* action : m_exportActions)
        m_menus->Add(MenuName::File, action);
    m_menus->Add(MenuName::View, m_exact);
    // The list has null entries where a separator stands. The spectrum entry is passed over, since
    // Strumenti already holds the main window's own.
    for (QAction* action : m_viewActions)
        if (action == m_spectrumAction)
            continue;
        else if (action)
            m_menus->Add(MenuName::View, action);
        else
            m_menus->AddSeparator(MenuName::View);
    // The cursors at the keyboard's cursor, as Enter and Shift+Enter place them while the plot has the focus.
    const auto atKeyboardCursor = [this](const char* name, const QString& text, QKeyCombination key, bool second) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        // Qt tells the main Enter key, Key_Return, from the keypad's, Key_Enter, so both are
        // given. The modifiers are carried over: Shift+Return also yields Shift+Enter.
        action->setShortcuts({QKeySequence(key), QKeySequence(key.keyboardModifiers() | Qt::Key_Enter)});
        // Together with adding the action to the plot area, this makes the key work while the plot
        // itself has the focus; elsewhere in the window Enter keeps its usual meaning.
        action->setShortcutContext(Qt::WidgetShortcut);
        m_picture1->addAction(action);
        connect(action, &QAction::triggered, this, [this, second] {
            // The keyboard cursor is in pixels. viewGeometry() takes the zoom into account, so the
            // cursor lands at the time seen under it, not at the one the whole graph would have
            // there.
            PlaceCursor(PixelToUser(m_picture1->cursor(), m_picture1->viewGeometry()).x(), second);
        });
        return action;
    };
    m_menus->AddSeparator(MenuName::View);
    // The loop above has already put this entry into the menu. It is taken out and added again so
    // that it stands below the two entries that place the cursors; removing it from a menu does
    // not delete it.
    QAction* clear = findChild<QAction*>(QStringLiteral("ClearCursors"), Qt::FindDirectChildrenOnly);
    QMenu* view = m_menus->menu(MenuName::View);
    view->removeAction(clear);
    m_menus->Add(MenuName::View, atKeyboardCursor("CursorAHere", tr("Cursore A qui"), Qt::Key_Return, false));
    m_menus->Add(MenuName::View,
                 atKeyboardCursor("CursorBHere", tr("Cursore B qui"), Qt::SHIFT | Qt::Key_Return, true));
    m_menus->Add(MenuName::View, clear);

    // No key of its own: every one near it is taken, and it is chosen once for a run.
    m_menus->AddSeparator(MenuName::View);
    m_dockAdjustments = new QAction(tr("Regolazioni nel grafico"), this);
    m_dockAdjustments->setObjectName(QStringLiteral("DockAdjustments"));
    m_dockAdjustments->setCheckable(true);
    // Set before the connection below, so restoring the choice does not try to dock anything yet.
    // No main window is known at this point; SetForm does the docking once there is one.
    m_dockAdjustments->setChecked(AdjustmentsDocked());
    connect(m_dockAdjustments, &QAction::toggled, this, [this](bool on) {
        AdjustmentsDocked() = on;
        UpdateDockedAdjustments();
    });
    m_menus->Add(MenuName::View, m_dockAdjustments);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);
    auto* hint = new QLabel(tr("Sul grafico: clic, cursore A; Maiusc+clic, cursore B; rotella, zoom del tempo "
                               "(Maiusc: verticale); trascinare, sposta; frecce, lettura; V, L, E, tracce; "
                               "+ \u2212 0, zoom; Canc, via i cursori."),
                            status);
    // Never wider than the client area: the line is cut there rather than widening the window.
    hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    hint->setToolTip(hint->text());
    hint->setObjectName(QStringLiteral("StatusHint"));
    status->addWidget(hint, 1);
    layout()->addWidget(status);
}

// Makes the entries for the extra traces, the scale, the axes, the zoom and the cursors, and lists
// them in m_viewActions for the context menu and the View menu. Each handler works on a copy of
// m_view and gives it to SetView.
void PlotWindow::AddViewActions()
{
    const auto add = [this](const char* name, const QString& text, const QList<QKeySequence>& keys, bool checkable) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setCheckable(checkable);
        // Adding the action to the window makes its key answer there, even if no menu has been
        // opened.
        addAction(action);
        m_viewActions.append(action);
        return action;
    };
    // Ties a checkable entry to one setting of the view. SetView ticks the entries with their
    // signals blocked, so this handler runs for the user's choices and for LoadFrom, and does not
    // call itself.
    const auto toggles = [this](QAction* action, auto set) {
        connect(action, &QAction::toggled, this, [this, set](bool on) {
            PlotView view = m_view;
            set(view, on);
            SetView(view);
        });
    };
    m_viewActions.append(nullptr);
    const std::array<const char*, 3> names{"TraceVC", "TraceVL", "TraceE"};
    const std::array<Qt::Key, 3> keys{Qt::Key_V, Qt::Key_L, Qt::Key_E};
    for (std::size_t n = 0; n < kExtraTraces.size(); ++n) {
        const SampleColumn column = kExtraTraces[n];
        m_traces[n] = add(names[n], tr("Traccia %1").arg(TraceName(column)), {QKeySequence(keys[n])}, true);
        // Indexed by the value of the column, not by n, because PlotView keeps its traces by
        // column.
        toggles(m_traces[n], [column](PlotView& view, bool on) { view.traces[static_cast<std::size_t>(column)] = on; });
    }
    m_commonScale = add("CommonScale", tr("Scala comune"), {}, true);
    m_commonScale->setEnabled(false);
    toggles(m_commonScale, [](PlotView& view, bool on) { view.commonScale = on; });
    m_numberedAxes = add("NumberedAxes", tr("Assi numerati"), {}, true);
    toggles(m_numberedAxes, [](PlotView& view, bool on) { view.numberedAxes = on; });
    m_viewActions.append(nullptr);
    // Zoomed about the keyboard cursor once it is shown, otherwise about the middle of the view.
    const auto zoomAt = [this] {
        // Pixels run from 0 to width - 1, so the middle is half of that: pixel 400 in an area 801
        // wide.
        const QSizeF inside = m_picture1->plotGeometry().size;
        return m_picture1->cursorShown() ? QPointF(m_picture1->cursor())
                                         : QPointF((inside.width() - 1) / 2, (inside.height() - 1) / 2);
    };
    // The equals key is accepted as well, as plus shares that key with Shift on many keyboards.
    connect(add("ZoomIn", tr("Ingrandisci il tempo"), {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)}, false),
            &QAction::triggered, this, [this, zoomAt] { Zoom(kKeyZoom, zoomAt(), false); });
    connect(add("ZoomOut", tr("Riduci il tempo"), {QKeySequence(Qt::Key_Minus)}, false), &QAction::triggered, this,
            [this, zoomAt] { Zoom(1.0 / kKeyZoom, zoomAt(), false); });
    connect(add("WholeView", tr("Vista intera"), {QKeySequence(Qt::Key_0)}, false), &QAction::triggered, this, [this] {
        PlotView view = m_view;
        view.window = {};
        SetView(view);
    });
    connect(add("ClearCursors", tr("Togli i cursori"), {QKeySequence(QKeySequence::Delete)}, false),
            &QAction::triggered, this, [this] {
                PlotView view = m_view;
                view.cursorA.reset();
                view.cursorB.reset();
                SetView(view);
            });
}

// Returns the least width of the time window, in units of the plot, that still spans four samples.
// With N = 200 and NP = 5 there are 1000 samples, so the least width is 4 * 100 / 1000 = 0.4. The
// lower limits of 1 keep the divisor above zero when no graph has given N and NP.
double PlotWindow::MinimumWidth() const
{
    const PlotScale scale = m_drawing->drawn().description.scale();
    const double samples = std::max(1.0, static_cast<double>(scale.N) * std::max(scale.NP, 1));
    return std::max(kMinimumSamples * kFullScale / samples, kFullScale * 1e-9);
}

ViewWindow PlotWindow::Bounded(ViewWindow window) const
{
    // One axis: [from, to] no narrower than `least`, inside [0, 100], exactly the whole where it would cover it.
    const auto bound = [](double& from, double& to, double least) {
        // The span is settled first and the position after it, so a window that sticks out is
        // moved back inside rather than cut. From -5 to 20 becomes 0 to 25, and from 95 to 105
        // becomes 90 to 100.
        const double span = std::clamp(to - from, least, kFullScale);
        // Written as a negated comparison so that a span that is not a number also ends here, and
        // gives the whole axis.
        if (!(span < kFullScale) || !std::isfinite(from)) {
            from = 0.0;
            to = kFullScale;
            return;
        }
        from = std::clamp(from, 0.0, kFullScale - span);
        to = from + span;
    };
    bound(window.left, window.right, MinimumWidth());
    bound(window.bottom, window.top, kMinimumHeight);
    return window;
}

// Divides the distances of both edges from the point under the pointer by `factor`: above 1 zooms
// in, below 1 zooms out. The result may be too narrow or stick out; SetView bounds it.
void PlotWindow::Zoom(double factor, QPointF pixel, bool vertical)
{
    // The negated test refuses a factor that is not a number along with zero and negative ones;
    // without a drawn slot there is nothing to zoom.
    if (!(factor > 0.0) || m_drawing->drawn().slotPeaks.empty())
        return;
    const QPointF at = PixelToUser(pixel, m_picture1->viewGeometry());
    PlotView view = m_view;
    ViewWindow& w = view.window;
    // The point under the pointer stays where it is.
    const auto scale = [factor](double& from, double& to, double fixed) {
        // With 0 to 100, the pointer at 30 and a factor of 2, the window becomes 15 to 65. The
        // point 30 lay at 30 % of the width and still does, 15 units into 50.
        from = fixed - (fixed - from) / factor;
        to = fixed + (to - fixed) / factor;
    };
    if (vertical)
        scale(w.bottom, w.top, at.y());
    else
        scale(w.left, w.right, at.x());
    SetView(view);
}

void PlotWindow::Pan(QPointF pixels)
{
    // The whole view fills the scale from edge to edge and has nowhere to go.
    if (m_view.window.whole())
        return;
    const QSizeF inside = m_picture1->plotGeometry().size;
    PlotView view = m_view;
    ViewWindow& w = view.window;
    // Turns pixels into plot units at the present zoom. In a window 50 units wide and 501 pixels
    // across, a drag of 100 pixels is 10 units. The lower limit of 1 avoids dividing by zero in a
    // plot a single pixel wide.
    const double dx = pixels.x() * (w.right - w.left) / std::max(1.0, inside.width() - 1.0);
    const double dy = pixels.y() * (w.top - w.bottom) / std::max(1.0, inside.height() - 1.0);
    // Dragging to the right brings earlier times into view, so the edges go down; vertically the
    // sign is opposite, because pixels count downwards and the plot's units upwards.
    w.left -= dx;
    w.right -= dx;
    w.bottom += dy;
    w.top += dy;
    // Panning keeps the zoom: a window pushed against an edge stops there.
    const double width = m_view.window.right - m_view.window.left, height = m_view.window.top - m_view.window.bottom;
    // The near edge is held inside first and the far edge derived from it with the old width.
    // Clamping the two edges apart would shrink the window at the border, which would zoom it.
    w.left = std::clamp(w.left, 0.0, kFullScale - width);
    w.right = w.left + width;
    w.bottom = std::clamp(w.bottom, 0.0, kFullScale - height);
    w.top = w.bottom + height;
    SetView(view);
}

// Puts a cursor on the sample nearest to `x`, not at `x` itself, so that it marks values that were
// computed. When there is no sample the cursor stays as it was.
void PlotWindow::PlaceCursor(double x, bool second)
{
    const std::optional<GraphSample> sample = [&]() -> std::optional<GraphSample> {
        try {
            return m_samples->NearestSample(x);
        } catch (const Fault&) {
            return std::nullopt; // no memory to run the period again: no cursor
        }
    }();
    if (!sample)
        return;
    PlotView view = m_view;
    (second ? view.cursorB : view.cursorA) = sample->x;
    SetView(view);
}

// The way for a change to enter m_view: it stores the view, bounds its window, ticks the entries
// to match and repaints. Handlers should go through here, or the menus and the plot would
// disagree.
void PlotWindow::SetView(const PlotView& view)
{
    const ViewWindow before = m_view.window;
    m_view = view;
    // A zoomed window is bounded again even when it has not changed, because the least width
    // depends on the samples of the current graph. A whole view that stays whole needs none of
    // this.
    if (!(view.window == before) || !view.window.whole())
        m_view.window = Bounded(view.window);
    const std::array<bool, 3> shown{view.Shows(SampleColumn::vC), view.Shows(SampleColumn::vL), view.Shows(SampleColumn::e)};
    for (std::size_t n = 0; n < m_traces.size(); ++n) {
        // Without the blocker, setChecked would emit toggled, whose handler calls SetView again
        // from within this loop.
        const QSignalBlocker block(m_traces[n]);
        m_traces[n]->setChecked(shown[n]);
    }
    for (auto [action, on] : {std::pair{m_commonScale, view.commonScale}, std::pair{m_numberedAxes, view.numberedAxes}}) {
        const QSignalBlocker block(action);
        action->setChecked(on);
    }
    UpdateView();
}

// Repaints the plot from m_view: builds the decoration, hands it over, adjusts the margin for the
// axes, then renews the read-out and the description.
void PlotWindow::UpdateView()
{
    // A repaint still waiting in the timer would repeat what is done here.
    m_viewUpdate.stop();
    PlotDecoration decoration;
    if (m_view != PlotView{})
        decoration = BuildDecoration(m_drawing->drawn(), *m_samples, m_view, m_picture1->plotGeometry(),
                                     m_exact->isChecked(), &m_lines);
    // Taken out before the decoration is moved into the plot area on the next line; afterwards it
    // could no longer be relied on.
    const QString panel = decoration.panel.join(QLatin1Char('\n'));
    m_picture1->SetView(m_view, std::move(decoration));
    MakeRoomForAxes();
    // With a cursor placed, its panel takes the read-out; otherwise the last reading under the
    // pointer comes back.
    m_picture1->SetReadout(m_view.AnyCursor() && !panel.isEmpty() ? panel : m_pointReadout);
    UpdateDescription();
}

// Widens the client area for the numbers at the axes and gives the space back when they are
// switched off. It runs with every repaint and moves things just when the room needed has changed.
void PlotWindow::MakeRoomForAxes()
{
    QSize room;
    if (m_view.numberedAxes) {
        // At the left, what the window lacks of the widest current; under the plot, a line of times.
        const QMargins needed = AxisNumbers::Room(m_picture1->font());
        const QRect picture = Twips(kPicture1);
        room = {std::max(0, needed.left() + kAxesEdge - picture.left()), needed.bottom()};
    }
    // The difference from the room already made, not the room itself. Moving everything by the
    // difference makes repeated calls harmless and brings the controls back to their places when
    // the numbers go.
    const QSize by = room - m_axesRoom;
    // Same room as before: nothing moves, but the numbers still have to follow the new zoom.
    if (by.isNull()) {
        if (m_axisNumbers)
            m_axisNumbers->Follow();
        return;
    }
    // Everything moves right by the room on the left; what stands under the plot, the caption, moves down too.
    const int plotBottom = m_picture1->geometry().bottom();
    // The caption stands under the plot and so moves down as well as right, while the "Esci"
    // button beside the plot just moves right. The widget with the numbers is left out, as Follow
    // places it.
    for (QWidget* child : m_client->content()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != m_axisNumbers)
            child->move(child->pos() + QPoint(by.width(), child->y() > plotBottom ? by.height() : 0));
    m_axesRoom = room;
    m_client->GrowDesign(by);
    // The numbers' widget lives only while the axes are numbered: without them the window is the one it always was.
    if (m_view.numberedAxes && !m_axisNumbers)
        m_axisNumbers = new AxisNumbers(*m_picture1);
    else if (!m_view.numberedAxes && m_axisNumbers)
        delete std::exchange(m_axisNumbers, nullptr);
    if (m_axisNumbers)
        m_axisNumbers->Follow();
}

// Shows the fitted waveform from the Misure window over the graph. It runs after each slot and
// whenever the board changes, and computes all its points anew; with no waveform on the board it
// clears them.
void PlotWindow::UpdateMeasuredOverlay()
{
    const std::optional<MeasuredWaveform>& waveform = MeasuredWaveformBoard::Instance().waveform();
    if (!waveform) {
        m_picture1->SetMeasuredPoints({});
        return;
    }
    m_picture1->SetMeasuredPoints(MeasuredWaveformPoints(m_drawing->drawn(), m_picture1->plotGeometry(), *waveform),
                                  MeasuredWaveformLegend(waveform->shift));
}

void PlotWindow::UpdateExactOverlay()
{
    // Called without a slot, ExactPolylines covers the graph as drawn so far, which is what
    // ticking the entry on a finished graph needs; the slotDrawn handler adds single slots.
    m_exactPolylines = m_exact->isChecked() ? ExactPolylines(m_drawing->drawn(), m_picture1->plotGeometry())
                                            : std::vector<QPolygonF>{};
    m_picture1->SetOverlay(m_exactPolylines);
    UpdateDescription();
    // When the view is painted in place of the image, the decoration was built with the former
    // state of this entry and has to be built again.
    if (m_picture1->decoration().replacesImage)
        UpdateView();
}

// Puts the description together from the caption, a note on an unstable step if there is one, the
// exact solution and the view. Without a caption the area is blank, and the notes on the exact
// solution and the view are left out.
void PlotWindow::UpdateDescription()
{
    const GraphDescription& graph = m_drawing->drawn().description;
    QString notes;
    if (const QString unstable = UnstableStepNote(graph); !unstable.isEmpty())
        notes += unstable + QLatin1Char(' ');
    if (m_exact->isChecked() && !graph.caption.isEmpty())
        notes += QString::fromUtf8(kExactDescriptionNote);
    if (!graph.caption.isEmpty())
        notes += ViewNotes(m_view, m_picture1->decoration());
    // Told again only when it changes, as the view is painted anew at every slot of a command.
    if (const QString description = PlotDescription(graph.caption, graph.parameters.NP, notes);
        description != m_picture1->accessibleDescription())
        m_picture1->setAccessibleDescription(description);
}

PlotWindow* PlotWindow::Load()
{
    QPointer<PlotWindow>& window = CurrentWindow();
    if (!window)
        window = new PlotWindow();
    window->show();
    window->raise(); // a graph command shows its window even when the main window covers it
    window->activateWindow();
    return window;
}

PlotWindow* PlotWindow::Instance() { return CurrentWindow(); }

void PlotWindow::ClearToFrame()
{
    m_picture1->Clear();
    m_picture1->DrawFrame();
}

// Answers a pointer move with the values under it, in the tooltip and, unless the cursors hold it,
// in the plot's read-out.
void PlotWindow::UpdateHoverReadout(float x, float y, QPoint globalPosition)
{
    const DrawnGraph& drawn = m_drawing->drawn();
    // The view may keep the common scale ticked while a steady-state graph is shown, so the kind
    // of graph is tested too.
    const QString text = drawn.ReadoutText(x, y, m_view.commonScale && drawn.description.kind == GraphKind::Transient);
    // Remembered so that UpdateView can show it again once the cursors are gone.
    m_pointReadout = text;
    QString shown = text;
    // The nearest sample is looked up just when an extra trace or a cursor is shown, as finding it
    // can mean running the period again.
    if (!text.isEmpty() && (m_view.AnyTrace() || m_view.AnyCursor())) {
        try {
            if (const std::optional<GraphSample> sample = m_samples->NearestSample(static_cast<double>(x)))
                shown += QLatin1Char('\n') + tr("campione più vicino: %1").arg(ValuesLine(sample->values, m_view));
        } catch (const Fault&) {
            // No memory to run the period again: the read-out alone.
        }
    }
    m_picture1->setToolTip(shown);
    // The cursors' panel stays in the read-out while the pointer moves; the tooltip still tells
    // what is under the pointer.
    if (!m_view.AnyCursor() || m_picture1->decoration().panel.isEmpty())
        m_picture1->SetReadout(text);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPosition, shown, m_picture1);
}

void PlotWindow::AddScopeAction()
{
    m_scope = new ScopeOverlay(*m_picture1, *m_samples, m_drawing->drawn());
    auto* scope = new QAction(tr("Vista oscilloscopio"), this);
    scope->setObjectName(QStringLiteral("ScopeViewAction"));
    m_scopeAction = scope;
    scope->setCheckable(true);
    addAction(scope);
    connect(scope, &QAction::toggled, this, [this](bool on) {
        // Must come before UpdateScope, which returns at once while the overlay is hidden.
        m_scope->setVisible(on);
        UpdateScope();
    });
    m_viewActions.append(nullptr);
    m_viewActions.append(scope);
}

bool PlotWindow::ScopeShown() const
{
    // Goes by the ticked entry rather than by isVisible(), which is false for the overlay whenever
    // the window itself is hidden.
    return m_scopeAction && m_scopeAction->isChecked() && m_scope;
}

void PlotWindow::UpdateScope()
{
    if (!m_scope || !m_scope->isVisible())
        return;
    // Fitted to the plot at each update, so the overlay also covers an area that has changed since
    // the last one.
    m_scope->setGeometry(m_picture1->contentsRect());
    m_scope->Rebuild();
}

void PlotWindow::AddSpectrumAction()
{
    // The spectrum of the circuit whose fields drew the graph: the main window's that ran the last graph command.
    // Strumenti holds the main window's own entry, whose Ctrl+K works in this window too: this one is the context
    // menu's, attached to no widget, so it shows the key without answering to it and takes no place in the bar.
    auto* spectrum = new QAction(tr("Spettro..."), this);
    spectrum->setObjectName(QStringLiteral("OpenSpectrum"));
    spectrum->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    m_spectrumAction = spectrum;
    connect(spectrum, &QAction::triggered, this, [this] {
        // The main window is looked up when the entry is chosen, since SetForm may have named
        // another one by then; if there is none, nothing opens.
        RunOutsideAutoUpdate(*this, [this] {
            if (ParameterForm* form = ParameterForm::OfWindow(m_form))
                SpectrumWindow::Open(*form);
        });
    });
    m_viewActions.append(spectrum);
}

// Compares the panel now docked with the one that should be and changes just what differs, so it
// can be called after each graph command and each tick of the entry.
void PlotWindow::UpdateDockedAdjustments()
{
    auto* docked = qobject_cast<AdjustmentsWindow*>(m_client->sidePanel());
    ParameterForm* form = ParameterForm::OfWindow(m_form);
    // The automatic update is found as a direct child of the main window; without it there is
    // nothing the panel could steer, and none is docked.
    auto* update = form ? form->formWindow().findChild<AutoUpdate*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    AdjustmentsWindow* wanted = m_dockAdjustments->isChecked() && update ? AdjustmentsWindow::Of(*form, *update) : nullptr;
    // Covers both the right panel already in place and none wanted while none is docked.
    if (docked == wanted)
        return;
    // The old panel is taken out before the new one goes in, as the client area has one place at
    // its side. When another panel follows, the old one is not shown.
    if (docked) {
        m_client->SetSidePanel(nullptr);
        docked->Undock();
        // Taken out of the window, the same sliders stand in their own window again.
        if (!wanted)
            docked->show();
    }
    if (wanted) {
        wanted->Dock(*this);
        m_client->SetSidePanel(wanted);
    }
}

void PlotWindow::SetForm(QWidget* form)
{
    // A command run without a window keeps the main window named before.
    if (!form)
        return;
    // Set before the next call, which looks the main window up through it.
    m_form = form;
    UpdateDockedAdjustments();
    // The first graph of a study's main window shows the view the study keeps.
    if (const ParameterForm* parameters = ParameterForm::OfWindow(form))
        m_studyPart.Attach(parameters->studySession());
}

PlotWindow::~PlotWindow() = default;

// Keeps which traces and aids are switched on. The zoom and the cursors are not saved, since a new
// graph resets them anyway.
void PlotWindow::SaveInto(Study& study) const
{
    study.view = {.traceVC = m_traces[0]->isChecked(),
                  .traceVL = m_traces[1]->isChecked(),
                  .traceE = m_traces[2]->isChecked(),
                  .exactSolution = m_exact->isChecked(),
                  .commonScale = m_commonScale->isChecked(),
                  .numberedAxes = m_numberedAxes->isChecked(),
                  .scope = ScopeShown()};
}

// Sets the view by ticking the entries, so the same handlers run as when the user ticks them; an
// entry already in the right state does nothing.
void PlotWindow::LoadFrom(const Study& study)
{
    const StudyView& v = study.view;
    for (const auto& [action, on] : {std::pair{m_traces[0], v.traceVC}, {m_traces[1], v.traceVL}, {m_traces[2], v.traceE},
                                     {m_exact, v.exactSolution}, {m_commonScale, v.commonScale},
                                     {m_numberedAxes, v.numberedAxes}, {m_scopeAction, v.scope}})
        if (action)
            action->setChecked(on);
}

// Opens or raises the window and names its main window before drawing, so that the docked sliders
// and the study's view are in place when the first slot appears. The last call is to the overload
// that takes a drawing, not to this function.
void PlotSteadyState(SimulationState& state, const ParameterTexts& texts, QWidget* parent)
{
    PlotWindow* window = PlotWindow::Load();
    window->SetForm(parent);
    PlotSteadyState(window->drawing(), state, texts, parent);
}

// The same steps in the same order for the graph with its initial transient.
void PlotWithTransient(SimulationState& state, const ParameterTexts& texts, QWidget* parent)
{
    PlotWindow* window = PlotWindow::Load();
    window->SetForm(parent);
    PlotWithTransient(window->drawing(), state, texts, parent);
}

} // namespace rlc
