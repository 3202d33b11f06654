/*
 * Takes a table of measurements typed, pasted or opened from a file, fits circuit values to it on
 * a worker thread and shows the result with its residuals. The cells' text is what counts: Table
 * reads it again for a curve update, a save or a fit, and ForFit adds the ticks. StartFit gives
 * the worker copies; the worker posts progress and outcome back to the window's thread, where
 * FinishFit stores them for display, export and reuse. Bulk changes to the table block its
 * signals, since each changed cell would otherwise redraw the points on the curve.
 */
#include "measurements/measurements_window.h"

#include "files/read_file.h"

#include "commands/parameter_form.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "files/whole_file.h"
#include "plot/measured_overlay.h"
#include "resonance/resonance_window.h"
#include "view/measurement_texts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::MeasurementsWindow)
};

// The tick of a row sits in column 0, so the loops over measured cells start at column 1.
constexpr int kUseColumn = 0;
constexpr int kRows = 20;          // the empty rows a new window offers for typing
constexpr int kShowProgressMs = 300; // a fit shorter than this shows no progress

// Null again once the window has been deleted on closing, which is how Open knows that it must
// build a new one.
QPointer<MeasurementsWindow>& CurrentWindow()
{
    static QPointer<MeasurementsWindow> window;
    return window;
}

QString Shortest(double value) { return QString::fromStdString(MeasurementCellText(value)); }

// The field of a value the fit may leave free.
std::string ParameterTexts::*FieldOf(FitParameter parameter)
{
    // C leaves the switch and is served by the return at the end, so every path returns a field.
    switch (parameter) {
    case FitParameter::E:
        return &ParameterTexts::E;
    case FitParameter::R:
        return &ParameterTexts::R;
    case FitParameter::L:
        return &ParameterTexts::L;
    case FitParameter::C:
        break;
    }
    return &ParameterTexts::C;
}

} // namespace

/// The residuals against f (on a logarithmic axis) or t: a filled dot for a point fitted, a ring for one left out.
class ResidualsPlot : public QWidget {
public:
    explicit ResidualsPlot(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("ResidualsPlot"));
        setMinimumSize(360, 110);
        setAccessibleName(Tr::tr("Residui"));
    }

    // Residuals are matched to x by index, so the two lists must have the same length. An empty
    // `included` counts every point as fitted.
    void SetData(const FitMeasurements& m, const std::vector<double>& residuals)
    {
        m_x = m.x;
        m_residuals = residuals;
        m_included = m.included;
        m_log = !m.waveform;
        update();
    }

    // The ticks may stay behind, since painting stops before it reads them when there are no
    // points.
    void Clear()
    {
        m_x.clear();
        m_residuals.clear();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::gray);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        // The dashed line across the middle is residual zero; it and the frame are drawn even when
        // there are no points.
        painter.drawLine(QPointF(area.left(), area.center().y()), QPointF(area.right(), area.center().y()));
        if (m_x.empty())
            return;
        // Resonance data are spread by the logarithm of f, so f must be above zero. With f from
        // 100 to 10000 the limits are 2 and 4, and 1000 falls at (3 - 2) / 2, the middle of the
        // width.
        auto xOf = [this](double x) { return m_log ? std::log10(x) : x; };
        double lo = xOf(m_x.front()), hi = lo, size = 0.0;
        for (std::size_t i = 0; i < m_x.size(); ++i) {
            lo = std::min(lo, xOf(m_x[i]));
            hi = std::max(hi, xOf(m_x[i]));
            size = std::max(size, std::abs(m_residuals[i]));
        }
        // A single point, or points that share one x, would divide by zero below; with this they
        // are drawn at the left edge.
        if (!(hi > lo))
            hi = lo + 1.0;
        // When every residual is zero, any scale puts the points on the middle line, and 1 avoids
        // dividing zero by zero.
        if (!(size > 0.0))
            size = 1.0;
        painter.setRenderHint(QPainter::Antialiasing);
        for (std::size_t i = 0; i < m_x.size(); ++i) {
            // The largest residual in size touches the upper or lower edge of the area: with size
            // 0.2, a residual of 0.2 is drawn half the height above the middle line and -0.1 a
            // quarter below it. The minus sign is needed because y grows downwards on screen.
            const QPointF p(area.left() + (xOf(m_x[i]) - lo) / (hi - lo) * area.width(),
                            area.center().y() - m_residuals[i] / size * area.height() / 2.0);
            const bool used = m_included.empty() || m_included[i];
            painter.setPen(QPen(QColor(0, 90, 170), 1.5));
            painter.setBrush(used ? QBrush(QColor(0, 90, 170)) : QBrush(Qt::NoBrush));
            painter.drawEllipse(p, 2.5, 2.5);
        }
        painter.setPen(Qt::darkGray);
        painter.drawText(area, Qt::AlignTop | Qt::AlignLeft, QString::fromStdString(ResidualsPlotLabel(size)));
    }

