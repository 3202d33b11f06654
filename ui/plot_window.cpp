/*
 * Builds the plot window and keeps its caption, read-out, accessible description and
 * exact-solution overlay in step with the graph being drawn. The graph commands call Load, which
 * reuses the open window or makes one, and then draw through its GraphDrawing. That object's
 * signals come back here to set the caption, refresh the description and extend the overlay slot
 * by slot. The export menu and shortcuts read the same drawn graph when they are triggered. One
 * guarded pointer tracks the window, which deletes itself on closing.
 */
#include "plot_window.h"

#include "accessibility.h"
#include "commands.h"
#include "controls.h"
#include "exact_overlay.h"
#include "graph_drawing.h"
#include "plot_area.h"
#include "plot_export.h"
#include "scrolling_client.h"

#include <QCoreApplication>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QToolTip>

#include <cstdint>

namespace rlc {

namespace {

// Gives the free function PlotDescription a tr() of its own, as it has no QObject to borrow one
// from.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::PlotDescription)
};

constexpr int kClientWidth = 16350;  // twips
constexpr int kClientHeight = 9585;  // twips
// The rectangles of the controls are in twips too, and pass through Twips() before they reach a
// widget.
constexpr QRect kPicture1(QPoint(240, 120), kPlotAreaTwips);
constexpr QRect kLabel1(6405, 9135, 2880, 225); // 135 twips wider than first drawn, so the longer caption fits
constexpr QRect kCommand1(15225, 2940, 855, 435);

// The QPointer turns null by itself when the window is deleted, so closing the window is enough to
// make the next Load build a fresh one.
QPointer<PlotWindow>& CurrentWindow()
{
    static QPointer<PlotWindow> window;
    return window;
}

// What the plot area shows, in words, for assistive technology; an empty caption is a blank area.
QString PlotDescription(const QString& caption, std::int32_t NP, const QString& notes = {})
{
    const QString keys = Tr::tr(
        "Con le frecce si sposta il cursore di lettura (con Maiusc di un decimo, con Inizio e Fine ai bordi): "
        "il suggerimento dice il tempo in microsecondi e la corrente in ampere nel punto del cursore.");
    // A blank area gets just the key help; NP and notes are ignored.
    if (caption.isEmpty())
        return Tr::tr("Nessuna forma d'onda disegnata. ") + keys;
    // One period needs the singular: NP = 1 gives "1 periodo", NP = 3 gives "3 periodi".
    const QString periods = NP == 1 ? Tr::tr("1 periodo") : Tr::tr("%1 periodi").arg(NP);
    return caption + Tr::tr(": la corrente iserie, in rosso, in funzione del tempo su ") + periods +
           Tr::tr("; la linea rossa orizzontale a metà altezza è la corrente zero, il picco arriva a quattro "
                          "quinti della mezza altezza; le tacche a sinistra dividono l'altezza in venti parti, quelle "
                          "in basso la durata in quattro. ") +
           notes + keys;
}

} // namespace

// Creation order matters: the plot area must exist before GraphDrawing, which takes a reference to
// it, and before AddExportActions, which hangs the context menu on it.
PlotWindow::PlotWindow()
{
    setObjectName(QStringLiteral("Form2"));
    // Closing deletes the window, so pointers obtained from Load or Instance must not be kept past
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Corrente in funzione del tempo"));
    setWindowIcon(WindowIcon());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);
    auto* client = new ScrollingClient(Twips(QSize(kClientWidth, kClientHeight)), *this);
    client->FitWindowToScreen();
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
    // The plot area starts with the focus, so the arrow keys its description speaks of go to it
    // without a click.
    m_picture1->setFocus();

    m_drawing = new GraphDrawing(*m_picture1, this);
    connect(m_drawing, &GraphDrawing::captionShown, m_label1, &QLabel::setText);
    connect(m_drawing, &GraphDrawing::graphShown, this, &PlotWindow::UpdateDescription);
    // This handler reads m_exact, which AddExportActions creates further down, so no slot may be
    // drawn before the constructor ends.
    connect(m_drawing, &GraphDrawing::slotDrawn, this, [this](const DrawnGraph& drawn) {
        // Slots drawn while the option is off are not collected. Checking it later rebuilds the
        // overlay for the whole graph in UpdateExactOverlay.
        if (!m_exact->isChecked())
            return;
        // A graph's first slot starts its overlay; each slot after it adds its own.
        if (drawn.slotPeaks.size() == 1)
            m_exactPolylines.clear();
        for (QPolygonF& points :
             ExactPolylines(drawn, m_picture1->plotGeometry(), static_cast<std::int32_t>(drawn.slotPeaks.size())))
            m_exactPolylines.push_back(std::move(points));
        // The overlay is handed over whole each time, with the polylines of earlier slots and the
        // new ones.
        m_picture1->SetOverlay(m_exactPolylines);
    });

    AddExportActions();
    connect(command1, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(m_picture1, &PlotArea::pointerMoved, this, &PlotWindow::UpdateHoverReadout);
}

