/*
 * Shows one graph window at a time and keeps, beside the drawing, the data that turn a pointer
 * position back into time and current. DrawPlotFrame and DescribeGraph must both come before the
 * first slot; their caption, parameters and dt wait in m_next members until it is drawn. The first
 * slot then makes them current, so until that moment the read-out still matches the graph drawn
 * before. Pointer moves in the plot area are answered from m_drawn alone.
 */
#include "form2.h"

#include "accessibility.h"
#include "controls.h"
#include "export_actions.h"
#include "number_text.h"
#include "plot_area.h"
#include "trace.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace rlc {

namespace {

constexpr int kClientWidth = 16350;  // twips
constexpr int kClientHeight = 9585;  // twips
constexpr QRect kPicture1(240, 120, 14715, 8835);
constexpr QRect kLabel1(6405, 9135, 2880, 225); // 135 twips wider than first drawn, so the longer caption fits
constexpr QRect kCommand1(15225, 2940, 855, 435);

// A QPointer becomes null by itself when the window is deleted on closing, so Load and Instance
// never see a dangling pointer.
QPointer<Form2>& CurrentWindow()
{
    static QPointer<Form2> window;
    return window;
}

// What the plot area shows, in words, for assistive technology; an empty caption is a blank area.
QString PlotDescription(const QString& caption, std::int32_t NP)
{
    const QString keys = QStringLiteral(
        "Con le frecce si sposta il cursore di lettura (con Maiusc di un decimo, con Inizio e Fine ai bordi): "
        "il suggerimento dice il tempo in microsecondi e la corrente in ampere nel punto del cursore.");
    if (caption.isEmpty())
        return QStringLiteral("Nessuna forma d'onda disegnata. ") + keys;
    const QString periods = NP == 1 ? QStringLiteral("1 periodo") : QStringLiteral("%1 periodi").arg(NP);
    return caption + QStringLiteral(": la corrente iserie, in rosso, in funzione del tempo su ") + periods +
           QStringLiteral("; la linea rossa orizzontale a metà altezza è la corrente zero, il picco arriva a quattro "
                          "quinti della mezza altezza; le tacche a sinistra dividono l'altezza in venti parti, quelle "
                          "in basso la durata in quattro. ") +
           keys;
}

} // namespace

// A steady state keeps a single peak for all its slots, hence the clamp: slot 4 with one peak
// gives min(4, 0) = 0. The test for an empty list must come first, because size() - 1 would wrap
// around.
std::optional<double> DrawnGraph::PeakAt(double x) const
{
    if (slotPeaks.empty())
        return std::nullopt;
    const auto slot = static_cast<std::size_t>(scale.SlotAt(x));
    return slotPeaks[std::min(slot, slotPeaks.size() - 1)];
}

