#include "form2.h"

#include "command_runner.h"
#include "controls.h"
#include "number_text.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>

#include <cmath>

namespace rlc {

namespace {

constexpr int kClientWidth = 16350;  // twips
constexpr int kClientHeight = 9585;  // twips
constexpr QRect kPicture1(240, 120, 14715, 8835);
constexpr QRect kLabel1(6405, 9135, 2880, 225); // 135 twips wider than first drawn, so the longer caption fits
constexpr QRect kCommand1(15225, 2940, 855, 435);
constexpr QColor kPlotBackground(255, 255, 192);
constexpr QColor kRed(255, 0, 0);

constexpr float kTickTop = 100.0F;      // vertical-axis ticks from here down in steps
constexpr float kTickStep = 5.0F;
constexpr float kTickBottom = 1.0F;     // no tick below this height
constexpr float kVerticalTickLength = 0.2F;
constexpr float kTimeTickStep = 25.0F;
constexpr float kTimeTickLength = 0.5F;
constexpr float kZeroAxis = 50.0F;

const char* const kSteadyCaption = "Forme d'onda a regime";
const char* const kTransientCaption = "Forme d'onda con transitorio iniziale";

QPointer<Form2>& CurrentWindow()
{
    static QPointer<Form2> window;
    return window;
}

void DrawUserLine(QPainter& painter, const PlotGeometry& geometry, QPointF from, QPointF to)
{
    painter.drawLine(UserToPixel(from, geometry), UserToPixel(to, geometry));
}

void DrawVerticalTicks(QPainter& painter, const PlotGeometry& geometry)
{
    for (float y = kTickTop; y >= kTickBottom; y -= kTickStep)
        DrawUserLine(painter, geometry, {0.0F, y}, {kVerticalTickLength, y});
}

void DrawTimeTicks(QPainter& painter, const PlotGeometry& geometry)
{
    for (float x = 0.0F; x <= 100.0F; x += kTimeTickStep)
        DrawUserLine(painter, geometry, {x, 0.0F}, {x, kTimeTickLength});
}

void DrawZeroAxis(QPainter& painter, const PlotGeometry& geometry)
{
    painter.setPen(QPen(kRed, 1.0));
    DrawUserLine(painter, geometry, {0.0F, kZeroAxis}, {100.0F, kZeroAxis});
}

void DrawSlot(QPainter& painter, const QPolygonF& points)
{
    painter.setPen(QPen(kRed, 1.0));
    painter.drawPolyline(points);
}

} // namespace

PlotArea::PlotArea(QSize outerSize, QWidget* parent)
    : QFrame(parent)
{
    MakeSunkenPicture(*this);
    setMouseTracking(true);
    resize(outerSize);
    const qreal ratio = devicePixelRatioF();
    m_geometry = {QSizeF(contentsRect().size()), ratio};
    m_image = QImage(contentsRect().size() * ratio, QImage::Format_RGB32);
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(kPlotBackground);
}

void PlotArea::Paint(const std::function<void(QPainter&)>& draw)
{
    {
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(palette().color(QPalette::ButtonText), 1.0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        draw(painter);
    }
    update();
}

void PlotArea::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), m_image);
}

void PlotArea::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF user = PixelToUser(event->position() - contentsRect().topLeft(), m_geometry);
    emit pointerMoved(static_cast<float>(user.x()), static_cast<float>(user.y()), event->globalPosition().toPoint());
}

Form2::Form2(const Module1& state)
    : m_state(&state)
{
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Corrente in funzione del tempo"));
    setWindowIcon(WindowIcon());
    resize(Twips(kClientWidth), Twips(kClientHeight));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);

    const QRect picture = Twips(kPicture1);
    m_picture1 = new PlotArea(picture.size(), this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->move(picture.topLeft());
    m_picture1->setFont(ControlFont());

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

    setTabOrder(m_picture1, command1);
    m_picture1->setFocus();

    connect(command1, &QPushButton::clicked, this, &Form2::ClosePlotWindow);
    connect(m_picture1, &PlotArea::pointerMoved, this, &Form2::UpdateHoverReadout);
}

Form2* Form2::Load(const Module1& state)
{
    QPointer<Form2>& window = CurrentWindow();
    if (!window)
        window = new Form2(state);
    window->m_state = &state;
    window->show();
    window->raise(); // a graph command shows its window even when the main window covers it
    window->activateWindow();
    return window;
}

