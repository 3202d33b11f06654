/*
 * Runs the plot, resonance and spectrum windows through their actions and functions, then checks
 * the images, PDF, SVG and CSV files they write against figures, sample rows and legends worked
 * out afresh. A typical test draws a graph into the single plot window from the state held by the
 * test object, sets the view if needed, saves, and reads the file back. Name and width dialogs are
 * replaced by chooser callbacks, which must be set before the action is triggered; a real dialog
 * or menu is handled by a timer queued beforehand. The set-up gives each run a new state and
 * temporary folder, and the clean-up drops the choosers and closes the windows, so that no data
 * row sees the window of the one before. Where messages matter, a recorder made before the step
 * under test collects them.
 */
#include "commands/commands.h"
#include "simulation/exact_solution.h"
#include "plot/figure.h"
#include "windows/main_window.h"
#include "windows/plot_window.h"
#include "plot/graph_drawing.h"
#include "simulation/simulation_state.h"
#include "core/number_text.h"
#include "plot/plot_area.h"
#include "export/plot_export.h"
#include "resonance/resonance_figure.h"
#include "resonance/resonance_plot.h"
#include "resonance/resonance_window.h"
#include "spectrum/spectrum_chart.h"
#include "spectrum/spectrum_figure.h"
#include "spectrum/spectrum_window.h"
#include "plot/trace.h"
#include "plot/view_drawing.h"
#include "export/view_figure.h"
#include "files/whole_file.h"
#include "csv_checks.h"
#include "export_test_support.h"
#include "memory_probe_guard.h"
#include "tmpfs_mount.h"
#include "window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QBuffer>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include <unistd.h>

using rlc::testing_support::TmpfsMount;
using rlc::testing_support::FaultRecorder;
using rlc::testing_support::Fields;
using rlc::testing_support::Number;
using rlc::testing_support::SampleRowDifference;
using rlc::testing_support::RedPolylines;
using rlc::testing_support::StrokePolylines;
using rlc::testing_support::ProcessDeferredDeletes;

namespace {

// The choice decides more than the command DrawGraph runs: a steady state is exported as one
// period of N rows, a transient as NP periods of N rows with the period's number in front, and the
// expected values are worked out differently for the two.
enum class Graph { SteadyState, Transient };
enum class Window { Plot, Resonance };

// The two windows that save figures and export samples, as the rows of a table name them.
constexpr std::pair<Window, const char*> kWindows[] = {{Window::Plot, "plot window"},
                                                        {Window::Resonance, "resonance window"}};
// Png and Svg both go through SaveFigure, which tells the two apart by the suffix of the name,
// while Csv goes through ExportSamples. Suffix must therefore stay in step with Write.
enum class Writer { Png, Svg, Csv };
// Ways to make a write fail. UnwritableFolder takes the write permission away or, for root, mounts
// a read-only tmpfs; FolderAsName puts a directory where the file should go; FullDisk mounts a
// tmpfs of 4 kB.
enum class Place { UnwritableFolder, FolderAsName, FullDisk };

// There may be no window yet, which is why cleanup tests the instance for null. A test must draw a
// graph or call PlotWindow::Load before it uses this.
rlc::PlotWindow* Plot() { return rlc::PlotWindow::Instance(); }

// Hands on a reference without copying, so a test that keeps it must not close the plot window
// while it still reads from it.
const rlc::DrawnGraph& Drawn() { return Plot()->drawing().drawn(); }

// Saves the figure of the plot window as its "Salva immagine..." does once the name is chosen.
bool SaveFigure(const QString& fileName)
{
    // No view is handed over here, so this suits tests of the plain figure. Tests of traces, zoom
    // or cursors save through the window's action instead, with SavedFigure.
    return rlc::SaveFigure(*Plot()->plotArea(), Drawn(), Plot(), fileName);
}

// Exports what the window drew and not what the simulation state holds now. csvOfTheGraphAsDrawn
// relies on the difference when it computes other values between drawing and exporting.
bool ExportSamples(const QString& fileName) { return rlc::ExportSamples(Drawn(), Plot(), fileName); }

// The command fills `state` as well as the window, and the tests use its parameters and buffers as
// the expected values. After a transient the buffers hold the last period alone, so the earlier
// ones have to be run again for a comparison.
void DrawGraph(rlc::SimulationState& state, Graph graph, const rlc::ParameterTexts& texts = rlc::DefaultTexts())
{
    if (graph == Graph::SteadyState)
        rlc::PlotSteadyState(state, texts, nullptr);
    else
        rlc::PlotWithTransient(state, texts, nullptr);
}

// A CSV file as its header and its rows of fields.
struct Table {
    // Kept as one unsplit string, so that a test compares the names, units and order of the
    // columns at once.
    QString header;
    // Fields stay text as written, so a test can compare the exact spelling, such as "0" for the
    // first time of a period, or parse them with Number.
    QList<QStringList> rows;
};

// Gives back an empty table when the file cannot be opened or holds nothing. A failed export then
// shows up as a wrong header or row count in the calling test.
Table ReadTable(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    // A file that ends in a newline splits into one string too many: "h\n1,2\n" gives "h", "1,2"
    // and "". Dropping the last keeps the number of rows equal to the number of samples.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    Table table;
    // An empty file has lost its single empty line just above, and takeFirst must not be called on
    // an empty list.
    if (lines.isEmpty())
        return table;
    table.header = lines.takeFirst();
    for (const QString& line : lines)
        table.rows.append(line.split(QLatin1Char(',')));
    return table;
}


// True when the file was written. A failure is also told through the program's messages, which
// writerFailures reads from its FaultRecorder.
bool Write(Writer writer, const QString& fileName)
{
    return writer == Writer::Csv ? ExportSamples(fileName) : SaveFigure(fileName);
}

// The suffix is what makes SaveFigure write a PNG or an SVG, so it is part of choosing the writer
// and not mere decoration of the name.
QString Suffix(Writer writer)
{
    return writer == Writer::Png ? QStringLiteral(".png") : writer == Writer::Svg ? QStringLiteral(".svg")
                                                                                  : QStringLiteral(".csv");
}

} // namespace

// Lets QTest::addColumn and QFETCH carry a Window. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace, and before the first use of the type in a table.
Q_DECLARE_METATYPE(Window)

class ExportTest : public QObject {
    Q_OBJECT

private:
    // Finds a child by its object name, at any depth, and aborts the whole run when there is none,
    // so callers use the result without a null check. T must be given for anything that is not a
    // QWidget, as for the QAction in Show.
    template <class T = QWidget>
    static T* Control(QWidget& window, const QString& name)
    {
        T* widget = window.findChild<T*>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }

    // Declared before m_form, which is built on it: members are destroyed in reverse order, so the
    // state outlives the form.
    rlc::SimulationState m_state;
    // Held in an optional so that init can replace it. Emplacing a new folder destroys the old
    // QTemporaryDir, which removes its directory and the files of the test before.
    std::optional<QTemporaryDir> m_temporary;
    std::optional<rlc::MainWindow> m_form; // behind the resonance window

    // Shows `window` with something to save: the steady-state graph, or the curve at the defaults.
    QWidget& Show(Window window)
    {
        if (window == Window::Plot) {
            DrawGraph(m_state, Graph::SteadyState);
            return *Plot();
        }
        // The resonance window is opened by an action of the main form, so the form has to exist
        // first. It stays in m_form until cleanup, because the window is still in use after this
        // method returns.
        m_form.emplace(m_state);
        Control<QAction>(*m_form, QStringLiteral("ResonanceCurve"))->trigger();
        if (!rlc::ResonanceWindow::Instance())
            qFatal("no resonance window");
        return *rlc::ResonanceWindow::Instance();
    }

    // Joins the names and creates nothing. A name with a folder in it, such as "figure/uno.png",
    // needs that folder made beforehand.
    QString InDir(const QString& name) const { return m_temporary->filePath(name); }
    QString Dir() const { return m_temporary->path(); }

    // The figure "Salva immagine..." writes from the plot window as it shows now, under `name`.
    QByteArray SavedFigure(const QString& name)
    {
        const QString fileName = InDir(name);
        // The name is captured by value because the chooser stays installed after this method
        // returns, until another replaces it or cleanup drops it. It ignores the suggested name
        // and the filters and always gives the same answer.
        rlc::SetSaveNameChooser([fileName](QWidget*, const QString&, const QString&, const QString&, QString*) {
            return fileName;
        });
        Plot()->findChild<QAction*>(QStringLiteral("SaveFigure"))->trigger();
        QFile file(fileName);
        // An empty array stands for a file that is not there, which figureWidthGivenUpSavesNothing
        // uses. A test that saves twice gives two names, or a failed second save would read the
        // first file back.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Sets the view's traces, named by their actions, its scale and, with `zoom`, zooms the time in that many times.
    void ShowView(const QStringList& actions, int zoom = 0)
    {
        // The actions are switched on and none is switched off, so a second call adds to the
        // first. An unknown name finds no action, and the call through the null pointer would
        // crash.
        for (const QString& name : actions)
            Plot()->findChild<QAction*>(name)->setChecked(true);
        // Each trigger halves the span of time around its middle: two leave a quarter of the
        // width, three an eighth.
        for (int n = 0; n < zoom; ++n)
            Plot()->findChild<QAction*>(QStringLiteral("ZoomIn"))->trigger();
    }

private slots:
    // Qt Test calls this before each data row as well as before each test without a table, so the
    // rows of one table share neither state nor files.
    void init()
    {
        m_state = rlc::SimulationState{};
        m_temporary.emplace();
        // A PNG keeps the drawing's width unless a test asks for another.
        rlc::SetFigureWidthChooser([](QWidget*, int current) { return std::optional<int>(current); });
    }

    // Runs after a failed test too, since QVERIFY and QCOMPARE merely return from the test
    // function. What must not reach the next row is therefore undone here and not at the end of
    // each test.
    void cleanup()
    {
        // The choosers may hold references to locals of the test that has just returned, so they
        // go before anything else happens. Without a name chooser the real file dialog opens, as
        // fileDialogIsItalian expects.
        rlc::SetSaveNameChooser({});
        rlc::SetFigureWidthChooser({});
        if (rlc::PlotWindow* plot = rlc::PlotWindow::Instance())
            plot->close();
        if (rlc::ResonanceWindow* resonance = rlc::ResonanceWindow::Instance())
            resonance->close();
        if (rlc::SpectrumWindow* spectrum = rlc::SpectrumWindow::Instance())
            spectrum->close();
        // Deletions that closing the windows has put off are carried out now, while the form
        // behind the resonance and spectrum windows still exists. Resetting the form first would
        // reverse the order in which they were opened.
        ProcessDeferredDeletes();
        m_form.reset();
    }

    void chartFigureSavedAtAWidth_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("width"); // in the image's pixels; 0 keeps the width offered
        // In logical pixels: the chart's own width plus 24. The test multiplies it by the screen's
        // ratio before comparing, because the width chooser is asked in image pixels.
        QTest::addColumn<int>("offered");
        QTest::newRow("resonance, narrower") << "resonance" << 400 << rlc::kResonanceChartSize.width() + 24;
        QTest::newRow("resonance, wider") << "resonance" << 2000 << rlc::kResonanceChartSize.width() + 24;
        QTest::newRow("resonance, as shown") << "resonance" << 0 << rlc::kResonanceChartSize.width() + 24;
        QTest::newRow("spectrum, narrower") << "spectrum" << 400 << rlc::kSpectrumChartSize.width() + 24;
        QTest::newRow("spectrum, wider") << "spectrum" << 2000 << rlc::kSpectrumChartSize.width() + 24;
        QTest::newRow("spectrum, as shown") << "spectrum" << 0 << rlc::kSpectrumChartSize.width() + 24;
    }