Form2::Form2()
{
    setObjectName(QStringLiteral("Form2"));
    // Closing the window deletes it and its drawing, so the next Load builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Corrente in funzione del tempo"));
    setWindowIcon(WindowIcon());
    resize(Twips(kClientWidth), Twips(kClientHeight));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);

    InstallAccessibleInterfaces();
    const QRect picture = Twips(kPicture1);
    m_picture1 = new PlotArea(picture.size(), this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->move(picture.topLeft());
    m_picture1->setFont(ControlFont());
    m_picture1->setAccessibleName(QStringLiteral("Grafico della corrente iserie in funzione del tempo"));
    m_picture1->setAccessibleDescription(PlotDescription(QString(), 0));

    m_label1 = new QLabel(QStringLiteral("Label1"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(Twips(kLabel1));
    m_label1->setFont(ControlFont());
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label1->setWordWrap(true);

    auto* command1 = new WrappingButton(QStringLiteral("Esci"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setGeometry(Twips(kCommand1));
    command1->setFont(ControlFont());

    // The plot area comes first and takes the focus, so the arrow keys move the reading cursor as
    // soon as the window opens.
    setTabOrder(m_picture1, command1);
    m_picture1->setFocus();

    InstallExportActions(*this);
    connect(command1, &QPushButton::clicked, this, &Form2::ClosePlotWindow);
    // A shortcut of the window works whichever child has the focus, where a key handler would
    // depend on the child passing the key on.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &Form2::ClosePlotWindow);
    connect(m_picture1, &PlotArea::pointerMoved, this, &Form2::UpdateHoverReadout);
}

Form2* Form2::Load()
{
    QPointer<Form2>& window = CurrentWindow();
    if (!window)
        window = new Form2();
    window->show();
    window->raise(); // a graph command shows its window even when the main window covers it
    window->activateWindow();
    return window;
}

Form2* Form2::Instance() { return CurrentWindow(); }

// Arms two flags, because a graph that draws no slot still has to show its caption while leaving
// m_drawn alone.
void Form2::DrawPlotFrame(const QString& caption)
{
    m_picture1->DrawFrame();
    m_nextCaption = caption;
    m_captionPending = true;
    m_slotsPending = true;
}

// The flag makes a second call do nothing, so it may be called at the end of a graph whose first
// slot has already shown the caption.
void Form2::ShowFrameCaption()
{
    if (!m_captionPending)
        return;
    m_captionPending = false;
    m_label1->setText(m_nextCaption);
}

void Form2::DescribeGraph(const CircuitParameters& parameters, double dt)
{
    m_nextParameters = parameters;
    m_nextDt = dt;
}

PlotScale Form2::NextScale() const
{
    return {.N = m_nextParameters.N, .NP = m_nextParameters.NP, .f = m_nextParameters.f};
}

// Takes effect once for each frame. It empties slotPeaks, which KeepSamples then reads as the sign
// of a new graph.
void Form2::StartSlots()
{
    if (!m_slotsPending)
        return;
    m_slotsPending = false;
    // Must come before the description is set below, which reads the caption back from the label.
    ShowFrameCaption();
    const PlotScale scale = NextScale();
    m_drawn = {.scale = scale, .slotPeaks = {}, .caption = m_nextCaption, .parameters = m_nextParameters,
               .dt = m_nextDt, .transient = false, .samples = {}};
    m_picture1->setAccessibleDescription(PlotDescription(m_label1->text(), scale.NP));
}

// Has to run before the slot's peak is stored: while slotPeaks is empty, the slot is the graph's
// first and a new record is started.
void Form2::KeepSamples(std::int32_t k, const SampleBuffers& buffers, bool transient)
{
    if (m_drawn.slotPeaks.empty()) {
        m_drawn.transient = transient;
        // A transient graph records NP periods, since each one differs; a steady state repeats one
        // period, so one is enough.
        m_drawn.samples = SampleRecord(m_drawn.scale.N, m_drawn.dt, transient ? m_drawn.scale.NP : 1, transient);
    }
    m_drawn.samples.Append(k, buffers);
}

void Form2::DrawPeriodTrace(std::int32_t k, const SampleBuffers& buffers, double peak)
{
    const PlotScale scale = NextScale();
    // Worked out before StartSlots, with the scale of the coming graph, so an exception here
    // leaves the caption and read-out of the old graph in place.
    const QPolygonF points = SlotPolyline(buffers.iserie(), scale, k, peak, m_picture1->plotGeometry());
    StartSlots();
    m_picture1->DrawSlot(points);
    KeepSamples(k, buffers, true);
    m_drawn.slotPeaks.push_back(peak);
}

void Form2::DrawSteadyState(const SampleBuffers& buffers, double peak)
{
    const PlotScale scale = NextScale();
    const std::vector<QPolygonF> polylines =
        SteadyStatePolylines(buffers.iserie(), scale, peak, m_picture1->plotGeometry());
    // With nothing to draw the caption stays pending, and ShowFrameCaption can still show it.
    if (polylines.empty())
        return;
    StartSlots();
    for (const QPolygonF& points : polylines)
        m_picture1->DrawSlot(points);
    KeepSamples(1, buffers, false);
    m_drawn.slotPeaks.push_back(peak);
}

QString ReadoutText(const DrawnGraph& drawn, float x, float y)
{
    const std::optional<double> peak = drawn.PeakAt(static_cast<double>(x));
    if (!peak)
        return {};
    const double t = drawn.scale.Microseconds(static_cast<double>(x));
    const double i = YToCurrent(static_cast<double>(y), *peak);
    // A time or current that is infinite or not a number gives no read-out at all, and not a text
    // with a meaningless figure.
    if (!std::isfinite(t) || !std::isfinite(i))
        return {};
    return QStringLiteral("t= ") + QString::fromStdString(FormatNumber(t, NumberFormat::Fixed2)) +
           QStringLiteral("usec") + QStringLiteral(" ; ") + QStringLiteral("iserie(t) = ") +
           QString::fromStdString(FormatNumber(i, NumberFormat::Fixed2)) + QStringLiteral("A");
}

QString Form2::HoverReadout(float x, float y) const { return ReadoutText(m_drawn, x, y); }

void Form2::UpdateHoverReadout(float x, float y, QPoint globalPosition)
{
    const QString text = HoverReadout(x, y);
    // The same text is stored as the widget's tooltip, shown at once at the pointer and set as the
    // plot area's read-out, so the three agree.
    m_picture1->setToolTip(text);
    m_picture1->SetReadout(text);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPosition, text, m_picture1);
}

void Form2::ClosePlotWindow() { close(); }

} // namespace rlc
