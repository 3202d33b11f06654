#include "adjust/adjustments_window.h"

#include "widgets/field_write.h"
#include "widgets/screen_placement.h"

#include "adjust/auto_update.h"
#include "commands/parameter_form.h"
#include "core/circuit_parameters.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "widgets/controls.h"
#include "widgets/field_slider.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>

namespace rlc {

namespace {

constexpr int kSliderWidth = 280;  // pixels: a few hundred positions under the pointer
constexpr int kValueWidth = 110;   // pixels: "-999.999m ohm"
constexpr int kStatusWidth = 480;  // pixels: the status line, wrapped beyond

QPointer<AdjustmentsWindow>& CurrentWindow()
{
    static QPointer<AdjustmentsWindow> window;
    return window;
}

// What a row is called, as its field is for a screen reader: "R [ohm]".
QString RowName(const ParameterField& field)
{
    return QStringLiteral("%1 [%2]").arg(QString::fromLatin1(field.name), QString::fromLatin1(field.unit));
}

// Qt keeps the role an accessible object was made with, a window's or a pane's: moved between the two, the panel
// gets a new one, or a screen reader would read the Regolazioni window as a pane, or the docked panel as a window.
void RenewAccessible(QWidget& widget)
{
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessible));
}

} // namespace

AdjustmentsWindow* AdjustmentsWindow::Open(ParameterForm& form, AutoUpdate& update)
{
    AdjustmentsWindow* window = Of(form, update);
    // Docked, the panel is shown where it stands: the window it stands in comes forward.
    QWidget* shown = window->window();
    shown->show();
    shown->raise();
    shown->activateWindow();
    if (window->m_docked)
        window->m_rows.front().slider->setFocus();
    return window;
}

AdjustmentsWindow* AdjustmentsWindow::Of(ParameterForm& form, AutoUpdate& update)
{
    QPointer<AdjustmentsWindow>& window = CurrentWindow();
    if (!window || &window->m_formWindow != &form.formWindow())
        window = new AdjustmentsWindow(form, update);
    return window;
}

AdjustmentsWindow* AdjustmentsWindow::Instance() { return CurrentWindow(); }