private:
    std::vector<double> m_x, m_residuals;
    std::vector<bool> m_included;
    bool m_log = true;
};

// The action belongs to the form window, and so does the connection. The handler keeps a reference
// to `parameters`, which must therefore live as long as that window.
void InstallMeasurementsEntry(ParameterForm& parameters)
{
    QWidget& form = parameters.formWindow();
    auto* action = new QAction(Tr::tr("Misure..."), &form);
    action->setObjectName(QStringLiteral("OpenMeasurements"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    action->setShortcutContext(Qt::WindowShortcut);
    action->setProperty(kSharedWithCurveMenu, true);
    form.addAction(action);
    QObject::connect(action, &QAction::triggered, &form, [&parameters] { MeasurementsWindow::Open(parameters); });
}

// While a window is open it is only brought to the front, and `form` is then not used: the window
// stays tied to the form it was built with.
MeasurementsWindow* MeasurementsWindow::Open(ParameterForm& form)
{
    QPointer<MeasurementsWindow>& window = CurrentWindow();
    if (!window) {
        window = new MeasurementsWindow(form);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->m_studyPart.Attach(form.studySession());
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

MeasurementsWindow::MeasurementsWindow(ParameterForm& form)
    : QWidget(nullptr, Qt::Window), m_form(&form), m_formWindow(&form.formWindow())
{
    setObjectName(QStringLiteral("MeasurementsWindow"));
    setWindowTitle(Tr::tr("Misure"));

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("KindBox"));
    // The position counts: index 1 is read as a waveform by Columns and SaveInto, so a new kind
    // cannot be put in between without changing them.
    m_kind->addItems({Tr::tr("curva di risonanza: f e valore di picco"), Tr::tr("forma d'onda: t e valore istantaneo")});
    m_kind->setAccessibleName(Tr::tr("Tipo di misure"));
    m_quantity = new QComboBox(this);
    m_quantity->setObjectName(QStringLiteral("QuantityBox"));
    m_quantity->addItems({Tr::tr("corrente I [A]"), Tr::tr("tensione VR [V] sulla resistenza di misura")});
    m_quantity->setAccessibleName(Tr::tr("Grandezza misurata"));

    m_table = new QTableWidget(kRows, 4, this);
    m_table->setObjectName(QStringLiteral("MeasurementsTable"));
    m_table->setAccessibleName(Tr::tr("Tabella delle misure"));
    m_table->setToolTip(Tr::tr("Ctrl+V incolla una tabella copiata da un foglio di calcolo (colonne separate da "
                               "tabulazioni, virgola o punto decimale) al posto di questa; la casella di ogni riga "
                               "la toglie dall'adattamento"));
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Comes after the call for all columns, which would otherwise stretch the narrow tick column
    // as well.
    m_table->horizontalHeader()->setSectionResizeMode(kUseColumn, QHeaderView::ResizeToContents);
    // Needs both boxes above to exist, because it reads the kind and quantity from them for the
    // headings.
    BuildTable();

    auto* open = new QPushButton(Tr::tr("Apri..."), this);
    open->setObjectName(QStringLiteral("OpenButton"));
    auto* save = new QPushButton(Tr::tr("Salva come CSV..."), this);
    save->setObjectName(QStringLiteral("SaveButton"));
    auto* paste = new QPushButton(Tr::tr("Incolla"), this);
    paste->setObjectName(QStringLiteral("PasteButton"));
    auto* addRows = new QPushButton(Tr::tr("Aggiungi righe"), this);
    addRows->setObjectName(QStringLiteral("AddRowsButton"));
    auto* files = new QHBoxLayout;
    for (QPushButton* b : {open, save, paste, addRows})
        files->addWidget(b);
    files->addStretch();

    m_resistor = new QLineEdit(this);
    m_resistor->setObjectName(QStringLiteral("MeasuringResistorField"));
    m_resistor->setAccessibleName(Tr::tr("Resistenza di misura [ohm]"));
    m_resistor->setToolTip(Tr::tr("La resistenza ai cui capi si misura VR; fissa nell'adattamento, mentre R è tutta "
                                  "la resistenza del circuito"));
    // Starts from the main window's R, which is right when VR is taken across the whole
    // resistance; the user may then enter another value.
    m_resistor->setText(form.Field(&ParameterTexts::R).text());
    m_probe = new QComboBox(this);
    m_probe->setObjectName(QStringLiteral("ProbeBox"));
    m_probe->addItems({QStringLiteral("×1"), QStringLiteral("×10")});
    m_probe->setAccessibleName(Tr::tr("Sonda"));
    m_reading = new QComboBox(this);
    m_reading->setObjectName(QStringLiteral("ReadingBox"));
    // The index is cast straight to ReadingKind, so these items must stay in the order of its
    // enumerators.
    m_reading->addItems({Tr::tr("di picco"), Tr::tr("picco-picco"), Tr::tr("efficace (RMS)")});
    m_reading->setAccessibleName(Tr::tr("Lettura"));
    auto* freeRow = new QHBoxLayout;
    for (const FitParameter p : kFitParameters) {
        const QString name = QString::fromLatin1(FitParameterName(p).data(), static_cast<qsizetype>(FitParameterName(p).size()));
        auto* box = new QCheckBox(name, this);
        box->setObjectName(QStringLiteral("Free") + name);
        // Only R starts free; E, L and C are held at the main window's values until they are
        // ticked.
        box->setChecked(p == FitParameter::R);
        // Indexed by the enumerator's value, the same index that StartFit, SaveInto and LoadFrom
        // use.
        m_free[static_cast<std::size_t>(p)] = box;
        freeRow->addWidget(box);
    }
    freeRow->addStretch();

    auto* settings = new QFormLayout;
    settings->addRow(Tr::tr("Tipo:"), m_kind);
    settings->addRow(Tr::tr("Grandezza:"), m_quantity);
    settings->addRow(Tr::tr("Resistenza di misura [ohm]:"), m_resistor);
    settings->addRow(Tr::tr("Sonda:"), m_probe);
    settings->addRow(Tr::tr("Lettura:"), m_reading);
    settings->addRow(Tr::tr("Valori liberi:"), freeRow);

    m_fit = new QPushButton(Tr::tr("Adatta"), this);
    m_fit->setObjectName(QStringLiteral("FitButton"));
    m_fit->setToolTip(Tr::tr("Adatta alle misure la soluzione esatta del circuito, con liberi i valori scelti e gli "
                             "altri come nei campi della finestra principale"));
    m_cancel = new QPushButton(Tr::tr("Annulla"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    // Hidden, like the progress bar, until a fit has run for kShowProgressMs.
    m_cancel->hide();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("FitProgress"));
    m_progress->setRange(0, 1000);
    m_progress->hide();
    m_use = new QPushButton(Tr::tr("Usa questi valori"), this);
    m_use->setObjectName(QStringLiteral("UseValuesButton"));
    m_use->setToolTip(Tr::tr("Scrive i valori adattati nei campi della finestra principale, con 6 cifre significative"));
    m_use->setEnabled(false);
    m_export = new QPushButton(Tr::tr("Esporta misure e residui..."), this);
    m_export->setObjectName(QStringLiteral("ExportResidualsButton"));
    m_export->setEnabled(false);
    auto* actions = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_fit, m_cancel, m_progress, m_use, m_export})
        actions->addWidget(w);
    actions->addStretch();

    m_results = new QLabel(this);
    m_results->setObjectName(QStringLiteral("FitResults"));
    m_results->setTextFormat(Qt::PlainText);
    m_results->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_results->setWordWrap(true);
    m_results->setMinimumHeight(m_results->fontMetrics().lineSpacing() * 7); // every line of a waveform's result
    m_results->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_residuals = new ResidualsPlot(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(settings);
    layout->addWidget(m_table, 1);
    layout->addLayout(files);
    layout->addLayout(actions);
    layout->addWidget(m_results);
    layout->addWidget(m_residuals);
    // The design size where the screen holds it, frame aside; a smaller screen gets what fits, the table shrinking.
    QSize size(560, 760);
    // On a screen with 1366 by 768 available the limit is 1350 by 720, so the window opens at 560
    // by 720. Without a screen the design size is kept.
    if (const QScreen* shown = form.formWindow().screen())
        size = size.boundedTo(shown->availableGeometry().size() - QSize(16, 48));
    resize(size);

    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        BuildTable();
        // The choice between peak, peak-to-peak and RMS applies to a resonance curve; a waveform
        // holds instantaneous values.
        m_reading->setEnabled(Columns().kind == MeasurementKind::Resonance);
    });
    connect(m_quantity, &QComboBox::currentIndexChanged, this, [this] { BuildTable(); });
    connect(open, &QPushButton::clicked, this, &MeasurementsWindow::OpenFile);
    connect(save, &QPushButton::clicked, this, &MeasurementsWindow::SaveFile);
    connect(paste, &QPushButton::clicked, this, &MeasurementsWindow::Paste);
    connect(addRows, &QPushButton::clicked, this, [this] {
        const int first = m_table->rowCount();
        m_table->setRowCount(first + kRows);
        // Rows added by setRowCount have no items, and BuildTable gives the new ones their tick
        // without touching the old.
        BuildTable();
    });
    connect(m_fit, &QPushButton::clicked, this, &MeasurementsWindow::StartFit);
    // A tick is an item too, so taking a row out of the fit updates the points on the curve just
    // as an edited number does.
    connect(m_table, &QTableWidget::itemChanged, this, &MeasurementsWindow::ShowOnCurve);
    for (QComboBox* box : {m_probe, m_reading, m_kind, m_quantity})
        connect(box, &QComboBox::currentIndexChanged, this, &MeasurementsWindow::ShowOnCurve);
    connect(m_resistor, &QLineEdit::textChanged, this, &MeasurementsWindow::ShowOnCurve);
    // Only raises the flag; the worker sees it the next time the fit reports progress, and the
    // window stays usable meanwhile.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
    connect(m_use, &QPushButton::clicked, this, &MeasurementsWindow::UseFittedValues);
    connect(m_export, &QPushButton::clicked, this, &MeasurementsWindow::ExportResiduals);
    auto* pasteAction = new QAction(this);
    pasteAction->setShortcut(QKeySequence::Paste);
    // Ctrl+V replaces the table only while the focus is in it, so pasting into the resistor field
    // still works as usual.
    pasteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_table->addAction(pasteAction);
    connect(pasteAction, &QAction::triggered, this, &MeasurementsWindow::Paste);
}

// Saves the cells as text without reading them as numbers, so a table that is half typed or not
// readable is kept as it stands.
void MeasurementsWindow::SaveInto(Study& study) const
{
    StudyMeasurements& m = study.measurements;
    m = {};
    m.kind = std::string(StudyMeasurementKindName(m_kind->currentIndex() == 1));
    for (int column = 1; column < m_table->columnCount(); ++column)
        m.columns.push_back(m_table->horizontalHeaderItem(column)->text().toStdString());
    for (int row = 0; row < m_table->rowCount(); ++row) {
        std::vector<std::string> cells;
        for (int column = 1; column < m_table->columnCount(); ++column) {
            const QTableWidgetItem* item = m_table->item(row, column);
            cells.push_back(item ? item->text().toStdString() : std::string());
        }
        // Drops empty cells at the end only: "1000", "0.5", "" is saved as two cells, while an
        // empty cell in the middle stays so that the later ones keep their column. A row left with
        // no cells is skipped, and the rows after it move up on loading.
        while (!cells.empty() && cells.back().empty())
            cells.pop_back();
        if (cells.empty())
            continue;
        m.rows.push_back(cells);
        // Pushed together with the row, so `excluded` and `rows` keep the same index. It relies on
        // BuildTable having given each row a tick item.
        m.excluded.push_back(m_table->item(row, kUseColumn)->checkState() != Qt::Checked);
    }
    m.measuringResistor = m_resistor->text().toStdString();
    m.reading = std::string(StudyReadingName(m_reading->currentIndex()));
    m.probeFactor = m_probe->currentIndex() == 1 ? 10 : 1;
    study.fit = {};
    for (const FitParameter p : kFitParameters)
        if (m_free[static_cast<std::size_t>(p)]->isChecked())
            study.fit.freeValues.emplace_back(FitParameterName(p));
    // After a fit the result is saved line by line as the label shows it.
    if (m_result)
        for (const QString& line : m_results->text().split(QLatin1Char('\n')))
            study.fit.result.push_back(line.toStdString());
    else
        study.fit.result = m_studyResult; // an opened study's result, while it is what the window shows
}

// Puts a study's measurements, settings and result text into the window. The result comes back as
// text only, with no fit behind it to export or to use.
void MeasurementsWindow::LoadFrom(const Study& study)
{
    const StudyMeasurements& m = study.measurements;
    // A study with neither kind nor rows holds no measurements, so the table and the result are
    // emptied while the other settings stay as they are.
    if (m.kind.empty() && m.rows.empty()) {
        const QSignalBlocker blocker(m_table);
        m_table->clearContents();
        BuildTable();
        m_results->clear();
        m_studyResult.clear();
        ShowOnCurve();
        return;
    }
    // The study has no entry for the quantity, so it is told from the second heading, the one of
    // the measured value: one that begins with VR means a voltage, anything else or a missing
    // heading a current.
    const bool voltage = m.columns.size() > 1 && QString::fromStdString(m.columns[1]).startsWith(QStringLiteral("VR"));
    SetKind({m.kind == StudyMeasurementKindName(true) ? MeasurementKind::Waveform : MeasurementKind::Resonance,
             voltage ? MeasuredQuantity::ResistorVoltage : MeasuredQuantity::Current});
    {
        const QSignalBlocker blocker(m_table);
        m_table->clearContents();
        // Leaves at least one empty row for typing after the data: 25 saved rows give 26, while 3
        // give the usual 20.
        m_table->setRowCount(std::max(kRows, static_cast<int>(m.rows.size()) + 1));
        // clearContents has removed the ticks along with the numbers, and they must be back before
        // the loop below clears some of them.
        BuildTable();
        for (std::size_t i = 0; i < m.rows.size(); ++i) {
            const int row = static_cast<int>(i);
            // Cells beyond the table's columns are ignored, so a study with longer rows still
            // loads.
            for (std::size_t k = 0; k < m.rows[i].size() && k + 1 < static_cast<std::size_t>(m_table->columnCount()); ++k)
                m_table->setItem(row, static_cast<int>(k) + 1, new QTableWidgetItem(QString::fromStdString(m.rows[i][k])));
            // Rows start ticked, so only the excluded ones need a change. A list shorter than the
            // rows leaves the rest included.
            if (i < m.excluded.size() && m.excluded[i])
                m_table->item(row, kUseColumn)->setCheckState(Qt::Unchecked);
        }
    }
    m_resistor->setText(QString::fromStdString(m.measuringResistor));
    m_probe->setCurrentIndex(m.probeFactor == 10 ? 1 : 0);
    m_reading->setCurrentIndex(StudyReadingIndex(m.reading));
    // A study that names no free values leaves the boxes as they are; unticking all four would
    // leave the fit nothing to vary.
    if (!study.fit.freeValues.empty())
        for (const FitParameter p : kFitParameters)
            m_free[static_cast<std::size_t>(p)]->setChecked(
                std::find(study.fit.freeValues.begin(), study.fit.freeValues.end(), FitParameterName(p)) !=
                study.fit.freeValues.end());
    QStringList lines;
    for (const std::string& line : study.fit.result)
        lines << QString::fromStdString(line);
    m_results->setText(lines.join(QLatin1Char('\n')));
    m_studyResult = study.fit.result;
    // The cells were set with the table's signals blocked, so the curve has to be brought up to
    // date here.
    ShowOnCurve();
}

// The worker uses this object, so it is joined before any member goes. Calls it had already queued
// are discarded by Qt with the window. Then the peaks and the waveform this window published are
// withdrawn.
MeasurementsWindow::~MeasurementsWindow()
{
    // The study keeps the table of a window that closes, for the next save: m_studyPart, after this.
    StopWorker();
    ShowMeasuredPeaks({});
    MeasuredWaveformBoard::Instance().Set(std::nullopt);
}

// Publishes the fitted waveform with its time shift, or withdraws the one shown when the last fit
// failed, gave no shift or was of a resonance curve.
void MeasurementsWindow::ShowWaveform()
{
    if (!m_result || !m_result->shift || !m_fitted.waveform) {
        MeasuredWaveformBoard::Instance().Set(std::nullopt);
        return;
    }
    // The values read, back to the series current: through the probe and the measuring resistor.
    FitSetup asRead = m_fittedSetup;
    // The reading box is disabled for a waveform but keeps its index, perhaps RMS; instantaneous
    // values must not be converted by it.
    asRead.reading = ReadingKind::Peak;
    MeasuredWaveform waveform;
    waveform.t = m_fitted.x;
    for (const PeakCurrent& current : AsPeakCurrents(m_fitted, asRead))
        waveform.i.push_back(current.i);
    waveform.shift = m_result->shift->value;
    MeasuredWaveformBoard::Instance().Set(std::move(waveform));
}

// Runs at each edit, so a table that cannot be read at the moment just removes the points, without
// a message. A waveform has no place on a resonance curve and removes them as well.
void MeasurementsWindow::ShowOnCurve()
{
    const std::optional<MeasurementTable> table = Table();
    if (!table || table->columns.kind != MeasurementKind::Resonance) {
        ShowMeasuredPeaks({});
        return;
    }
    FitSetup setup;
    setup.probeFactor = m_probe->currentIndex() == 1 ? 10.0 : 1.0;
    setup.reading = static_cast<ReadingKind>(m_reading->currentIndex());
    // The resistor matters only for a voltage, so with currents an unreadable text in its field
    // does no harm.
    if (table->columns.quantity == MeasuredQuantity::ResistorVoltage) {
        try {
            setup.measuringResistor = ParseNumber(m_resistor->text().toStdString());
        } catch (const Fault&) {
            ShowMeasuredPeaks({});
            return;
        }
    }
    const FitMeasurements m = ForFit(*table);
    const std::vector<PeakCurrent> currents = AsPeakCurrents(m, setup);
    std::vector<MeasuredPeak> peaks;
    // Currents, ticks and frequencies share one index. Points left out of the fit are passed on
    // too, with their flag.
    for (std::size_t i = 0; i < m.x.size(); ++i)
        peaks.push_back({m.x[i], currents[i].i, currents[i].di, m.included[i]});
    ShowMeasuredPeaks(std::move(peaks));
}

// Blocks until the worker ends, which is after the fit next asks whether to go on. When no thread
// was started, or it was joined before, only the flag is set.
void MeasurementsWindow::StopWorker()
{
    m_cancelRequested = true;
    if (m_worker.joinable())
        m_worker.join();
}

MeasurementColumns MeasurementsWindow::Columns() const
{
    return {m_kind->currentIndex() == 1 ? MeasurementKind::Waveform : MeasurementKind::Resonance,
            m_quantity->currentIndex() == 1 ? MeasuredQuantity::ResistorVoltage : MeasuredQuantity::Current};
}

void MeasurementsWindow::SetKind(const MeasurementColumns& columns)
{
    // With the signals blocked, neither box sets off its handlers while the other still holds the
    // old value. What the handler of the kind does, the reading box and the headings, is therefore
    // done by hand below.
    const QSignalBlocker kindBlocker(m_kind), quantityBlocker(m_quantity);
    m_kind->setCurrentIndex(columns.kind == MeasurementKind::Waveform ? 1 : 0);
    m_quantity->setCurrentIndex(columns.quantity == MeasuredQuantity::ResistorVoltage ? 1 : 0);
    m_reading->setEnabled(columns.kind == MeasurementKind::Resonance);
    BuildTable();
}

// May be called at any time: it renews the headings and adds only missing ticks, so a row the user
// unticked stays so.
void MeasurementsWindow::BuildTable()
{
    // Each setItem would otherwise emit itemChanged and have the whole table read again for every
    // row.
    const QSignalBlocker blocker(m_table);
    const MeasurementColumns c = Columns();
    const std::array<std::string_view, 3> titles = MeasurementColumnTitles(c);
    // The tick's heading and the three titles make up the table's four columns.
    QStringList labels{Tr::tr("usa")};
    for (const std::string_view title : titles)
        labels << QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    m_table->setHorizontalHeaderLabels(labels);
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (!m_table->item(row, kUseColumn)) {
            auto* use = new QTableWidgetItem;
            use->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            use->setCheckState(Qt::Checked);
            m_table->setItem(row, kUseColumn, use);
        }
}

// Returns nothing when the cells cannot be read as measurements of the kind and quantity chosen,
// with the reason in `why` if the caller gave one.
std::optional<MeasurementTable> MeasurementsWindow::Table(QString* why) const
{
    // The cells as a paste without a header, one line a row: the reader's places are the table's rows.
    QByteArray text;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 1; column < m_table->columnCount(); ++column) {
            const QTableWidgetItem* item = m_table->item(row, column);
            cells << (item ? item->text().trimmed() : QString());
        }
        while (!cells.isEmpty() && cells.back().isEmpty())
            cells.removeLast();
        // A blank row still adds its line break; without it the line numbers after a gap would no
        // longer lead ForFit to the right ticks.
        text += cells.join(QLatin1Char('\t')).toUtf8() + '\n';
    }
    try {
        return ReadMeasurementTable(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                                    Columns());
    } catch (const MeasurementReadError& error) {
        if (why)
            *why = QString::fromStdString(TableFaultReason(error));
    }
    return std::nullopt;
}