Form2* Form2::Instance() { return CurrentWindow(); }

void Form2::DrawPlotFrame(const QString& caption)
{
    const PlotGeometry geometry = m_picture1->plotGeometry();
    m_picture1->Paint([&](QPainter& painter) {
        DrawVerticalTicks(painter, geometry);
        DrawTimeTicks(painter, geometry);
        DrawZeroAxis(painter, geometry);
    });
    m_label1->setText(caption);
}

void Form2::DrawPeriodTrace(std::int32_t k, const SampleBuffers& buffers, const CircuitParameters& parameters,
                            double peak)
{
    const QPolygonF points = SlotPolyline(buffers.iserie(), parameters.N, parameters.NP, k, peak, m_picture1->plotGeometry());
    m_picture1->Paint([&](QPainter& painter) { DrawSlot(painter, points); });
}

QString Form2::HoverReadout(float x, float y) const
{
    const CircuitParameters& p = m_state->parameters;
    const double t = static_cast<double>(x) / 100.0 * p.NP * 1e6 / p.f;
    double peak = 0.0;
    const std::vector<double>& slotPeaks = m_state->periodPeaks;
    if (!slotPeaks.empty()) {
        // Each transient slot was drawn with its own peak, so its heights convert with that one.
        const double slot = std::floor(static_cast<double>(x) / 100.0 * p.NP);
        const auto index = static_cast<std::size_t>(std::clamp(slot, 0.0, static_cast<double>(slotPeaks.size() - 1)));
        peak = slotPeaks[index];
    } else {
        const SampleBuffers& b = m_state->buffers;
        if (p.N < 1 || b.size() < static_cast<std::size_t>(p.N) + 2)
            return {};
        peak = FindPeakCurrent(b, p.N);
    }
    const double i = (static_cast<double>(y) - 50.0) * peak / 40.0;
    if (!std::isfinite(t) || !std::isfinite(i))
        return {};
    return QStringLiteral("t= ") + QString::fromStdString(FormatNumber(t, "0.00")) + QStringLiteral("usec") +
           QStringLiteral(" ; ") + QStringLiteral("iserie(t) = ") + QString::fromStdString(FormatNumber(i, "0.00")) +
           QStringLiteral("A");
}

void Form2::UpdateHoverReadout(float x, float y, QPoint globalPosition)
{
    const QString text = HoverReadout(x, y);
    m_picture1->setToolTip(text);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPosition, text, m_picture1);
}

void Form2::ClosePlotWindow() { close(); }

void PlotSteadyState(Module1& state, const ParameterTexts& texts, QWidget* parent)
{
    Form2* window = Form2::Load(state);
    window->DrawPlotFrame(QString::fromUtf8(kSteadyCaption));
    Module1 work;
    work.resonance = state.resonance;
    const bool done = RunCommand(parent, [&](const ProgressCallback& progress) {
        ReadCommandParameters(work, texts);
        work.iseriePicco = RunSteadyState(work.parameters, work.dt, work.buffers, progress);
    }) == CommandResult::Finished;
    if (!done)
        return;
    state = std::move(work);
    RunCommand(parent, [&](const ProgressCallback& progress) {
        for (std::int32_t k = 1; k <= state.parameters.NP; ++k) {
            window->DrawPeriodTrace(k, state.buffers, state.parameters, state.iseriePicco);
            if (!progress(k, state.parameters.NP))
                throw Cancelled();
        }
    });
}

void PlotWithTransient(Module1& state, const ParameterTexts& texts, QWidget* parent)
{
    Form2* window = Form2::Load(state);
    window->DrawPlotFrame(QString::fromUtf8(kTransientCaption));
    Module1 work;
    work.resonance = state.resonance;
    work.iseriePicco = state.iseriePicco; // a run of no period finds no peak and keeps the last one
    const CommandResult result = RunCommand(parent, [&](const ProgressCallback& progress) {
        ReadCommandParameters(work, texts);
        RunTransient(
            work.parameters, work.dt, work.buffers,
            [&](std::int32_t k, double peak) {
                window->DrawPeriodTrace(k, work.buffers, work.parameters, peak);
                work.iseriePicco = peak;
                work.periodPeaks.push_back(peak);
            },
            progress);
    });
    // The periods drawn stay committed after a fault: the run left the buffers as after the last of them.
    if (result == CommandResult::Finished || (result == CommandResult::Faulted && !work.periodPeaks.empty()))
        state = std::move(work);
}

} // namespace rlc