AdjustmentsWindow::AdjustmentsWindow(ParameterForm& form, AutoUpdate& update)
    : QWidget(&form.formWindow(), Qt::Window), m_update(update), m_form(form), m_formWindow(form.formWindow())
{
    setObjectName(QStringLiteral("Adjustments"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Regolazioni"));
    setWindowIcon(WindowIcon());
    setFont(ControlFont());
    InstallFieldSliderAccessibility();
    KeepInsideScreen(*this);

    for (int k = 0; k < static_cast<int>(m_rows.size()); ++k) {
        Row& row = m_rows[static_cast<std::size_t>(k)];
        const ParameterField& field = kParameterFields[static_cast<std::size_t>(k)];
        row.field = &form.Field(field.text);
        AddRow(row, k);
    }

    m_autoUpdate = new QCheckBox(tr("Aggiornamento automatico"), this);
    m_autoUpdate->setObjectName(QStringLiteral("AutoUpdateCheck"));
    m_autoUpdate->setChecked(update.enabled());
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("UpdateProgress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(m_autoUpdate->sizeHint().height() / 2);
    m_progress->setAccessibleName(tr("Avanzamento dell'aggiornamento"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("UpdateStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setAccessibleName(tr("Esito dell'aggiornamento"));
    m_results = new QLabel(this);
    m_results->setObjectName(QStringLiteral("DockedResults"));
    m_results->setTextFormat(Qt::PlainText);
    m_results->setAccessibleName(tr("Risultati"));
    m_results->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_results->hide();
    Arrange();

    connect(m_autoUpdate, &QCheckBox::toggled, &update, &AutoUpdate::SetEnabled);
    connect(&update, &AutoUpdate::enabledChanged, m_autoUpdate, &QCheckBox::setChecked);
    connect(&update, &AutoUpdate::progressChanged, m_progress, &QProgressBar::setValue);
    connect(&update, &AutoUpdate::faultChanged, this, &AdjustmentsWindow::ShowFault);
    // A slider held as the window closes lets go with it.
    connect(this, &QObject::destroyed, &update, [&update] { update.SetDragging(false); });
    // Docked in another window, the panel is no child of its main window, yet cannot outlive its fields.
    connect(&m_formWindow, &QObject::destroyed, this, [this] {
        if (m_docked)
            delete this;
    });
    // The results follow the compute command, and the stale mark the fields.
    connect(&form.fieldChanges(), &FieldChanges::resultsShown, this, &AdjustmentsWindow::ShowResults);
    connect(&form.fieldChanges(), &FieldChanges::textsChanged, this, &AdjustmentsWindow::ShowResults);
    update.SetStatusWindow(this);
    ShowFault(update.fault());
    m_rows.front().slider->setFocus();
}

void AdjustmentsWindow::AddRow(Row& row, int index)
{
    const ParameterField& field = kParameterFields[static_cast<std::size_t>(index)];
    const QString name = QString::fromLatin1(field.name);
    auto* label = new QLabel(RowName(field), this);
    m_labels[static_cast<std::size_t>(index)] = label;
    row.slider = new FieldSlider(field.name != "E", QString::fromLatin1(field.unit), this);
    row.slider->setObjectName(QStringLiteral("Slider") + name);
    row.slider->setAccessibleName(RowName(field));
    row.slider->setMinimumWidth(kSliderWidth);
    label->setBuddy(row.slider);
    row.value = new QLabel(this);
    row.value->setObjectName(QStringLiteral("Value") + name);
    row.value->setMinimumWidth(kValueWidth);
    row.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.note = new QLabel(tr("Il valore non è positivo: la scala logaritmica non lo mostra."), this);
    row.note->setObjectName(QStringLiteral("Note") + name);
    row.note->hide();

    connect(row.slider, &FieldSlider::valueShown, row.value, &QLabel::setText);
    connect(row.slider, &FieldSlider::textChosen, this, [&row](const QString& text) {
        row.writing = true;
        WriteFieldText(*row.field, text);
        row.writing = false;
    });
    connect(row.field, &QLineEdit::textChanged, this, [this, &row] { FollowField(row); });
    // A drag is followed as it goes, each update from the latest position.
    connect(row.slider, &QSlider::sliderPressed, &m_update, [this] { m_update.SetDragging(true); });
    connect(row.slider, &QSlider::sliderReleased, &m_update, [this] { m_update.SetDragging(false); });
    row.slider->setEnabled(false); // until its field reads as a number
    FollowField(row);
}

void AdjustmentsWindow::Arrange()
{
    // A layout given up leaves its widgets where they are, to the next one.
    delete layout();
    auto* grid = new QGridLayout(this);
    for (int k = 0; k < static_cast<int>(m_rows.size()); ++k) {
        const Row& row = m_rows[static_cast<std::size_t>(k)];
        QLabel* label = m_labels[static_cast<std::size_t>(k)];
        if (m_docked) {
            grid->addWidget(label, 3 * k, 0);
            grid->addWidget(row.value, 3 * k, 1);
            grid->addWidget(row.slider, 3 * k + 1, 0, 1, 2);
            grid->addWidget(row.note, 3 * k + 2, 0, 1, 2);
        } else {
            grid->addWidget(label, 2 * k, 0);
            grid->addWidget(row.slider, 2 * k, 1);
            grid->addWidget(row.value, 2 * k, 2);
            grid->addWidget(row.note, 2 * k + 1, 1, 1, 2);
        }
        row.note->setWordWrap(m_docked); // stacked, the rows are no wider than a slider
    }
    const int last = grid->rowCount();
    const int columns = m_docked ? 2 : 3;
    grid->addWidget(m_autoUpdate, last, 0, 1, columns - 1);
    grid->addWidget(m_progress, last, columns - 1);
    grid->addWidget(m_status, last + 1, 0, 1, columns);
    if (m_docked)
        grid->addWidget(m_results, last + 2, 0, 1, columns);
    m_results->setVisible(m_docked);
    ShowResults();
    grid->setColumnStretch(m_docked ? 0 : 1, 1);
    m_status->setMinimumWidth(StatusWidth());
    // Docked, the line wraps to the rows' width: the width its label last asked for as a window stays out of it.
    m_status->setSizePolicy(m_docked ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
    ShowFault(m_status->text());
}

int AdjustmentsWindow::StatusWidth() const { return m_docked ? kSliderWidth : kStatusWidth; }

void AdjustmentsWindow::Dock(QWidget& host)
{
    if (m_docked && parentWidget() == &host)
        return;
    m_docked = true;
    setParent(&host, Qt::Widget);
    RenewAccessible(*this);
    // As wide as its rows, whatever room the host has beside its controls; the least size a layout gave the window it
    // was is no longer its own.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    setMinimumSize(0, 0);
    Arrange();
}

void AdjustmentsWindow::Undock()
{
    if (!m_docked)
        return;
    // Where it stood docked: the window it becomes opens there, not at the screen's corner.
    const QPoint at = mapToGlobal(QPoint(0, 0));
    m_docked = false;
    hide();
    setParent(&m_formWindow, Qt::Window);
    RenewAccessible(*this);
    setWindowTitle(tr("Regolazioni"));
    setWindowIcon(WindowIcon());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    Arrange();
    adjustSize();
    move(at);
}

void AdjustmentsWindow::FollowField(Row& row)
{
    double value = 0.0;
    try {
        value = ParseNumber(row.field->text().toStdString());
    } catch (const Fault&) {
        return; // a text being typed: the slider stays where it was
    }
    if (row.writing) {
        row.slider->ShowValue(value);
        return;
    }
    row.note->setVisible(!row.slider->Recentre(value));
}

void AdjustmentsWindow::ShowFault(const QString& message)
{
    // Whole, wrapped to the window's width: the remedy a fault ends with ("usare N ≥ 26") is never cut off.
    const QString line = QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_status->setText(line);
    m_status->setToolTip(line);
    // The window grows to hold every line: a top-level window does not follow a label's height for its width.
    m_status->setMinimumHeight(line.isEmpty() ? 0 : m_status->heightForWidth(m_docked ? StatusWidth() : std::max(m_status->width(), StatusWidth())));
}

void AdjustmentsWindow::ShowResults()
{
    if (!m_docked)
        return;
    QStringList lines;
    const QList<QWidget*> boxes = m_form.ResultBoxes();
    for (const QWidget* box : boxes)
        if (const auto* label = qobject_cast<const QLabel*>(box); label && !label->text().isEmpty())
            lines << QStringLiteral("%1 = %2").arg(label->accessibleName(), label->text());
    m_results->setText(lines.join(QLatin1Char('\n')));
    if (boxes.isEmpty())
        return;
    // Lighter and with the values they were computed for while the fields differ, as the boxes themselves.
    QPalette palette = m_results->palette();
    palette.setColor(QPalette::WindowText, boxes.constFirst()->palette().color(QPalette::WindowText));
    m_results->setPalette(palette);
    m_results->setToolTip(boxes.constFirst()->toolTip());
}

bool AdjustmentsWindow::event(QEvent* event)
{
    // Docked, the host's own Esc would close the host: while an update runs, Esc here cancels it instead.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        m_update.running()) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void AdjustmentsWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Esc stops the update under way; with none, it closes the window (docked, the host has it).
    if (m_update.running())
        m_update.Cancel();
    else if (m_docked)
        event->ignore();
    else
        close();
}

} // namespace rlc