void MeasurementsWindow::Fill(const MeasurementTable& table)
{
    {
        const QSignalBlocker blocker(m_table); // one redraw of the curve at the end, not one a cell
        FillCells(table);
    }
    ShowOnCurve();
}

void MeasurementsWindow::FillCells(const MeasurementTable& table)
{
    // Removes the ticks too, so after a table is filled in every row takes part in the fit again.
    m_table->clearContents();
    m_table->setRowCount(std::max(kRows, static_cast<int>(table.size()) + 1));
    BuildTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const int row = static_cast<int>(i);
        m_table->setItem(row, 1, new QTableWidgetItem(Shortest(table.x[i])));
        m_table->setItem(row, 2, new QTableWidgetItem(Shortest(table.y[i])));
        // Measurements without uncertainties leave the last column empty and not filled with
        // zeros.
        if (!table.uncertainty.empty())
            m_table->setItem(row, 3, new QTableWidgetItem(Shortest(table.uncertainty[i])));
    }
}

// The text is read in full before a cell is touched, so a paste or file that cannot be read leaves
// the table as it was.
bool MeasurementsWindow::LoadText(const QByteArray& text, bool reportFault)
{
    try {
        const MeasurementTable table =
            ReadMeasurementTable(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), Columns());
        // A heading in the text overrides the kind and quantity chosen in the window; without one
        // the numbers are taken as what the boxes say. This comes before Fill, whose redraw
        // depends on the boxes.
        if (table.columnsFromHeader)
            SetKind(table.columns);
        Fill(table);
        // New measurements bring the resistor field back to the main window's R, replacing a value
        // typed before.
        if (const ParameterForm* parameters = Form())
            m_resistor->setText(parameters->Field(&ParameterTexts::R).text());
        return true;
    } catch (const MeasurementReadError& error) {
        if (reportFault)
            QMessageBox::warning(this, Tr::tr("Misure"),
                                 QString::fromStdString(UnreadableMeasurementsText(error.what())));
    }
    return false;
}