    // The resonance and spectrum windows' PNG at another width: their chart drawn again across it, never scaled.
    void chartFigureSavedAtAWidth()
    {
        QFETCH(QString, window);
        QFETCH(int, width);
        QFETCH(int, offered);
        m_form.emplace(m_state);
        const bool resonance = window == QLatin1String("resonance");
        // Both windows are opened from the form and handled as plain widgets from here on.
        // `resonance` remembers which of the two it is, and that is what makes the casts back to
        // the real type further down valid.
        QWidget* shown = resonance ? static_cast<QWidget*>(rlc::ResonanceWindow::Open(*m_form))
                                   : static_cast<QWidget*>(rlc::SpectrumWindow::Open(*m_form));
        QVERIFY(shown);
        const qreal ratio = shown->devicePixelRatioF();
        // Starts at 0 so that a save that never asks for a width fails the comparison with the
        // width offered. The lambda writes to it by reference, which is fine until cleanup removes
        // the chooser.
        int asked = 0;
        rlc::SetFigureWidthChooser([&](QWidget*, int current) {
            asked = current;
            return std::optional<int>(width ? width : current);
        });
        const QString fileName = InDir(QStringLiteral("figura.png"));
        rlc::SetSaveNameChooser(
            [fileName](QWidget*, const QString&, const QString&, const QString&, QString*) { return fileName; });
        shown->findChild<QAction*>(QStringLiteral("SaveFigure"))->trigger();
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QImage saved = QImage::fromData(file.readAll(), "PNG");
        QCOMPARE(asked, qRound(offered * ratio));
        QCOMPARE(saved.width(), width ? width : asked);

        // What a window as wide draws: the same pixels, with the text at its own size.
        QImage fresh;
        // The figure at the width the window shows, kept as the yardstick for the heights compared
        // at the end.
        QImage own;
        if (resonance) {
            const rlc::ResonanceChart& chart = *static_cast<rlc::ResonanceWindow*>(shown)->plot()->chart();
            own = rlc::ResonanceFigureImage(chart, ratio);
            // Builds the expected chart from the same curve and the same axes, with only the size
            // changed. The width goes from image pixels to logical ones first: 2000 pixels at a
            // ratio of 2 are a chart for a figure 1000 wide, painted at that ratio.
            fresh = width ? rlc::ResonanceFigureImage(
                                rlc::ResonanceChart(chart.curve(), rlc::ResonanceChartSizeFor(qRound(width / ratio)),
                                                    chart.mapping().axes()),
                                ratio)
                          : own;
        } else {
            const rlc::SpectrumChart& chart = *static_cast<rlc::SpectrumWindow*>(shown)->plot()->chart();
            own = rlc::SpectrumFigureImage(chart, ratio);
            fresh = width ? rlc::SpectrumFigureImage(
                                rlc::SpectrumChart(chart.spectrum(), chart.axis(),
                                                   rlc::SpectrumChartSizeFor(qRound(width / ratio))),
                                ratio)
                          : own;
        }
        fresh.setDevicePixelRatio(1.0); // a PNG file keeps the pixels, not the ratio
        QCOMPARE(saved.size(), fresh.size());
        // QImage counts two images of different formats as different, so both sides are brought to
        // one format before their pixels are compared.
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), fresh.convertToFormat(QImage::Format_RGB32));
        // Scaled, a wider figure would be taller and a narrower one shorter; drawn again, the chart keeps its height
        // and the legend wraps onto fewer lines, or more.
        if (width > asked)
            QVERIFY2(saved.height() <= own.height(), qPrintable(QString::number(saved.height())));
        else if (width && width < asked)
            QVERIFY2(saved.height() > own.height(), qPrintable(QString::number(saved.height())));
    }

    void resonanceLegendKeepsInsideANarrowChart_data()
    {
        // The width of the whole figure, not of the chart: ResonanceChartSizeFor turns it into the
        // chart's size.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cut"); // the entries end in an ellipsis
        QTest::newRow("the narrowest figure") << 200 << true;
        QTest::newRow("400 pixels") << 400 << false;
        QTest::newRow("the window's width") << rlc::kResonanceChartSize.width() + 24 << false;
    }

    // The legend's box stays inside the data area however narrow the figure, its entries cut to the room left.
    void resonanceLegendKeepsInsideANarrowChart()
    {
        QFETCH(int, width);
        QFETCH(bool, cut);
        m_form.emplace(m_state);
        rlc::ResonanceWindow* window = rlc::ResonanceWindow::Open(*m_form);
        QVERIFY(window);
        // The window serves as the source of a curve and its axes. The chart under test is built
        // beside it at the width of the row and is never shown.
        const rlc::ResonanceChart& shown = *window->plot()->chart();
        const rlc::ResonanceChart chart(shown.curve(), rlc::ResonanceChartSizeFor(width), shown.mapping().axes());
        const auto [box, entries] = chart.LegendLayout(rlc::FigureMetrics());
        QVERIFY2(chart.mapping().area().contains(box), qPrintable(QStringLiteral("%1 from %2").arg(box.width()).arg(box.left())));
        // Entries may be shortened but not dropped, so the count stays that of the full legend
        // even at 200 pixels.
        QCOMPARE(entries.size(), rlc::ResonanceChart::LegendEntries().size());
        // "simulata (calcola valori)", the longest, is the first to be cut; "esatta" fits anywhere.
        QCOMPARE(entries.front().endsWith(QChar(0x2026)), cut);
        QCOMPARE(entries[1], QStringLiteral("esatta"));
        if (!cut)
            QCOMPARE(entries, rlc::ResonanceChart::LegendEntries());
    }

    void figureSavedAtAnotherWidth_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<int>("width");
        QTest::newRow("steady state, wider") << Graph::SteadyState << 1600;
        QTest::newRow("transient, wider") << Graph::Transient << 1600;
        QTest::newRow("steady state, narrower") << Graph::SteadyState << 400;
    }

    // A PNG saved at another width is the graph drawn again at that width, as the command line's --larghezza draws it.
    void figureSavedAtAnotherWidth()
    {
        QFETCH(Graph, graph);
        QFETCH(int, width);
        DrawGraph(m_state, graph);
        int asked = 0;
        rlc::SetFigureWidthChooser([&](QWidget*, int current) {
            asked = current;
            return std::optional<int>(width);
        });
        // Should nothing be saved, the empty array gives a null image of width 0, which fails the
        // width check below.
        const QImage saved = QImage::fromData(SavedFigure(QStringLiteral("larga.png")), "PNG");
        // Widths are the image's pixels, on a scaled screen too.
        const qreal ratio = Plot()->plotArea()->image().devicePixelRatio();
        QCOMPARE(asked, qRound(rlc::FigureWidth(*Plot()->plotArea()) * ratio));
        QCOMPARE(saved.width(), width);
        // The same graph drawn afresh into an area of that width, as a run without a window draws it.
        rlc::PlotArea area(rlc::FigureAreaSize(qRound(width / ratio)));
        // A drawing and a state of its own, with no window behind them. The two images share
        // nothing but the default texts, so equal pixels show that the width alone decides the
        // result.
        rlc::GraphDrawing drawing(area, nullptr, rlc::DrawingKeeps::PngFigure);
        rlc::SimulationState state;
        if (graph == Graph::SteadyState)
            rlc::PlotSteadyState(drawing, state, rlc::DefaultTexts(), nullptr);
        else
            rlc::PlotWithTransient(drawing, state, rlc::DefaultTexts(), nullptr);
        QImage fresh = rlc::FigureImage(area, drawing.drawn());
        fresh.setDevicePixelRatio(1.0); // a PNG file keeps the pixels, not the ratio
        QCOMPARE(saved.size(), fresh.size());
        // The comparison is limited to the plot's rectangle. The rectangle is in logical pixels
        // and the images in device pixels, so both its corner and its size are multiplied by the
        // ratio.
        const QRect plot(rlc::FigurePlotRect(area).topLeft() * ratio, rlc::FigurePlotRect(area).size() * ratio);
        QCOMPARE(saved.copy(plot).convertToFormat(QImage::Format_RGB32),
                 fresh.copy(plot).convertToFormat(QImage::Format_RGB32));
        // Drawn, not scaled: the red trace stays one crisp pure red line.
        const QRgb red = qRgb(255, 0, 0);
        // Smoothing would blend the red line with the white around it. A blend such as (255, 128,
        // 128) has a green between 60 and 200 and counts as pinkish, while (255, 0, 0) counts as
        // pure.
        int pure = 0, pinkish = 0;
        for (int y = 0; y < saved.height(); ++y)
            for (int x = 0; x < saved.width(); ++x) {
                const QRgb c = saved.pixel(x, y);
                pure += c == red;
                pinkish += qRed(c) > 200 && qGreen(c) > 60 && qGreen(c) < 200 && qBlue(c) < 200;
            }
        // A trace running across the figure colours far more than one pixel in every two columns,
        // so a figure 1600 wide must hold over 800 pure red pixels. This also keeps the zero count
        // below from passing on a blank image.
        QVERIFY(pure > width / 2);
        QCOMPARE(pinkish, 0);
    }

    // The empty optional stands for a width dialog that was given up. A name is supplied all the
    // same, so the missing width alone is what stops the save.
    void figureWidthGivenUpSavesNothing()
    {
        DrawGraph(m_state, Graph::SteadyState);
        rlc::SetFigureWidthChooser([](QWidget*, int) { return std::optional<int>(); });
        QCOMPARE(SavedFigure(QStringLiteral("nessuna.png")), QByteArray());
        QVERIFY(!QFile::exists(InDir(QStringLiteral("nessuna.png"))));
    }

    void figureHoldsTheRetainedDrawing_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::newRow("steady state") << Graph::SteadyState;
        QTest::newRow("transient") << Graph::Transient;
    }

    void figureHoldsTheRetainedDrawing()
    {
        QFETCH(Graph, graph);
        FaultRecorder faults;
        DrawGraph(m_state, graph);
        // A reference to the image the area keeps, so the saved file is compared with the very
        // pixels on show and not with a second drawing.
        const QImage& drawing = Plot()->plotArea()->image();
        const QString fileName = InDir(QStringLiteral("figura.png"));
        QVERIFY(SaveFigure(fileName));
        QVERIFY2(faults.messages().isEmpty(), qPrintable(faults.messages().join('\n')));

        const QImage saved(fileName);
        const QImage figure = rlc::FigureImage(*Plot()->plotArea(), Drawn());
        QCOMPARE(saved.size(), figure.size());
        const qreal ratio = drawing.devicePixelRatio();
        const QRect plot = rlc::FigurePlotRect(*Plot()->plotArea());
        // Where the drawing starts in the file, in device pixels: a corner at (10, 20) on a screen
        // with a ratio of 2 lies at (20, 40).
        const QPoint corner = (QPointF(plot.topLeft()) * ratio).toPoint();
        QVERIFY(saved.width() > corner.x() + drawing.width() && saved.height() > corner.y() + drawing.height());
        QImage devicePixels = drawing.convertToFormat(QImage::Format_RGB32);
        devicePixels.setDevicePixelRatio(1.0); // a PNG file keeps the pixels, not the ratio
        QCOMPARE(saved.copy(QRect(corner, drawing.size())).convertToFormat(QImage::Format_RGB32), devicePixels);
        // The legend is written under the drawing, not over it.
        const QImage below = saved.copy(0, corner.y() + drawing.height() + 2, saved.width(),
                                        saved.height() - corner.y() - drawing.height() - 2);
        QVERIFY(below.height() > 30);
        QVERIFY(below.convertToFormat(QImage::Format_RGB32) != QImage(below.size(), QImage::Format_RGB32));
        // Counts pixels darker than mid grey. More than 200 of them in the strip under the drawing
        // mean that text was written there and not just a background left.
        int dark = 0;
        for (int y = 0; y < below.height(); ++y)
            for (int x = 0; x < below.width(); ++x)
                dark += qGray(below.pixel(x, y)) < 128;
        QVERIFY(dark > 200);
    }

    void legendSaysWhatTheDrawingStandsFor_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<QStringList>("parts");
        // With NP = 10 and f = 159 Hz the whole width is 10 / 159 = 0.062893 s. A time tick stands
        // at each quarter of it, hence 0.015723 s, and the peak of the settled current takes up 40
        // units.
        QTest::newRow("steady state: the common peak")
            << Graph::SteadyState
            << QStringList{"Forme d'onda a regime", "E = 10 V", "R = 25 ohm", "C = 1e-05 F", "L = 0.1 H", "f = 159 Hz",
                           "N = 1000 campioni per periodo", "NP = 10 periodi visualizzati",
                           "NP / f = 10 / 159 Hz = 6.2893E-02 s", "ogni 1.5723E-02 s", "40 unità",
                           "valgono 2.6099E-01 A (la corrente di picco a regime)"};
        QTest::newRow("transient: each period its own peak")
            << Graph::Transient
            << QStringList{"Forme d'onda con transitorio iniziale", "E = 10 V", "NP = 10 periodi visualizzati",
                           "6.2893E-02 s", "ogni periodo è scalato sul proprio picco",
                           // Each period's own peak, from rest towards the steady state's 2.6099E-01 A.
                           "periodo 1: 1.4065E-01 A;  periodo 2: 2.0561E-01 A;  periodo 3: 2.3556E-01 A;  periodo 4: "
                           "2.4935E-01 A;  periodo 5: 2.5567E-01 A;  periodo 6: 2.5857E-01 A;  periodo 7: 2.5989E-01 A;  "
                           "periodo 8: 2.6050E-01 A;  periodo 9: 2.6077E-01 A;  periodo 10: 2.6089E-01 A."};
    }

    void legendSaysWhatTheDrawingStandsFor()
    {
        QFETCH(Graph, graph);
        QFETCH(QStringList, parts);
        FaultRecorder faults;
        DrawGraph(m_state, graph);
        // The lines are joined so that a part is found wherever the legend puts it. The price is
        // that a part broken over two lines would not match.
        const QString legend = rlc::FigureLegend(Drawn()).join(QLatin1Char('\n'));
        for (const QString& part : parts)
            QVERIFY2(legend.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + legend));
    }

    // Reads the spacing of the ticks out of the legend's sentences, turns it into the plot's
    // units, and then looks for tick-coloured pixels at those places in the drawing. Legend and
    // frame can thus not drift apart unnoticed.
    void legendTicksLieOnTheDrawingsTicks()
    {
        FaultRecorder faults;
        DrawGraph(m_state, Graph::SteadyState);
        const QString legend = rlc::FigureLegend(Drawn()).join(QLatin1Char('\n'));
        const QRegularExpressionMatch current =
            QRegularExpression(QStringLiteral("una tacca ogni (\\S+) unità vale")).match(legend);
        const QRegularExpressionMatch time = QRegularExpression(
            QStringLiteral("NP / f = \\S+ / \\S+ Hz = (\\S+) s; una tacca dell'asse dei tempi ogni (\\S+) s")).match(legend);
        QVERIFY2(current.hasMatch() && time.hasMatch(), qPrintable(legend));
        const double unitsPerTick = current.captured(1).toDouble();
        // The legend gives five digits: to a hundredth of a unit, well within a pixel column.
        const double unitsPerTimeTick =
            std::round(100.0 * 100.0 * time.captured(2).toDouble() / time.captured(1).toDouble()) / 100.0;
        QCOMPARE(unitsPerTick, 5.0);
        // The width is 100 units. The legend's digits give 100 × 0.015723 / 0.062893 = 24.9996,
        // which rounding to hundredths turns into 25 exactly.
        QCOMPARE(unitsPerTimeTick, 25.0);

        // The frame's ticks in the button-text colour: down the left edge from the top, along the bottom edge.
        const QImage& image = Plot()->plotArea()->image();
        const rlc::PlotGeometry geometry = Plot()->plotArea()->plotGeometry();
        const QRgb tick = Plot()->plotArea()->palette().color(QPalette::ButtonText).rgb();
        // UserToPixel gives logical pixels, which the ratio turns into device pixels. Rounding
        // down picks the pixel that contains the point.
        const auto pixel = [&](double x, double y) {
            const QPointF at = rlc::UserToPixel({x, y}, geometry) * geometry.devicePixelRatio;
            return image.pixel(int(std::floor(at.x())), int(std::floor(at.y())));
        };
        // Starts at the top, y = 100, and stops before 0, so the bottom left corner is not tested.
        // At 5 units a step that is 20 places, of which the one at 50 is passed over.
        for (double y = 100.0; y >= 1.0; y -= unitsPerTick)
            if (std::abs(y - 50.0) > 1e-9) // the zero axis is red over its tick
                QVERIFY2(pixel(0.0, y) == tick, qPrintable(QString::number(y)));
        // The small allowance keeps the last tick in the loop when the steps add up to slightly
        // more than 100, and the minimum then brings it back onto the edge. The row is read a
        // quarter of a unit above the bottom, where the ticks are.
        for (double x = 0.0; x <= 100.0 + 1e-9; x += unitsPerTimeTick)
            QVERIFY2(pixel(std::min(x, 100.0), 0.25) == tick, qPrintable(QString::number(x)));
        QVERIFY(faults.messages().isEmpty());
    }

    // Load opens the window without drawing a graph. The legend must then be one sentence saying
    // so, with no parameters or scales.
    void legendOfAFreshWindow()
    {
        rlc::PlotWindow* plot = rlc::PlotWindow::Load();
        QCOMPARE(rlc::FigureLegend(plot->drawing().drawn()), QStringList{QStringLiteral("Nessuna forma d'onda disegnata.")});
    }

    void svgHoldsTheLinesDrawn_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<QString>("N");
        QTest::addColumn<QString>("NP");
        QTest::newRow("steady state, reduced slots") << Graph::SteadyState << "1000" << "10";
        // 3 periods of 40 samples are 120 points in all, few enough for the samples to be drawn as
        // they are. The other rows have 10 periods of 1000.
        QTest::newRow("steady state, every sample") << Graph::SteadyState << "40" << "3";
        QTest::newRow("transient, reduced slots") << Graph::Transient << "1000" << "10";
    }

    // Counts the points of the red lines in the file and compares them with the polylines computed
    // for the same geometry. An SVG that held a picture of the drawing, or lines reduced in
    // another way, would not match.
    void svgHoldsTheLinesDrawn()
    {
        QFETCH(Graph, graph);
        QFETCH(QString, N);
        QFETCH(QString, NP);
        rlc::ParameterTexts texts = rlc::DefaultTexts();
        texts.N = N.toStdString();
        texts.NP = NP.toStdString();
        FaultRecorder faults;
        DrawGraph(m_state, graph, texts);
        const QString fileName = InDir(QStringLiteral("figura.svg"));
        QVERIFY(SaveFigure(fileName));
        QVERIFY(faults.messages().isEmpty());

        QFile svgFile(fileName);
        QVERIFY(svgFile.open(QIODevice::ReadOnly));
        bool parsed = false;
        // The list holds the number of points of each red polyline and not the points themselves.
        // `parsed` tells a file without red lines from one that could not be read.
        const QList<int> red = RedPolylines(svgFile.readAll(), &parsed);
        QVERIFY(parsed);
        QList<int> slotLines;
        for (int points : red)
            if (points > 2)
                slotLines.append(points); // the zero axis is red too, but a line of two points
        const rlc::PlotGeometry geometry = Plot()->plotArea()->plotGeometry();
        const rlc::CircuitParameters& p = m_state.parameters;
        // A steady state draws the polylines of its slots, or one across them where they hold more samples than columns.
        const std::vector<QPolygonF> drawn =
            graph == Graph::SteadyState
                ? rlc::SteadyStatePolylines(m_state.buffers.iserie(), {.N = p.N, .NP = p.NP}, m_state.iseriePicco, geometry)
                : std::vector<QPolygonF>{rlc::SlotPolyline(m_state.buffers.iserie(), {.N = p.N, .NP = p.NP}, p.NP,
                                                           m_state.iseriePicco, geometry)};
        // A steady state must have as many lines as the computed polylines, a transient one for
        // each period, so 10 in its row.
        QCOMPARE(slotLines.size(), graph == Graph::SteadyState ? qsizetype(drawn.size()) : NP.toInt());
        // The last line is the one to compare for both graphs, because after a transient the
        // buffers hold the last period and no earlier one.
        QCOMPARE(slotLines.back(), int(drawn.back().size()));
        QVERIFY(QSvgRenderer(fileName).isValid());

        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(file.readAll());
        QVERIFY(svg.contains(QStringLiteral("NP / f")));
    }

    void svgRendersLikeTheDrawing_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<QString>("NP");
        // The limit in bytes is the same for all three rows. With 1e5 periods of 1000 samples the
        // run has 1e8 samples, so a file under 200,000 bytes is possible only if the lines are
        // reduced to the width of the plot.
        QTest::addColumn<qint64>("largestFile");
        QTest::newRow("steady state") << Graph::SteadyState << "10" << qint64(200'000);
        // A hundred slots to a pixel column: one line across them, reduced per column as a steady state's.
        QTest::newRow("transient, 1e5 slots") << Graph::Transient << "1e5" << qint64(200'000);
        QTest::newRow("transient, 300 slots") << Graph::Transient << "300" << qint64(200'000);
    }

    void svgRendersLikeTheDrawing()
    {
        QFETCH(Graph, graph);
        QFETCH(QString, NP);
        QFETCH(qint64, largestFile);
        rlc::ParameterTexts texts = rlc::DefaultTexts();
        texts.NP = NP.toStdString();
        FaultRecorder faults;
        DrawGraph(m_state, graph, texts);
        QVERIFY(faults.messages().isEmpty());
        const QString fileName = InDir(QStringLiteral("figura.svg"));
        QVERIFY(SaveFigure(fileName));
        QVERIFY2(QFileInfo(fileName).size() <= largestFile, qPrintable(QString::number(QFileInfo(fileName).size())));
        const QImage& drawing = Plot()->plotArea()->image();
        QSvgRenderer renderer(fileName);
        const QSize size = renderer.viewBox().size();
        // The SVG is measured in logical pixels, so it must have the size of the PNG figure before
        // the screen's ratio is applied.
        QCOMPARE(size, rlc::FigureImage(*Plot()->plotArea(), Drawn()).deviceIndependentSize().toSize());
        QImage rendered(size, QImage::Format_RGB32);
        rendered.fill(Qt::white);
        {
            // The block ends the painter before the image is read. A painter still active on the
            // image would make the copy below depend on unfinished work.
            QPainter painter(&rendered);
            renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        const QRect plot = rlc::FigurePlotRect(*Plot()->plotArea());
        const QImage inside = rendered.copy(plot);
        // On a scaled screen the drawing has more pixels than the rendered SVG. It is brought down
        // to logical size so that both images can be read at the same coordinates.
        const QImage logical = drawing.devicePixelRatio() == 1.0 ? drawing : drawing.scaled(plot.size());
        // Vector lines are antialiased where the drawing is not: each red pixel of one must have red next to it in the other.
        const auto isRed = [](QRgb c) { return qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60; };
        // Looks at the pixel itself and its eight neighbours. Along the edge of the image `valid`
        // leaves out the neighbours that do not exist.
        const auto redNear = [&](const QImage& image, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (image.valid(x + dx, y + dy) && isRed(image.pixel(x + dx, y + dy)))
                        return true;
            return false;
        };
        // `unmatched` is counted in both directions: red that was drawn but is missing from the
        // SVG, and red in the SVG where nothing was drawn. One direction alone would let extra or
        // lost lines through.
        int drawnRed = 0, renderedRed = 0, unmatched = 0;
        for (int y = 0; y < inside.height(); ++y)
            for (int x = 0; x < inside.width(); ++x) {
                if (isRed(logical.pixel(x, y))) {
                    ++drawnRed;
                    unmatched += !redNear(inside, x, y);
                }
                if (isRed(inside.pixel(x, y))) {
                    ++renderedRed;
                    unmatched += !redNear(logical, x, y);
                }
            }
        qInfo("%s: %lld bytes; %d red pixels drawn, %d rendered, %d with no red beside them in the other",
              QTest::currentDataTag(), QFileInfo(fileName).size(), drawnRed, renderedRed, unmatched);
        QVERIFY(drawnRed > 1000);
        // Antialiased lines widen a sparse trace; where columns are red from end to end, a column's end pixel may fall
        // under half red.
        QVERIFY(renderedRed >= drawnRed - drawnRed / 100);
        // Less than one in a hundred may differ: with 1500 red pixels drawn, at most 14 may be
        // without a match.
        QVERIFY2(unmatched < drawnRed / 100, qPrintable(QString::number(unmatched) + QStringLiteral(" of ") +
                                                        QString::number(drawnRed)));
    }

    void csvOfTheGraphAsDrawn_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<QString>("header");
        QTest::newRow("steady state: one period") << Graph::SteadyState << "t [s],e [V],iserie [A],vC [V],vL [V]";
        QTest::newRow("transient: every period")
            << Graph::Transient << "periodo,t [s],e [V],iserie [A],vC [V],vL [V]";
    }

    // Draws a graph, computes other values in the same state, and only then exports. The rows must
    // still be those of the graph on show, including the state the last period started from.
    void csvOfTheGraphAsDrawn()
    {
        QFETCH(Graph, graph);
        QFETCH(QString, header);
        FaultRecorder faults;
        DrawGraph(m_state, graph);
        // A copy, because ComputeValues further down overwrites m_state with the values for N =
        // 30.
        const rlc::SimulationState drawn = m_state;
        // Row 1 of the last period holds the state it started from: the end of the period before, for a transient.
        std::optional<std::pair<double, double>> lastStart;
        if (graph == Graph::Transient) {
            // Runs the transient again in separate buffers, with a callback after each period. Of
            // 10 periods, number 9 is the one to catch: element 1 of its buffers then holds the
            // current and voltage from which period 10 starts.
            rlc::SampleBuffers before;
            rlc::RunTransient(drawn.parameters, drawn.dt, before, [&](std::int32_t k, double) {
                if (k == drawn.parameters.NP - 1)
                    lastStart = std::pair{before.iserie()[1], before.vC()[1]};
            });
        }
        // A later compute changes the state, not what the plot drew.
        rlc::ParameterTexts other = rlc::DefaultTexts();
        other.N = "30";
        QVERIFY(rlc::ComputeValues(m_state, other, nullptr));
        const QString fileName = InDir(QStringLiteral("campioni.csv"));
        QVERIFY(ExportSamples(fileName));
        QVERIFY(faults.messages().isEmpty());

        const Table table = ReadTable(fileName);
        QCOMPARE(table.header, header);
        const int N = drawn.parameters.N;
        const int periods = graph == Graph::SteadyState ? 1 : drawn.parameters.NP;
        QCOMPARE(table.rows.size(), qsizetype(periods) * N);
        const int columns = graph == Graph::SteadyState ? 5 : 6;
        // The index of the time column: 0 for a steady state, 1 for a transient, where the
        // period's number comes first.
        const int first = columns - 5;
        // The last period written is the one the buffers hold at the end of either run.
        for (int j = 1; j <= N; ++j) {
            // Samples count from 1 and rows from 0. In a transient of 10 periods of 1000 samples,
            // sample 1 of the last period is row 9000.
            const QStringList& row = table.rows[qsizetype(periods - 1) * N + j - 1];
            QCOMPARE(row.size(), columns);
            if (graph == Graph::Transient)
                QCOMPARE(row[0], QString::number(periods));
            // An empty string means that the row agrees with the buffers. Otherwise it describes
            // the difference and becomes the message of the failed check.
            const std::string difference =
                SampleRowDifference(Fields(row), std::size_t(first), drawn.buffers, std::size_t(j), drawn.dt,
                                    drawn.parameters.R, lastStart);
            QVERIFY2(difference.empty(), difference.c_str());
        }
        // Time starts again in each period, so the first row of each must read exactly "0" and not
        // the time since the run began.
        for (int k = 1; k <= periods; ++k)
            QCOMPARE(table.rows[qsizetype(k - 1) * N].at(first), QStringLiteral("0"));
    }

    void transientExportsEveryPeriodHoweverFewAreKept_data()
    {
        QTest::addColumn<QString>("N");
        QTest::addColumn<QString>("NP");
        // Free memory to pretend, in bytes. 0 means that the real memory is probed as usual.
        QTest::addColumn<qulonglong>("available");
        // 200 periods of 32 kB samples would not fit 2 MiB: the drawing keeps only where each period starts.
        QTest::newRow("more samples than the memory holds") << "1000" << "200" << (qulonglong(2) << 20);
        QTest::newRow("periods narrower than a pixel column") << "50" << "3000" << qulonglong(0);
        QTest::newRow("one period") << "200" << "1" << qulonglong(0);
    }

    void transientExportsEveryPeriodHoweverFewAreKept()
    {
        QFETCH(QString, N);
        QFETCH(QString, NP);
        QFETCH(qulonglong, available);
        FaultRecorder faults;
        rlc::ParameterTexts texts = rlc::DefaultTexts();
        texts.N = N.toStdString();
        texts.NP = NP.toStdString();
        {
            // The guard covers the drawing alone. When the block ends it is destroyed, so the
            // export below runs with the normal probe and has to rebuild the periods that were not
            // kept.
            std::optional<rlc::testing_support::MemoryProbeGuard> probe;
            if (available != 0)
                probe.emplace(std::optional<std::uint64_t>(std::uint64_t{available}));
            DrawGraph(m_state, Graph::Transient, texts);
        }
        QVERIFY2(faults.messages().isEmpty(), qPrintable(faults.messages().join('\n')));
        // What each slot drew: the run's buffers after each period, as an independent run gives them.
        std::vector<rlc::SampleBuffers> drawn;
        rlc::SampleBuffers buffers;
        // The run uses one set of buffers for all its periods, so each is copied as soon as it is
        // finished. Element k - 1 of the vector is then period k.
        rlc::RunTransient(m_state.parameters, m_state.dt, buffers,
                          [&](std::int32_t, double) { drawn.push_back(buffers); });
        const QString fileName = InDir(QStringLiteral("transitorio.csv"));
        QVERIFY(ExportSamples(fileName));
        QVERIFY2(faults.messages().isEmpty(), qPrintable(faults.messages().join('\n')));
        const Table table = ReadTable(fileName);
        const int n = m_state.parameters.N;
        const int periods = m_state.parameters.NP;
        QCOMPARE(table.rows.size(), qsizetype(periods) * n);
        QCOMPARE(Drawn().slotPeaks.size(), std::size_t(periods));
        for (int k = 1; k <= periods; ++k) {
            double peak = 0.0;
            for (int j = 1; j <= n; ++j) {
                const QStringList& row = table.rows[qsizetype(k - 1) * n + j - 1];
                QCOMPARE(row[0], QString::number(k));
                // Period 1 starts from rest, with zero current and voltage. A later one starts
                // where the one before ended: period 3 reads element 1 of the copy at index 1,
                // which is period 2.
                const std::optional<std::pair<double, double>> start =
                    k == 1 ? std::pair{0.0, 0.0}
                           : std::pair{drawn[std::size_t(k - 2)].iserie()[1], drawn[std::size_t(k - 2)].vC()[1]};
                const std::string difference = SampleRowDifference(Fields(row), 1, drawn[std::size_t(k - 1)],
                                                                   std::size_t(j), m_state.dt, m_state.parameters.R, start);
                QVERIFY2(difference.empty(), (std::to_string(k) + ": " + difference).c_str());
                peak = std::max(peak, std::abs(*Number(row[3].toStdString())));
            }
            // Ties the file to the picture: the largest current among the rows of a period must be
            // the peak that its slot was drawn with.
            QCOMPARE(peak, Drawn().slotPeaks[std::size_t(k - 1)]);
        }
    }

    void graphCountsEverythingItHoldsAtOnce_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<QString>("N");
        QTest::addColumn<QString>("NP");
        QTest::addColumn<qulonglong>("available");
        // The amounts are told in whole MiB. In the first row 2,400,000 bytes are 2.29 MiB and
        // appear as 3, while three quarters of them, 1.72 MiB, appear as 1: what is free is
        // rounded up and the limit down.
        QTest::addColumn<QString>("message");
        // Each part fits three quarters of what is free; the buffers, the lines and the log together do not.
        QTest::newRow("transient: lines and period log")
            << Graph::Transient << "1000" << "10000" << qulonglong(2'400'000)
            << "Memoria insufficiente per il grafico, cioè i vettori dei campioni, i picchi, le linee del disegno e "
               "quanto serve per esportarlo: servono 2 MiB, se ne possono usare al più 1 MiB, i tre quarti dei 3 MiB "
               "disponibili (N = 1000, NP = 10000). Ridurre N o NP.";
        QTest::newRow("steady state: buffers and the period kept")
            << Graph::SteadyState << "200000" << "1" << qulonglong(12 << 20)
            << "Memoria insufficiente per il grafico, cioè i vettori dei campioni, i picchi, le linee del disegno e "
               "quanto serve per esportarlo: servono 13 MiB, se ne possono usare al più 9 MiB, i tre quarti dei 12 MiB "
               "disponibili (N = 200000, NP = 1). Ridurre N o NP.";
    }

    // A graph that does not fit must be refused as a whole: one message, no drawn periods, a state
    // without parameters, and a window left with an empty frame.
    void graphCountsEverythingItHoldsAtOnce()
    {
        QFETCH(Graph, graph);
        QFETCH(QString, N);
        QFETCH(QString, NP);
        QFETCH(qulonglong, available);
        QFETCH(QString, message);
        rlc::ParameterTexts texts = rlc::DefaultTexts();
        texts.N = N.toStdString();
        texts.NP = NP.toStdString();
        // The window is opened before the guard pretends that memory is short, and its picture is
        // kept to tell whether the refused command changed it.
        rlc::PlotWindow::Load();
        const QImage before = Plot()->plotArea()->image();
        FaultRecorder faults;
        {
            const rlc::testing_support::MemoryProbeGuard probe(std::optional<std::uint64_t>(std::uint64_t{available}));
            DrawGraph(m_state, graph, texts);
        }
        QCOMPARE(faults.messages(), QStringList{message});
        QVERIFY(Drawn().slotPeaks.empty());
        QCOMPARE(m_state.parameters.N, 0); // the command did not stand
        QVERIFY(Plot()->plotArea()->image() != before); // the frame only
    }

    // An export with nothing drawn must give one message and leave no file behind, not even an
    // empty one or a header without rows.
    void nothingDrawnNothingExported()
    {
        FaultRecorder faults;
        rlc::PlotWindow::Load();
        const QString fileName = InDir(QStringLiteral("vuoto.csv"));
        QVERIFY(!ExportSamples(fileName));
        QCOMPARE(faults.messages().size(), 1);
        QVERIFY(faults.messages().front().startsWith(QStringLiteral("Nessun campione da esportare")));
        QVERIFY(!QFileInfo::exists(fileName));
    }

    void writerFailures_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<Place>("place");
        // Three writers by three places make nine rows, since each writer meets the same
        // obstacles.
        for (const auto& [writer, name] : {std::pair{Writer::Png, "PNG"}, {Writer::Svg, "SVG"}, {Writer::Csv, "CSV"}}) {
            QTest::addRow("%s into a folder that cannot be written", name) << writer << Place::UnwritableFolder;
            QTest::addRow("%s onto an existing folder", name) << writer << Place::FolderAsName;
            QTest::addRow("%s onto a full disk", name) << writer << Place::FullDisk;
        }
    }

    // Each failed write must return false, give one message that names the file and a reason,
    // leave a folder of the same name alone and leave no partial or temporary file.
    void writerFailures()
    {
        QFETCH(Writer, writer);
        QFETCH(Place, place);
        FaultRecorder faults;
        DrawGraph(m_state, Graph::SteadyState);
        // Only the messages of the write are to be counted, so those of the drawing are dropped.
        faults.clear();

        // Kept until the end of the test, because the folder is still listed after the write. It
        // also tells afterwards which way the folder was made unwritable.
        std::optional<TmpfsMount> mount;
        QString folder = Dir();
        if (place == Place::UnwritableFolder && geteuid() != 0) {
            folder = InDir(QStringLiteral("sola lettura"));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        } else if (place != Place::FolderAsName) {
            // Root writes into any folder it owns; a filesystem mounted read-only, or a tiny one, refuses it all the same.
            mount.emplace(place == Place::FullDisk ? QStringLiteral("size=4k") : QStringLiteral("ro,size=64k"));
            // Mounting needs rights that an ordinary user may not have. The row is then skipped
            // and not failed.
            if (!mount->ok())
                QSKIP("this test needs the right to mount a tmpfs");
            folder = mount->path();
        }
        const QString fileName = QDir(folder).filePath(QStringLiteral("grafico") + Suffix(writer));
        if (place == Place::FolderAsName)
            QVERIFY(QDir().mkpath(fileName));

        QVERIFY(!Write(writer, fileName));
        QCOMPARE(faults.messages().size(), 1);
        const QString prefix = QStringLiteral("Impossibile salvare il file \"%1\": ").arg(fileName);
        QVERIFY2(faults.messages().front().startsWith(prefix), qPrintable(faults.messages().front()));
        // Something must follow the prefix besides the closing full stop, so a message without a
        // reason does not pass.
        QVERIFY(faults.messages().front().size() > prefix.size() + 2);
        QVERIFY(faults.messages().front().endsWith(QLatin1Char('.')));
        if (place == Place::FullDisk)
            QCOMPARE(faults.messages().front(), prefix + QStringLiteral("lo spazio sul disco è esaurito."));
        if (place == Place::FolderAsName)
            QVERIFY(QFileInfo(fileName).isDir());
        else
            QVERIFY(!QFileInfo::exists(fileName));
        // No temporary file is left behind either.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // The write permission is given back so that the temporary folder can be cleared away. A
        // mounted folder never lost it.
        if (place == Place::UnwritableFolder && !mount)
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void failingWriterKeepsTheOldFile()
    {
        FaultRecorder faults;
        const QString fileName = InDir(QStringLiteral("vecchio.csv"));
        {
            QFile old(fileName);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("prima\n");
        }
        // The writer puts three bytes on the device and then reports failure. The old file must
        // survive this, so the new contents may replace it only after the writer has succeeded.
        const bool written = rlc::WriteWholeFile(nullptr, fileName, [](QIODevice& device, QString& reason) {
            device.write("met");
            reason = QStringLiteral("spazio esaurito sul dispositivo");
            return false;
        });
        QVERIFY(!written);
        // The reason is handed over without a full stop, and the message ends with one.
        QCOMPARE(faults.messages(),
                 QStringList{QStringLiteral("Impossibile salvare il file \"%1\": spazio esaurito sul dispositivo.")
                                 .arg(fileName)});
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("prima\n"));
        QCOMPARE(QDir(Dir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("vecchio.csv")});
    }

    void unknownSuffixIsRefused()
    {
        FaultRecorder faults;
        DrawGraph(m_state, Graph::SteadyState);
        const QString fileName = InDir(QStringLiteral("grafico.jpg"));
        // This goes round the dialog, so a refused suffix ends in a message and no file. Through
        // the window's action the dialog is opened again, as unsupportedSuffixBringsTheDialogBack
        // checks.
        QVERIFY(!SaveFigure(fileName));
        QCOMPARE(faults.messages(),
                 QStringList{QStringLiteral("Impossibile salvare il file \"%1\": il nome deve finire con .png o con .svg.")
                                 .arg(fileName)});
        QVERIFY(!QFileInfo::exists(fileName));
    }

    void contextMenuOffersItsCommands_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("right click") << false;
        QTest::newRow("Menu key") << true;
    }

    void contextMenuOffersItsCommands()
    {
        QFETCH(bool, keyboard);
        FaultRecorder faults;
        DrawGraph(m_state, Graph::SteadyState);
        rlc::PlotWindow* plot = Plot();
        QVERIFY(QTest::qWaitForWindowExposed(plot));
        QStringList texts, shortcuts;
        // The menu runs its own event loop while the event below is being sent, so whatever reads
        // and closes it has to be queued first. If no menu opens, both lists stay empty and the
        // comparisons fail.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions()) {
                    texts.append(QString(action->text()).remove(QLatin1Char('&'))); // the mnemonics aside
                    shortcuts.append(action->shortcut().toString());
                }
                menu->close();
            }
        });
        // The same menu must come up for both reasons a context menu event can have. The events
        // are sent straight to the plot area, with a position inside it and the matching one on
        // the screen.
        if (keyboard) {
            plot->plotArea()->setFocus();
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                                    plot->plotArea()->mapToGlobal(QPoint(10, 10)));
            QApplication::sendEvent(plot->plotArea(), &event);
        } else {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100),
                                    plot->plotArea()->mapToGlobal(QPoint(100, 100)));
            QApplication::sendEvent(plot->plotArea(), &event);
        }
        // The empty strings are the separators. This list and the one of the shortcuts run in
        // parallel, 20 entries each: "Traccia vC" in eighth place has "V" in eighth place below.
        QCOMPARE(texts, (QStringList{"Copia immagine", "Salva immagine...", "Esporta campioni...", "Stampa...", "",
                                     "Soluzione esatta", "", "Traccia vC", "Traccia vL", "Traccia e(t)",
                                     "Scala comune", "Assi numerati", "", "Ingrandisci il tempo", "Riduci il tempo",
                                     "Vista intera", "Togli i cursori", "", "Vista oscilloscopio", "Spettro..."}));
        QCOMPARE(shortcuts, (QStringList{"Ctrl+C", "Ctrl+S", "", "Ctrl+P", "", "", "", "V", "L", "E", "", "", "", "+",
                                         "-", "0", "Del", "", "", "Ctrl+K"}));
        QVERIFY(faults.messages().isEmpty());
    }

    void copyShortcutPutsTheFigureOnTheClipboard()
    {
        DrawGraph(m_state, Graph::SteadyState);
        rlc::PlotWindow* plot = Plot();
        plot->activateWindow();
        // Shortcuts work in the active window, so the key is not sent before the window is active.
        // The clipboard is emptied first, or an image copied earlier could pass for the result.
        QVERIFY(QTest::qWaitForWindowActive(plot));
        QApplication::clipboard()->clear();
        QTest::keyClick(plot->plotArea(), Qt::Key_C, Qt::ControlModifier);
        const QImage copied = QApplication::clipboard()->image();
        const QImage figure = rlc::FigureImage(*plot->plotArea(), plot->drawing().drawn());
        QCOMPARE(copied.size(), figure.size());
        QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), figure.convertToFormat(QImage::Format_RGB32));
    }

    void saveShortcutAsksForTheName_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        // The first two rows for each window choose a filter that contradicts the suffix, to show
        // that the suffix wins. With the bare name "c" the filter decides and the file becomes
        // "c.svg".
        for (const auto& [window, name] : kWindows) {
            QTest::addRow("%s: png by its suffix", name) << window << "a.png" << "Immagine SVG (*.svg)" << "a.png";
            QTest::addRow("%s: svg by its suffix, any case", name)
                << window << "b.SVG" << "Immagine PNG (*.png)" << "b.SVG";
            QTest::addRow("%s: no suffix, the filter's", name) << window << "c" << "Immagine SVG (*.svg)" << "c.svg";
        }
    }

    void saveShortcutAsksForTheName()
    {
        QFETCH(Window, window);
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        FaultRecorder faults;
        QWidget& shown = Show(window);
        shown.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shown));
        QString caption;
        rlc::SetSaveNameChooser([&](QWidget*, const QString& title, const QString&, const QString&, QString* selected) {
            caption = title;
            *selected = filter;
            return InDir(typed);
        });
        QTest::keyClick(shown.focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(caption, QStringLiteral("Salva immagine"));
        QVERIFY(faults.messages().isEmpty());
        QVERIFY(QFileInfo::exists(InDir(written)));
        QFile file(InDir(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray start = file.read(8);
        // A PNG file starts with the byte 0x89 and the letters PNG. The check works both ways: a
        // name in .png must have them, and one in .svg must not.
        QCOMPARE(start.startsWith("\x89PNG"), written.endsWith(QLatin1String(".png")));
    }

    void unsupportedSuffixBringsTheDialogBack_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QStringList>("typed"); // the names given to the dialog each time it opens, "" to cancel
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("messages");
        for (const auto& [window, name] : kWindows) {
            QTest::addRow("%s: jpg, then png", name)
                << window << QStringList{"grafico.jpg", "grafico.png"} << "grafico.png" << 1;
            QTest::addRow("%s: jpg, pdf, then svg", name)
                << window << QStringList{"a.jpg", "a.pdf", "a.svg"} << "a.svg" << 2;
            QTest::addRow("%s: jpg, then cancelled", name) << window << QStringList{"grafico.jpg", ""} << "" << 1;
        }
    }

    void unsupportedSuffixBringsTheDialogBack()
    {
        QFETCH(Window, window);
        QFETCH(QStringList, typed);
        QFETCH(QString, written);
        QFETCH(int, messages);
        FaultRecorder faults;
        QWidget& shown = Show(window);
        QStringList suggestions, filterLists;
        rlc::SetSaveNameChooser([&](QWidget*, const QString&, const QString& suggested, const QString& filters, QString*) {
            suggestions.append(suggested);
            filterLists.append(filters);
            // Past the end of the list `value` gives an empty string, which cancels. A dialog that
            // kept coming back would therefore end in a wrong count and not in an endless loop.
            const QString name = typed.value(suggestions.size() - 1);
            return name.isEmpty() ? QString() : InDir(name);
        });
        shown.findChild<QAction*>(QStringLiteral("SaveFigure"))->trigger();
        QCOMPARE(suggestions.size(), typed.size());
        QCOMPARE(filterLists.constFirst(), QStringLiteral("Immagine PNG (*.png);;Immagine SVG (*.svg)"));
        for (qsizetype k = 1; k < suggestions.size(); ++k)
            QCOMPARE(suggestions[k], InDir(typed[k - 1])); // the dialog comes back with the name refused
        QCOMPARE(faults.messages().size(), messages);
        QCOMPARE(faults.messages().constFirst(),
                 QStringLiteral("Il file \"%1\" non è stato salvato: il nome deve finire con .png o con .svg, i formati "
                                "in cui il programma salva le immagini. Scegliere un altro nome.")
                     .arg(typed.constFirst()));
        QStringList files = written.isEmpty() ? QStringList() : QStringList{written};
        // The folder must hold the accepted file and nothing else, so the refused names have left
        // no files. After a cancelled dialog it must be empty.
        QCOMPARE(QDir(Dir()).entryList(QDir::Files), files);
    }

    void dialogOpensWhereTheLastFileOfItsKindWent_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("figure"); // the names each dialog suggests
        QTest::addColumn<QString>("samples");
        QTest::newRow("plot window") << Window::Plot << "corrente.png" << "campioni.csv";
        QTest::newRow("resonance window") << Window::Resonance << "risonanza.png" << "risonanza.csv";
    }

    // Figures and samples each remember their own folder. The test saves one of each into
    // different folders, then opens the dialogs again and cancels them just to read the names they
    // suggest.
    void dialogOpensWhereTheLastFileOfItsKindWent()
    {
        QFETCH(Window, window);
        QFETCH(QString, figure);
        QFETCH(QString, samples);
        FaultRecorder faults;
        QWidget& shown = Show(window);
        QDir(Dir()).mkdir(QStringLiteral("figure"));
        QDir(Dir()).mkdir(QStringLiteral("campioni"));
        QStringList suggestions;
        QString answer;
        rlc::SetSaveNameChooser([&](QWidget*, const QString&, const QString& suggested, const QString&, QString*) {
            suggestions.append(suggested);
            return answer;
        });
        // Sets the answer and then triggers the action, in that order because the chooser reads
        // `answer` when it is called. An empty name cancels, so the call shows the suggestion
        // without writing anything.
        const auto save = [&](const char* action, const QString& name) {
            answer = name;
            shown.findChild<QAction*>(QString::fromLatin1(action))->trigger();
        };
        save("SaveFigure", InDir(QStringLiteral("figure/uno.png")));
        save("ExportSamples", InDir(QStringLiteral("campioni/uno.csv")));
        save("SaveFigure", QString());
        save("ExportSamples", QString());
        // The first two suggestions belong to the saves that set the folders and are left out.
        QCOMPARE(suggestions.mid(2), (QStringList{InDir(QStringLiteral("figure/") + figure),
                                                  InDir(QStringLiteral("campioni/") + samples)}));
        // A file that could not be written moves nothing.
        save("SaveFigure", InDir(QStringLiteral("mancante/due.png")));
        // The folder "mancante" was never made, so the save fails with a message. The next
        // suggestion must still lie in the folder of the last file that was written.
        QCOMPARE(faults.messages().size(), 1);
        save("SaveFigure", QString());
        QCOMPARE(suggestions.last(), InDir(QStringLiteral("figure/") + figure));
        // A folder that is gone is no place to open in.
        QVERIFY(QDir(InDir(QStringLiteral("figure"))).removeRecursively());
        save("SaveFigure", QString());
        // With the remembered folder deleted, the suggestion is the bare file name without a path.
        QCOMPARE(suggestions.last(), figure);
    }

    void fileDialogIsItalian_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        for (const auto& [window, name] : kWindows) {
            QTest::addRow("%s: Salva immagine...", name)
                << window << "SaveFigure" << "Salva immagine" << "Immagine PNG (*.png)";
            QTest::addRow("%s: Esporta campioni...", name)
                << window << "ExportSamples" << "Esporta campioni" << "Valori separati da virgole (*.csv)";
        }
    }

    void fileDialogIsItalian()
    {
        QFETCH(Window, window);
        QFETCH(QString, action);
        QFETCH(QString, title);
        QFETCH(QString, filter);
        QVERIFY(rlc::InstallItalianQtTranslations());
        QWidget& shown = Show(window);
        QDir(Dir()).mkdir(QStringLiteral("cartella"));
        QString shownTitle, shownFilter, folderType;
        bool checked = false;
        // The action below does not return until the dialog is closed, so the timer queued here
        // does its work from inside the dialog's event loop. It must end by rejecting the dialog,
        // or the test would hang.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shownTitle = dialog->windowTitle();
            shownFilter = dialog->selectedNameFilter();
            // The text in the type column comes from Qt and not from the program, so it shows
            // whether Qt's own translations are in place. The model is found when Qt draws the
            // dialog itself.
            if (auto* model = dialog->findChild<QFileSystemModel*>())
                folderType = model->type(model->index(InDir(QStringLiteral("cartella"))));
            checked = true;
            dialog->reject();
        });
        const QString locale = QLocale().name();
        shown.findChild<QAction*>(action)->trigger();
        // Without this a dialog that never came up would show merely as empty strings.
        QVERIFY(checked);
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownFilter, filter);
        QCOMPARE(folderType, QStringLiteral("Cartella"));
        QCOMPARE(QLocale().name(), locale); // numbers elsewhere keep the locale they had
    }

    void exportActionAsksForTheName()
    {
        FaultRecorder faults;
        DrawGraph(m_state, Graph::Transient);
        rlc::SetSaveNameChooser([&](QWidget*, const QString&, const QString& suggested, const QString&, QString*) {
            return InDir(suggested);
        });
        Plot()->findChild<QAction*>(QStringLiteral("ExportSamples"))->trigger();
        QVERIFY(faults.messages().isEmpty());
        // The suggested name is accepted as it is, so the file is "campioni.csv" in the temporary
        // folder. 10 periods of 1000 samples make 10000 rows.
        QCOMPARE(ReadTable(InDir(QStringLiteral("campioni.csv"))).rows.size(), 10000);
    }

    void exactColumnWhileTheExactSolutionIsShown_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<QString>("N");
        QTest::addColumn<QString>("R");
        QTest::addColumn<bool>("column");
        QTest::newRow("steady state") << Graph::SteadyState << "1000" << "25" << true;
        QTest::newRow("transient, odd N: each period from rest") << Graph::Transient << "333" << "25" << true;
        // With a resistance of -25 there is no exact steady state to compare with. The file must
        // still be written, without the column and with a message that says why.
        QTest::newRow("steady state without one: no column, a message") << Graph::SteadyState << "2" << "-25" << false;
    }

    void exactColumnWhileTheExactSolutionIsShown()
    {
        QFETCH(Graph, graph);
        QFETCH(QString, N);
        QFETCH(QString, R);
        QFETCH(bool, column);
        rlc::ParameterTexts texts = rlc::DefaultTexts();
        texts.N = N.toStdString();
        texts.R = R.toStdString();
        texts.NP = "3";
        FaultRecorder faults;
        DrawGraph(m_state, graph, texts);
        QVERIFY2(faults.messages().isEmpty(), qPrintable(faults.messages().join('\n')));
        // The column follows this switch of the view: it is in the file while the exact solution
        // is shown and gone once it is hidden, with no new drawing in between.
        Plot()->findChild<QAction*>(QStringLiteral("ExactSolution"))->setChecked(true);
        const QString fileName = InDir(QStringLiteral("campioni.csv"));
        rlc::SetSaveNameChooser([&](QWidget*, const QString&, const QString&, const QString&, QString*) { return fileName; });
        Plot()->findChild<QAction*>(QStringLiteral("ExportSamples"))->trigger();
        const Table table = ReadTable(fileName);
        const bool transient = graph == Graph::Transient;
        QCOMPARE(table.header, QString(transient ? "periodo," : "") + "t [s],e [V],iserie [A],vC [V],vL [V]" +
                                   (column ? ",iserie esatta [A]" : ""));
        if (!column) {
            QCOMPARE(faults.messages().size(), 1);
            QVERIFY2(faults.messages().front().startsWith(
                         QStringLiteral("Il file \"%1\" è stato salvato senza la colonna \"iserie esatta [A]\": ").arg(fileName)),
                     qPrintable(faults.messages().front()));
            return;
        }
        QVERIFY2(faults.messages().isEmpty(), qPrintable(faults.messages().join('\n')));
        const rlc::CircuitParameters& p = Drawn().description.parameters;
        const double dt = Drawn().description.dt;
        const rlc::ExactSolution exact(p);
        QCOMPARE(table.rows.size(), qsizetype(transient ? p.NP : 1) * p.N);
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            // Turns a row's index into its period and sample, both counted from 1. With N = 333,
            // row 333 is period 2, sample 1, so its time within the period is 0.
            const std::int64_t k = r / p.N + 1, j = r % p.N + 1;
            const double t = static_cast<double>(j - 1) * dt;
            const double expected = transient ? exact.TransientAt(k, t).iserie : exact.SteadyStateAt(t).iserie;
            const std::optional<double> written = Number(table.rows[r].back().toStdString());
            QVERIFY(written.has_value());
            // The bits are compared because QCOMPARE allows a small relative difference between
            // doubles. The text in the file must give back exactly the computed number.
            QVERIFY2(std::bit_cast<std::uint64_t>(*written) == std::bit_cast<std::uint64_t>(expected),
                     qPrintable(table.rows[r].join(',')));
        }
        // Off again, the file is as it was.
        Plot()->findChild<QAction*>(QStringLiteral("ExactSolution"))->setChecked(false);
        Plot()->findChild<QAction*>(QStringLiteral("ExportSamples"))->trigger();
        QVERIFY2(faults.messages().isEmpty(), qPrintable(faults.messages().join(QLatin1Char('\n'))));
        QVERIFY(!ReadTable(fileName).header.contains(QLatin1String("esatta")));
    }

    void cancelledDialogWritesNothing()
    {
        FaultRecorder faults;
        DrawGraph(m_state, Graph::SteadyState);
        // An empty name is what a cancelled dialog returns. Both actions use the same chooser, so
        // one callback cancels the two of them.
        rlc::SetSaveNameChooser([](QWidget*, const QString&, const QString&, const QString&, QString*) { return QString(); });
        Plot()->findChild<QAction*>(QStringLiteral("SaveFigure"))->trigger();
        Plot()->findChild<QAction*>(QStringLiteral("ExportSamples"))->trigger();
        QVERIFY(faults.messages().isEmpty());
        QCOMPARE(QDir(Dir()).entryList(QDir::Files), QStringList());
    }

    void printsToPdf_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("steady state")
            << Graph::SteadyState << false
            << QStringList{"Forme d'onda a regime", "E = 10 V; R = 25 ohm; C = 1e-05 F; L = 0.1 H; f = 159 Hz",
                           "261 mA", "-261 mA", "15.7 ms", "62.9 ms"};
        QTest::newRow("transient with the exact solution")
            << Graph::Transient << true
            << QStringList{"Forme d'onda con transitorio iniziale", "NP = 10 periodi visualizzati", "+picco",
                           "Tratteggio blu"};
    }

    void printsToPdf()
    {
        QFETCH(Graph, graph);
        QFETCH(bool, exact);
        QFETCH(QStringList, texts);
        FaultRecorder faults;
        DrawGraph(m_state, graph);
        Plot()->findChild<QAction*>(QStringLiteral("ExactSolution"))->setChecked(exact);
        QPrinter printer(QPrinter::HighResolution);
        rlc::PrepareFigurePrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString fileName = InDir(QStringLiteral("stampa.pdf"));
        printer.setOutputFileName(fileName);
        QVERIFY(rlc::PrintFigure(*Plot()->plotArea(), Drawn(), printer));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        QVERIFY(pdf.startsWith("%PDF-"));
        const auto contents = rlc::testing_support::ReadPdf(pdf);
        QVERIFY2(contents.read, "pdftotext and pdfimages (poppler-utils) must be installed");
        // Line breaks and runs of spaces become single spaces, so a sentence that is wrapped on
        // the page is still found.
        const QString text = contents.text.simplified();
        for (const QString& part : texts)
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in: ") + text));
        // Vectors only: the drawing's strokes are polylines, not the retained image's pixels.
        QCOMPARE(contents.images, QStringList());
        QVERIFY(!rlc::testing_support::PdfHoldsImage(pdf));
        QVERIFY(faults.messages().isEmpty());
    }

    // Every PDF says what it is: the caption as its title, the parameters as its subject, its cross references sound.
    void pdfTellsItsCaptionAndParameters_data()
    {
        QTest::addColumn<bool>("printed"); // by the printer, as "Stampa..." to a file, or written as --pdf writes
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<QString>("title");
        QTest::newRow("written, steady state") << false << Graph::SteadyState << "Forme d'onda a regime";
        QTest::newRow("written, transient") << false << Graph::Transient << "Forme d'onda con transitorio iniziale";
        QTest::newRow("printed to a file") << true << Graph::SteadyState << "Forme d'onda a regime";
    }

    // Makes the file in one of two ways, checks its cross-reference table by hand and then asks
    // pdfinfo for the title and subject. The table matters because adding a subject to a finished
    // file moves what comes after it.
    void pdfTellsItsCaptionAndParameters()
    {
        QFETCH(bool, printed);
        QFETCH(Graph, graph);
        QFETCH(QString, title);
        DrawGraph(m_state, graph);
        QCOMPARE(Drawn().description.caption, title);
        const QString fileName = InDir(QStringLiteral("figura.pdf"));
        const rlc::PdfMetadata metadata = rlc::FigureMetadata(title, Drawn().description.parameters);
        if (printed) {
            QPrinter printer(QPrinter::HighResolution);
            rlc::PrepareFigurePrinter(printer);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(fileName);
            printer.setDocName(metadata.title); // as the preview's printer is set
            QVERIFY(rlc::PrintFigure(*Plot()->plotArea(), Drawn(), printer));
            // Works on the file once PrintFigure has written it, so it must follow the print. The
            // title, by contrast, goes into the printer before printing starts.
            QVERIFY(rlc::AddPdfSubject(Plot(), fileName, metadata.subject));
        } else {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QString reason;
            QVERIFY(rlc::WriteFigurePdf(*Plot()->plotArea(), Drawn(), file, reason));
        }
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        // Each object the table lists starts where it says.
        const qsizetype xref = pdf.lastIndexOf("\nxref\n");
        QVERIFY(xref > 0);
        // Skips the six characters of "\nxref\n". The first row then reads "0 count" and the
        // second belongs to object 0.
        const QList<QByteArray> rows = pdf.mid(xref + 6).split('\n');
        const int count = rows[0].split(' ').value(1).toInt();
        QVERIFY(count > 3);
        for (int k = 1; k < count; ++k) { // object k on the line after object k − 1's, from object 0's
            const QByteArray row = rows.value(k + 1);
            // An entry has ten digits of offset, a space, five digits of generation, a space and
            // then a letter at index 17: "n" for an object in use, "f" for a free one, which has
            // no place in the file to check.
            if (row.size() < 18 || row[17] != 'n')
                continue;
            const qsizetype offset = row.left(10).toLongLong();
            QVERIFY2(pdf.mid(offset).startsWith(QByteArray::number(k) + " 0 obj"), qPrintable(QString::number(k)));
        }
        const qsizetype start = pdf.lastIndexOf("startxref\n");
        // Ten characters are the length of "startxref\n". The search for the table found the
        // newline before the keyword, so the offset given in the file is one more.
        QCOMPARE(pdf.mid(start + 10).split('\n').front().toLongLong(), xref + 1);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {fileName});
        QVERIFY2(info.waitForFinished(60000) && info.exitCode() == 0, "pdfinfo (poppler-utils) must be installed");
        const QString told = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(told.contains(QStringLiteral("Title:           ") + title + QLatin1Char('\n')), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("Subject:         E = 10 V; R = 25 ohm; C = 1e-05 F; L = 0.1 H; f = 159 Hz; "
                                              "N = 1000 campioni per periodo; NP = 10 periodi visualizzati\n")),
                 qPrintable(told));
        QVERIFY(info.readAllStandardError().isEmpty()); // no syntax error, nothing mended
    }

    void printedPageFitsTheFigureInsideTheMargins()
    {
        DrawGraph(m_state, Graph::SteadyState);
        QPrinter printer(QPrinter::HighResolution);
        rlc::PrepareFigurePrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(InDir(QStringLiteral("stampa.pdf")));
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        QVERIFY(printer.pageLayout().margins(QPageLayout::Millimeter).left() >= 10.0);
        // The figure is painted within the printable area, centred, as large as it allows.
        QRectF painted;
        {
            QPainter painter(&printer);
            // The figure is replaced by a plain rectangle of 400 by 100, and the callback notes
            // where the painter's transform puts it. That is enough to test the fitting without
            // drawing anything.
            rlc::PaintFittedToPage(painter, QSize(400, 100), [&](QPainter& on) {
                painted = on.transform().mapRect(QRectF(0, 0, 400, 100));
            });
        }
        const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
        // A shape four times as wide as high is limited by the width of a landscape page, so it
        // fills the width, and the height left over must be shared equally above and below.
        QVERIFY(qAbs(painted.width() - page.width()) < 1.0);
        QVERIFY(painted.top() > 0 && qAbs(painted.top() - (page.height() - painted.height()) / 2) < 1.0);
    }

    void printOpensAnItalianPreview()
    {
        DrawGraph(m_state, Graph::SteadyState);
        QString title;
        bool preview = false;
        // The preview is modal, so it is read and closed by a timer queued before the action.
        // `preview` stays false if another dialog, or none, is up at that moment.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            preview = dialog != nullptr;
            if (dialog) {
                title = dialog->windowTitle();
                dialog->reject();
            }
        });
        Plot()->findChild<QAction*>(QStringLiteral("PrintFigure"))->trigger();
        QVERIFY(preview);
        QCOMPARE(title, QStringLiteral("Anteprima di stampa"));
    }

    void figureNumbersItsAxes_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<QStringList>("numbers");
        // The quarters of the 62.89 ms of the whole width: 15.72, 31.45, 47.17 and 62.89, each
        // shortened to three digits.
        const QStringList times{"0", "15.7 ms", "31.4 ms", "47.2 ms", "62.9 ms"};
        QTest::newRow("steady state: the steady-state peak") << Graph::SteadyState
                                                             << times + QStringList{"261 mA", "-261 mA"};
        QTest::newRow("transient: each period its own peak") << Graph::Transient
                                                             << times + QStringList{"+picco", "-picco"};
    }

    void figureNumbersItsAxes()
    {
        QFETCH(Graph, graph);
        QFETCH(QStringList, numbers);
        DrawGraph(m_state, graph);
        QBuffer svg;
        svg.open(QIODevice::WriteOnly);
        QString reason;
        QVERIFY(rlc::WriteFigureSvg(*Plot()->plotArea(), Drawn(), svg, reason));
        // Every number in a text element of its own, besides the zero of the vertical axis.
        const QString text = QString::fromUtf8(svg.data());
        for (const QString& number : numbers)
            QVERIFY2(text.contains(QStringLiteral(">%1</text>").arg(number)), qPrintable(number));
        // One zero belongs to the time axis and one to the vertical axis.
        QCOMPARE(text.count(QStringLiteral(">0</text>")), 2);
        QVERIFY(!text.contains(QStringLiteral("Nessuna forma")));
    }

    // Draws the transient again on one scale in a separate area, then finds the topmost red pixel
    // of each period and compares its row with the height worked out from that period's own
    // samples.
    void commonScaleDrawsEveryPeriodOnTheHighestPeak()
    {
        DrawGraph(m_state, Graph::Transient);
        const rlc::DrawnGraph& drawn = Drawn();
        rlc::PlotArea common(Plot()->plotArea()->size());
        const std::optional<double> peak = rlc::DrawOnCommonScale(drawn, common);
        QVERIFY(peak.has_value());
        QCOMPARE(*peak, *std::max_element(drawn.slotPeaks.begin(), drawn.slotPeaks.end()));
        // Each period's highest point stands at its own peak over the common one, within the pixel it is drawn in.
        const rlc::PlotGeometry geometry = common.plotGeometry();
        const rlc::PlotScale scale = drawn.description.scale();
        const QImage image = common.image().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = image.devicePixelRatio();
        // The row of the zero axis, which is red itself. The search for a period's top stays above
        // it.
        const int axisRow = int(std::lround(rlc::UserToPixel({0.0, rlc::kZeroAxis}, geometry).y() * ratio));
        for (std::int32_t k = 1; k <= scale.NP; ++k) {
            double highest = 0.0;
            // Asking for periods k to k computes just that one again from what the drawing kept.
            rlc::ReplayPeriods(drawn.description.parameters, drawn.description.dt, drawn.periods, k, k,
                               [&](std::int32_t, const rlc::SampleBuffers& replayed) {
                                   for (double i : replayed.iserie())
                                       highest = std::max(highest, i);
                               });
            // The common peak stands 40 units above the axis. Period 1 reaches 140.65 mA of 260.89
            // mA, so its top is expected about 21.6 units up.
            const double expectedRow =
                rlc::UserToPixel({0.0, rlc::CurrentToY(highest, *peak)}, geometry).y() * ratio;
            // One pixel is taken off at each side, so that the end of the period before or the
            // start of the next does not count as this one's top.
            const int left = int(rlc::UserToPixel({scale.SampleX(k, 1), 0.0}, geometry).x() * ratio) + 1;
            const int right = int(rlc::UserToPixel({scale.SampleX(k, scale.N), 0.0}, geometry).x() * ratio) - 1;
            // Searches down from the top edge and stops at the first row with pure red. If it
            // finds none, `top` stays at the axis and the comparison fails for any period with a
            // visible peak.
            int top = axisRow;
            for (int y = 0; y < axisRow && top == axisRow; ++y)
                for (int x = left; x <= right; ++x)
                    if (image.pixel(x, y) == qRgb(255, 0, 0)) {
                        top = y;
                        break;
                    }
            QVERIFY2(std::abs(top - expectedRow) <= 1.5 * ratio,
                     qPrintable(QStringLiteral("period %1: row %2, expected %3").arg(k).arg(top).arg(expectedRow)));
        }
    }

    void figureShowsTheTracesOfTheWindow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("legend");
        QTest::newRow("vC in green") << "TraceVC" << "#008200" << "vC: 40 unità = 31.17 V (linea verde).";
        QTest::newRow("vL in violet") << "TraceVL" << "#9600d2" << "vL: 40 unità = 31.55 V (linea viola).";
        QTest::newRow("e(t) in grey") << "TraceE" << "#5a5a5a" << "e(t): 40 unità = 10 V (linea grigia).";
    }

    void figureShowsTheTracesOfTheWindow()
    {
        QFETCH(QString, action);
        QFETCH(QString, colour);
        QFETCH(QString, legend);
        DrawGraph(m_state, Graph::SteadyState);
        bool parsed = false;
        const QByteArray plain = SavedFigure(QStringLiteral("plain.svg"));
        // The colour must be missing before the trace is switched on, or finding it afterwards
        // would prove nothing.
        QVERIFY(StrokePolylines(plain, colour, &parsed).isEmpty());
        QVERIFY(parsed);
        ShowView({action});
        const QByteArray svg = SavedFigure(QStringLiteral("traces.svg"));
        // Vectors in the trace's colour, with the line of the legend that says what 40 units stand for.
        const QList<int> polylines = StrokePolylines(svg, colour, &parsed);
        QVERIFY(parsed);
        QVERIFY(!polylines.isEmpty());
        // The legend's colour sample is a short line as well, so at least one line must have over
        // 100 points to count as the trace itself.
        QVERIFY(*std::max_element(polylines.begin(), polylines.end()) > 100);
        QVERIFY2(svg.contains(legend.toUtf8()), qPrintable(legend));
        QVERIFY(svg.contains("iserie: 40 unità = 261 mA (linea rossa)."));
        // The red trace stays the retained drawing's, drawn once (the legend's red sample is a line of two points).
        const auto traceLines = [&](const QByteArray& file) {
            const QList<int> red = RedPolylines(file, &parsed);
            return std::count_if(red.begin(), red.end(), [](int points) { return points > 2; });
        };
        QCOMPARE(traceLines(svg), traceLines(plain));
    }

    void zoomedLegendTellsWhatTheFigureShows_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("lines");
        const QString time = QStringLiteral("Tempo: la larghezza intera è di NP periodi = NP / f = 10 / 159 Hz = 62.89 ms; un numero dell'asse dei tempi ogni 5 ms.");
        // Two zooms leave a quarter of 62.89 ms, which is 15.72 ms, around the middle at 31.45 ms:
        // from 23.58 to 39.31 ms.
        const QString zoom = QStringLiteral("Vista ingrandita: il tempo da 23.58 ms a 39.31 ms, 15.72 ms della larghezza intera.");
        QTest::newRow("steady state")
            << Graph::SteadyState << QStringList{}
            << QStringList{time,
                           "Corrente: l'asse rosso è la corrente zero; 40 unità sopra o sotto l'asse valgono 261 mA (la "
                           "corrente di picco a regime), un numero dell'asse verticale ogni 100 mA.",
                           zoom};
        QTest::newRow("transient on one scale")
            << Graph::Transient << QStringList{"CommonScale"}
            << QStringList{time,
                           "Corrente: l'asse rosso è la corrente zero; 40 unità sopra o sotto l'asse valgono 260.9 mA, il "
                           "più alto dei picchi: scala comune, tutti i periodi sono sulla stessa scala; un numero "
                           "dell'asse verticale ogni 100 mA.",
                           "Picchi: periodo 1: 140.7 mA;  periodo 2: 205.6 mA;  periodo 3: 235.6 mA;  periodo 4: 249.3 mA;  "
                           "periodo 5: 255.7 mA;  periodo 6: 258.6 mA;  periodo 7: 259.9 mA;  periodo 8: 260.5 mA;  "
                           "periodo 9: 260.8 mA;  periodo 10: 260.9 mA.",
                           "iserie: 40 unità = 260.9 mA (linea rossa).", zoom};
    }

    // Past the caption and the parameters, every value with a unit in the SI form the figure's numbers use.
    void zoomedLegendTellsWhatTheFigureShows()
    {
        QFETCH(Graph, graph);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, lines);
        DrawGraph(m_state, graph);
        ShowView(actions, 2);
        const rlc::FigureExtras extras = rlc::ViewFigureExtras(*Plot()->plotArea(), Drawn());
        // The first two lines are the caption and the parameters, which do not depend on the view.
        // The rest must match line for line, so an extra or missing line fails too.
        QCOMPARE(rlc::FigureLegend(Drawn(), false, &extras).mid(2), lines);
    }

    void pdfLegendTellsTheTraces()
    {
        DrawGraph(m_state, Graph::Transient);
        ShowView({QStringLiteral("TraceVC"), QStringLiteral("TraceE"), QStringLiteral("CommonScale")});
        const rlc::FigureExtras extras = rlc::ViewFigureExtras(*Plot()->plotArea(), Drawn());
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        QString reason;
        // The extras carry the view's traces and scale into the figure. Without them the legend
        // would describe the plain graph.
        QVERIFY(rlc::WriteFigurePdf(*Plot()->plotArea(), Drawn(), pdf, reason, &extras));
        const auto contents = rlc::testing_support::ReadPdf(pdf.data());
        QVERIFY2(contents.read, "pdftotext and pdfimages (poppler-utils) must be installed");
        const QString text = contents.text.simplified();
        for (const QString& part : {QStringLiteral("iserie: 40 unità = 260.9 mA (linea rossa)."),
                                   QStringLiteral("vC: 40 unità = 31.16 V (linea verde)."),
                                   QStringLiteral("e(t): 40 unità = 10 V (linea grigia)."),
                                   QStringLiteral("scala comune, tutti i periodi sono sulla stessa scala"),
                                   QStringLiteral("260.9 mA"), QStringLiteral("-260.9 mA")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in: ") + text));
        QCOMPARE(contents.images, QStringList());
    }

    void pngHoldsThePixelsTheWindowPaints_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("cursors");
        const QStringList all{"TraceVC", "TraceVL", "TraceE"};
        QTest::newRow("steady state, vC") << Graph::SteadyState << QStringList{"TraceVC"} << 0 << false;
        QTest::newRow("steady state, three traces and the cursors") << Graph::SteadyState << all << 0 << true;
        QTest::newRow("steady state, vC over the exact solution")
            << Graph::SteadyState << QStringList{"TraceVC", "ExactSolution"} << 0 << false;
        QTest::newRow("transient, three traces") << Graph::Transient << all << 0 << false;
        QTest::newRow("transient on one scale, vL") << Graph::Transient << QStringList{"TraceVL", "CommonScale"} << 0
                                                    << true;
        QTest::newRow("transient zoomed, three traces") << Graph::Transient << all << 2 << true;
        QTest::newRow("steady state zoomed, numbered") << Graph::SteadyState << QStringList{"NumberedAxes"} << 1
                                                       << false;
    }

    // Compares three paintings of one view: the saved PNG, the window as grabbed from the screen,
    // and the view painted here over the retained drawing. Equal pixels mean that the file shows
    // what the user saw.
    void pngHoldsThePixelsTheWindowPaints()
    {
        QFETCH(Graph, graph);
        QFETCH(QStringList, actions);
        QFETCH(int, zoom);
        QFETCH(bool, cursors);
        DrawGraph(m_state, graph);
        ShowView(actions, zoom);
        if (cursors) {
            rlc::PlotView view = Plot()->view();
            // The cursors are placed a quarter and half of the way across the visible span, so
            // they are on show however far the view is zoomed. A span from 37.5 to 62.5 puts them
            // at 43.75 and 50.
            view.cursorA = view.window.left + (view.window.right - view.window.left) / 4;
            view.cursorB = view.window.left + (view.window.right - view.window.left) / 2;
            Plot()->SetView(view);
        }
        rlc::PlotArea& area = *Plot()->plotArea();
        const QImage figure = QImage::fromData(SavedFigure(QStringLiteral("figura.png")), "PNG")
                                  .convertToFormat(QImage::Format_RGB32);
        const qreal ratio = area.image().devicePixelRatio();
        const QRect plot = rlc::FigurePlotRect(area);
        const QImage drawing = figure.copy(QRect(plot.topLeft() * ratio, plot.size() * ratio));
        // The window's own painting over the retained drawing, with the numbers a zoomed view writes inside it as the
        // screen shows them (numbered axes are written round the plot), without them as the figure, which numbers its
        // axes beside the drawing.
        const auto painted = [&](bool axisNumbers) {
            QImage image = area.image().convertToFormat(QImage::Format_RGB32);
            QPainter painter(&image);
            painter.setClipRect(image.rect()); // as the window clips it to the inside of the border
            area.PaintView(painter, axisNumbers);
            // The painter is ended by hand because the image's ratio is changed next, and the
            // image is returned before the painter would go out of scope.
            painter.end();
            image.setDevicePixelRatio(1.0); // device pixels, as the PNG holds them
            return image;
        };
        QImage grabbed = area.grab(area.contentsRect()).toImage().convertToFormat(QImage::Format_RGB32);
        grabbed.setDevicePixelRatio(1.0);
        // The screen writes the axis numbers inside the plot unless numbered axes are on, so the
        // expected painting follows that switch. The saved figure is compared with the painting
        // without them.
        QCOMPARE(grabbed, painted(!Plot()->view().numberedAxes));
        QCOMPARE(drawing, painted(false));
        // And the colour of each trace shown is there.
        for (const rlc::SampleColumn c : {rlc::SampleColumn::vC, rlc::SampleColumn::vL, rlc::SampleColumn::e}) {
            if (!Plot()->view().Shows(c))
                continue;
            const QRgb colour = rlc::TraceColour(c).rgb();
            int count = 0;
            for (int y = 0; y < drawing.height(); ++y)
                for (int x = 0; x < drawing.width(); ++x)
                    count += drawing.pixel(x, y) == colour;
            // Equal images would also pass if a trace were missing from both, so each trace that
            // is on must show more than 50 pixels of its exact colour.
            QVERIFY2(count > 50, qPrintable(rlc::TraceName(c)));
        }
    }

    void zoomedFigureNumbersTheZoomedView_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<QString>("span");
        QTest::newRow("steady state") << Graph::SteadyState
                                      << "Vista ingrandita: il tempo da 23.58 ms a 39.31 ms, 15.72 ms della larghezza intera.";
        QTest::newRow("transient") << Graph::Transient
                                   << "Vista ingrandita: il tempo da 23.58 ms a 39.31 ms, 15.72 ms della larghezza intera.";
    }

    void zoomedFigureNumbersTheZoomedView()
    {
        QFETCH(Graph, graph);
        QFETCH(QString, span);
        DrawGraph(m_state, graph);
        ShowView({}, 2);
        const QByteArray svg = SavedFigure(QStringLiteral("zoomed.svg"));
        const QString text = QString::fromUtf8(svg);
        // The numbers the window itself shows for the zoomed view, used as the expected ones for
        // the file.
        const std::vector<rlc::AxisLabel>& labels = Plot()->plotArea()->decoration().labels;
        QVERIFY(labels.size() > 4);
        // Every number of the zoomed view beside the figure's axes, once: the drawing's own copy is left out.
        for (const rlc::AxisLabel& label : labels)
            QVERIFY2(text.count(QStringLiteral(">%1</text>").arg(label.text)) == 1, qPrintable(label.text));
        // Numbers that belong to the whole width or the unzoomed scale. Any of them left in the
        // file would mean that the old axes were written along with the new.
        for (const char* whole : {"62.9 ms", "15.7 ms", "+picco", "261 mA"})
            QVERIFY2(!text.contains(QStringLiteral(">%1</text>").arg(QLatin1String(whole))), whole);
        QVERIFY2(text.contains(span), qPrintable(text.mid(text.indexOf(QStringLiteral("Vista")), 120)));
        // The zoomed view is drawn whole: its red lines are the view's, none of the retained drawing is left in the file.
        bool parsed = false;
        QList<int> red = RedPolylines(svg, &parsed);
        QVERIFY(parsed);
        red.removeIf([](int points) { return points <= 2; });
        QList<int> shown;
        // The first trace of the decoration is the red current. Lines of two points are left out
        // on both sides, because the zero axis is red as well and is such a line.
        for (const QPolygonF& points : Plot()->plotArea()->decoration().traces.front().polylines)
            if (points.size() > 2)
                shown.append(int(points.size()));
        QVERIFY(!shown.isEmpty());
        QCOMPARE(red, shown);
    }

    void zoomedSvgKeepsItsCurvesInTheFrame_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<bool>("vertical"); // zoomed on the vertical axis too
        QTest::newRow("steady state, the time zoomed") << Graph::SteadyState << false;
        QTest::newRow("steady state, both axes zoomed") << Graph::SteadyState << true;
        QTest::newRow("transient, both axes zoomed") << Graph::Transient << true;
    }

    void zoomedSvgKeepsItsCurvesInTheFrame()
    {
        QFETCH(Graph, graph);
        QFETCH(bool, vertical);
        DrawGraph(m_state, graph);
        Plot()->findChild<QAction*>(QStringLiteral("ExactSolution"))->setChecked(true);
        ShowView({QStringLiteral("TraceVC")}, 3);
        if (vertical) {
            // The second zoom is around the middle of the plot, four times, and takes in the
            // vertical axis too. The peaks then lie beyond the frame, and the lines have to be cut
            // there.
            const QSizeF inside = Plot()->plotArea()->plotGeometry().size;
            Plot()->Zoom(4.0, QPointF(inside.width() / 2, inside.height() / 2), true);
        }
        // Saved as "Salva immagine..." saves it, with the view.
        const QByteArray svg = SavedFigure(QStringLiteral("zoomed.svg"));
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        const QSize size = renderer.viewBox().size();
        QImage rendered(size, QImage::Format_RGB32);
        rendered.fill(Qt::white);
        {
            QPainter painter(&rendered);
            renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        // The dashed blue exact line, the green vC and the red current: inside the frame, none in the margins.
        const QRect frame = rlc::FigurePlotRect(*Plot()->plotArea()).adjusted(-2, -2, 2, 2);
        // Tells a curve by the channel that stands out: the green of vC, (0, 130, 0), passes the
        // second test. Black numbers, grey and white have no channel that leads, so they do not
        // count.
        const auto isCurve = [](QRgb c) {
            const int r = qRed(c), g = qGreen(c), b = qBlue(c);
            return (b > r + 80 && b > g + 40) || (g > r + 60 && g > b + 60) || (r > g + 80 && r > b + 80);
        };
        int inside = 0, outside = 0;
        for (int y = 0; y < rendered.height(); ++y)
            for (int x = 0; x < rendered.width(); ++x)
                if (isCurve(rendered.pixel(x, y)))
                    ++(frame.contains(x, y) ? inside : outside);
        // Makes sure that the curves were rendered at all, since an empty figure would have
        // nothing outside the frame either.
        QVERIFY(inside > 1000);
        // The legend's colour samples stand inside the frame; the margins hold only the axes' black numbers.
        QCOMPARE(outside, 0);
    }

    void cursorsInTheLegend()
    {
        DrawGraph(m_state, Graph::SteadyState);
        ShowView({QStringLiteral("TraceVC")});
        const rlc::PlotScale scale = Drawn().description.scale();
        rlc::PlotView view = Plot()->view();
        // At 159 Hz a period of 1000 samples lasts 6.289 ms, so samples 250 and 500 lie a quarter
        // and half of the way along, at 1.572 and 3.145 ms. The difference is a quarter of a
        // period, and its inverse is 4 × 159 = 636 Hz.
        view.cursorA = scale.SampleX(1, 250);
        view.cursorB = scale.SampleX(1, 500);
        Plot()->SetView(view);
        const QByteArray svg = SavedFigure(QStringLiteral("cursors.svg"));
        const QString text = QString::fromUtf8(svg);
        // Samples 250 and 500 of the settled period at the defaults.
        for (const QString& line :
             {QStringLiteral("Cursore A: t = 1.572 ms; iserie = 260.6 mA; vC = 4.921 V."),
              QStringLiteral("Cursore B: t = 3.145 ms; iserie = 17.21 mA; vC = 31.12 V."),
              QStringLiteral("Fra i cursori, da A a B: Δt = 1.572 ms; 1/Δt = 636 Hz; Δiserie = -243.4 mA; "
                             "ΔvC = 26.2 V.")})
            QVERIFY2(text.contains(line), qPrintable(text.mid(text.indexOf(QStringLiteral("Cursore")), 400)));
    }

    void defaultWindowUnchanged()
    {
        DrawGraph(m_state, Graph::SteadyState);
        rlc::PlotWindow* plot = Plot();
        // The commands live in the context menu and the shortcuts: no new control appears.
        QCOMPARE(plot->plotArea()->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 3);
        // With this policy Qt emits a signal for the menu and shows none of its own accord, which
        // leaves the window to build the menu.
        QCOMPARE(plot->plotArea()->contextMenuPolicy(), Qt::CustomContextMenu);
    }

    void resultsCopyWithTheKeyboard_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("peak current") << "Label12" << "2.61E-01";
        // With L = 0.1 and C = 1e-05, 1 / (2π√(LC)) is 159.15. The row below follows from the same
        // values: √(L / C) / R = 100 / 25 = 4.
        QTest::newRow("fris") << "Label9" << "1.5915E+02";
        QTest::newRow("Qris") << "Label5" << "4.00E+00";
    }

    void resultsCopyWithTheKeyboard()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        // A state and a form of the test's own, so neither the members nor the plot window take
        // part. The form is declared after the state it refers to and so is destroyed before it.
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        FaultRecorder faults;
        form.ComputeValues();
        auto* result = Control<QLabel>(form, label);
        QApplication::clipboard()->clear();
        // The click gives the label the keyboard focus, which the keys below need. Home and then
        // Shift+End select the text from its start to its end.
        QTest::mouseClick(result, Qt::LeftButton, {}, QPoint(4, result->height() / 2));
        QCOMPARE(QApplication::focusWidget(), result);
        QTest::keyClick(result, Qt::Key_Home);
        QTest::keyClick(result, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(result->selectedText(), text);
        QTest::keyClick(result, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), text);
        // Still read-only: typing changes nothing.
        QTest::keyClicks(result, QStringLiteral("9"));
        QCOMPARE(result->text(), text);
        QVERIFY(faults.messages().isEmpty());
    }

    void fieldsGivenFillTheWindow()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        // Values with a letter in place of the decimal point must come back as they were typed and
        // not as parsed numbers. The names of the fields do not follow the order of the texts:
        // Text4 holds the sixth.
        const rlc::ParameterTexts texts{"20", "4k7", "2u2", "10m", "1e3", "500", "3"};
        form.SetTexts(texts);
        QCOMPARE(form.Texts(), texts);
        QCOMPARE(Control<QLineEdit>(form, QStringLiteral("Text2"))->text(), QStringLiteral("4k7"));
        QCOMPARE(Control<QLineEdit>(form, QStringLiteral("Text4"))->text(), QStringLiteral("500"));
    }

    void resultsSelectWithTheMouse()
    {
        rlc::SimulationState state;
        rlc::MainWindow form(state);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.ComputeValues();
        auto* result = Control<QLabel>(form, QStringLiteral("Label12"));
        const int middle = result->height() / 2;
        QTest::mousePress(result, Qt::LeftButton, {}, QPoint(2, middle));
        // The selection grows with the movement of the mouse while the button is held, so the move
        // has to come between the press and the release.
        QTest::mouseMove(result, QPoint(result->width() - 2, middle));
        QTest::mouseRelease(result, Qt::LeftButton, {}, QPoint(result->width() - 2, middle));
        QCOMPARE(result->selectedText(), QStringLiteral("2.61E-01"));
    }
};

// Supplies a main function with the QApplication that widgets need and runs the private slots as
// tests. The class with Q_OBJECT is defined in a source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(ExportTest)
#include "export_test.moc"