// Makes the four export actions once, owned by the window, and shares them between its shortcuts
// and the context menu. Each action asks m_drawing for the drawn graph when it runs, so it acts on
// the graph shown at that moment.
void PlotWindow::AddExportActions()
{
    const auto add = [this](const char* name, const QString& text, QKeySequence::StandardKey key, auto run) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        // UnknownKey stands for no shortcut, as for the sample export.
        if (key != QKeySequence::UnknownKey)
            action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        // The menu exists only while it is open, so the action must also belong to the window for
        // its shortcut to work with the focus on any control in it.
        addAction(action);
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    const QList<QAction*> actions = {
        add("CopyFigure", tr("Copia immagine"), QKeySequence::Copy,
            [this] { CopyFigure(*m_picture1, m_drawing->drawn()); }),
        add("SaveFigure", tr("Salva immagine..."), QKeySequence::Save,
            [this] { AskAndSaveFigure(*m_picture1, m_drawing->drawn(), this); }),
        add("ExportSamples", tr("Esporta campioni..."), QKeySequence::UnknownKey,
            [this] { AskAndExportSamples(m_drawing->drawn(), this, m_exact->isChecked()); }),
        add("PrintFigure", tr("Stampa..."), QKeySequence::Print,
            [this] { AskAndPrintFigure(*m_picture1, m_drawing->drawn(), this); }),
    };
    m_exact = new QAction(tr("Soluzione esatta"), this);
    m_exact->setObjectName(QStringLiteral("ExactSolution"));
    m_exact->setCheckable(true);
    // Toggling redraws the overlay at once, without waiting for the next graph.
    connect(m_exact, &QAction::toggled, this, &PlotWindow::UpdateExactOverlay);
    m_picture1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list of action pointers is captured by value because the local one is gone by the time a
    // menu is requested.
    connect(m_picture1, &QWidget::customContextMenuRequested, this, [this, actions](QPoint position) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("PlotMenu"));
        menu.addActions(actions);
        menu.addSeparator();
        menu.addAction(m_exact);
        // The requested position is relative to the plot area, while exec wants screen
        // coordinates.
        menu.exec(m_picture1->mapToGlobal(position));
    });
}

void PlotWindow::UpdateExactOverlay()
{
    // Unlike the slot handler, this call passes no slot number and replaces the whole list.
    // Unchecked, the list becomes empty, which takes the overlay away.
    m_exactPolylines = m_exact->isChecked() ? ExactPolylines(m_drawing->drawn(), m_picture1->plotGeometry())
                                            : std::vector<QPolygonF>{};
    m_picture1->SetOverlay(m_exactPolylines);
    // The description mentions the blue dashed line, so it has to follow the check mark.
    UpdateDescription();
}

void PlotWindow::UpdateDescription()
{
    const GraphDescription& graph = m_drawing->drawn().description;
    QString notes;
    // Each note ends with a space because PlotDescription joins the notes directly to the key
    // help.
    if (const QString unstable = UnstableStepNote(graph); !unstable.isEmpty())
        notes += unstable + QLatin1Char(' ');
    // With no caption there is no graph for the dashed line to lie over, so the note is left out.
    if (m_exact->isChecked() && !graph.caption.isEmpty())
        notes += tr("Il tratteggio blu è la soluzione esatta del circuito, sulla stessa scala. ");
    m_picture1->setAccessibleDescription(PlotDescription(graph.caption, graph.parameters.NP, notes));
}

PlotWindow* PlotWindow::Load()
{
    QPointer<PlotWindow>& window = CurrentWindow();
    // The window has no parent and frees itself on closing; the QPointer is null both before the
    // first load and after a close.
    if (!window)
        window = new PlotWindow();
    window->show();
    window->raise(); // a graph command shows its window even when the main window covers it
    window->activateWindow();
    return window;
}

PlotWindow* PlotWindow::Instance() { return CurrentWindow(); }

void PlotWindow::UpdateHoverReadout(float x, float y, QPoint globalPosition)
{
    const QString text = m_drawing->drawn().ReadoutText(x, y);
    // Stored as the widget's tooltip as well, so that Qt's own hover tooltip shows the same text
    // as the one placed below.
    m_picture1->setToolTip(text);
    m_picture1->SetReadout(text);
    // An empty read-out takes down the tooltip left from an earlier position.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPosition, text, m_picture1);
}

void PlotSteadyState(SimulationState& state, const ParameterTexts& texts, QWidget* parent)
{
    // Load runs first because the GraphDrawing belongs to the window. The call then goes to the
    // overload that takes a drawing, and parent is passed on to it, not given to the plot window.
    PlotSteadyState(PlotWindow::Load()->drawing(), state, texts, parent);
}

void PlotWithTransient(SimulationState& state, const ParameterTexts& texts, QWidget* parent)
{
    PlotWithTransient(PlotWindow::Load()->drawing(), state, texts, parent);
}

} // namespace rlc