void MeasurementsWindow::Paste() { LoadText(QApplication::clipboard()->text().toUtf8()); }

void MeasurementsWindow::OpenFile()
{
    const QString name = QFileDialog::getOpenFileName(this, Tr::tr("Apri misure"), QString(),
                                                      Tr::tr("File CSV (*.csv *.txt *.tsv);;Tutti i file (*)"));
    if (name.isEmpty())
        return;
    QString why;
    const std::optional<QByteArray> bytes =
        ReadNamedFile(QFile::encodeName(name), kMeasurementMaxBytes, FileKind::Regular, why);
    if (!bytes) {
        QMessageBox::warning(this, Tr::tr("Misure"), Tr::tr("Il file %1 non si apre: %2.").arg(name, why));
        return;
    }
    // A file of exactly the limit is still accepted.
    if (static_cast<std::uint64_t>(bytes->size()) > kMeasurementMaxBytes) {
        QMessageBox::warning(this, Tr::tr("Misure"), QString::fromStdString(FileTooLargeText(name.toStdString())));
        return;
    }
    LoadText(*bytes);
}

void MeasurementsWindow::SaveFile()
{
    QString why;
    // The table is read before a name is asked for, so the user does not choose a file for a table
    // that cannot be written.
    const std::optional<MeasurementTable> table = Table(&why);
    if (!table) {
        QMessageBox::warning(this, Tr::tr("Misure"), Tr::tr("La tabella non si salva: %1.").arg(why));
        return;
    }
    const QString name = QFileDialog::getSaveFileName(this, Tr::tr("Salva misure"), Tr::tr("misure.csv"),
                                                      Tr::tr("File CSV (*.csv)"));
    if (name.isEmpty())
        return;
    const std::string text = WriteMeasurementTable(*table);
    WriteWholeFile(this, name, [&text](QIODevice& device, QString& reason) {
        // A short write counts as a failure too; the device's own text then becomes the reason
        // reported.
        if (device.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()))
            return true;
        reason = device.errorString();
        return false;
    });
}

FitMeasurements MeasurementsWindow::ForFit(const MeasurementTable& table) const
{
    FitMeasurements m;
    m.waveform = table.columns.kind == MeasurementKind::Waveform;
    m.resistorVoltage = table.columns.quantity == MeasuredQuantity::ResistorVoltage;
    m.x = table.x;
    m.y = table.y;
    m.uncertainty = table.uncertainty;
    for (const int line : table.lines) {
        // Lines count from 1 and rows from 0: with measurements in the first and third rows,
        // `lines` is 1 and 3 and the ticks come from rows 0 and 2. A row without a tick item
        // counts as included.
        const QTableWidgetItem* use = m_table->item(line - 1, kUseColumn);
        m.included.push_back(!use || use->checkState() == Qt::Checked);
    }
    return m;
}

// Gathers the settings and the table in the window's thread, then starts a worker with copies of
// them. While a fit runs, a second request is ignored without a message.
void MeasurementsWindow::StartFit()
{
    const ParameterForm* parameters = Form();
    if (fitRunning() || !parameters)
        return;
    // Ends a fit that cannot start as a failed one ends, with the reason in the label and in
    // fitFinished, so a listener is told either way.
    const auto refuse = [this](const QString& why) {
        m_results->setText(QString::fromStdString(FitFailedText(why.toStdString())));
        m_studyResult.clear();
        emit fitFinished(why);
    };
    QString why;
    const std::optional<MeasurementTable> table = Table(&why);
    if (!table)
        return refuse(why);
    FitSetup setup;
    try {
        // The circuit comes from the main window's fields as they are now, so a text there that
        // cannot be read stops the fit before a thread is started.
        setup.circuit = ReadCircuitParameters(parameters->Texts());
        if (Columns().quantity == MeasuredQuantity::ResistorVoltage)
            setup.measuringResistor = ParseNumber(m_resistor->text().toStdString(), "resistenza di misura");
    } catch (const Fault& fault) {
        return refuse(QString::fromUtf8(fault.what()));
    }
    for (std::size_t k = 0; k < m_free.size(); ++k)
        setup.free[k] = m_free[k]->isChecked();
    setup.probeFactor = m_probe->currentIndex() == 1 ? 10.0 : 1.0;
    setup.reading = static_cast<ReadingKind>(m_reading->currentIndex());
    FitMeasurements measurements = ForFit(*table);
    // Kept for ShowWaveform, which must convert with the settings of the fit and not with what the
    // boxes say later.
    m_fittedSetup = setup;

    // Assigning a new thread over one not yet joined would end the program.
    if (m_worker.joinable())
        m_worker.join(); // the last fit has ended: its thread only waits to be joined
    // Lowered before the thread starts, or a cancel of the previous fit would stop this one at its
    // first progress report.
    m_cancelRequested = false;
    m_done = false;
    m_fit->setEnabled(false);
    m_progress->setValue(0);
    m_results->setText(Tr::tr("Adattamento in corso..."));
    m_studyResult.clear();
    QTimer::singleShot(kShowProgressMs, this, [this] {
        if (fitRunning()) {
            m_progress->show();
            m_cancel->show();
        }
    });
    // The worker owns its measurements and setup, so the user can edit the table during the fit.
    // It must not touch a widget directly; whatever concerns one is queued to the window's thread.
    m_worker = std::thread([this, measurements = std::move(measurements), setup] {
        std::optional<FitResult> result;
        QString error;
        // An exception that left the thread's function would end the program, so the failures
        // named here become a text for FinishFit.
        try {
            result = FitCircuit(measurements, setup, [this](double fraction) {
                // The bar runs from 0 to 1000, so a fraction of 0.25 sets it to 250.
                QMetaObject::invokeMethod(
                    this, [this, fraction] { m_progress->setValue(static_cast<int>(fraction * 1000.0)); },
                    Qt::QueuedConnection);
                // False asks the fit to stop; this is where a cancel, or the closing of the
                // window, reaches the worker.
                return !m_cancelRequested.load();
            });
        } catch (const FitError& e) {
            error = QString::fromUtf8(e.what());
        } catch (const Fault& fault) {
            error = QString::fromUtf8(fault.what());
        } catch (const std::bad_alloc&) {
            error = Tr::tr("memoria insufficiente");
        }
        // Set before the outcome is queued, so the fit already counts as done when FinishFit runs.
        m_done = true;
        // The measurements travel back with the result, so the residuals are paired with the
        // points that were fitted even if the table has changed since.
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result), error, measurements] { FinishFit(result, error, measurements); },
            Qt::QueuedConnection);
    });
}

// Runs in the window's thread for every fit that was started, whether it succeeded, failed or was
// cancelled. Without a result, `error` holds the reason.
void MeasurementsWindow::FinishFit(std::optional<FitResult> result, const QString& error, FitMeasurements measurements)
{
    m_fit->setEnabled(true);
    m_progress->hide();
    m_cancel->hide();
    m_result = std::move(result);
    m_fitted = std::move(measurements);
    // Using and exporting the values both need a result, so a failed fit disables them even if an
    // earlier one had succeeded.
    m_use->setEnabled(m_result.has_value());
    m_export->setEnabled(m_result.has_value());
    if (!m_result) {
        m_results->setText(QString::fromStdString(FitFailedText(error.toStdString())));
        m_residuals->Clear();
    } else {
        QStringList lines;
        for (const std::string& line : DescribeFit(*m_result, m_fitted))
            lines << QString::fromStdString(line);
        m_results->setText(lines.join(QLatin1Char('\n')));
        m_residuals->SetData(m_fitted, m_result->residuals);
    }
    // Must follow the assignments above, since it reads m_result and m_fitted; after a failure it
    // withdraws the earlier waveform.
    ShowWaveform();
    emit fitFinished(error);
}

void MeasurementsWindow::UseFittedValues()
{
    const ParameterForm* parameters = Form();
    if (!m_result || !parameters)
        return;
    // A parameter for which the fit holds no value is passed over, and its field keeps the text
    // the user typed.
    for (const FitParameter p : kFitParameters)
        if (const auto& v = m_result->values[static_cast<std::size_t>(p)])
            parameters->Field(FieldOf(p)).setText(QString::fromStdString(FormatWithPrefix(v->value, 6)));
}

QString MeasurementsWindow::ResidualsCsv() const
{
    // The qualified name reaches the function of the namespace, which this method of the same name
    // hides. Without a result the text is empty.
    return m_result ? QString::fromStdString(rlc::ResidualsCsv(*m_result, m_fitted)) : QString();
}

// Writes the points as they were fitted, so rows edited after the fit do not appear in the file.
void MeasurementsWindow::ExportResiduals()
{
    if (!m_result)
        return;
    const QString name = QFileDialog::getSaveFileName(this, Tr::tr("Esporta misure e residui"),
                                                      Tr::tr("residui.csv"), Tr::tr("File CSV (*.csv)"));
    if (name.isEmpty())
        return;
    const QByteArray bytes = ResidualsCsv().toUtf8();
    WriteWholeFile(this, name, [&bytes](QIODevice& device, QString& reason) {
        if (device.write(bytes) == bytes.size())
            return true;
        reason = device.errorString();
        return false;
    });
}

void MeasurementsWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window, and Open has set it to be deleted then, so a fit still running is
    // cancelled and waited for in the destructor.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace rlc
